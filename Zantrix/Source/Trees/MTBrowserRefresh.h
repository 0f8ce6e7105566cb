// MTBrowserRefresh: the refresh of a browser panel's tree down to an item.
// While nobody is logged on the tree is emptied; without an item, or with
// the root's, the panel rebuilds it from its own root; an item the server
// still has is read again with its children, an item it no longer has
// leaves the tree and its parent is selected. The selection is otherwise
// kept and nothing is unfolded.
#pragma once
#include "PMString.h"
#include "ZantrixID.h"

class IProjectTVDataModel;

namespace MTBrowserRefresh {
// Rebuilds the model from the panel's root; false leaves the tree as it is.
typedef bool (*RebuildFromRoot)(IProjectTVDataModel* model);
// False when the tree is missing or the rebuild left it as it was.
bool RefreshTree(WidgetID panel, WidgetID tree, const PMString& itemID, RebuildFromRoot rebuild);
}  // namespace MTBrowserRefresh
