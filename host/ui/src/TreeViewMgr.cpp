#include "ITreeViewMgr.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "ControlData.h"
#include "HostRegistration.h"
#include "HostTreeViews.h"
#include "IPanelControlData.h"
#include "ISubject.h"
#include "ITreeViewController.h"
#include "ITreeViewHierarchyAdapter.h"
#include "MouseEvents.h"
#include "PendingTrees.h"
#include "TreeRows.h"
#include "TreeViewWidgetMgr.h"
#include "UIRegistry.h"
#include "UIState.h"

namespace {

// The messages ApplyDataToWidget gets: a widget made for its node, or its
// node changed.
constexpr int32 kWidgetMadeMessage = 0;
constexpr int32 kNodeChangedMessage = 1;

// The rows laid out above and below those shown: a scroll of up to this
// many rows finds them laid out.
constexpr int32 kMarginRows = 48;

// The node widgets of rows that went kept for the rows that come, at most.
constexpr size_t kSpareWidgets = 128;

// Reports a call of a tree's view manager or selection controller (with
// the view manager's flags) while the calls are recorded.
void RecordCall(const IPMUnknown* tree, const char* call, const NodeID* node, const bool16* flags = nil) {
    if (!HostTreeViews::IsRecordingCalls()) return;
    InterfacePtr<IControlView> view(tree, UseDefaultIID());
    UIEvent e("tree-view");
    e.AddID("tree", view ? view->GetWidgetID().Get() : 0).AddText("call", call);
    if (node) e.AddText("node", node->GetDescription());
    if (flags) e.AddTexts("flags", {flags[0] ? "true" : "false", flags[1] ? "true" : "false"});
    HostUIEvents::Report(e);
}

class TreeViewMgr;

// The trees whose layout waits for a look; kept to the end of the process,
// as a tree may go while statics go.
std::vector<TreeViewMgr*>& PendingTrees() {
    static auto* trees = new std::vector<TreeViewMgr*>();
    return *trees;
}

class TreeViewMgr : public CPMUnknown<ITreeViewMgr> {
public:
    explicit TreeViewMgr(IPMUnknown* boss) : CPMUnknown<ITreeViewMgr>(boss) {}
    ~TreeViewMgr() override {
        SetPending(false);
        for (IControlView* widget : fSpare) widget->Release();
    }

    void ChangeRoot(bool16 refreshRootNode) override {
        Record("root-changed", nil, refreshRootNode);
        fLaidOut = true;
        if (refreshRootNode) fExpanded.clear();
        if (CanWait()) {
            // The expansion and the root are taken now, as laying out
            // would take them; the rows wait until the tree is looked at.
            InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
            fRoot = adapter ? adapter->GetRootNode() : NodeID();
            if (fRoot.IsValid()) fExpanded.insert(fRoot);
            fFirstShown = 0;
            SetPending(true);
            Invalidate();
            return;
        }
        SetPending(false);
        const NodeIDList before = SelectedWithRows();
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        fRoot = adapter ? adapter->GetRootNode() : NodeID();
        if (fRoot.IsValid()) fExpanded.insert(fRoot);
        fRows.LayOut(fRoot, fRootShown, adapter.get(), fExpanded);
        fFirstShown = 0;
        LayOutShownRows(0, fRows.GetRowCount());
        DropVanished(before);
        Invalidate();
    }

    // Lays out the rows whose layout waits (nothing is selected while it
    // waits: the selection has nothing to lose).
    void LayOutPending() {
        if (!fPending) return;
        SetPending(false);
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        fRows.LayOut(fRoot, fRootShown, adapter.get(), fExpanded);
        LayOutShownRows(0, fRows.GetRowCount());
    }

    // Whether the tree is below the panel (at any depth; nil: any panel).
    bool IsBelow(const IControlView* panel) const {
        InterfacePtr<IControlView> top(WidgetTree::QueryRootView(this));
        return top && (!panel || top.get() == panel);
    }

