// The settings dialog's server list as a list-style tree view: the adapter
// answers a root (index 0) whose children are the entries of the list
// widget's string-list data, in order (entry n is the node of index n + 1);
// the widget manager makes each row from layout 1306 and shows its URL in
// the row's text.
#pragma once
#include "ListTreeViewAdapter.h"
#include "TreeViewWidgetMgr.h"

class MTConnectionsTreeViewAdapter : public ListTreeViewAdapter {
public:
    explicit MTConnectionsTreeViewAdapter(IPMUnknown* boss) : ListTreeViewAdapter(boss) {}

    NodeID GetRootNode() const override;
    bool16 ShouldAddNthChild(const NodeID& node, const int32& nth) const override;
    int32 GetNumListItems() const override;
    NodeID GetNthListItem(const int32& nth) const override;
};

class MTConnectionsTreeViewWidgetMgr : public CTreeViewWidgetMgr {
public:
    explicit MTConnectionsTreeViewWidgetMgr(IPMUnknown* boss) : CTreeViewWidgetMgr(boss, 0) {}

    bool16 ApplyDataToWidget(const NodeID& node, IPanelControlData* row, int32 message) const override;
    void RegisterStyles() override;
};
