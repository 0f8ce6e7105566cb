// The page builder through the document builder: pages, guides,
// transitions, sizes, margins, page items in stacking order with their
// geometry, labels, appearance, locks and groups, checked in the document
// dump; and its value grammars as tables of cases.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <cmath>
#include "BuilderTestSupport.h"
#include "CaseName.h"
#include "TDocumentBuilder.h"
#include "TPagesBuilder.h"
#include "CommandJournal.h"

namespace {

using nlohmann::json;

constexpr double kMM = 72.0 / 25.4;

// Most checks go through the whole chain: XML is imported, TDocumentBuilder builds it into doc,
// and the dump of doc is parsed as JSON. OnePage, Items and Item wrap this for a single page or
// item. A build adds to what doc already holds, so a test that needs two independent builds closes
// the first document and opens another.
class PagesBuilderTest : public BuilderTest {
protected:
    // Builds the document XML and returns the document's dump.
    json Build(const std::string& xml, int16 useMM = 1) {
        const XMLReference root = Import(xml);
        TDocumentBuilder builder;
        // Has to be set before Build, which reads the lengths by it: 1 takes X, Y, Width and the
        // like as millimetres, 0 as points. Some values, such as guides and margins, are
        // millimetres under both settings.
        builder.useMM = useMM;
        builder.Build(doc, root, 0);
        return Dump();
    }
    // The last argument turns parse exceptions off: a dump that is not valid JSON gives a
    // discarded value here and fails where it is used.
    json Dump() { return json::parse(HostDocumentFile::DumpDocument(doc), nullptr, false); }
    // One page holding the items (page attributes as given).
    static std::string OnePage(const std::string& items, const std::string& pageAttrs = "") {
        // The attributes are pasted straight after the tag name, so a text that is not empty has
        // to begin with a space.
        return "<Document><Pages><Page" + pageAttrs + ">" + items + "</Page></Pages></Document>";
    }
    // The items of the first page.
    json Items(const std::string& items, int16 useMM = 1) { return Build(OnePage(items), useMM)["pages"][0]["items"]; }
    // For XML that should give exactly one item. Another number is reported together with the
    // items found, and an empty list gives an empty object, because indexing an empty constant
    // array is undefined.
    json Item(const std::string& item, int16 useMM = 1) {
        const json items = Items(item, useMM);
        EXPECT_EQ(1u, items.size()) << items.dump();
        return items.empty() ? json::object() : items[0];
    }
};

// The texts of one key of every entry.
std::vector<std::string> Field(const json& list, const char* key) {
    std::vector<std::string> out;
    // A missing key gives an empty text, so the result has one entry per list entry and positions
    // can be compared.
    for (const json& entry : list) out.push_back(entry.value(key, std::string()));
    return out;
}

std::vector<std::string> Strings(const json& list, const char* key) {
    std::vector<std::string> out;
    // Looks in the keyed labels, not in the entry itself. A missing label and an empty one both
    // come out as an empty text; where the difference matters, a test asks contains instead.
    for (const json& entry : list) out.push_back(entry["labels"]["keyed"].value(key, std::string()));
    return out;
}

// ---------------------------------------------------------------- pages

TEST_F(PagesBuilderTest, NumberlessPagesTakeTheSinglePageThenAppend) {
    // The new document's single page becomes p1, and p2 and p3 are appended. Appending all three
    // would give four pages, the first without a label.
    const json dump = Build(
        "<Document><Pages><Page QuorvaneID='p1'/><Page QuorvaneID='p2'/><Page QuorvaneID='p3'/></Pages></Document>");
    ASSERT_EQ(3u, dump["pages"].size());
    EXPECT_EQ((std::vector<std::string>{"p1", "p2", "p3"}), Strings(dump["pages"], "QuorvaneID"));
}

TEST_F(PagesBuilderTest, ADocumentOfSeveralPagesKeepsThemAndAppends) {
    // With two pages there before the build, a Page without a number no longer takes over an
    // existing one. Both stay unlabelled at the front, and a and b follow them.
    HostPages::CreatePages(Ref(HostSpreads::GetNthSpread(doc, 0)), -1, 1);
    ASSERT_EQ(2, HostPages::CountPages(doc));
    const json dump = Build("<Document><Pages><Page QuorvaneID='a'/><Page QuorvaneID='b'/></Pages></Document>");
    EXPECT_EQ((std::vector<std::string>{"", "", "a", "b"}), Strings(dump["pages"], "QuorvaneID"));
}

TEST_F(PagesBuilderTest, ANumberFindsItsPageOrAppendsOne) {
    // Number 1 finds the existing page, iv finds none and appends one, and the second 1 returns to
    // the first page. There its label replaces the earlier one, so "one" is gone and the count
    // stays at 2.
    const json dump = Build(
        "<Document><Pages><Page Number='1' QuorvaneID='one'/><Page Number='iv' QuorvaneID='four'/>"
        "<Page Number='1' QuorvaneID='again'/></Pages></Document>");
    ASSERT_EQ(2u, dump["pages"].size());
    EXPECT_EQ((std::vector<std::string>{"again", "four"}), Strings(dump["pages"], "QuorvaneID"));
}

TEST_F(PagesBuilderTest, AfterAFlowNumbersAreNotMatched) {
    const json dump = Build(
        "<Document><Pages><Page Number='1' QuorvaneID='one'/><Flow/><Page Number='1' QuorvaneID='later'/>"
        "</Pages></Document>");
    // the Flow makes a page of its own at the end; "later" is not matched to page 1
    EXPECT_EQ((std::vector<std::string>{"one", "", "later"}), Strings(dump["pages"], "QuorvaneID"));
}

TEST_F(PagesBuilderTest, AMasterNeedsPrefixAndBase) {
    // The master has to exist before the build. The first Page gives just the prefix and so keeps
    // the document's A-Master; the second gives both parts and gets B-Body.
    ASSERT_TRUE(HostMasters::CreateMasterSpread(doc, PMString("B"), PMString("Body")).IsValid());
    const json dump =
        Build("<Document><Pages><Page MasterPrefix='B'/><Page MasterPrefix='B' MasterBase='Body'/></Pages></Document>");
    ASSERT_EQ(2u, dump["pages"].size());
    EXPECT_EQ("A-Master", dump["pages"][0]["master"]);
    EXPECT_EQ("B-Body", dump["pages"][1]["master"]);
}

TEST_F(PagesBuilderTest, GuidesAreMillimetresFromThePageEdgesOnTheGuidesLayer) {
    // Also in a project of points, and on a page right of the spine.
    const json page = Build(OnePage("", " HorizontalGuides='10|20' VerticalGuides='5|'"), 0)["pages"][0];
    // The bar separates positions, and the empty text after the bar in '5|' makes no guide: two
    // horizontal ones and one vertical make three, with the horizontal ones first.
    ASSERT_EQ(3u, page["guides"].size());
    EXPECT_EQ("horizontal", page["guides"][0]["orientation"]);
    EXPECT_NEAR(10 * kMM, page["guides"][0]["position"].get<double>(), 1e-3);
    EXPECT_NEAR(20 * kMM, page["guides"][1]["position"].get<double>(), 1e-3);
    EXPECT_EQ("vertical", page["guides"][2]["orientation"]);
    EXPECT_NEAR(5 * kMM, page["guides"][2]["position"].get<double>(), 1e-3);
    EXPECT_EQ("Guides", page["guides"][2]["layer"]);
}

TEST_F(PagesBuilderTest, GuidesOfALeftPageMeasureFromItsOwnEdge) {
    // Set before the build, since it affects how pages are arranged when the second one is
    // appended.
    HostPreferences::SetAllowPageShuffle(doc, kFalse);
    const json dump = Build("<Document><Pages><Page/><Page VerticalGuides='10'/></Pages></Document>");
    ASSERT_EQ(2u, dump["pages"].size());
    ASSERT_EQ(1u, dump["pages"][1]["guides"].size());
    // The position is relative to the page that holds the guide: 10 mm is 28.35 points here too,
    // with no page width added or taken away.
    EXPECT_NEAR(10 * kMM, dump["pages"][1]["guides"][0]["position"].get<double>(), 1e-3);
}

TEST_F(PagesBuilderTest, ThePageMakesTheGuidesLayerAlsoWithoutGuides) {
    const json dump = Build(OnePage(""));
    EXPECT_TRUE(dump["pages"][0]["guides"].empty());
    std::vector<std::string> names;
    for (const json& layer : dump["layers"]) names.push_back(layer["name"]);
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Guides")) << dump["layers"].dump();
}

TEST_F(PagesBuilderTest, NoGuidesOnProductClass0x400ButTheRestIsBuilt) {
    // The product class has to be chosen before the build. It takes away the guides alone: the
    // size, the transition and the item in the same Page element still come through.
    StartHost(0x400);
    const json page = Build(OnePage("<Rectangle Z-Index='0' Width='10' Height='10'/>",
                                    " HorizontalGuides='10' Width='100' Height='50' Transition='Fade'"))["pages"][0];
    EXPECT_TRUE(page["guides"].empty());
    EXPECT_NEAR(100 * kMM, page["size"][0].get<double>(), 1e-3);
    EXPECT_EQ(0x205CD, page["transition"]["class"]);
    EXPECT_EQ(1u, page["items"].size());
}

TEST_F(PagesBuilderTest, TransitionNamesInAnyCaseGoToThePagesSpread) {
    const json page = Build(OnePage("", " Transition='fade' Direction='LEFT' Speed='fast'"))["pages"][0];
    // All three texts are looked up without regard to case: fade gives class 0x205CD, LEFT gives
    // direction 2 and fast gives speed 20, as in the name tables further down.
    EXPECT_EQ(0x205CD, page["transition"]["class"]);
    EXPECT_EQ(2, page["transition"]["direction"]);
    EXPECT_EQ(20, page["transition"]["speed"]);
}

TEST_F(PagesBuilderTest, AnUnknownTransitionTakesTheTransitionAwayAnAbsentOneLeavesIt) {
    PageTransition wipe;
    wipe.classID = ClassID(0x205D2);
    UIDList spreads(doc.GetDataBase());
    spreads.Append(HostSpreads::GetNthSpread(doc, 0));
    ASSERT_EQ(kSuccess, HostPreferences::SetPageTransition(spreads, wipe));
    // Number 1 leads to the page whose spread has the wipe. Without a Transition attribute the
    // builder leaves that wipe as it is.
    EXPECT_EQ(0x205D2, Build(OnePage("", " Number='1'"))["pages"][0]["transition"]["class"]);
    // The second half needs a document that the first build has not touched, again with a wipe on
    // its spread, to show that it is taken away.
    HostDocuments::CloseAll();
    doc = HostDocuments::NewDocument();
    ASSERT_EQ(kSuccess, HostPreferences::SetPageTransition(UIDList(Ref(HostSpreads::GetNthSpread(doc, 0))), wipe));
    const json page = Build(OnePage("", " Transition='None'"))["pages"][0];
    // None is in no table, so the lookups give their fallbacks: class 0, and, as Direction and
    // Speed are missing, direction 0 and speed 40.
    EXPECT_EQ(0, page["transition"]["class"]);
    EXPECT_EQ(0, page["transition"]["direction"]);
    EXPECT_EQ(40, page["transition"]["speed"]);
}

TEST_F(PagesBuilderTest, PageSizeIsMillimetresOrThePreferredSize) {
    // A page's own size counts just when both values are there. The second Page gives a Width of
    // 210 alone, which is dropped, and it becomes 200 by 100 mm from the Document element, not 210
    // by 100.
    const json dump = Build(
        "<Document PageWidth='200' PageHeight='100'><Pages><Page Width='100' Height='50'/><Page Width='210'/>"
        "</Pages></Document>");
    EXPECT_NEAR(100 * kMM, dump["pages"][0]["size"][0].get<double>(), 1e-3);
    EXPECT_NEAR(50 * kMM, dump["pages"][0]["size"][1].get<double>(), 1e-3);
    EXPECT_NEAR(200 * kMM, dump["pages"][1]["size"][0].get<double>(), 1e-3);
    EXPECT_NEAR(100 * kMM, dump["pages"][1]["size"][1].get<double>(), 1e-3);
}

// The attribute and the expected values are in different orders. The attribute runs left, right,
// top, bottom, so "10|20|30|40" is expected as 10, 30, 20, 40.
struct MarginCase {
    const char* name;
    const char* margin;
    std::vector<double> expected;  // left, top, right, bottom in mm; empty: unchanged
};

class PageMargins : public PagesBuilderTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(PageMargins, FourValuesOrNothing) {
    // Read before the build, from the page that the Page element will take over, since the cases
    // that set nothing are compared with these values.
    PMReal before[4];
    ASSERT_TRUE(
        HostPages::GetMargins(Ref(HostPages::GetNthPage(doc, 0)), &before[0], &before[1], &before[2], &before[3]));
    const json margins =
        Build(OnePage("", std::string(" Margin='") + GetParam().margin + "'"), 0)["pages"][0]["margins"];
    for (int i = 0; i < 4; ++i) {
        // The build runs in points, yet the expected numbers are converted from millimetres:
        // margins do not follow the project's unit. A left margin of 10 has to read 28.35.
        const double want = GetParam().expected.empty() ? double(before[i]) : GetParam().expected[i] * kMM;
        EXPECT_NEAR(want, margins[i].get<double>(), 1e-3) << i;
    }
}

// Fewer than four values set none of the margins, so "10|20|30" does not change the first three.
// Values after the fourth are ignored.
INSTANTIATE_TEST_SUITE_P(Cases, PageMargins,
                         ::testing::Values(MarginCase{"four", "10|20|30|40", {10, 30, 20, 40}},
                                           MarginCase{"five_use_the_first_four", "1|2|3|4|5", {1, 3, 2, 4}},
                                           MarginCase{"three_set_nothing", "10|20|30", {}},
                                           MarginCase{"empty_sets_nothing", "", {}}),
                         CaseNameOf<&MarginCase::name>());

// ---------------------------------------------------------------- items

TEST_F(PagesBuilderTest, ItemsInAscendingZIndexNonItemsSkipped) {
    // Four of the nine elements remain. A negative, empty or missing Z-Index rules an element out,
    // as does an unknown tag; tags are matched by case, so "rectangle" is unknown. The two
    // elements with Z-Index 2 keep their document order, which puts tie after two.
    const json items = Items(
        "<Rectangle Z-Index='5' Name='five'/><Rectangle Z-Index='0' Name='zero'/><Rectangle Z-Index='2' Name='two'/>"
        "<Rectangle Z-Index='-1' Name='negative'/><Rectangle Z-Index='' Name='empty'/><Rectangle Name='none'/>"
        "<Widget Z-Index='1' Name='unknown'/><rectangle Z-Index='1' Name='lower'/>"
        "<Ellipse Z-Index='2' Name='tie'/>");
    EXPECT_EQ((std::vector<std::string>{"zero", "two", "tie", "five"}), Strings(items, "Name"));
}

TEST_F(PagesBuilderTest, GridChildrenAreItemsOfThePageAtAnyDepth) {
    // A Grid is no item itself, and the inner one is entered although it has no Z-Index. What lies
    // below them is sorted as one list: b with 1, c with 2, a with 3. The Polygon names its layer
    // because it would otherwise go to another one and be listed out of this order.
    const json items = Items(
        "<Grid Z-Index='0'><Rectangle Z-Index='3' Name='a'/><Grid><Ellipse Z-Index='1' Name='b'/></Grid>"
        "<Polygon Z-Index='2' Name='c' LayerName='Default'/></Grid>");
    EXPECT_EQ((std::vector<std::string>{"b", "c", "a"}), Strings(items, "Name"));
}

TEST_F(PagesBuilderTest, ItemRectangleIsCentredOnXAndYFromThePagesTopLeft) {
    const json mm = Item("<Rectangle Z-Index='0' X='100' Y='50' Width='20' Height='10'/>");
    // Left, top, right and bottom, worked out from the centre: 100 less half of 20 is 90, and 50
    // less half of 10 is 45; adding the halves gives 110 and 55.
    const std::vector<double> want = {90, 45, 110, 55};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(want[i] * kMM, mm["bounds"][i].get<double>(), 1e-3);
    // A second build into the same document would take over the same page and add another
    // rectangle to it, and Item expects exactly one.
    HostDocuments::CloseAll();
    doc = HostDocuments::NewDocument();
    const json points = Item("<Rectangle Z-Index='0' X='100' Y='50' Width='20' Height='10'/>", 0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(want[i], points["bounds"][i].get<double>(), 1e-3);
}

TEST_F(PagesBuilderTest, LayersOfTheKinds) {
    // The dump lists items by layer from the back, then by Z-Index. Polygon and Path are on Layer
    // 1 and so come before the Rectangle and Ellipse with Z-Index 0 and 1, which went to Default.
    // Art, made for the named layer, comes last.
    const json items = Items(
        "<Rectangle Z-Index='0'/><Ellipse Z-Index='1'/><Polygon Z-Index='2'/><Rectangle Z-Index='3' LayerName='Art'/>"
        "<Path Z-Index='4'><LinePoint PointType='kL' LeftDirPointX='0' LeftDirPointY='0'/></Path>");
    // Polygons and paths go to the active layer for an empty name.
    EXPECT_EQ((std::vector<std::string>{"Layer 1", "Layer 1", "Default", "Default", "Art"}), Field(items, "layer"));
}

TEST_F(PagesBuilderTest, LabelsOfAnItem) {
    const json item =
        Item("<Rectangle Z-Index='0' Name='' ScriptLabel='plain text' QuorvaneFieldname='Title' QuorvaneID='{7}'/>");
    EXPECT_EQ("", item["labels"]["keyed"]["Name"]);
    // An attribute that is present but empty still writes its label. The check on the text alone
    // would not tell this from a label that is missing.
    EXPECT_TRUE(item["labels"]["keyed"].contains("Name"));
    // ScriptLabel goes to the item's plain label, while the other attributes are stored under
    // their own names as keys.
    EXPECT_EQ("plain text", item["labels"]["plain"]);
    EXPECT_EQ("Title", item["labels"]["keyed"]["QuorvaneFieldname"]);
    EXPECT_EQ("{7}", item["labels"]["keyed"]["QuorvaneID"]);
}

TEST_F(PagesBuilderTest, KindsOfShapes) {
    // Polygon and StickyNote name the Default layer so that all four share one layer and are
    // listed by Z-Index. The indexes 2 and 3 used below rely on this.
    const json items = Items(
        "<Rectangle Z-Index='0'/><Ellipse Z-Index='1'/><Polygon Z-Index='2' Width='10' Height='10' LayerName='Default'/>"
        "<StickyNote Z-Index='3' Width='30' Height='20' LayerName='Default'/>");
    EXPECT_EQ((std::vector<std::string>{"Rectangle", "Ellipse", "Polygon", "TextFrame"}), Field(items, "kind"));
    const UIDList onPage = HostPages::GetItemsOnPage(Ref(HostPages::GetNthPage(doc, 0)));
    // The XML gives no number of sides, so six is what a Polygon gets by default.
    EXPECT_EQ(6, HostPageItems::GetPolygonSides(onPage.GetRef(2)));
    // The note: one column, 12-point gutter, no stroke.
    EXPECT_EQ(1, items[3]["columns"]);
    EXPECT_NEAR(12, items[3]["gutter"].get<double>(), 1e-9);
    EXPECT_EQ("", items[3]["stroke"]["color"]);
}

TEST_F(PagesBuilderTest, StickyNoteTakesItsFillLabelAndLockButNoStroke) {
    // A note uses a smaller set of attributes than a Rectangle. Background, QuorvaneID and Lock
    // take effect; Stroke, StrokeThickness and Name are given here to show that they are passed
    // over.
    const json note = Item(
        "<StickyNote Z-Index='0' Width='30' Height='20' Background='Yellow' Stroke='Black' StrokeThickness='3'"
        " QuorvaneID='n1' Lock='True' Name='x'/>");
    EXPECT_EQ("Yellow", note["fill"]["color"]);
    EXPECT_EQ("", note["stroke"]["color"]);
    EXPECT_EQ("n1", note["labels"]["keyed"]["QuorvaneID"]);
    EXPECT_FALSE(note["labels"]["keyed"].contains("Name"));
    EXPECT_TRUE(note["locked"].get<bool>());
}

// ---------------------------------------------------------------- paths

struct PathCase {
    const char* name;
    const char* xml;  // the item element
    bool closed;
    std::vector<std::string> types;  // the points' types, in order
};

class PathPoints : public PagesBuilderTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathPoints, MakeThePath) {
    // Item also checks that there is exactly one item, which is what the cases without any points
    // are about.
    const json item = Item(GetParam().xml);
    EXPECT_EQ(GetParam().closed, item["path"]["closed"].get<bool>());
    std::vector<std::string> types;
    for (const json& p : item["path"]["points"]) types.push_back(p["type"]);
    EXPECT_EQ(GetParam().types, types);
}

// The arguments are turned into text and joined with the neighbouring literals at compile time, so
// they have to be plain numbers. A straight point needs no more than its left direction point.
#define KL(x, y) "<LinePoint PointType='kL' LeftDirPointX='" #x "' LeftDirPointY='" #y "'/>"
// The type is passed as a quoted literal. All three points share x but have the y values 0, 5 and
// 10 for left, anchor and right, so a test can tell by y which of them was used.
#define CURVE(t, x)                                                                           \
    "<LinePoint PointType='" t "' LeftDirPointX='" #x "' LeftDirPointY='0' AnchorPointX='" #x \
    "' AnchorPointY='5' RightDirPointX='" #x "' RightDirPointY='10'/>"

// A straight point needs its type and both left coordinates, a curve point all six numbers. A
// point that lacks one is dropped alone, and its neighbours stay. Types are matched by exact case,
// unlike Closed, where "true" and "True" both close the path and other text leaves it open. An
// element without usable points still makes an item.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathPoints,
    ::testing::Values(
        PathCase{"four_corners_closed",
                 "<Path Z-Index='0' Closed='true'>" KL(0, 0) KL(10, 0) KL(10, 10) KL(0, 10) "</Path>",
                 true,
                 {"kL", "kL", "kL", "kL"}},
        PathCase{"without_closed_open",
                 "<Path Z-Index='0'>" KL(0, 0) KL(10, 0) KL(10, 10) "</Path>",
                 false,
                 {"kL", "kL", "kL"}},
        PathCase{"closed_other_text_open",
                 "<Path Z-Index='0' Closed='yes'>" KL(0, 0) KL(10, 0) "</Path>",
                 false,
                 {"kL", "kL"}},
        PathCase{"curves_of_both_kinds",
                 "<Path Z-Index='0'>" CURVE("kCS", 0) CURVE("kCK", 20) "</Path>",
                 false,
                 {"kCS", "kCK"}},
        PathCase{
            "curve_missing_an_attribute_left_out",
            "<Path Z-Index='0'>" KL(
                0, 0) "<LinePoint PointType='kCS' LeftDirPointX='1' LeftDirPointY='1' AnchorPointX='1' AnchorPointY='1'"
                      " RightDirPointX='1'/>" KL(5, 5) "</Path>",
            false,
            {"kL", "kL"}},
        PathCase{"type_in_other_case_skipped",
                 "<Path Z-Index='0'>" KL(0, 0) "<LinePoint PointType='kl' LeftDirPointX='3' LeftDirPointY='3'/>" KL(
                     5, 5) "</Path>",
                 false,
                 {"kL", "kL"}},
        PathCase{"straight_point_missing_y_and_no_type_skipped",
                 "<Path Z-Index='0'><LinePoint PointType='kL' LeftDirPointX='3'/><LinePoint LeftDirPointX='3'"
                 " LeftDirPointY='3'/>" KL(1, 1) "<Other/></Path>",
                 false,
                 {"kL"}},
        PathCase{"no_points_still_an_item", "<Path Z-Index='0' Closed='True'/>", true, {}},
        PathCase{"line_without_points_still_an_item", "<Line Z-Index='0'/>", false, {}}),
    CaseNameOf<&PathCase::name>());

