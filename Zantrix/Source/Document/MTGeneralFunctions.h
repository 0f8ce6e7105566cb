// MTGeneralFunctions: the document operations that the server-linked
// objects, the project panel's tasks and the browser panels share: lists
// of page items (groups replaced by their members), filters by the link
// labels "QuorvaneID" and "FlowName", selecting frames by server ID,
// finding and showing the page of a server page, threading the frames of
// one flow in "FlowOrder", deleting frames and text, locks, relinking a
// placed graphic, the records of field-bound frames, and a walk up a
// panel's tree.
//
// A plain class without state: make one for each call. Nothing here talks
// to the server or shows a message; a missing document, view, page or item
// ends an operation with its empty result (an empty list, kInvalidUID,
// UIDRef::gNull, false or ""). Labels are read directly; none is written.
// Label comparisons are exact (letter case counts) unless said otherwise.
// Flags of type int16 are booleans: 0 is false.
#pragma once
#include <memory>

#include "IDFile.h"
#include "IDocument.h"
#include "K2Vector.h"
#include "MTDataRefItem.h"
#include "PMString.h"
#include "UIDRef.h"

class MTGeneralFunctions {
public:
    // ---- lists of page items
    // The page items of every spread, then every master spread, layer by
    // layer; groups give their members (depth first). With allLayers 0 only
    // the spread layers of visible document layers are walked.
    UIDList GetListOfAllItems(const UIDRef& document, int16 allLayers);
    // The items on the page, in the host's order; with expandGroups a group
    // gives its members.
    UIDList GetListOfItemsOnPage(UID page, UIDRef document, int16 expandGroups);
    UIDList GetListOfItemsOnPage(UID page, UIDRef document);  // expandGroups 1
    // The members of a group, nested groups flattened; empty for a non-group.
    UIDList GetGroupItems(const UIDRef& group);
    // The non-empty "QuorvaneID" labels of the document's pages, in page order.
    K2Vector<PMString> GetAllPagesOnDocument(IDocument* document);
    // The first index of value in the list; -1 when absent.
    int32 GetIndex(K2Vector<PMString> list, PMString value);

    // ---- label filters: each keeps the input order; an item without
    // labels is never kept.
    // The items whose "QuorvaneID" is one of the IDs (found, when not nil,
    // gets each matching label, once per matching item).
    UIDList FilterQuorvaneFrames(UIDList* items, K2Vector<PMString>* ids);
    UIDList FilterQuorvaneFrames(UIDList* items, K2Vector<PMString>* ids, K2Vector<PMString>* found);
    UIDList FilterQuorvaneFrames(UIDList* items);      // a non-empty "QuorvaneID"
    UIDList FilterNoneQuorvaneFrames(UIDList* items);  // an empty or absent "QuorvaneID"
    // The items whose "FlowName" is not empty and equals the flow name.
    UIDList FilterConnectedFrames(UIDList* items, PMString flowName);

    // ---- selection and view
    void ActivatePointerTool();
    // The selected page items (the pointer tool made active first); empty
    // without a selection.
    UIDList CheckSelection();
    void DeselectAll();
    // Replaces the selection of the front document with the items.
    void SelectPageItemByUIDRef(const UIDList& items, int16 scroll);
    // Clears the selection, then selects the front document's page items
    // whose "QuorvaneID" is one of the IDs (none: the selection stays empty).
    void SelectPageItems(K2Vector<PMString>* ids, int16 scroll);
    // Selects the frames of the item; the one frame, or UIDRef::gNull when
    // none or several carry the ID (they stay selected).
    UIDRef GetQvPageItemUidRef(PMString itemID);
    // The current page of the front layout view; kInvalidUID without one.
    UID GetActivePageUID();
    // The first page of the front document whose "QuorvaneID" is the ID,
    // made the current page; kInvalidUID when none.
    UID SelectPageByItemId(PMString itemID);
    // Makes the page current in the front layout view.
    void SelectPage(const UIDRef& document, UID page);

    // ---- text frames
    // Threads the frames of the flow of the item's frame ("FlowName") in
    // "FlowOrder" (equal orders by UID), and fits those whose "FitFrame" is
    // "true" in any case. A flow of one frame is left alone.
    void ConnectTextFrames(PMString itemID, IDocument* document);
    // Breaks the thread at the item's frame, where the host allows it.
    void DisconnectTextFrames(PMString itemID);
    // Deletes the frame's story text but its final paragraph end; true when
    // the host's delete succeeded.
    bool16 DeleteTextContent(const UIDRef& frame);

    // ---- frames
    // Deletes each item, one delete command per item; errors are not reported.
    void DeleteFrames(UIDList* items);
    // Sets the item's lock (and, with setOpacity, its opacity); true when the
    // item is a text frame whose story was locked too.
    bool16 SetInsertLock(const UIDRef& item, int16 lock, int16 setOpacity, PMReal opacity);
    // Points the placed graphic of the frame at the file: an update when its
    // link already names the file and is in order, else a relink. True when
    // the last link operation succeeded.
    bool16 RelinkGraphicFrame(const UIDRef& frame, IDFile file);
    // The records of the document's field-bound frames ("QuorvaneFieldname"
    // and "ItemReferenceID" both set), page by page; masters are left out.
    K2Vector<MTDataRefItem> RetrieveTags(IDocument* document);
    // The same records without a copy: the document's own, kept until it
    // changes (never nil; empty for no document).
    std::shared_ptr<const K2Vector<MTDataRefItem>> RetrieveSharedTags(IDocument* document);

    // ---- trees
    // The item itself when its template is templateName, else its nearest
    // ancestor with it in the panel's tree; the walk ends at a node whose
    // template is empty (returning that node) or with "" past the root.
    PMString GetParentOfMaster(PMString itemID, PMString templateName, WidgetID panel, WidgetID tree);
};

// The tree services GetParentOfMaster walks with: the tree core installs
// them when it is loaded. Without them GetParentOfMaster returns the item.
struct MTTreeLookup {
    PMString (*getItemsMasterName)(const PMString& itemID, WidgetID panel, WidgetID tree);
    PMString (*getParentID)(const PMString& itemID, WidgetID panel, WidgetID tree);
    // The item's children, for a frame's image item (MTObject::GetObjectXml).
    int32 (*getChildCount)(const PMString& itemID, WidgetID panel, WidgetID tree) = nil;
    PMString (*getNthChildID)(const PMString& itemID, int32 n, WidgetID panel, WidgetID tree) = nil;
};
void SetTreeLookup(const MTTreeLookup& lookup);
const MTTreeLookup& GetTreeLookup();
