// The story export: the story text XML of text frames whose stories the
// host and the page builder made - paragraphs and runs with their tags,
// special characters, local formats, variables, hyperlinks, anchored
// objects, the escaping of every value and the splitting of "]]>".
#include "AnchoredObjects.h"
#include "CaseName.h"
#include "DocumentTestSupport.h"
#include "ExportTestSupport.h"
#include "StoryExportSupport.h"
#include "Hyperlinks.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "Stories.h"
#include "Styles.h"
#include "TGeneric.h"
#include "TPagesBuilder.h"
#include "TextModel.h"
#include "TextVariables.h"
#include "WPGeneralFunctions.h"
#include "WPInlinePrinter.h"
#include "WPPagesPrinter.h"
#include "XMLReference.h"

namespace {

// ---------------------------------------------------------------- the worked example

TEST_F(StoryExportTest, ATabAndACharacterStyleRunGiveTheWorkedExampleByteForByte) {
    // The story reads H0 i1 tab2 t3 to e7, then its final return, so start 3 with length 5 is
    // exactly "there". The tab closes the section of "Hi" and opens a new one. Since the unstyled
    // run ends right after the tab, that section stays empty, and the expected text has an empty
    // CDATA section before the CharacterStyle element.
    const UID body = NewStyle(kParagraphStyleKind, "Body").GetUID();
    const UID em = NewStyle(kCharacterStyleKind, "Em").GetUID();
    UIDRef story;
    const UIDRef frame = FrameWithText(WideString("Hi\tthere"), &story);
    // A length of 0 still styles the whole paragraph that holds the position, so the tests give a
    // paragraph style by any index within the paragraph.
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 0, 0, body));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 3, 5, em));
    EXPECT_EQ(
        "<ParagraphStyle Style=\"Body\" Tag=\"p\"><![CDATA[Hi]]><SpecialCharacter Type=\"9\" /><![CDATA[]]>"
        "<CharacterStyle Style=\"Em\" Tag=\"span\"><![CDATA[there]]></CharacterStyle></ParagraphStyle>",
        Export(frame));
}

// ---------------------------------------------------------------- what is written at all

TEST_F(StoryExportTest, AStoryOfOnlyItsReturnGivesNothingAndOneCharacterOneParagraph) {
    // A new story holds just its final return, and the export takes that as no content: no element
    // at all, and no style name for either value of the second argument. One inserted character is
    // enough to get a full ParagraphStyle element, and the final return adds no second one.
    const UIDRef frame = NewFrame();
    EXPECT_EQ("", Export(frame));
    EXPECT_EQ("", WPPagesPrinter::GetParagraphStyle(frame, 0).GetUTF8String());
    EXPECT_EQ("", WPPagesPrinter::GetParagraphStyle(frame, 1).GetUTF8String());
    ASSERT_EQ(kSuccess, HostText::InsertText(StoryOf(frame), 0, WideString("x")));
    EXPECT_EQ("<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[x]]></ParagraphStyle>", Export(frame));
}

// Linking puts both frames on one story, so a writer that went frame by frame would write the text
// twice. The first frame gives both paragraphs wherever they are laid out, and the second gives an
// empty string. "one\rtwo" makes two elements: the return between them ends a paragraph and is
// itself not written.
TEST_F(StoryExportTest, AThreadIsWrittenWholeByItsFirstFrameAndNotByTheOthers) {
    const UIDRef first = NewFrame();
    const UIDRef second = NewFrame();
    ASSERT_EQ(kSuccess, HostText::InsertText(StoryOf(first), 0, WideString("one\rtwo")));
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    EXPECT_EQ("", Export(second));
    EXPECT_EQ(
        "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[one]]></ParagraphStyle>"
        "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[two]]></ParagraphStyle>",
        Export(first));
}

// Neither a page item without text nor a UID that names no object may fail the export; both give
// an empty string.
TEST_F(StoryExportTest, AnythingButATextFrameGivesNothing) {
    const UIDRef rectangle = Ref(HostPageItems::CreateRectangle(page, PMRect(0, 0, 10, 10)));
    EXPECT_EQ("", Export(rectangle));
    EXPECT_EQ("", Export(UIDRef(doc.GetDataBase(), UID(999999))));
    WPPagesPrinter printer(&doc, 1);
    // There is no expectation on this call: it passes by returning, which shows that the null
    // output is not written through when the item is no text frame.
    printer.CollectContent(rectangle, nullptr);
    EXPECT_EQ("", WPPagesPrinter::GetParagraphStyle(rectangle, 1).GetUTF8String());
}