TEST_F(PagesBuilderTest, PathPointsAreOnThePageAndIgnoreTheRectangle) {
    // The rectangle attributes are far off on purpose. The points count from the page's top left
    // corner, so the second one is at 100 mm, or 283.46 points, and not shifted by 500.
    const json item = Item("<Path Z-Index='0' X='500' Y='500' Width='1' Height='1'>" KL(0, 0) KL(100, 0) "</Path>");
    EXPECT_NEAR(0, item["path"]["points"][0]["anchor"][0].get<double>(), 1e-3);
    EXPECT_NEAR(100 * kMM, item["path"]["points"][1]["anchor"][0].get<double>(), 1e-3);
    EXPECT_NEAR(0, item["path"]["points"][1]["anchor"][1].get<double>(), 1e-3);
}

TEST_F(PagesBuilderTest, ALineRunsThroughLeftDirectionPoints) {
    // Both curve points become straight ones at their left direction point. With CURVE that point
    // has y 0, while the anchor has 5 and the right one 10, so a 0 proves the choice.
    const json line = Item("<Line Z-Index='0'>" CURVE("kCS", 10) CURVE("kCK", 30) "</Line>");
    EXPECT_EQ("Line", line["kind"]);
    ASSERT_EQ(2u, line["path"]["points"].size());
    for (const json& p : line["path"]["points"]) {
        EXPECT_EQ("kL", p["type"]);
        EXPECT_NEAR(0, p["anchor"][1].get<double>(), 1e-3);  // the left direction point's y, not the anchor's
    }
    EXPECT_NEAR(30 * kMM, line["path"]["points"][1]["anchor"][0].get<double>(), 1e-3);
}

