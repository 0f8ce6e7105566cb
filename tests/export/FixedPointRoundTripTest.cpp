// Build, export, build, export: for every page-item kind, image fitting
// and scaled frames, stories with every special character inside and
// outside a Format, breaks and tables, the two exports are the same text,
// and a value that the XML gave comes back as the XML's own text. What
// the export writes is well-formed for a conforming XML 1.0 parser, also
// when text and names hold characters that XML does not allow.
#include <expat.h>
#include <map>
#include <vector>
#include "DocumentTestSupport.h"
#include "ExportTestSupport.h"
#include "Layers.h"
#include "StoryExportSupport.h"
#include "Swatches.h"

namespace {

// Empty when the text is well-formed XML for expat, else expat's message
// with the line and column.
std::string XMLError(const std::string& text) {
    // The encoding given here takes precedence over one named in the text itself.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    std::string error;
    // XML_TRUE marks this as the last piece of input, so expat also reports an element left open
    // at the end or a text without a root element.
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_ERROR)
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at " +
                std::to_string(XML_GetCurrentLineNumber(parser)) + ":" +
                std::to_string(XML_GetCurrentColumnNumber(parser));
    // The message and position are read from the parser, so it can be freed only after the error
    // text is put together.
    XML_ParserFree(parser);
    return error;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since an empty text is found at every
// position.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

using Values = std::vector<std::pair<const char*, const char*>>;

// One page item in millimetres ("PHOTO" for the image file), and the
// values of its list and of its image's list that must be the XML's own.
struct ItemCase {
    const char* label;
    const char* xml;
    // Names not listed here are not compared with the XML, but they still take part in the
    // comparison of the two exports. An empty list means no such comparison.
    Values item;
    Values image;
};

// The image cases rest on a picture twice as wide as it is high. In a frame of 40 by 30, a
// proportional fit is bound by the width and gives 40 by 20, a proportional fill is bound by the
// height and gives 60 by 30, and a plain fit takes the frame's own 40 by 30. A single corner
// radius of 2.5 comes back as four values, one text joined by bars.
const ItemCase kItemCases[] = {
    {"rectangle turned skewed and scaled",
     "<Rectangle X='50' Y='30' Width='60' Height='10' Rotation='30' Skew='10' HorizontalScale='1.5'"
     " VerticalScale='0.8' FillTint='33.3' Stroke='Black' StrokeTint='50' Background='Cyan' Opacity='80' StrokeThickness='0.5'"
     " CornerType='Rounded' CornerRadius='2.5'/>",
     {{"X", "50"},
      {"Y", "30"},
      {"Width", "60"},
      {"Height", "10"},
      {"Rotation", "30"},
      {"Skew", "10"},
      {"HorizontalScale", "1.5"},
      {"VerticalScale", "0.8"},
      {"FillTint", "33.3"},
      {"StrokeTint", "50"},
      {"StrokeThickness", "0.5"},
      {"CornerRadius", "2.5|2.5|2.5|2.5"},
      {"ObjectStyle", "[Basic Graphics Frame]"}},
     {}},
    {"ellipse turned the other way",
     "<Ellipse X='100.1' Y='60.7' Width='33.3' Height='12.7' Rotation='-30'/>",
     {{"X", "100.1"},
      {"Y", "60.7"},
      {"Width", "33.3"},
      {"Height", "12.7"},
      {"Rotation", "-30"},
      {"ObjectStyle", "[Basic Graphics Frame]"}},
     {}},
    {"polygon",
     "<Polygon X='60' Y='150' Width='50' Height='50' Opacity='50'/>",
     {{"X", "60"}, {"Y", "150"}, {"Width", "50"}, {"Height", "50"}, {"ObjectStyle", "[Basic Graphics Frame]"}},
     {}},
    {"closed path",
     "<Path Closed='True' StrokeThickness='0.5'>"
     "<LinePoint PointType='kL' LeftDirPointX='10' LeftDirPointY='200'/>"
     "<LinePoint PointType='kCS' LeftDirPointX='40' LeftDirPointY='190' AnchorPointX='50' AnchorPointY='200'"
     " RightDirPointX='60' RightDirPointY='210'/>"
     "<LinePoint PointType='kL' LeftDirPointX='30' LeftDirPointY='230'/></Path>",
     {{"StrokeThickness", "0.5"}, {"ObjectStyle", "[Basic Graphics Frame]"}},
     {}},
    {"line",
     "<Line StrokeThickness='3'><LinePoint PointType='kL' LeftDirPointX='20' LeftDirPointY='250'/>"
     "<LinePoint PointType='kL' LeftDirPointX='120' LeftDirPointY='250'/></Line>",
     {{"StrokeThickness", "3"}, {"ObjectStyle", "[Basic Graphics Frame]"}},
     {}},
    {"text frame with insets and columns",
     "<TextFrame X='50' Y='270' Width='80' Height='20' margin-left='1' margin-top='2.5' margin-right='3'"
     " margin-bottom='4' NrOfColumns='2' ColumnGutter='6' Rotation='5' FillTint='40' Background='Yellow'/>",
     {{"X", "50"},
      {"Y", "270"},
      {"Width", "80"},
      {"Height", "20"},
      {"Rotation", "5"},
      {"FillTint", "40"},
      {"ObjectStyle", "[Basic Text Frame]"}},
     {}},
    {"image frame without fitting",
     "<ImageFrame X='145' Y='35' Width='50' Height='40' Rotation='10' ReferencePoint='Top Right'"
     " CropAmount='1|0|2|0|' Scaling='None'><Image X='3' Y='-2' Width='30' Height='15' LowResSrc='PHOTO'"
     " HighResSrc='PHOTO'/></ImageFrame>",
     {{"X", "145"},
      {"Y", "35"},
      {"Width", "50"},
      {"Height", "40"},
      {"Rotation", "10"},
      {"Scaling", "None"},
      {"ObjectStyle", "[Basic Graphics Frame]"}},
     {{"X", "3"}, {"Y", "-2"}, {"Width", "30"}, {"Height", "15"}, {"ObjectStyle", "[Basic Graphics Frame]"}}},
    {"image fitted to its frame",
     "<ImageFrame X='60' Y='60' Width='40' Height='30' Scaling='Fit Content to Frame'>"
     "<Image Width='10' Height='5' LowResSrc='PHOTO' HighResSrc='PHOTO'/></ImageFrame>",
     {{"Width", "40"}, {"Height", "30"}, {"Scaling", "Fit Content to Frame"}},
     {{"Width", "40"}, {"Height", "30"}}},
    {"image fitted proportionally",
     "<ImageFrame X='60' Y='60' Width='40' Height='30' Scaling='Fit Content Proportionally'>"
     "<Image Width='10' Height='5' LowResSrc='PHOTO' HighResSrc='PHOTO'/></ImageFrame>",
     {{"Width", "40"}, {"Height", "30"}, {"Scaling", "Fit Content Proportionally"}},
     {{"Width", "40"}, {"Height", "20"}}},
    {"frame filled proportionally",
     "<ImageFrame X='60' Y='60' Width='40' Height='30' Scaling='Fill Frame Proportionally'>"
     "<Image Width='10' Height='5' LowResSrc='PHOTO' HighResSrc='PHOTO'/></ImageFrame>",
     {{"Width", "40"}, {"Height", "30"}, {"Scaling", "Fill Frame Proportionally"}},
     {{"Width", "60"}, {"Height", "30"}}},
    {"image in a frame scaled by two",
     "<ImageFrame X='80' Y='80' Width='40' Height='30' HorizontalScale='2' VerticalScale='2' Scaling='None'>"
     "<Image X='0' Y='0' Width='30' Height='15' LowResSrc='PHOTO' HighResSrc='PHOTO'/></ImageFrame>",
     {{"HorizontalScale", "2"}, {"VerticalScale", "2"}, {"Width", "40"}, {"Height", "30"}},
     {{"Width", "30"}, {"Height", "15"}}},
    {"empty graphic frame",
     "<ImageFrame X='150' Y='120' Width='30' Height='30' Background='Cyan'><Image LowResSrc='' HighResSrc=''/>"
     "</ImageFrame>",
     {{"X", "150"}, {"Y", "120"}, {"Width", "30"}, {"Height", "30"}, {"ObjectStyle", "[Basic Graphics Frame]"}},
     {}},
};

// googletest finds this by argument-dependent lookup and prints the label instead of the bytes of
// the struct, so it has to stay in the namespace of ItemCase.
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.label; }

