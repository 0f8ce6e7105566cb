// MTPage: a page of the front document bound to a server page item
// (template "P_Page") through the page's "QuorvaneID" label. It loads a
// server page or a folder of pages into the front document through the
// page builder, sends a page back (its ten page fields, the frame XML and
// the stories of its linked frames, the deletion of frames gone from it,
// new snippets for its unlinked items), duplicates pages on the server,
// removes pages from the layout, and checks a page out and in with the
// lock and opacity of its items.
//
// A plain class without state: make one for each call. Every operation
// reads the session keys it needs and obtains the client itself.
//
// Loads fetch the page XML first and change the layout only once the file
// is at hand; a fetch that fails leaves the pages as they were and warns
// the user. A save refuses (nothing sent, an error alert) a page that is
// not in the document or whose "QuorvaneID" is not the page item saved,
// and reports with an error alert, and the reason, when a server call it
// made got a fault or no answer; whatever the server answered is taken.
//
// A page keeps a record of the server frames it has held (its label
// "QuorvaneFrameIDs", saved with the document): the frames a load built
// onto it and those a save found or made on it. A save deletes on the
// server only frames of that record that are gone from the layout; a
// server frame that this layout never held stays.
#pragma once
#include "HostTypes.h"
#include "IDocument.h"
#include "PMString.h"
#include "UIDRef.h"

class MTPage {
public:
    // ---- loads
    // Rebuilds the page of the item in the front document (its old items
    // removed); false without a front document or when the page XML cannot
    // be had or read. The panel and tree are not used.
    bool16 LoadPage(PMString pageID, WidgetID panel, WidgetID tree);
    // The same for every page of a pages folder, with one fetch.
    bool16 LoadPagesFolder(PMString folderID, WidgetID panel, WidgetID tree);
    // Deletes every item on the page that carries the item's ID.
    void ClearPageItems(PMString pageID, WidgetID panel, WidgetID tree);
    // ClearPageItems for every page below the folder in the given tree.
    void ClearPagesItems(PMString folderID, WidgetID panel, WidgetID tree);

    // ---- new snippets
    // The unlinked items of the list become server items of new snippets
    // under the parent: one snippet per group, one for the other items.
    // True when at least one server item was made.
    bool16 AddPageItems(PMString parentID, UIDList items, short contentFlag);
    short AddSelectedPageItems(PMString parentID);

    // ---- save
    // Sends the layout page to the page item: 1 when every call was
    // answered, 0 when the save was refused or a call got a fault or no
    // answer (the user is told).
    int32 Save(PMString pageItemID, UID page, IDocument* document, short framesFlag, short contentFlag);

    // ---- the record of the server frames a page has held
    // Adds the linked frames now on the page to its record; with replace,
    // they become its record (a page built anew from the server's XML).
    static void RecordFramesOnPage(const UIDRef& document, UID page, bool16 replace);
    // The record of every page of the document that is linked to a server
    // page becomes the linked frames now on it (a document built anew).
    static void RecordFramesOnPages(const UIDRef& document);

    // ---- page fields: the values of the page's fields joined by ";"; ""
    // for a UID that is no page of the document.
    PMString GetGuides(IDocument* document, UID page);             // horizontal ";" vertical
    PMString GetAppliedMasterPage(IDocument* document, UID page);  // prefix ";" base
    PMString GetPageMargins(IDocument* document, UID page);        // left|right|top|bottom
    PMString GetPageSize(IDocument* document, UID page);           // width ";" height
    PMString GetAppliedTransition(IDocument* document, UID page);  // name ";" direction ";" speed
    PMString GetPageTransitionClassIdString(ClassID transition);
    PMString GetPageTransitionDirectionString(uint32 direction);
    PMString GetPageTransitionSpeedString(uint32 speed);

    // ---- duplicate, delete, check-out and check-in
    // Asks for the number of copies (and, for an item with children,
    // whether they are copied) and has the server duplicate the item;
    // fewer than one whole copy sends nothing. The name is not used.
    void Duplicate(PMString itemID, PMString name);
    // Deletes the page from the front document.
    static void DeletePage(UID page, short flag);
    // Deletes from the front document the pages of the folder's pages.
    static void DeletePagesFolder(PMString folderID, WidgetID panel, WidgetID tree);
    // Check-out and check-in of the session's SelectedItemID, with the
    // owner line of the project panel and the lock pass over the page.
    bool16 CheckOutPageItem();
    short CheckInPageItem();
    // Locks (1) or unlocks (0) every item of the page of the item and sets
    // its opacity; the last item's result, 0 without items or page.
    int32 UnlockPageItems(PMString pageItemID, short lock, PMReal opacity);
};
