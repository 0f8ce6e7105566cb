// Tree views: node IDs, the rows a view lays out (and the child counts it
// asks for them), expansion, the selection and its observers, the default
// mouse handling of node widgets, and adapters that answer a cycle.
#include <algorithm>
#include <functional>

#include "CaseName.h"
#include "GraphicsPort.h"
#include "HostTreeViews.h"
#include "IPMStream.h"
#include "ISession.h"
#include "ISubject.h"
#include "ITreeViewController.h"
#include "ITreeViewMgr.h"
#include "MouseEvents.h"
#include "PanelPicture.h"
#include "TreeTestAdapter.h"
#include "TreeViewWidgetMgr.h"
#include "UITestSupport.h"
#include "WidgetData.h"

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

TEST_F(TreeViewTest, LayingOutAgainKeepsTheWidgetsOfRowsWhoseNodeStaysAndFillsThemAgain) {
    view->ChangeRoot(kTrue);
    IControlView* b = view->GetWidgetOfNode(Node("B"));
    IControlView* c = view->GetWidgetOfNode(Node("C"));
    ASSERT_TRUE(b && c);
    auto expanderShown = [](IControlView* widget) {
        return InterfacePtr<IPanelControlData>(widget, UseDefaultIID())
            ->FindWidget(kTreeNodeExpanderWidgetID)
            ->IsVisible();
    };
    EXPECT_FALSE(expanderShown(b));
    InterfacePtr<IPanelControlData> rows(tree, UseDefaultIID());
    // A goes, B gets a child: B and C keep their widgets, moved up a row
    // and filled from the model as it is now.
    Tree().children["root"] = {"B", "C"};
    Tree().children["B"] = {"B1"};
    view->ChangeRoot(kFalse);
    EXPECT_EQ(Rows(), "root/0+ B/1 C/1");
    ASSERT_EQ(view->GetWidgetOfNode(Node("B")), b);
    ASSERT_EQ(view->GetWidgetOfNode(Node("C")), c);
    EXPECT_TRUE(expanderShown(b));
    EXPECT_EQ(b->GetFrame().Top(), 16);
    EXPECT_EQ(rows->Length(), 3);
    EXPECT_EQ(rows->GetIndex(b), 1);
    // A node changed with its descendants: the same.
    view->ExpandNode(Node("B"));
    IControlView* b1 = view->GetWidgetOfNode(Node("B1"));
    Tree().children["B"] = {"B1", "B2"};
    view->NodeChanged(Node("root"), kTrue);
    EXPECT_EQ(Rows(), "root/0+ B/1+ B1/2 B2/2 C/1");
    EXPECT_EQ(view->GetWidgetOfNode(Node("B")), b);
    EXPECT_EQ(view->GetWidgetOfNode(Node("B1")), b1);
    EXPECT_EQ(rows->Length(), 5);
    EXPECT_EQ(rows->GetIndex(view->GetWidgetOfNode(Node("B2"))), 3);
}

// A row that goes leaves its widget for a row that comes: it shows the new
// node with its parts as the layout makes them, whatever the old row set.
TEST_F(TreeViewTest, ARowThatComesTakesTheWidgetOfARowThatWentAsItsLayoutMakesIt) {
    view->ChangeRoot(kTrue);
    IControlView* a = view->GetWidgetOfNode(Node("A"));
    ASSERT_TRUE(a);
    InterfacePtr<IPanelControlData> parts(a, UseDefaultIID());
    IControlView* icon = parts->FindWidget(kTreeNodeIconWidgetID);
    IControlView* name = parts->FindWidget(kTreeNodeNameWidgetID);
    ASSERT_TRUE(icon && name);
    icon->SetRsrcID(77);
    InterfacePtr<IRsrcIDData>(icon, UseDefaultIID())->Set(77, kHostPluginID);
    name->Disable();
    icon->Hide();
    Tree().children["root"] = {"B", "C"};
    view->ChangeRoot(kFalse);
    EXPECT_EQ(Rows(), "root/0+ B/1 C/1");
    Tree().children["root"] = {"B", "C", "D"};
    view->ChangeRoot(kFalse);
    EXPECT_EQ(Rows(), "root/0+ B/1 C/1 D/1");
    ASSERT_EQ(view->GetWidgetOfNode(Node("D")), a);
    EXPECT_EQ(IdOf(InterfacePtr<ITreeNodeIDData>(a, UseDefaultIID())->Get()), "D");
    EXPECT_EQ(icon->GetRsrcID(), 0);
    EXPECT_EQ(InterfacePtr<IRsrcIDData>(icon, UseDefaultIID())->GetRsrcID(), 0);
    EXPECT_TRUE(icon->IsVisible());
    EXPECT_TRUE(name->IsEnabled());
    EXPECT_EQ(InterfacePtr<ITextControlData>(name, UseDefaultIID())->GetString().GetUTF8String(), "D");
    EXPECT_FALSE(parts->FindWidget(kTreeNodeExpanderWidgetID)->IsVisible());
    InterfacePtr<IPanelControlData> rows(tree, UseDefaultIID());
    EXPECT_EQ(rows->GetIndex(a), 3);
    EXPECT_EQ(a->GetFrame().Top(), 48);
    EXPECT_EQ(HostTreeViews::DumpTree(tree).ToJSON(),
              R"({"event":"tree","tree":")" + FormatID(tree->GetWidgetID().Get()) +
                  R"(","rows":[{"id":"root","text":"root","icon":0,"depth":0,"expanded":true,"selected":false},)"
                  R"({"id":"B","text":"B","icon":0,"depth":1,"expanded":false,"selected":false},)"
                  R"({"id":"C","text":"C","icon":0,"depth":1,"expanded":false,"selected":false},)"
                  R"({"id":"D","text":"D","icon":0,"depth":1,"expanded":false,"selected":false}]})");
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