    void NodeChanged(const NodeID& node, bool16 recursive, bool16 resetExpansion) override {
        Record("node-changed", &node, recursive, resetExpansion);
        EnsureLaidOut();
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        const NodeIDList before = SelectedWithRows();
        if (IsHiddenRoot(node)) {
            // Its children are the top rows: all of them are laid out again.
            if (resetExpansion)
                for (const NodeID& n : fRows.GetExpandedNodes(0, fRows.GetRowCount())) fExpanded.erase(n);
            fRows.LayOutAgain(-1, adapter.get(), fExpanded);
            LayOutShownRows(0, fRows.GetRowCount());
            DropVanished(before);
            Invalidate();
            return;
        }
        const int32 row = GetRowOfNode(node);
        if (row < 0) return;
        if (resetExpansion)
            for (const NodeID& n : fRows.GetExpandedNodes(row + 1, fRows.GetSubtreeEnd(row))) fExpanded.erase(n);
        fRows.LayOutAgain(row, adapter.get(), fExpanded);
        // The rows below it are made anew; its own widget is told.
        LayOutShownRows(row + 1, fRows.GetSubtreeEnd(row));
        if (Row* shown = FindShownRow(row)) {
            const int32 count = fRows.GetLevelChildCount(row);
            shown->childCount = count >= 0 ? count : adapter ? adapter->GetNumChildren(node) : 0;
            Fill(*shown, kNodeChangedMessage);
        }
        DropVanished(before);
        Invalidate();
    }

    void BeforeNodeDelete(const NodeID& node) override {
        Record("before-delete", &node);
        EnsureLaidOut();
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        const int32 row = GetRowOfNode(node);
        int32 from = -1, to = -1;
        if (row >= 0) {
            from = row;
            to = fRows.GetSubtreeEnd(row);
        } else if (IsHiddenRoot(node)) {
            from = 0;
            to = fRows.GetRowCount();
        }
        // The node, the selected nodes among the rows that go, and the
        // expansion of the node and the nodes below it.
        NodeIDList gone{node};
        for (const NodeID& n : SelectedWithRows()) {
            const int32 r = GetRowOfNode(n);
            if (r >= from && r < to) gone.push_back(n);
        }
        fExpanded.erase(node);
        if (from >= 0)
            for (const NodeID& n : fRows.GetExpandedNodes(from, to)) fExpanded.erase(n);
        if (row >= 0)
            fRows.Remove(row, adapter.get(), fExpanded);
        else if (from >= 0)
            fRows.Clear();
        if (from >= 0) LayOutShownRows(0, 0);
        if (InterfacePtr<ITreeViewController> selection(this, UseDefaultIID()); selection) selection->Deselect(gone);
        Invalidate();
    }

    void ExpandNode(const NodeID& node, bool16 recursive) override {
        Record("expand", &node, recursive);
        EnsureLaidOut();
        if (!node.IsValid()) return;
        if (IsNodeExpanded(node) && !recursive) return;
        fExpanded.insert(node);
        const int32 row = GetRowOfNode(node);
        if (row < 0) return;
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        fRows.Expand(row, recursive, adapter.get(), &fExpanded);
        LayOutShownRows(row + 1, fRows.GetSubtreeEnd(row));
        if (Row* shown = FindShownRow(row)) ShowExpansion(*shown);
        Invalidate();
    }

    void CollapseNode(const NodeID& node, bool16 recursive) override {
        Record("collapse", &node, recursive);
        EnsureLaidOut();
        if (IsHiddenRoot(node)) return;
        const int32 row = GetRowOfNode(node);
        if (!IsNodeExpanded(node) && !(recursive && row >= 0)) return;
        fExpanded.erase(node);
        if (row < 0) return;
        if (recursive)
            for (const NodeID& n : fRows.GetExpandedNodes(row + 1, fRows.GetSubtreeEnd(row))) fExpanded.erase(n);
        fRows.Collapse(row);
        LayOutShownRows(0, 0);
        if (Row* shown = FindShownRow(row)) ShowExpansion(*shown);
        Invalidate();
    }

    bool16 IsNodeExpanded(const NodeID& node) const override { return fExpanded.count(node) != 0; }

    void ScrollToNode(const NodeID& node) override {
        Record("scroll-to", &node);
        EnsureLaidOut();
        const int32 row = GetRowOfNode(node);
        if (row < 0) return;
        const int32 shown = ShownRowCount();
        const int32 first = row < fFirstShown ? row : row >= fFirstShown + shown ? row - shown + 1 : fFirstShown;
        if (first == fFirstShown) return;
        fFirstShown = first;
        LayOutShownRows(0, 0);
        Invalidate();
    }