// The second return directly follows the first, so the middle paragraph has no characters of its
// own. Its element is still written, without a CDATA section, because dropping it would lose a
// line when the story is built again.
TEST_F(StoryExportTest, AnEmptyParagraphInTheMiddleIsAnEmptyElement) {
    const UIDRef frame = FrameWithText(WideString("a\r\rb"));
    EXPECT_EQ(
        "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[a]]></ParagraphStyle>"
        "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"></ParagraphStyle>"
        "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[b]]></ParagraphStyle>",
        Export(frame));
}

// The second argument chooses the question: 0 asks for the style of the first paragraph, 1 for the
// style that the paragraphs share. With "a" in Head and "b" still in the default style, 0 gives
// Head and 1 gives an empty string; once both are in Head, 1 gives Head too.
TEST_F(StoryExportTest, TheParagraphStyleOfAllParagraphsIsEmptyWhenTheyDiffer) {
    const UID head = NewStyle(kParagraphStyleKind, "Head").GetUID();
    UIDRef story;
    const UIDRef frame = FrameWithText(WideString("a\rb"), &story);
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 0, 0, head));
    EXPECT_EQ("Head", WPPagesPrinter::GetParagraphStyle(frame, 0).GetUTF8String());
    EXPECT_EQ("", WPPagesPrinter::GetParagraphStyle(frame, 1).GetUTF8String());
    // Index 2 is the "b": the "a" is at 0 and the return at 1.
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 2, 0, head));
    EXPECT_EQ("Head", WPPagesPrinter::GetParagraphStyle(frame, 1).GetUTF8String());
}

// ---------------------------------------------------------------- tags

struct TagCase {
    // Becomes the suffix of the test's name through CaseNameOf, so it must be unique within the
    // suite and hold just letters, digits and underscores.
    const char* name;
    int32 listType;  // 0: none
    // An empty string means that the style gets no export tag, not that it gets an empty one.
    const char* exportTag;
    // The expected value of the Tag attribute as it stands in the XML, so already escaped.
    const char* paragraphTag;
};

class ParagraphTags : public StoryExportTest, public ::testing::WithParamInterface<TagCase> {};

// The tag of a paragraph is looked for in three steps: the list type set on the style, then its
// export tag, then "p". The Bullets case shows the first step winning, as its style has both list
// type 1 and the export tag h2 and is written as ul.
TEST_P(ParagraphTags, TheOwnListTypeWinsOverTheExportTagWhichWinsOverP) {
    const TagCase& c = GetParam();
    const UIDRef frame = NewFrame();
    const UIDRef story = StoryOf(frame);
    const UIDRef style = NewStyle(kParagraphStyleKind, "List");
    // Type 0 is never stored as an attribute, so those cases test a style without a list type of
    // its own.
    if (c.listType != 0) {
        AttributeBossList own;
        own.ApplyAttribute(kTextAttrListTypeBoss, AttrValue::Int32(c.listType));
        ASSERT_EQ(kSuccess, HostTextStyles::AddStyleAttributes(style, own));
    }
    if (*c.exportTag) HostTextStyles::SetExportTag(style, PMString("EPUB"), PMString(c.exportTag));
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("x")));
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 0, 0, style.GetUID()));
    EXPECT_EQ(
        std::string("<ParagraphStyle Style=\"List\" Tag=\"") + c.paragraphTag + "\"><![CDATA[x]]></ParagraphStyle>",
        Export(frame));
}

// List type 1 gives ul and 2 gives ol. Type 3 has no tag, so with no export tag set it falls
// through to p. The last case shows that an export tag is escaped like any other attribute value.
INSTANTIATE_TEST_SUITE_P(Cases, ParagraphTags,
                         ::testing::Values(TagCase{"Neither", 0, "", "p"}, TagCase{"ExportTagOnly", 0, "h2", "h2"},
                                           TagCase{"Bullets", 1, "h2", "ul"}, TagCase{"Numbers", 2, "", "ol"},
                                           TagCase{"OtherListType", 3, "", "p"},
                                           TagCase{"TagWithAmpersand", 0, "a&b", "a&amp;b"}),
                         CaseNameOf<&TagCase::name>());

