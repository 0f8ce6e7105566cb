// The rows of a tree view, kept without a record per row: the root's row
// (when it is shown) and, below each expanded node that has a row, its
// children's rows in runs, each run a stretch of consecutive children of
// one node. A node gets an entry of its own (a level) only while it is
// expanded and has a row, so what the rows cost follows the expanded
// nodes, not the children: a node of 100,000 children is one level and a
// run or two. A row's node is asked of the adapter when it is wanted.
//
// Children without a row: those the adapter's ShouldAddNthChild refuses,
// invalid ones, and those given among their own ancestors (an adapter's
// cycle). A node whose row was deleted (Remove) takes its siblings' node
// IDs as they are then, so a model that drops the deleted child
// afterwards does not shift them; laying the node out again asks the
// adapter anew.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ITreeViewHierarchyAdapter.h"
#include "NodeID.h"

class TreeRows {
public:
    TreeRows();
    ~TreeRows();
    TreeRows(const TreeRows&) = delete;
    TreeRows& operator=(const TreeRows&) = delete;

    // No rows.
    void Clear();
    // The rows from the root (always expanded), shown or hidden, each
    // expanded node's children below it; `expanded` holds the expanded
    // nodes. Invalid root: no rows.
    void LayOut(const NodeID& root, bool rootShown, const ITreeViewHierarchyAdapter* adapter,
                const std::set<NodeID>& expanded);

    int32 GetRowCount() const { return fRowCount; }
    // The node of a row (the invalid node ID outside the rows), its depth
    // (the root at 0; -1 outside) and, for an expanded node, the child
    // count asked when it was laid out (-1 for a node that is not).
    NodeID GetNodeAtRow(int32 row, const ITreeViewHierarchyAdapter* adapter) const;
    int32 GetDepthAtRow(int32 row) const;
    int32 GetLevelChildCount(int32 row) const;
    // The first row of the node: the root, an expanded node, or a child of
    // an expanded node that the adapter names as the node's parent; -1
    // when it has none there.
    int32 FindRow(const NodeID& node, const ITreeViewHierarchyAdapter* adapter) const;
    // The row after the row's node and its descendants' rows.
    int32 GetSubtreeEnd(int32 row) const;
    // The expanded nodes among the rows from `from` to `to` (not included).
    NodeIDList GetExpandedNodes(int32 from, int32 to) const;
    // Hands each row from `from` to `to` (not included) in order: its
    // number, node, depth and its child count when it is expanded (-1).
    void ForEachRow(int32 from, int32 to, const ITreeViewHierarchyAdapter* adapter,
                    const std::function<void(int32, const NodeID&, int32, int32)>& take) const;

    // The changes; each returns false when the row is none.
    // The row's node, expanded: its children laid out below it (with
    // expandAll every node below is expanded too and added to `expanded`).
    // An expanded node is laid out again only with expandAll.
    bool Expand(int32 row, bool expandAll, const ITreeViewHierarchyAdapter* adapter, std::set<NodeID>* expanded);
    // The rows below the row's node go.
    bool Collapse(int32 row);
    // The row's node laid out again from the adapter: when it is expanded,
    // its child count asked again and its children's rows made anew. Row
    // -1 names a hidden root.
    bool LayOutAgain(int32 row, const ITreeViewHierarchyAdapter* adapter, const std::set<NodeID>& expanded);
    // The row and its descendants' rows go (the root's empties the rows).
    bool Remove(int32 row, const ITreeViewHierarchyAdapter* adapter, const std::set<NodeID>& expanded);

private:
    struct Level;
    struct Run;

    // The run holding the row; nil outside the runs (the root's row).
    Run* FindRun(int32 row) const;
    // The row of the level's node (-1 for a hidden root) and of its n-th child (-1 for none).
    int32 RowOfLevel(const Level* level) const;
    int32 RowOfChild(const Level* level, int32 index) const;
    // The level whose node has the row; nil when it is not expanded.
    Level* LevelAtRow(int32 row) const;
    // The position in fRuns of the first run at or after the row.
    size_t RunPosition(int32 row) const;
    // Lays out the level's children from `row` on, making their runs
    // (appended to `out` in row order) and the levels of the expanded ones
    // (with expandAll every child is expanded, and added to `added`); the
    // number of rows.
    int32 LayOutChildren(Level* level, bool expandAll, int32 row, const ITreeViewHierarchyAdapter* adapter,
                         const std::set<NodeID>& expanded, std::set<NodeID>* added, std::vector<Run*>* out);
    // Which of the level's children get no row and which are expanded
    // (by index, in order).
    void SortChildren(Level* level, bool expandAll, const ITreeViewHierarchyAdapter* adapter,
                      const std::set<NodeID>& expanded, std::vector<int32>* skipped,
                      std::vector<std::pair<int32, NodeID>>* open) const;
    // The level's descendants' runs and levels go; the rows they had.
    int32 DropBelow(Level* level);
    // Replaces the rows below the level by a new layout of its children.
    void ReplaceBelow(Level* level, bool expandAll, const ITreeViewHierarchyAdapter* adapter,
                      const std::set<NodeID>& expanded, std::set<NodeID>* added);
    // Ends the run holding the parent's child at that child, so that rows
    // can go below it.
    void SplitAfter(Level* parent, int32 index);
    // Moves the rows of the runs from position `from` on by `delta`.
    void ShiftRuns(size_t from, int32 delta);
    // Joins runs of one level that follow each other.
    void JoinRuns(Level* level);
    // Whether the node is the level's or one of its ancestors'.
    bool IsOnPath(const NodeID& node, const Level* level) const;
    // The level's n-th child: its fixed node ID or the adapter's.
    static NodeID ChildOf(const Level* level, int32 index, const ITreeViewHierarchyAdapter* adapter);
    // The level leaves fLevels.
    void Forget(const Level* level);
    // Destroys a level and the levels below it, however deep, without
    // recursing.
    static void Discard(std::unique_ptr<Level> level);

    std::unique_ptr<Level> fRoot;
    bool fRootShown = true;
    bool fRootOpen = false;   // the root's children have rows (a shown root can be collapsed)
    std::vector<Run*> fRuns;  // every run, in row order
    int32 fRowCount = 0;
    std::multimap<NodeID, Level*> fLevels;  // the expanded nodes with a row
};
