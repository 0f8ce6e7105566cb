// The user's acts on the tree views of the shown panels, the dump of a
// tree and the record of the calls made on the trees' view managers and
// selection controllers. A node is named by a text: "@N" for the N-th
// laid-out row (from 1, as the dump lists them), any other text for the
// node ID of the tree's class that the text names (read through the
// adapter's generic node ID from the text's stream form).
#pragma once
#include <string>
#include "HostUI.h"
#include "NodeID.h"

namespace HostTreeViews {
enum class Act { kSelect, kClick, kDoubleClick, kRightClick, kExpand, kCollapse };
// "select", "click", "doubleclick", "rightclick", "expand", "collapse".
const char* GetActName(Act act);

// What the user does to a node of the tree widget: kNotFound when no such
// tree is in a shown panel (or the widget is no tree); kRefused when the
// tree cannot be reached (disabled or hidden) or the node is not laid
// out (a row that is not shown cannot be clicked). Select selects the
// node (telling the tree's observers, scrolling to it); click, double
// click and right click send the mouse events to the node's widget (a
// click: down and up; a double click: down, up, double click, up; a right
// click: right down and up); expand and collapse unfold and fold it.
UIResult ActOnNode(Act act, const WidgetID& tree, const std::string& node);

// The widget of the node of the tree (not AddRef'd), refused as ActOnNode
// refuses under the act's name; nil with the result set otherwise.
IControlView* FindNodeWidget(const char* act, const WidgetID& tree, const std::string& node, UIResult* result);

// The "tree" event: the tree's ID and, for every laid-out row, the node's
// ID (its description), the text and icon of its widget, the depth, and
// whether it is expanded and selected. nil tree: an event with only "error".
UIEvent DumpTree(IControlView* tree);
// The tree widget with the ID in a shown panel (not AddRef'd); nil when none.
IControlView* FindTree(const WidgetID& tree);

// While on, every call of a tree's view manager and selection controller
// is reported as a "tree-view" event (tree, call, node, flags). Off at start.
void SetRecordingCalls(bool16 on);
bool16 IsRecordingCalls();
}  // namespace HostTreeViews
