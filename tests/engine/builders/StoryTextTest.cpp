// Story text XML built into text frames: paragraphs, character runs, the
// content walk, special characters, and the text primitives.
#include "CaseName.h"
#include "ICommand.h"
#include "TextBuilderTestSupport.h"
#include "TextIDs.h"

namespace {

// Builds small stories from XML strings and reads their characters and styles back by offset, then
// calls TPagesBuilder directly for the text primitives and the insert lock. BuildStory turns the
// XML into a story; Text, CharacterStyleAt and ParagraphStyleAt look at the result, and Style
// finds a style by kind and name. Offsets count characters from 0, returns included, so a change
// to a sample string shifts the offsets checked after it. Tables of cases drive the parameterized
// fixtures, while the plain fixtures hold tests with steps of their own.
class StoryTextTest : public TextBuilderTest {};

// ---------------------------------------------------------------- the content walk

struct WalkCase {
    // Read by CaseNameOf to label the case. GoogleTest wants such labels unique within a suite and
    // made of letters, digits or underscores, so a new row needs a name without spaces or dashes.
    const char* name;
    const char* children;
    const char* text;  // the story afterwards, with its final return
};

class StoryWalkTest : public TextBuilderTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(StoryWalkTest, GivesTheStoryText) {
    const UIDRef story = BuildStory(GetParam().children);
    EXPECT_EQ(GetParam().text, Text(story));
}

// The number of returns follows the element children of the story, not the paragraphs that have
// text: three children give two separators plus the story's final return. An element other than
// ParagraphStyle still takes up a paragraph at this level, hence the doubled return in
// OtherChildAddsAnEmptyParagraph, whereas inside a paragraph an unknown element leaves no trace.
// Format is read through for its own text, but a second Format inside it is dropped, just like a
// run inside a run.
const WalkCase kWalkCases[] = {
    {"EmptyParagraph", "<ParagraphStyle Style='P'/>", "\r"},
    {"NotAParagraph", "<Paragraph>x</Paragraph>", "\r"},
    {"UnknownChildIsSkippedWithItsText", "<ParagraphStyle>A<Unknown>x</Unknown>B</ParagraphStyle>", "AB\r"},
    {"RunsWithAnEmptyPieceBetween",
     "<ParagraphStyle>A<CharacterStyle Style='C'>b</CharacterStyle><CharacterStyle Style='D'>c</CharacterStyle>F"
     "</ParagraphStyle>",
     "AbcF\r"},
    {"NestedRunIsSkipped",
     "<ParagraphStyle><CharacterStyle Style='C'>a<CharacterStyle Style='D'>x</CharacterStyle>b</CharacterStyle>"
     "</ParagraphStyle>",
     "ab\r"},
    {"FormatInsideFormatAddsNothing",
     "<ParagraphStyle><Format Bold='True'>a<Format>x</Format>b</Format></ParagraphStyle>", "ab\r"},
    {"CDATAAndTextFormOnePiece", "<ParagraphStyle>a<![CDATA[<b>]]>c&amp;d</ParagraphStyle>", "a<b>c&d\r"},
    {"ThreeParagraphsTwoReturns",
     "<ParagraphStyle>one</ParagraphStyle><ParagraphStyle>two</ParagraphStyle><ParagraphStyle>three</ParagraphStyle>",
     "one\rtwo\rthree\r"},
    {"OtherChildAddsAnEmptyParagraph",
     "<ParagraphStyle>one</ParagraphStyle><Other/><ParagraphStyle>two</ParagraphStyle>", "one\r\rtwo\r"},
    {"NoChildren", "", "\r"},
    // Pretty-printed story XML: the line breaks and indentation inside a
    // paragraph are text of the paragraph; between paragraphs they are not read.
    {"PrettyPrinted",
     "\n  <ParagraphStyle Style='P'>\n    <CharacterStyle Style='C'>x</CharacterStyle>\n  </ParagraphStyle>\n"
     "  <ParagraphStyle Style='P'>y</ParagraphStyle>\n",
     "\n    x\n  \ry\r"},
    {"SingleLine",
     "<ParagraphStyle Style='P'><CharacterStyle Style='C'>x</CharacterStyle></ParagraphStyle>"
     "<ParagraphStyle Style='P'>y</ParagraphStyle>",
     "x\ry\r"},
};

INSTANTIATE_TEST_SUITE_P(Walks, StoryWalkTest, ::testing::ValuesIn(kWalkCases), CaseNameOf<&WalkCase::name>());

// ---------------------------------------------------------------- styles

TEST_F(StoryTextTest, ParagraphAndRunStylesAreMadeOnceWithoutBasedOnStyle) {
    // Both style names occur twice, so the second paragraph has to reuse what the first one made.
    // The characters a, b, return, c, d, return sit at offsets 0 to 5.
    const UIDRef story = BuildStory(
        "<ParagraphStyle Style='Body'>a<CharacterStyle Style='Em'>b</CharacterStyle></ParagraphStyle>"
        "<ParagraphStyle Style='Body'>c<CharacterStyle Style='Em'>d</CharacterStyle></ParagraphStyle>");
    ASSERT_EQ("ab\rcd\r", Text(story));
    const UID body = Style(kParagraphStyleKind, "Body");
    const UID em = Style(kCharacterStyleKind, "Em");
    ASSERT_NE(kInvalidUID, body);
    ASSERT_NE(kInvalidUID, em);
    // Styles made on the fly from a story have no parent. Those built from a Styles element
    // differ: StyleKindTest expects them to be based on the root style of their kind.
    EXPECT_EQ(kInvalidUID, HostTextStyles::GetBasedOn(Ref(body)));
    EXPECT_EQ(kInvalidUID, HostTextStyles::GetBasedOn(Ref(em)));
    // A lookup by name yields one UID even if a duplicate exists, so the loop counts matching
    // names over all paragraph styles; a match adds 1, a mismatch 0.
    int32 made = 0;
    for (int32 i = 0; i < HostTextStyles::CountStyles(doc, kParagraphStyleKind); ++i)
        made +=
            HostTextStyles::GetName(Ref(HostTextStyles::GetNthStyle(doc, kParagraphStyleKind, i))) == PMString("Body");
    EXPECT_EQ(1, made);
    // Offsets 0 and 3 are a and c, the first characters of the two paragraphs.
    for (int32 i : {0, 3}) EXPECT_EQ("Body", ParagraphStyleAt(story, i));
    // text directly in the paragraph has the empty-run style
    EXPECT_EQ("[None]", CharacterStyleAt(story, 0));
    EXPECT_EQ("Em", CharacterStyleAt(story, 1));
    EXPECT_EQ("[None]", CharacterStyleAt(story, 3));
    EXPECT_EQ("Em", CharacterStyleAt(story, 4));
}

struct DefaultStyleCase {
    const char* name;
    const char* children;
};

class DefaultStyleTest : public TextBuilderTest, public ::testing::WithParamInterface<DefaultStyleCase> {};

// An absent Style attribute and an empty one must give the same result. Offset 1 is the b inside
// the CharacterStyle element: a run without a style name gets Default, not the [None] that text
// directly in a paragraph gets.
TEST_P(DefaultStyleTest, MissingOrEmptyStyleIsDefault) {
    const UIDRef story = BuildStory(GetParam().children);
    EXPECT_EQ("ab\r", Text(story));
    EXPECT_EQ("Default", ParagraphStyleAt(story, 0));
    EXPECT_EQ("Default", CharacterStyleAt(story, 1));
}

const DefaultStyleCase kDefaultStyleCases[] = {
    {"Absent", "<ParagraphStyle>a<CharacterStyle>b</CharacterStyle></ParagraphStyle>"},
    {"Empty", "<ParagraphStyle Style=''>a<CharacterStyle Style=''>b</CharacterStyle></ParagraphStyle>"},
};

INSTANTIATE_TEST_SUITE_P(Styles, DefaultStyleTest, ::testing::ValuesIn(kDefaultStyleCases),
                         CaseNameOf<&DefaultStyleCase::name>());

// y goes in right behind the Em run, so this pins that the run's style does not spread to the text
// after it: x at 0 has Em, y at 1 has [None].
TEST_F(StoryTextTest, TextDirectlyInAParagraphReplacesTheRunStyleAtTheInsertionPoint) {
    const UIDRef story = BuildStory("<ParagraphStyle><CharacterStyle Style='Em'>x</CharacterStyle>y</ParagraphStyle>");
    EXPECT_EQ("Em", CharacterStyleAt(story, 0));
    EXPECT_EQ("[None]", CharacterStyleAt(story, 1));
}

// ---------------------------------------------------------------- special characters

struct SpecialCase {
    const char* name;
    // The XML parser decodes entities once before the builder sees the value. The doubly escaped
    // less-than therefore arrives as the escaped form, which is the first key of the builder's
    // table, while the singly escaped one arrives as a bare less-than sign and goes in as plain
    // text.
    const char* type;         // the Type attribute as written in the XML
    std::u32string inserted;  // what goes in between "A" and "B"
};

class SpecialCharacterTest : public TextBuilderTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialCharacterTest, InsertsItsCharacterWithTheRunStyles) {
    const UIDRef story = BuildStory(std::string("<ParagraphStyle Style='P'><CharacterStyle Style='C'>A"
                                                "<SpecialCharacter Type='") +
                                    GetParam().type + "'/>B</CharacterStyle></ParagraphStyle>");
    const std::u32string expected = U"A" + GetParam().inserted + U"B\r";
    EXPECT_EQ(WideString(expected), HostText::GetText(story));
    // Offset 1 is the first character after A. In the ParagraphReturn row it is the return itself,
    // which must still carry the run's style and the style of the paragraph it ends.
    const int32 at = 1;
    // The ColumnBreak row is the one that inserts this character; its text is compared above, but
    // its styles are not.
    if (GetParam().inserted != U"\U0000001D") {
        EXPECT_EQ("C", CharacterStyleAt(story, at));
        EXPECT_EQ("P", ParagraphStyleAt(story, at));
    }
}

