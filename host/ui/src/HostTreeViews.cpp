/*
 * Finds trees in the user interface by widget ID and their rows by text, then acts on a row, hands
 * out its widget or describes the whole tree as a record. ActOnNode and FindNodeWidget take the
 * same path: reach the tree, check its kind, resolve the text to a node, and refuse with a reason
 * at the first step that fails. Selecting, expanding and collapsing go straight to the tree's
 * interfaces, while clicks are sent as mouse events to the row's widget, which may first have to
 * be scrolled into being.
 */
#include "HostTreeViews.h"

#include <cstdlib>

#include "ControlData.h"
#include "IPanelControlData.h"
#include "ITreeViewController.h"
#include "ITreeViewHierarchyAdapter.h"
#include "ITreeViewMgr.h"
#include "MouseEvents.h"
#include "TreeViewWidgetMgr.h"
#include "UIReach.h"
#include "Panels.h"

namespace {

bool16 gRecording = kFalse;

struct ActRow {
    HostTreeViews::Act act;
    const char* name;
};
// These names also appear in the refusals. A new act needs a row here, or its name is empty, and a
// case in the switch of ActOnNode.
constexpr ActRow kActs[] = {
    {HostTreeViews::Act::kSelect, "select"},           {HostTreeViews::Act::kClick, "click"},
    {HostTreeViews::Act::kDoubleClick, "doubleclick"}, {HostTreeViews::Act::kRightClick, "rightclick"},
    {HostTreeViews::Act::kExpand, "expand"},           {HostTreeViews::Act::kCollapse, "collapse"},
};

// The node the text names among the laid-out rows; the invalid node ID
// when it names none of them.
NodeID FindLaidOutNode(IControlView* tree, const std::string& text) {
    InterfacePtr<ITreeViewMgr> view(tree, UseDefaultIID());
    if (!view || text.empty()) return NodeID();
    // "@3" means the third row: people count from 1 and the view from 0, so it asks for row 2.
    if (text[0] == '@') {
        char* end = nil;
        const long row = std::strtol(text.c_str() + 1, &end, 10);
        // Refuses "@" alone, trailing characters as in "@3x", and rows outside 1..GetRowCount. The
        // range is checked while the number is still a long, so a huge one can't wrap in the cast
        // below.
        if (text.size() < 2 || *end != '\0' || row < 1 || row > view->GetRowCount()) return NodeID();
        return view->GetNodeAtRow(static_cast<int32>(row - 1));
    }
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(tree, UseDefaultIID());
    if (!adapter) return NodeID();
    // The tree's own adapter supplies the generic ID from which the text is turned into a node. A
    // node made this way may still have no row, hence the test that follows.
    NodeID node = HostNodeIDs::MakeFromText(adapter->GetGenericNodeID(), PMString(text));
    return view->GetRowOfNode(node) >= 0 ? node : NodeID();
}

// The node's widget, the tree scrolled to the node first when its row is
// not laid out (as a user scrolls to a row before clicking it).
IControlView* RevealNodeWidget(ITreeViewMgr* view, const NodeID& node) {
    // Looks before scrolling, so a row that already has a widget doesn't move the tree. The second
    // look can still give nil.
    if (IControlView* widget = view->GetWidgetOfNode(node)) return widget;
    view->ScrollToNode(node);
    return view->GetWidgetOfNode(node);
}

// The node widget's part: the host's own by its ID, else its first child of the kind.
IControlView* FindPart(IControlView* widget, WidgetKind kind, const WidgetID& hostPart) {
    InterfacePtr<IPanelControlData> data(widget, UseDefaultIID());
    if (!data) return nil;
    // The ID is searched at all levels, but the fallback by kind below looks at direct children
    // only.
    if (IControlView* w = data->FindWidget(hostPart, IPanelControlData::kSearchAllLevels)) return w;
    for (int32 i = 0; i < data->Length(); ++i)
        if (data->GetWidget(i)->GetWidgetKind() == kind) return data->GetWidget(i);
    return nil;
}

// Sends every event, all at the same fixed point, and tells whether at least one was handled.
bool16 SendMouse(IControlView* widget, std::initializer_list<IEvent::EventType> types) {
    bool16 handled = kFalse;
    for (IEvent::EventType type : types) {
        IEvent e(type, PMPoint(40, 8));
        // SendEvent stands left of the || on purpose: the other way round, the first handled event
        // would keep the rest from being sent.
        handled = HostMouse::SendEvent(widget, e) || handled;
    }
    return handled;
}

}  // namespace

