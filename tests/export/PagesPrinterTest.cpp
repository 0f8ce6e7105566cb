// The page-item export: the kind of each item, a golden list per kind of
// a document built by the page builder, the value words and number forms
// as tables of cases, the defaults of an item that gives nothing, and the
// round trip through the page builder.
#include <cmath>
#include "Appearance.h"
#include "DocumentTestSupport.h"
#include "Interactive.h"
#include "ExportTestSupport.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "Stories.h"
#include "Styles.h"
#include "Swatches.h"
#include "TextModel.h"
#include "TDocumentBuilder.h"
#include "WPPagesPrinter.h"
#include "XMLReference.h"

namespace {

// Points in one millimetre, about 2.8346, so 10 * kMM is roughly 28.35 points. Geometry given in
// millimetres is multiplied by it, and an expected millimetre figure for a length in points is
// divided by it.
constexpr double kMM = 72.0 / 25.4;

// Two overloads, one for each host string class, let the helpers below turn attribute names,
// values and kinds into UTF-8 std::string, which the test macros can compare and print.
std::string Text(const WideString& s) { return s.GetUTF8String(); }
std::string Text(const PMString& s) { return s.GetUTF8String(); }

// "name=value" lines.
std::string ListText(const WPAttributeList& list, const std::string& indent = "") {
    std::string out;
    // Entries are written in list order, so comparing the text checks the order as well as the
    // names and values. The indent goes before every line, which sets a nested list apart under
    // its heading in the golden texts.
    for (const WPAttribute& a : list) out += indent + Text(a.name) + "=" + Text(a.value) + "\n";
    return out;
}

std::string Value(const WPAttributeList& list, const char* name) {
    // The first entry with the name wins, so a repeated name would not show up here. Tests that
    // care about repeats or order use Names or ListText instead.
    for (const WPAttribute& a : list)
        if (a.name == WideString(name)) return Text(a.value);
    // A marker rather than an empty string keeps a missing entry apart from one that is present
    // with an empty value. That is why an expectation of "" through this helper also proves that
    // the entry exists.
    return "<absent>";
}

std::vector<std::string> Names(const WPAttributeList& list) {
    // Order and repeats are kept, so an equality check against a literal vector fixes the exact
    // shape of a list and not just its membership.
    std::vector<std::string> out;
    for (const WPAttribute& a : list) out.push_back(Text(a.name));
    return out;
}

// One item of every kind on the first page: five built by the page
// builder from project XML in millimetres, a text frame, an image frame and
// an empty graphic frame made by the host.
const char kAllKinds[] =
    "<Document><Pages><Page>"
    "<Rectangle Z-Index='0' X='50' Y='40' Width='30' Height='20' Rotation='15' Skew='10' HorizontalScale='1.5'"
    " VerticalScale='1' Stroke='Cyan' StrokeThickness='2' StrokeType='Dashed' StrokeTint='50' Background='Magenta'"
    " FillTint='33.3' Opacity='80' Transparency='Multiply' CornerType='Rounded' CornerRadius='2'"
    " ScriptLabel='note' WMode='2' WInvert='1' WOffset='1;2;3;4;' WIgnore='0' WSide='3' LCap='1' JType='2'"
    " MLim='5' SAlign='1' LEnd='Triangle' LStart='Circle' QuorvaneID='r1'/>"
    "<Ellipse Z-Index='1' X='100' Y='60' Width='40' Height='40' Background='c=10;m=20;y=30;k=40;'"
    " Stroke='#FF0000' Transparency='Screen' CornerType='Bevel'/>"
    "<Polygon Z-Index='2' X='60' Y='150' Width='50' Height='50' Background='Yellow' Opacity='50'/>"
    "<Path Z-Index='3' Closed='True' Stroke='Black' StrokeThickness='0.5'>"
    "<LinePoint PointType='kL' LeftDirPointX='10' LeftDirPointY='200'/>"
    "<LinePoint PointType='kCS' LeftDirPointX='40' LeftDirPointY='190' AnchorPointX='50' AnchorPointY='200'"
    " RightDirPointX='60' RightDirPointY='210'/>"
    "<LinePoint PointType='kL' LeftDirPointX='30' LeftDirPointY='230'/></Path>"
    "<Line Z-Index='4' LEnd='Barbed' StrokeThickness='3'>"
    "<LinePoint PointType='kL' LeftDirPointX='20' LeftDirPointY='250'/>"
    "<LinePoint PointType='kL' LeftDirPointX='120' LeftDirPointY='250'/></Line>"
    "</Page></Pages></Document>";

class PagesExportTest : public ExportTest {
protected:
    // The page that new items go on and that OnPage measures from. SetUp points it at the first
    // page; DocumentSize::BuildPages moves it from page to page, so a rectangle from OnPage
    // belongs to whichever page is current at the time of the call.
    UIDRef page;