// Types are decimal and the expected characters hexadecimal, so 8212 is 0x2014 and 160 is 0xA0.
// Two numeric types do not map to their own value: 10 gives a carriage return and 1396927554 gives
// 0x1D. A number is converted just when the builder knows it; 65 stays the two digits and does not
// become the letter A.
const SpecialCase kSpecialCases[] = {
    {"EscapedLessThan", "&amp;lt;", U"<"},
    {"EscapedGreaterThan", "&amp;gt;", U">"},
    {"DecodedLessThanIsText", "&lt;", U"<"},
    {"BreakRunInStyle", "3", U"\U00000003"},
    {"IndentToHere", "7", U"\U00000007"},
    {"RightAlignedTab", "8", U"\U00000008"},
    {"Tab", "9", U"\t"},
    {"ParagraphReturn", "10", U"\r"},
    {"PageNumber", "24", U"\U00000018"},
    {"SectionName", "25", U"\U00000019"},
    {"HardSpace", "160", U"\U000000A0"},
    {"DiscretionaryHyphen", "173", U"\U000000AD"},
    {"FlushSpace", "8193", U"\U00002001"},
    {"EnSpace", "8194", U"\U00002002"},
    {"EmSpace", "8195", U"\U00002003"},
    {"FigureSpace", "8199", U"\U00002007"},
    {"PunctuationSpace", "8200", U"\U00002008"},
    {"ThinSpace", "8201", U"\U00002009"},
    {"HairSpace", "8202", U"\U0000200A"},
    {"NoBreakHyphen", "8209", U"\U00002011"},
    {"EnDash", "8211", U"\U00002013"},
    {"EmDash", "8212", U"\U00002014"},
    {"ColumnBreak", "1396927554", U"\U0000001D"},
    {"UnknownTypeIsText", "x9", U"x9"},
    {"NumberOutsideTheTableIsText", "65", U"65"},
};

