/*
 * Maps the rows of a tree view to nodes without storing a node for each row. An expanded node has
 * a Level, which owns its expanded children's Levels and its Runs, stretches of children lying on
 * consecutive rows. fRuns lists the runs of the whole tree by row and fLevels finds Levels by
 * node; both only borrow. Reading is a binary search in fRuns, and changes go through ReplaceBelow
 * or DropBelow, which swap the runs under one node and shift those after it.
 */
#include "TreeRows.h"

#include <algorithm>
#include <utility>

namespace {

// Up to this many children, laying a node out looks at each child; beyond
// it, only at the node's ancestors (the only children that can be given
// again) and at the expanded nodes (the only ones laid out below).
constexpr int32 kFewChildren = 64;

}  // namespace

// A run breaks after an expanded child and at a refused one. With a shown root of five children,
// where child 1 is expanded and has two of its own, the runs are children 0 to 1 at row 1, the two
// grandchildren at row 3, and children 2 to 4 at row 5.
struct TreeRows::Run {
    Level* level;  // the node whose children these are
    int32 first;   // the children from first to end (not included)
    int32 end;
    int32 row;  // the row of the first
    int32 Length() const { return end - first; }
};

// Lives at its address until it is collapsed or laid out anew from above, since runs, deeper
// levels and fLevels point to it.
struct TreeRows::Level {
    NodeID node;
    int32 depth = 0;       // the node's; its children's rows are one deeper
    int32 childCount = 0;  // asked when it was laid out
    Level* up = nil;       // the level whose child the node is; nil for the root
    int32 index = 0;       // the node's index among up's children
    bool fixed = false;    // the children are the node IDs below, not the adapter's
    NodeIDList children;
    std::map<int32, std::unique_ptr<Level>> open;  // the expanded children, by index
    std::vector<std::unique_ptr<Run>> runs;        // by first child
    int32 Count() const { return fixed ? static_cast<int32>(children.size()) : childCount; }
};

TreeRows::TreeRows() = default;

TreeRows::~TreeRows() { Clear(); }

// Takes the levels apart with a list instead of nested destructors, so a very deep chain cannot
// exhaust the call stack.
void TreeRows::Discard(std::unique_ptr<Level> level) {
    std::vector<std::unique_ptr<Level>> doomed;
    if (level) doomed.push_back(std::move(level));
    while (!doomed.empty()) {
        std::unique_ptr<Level> l = std::move(doomed.back());
        doomed.pop_back();
        // Moved out before l is destroyed, so each level goes with no children left in it.
        for (auto& [index, child] : l->open) doomed.push_back(std::move(child));
        l->open.clear();
    }
}

void TreeRows::Clear() {
    // The borrowed pointers go first, before the levels that own what they point to.
    fRuns.clear();
    fLevels.clear();
    Discard(std::move(fRoot));
    fRowCount = 0;
    fRootOpen = false;
}

void TreeRows::LayOut(const NodeID& root, bool rootShown, const ITreeViewHierarchyAdapter* adapter,
                      const std::set<NodeID>& expanded) {
    Clear();
    fRootShown = rootShown;
    // Leaves an empty tree with no rows.
    if (!root.IsValid() || !adapter) return;
    fRoot = std::make_unique<Level>();
    fRoot->node = root;
    // A hidden root has depth -1, so its children come out at depth 0, as a shown root would.
    fRoot->depth = rootShown ? 0 : -1;
    fRoot->childCount = adapter->GetNumChildren(root);
    fLevels.emplace(root, fRoot.get());
    fRootOpen = true;
    fRowCount = rootShown ? 1 : 0;
    // fRowCount is 1 or 0 here, which is also the row of the first child.
    fRowCount += LayOutChildren(fRoot.get(), false, fRowCount, adapter, expanded, nil, &fRuns);
}

// ---- reading the rows

