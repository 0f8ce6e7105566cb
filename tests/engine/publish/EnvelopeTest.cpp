// Reading the envelope: the attribute look-up with its quirks, file names
// from the project file, compiled names, and the log writer's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "PELogWriter.h"
#include "CaseName.h"
#include "TestSupport.h"
#include "TPublisher.h"

namespace {

// One row of the look-up table: the name is searched in the text from start, and expected is the
// value in UTF-8. An attribute that is absent and one that is empty both expect "", so a caller
// cannot tell the two apart.
struct LookUpCase {
    const char* what;
    const char* text;
    const char* name;
    int32 start;
    const char* expected;
};

// The look-up is a search in plain text, not a parse: it finds the name, then the next =" and then
// the next quote. So in <A Name = "a" X="x"> the name is found at 3, but the first =" after it
// belongs to X, which gives x. In the last row the N of the first Name stands at character 10, so
// a start of 11 just passes it and gives y; counted in bytes or UTF-16 units, 11 would still lie
// before that N and give x.
const LookUpCase kLookUps[] = {
    {"own attribute", "<Book Name=\"x\" PrintBook=\"TRUE\">", "PrintBook", 0, "TRUE"},
    {"empty value", "<Book PDFFilename=\"\" Name=\"n\">", "PDFFilename", 0, ""},
    {"absent: runs on into later elements", "<Book Name=\"b\"><Document DocFilename=\"d.indd\"/>", "DocFilename", 0,
     "d.indd"},
    {"absent everywhere", "<Book Name=\"b\"><Document/>", "DocFilename", 0, ""},
    {"matches the end of a longer name first", "<Document DisplayName=\"long\" Name=\"short\">", "Name", 0, "long"},
    {"case-sensitive", "<Book units=\"mm\" Units=\"pt\">", "Units", 0, "pt"},
    {"starts at the index", "<A Name=\"a\"><B Name=\"b\">", "Name", 12, "b"},
    {"equals sign needs the quote right after it", "<A Name = \"a\" X=\"x\">", "Name", 0, "x"},
    {"a value without its closing quote", "<A Name=\"abc", "Name", 0, ""},
    {"a name without any value after it", "<A Name", "Name", 0, ""},
    {"a start past the text", "<A Name=\"a\">", "Name", 100, ""},
    {"a negative start reads from the beginning", "<A Name=\"a\">", "Name", -5, "a"},
    {"characters outside ASCII count as one each", "<A T=\"\xC3\xA9\xF0\x9F\x98\x80\" Name=\"x\"><B Name=\"y\">",
     "Name", 11, "y"},
};

TEST(AttributeLookUp, FollowsThePlainTextSearch) {
    TPublisher publisher;
    for (const LookUpCase& c : kLookUps) {
        const PMString text(c.text);
        EXPECT_EQ(publisher.GetAttributeValue(&text, PMString(c.name), c.start).GetUTF8String(), c.expected) << c.what;
    }
    // No text at all is answered like an absent attribute, with an empty string.
    EXPECT_TRUE(publisher.GetAttributeValue(nil, PMString("Name"), 0).IsEmpty());
}

// The three tags begin at 0, 10 and 21, and the text is 31 characters long. "<Document" is also
// the start of "<Documents", so Find stops at 10 as well; a caller that wants only Document
// elements has to look at the character after the match.
TEST(ProjectText, FindsEveryOccurrenceFromAnyStart) {
    const TProjectText text(PMString("<Document><Documents><Document>"));
    EXPECT_EQ(text.Find("<Document", 0), 0);
    EXPECT_EQ(text.Find("<Document", 1), 10);
    EXPECT_EQ(text.Find("<Document", 11), 21);
    EXPECT_EQ(text.Find("<Document", 22), -1);
    // An empty pattern is not found, unlike in std::string::find, which would give 0 here.
    EXPECT_EQ(text.Find("", 0), -1);
    EXPECT_TRUE(text.IsAt("<Documents", 10));
    EXPECT_FALSE(text.IsAt("<Documents", 21));
    // Only 10 characters remain from 21, fewer than the 12 of the pattern: IsAt has to answer
    // false and not read past the end.
    EXPECT_FALSE(text.IsAt("<Documents>x", 21));
    // A length beyond the end is cut to what remains, while a negative start gives an empty string
    // and is not moved to 0.
    EXPECT_EQ(text.Substring(21, 100).GetUTF8String(), "<Document>");
    EXPECT_TRUE(text.Substring(-1, 3).IsEmpty());
    // Overlapping occurrences are all found.
    const TProjectText dots(PMString("...."));
    EXPECT_EQ(dots.Find("..", 1), 1);
    EXPECT_EQ(dots.Find("..", 2), 2);
    EXPECT_EQ(dots.Find("..", 3), -1);
}

// Whichever of the pattern's characters the search reads the text for,
// each start finds what a plain search from it finds.
TEST(ProjectText, FindsAsAPlainSearchFromEachStart) {
    // The rows place the pattern's characters where a shortcut could slip. In "xQ" the Q stands at
    // 1 but belongs at 2 in "xxQ", so a match would have to begin before the text. In "aaQaaQ" the
    // matches of "aQ" are at 1 and 4, each after an extra a. "QQQQQ" has overlapping matches at 0
    // to 3.
    const std::pair<const char*, const char*> cases[] = {
        {"<a Name=\"x\"><b Name=\"y\"/>", "Name"},
        {"<Document><Documents></Document>", "<Document"},
        {"</b></b></b>", "</b"},
        {"ab=\"ab=\"", "b=\""},
        {"xxQ", "xxQ"},
        {"xQ", "xxQ"},
        {"QQQQQ", "QQ"},
        {"aaQaaQ", "aQ"},
        {"Qa", "a"},
    };
    for (const auto& [bytes, pattern] : cases) {
        const std::string plain(bytes);
        const TProjectText text = TProjectText::FromBytes(plain);
        // The start runs up to and including the size, where nothing can be found any more. The
        // texts are plain ASCII, so the byte positions of std::string::find equal the character
        // positions of Find.
        for (size_t start = 0; start <= plain.size(); ++start) {
            const size_t at = plain.find(pattern, start);
            EXPECT_EQ(text.Find(pattern, static_cast<int32>(start)),
                      at == std::string::npos ? -1 : static_cast<int32>(at))
                << bytes << " / " << pattern << " from " << start;
        }
    }
}

// The bytes of a project file read in one step give the characters that
// PMString gives them: UTF-8, or Latin-1 when they are not UTF-8.
TEST(ProjectText, BytesReadAsPMStringReadsThem) {
    // Besides valid UTF-8 there are three texts that are not: a single Latin-1 byte with FF and
    // FE, a surrogate encoded in three bytes, and a sequence cut off at the end of the text.
    const std::string cases[] = {"",
                                 "<a b=\"1\"/>",
                                 "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80",
                                 "caf\xE9 \xFF\xFE",
                                 "\xED\xA0\x80 surrogate",
                                 "cut \xE2\x82"};
    for (const std::string& bytes : cases) {
        const TProjectText fromBytes = TProjectText::FromBytes(bytes);
        // The braces matter: with round brackets this line would declare a function that takes a
        // PMString named bytes.
        const TProjectText fromString{PMString(bytes)};
        ASSERT_EQ(fromBytes.Length(), fromString.Length()) << bytes;
        EXPECT_EQ(fromBytes.Substring(0, fromBytes.Length()).GetUTF8String(),
                  fromString.Substring(0, fromString.Length()).GetUTF8String())
            << bytes;
    }
    // E9 at the end is no valid UTF-8, so the four bytes are read as four Latin-1 characters. In
    // the next line four bytes make one character, which puts x at 1.
    EXPECT_EQ(TProjectText::FromBytes("caf\xE9").Length(), 4);
    EXPECT_EQ(TProjectText::FromBytes("\xF0\x9F\x98\x80x").Find("x", 0), 1);
}

// Look-ups give character positions whatever characters the text holds:
// ASCII only, Latin-1 read as UTF-8, bytes that are not UTF-8, characters
// beyond Latin-1; patterns of characters the text cannot hold are not found.
struct FindCase {
    const char* label;
    const char* bytes;
    const char* pattern;  // UTF-8
    int32 start;
    int32 expected;
    // Length of the whole text in characters, not bytes: the second row of the table has 16 bytes
    // but 14 characters.
    int32 length;
};

// Positions count characters. In the wide row the six characters are a, the euro sign, the emoji,
// b, a space and the euro sign again; a start of 2 passes the one at 1 and finds the one at 5. Its
// literal is split before the b because b is a hex digit and would otherwise be taken into the
// escape \x80.
const FindCase kFinds[] = {
    {"ascii", "<a b=\"1\"/>", "b=", 0, 3, 10},
    {"latin1 from utf8", "caf\xC3\xA9 <x \xC3\xA9=\"1\">", "\xC3\xA9=\"", 0, 8, 14},
    {"latin1 pattern in not utf8", "caf\xE9 <x \xE9=\"1\">", "\xC3\xA9", 0, 3, 14},
    {"wide text ascii pattern", "\xE2\x82\xAC <x a=\"1\">", "a=\"", 0, 5, 11},
    {"wide pattern in wide text",
     "a\xE2\x82\xAC\xF0\x9F\x98\x80"
     "b \xE2\x82\xAC",
     "\xE2\x82\xAC", 2, 5, 6},
    {"wide pattern in narrow text", "caf\xC3\xA9 x", "\xE2\x82\xAC", 0, -1, 6},
    {"wide pattern in ascii text", "abc", "\xE2\x82\xAC", 0, -1, 3},
};

TEST(ProjectText, FindsByCharacterWhateverTheText) {
    for (const FindCase& c : kFinds) {
        SCOPED_TRACE(c.label);
        const TProjectText text = TProjectText::FromBytes(c.bytes);
        EXPECT_EQ(text.Length(), c.length);
        // The pattern is passed as UTF-32, so it is compared by character and does not depend on
        // how the text is held or which bytes it was read from.
        EXPECT_EQ(text.Find(PMString(c.pattern).GetUTF32String(), c.start), c.expected);
        const TProjectText fromString{PMString(c.bytes)};
        EXPECT_EQ(fromString.Find(PMString(c.pattern).GetUTF32String(), c.start), c.expected);
        // Cutting the found place out must give the pattern back, which shows that Find and
        // Substring count positions in the same way.
        if (c.expected >= 0) {
            EXPECT_EQ(text.Substring(c.expected, PMString(c.pattern).CharCount()).GetUTF8String(),
                      PMString(c.pattern).GetUTF8String());
        }
    }
    // Tag ends and attribute values past characters of any width.
    const TProjectText wide = TProjectText::FromBytes("\xE2\x82\xAC<x a=\"\xE2\x82\xAC>\" b='>'>z");
    // Set to true beforehand so that the check after the call shows FindTagEnd writing false, and
    // not merely leaving the variable alone.
    bool selfClosing = true;
    // The tag begins at 1. The > at 8 lies in double quotes and the one at 14 in single quotes, so
    // neither ends the tag; the one at 16 does.
    EXPECT_EQ(wide.FindTagEnd(1, selfClosing), 16);
    EXPECT_FALSE(selfClosing);
    EXPECT_EQ(wide.GetAttributeValue(PMString("a"), 0).GetUTF8String(), "\xE2\x82\xAC>");
    const TProjectText narrow = TProjectText::FromBytes("\xE9<x a=\"\xE9>\"/>");
    // Here the > at 8 is inside the value and the tag ends at 11, right after the slash at 10,
    // which makes it self-closing. The variable still holds false from the call before, so true
    // must come from this call.
    EXPECT_EQ(narrow.FindTagEnd(1, selfClosing), 11);
    EXPECT_TRUE(selfClosing);
    EXPECT_EQ(narrow.GetAttributeValue(PMString("a"), 0).GetUTF8String(), "\xC3\xA9>");
}

// A text that lets go of its start answers every look-up from the
// position on as the whole text does, and gives back what it let go.
struct ForgetCase {
    const char* label;
    std::string bytes;
    // Position handed to Forget, in characters; it may lie past the end of the text.
    int32 forget;
};

// In the first row 40 is the first character after the Document's start tag, so the look-ups go on
// in its body. In the last row 100 lies far beyond the 13 characters of the text.
const ForgetCase kForgets[] = {
    {"ascii, most let go", "<Book Name=\"b\"><Document Name=\"x\" Q=\"1\">body</Document><Document Name=\"y\"/></Book>",
     40},
    {"ascii, little let go", "<Book Name=\"b\"><Document Name=\"x\"/><Document Name=\"y\" Q=\"2\"/></Book>", 3},
    {"latin1", "caf\xE9 <A Name=\"\xE9\"><B Name=\"b\" Q=\"\xE9\"/></A>", 20},
    {"wide", "\xE2\x82\xAC<A Name=\"\xE2\x82\xAC\"><B Name=\"b\" Q='>'/></A><B Name=\"c\">", 22},
    {"past the end", "<A Name=\"a\"/>", 100},
};

TEST(ProjectText, AnswersFromWhereItLetGoAsTheWholeText) {
    const char* patterns[] = {"Name", "<B", "<Document", "\"", ">", "Q"};
    for (const ForgetCase& c : kForgets) {
        SCOPED_TRACE(c.label);
        const TProjectText whole = TProjectText::FromBytes(c.bytes);
        TProjectText part = TProjectText::FromBytes(c.bytes);
        // one pattern searched before, the others first after
        EXPECT_EQ(part.Find("Name", 0), whole.Find("Name", 0));
        part.Forget(c.forget);
        // Letting go does not renumber anything: the length still counts the whole text, and
        // positions keep their meaning.
        EXPECT_EQ(part.Length(), whole.Length());
        // For a position past the end the comparison begins at the length, so the loop below runs
        // once, at the very end of the text.
        const int32 from = std::min(c.forget, whole.Length());
        // Fewer characters held are demanded only when the position is past half of the text. The
        // last row gets here, as 100 * 2 is more than 13; with 3 let go of nothing is asked about
        // the count.
        if (c.forget * 2 > whole.Length()) {
            EXPECT_LT(part.CountHeld(), static_cast<size_t>(whole.Length()));
        }
        // Both texts are asked the same at each remaining start, the length itself included, where
        // nothing is left to find.
        for (int32 start = from; start <= whole.Length(); ++start) {
            SCOPED_TRACE(start);
            for (const char* p : patterns) EXPECT_EQ(part.Find(p, start), whole.Find(p, start)) << p;
            for (const char* name : {"Name", "Q"})
                EXPECT_EQ(part.GetAttributeValue(PMString(name), start).GetUTF8String(),
                          whole.GetAttributeValue(PMString(name), start).GetUTF8String());
            bool partClosing = false, wholeClosing = false;
            EXPECT_EQ(part.FindTagEnd(start, partClosing), whole.FindTagEnd(start, wholeClosing));
            EXPECT_EQ(partClosing, wholeClosing);
            EXPECT_EQ(part.IsAt("<B", start), whole.IsAt("<B", start));
            EXPECT_EQ(part.Substring(start, 5).GetUTF8String(), whole.Substring(start, 5).GetUTF8String());
        }
        // a search from before the position starts there
        EXPECT_EQ(part.Find(">", 0), whole.Find(">", from));
    }
}

// The attribute look-up answers the same whatever it was asked before:
// each answer is checked against a plain search of the whole text, with
// the starts asked in several orders (a look-up keeps where it last found
// '="' and '"').
struct StartOrderCase {
    const char* name;
    std::string bytes;
    int32 forget;  // let go of before the look-ups (0: nothing)
};

// The rows make the name, the =" and the closing quote fall apart. In the first, the Name in the
// body has no value of its own and runs on to the next Document's y. In the second, the first Name
// skips its = and gives q. In the third and fourth, the last Name lacks a closing quote or an
// opening one and gives "".
const StartOrderCase kStartOrders[] = {
    {"Ascii", "<Book Name=\"b\"><Document Name=\"x\" Q=\"1\">body Name</Document><Document Name=\"y\" Q=\"\"/>", 0},
    {"QuotesApartFromEquals", "<A Name = \"a\" Q=\"q\"> Name \" x=\"y\" Name=\"z", 0},
    {"NoClosingQuote", "<A Q=\"1\" Name=\"abc", 0},
    {"EqualsAtTheEnd", "<A Name=\"1\" Name=", 0},
    {"Wide", "\xE2\x82\xAC<A Name=\"\xE2\x82\xAC\"><B Name=\"b\" Q='>'/></A><B Name=\"c\" Q=\"\xF0\x9F\x98\x80\">", 0},
    {"LetGoOf", "<Book Name=\"b\"><Document Name=\"x\" Q=\"1\">body</Document><Document Name=\"y\" Q=\"2\"/></Book>", 45},
};

class ProjectTextStartOrderTest : public ::testing::TestWithParam<StartOrderCase> {};

// Each text is looked up with four orders of the same starts, and the answers are compared with a
// search that keeps nothing between calls. An answer that depended on an earlier look-up would
// differ in at least one place.
TEST_P(ProjectTextStartOrderTest, LooksUpAsAPlainSearchInAnyOrder) {
    const StartOrderCase& c = GetParam();
    const std::u32string whole = PMString(c.bytes).GetUTF32String();
    const int32 length = static_cast<int32>(whole.size());
    // the look-up spelled out on the whole text
    auto expected = [&](const char* name, int32 start) -> std::string {
        const std::u32string n = PMString(name).GetUTF32String();
        // A negative start counts as 0, and a start in the part let go of counts as the position
        // let go of: with 45 forgotten, a start of 10 searches from 45.
        const size_t from = static_cast<size_t>(std::max({start, c.forget, 0}));
        if (from >= whole.size()) return "";
        const size_t at = whole.find(n, from);
        if (at == std::u32string::npos) return "";
        const size_t equals = whole.find(U"=\"", at);
        if (equals == std::u32string::npos) return "";
        // The closing quote is searched after the two characters of =", or the opening quote would
        // be taken for it. With Q="" it is found at once and the value is empty.
        const size_t close = whole.find(U'"', equals + 2);
        if (close == std::u32string::npos) return "";
        return PMString(whole.substr(equals + 2, close - equals - 2)).GetUTF8String();
    };
    std::vector<int32> ascending;
    // From one before the text to one past its length, so that each order also contains starts out
    // of range at either end.
    for (int32 start = -1; start <= length + 1; ++start) ascending.push_back(start);
    std::vector<int32> descending(ascending.rbegin(), ascending.rend());
    std::vector<int32> bothEnds;  // first, last, second, last but one, ...
    // Takes one from the front and one from the back until they meet. With five starts the order
    // is 0, 4, 1, 3, 2; the second test keeps the middle one from being added twice when the count
    // is odd.
    for (size_t i = 0, j = ascending.size(); i < j; ++i) {
        bothEnds.push_back(ascending[i]);
        if (i < --j) bothEnds.push_back(ascending[j]);
    }
    std::vector<int32> strided;  // every seventh, from each of seven places
    // With the strides 0, 7, 14 and so on, then 1, 8, 15, each start comes up exactly once; the
    // order mixes jumps forward with seven passes over the text.
    for (size_t first = 0; first < 7; ++first)
        for (size_t i = first; i < ascending.size(); i += 7) strided.push_back(ascending[i]);
    for (const std::vector<int32>* order : {&ascending, &descending, &bothEnds, &strided}) {
        // A new text for each order, so that what one order left behind cannot help or spoil the
        // next.
        TProjectText text = TProjectText::FromBytes(c.bytes);
        if (c.forget > 0) text.Forget(c.forget);
        for (int32 start : *order)
            for (const char* name : {"Name", "Q", "x"})
                EXPECT_EQ(text.GetAttributeValue(PMString(name), start).GetUTF8String(), expected(name, start))
                    << name << " from " << start;
    }
}

// The member pointer picks the field that names each case in the test's output. GoogleTest wants
// these names unique and made of letters and digits, hence the names written without spaces.
INSTANTIATE_TEST_SUITE_P(Texts, ProjectTextStartOrderTest, ::testing::ValuesIn(kStartOrders),
                         CaseNameOf<&StartOrderCase::name>());

// The Documents as the run cuts them from a project file, with the line
// each begins on: the run's XML files and the report's lines both come from
// this one cutting.
struct CutCase {
    const char* name;
    const char* bytes;
    std::vector<std::string> documents;  // each Document's bytes, in order
    std::vector<int32> lines;
};

const CutCase kCuts[] = {
    {"OneADocumentsLine",
     "<?xml?>\n<Project><Books><Book><Documents>\n<Document a=\"1\"></Document>\n<Document/>\n",
     {"<Document a=\"1\"></Document>", "<Document/>"},
     {3, 4}},
    {"CRLFAndALoneCRBreakOnce",
     "<Documents>\r\n\r<Document>x</Document>\r\n<Document>y</Document>",
     {"<Document>x</Document>", "<Document>y</Document>"},
     {3, 4}},
    {"ManyOnALine",
     "<Documents><Document/><Document>\n</Document><Document a='>'/>",
     {"<Document/>", "<Document>\n</Document>", "<Document a='>'/>"},
     {1, 1, 2}},
    {"DocumentsTagsAreNoDocuments", "<Documents><Documents/><Document/>", {"<Document/>"}, {1}},
    {"NothingBeforeTheFirstDocuments", "<Document/>\n<Documents>\n<Document/>", {"<Document/>"}, {3}},
    {"ADocumentWithoutItsEndEndsTheCutting", "<Documents><Document/><Document><Document/>", {"<Document/>"}, {1}},
    {"NoDocuments", "<Document/>", {}, {}},
};

class DocumentCutter : public ::testing::TestWithParam<CutCase> {};

TEST_P(DocumentCutter, CutsAsTheRunDoesWithTheLineEachBeginsOn) {
    const CutCase& c = GetParam();
    const std::string_view bytes(c.bytes);
    TDocumentCutter cutter(bytes);
    std::vector<std::string> documents;
    std::vector<int32> lines;
    for (TDocumentCutter::Piece piece; cutter.Next(&piece);) {
        // start and end are byte offsets into the text given to the cutter, with end just past the
        // last byte of the piece.
        documents.emplace_back(bytes.substr(piece.start, piece.end - piece.start));
        lines.push_back(piece.line);
    }
    EXPECT_EQ(documents, c.documents);
    EXPECT_EQ(lines, c.lines);
    TDocumentCutter::Piece piece;
    // Asking again after the end must go on giving false.
    EXPECT_FALSE(cutter.Next(&piece));
}

INSTANTIATE_TEST_SUITE_P(Files, DocumentCutter, ::testing::ValuesIn(kCuts), CaseNameOf<&CutCase::name>());

struct PathCase {
    const char* name;
    const char* expected;  // relative to the folder; "" for none
};

// What counts is the part after the last slash or backslash. A part that is just one or two dots
// would name a folder, so its dots become underscores, while "..." is an ordinary name and stays.
// Control characters and 7F become underscores too, and characters outside ASCII are kept. "dir/"
// leaves no name at all.
const PathCase kPaths[] = {
    {"", ""},
    {"a.indd", "a.indd"},
    {"dir/sub/a.indd", "a.indd"},
    {"../../etc/passwd", "passwd"},
    {"C:\\work\\a.indd", "a.indd"},
    {"/abs/b.pdf", "b.pdf"},
    {"..", "__"},
    {".", "_"},
    {"dir/..", "__"},
    {"...", "..."},
    {"dir/", ""},
    {"a\tb\x01.indd", "a_b_.indd"},
    {"dir/\xF0\x9F\x93\x84 \xC3\xA9t\xC3\xA9.indd", "\xF0\x9F\x93\x84 \xC3\xA9t\xC3\xA9.indd"},
    {"\xE6\x96\x87\\\xE6\x9B\xB8/\x7F.pdf", "_.pdf"},
};

TEST(FullPath, KeepsEveryFileInsideTheProjectFolder) {
    TPublisher publisher;
    for (const PathCase& c : kPaths) {
        const std::string got = publisher.GetFullPath(PMString(c.name), PMString("/proj")).GetUTF8String();
        // Where no name is left, the whole result must be empty, not the bare folder path.
        EXPECT_EQ(got, *c.expected ? std::string("/proj/") + c.expected : std::string()) << c.name;
    }
}

struct CompileCase {
    const char* text;
    int32 index;
    const char* extension;
    const char* expected;  // "*" marks a new UUID
};

// An absent Name gives itemName and an absent identifier a new UUID. Separators become underscores
// here and the parts before them are kept, unlike in GetFullPath, so "../../up" turns into
// ".._.._up". "." and ".." give one and two underscores, which with the joining one make four. The
// index 30 is where the Document begins after the Book's tag, so D and 2 are taken and not B and
// 1.
const CompileCase kCompiles[] = {
    {"<Document Name=\"Cover\" QuorvaneID=\"12\">", 0, ".indd", "/p/Cover_12.indd"},
    {"<Document QuorvaneID=\"12\">", 0, ".pdf", "/p/itemName_12.pdf"},
    {"<Document Name=\"Cover\">", 0, ".swf", "/p/Cover_*.swf"},
    {"<Document Name=\"../../up\" QuorvaneID=\"a\\b\">", 0, ".indd", "/p/.._.._up_a_b.indd"},
    {"<Book Name=\"B\" QuorvaneID=\"1\"><Document Name=\"D\" QuorvaneID=\"2\">", 30, ".indd", "/p/D_2.indd"},
    {"<Document Name=\".\" QuorvaneID=\"..\">", 0, ".indd", "/p/____.indd"},
    {"<Document Name=\"Caf\xC3\xA9\t\" QuorvaneID=\"7\">", 0, ".indd", "/p/Caf\xC3\xA9__7.indd"},
    {"<Document Name=\"\xF0\x9F\x93\x84\" QuorvaneID=\"\xE6\x96\x87\">", 0, ".pdf",
     "/p/\xF0\x9F\x93\x84_\xE6\x96\x87.pdf"},
};

TEST(CompiledName, NameUnderscoreIdentifierAndExtension) {
    for (const CompileCase& c : kCompiles) {
        // A new log for each case, so that exactly one entry is expected below. It is declared
        // before the publisher, which holds a pointer to it, and so outlives it.
        PELogWriter log;
        TPublisher publisher;
        publisher.logWriter = &log;
        const std::string got =
            publisher.CompileFileName(PMString(c.text), PMString("/p"), c.index, PMString(c.extension)).GetUTF8String();
        const std::string expected = c.expected;
        const size_t star = expected.find('*');
        if (star == std::string::npos) {
            EXPECT_EQ(got, expected) << c.text;
        } else {
            // The star is one character and a UUID in text form has 36: "/p/Cover_*.swf" has 14,
            // so the name must have 49. This is an ASSERT because the lines after it index into
            // the string.
            ASSERT_EQ(got.size(), expected.size() - 1 + 36) << got;
            EXPECT_EQ(got.substr(0, star), expected.substr(0, star));
            EXPECT_EQ(got.substr(star + 36), expected.substr(star + 1));
            // The first group of a UUID has eight digits, so a hyphen follows at offset 8.
            EXPECT_EQ(got[star + 8], '-');
        }
        ASSERT_EQ(log.GetInfoEntries().size(), 1u);
        EXPECT_EQ(log.GetInfoEntries()[0].GetUTF8String(), "<Publish>compiled filename: " + got + "</Publish>\n");
    }
}

// Both calls get the same arguments, so the names can differ only through the UUID made for each.
TEST(CompiledName, EachUnidentifiedNameIsNew) {
    TPublisher publisher;
    const PMString text("<Document Name=\"x\">");
    EXPECT_NE(publisher.CompileFileName(text, PMString("/p"), 0, PMString(".indd")),
              publisher.CompileFileName(text, PMString("/p"), 0, PMString(".indd")));
}

struct LogCase {
    // Chooses the call, WriteError or WriteInfo, and with it the list in which the entry is looked
    // for.
    bool error;
    const char* tagOrFunction;
    const char* text;
    const char* entry;
};

// The entries in memory are put together without escaping: "a <b> & c" stays as it is, and an
// empty tag gives "<></>". An error carries the function's name in an attribute and is indented by
// four spaces.
const LogCase kLogCases[] = {
    {false, "MissingFonts", "MissingFonts", "<MissingFonts>MissingFonts</MissingFonts>\n"},
    {false, "Publish", "a <b> & c", "<Publish>a <b> & c</Publish>\n"},
    {false, "", "", "<></>\n"},
    {true, "Publish", "Xml-File not found",
     "    <melding niveau=\"2\" functie=\"Publish\">Xml-File not found</melding>\n"},
    {true, "ExportBookToPDF", "", "    <melding niveau=\"2\" functie=\"ExportBookToPDF\"></melding>\n"},
};

TEST(LogWriter, EntryFormats) {
    // One log serves all rows, so the check in each round also shows that an info entry leaves the
    // error count alone.
    PELogWriter log;
    int32 errors = 0;
    for (const LogCase& c : kLogCases) {
        if (c.error) {
            log.WriteError(PMString(c.tagOrFunction), PMString(c.text));
            ++errors;
            // Stops the test before back() is called on an empty list, which would be undefined.
            ASSERT_FALSE(log.GetErrorEntries().empty());
            EXPECT_EQ(log.GetErrorEntries().back().GetUTF8String(), c.entry);
        } else {
            log.WriteInfo(PMString(c.tagOrFunction), PMString(c.text));
            ASSERT_FALSE(log.GetInfoEntries().empty());
            EXPECT_EQ(log.GetInfoEntries().back().GetUTF8String(), c.entry);
        }
        EXPECT_EQ(log.errorCount, errors);
    }
    EXPECT_EQ(log.GetInfoEntries().size(), 3u);
    EXPECT_EQ(log.GetErrorEntries().size(), 2u);
}

// Switching off covers the count as well as the lists: an error that is not written is not counted
// either.
TEST(LogWriter, DisabledWritesNothing) {
    PELogWriter log;
    log.enabled = kFalse;
    log.WriteInfo(PMString("Publish"), PMString("x"));
    log.WriteError(PMString("Publish"), PMString("y"));
    EXPECT_TRUE(log.GetInfoEntries().empty());
    EXPECT_TRUE(log.GetErrorEntries().empty());
    EXPECT_EQ(log.errorCount, 0);
}

// The file is one XML document: the entries in the order of writing (an
// error where it happened), each with its time, texts escaped; the lists in
// memory keep the entries as written.
TEST(LogWriter, WritesOneWellFormedDocumentInTheOrderOfWriting) {
    PELogWriter log;
    log.WriteInfo(PMString("Publish"), PMString("start"));
    log.WriteError(PMString("Publish"), PMString("bad <x> & \"y\""));
    log.WriteInfo(PMString("Publish"), PMString("\xC3\xA9t\xC3\xA9"));
    // A tag with spaces cannot be the name of an XML element; in the file this entry becomes an
    // entry element that carries the tag as an attribute.
    log.WriteInfo(PMString("not a name"), PMString("t"));
    EXPECT_EQ(PMString("    <melding niveau=\"2\" functie=\"Publish\">bad <x> & \"y\"</melding>\n"),
              log.GetErrorEntries()[0]);
    const std::string path = ::testing::TempDir() + "/publish-log-test.xml";
    ASSERT_TRUE(log.WriteToFile(IDFile(path)));
    // Opened in binary mode so that line ends are compared as they were written, without
    // translation by the platform.
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    char buf[1024] = {0};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    // The file is removed before its content is checked, so it does not stay behind when a check
    // fails.
    std::remove(path.c_str());
    // The time stamps vary: each is checked for its form, then left out.
    std::string text(buf, n);
    const std::regex stamp(" time=\"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z\"");
    // Four entries were written, so four stamps are expected; the count is taken before the stamps
    // are cut out, since afterwards one that was absent would go unnoticed.
    EXPECT_EQ(4, std::distance(std::sregex_iterator(text.begin(), text.end(), stamp), std::sregex_iterator()));
    text = std::regex_replace(text, stamp, "");
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log>\n"
              "  <Publish>start</Publish>\n"
              "    <melding niveau=\"2\" functie=\"Publish\">bad &lt;x&gt; &amp; &quot;y&quot;</melding>\n"
              "  <Publish>\xC3\xA9t\xC3\xA9</Publish>\n"
              "  <entry tag=\"not a name\">t</entry>\n"
              "</log>\n");
    // A file that cannot be created is reported through the return value.
    EXPECT_FALSE(log.WriteToFile(IDFile(std::string("/nonexistent-folder/x/log.txt"))));
}

