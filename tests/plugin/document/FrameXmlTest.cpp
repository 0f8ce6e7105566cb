// A frame's XML for the server and the items envelope: per template the
// exact text that the printers' attribute lists give, the escaping of
// names, values and item IDs (once, and never changing the structure),
// the empty forms, the points of paths, and reading a path's points
// without changing the frame.
#include <pugixml.hpp>

#include "CaseName.h"
#include "CommandJournal.h"
#include "DocumentModel.h"
#include "DocumentTestSupport.h"
#include "Links.h"
#include "MTAttrsXml.h"
#include "MTObject.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "TDocumentBuilder.h"
#include "TestSupport.h"
#include "PageComposer.h"
#include "WPPagesPrinter.h"
#include "XMLReference.h"

namespace {

// Both overloads give UTF-8, so the helpers below can treat names and values alike whichever
// string class holds them.
std::string Text(const PMString& s) { return s.GetUTF8String(); }
std::string Text(const WideString& s) { return s.GetUTF8String(); }

// Builds the expected elements by hand, in list order and without the surrounding attrs, so the
// result does not depend on the writer under test. The space before the closing slash matters,
// since texts are compared exactly.
std::string Elements(const WPAttributeList& list) {
    std::string out;
    for (const WPAttribute& a : list)
        out += "<attr name=\"" + EscapeXmlText(Text(a.name)) + "\" value=\"" + EscapeXmlText(Text(a.value)) + "\" />";
    return out;
}

// Gives the expected Data attribute of a path: its value stays empty and the points are nested
// inside it. Coordinates are taken against the bounds of the item's own page. Unlike the plain
// attributes, a LinePoint has no space before its closing slash. An item without points gives the
// bare attribute with nothing in it.
std::string Points(const UIDRef& item) {
    const UIDRef page(item.GetDataBase(), HostPages::GetOwnerPage(item));
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(page);
    std::string out = "<attr name=\"Data\" value=\"\">";
    const int count = static_cast<int>(HostPageItems::GetPathPoints(item).size());
    for (int i = 0; i < count; ++i) {
        out += "<LinePoint";
        for (const WPAttribute& a : WPPagesPrinter::GetPointsDataAtts(item, i, bounds))
            out += " " + EscapeXmlText(Text(a.name)) + "=\"" + EscapeXmlText(Text(a.value)) + "\"";
        out += "/>";
    }
    return out + "</attr>";
}

// This is the unescaped form of t1's ScriptLabel in kPage, so the two must be changed together. It
// holds all five characters that XML has predefined entities for.
const char kLabel[] = "say \"hi\" & <go> 'now'";

// One item of every frame kind on the first page, each labelled with its
// server ID; the text frame carries a plain label that needs escaping. The
// empty graphic frame is drawn by the test.
const char kPage[] =
    "<Document><Pages><Page>"
    "<TextFrame Z-Index='0' QuorvaneID='t1' ScriptLabel='say &quot;hi&quot; &amp; &lt;go&gt; &apos;now&apos;'"
    " X='105' Y='40' Width='170' Height='18'><ParagraphStyle Style='[Basic Paragraph]'>Hello &amp; welcome"
    "</ParagraphStyle></TextFrame>"
    "<Rectangle Z-Index='1' QuorvaneID='r1' X='40' Y='200' Width='50' Height='30' Background='Black'/>"
    "<Ellipse Z-Index='2' QuorvaneID='e1' X='120' Y='200' Width='20' Height='20'/>"
    "<Line Z-Index='3' QuorvaneID='l1'><LinePoint PointType='kL' LeftDirPointX='20' LeftDirPointY='250'/>"
    "<LinePoint PointType='kL' LeftDirPointX='190' LeftDirPointY='250'/></Line>"
    "<Polygon Z-Index='4' QuorvaneID='g1' X='160' Y='150' Width='30' Height='30'/>"
    "<Path Z-Index='5' QuorvaneID='p1' Closed='False'><LinePoint PointType='kL' LeftDirPointX='20' LeftDirPointY='270'/>"
    "<LinePoint PointType='kCS' LeftDirPointX='50' LeftDirPointY='260' AnchorPointX='60' AnchorPointY='270'"
    " RightDirPointX='70' RightDirPointY='280'/><LinePoint PointType='kL' LeftDirPointX='100' LeftDirPointY='270'/>"
    "</Path>"
    "<ImageFrame Z-Index='6' QuorvaneID='i1' X='60' Y='100' Width='80' Height='60'>"
    "<Image LowResSrc='photo.png' HighResSrc='photo.png' X='60' Y='100' Width='80' Height='60'/></ImageFrame>"
    "</Page></Pages></Document>";

// Builds a page with one item of each frame kind, so that tests can fetch an item by its server ID
// and compare the XML written for it. The items are built afresh for each test, so a test may
// rotate or relabel them.
class FrameXmlTest : public OnePageTest {
protected:
    void SetUp() override {
        OnePageTest::SetUp();
        // The picture has to exist before the build, because the ImageFrame in kPage names it and
        // the project folder set below is where it lies.
        ASSERT_TRUE(WritePNG(File("photo.png"), 40, 30));
        // The import only brings the XML into the document's structure; the builder then turns the
        // tree under the root element into page items.
        ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, kPage));
        TDocumentBuilder builder;
        // The numbers in kPage are millimetres. The printers give the same unit back, which is why
        // the sticky note test can expect 105 and 170 unchanged.
        builder.useMM = 1;
        builder.projectFolder = PMString(fDir->Path().c_str());
        builder.Build(doc, HostXML::GetRootElement(doc), 0);
        // An empty graphic frame, as the user draws one.
        const PMRect p = HostPages::GetPageBoundsInPasteboard(page);
        // The offsets are in points from the page's corner, giving a frame of 100 by 100. The
        // graphic content type without a placed picture makes it an image frame with no child,
        // which the empty image frame case depends on.
        const UIDRef empty(
            doc.GetDataBase(),
            HostPageItems::CreateRectangle(page, PMRect(p.Left() + 300, p.Top() + 200, p.Left() + 400, p.Top() + 300),
                                           kContentGraphic));
        // This frame does not come from kPage, so it needs its ID written here for Item to find
        // it.
        HostLabels::SetLabel(empty, PMString("QuorvaneID"), PMString("x1"));
    }
    // Documents are closed while the base fixture is still up, before it takes down what they
    // depend on.
    void TearDown() override {
        HostDocuments::CloseAll();
        OnePageTest::TearDown();
    }
    // Looks through the items that the page lists and returns the first with this server ID. A
    // missing ID is recorded as a failure but does not stop the test, which goes on with a null
    // reference.
    UIDRef Item(const char* id) {
        const UIDList items = HostPages::GetItemsOnPage(page);
        for (int32 i = 0; i < items.Length(); ++i) {
            const UIDRef ref = items.GetRef(i);
            if (HostLabels::GetLabel(ref, PMString("QuorvaneID")) == PMString(id)) return ref;
        }
        ADD_FAILURE() << "no item " << id;
        return UIDRef::gNull;
    }
};