// ---------------------------------------------------------------- appearance

TEST_F(PagesBuilderTest, RotationScaleAndSkewAboutTheCentre) {
    // Scaling needs both factors. The second item gives HorizontalScale alone and stays at 1; the
    // third adds a VerticalScale of 1 and is widened to 2.
    const json items = Items(
        "<Rectangle Z-Index='0' X='50' Y='50' Width='20' Height='10' Rotation='30'/>"
        "<Rectangle Z-Index='1' X='50' Y='50' Width='20' Height='10' HorizontalScale='2'/>"
        "<Rectangle Z-Index='2' X='50' Y='50' Width='20' Height='10' HorizontalScale='2' VerticalScale='1'/>"
        "<Rectangle Z-Index='3' X='50' Y='50' Width='20' Height='10' Skew='15'/>");
    EXPECT_NEAR(30, items[0]["rotation"].get<double>(), 1e-6);
    EXPECT_NEAR(1, items[1]["scale"][0].get<double>(), 1e-9);
    EXPECT_NEAR(2, items[2]["scale"][0].get<double>(), 1e-9);
    EXPECT_NEAR(1, items[2]["scale"][1].get<double>(), 1e-9);
    // Just the size of the angle is checked, not its sign.
    EXPECT_NEAR(15, std::fabs(items[3]["skew"].get<double>()), 1e-6);
    // the centre stays
    for (const json& item : items) {
        // The middle of the left and right bounds. The third item grows from 40 to 60 mm to 30 to
        // 70 mm, and both have their middle at 50.
        const double cx = (item["bounds"][0].get<double>() + item["bounds"][2].get<double>()) / 2;
        EXPECT_NEAR(50 * kMM, cx, 1e-3);
    }
}

