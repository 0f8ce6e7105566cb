// The wheel over a panel with a tree, or over a widget in the tree: the
// tree scrolls by rows (a step a row, the larger step the rows shown; up
// towards the first row), its first shown row held inside its rows, its
// node widgets following, and a "scrolled" event with the new first shown
// row. A turn that moves nothing is refused, as a real panel does nothing
// then.
#include "CaseName.h"
#include "HostTreeViews.h"
#include "ITreeViewHierarchyAdapter.h"
#include "ITreeViewMgr.h"
#include "Panels.h"
#include "UITestSupport.h"

using namespace uitest;

namespace {

class TreeWheelTest : public UIHostTest {
protected:
    void SetUp() override {
        UIHostTest::SetUp();
        InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
        ASSERT_EQ(kSuccess, panels->ShowPanelByWidgetID(kTreePanel));
        ASSERT_TRUE(PlugInTree());
        view = InterfacePtr<ITreeViewMgr>(PlugInTree(), UseDefaultIID());
        ASSERT_TRUE(view);
    }
    void TearDown() override {
        view.reset();
        UIHostTest::TearDown();
    }
    // All eight nodes unfolded: eight rows, four of them shown, so the
    // first shown row goes from 0 to 4.
    void UnfoldAll() {
        for (const char* id : {"Alpha", "Alpha-1", "Gamma"}) view->ExpandNode(PlugInTreeNode(id));
        ASSERT_EQ(view->GetRowCount(), 8);
        ASSERT_EQ(view->GetShownRowCount(), 4);
    }
    InterfacePtr<ITreeViewMgr> view;
};

struct TurnCase {
    const char* label;
    int32 from;   // the first shown row before the turn
    int32 steps;  // positive: up
    bool large;
    int32 to;  // the first shown row after it; -1: refused, nothing moved
};

const TurnCase kTurnCases[] = {
    {"a step down", 0, -1, false, 1},
    {"three steps down", 0, -3, false, 3},
    {"past the end stops at the last rows", 1, -10, false, 4},
    {"the larger step down is the rows shown", 0, -1, true, 4},
    {"a step up", 4, 1, false, 3},
    {"the larger step up", 4, 1, true, 0},
    {"up at the top", 0, 1, false, -1},
    {"down at the end", 4, -2, false, -1},
    {"the larger step up at the top", 0, 2, true, -1},
};

class TreeWheelTurn : public TreeWheelTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TreeWheelTurn, ScrollsTheRowsOrIsRefused) {
    const TurnCase& c = GetParam();
    UnfoldAll();
    // The row that starts the shown rows, brought in from below.
    view->ScrollToNode(view->GetNodeAtRow(c.from + view->GetShownRowCount() - 1));
    ASSERT_EQ(view->GetFirstShownRow(), c.from);
    HostUIEventLog::ClearEvents();

    const UIResult r = HostUI::TurnWheel(kTreePanel, PMReal(c.steps), c.large ? kTrue : kFalse);
    if (c.to < 0) {
        EXPECT_EQ(r.status, UIResult::kRefused);
        EXPECT_EQ(r.reason, "widget 0x610030 has nothing to scroll that way");
        EXPECT_EQ(EventKinds(), std::vector<std::string>{"refused"});
        EXPECT_EQ(view->GetFirstShownRow(), c.from);
        return;
    }
    ASSERT_TRUE(r.IsDone()) << r.reason;
    EXPECT_EQ(view->GetFirstShownRow(), c.to);
    // The event and the dump say the same first shown row, from 1.
    const UIEvent* scrolled = FindEvent("scrolled");
    ASSERT_TRUE(scrolled);
    EXPECT_EQ(scrolled->Find("widget")->text, "0x610031");
    EXPECT_EQ(scrolled->Find("first-shown")->number, c.to + 1);
    EXPECT_EQ(scrolled->Find("row-count")->number, 8);
    EXPECT_EQ(scrolled->Find("shown-rows")->number, 4);
    EXPECT_EQ(HostTreeViews::DumpTree(PlugInTree()).Find("first-shown")->number, c.to + 1);
    // The node widgets follow: the first shown row stands at the tree's top.
    IControlView* top = view->GetWidgetOfNode(view->GetNodeAtRow(c.to));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetFrame().Top(), 0);
}

