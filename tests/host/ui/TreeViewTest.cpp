// Tree views: node IDs, the rows a view lays out (and the child counts it
// asks for them), expansion, the selection and its observers, the default
// mouse handling of node widgets, and adapters that answer a cycle.
#include "CaseName.h"
#include "GraphicsPort.h"
#include "HostTreeViews.h"
#include "IPMStream.h"
#include "ISubject.h"
#include "ITreeViewController.h"
#include "ITreeViewMgr.h"
#include "MouseEvents.h"
#include "PanelPicture.h"
#include "TreeTestAdapter.h"
#include "TreeViewWidgetMgr.h"
#include "UITestSupport.h"

using namespace treetest;

namespace {

class SelectionObserver : public IObserver {
public:
    IPMUnknown* QueryInterface(PMIID) const override { return nil; }
    void AddRef() const override {}
    void Release() const override {}
    void Update(const ClassID& change, ISubject*, const PMIID& protocol, void* changedBy) override {
        if (change != kTreeSelectionChangedMessage || protocol != IID_ITREEVIEWCONTROLLER) return;
        auto* controller = static_cast<ITreeViewController*>(changedBy);
        std::string ids;
        for (const NodeID& n : controller->GetSelectedItems()) ids += (ids.empty() ? "" : ",") + IdOf(n);
        seen.push_back(ids);
    }
    std::vector<std::string> seen;  // the selection at each notification
};

class TreeViewTest : public UIHostTest {
protected:
    void SetUp() override {
        UIHostTest::SetUp();
        Tree() = TestTree{"root", {{"root", {"A", "B", "C"}}, {"A", {"A1", "A2"}}, {"A1", {"A1x"}}, {"C", {"C1"}}}, {}};
        tree.reset(MakeTestTree());
        ASSERT_TRUE(tree);
        view = InterfacePtr<ITreeViewMgr>(tree, UseDefaultIID());
        selection = InterfacePtr<ITreeViewController>(tree, UseDefaultIID());
        ASSERT_TRUE(view && selection);
        subject = InterfacePtr<ISubject>(tree, UseDefaultIID());
        subject->AttachObserver(&observer, IID_ITREEVIEWCONTROLLER);
    }
    void TearDown() override {
        subject->DetachObserver(&observer, IID_ITREEVIEWCONTROLLER);
        subject.reset();
        selection.reset();
        view.reset();
        tree.reset();
        UIHostTest::TearDown();
    }
    // The rows as "id/depth", with "+" for an expanded node and "*" for a selected one.
    std::string Rows() const { return RowsText(view, selection, &IdOf); }
    InterfacePtr<IControlView> tree;
    InterfacePtr<ITreeViewMgr> view;
    InterfacePtr<ITreeViewController> selection;
    InterfacePtr<ISubject> subject;
    SelectionObserver observer;
};

}  // namespace

TEST(NodeIDTest, HoldsClonesComparesAndStreams) {
    const NodeID invalid;
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid, kInvalidNodeID);
    NodeID a = Node("Item-7");
    const NodeID copy = a;  // a clone
    EXPECT_NE(copy.Get(), a.Get());
    EXPECT_EQ(copy, a);
    EXPECT_EQ(Node("ITEM-7"), a);  // the test class compares without letter case
    EXPECT_LT(invalid, a);
    EXPECT_NE(Node("Item-8"), a);
    // The host's description of a node ID whose stream form is one string is that string.
    EXPECT_EQ(a.GetDescription().GetUTF8String(), "Item-7");
    EXPECT_EQ(IdOf(HostNodeIDs::MakeFromText(Node(""), PMString("X y"))), "X y");
    EXPECT_FALSE(HostNodeIDs::MakeFromText(invalid, PMString("x")).IsValid());
    NodeID moved = std::move(a);
    EXPECT_TRUE(moved.IsValid());
    a = moved;
    EXPECT_EQ(a, moved);
}

TEST_F(TreeViewTest, RootIsShownExpandedAndOnlyLaidOutNodesAreAskedForChildren) {
    view->ChangeRoot(kTrue);
    EXPECT_EQ(Rows(), "root/0+ A/1 B/1 C/1");
    // Laying a node out asks its child count; A's children are not laid out.
    EXPECT_GE(Tree().childCountAsks["root"], 1);
    EXPECT_GE(Tree().childCountAsks["A"], 1);
    EXPECT_EQ(Tree().childCountAsks.count("A1"), 0u);
    view->ExpandNode(Node("a"));
    EXPECT_EQ(Rows(), "root/0+ A/1+ A1/2 A2/2 B/1 C/1");
    EXPECT_GE(Tree().childCountAsks["A1"], 1);
    EXPECT_EQ(Tree().childCountAsks.count("A1x"), 0u);
    // Expanding an expanded node changes nothing and asks nothing.
    const auto asks = Tree().childCountAsks;
    view->ExpandNode(Node("A"));
    EXPECT_EQ(Tree().childCountAsks, asks);
    EXPECT_EQ(Rows(), "root/0+ A/1+ A1/2 A2/2 B/1 C/1");
}