TEST_F(PagesBuilderTest, StrokeAndFillWithTints) {
    // Items are built in Z-Index order, and the test depends on it: the item with Z-Index 2
    // creates the swatch Brand, and the one with Z-Index 3 then finds it. A tint is applied just
    // to a swatch that existed when the item asked for it.
    const json items = Items(
        "<Rectangle Z-Index='0' Stroke='Cyan' StrokeTint='40' Background='Magenta' FillTint='33.3'"
        " StrokeThickness='2' StrokeType='Dashed'/>"
        "<Rectangle Z-Index='1' Stroke='c=100;m=0;y=0;k=0;' StrokeTint='40'/>"
        "<Rectangle Z-Index='2' Stroke='Brand' StrokeTint='40'/>"
        "<Rectangle Z-Index='3' Stroke='Brand' StrokeTint='40' StrokeType='No Such Style' StrokeThickness=''/>"
        "<Rectangle Z-Index='4' Stroke='Cyan' StrokeTint=''/>");
    EXPECT_EQ("Cyan", items[0]["stroke"]["color"]);
    EXPECT_NEAR(40, items[0]["stroke"]["tint"].get<double>(), 1e-9);
    EXPECT_NEAR(2, items[0]["stroke"]["weight"].get<double>(), 1e-9);  // points also in a mm project
    EXPECT_EQ("Dashed", items[0]["stroke"]["type"]);
    EXPECT_EQ("Magenta", items[0]["fill"]["color"]);
    EXPECT_NEAR(33.3, items[0]["fill"]["tint"].get<double>(), 1e-9);   // a fraction is read as written
    EXPECT_NEAR(100, items[1]["stroke"]["tint"].get<double>(), 1e-9);  // a colour value takes no tint
    EXPECT_NE("", items[1]["stroke"]["color"]);
    EXPECT_EQ("Brand", items[2]["stroke"]["color"]);  // a new swatch of that name, no tint
    EXPECT_NEAR(100, items[2]["stroke"]["tint"].get<double>(), 1e-9);
    EXPECT_NEAR(40, items[3]["stroke"]["tint"].get<double>(), 1e-9);  // found by name now
    // An unknown stroke type ends as Solid and an empty thickness as 1 point, and the rest of the
    // item is still built.
    EXPECT_EQ("Solid", items[3]["stroke"]["type"]);
    EXPECT_NEAR(1, items[3]["stroke"]["weight"].get<double>(), 1e-9);
    // An empty tint counts as none given, so the stroke stays at the full 100.
    EXPECT_NEAR(100, items[4]["stroke"]["tint"].get<double>(), 1e-9);
}

TEST_F(PagesBuilderTest, ATintThatIsNotANumberChangesNothing) {
    // Two different inputs: "dark" cannot be read as a number and leaves the stroke at 100, while
    // -1 is a number and reads back as -1, not moved into the range from 0 to 100.
    const json item = Item("<Rectangle Z-Index='0' Stroke='Cyan' StrokeTint='dark' Background='Cyan' FillTint='-1'/>");
    EXPECT_NEAR(100, item["stroke"]["tint"].get<double>(), 1e-9);
    EXPECT_NEAR(-1, item["fill"]["tint"].get<double>(), 1e-9);
}

// The attributes and the complete wrap state they should lead to, so a case also shows which
// values were left at 0 or false. One offset stands for all four sides.
struct WrapCase {
    const char* name;
    const char* attrs;
    int mode;
    bool invert;
    double offset;  // each of the four, mm
    bool ignore;
    int side;
};

class TextWrap : public PagesBuilderTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TextWrap, StepsEndAtTheFirstAbsentAttribute) {
    // The attributes are taken in the order WMode, WInvert, WOffset, WIgnore, WSide, and the first
    // missing one ends the reading. With WMode and WSide alone, the mode becomes 3 but the side
    // stays 0, because WInvert is missing between them.
    const json wrap = Item(std::string("<Rectangle Z-Index='0' ") + GetParam().attrs + "/>")["wrap"];
    EXPECT_EQ(GetParam().mode, wrap["mode"]);
    EXPECT_EQ(GetParam().invert, wrap["invert"].get<bool>());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(GetParam().offset * kMM, wrap["offsets"][i].get<double>(), 1e-3);
    EXPECT_EQ(GetParam().ignore, wrap["ignore"].get<bool>());
    EXPECT_EQ(GetParam().side, wrap["side"]);
}