// Two neighbouring runs, "a" and "b", have different styles, so each gets its own element. The
// first takes the export tag b; the second has none and falls back to span, as a paragraph falls
// back to p. No empty section appears between them, because no special character or Format splits
// the text there.
TEST_F(StoryExportTest, ACharacterStyleTakesItsExportTagOrSpan) {
    const UIDRef tagged = NewStyle(kCharacterStyleKind, "Strong");
    HostTextStyles::SetExportTag(tagged, PMString("EPUB"), PMString("b"));
    const UID plain = NewStyle(kCharacterStyleKind, "Plain").GetUID();
    UIDRef story;
    const UIDRef frame = FrameWithText(WideString("ab"), &story);
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 0, 1, tagged.GetUID()));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 1, 1, plain));
    EXPECT_EQ(
        "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><CharacterStyle Style=\"Strong\" Tag=\"b\">"
        "<![CDATA[a]]></CharacterStyle><CharacterStyle Style=\"Plain\" Tag=\"span\"><![CDATA[b]]></CharacterStyle>"
        "</ParagraphStyle>",
        Export(frame));
}

// ---------------------------------------------------------------- escaping and CDATA

TEST_F(StoryExportTest, StyleNamesAndTagsAreEscapedOnce) {
    // The names and the tag together hold the five characters that XML reserves: ampersand, both
    // angle brackets, quote and apostrophe.
    const UIDRef para = NewStyle(kParagraphStyleKind, "A & <B>");
    HostTextStyles::SetExportTag(para, PMString("EPUB"), PMString("x\"y"));
    // This name holds the five letters of an entity as plain text. Its ampersand must be escaped
    // again, giving &amp;amp;, or reading the XML back would yield a different style name and the
    // style would not be found.
    const UID chars = NewStyle(kCharacterStyleKind, "it's &amp;").GetUID();
    UIDRef story;
    const UIDRef frame = FrameWithText(WideString("t"), &story);
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 0, 0, para.GetUID()));
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 0, 1, chars));
    EXPECT_EQ(
        "<ParagraphStyle Style=\"A &amp; &lt;B&gt;\" Tag=\"x&quot;y\"><CharacterStyle Style=\"it&apos;s &amp;amp;\""
        " Tag=\"span\"><![CDATA[t]]></CharacterStyle></ParagraphStyle>",
        Export(frame));
}

struct CDATACase {
    const char* name;
    // The characters put into the story, without the final return.
    const char* text;
    // The CDATA sections expected between the paragraph's start and end tags.
    const char* written;
};

class CDATASplitting : public StoryExportTest, public ::testing::WithParamInterface<CDATACase> {};

// A CDATA section can't hold its own end marker, so the writer cuts the marker after its two
// brackets: "x]]>y" becomes one section with "x]]" and a second with ">y". The reader joins the
// sections again. The test checks both directions, the exact sections and then the text of a story
// built from them, where the added return is the one that ends each story.
TEST_P(CDATASplitting, TextNeverEndsItsSectionAndReadsBackWhole) {
    const CDATACase& c = GetParam();
    const UIDRef frame = FrameWithText(WideString(c.text));
    const std::string xml = Export(frame);
    EXPECT_EQ(std::string("<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\">") + c.written + "</ParagraphStyle>",
              xml);
    // Built again, the story holds the text as it was.
    EXPECT_EQ(std::string(c.text) + "\r", HostText::GetText(StoryOf(BuildFromStory(xml))).GetUTF8String());
}

// In ThreeBrackets the marker begins at the second bracket, so the first section holds three
// brackets and the next just ">". In BracketsAlone the ">" does not directly follow the brackets,
// so nothing is split. MarkupInText shows that an element typed as text stays text and builds no
// inline object.
INSTANTIATE_TEST_SUITE_P(
    Cases, CDATASplitting,
    ::testing::Values(CDATACase{"Plain", "a<b&c\"d'e", "<![CDATA[a<b&c\"d'e]]>"},
                      CDATACase{"EndMarker", "x]]>y", "<![CDATA[x]]]]><![CDATA[>y]]>"},
                      CDATACase{"TwoEndMarkers", "]]>]]>", "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>"},
                      CDATACase{"ThreeBrackets", "]]]>", "<![CDATA[]]]]]><![CDATA[>]]>"},
                      CDATACase{"MarkupInText", "]]><Inline/>", "<![CDATA[]]]]><![CDATA[><Inline/>]]>"},
                      CDATACase{"BracketsAlone", "a]]b>", "<![CDATA[a]]b>]]>"}),
    CaseNameOf<&CDATACase::name>());