    int32 GetRowCount() const override {
        EnsureLaidOut();
        return fRows.GetRowCount();
    }
    NodeID GetNodeAtRow(int32 row) const override {
        EnsureLaidOut();
        if (const Row* shown = FindShownRow(row)) return shown->node;
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        return fRows.GetNodeAtRow(row, adapter.get());
    }
    int32 GetDepthAtRow(int32 row) const override {
        EnsureLaidOut();
        return fRows.GetDepthAtRow(row);
    }
    int32 GetRowOfNode(const NodeID& node) const override {
        EnsureLaidOut();
        if (!node.IsValid()) return -1;
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        int32 row = fRows.FindRow(node, adapter.get());
        // A node laid out where its adapter does not say (a cycle's).
        auto shown = fShownIndex.find(node);
        if (shown != fShownIndex.end() && (row < 0 || fShown[shown->second].row < row)) row = fShown[shown->second].row;
        return row;
    }
    IControlView* GetWidgetOfNode(const NodeID& node) const override {
        EnsureLaidOut();
        auto shown = fShownIndex.find(node);
        return shown == fShownIndex.end() ? nil : fShown[shown->second].widget;
    }
    int32 GetFirstShownRow() const override { return fFirstShown; }
    int32 GetShownRowCount() const override { return ShownRowCount(); }
    int32 GetFirstLaidOutRow() const override {
        EnsureLaidOut();
        return fShown.empty() ? 0 : fShown.front().row;
    }
    int32 GetLaidOutRowCount() const override {
        EnsureLaidOut();
        return static_cast<int32>(fShown.size());
    }

    void SetRootShown(bool16 shown) override {
        if (shown == fRootShown) return;
        fRootShown = shown;
        if (fLaidOut) ChangeRoot(kFalse);
    }
    bool16 IsRootShown() const override { return fRootShown; }

private:
    // A row laid out.
    struct Row {
        NodeID node;
        int32 row = 0;
        int32 depth = 0;
        int32 childCount = -1;       // -1 until asked
        IControlView* widget = nil;  // held by the tree's panel data
    };

    // A tree that nobody told of its root yet lays out what its adapter
    // gives the first time it is looked at; one whose layout waits lays
    // out then.
    void EnsureLaidOut() const {
        if (!fLaidOut) const_cast<TreeViewMgr*>(this)->ChangeRoot(kFalse);
        if (fPending) const_cast<TreeViewMgr*>(this)->LayOutPending();
    }

    // A root change may wait while nothing is selected and the tree's
    // panel (one the panel manager holds) is hidden: nobody sees the rows
    // until the panel is shown, dumped or drawn, or the tree is asked.
    bool CanWait() const {
        InterfacePtr<ITreeViewController> selection(this, UseDefaultIID());
        if (!selection || !selection->GetSelectedItems().empty()) return false;
        InterfacePtr<IControlView> top(WidgetTree::QueryRootView(this));
        if (!top || top->IsVisible()) return false;
        for (const InterfacePtr<IControlView>& panel : GetUIState().panels)
            if (panel.get() == top.get()) return true;
        return false;
    }

    void SetPending(bool pending) {
        if (pending == fPending) return;
        fPending = pending;
        std::vector<TreeViewMgr*>& trees = PendingTrees();
        if (pending)
            trees.push_back(this);
        else
            trees.erase(std::find(trees.begin(), trees.end(), this));
    }

    void Record(const char* call, const NodeID* node, bool16 flag1 = kFalse, bool16 flag2 = kFalse) const {
        const bool16 flags[] = {flag1, flag2};
        RecordCall(this, call, node, flags);
    }

    void Invalidate() {
        if (InterfacePtr<IControlView> tree(this, UseDefaultIID()); tree) tree->Invalidate();
    }

    bool IsHiddenRoot(const NodeID& node) const { return !fRootShown && fRoot.IsValid() && node == fRoot; }

    // The rows the tree's height shows.
    int32 ShownRowCount() const {
        InterfacePtr<IControlView> tree(this, UseDefaultIID());
        const PMReal height = tree ? tree->GetFrame().Height() : PMReal(0);
        return std::max<int32>(1, static_cast<int32>(height / fRowHeight));
    }

    Row* FindShownRow(int32 row) {
        if (fShown.empty() || row < fShown.front().row || row > fShown.back().row) return nil;
        return &fShown[static_cast<size_t>(row - fShown.front().row)];
    }
    const Row* FindShownRow(int32 row) const { return const_cast<TreeViewMgr*>(this)->FindShownRow(row); }