    void SetUp() override {
        // The base set-up has to come first, because the next line already reads doc, which this
        // class does not create itself.
        ExportTest::SetUp();
        page = Ref(HostPages::GetNthPage(doc, 0));
    }
    void Build(const std::string& xml, const UIDRef& into) {
        // The builder works on the imported XML tree, so the import must succeed before it runs;
        // on failure the source XML is printed. The assertion returns from this helper alone, and
        // the calling test carries on with whatever the document holds.
        ASSERT_EQ(kSuccess, HostXML::ImportXMLString(into, xml)) << xml;
        TDocumentBuilder builder;
        // Has to be set before Build, since the coordinates in the XML of these tests are meant as
        // millimetres.
        builder.useMM = 1;
        builder.Build(into, HostXML::GetRootElement(into), 0);
    }
    // The page's top-left in pasteboard coordinates plus millimetres.
    PMRect OnPage(double left, double top, double right, double bottom) const {
        // Host geometry is in pasteboard points, so the page's own corner is added to each
        // millimetre value. OnPage(10, 260, 90, 280) starts 10 mm right of and 260 mm below the
        // corner and is 80 by 20 mm, about 226.8 by 56.7 points.
        const PMRect p = HostPages::GetPageBoundsInPasteboard(page);
        return PMRect(p.Left() + left * kMM, p.Top() + top * kMM, p.Left() + right * kMM, p.Top() + bottom * kMM);
    }
    void BuildAllKinds() {
        // The XML items are built first and the host-made frames are added after them. This order
        // feeds the Z-Index values and the order of entries in the golden files, so a new item
        // belongs at the end unless those files are to change.
        Build(kAllKinds, doc);
        const UIDRef text = Ref(HostPageItems::CreateTextFrame(page, OnPage(10, 260, 90, 280), 2, 6));
        HostPageItems::SetName(text, PMString("Story"));
        HostLabels::SetLabel(text, PMString("QuorvaneID"), PMString("t1"));
        // Four different insets, 1 to 4 mm in points, so that two sides swapped in the export
        // would show in the golden list.
        const PMReal insets[4] = {kMM, 2 * kMM, 3 * kMM, 4 * kMM};
        HostStories::SetTextInset(text, insets);
        HostStories::SetVerticalJustification(text, 1);
        HostStories::SetColumnBalance(text, kTrue);
        // The picture is twice as wide as it is high while its frame below is 50 mm square, so
        // image and frame cannot share one set of proportions. If the file can't be written, the
        // helper returns here without an image frame or an empty frame.
        ASSERT_TRUE(WritePNG(cache.File("photo.png"), 200, 100));
        const UIDRef image =
            Ref(HostImages::PlaceFileInNewFrame(page, IDFile(cache.File("photo.png")), OnPage(120, 10, 170, 60)));
        FittingOptions fitting;
        // Point 2 is written as "Top right" and the proportional fitting as "Fit Content
        // Proportionally", as the word tables further down show. A crop on one side alone makes
        // its place among the four crop values visible.
        fitting.referencePoint = 2;
        fitting.crop[0] = kMM;
        fitting.fittingType = kFitContentProportionally;
        HostAppearance::SetFittingOptions(UIDList(image), fitting);
        // The label belongs on the placed image, which is the frame's child, so that it can be
        // told from a label of the frame. The frame itself takes it when there is no valid child.
        HostLabels::SetPlainLabel(
            HostPageItems::GetNthChild(image, 0).IsValid() ? Ref(HostPageItems::GetNthChild(image, 0)) : image,
            PMString("picture"));
        // A graphic frame without a picture, which the export reports as the kind EmptyImageFrame
        // and not as Rectangle.
        HostPageItems::CreateRectangle(page, OnPage(120, 100, 150, 130), kContentGraphic);
    }
    // The group of the two items.
    UID GroupOf(UID first, UID second) const {
        // Both UIDs are looked up in the database of doc, so items of another document can't be
        // grouped with this helper. Callers check that the returned UID is valid before they rely
        // on the group.
        UIDList members(doc.GetDataBase());
        members.Append(first);
        members.Append(second);
        return HostPageItems::Group(members);
    }
    // The entry of the first item of the kind on the first page.
    WPPageItemEntry Find(const char* kind) {
        // Pages and their items are searched in export order and the first match is returned as a
        // copy, so the entry outlives the collected list. Each call collects the whole document
        // again and therefore sees edits made since the last one.
        for (const WPPageEntry& p : WPPagesPrinter::CollectPages(doc))
            for (const WPPageItemEntry& item : p.items)
                if (item.kind == PMString(kind)) return item;
        // Without a match the caller gets a default entry. A test that goes on to use the lists
        // should first check the kind, as GoldenList does, or compare against something an empty
        // entry can't satisfy.
        return WPPageItemEntry();
    }
};

// ---------------------------------------------------------------- golden lists

struct KindCase {
    // A single string in a struct, because CaseNameOf takes a pointer to a member to name the test
    // case. The same string also picks the item and names the golden file, so it must match the
    // exported kind exactly.
    const char* kind;
};

// Each kind here needs an item from BuildAllKinds; a kind added to this table without one fails at
// the kind check in the test.
const KindCase kKinds[] = {{"Rectangle"}, {"Ellipse"},   {"Polygon"},    {"Path"},
                           {"Line"},      {"TextFrame"}, {"ImageFrame"}, {"EmptyImageFrame"}};

class GoldenList : public PagesExportTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(GoldenList, IsTheKindsWholeListInOrder) {
    BuildAllKinds();
    const WPPageItemEntry item = Find(GetParam().kind);
    // Stops before the golden comparison when Find came back with its default entry, so a missing
    // item is reported as such and not as a difference in text.
    ASSERT_EQ(PMString(GetParam().kind), item.kind);
    std::string text = "attributes\n" + ListText(item.attributes, "  ");
    // The image list is a separate part of the entry. Its heading appears just for items that
    // carry one, so a frame that gains or loses its image list changes the golden text.
    if (item.hasImage) text += "image\n" + ListText(item.image, "  ");
    // Points are numbered from 0 in path order, so a golden file shows a reversed or shifted path
    // at once. Items without points add nothing here.
    for (size_t i = 0; i < item.points.size(); ++i)
        text += "point " + std::to_string(i) + "\n" + ListText(item.points[i], "  ");
    // The image's file lies in the test's own folder.
    for (size_t at = text.find(cache.Path()); at != std::string::npos; at = text.find(cache.Path()))
        text.replace(at, cache.Path().size(), "CACHE");
    // One golden file per kind, for example pages-Line.txt, so a change to one kind's list touches
    // one file.
    ExpectGolden(std::string("pages-") + GetParam().kind + ".txt", text);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoldenList, ::testing::ValuesIn(kKinds), CaseNameOf<&KindCase::kind>());

TEST_F(PagesExportTest, ItemsComeInStackingOrderWithGroupMembersAfterTheirGroup) {
    // The rectangle c is created first and so lies lowest. Grouping a and b afterwards leaves two
    // items on the page itself, c at place 0 and the group at place 1, which gives the expected
    // order c, group, a, b.
    const UID c = HostPageItems::CreateRectangle(page, OnPage(40, 0, 50, 10));
    const UID a = HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10));
    const UID b = HostPageItems::CreateEllipse(page, OnPage(20, 0, 30, 10));
    ASSERT_TRUE(GroupOf(a, b).IsValid());
    const K2Vector<WPPageEntry> pages = WPPagesPrinter::CollectPages(doc);
    // Asserted and not just expected, because the lines after it index the first page.
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ("1", Text(pages[0].page));
    std::vector<std::string> kinds;
    for (const WPPageItemEntry& e : pages[0].items) kinds.push_back(Text(e.kind));
    // c, then the group (of no kind, without a list), then its members.
    ASSERT_EQ(4u, kinds.size());
    // The extra parentheses around the vector are needed: the preprocessor would otherwise take
    // the commas inside the braces as separators of macro arguments. The empty word is the group's
    // kind.
    EXPECT_EQ((std::vector<std::string>{"Rectangle", "", "Rectangle", "Ellipse"}), kinds);
    // Two entries have the kind Rectangle, so the kinds alone can't tell c from a; the UID settles
    // that c is the one that comes first.
    EXPECT_EQ(c, pages[0].items[0].item.GetUID());
    EXPECT_TRUE(pages[0].items[1].attributes.empty());
}

// ---------------------------------------------------------------- documents of several sizes

struct SizeCase {
    const char* name;
    int pages;
};

const SizeCase kSizes[] = {{"OnePage", 1}, {"ThreePages", 3}, {"TwelvePages", 12}};

class DocumentSize : public PagesExportTest, public ::testing::WithParamInterface<SizeCase> {
protected:
    // Every kind of item on each page, one of them grouped with a second
    // rectangle, all labelled with their page and place.
    void BuildPages(int count) {
        const UIDRef spread = Ref(HostSpreads::GetNthSpread(doc, 0));
        // The document begins with one page, so count - 1 are added: none for one page and eleven
        // for twelve.
        if (count > 1) HostPages::CreatePages(spread, -1, count - 1);
        for (int p = 0; p < count; ++p) {
            // Reassigns the fixture's page, so OnPage and the create calls below work on page p.
            // After the loop it stays on the last page.
            page = Ref(HostPages::GetNthPage(doc, p));
            // Places in this array are part of the labels, so their order matters: the text frame
            // at place 4 is looked up by it later, and places 0 and 6 are the two that get
            // grouped. OnPage with equal corners, as in the path, is a way to convert a single
            // point.
            const UID items[] = {
                HostPageItems::CreateRectangle(page, OnPage(10, 10, 40, 30)),
                HostPageItems::CreateEllipse(page, OnPage(50, 10, 80, 30)),
                HostPageItems::CreatePolygon(page, OnPage(90, 10, 120, 30)),
                HostPageItems::CreatePath(page,
                                          {PMPathPoint::Line(OnPage(10, 40, 10, 40).LeftTop()),
                                           PMPathPoint::Line(OnPage(40, 60, 40, 60).LeftTop())},
                                          kFalse),
                HostPageItems::CreateTextFrame(page, OnPage(10, 70, 80, 100), 2, 6),
                HostPageItems::CreateRectangle(page, OnPage(90, 70, 120, 100), kContentGraphic),
                HostPageItems::CreateRectangle(page, OnPage(130, 10, 150, 30)),
            };
            // The label is the page index and the place, such as "2-4" for the text frame on the
            // third page. With the same geometry on every page, the label is what ties an entry to
            // its own page.
            for (size_t i = 0; i < sizeof items / sizeof items[0]; ++i)
                HostLabels::SetLabel(Ref(items[i]), PMString("QuorvaneID"),
                                     PMString((std::to_string(p) + "-" + std::to_string(i)).c_str()));
            // Two of the seven items move into a group, which leaves five loose items and the
            // group on the page. With the group's two members listed as well, that makes eight
            // entries.
            ASSERT_TRUE(GroupOf(items[0], items[6]).IsValid());
        }
    }
};

std::string EntryText(const WPPageItemEntry& e) {
    // Everything that is compared for an item goes into one string, with the kind and name as a
    // heading. Equal strings therefore mean equal attributes, image list and points, each in the
    // same order.
    std::string text = Text(e.kind) + " " + Text(e.name) + "\n" + ListText(e.attributes, "  ");
    if (e.hasImage) text += "image\n" + ListText(e.image, "  ");
    for (const WPAttributeList& point : e.points) text += "point\n" + ListText(point, "  ");
    return text;
}

// The item, then a group's members, each exported alone.
void AppendAlone(const UID& page, const UIDRef& item, std::vector<std::string>* out) {
    // The item goes in before its children, which is the order in which CollectPages lists a
    // group. The page UID is passed down unchanged, since members are placed relative to the same
    // page as their group.
    out->push_back(EntryText(WPPagesPrinter::CollectItem(page, item)));
    // Descending stops at anything that isn't a group. A placed image is a child of its frame but
    // is exported within the frame's entry, so it must not add an entry of its own.
    if (!HostPageItems::IsGroup(item)) return;
    for (int32 i = 0; i < HostPageItems::CountChildren(item); ++i)
        AppendAlone(page, UIDRef(item.GetDataBase(), HostPageItems::GetNthChild(item, i)), out);
}

