// MTServerTree: the server's item tree as the page, master and snippet
// objects walk it: an item's children, parent, template and display name,
// the root and selection of a panel's tree, and the upkeep of the project
// tree after a change on the server.
//
// The panels' tree core installs its own look-ups (SetServerTreeLookup),
// which read the panel's tree model. Until it does, and for every look-up
// it leaves out, the server itself is asked through the client (the item's
// tree record and its parent), so the document objects work without the
// panels; the upkeep operations then do nothing.
#pragma once
#include "HostTypes.h"
#include "K2Vector.h"
#include "PMString.h"

struct MTServerTreeLookup {
    int32 (*getChildCount)(const PMString& itemID, WidgetID panel, WidgetID tree) = nullptr;
    PMString (*getNthChildID)(const PMString& itemID, int32 n, WidgetID panel, WidgetID tree) = nullptr;
    PMString (*getParentID)(const PMString& itemID, WidgetID panel, WidgetID tree) = nullptr;
    PMString (*getItemsMasterName)(const PMString& itemID, WidgetID panel, WidgetID tree) = nullptr;
    PMString (*getItemsDisplayName)(const PMString& itemID, WidgetID panel, WidgetID tree) = nullptr;
    PMString (*getRootID)() = nullptr;
    PMString (*getSelectedTreeItemId)(WidgetID panel, WidgetID tree) = nullptr;
    void (*removeNode)(const PMString& itemID, WidgetID panel, WidgetID tree) = nullptr;
    void (*refreshProjectContext)(const PMString& itemID) = nullptr;
    void (*refreshDocumentLinks)() = nullptr;
};

// Installs the look-ups; a null member keeps the server-backed one.
void SetServerTreeLookup(const MTServerTreeLookup& lookup);
const MTServerTreeLookup& GetServerTreeLookup();

// The panels and trees the document objects name.
extern const WidgetID kMTProjectPanelWidgetID;      // 0x149700
extern const WidgetID kMTProjectTreeWidgetID;       // 0x149709
extern const WidgetID kMTLibraryPanelWidgetID;      // 0x149792
extern const WidgetID kMTLibraryTreeWidgetID;       // 0x149795
extern const WidgetID kMTWorkBoxPanelWidgetID;      // 0x149777
extern const WidgetID kMTWorkBoxTreeWidgetID;       // 0x149779
extern const WidgetID kMTProjectOwnerTextWidgetID;  // 0x149789

// An item's template name and children, as GetItemsMasterName and
// GetChildCount/GetNthChildID give them.
struct MTServerTreeItem {
    PMString masterName;
    K2Vector<PMString> childIDs;
};

class MTServerTree {
public:
    int32 GetChildCount(const PMString& itemID, WidgetID panel, WidgetID tree);
    // "" when n is not below the child count.
    PMString GetNthChildID(const PMString& itemID, int32 n, WidgetID panel, WidgetID tree);
    // Every child at once: one server call where the panels' look-ups are
    // not installed, rather than one for each child.
    K2Vector<PMString> GetChildIDs(const PMString& itemID, WidgetID panel, WidgetID tree);
    // The template name and children at once (one server call likewise).
    MTServerTreeItem GetItem(const PMString& itemID, WidgetID panel, WidgetID tree);
    PMString GetParentID(const PMString& itemID, WidgetID panel, WidgetID tree);
    PMString GetItemsMasterName(const PMString& itemID, WidgetID panel, WidgetID tree);
    PMString GetItemsDisplayName(const PMString& itemID, WidgetID panel, WidgetID tree);
    PMString GetRootID();
    PMString GetSelectedTreeItemId(WidgetID panel, WidgetID tree);
    void RemoveNode(const PMString& itemID, WidgetID panel, WidgetID tree);
    void RefreshProjectContext(const PMString& itemID);
    void RefreshDocumentLinks();
};