// Gives access by name, whatever the order of the list. If a name occurs twice, the later value
// replaces the earlier one.
std::map<std::string, std::string> AsMap(const WPAttributeList& list) {
    std::map<std::string, std::string> values;
    for (const WPAttribute& a : list) values[a.name.GetUTF8String()] = a.value.GetUTF8String();
    return values;
}

// ExportTest already is a googletest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ItemRoundTrip : public ExportTest, public ::testing::WithParamInterface<ItemCase> {
protected:
    // The project folder is the test's temporary folder, the same one that holds the photo.
    void Build(const UIDRef& document, const std::string& xml) { BuildInMillimetres(document, xml, cache.Path()); }
    static std::string Text(const K2Vector<WPPageEntry>& pages) { return PagesAsProjectXML(pages); }
};

TEST_P(ItemRoundTrip, TheSecondExportIsTheFirstAndGivenValuesComeBackAsGiven) {
    const std::string photo = cache.File("photo.png");
    // 200 by 100 has the same 2:1 shape as the 10 by 5 that the fitting cases give for their
    // image, so both lead to the same expected sizes.
    ASSERT_TRUE(WritePNG(photo, 200, 100));
    // The page builder builds the items that have a Z-Index.
    std::string xml = GetParam().xml;
    // The first space or closing bracket ends the element name, so the attribute lands right
    // behind it: "<Line StrokeThickness='3'>" becomes "<Line Z-Index='0' StrokeThickness='3'>".
    // This works for an element with or without attributes of its own.
    xml.insert(xml.find_first_of(" >"), " Z-Index='0'");
    // PHOTO is replaced throughout the text, so a case must not use that word for anything but the
    // image file.
    Build(doc, ReplaceAll("<Document><Pages><Page>" + xml + "</Page></Pages></Document>", "PHOTO", photo));
    const K2Vector<WPPageEntry> first = WPPagesPrinter::CollectPages(doc);
    // The sizes are checked with fatal assertions because the first page and its first item are
    // indexed below.
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, first[0].items.size());
    const std::map<std::string, std::string> item = AsMap(first[0].items[0].attributes);
    for (const auto& [name, value] : GetParam().item) {
        // A missing name ends the test here, since the call of at() in the next line would throw.
        ASSERT_TRUE(item.count(name)) << name;
        EXPECT_EQ(value, item.at(name)) << name;
    }
    // Taken without looking at hasImage: a case that expects image values fails on the first
    // missing name, and a case without them skips the loop.
    const std::map<std::string, std::string> image = AsMap(first[0].items[0].image);
    for (const auto& [name, value] : GetParam().image) {
        ASSERT_TRUE(image.count(name)) << "image " << name;
        EXPECT_EQ(value, image.at(name)) << "image " << name;
    }

    // The second build goes into a new document, so nothing left from the first build can make the
    // exports agree. Both documents stay open until TearDown closes them.
    const UIDRef rebuilt = HostDocuments::NewDocument();
    ASSERT_TRUE(HostDocuments::IsDocument(rebuilt));
    // The export goes in unchanged. No Z-Index is inserted this time, so the exported items must
    // carry their own to be built again.
    Build(rebuilt, Text(first));
    // Compares the whole texts, so a drift in any exported value shows, including values that the
    // case does not list. For example, a width of 60 that came back as 59.9 would fail here.
    EXPECT_EQ(Text(first), Text(WPPagesPrinter::CollectPages(rebuilt)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ItemRoundTrip, ::testing::ValuesIn(kItemCases), CaseNameOf<&ItemCase::label>());

// Story text (lengths in millimetres) and pieces that its first export
// must hold: what the XML gave, written back as given.
struct StoryCase {
    const char* label;
    const char* story;
    // Each piece is looked for anywhere in the export, independently of the others, so their order
    // in the list has no meaning. They are compared character by character, with the quotes and
    // spaces as the export writes them.
    std::vector<const char*> pieces;
};

// These are macros because neighbouring string literals are joined at compile time; the table can
// then hold plain char pointers to whole texts. They are undefined again after the table.
#define P(text) "<ParagraphStyle Style=\"Body\">" text "</ParagraphStyle>"
// The space before the slash matters: the same macro builds the input and the expected pieces, and
// those must match the export's spelling exactly.
#define SC(type) "<SpecialCharacter Type=\"" type "\" />"
// The cases' pieces name the characters at both ends of this list, 3 and 7 at the start, 8211 and
// 8212 at the end. A change at either end needs those pieces changed too.
#define ALL_SPECIALS                                                                                                \
    SC("3")                                                                                                         \
    SC("7")                                                                                                         \
    SC("8")                                                                                                         \
    SC("9") SC("24") SC("25") SC("160") SC("173") SC("8193") SC("8194") SC("8195") SC("8199") SC("8200") SC("8201") \
        SC("8202") SC("8209") SC("8211") SC("8212")

// Outside a Format the export puts an empty CDATA section where a special character directly meets
// another one or a Format, and the pieces expect it there. So 3 followed by 7 is written with an
// empty section between them, although the input has none. The table case gives row heights and
// column widths in millimetres that have to survive the way through the document: a RowMax of
// 50.8, for instance, is 144 points and must come back as 50.8.
const StoryCase kStoryCases[] = {
    {"special characters outside a Format",
     P("<![CDATA[a]]>" ALL_SPECIALS "<![CDATA[z]]>"),
     {"<![CDATA[a]]>" SC("3") "<![CDATA[]]>" SC("7"), SC("8211") "<![CDATA[]]>" SC("8212") "<![CDATA[z]]>"}},
    {"special characters inside a Format",
     P("<Format Bold=\"True\"><![CDATA[a]]>" ALL_SPECIALS "<![CDATA[z]]></Format>"),
     {"<Format Bold=\"True\"", "<![CDATA[a]]>" SC("3"), SC("8212") "<![CDATA[z]]></Format>"}},
    {"a special character after a formatted run",
     P("<Format Bold=\"True\"><![CDATA[bold]]></Format>" SC("8212") "<![CDATA[plain]]>"),
     {"<![CDATA[bold]]></Format><![CDATA[]]>" SC("8212") "<![CDATA[plain]]>"}},
    {"a special character before a formatted run",
     P("<![CDATA[plain]]>" SC("8211") "<Format Italic=\"True\"><![CDATA[italic]]></Format>"),
     {"<![CDATA[plain]]>" SC("8211") "<![CDATA[]]><Format"}},
    {"column frame and page breaks",
     P("<![CDATA[a]]>" SC("1396927554") "<![CDATA[b]]>" SC("1397125698") "<![CDATA[c]]>" SC(
         "1397778242") "<![CDATA[d]]>"),
     {"<![CDATA[a]]>" SC("1396927554") "<![CDATA[b]]>" SC("1397125698") "<![CDATA[c]]>" SC(
         "1397778242") "<![CDATA[d]]>"}},
    {"a table",
     P("<![CDATA[t]]><Table HeaderRows=\"0\" FooterRows=\"0\" ColCount=\"2\" RowCount=\"2\">"
       "<Row RowMin=\"10\" RowMax=\"50.8\" RowHeight=\"AtLeast\"><Cell ColWidth=\"33.3\"><ParagraphStyle "
       "Style=\"Body\"><![CDATA[one]]></ParagraphStyle></Cell><Cell ColWidth=\"60\"><ParagraphStyle "
       "Style=\"Body\"><![CDATA[two]]>" SC(
           "8212") "</ParagraphStyle></Cell></Row>"
                   "<Row RowMin=\"7.5\" RowMax=\"40\" RowHeight=\"Exactly\"><Cell ColWidth=\"33.3\"></Cell><Cell "
                   "ColWidth=\"60\"><ParagraphStyle Style=\"Body\"><Format FontSize=\"9.5\"><![CDATA[three]]></Format>"
                   "</ParagraphStyle></Cell></Row></Table><![CDATA[u]]>"),
     {"RowMin=\"10\" RowMax=\"50.8\" RowHeight=\"AtLeast\"", "ColWidth=\"33.3\"", "ColWidth=\"60\"",
      "RowMin=\"7.5\" RowMax=\"40\" RowHeight=\"Exactly\"", "<Format FontSize=\"9.5\""}},
    {"formatted numbers",
     P("<Format FontSize=\"10.3\" Track=\"33.3\" BLShift=\"-1.7\" Leading=\"12.1\" HScale=\"90.5\"><![CDATA[x]]>"
       "</Format>"),
     {"FontSize=\"10.3\"", "Track=\"33.3\"", "BLShift=\"-1.7\"", "Leading=\"12.1\"", "HScale=\"90.5\""}},
};

#undef ALL_SPECIALS
#undef SC
#undef P

void PrintTo(const StoryCase& c, std::ostream* os) { *os << c.label; }

// Adds the story as parameter to an existing fixture, in the same way as ItemRoundTrip.
class StoryFixedPoint : public StoryExportTest, public ::testing::WithParamInterface<StoryCase> {};

TEST_P(StoryFixedPoint, TheSecondExportIsTheFirstAndHoldsWhatWasGiven) {
    const std::string first = Export(BuildFromStory(GetParam().story, 1));
    // The export is a fragment that may hold several elements side by side, while a well-formed
    // document needs exactly one root; the Story element supplies it.
    EXPECT_EQ("", XMLError("<Story>" + first + "</Story>")) << first;
    for (const char* piece : GetParam().pieces)
        EXPECT_NE(std::string::npos, first.find(piece)) << piece << "\n" << first;
    // The first export is the input of the second build, with the same second argument as before,
    // so the story text is the one thing that differs between the two calls.
    const std::string second = Export(BuildFromStory(first, 1));
    EXPECT_EQ(first, second);
}

INSTANTIATE_TEST_SUITE_P(Stories, StoryFixedPoint, ::testing::ValuesIn(kStoryCases), CaseNameOf<&StoryCase::label>());

// Characters that XML 1.0 does not allow, typed into a story: the breaks
// come back as breaks, the others as U+FFFD, and the text is well-formed.
TEST_F(StoryExportTest, TextWithCharactersThatXMLForbidsIsWrittenWellFormed) {
    // The text is put together from code points and set without any XML, because XML 1.0 cannot
    // carry these characters, not even as character references.
    WideString text;
    // The letters keep the three breaks apart, so each has a known index: 0x1D at 1, 0x1E at 3 and
    // 0x1F at 5. The four characters after the d stand together and must give four replacements in
    // a row.
    for (UTF32TextChar c : {UTF32TextChar('a'), UTF32TextChar(0x1D), UTF32TextChar('b'), UTF32TextChar(0x1E),
                            UTF32TextChar('c'), UTF32TextChar(0x1F), UTF32TextChar('d'), UTF32TextChar(0x01),
                            UTF32TextChar(0x0B), UTF32TextChar(0xD800), UTF32TextChar(0xFFFF), UTF32TextChar('e')})
        text.Append(c);
    const std::string first = Export(FrameWithText(text));
    EXPECT_EQ("", XMLError("<Story>" + first + "</Story>")) << first;
    // The three bytes EF BF BD are U+FFFD in UTF-8, once for each of 0x01, 0x0B, 0xD800 and
    // 0xFFFF. The literal is split before the last e because a hex escape takes in every hex digit
    // that follows, so the e would become part of it.
    EXPECT_NE(std::string::npos,
              first.find("<![CDATA[a]]><SpecialCharacter Type=\"1396927554\" /><![CDATA[b]]><SpecialCharacter "
                         "Type=\"1397125698\" /><![CDATA[c]]><SpecialCharacter Type=\"1397778242\" /><![CDATA[d"
                         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                         "e]]>"))
        << first;
    // Built again, the breaks are the host's break characters.
    const UIDRef rebuilt = BuildFromStory(first, 1);
    const UIDRef story = StoryOf(rebuilt);
    const WideString back = HostText::GetText(story, 0, HostText::GetLength(story));
    // Seven characters reach from the a to the d, and the checks below index up to 5. What follows
    // the d is not compared here.
    ASSERT_GE(back.Length(), 7);
    EXPECT_EQ(UTF32TextChar(TextChars::kColumnBreak), back[1]);
    EXPECT_EQ(UTF32TextChar(TextChars::kFrameBreak), back[3]);
    EXPECT_EQ(UTF32TextChar(TextChars::kPageBreak), back[5]);
}

// Swatch, style and layer names holding U+0000 and other control
// characters leave the Colors, Styles and Layers XML well-formed.
TEST_F(ExportTest, NamesWithCharactersThatXMLForbidsAreWrittenWellFormed) {
    // The name is built in steps because a C string ends at U+0000; that character can only be
    // appended by its code.
    PMString name("Bad");
    name.AppendW(0);
    name.AppendW(0x1F);
    name.Append("Name");
    const UID color = HostSwatches::CreateColor(doc, name, kPMCsRGB, {0.5, 0.25, 1});
    ASSERT_NE(kInvalidUID, color);
    ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(Ref(color)));
    // One style of each kind gets the name, so the check of the styles text covers the four style
    // groups at once.
    for (StyleKind kind : {kParagraphStyleKind, kCharacterStyleKind, kTableStyleKind, kCellStyleKind})
        ASSERT_NE(kInvalidUID, HostTextStyles::CreateStyle(doc, kind, name));
    ASSERT_NE(kInvalidUID, HostLayers::CreateLayer(doc, name));
    const Specifications specs = PrintSpecifications(doc);
    for (const std::string* text : {&specs.colors, &specs.styles, &specs.layers}) {
        EXPECT_EQ("", XMLError(*text)) << *text;
        // Each of the two control characters becomes its own U+FFFD. Here 0x1F is replaced like
        // U+0000, whereas in story text it stands for a break.
        EXPECT_NE(std::string::npos, text->find("Bad\xEF\xBF\xBD\xEF\xBF\xBDName")) << *text;
    }
}

}  // namespace