TEST_P(DocumentSize, EveryPageListsItsItemsInStackingOrderAsEachAloneWould) {
    BuildPages(GetParam().pages);
    const K2Vector<WPPageEntry> pages = WPPagesPrinter::CollectPages(doc);
    // The loop indexes pages by p, so a wrong page count must end the test here.
    ASSERT_EQ(static_cast<size_t>(GetParam().pages), pages.size());
    for (int p = 0; p < GetParam().pages; ++p) {
        // The page is fetched from the host anew for each index and not taken from the fixture's
        // page, which BuildPages left on the last page.
        const UIDRef at = Ref(HostPages::GetNthPage(doc, p));
        EXPECT_EQ(Text(HostPages::GetPageNumberString(at)), Text(pages[p].page));
        std::vector<std::string> alone, together;
        const UIDList items = HostPages::GetItemsOnPage(at);
        // Builds the expected side from single-item exports. Comparing it with the collected
        // entries checks that exporting a whole document gives each item the same lists as
        // exporting it alone, whatever was collected before it.
        for (int32 k = 0; k < items.Length(); ++k) AppendAlone(at.GetUID(), items.GetRef(k), &alone);
        for (const WPPageItemEntry& e : pages[p].items) together.push_back(EntryText(e));
        // six items and a group of two on each page
        EXPECT_EQ(8u, together.size()) << "page " << p;
        EXPECT_EQ(alone, together) << "page " << p;
        // the page's own items, not its neighbours'
        for (const WPPageItemEntry& e : pages[p].items) {
            if (e.kind == PMString("TextFrame")) {
                // On page index 2 the text frame must read "2-4". The comparison above could still
                // pass if both ways of exporting picked items of the wrong page; the label rules
                // that out.
                EXPECT_EQ(std::to_string(p) + "-4", Value(e.attributes, "QuorvaneID")) << "page " << p;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DocumentSize, ::testing::ValuesIn(kSizes), CaseNameOf<&SizeCase::name>());

// ---------------------------------------------------------------- kinds and list shapes

TEST_F(PagesExportTest, ListsHaveTheirFixedEntriesBeforeTheCommonOnes) {
    BuildAllKinds();
    // Sixteen fixed names from Z-Index to StrokeTint, then five for the text wrap and six for the
    // caps, 27 in all. An animation or a hyperlink would add entries after these, but no item in
    // this document has either.
    const std::vector<std::string> common = {
        "Z-Index", "Background",   "Rotation",   "StrokeType",   "StrokeThickness", "Stroke",
        "Opacity", "Transparency", "CornerType", "CornerRadius", "ScriptLabel",     "LayerName",
        "Skew",    "ObjectStyle",  "FillTint",   "StrokeTint",   "WMode",           "WInvert",
        "WOffset", "WIgnore",      "WSide",      "LCap",         "JType",           "MLim",
        "SAlign",  "LEnd",         "LStart"};
    // Takes the kind's own names by value, so the common ones can be appended to the copy without
    // changing the shared list. The result encodes the rule under test: own entries first, common
    // ones after.
    auto with = [&](std::vector<std::string> own) {
        own.insert(own.end(), common.begin(), common.end());
        return own;
    };
    EXPECT_EQ(with({"HorizontalScale", "VerticalScale", "X", "Y", "Width", "Height", "margin-left", "margin-top",
                    "margin-right", "margin-bottom", "NrOfColumns", "ColumnGutter", "BalCols", "VerticalAlignment",
                    "ParagraphStyle", "QuorvaneID"}),
              Names(Find("TextFrame").attributes));
    EXPECT_EQ(with({"HorizontalScale", "VerticalScale", "X", "Y", "Width", "Height"}),
              Names(Find("Rectangle").attributes));
    EXPECT_EQ(Names(Find("Rectangle").attributes), Names(Find("Ellipse").attributes));
    // A line has no scale entries but has Closed, unlike the rectangle and the ellipse.
    EXPECT_EQ(with({"X", "Y", "Width", "Height", "Closed"}), Names(Find("Line").attributes));
    EXPECT_EQ(with({"HorizontalScale", "VerticalScale", "X", "Y", "Width", "Height", "MediaLibraryReferenceID",
                    "ReferencePoint", "CropAmount", "Scaling"}),
              Names(Find("ImageFrame").attributes));
    // The image's list stands apart from the common one: it has its own order, has WCont after the
    // wrap entries and leaves out strokes, corners and caps. It is therefore spelled out in full
    // without the helper.
    EXPECT_EQ(
        (std::vector<std::string>{"X", "Y", "Width", "Height", "ScriptLabel", "ObjectStyle", "LowResSrc", "HighResSrc",
                                  "Rotation", "Skew", "HorizontalScale", "VerticalScale", "MediaLibraryReferenceID",
                                  "WMode", "WInvert", "WOffset", "WIgnore", "WSide", "WCont"}),
        Names(Find("ImageFrame").image));
    // With no picture the image list shrinks to the two source entries, but it is still there.
    EXPECT_EQ((std::vector<std::string>{"LowResSrc", "HighResSrc"}), Names(Find("EmptyImageFrame").image));
}

TEST_F(PagesExportTest, AnItemThatGivesNothingTakesEveryDefault) {
    // A valid-looking UID that no item of this small document is expected to have. The loop sets
    // it beside a null reference, the document and the page itself, so both missing objects and
    // real objects that aren't page items must lead to the same defaults.
    const UIDRef none = Ref(UID(987654));
    for (const UIDRef& item : {none, UIDRef(), doc, page}) {
        EXPECT_EQ("", Text(WPPagesPrinter::GetFrameType(item)));
        EXPECT_EQ(0, WPPagesPrinter::GetRotation(item));
        EXPECT_EQ(0, WPPagesPrinter::GetItemsSkew(item));
        EXPECT_EQ(PMPoint(100, 100), WPPagesPrinter::GetItemsScale(item));
        // The default of -1 lies outside the range of real opacities, so it can't be mistaken for
        // an item set to 0. The scale by contrast defaults to 100, which means unscaled.
        EXPECT_EQ(-1, WPPagesPrinter::GetOpacity(item));
        EXPECT_EQ(0, WPPagesPrinter::GetItemsZIndex(item));
        EXPECT_EQ(1, WPPagesPrinter::GetNrOfColumns(item));
        EXPECT_EQ(12, WPPagesPrinter::GetColumnGutter(item));
        EXPECT_FALSE(WPPagesPrinter::GetColumnBalance(item));
        EXPECT_EQ("0|0|0|0", Text(WPPagesPrinter::GetCornerRadius(item)));
        EXPECT_EQ("", Text(WPPagesPrinter::GetCornerTypes(item)));
        EXPECT_EQ("", Text(WPPagesPrinter::GetItemsFillTint(item)));
        EXPECT_EQ("", Text(WPPagesPrinter::GetItemsBGColor(item)));
        EXPECT_EQ("", Text(WPPagesPrinter::GetReferencePoint(item)));
        EXPECT_EQ("", Text(WPPagesPrinter::GetCropAmount(item)));
        EXPECT_EQ("", Text(WPPagesPrinter::GetImageItemLink(item)));
        EXPECT_EQ(PMPoint(0, 0), WPPagesPrinter::GetItemsCenter(page.GetUID(), item));
        // The lists by kind come back empty for such an item, in contrast to the common list
        // below, which keeps its sixteen fixed entries and drops the wrap, cap, animation and
        // hyperlink parts.
        EXPECT_TRUE(WPPagesPrinter::attList_TextFrame(page.GetUID(), item).empty());
        EXPECT_TRUE(WPPagesPrinter::attList_Rectangle(page.GetUID(), item).empty());
        EXPECT_TRUE(WPPagesPrinter::attList_Line(page.GetUID(), item).empty());
        EXPECT_TRUE(WPPagesPrinter::attList_ImageFrame(page.GetUID(), item).empty());
        EXPECT_TRUE(WPPagesPrinter::attList_Image(page.GetUID(), item).empty());
        EXPECT_TRUE(WPPagesPrinter::GetStrokeCapAtts(item).empty());
        EXPECT_TRUE(WPPagesPrinter::GetTextWrapAtts(item).empty());
        EXPECT_TRUE(WPPagesPrinter::GetPointsDataAtts(item, 0, PMRect()).empty());
        // The common list always has its sixteen fixed entries.
        EXPECT_EQ(16u, WPPagesPrinter::attList_CommonAttributes(page.GetUID(), item).size());
    }
    EXPECT_EQ(0u, WPPagesPrinter::CollectPages(none).size());
}

TEST_F(PagesExportTest, AnItemOnNoPageHasNoLineListButItsRectangleList) {
    const UIDRef line = Ref(HostPageItems::CreatePath(
        page, {PMPathPoint::Line(PMPoint(10, 10)), PMPathPoint::Line(PMPoint(90, 10))}, kFalse));
    // The control case: with the real page the same line does give a list, so the empty results in
    // the loop come from the page argument and not from the item.
    EXPECT_FALSE(WPPagesPrinter::attList_Line(page.GetUID(), line).empty());
    // Three ways not to be a page: an existing object of another type, a UID expected to be
    // unused, and the invalid UID.
    for (const UID notAPage : {line.GetUID(), UID(987654), kInvalidUID}) {
        EXPECT_TRUE(WPPagesPrinter::attList_Line(notAPage, line).empty());
        // The rectangle list is still written without a page, but its position falls back to 0. A
        // caller can't take a filled list as proof that the page was valid.
        const WPAttributeList rectangle = WPPagesPrinter::attList_Rectangle(notAPage, line);
        EXPECT_EQ("0", Value(rectangle, "X"));
        EXPECT_EQ("0", Value(rectangle, "Y"));
    }
}

TEST_F(PagesExportTest, ARectangleAndAnEllipseOfOneGeometryGiveTheSameList) {
    const UIDRef rectangle = Ref(HostPageItems::CreateRectangle(page, OnPage(10, 10, 40, 30)));
    const UIDRef ellipse = Ref(HostPageItems::CreateEllipse(page, OnPage(10, 10, 40, 30)));
    WPAttributeList a = WPPagesPrinter::attList_Rectangle(page.GetUID(), rectangle);
    WPAttributeList b = WPPagesPrinter::attList_Elipse(page.GetUID(), ellipse);
    // Only their places in the stacking order differ.
    ASSERT_EQ(a.size(), b.size());
    // The rectangle was created first on an otherwise empty page, so it takes place 0 and the
    // ellipse place 1. This one difference is skipped in the loop below.
    EXPECT_EQ("0", Value(a, "Z-Index"));
    EXPECT_EQ("1", Value(b, "Z-Index"));
    // Values are matched by position and the name is added to the failure message. That the two
    // kinds have the same names in the same order is checked in the test of the list shapes.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != WideString("Z-Index")) {
            EXPECT_EQ(Text(a[i].value), Text(b[i].value)) << Text(a[i].name);
        }
    }
}

TEST_F(PagesExportTest, TheParagraphStyleIsThatOfTheFirstParagraphUnlessItIsEmpty) {
    const UIDRef frame = Ref(HostPageItems::CreateTextFrame(page, OnPage(0, 0, 80, 40)));
    const UIDRef story = Ref(HostStories::GetStory(frame));
    const UID heading = HostTextStyles::CreateStyle(doc, kParagraphStyleKind, PMString("Heading & \"Intro\""));
    const UID body = HostTextStyles::CreateStyle(doc, kParagraphStyleKind, PMString("Body"));
    // Read before any text is inserted, which covers the empty story.
    EXPECT_EQ("", Text(WPPagesPrinter::GetParagraphStyle(frame, 0)));
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("Title\rText")));
    // The return ends the first paragraph, so the first six characters are "Title" with its return
    // and the remaining four are "Text". The two ranges thus give each paragraph its own style.
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 0, 6, heading));
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 6, 4, body));
    // Written raw: the list's values are not escaped.
    EXPECT_EQ("Heading & \"Intro\"", Value(WPPagesPrinter::attList_TextFrame(page.GetUID(), frame), "ParagraphStyle"));
    // Removing five characters leaves the return, so the first paragraph still exists but holds no
    // text. The result must then be empty, and not the style of the second paragraph.
    ASSERT_EQ(kSuccess, HostText::DeleteText(story, 0, 5));
    EXPECT_EQ("", Text(WPPagesPrinter::GetParagraphStyle(frame, 0)));
}