// ---------------------------------------------------------------- special characters

struct SpecialCase {
    const char* name;
    // A whole code point, not a UTF-16 unit, so that a character above 0xFFFF fits in one value.
    UTF32TextChar character;
    // For most cases this is the character's own code in decimal, such as 0x2014 written as 8212.
    // The three breaks 0x001D to 0x001F have larger numbers unrelated to their code.
    const char* type;  // "" when written as text
};

class SpecialCharacters : public StoryExportTest, public ::testing::WithParamInterface<SpecialCase> {};

// The character stands between "a" and "b" so that both of its sides are seen: a special one must
// close the section of "a" and open one for "b", while an ordinary one must leave all three
// characters in a single section.
TEST_P(SpecialCharacters, EachIsAnEmptyElementOrText) {
    const SpecialCase& c = GetParam();
    const UIDRef frame = NewFrame();
    WideString text("a");
    text.Append(c.character);
    text.Append(WideString("b"));
    ASSERT_EQ(kSuccess, HostText::InsertText(StoryOf(frame), 0, text));
    std::string middle;
    if (*c.type) {
        middle = std::string("]]><SpecialCharacter Type=\"") + c.type + "\" /><![CDATA[";
    } else {
        // The expected text goes through the same UTF-8 conversion as the export, so the character
        // outside the basic plane comes out as its four bytes. Inside CDATA the "<" needs no
        // escaping and is expected as it is.
        WideString one;
        one.Append(c.character);
        middle = one.GetUTF8String();
    }
    EXPECT_EQ("<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[a" + middle + "b]]></ParagraphStyle>",
              Export(frame));
}

// The line feed and the line separator are written as text although they break lines; the spaces,
// hyphens and dashes listed here become elements although they are ordinary Unicode characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialCharacters,
    ::testing::Values(SpecialCase{"BreakRunIn", 0x0003, "3"}, SpecialCase{"IndentToHere", 0x0007, "7"},
                      SpecialCase{"RightAlignedTab", 0x0008, "8"}, SpecialCase{"Tab", 0x0009, "9"},
                      SpecialCase{"PageNumber", 0x0018, "24"}, SpecialCase{"SectionName", 0x0019, "25"},
                      SpecialCase{"HardSpace", 0x00A0, "160"}, SpecialCase{"DiscretionaryHyphen", 0x00AD, "173"},
                      SpecialCase{"FlushSpace", 0x2001, "8193"}, SpecialCase{"EnSpace", 0x2002, "8194"},
                      SpecialCase{"EmSpace", 0x2003, "8195"}, SpecialCase{"FigureSpace", 0x2007, "8199"},
                      SpecialCase{"PunctuationSpace", 0x2008, "8200"}, SpecialCase{"ThinSpace", 0x2009, "8201"},
                      SpecialCase{"HairSpace", 0x200A, "8202"}, SpecialCase{"NoBreakHyphen", 0x2011, "8209"},
                      SpecialCase{"EnDash", 0x2013, "8211"}, SpecialCase{"EmDash", 0x2014, "8212"},
                      SpecialCase{"ForcedLineBreak", 0x000A, ""}, SpecialCase{"LineSeparator", 0x2028, ""},
                      SpecialCase{"LessThan", '<', ""}, SpecialCase{"OutsideTheBasicPlane", 0x1F600, ""},
                      SpecialCase{"ColumnBreak", 0x001D, "1396927554"}, SpecialCase{"FrameBreak", 0x001E, "1397125698"},
                      SpecialCase{"PageBreak", 0x001F, "1397778242"}),
    CaseNameOf<&SpecialCase::name>());

