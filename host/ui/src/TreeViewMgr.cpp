#include "ITreeViewMgr.h"

#include <set>

#include "ControlData.h"
#include "HostRegistration.h"
#include "HostTreeViews.h"
#include "IPanelControlData.h"
#include "ISubject.h"
#include "ITreeViewController.h"
#include "ITreeViewHierarchyAdapter.h"
#include "MouseEvents.h"
#include "TreeViewWidgetMgr.h"
#include "UIRegistry.h"

namespace {

// The messages ApplyDataToWidget gets: a widget made for its node, or its
// node changed.
constexpr int32 kWidgetMadeMessage = 0;
constexpr int32 kNodeChangedMessage = 1;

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

class TreeViewMgr : public CPMUnknown<ITreeViewMgr> {
public:
    explicit TreeViewMgr(IPMUnknown* boss) : CPMUnknown<ITreeViewMgr>(boss) {}

    void ChangeRoot(bool16 refreshRootNode) override {
        Record("root-changed", nil, refreshRootNode);
        fLaidOut = true;
        if (refreshRootNode) fExpanded.clear();
        const NodeIDList before = NodesOfRows(0, RowCount());
        RemoveRows(0, RowCount());
        fFirstShown = 0;
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        fRoot = adapter ? adapter->GetRootNode() : NodeID();
        if (fRoot.IsValid()) {
            fExpanded.insert(fRoot);
            InsertRows(0, LayOutFromRoot());
        }
        DropVanished(before);
        Invalidate();
    }

    void NodeChanged(const NodeID& node, bool16 recursive, bool16 resetExpansion) override {
        Record("node-changed", &node, recursive, resetExpansion);
        EnsureLaidOut();
        if (IsHiddenRoot(node)) {
            // Its children are the top rows: all of them are laid out again.
            const NodeIDList before = NodesOfRows(0, RowCount());
            if (resetExpansion)
                for (const NodeID& n : before) fExpanded.erase(n);
            RemoveRows(0, RowCount());
            InsertRows(0, LayOutFromRoot());
            DropVanished(before);
            Invalidate();
            return;
        }
        const int32 row = GetRowOfNode(node);
        if (row < 0) return;
        const int32 end = SubtreeEnd(row);
        const NodeIDList before = NodesOfRows(row + 1, end);
        if (resetExpansion)
            for (const NodeID& n : before) fExpanded.erase(n);
        RemoveRows(row + 1, end);
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        fRows[row].childCount = adapter ? adapter->GetNumChildren(node) : 0;
        Fill(fRows[row], kNodeChangedMessage);
        if (IsNodeExpanded(node)) InsertRows(row + 1, LayOutChildren(row, false));
        DropVanished(before);
        Invalidate();
    }

    void BeforeNodeDelete(const NodeID& node) override {
        Record("before-delete", &node);
        EnsureLaidOut();
        const int32 row = GetRowOfNode(node);
        NodeIDList gone{node};
        if (row >= 0) {
            gone = NodesOfRows(row, SubtreeEnd(row));
            RemoveRows(row, SubtreeEnd(row));
        } else if (IsHiddenRoot(node)) {
            gone = NodesOfRows(0, RowCount());
            gone.push_back(node);
            RemoveRows(0, RowCount());
        }
        for (const NodeID& n : gone) fExpanded.erase(n);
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
        RemoveRows(row + 1, SubtreeEnd(row));
        InsertRows(row + 1, LayOutChildren(row, recursive));
        ShowExpansion(fRows[row]);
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
        const int32 end = SubtreeEnd(row);
        if (recursive)
            for (const NodeID& n : NodesOfRows(row + 1, end)) fExpanded.erase(n);
        RemoveRows(row + 1, end);
        ShowExpansion(fRows[row]);
        Invalidate();
    }

    bool16 IsNodeExpanded(const NodeID& node) const override { return fExpanded.count(node) != 0; }

    void ScrollToNode(const NodeID& node) override {
        Record("scroll-to", &node);
        EnsureLaidOut();
        const int32 row = GetRowOfNode(node);
        if (row < 0) return;
        InterfacePtr<IControlView> tree(this, UseDefaultIID());
        const int32 shown = std::max<int32>(1, static_cast<int32>(tree->GetFrame().Height() / fRowHeight));
        const int32 first = row < fFirstShown ? row : row >= fFirstShown + shown ? row - shown + 1 : fFirstShown;
        if (first == fFirstShown) return;
        fFirstShown = first;
        PlaceRows(0);
        Invalidate();
    }