    // Lays out the rows shown and the margin around them, each with a node
    // widget. A row laid out before keeps its widget when it shows the same
    // node at the same depth, in the same order; the rows from `fresh` to
    // `freshEnd` (their nodes' data may have changed) have the widgets they
    // keep filled again. New rows get new widgets.
    void LayOutShownRows(int32 fresh, int32 freshEnd) {
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        InterfacePtr<IPanelControlData> tree(this, UseDefaultIID());
        const int32 count = fRows.GetRowCount();
        // Never scrolled past the last row: rows that fit are all shown.
        fFirstShown = std::clamp<int32>(fFirstShown, 0, std::max<int32>(0, count - ShownRowCount()));
        const int32 from = std::max<int32>(0, fFirstShown - kMarginRows);
        const int32 to = std::min<int32>(count, fFirstShown + ShownRowCount() + kMarginRows);
        std::vector<Row> rows;
        rows.reserve(static_cast<size_t>(std::max<int32>(0, to - from)));
        fRows.ForEachRow(from, to, adapter.get(), [&rows](int32 row, const NodeID& node, int32 depth, int32 children) {
            Row r;
            r.node = node;
            r.row = row;
            r.depth = depth;
            r.childCount = children;
            rows.push_back(std::move(r));
        });
        // The widgets kept, in their order, and the rows whose kept widget is
        // filled again.
        std::vector<bool> kept(fShown.size(), false);
        std::vector<bool> refill(rows.size(), false);
        size_t next = 0;
        for (size_t k = 0; k < rows.size(); ++k) {
            Row& r = rows[k];
            const bool changed = r.row >= fresh && r.row < freshEnd;
            for (auto [it, end] = fShownIndexAll.equal_range(r.node); it != end; ++it) {
                const size_t i = it->second;
                if (i < next || kept[i] || fShown[i].depth != r.depth || !fShown[i].widget) continue;
                r.widget = fShown[i].widget;
                if (r.childCount < 0 && !changed) r.childCount = fShown[i].childCount;
                refill[k] = changed;
                kept[i] = true;
                next = i + 1;
                break;
            }
        }
        for (size_t i = fShown.size(); i-- > 0;) {
            if (kept[i] || !fShown[i].widget || !tree) continue;
            const int32 index = tree->GetIndex(fShown[i].widget);
            if (index < 0) continue;
            // Kept to show a row that comes (the tree held it until now).
            if (fSpare.size() < kSpareWidgets) {
                fShown[i].widget->AddRef();
                fSpare.push_back(fShown[i].widget);
            }
            tree->RemoveWidget(index);
        }
        int32 index = 0;
        for (size_t k = 0; k < rows.size(); ++k) {
            Row& r = rows[k];
            if (refill[k]) {
                if (r.childCount < 0) r.childCount = adapter ? adapter->GetNumChildren(r.node) : 0;
                Fill(r, kNodeChangedMessage);
            }
            if (!r.widget && r.node.IsValid()) {
                if (r.childCount < 0) r.childCount = adapter ? adapter->GetNumChildren(r.node) : 0;
                MakeWidget(r);
                if (r.widget && tree) tree->AddWidget(r.widget, index);
                if (r.widget) r.widget->Release();  // now held by the tree
            }
            if (r.widget) ++index;
        }
        fShown = std::move(rows);
        fShownIndex.clear();
        fShownIndexAll.clear();
        for (size_t i = 0; i < fShown.size(); ++i) {
            fShownIndex.emplace(fShown[i].node, i);
            fShownIndexAll.emplace(fShown[i].node, i);
        }
        PlaceRows();
    }

    // The row's node widget, AddRef'd: a spare one readied for its node, or
    // a new one.
    void MakeWidget(Row& row) {
        InterfacePtr<ITreeViewWidgetMgr> mgr(this, UseDefaultIID());
        if (!mgr) return;
        if (!fStylesRegistered) {
            fStylesRegistered = true;
            mgr->RegisterStyles();
        }
        while (!fSpare.empty()) {
            IControlView* spare = fSpare.back();
            fSpare.pop_back();
            if (!mgr->ReuseWidgetForNode(spare, row.node)) {
                spare->Release();
                continue;
            }
            row.widget = spare;  // the spare's reference goes to the row
            Fill(row, kWidgetMadeMessage);
            return;
        }
        InterfacePtr<IControlView> widget(mgr->CreateWidgetForNode(row.node));
        if (!widget) return;
        fRowHeight = widget->GetFrame().Height() > 0 ? widget->GetFrame().Height() : PMReal(16);
        row.widget = widget.get();
        Fill(row, kWidgetMadeMessage);
        // Held by the tree once it is added; until then by this reference.
        row.widget->AddRef();
    }