// A run opens its section before it looks at its first character, so the leading tab closes a
// section that is still empty. The reverse happens at the end of a run, where a final tab leaves
// an empty section behind it.
TEST_F(StoryExportTest, ARunThatBeginsWithATabStartsWithAnEmptySection) {
    const UID em = NewStyle(kCharacterStyleKind, "Em").GetUID();
    UIDRef story;
    const UIDRef frame = FrameWithText(WideString("\tx"), &story);
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterStyle(story, 0, 2, em));
    EXPECT_EQ(
        "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><CharacterStyle Style=\"Em\" Tag=\"span\"><![CDATA[]]>"
        "<SpecialCharacter Type=\"9\" /><![CDATA[x]]></CharacterStyle></ParagraphStyle>",
        Export(frame));
}

// ---------------------------------------------------------------- variables and hyperlinks

TEST_F(StoryExportTest, AVariableIsAnEmptyInsertVarWithItsNameAndText) {
    const UIDRef frame = NewFrame();
    const UIDRef story = StoryOf(frame);
    // The variable has to exist in the document first, as the instance is inserted by the
    // variable's name. Name and text both hold characters that must be escaped in the attributes.
    ASSERT_TRUE(HostTextVariables::CreateVariable(doc, PMString("Chapter & \"1\""), PMString("Intro <1>")).IsValid());
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("ab")));
    // The instance takes one character position of its own: the story is now "a", the instance at
    // 1 and "b" at 2.
    ASSERT_TRUE(HostTextVariables::InsertInstance(story, 1, PMString("Chapter & \"1\"")).IsValid());
    EXPECT_EQ(
        "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[a]]><InsertVar Name=\"Chapter &amp; "
        "&quot;1&quot;\" Value=\"Intro &lt;1&gt;\" /><![CDATA[b]]></ParagraphStyle>",
        Export(frame));
    // A character that owns nothing is no variable.
    WPPagesPrinter printer(&doc, 1);
    WideString out;
    // The range covers the three characters and the last argument picks the one to test. A false
    // result must leave the output untouched, since the caller then goes on to write the character
    // as something else; index 1, the instance, gives true.
    EXPECT_FALSE(printer.AppendVariable(&out, InDesign::TextRange(story, 0, 3), 0));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(printer.AppendVariable(&out, InDesign::TextRange(story, 0, 3), 1));
}

// The hyperlink element is written inside the CharacterStyle element of its run, so it depends on
// there being one. Its Type comes from the destination's name, Name from the hyperlink's own name
// and Style from the character style; the name of the source, "src", does not appear.
TEST_F(StoryExportTest, AHyperlinkWrapsItsCharacterStyledRunAndIsLeftOutOnPlainText) {
    const UID link = NewStyle(kCharacterStyleKind, "Link").GetUID();
    UIDRef story;
    const UIDRef frame = FrameWithText(WideString("see here or there"), &story);
    // Start 4 with length 4 is "here". The source brings the Link style with it, so the run is
    // styled without a separate call to ApplyCharacterStyle.
    const UID source = HostHyperlinks::CreateTextSource(story, 4, 4, PMString("src"), link, kTrue);
    const UID destination =
        HostHyperlinks::CreateURLDestination(doc, PMString("https://x.org/?a=1&b=\"2\""), PMString("Dest"), 1, 0);
    ASSERT_TRUE(HostHyperlinks::CreateHyperlink(doc, source, destination, PMString("Home & away")).IsValid());
    // Start 12 with length 5 is "there". With an invalid style UID the text stays in the plain
    // run, so the link is left out and " or there" is written as one unbroken section.
    const UID plainSource = HostHyperlinks::CreateTextSource(story, 12, 5, PMString("p"), kInvalidUID, kTrue);
    ASSERT_TRUE(HostHyperlinks::CreateHyperlink(doc, plainSource, destination, PMString("plain")).IsValid());
    EXPECT_EQ(
        "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[see ]]><CharacterStyle Style=\"Link\" "
        "Tag=\"span\"><HyperlinkTextSource Type=\"Dest\" URL=\"https://x.org/?a=1&amp;b=&quot;2&quot;\" "
        "Name=\"Home &amp; away\" Style=\"Link\"><![CDATA[here]]></HyperlinkTextSource></CharacterStyle>"
        "<![CDATA[ or there]]></ParagraphStyle>",
        Export(frame));
}

// ---------------------------------------------------------------- anchored objects