INSTANTIATE_TEST_SUITE_P(Types, SpecialCharacterTest, ::testing::ValuesIn(kSpecialCases),
                         CaseNameOf<&SpecialCase::name>());

TEST_F(StoryTextTest, SpecialCharacterWithoutTypeInsertsNothing) {
    EXPECT_EQ("AB\r", Text(BuildStory("<ParagraphStyle>A<SpecialCharacter/>B</ParagraphStyle>")));
}

// The text is A, return, B, return, so offset 2 is B, the first character of the paragraph that
// the special character opened.
TEST_F(StoryTextTest, AReturnSpecialCharacterStartsAParagraphOfTheSameStyle) {
    const UIDRef story = BuildStory("<ParagraphStyle Style='P'>A<SpecialCharacter Type='10'/>B</ParagraphStyle>");
    EXPECT_EQ(2, HostText::CountParagraphs(story));
    EXPECT_EQ("P", ParagraphStyleAt(story, 2));
}

TEST_F(StoryTextTest, TheTableHasTwentyOneRowsInOrder) {
    TPagesBuilder builder(0, 0, PMString());
    // A row added to or removed from the builder's table needs this count changed too. The first
    // key is held in its escaped form, which is why the EscapedLessThan case has to escape its
    // ampersand.
    ASSERT_EQ(21u, builder.specialCharacters.size());
    EXPECT_EQ(PMString("&lt;"), builder.specialCharacters.front().first);
    EXPECT_EQ(PMString("8212"), builder.specialCharacters.back().first);
}