TreeRows::Run* TreeRows::FindRun(int32 row) const {
    auto it = std::upper_bound(fRuns.begin(), fRuns.end(), row, [](int32 r, const Run* run) { return r < run->row; });
    if (it == fRuns.begin()) return nil;
    Run* run = *(it - 1);
    return row < run->row + run->Length() ? run : nil;
}

// The position of the first run starting at or after the row, or the end of the list; changes
// insert and erase there.
size_t TreeRows::RunPosition(int32 row) const {
    return static_cast<size_t>(
        std::lower_bound(fRuns.begin(), fRuns.end(), row, [](const Run* run, int32 r) { return run->row < r; }) -
        fRuns.begin());
}

// Gives -1 for a child that was refused a row, as its index falls between two runs. With children
// 2 to 4 at row 5, child 3 is at 5 + 3 - 2 = 6.
int32 TreeRows::RowOfChild(const Level* level, int32 index) const {
    const auto& runs = level->runs;
    auto it = std::upper_bound(runs.begin(), runs.end(), index,
                               [](int32 i, const std::unique_ptr<Run>& run) { return i < run->first; });
    if (it == runs.begin()) return -1;
    const Run* run = (it - 1)->get();
    return index < run->end ? run->row + index - run->first : -1;
}

int32 TreeRows::RowOfLevel(const Level* level) const {
    // The -1 of a hidden root is relied on: its children start at row + 1, which is 0.
    if (level == fRoot.get()) return fRootShown ? 0 : -1;
    return RowOfChild(level->up, level->index);
}

// Nil stands both for a collapsed row and for a row that does not exist, so callers check the
// range themselves.
TreeRows::Level* TreeRows::LevelAtRow(int32 row) const {
    if (row == 0 && fRootShown && fRoot) return fRootOpen ? fRoot.get() : nil;
    const Run* run = FindRun(row);
    if (!run) return nil;
    // Turns the row into a child index, the key of the open map.
    auto it = run->level->open.find(run->first + row - run->row);
    return it == run->level->open.end() ? nil : it->second.get();
}

NodeID TreeRows::GetNodeAtRow(int32 row, const ITreeViewHierarchyAdapter* adapter) const {
    if (row == 0 && fRootShown && fRoot) return fRoot->node;
    const Run* run = FindRun(row);
    return run ? ChildOf(run->level, run->first + row - run->row, adapter) : NodeID();
}

int32 TreeRows::GetDepthAtRow(int32 row) const {
    if (row == 0 && fRootShown && fRoot) return 0;
    const Run* run = FindRun(row);
    return run ? run->level->depth + 1 : -1;
}

// Gives -1 for a collapsed row and 0 for an expanded one without children. Children refused a row
// are counted too, unless the list is fixed.
int32 TreeRows::GetLevelChildCount(int32 row) const {
    const Level* level = LevelAtRow(row);
    return level ? level->Count() : -1;
}

// A node can stand in more than one place, so every candidate is offered to take, which keeps the
// topmost row. An expanded node is found through fLevels; a collapsed one has no Level and is
// found as a child of its parent's levels.
int32 TreeRows::FindRow(const NodeID& node, const ITreeViewHierarchyAdapter* adapter) const {
    if (!node.IsValid() || !fRoot) return -1;
    if (node == fRoot->node) return fRootShown ? 0 : -1;
    int32 best = -1;
    auto take = [&best](int32 row) {
        if (row >= 0 && (best < 0 || row < best)) best = row;
    };
    for (auto [it, end] = fLevels.equal_range(node); it != end; ++it) take(RowOfLevel(it->second));
    const NodeID parent = adapter ? adapter->GetParentNode(node) : NodeID();
    if (!parent.IsValid()) return best;
    for (auto [it, end] = fLevels.equal_range(parent); it != end; ++it) {
        const Level* level = it->second;
        int32 index = -1;
        // Fixed children may no longer match the adapter's indices, so the list itself is
        // searched.
        if (level->fixed) {
            auto found = std::find(level->children.begin(), level->children.end(), node);
            if (found != level->children.end()) index = static_cast<int32>(found - level->children.begin());
        } else {
            index = adapter->GetChildIndex(level->node, node);
        }
        if (index >= 0 && index < level->Count()) take(RowOfChild(level, index));
    }
    return best;
}