namespace HostTreeViews {

const char* GetActName(Act act) {
    for (const ActRow& r : kActs)
        if (r.act == act) return r.name;
    return "";
}

// Takes the first match among the visible panels. If that widget is not a tree the answer is nil,
// and later panels are not searched.
IControlView* FindTree(const WidgetID& tree) {
    IControlView* found = nil;
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    if (!panels) return nil;
    for (const WidgetID& id : panels->GetPanelIDs()) {
        IControlView* panel = panels->GetVisiblePanel(id);
        if (!panel || !panel->IsVisible()) continue;
        InterfacePtr<IPanelControlData> data(panel, UseDefaultIID());
        found = data ? data->FindWidget(tree, IPanelControlData::kSearchAllLevels) : nil;
        if (found) break;
    }
    return found && found->GetWidgetKind() == WidgetKind::kTree ? found : nil;
}

// Nothing in the tree is touched until the widget, its kind and the node have all been checked.
// Done means those checks passed and the act was issued; it doesn't tell whether a handler took
// the mouse events.
UIResult ActOnNode(Act act, const WidgetID& treeID, const std::string& nodeText) {
    const char* name = GetActName(act);
    IControlView* tree = nil;
    UIResult r = UIReach::ReachWidget(name, treeID, nil, &tree);
    if (!r.IsDone()) return r;
    InterfacePtr<ITreeViewMgr> view(tree, UseDefaultIID());
    InterfacePtr<ITreeViewController> selection(tree, UseDefaultIID());
    if (tree->GetWidgetKind() != WidgetKind::kTree || !view || !selection)
        return UIReach::RefuseAct(
            name, treeID, std::string("is a ") + GetWidgetKindName(tree->GetWidgetKind()) + ", which takes no " + name);
    const NodeID node = FindLaidOutNode(tree, nodeText);
    if (!node.IsValid()) return UIReach::RefuseAct(name, treeID, "has no row " + nodeText);
    // Only the mouse acts need a widget. The others work on the node itself, so they skip the
    // scrolling done here.
    IControlView* widget =
        act == Act::kClick || act == Act::kDoubleClick || act == Act::kRightClick ? RevealNodeWidget(view, node) : nil;
    switch (act) {
        case Act::kSelect:
            selection->Select(node, kTrue, kTrue);
            break;
        case Act::kClick:
            SendMouse(widget, {IEvent::kLButtonDn, IEvent::kLButtonUp});
            break;
        case Act::kDoubleClick:
            // The double-click event takes the place of the second press, so the row sees a full
            // click first, as with a real mouse.
            SendMouse(widget, {IEvent::kLButtonDn, IEvent::kLButtonUp, IEvent::kDoubleClick, IEvent::kLButtonUp});
            break;
        case Act::kRightClick:
            SendMouse(widget, {IEvent::kRButtonDn, IEvent::kRButtonUp});
            break;
        case Act::kExpand:
            view->ExpandNode(node);
            break;
        case Act::kCollapse:
            view->CollapseNode(node);
            break;
    }
    return UIResult::Done();
}

// Makes the checks of ActOnNode but leaves the act to the caller. The result must not be null. It
// is Done once the node is found, even if no widget could be revealed, so the returned pointer
// needs its own test.
IControlView* FindNodeWidget(const char* act, const WidgetID& treeID, const std::string& nodeText, UIResult* result) {
    IControlView* tree = nil;
    *result = UIReach::ReachWidget(act, treeID, nil, &tree);
    if (!result->IsDone()) return nil;
    InterfacePtr<ITreeViewMgr> view(tree, UseDefaultIID());
    if (tree->GetWidgetKind() != WidgetKind::kTree || !view) {
        *result = UIReach::RefuseAct(
            act, treeID, std::string("is a ") + GetWidgetKindName(tree->GetWidgetKind()) + ", which takes no " + act);
        return nil;
    }
    const NodeID node = FindLaidOutNode(tree, nodeText);
    if (!node.IsValid()) {
        *result = UIReach::RefuseAct(act, treeID, "has no row " + nodeText);
        return nil;
    }
    return RevealNodeWidget(view, node);
}

// A tree without the needed interfaces gives a record with just an error text.
UIEvent DumpTree(IControlView* tree) {
    UIEvent e("tree");
    InterfacePtr<ITreeViewMgr> view(tree, UseDefaultIID());
    InterfacePtr<ITreeViewController> selection(tree, UseDefaultIID());
    if (!view || !selection) return e.AddText("error", "no tree");
    e.AddID("tree", tree->GetWidgetID().Get());
    // The rows laid out; when those are not all, which they are. A tree
    // that scrolls says where it stands.
    const int32 first = view->GetFirstLaidOutRow(), count = view->GetLaidOutRowCount();
    // The counts are added only when the rows alone would mislead. With 20 of 50 rows laid out
    // from index 20, row-count is 50 and first-row is 21, the number "@21" uses in
    // FindLaidOutNode.
    const bool scrolls = NeedsScrollBar(view);
    if (count != view->GetRowCount() || scrolls) e.AddNumber("row-count", view->GetRowCount());
    if (count != view->GetRowCount()) e.AddNumber("first-row", first + 1);
    if (scrolls)
        e.AddNumber("first-shown", view->GetFirstShownRow() + 1).AddNumber("shown-rows", view->GetShownRowCount());
    std::vector<UIEvent> rows;
    for (int32 i = first; i < first + count; ++i) {
        const NodeID node = view->GetNodeAtRow(i);
        IControlView* widget = view->GetWidgetOfNode(node);
        UIEvent row;
        row.AddText("id", node.GetDescription());
        // A row without a text part gets an empty text, and one without a picture gets icon 0, so
        // each row has the same fields.
        InterfacePtr<ITextControlData> text(FindPart(widget, WidgetKind::kText, kTreeNodeNameWidgetID),
                                            UseDefaultIID());
        row.AddText("text", text ? text->GetDisplayString() : PMString());
        IControlView* icon = FindPart(widget, WidgetKind::kPicture, kTreeNodeIconWidgetID);
        row.AddNumber("icon", icon ? icon->GetRsrcID() : 0);
        row.AddNumber("depth", view->GetDepthAtRow(i));
        row.AddFlag("expanded", view->IsNodeExpanded(node));
        row.AddFlag("selected", selection->IsSelected(node));
        rows.push_back(row);
    }
    return e.AddRecords("rows", rows);
}

// True when rows are hidden above or below. Both tests are needed: with 30 rows and 10 shown, the
// top position gives 0 + 10 < 30, while at the bottom 20 + 10 < 30 fails and only first > 0 holds.
bool16 NeedsScrollBar(const ITreeViewMgr* view) {
    if (!view) return kFalse;
    const int32 first = view->GetFirstShownRow();
    return first > 0 || first + view->GetShownRowCount() < view->GetRowCount();
}

// Just keeps the flag for callers to ask about; the functions above behave the same whether it is
// on or off.
void SetRecordingCalls(bool16 on) { gRecording = on; }
bool16 IsRecordingCalls() { return gRecording; }

}  // namespace HostTreeViews