// ---------------------------------------------------------------- the primitives

TEST_F(StoryTextTest, PrimitivesReturnThePositionAfterWhatTheyInserted) {
    // The empty story already holds its final return, so what is inserted at 0 and onwards lands
    // in front of it.
    const UIDRef story = BuildStory("");
    TPagesBuilder builder(0, 0, PMString());
    const UID body = Style(kParagraphStyleKind, "[Basic Paragraph]");
    int32 position = builder.AppendStyledText(story, PMString("ab"), body, kInvalidUID, 0);
    EXPECT_EQ(2, position);
    // Positions count characters, not bytes: the string is three bytes of UTF-8 but two
    // characters, so 2 becomes 4. The break then takes one more, giving 5.
    position = builder.AppendText(story, PMString("c\xC3\xA9"), position);
    EXPECT_EQ(4, position);
    EXPECT_EQ(5, builder.AppendBreakChar(story, position));
    EXPECT_EQ("abc\xC3\xA9\x1D\r", Text(story));
    // past the story's end: an error, nothing inserted, no crash
    int32 past = 100;
    EXPECT_NE(kSuccess, builder.InsertText(story, PMString("x"), past));
    // On failure AppendBreakChar hands back the position it was given, whether too large or
    // negative, so a caller that chains positions does not move on. The story has six characters
    // here, which puts 100 well past its end.
    EXPECT_EQ(100, builder.AppendBreakChar(story, 100));
    EXPECT_EQ(-3, builder.AppendBreakChar(story, -3));
    EXPECT_EQ("abc\xC3\xA9\x1D\r", Text(story));
    // no story at all
    int32 zero = 0;
    // InsertText returns a status, not a position as the Append methods do; 1 is the error
    // expected for a null story.
    EXPECT_EQ(1, builder.InsertText(UIDRef(), PMString("x"), zero));
    EXPECT_EQ(7, builder.AppendStyledText(UIDRef(), PMString("x"), body, kInvalidUID, 7));
    // The story is valid in this call; the unresolved XML element alone has to leave the position
    // at 7.
    EXPECT_EQ(7, builder.AppendParagraph(story, kInvalidXMLReference, 7));
}