// The colour a picture gives the user interface's colour number.
uint32 PictureColor(int32 number) {
    InterfacePtr<IUIColorUtils> colors(UtilsBoss::QueryUtils<IUIColorUtils>());
    const UIColor c = colors->GetRGBColor(number);
    GraphicsSurface surface(1, 1);
    IGraphicsPort* port = surface.GetGraphicsPort();
    port->SetRGBColor(c.red, c.green, c.blue);
    port->StartNewPath();
    port->AddRectPath(0, 0, 1, 1);
    port->Fill();
    return surface.GetPixel(0, 0);
}

// The pixels of the line from (x0, y0) to (x1, y1) (one of them the same)
// that are not of the colour, as "x,y" texts.
std::vector<std::string> PixelsNotOf(const GraphicsSurface& surface, int32 x0, int32 y0, int32 x1, int32 y1,
                                     uint32 color) {
    std::vector<std::string> off;
    for (int32 y = y0; y <= y1; ++y)
        for (int32 x = x0; x <= x1; ++x)
            if (surface.GetPixel(x, y) != color) off.push_back(std::to_string(x) + "," + std::to_string(y));
    return off;
}

// A tree of 12 rows in a height of six (200 x 100, rows of 16): the rows
// stay inside its frame, and a scroll bar inside its right edge shows
// which rows are shown; once the rows fit again the bar goes.
TEST_F(TreeViewTest, ATreeWhoseRowsDoNotFitDrawsThemInsideItsFrameAndShowsAScrollBar) {
    const uint32 frame = PictureColor(2), face = PictureColor(0), highlight = PictureColor(4);
    Tree().children["B"] = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"};
    view->ChangeRoot(kTrue);
    selection->Select(Node("B"));
    auto draw = [this] {
        auto surface = std::make_unique<GraphicsSurface>(200, 120);
        HostPanelPicture::DrawPanel(tree, surface.get());
        return surface;
    };
    // The four rows fit: no bar, B's row (32 to 48) highlighted to the frame.
    EXPECT_FALSE(HostTreeViews::NeedsScrollBar(view));
    EXPECT_EQ(view->GetShownRowCount(), 6);
    EXPECT_EQ(draw()->GetPixel(195, 40), highlight);
    EXPECT_EQ(HostTreeViews::DumpTree(tree).Find("shown-rows"), nullptr);

    view->ExpandNode(Node("B"));
    ASSERT_EQ(view->GetRowCount(), 12);
    ASSERT_TRUE(HostTreeViews::NeedsScrollBar(view));
    // Row 7 (B4, 96 to 112) is laid out across the bottom edge; it,
    // selected too, and the rows above draw inside the frame only: the
    // frame's four edges are whole and nothing is drawn below it.
    selection->Select(Node("B4"), kFalse, kFalse, kTrue);
    ASSERT_TRUE(view->GetWidgetOfNode(Node("B4")));
    std::unique_ptr<GraphicsSurface> top = draw();
    EXPECT_EQ(PixelsNotOf(*top, 0, 99, 199, 99, frame), std::vector<std::string>());
    EXPECT_EQ(PixelsNotOf(*top, 0, 0, 199, 0, frame), std::vector<std::string>());
    EXPECT_EQ(PixelsNotOf(*top, 0, 0, 0, 99, frame), std::vector<std::string>());
    EXPECT_EQ(PixelsNotOf(*top, 199, 0, 199, 99, frame), std::vector<std::string>());
    EXPECT_EQ(PixelsNotOf(*top, 0, 100, 199, 119, 0xFFFFFF), std::vector<std::string>());
    // The bar (184 to 199) shows half the rows, at the start: its thumb
    // fills the top of the track, the bottom is the bar's face, and B's
    // row stops at the bar.
    EXPECT_EQ(top->GetPixel(191, 10), frame);
    EXPECT_EQ(top->GetPixel(191, 90), face);
    EXPECT_EQ(top->GetPixel(180, 40), highlight);
    EXPECT_NE(top->GetPixel(186, 40), highlight);

    // Scrolled to the last row: the thumb stands at the end of the track,
    // and the rows shown keep out of the bar.
    selection->Select(Node("C"));
    EXPECT_EQ(view->GetFirstShownRow(), 6);
    std::unique_ptr<GraphicsSurface> end = draw();
    EXPECT_EQ(end->GetPixel(191, 10), face);
    EXPECT_EQ(end->GetPixel(191, 90), frame);
    EXPECT_EQ(end->GetPixel(180, 88), highlight);  // C, the last row
    EXPECT_EQ(end->GetPixel(191, 88), frame);
    EXPECT_EQ(PixelsNotOf(*end, 0, 99, 199, 99, frame), std::vector<std::string>());
    // The dump says where the tree stands.
    const UIEvent dump = HostTreeViews::DumpTree(tree);
    ASSERT_TRUE(dump.Find("shown-rows"));
    EXPECT_EQ(dump.Find("row-count")->number, 12);
    EXPECT_EQ(dump.Find("first-shown")->number, 7);
    EXPECT_EQ(dump.Find("shown-rows")->number, 6);

    // Folded again, the rows fit: all are shown from the top, without a bar.
    view->CollapseNode(Node("B"));
    EXPECT_EQ(view->GetFirstShownRow(), 0);
    EXPECT_FALSE(HostTreeViews::NeedsScrollBar(view));
    EXPECT_EQ(draw()->GetPixel(195, 56), highlight);  // C, row 4
    EXPECT_EQ(HostTreeViews::DumpTree(tree).Find("first-shown"), nullptr);
}

