// Hyphenation patterns read in one pass give every word the points
// libhyphen's own reading of the same file gives it.
#include "HyphenPatterns.h"

#include <gtest/gtest.h>
#include <hyphen.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CaseName.h"

namespace {

using texthyphen::PatternDictionary;

// The tests that load this file skip themselves when it is not readable, so a machine without the
// patterns still passes the rest.
constexpr const char* kInstalled = "/usr/share/hyphen/hyph_en_US.dic";

// Owns one dictionary of the library's own reading and frees it at the end of the test. It is not
// to be copied, since both copies would free the same pointer. A failed load leaves dict null,
// which the destructor allows for.
struct LibhyphenDict {
    explicit LibhyphenDict(const char* file) : dict(hnj_hyphen_load(file)) {}
    ~LibhyphenDict() {
        if (dict) hnj_hyphen_free(dict);
    }
    HyphenDict* dict;
};

// The word's hyphenation digits and replacements as hnj_hyphen_hyphenate2 gives them.
std::string Hyphenate(HyphenDict* dict, const std::string& word) {
    // The library asks for five bytes more than the word. Filling with zeros keeps the buffer a
    // terminated string whatever the call writes.
    std::vector<char> hyphens(word.size() + 5, 0);
    // These stay null unless the word has a replacement. The library then allocates the three
    // arrays and the caller has to free them.
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    const int failed = hnj_hyphen_hyphenate2(dict, word.c_str(), static_cast<int>(word.size()), hyphens.data(), nullptr,
                                             &rep, &pos, &cut);
    // A failure becomes text that no row of digits equals, so one reader failing alone shows up as
    // a difference.
    std::string out = failed ? std::string("failed") : std::string(hyphens.data());
    if (rep) {
        // Each entry is its own allocation, so the strings are freed before the array that holds
        // them. An entry "k=k" at index 1 with position 1 and cut 1 adds " 1=k=k,1,1" to the
        // result.
        for (size_t k = 0; k < word.size(); ++k) {
            if (rep[k])
                out += std::string(" ") + std::to_string(k) + "=" + rep[k] + "," + std::to_string(pos[k]) + "," +
                       std::to_string(cut[k]);
            free(rep[k]);
        }
        free(rep);
    }
    free(pos);
    free(cut);
    return out;
}

// The letters of each pattern line of the file (digits and word ends left out).
std::vector<std::string> PatternWords(const char* file) {
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> words;
    std::getline(in, line);  // the character set
    while (std::getline(in, line)) {
        std::string w;
        // The cast keeps bytes of 0x80 and above, which are negative where char is signed and
        // would be dropped as if below the space. Carriage returns do fall out here. The line
        // ".a2b" gives "ab".
        for (char c : line)
            if (!(c >= '0' && c <= '9') && c != '.' && static_cast<unsigned char>(c) > ' ') w += c;
        // A line that starts with a capital is a setting such as LEFTHYPHENMIN, not a pattern.
        // Blank lines leave w empty and add nothing.
        if (!w.empty() && std::isupper(static_cast<unsigned char>(line[0])) == 0) words.push_back(w);
    }
    return words;
}

// Compares the two dictionaries word by word through Hyphenate. The ASSERT returns from this
// function alone, so a caller goes on to its own cleanup.
void ExpectSameHyphens(HyphenDict* ours, HyphenDict* theirs, const std::vector<std::string>& words) {
    // Without this an empty list would pass having compared nothing.
    ASSERT_FALSE(words.empty());
    int differing = 0;
    for (const std::string& w : words) {
        const std::string a = Hyphenate(ours, w), b = Hyphenate(theirs, w);
        // The count goes up only for words that differ, because && stops before it otherwise. With
        // 12 differing words the first five are printed and the total below still says 12.
        if (a != b && ++differing <= 5) ADD_FAILURE() << "word " << w << ": " << a << " against " << b;
    }
    EXPECT_EQ(0, differing) << "of " << words.size() << " words";
}

// ------------------------------------------------ the installed patterns

struct WordsCase {
    const char* label;
    // Called in the test body, after the check that the file is there, so building the table never
    // needs the patterns. A set may derive its words from the argument or ignore it.
    std::function<std::vector<std::string>(const std::vector<std::string>& patternWords)> words;
};

const WordsCase kWordSets[] = {
    {"each pattern's letters", [](const std::vector<std::string>& p) { return p; }},
    {"every first letter before the patterns",
     [](const std::vector<std::string>& p) {
         std::vector<std::string> out;
         const char* firsts[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",       "n",
                                 "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "\xC3\xA9"};
         // Each of the 27 beginnings goes before every 23rd pattern, which keeps the list short.
         // For 100 patterns that is indexes 0, 23, 46, 69 and 92, so 135 words.
         for (const char* f : firsts)
             for (size_t i = 0; i < p.size(); i += 23) out.push_back(f + p[i] + "tion");
         return out;
     }},
    {"two patterns joined",
     [](const std::vector<std::string>& p) {
         std::vector<std::string> out;
         // The bound is on i + 1 so that the second pattern exists, and an empty list gives no
         // pairs. Seven patterns give the pairs 0 with 1 and 3 with 4.
         for (size_t i = 0; i + 1 < p.size(); i += 3) out.push_back(p[i] + p[i + 1]);
         return out;
     }},
    {"the words a composition sets",
     [](const std::vector<std::string>&) {
         return std::vector<std::string>{"layout",         "composition",   "typeset",   "catalogue",  "hyphenation",
                                         "justified",      "kerning",       "glyph",     "column",     "frame",
                                         "spring",         "page",          "paragraph", "typography", "international",
                                         "responsibility", "extraordinary", "a",         "of",         "the"};
     }},
    {"apostrophes dashes and digits",
     [](const std::vector<std::string>&) {
         // The literal is split before "clock" because a hex escape takes in every hex digit after
         // it, and c is one.
         return std::vector<std::string>{"don't",
                                         "rock'n'roll",
                                         "well-known",
                                         "self-explanatory",
                                         "o\xE2\x80\x99"
                                         "clock",
                                         "twenty\xE2\x80\x93one",
                                         "shouldn\xE2\x80\x99t",
                                         "abc123definition",
                                         "2nd",
                                         "composition's"};
     }},
    {"ligatures and accents",
     [](const std::vector<std::string>&) {
         // One character takes two or three bytes here, so a reader that confused bytes with
         // letters would give other digits.
         return std::vector<std::string>{"\xEF\xAC\x81nancial",
                                         "e\xEF\xAC\x80"
                                         "ective",
                                         "na\xC3\xAFvet\xC3\xA9",
                                         "caf\xC3\xA9",
                                         "\xEF\xAC\x82"
                                         "ourishing",
                                         "s\xC3\xA9\xC3\xA0nce"};
     }},
};

class InstalledPatternsTest : public ::testing::TestWithParam<WordsCase> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (access(kInstalled, R_OK) != 0) GTEST_SKIP() << "no English patterns installed";
    }
};

