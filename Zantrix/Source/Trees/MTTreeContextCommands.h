// MTTreeContextCommands: a right click on a server tree's node opens the
// edit dialog of the item behind it, chosen by the item's template: names
// for every item, the renumbering of a document's or pages folder's pages,
// a page's master and flow fields, a text frame's flow fields, a content
// merge item's settings. What the user changed is written to the server at
// once; then the node shows its new state (after a renumbering the panel's
// tree is refreshed from the node). When a write fails after others were
// made, the node still shows what was written.
//
// The node widget's event handler calls these for the right button.
#pragma once
#include "HostTypes.h"

class IControlView;

namespace MTTreeContextCommands {

// False where right clicks have no commands (a host of product class
// 0x200, a widget other than the server trees' node widget): the event
// goes to the default handling.
bool16 HasContextCommands(const IControlView* nodeWidget);
// The whole right click on the node widget; true (handled).
bool16 RightClick(IControlView* nodeWidget);
// Selects the node, checks the rights and runs the item's dialog; true
// when the dialog was confirmed and all its changes were written. A
// renumbering sets refreshWholeTree to its result. wroteSomething (when
// given) tells whether any write was made, even when a later one failed.
bool16 ProjectNodeRightButtonUp(IControlView* nodeWidget, int16& refreshWholeTree, bool16* wroteSomething = nil);

}  // namespace MTTreeContextCommands
