/*
 * Serves a tree view from a plain map of texts. The adapter, the node IDs and the tests share the
 * one TestTree that Tree() returns, so a test edits that map and then tells the view to read it
 * again. Node() wraps a text as a node ID and IdOf() takes it out again for each map lookup.
 * MakeTestTree() ties the adapter to a widget class and creates the widget.
 */
#include "TreeTestAdapter.h"

#include "HostRegistration.h"
#include "IPMStream.h"
#include "ITreeViewController.h"
#include "ITreeViewHierarchyAdapter.h"
#include "ITreeViewMgr.h"

namespace treetest {
namespace {

class TestNodeID : public NodeIDClass {
public:
    explicit TestNodeID(std::string id) : fID(std::move(id)) {}
    NodeType GetNodeType() const override { return kTestNodeType; }
    // The cast is unchecked, so other must be a TestNodeID too. Only this comparison ignores case:
    // the map lookups below use the exact text, so "a" equals "A" as a node but finds no children
    // listed under "A".
    int32 Compare(const NodeIDClass* other) const override {
        return PMString(fID.c_str()).Compare(kFalse, PMString(static_cast<const TestNodeID*>(other)->fID.c_str()));
    }
    NodeIDClass* Clone() const override { return new TestNodeID(fID); }
    void Read(IPMStream* stream) override {
        PMString text;
        text.ReadWrite(stream);
        fID = text.GetUTF8String();
    }
    // ReadWrite takes a string it may change, hence the local copy in a const method. The one
    // string written is what Read expects back.
    void Write(IPMStream* stream) const override {
        PMString text(fID.c_str());
        text.ReadWrite(stream);
    }
    const std::string& Get() const { return fID; }

private:
    std::string fID;
};

class TestAdapter : public CPMUnknown<ITreeViewHierarchyAdapter> {
public:
    explicit TestAdapter(IPMUnknown* boss) : CPMUnknown<ITreeViewHierarchyAdapter>(boss) {}
    NodeID GetRootNode() const override { return Tree().root.empty() ? NodeID() : Node(Tree().root); }
    // Searches every child list in key order and returns the first match. If A1 lists A as a
    // child, A's parent is A1, not root, because "A1" sorts before "root". A node nobody lists
    // gets an invalid ID.
    NodeID GetParentNode(const NodeID& node) const override {
        for (const auto& [parent, kids] : Tree().children)
            for (const std::string& k : kids)
                if (k == IdOf(node)) return Node(parent);
        return NodeID();
    }
    int32 GetNumChildren(const NodeID& node) const override {
        // Counted before the lookup, so asking about a leaf leaves an entry too; a missing entry
        // means the node was never asked about.
        ++Tree().childCountAsks[IdOf(node)];
        auto it = Tree().children.find(IdOf(node));
        return it == Tree().children.end() ? 0 : static_cast<int32>(it->second.size());
    }
    bool16 ShouldAddNthChild(const NodeID&, const int32&) const override { return kTrue; }
    NodeID GetNthChild(const NodeID& node, const int32& n) const override {
        auto it = Tree().children.find(IdOf(node));
        if (it == Tree().children.end() || n < 0 || n >= static_cast<int32>(it->second.size())) return NodeID();
        return Node(it->second[static_cast<size_t>(n)]);
    }
    int32 GetChildIndex(const NodeID& parent, const NodeID& child) const override {
        auto it = Tree().children.find(IdOf(parent));
        if (it == Tree().children.end()) return -1;
        for (size_t i = 0; i < it->second.size(); ++i)
            if (it->second[i] == IdOf(child)) return static_cast<int32>(i);
        return -1;
    }
    NodeID GetGenericNodeID() const override { return Node(""); }
};

constexpr ImplementationID kTestAdapterImpl = ImplementationID(0x7F7701);

}  // namespace

// One tree for the whole process: its contents outlast a test, so each fixture must assign it
// afresh.
TestTree& Tree() {
    static TestTree tree;
    return tree;
}

NodeID Node(const std::string& id) { return NodeID(new TestNodeID(id)); }

std::string IdOf(const NodeID& node) {
    return node.GetNodeType() == kTestNodeType ? static_cast<const TestNodeID*>(node.Get())->Get() : std::string();
}

std::string RowsText(const ITreeViewMgr* view, const ITreeViewController* selection,
                     std::string (*nameOf)(const NodeID&)) {
    std::string out;
    for (int32 i = 0; i < view->GetRowCount(); ++i) {
        const NodeID n = view->GetNodeAtRow(i);
        out += (out.empty() ? "" : " ") + nameOf(n) + "/" + std::to_string(view->GetDepthAtRow(i)) +
               (view->IsNodeExpanded(n) ? "+" : "") + (selection->IsSelected(n) ? "*" : "");
    }
    return out;
}

IControlView* MakeTestTree() {
    ObjectModel& om = ObjectModel::Get();
    // The class declared next names this implementation for its adapter interface; everything else
    // comes from the parent class.
    RegisterHostImpl<TestAdapter>(kTestAdapterImpl);
    om.DeclareClass(BossClassDecl{kTestTreeBoss,
                                  kTreeWidgetBoss,
                                  PMString("kTestTreeBoss"),
                                  kHostPluginID,
                                  {{IID_ITREEVIEWHIERARCHYADAPTER, kTestAdapterImpl}}});
    auto* tree = static_cast<IControlView*>(om.CreateInstance(kTestTreeBoss, IID_ICONTROLVIEW));
    if (tree) {
        tree->Init(WidgetID(0x7F7702), PMRect(0, 0, 200, 100), 0);
        tree->SetWidgetKind(WidgetKind::kTree);
    }
    return tree;
}

}  // namespace treetest