TEST_F(PagesExportTest, AFrameWithoutColumnsOrTextTakesTheColumnDefaults) {
    const UIDRef rect = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10)));
    EXPECT_EQ(1, WPPagesPrinter::GetNrOfColumns(rect));
    EXPECT_EQ(12, WPPagesPrinter::GetColumnGutter(rect));
    EXPECT_EQ("", Text(WPPagesPrinter::GetVerticalJustification(rect)));
    EXPECT_EQ("", Text(WPPagesPrinter::GetParagraphStyle(rect, 0)));
}

TEST_F(PagesExportTest, ALineWithoutHeightIsWrittenOnePointTwoHigh) {
    Build(
        "<Document><Pages><Page><Line Z-Index='0'><LinePoint PointType='kL' LeftDirPointX='0' LeftDirPointY='0'/>"
        "<LinePoint PointType='kL' LeftDirPointX='100' LeftDirPointY='0'/></Line></Page></Pages></Document>",
        doc);
    const WPPageItemEntry line = Find("Line");
    // The line runs from 0 to 100 mm at one height, so its real height is zero. The export writes
    // 1.2 points in its place, which is 1.2 * 25.4 / 72 or about 0.423 mm.
    EXPECT_NEAR(100, std::stod(Value(line.attributes, "Width")), 1e-9);
    EXPECT_NEAR(1.2 / kMM, std::stod(Value(line.attributes, "Height")), 1e-9);
    EXPECT_EQ("False", Value(line.attributes, "Closed"));
    // A straight point at the page's top-left corner.
    ASSERT_EQ(2u, line.points.size());
    // A straight point has three entries, its type and one coordinate pair under the
    // left-direction names. No anchor or right-direction entries are expected, which the exact
    // text comparison checks.
    EXPECT_EQ("PointType=kL\nLeftDirPointX=0\nLeftDirPointY=0\n", ListText(line.points[0]));
}

TEST_F(PagesExportTest, ASmoothPointWithItsHandlesOnTheAnchorRepeatsItsPlace) {
    const PMRect p = HostPages::GetPageBoundsInPasteboard(page);
    // One position used for the anchor and both handles, 10 mm across and 20 mm down from the
    // page's corner. Every X of the smooth point must then read 10 and every Y 20.
    const PMPoint at(p.Left() + 10 * kMM, p.Top() + 20 * kMM);
    const PMPathPointList points = {PMPathPoint::Curve(kCS, at, at, at), PMPathPoint::Line(PMPoint(p.Left(), p.Top()))};
    const UIDRef path = Ref(HostPageItems::CreatePath(page, points, kFalse));
    const WPAttributeList list = WPPagesPrinter::GetPointsDataAtts(path, 0, p);
    // The type and three coordinate pairs make seven entries. The pairs are written in full even
    // though they coincide, so a reader of the list can rely on the point type alone to know how
    // many follow.
    ASSERT_EQ(7u, list.size());
    EXPECT_EQ("kCS", Value(list, "PointType"));
    for (const char* name : {"LeftDirPointX", "AnchorPointX", "RightDirPointX"})
        EXPECT_NEAR(10, std::stod(Value(list, name)), 1e-9);
    for (const char* name : {"LeftDirPointY", "AnchorPointY", "RightDirPointY"})
        EXPECT_NEAR(20, std::stod(Value(list, name)), 1e-9);
    // The path has points 0 and 1, so 2 is the first index past the end. It and a negative index
    // give an empty list.
    EXPECT_TRUE(WPPagesPrinter::GetPointsDataAtts(path, 2, p).empty());
    EXPECT_TRUE(WPPagesPrinter::GetPointsDataAtts(path, -1, p).empty());
}

