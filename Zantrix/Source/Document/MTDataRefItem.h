// MTDataRefItem: the record of one page item as the document-links panel
// shows it: its kind and icon, its server ID and its link labels, in the
// shape of a tree-node record. A snapshot: later label changes do not
// reach it.
#pragma once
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

class MTDataRefItem {
public:
    explicit MTDataRefItem(const UIDRef& item);

    // The icon of a kind (a template name, compared without regard to case).
    static int32 GetIconIDOfKind(const PMString& kind);

    // The tree-node fields.
    PMString QuorvaneID;  // "QuorvaneID", or "tempID" + the item's UID
    PMString Name;
    PMString DisplayName;  // "QuorvaneFieldname", or the host's name of the item
    PMString Master;
    PMString ToolTip;
    PMString QVPath;
    PMString Unused;
    PMString ChildIds;
    int32 Privelege = 0;
    PMString Icon;
    PMString AddInfo;
    PMString ItemField;                 // "QuorvaneFieldname"
    PMString ItemReference;             // "ItemReferenceID"
    PMString ItemReferenceDisplayName;  // "ItemReferenceDisplayName"
    PMString MediaLibraryReferenceDisplayName;

    // The record's own fields.
    PMString RenderingID;  // "RenderingID"
    PMString Kind;         // the item's template name; "" for no known kind
    UIDRef Item;
    int32 IconID = kMTIconDefault;
};
