// Finding a widget in a panel by its ID: breadth first, within a depth of
// nested panels, the first found at the shallowest level.
#include "AllocationCount.h"
#include "ExtrasTestSupport.h"
#include "IPanelControlData.h"
#include "WidgetTestSupport.h"

namespace {

// Builds a small tree of panels and buttons and checks which widget a search by ID returns at a
// given depth. The fixture makes the tree afresh for each test and keeps plain pointers to the
// widgets the tests expect back. Three buttons at two levels share one ID, so the widget found
// shows the order of the search. The last test counts the allocations made by a search for a
// widget directly in the panel.
constexpr WidgetID kRootID(0x7F7B01), kFirstID(0x7F7B02), kFirstInnerID(0x7F7B03), kSecondID(0x7F7B04),
    kThirdID(0x7F7B05), kButtonID(0x7F7B06), kTwiceID(0x7F7B07), kAbsentID(0x7F7B08);

// root
//   first (panel)
//     first inner (panel)
//       twice (button, level 2)
//   second (panel)
//     twice (button, level 1)
//   third (panel)
//     twice (button, level 1)
//   button
class PanelSearchTest : public UIExtrasTest {
protected:
    void SetUp() override {
        UIExtrasTest::SetUp();
        const PMRect frame(0, 0, 10, 10);
        fRoot.reset(widgettest::MakeWidget(kPanelWidgetBoss, WidgetKind::kPanel, kRootID, frame));
        ASSERT_TRUE(fRoot);
        IControlView* first = widgettest::AddWidget(fRoot, kPanelWidgetBoss, WidgetKind::kPanel, kFirstID, frame);
        fFirstInner = widgettest::AddWidget(first, kPanelWidgetBoss, WidgetKind::kPanel, kFirstInnerID, frame);
        fDeep = widgettest::AddWidget(fFirstInner, kButtonWidgetBoss, WidgetKind::kButton, kTwiceID, frame);
        IControlView* second = widgettest::AddWidget(fRoot, kPanelWidgetBoss, WidgetKind::kPanel, kSecondID, frame);
        fShallow = widgettest::AddWidget(second, kButtonWidgetBoss, WidgetKind::kButton, kTwiceID, frame);
        IControlView* third = widgettest::AddWidget(fRoot, kPanelWidgetBoss, WidgetKind::kPanel, kThirdID, frame);
        // No pointer is kept to this third button, so a search that returned it would fail the
        // comparison with fShallow.
        widgettest::AddWidget(third, kButtonWidgetBoss, WidgetKind::kButton, kTwiceID, frame);
        fButton = widgettest::AddWidget(fRoot, kButtonWidgetBoss, WidgetKind::kButton, kButtonID, frame);
        fPanel = InterfacePtr<IPanelControlData>(fRoot, IID_IPANELCONTROLDATA);
        ASSERT_TRUE(fPanel);
    }
    void TearDown() override {
        // The children go first, while the root is still held. TearDown also runs after a failed
        // assertion in SetUp, when fPanel may still be nil.
        if (fPanel) fPanel->ReleaseAll();
        fPanel.reset();
        fRoot.reset();
        UIExtrasTest::TearDown();
    }

    InterfacePtr<IControlView> fRoot;
    InterfacePtr<IPanelControlData> fPanel;
    IControlView* fFirstInner = nil;
    IControlView* fDeep = nil;
    IControlView* fShallow = nil;
    IControlView* fButton = nil;
};

TEST_F(PanelSearchTest, FindsTheShallowestFirstWithinTheDepth) {
    // Depth 0 looks at the panel's own children and each further step at one more level of panels.
    // At depth 2 the button under the first inner panel is within reach, yet the second panel's
    // button at level 1 wins.
    const struct {
        const char* name;
        WidgetID id;
        int32 depth;
        IControlView* expected;
    } cases[] = {
        {"own widget", kButtonID, 0, fButton},
        {"own widget, any depth", kButtonID, 3, fButton},
        {"inner panel beyond the depth", kFirstInnerID, 0, nullptr},
        {"inner panel", kFirstInnerID, 1, fFirstInner},
        {"twice, beyond the depth", kTwiceID, 0, nullptr},
        {"twice, the first sibling's at level 1", kTwiceID, 1, fShallow},
        {"twice, level 1 before an earlier panel's level 2", kTwiceID, 2, fShallow},
        {"absent", kAbsentID, 5, nullptr},
        {"negative depth", kFirstInnerID, -1, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, fPanel->FindWidget(c.id, c.depth)) << c.name;
    }
    // Depth counts from the panel searched: the button at level 2 from the root is at level 0
    // here.
    InterfacePtr<IPanelControlData> firstInner(fFirstInner, IID_IPANELCONTROLDATA);
    ASSERT_TRUE(firstInner);
    EXPECT_EQ(fDeep, firstInner->FindWidget(kTwiceID, 0));
}

TEST_F(PanelSearchTest, FindingAnOwnWidgetAllocatesNothing) {
    const long long before = AllocationsMade();
    if (before < 0) GTEST_SKIP() << "allocations are counted in sanitizer builds only";
    IControlView* found = fPanel->FindWidget(kButtonID, 4);
    // The difference is taken before the expectations, so what they allocate is not counted.
    const long long made = AllocationsMade() - before;
    EXPECT_EQ(fButton, found);
    EXPECT_EQ(0, made);
}

}  // namespace