TEST_F(StoryTextTest, AStyleOverAnEmptyRangeStylesThatParagraph) {
    const UIDRef story = BuildStory("<ParagraphStyle>one</ParagraphStyle><ParagraphStyle>two</ParagraphStyle>");
    TPagesBuilder builder(0, 0, PMString());
    const UID heading = HostTextStyles::CreateStyle(doc, kParagraphStyleKind, PMString("Heading"));
    // Offset 5 is the w of the second paragraph, which starts at 4. With no text to insert the
    // position stays 5, yet the paragraph style must still be applied there and leave the first
    // paragraph alone.
    EXPECT_EQ(5, builder.AppendStyledText(story, PMString(), heading, kInvalidUID, 5));
    EXPECT_EQ("Default", ParagraphStyleAt(story, 0));
    EXPECT_EQ("Heading", ParagraphStyleAt(story, 5));
}

TEST_F(StoryTextTest, SingleParagraphGoesInFrontInItsStyle) {
    const UIDRef story = BuildStory("<ParagraphStyle>old</ParagraphStyle>");
    TPagesBuilder builder(0, 0, PMString());
    // The result 3 is the length of the new text. No return is added, so the new text joins the
    // old paragraph, which takes the style Note. The test does not create that style beforehand.
    EXPECT_EQ(3, builder.AppendSingleParagraph(story, WideString("Note"), WideString("new")));
    EXPECT_EQ("newold\r", Text(story));
    EXPECT_EQ("Note", ParagraphStyleAt(story, 0));
    EXPECT_EQ("[None]", CharacterStyleAt(story, 0));
    // an empty name that names no style: nothing
    EXPECT_EQ(0, builder.AppendSingleParagraph(story, WideString(""), WideString("x")));
    EXPECT_EQ("newold\r", Text(story));
}

TEST_F(StoryTextTest, TextOfAContentItemKeepsEveryCharacter) {
    const XMLReference element = Import("<P>\t a\r\n<C/>&#x1D;b </P>");
    TPagesBuilder builder(0, 0, PMString());
    // The index counts pieces of text, and the C element merely divides them: 0 is the text before
    // it, 1 the text after it. The carriage return is missing because XML parsing turns a CR LF
    // pair into a single LF. Leading and trailing blanks must survive, and an index past the last
    // piece gives an empty string.
    EXPECT_EQ(WideString(U"\t a\n"), builder.GetWideStringFromTextRange(element, 0));
    EXPECT_EQ(WideString(U"\U0000001Db "), builder.GetWideStringFromTextRange(element, 1));
    EXPECT_EQ(WideString(), builder.GetWideStringFromTextRange(element, 2));
    EXPECT_EQ(WideString(), builder.GetWideStringFromTextRange(kInvalidXMLReference, 0));
}

// ---------------------------------------------------------------- the insert lock

struct LockCase {
    const char* name;
    // A whole attribute, name and value, pasted into the TextFrame tag. An empty string stands for
    // a frame without the attribute.
    const char* attribute;
    bool lockedBefore;
    bool lockedAfter;
};

class InsertLockTest : public TextBuilderTest, public ::testing::WithParamInterface<LockCase> {};

// The attribute can turn the lock on but not off. The search for True respects case and accepts it
// anywhere within the value, while False or no attribute leaves an existing lock as it was.
TEST_P(InsertLockTest, OnlyEverLocks) {
    const UIDRef story = BuildStory("");
    if (GetParam().lockedBefore) HostText::SetInsertLock(story, kTrue);
    const XMLReference element = Import(std::string("<TextFrame ") + GetParam().attribute + "/>");
    TPagesBuilder(0, 0, PMString()).SetInsertLock(story, element);
    EXPECT_EQ(GetParam().lockedAfter, HostText::GetInsertLock(story) != 0);
}