// A bad or empty value does not end the reading, as a missing attribute does. With WMode='9' the
// mode stays 0 and WInvert='1' still takes effect; an empty WOffset lets WSide be reached, where 6
// is refused although 5 is taken. Offsets are separated by semicolons and are millimetres.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrap,
    ::testing::Values(
        WrapCase{"none", "", 0, false, 0, false, 0},
        WrapCase{"mode_alone", "WMode='3' WSide='4'", 3, false, 0, false, 0},
        WrapCase{"mode_invert_offsets", "WMode='3' WInvert='0' WOffset='2;2;2;2'", 3, false, 2, false, 0},
        WrapCase{"all", "WMode='8' WInvert='1' WOffset='1;1;1;1' WIgnore='1' WSide='5'", 8, true, 1, true, 5},
        WrapCase{"mode_not_a_digit_1_to_8", "WMode='9' WInvert='1'", 0, true, 0, false, 0},
        WrapCase{"empty_values", "WMode='' WInvert='' WOffset='' WIgnore='' WSide=''", 0, false, 0, false, 0},
        WrapCase{"side_out_of_range", "WMode='1' WInvert='0' WOffset='' WIgnore='0' WSide='6'", 1, false, 0, false, 0}),
    CaseNameOf<&WrapCase::name>());

struct ArrowheadCase {
    const char* name;
    const char* value;
    const char* host;
};

class Arrowheads : public PagesBuilderTest, public ::testing::WithParamInterface<ArrowheadCase> {};

TEST_P(Arrowheads, NamesInAnyCase) {
    // The same name goes to both ends, so one case covers LStart and LEnd.
    const json item = Item(std::string("<Line Z-Index='0' LEnd='") + GetParam().value + "' LStart='" +
                           GetParam().value + "'>" KL(0, 0) KL(10, 0) "</Line>");
    EXPECT_EQ(GetParam().host, item["arrowheads"]["end"]);
    EXPECT_EQ(GetParam().host, item["arrowheads"]["start"]);
}

// A known name gives the host's name, which is the same word followed by ArrowHead. Whole names
// are matched: SimpleWide does not end up as Simple, and Arrow is not found as a part of another
// name. Unknown and empty texts give None.
INSTANTIATE_TEST_SUITE_P(Cases, Arrowheads,
                         ::testing::Values(ArrowheadCase{"simple", "Simple", "SimpleArrowHead"},
                                           ArrowheadCase{"simple_wide", "SimpleWide", "SimpleWideArrowHead"},
                                           ArrowheadCase{"triangle_lower_case", "triangle", "TriangleArrowHead"},
                                           ArrowheadCase{"triangle_wide", "TriangleWide", "TriangleWideArrowHead"},
                                           ArrowheadCase{"barbed", "Barbed", "BarbedArrowHead"},
                                           ArrowheadCase{"curved", "CURVED", "CurvedArrowHead"},
                                           ArrowheadCase{"circle", "Circle", "CircleArrowHead"},
                                           ArrowheadCase{"circle_solid", "CircleSolid", "CircleSolidArrowHead"},
                                           ArrowheadCase{"square", "Square", "SquareArrowHead"},
                                           ArrowheadCase{"square_solid", "SquareSolid", "SquareSolidArrowHead"},
                                           ArrowheadCase{"bar", "Bar", "BarArrowHead"},
                                           ArrowheadCase{"arrow_unknown", "Arrow", "None"},
                                           ArrowheadCase{"none", "None", "None"}, ArrowheadCase{"empty", "", "None"}),
                         CaseNameOf<&ArrowheadCase::name>());

TEST_F(PagesBuilderTest, CapsJoinsAndMiterAlwaysSet) {
    // The first item has none of the four attributes and shows that they are written all the same,
    // as 0. Leaving them alone when they are missing would keep the miter limit of a new item.
    const json items =
        Items("<Rectangle Z-Index='0'/><Rectangle Z-Index='1' LCap='2' JType='1' MLim='7.5' SAlign='1'/>");
    EXPECT_EQ(0, items[0]["cap"]);
    EXPECT_EQ(0, items[0]["join"]);
    EXPECT_NEAR(0, items[0]["miter"].get<double>(), 1e-9);  // the new item's 4 is replaced
    EXPECT_EQ(0, items[0]["alignment"]);
    EXPECT_EQ("None", items[0]["arrowheads"]["end"]);
    EXPECT_EQ(2, items[1]["cap"]);
    EXPECT_EQ(1, items[1]["join"]);
    EXPECT_NEAR(7.5, items[1]["miter"].get<double>(), 1e-9);
    EXPECT_EQ(1, items[1]["alignment"]);
}

TEST_F(PagesBuilderTest, ObjectStylesByName) {
    // The style has to be in the document before the build, because a name that is not found is
    // not created, unlike a stroke colour.
    ASSERT_TRUE(HostStyles::CreateObjectStyle(doc, PMString("Boxed")).IsValid());
    const json items = Items(
        "<Ellipse Z-Index='0' ObjectStyle=''/><Ellipse Z-Index='1' ObjectStyle='Boxed'/>"
        "<Ellipse Z-Index='2' ObjectStyle='Missing'/><Ellipse Z-Index='3'/>");
    // Empty and missing differ here: an empty ObjectStyle asks for the basic graphics frame style,
    // while without the attribute the item keeps the style it was made with.
    EXPECT_EQ("[Basic Graphics Frame]", items[0]["objectStyle"]);
    EXPECT_EQ("Boxed", items[1]["objectStyle"]);
    // Compared with the item that has no attribute, so the test does not depend on the name of the
    // style that a new Ellipse gets.
    EXPECT_EQ(items[3]["objectStyle"], items[2]["objectStyle"]);
}

TEST_F(PagesBuilderTest, ObjectStyleAndStrokeColourWithoutAnElement) {
    // The builder is used directly here, without a document build. Its first argument is the unit,
    // with the same meaning as useMM.
    TPagesBuilder builder(1, 0, PMString());
    const UIDRef item = Ref(HostPageItems::CreateRectangle(Ref(HostPages::GetNthPage(doc, 0)), PMRect(0, 0, 10, 10)));
    ASSERT_TRUE(HostPageItems::IsPageItem(item));
    builder.SetObjectStyleByName(doc, item, WideString("[Basic Graphics Frame]"));
    EXPECT_EQ(PMString("[Basic Graphics Frame]"),
              HostStyles::GetObjectStyleName(Ref(HostAppearance::GetObjectStyle(item))));
    builder.SetObjectStyleByName(doc, item, WideString(""));  // no default without an element
    EXPECT_EQ(PMString("[Basic Graphics Frame]"),
              HostStyles::GetObjectStyleName(Ref(HostAppearance::GetObjectStyle(item))));
    // a name the document lacks becomes a swatch of that name
    builder.SetStrokeColorByValue(doc, item, WideString("OverFlow"));
    EXPECT_EQ(PMString("OverFlow"), HostSwatches::GetName(Ref(HostAppearance::GetStrokeColor(item))));
    builder.SetStrokeColorByValue(doc, kInvalidUIDRef, WideString("Never"));
    // The item is checked before the colour is looked up, so an invalid item does not leave an
    // unused swatch behind in the document.
    EXPECT_FALSE(HostSwatches::FindSwatch(doc, PMString("Never")).IsValid());
}

struct LockCase {
    const char* name;
    const char* attr;
    bool locked;
};

class Locks : public PagesBuilderTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(Locks, ContainsTrueLocks) {
    EXPECT_EQ(GetParam().locked, Item(std::string("<Rectangle Z-Index='0' ") + GetParam().attr + "/>")["locked"]);
}