TEST_F(PagesExportTest, AnImageFrameBoundOnTheServerWritesNoSourcePaths) {
    ASSERT_TRUE(WritePNG(cache.File("photo.png"), 200, 100));
    const UIDRef frame =
        Ref(HostImages::PlaceFileInNewFrame(page, IDFile(cache.File("photo.png")), OnPage(0, 0, 100, 100)));
    // The link is asked of the placed image, the frame's child, while the lists below are asked of
    // the frame. Both must lead to the same file.
    const std::string link = Text(WPPagesPrinter::GetImageItemLink(Ref(HostPageItems::GetNthChild(frame, 0))));
    EXPECT_EQ(cache.File("photo.png"), link);
    EXPECT_EQ(link, Value(WPPagesPrinter::attList_Image(page.GetUID(), frame), "LowResSrc"));
    EXPECT_EQ(link, Value(WPPagesPrinter::attList_Image(page.GetUID(), frame), "HighResSrc"));
    // Either label by itself is enough to blank both source paths. The entries stay in the list
    // with an empty value, since a dropped entry would read as "<absent>".
    for (const char* key : {"QuorvaneMediaID", "QuorvaneFieldname"}) {
        HostLabels::SetLabel(frame, PMString(key), PMString("42"));
        const WPAttributeList image = WPPagesPrinter::attList_Image(page.GetUID(), frame);
        EXPECT_EQ("", Value(image, "LowResSrc")) << key;
        EXPECT_EQ("", Value(image, "HighResSrc")) << key;
        // Taken off again so that the second key is tested alone and not together with the first.
        HostLabels::RemoveLabel(frame, PMString(key));
    }
    HostLabels::SetLabel(frame, PMString("QuorvaneMediaID"), PMString("m-7"));
    EXPECT_EQ("m-7", Value(WPPagesPrinter::attList_ImageFrame(page.GetUID(), frame), "MediaLibraryReferenceID"));
    // The image list takes the same label of the frame.
    EXPECT_EQ("m-7", Value(WPPagesPrinter::attList_Image(page.GetUID(), frame), "MediaLibraryReferenceID"));
    // Uncropped: four zeros each followed by "|".
    EXPECT_EQ("0|0|0|0|", Value(WPPagesPrinter::attList_ImageFrame(page.GetUID(), frame), "CropAmount"));
}

TEST_F(PagesExportTest, AnImageMovedAndScaledInItsFrameWritesItsOffsetAndScaledSize) {
    ASSERT_TRUE(WritePNG(cache.File("photo.png"), 200, 100));
    const UIDRef frame =
        Ref(HostImages::PlaceFileInNewFrame(page, IDFile(cache.File("photo.png")), OnPage(0, 0, 200, 200)));
    const UIDRef image = Ref(HostPageItems::GetNthChild(frame, 0));
    const PMPoint centre = HostGeometry::GetCenter(image);
    const PMPoint frameCentre = HostGeometry::GetCenter(frame);
    // Moves the image so that its centre lies 10 mm to the right of the frame's and at the same
    // height, wherever placing had put it.
    ASSERT_EQ(kSuccess, HostGeometry::Move(UIDList(image), frameCentre.X() - centre.X() + 10 * kMM,
                                           frameCentre.Y() - centre.Y()));
    // Scaled about its own centre, so the offset set by the move stays at 10 mm. Scaling about
    // another point would shift the centre and spoil the expected X.
    ASSERT_EQ(kSuccess, HostGeometry::Scale(UIDList(image), HostGeometry::GetCenter(image), 0.5, 1));
    const WPAttributeList list = WPPagesPrinter::attList_Image(page.GetUID(), frame);
    // X and Y are the distance between the two centres. The image's left edge is about 92 mm from
    // the frame's left edge here, so a corner-based offset would fail.
    EXPECT_NEAR(10, std::stod(Value(list, "X")), 1e-9);
    EXPECT_NEAR(0, std::stod(Value(list, "Y")), 1e-9);
    // The 200 pixel picture is 200 points wide when placed, and half of that is 100 points, about
    // 35.28 mm. The written width already contains the scale, which is why the two scale entries
    // below are empty.
    EXPECT_NEAR(100 / kMM, std::stod(Value(list, "Width")), 1e-9);
    EXPECT_EQ("", Value(list, "HorizontalScale"));
    EXPECT_EQ("", Value(list, "VerticalScale"));
}

// ---------------------------------------------------------------- value words

struct NumberWordCase {
    // Names the test case. It is kept apart from the word because a word may be empty or contain
    // spaces, neither of which GoogleTest accepts in a test name, and because several cases share
    // a word.
    const char* label;
    int32 value;
    const char* word;
};

// A sample from both ends and the middle of the table. 16 and 17 still have words of their own;
// the neighbours on the outside, 18 and -1, must give an empty string.
const NumberWordCase kBlendModeCases[] = {
    {"Normal", 0, "Normal"},
    {"Multiply", 1, "Multiply"},
    {"SoftLight", 4, "Soft Light"},
    {"ColorBurn", 7, "Color Burn"},
    {"Luminosity", 15, "Luminosity"},
    {"NonZeroOverprint", 16, "Non Zero Overprint"},
    {"NumBlendingModes", 17, "Num Blending Modes"},
    {"Eighteen", 18, ""},
    {"Negative", -1, ""},
};

class BlendModeWord : public PagesExportTest, public ::testing::WithParamInterface<NumberWordCase> {};

TEST_P(BlendModeWord, NamesTheHostsBlendMode) {
    const UIDRef item = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10)));
    // The host has to accept the numbers outside the table too; otherwise the test would read back
    // the old mode and the cases for 18 and -1 would prove nothing.
    ASSERT_EQ(kSuccess, HostAppearance::SetBlendMode(UIDList(item), GetParam().value));
    EXPECT_EQ(GetParam().word, Text(WPPagesPrinter::GetTransparency(item)));
}

INSTANTIATE_TEST_SUITE_P(BlendModes, BlendModeWord, ::testing::ValuesIn(kBlendModeCases),
                         CaseNameOf<&NumberWordCase::label>());

// The numbers with words aren't contiguous: 0 to 3, then 15 and 16. The case for 4 falls into the
// gap and must give an empty string.
const NumberWordCase kJustificationCases[] = {
    {"Top", 0, "Top"},          {"Middle", 1, "Middle"},        {"Bottom", 2, "Bottom"}, {"Justify", 3, "Justify"},
    {"Invalid", 15, "Invalid"}, {"NumValues", 16, "NumValues"}, {"Four", 4, ""},
};

class JustificationWord : public PagesExportTest, public ::testing::WithParamInterface<NumberWordCase> {};

TEST_P(JustificationWord, NamesTheFramesVerticalJustification) {
    const UIDRef frame = Ref(HostPageItems::CreateTextFrame(page, OnPage(0, 0, 50, 50)));
    ASSERT_EQ(kSuccess, HostStories::SetVerticalJustification(frame, GetParam().value));
    EXPECT_EQ(GetParam().word, Text(WPPagesPrinter::GetVerticalJustification(frame)));
}

INSTANTIATE_TEST_SUITE_P(Justifications, JustificationWord, ::testing::ValuesIn(kJustificationCases),
                         CaseNameOf<&NumberWordCase::label>());

// The nine points count row by row from the top left, so 5 is the second row's third point, "Right
// center". Any number outside 0 to 8 falls back to "Center", not to an empty string as the blend
// modes do.
const NumberWordCase kReferencePointCases[] = {
    {"TopLeft", 0, "Top left"},
    {"TopCenter", 1, "Top center"},
    {"TopRight", 2, "Top right"},
    {"LeftCenter", 3, "Left center"},
    {"Center", 4, "Center"},
    {"RightCenter", 5, "Right center"},
    {"BottomLeft", 6, "Bottom left"},
    {"BottomCenter", 7, "Bottom center"},
    {"BottomRight", 8, "Bottom right"},
    {"Nine", 9, "Center"},
    {"Negative", -1, "Center"},
};

class ReferencePointWord : public PagesExportTest, public ::testing::WithParamInterface<NumberWordCase> {};

TEST_P(ReferencePointWord, NamesTheFramesReferencePoint) {
    const UIDRef frame = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10), kContentGraphic));
    FittingOptions options;
    options.referencePoint = GetParam().value;
    ASSERT_EQ(kSuccess, HostAppearance::SetFittingOptions(UIDList(frame), options));
    EXPECT_EQ(GetParam().word, Text(WPPagesPrinter::GetReferencePoint(frame)));
}

INSTANTIATE_TEST_SUITE_P(ReferencePoints, ReferencePointWord, ::testing::ValuesIn(kReferencePointCases),
                         CaseNameOf<&NumberWordCase::label>());

// Three fittings have a word. Fitting the frame to its content and centring the content are valid
// host settings, yet they are written as "None", just like an unknown number.
const NumberWordCase kScalingCases[] = {
    {"None", 0, "None"},
    {"FitContentToFrame", kFitContentToFrame, "Fit Content to Frame"},
    {"FitContentProportionally", kFitContentProportionally, "Fit Content Proportionally"},
    {"FillFrameProportionally", kFillFrameProportionally, "Fill Frame Proportionally"},
    {"FitFrameToContent", kFitFrameToContent, "None"},
    {"CenterContent", kCenterContent, "None"},
    {"Negative", -1, "None"},
};

class ScalingWord : public PagesExportTest, public ::testing::WithParamInterface<NumberWordCase> {};