    int32 GetRowCount() const override {
        EnsureLaidOut();
        return RowCount();
    }
    NodeID GetNodeAtRow(int32 row) const override {
        EnsureLaidOut();
        return row >= 0 && row < RowCount() ? fRows[row].node : NodeID();
    }
    int32 GetDepthAtRow(int32 row) const override {
        EnsureLaidOut();
        return row >= 0 && row < RowCount() ? fRows[row].depth : -1;
    }
    int32 GetRowOfNode(const NodeID& node) const override {
        EnsureLaidOut();
        if (!node.IsValid()) return -1;
        for (int32 i = 0; i < RowCount(); ++i)
            if (fRows[i].node == node) return i;
        return -1;
    }
    IControlView* GetWidgetOfNode(const NodeID& node) const override {
        const int32 row = GetRowOfNode(node);
        return row >= 0 ? fRows[row].widget : nil;
    }
    int32 GetFirstShownRow() const override { return fFirstShown; }

    void SetRootShown(bool16 shown) override {
        if (shown == fRootShown) return;
        fRootShown = shown;
        if (fLaidOut) ChangeRoot(kFalse);
    }
    bool16 IsRootShown() const override { return fRootShown; }

private:
    struct Row {
        NodeID node;
        int32 depth = 0;
        int32 childCount = 0;
        IControlView* widget = nil;  // held by the tree's panel data
    };

    int32 RowCount() const { return static_cast<int32>(fRows.size()); }

    // A tree that nobody told of its root yet lays out what its adapter
    // gives the first time it is looked at.
    void EnsureLaidOut() const {
        if (!fLaidOut) const_cast<TreeViewMgr*>(this)->ChangeRoot(kFalse);
    }

    void Record(const char* call, const NodeID* node, bool16 flag1 = kFalse, bool16 flag2 = kFalse) const {
        const bool16 flags[] = {flag1, flag2};
        RecordCall(this, call, node, flags);
    }

    void Invalidate() {
        if (InterfacePtr<IControlView> tree(this, UseDefaultIID()); tree) tree->Invalidate();
    }

    // The row after the node's laid-out descendants.
    int32 SubtreeEnd(int32 row) const {
        int32 end = row + 1;
        while (end < RowCount() && fRows[end].depth > fRows[row].depth) ++end;
        return end;
    }

    NodeIDList NodesOfRows(int32 from, int32 to) const {
        NodeIDList out;
        for (int32 i = from; i < to; ++i) out.push_back(fRows[i].node);
        return out;
    }

    bool IsHiddenRoot(const NodeID& node) const { return !fRootShown && fRoot.IsValid() && node == fRoot; }

    // The rows of the tree from its root (fRoot, valid and expanded): the
    // root with what lies below it, or only its children when it is hidden.
    std::vector<Row> LayOutFromRoot() {
        std::vector<Row> rows;
        NodeIDList path;
        if (fRootShown) {
            LayOut(fRoot, 0, path, false, &rows);
            return rows;
        }
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        if (!adapter) return rows;
        path.push_back(fRoot);
        LayOutChildren(fRoot, adapter->GetNumChildren(fRoot), 0, path, false, &rows);
        return rows;
    }

    // The node (at depth) and, when it is expanded, its children below it;
    // path holds its ancestors.
    void LayOut(const NodeID& node, int32 depth, NodeIDList& path, bool expandAll, std::vector<Row>* out) {
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        if (!adapter) return;
        if (expandAll) fExpanded.insert(node);
        Row row;
        row.node = node;
        row.depth = depth;
        row.childCount = adapter->GetNumChildren(node);
        MakeWidget(row);
        const int32 count = row.childCount;
        out->push_back(std::move(row));
        if (!IsNodeExpanded(node)) return;
        path.push_back(node);
        LayOutChildren(node, count, depth + 1, path, expandAll, out);
        path.pop_back();
    }

    // The node's children at depth, each with what lies below it; a child
    // given among its own ancestors (path) gets no row, so an adapter's
    // cycle never lays out for ever.
    void LayOutChildren(const NodeID& node, int32 count, int32 depth, NodeIDList& path, bool expandAll,
                        std::vector<Row>* out) {
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, UseDefaultIID());
        if (!adapter) return;
        for (int32 i = 0; i < count; ++i) {
            if (!adapter->ShouldAddNthChild(node, i)) continue;
            NodeID child = adapter->GetNthChild(node, i);
            if (!child.IsValid()) continue;
            bool cycle = false;
            for (const NodeID& up : path) cycle = cycle || up == child;
            if (!cycle) LayOut(child, depth, path, expandAll, out);
        }
    }