// ---------------------------------------------------------------- per template

typedef WPAttributeList (*ListFn)(const UID&, const UIDRef&);

// The list pointer also picks the form of the expected text: with a list it is a single attribute
// set, and with nil it is an Image element holding two sets. The points flag adds the Data
// attribute at the end and has meaning only when there is a list.
struct TemplateCase {
    const char* label;
    const char* templateName;  // as the server tree names it (any case)
    const char* item;          // the item's QuorvaneID
    ListFn list;               // the frame's list; nil: an Image element
    bool points;
};

// Line, polygon and path share one list and differ from the other shapes by having points. The
// lower-case row shows that the template name is matched without regard to case.
const TemplateCase kTemplates[] = {
    {"text frame", "P_TextFrame", "t1", &WPPagesPrinter::attList_TextFrame, false},
    {"rectangle", "P_Rectangle", "r1", &WPPagesPrinter::attList_Rectangle, false},
    {"ellipse in lower case", "p_ellipse", "e1", &WPPagesPrinter::attList_Elipse, false},
    {"line", "P_Line", "l1", &WPPagesPrinter::attList_Line, true},
    {"polygon", "P_Polygon", "g1", &WPPagesPrinter::attList_Line, true},
    {"path", "P_Path", "p1", &WPPagesPrinter::attList_Line, true},
    {"image frame", "P_ImageFrame", "i1", nullptr, false},
    {"empty image frame", "P_EmptyImageFrame", "x1", nullptr, false},
};