TEST_P(InstalledPatternsTest, GiveTheHyphensOfLibhyphensOwnReading) {
    PatternDictionary ours(kInstalled);
    LibhyphenDict theirs(kInstalled);
    ASSERT_NE(nullptr, ours.Get());
    ASSERT_NE(nullptr, theirs.dict);
    // Without this the comparison would prove little, as a file left to libhyphen would be
    // compared with libhyphen itself.
    EXPECT_TRUE(ours.IsReadHere());
    ExpectSameHyphens(ours.Get(), theirs.dict, GetParam().words(PatternWords(kInstalled)));
}

INSTANTIATE_TEST_SUITE_P(Words, InstalledPatternsTest, ::testing::ValuesIn(kWordSets), CaseNameOf<&WordsCase::label>());

TEST(HyphenPatternsTest, KeepTheDistancesOfTheInstalledPatterns) {
    if (access(kInstalled, R_OK) != 0) GTEST_SKIP() << "no English patterns installed";
    PatternDictionary ours(kInstalled);
    LibhyphenDict theirs(kInstalled);
    ASSERT_NE(nullptr, ours.Get());
    const HyphenDict* a = ours.Get();
    const HyphenDict* b = theirs.dict;
    // Compared directly, since a wrong distance could go unnoticed if no word tried came close
    // enough to its ends.
    EXPECT_EQ(a->lhmin, b->lhmin);
    EXPECT_EQ(a->rhmin, b->rhmin);
    EXPECT_EQ(a->clhmin, b->clhmin);
    EXPECT_EQ(a->crhmin, b->crhmin);
    EXPECT_EQ(a->utf8, b->utf8);
    // The states compared below belong to the second level, so both dictionaries must have one
    // before it is read.
    ASSERT_NE(nullptr, a->nextlevel);
    ASSERT_NE(nullptr, b->nextlevel);
    // One state per prefix of a pattern, as libhyphen makes them.
    EXPECT_EQ(a->nextlevel->num_states, b->nextlevel->num_states);
    EXPECT_EQ(a->nextlevel->lhmin, b->nextlevel->lhmin);
    EXPECT_EQ(a->nextlevel->rhmin, b->nextlevel->rhmin);
}

// ------------------------------------------------ pattern files of their own

struct FileCase {
    const char* label;
    const char* text;
    bool readHere;  // false: what only libhyphen reads, left to it
    // What libhyphen reads to compare with, when not the same text: its
    // reader loses the digits of a pattern written again, so the one
    // replaced is left out.
    const char* libhyphenText = nullptr;
};

