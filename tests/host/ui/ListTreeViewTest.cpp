// Flat lists as trees: the list adapter's one level below the root, the
// rows a list lays out with its root shown or hidden, what the view does
// when a hidden root changes, is deleted or collapsed, and the user's row
// choice on a tree.
#include <string>
#include <vector>

#include "CaseName.h"
#include "HostRegistration.h"
#include "IPMStream.h"
#include "ISubject.h"
#include "ITreeViewController.h"
#include "ITreeViewMgr.h"
#include "ListTreeViewAdapter.h"
#include "TreeTestAdapter.h"
#include "UITestSupport.h"

namespace {

constexpr NodeType kItemNodeType = 0x7F7711;
constexpr ClassID kTestListTreeBoss = ClassID(0x7F7711);
constexpr ImplementationID kTestListAdapterImpl = ImplementationID(0x7F7711);
// The refusal text expected in the row choice test spells this number out, so the two have to
// change together.
const WidgetID kListTreeID = WidgetID(0x7F7712);

// The adapter reads this list on every call and keeps no copy. A test therefore changes the tree's
// contents here and must then tell the view, which hears nothing of it otherwise. The list
// outlives a single test, which is why SetUp clears it.
std::vector<std::string>& Items() {
    static std::vector<std::string> items;
    return items;
}

// A list row: its index (0 the root, n + 1 item n) and text; two compare
// by their indexes, so equal texts stay two rows.
class ItemNodeID : public NodeIDClass {
public:
    ItemNodeID(int32 index, std::string text) : fIndex(index), fText(std::move(text)) {}
    NodeType GetNodeType() const override { return kItemNodeType; }
    // Only the index counts: Item(1, "a") comes before Item(2, "a"), while Item(3, "c") and
    // Item(3, "d") are the same node. The cast is unchecked, so other must be an ItemNodeID.
    int32 Compare(const NodeIDClass* other) const override {
        const int32 theirs = static_cast<const ItemNodeID*>(other)->fIndex;
        return fIndex < theirs ? -1 : fIndex == theirs ? 0 : 1;
    }
    // The caller owns the copy. It has to carry the index, or it would no longer compare equal to
    // its source.
    NodeIDClass* Clone() const override { return new ItemNodeID(fIndex, fText); }
    void Read(IPMStream* stream) override {
        PMString text;
        text.ReadWrite(stream);
        fText = text.GetUTF8String();
    }
    void Write(IPMStream* stream) const override {
        PMString text(fText.c_str());
        text.ReadWrite(stream);
    }
    const std::string& Text() const { return fText; }

private:
    int32 fIndex;
    std::string fText;
};

NodeID Item(int32 index, const std::string& text) { return NodeID(new ItemNodeID(index, text)); }
// The type is checked before the cast, so a node of another type gives "(none)" instead of being
// read as an ItemNodeID.
std::string TextOf(const NodeID& node) {
    return node.GetNodeType() == kItemNodeType ? static_cast<const ItemNodeID*>(node.Get())->Text() : "(none)";
}

// Supplies just the root, the count and the nth item. The answers about parents, children and
// child indexes that the tests ask for are worked out from these by ListTreeViewAdapter.
class TestListAdapter : public ListTreeViewAdapter {
public:
    explicit TestListAdapter(IPMUnknown* boss) : ListTreeViewAdapter(boss) {}
    NodeID GetRootNode() const override { return Item(0, "list"); }
    int32 GetNumListItems() const override { return static_cast<int32>(Items().size()); }
    // Index 0 belongs to the root, so item 0 gets index 1. The vector is read without a range
    // check: nth must lie between 0 and the count less one.
    NodeID GetNthListItem(const int32& nth) const override { return Item(nth + 1, Items()[static_cast<size_t>(nth)]); }
};

// Lives as a member of the fixture and is not owned by its users, so AddRef and Release do
// nothing.
class SelectionCount : public IObserver {
public:
    IPMUnknown* QueryInterface(PMIID) const override { return nil; }
    void AddRef() const override {}
    void Release() const override {}
    void Update(const ClassID& change, ISubject*, const PMIID& protocol, void*) override {
        // The comparison adds 1 only when both the message and the protocol match; other notices
        // leave the count alone.
        told += change == kTreeSelectionChangedMessage && protocol == IID_ITREEVIEWCONTROLLER;
    }
    int told = 0;
};

class ListTreeTest : public UIHostTest {
protected:
    void SetUp() override {
        UIHostTest::SetUp();
        Items().clear();
        ObjectModel& om = ObjectModel::Get();
        RegisterHostImpl<TestListAdapter>(kTestListAdapterImpl);
        // The test class derives from the host's tree widget and puts only its own hierarchy
        // adapter in place, so the view and the selection controller under test are the host's.
        om.DeclareClass(BossClassDecl{kTestListTreeBoss,
                                      kTreeWidgetBoss,
                                      PMString("kTestListTreeBoss"),
                                      kHostPluginID,
                                      {{IID_ITREEVIEWHIERARCHYADAPTER, kTestListAdapterImpl}}});
        tree.reset(static_cast<IControlView*>(om.CreateInstance(kTestListTreeBoss, IID_ICONTROLVIEW)));
        ASSERT_TRUE(tree);
        tree->Init(kListTreeID, PMRect(0, 0, 200, 100), 0);
        tree->SetWidgetKind(WidgetKind::kTree);
        // The interfaces below are all queried from the one tree object, so they show and change
        // the state of the same widget.
        view = InterfacePtr<ITreeViewMgr>(tree, UseDefaultIID());
        selection = InterfacePtr<ITreeViewController>(tree, UseDefaultIID());
        adapter = InterfacePtr<ITreeViewHierarchyAdapter>(tree, UseDefaultIID());
        ASSERT_TRUE(view && selection && adapter);
        subject = InterfacePtr<ISubject>(tree, UseDefaultIID());
        subject->AttachObserver(&observer, IID_ITREEVIEWCONTROLLER);
    }
    void TearDown() override {
        // The observer is detached while the subject is still held. Then the interfaces queried
        // from the tree are let go before the tree, and all of them before the base fixture tears
        // down.
        subject->DetachObserver(&observer, IID_ITREEVIEWCONTROLLER);
        subject.reset();
        adapter.reset();
        selection.reset();
        view.reset();
        tree.reset();
        UIHostTest::TearDown();
    }
    // The rows as "text/depth", "+" for an expanded node, "*" for a selected one.
    std::string Rows() const { return treetest::RowsText(view, selection, &TextOf); }
    InterfacePtr<IControlView> tree;
    InterfacePtr<ITreeViewMgr> view;
    InterfacePtr<ITreeViewController> selection;
    InterfacePtr<ITreeViewHierarchyAdapter> adapter;
    InterfacePtr<ISubject> subject;
    SelectionCount observer;
};

struct LayoutCase {
    const char* name;
    std::vector<std::string> items;
    bool rootShown;
    const char* rows;
};

// Depth counts from the topmost level shown, so an item stands at 1 below a visible root and at 0
// when the root is hidden. An empty list with its root shown still has one row, and the root
// counts as expanded although it has nothing below it.
const LayoutCase kLayoutCases[] = {
    {"EmptyWithRoot", {}, true, "list/0+"},
    {"EmptyWithoutRoot", {}, false, ""},
    {"ThreeWithRoot", {"a", "b", "c"}, true, "list/0+ a/1 b/1 c/1"},
    {"ThreeWithoutRoot", {"a", "b", "c"}, false, "a/0 b/0 c/0"},
    {"EqualTextsStayTwoRows", {"a", "a"}, false, "a/0 a/0"},
};

class ListTreeLayout : public ListTreeTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ListTreeLayout, LaysTheItemsOutOneLevelBelowTheRoot) {
    const LayoutCase& c = GetParam();
    Items() = c.items;
    view->SetRootShown(c.rootShown);
    // The items must be in place by now, since this call makes the view lay out its rows from the
    // adapter.
    view->ChangeRoot(kTrue);
    EXPECT_EQ(Rows(), c.rows);
    // An item has no children, even when expanded.
    if (!c.items.empty()) {
        const NodeID first = adapter->GetNthChild(adapter->GetRootNode(), 0);
        view->ExpandNode(first);
        // Expanding an item must add no row: three items with the root shown stay at 3 + 1 = 4.
        EXPECT_EQ(view->GetRowCount(), static_cast<int32>(c.items.size()) + (c.rootShown ? 1 : 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ListTreeLayout, ::testing::ValuesIn(kLayoutCases), CaseNameOf<&LayoutCase::name>());

TEST_F(ListTreeTest, AdapterAnswersOneLevelWithItemsByIndex) {
    Items() = {"a", "b", "a"};
    const NodeID root = adapter->GetRootNode();
    EXPECT_EQ(adapter->GetNumChildren(root), 3);
    EXPECT_EQ(TextOf(adapter->GetNthChild(root, 2)), "a");
    // Three children have the positions 0 to 2. One past the end and one before the start both
    // give an invalid node.
    EXPECT_FALSE(adapter->GetNthChild(root, 3).IsValid());
    EXPECT_FALSE(adapter->GetNthChild(root, -1).IsValid());
    // A new node object, not one the adapter handed out; it is recognised all the same because
    // nodes compare by index.
    const NodeID second = Item(2, "b");
    EXPECT_EQ(adapter->GetParentNode(second), root);
    EXPECT_FALSE(adapter->GetParentNode(root).IsValid());
    EXPECT_FALSE(adapter->GetParentNode(NodeID()).IsValid());
    EXPECT_EQ(adapter->GetNumChildren(second), 0);
    EXPECT_FALSE(adapter->GetNthChild(second, 0).IsValid());
    // By index: the third item is the third, though its text is the first's.
    EXPECT_EQ(adapter->GetChildIndex(root, Item(3, "a")), 2);
    // Index 4 is one past the last item. The next line asks for an item that does exist, but below
    // another item and not below the root, and gets -1 as well.
    EXPECT_EQ(adapter->GetChildIndex(root, Item(4, "d")), -1);
    EXPECT_EQ(adapter->GetChildIndex(second, Item(3, "a")), -1);
    EXPECT_EQ(adapter->GetGenericNodeID().GetNodeType(), kItemNodeType);
}

TEST_F(ListTreeTest, HiddenRootChangedDeletedOrCollapsedActsOnTheWholeList) {
    Items() = {"a", "b", "c"};
    view->SetRootShown(kFalse);
    view->ChangeRoot(kTrue);
    selection->Select(view->GetNodeAtRow(2));
    EXPECT_EQ(Rows(), "a/0 b/0 c/0*");
    EXPECT_EQ(observer.told, 1);

    // The list lost its last item: the rows follow, the vanished row leaves the selection.
    Items().pop_back();
    // The hidden root has no row of its own, so a change to it means that the whole list is read
    // again. Losing the selected c is itself a selection change, which brings the count to 2.
    view->NodeChanged(adapter->GetRootNode());
    EXPECT_EQ(Rows(), "a/0 b/0");
    EXPECT_EQ(observer.told, 2);
    // d takes index 3, which c had, and so compares equal to the old node. It still appears
    // unselected, because c left the selection together with its row.
    Items().push_back("d");
    view->NodeChanged(adapter->GetRootNode());
    EXPECT_EQ(Rows(), "a/0 b/0 d/0");

    // Collapsing the hidden root hides nothing; it stays expanded.
    view->CollapseNode(adapter->GetRootNode());
    EXPECT_EQ(Rows(), "a/0 b/0 d/0");
    EXPECT_TRUE(view->IsNodeExpanded(adapter->GetRootNode()));

    // Deleting it empties the view and the selection.
    selection->Select(view->GetNodeAtRow(0));
    view->BeforeNodeDelete(adapter->GetRootNode());
    EXPECT_EQ(Rows(), "");
    EXPECT_TRUE(selection->GetSelectedItems().empty());

    // Shown again, the root has its row above the items.
    view->ChangeRoot(kFalse);
    // The deletion was told to the view alone and Items() still holds a, b and d, so ChangeRoot
    // could bring them back. Showing the root then moves them from depth 0 to 1 with no further
    // ChangeRoot.
    view->SetRootShown(kTrue);
    EXPECT_EQ(Rows(), "list/0+ a/1 b/1 d/1");
    EXPECT_TRUE(view->IsRootShown());
}

TEST_F(ListTreeTest, ChoosingARowSelectsItsNodeAndTellsTheObservers) {
    Items() = {"a", "b", "c"};
    view->SetRootShown(kFalse);
    view->ChangeRoot(kTrue);
    // Rows count from zero, so row 1 is b.
    EXPECT_TRUE(HostUI::Choose(kListTreeID, 1, tree).IsDone());
    EXPECT_EQ(Rows(), "a/0 b/0* c/0");
    EXPECT_EQ(observer.told, 1);
    // The three rows are 0 to 2, so 3 is the first one refused. A refused choice leaves the
    // earlier selection as it was.
    const UIResult outside = HostUI::Choose(kListTreeID, 3, tree);
    EXPECT_EQ(outside.status, UIResult::kRefused);
    EXPECT_EQ(outside.reason, "widget 0x7F7712 has no row 3 (it has 3)");
    EXPECT_EQ(Rows(), "a/0 b/0* c/0");
    tree->Disable();
    // Row 0 exists, so this refusal is due to the disabled tree.
    EXPECT_EQ(HostUI::Choose(kListTreeID, 0, tree).status, UIResult::kRefused);
    EXPECT_EQ(Rows(), "a/0 b/0* c/0");
}

}  // namespace