class TemplateXmlTest : public FrameXmlTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateXmlTest, IsTheAttributeSetOfThePrintersList) {
    const TemplateCase& c = GetParam();
    const UIDRef item = Item(c.item);
    // The printers' lists take the owner page as well as the item, so the page is looked up from
    // the item.
    const UID page = HostPages::GetOwnerPage(item);
    std::string expected;
    if (c.list) {
        expected = "<attrs>" + Elements(c.list(page, item)) + (c.points ? Points(item) : "") + "</attrs>";
    } else {
        // Whether the frame has a child decides which list describes the image: i1 has its placed
        // picture, while x1 has none and uses the list for an empty image.
        const bool empty = HostPageItems::CountChildren(item) == 0;
        // The first set describes the frame and has no ID; the second describes the image and
        // carries the itemId. The ampersand in the ID passed below must appear here as an entity.
        expected = "<Image><attrs>" + Elements(WPPagesPrinter::attList_ImageFrame(page, item)) +
                   "</attrs><attrs itemId=\"{IMG&amp;1}\">" +
                   Elements(empty ? WPPagesPrinter::attList_EmptyImage(page, item)
                                  : WPPagesPrinter::attList_Image(page, item)) +
                   "</attrs></Image>";
    }
    const std::string written = Text(MTObject().GetTemplateXml(item, PMString(c.templateName), PMString("{IMG&1}")));
    EXPECT_EQ(expected, written);
    // The expected text is built from the same printers' lists, so two empty lists would compare
    // equal; looking for X rules that out.
    EXPECT_NE(std::string::npos, written.find("<attr name=\"X\"")) << "the list is not empty";
    pugi::xml_document parsed;
    // Equal text could still be malformed on both sides, so the result is parsed as well.
    EXPECT_TRUE(parsed.load_string(written.c_str())) << written;
}

INSTANTIATE_TEST_SUITE_P(Templates, TemplateXmlTest, ::testing::ValuesIn(kTemplates),
                         CaseNameOf<&TemplateCase::label>());

TEST_F(FrameXmlTest, TemplatesThatAreNoFrameKindAndImagesWithoutAChildGiveNothing) {
    MTObject object;
    // A template that names no frame kind gives an empty string, not an empty attribute set, even
    // though r1 itself is a proper rectangle.
    EXPECT_EQ(PMString(), object.GetTemplateXml(Item("r1"), PMString("P_Page"), PMString("{I}")));
    EXPECT_EQ(PMString(), object.GetTemplateXml(Item("r1"), PMString(""), PMString("{I}")));
    // The third argument is the ID for the image's set. The word null is treated like an empty ID,
    // and without an ID nothing is written at all, not even the frame's own set.
    EXPECT_EQ(PMString(), object.GetTemplateXml(Item("i1"), PMString("P_ImageFrame"), PMString("null")));
    EXPECT_EQ(PMString(), object.GetTemplateXml(Item("i1"), PMString("P_ImageFrame"), PMString("")));
}

TEST_F(FrameXmlTest, AnItemWithoutGeometryGivesTheEmptyForms) {
    MTObject object;
    // This reference has a real database but a UID that the small document does not use. The text
    // frame case below uses gNull instead, which has no database either.
    const UIDRef none(doc.GetDataBase(), UID(999999));
    EXPECT_EQ(PMString("<attrs></attrs>"), object.GetRectangleAttributesXml(none));
    EXPECT_EQ(PMString("<attrs></attrs>"), object.GetTextFrameAttributesXml(UIDRef::gNull));
    EXPECT_EQ(PMString("<attrs></attrs>"), object.GetLineAttributesXml(none));
    EXPECT_EQ(PMString("<attrs></attrs>"), object.GetStickyNoteAttributesXml(none));
    // With no geometry the image's set is left out although an ID is given, so a single set
    // remains in the Image element. Asked for alone, as in the next check, the image's set gives
    // an empty string.
    EXPECT_EQ(PMString("<Image><attrs></attrs></Image>"), object.GetImageFrameAttributesXml(none, PMString("{I}")));
    EXPECT_EQ(PMString(""), object.GetImageAttributesXml(none, PMString("{I}")));
    // The points come back as an empty Data attribute rather than an empty string, so the
    // surrounding XML keeps its form.
    EXPECT_EQ(PMString("<attr name=\"Data\" value=\"\"></attr>"), object.getAtt_PointsData(none, kInvalidUID));
}

// ---------------------------------------------------------------- escaping