INSTANTIATE_TEST_SUITE_P(Turns, TreeWheelTurn, ::testing::ValuesIn(kTurnCases), CaseNameOf<&TurnCase::label>());

TEST_F(TreeWheelTest, IsRefusedWhenTheRowsFitOrTheTreeCannotBeReached) {
    // Four rows fit the tree's height: nothing to scroll.
    ASSERT_EQ(view->GetRowCount(), 4);
    HostUIEventLog::ClearEvents();
    UIResult r = HostUI::TurnWheel(kTreePanel, PMReal(-1), kFalse);
    EXPECT_EQ(r.status, UIResult::kRefused);
    EXPECT_EQ(r.reason, "widget 0x610030 has nothing to scroll that way");
    EXPECT_EQ(FindEvent("scrolled"), nullptr);

    // Rows to scroll, but the tree disabled or hidden: the wheel never
    // reaches it.
    UnfoldAll();
    for (bool hide : {false, true}) {
        if (hide)
            PlugInTree()->Hide();
        else
            PlugInTree()->Disable();
        r = HostUI::TurnWheel(kTreePanel, PMReal(-1), kFalse);
        EXPECT_EQ(r.status, UIResult::kRefused) << hide;
        EXPECT_EQ(view->GetFirstShownRow(), 0) << hide;
        PlugInTree()->Enable();
        PlugInTree()->Show();
    }
    // Reachable again, it scrolls.
    EXPECT_TRUE(HostUI::TurnWheel(kTreePanel, PMReal(-1), kFalse).IsDone());
    EXPECT_EQ(view->GetFirstShownRow(), 1);

    // A hidden panel is refused as such.
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    ASSERT_EQ(kSuccess, panels->HidePanelByWidgetID(kTreePanel));
    r = HostUI::TurnWheel(kTreePanel, PMReal(-1), kFalse);
    EXPECT_EQ(r.reason, "widget 0x610030 is hidden");
}

// Over a widget, the turn goes to it and then to the widgets it stands in,
// up to its panel: a row's name text and its node widget leave it to the
// tree; the text beside the tree has nothing above it but the panel.
TEST_F(TreeWheelTest, OverAWidgetGoesToItAndTheWidgetsItStandsIn) {
    UnfoldAll();
    EXPECT_TRUE(HostUI::TurnWheel(kTree, PMReal(-1), kFalse).IsDone());
    EXPECT_EQ(view->GetFirstShownRow(), 1);
    EXPECT_TRUE(HostUI::TurnWheel(kTreeNodeName, PMReal(-1), kFalse).IsDone());
    EXPECT_EQ(view->GetFirstShownRow(), 2);
    UIResult r = HostUI::TurnWheel(kTreeStatus, PMReal(-1), kFalse);
    EXPECT_EQ(r.reason, "widget 0x610032 has nothing to scroll that way");
    EXPECT_EQ(view->GetFirstShownRow(), 2);
    // The tree disabled: a turn over it is refused as a press would be.
    PlugInTree()->Disable();
    r = HostUI::TurnWheel(kTreeNodeName, PMReal(-1), kFalse);
    EXPECT_EQ(r.reason, "widget 0x610035 is in a disabled tree");
    EXPECT_EQ(view->GetFirstShownRow(), 2);
    PlugInTree()->Enable();
    // No such widget in a shown panel.
    EXPECT_EQ(HostUI::TurnWheel(WidgetID(0x7FFFFF), PMReal(-1), kFalse).status, UIResult::kNotFound);
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    ASSERT_EQ(kSuccess, panels->HidePanelByWidgetID(kTreePanel));
    r = HostUI::TurnWheel(kTree, PMReal(-1), kFalse);
    EXPECT_EQ(r.status, UIResult::kNotFound);
    EXPECT_EQ(r.reason, "no widget 0x610031 in a shown panel");
}

}  // namespace