    void Fill(Row& row, int32 message) {
        InterfacePtr<ITreeViewWidgetMgr> mgr(this, UseDefaultIID());
        InterfacePtr<IPanelControlData> data(row.widget, UseDefaultIID());
        if (mgr && data) mgr->ApplyDataToWidget(row.node, data, message);
        ShowExpansion(row);
    }

    void ShowExpansion(const Row& row) {
        InterfacePtr<IPanelControlData> data(row.widget, UseDefaultIID());
        IControlView* expander =
            data ? data->FindWidget(kTreeNodeExpanderWidgetID, IPanelControlData::kSearchAllLevels) : nil;
        if (InterfacePtr<ITriStateControlData> state(expander, UseDefaultIID()); state)
            state->SetState(
                IsNodeExpanded(row.node) ? ITriStateControlData::kSelected : ITriStateControlData::kUnselected, kTrue,
                kFalse);
    }

    // The frames of the rows laid out: one row high, indented by depth,
    // scrolled by the first shown row.
    void PlaceRows() {
        InterfacePtr<IControlView> tree(this, UseDefaultIID());
        InterfacePtr<ITreeViewWidgetMgr> mgr(this, UseDefaultIID());
        if (!tree) return;
        const PMReal width = tree->GetFrame().Width();
        for (const Row& r : fShown) {
            if (!r.widget) continue;
            const PMReal left = mgr ? mgr->GetIndentForDepth(r.depth) : PMReal(0);
            const PMReal top = (r.row - fFirstShown) * fRowHeight;
            r.widget->SetFrame(PMRect(left, top, std::max(left, width), top + fRowHeight), kFalse);
        }
    }

    // The selected nodes that have rows.
    NodeIDList SelectedWithRows() const {
        InterfacePtr<ITreeViewController> selection(this, UseDefaultIID());
        NodeIDList out;
        if (!selection || !fLaidOut) return out;
        for (const NodeID& n : selection->GetSelectedItems())
            if (GetRowOfNode(n) >= 0) out.push_back(n);
        return out;
    }

    // The nodes among `before` that no longer have rows leave the selection.
    void DropVanished(const NodeIDList& before) {
        InterfacePtr<ITreeViewController> selection(this, UseDefaultIID());
        if (!selection) return;
        NodeIDList gone;
        for (const NodeID& n : before)
            if (GetRowOfNode(n) < 0) gone.push_back(n);
        if (!gone.empty()) selection->Deselect(gone);
    }

    TreeRows fRows;
    std::vector<Row> fShown;               // the rows laid out, consecutive
    std::map<NodeID, size_t> fShownIndex;  // the first of each node's rows among them
    std::multimap<NodeID, size_t> fShownIndexAll;
    NodeID fRoot;  // the adapter's root when last laid out
    bool16 fRootShown = kTrue;
    std::set<NodeID> fExpanded;
    int32 fFirstShown = 0;
    PMReal fRowHeight = 16;
    bool fLaidOut = false;
    bool fPending = false;  // the rows wait for a look (in PendingTrees)
    bool fStylesRegistered = false;
    std::vector<IControlView*> fSpare;  // one reference each
};

class TreeViewController : public CPMUnknown<ITreeViewController> {
public:
    explicit TreeViewController(IPMUnknown* boss) : CPMUnknown<ITreeViewController>(boss) {}

