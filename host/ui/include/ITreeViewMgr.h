// The view of a tree: its rows, which nodes are expanded, and how far the
// rows are scrolled. Every tree widget serves it. The rows are the root's
// and those of every child of an expanded node that has a row; a tree
// whose root is hidden (a list) has the root's children at depth 0 in
// place of the root. Of the rows, those shown and a bounded margin above
// and below them are laid out, each with a node widget; laying out a node
// asks the adapter for its child count. So what a view costs follows the
// rows its tree shows, not the tree's size. Whoever changes a tree's
// model tells the view manager what changed.
#pragma once
#include "IControlView.h"
#include "IPMUnknown.h"
#include "NodeID.h"
#include "TreeViewIDs.h"

class ITreeViewMgr : public IPMUnknown {
public:
    enum { kDefaultIID = 0x66B };

    // The tree's root changed: the rows are laid out again from the
    // adapter's root, which is shown expanded. With refreshRootNode the
    // view forgets every node's expansion; without, the nodes that are
    // still there keep theirs. Selected nodes that are no longer laid out
    // leave the selection.
    virtual void ChangeRoot(bool16 refreshRootNode = kFalse) = 0;
    // The node changed: its widget is filled again and its children are
    // asked for again (laid out again when it is expanded). recursive also
    // fills every laid-out descendant's widget again; resetExpansion
    // forgets the expansion of the node's descendants.
    virtual void NodeChanged(const NodeID& node, bool16 recursive = kFalse, bool16 resetExpansion = kFalse) = 0;
    // The node is about to be deleted: its row and its descendants' rows go,
    // their expansion is forgotten and they leave the selection.
    virtual void BeforeNodeDelete(const NodeID& node) = 0;
    // Expanding lays out the node's children (when the node is laid out);
    // recursive expands every descendant too. Expanding an expanded node and
    // collapsing a collapsed one change nothing.
    virtual void ExpandNode(const NodeID& node, bool16 recursive = kFalse) = 0;
    virtual void CollapseNode(const NodeID& node, bool16 recursive = kFalse) = 0;
    virtual bool16 IsNodeExpanded(const NodeID& node) const = 0;
    // Scrolls the rows so that the node's row is shown (when it has one);
    // the rows laid out follow.
    virtual void ScrollToNode(const NodeID& node) = 0;

    // The rows, from the top: their count, the node and depth (the root at
    // 0) of a row, and the first row of a node (-1 when it has none).
    virtual int32 GetRowCount() const = 0;
    virtual NodeID GetNodeAtRow(int32 row) const = 0;
    virtual int32 GetDepthAtRow(int32 row) const = 0;
    virtual int32 GetRowOfNode(const NodeID& node) const = 0;
    // The node widget of a laid-out node (not AddRef'd); nil when its row
    // is not laid out (or it has none).
    virtual IControlView* GetWidgetOfNode(const NodeID& node) const = 0;
    // The first row shown (the scroll position), from 0 to the row count
    // less the rows shown, and how many whole rows the tree's height shows
    // (at least 1).
    virtual int32 GetFirstShownRow() const = 0;
    virtual int32 GetShownRowCount() const = 0;
    // The rows laid out: the first and how many, consecutive.
    virtual int32 GetFirstLaidOutRow() const = 0;
    virtual int32 GetLaidOutRowCount() const = 0;

    // Whether the root has a row (the default). Hidden, the root stays
    // expanded (collapsing it changes nothing) and its children are the
    // rows at depth 0; NodeChanged on the root lays them out again and
    // BeforeNodeDelete on it empties the view. The tree's declaration sets
    // it ("rootShown": false); a tree already laid out is laid out again.
    virtual void SetRootShown(bool16 shown) = 0;
    virtual bool16 IsRootShown() const = 0;
};