// The entries keep their names and texts unit for unit, however many
// there are and however long (texts of any UTF-16 units, names repeated).
TEST(LogWriter, KeepsEveryEntrysNameAndTextAsWritten) {
    PELogWriter log;
    const char* const names[] = {"Publish", "Document", "ExportBookToPDF"};
    std::vector<PMString> infos, errors;
    // The texts have 6 to 305 units before the additions, and each length comes twice. Every fifth
    // entry is an error, which makes 120 errors and 480 infos, with the three names in turn.
    for (int i = 0; i < 600; ++i) {
        std::u16string units = u"entry " + std::u16string(static_cast<size_t>(i % 300), u'x');
        if (i % 7 == 0) units += u"\U0001F600";                         // a pair of surrogates
        if (i % 11 == 0) units += std::u16string(1, char16_t(0xD800));  // a lone one
        const PMString name(names[i % 3]);
        const PMString text(units);
        if (i % 5 == 0) {
            log.WriteError(name, text);
            errors.push_back(PMString("    <melding niveau=\"2\" functie=\"") + name + PMString("\">") + text +
                             PMString("</melding>\n"));
        } else {
            log.WriteInfo(name, text);
            infos.push_back(PMString("<") + name + PMString(">") + text + PMString("</") + name + PMString(">\n"));
        }
        // asked for now and then: the lists grow with what came after
        if (i % 97 == 0) {
            EXPECT_EQ(log.GetInfoEntries().size(), infos.size());
            EXPECT_EQ(log.GetErrorEntries().size(), errors.size());
        }
    }
    EXPECT_EQ(log.errorCount, static_cast<int32>(errors.size()));
    ASSERT_EQ(log.GetInfoEntries().size(), infos.size());
    ASSERT_EQ(log.GetErrorEntries().size(), errors.size());
    for (size_t i = 0; i < infos.size(); ++i)
        EXPECT_EQ(log.GetInfoEntries()[i].GrabUTF16Buffer(), infos[i].GrabUTF16Buffer()) << i;
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(log.GetErrorEntries()[i].GrabUTF16Buffer(), errors[i].GrabUTF16Buffer()) << i;
}