// Gives the row after the last one below the node, or row + 1 when it is collapsed. A row out of
// range comes back as it is.
int32 TreeRows::GetSubtreeEnd(int32 row) const {
    if (row < 0 || row >= fRowCount) return row;
    const Level* level = LevelAtRow(row);
    if (!level) return row + 1;
    int32 end = row + 1;
    // The runs below the node are those of its level and deeper ones.
    for (size_t pos = RunPosition(row + 1); pos < fRuns.size() && fRuns[pos]->level->depth >= level->depth; ++pos)
        end = fRuns[pos]->row + fRuns[pos]->Length();
    return end;
}

NodeIDList TreeRows::GetExpandedNodes(int32 from, int32 to) const {
    std::vector<std::pair<int32, const Level*>> found;
    for (const auto& [node, level] : fLevels) {
        // A collapsed root keeps its Level, unlike other nodes, and has to be left out here.
        if (level == fRoot.get() && !fRootOpen) continue;
        const int32 row = RowOfLevel(level);
        if (row >= from && row < to) found.emplace_back(row, level);
    }
    // fLevels is ordered by node, so the rows have to be put in order here.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    NodeIDList nodes;
    for (const auto& [row, level] : found) nodes.push_back(level->node);
    return nodes;
}

// Rows outside the tree are cut off, and to is not included. The last argument given to take is
// the child count, or -1 for a collapsed row.
void TreeRows::ForEachRow(int32 from, int32 to, const ITreeViewHierarchyAdapter* adapter,
                          const std::function<void(int32, const NodeID&, int32, int32)>& take) const {
    int32 row = std::max<int32>(from, 0);
    to = std::min(to, fRowCount);
    if (row >= to) return;
    if (row == 0 && fRootShown && fRoot) {
        take(0, fRoot->node, 0, fRootOpen ? fRoot->Count() : -1);
        ++row;
    }
    auto it = std::upper_bound(fRuns.begin(), fRuns.end(), row, [](int32 r, const Run* run) { return r < run->row; });
    if (it == fRuns.begin()) return;
    // Steps back to the run holding the first row, then walks the runs in order, so only one
    // search is needed for the whole range.
    for (--it; it != fRuns.end() && row < to; ++it) {
        const Run* run = *it;
        for (int32 i = run->first + row - run->row; i < run->end && row < to; ++i, ++row) {
            auto open = run->level->open.find(i);
            const int32 count = open == run->level->open.end() ? -1 : open->second->Count();
            take(row, ChildOf(run->level, i, adapter), run->level->depth + 1, count);
        }
    }
}

// ---- laying out

bool TreeRows::IsOnPath(const NodeID& node, const Level* level) const {
    for (auto [it, end] = fLevels.equal_range(node); it != end; ++it)
        for (const Level* up = level; up; up = up->up)
            if (up == it->second) return true;
    return false;
}