    NodeIDList GetSelectedItems() const override { return fSelected; }
    bool16 IsSelected(const NodeID& node) const override {
        for (const NodeID& n : fSelected)
            if (n == node) return kTrue;
        return kFalse;
    }
    int32 Select(const NodeID& node, bool16 notifyOfChange, bool16 scrollToSelection, bool16 extend) override {
        Record("select", &node);
        if (!node.IsValid()) return kSelectionRefused;
        // A selection is taken on the rows as they are laid out now.
        if (InterfacePtr<ITreeViewMgr> view(this, UseDefaultIID()); view) view->GetRowCount();
        const bool unchanged = extend ? IsSelected(node) : fSelected.size() == 1 && fSelected.front() == node;
        if (!unchanged) {
            if (!extend) fSelected.clear();
            fSelected.push_back(node);
        }
        if (scrollToSelection)
            if (InterfacePtr<ITreeViewMgr> view(this, UseDefaultIID()); view) view->ScrollToNode(node);
        if (unchanged) return kAlreadySelected;
        Changed(notifyOfChange);
        return kSelectionChanged;
    }
    void Deselect(const NodeIDList& nodes, bool16 notifyOfChange) override {
        const size_t before = fSelected.size();
        for (const NodeID& node : nodes)
            for (size_t i = 0; i < fSelected.size(); ++i)
                if (fSelected[i] == node) fSelected.erase(fSelected.begin() + static_cast<std::ptrdiff_t>(i--));
        if (fSelected.size() != before) {
            Record("deselect", nil);
            Changed(notifyOfChange);
        }
    }
    void DeselectAll(bool16 notifyOfChange) override {
        Record("deselect-all", nil);
        if (fSelected.empty()) return;
        fSelected.clear();
        Changed(notifyOfChange);
    }

private:
    void Record(const char* call, const NodeID* node) const { RecordCall(this, call, node); }
    void Changed(bool16 notify) {
        if (InterfacePtr<IControlView> tree(this, UseDefaultIID()); tree) tree->Invalidate();
        if (!notify) return;
        if (InterfacePtr<ISubject> subject(this, UseDefaultIID()); subject)
            subject->Change(kTreeSelectionChangedMessage, IID_ITREEVIEWCONTROLLER, this);
    }

    NodeIDList fSelected;  // in the order selected
};

// The host's adapter: a tree that shows nothing.
class EmptyTreeAdapter : public CPMUnknown<ITreeViewHierarchyAdapter> {
public:
    explicit EmptyTreeAdapter(IPMUnknown* boss) : CPMUnknown<ITreeViewHierarchyAdapter>(boss) {}
    NodeID GetRootNode() const override { return NodeID(); }
    NodeID GetParentNode(const NodeID&) const override { return NodeID(); }
    int32 GetNumChildren(const NodeID&) const override { return 0; }
    bool16 ShouldAddNthChild(const NodeID&, const int32&) const override { return kTrue; }
    NodeID GetNthChild(const NodeID&, const int32&) const override { return NodeID(); }
    int32 GetChildIndex(const NodeID&, const NodeID&) const override { return -1; }
    NodeID GetGenericNodeID() const override { return NodeID(); }
};

// The default handling of a node widget: a click selects the node (with
// shift or command added to the selection), a double click expands or
// collapses it.
class TreeNodeEventHandler : public CEventHandler {
public:
    explicit TreeNodeEventHandler(IPMUnknown* boss) : CEventHandler(boss) {}
    bool16 LButtonDn(IEvent* e) override {
        InterfacePtr<IControlView> tree(WidgetTree::QueryParentOfKind(this, WidgetKind::kTree));
        InterfacePtr<ITreeViewController> selection(tree, UseDefaultIID());
        InterfacePtr<ITreeNodeIDData> node(this, UseDefaultIID());
        if (!selection || !node) return kFalse;
        selection->Select(node->Get(), kTrue, kTrue, e && (e->ShiftKeyDown() || e->CmdKeyDown()));
        return kTrue;
    }
    bool16 LDoubleClick(IEvent*) override {
        InterfacePtr<IControlView> tree(WidgetTree::QueryParentOfKind(this, WidgetKind::kTree));
        InterfacePtr<ITreeViewMgr> view(tree, UseDefaultIID());
        InterfacePtr<ITreeNodeIDData> node(this, UseDefaultIID());
        if (!view || !node) return kFalse;
        if (view->IsNodeExpanded(node->Get()))
            view->CollapseNode(node->Get());
        else
            view->ExpandNode(node->Get());
        return kTrue;
    }
};

// The wheel over a tree scrolls its rows: a step is one row (the arrow
// step of the scroll bar its picture shows), the larger step the rows its
// height shows (the bar's page); a positive turn (up, away from the user)
// brings the rows above into view. The first shown row stays between 0 and
// the row count less the rows shown. A turn that moves nothing (the rows
// all fit, or they stand at that end already) is left unhandled; one that
// moves them is reported as a "scrolled" event with the new first shown
// row (from 1, as the tree's dump counts).
class TreeWheelEventHandler : public CEventHandler {
public:
    explicit TreeWheelEventHandler(IPMUnknown* boss) : CEventHandler(boss) {}
    bool16 MouseWheel(IEvent* e) override {
        InterfacePtr<ITreeViewMgr> view(this, UseDefaultIID());
        if (!view || !e) return kFalse;
        const int32 shown = view->GetShownRowCount(), count = view->GetRowCount();
        const int32 step = e->IsLargerStep() ? shown : 1;
        const double rows = -static_cast<double>(e->GetWheelDeltaY()) * step;
        const int32 last = std::max<int32>(0, count - shown);
        const int32 before = view->GetFirstShownRow();
        const int32 first = static_cast<int32>(std::clamp<double>(before + std::round(rows), 0, last));
        if (first == before) return kFalse;
        // The row that comes into view at the edge the rows move towards.
        view->ScrollToNode(view->GetNodeAtRow(first > before ? first + shown - 1 : first));
        if (view->GetFirstShownRow() == before) return kFalse;
        InterfacePtr<IControlView> tree(this, UseDefaultIID());
        HostUIEvents::Report(UIEvent("scrolled")
                                 .AddID("widget", tree ? tree->GetWidgetID().Get() : 0)
                                 .AddNumber("first-shown", view->GetFirstShownRow() + 1)
                                 .AddNumber("row-count", count)
                                 .AddNumber("shown-rows", shown));
        return kTrue;
    }
};

}  // namespace