TEST_P(ScalingWord, NamesTheFramesFitting) {
    const UIDRef frame = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10), kContentGraphic));
    FittingOptions options;
    options.fittingType = GetParam().value;
    ASSERT_EQ(kSuccess, HostAppearance::SetFittingOptions(UIDList(frame), options));
    EXPECT_EQ(GetParam().word, Text(WPPagesPrinter::GetPersistentFitting(frame)));
}

INSTANTIATE_TEST_SUITE_P(Scalings, ScalingWord, ::testing::ValuesIn(kScalingCases),
                         CaseNameOf<&NumberWordCase::label>());

struct ClassWordCase {
    const char* label;
    ClassID cls;
    const char* word;
};

// The last two rows cover the fallback: no class at all and a class that is no known arrowhead
// both become "None".
const ClassWordCase kArrowheadCases[] = {
    {"Simple", kSimpleArrowHeadBoss, "Simple"},
    {"SimpleWide", kSimpleWideArrowHeadBoss, "SimpleWide"},
    {"Triangle", kTriangleArrowHeadBoss, "Triangle"},
    {"TriangleWide", kTriangleWideArrowHeadBoss, "TriangleWide"},
    {"Barbed", kBarbedArrowHeadBoss, "Barbed"},
    {"Curved", kCurvedArrowHeadBoss, "Curved"},
    {"Circle", kCircleArrowHeadBoss, "Circle"},
    {"CircleSolid", kCircleSolidArrowHeadBoss, "CircleSolid"},
    {"Square", kSquareArrowHeadBoss, "Square"},
    {"SquareSolid", kSquareSolidArrowHeadBoss, "SquareSolid"},
    {"Bar", kBarArrowHeadBoss, "Bar"},
    {"None", kInvalidClass, "None"},
    {"OtherClass", ClassID(0x5A15), "None"},
};

class ArrowheadWord : public PagesExportTest, public ::testing::WithParamInterface<ClassWordCase> {};

TEST_P(ArrowheadWord, NamesBothLineEnds) {
    const UIDRef item = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10)));
    HostAppearance::SetEndArrowhead(UIDList(item), GetParam().cls);
    // The start is fixed at Bar while the end varies, so swapped ends are noticed in every case
    // but that of Bar itself.
    HostAppearance::SetStartArrowhead(UIDList(item), kBarArrowHeadBoss);
    const WPAttributeList caps = WPPagesPrinter::GetStrokeCapAtts(item);
    EXPECT_EQ(GetParam().word, Value(caps, "LEnd"));
    EXPECT_EQ("Bar", Value(caps, "LStart"));
}

INSTANTIATE_TEST_SUITE_P(Arrowheads, ArrowheadWord, ::testing::ValuesIn(kArrowheadCases),
                         CaseNameOf<&ClassWordCase::label>());

// The last row uses an arrowhead class, a real class of the wrong family, which must be treated as
// no corner effect.
const ClassWordCase kCornerCases[] = {
    {"Rounded", kRoundedCornerBoss, "Rounded"}, {"InverseRounded", kInverseRoundedCornerBoss, "Inverse Rounded"},
    {"Inset", kInsetCornerBoss, "Inset"},       {"Bevel", kBevelCornerBoss, "Bevel"},
    {"Fancy", kFancyCornerBoss, "Fancy"},       {"None", kInvalidClass, "None"},
    {"OtherClass", kBarArrowHeadBoss, "None"},
};

class CornerWord : public PagesExportTest, public ::testing::WithParamInterface<ClassWordCase> {};

TEST_P(CornerWord, NamesTheCornerEffect) {
    // The conversion takes the class alone, so no item is needed; the corners of an actual item
    // are tested below.
    EXPECT_EQ(GetParam().word, Text(WPPagesPrinter::GetCornerType(GetParam().cls)));
}

INSTANTIATE_TEST_SUITE_P(Corners, CornerWord, ::testing::ValuesIn(kCornerCases), CaseNameOf<&ClassWordCase::label>());

TEST_F(PagesExportTest, CornersAreWrittenInTheOrderOfTheirNumbers) {
    const UIDRef item = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 50, 50)));
    // One corner differs from the other three, which makes the written order visible. The words
    // and radii are joined by "|" without one at the end, and a corner without an effect still
    // writes its radius of 5.
    ASSERT_EQ(kSuccess, HostAppearance::SetCorners(UIDList(item), {{kBevelCornerBoss, 5 * kMM},
                                                                   {kInvalidClass, 5 * kMM},
                                                                   {kInvalidClass, 5 * kMM},
                                                                   {kInvalidClass, 5 * kMM}}));
    EXPECT_EQ("Bevel|None|None|None", Text(WPPagesPrinter::GetCornerTypes(item)));
    EXPECT_EQ("5|5|5|5", Text(WPPagesPrinter::GetCornerRadius(item)));
    const UIDRef plain = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 50, 50)));
    EXPECT_EQ("None|None|None|None", Text(WPPagesPrinter::GetCornerTypes(plain)));
}

// ---------------------------------------------------------------- number forms

struct SkewCase {
    const char* label;
    double degrees;
    double written;
};

// The written angle is 360 less the skew, folded back below 360. 30 gives 330, -30 gives 390 and
// so 30, and 0 gives 360 and so 0.
const SkewCase kSkewCases[] = {{"Zero", 0, 0}, {"Thirty", 30, 330}, {"MinusThirty", -30, 30}, {"FortyFive", 45, 315}};

class SkewForm : public PagesExportTest, public ::testing::WithParamInterface<SkewCase> {};

TEST_P(SkewForm, IsThreeHundredSixtyLessTheAngleFolded) {
    const UIDRef item = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10)));
    // The zero case leaves the item untouched, so it covers one that has not been skewed at all.
    if (GetParam().degrees != 0) {
        ASSERT_EQ(kSuccess, HostGeometry::Skew(UIDList(item), HostGeometry::GetCenter(item), GetParam().degrees));
    }
    EXPECT_NEAR(GetParam().written, WPPagesPrinter::GetItemsSkew(item), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Skews, SkewForm, ::testing::ValuesIn(kSkewCases), CaseNameOf<&SkewCase::label>());

struct TintCase {
    const char* label;
    double tint;
    const char* written;
};

// -1 stands for no tint and is written as it is, not left empty. An item that doesn't exist gives
// the empty string instead, so the two cases stay distinct.
const TintCase kTintCases[] = {
    {"NoTint", -1, "-1"}, {"Fifty", 50, "50"}, {"Fraction", 33.3, "33.3"}, {"Full", 100, "100"}};

class TintForm : public PagesExportTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(TintForm, IsTheHostsNumberText) {
    const UIDRef item = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10)));
    ASSERT_EQ(kSuccess, HostAppearance::SetFillTint(UIDList(item), GetParam().tint));
    ASSERT_EQ(kSuccess, HostAppearance::SetStrokeTint(UIDList(item), GetParam().tint));
    EXPECT_EQ(GetParam().written, Text(WPPagesPrinter::GetItemsFillTint(item)));
    EXPECT_EQ(GetParam().written, Text(WPPagesPrinter::GetItemsStrokeTint(item)));
}

INSTANTIATE_TEST_SUITE_P(Tints, TintForm, ::testing::ValuesIn(kTintCases), CaseNameOf<&TintCase::label>());

struct ColourCase {
    const char* label;
    const char* name;
    int32 space;
    std::vector<PMReal> components;
    const char* written;
};

// A name takes precedence over the components, as the first and third rows show with the same
// numbers. Without a name, RGB from 0 to 1 becomes hexadecimal, so 1, 0, 0 gives #FF0000, and CMYK
// becomes percentages, so 0.1 gives c=10. Without a colour space nothing is written.
const ColourCase kColourCases[] = {
    {"NamedCMYKSwatch", "Brand", kPMCsCMYK, {0.1, 0.2, 0.3, 0.4}, "Brand"},
    {"UnnamedRGBRed", "", kPMCsRGB, {1, 0, 0}, "#FF0000"},
    {"UnnamedCMYK", "", kPMCsCMYK, {0.1, 0.2, 0.3, 0.4}, "c=10;m=20;y=30;k=40;"},
    {"UnnamedNoSpace", "", kPMCsNone, {}, ""},
};

