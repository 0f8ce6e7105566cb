// MTSnippet: a server snippet ("P_Snippet") or master snippet
// ("P_MasterSnippet"), whose child items stand for page items of the
// layout bound by their "QuorvaneID" labels. It loads a snippet onto the
// active page (the old frames replaced, groups and threads restored),
// creates snippets, turns page items into server items of a snippet, sends
// a snippet's frames and text back, lists, deletes and duplicates.
//
// A plain class without state: make one for each call. Panel and tree
// arguments name the calling panel's tree, through which the snippet's
// children are found.
#pragma once
#include "HostTypes.h"
#include "PMString.h"
#include "UIDRef.h"

class MTSnippet {
public:
    // Loads the snippet onto the active page of the front document. The
    // snippet's XML is fetched first: when it cannot be had, the old frames
    // stay and the user is told.
    void Load(PMString itemID, WidgetID panel, WidgetID tree);
    // Loads a further copy of the snippet's frames onto the active page:
    // the frames already in the layout stay as they are.
    void LoadCopy(PMString itemID, WidgetID panel, WidgetID tree);
    // Asks for a name and creates a snippet (master 0) or master snippet
    // under the session's SelectedItemID; true when the server made it.
    bool16 AddSnippetToParent(WidgetID panel, WidgetID tree, short master);
    // Adds the selected page items to the snippet; the number created.
    int32 AddSelectedPageItems(PMString snippetID);
    // Sends the frames and text of the snippet, as the user chooses. The
    // success message is shown when every call was answered (whatever the
    // answer); after a fault or a failed call an error alert with the
    // reason. Returns 0.
    int32 Save(WidgetID panel, WidgetID tree, PMString snippetID);
    // The front document's page items that belong to the snippet.
    UIDList GetListOfSnippetItems(PMString snippetID, WidgetID panel, WidgetID tree);
    // Sends frames and content of the items; false for an empty list.
    bool16 SaveSnippetItems(WidgetID panel, WidgetID tree, short saveFrames, short saveContent, UIDList items);
    // As SaveSnippetItems; *failure is "" when every call was answered,
    // else the message that tells the user why not.
    bool16 SaveSnippetItems(WidgetID panel, WidgetID tree, short saveFrames, short saveContent, UIDList items,
                            PMString* failure);
    // Duplicates the snippet on the server (whole copies, 1 to 20).
    void Duplicate(PMString snippetID, WidgetID panel, WidgetID tree);
    // Deletes the snippet's frames from the front document.
    void DeleteFrameOfItem(PMString snippetID, WidgetID panel, WidgetID tree);
    // Creates a server item under the parent for every unlinked page item
    // of the list (groups give their members); the number created.
    int32 AddItemsToSnippet(UIDList* items, PMString parentID, short sendContent);

private:
    void LoadItems(const PMString& itemID, WidgetID panel, WidgetID tree, bool16 replace);
};