TEST_F(StoryExportTest, AnAnchoredTextFrameWritesItsSettingsAndItsOwnStory) {
    const UIDRef frame = NewFrame();
    const UIDRef story = StoryOf(frame);
    // The three bytes are U+FFFC, the character that holds the place of an anchored object. The
    // literal is split before "b" because b is a hex digit, and the compiler would otherwise read
    // it as part of the last escape.
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0,
                                             WideString("a\xEF\xBF\xBC"
                                                        "b")));
    // Sizes and offsets are in points and come out in millimetres: 72 points are 25.4 mm and 36
    // points 12.7 mm. The numbers 1, 0 and 6 come out as Custom, Right and LineCapHeight, and the
    // pin flag as BottomTopBoundries="Yes".
    AnchoredFrameData data;
    data.content = kContentText;
    data.width = 72;
    data.height = 36;
    data.settings.position = 1;
    data.settings.xOffset = 72;
    data.settings.yOffset = 36;
    data.settings.objectHorizontal = 0;
    data.settings.anchorTypeVertical = 6;
    data.settings.pinPosition = kTrue;
    const UIDRef anchor = Ref(HostAnchoredObjects::CreateAnchoredFrame(story, 1, data));
    ASSERT_TRUE(anchor.GetUID().IsValid());
    // The anchor and the frame it holds are two objects. The inner text and the label belong to
    // the frame, while the settings are read through the anchor.
    const UIDRef item = HostAnchoredObjects::GetAnchoredItem(anchor);
    ASSERT_EQ(kSuccess, HostText::InsertText(StoryOf(item), 0, WideString("inner")));
    HostLabels::SetPlainLabel(item, PMString("say \"hi\""));

    const std::string xml = Export(frame);
    // Comparing with the inline printer's own output shows that the paragraph writer puts the
    // element in unchanged, in place of the U+FFFC, between the closed section of "a" and a new
    // one for "b".
    const std::string inlineXml = WPInlinePrinter(1).CollectInlineData(anchor).GetUTF8String();
    EXPECT_EQ("<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[a]]>" + inlineXml +
                  "<![CDATA[b]]></ParagraphStyle>",
              xml);
    // A find result of 0 means that the element starts with this text. What follows margin-left is
    // left open here; the two checks below look at single parts of it.
    EXPECT_EQ(0u, inlineXml.find("<Inline Position=\"Custom\" YOffset=\"12.7\" XOffset=\"25.4\" SpaceBefore=\"0\" "
                                 "PreventManualPositioning=\"No\" RelativeToSpine=\"No\" Alignment=\"Right\" "
                                 "AnchObjPtHor=\"Right\" AnchObjPtVer=\"Top\" AnchPosPtHor=\"Left\" "
                                 "AnchPosPtVer=\"Top\" XRelativeTo=\"TextFrame\" YRelativeTo=\"LineCapHeight\" "
                                 "BottomTopBoundries=\"Yes\" Type=\"Text\" margin-left=\"0\""))
        << inlineXml;
    EXPECT_NE(std::string::npos, inlineXml.find(" Name=\"say &quot;hi&quot;\""));
    // The inner story is written by the same rules as the outer one, directly between the end of
    // the start tag and the end tag.
    EXPECT_NE(std::string::npos,
              inlineXml.find(" >"
                             "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[inner]]>"
                             "</ParagraphStyle></Inline>"))
        << inlineXml;
}

struct AnchorWordCase {
    const char* name;
    // Put into all seven settings at once, so one row tests each of the word lists with the same
    // number.
    int32 value;
    const char* position;
    // Expected for the object's own point and for the anchor's point alike, as is the vertical
    // word; the two relative-to words differ by axis and have a field each.
    const char* horizontal;
    const char* vertical;
    const char* xRelative;
    const char* yRelative;
};

class AnchorWords : public StoryExportTest, public ::testing::WithParamInterface<AnchorWordCase> {};