TEST_F(FrameXmlTest, ALabelIsWrittenEscapedOnceAndReadsBackWhole) {
    const std::string written = Text(MTObject().GetTextFrameAttributesXml(Item("t1")));
    EXPECT_NE(
        std::string::npos,
        written.find("<attr name=\"ScriptLabel\" value=\"say &quot;hi&quot; &amp; &lt;go&gt; &apos;now&apos;\" />"))
        << written;
    // Escaping the label again would turn the ampersand of an entity into an entity itself, and
    // that doubled form is what is looked for here.
    EXPECT_EQ(std::string::npos, written.find("&amp;amp;")) << "escaped twice";
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(written.c_str()));
    // Parsing undoes one level of escaping, so the value must equal the plain label exactly.
    EXPECT_STREQ(
        kLabel,
        parsed.child("attrs").find_child_by_attribute("attr", "name", "ScriptLabel").attribute("value").value());
}

TEST_F(FrameXmlTest, AnImageIdFromTheServerCannotChangeTheStructure) {
    // Written unescaped, this ID would end its own attribute and tag, add an attr and open a
    // further attribute set. The text is chosen so that the result would still be well formed, and
    // parsing alone would not show the change.
    const char hostile[] = "x\"><attr name=\"Injected\" value=\"1\" /><attrs itemId=\"y";
    const std::string written = Text(MTObject().GetImageFrameAttributesXml(Item("i1"), PMString(hostile)));
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(written.c_str())) << written;
    const pugi::xml_node image = parsed.child("Image");
    // There must be exactly the frame's set and the image's set, with the whole ID read back as
    // the value of the second.
    EXPECT_EQ(2, std::distance(image.children().begin(), image.children().end()));
    EXPECT_STREQ(hostile, image.last_child().attribute("itemId").value());
    EXPECT_FALSE(image.find_child_by_attribute("attr", "name", "Injected"));
    // The pugixml search looks at direct children only, so the Image element and each of its sets
    // are searched separately.
    for (pugi::xml_node set : image.children()) EXPECT_FALSE(set.find_child_by_attribute("attr", "name", "Injected"));
}

TEST(ItemsEnvelope, IsExactTextWithEachIdEscapedOnceAndThePayloadAsItIs) {
    MTItemsXml items;
    EXPECT_EQ(0, items.CountItems());
    EXPECT_EQ(PMString("<Items></Items>"), items.GetXml());
    items.AddItem(PMString("{A}"), PMString("<attrs><attr name=\"X\" value=\"1\" /></attrs>"));
    // An item without a payload keeps separate opening and closing tags instead of a self-closing
    // one.
    items.AddItem(PMString("b\"><Item itemId=\"c"), PMString());
    // IDs are taken as plain text, so one that already looks like an entity is escaped too and
    // reads back as the same characters. The payload is XML already and must pass through
    // untouched, CDATA section included.
    items.AddItem(PMString("&amp;"), PMString("<ParagraphStyle Style=\"S\"><![CDATA[x]]></ParagraphStyle>"));
    EXPECT_EQ(3, items.CountItems());
    EXPECT_EQ(PMString("<Items>"
                       "<Item itemId=\"{A}\"><attrs><attr name=\"X\" value=\"1\" /></attrs></Item>"
                       "<Item itemId=\"b&quot;&gt;&lt;Item itemId=&quot;c\"></Item>"
                       "<Item itemId=\"&amp;amp;\"><ParagraphStyle Style=\"S\"><![CDATA[x]]></ParagraphStyle></Item>"
                       "</Items>"),
              items.GetXml());
}

TEST(AttributeSet, WritesEachFormExactly) {
    // The opening and closing of the set are separate calls, and what is appended between them
    // lands inside it. The apostrophe shows that the ID is escaped for an attribute value.
    PMString out = MTAttrsXml::OpenAttrs(PMString("{I'1}"));
    // The name is escaped as well as the value; here the name holds angle brackets, and the value
    // an apostrophe, quotes and an ampersand.
    MTAttrsXml::AppendAttr(&out, PMString("Layer<Name>"), PMString("Tom's \"best\" & co"));
    WPAttributeList point;
    point.push_back(WPAttribute{"PointType", WideString("kL")});
    point.push_back(WPAttribute{"LeftDirPointX", WideString("1&2")});
    // A nested attribute has to be opened before its points are appended and closed after them.
    // The points go between its tags, and its value stays empty.
    MTAttrsXml::OpenNestedAttr(&out, PMString("Data"));
    MTAttrsXml::AppendLinePoint(&out, point);
    MTAttrsXml::CloseNestedAttr(&out);
    // This does the opening, content and closing in one call. The content is XML and is not
    // escaped, in contrast to the values given to AppendAttr.
    MTAttrsXml::AppendNestedAttr(&out, PMString("Content"), PMString("<ParagraphStyle/>"));
    out.Append(MTAttrsXml::CloseAttrs());
    EXPECT_EQ(PMString("<attrs itemId=\"{I&apos;1}\">"
                       "<attr name=\"Layer&lt;Name&gt;\" value=\"Tom&apos;s &quot;best&quot; &amp; co\" />"
                       "<attr name=\"Data\" value=\"\"><LinePoint PointType=\"kL\" LeftDirPointX=\"1&amp;2\"/></attr>"
                       "<attr name=\"Content\" value=\"\"><ParagraphStyle/></attr>"
                       "</attrs>"),
              out);
}

