/*
 * Presents a flat list as a two-level tree: the root's children are the list items, and the items
 * have none. Subclasses supply the root, the item count and each item.
 */
#include "ListTreeViewAdapter.h"

#include <algorithm>

bool ListTreeViewAdapter::IsRoot(const NodeID& node) const { return node.IsValid() && node == GetRootNode(); }

// A valid node other than the root gets the root as parent, without a check that it is in the
// list.
NodeID ListTreeViewAdapter::GetParentNode(const NodeID& node) const {
    return node.IsValid() && !IsRoot(node) ? GetRootNode() : NodeID();
}

int32 ListTreeViewAdapter::GetNumChildren(const NodeID& node) const {
    return IsRoot(node) ? std::max<int32>(0, GetNumListItems()) : 0;
}

bool16 ListTreeViewAdapter::ShouldAddNthChild(const NodeID&, const int32&) const { return kTrue; }

NodeID ListTreeViewAdapter::GetNthChild(const NodeID& node, const int32& nth) const {
    if (nth < 0 || !IsRoot(node) || nth >= GetNumListItems()) return NodeID();
    return GetNthListItem(nth);
}

// A linear search, so the first of equal items wins.
int32 ListTreeViewAdapter::GetChildIndex(const NodeID& parent, const NodeID& child) const {
    if (!child.IsValid() || !IsRoot(parent)) return -1;
    const int32 count = GetNumListItems();
    for (int32 i = 0; i < count; ++i)
        if (GetNthListItem(i) == child) return i;
    return -1;
}

NodeID ListTreeViewAdapter::GetGenericNodeID() const { return GetRootNode(); }