class ColourForm : public PagesExportTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourForm, IsTheSwatchNameOrTheColourValue) {
    const UIDRef item = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10)));
    const UIDRef colour =
        Ref(HostSwatches::CreateColor(doc, PMString(GetParam().name), GetParam().space, GetParam().components));
    ASSERT_TRUE(colour.GetUID().IsValid());
    // The same colour goes on the fill and the stroke, because both are read by separate functions
    // that must write it alike.
    ASSERT_EQ(kSuccess, HostAppearance::SetFillColor(UIDList(item), colour));
    ASSERT_EQ(kSuccess, HostAppearance::SetStrokeColor(UIDList(item), colour));
    EXPECT_EQ(GetParam().written, Text(WPPagesPrinter::GetItemsBGColor(item)));
    EXPECT_EQ(GetParam().written, Text(WPPagesPrinter::GetStrokeColor(item)));
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourForm, ::testing::ValuesIn(kColourCases), CaseNameOf<&ColourCase::label>());

TEST_F(PagesExportTest, WrapOffsetsAreMillimetresWithTheFlagAndTrailingSeparators) {
    const UIDRef item = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10)));
    TextWrapData wrap;
    wrap.mode = 0;
    // 72 points are one inch, which is 25.4 mm. The other three offsets stay 0, and a fifth
    // number, the flag, follows them, so the value has five fields that each end in a semicolon.
    wrap.offsets[0] = 72;
    wrap.side = 5;
    wrap.contourType = 6;
    ASSERT_EQ(kSuccess, HostAppearance::SetTextWrap(UIDList(item), wrap));
    EXPECT_EQ("WMode=0\nWInvert=0\nWOffset=25.4;0;0;0;0;\nWIgnore=0\nWSide=5\n",
              ListText(WPPagesPrinter::GetTextWrapAtts(item)));
    // Contour type 6 has no written form, so the entry is there with an empty value, while 3
    // further down is written as its number.
    EXPECT_EQ("WCont=\n", ListText(WPPagesPrinter::GetTextWrapContourAtts(item)));
    wrap.contourType = 3;
    ASSERT_EQ(kSuccess, HostAppearance::SetTextWrap(UIDList(item), wrap));
    EXPECT_EQ("WCont=3\n", ListText(WPPagesPrinter::GetTextWrapContourAtts(item)));
}

TEST_F(PagesExportTest, ZIndexIsLocalToTheParent) {
    const UID a = HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10));
    const UID b = HostPageItems::CreateRectangle(page, OnPage(20, 0, 30, 10));
    const UID c = HostPageItems::CreateRectangle(page, OnPage(40, 0, 50, 10));
    // Before the grouping b and c are at places 1 and 2 on the page. In the group they count from
    // 0 again, so b shares the number 0 with a: a Z-Index is unique among siblings and not across
    // the page.
    ASSERT_TRUE(GroupOf(b, c).IsValid());
    EXPECT_EQ(0, WPPagesPrinter::GetItemsZIndex(Ref(a)));
    EXPECT_EQ(0, WPPagesPrinter::GetItemsZIndex(Ref(b)));
    EXPECT_EQ(1, WPPagesPrinter::GetItemsZIndex(Ref(c)));
}

// ---------------------------------------------------------------- animation forms

TEST(AnimationForms, KeyFramesAreAtPrecisionTwoWithoutATrailingSeparator) {
    // Whole numbers come out without decimals and 33.3333 is cut to 33.33. An empty list of key
    // frames gives an empty string.
    EXPECT_EQ("100|50|0", Text(WPPagesPrinter::GetKeyFrameValues({100, 50, 0})));
    EXPECT_EQ("33.33", Text(WPPagesPrinter::GetKeyFrameValues({33.3333})));
    EXPECT_EQ("", Text(WPPagesPrinter::GetKeyFrameValues({})));
}

TEST(AnimationForms, EventsNameEachTriggerInOrder) {
    // Every trigger adds its word and a separator, the last one included, and numbers without a
    // word of their own add "None" and aren't skipped. The result therefore has as many words as
    // there were triggers.
    EXPECT_EQ("OnClick|None|", Text(WPPagesPrinter::CheckDynamicEvents({5, 1})));
    EXPECT_EQ("OnSelfClick|OnRolloff|None|", Text(WPPagesPrinter::CheckDynamicEvents({3, 8, 9})));
    EXPECT_EQ("", Text(WPPagesPrinter::CheckDynamicEvents({})));
}

TEST_F(PagesExportTest, AMotionPathIsPageMillimetresPointByPoint) {
    // The page's corner is away from the origin, so a path point at (100, 50) must come out as
    // 0;0. With a page at the origin, a forgotten subtraction would go unnoticed.
    const PMRect pageBounds(100, 50, 700, 842);
    const PMMatrix none;
    EXPECT_EQ("kL;0;0", Text(WPPagesPrinter::GetAnimationPathPointsData({PMPathPoint::Line(PMPoint(100, 50))}, none,
                                                                        pageBounds)));
    const PMPoint at(100 + 10 * kMM, 50 + 20 * kMM);
    // A curve point writes its type and three pairs, a straight point its type and one pair.
    // Fields are split by ";" and points by "|", so a reader can divide the string at "|" first.
    EXPECT_EQ("kCK;10;20;10;20;10;20|kL;0;0",
              Text(WPPagesPrinter::GetAnimationPathPointsData(
                  {PMPathPoint::Curve(kCK, at, at, at), PMPathPoint::Line(PMPoint(100, 50))}, none, pageBounds)));
    EXPECT_EQ("", Text(WPPagesPrinter::GetAnimationPathPointsData({}, none, pageBounds)));
}

TEST_F(PagesExportTest, AnAnimatedItemWritesItsFourteenEntries) {
    const UIDRef item = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10)));
    // Without an animation the list is empty, so the entries checked below come from the preset
    // and the settings.
    EXPECT_TRUE(WPPagesPrinter::GetAnimationAtts(item).empty());
    ASSERT_EQ(kSuccess, HostAnimation::ApplyPreset(item, HostAnimation::GetPresetUID(1)));
    AnimationSettings settings = HostAnimation::GetSettings(item);
    settings.duration = 2.5;
    settings.hideAfter = kTrue;
    settings.plays = 3;
    settings.loop = kTrue;
    settings.speed = 2;
    settings.mode = 2;
    const PMRect p = HostPages::GetPageBoundsInPasteboard(page);
    // The path is given in pasteboard points from the page's corner, so it comes out as 0;0 and
    // 10;20 millimetres.
    settings.path = {PMPathPoint::Line(PMPoint(p.Left(), p.Top())),
                     PMPathPoint::Line(PMPoint(p.Left() + 10 * kMM, p.Top() + 20 * kMM))};
    ASSERT_EQ(kSuccess, HostAnimation::SetSettings(item, settings));
    // The preset's name is read from the host, so the test doesn't depend on what that preset is
    // called. The text also fixes the order of all fourteen entries, those with empty values
    // included.
    EXPECT_EQ("Animation=" + Text(HostAnimation::GetPresetName(1)) +
                  "\nDuration=2.5\nHideA=True\nHideI=False\nNPlays=3\nOpKeyFr=\nLoop=True\nRotKeyFr=\nXKeyFr=\n"
                  "YKeyFr=\nSpeed=EaseOut\nAnimate=kAnimateOffset\nEvents=\nAniPath=kL;0;0|kL;10;20\n",
              ListText(WPPagesPrinter::GetAnimationAtts(item)));
    // Numbers outside the tables take their fallbacks.
    settings.speed = 7;
    settings.mode = 5;
    settings.path.clear();
    ASSERT_EQ(kSuccess, HostAnimation::SetSettings(item, settings));
    const WPAttributeList list = WPPagesPrinter::GetAnimationAtts(item);
    EXPECT_EQ("None", Value(list, "Speed"));
    EXPECT_EQ("AnimateFrom", Value(list, "Animate"));
    EXPECT_EQ("", Value(list, "AniPath"));
    // They follow the caps in the common list, before the hyperlink.
    const std::vector<std::string> names = Names(WPPagesPrinter::attList_CommonAttributes(page.GetUID(), item));
    // The sixteen fixed entries, five for the wrap, six for the caps and fourteen for the
    // animation make 41. The first three parts fill places 0 to 26, so the animation must start at
    // 27.
    ASSERT_EQ(16u + 5 + 6 + 14, names.size());
    EXPECT_EQ("LStart", names[26]);
    EXPECT_EQ("Animation", names[27]);
    EXPECT_EQ("AniPath", names.back());
}

