// Line breaking answers as libunibreak does, whether the text takes the
// direct path (plain letters, digits, spaces, stops and commas) or the
// library's.
#include "LineBreaks.h"

#include <gtest/gtest.h>
#include <linebreak.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CaseName.h"

namespace {

std::vector<char> LibraryBreaks(const std::u32string& text, const char* language) {
    static bool initialised = false;
    if (!initialised) init_linebreak();
    initialised = true;
    std::vector<char> out(text.size(), LINEBREAK_NOBREAK);
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text.data()), text.size(), language, out.data());
    return out;
}

// The text for a failure's message: ASCII as it is, the rest as U+XXXX.
std::string Shown(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

std::vector<char> OurBreaks(const std::u32string& text, const char* language) {
    // Filled with a value neither answer uses, so a place left unset shows.
    std::vector<char> out(text.size(), 'x');
    textsetter::SetLineBreaks(text.data(), text.size(), language, out.data());
    return out;
}

struct EndingCase {
    const char* label;
    const char32_t* ending;  // after each text
    const char* language;
};

const EndingCase kEndings[] = {
    {"no ending, English", U"", "en"},
    {"paragraph end, English", U"\r", "en"},
    {"line feed, English", U"\n", "en"},
    {"no ending, no language", U"", nullptr},
    {"paragraph end, no language", U"\r", nullptr},
};

class LineBreaksEndingTest : public ::testing::TestWithParam<EndingCase> {};

// Every text of up to five characters from letters, digits, the stops,
// commas and the space, in every order: the rules between each pair and
// across runs of spaces, at the start and before the ending.
TEST_P(LineBreaksEndingTest, BreaksEveryShortPlainTextAsTheLibrary) {
    const EndingCase& c = GetParam();
    const std::u32string alphabet = U"aZ7.,:; ";
    for (size_t length = 0; length <= 5; ++length) {
        std::vector<size_t> digits(length, 0);
        for (;;) {
            std::u32string text;
            for (size_t d : digits) text += alphabet[d];
            text += c.ending;
            ASSERT_EQ(OurBreaks(text, c.language), LibraryBreaks(text, c.language))
                << "text \"" << Shown(text) << "\"";
            size_t k = 0;
            while (k < length && ++digits[k] == alphabet.size()) digits[k++] = 0;
            if (k == length) break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, LineBreaksEndingTest, ::testing::ValuesIn(kEndings),
                         CaseNameOf<&EndingCase::label>());

struct TextCase {
    const char* label;
    const char32_t* text;
};

// Texts beside the plain ones: each answers as the library does.
const TextCase kTexts[] = {
    {"sentence", U"12 typeset the catalogue, spring page: a column; of glyph.\r"},
    {"leading and doubled spaces", U"  two  spaces   three\r"},
    {"hyphen", U"well-known 3-4 items\r"},
    {"tab", U"name\tvalue\r"},
    {"quotes and brackets", U"\"quoted\" (aside) [list] {set}\r"},
    {"apostrophe", U"it's the page's\r"},
    {"slash and percent", U"1/2 and 50% or $5\r"},
    {"exclamation and question", U"stop! why? yes\r"},
    {"no-break space", U"10\u00A0kg of text\r"},
    {"accented letters", U"caf\u00E9 na\u00EFve r\u00E9sum\u00E9\r"},
    {"em dash", U"one\u2014two\r"},
    {"forced line break inside", U"first\nsecond\r"},
    {"paragraph end inside", U"first\rsecond"},
    {"ideographs", U"\u6F22\u5B57\u304B\u306A\r"},
    {"only the paragraph end", U"\r"},
    {"only spaces", U"   \r"},
};

class LineBreaksTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(LineBreaksTextTest, BreaksAsTheLibrary) {
    const std::u32string text = GetParam().text;
    for (const char* language : {"en", static_cast<const char*>(nullptr)})
        EXPECT_EQ(OurBreaks(text, language), LibraryBreaks(text, language)) << Shown(text) << ", language " << (language ? language : "none");
}

INSTANTIATE_TEST_SUITE_P(Texts, LineBreaksTextTest, ::testing::ValuesIn(kTexts), CaseNameOf<&TextCase::label>());

struct NonScalarCase {
    const char* label;
    char32_t c;
};

const NonScalarCase kNonScalars[] = {
    {"first surrogate", 0xD800},
    {"last surrogate", 0xDFFF},
    {"past the last code point", 0x110000},
    {"largest number", 0xFFFFFFFF},
};

class LineBreaksNonScalarTest : public ::testing::TestWithParam<NonScalarCase> {};

// What is no Unicode scalar value breaks as the replacement character, in
// plain text and in text the library answers.
TEST_P(LineBreaksNonScalarTest, BreaksAsTheReplacementCharacter) {
    for (std::u32string text : {std::u32string(U"page ? of text\r"), std::u32string(U"(page) ? \"of\" text\r")}) {
        std::u32string replaced = text;
        const size_t at = text.find(U'?');
        text[at] = GetParam().c;
        replaced[at] = 0xFFFD;
        EXPECT_EQ(OurBreaks(text, "en"), LibraryBreaks(replaced, "en")) << Shown(replaced);
    }
}

INSTANTIATE_TEST_SUITE_P(NonScalars, LineBreaksNonScalarTest, ::testing::ValuesIn(kNonScalars),
                         CaseNameOf<&NonScalarCase::label>());

}  // namespace
