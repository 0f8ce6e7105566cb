// What a tree view asks of its tree's data: the root, the parent, the
// number of children and the n-th child of a node. Every tree widget
// serves it; the host's own (kTreeWidgetBoss) answers an empty tree, and a
// tree's class replaces it with one that answers from its model. The view
// asks the child count of every node it lays out.
#pragma once
#include "IPMUnknown.h"
#include "NodeID.h"
#include "TreeViewIDs.h"

class ITreeViewHierarchyAdapter : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1601 };

    // The root; the invalid node ID for a tree that shows nothing.
    virtual NodeID GetRootNode() const = 0;
    // The node's parent; the invalid node ID for the root.
    virtual NodeID GetParentNode(const NodeID& node) const = 0;
    virtual int32 GetNumChildren(const NodeID& node) const = 0;
    // Whether the n-th child gets a row.
    virtual bool16 ShouldAddNthChild(const NodeID& node, const int32& nth) const = 0;
    virtual NodeID GetNthChild(const NodeID& node, const int32& nth) const = 0;
    // The child's index among the parent's children; -1 when it is none.
    virtual int32 GetChildIndex(const NodeID& parent, const NodeID& child) const = 0;
    // A node ID of the tree's class that names nothing yet (to be read from a stream).
    virtual NodeID GetGenericNodeID() const = 0;
};