// Entries whose names repeat, come back after others or are new, in runs
// of each: every entry keeps its own name.
struct NameRunCase {
    const char* name;
    std::vector<const char*> names;
};

// The rows tell apart ways of remembering a name: comparing with the previous one only, looking
// among all earlier ones, or comparing just a part. With "Pub", "Publish" and "P" a comparison
// that stops at the shorter name would mix them up.
const NameRunCase kNameRuns[] = {
    {"OneNameThroughout", {"Publish", "Publish", "Publish"}},
    {"EachNew", {"A", "B", "C", "D"}},
    {"BackAfterAnother", {"Publish", "Document", "Publish", "Document", "Publish"}},
    {"RunsOfEach", {"A", "A", "B", "B", "B", "A", "C", "C", "A"}},
    {"PrefixesOfOneAnother", {"Pub", "Publish", "Pub", "P", "Publish", "Publishing"}},
    {"EmptyAmongOthers", {"", "A", "", "", "A"}},
};

class LogWriterNameTest : public ::testing::TestWithParam<NameRunCase> {};

TEST_P(LogWriterNameTest, KeepsEachEntrysOwnName) {
    PELogWriter log;
    const std::vector<const char*>& names = GetParam().names;
    // The text is the entry's number, so an entry in the wrong place shows as well as one with the
    // wrong name.
    for (size_t i = 0; i < names.size(); ++i) log.WriteInfo(PMString(names[i]), PMString(std::to_string(i).c_str()));
    const K2Vector<PMString>& entries = log.GetInfoEntries();
    ASSERT_EQ(entries.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string name = names[i];
        EXPECT_EQ(entries[i].GetUTF8String(), "<" + name + ">" + std::to_string(i) + "</" + name + ">\n") << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, LogWriterNameTest, ::testing::ValuesIn(kNameRuns), CaseNameOf<&NameRunCase::name>());

// Texts of characters one to four bytes long in UTF-8 (and lone
// surrogates), with the long ones at every place of a long text: each
// entry reads back unit for unit.
struct WidthCase {
    const char* name;
    std::u16string character;
};

const WidthCase kWidths[] = {
    {"OneByte", u"a"},
    {"TwoBytes", u"\u00E9"},
    {"ThreeBytes", u"\u6587"},
    {"FourBytes", u"\U0001F600"},
    {"LoneSurrogate", std::u16string(1, char16_t(0xDC00))},
};

class LogWriterWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(LogWriterWidthTest, KeepsTheTextWhereverTheCharacterStands) {
    PELogWriter log;
    std::vector<std::u16string> texts;
    // Steps of 37 lead from 0 to 259, then steps of 1 to 270, then steps of 37 again up to 566. So
    // the character begins at every place from 259 to 270, and elsewhere at samples.
    for (size_t before = 0; before < 600; before += (before > 240 && before < 270) ? 1 : 37) {
        std::u16string units(before, u'x');
        // Three in a row, so that a place where the text might be divided can also fall between
        // two of them.
        for (int k = 0; k < 3; ++k) units += GetParam().character;
        texts.push_back(units);
        log.WriteInfo(PMString("T"), PMString(units));
        // and the character first, a long ASCII stretch after it
        texts.push_back(GetParam().character + units);
        log.WriteInfo(PMString("T"), PMString(texts.back()));
    }
    ASSERT_EQ(log.GetInfoEntries().size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(log.GetInfoEntries()[i].GrabUTF16Buffer(), u"<T>" + texts[i] + u"</T>\n") << i;
}

INSTANTIATE_TEST_SUITE_P(Characters, LogWriterWidthTest, ::testing::ValuesIn(kWidths), CaseNameOf<&WidthCase::name>());

// A run keeps a few dozen entries for each document until its end: an
// entry of a plain text costs its record and about a byte a character.
TEST(LogWriter, KeepsAnEntryInLittleMoreThanItsText) {
    // A negative figure means that the heap is not counted in this build, and the test is skipped,
    // not passed.
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    const PMString name("Publish"), text("compiled filename: /projects/catalogue/Doc_1.pdf");
    const int entries = 20000;
    PELogWriter log;
    // Read after the log, the name and the text exist, so the difference contains only what the
    // entries add.
    const long long before = HeapInUse();
    for (int i = 0; i < entries; ++i) log.WriteInfo(name, text);
    // The average also spreads the spare room of growing buffers over the entries. The text has 48
    // characters, so at a byte each the limit of 90 leaves 42 for everything else.
    const double perEntry = static_cast<double>(HeapInUse() - before) / entries;
    const double kEntryBytes = 90;  // 133 with the UTF-16 units and a wider record
    EXPECT_LE(perEntry, kEntryBytes);
    // The lists are asked for only after the heap has been read, so whatever they take is not part
    // of the figure.
    ASSERT_EQ(log.GetInfoEntries().size(), static_cast<size_t>(entries));
    EXPECT_EQ(log.GetInfoEntries().back(), PMString("<Publish>") + text + PMString("</Publish>\n"));
}

TEST(LogWriter, HandsEachEntryToItsReceiverAsItIsWritten) {
    PELogWriter log;
    std::vector<std::string> seen;
    // The receiver gets the kind, the name and the text as they were passed in, not the finished
    // entry with its tags.
    log.SetEntryReceiver([&](bool16 isError, const PMString& name, const PMString& text) {
        seen.push_back((isError ? "error " : "info ") + name.GetUTF8String() + ": " + text.GetUTF8String());
    });
    log.WriteInfo(PMString("Publish"), PMString("a"));
    log.WriteError(PMString("ExportBookToPDF"), PMString("b"));
    // While the log is off the receiver is not called either, so c does not appear in the expected
    // list.
    log.enabled = kFalse;
    log.WriteError(PMString("Publish"), PMString("c"));
    EXPECT_EQ((std::vector<std::string>{"info Publish: a", "error ExportBookToPDF: b"}), seen);
}

}  // namespace
