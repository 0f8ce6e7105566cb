// The hierarchy adapter of a list shown as a tree: a root whose children
// are the list's items, one level deep. A list's code derives from it and
// answers the root, the number of items and the n-th item (from 0); the
// rest of the tree (parents, child counts, child indexes) follows. The
// list's items have no children. A list is usually shown with its root
// hidden ("rootShown": false on the tree), so the items are the rows.
#pragma once
#include "ITreeViewHierarchyAdapter.h"

class ListTreeViewAdapter : public CPMUnknown<ITreeViewHierarchyAdapter> {
public:
    explicit ListTreeViewAdapter(IPMUnknown* boss) : CPMUnknown<ITreeViewHierarchyAdapter>(boss) {}

    // The root for a list item (any node of the list other than the root);
    // the invalid node ID for the root and the invalid node ID.
    NodeID GetParentNode(const NodeID& node) const override;
    // The number of items for the root; 0 for every other node.
    int32 GetNumChildren(const NodeID& node) const override;
    bool16 ShouldAddNthChild(const NodeID& node, const int32& nth) const override;
    // The n-th item for the root and an n inside the list; else invalid.
    NodeID GetNthChild(const NodeID& node, const int32& nth) const override;
    // The item's position in the list (the first equal item); -1 when the
    // parent is not the root or the child is no item.
    int32 GetChildIndex(const NodeID& parent, const NodeID& child) const override;
    // The root: a node ID of the list's class.
    NodeID GetGenericNodeID() const override;

    virtual int32 GetNumListItems() const = 0;
    virtual NodeID GetNthListItem(const int32& nth) const = 0;

protected:
    bool IsRoot(const NodeID& node) const;
};