// Fills two lists of child indices, those refused a row and those to be expanded. Both come out
// ascending and share no index, which the merge in LayOutChildren needs.
void TreeRows::SortChildren(Level* level, bool expandAll, const ITreeViewHierarchyAdapter* adapter,
                            const std::set<NodeID>& expanded, std::vector<int32>* skipped,
                            std::vector<std::pair<int32, NodeID>>* open) const {
    const int32 count = level->Count();
    if (level->fixed) {
        // Fixed children had their rows: none is refused again.
        for (int32 i = 0; i < count; ++i)
            if (expandAll || expanded.count(level->children[static_cast<size_t>(i)]))
                open->emplace_back(i, level->children[static_cast<size_t>(i)]);
        return;
    }
    // Expanding all needs the node of each child anyway, so there is nothing to save whatever the
    // count.
    if (expandAll || count <= kFewChildren) {
        for (int32 i = 0; i < count; ++i) {
            if (!adapter->ShouldAddNthChild(level->node, i)) {
                skipped->push_back(i);
                continue;
            }
            NodeID child = adapter->GetNthChild(level->node, i);
            // An invalid child gets no row, and neither does one that is already above itself.
            if (!child.IsValid() || IsOnPath(child, level)) {
                skipped->push_back(i);
                continue;
            }
            if (expandAll || expanded.count(child)) open->emplace_back(i, std::move(child));
        }
        return;
    }
    for (int32 i = 0; i < count; ++i)
        if (!adapter->ShouldAddNthChild(level->node, i)) skipped->push_back(i);
    // Starts with the level itself, so a node listed as its own child is refused as well.
    for (const Level* up = level; up; up = up->up) {
        const int32 i = adapter->GetChildIndex(level->node, up->node);
        if (i >= 0 && i < count) skipped->push_back(i);
    }
    // The two loops above each add in their own order and may name the same child twice.
    std::sort(skipped->begin(), skipped->end());
    skipped->erase(std::unique(skipped->begin(), skipped->end()), skipped->end());
    auto isSkipped = [skipped](int32 i) { return std::binary_search(skipped->begin(), skipped->end(), i); };
    // Takes the shorter way: 100 children against 500 expanded nodes look at the children, 10000
    // children against 3 expanded nodes ask for 3 indices.
    if (static_cast<size_t>(count) <= expanded.size()) {
        for (int32 i = 0; i < count; ++i) {
            if (isSkipped(i)) continue;
            NodeID child = adapter->GetNthChild(level->node, i);
            if (child.IsValid() && expanded.count(child)) open->emplace_back(i, std::move(child));
        }
        return;
    }
    for (const NodeID& node : expanded) {
        // Most expanded nodes may belong to other parents; an index outside the children drops
        // them.
        const int32 i = adapter->GetChildIndex(level->node, node);
        if (i >= 0 && i < count && !isSkipped(i)) open->emplace_back(i, node);
    }
    // The set is in node order, not child order. Two nodes given the same index keep one entry, as
    // a child can be opened only once.
    std::sort(open->begin(), open->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    open->erase(
        std::unique(open->begin(), open->end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        open->end());
}

// Lays out everything below top, with its first child at the given row, and returns the number of
// rows used. The new runs go to out in row order; placing them in fRuns and shifting later runs is
// left to the caller.
int32 TreeRows::LayOutChildren(Level* top, bool expandAll, int32 row, const ITreeViewHierarchyAdapter* adapter,
                               const std::set<NodeID>& expanded, std::set<NodeID>* added, std::vector<Run*>* out) {
    // Depth first without recursing, so a chain of any depth lays out.
    struct Frame {
        Level* level;
        std::vector<int32> skipped;
        std::vector<std::pair<int32, NodeID>> open;
        size_t nextSkipped = 0, nextOpen = 0;
        int32 cursor = 0;  // the first child not placed yet
    };
    int32 rows = 0;
    // Places the children from first up to end at the next free rows. An empty stretch makes no
    // run, which happens between neighbouring refused children.
    auto emit = [&](Level* level, int32 first, int32 end) {
        if (end <= first) return;
        level->runs.push_back(std::make_unique<Run>(Run{level, first, end, row + rows}));
        out->push_back(level->runs.back().get());
        rows += end - first;
    };
    std::vector<Frame> stack;
    auto push = [&](Level* level) {
        Frame frame;
        frame.level = level;
        SortChildren(level, expandAll, adapter, expanded, &frame.skipped, &frame.open);
        stack.push_back(std::move(frame));
    };
    push(top);
    while (!stack.empty()) {
        Frame& f = stack.back();
        // Takes whichever comes first among the children, the next refused one or the next to
        // expand.
        const bool skipFirst = f.nextSkipped < f.skipped.size() &&
                               (f.nextOpen >= f.open.size() || f.skipped[f.nextSkipped] < f.open[f.nextOpen].first);
        if (skipFirst) {
            const int32 i = f.skipped[f.nextSkipped++];
            // Ends the run before the refused child: with the cursor at 0 and child 2 refused,
            // children 0 and 1 are placed and the cursor goes to 3.
            emit(f.level, f.cursor, i);
            f.cursor = std::max(f.cursor, i + 1);
            continue;
        }
        if (f.nextOpen < f.open.size()) {
            auto& [i, node] = f.open[f.nextOpen++];
            // The expanded child closes the run, so that the rows below it can follow directly.
            // The rest of its siblings are placed once its frame is done.
            emit(f.level, f.cursor, i + 1);
            f.cursor = i + 1;
            auto made = std::make_unique<Level>();
            made->node = std::move(node);
            made->depth = f.level->depth + 1;
            made->up = f.level;
            made->index = i;
            made->childCount = adapter->GetNumChildren(made->node);
            Level* child = made.get();
            f.level->open[i] = std::move(made);
            // Must be entered before the push, as SortChildren looks for ancestors through
            // fLevels.
            fLevels.emplace(child->node, child);
            if (expandAll && added) added->insert(child->node);
            push(child);  // f is no longer valid
            continue;
        }
        // The children after the last refused or expanded one.
        emit(f.level, f.cursor, f.level->Count());
        stack.pop_back();
    }
    return rows;
}

// The node may have other levels, so the entry is matched by address and only that one is erased.
void TreeRows::Forget(const Level* level) {
    for (auto [it, end] = fLevels.equal_range(level->node); it != end; ++it)
        if (it->second == level) {
            fLevels.erase(it);
            return;
        }
}

// Takes away the rows below the level but keeps the level. Later runs and fRowCount still hold the
// old numbers afterwards; the caller corrects them with the returned count.
int32 TreeRows::DropBelow(Level* level) {
    const size_t from = RunPosition(RowOfLevel(level) + 1);
    size_t to = from;
    int32 rows = 0;
    // Relies on the node being the last child in its run, so that the siblings after it begin a
    // run of their own, with a smaller depth.
    for (; to < fRuns.size() && fRuns[to]->level->depth >= level->depth; ++to) rows += fRuns[to]->Length();
    fRuns.erase(fRuns.begin() + static_cast<std::ptrdiff_t>(from), fRuns.begin() + static_cast<std::ptrdiff_t>(to));
    // Every level below leaves fLevels, then goes.
    std::vector<Level*> below;
    // Forget reads the level's node, so the levels must still exist while they are taken out.
    for (auto& [index, child] : level->open) below.push_back(child.get());
    while (!below.empty()) {
        Level* l = below.back();
        below.pop_back();
        Forget(l);
        for (auto& [index, child] : l->open) below.push_back(child.get());
    }
    for (auto& [index, child] : level->open) Discard(std::move(child));
    level->open.clear();
    level->runs.clear();
    return rows;
}

// Keeps the rows in fRuns ascending and without overlap, on which the binary searches depend.
void TreeRows::ShiftRuns(size_t from, int32 delta) {
    if (delta == 0) return;
    for (size_t i = from; i < fRuns.size(); ++i) fRuns[i]->row += delta;
}

// Cuts the child's run behind it, to make room for rows below. Cutting children 0 to 4 at row 1
// after child 1 leaves two children at row 1 and starts the other three at row 3. Nothing is done
// when the child already ends its run.
void TreeRows::SplitAfter(Level* parent, int32 index) {
    auto& runs = parent->runs;
    auto it = std::upper_bound(runs.begin(), runs.end(), index,
                               [](int32 i, const std::unique_ptr<Run>& run) { return i < run->first; });
    if (it == runs.begin()) return;
    Run* run = (it - 1)->get();
    if (index + 1 >= run->end) return;
    auto rest = std::make_unique<Run>(Run{parent, index + 1, run->end, run->row + index + 1 - run->first});
    run->end = index + 1;
    // Read from the run's starting row, which the cut does not change; the rest belongs directly
    // behind it.
    const size_t pos = RunPosition(run->row) + 1;
    fRuns.insert(fRuns.begin() + static_cast<std::ptrdiff_t>(pos), rest.get());
    runs.insert(it, std::move(rest));
}

// Undoes the cuts that are no longer needed. Two runs join only if no child is missing between
// them and no rows of a subtree lie between them.
void TreeRows::JoinRuns(Level* level) {
    auto& runs = level->runs;
    for (size_t i = 0; i + 1 < runs.size();) {
        Run* a = runs[i].get();
        Run* b = runs[i + 1].get();
        if (a->end == b->first && a->row + a->Length() == b->row) {
            // The run is looked up by its row and leaves fRuns before it is destroyed, so the rows
            // must have been shifted before this is called.
            fRuns.erase(fRuns.begin() + static_cast<std::ptrdiff_t>(RunPosition(b->row)));
            a->end = b->end;
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i + 1));
        } else {
            ++i;
        }
    }
}