namespace HostPendingTrees {
void LayOutBelow(const IControlView* panel) {
    // Laying a tree out may make another wait or lay out: each is looked
    // up again.
    const std::vector<TreeViewMgr*> waiting = PendingTrees();
    for (TreeViewMgr* tree : waiting) {
        const std::vector<TreeViewMgr*>& now = PendingTrees();
        if (std::find(now.begin(), now.end(), tree) == now.end()) continue;
        if (tree->IsBelow(panel)) tree->LayOutPending();
    }
}
}  // namespace HostPendingTrees

namespace UIRegistry {
void RegisterTreeViewImpls() {
    RegisterHostImpl<TreeViewMgr>(kTreeViewMgrImpl);
    RegisterHostImpl<TreeViewController>(kTreeViewControllerImpl);
    RegisterHostImpl<EmptyTreeAdapter>(kEmptyTreeAdapterImpl);
    RegisterHostImpl<TreeNodeEventHandler>(kTreeNodeEventHandlerImpl);
    RegisterHostImpl<TreeWheelEventHandler>(kTreeWheelEventHandlerImpl);
    RegisterTreeRowImpls();
    ObjectModel& om = ObjectModel::Get();
    om.DeclareClass(BossClassDecl{kTreeNodeWidgetBoss,
                                  kPanelWidgetBoss,
                                  PMString("kTreeNodeWidgetBoss"),
                                  kHostPluginID,
                                  {{IID_ITREENODEIDDATA, kTreeNodeIDDataImpl},
                                   {IID_IEVENTHANDLER, kTreeNodeEventHandlerImpl},
                                   {IID_ITREENODEDEFAULTHANDLER, kTreeNodeEventHandlerImpl}}});
    om.DefineName("kTreeNodeWidgetBoss", kTreeNodeWidgetBoss.Get());
    om.DefineName("kTreeNodeExpanderWidgetID", kTreeNodeExpanderWidgetID.Get());
    om.DefineName("IID_ITREEVIEWHIERARCHYADAPTER", IID_ITREEVIEWHIERARCHYADAPTER.Get());
    om.DefineName("IID_ITREEVIEWWIDGETMGR", IID_ITREEVIEWWIDGETMGR.Get());
    om.DefineName("IID_ITREEVIEWMGR", IID_ITREEVIEWMGR.Get());
    om.DefineName("IID_ITREEVIEWCONTROLLER", IID_ITREEVIEWCONTROLLER.Get());
    om.DefineName("IID_ITREENODEIDDATA", IID_ITREENODEIDDATA.Get());
    om.DefineName("IID_ITREENODEDEFAULTHANDLER", IID_ITREENODEDEFAULTHANDLER.Get());
    om.DefineName("IID_IEVENTHANDLER", IID_IEVENTHANDLER.Get());
}
}  // namespace UIRegistry