// The text is searched for "True" in exactly this case, so it may stand inside a longer word, and
// "true" does not lock. A Path's Closed attribute differs in this, as it accepts "true".
INSTANTIATE_TEST_SUITE_P(Cases, Locks,
                         ::testing::Values(LockCase{"true", "Lock='True'", true},
                                           LockCase{"inside_a_word", "Lock='IsTrueish'", true},
                                           LockCase{"lower_case", "Lock='true'", false},
                                           LockCase{"false", "Lock='False'", false}, LockCase{"absent", "", false}),
                         CaseNameOf<&LockCase::name>());

TEST_F(PagesBuilderTest, LockNeverUnlocks) {
    TPagesBuilder builder(1, 0, PMString());
    const XMLReference root = Import("<Page><Rectangle Z-Index='0' Lock='False'/></Page>");
    const XMLReference element = InterfacePtr<IIDXMLElement>(root.Instantiate())->GetNthChild(0);
    // Called directly because the test needs the item's reference to lock it afterwards, which the
    // dump does not give.
    const UIDRef item = builder.CreatePageItem(doc, HostPages::GetNthPage(doc, 0), element);
    ASSERT_TRUE(HostPageItems::IsPageItem(item));
    // Locked from outside the builder, so that Lock='False' would have something to undo. SetLock
    // can just add a lock.
    HostAppearance::SetLockedDirect(item, kTrue);
    builder.SetLock(item, element);
    EXPECT_TRUE(HostAppearance::IsLocked(item));
}

TEST_F(PagesBuilderTest, LookAttributes) {
    const json item =
        Item("<Rectangle Z-Index='0' Opacity='50' CornerType='Rounded' CornerRadius='2' Transparency='Multiply'/>");
    EXPECT_NEAR(50, item["opacity"].get<double>(), 1e-9);
    // One CornerType and one CornerRadius apply to all the corners. The radius follows the
    // project's unit, so 2 mm read as 5.67 points.
    for (const json& c : item["corners"]) {
        EXPECT_EQ(0x5A15, c["shape"]);
        EXPECT_NEAR(2 * kMM, c["radius"].get<double>(), 1e-3);
    }
}

// ---------------------------------------------------------------- groups

TEST_F(PagesBuilderTest, ItemsOfOneGroupIDOnOneSpreadAreGroupedWithTheirLabels) {
    // Four group cases in one document: g has two members on one spread and becomes a group,
    // single has one member and stays an item, and split has a member on each of two spreads and
    // is not grouped. The first page thus goes from four items to three entries.
    const json dump = Build(
        "<Document><Pages><Page><Rectangle Z-Index='0' GroupID='g' Name='a'/><Ellipse Z-Index='1' GroupID='g'"
        " Name='b'/><Rectangle Z-Index='2' GroupID='single' Name='c'/><Rectangle Z-Index='3' GroupID='split'/>"
        "</Page><Page><Rectangle Z-Index='0' GroupID='split'/></Page></Pages></Document>");
    const json& first = dump["pages"][0]["items"];
    ASSERT_EQ(3u, first.size()) << first.dump();
    // the group stands where its front-most member stood
    EXPECT_EQ("Group", first[0]["kind"]);
    ASSERT_EQ(2u, first[0]["children"].size());
    // The children keep their stacking order and their own labels inside the group.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Strings(first[0]["children"], "Name"));
    EXPECT_NE(0, first[0]["children"][0]["group"]);
    EXPECT_EQ("c", first[1]["labels"]["keyed"]["Name"]);
    // 0 stands for an item that is in no group; a member has another value there.
    EXPECT_EQ(0, first[1]["group"]);
    EXPECT_EQ("Rectangle", first[2]["kind"]);  // the same GroupID on another spread stays ungrouped
    EXPECT_EQ(1u, dump["pages"][1]["items"].size());
}

// ---------------------------------------------------------------- value grammars and lists

TEST_F(PagesBuilderTest, SpecialCharacterTable) {
    // The table pairs a code text with the one character that replaces it. The code is an entity
    // such as &lt; or a decimal character number.
    TPagesBuilder builder(1, 0, PMString());
    ASSERT_EQ(21u, builder.specialCharacters.size());
    EXPECT_EQ(PMString("&lt;"), builder.specialCharacters[0].first);
    EXPECT_EQ(PMString("<"), builder.specialCharacters[0].second);
    EXPECT_EQ(PMString("10"), builder.specialCharacters[6].first);
    // The decimal number 10, a line feed, becomes 0x000D, a carriage return. This row does not
    // give the character its number stands for.
    EXPECT_EQ(0x000Du, builder.specialCharacters[6].second.GetChar(0));
    EXPECT_EQ(PMString("8212"), builder.specialCharacters[20].first);
    // Decimal 8212 is hexadecimal 2014, the em dash, so this row does give its own character.
    EXPECT_EQ(0x2014u, builder.specialCharacters[20].second.GetChar(0));
    for (const auto& row : builder.specialCharacters) EXPECT_EQ(1, row.second.CharCount()) << row.first;
}

// Used by three suites, so the meaning of expected depends on the suite: a class number, a
// direction code or a speed code.
struct NameCase {
    const char* name;
    const char* text;
    uint32 expected;
};

// These three suites have no document, unlike the tests above: the lookups need nothing but a
// builder and a text.
class TransitionNames : public ::testing::TestWithParam<NameCase> {};
class DirectionNames : public ::testing::TestWithParam<NameCase> {};
class SpeedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TransitionNames, GiveTheClass) {
    TPagesBuilder builder(1, 0, PMString());
    EXPECT_EQ(GetParam().expected, builder.GetPageTransitionClassId(WideString(GetParam().text)).Get());
}
TEST_P(DirectionNames, GiveTheCode) {
    TPagesBuilder builder(1, 0, PMString());
    EXPECT_EQ(GetParam().expected, builder.GetPageTransitionDirection(WideString(GetParam().text)));
}
TEST_P(SpeedNames, GiveTheCode) {
    TPagesBuilder builder(1, 0, PMString());
    EXPECT_EQ(GetParam().expected, builder.GetPageTransitionSpeed(WideString(GetParam().text)));
}

// Whole names are compared without regard to case. Blind is not taken as the start of Blinds and
// gives 0, the same as None and an empty text, and 0 is what takes a transition away.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransitionNames,
    ::testing::Values(NameCase{"blinds", "Blinds", 0x205C8}, NameCase{"blinds_lower", "blinds", 0x205C8},
                      NameCase{"blinds_upper", "BLINDS", 0x205C8}, NameCase{"blind_cut_short", "Blind", 0},
                      NameCase{"box", "Box", 0x205C9}, NameCase{"comb", "Comb", 0x205CA},
                      NameCase{"cover", "Cover", 0x205CB}, NameCase{"dissolve", "Dissolve", 0x205CC},
                      NameCase{"fade", "Fade", 0x205CD}, NameCase{"page_turn", "pageturn", 0x205CE},
                      NameCase{"push", "Push", 0x205CF}, NameCase{"split", "Split", 0x205D0},
                      NameCase{"uncover", "Uncover", 0x205D1}, NameCase{"wipe", "Wipe", 0x205D2},
                      NameCase{"zoom_in", "ZoomIn", 0x205D3}, NameCase{"zoom_out", "zoomout", 0x205D4},
                      NameCase{"none", "None", 0}, NameCase{"empty", "", 0}),
    CaseNameOf<&NameCase::name>());

// A compound name has its own code and must not be caught by its first part: LeftDown is 3 and not
// the 2 of Left, and horizontalin is 13 and not the 11 of Horizontal. Unknown names give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectionNames,
    ::testing::Values(NameCase{"down", "Down", 1}, NameCase{"left", "left", 2}, NameCase{"left_down", "LeftDown", 3},
                      NameCase{"left_up", "LeftUp", 4}, NameCase{"right", "Right", 5},
                      NameCase{"right_down", "RightDown", 6}, NameCase{"right_up", "RightUp", 7},
                      NameCase{"up", "Up", 8}, NameCase{"in", "In", 9}, NameCase{"out", "Out", 10},
                      NameCase{"horizontal", "Horizontal", 11}, NameCase{"vertical", "Vertical", 12},
                      NameCase{"horizontal_in_lower", "horizontalin", 13},
                      NameCase{"horizontal_out", "HorizontalOut", 14}, NameCase{"vertical_in", "VerticalIn", 15},
                      NameCase{"vertical_out", "VerticalOut", 16}, NameCase{"unknown", "Diagonal", 0},
                      NameCase{"empty", "", 0}),
    CaseNameOf<&NameCase::name>());

