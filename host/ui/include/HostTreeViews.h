// The user's acts on the tree views of the shown panels, the dump of a
// tree and the record of the calls made on the trees' view managers and
// selection controllers. A node is named by a text: "@N" for the N-th
// row (from 1), any other text for the node ID of the tree's class that
// the text names (read through the adapter's generic node ID from the
// text's stream form).
#pragma once
#include <string>
#include "HostUI.h"
#include "NodeID.h"

class ITreeViewMgr;

namespace HostTreeViews {
enum class Act { kSelect, kClick, kDoubleClick, kRightClick, kExpand, kCollapse };
// "select", "click", "doubleclick", "rightclick", "expand", "collapse".
const char* GetActName(Act act);

// What the user does to a node of the tree widget: kNotFound when no such
// tree is in a shown panel (or the widget is no tree); kRefused when the
// tree cannot be reached (disabled or hidden) or the node has no row (a
// node below a collapsed one cannot be clicked). Select selects the node
// (telling the tree's observers, scrolling to it); click, double click
// and right click send the mouse events to the node's widget (a click:
// down and up; a double click: down, up, double click, up; a right click:
// right down and up), the tree scrolled to the node first when its row is
// not laid out; expand and collapse unfold and fold it.
UIResult ActOnNode(Act act, const WidgetID& tree, const std::string& node);

// The widget of the node of the tree (not AddRef'd; the tree scrolled to
// the node first when its row is not laid out), refused as ActOnNode
// refuses under the act's name; nil with the result set otherwise.
IControlView* FindNodeWidget(const char* act, const WidgetID& tree, const std::string& node, UIResult* result);

// The "tree" event: the tree's ID and, for every laid-out row (those
// shown and the margin around them), the node's ID (its description), the
// text and icon of its widget, the depth, and whether it is expanded and
// selected; when the rows laid out are not all the tree's rows, also
// "row-count" (all of them) and "first-row" (the number of the first
// listed, from 1, as "@N" counts); when the tree shows a scroll bar,
// "row-count", "first-shown" (the first row shown, from 1) and
// "shown-rows" (how many whole rows its height shows). nil tree: an event
// with only "error".
UIEvent DumpTree(IControlView* tree);
// Whether the tree view shows a scroll bar: some of its rows are not
// shown (above the first shown row, or below the rows its height shows).
bool16 NeedsScrollBar(const ITreeViewMgr* view);
// The tree widget with the ID in a shown panel (not AddRef'd); nil when none.
IControlView* FindTree(const WidgetID& tree);

// While on, every call of a tree's view manager and selection controller
// is reported as a "tree-view" event (tree, call, node, flags). Off at start.
void SetRecordingCalls(bool16 on);
bool16 IsRecordingCalls();
}  // namespace HostTreeViews