// A number without a word gives an empty string, not a default, and that includes a negative one.
TEST_P(AnchorWords, EachSettingValueHasItsWordOrNone) {
    const AnchorWordCase& c = GetParam();
    const UIDRef story = StoryOf(NewFrame());
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("\xEF\xBF\xBC")));
    AnchoredFrameData data;
    data.content = kContentGraphic;
    const UIDRef anchor = Ref(HostAnchoredObjects::CreateAnchoredFrame(story, 0, data));
    AnchoredObjectSettings s;
    // The settings are read first and written back with seven fields changed, so the other fields
    // keep what the host gave them.
    ASSERT_TRUE(HostAnchoredObjects::GetSettings(anchor, &s));
    s.position = s.objectHorizontal = s.objectVertical = s.anchorHorizontal = s.anchorVertical =
        s.anchorTypeHorizontal = s.anchorTypeVertical = c.value;
    ASSERT_EQ(kSuccess, HostAnchoredObjects::SetSettings(anchor, s));
    WPInlinePrinter printer(1);
    EXPECT_EQ(c.position, printer.GetPosition(anchor).GetUTF8String());
    EXPECT_EQ(c.horizontal, printer.GetObjectHorizontal(anchor).GetUTF8String());
    EXPECT_EQ(c.horizontal, printer.GetAnchorPtHorizontal(anchor).GetUTF8String());
    EXPECT_EQ(c.vertical, printer.GetObjectVertical(anchor).GetUTF8String());
    EXPECT_EQ(c.vertical, printer.GetAnchorPtVertical(anchor).GetUTF8String());
    EXPECT_EQ(c.xRelative, printer.GetAnchorTypeHorizontal(anchor).GetUTF8String());
    EXPECT_EQ(c.yRelative, printer.GetAnchorTypeVertical(anchor).GetUTF8String());
}

// The lists agree from 0 to 3 for the two relative-to words and part at 4, which is AnchorMarker
// across and Baseline down. Down has further words at 6 and 8 with gaps at 5 and 7, so the numbers
// can't be used as positions in a dense list. The horizontal point has a fourth word at 3, where
// the vertical one has none.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorWords,
    ::testing::Values(AnchorWordCase{"Zero", 0, "Inline", "Right", "Top", "ColumnEdge", "ColumnEdge"},
                      AnchorWordCase{"One", 1, "Custom", "Center", "Center", "TextFrame", "TextFrame"},
                      AnchorWordCase{"Two", 2, "AboveLine", "Left", "Bottom", "PageMargin", "PageMargin"},
                      AnchorWordCase{"Three", 3, "", "TextAlignment", "", "PageEdge", "PageEdge"},
                      AnchorWordCase{"Four", 4, "", "", "", "AnchorMarker", "Baseline"},
                      AnchorWordCase{"Five", 5, "", "", "", "", ""},
                      AnchorWordCase{"Six", 6, "", "", "", "", "LineCapHeight"},
                      AnchorWordCase{"Seven", 7, "", "", "", "", ""},
                      AnchorWordCase{"Eight", 8, "", "", "", "", "LineTopLeading"},
                      AnchorWordCase{"Negative", -1, "", "", "", "", ""}),
    CaseNameOf<&AnchorWordCase::name>());

// Three U+FFFC characters give a place for one object each, at 0, 1 and 2. The same data is used
// again for the later frames, with just the content kind changed, so they keep the size of 20
// points.
TEST_F(StoryExportTest, AnchoredGraphicsShapesAndNoObjectGiveTheirTypeAndContent) {
    const UIDRef story = StoryOf(NewFrame());
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("\xEF\xBF\xBC\xEF\xBF\xBC\xEF\xBF\xBC")));
    AnchoredFrameData data;
    data.content = kContentGraphic;
    data.width = 20;
    data.height = 20;
    const UIDRef graphic = Ref(HostAnchoredObjects::CreateAnchoredFrame(story, 0, data));
    data.content = kContentUnassigned;
    const UIDRef shape = Ref(HostAnchoredObjects::CreateAnchoredFrame(story, 1, data));
    ASSERT_EQ(kSuccess, HostPageItems::ConvertShape(HostAnchoredObjects::GetAnchoredItem(shape), kEllipseShape));
    const UIDRef path = Ref(HostAnchoredObjects::CreateAnchoredFrame(story, 2, data));
    ASSERT_EQ(kSuccess, HostPageItems::ConvertShape(HostAnchoredObjects::GetAnchoredItem(path), kPathShape));
    WPInlinePrinter printer(1);
    const std::string empty = printer.CollectInlineData(graphic).GetUTF8String();
    EXPECT_NE(std::string::npos, empty.find(" Type=\"Graphic\" Scaling=\"\" Width=")) << empty;
    // The closing text, from the blank before ">" to the end of the Inline end tag, is 11
    // characters long. Finding it first at size minus 11 shows that it ends the element and that
    // nothing stands between the tags.
    EXPECT_EQ(empty.size() - 11, empty.find(" ></Inline>")) << empty;
    const std::string ellipse = printer.CollectInlineData(shape).GetUTF8String();
    EXPECT_NE(std::string::npos, ellipse.find(" Type=\"Ellipse\" Width=")) << ellipse;
    const std::string other = printer.CollectInlineData(path).GetUTF8String();
    EXPECT_NE(std::string::npos, other.find(" Type=\"Path\" Width=")) << other;
    EXPECT_EQ(other.size() - 11, other.find(" ></Inline>")) << other;
    // An unknown UID, a story passed as an anchor and a graphic frame with no image in it each
    // give an empty string.
    EXPECT_EQ("", printer.CollectInlineData(Ref(UID(999999))).GetUTF8String());
    EXPECT_EQ("", printer.CollectInlineData(story).GetUTF8String());
    EXPECT_EQ("", printer.GetPosition(story).GetUTF8String());
    EXPECT_EQ("", printer.GetImageElement(HostAnchoredObjects::GetAnchoredItem(graphic)).GetUTF8String());
}