// ---------------------------------------------------------------- paths

TEST_F(FrameXmlTest, APathWritesEveryPointOfItsPathInsideTheLastAttribute) {
    const UIDRef path = Item("p1");
    const std::string written = Text(MTObject().GetLineAttributesXml(path));
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(written.c_str())) << written;
    // Data has to be the last child, so that the plain attributes come before the points.
    const pugi::xml_node data = parsed.child("attrs").last_child();
    EXPECT_STREQ("Data", data.attribute("name").value());
    // The path p1 in kPage has three points, and its middle one is the curve point checked next;
    // the sibling step relies on the points keeping their order.
    EXPECT_EQ(3, std::distance(data.children("LinePoint").begin(), data.children("LinePoint").end()));
    EXPECT_STREQ("kCS", data.first_child().next_sibling().attribute("PointType").value());
}

TEST_F(FrameXmlTest, ReadingAPathsPointsChangesNothingInTheDocument) {
    // A rotated path: reading its points in page coordinates must not
    // transform it (nor run any command).
    const UIDRef path = Item("p1");
    // With a rotation of 30 degrees the path's own coordinates differ from page coordinates by
    // more than an offset, so a read that transformed the item would show in the matrix.
    ASSERT_EQ(kSuccess, HostGeometry::Rotate(UIDList(path), HostGeometry::GetCenter(path), 30));
    const PMMatrix before = HostGeometry::GetInnerToPasteboard(path);
    const PMPathPointList pointsBefore = HostPageItems::GetPathPoints(path);
    // The rotation runs commands of its own, so the journal is cleared after it and before the
    // read; the starting matrix and points are also taken after the rotation.
    CmdUtils::ClearJournal();
    const PMString first = MTObject().GetLineAttributesXml(path);
    EXPECT_TRUE(CmdUtils::GetJournal().empty());
    EXPECT_TRUE(before == HostGeometry::GetInnerToPasteboard(path));
    // This compares just the number of points; their values are covered by the second read below,
    // which must give the same text.
    EXPECT_EQ(pointsBefore.size(), HostPageItems::GetPathPoints(path).size());
    EXPECT_EQ(first, MTObject().GetLineAttributesXml(path)) << "a second read writes the same";
}

// ---------------------------------------------------------------- sticky notes

TEST_F(FrameXmlTest, AStickyNoteWritesItsValuesInOrderWithItsStoryLast) {
    // The text frame serves as the note, since the note's XML needs a story for its Content.
    const UIDRef note = Item("t1");
    const std::string written = Text(MTObject().GetStickyNoteAttributesXml(note));
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(written.c_str())) << written;
    std::vector<std::string> names;
    // The names are gathered in document order, so the comparison fails on a changed order as well
    // as on a missing or extra attribute.
    for (pugi::xml_node a : parsed.child("attrs").children()) names.push_back(a.attribute("name").value());
    const std::vector<std::string> expected = {"Z-Index", "Background", "Rotation", "ScriptLabel", "LayerName",
                                               "X",       "Y",          "Width",    "Height",      "Content"};
    EXPECT_EQ(expected, names);
    // X and Width match the values in kPage after a trip through points: 170 mm is about 481.89
    // points and must come back as 170, without stray decimals.
    EXPECT_STREQ("105", parsed.child("attrs").find_child_by_attribute("attr", "name", "X").attribute("value").value());
    EXPECT_STREQ("170",
                 parsed.child("attrs").find_child_by_attribute("attr", "name", "Width").attribute("value").value());
    EXPECT_STREQ(
        kLabel,
        parsed.child("attrs").find_child_by_attribute("attr", "name", "ScriptLabel").attribute("value").value());
}

}  // namespace
