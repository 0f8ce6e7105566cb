// MTButtonEvents: the project panel's tasks that keep its tree in step
// with the server and take the user to an item.
//
// The walks are bounded: unfolding below a node visits each node once and
// stops at a fixed depth; finding an item climbs the server's parent chain
// once (a chain that comes back on itself ends the climb) and stops when a
// pass brings in nothing new. The refresh made while finding works on the
// tree being searched.
#pragma once
#include "PMString.h"
#include "ZantrixID.h"

class MTButtonEvents {
public:
    // The project tree: rebuilt from ProjectItemID (item empty or the
    // root's), refreshed at the item (it exists on the server), or without
    // the item's node (it is gone); then the panel's buttons follow the
    // template of the first selected node.
    static void RefreshProjectContext(const PMString& itemID);

    // ---- changes of the server's tree around the selected node
    // (SelectedItemID, SelectedMaster). Each asks the server for the right
    // first (create on the parent, delete, write) and refuses with an error
    // alert; a template the task does not handle gets a warning.
    // A new child of the selected node, by its template; the tree that
    // shows it is refreshed at the parent.
    static void AddSelectedItem(WidgetID panel, WidgetID tree);
    // A sticky note under the selected page; the project tree is rebuilt.
    static void AddNote(WidgetID panel, WidgetID tree);
    // After the user's confirmation, deletes the item on the server; only
    // when the server deleted it are its page, frames or pages removed from
    // the front document and its node from the tree. A refused delete
    // leaves the layout and the tree as they were and says so.
    static void DeleteSelectedItem(WidgetID panel, WidgetID tree);
    // One place up (up non-zero) or down among its siblings.
    static void MoveSelectedItem(int16 up, WidgetID panel, WidgetID tree);
    // To the first (first non-zero) or last place among its siblings.
    static void MoveSelectedItemFirst(int16 first, WidgetID panel, WidgetID tree);
    // Copies a page, pages folder or snippet on the server.
    static void DuplicateSelectedItem(WidgetID panel, WidgetID tree);
    // A JPEG of the front document's active page (kind 0) or of all its
    // page items, uploaded as a new media item under the parent and linked
    // as the target's "Preview Reference". The typed name is the upload's
    // name; the local file in the server's "Snapshots" folder gets a name
    // made safe from it. True when the upload and the link were made.
    static bool16 CreateSnapshot(WidgetID panel, WidgetID tree, const PMString& parentID, int16 kind,
                                 const PMString& targetID);
    // Unfolds the tree below startID down to the nodes of the template,
    // which stay folded with two levels below them loaded. False when the
    // panel, the tree, its view or its model is missing.
    static bool16 ExpandTreeItems(WidgetID panel, WidgetID tree, const PMString& startID,
                                  const PMString& templateName = "P_Page");
    // Brings the item's parent into the tree from the server's parent chain
    // and refreshes it there. False when the item or a parent is unknown.
    static bool16 ExpandParentItem(const PMString& itemID, WidgetID panel, WidgetID tree);
    // Shows the panel, brings the item into its tree, selects it and
    // scrolls to it.
    static void FindItem(const PMString& itemID, WidgetID panel, WidgetID tree);
    // Finds the selected item's "Item Reference" in the content browser.
    static void FindAssignedItem();
    // Finds the server item of the first selected frame in the project tree.
    static void SelectFrameInTree();

    // ---- loading (MTButtonEventsLoad.cpp), from the session's SelectedItemID
    // and SelectedMaster: a project, book or document through the publishing
    // run, a page, pages folder, snippet, soft text or master through the
    // document objects; then the lock pass and the project tree's refresh.
    static void LoadSelectedItem(WidgetID panel, WidgetID tree);
    // Refused (an error, nothing asked of the server) while a document of
    // the project is open; the documents built take their nodes' names.
    static void LoadProject();
    // Locks the front document's pages that are not checked out.
    static void LockItemsInUncheckedPages();

    // ---- saving (MTButtonEventsSave.cpp): the rights on each item are
    // asked before it is written, and one warning names what was not saved.
    static void SaveSelectedItem(WidgetID panel, WidgetID tree);
    static void SaveSelectedPageItems();
};