// Lays out the rows below one level anew and adjusts the rest of the tree. The level must already
// be linked to its parent and entered in fLevels.
void TreeRows::ReplaceBelow(Level* level, bool expandAll, const ITreeViewHierarchyAdapter* adapter,
                            const std::set<NodeID>& expanded, std::set<NodeID>* added) {
    // Without the cut, the later siblings would share a run with the node and the new rows could
    // not go between them.
    if (level != fRoot.get()) SplitAfter(level->up, level->index);
    const int32 row = RowOfLevel(level);
    const int32 removed = DropBelow(level);
    // Later runs still have their old rows, all at or after row + 1, so this is the place where
    // the dropped runs were.
    const size_t at = RunPosition(row + 1);
    std::vector<Run*> runs;
    const int32 rows = LayOutChildren(level, expandAll, row + 1, adapter, expanded, added, &runs);
    fRuns.insert(fRuns.begin() + static_cast<std::ptrdiff_t>(at), runs.begin(), runs.end());
    // Only the difference moves the runs behind: 2 rows dropped and 5 laid out shift them, and the
    // row count, by 3.
    ShiftRuns(at + runs.size(), rows - removed);
    fRowCount += rows - removed;
}

// ---- changes

bool TreeRows::Expand(int32 row, bool expandAll, const ITreeViewHierarchyAdapter* adapter, std::set<NodeID>* expanded) {
    if (row < 0 || row >= fRowCount || !adapter) return false;
    std::set<NodeID> added;
    if (row == 0 && fRootShown && fRoot && !fRootOpen) {
        fRootOpen = true;
        // The count may have changed while the root was collapsed, so it is asked again.
        fRoot->childCount = adapter->GetNumChildren(fRoot->node);
        ReplaceBelow(fRoot.get(), expandAll, adapter, *expanded, &added);
    } else if (Level* level = LevelAtRow(row)) {
        if (expandAll) ReplaceBelow(level, true, adapter, *expanded, &added);
    } else {
        Run* run = FindRun(row);
        if (!run) return false;
        Level* parent = run->level;
        const int32 index = run->first + row - run->row;
        auto made = std::make_unique<Level>();
        made->node = ChildOf(parent, index, adapter);
        if (!made->node.IsValid()) return false;
        made->depth = parent->depth + 1;
        made->up = parent;
        made->index = index;
        made->childCount = adapter->GetNumChildren(made->node);
        Level* child = made.get();
        // Linked in before ReplaceBelow, which finds the node's row through its parent and index.
        parent->open[index] = std::move(made);
        fLevels.emplace(child->node, child);
        ReplaceBelow(child, expandAll, adapter, *expanded, &added);
    }
    // Added last, since the layout reads the same set while it runs. Only nodes opened below the
    // row are put in; the row's own node is not.
    expanded->insert(added.begin(), added.end());
    return true;
}