TEST_F(TreeViewTest, CollapsingKeepsTheExpansionBelowAndRootChangeKeepsOrForgetsIt) {
    view->ChangeRoot(kTrue);
    view->ExpandNode(Node("A"));
    view->ExpandNode(Node("A1"));
    EXPECT_EQ(Rows(), "root/0+ A/1+ A1/2+ A1x/3 A2/2 B/1 C/1");
    view->CollapseNode(Node("A"));
    EXPECT_EQ(Rows(), "root/0+ A/1 B/1 C/1");
    view->ExpandNode(Node("A"));
    EXPECT_EQ(Rows(), "root/0+ A/1+ A1/2+ A1x/3 A2/2 B/1 C/1");
    view->ChangeRoot(kFalse);
    EXPECT_EQ(Rows(), "root/0+ A/1+ A1/2+ A1x/3 A2/2 B/1 C/1");
    view->ChangeRoot(kTrue);
    EXPECT_EQ(Rows(), "root/0+ A/1 B/1 C/1");
    // A recursive expand unfolds every descendant.
    view->ExpandNode(Node("A"), kTrue);
    EXPECT_EQ(Rows(), "root/0+ A/1+ A1/2+ A1x/3+ A2/2+ B/1 C/1");
}

TEST_F(TreeViewTest, NodeChangedReadsTheChildrenAgain) {
    view->ChangeRoot(kTrue);
    view->ExpandNode(Node("C"));
    Tree().children["C"] = {"C2", "C3"};
    view->NodeChanged(Node("C"));
    EXPECT_EQ(Rows(), "root/0+ A/1 B/1 C/1+ C2/2 C3/2");
    Tree().children["root"] = {"B"};
    view->NodeChanged(Node("root"), kTrue, kTrue);
    EXPECT_EQ(Rows(), "root/0+ B/1");
}

TEST_F(TreeViewTest, EverySelectionChangeTellsTheObserversAtOnceAndNoChangeTellsNobody) {
    view->ChangeRoot(kTrue);
    EXPECT_EQ(selection->Select(Node("B")), ITreeViewController::kSelectionChanged);
    EXPECT_EQ(selection->Select(Node("b")), ITreeViewController::kAlreadySelected);
    EXPECT_EQ(selection->Select(kInvalidNodeID), ITreeViewController::kSelectionRefused);
    selection->Select(Node("C"), kTrue, kTrue, kTrue);
    selection->Select(Node("A"), kFalse);  // without notification
    selection->DeselectAll();
    selection->DeselectAll();  // nothing to empty
    EXPECT_EQ(observer.seen, (std::vector<std::string>{"B", "B,C", ""}));
}

TEST_F(TreeViewTest, DeletingOrRebuildingDropsTheNodesThatWentFromTheSelection) {
    view->ChangeRoot(kTrue);
    view->ExpandNode(Node("A"));
    selection->Select(Node("A2"));
    view->BeforeNodeDelete(Node("A"));
    EXPECT_EQ(Rows(), "root/0+ B/1 C/1");
    EXPECT_FALSE(view->IsNodeExpanded(Node("A")));
    selection->Select(Node("C"));
    Tree().children["root"] = {"A", "B"};
    view->ChangeRoot(kFalse);
    EXPECT_EQ(observer.seen, (std::vector<std::string>{"A2", "", "C", ""}));
    // Deleting the root empties the view.
    view->BeforeNodeDelete(Node("root"));
    EXPECT_EQ(view->GetRowCount(), 0);
}

