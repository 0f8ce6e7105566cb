// The host's tree views on trees of 2,001 to 100,001 items, 1,000 children
// a node (the root's 1,000 children, and 1,000 below each of the first of
// them as far as the items go): opening the tree (the root and its 1,000
// children laid out) and opening it and expanding one child (2,001 rows).
// The adapter answers in constant time, as a model that holds the records;
// what is measured is the view: laying out, node widgets, expansion. Prints
// the cost per laid-out node at 100,001 items over that at 2,001 (close to
// 1: the cost follows the rows, not the tree) and the memory per laid-out
// node (the heap the rows of the largest tree hold).
#include <malloc.h>

#include <cstdio>

#include "HostRegistration.h"
#include "IControlView.h"
#include "IPMStream.h"
#include "ITreeViewHierarchyAdapter.h"
#include "ITreeViewMgr.h"
#include "ScaleReport.h"

namespace {

constexpr int32 kFanOut = 1000;
int32 gItems = 0;  // the tree's size; 0 for no tree

class IndexNodeID : public NodeIDClass {
public:
    explicit IndexNodeID(int32 index) : fIndex(index) {}
    NodeType GetNodeType() const override { return 0x7F7801; }
    int32 Compare(const NodeIDClass* other) const override {
        const int32 theirs = static_cast<const IndexNodeID*>(other)->fIndex;
        return fIndex < theirs ? -1 : fIndex > theirs ? 1 : 0;
    }
    NodeIDClass* Clone() const override { return new IndexNodeID(fIndex); }
    void Read(IPMStream* stream) override { stream->XferInt32(fIndex); }
    void Write(IPMStream* stream) const override {
        int32 copy = fIndex;
        stream->XferInt32(copy);
    }
    int32 Get() const { return fIndex; }

private:
    int32 fIndex;
};

int32 IndexOf(const NodeID& node) { return node.IsValid() ? static_cast<const IndexNodeID*>(node.Get())->Get() : -1; }

// Item 0 is the root; its children are 1 to 1,000; the children of item k
// (1 and up) are 1,001 + (k - 1) x 1,000 and on, as far as the items go.
int32 FirstChild(int32 index) { return index == 0 ? 1 : 1 + kFanOut + (index - 1) * kFanOut; }
int32 ChildCount(int32 index) {
    if (index < 0 || index >= gItems) return 0;
    const int64_t first = FirstChild(index);
    return static_cast<int32>(std::clamp<int64_t>(gItems - first, 0, kFanOut));
}

class BenchAdapter : public CPMUnknown<ITreeViewHierarchyAdapter> {
public:
    explicit BenchAdapter(IPMUnknown* boss) : CPMUnknown<ITreeViewHierarchyAdapter>(boss) {}
    NodeID GetRootNode() const override { return gItems ? NodeID(new IndexNodeID(0)) : NodeID(); }
    NodeID GetParentNode(const NodeID& node) const override {
        const int32 i = IndexOf(node);
        if (i <= 0) return NodeID();
        return NodeID(new IndexNodeID(i <= kFanOut ? 0 : 1 + (i - 1 - kFanOut) / kFanOut));
    }
    int32 GetNumChildren(const NodeID& node) const override { return ChildCount(IndexOf(node)); }
    bool16 ShouldAddNthChild(const NodeID&, const int32&) const override { return kTrue; }
    NodeID GetNthChild(const NodeID& node, const int32& n) const override {
        const int32 i = IndexOf(node);
        return n >= 0 && n < ChildCount(i) ? NodeID(new IndexNodeID(FirstChild(i) + n)) : NodeID();
    }
    int32 GetChildIndex(const NodeID& parent, const NodeID& child) const override {
        const int32 n = IndexOf(child) - FirstChild(IndexOf(parent));
        return n >= 0 && n < ChildCount(IndexOf(parent)) ? n : -1;
    }
    NodeID GetGenericNodeID() const override { return NodeID(new IndexNodeID(0)); }
};

constexpr ClassID kBenchTreeBoss = ClassID(0x7F7801);
constexpr ImplementationID kBenchAdapterImpl = ImplementationID(0x7F7801);

IControlView* MakeTree() {
    ObjectModel& om = ObjectModel::Get();
    if (!om.IsClassDeclared(kBenchTreeBoss)) {
        RegisterHostImpl<BenchAdapter>(kBenchAdapterImpl);
        om.DeclareClass(BossClassDecl{kBenchTreeBoss,
                                      kTreeWidgetBoss,
                                      PMString("kBenchTreeBoss"),
                                      kHostPluginID,
                                      {{IID_ITREEVIEWHIERARCHYADAPTER, kBenchAdapterImpl}}});
    }
    auto* tree = static_cast<IControlView*>(om.CreateInstance(kBenchTreeBoss, IID_ICONTROLVIEW));
    if (tree) {
        tree->Init(WidgetID(0x7F7802), PMRect(0, 0, 320, 400), 0);
        tree->SetWidgetKind(WidgetKind::kTree);
    }
    return tree;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// Lays the tree out, expanding the first child when asked; the rows laid out.
int32 Open(ITreeViewMgr* view, bool expand) {
    view->ChangeRoot(kTrue);
    if (expand) view->ExpandNode(NodeID(new IndexNodeID(1)));
    return view->GetRowCount();
}

void Run(benchmark::State& state, bool expand) {
    gItems = static_cast<int32>(state.range(0));
    InterfacePtr<IControlView> tree(MakeTree());
    InterfacePtr<ITreeViewMgr> view(tree, UseDefaultIID());
    if (!view) return state.SkipWithError("no tree view");
    int32 rows = 0;
    for (auto _ : state) rows = Open(view, expand);
    state.SetComplexityN(state.range(0));
    state.counters["per_node"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["rows"] = rows;
    // The heap the rows hold: laid out against an empty view.
    const int32 items = gItems;
    gItems = 0;
    view->ChangeRoot(kTrue);
    const size_t empty = HeapInUse();
    gItems = items;
    rows = Open(view, expand);
    state.counters["bytes_per_node"] = static_cast<double>(HeapInUse() - empty) / rows;
    gItems = 0;
    view->ChangeRoot(kTrue);
}

void BM_OpenTree(benchmark::State& state) { Run(state, false); }
void BM_OpenTreeAndExpandOneNode(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_OpenTree)->Arg(2001)->Arg(100001)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_OpenTreeAndExpandOneNode)->Arg(2001)->Arg(100001)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunScaleBenchmarks(argc, argv, "zx-treeview-bench", "per_node", "laid-out node");
}