bool TreeRows::Collapse(int32 row) {
    Level* level = LevelAtRow(row);
    // A row that is already collapsed counts as done; only one out of range fails.
    if (!level) return row >= 0 && row < fRowCount;
    // Found before the drop; once the subtree's runs are erased, the first run after it stands at
    // this same position.
    const size_t after = RunPosition(row + 1);
    const int32 removed = DropBelow(level);
    ShiftRuns(after, -removed);
    fRowCount -= removed;
    if (level == fRoot.get()) {
        // The root's Level stays, as its row is still shown and its node is read from there.
        fRootOpen = false;
        return true;
    }
    Level* parent = level->up;
    Forget(level);
    auto it = parent->open.find(level->index);
    std::unique_ptr<Level> gone = std::move(it->second);
    parent->open.erase(it);
    Discard(std::move(gone));
    // In the example at Run, collapsing child 1 moves children 2 to 4 from row 5 to row 3, right
    // behind children 0 and 1, and the two become one run again.
    JoinRuns(parent);
    return true;
}

bool TreeRows::LayOutAgain(int32 row, const ITreeViewHierarchyAdapter* adapter, const std::set<NodeID>& expanded) {
    if (!adapter) return false;
    // Row -1 stands for a hidden root, which has no row to be named by.
    Level* level = row == -1 && fRoot && !fRootShown ? fRoot.get() : LevelAtRow(row);
    if (!level) return row >= 0 && row < fRowCount;
    // Gives up a list fixed by Remove, so the children come from the adapter again.
    level->fixed = false;
    level->children.clear();
    level->childCount = adapter->GetNumChildren(level->node);
    ReplaceBelow(level, false, adapter, expanded, nil);
    return true;
}