TEST_F(TreeViewTest, NodeWidgetsStandInTheTreeAndTheDefaultHandlerSelectsAndToggles) {
    view->ChangeRoot(kTrue);
    IControlView* widget = view->GetWidgetOfNode(Node("A"));
    ASSERT_TRUE(widget);
    InterfacePtr<IPanelControlData> parts(widget, UseDefaultIID());
    IControlView* name = parts->FindWidget(kTreeNodeNameWidgetID);
    InterfacePtr<IControlView> above(WidgetTree::QueryParentOfKind(name, WidgetKind::kTree));
    EXPECT_EQ(above.get(), tree.get());
    InterfacePtr<ITreeNodeIDData> data(widget, UseDefaultIID());
    EXPECT_EQ(IdOf(data->Get()), "A");
    // The expander shows for a node with children, the name is its description.
    EXPECT_TRUE(parts->FindWidget(kTreeNodeExpanderWidgetID)->IsVisible());
    EXPECT_FALSE(InterfacePtr<IPanelControlData>(view->GetWidgetOfNode(Node("B")), UseDefaultIID())
                     ->FindWidget(kTreeNodeExpanderWidgetID)
                     ->IsVisible());
    EXPECT_EQ(InterfacePtr<ITextControlData>(name, UseDefaultIID())->GetString().GetUTF8String(), "A");
    // Rows are one node widget high, indented by depth.
    EXPECT_EQ(widget->GetFrame().Top(), 16);
    EXPECT_EQ(widget->GetFrame().Left(), 16);

    IEvent down(IEvent::kLButtonDn, PMPoint(2, 2));
    EXPECT_TRUE(HostMouse::SendEvent(widget, down));
    EXPECT_EQ(Rows(), "root/0+ A/1* B/1 C/1");
    IEvent twice(IEvent::kDoubleClick, PMPoint(2, 2));
    EXPECT_TRUE(HostMouse::SendEvent(widget, twice));
    EXPECT_EQ(Rows(), "root/0+ A/1+* A1/2 A2/2 B/1 C/1");
    widget = view->GetWidgetOfNode(Node("A"));
    EXPECT_TRUE(HostMouse::SendEvent(widget, twice));
    EXPECT_EQ(Rows(), "root/0+ A/1* B/1 C/1");
    IEvent right(IEvent::kRButtonDn, PMPoint(2, 2));
    EXPECT_FALSE(HostMouse::SendEvent(widget, right));
}

TEST_F(TreeViewTest, AnAdapterThatAnswersACycleLaysOutEachNodeOnceOnItsPath) {
    Tree().children["A1"] = {"root", "A"};  // ancestors given as children
    Tree().children["A2"] = {"A2"};         // the node itself
    view->ChangeRoot(kTrue);
    view->ExpandNode(Node("A"), kTrue);
    EXPECT_EQ(Rows(), "root/0+ A/1+ A1/2+ A2/2+ B/1 C/1");
}

TEST_F(TreeViewTest, ScrollingKeepsTheNodeInTheShownRows) {
    Tree().children["B"] = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"};
    view->ChangeRoot(kTrue);
    view->ExpandNode(Node("B"));
    ASSERT_EQ(view->GetRowCount(), 12);
    selection->Select(Node("B8"));  // row 10 of 12; 6 rows of 16 are shown
    EXPECT_EQ(view->GetFirstShownRow(), 5);
    EXPECT_EQ(view->GetWidgetOfNode(Node("B8"))->GetFrame().Top(), 80);
    view->ScrollToNode(Node("root"));
    EXPECT_EQ(view->GetFirstShownRow(), 0);
}

TEST_F(TreeViewTest, ViewCallsAreReportedOnlyWhileRecorded) {
    view->ChangeRoot(kTrue);
    EXPECT_EQ(uitest::FindEvent("tree-view"), nullptr);
    HostTreeViews::SetRecordingCalls(kTrue);
    view->ExpandNode(Node("A"));
    HostTreeViews::SetRecordingCalls(kFalse);
    const UIEvent* e = uitest::FindEvent("tree-view");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ToJSON(),
              R"({"event":"tree-view","tree":"0x7F7702","call":"expand","node":"A","flags":["false","false"]})");
}

TEST_F(TreeViewTest, PicturesDrawTheRowsWithTheSelectedOneHighlighted) {
    view->ChangeRoot(kTrue);
    selection->Select(Node("B"));
    GraphicsSurface surface(200, 100);
    HostPanelPicture::DrawPanel(tree, &surface);
    // Right of the name texts: row 2 (B, 32 to 48) is highlighted, row 1 (A) is not.
    EXPECT_NE(surface.GetPixel(195, 40), surface.GetPixel(195, 24));
    EXPECT_EQ(surface.GetPixel(195, 24), surface.GetPixel(195, 56));
    selection->DeselectAll();
    GraphicsSurface after(200, 100);
    HostPanelPicture::DrawPanel(tree, &after);
    EXPECT_EQ(after.GetPixel(195, 40), after.GetPixel(195, 24));
}
