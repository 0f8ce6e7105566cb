// MTDataRefItem: the record of one page item as the document-links panel
// shows it: its kind and icon, its server ID and its link labels, as a
// tree-node record. A snapshot: later label changes do not
// reach it.
#pragma once
#include "MTDataCollector.h"
#include "PMString.h"
#include "UIDRef.h"

// Icons of the kinds of page item (resource IDs).
enum MTPageItemIcon : int32 {
    kMTIconDefault = 300,
    kMTIconEllipse = 308,
    kMTIconLine = 309,
    kMTIconRectangle = 310,
    kMTIconImageFrame = 312,
    kMTIconTextFrame = 313,
    kMTIconPath = 317,
    kMTIconPolygon = 324,
};

class MTDataRefItem : public MTDataCollector {
public:
    explicit MTDataRefItem(const UIDRef& item);

    // The icon of a kind (a template name, compared without regard to case).
    static int32 GetIconIDOfKind(const PMString& kind);

    // The tree-node fields are the record's (MTDataCollector): QuorvaneID is
    // the "QuorvaneID" label, or "tempID" + the item's UID; DisplayName the
    // "QuorvaneFieldname" label, or the host's name of the item; ItemField,
    // ItemReference and ItemReferenceDisplayName the labels
    // "QuorvaneFieldname", "ItemReferenceID" and "ItemReferenceDisplayName".

    // The record's own fields.
    PMString RenderingID;  // "RenderingID"
    PMString Kind;         // the item's template name; "" for no known kind
    UIDRef Item;
    int32 IconID = kMTIconDefault;
};
