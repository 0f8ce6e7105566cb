// What a snapshot of page items shows: the items stacked as their page
// stacks them (layer by layer from the back, a master's items behind the
// page's own on each layer, otherwise in the list's order), whatever order
// the list gives them in, so that items that cover their page draw as the
// page's own snapshot does.
#include <string>
#include <vector>

#include "CaseName.h"
#include "OutputFiles.h"
#include "Output.h"
#include "TextTestSupport.h"

namespace {

enum Where { kOnPage, kOnMaster };
enum OnLayer { kBack, kFront };
enum Paint { kRed, kGreen, kBlue };

// A filled rectangle, at page coordinates of the document's page or of the
// master page it shows.
struct Box {
    Where where;
    OnLayer layer;
    PMRect onPage;
    Paint paint;
};

// The colour the snapshot shows at a point of the page.
struct Probe {
    PMReal x, y;
    Paint paint;
};

struct OrderCase {
    const char* name;
    std::vector<Box> boxes;  // created and listed in this order
    std::vector<Probe> probes;
};

// Each list is in the order a walk of the document gives: the spreads
// before the masters, on each spread the front layer first.
const OrderCase kOrderCases[] = {
    {"ALayerInFrontCoversALayerBehind",
     {{kOnPage, kFront, PMRect(100, 100, 300, 300), kRed}, {kOnPage, kBack, PMRect(200, 200, 400, 400), kBlue}},
     {{250, 250, kRed}, {150, 150, kRed}, {350, 350, kBlue}}},
    {"AMastersItemsLieBehindThePagesOwn",
     {{kOnPage, kBack, PMRect(200, 200, 400, 400), kBlue}, {kOnMaster, kBack, PMRect(0, 0, 612, 792), kGreen}},
     {{300, 300, kBlue}, {50, 50, kGreen}, {500, 700, kGreen}}},
    {"AMasterItemOnAFrontLayerCoversThePageBehindIt",
     {{kOnPage, kBack, PMRect(200, 200, 400, 400), kBlue}, {kOnMaster, kFront, PMRect(250, 250, 350, 350), kRed}},
     {{300, 300, kRed}, {220, 220, kBlue}}},
    {"ItemsOfOneLayerStackInTheListsOrder",
     {{kOnPage, kBack, PMRect(100, 100, 300, 300), kBlue}, {kOnPage, kBack, PMRect(200, 200, 400, 400), kRed}},
     {{250, 250, kRed}, {150, 150, kBlue}}},
    {"EverythingAtOnce",
     {{kOnPage, kFront, PMRect(100, 100, 200, 200), kRed},
      {kOnPage, kBack, PMRect(150, 150, 300, 300), kBlue},
      {kOnMaster, kFront, PMRect(280, 280, 400, 400), kGreen},
      {kOnMaster, kBack, PMRect(0, 0, 612, 792), kRed}},
     {{175, 175, kRed}, {250, 250, kBlue}, {290, 290, kGreen}, {500, 500, kRed}}},
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class ItemSnapshotTest : public TextTest, public ::testing::WithParamInterface<OrderCase> {
protected:
    void SetUp() override {
        TextTest::SetUp();
        fBack = Ref(HostLayers::FindLayer(fDoc, PMString("Layer 1")));
        fFront = Ref(HostLayers::CreateLayer(fDoc, PMString("Front")));  // a new layer goes in front
        ASSERT_TRUE(fFront.GetUID().IsValid());
        ASSERT_EQ(1, HostLayers::GetLayerIndex(fFront));
        fMasterPage = Ref(HostMasters::GetMasterPageFor(Page()));
        ASSERT_TRUE(fMasterPage.GetUID().IsValid());
        const std::vector<PMReal> components[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (const std::vector<PMReal>& rgb : components)
            fColors.push_back(Ref(HostSwatches::CreateColor(fDoc, PMString(""), kPMCsRGB, rgb)));
    }

    UID Add(const Box& box) { return AddTo(box.where == kOnMaster ? fMasterPage : Page(), box); }
    UID AddTo(const UIDRef& page, const Box& box) {
        EXPECT_EQ(kSuccess, HostLayers::SetActiveLayer(box.layer == kFront ? fFront : fBack));
        const UID rect =
            HostPageItems::CreateRectangle(page, HostPages::GetPageToPasteboard(page).TransformRect(box.onPage));
        EXPECT_EQ(kSuccess, HostAppearance::SetFillColor(UIDList(Ref(rect)), fColors[box.paint]));
        return rect;
    }

    // The snapshot at 72 pixels per inch (a pixel a point), decoded.
    bool Snap(const UIDList& items, const std::string& name) {
        fFile = fDir->File(name);
        return HostSnapshot::SnapshotItems(items, SnapshotOptions(), IDFile(fFile)) == kSuccess &&
               DecodeJpeg(fFile, &fWidth, &fHeight, &fRGB);
    }

    Paint PaintAt(PMReal x, PMReal y) const {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(fWidth) + static_cast<size_t>(x)) * 3;
        const int r = fRGB[at], g = fRGB[at + 1], b = fRGB[at + 2];
        return r > g && r > b ? kRed : g > b ? kGreen : kBlue;
    }

    UIDRef fBack, fFront, fMasterPage;
    std::vector<UIDRef> fColors;
    std::string fFile;
    int fWidth = 0, fHeight = 0;
    std::vector<uint8_t> fRGB;
};

TEST_P(ItemSnapshotTest, StacksTheItemsAsThePageDoes) {
    const OrderCase& c = GetParam();
    UIDList items(fDoc.GetDataBase());
    PMRect covered;
    for (size_t i = 0; i < c.boxes.size(); ++i) {
        items.Append(Add(c.boxes[i]));
        covered = i == 0 ? c.boxes[i].onPage : covered.Union(c.boxes[i].onPage);
    }
    ASSERT_TRUE(Snap(items, "items.jpg"));
    // The snapshot covers the items (the one-page spread and its master
    // put the page at the same place), its top-left at theirs.
    ASSERT_EQ(static_cast<int>(covered.Width()), fWidth);
    ASSERT_EQ(static_cast<int>(covered.Height()), fHeight);
    for (const Probe& p : c.probes)
        EXPECT_EQ(p.paint, PaintAt(p.x - covered.Left(), p.y - covered.Top())) << "at " << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(Stacking, ItemSnapshotTest, ::testing::ValuesIn(kOrderCases), CaseNameOf<&OrderCase::name>());

// A page whose master covers it: its items, listed as a walk of the
// document gives them, draw as the page's snapshot, pixel for pixel within
// the noise of the JPEG coding.
TEST_F(ItemSnapshotTest, ItemsThatCoverTheirPageDrawAsThePage) {
    const Box boxes[] = {{kOnPage, kFront, PMRect(100, 100, 300, 300), kRed},
                         {kOnPage, kBack, PMRect(200, 200, 500, 500), kBlue},
                         {kOnMaster, kFront, PMRect(0, 600, 612, 700), kGreen},
                         {kOnMaster, kBack, PMRect(0, 0, 612, 792), kGreen}};
    UIDList items(fDoc.GetDataBase());
    for (const Box& box : boxes) items.Append(Add(box));
    UseFont("Liberation Sans", "Bold", 28, 0);
    ASSERT_EQ(kSuccess, HostLayers::SetActiveLayer(fFront));
    const UIDRef title = Frame(50, 620, 500, 60);
    Put(StoryOf(title), "Spring planting");
    items.Insert(title.GetUID(), 0);  // the front layer's page items come first

    ASSERT_TRUE(Snap(items, "items.jpg"));
    const std::string page = fDir->File("page.jpg");
    ASSERT_EQ(kSuccess, HostSnapshot::SnapshotPage(Page(), SnapshotOptions(), IDFile(page)));
    EXPECT_EQ(0, CountPixelsApart(fFile, page, 24));
}

// A master's item is drawn only where a page shows it: not from a master
// that no page has, nor once the page has its own copy of it (which may
// stand elsewhere); and the snapshot covers what is drawn.
TEST_F(ItemSnapshotTest, AMastersItemsDrawOnlyWhereAPageShowsThem) {
    const UID background = Add({kOnMaster, kBack, PMRect(0, 0, 612, 792), kGreen});
    const UID box = Add({kOnMaster, kFront, PMRect(100, 100, 200, 200), kRed});
    const UIDRef copy = HostMasters::OverrideMasterItem(Ref(box), Page());
    ASSERT_TRUE(copy.GetDataBase());
    ASSERT_EQ(kSuccess, HostGeometry::Move(UIDList(copy), 300, 300));
    const UIDRef unused = Ref(HostMasters::CreateMasterSpread(fDoc, PMString("B"), PMString("Unused")));
    ASSERT_TRUE(unused.GetUID().IsValid());
    const UIDRef unusedPage = Ref(HostSpreads::GetNthPage(unused, 0));
    const UID cover = AddTo(unusedPage, {kOnMaster, kFront, PMRect(0, 0, 612, 792), kBlue});
    const UID beyond = AddTo(unusedPage, {kOnMaster, kFront, PMRect(-100, -100, 50, 50), kBlue});
    // As a walk of the document lists them: the spread's, then each master's.
    UIDList items(fDoc.GetDataBase());
    for (UID item : {copy.GetUID(), box, background, cover, beyond}) items.Append(item);

    ASSERT_TRUE(Snap(items, "items.jpg"));
    ASSERT_EQ(612, fWidth);
    ASSERT_EQ(792, fHeight);
    const Probe probes[] = {{150, 150, kGreen}, {450, 450, kRed}, {30, 30, kGreen}, {600, 780, kGreen}};
    for (const Probe& p : probes) EXPECT_EQ(p.paint, PaintAt(p.x, p.y)) << "at " << p.x << ", " << p.y;
}

}  // namespace