// Unlike the other two lookups, this one falls back to a real value: unknown and empty texts give
// 40, the same as Medium.
INSTANTIATE_TEST_SUITE_P(Cases, SpeedNames,
                         ::testing::Values(NameCase{"slow", "Slow", 60}, NameCase{"medium", "Medium", 40},
                                           NameCase{"fast_lower", "fast", 20}, NameCase{"unknown", "Quick", 40},
                                           NameCase{"empty", "", 40}),
                         CaseNameOf<&NameCase::name>());

// An AniPath text and the points it should give. A row of points has seven numbers, the type
// first, and an empty list means that nothing is added.
struct MotionCase {
    const char* name;
    const char* aniPath;
    std::vector<std::vector<double>> points;  // type, then left x, y, anchor x, y, right x, y (points, on the page)
};

class MotionPaths : public BuilderTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(MotionPaths, ReadTheEntries) {
    const XMLReference root = Import(std::string("<Item AniPath='") + GetParam().aniPath + "'/>");
    // The 0 makes the builder read the numbers as points, so they can be compared without
    // conversion.
    TPagesBuilder builder(0, 0, PMString());
    const UID page = HostPages::GetNthPage(doc, 0);
    // The builder returns pasteboard positions while the cases are written from the page's corner,
    // so the page's left and top are added to the expected values.
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(Ref(page));
    K2Vector<PMPathPoint> points;
    builder.GetAnimationPathPointList(doc, page, InterfacePtr<IIDXMLElement>(root.Instantiate()), &points);
    // Stops the test when the counts differ, since the loop uses the index of a read point to
    // reach into the expected rows.
    ASSERT_EQ(GetParam().points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const std::vector<double>& want = GetParam().points[i];
        EXPECT_EQ(static_cast<int>(want[0]), static_cast<int>(points[i].type)) << i;
        const PMPoint got[3] = {points[i].left, points[i].anchor, points[i].right};
        for (int k = 0; k < 3; ++k) {
            // For k of 0, 1 and 2 this picks the x of left, anchor and right from places 1, 3 and
            // 5; the y follows at 2, 4 and 6. Place 0 is the type.
            EXPECT_NEAR(want[1 + 2 * k] + bounds.Left(), got[k].X(), 1e-9) << i << " " << k;
            EXPECT_NEAR(want[2 + 2 * k] + bounds.Top(), got[k].Y(), 1e-9) << i << " " << k;
        }
    }
}

// Bars separate entries and semicolons their parts. A straight entry has two numbers, which are
// used for all three points; a curve has six. An entry without a semicolon, like stop, ends the
// reading, while one with a semicolon but an unknown kind or too few numbers, like kX;5;5 or kL;1,
// is skipped and the next is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, MotionPaths,
    ::testing::Values(
        MotionCase{"one_straight_point_at_the_origin", "kL;0;0", {{kL, 0, 0, 0, 0, 0, 0}}},
        MotionCase{"two_curves",
                   "kCS;0;0;10;10;20;20|kCK;30;30;40;40;50;50",
                   {{kCS, 0, 0, 10, 10, 20, 20}, {kCK, 30, 30, 40, 40, 50, 50}}},
        MotionCase{"entry_without_semicolon_ends", "kL;1;2|stop|kL;3;4", {{kL, 1, 2, 1, 2, 1, 2}}},
        MotionCase{"other_kind_passed_over", "kL;1;2|kX;5;5|kL;3;4", {{kL, 1, 2, 1, 2, 1, 2}, {kL, 3, 4, 3, 4, 3, 4}}},
        MotionCase{"trailing_separators_ignored", "kL;1;2;|", {{kL, 1, 2, 1, 2, 1, 2}}},
        MotionCase{"too_few_numbers_skipped", "kL;1|kCS;1;2;3|kL;3;4", {{kL, 3, 4, 3, 4, 3, 4}}},
        MotionCase{"kind_in_other_case_skipped", "kl;1;2|kL;3;4", {{kL, 3, 4, 3, 4, 3, 4}}},
        MotionCase{"empty", "", {}}),
    CaseNameOf<&MotionCase::name>());

TEST_F(PagesBuilderTest, MotionPathInMillimetres) {
    const XMLReference root = Import("<Item AniPath='kL;10;0'/>");
    TPagesBuilder builder(1, 0, PMString());
    const UID page = HostPages::GetNthPage(doc, 0);
    K2Vector<PMPathPoint> points;
    builder.GetAnimationPathPointList(doc, page, InterfacePtr<IIDXMLElement>(root.Instantiate()), &points);
    ASSERT_EQ(1u, points.size());
    EXPECT_NEAR(10 * kMM + HostPages::GetPageBoundsInPasteboard(Ref(page)).Left(), points[0].anchor.X(), 1e-9);
    // no attribute, no element: nothing
    builder.GetAnimationPathPointList(doc, page, InterfacePtr<IIDXMLElement>(), &points);
    // The call without an element leaves the list as it was: it neither adds a point nor clears
    // the one from before.
    EXPECT_EQ(1u, points.size());
}

TEST_F(PagesBuilderTest, FlowFrameListsKeepRecordingOrder) {
    TPagesBuilder builder(1, 0, PMString());
    // These numbers need not belong to real frames, since the call just records the references and
    // does not look them up.
    const UIDRef a = Ref(UID(11)), b = Ref(UID(12)), c = Ref(UID(13));
    builder.UpdateLinkedTextFramesVectors(WideString("A"), WideString("0"), a);
    builder.UpdateLinkedTextFramesVectors(WideString("B"), WideString("-2"), b);
    builder.UpdateLinkedTextFramesVectors(WideString("A"), WideString("x"), c);
    // A flow's name is recorded once, at its first frame, although A has two frames. The lists of
    // frames and orders get an entry per call, so an index means the same frame in both.
    EXPECT_EQ((K2Vector<PMString>{PMString("A"), PMString("B")}), builder.flowNames);
    ASSERT_EQ(3u, builder.flowFrames.size());
    ASSERT_EQ(3u, builder.flowOrders.size());
    EXPECT_EQ(PMString("A"), builder.flowFrames[2].first);
    EXPECT_EQ(c, builder.flowFrames[2].second);
    EXPECT_EQ(0, builder.flowOrders[0].first);
    // The order text is read with its sign. The frame with -2 stays in second place because
    // recording does not sort.
    EXPECT_EQ(-2, builder.flowOrders[1].first);
    EXPECT_EQ(b, builder.flowOrders[1].second);
}

TEST_F(PagesBuilderTest, NestedPagesLeaveNoFlowFramesForTheEnclosingCall) {
    const XMLReference root = Import("<Document><Pages><Page/></Pages></Document>");
    TPagesBuilder builder(1, 0, PMString());
    // Left in the lists before the build, for a frame that is not in the document. DoPages has to
    // end with the lists empty even then.
    builder.UpdateLinkedTextFramesVectors(WideString("A"), WideString("0"), Ref(UID(5)));
    // Starts at the document element and works down to Pages and Page by itself, so DoPages runs
    // inside DoPages. The lists belong to the builder and are shared by these levels, which is why
    // the inner call has to empty them.
    builder.DoPages(doc, root);
    EXPECT_TRUE(builder.flowNames.empty());
    EXPECT_TRUE(builder.flowFrames.empty());
    EXPECT_TRUE(builder.flowOrders.empty());
    EXPECT_TRUE(builder.flowHeads.empty());
    EXPECT_TRUE(builder.itemGroups.empty());
}