// Takes a child's row and all below it out of the tree. The adapter is still asked for the
// siblings here, so this has to run while the model's indices match the rows.
bool TreeRows::Remove(int32 row, const ITreeViewHierarchyAdapter* adapter, const std::set<NodeID>& expanded) {
    if (row < 0 || row >= fRowCount || !adapter) return false;
    // Removing a shown root leaves no rows at all.
    if (row == 0 && fRootShown) {
        Clear();
        return true;
    }
    Run* run = FindRun(row);
    if (!run) return false;
    Level* parent = run->level;
    const int32 index = run->first + row - run->row;
    // The parent's rows keep their nodes as they are now: a model that
    // drops the deleted child afterwards shifts no sibling.
    if (parent->fixed) {
        parent->children.erase(parent->children.begin() + index);
    } else {
        NodeIDList children;
        // The runs hold only the children that have rows, so refused ones stay out of the list.
        // With child 2 of five refused and child 3 removed, the list holds children 0, 1 and 4,
        // now numbered 0 to 2.
        for (const auto& r : parent->runs)
            for (int32 i = r->first; i < r->end; ++i) {
                if (i == index) continue;
                NodeID child = adapter->GetNthChild(parent->node, i);
                if (child.IsValid()) children.push_back(std::move(child));
            }
        parent->children = std::move(children);
        parent->fixed = true;
    }
    // The indices have changed, so the levels below are built anew; siblings in the expanded set
    // open again.
    ReplaceBelow(parent, false, adapter, expanded, nil);
    return true;
}

// An index outside a fixed list, or a missing adapter where one is needed, gives an invalid node.
NodeID TreeRows::ChildOf(const Level* level, int32 index, const ITreeViewHierarchyAdapter* adapter) {
    if (level->fixed)
        return index >= 0 && index < level->Count() ? level->children[static_cast<size_t>(index)] : NodeID();
    return adapter ? adapter->GetNthChild(level->node, index) : NodeID();
}