// Large trees: a view lays out the rows shown and a bounded margin, asks
// the child count of those alone, and still answers for every row.
class LargeTreeViewTest : public TreeViewTest {
protected:
    // The node widgets in the tree, in order: each widget's node.
    std::vector<std::string> WidgetNodes() const {
        std::vector<std::string> nodes;
        InterfacePtr<IPanelControlData> rows(tree, UseDefaultIID());
        for (int32 i = 0; i < rows->Length(); ++i)
            nodes.push_back(IdOf(InterfacePtr<ITreeNodeIDData>(rows->GetWidget(i), UseDefaultIID())->Get()));
        return nodes;
    }
    static std::string Name(int i) { return "N" + std::to_string(i); }
};

TEST_F(LargeTreeViewTest, ATenThousandChildNodeLaysOutTheShownRowsAndAMarginAndScrollsToAnyRow) {
    std::vector<std::string>& children = Tree().children["B"];
    for (int i = 0; i < 10000; ++i) children.push_back(Name(i));
    view->ChangeRoot(kTrue);
    view->ExpandNode(Node("B"));
    ASSERT_EQ(view->GetRowCount(), 10004);
    // The tree shows 100 / 16 = 6 rows; 48 more below are laid out.
    EXPECT_EQ(view->GetFirstLaidOutRow(), 0);
    EXPECT_EQ(view->GetLaidOutRowCount(), 54);
    EXPECT_EQ(WidgetNodes().size(), 54u);
    EXPECT_EQ(Tree().childCountAsks.count(Name(50)), 1u);  // row 53
    EXPECT_EQ(Tree().childCountAsks.count(Name(51)), 0u);
    // Every row answers, laid out or not.
    EXPECT_EQ(IdOf(view->GetNodeAtRow(7003)), Name(7000));
    EXPECT_EQ(view->GetDepthAtRow(7003), 2);
    EXPECT_EQ(view->GetRowOfNode(Node(Name(9999))), 10002);
    EXPECT_EQ(view->GetRowOfNode(Node("C")), 10003);
    EXPECT_EQ(view->GetWidgetOfNode(Node(Name(7000))), nullptr);

    // Selecting a row far below scrolls to it: it and its margin are laid out.
    selection->Select(Node(Name(7000)));
    EXPECT_EQ(view->GetFirstShownRow(), 7003 - 5);
    IControlView* widget = view->GetWidgetOfNode(Node(Name(7000)));
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->GetFrame().Top(), 5 * 16);
    EXPECT_EQ(view->GetFirstLaidOutRow(), 7003 - 5 - 48);
    EXPECT_EQ(view->GetLaidOutRowCount(), 48 + 6 + 48);
    EXPECT_EQ(Tree().childCountAsks.count(Name(5000)), 0u);

    // The dump lists the rows laid out and says which they are.
    const UIEvent dump = HostTreeViews::DumpTree(tree);
    EXPECT_EQ(dump.Find("row-count")->number, 10004);
    EXPECT_EQ(dump.Find("first-row")->number, 7003 - 5 - 48 + 1);
    ASSERT_EQ(dump.Find("rows")->records.size(), 102u);
    EXPECT_EQ(dump.Find("rows")->records[53].Find("id")->text, Name(7000).c_str());

    // Collapsing B brings C back right below it; the four rows fit the six
    // the tree shows, so all of them are shown from the top.
    view->CollapseNode(Node("B"));
    EXPECT_EQ(Rows(), "root/0+ A/1 B/1 C/1");
    EXPECT_EQ(view->GetFirstShownRow(), 0);
}