TEST_F(StoryExportTest, AnAnchoredImageWritesItsImageElementWithTwoBlanks) {
    const UIDRef story = StoryOf(NewFrame());
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("\xEF\xBF\xBC")));
    // The ampersand in the file name makes the path need escaping in the Image element, and the
    // file must be on disk before the import reads it.
    ASSERT_TRUE(WritePNG(cache.File("a&b.png"), 72, 36));
    AnchoredFrameData data;
    data.content = kContentGraphic;
    data.width = 72;
    data.height = 36;
    const UIDRef anchor = Ref(HostAnchoredObjects::CreateAnchoredFrame(story, 0, data));
    const UIDRef frame = HostAnchoredObjects::GetAnchoredItem(anchor);
    const UIDRef image = Ref(HostImages::ImportImage(doc, IDFile(cache.File("a&b.png"))));
    ASSERT_EQ(kSuccess, HostImages::PlaceIntoFrame(image, frame));
    HostLabels::SetLabel(frame, PMString("QuorvaneMediaID"), PMString("m<1>"));
    const std::string element = WPInlinePrinter(1).GetImageElement(frame).GetUTF8String();
    // The cache path is known only at run time, so the expected value is built here, with the
    // escaping that the attributes need. The low and high resolution sources are both expected to
    // be this path.
    const std::string path = WPGeneralFunctions::ReplaceSpecialChars(PMString(cache.File("a&b.png"))).GetUTF8String();
    // Taken after the placing, when the image is the frame's first child.
    const UIDRef placed = Ref(HostPageItems::GetNthChild(frame, 0));
    // The image's centre from the frame's centre.
    const PMPoint frameCentre = HostGeometry::GetPasteboardBounds(frame).GetCenter();
    const PMPoint offset(HostGeometry::GetCenter(placed).X() - frameCentre.X(),
                         HostGeometry::GetCenter(placed).Y() - frameCentre.Y());
    // The numbers are formatted by the same helpers that serve the export, so the comparison does
    // not hang on how a fraction is rounded or printed.
    auto mm = [](PMReal points) {
        return WPGeneralFunctions::PMRealToWideString(TGeneric::ConvertPointToMM(points)).GetUTF8String();
    };
    EXPECT_EQ(
        "<Image  Width=\"" + mm(72) + "\" Height=\"" + mm(36) + "\" X=\"" + mm(offset.X()) + "\" Y=\"" +
            mm(offset.Y()) + "\" Name=\"\" LowResSrc=\"" + path + "\" HighResSrc=\"" + path +
            "\" Rotation=\"0\" Skew=\"0\" HorizontalScale=\"1\" VerticalScale=\"1\" ObjectStyle=\"[Basic Graphics Frame]\" "
            "QuorvaneMediaID=\"m&lt;1&gt;\" />",
        element);
    const std::string inlineXml = WPInlinePrinter(1).CollectInlineData(anchor).GetUTF8String();
    // The 11 characters are the " >" before the image element and the end tag after it, so the
    // Image element is the whole content of the Inline.
    EXPECT_EQ(inlineXml.size() - element.size() - 11, inlineXml.find(" >" + element + "</Inline>")) << inlineXml;
}

}  // namespace