TEST_F(PagesExportTest, KeyFramesAndEventsAreTheItemsAndItsDocuments) {
    const UIDRef item = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10)));
    ASSERT_EQ(kSuccess, HostAnimation::ApplyPreset(item, HostAnimation::GetPresetUID(1)));
    AnimationSettings settings = HostAnimation::GetSettings(item);
    // Each key frame is a pair of which just the second number, the value, is written. The frames
    // 0, 12 and 24 are dropped and "100|50|0" remains.
    settings.opacityKeyFrames = {{0, 100}, {12, 50}, {24, 0}};
    settings.rotationKeyFrames = {{0, 0}, {24, 33.3333}};
    settings.scaleXKeyFrames = {{0, 100}};
    settings.scaleYKeyFrames = {{0, 100}, {24, 150.5}};
    settings.triggers = {kTriggerClick, kTriggerPageLoad};
    ASSERT_EQ(kSuccess, HostAnimation::SetSettings(item, settings));
    // A page event is registered apart from the item's own triggers, which is why page load shows
    // twice below: as "None" from the triggers and as "OnPageLoad" from the page events.
    ASSERT_EQ(kSuccess, HostAnimation::AddPageEventTarget(item, kTriggerPageLoad));
    WPAttributeList list = WPPagesPrinter::GetAnimationAtts(item);
    EXPECT_EQ("100|50|0", Value(list, "OpKeyFr"));
    EXPECT_EQ("0|33.33", Value(list, "RotKeyFr"));
    EXPECT_EQ("100", Value(list, "XKeyFr"));
    EXPECT_EQ("100|150.5", Value(list, "YKeyFr"));
    // The item's triggers in order (page load among them as "None"), then
    // the page events it plays on.
    EXPECT_EQ("OnClick|None|OnPageLoad", Value(list, "Events"));
    ASSERT_EQ(kSuccess, HostAnimation::AddPageEventTarget(item, kTriggerPageClick));
    EXPECT_EQ("OnClick|None|OnPageLoad|OnPageClick", Value(WPPagesPrinter::GetAnimationAtts(item), "Events"));
    // With the triggers gone the page events remain, and the value must not start with a
    // separator.
    settings.triggers.clear();
    ASSERT_EQ(kSuccess, HostAnimation::SetSettings(item, settings));
    EXPECT_EQ("OnPageLoad|OnPageClick", Value(WPPagesPrinter::GetAnimationAtts(item), "Events"));

    // The page events are those of the item's own document, not of another
    // open document that has an item of the same UID among its targets.
    const UIDRef other = HostDocuments::NewDocument();
    ASSERT_TRUE(HostDocuments::IsDocument(other));
    const UIDRef otherPage(other.GetDataBase(), HostPages::GetNthPage(other, 0));
    UIDRef twin;
    // UIDs are given out per database, so rectangles are added to the second document until one
    // gets the same UID as the item. The limit of 1000 keeps a loop that misses it from running
    // on, and the assertion below then reports the miss.
    for (int32 i = 0; i < 1000 && twin.GetUID() != item.GetUID(); ++i)
        twin = UIDRef(other.GetDataBase(), HostPageItems::CreateRectangle(otherPage, PMRect(0, 0, 10, 10)));
    ASSERT_EQ(item.GetUID(), twin.GetUID());
    // The twin needs an animation of its own. Without one its list would be empty and Events would
    // read as absent, which would say nothing about page events.
    ASSERT_EQ(kSuccess, HostAnimation::ApplyPreset(twin, HostAnimation::GetPresetUID(2)));
    EXPECT_EQ("", Value(WPPagesPrinter::GetAnimationAtts(twin), "Events"));
    EXPECT_FALSE(WPPagesPrinter::CheckPageEvent(twin, kTriggerPageLoad));
    EXPECT_TRUE(WPPagesPrinter::CheckPageEvent(item, kTriggerPageLoad));
    EXPECT_FALSE(WPPagesPrinter::CheckPageEvent(UIDRef(), kTriggerPageLoad));
}

TEST_F(PagesExportTest, AHyperlinkIsWrittenOnlyWhenTheSourceIsLinked) {
    const UIDRef item = Ref(HostPageItems::CreateRectangle(page, OnPage(0, 0, 10, 10)));
    EXPECT_TRUE(WPPagesPrinter::GetHyperlinkAtts(item).empty());
    // Being a hyperlink source isn't enough: the list stays empty until the source is linked to a
    // destination.
    ASSERT_EQ(kSuccess, HostItemHyperlinks::MakeSource(item, PMString("source")));
    EXPECT_TRUE(WPPagesPrinter::GetHyperlinkAtts(item).empty());
    ASSERT_EQ(kSuccess,
              HostItemHyperlinks::LinkToURL(item, PMString("https://example.com/?q=\"a\"&b"), PMString("Site")));
    // Written raw, quotes and ampersands included.
    EXPECT_EQ("HLink=True\nHLLinkTo=https://example.com/?q=\"a\"&b\nHLInfo=Site\n",
              ListText(WPPagesPrinter::GetHyperlinkAtts(item)));
    const std::vector<std::string> names = Names(WPPagesPrinter::attList_CommonAttributes(page.GetUID(), item));
    // The hyperlink entries close the common list, so comparing the last three names checks both
    // that they were appended and that nothing follows them.
    EXPECT_EQ((std::vector<std::string>{"HLink", "HLLinkTo", "HLInfo"}),
              std::vector<std::string>(names.end() - 3, names.end()));
}

// ---------------------------------------------------------------- odd values

struct OddValueCase {
    const char* name;
    std::string value;
};

std::string LongValue() {
    std::string text;
    // Forty numbered pieces, 750 bytes in UTF-8, with characters of one to four bytes. The numbers
    // make a cut or repeated piece easy to find, and the clef needs a surrogate pair in UTF-16, so
    // a conversion that splits pairs shows up.
    for (int i = 0; i < 40; ++i) text += "Länge " + std::to_string(i) + " ☃ 𝄞;";
    return text;
}

const OddValueCase kOddValues[] = {
    {"NonAscii", "Grüße ☃ 𝄞 <&>\"' end"},
    {"Empty", ""},
    {"Long", LongValue()},
};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter.
// The short name then stands in the output in place of the whole value.
void PrintTo(const OddValueCase& c, std::ostream* os) { *os << c.name; }

class OddValues : public PagesExportTest, public ::testing::WithParamInterface<OddValueCase> {};

// Every kind's lists, with the value in each name, label, link and media ID
// an item can carry, and with a hyperlink and an animation as well.
TEST_P(OddValues, EveryKindWritesItsWholeListsUnchanged) {
    BuildAllKinds();
    const PMString value(GetParam().value.c_str());
    // Taken after BuildAllKinds, in stacking order, so k below picks the same item for each value:
    // 0 is the item the hyperlink goes on and 1 the one for the animation.
    const UIDList items = HostPages::GetItemsOnPage(page);
    for (int32 k = 0; k < items.Length(); ++k) {
        const UIDRef item = items.GetRef(k);
        HostPageItems::SetName(item, value);
        HostLabels::SetPlainLabel(item, value);
        HostLabels::SetLabel(item, PMString("QuorvaneID"), value);
        for (int32 c = 0; c < HostPageItems::CountChildren(item); ++c)
            HostLabels::SetPlainLabel(Ref(HostPageItems::GetNthChild(item, c)), value);
        // One item gets the hyperlink and another the animation, while the rest get neither, so
        // the golden text holds entries with and without these optional parts.
        if (k == 0) {
            HostItemHyperlinks::MakeSource(item, value);
            HostItemHyperlinks::LinkToURL(item, value, value);
        }
        if (k == 1) HostAnimation::ApplyPreset(item, HostAnimation::GetPresetUID(2));
        // Having a child marks the frame with the placed picture, so the media ID goes to that
        // frame and the other items are left without one.
        if (HostPageItems::CountChildren(item) > 0) HostLabels::SetLabel(item, PMString("QuorvaneMediaID"), value);
    }
    std::string text;
    // All entries go into one text, so a value that broke out of one item's lists or changed
    // another item would show in the same golden file. There is one file per value, such as
    // pages-odd-Long.txt.
    for (const WPPageEntry& p : WPPagesPrinter::CollectPages(doc))
        for (const WPPageItemEntry& e : p.items) text += EntryText(e);
    for (size_t at = text.find(cache.Path()); at != std::string::npos; at = text.find(cache.Path()))
        text.replace(at, cache.Path().size(), "CACHE");
    ExpectGolden(std::string("pages-odd-") + GetParam().name + ".txt", text);
}

INSTANTIATE_TEST_SUITE_P(Values, OddValues, ::testing::ValuesIn(kOddValues), CaseNameOf<&OddValueCase::name>());

}  // namespace