    // The rows below a laid-out row's node: its children and their subtrees.
    std::vector<Row> LayOutChildren(int32 row, bool expandAll) {
        // The node and its ancestors: the rows above it of smaller depth.
        NodeIDList path;
        for (int32 i = row, depth = fRows[row].depth + 1; i >= 0; --i)
            if (fRows[i].depth < depth) {
                path.insert(path.begin(), fRows[i].node);
                depth = fRows[i].depth;
            }
        if (!fRootShown && fRoot.IsValid()) path.insert(path.begin(), fRoot);
        std::vector<Row> rows;
        LayOutChildren(fRows[row].node, fRows[row].childCount, fRows[row].depth + 1, path, expandAll, &rows);
        return rows;
    }

    void MakeWidget(Row& row) {
        InterfacePtr<ITreeViewWidgetMgr> mgr(this, UseDefaultIID());
        if (!mgr) return;
        if (!fStylesRegistered) {
            fStylesRegistered = true;
            mgr->RegisterStyles();
        }
        InterfacePtr<IControlView> widget(mgr->CreateWidgetForNode(row.node));
        if (!widget) return;
        InterfacePtr<IPanelControlData> tree(this, UseDefaultIID());
        if (!tree) return;
        fRowHeight = widget->GetFrame().Height() > 0 ? widget->GetFrame().Height() : PMReal(16);
        row.widget = widget.get();
        Fill(row, kWidgetMadeMessage);
        // Held by the tree once InsertRows adds it; until then by this reference.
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

    // Puts the rows (their widgets AddRef'd once by MakeWidget) at `at`.
    void InsertRows(int32 at, std::vector<Row> rows) {
        InterfacePtr<IPanelControlData> tree(this, UseDefaultIID());
        int32 index = -1;  // the widgets go after the widget of the row above
        for (int32 i = at - 1; i >= 0 && index < 0 && tree; --i)
            if (fRows[i].widget) index = tree->GetIndex(fRows[i].widget) + 1;
        if (index < 0) index = 0;
        for (Row& r : rows) {
            if (!r.widget) continue;
            if (tree) tree->AddWidget(r.widget, index++);
            r.widget->Release();
        }
        fRows.insert(fRows.begin() + at, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        PlaceRows(at);
    }

    void RemoveRows(int32 from, int32 to) {
        if (from >= to) return;
        InterfacePtr<IPanelControlData> tree(this, UseDefaultIID());
        int32 index = -1;
        for (int32 i = from; i < to && tree; ++i) {
            if (!fRows[i].widget) continue;
            if (index < 0) index = tree->GetIndex(fRows[i].widget);
            if (index >= 0) tree->RemoveWidget(index);
        }
        fRows.erase(fRows.begin() + from, fRows.begin() + to);
        if (fFirstShown > std::max<int32>(0, RowCount() - 1)) fFirstShown = std::max<int32>(0, RowCount() - 1);
        PlaceRows(from);
    }

    // The frames of the rows from `from` on: one row high, indented by
    // depth, scrolled by the first shown row.
    void PlaceRows(int32 from) {
        InterfacePtr<IControlView> tree(this, UseDefaultIID());
        InterfacePtr<ITreeViewWidgetMgr> mgr(this, UseDefaultIID());
        if (!tree) return;
        const PMReal width = tree->GetFrame().Width();
        for (int32 i = from; i < RowCount(); ++i) {
            if (!fRows[i].widget) continue;
            const PMReal left = mgr ? mgr->GetIndentForDepth(fRows[i].depth) : PMReal(0);
            const PMReal top = (i - fFirstShown) * fRowHeight;
            fRows[i].widget->SetFrame(PMRect(left, top, std::max(left, width), top + fRowHeight), kFalse);
        }
    }

    // The selected nodes among `before` that are no longer laid out leave
    // the selection.
    void DropVanished(const NodeIDList& before) {
        InterfacePtr<ITreeViewController> selection(this, UseDefaultIID());
        if (!selection) return;
        NodeIDList gone;
        for (const NodeID& n : before)
            if (selection->IsSelected(n) && GetRowOfNode(n) < 0) gone.push_back(n);
        if (!gone.empty()) selection->Deselect(gone);
    }

    std::vector<Row> fRows;
    NodeID fRoot;  // the adapter's root when last laid out
    bool16 fRootShown = kTrue;
    std::set<NodeID> fExpanded;
    int32 fFirstShown = 0;
    PMReal fRowHeight = 16;
    bool fLaidOut = false;
    bool fStylesRegistered = false;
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

}  // namespace

namespace UIRegistry {
void RegisterTreeViewImpls() {
    RegisterHostImpl<TreeViewMgr>(kTreeViewMgrImpl);
    RegisterHostImpl<TreeViewController>(kTreeViewControllerImpl);
    RegisterHostImpl<EmptyTreeAdapter>(kEmptyTreeAdapterImpl);
    RegisterHostImpl<TreeNodeEventHandler>(kTreeNodeEventHandlerImpl);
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