// In the first case "1ba" and "b1a" have the same letters, so the later one replaces the earlier,
// and libhyphen's text goes without "1ba".
const FileCase kFiles[] = {
    {"distances comments and a pattern written twice",
     "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\nCOMPOUNDLEFTHYPHENMIN 2\nCOMPOUNDRIGHTHYPHENMIN 4\n"
     "% a comment\n1ba\n.ab1c\n4ab.\nbc3d\nb1a\na1b2c3d\n\n2c1\n",
     true,
     "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\nCOMPOUNDLEFTHYPHENMIN 2\nCOMPOUNDRIGHTHYPHENMIN 4\n"
     "% a comment\n.ab1c\n4ab.\nbc3d\nb1a\na1b2c3d\n\n2c1\n"},
    {"no distances", "UTF-8\n1ba\nab1c\n.a2b\nc1d\n", true},
    {"a single byte character set",
     "ISO8859-1\nLEFTHYPHENMIN 2\n1ba\n\xE9"
     "1b\nab1c\n",
     true},
    {"carriage returns", "UTF-8\r\nLEFTHYPHENMIN 1\r\n1ba\r\nab1c\r\n", true},
    {"no final line end", "UTF-8\n1ba\nab1c", true},
    {"letters past ASCII",
     "UTF-8\n\xC3\xA9"
     "1b\n1\xEF\xAC\x81\nb\xC3\xA9"
     "3c\n",
     true},
    {"replacements", "UTF-8\nLEFTHYPHENMIN 1\nc1k/k=k,1,1\n1ba\n", false},
    {"two levels", "UTF-8\n1b1\nNEXTLEVEL\n1ba\nab1c\n", false},
    {"characters never hyphenated after", "UTF-8\nNOHYPHEN -,'\n1ba\n", false},
    {"a line longer than libhyphen reads",
     "UTF-8\n1ba\nabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabc"
     "defghij1k\n",
     false},
};

class PatternFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(PatternFileTest, GivesTheHyphensOfLibhyphensOwnReading) {
    // The label is part of the name, so cases do not write over each other's files.
    const std::string file = ::testing::TempDir() + "zx-patterns-" + CaseName(GetParam().label) + ".dic";
    const std::string theirFile = file + ".libhyphen";
    {
        // Binary mode keeps the bytes as given, carriage returns included. The block closes both
        // streams, so the text is on disk before either dictionary loads it.
        std::ofstream out(file, std::ios::binary);
        out << GetParam().text;
        std::ofstream theirOut(theirFile, std::ios::binary);
        theirOut << (GetParam().libhyphenText ? GetParam().libhyphenText : GetParam().text);
    }
    PatternDictionary ours(file.c_str());
    LibhyphenDict theirs(theirFile.c_str());
    ASSERT_NE(nullptr, ours.Get());
    ASSERT_NE(nullptr, theirs.dict);
    // Where readHere is false the dictionary must still exist and give the same hyphens.
    EXPECT_EQ(GetParam().readHere, ours.IsReadHere());
    EXPECT_EQ(ours.Get()->lhmin, theirs.dict->lhmin);
    EXPECT_EQ(ours.Get()->rhmin, theirs.dict->rhmin);
    EXPECT_EQ(ours.Get()->clhmin, theirs.dict->clhmin);
    EXPECT_EQ(ours.Get()->crhmin, theirs.dict->crhmin);
    std::vector<std::string> words;
    // The lone \xE9 is a letter in the single byte set and malformed in UTF-8. Both readers must
    // treat it alike.
    const char* letters[] = {"a", "b", "c", "d", "k", "\xC3\xA9", "\xEF\xAC\x81", "\xE9", "'", "-"};
    // Ten choices in three places give 1000 words. With a, b and c the word is "abcbaabcd", so the
    // letters of the patterns meet at the start, inside and near the end.
    for (const char* x : letters)
        for (const char* y : letters)
            for (const char* z : letters) words.push_back(std::string(x) + y + z + "ba" + x + "bcd");
    ExpectSameHyphens(ours.Get(), theirs.dict, words);
    std::remove(file.c_str());
    std::remove(theirFile.c_str());
}

INSTANTIATE_TEST_SUITE_P(Files, PatternFileTest, ::testing::ValuesIn(kFiles), CaseNameOf<&FileCase::label>());

TEST(HyphenPatternsTest, GiveNoDictionaryForAFileThatCannotBeRead) {
    // The name differs from those the file cases write, so no other test here creates it.
    PatternDictionary missing((::testing::TempDir() + "zx-no-such-patterns.dic").c_str());
    EXPECT_EQ(nullptr, missing.Get());
    EXPECT_FALSE(missing.IsReadHere());
}

}  // namespace