TEST_F(PagesBuilderTest, NestedPagesThreadEachFlowOnce) {
    // A loader's call on the Document element walks down to Pages: the
    // frames threaded there are not threaded again on the way out.
    const XMLReference root = Import(
        "<Document><Pages><Page><TextFrame Z-Index='0' X='50' Y='50' Width='40' Height='20' FlowName='A'"
        " FlowOrder='1'/><TextFrame Z-Index='1' X='50' Y='100' Width='40' Height='20' FlowName='A' FlowOrder='2'/>"
        "</Page></Pages></Document>");
    // Cleared so that the count below covers just the commands of this DoPages call.
    CmdUtils::ClearJournal();
    TPagesBuilder builder(1, 0, PMString());
    builder.DoPages(doc, root);
    int32 links = 0;
    // The comparison counts as 1 or 0, so links ends as the number of link commands.
    for (const CommandRecord& record : CmdUtils::GetJournal()) links += record.commandClass == kLinkTextFramesCmdBoss;
    // Two frames of one flow are threaded with a single link, from order 1 to order 2. Threading
    // them again on an outer level would run a second command.
    EXPECT_LE(links, 1);
    EXPECT_TRUE(builder.flowHeads.empty());
    EXPECT_TRUE(builder.flowFrames.empty());
}

TEST_F(PagesBuilderTest, ColumnsOfATextFrame) {
    TPagesBuilder builder(1, 0, PMString());
    const UID frame = HostPageItems::CreateTextFrame(Ref(HostPages::GetNthPage(doc, 0)), PMRect(0, 0, 300, 200));
    ASSERT_TRUE(frame.IsValid());
    builder.SetAmountOfCoumns(Ref(frame), 3, 12);
    EXPECT_EQ(3, HostStories::GetColumnCount(Ref(frame)));
    // The gutter is given in points: 12 stays 12 although this builder reads millimetres.
    EXPECT_NEAR(12, HostStories::GetColumnGutter(Ref(frame)), 1e-9);
    // anything else is left alone
    const UID box = HostPageItems::CreateRectangle(Ref(HostPages::GetNthPage(doc, 0)), PMRect(0, 0, 10, 10));
    builder.SetAmountOfCoumns(Ref(box), 3, 12);
    builder.SetAmountOfCoumns(kInvalidUIDRef, 3, 12);
    EXPECT_EQ(0, HostStories::GetColumnCount(Ref(box)));
}

// ---------------------------------------------------------------- failures

TEST_F(PagesBuilderTest, InvalidReferencesAreTakenWithoutHarm) {
    TPagesBuilder builder(1, 0, PMString());
    // The item has an attribute for nearly every step, so that the steps called below find a value
    // to apply and really reach the invalid item.
    const XMLReference root = Import(
        "<Page><Rectangle Z-Index='0' Rotation='5' HorizontalScale='2' VerticalScale='2' Skew='3' Stroke='Cyan'"
        " StrokeTint='5' Background='Cyan' FillTint='5' WMode='1' LCap='1' ObjectStyle='' Lock='True' GroupID='g'"
        " QuorvaneID='q' StrokeType='Solid' StrokeThickness='2'/></Page>");
    const XMLReference element = InterfacePtr<IIDXMLElement>(root.Instantiate())->GetNthChild(0);
    // no such page, an invalid document, an invalid element
    EXPECT_EQ(kInvalidUIDRef, builder.CreatePageItem(doc, UID(99999), element));
    EXPECT_EQ(kInvalidUIDRef, builder.CreatePageItem(kInvalidUIDRef, UID(1), element));
    EXPECT_EQ(kInvalidUIDRef, builder.CreatePageItem(doc, HostPages::GetNthPage(doc, 0), XMLReference()));
    // The calls pass the number of steps by hand as 13, the length of this array. A step added or
    // removed here has to change that number as well.
    const TPagesBuilder::ItemStep steps[] = {
        TPagesBuilder::kStepRotation, TPagesBuilder::kStepScale, TPagesBuilder::kStepSkew,  TPagesBuilder::kStepStroke,
        TPagesBuilder::kStepFill,     TPagesBuilder::kStepLook,  TPagesBuilder::kStepWrap,  TPagesBuilder::kStepCap,
        TPagesBuilder::kStepStyle,    TPagesBuilder::kStepGroup, TPagesBuilder::kStepField, TPagesBuilder::kStepId,
        TPagesBuilder::kStepLock};
    // First an item that is no reference at all, then one with a well-formed number that belongs
    // to nothing in the document.
    builder.ApplyItemSteps(doc, HostPages::GetNthPage(doc, 0), kInvalidUIDRef, element, steps, 13);
    builder.ApplyItemSteps(doc, HostPages::GetNthPage(doc, 0), Ref(UID(99999)), element, steps, 13);
    // The group step works with the GroupID, and GroupAllItems uses what was recorded for groups.
    // It is run after the invalid items and once more after the deleted one.
    builder.GroupAllItems();
    // a deleted item
    const UIDRef item = builder.CreatePageItem(doc, HostPages::GetNthPage(doc, 0), element);
    ASSERT_TRUE(HostPageItems::IsPageItem(item));
    // From here on item is a stale reference: it was valid when the builder returned it, but its
    // object is gone.
    ASSERT_EQ(kSuccess, HostPageItems::Delete(UIDList(item)));
    builder.ApplyItemSteps(doc, HostPages::GetNthPage(doc, 0), item, element, steps, 13);
    builder.GroupAllItems();
    // the page setters on a page that is no page
    builder.DoPage(doc, XMLReference());
    builder.PublishGuides(element, doc, UID(99999));
    builder.SetPageTransition(doc, UID(99999), element);
    builder.SetPageSize(element, doc, UID(99999));
    builder.SetPageMargins(element, doc, kInvalidUID);
    EXPECT_EQ(kInvalidUID, builder.GetPageUID(kInvalidUIDRef, element));
    // a deleted page
    const XMLReference page = Import(
        "<Page HorizontalGuides='1' VerticalGuides='2' Transition='Fade' Width='10' Height='10' Margin='1|1|1|1'>"
        "<Rectangle Z-Index='0'/><Path Z-Index='1'><LinePoint PointType='kL' LeftDirPointX='1' LeftDirPointY='1'/>"
        "</Path></Page>");
    // An extra page is added to be deleted, because the document has to keep its own. The number
    // of this page was once valid, unlike 99999 above.
    const UIDList added = HostPages::CreatePages(Ref(HostSpreads::GetNthSpread(doc, 0)), -1, 1);
    ASSERT_EQ(1, added.Length());
    ASSERT_EQ(kSuccess, HostPages::DeletePage(added.GetRef(0)));
    builder.PublishGuides(page, doc, added[0]);
    builder.SetPageTransition(doc, added[0], page);
    builder.SetPageSize(page, doc, added[0]);
    builder.SetPageMargins(page, doc, added[0]);
    builder.DoItems(doc, added[0], page);
    builder.GroupAllItems();
    // The calls on the deleted page must not bring it back or append another one in its place.
    EXPECT_EQ(1, HostPages::CountPages(doc));
    EXPECT_EQ(kInvalidUID, builder.PageStringToUID(kInvalidUIDRef, PMString("1")));
}

TEST_F(PagesBuilderTest, ADocumentThatClosedIsTakenWithoutHarm) {
    const XMLReference root = Import(OnePage("<Rectangle Z-Index='0'/>"));
    // A copy of the reference that stays after CloseAll, when it names a document that no longer
    // exists.
    const UIDRef closed = doc;
    HostDocuments::CloseAll();
    TPagesBuilder builder(1, 0, PMString());
    builder.DoPages(closed, root);
    EXPECT_EQ(kInvalidUIDRef, builder.CreatePageItem(closed, UID(1), root));
    // Gives the fixture an open document again, so that doc does not end the test as a reference
    // to the closed one.
    doc = HostDocuments::NewDocument();
}

}  // namespace