const LockCase kLockCases[] = {
    {"TrueLocks", "InsLck='True'", false, true},
    {"TrueInsideTheValueLocks", "InsLck='xTruex'", false, true},
    {"LowerCaseDoesNot", "InsLck='true'", false, false},
    {"FalseKeepsALock", "InsLck='False'", true, true},
    {"AbsentKeepsALock", "", true, true},
};

INSTANTIATE_TEST_SUITE_P(Values, InsertLockTest, ::testing::ValuesIn(kLockCases), CaseNameOf<&LockCase::name>());

// The lock is an attribute of the frame itself, so it must be applied even when there is no
// content to walk.
TEST_F(StoryTextTest, AFrameWithoutChildrenStillTakesItsLock) {
    const UIDRef story = BuildStory("", "InsLck='True'");
    EXPECT_EQ("\r", Text(story));
    EXPECT_TRUE(HostText::GetInsertLock(story));
}

}  // namespace

namespace {

// A story as the story export writes it (CDATA sections between spliced
// elements, a linked run wrapped whole), on one line and pretty-printed.
const char* const kExportedStory =
    "<ParagraphStyle Style='Body' Tag='p'><![CDATA[Dear ]]><CharacterStyle Style='Name' Tag='span'>"
    "<![CDATA[Ann]]></CharacterStyle><![CDATA[, see ]]><CharacterStyle Style='Link' Tag='span'>"
    "<HyperlinkTextSource URL='http://x.test/' Name='site' Style='Link' Type='URL'><![CDATA[our site]]>"
    "</HyperlinkTextSource></CharacterStyle><SpecialCharacter Type='8212'/><![CDATA[now & then]]></ParagraphStyle>"
    "<ParagraphStyle Style='Body' Tag='p'><![CDATA[Bye]]></ParagraphStyle>";

// The line breaks outside the ParagraphStyle element are dropped, those inside it are kept, and
// the tests below rely on that difference.
const char* const kExportedStoryPretty =
    "\n  <ParagraphStyle Style='Body' Tag='p'>\n    <![CDATA[Dear ]]>\n"
    "    <CharacterStyle Style='Name' Tag='span'><![CDATA[Ann]]></CharacterStyle>\n"
    "  </ParagraphStyle>\n";

class ExportedStoryTest : public TextBuilderTest {};

// The hyperlink element inside the Link run must let its text through, unlike the nested run in
// the walk cases, which is skipped. Offset 5 is the A of Ann, 14 the o of our, 23 the n after the
// dash, and 30 lies in the word then, still in the first paragraph.
TEST_F(ExportedStoryTest, SingleLineStoryReadsBackAsWritten) {
    const UIDRef story = BuildStory(kExportedStory);
    EXPECT_EQ(WideString(U"Dear Ann, see our site\U00002014now & then\rBye\r"), HostText::GetText(story));
    EXPECT_EQ("Name", CharacterStyleAt(story, 5));
    EXPECT_EQ("Link", CharacterStyleAt(story, 14));
    EXPECT_EQ("[None]", CharacterStyleAt(story, 23));
    EXPECT_EQ("Body", ParagraphStyleAt(story, 30));
}

// Every character of a pretty-printed paragraph is text: the line breaks
// and indentation around the CDATA sections go into the story with them.
TEST_F(ExportedStoryTest, PrettyPrintedStoryKeepsItsLayoutText) {
    const UIDRef story = BuildStory(kExportedStoryPretty);
    EXPECT_EQ("\n    Dear \n    Ann\n  \r", Text(story));
    // One line break, four blanks, the five characters of the greeting, another line break and
    // four blanks make 15, so Ann starts at this offset. Offset 0 is a layout line break outside
    // the run.
    EXPECT_EQ("Name", CharacterStyleAt(story, 15));
    EXPECT_EQ("[None]", CharacterStyleAt(story, 0));
}

}  // namespace