TEST_F(LargeTreeViewTest, ADeletedRowLeavesItsSiblingsWhereTheyAreWhenTheModelDropsItAfterwards) {
    view->ChangeRoot(kTrue);
    view->ExpandNode(Node("A"));
    view->BeforeNodeDelete(Node("A1"));
    Tree().children["A"] = {"A2"};  // the model drops it after telling the view
    EXPECT_EQ(Rows(), "root/0+ A/1+ A2/2 B/1 C/1");
    view->NodeChanged(Node("A"));
    EXPECT_EQ(Rows(), "root/0+ A/1+ A2/2 B/1 C/1");
}

// A long run of random changes on a tree of 4 levels of 6 children: after
// each, the rows are those of the nodes the expansion shows, the widgets
// those of the rows laid out, in order and in place.
TEST_F(LargeTreeViewTest, RowsAndWidgetsFollowEveryChange) {
    TestTree& t = Tree();
    t = TestTree{"R", {}, {}};
    std::vector<std::string> all{"R"};
    for (size_t i = 0; i < all.size() && all.size() < 1 + 6 + 36 + 216; ++i)
        for (int c = 0; c < 6; ++c) {
            const std::string child = all[i] + "." + std::to_string(c);
            t.children[all[i]].push_back(child);
            all.push_back(child);
        }
    view->ChangeRoot(kTrue);
    std::function<void(const std::string&, int, std::string*)> flatten = [&](const std::string& n, int depth,
                                                                             std::string* out) {
        *out +=
            (out->empty() ? "" : " ") + n + "/" + std::to_string(depth) + (view->IsNodeExpanded(Node(n)) ? "+" : "");
        if (!view->IsNodeExpanded(Node(n))) return;
        for (const std::string& c : t.children[n]) flatten(c, depth + 1, out);
    };
    uint32_t seed = 12345;
    auto random = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    int fresh = 0;
    for (int step = 0; step < 400; ++step) {
        const std::string node = all[random(static_cast<uint32_t>(all.size()))];
        switch (random(7)) {
            case 0:
            case 1:
                view->ExpandNode(Node(node), random(10) == 0);
                break;
            case 2:
                view->CollapseNode(Node(node), random(4) == 0);
                break;
            case 3:
                view->ScrollToNode(Node(node));
                break;
            case 4: {  // a child added
                const std::string child = node + ".n" + std::to_string(fresh++);
                t.children[node].insert(t.children[node].begin() + random(7) % (t.children[node].size() + 1), child);
                all.push_back(child);
                view->NodeChanged(Node(node));
                break;
            }
            case 5: {  // a child deleted: the view is told first
                std::vector<std::string>& kids = t.children[node];
                if (kids.empty()) break;
                const size_t k = random(static_cast<uint32_t>(kids.size()));
                const std::string gone = kids[k];
                view->BeforeNodeDelete(Node(gone));
                kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(k));
                all.erase(std::find(all.begin(), all.end(), gone));
                break;
            }
            case 6:
                view->NodeChanged(Node(node), random(2) == 0, random(3) == 0);
                break;
        }
        std::string want;
        flatten("R", 0, &want);
        ASSERT_EQ(RowsText(view, selection, &IdOf), want) << "step " << step;
        const int32 first = view->GetFirstLaidOutRow();
        const std::vector<std::string> widgets = WidgetNodes();
        ASSERT_EQ(static_cast<int32>(widgets.size()), view->GetLaidOutRowCount()) << "step " << step;
        ASSERT_LE(view->GetLaidOutRowCount(), 48 + 6 + 48);
        for (size_t i = 0; i < widgets.size(); ++i) {
            const int32 row = first + static_cast<int32>(i);
            ASSERT_EQ(widgets[i], IdOf(view->GetNodeAtRow(row))) << "step " << step << " row " << row;
            IControlView* w = view->GetWidgetOfNode(view->GetNodeAtRow(row));
            ASSERT_EQ(w->GetFrame().Top(), (row - view->GetFirstShownRow()) * 16) << "step " << step;
            ASSERT_EQ(w->GetFrame().Left(), 16 * view->GetDepthAtRow(row)) << "step " << step;
        }
    }
}

}  // namespace
