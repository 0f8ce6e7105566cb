#include "MTServerTree.h"

#include "K2Vector.h"
#include "MTDocumentContext.h"
#include "TGeneric.h"
#include "TQuorvane.h"

const WidgetID kMTProjectPanelWidgetID(0x149700);
const WidgetID kMTProjectTreeWidgetID(0x149709);
const WidgetID kMTLibraryPanelWidgetID(0x149792);
const WidgetID kMTLibraryTreeWidgetID(0x149795);
const WidgetID kMTWorkBoxPanelWidgetID(0x149777);
const WidgetID kMTWorkBoxTreeWidgetID(0x149779);
const WidgetID kMTProjectOwnerTextWidgetID(0x149789);

namespace {

MTServerTreeLookup gLookup;

// The tokens of the item's tree record as the server gives it (each token
// ended by ";"); empty when the server does not know the item.
K2Vector<PMString> RecordOf(const PMString& itemID) {
    K2Vector<PMString> tokens;
    if (itemID.IsEmpty()) return tokens;
    PMString record = MTDocumentContext::GetClient()->CollectDataString(itemID, 0, 0, 0);
    const int32 end = record.IndexOfString(PMString("#"));
    if (end >= 0) record.Remove(end, record.CharCount() - end);
    int32 start = 0;
    for (int32 i = record.IndexOfCharacter(';'); i >= 0; i = record.IndexOfCharacter(';', start)) {
        tokens.push_back(record.Substring(start, i - start));
        start = i + 1;
    }
    return tokens;
}

// The record's token, or "".
PMString Token(const K2Vector<PMString>& tokens, size_t index) {
    return index < tokens.size() ? tokens[index] : PMString();
}

K2Vector<PMString> ChildIDs(const PMString& itemID) {
    K2Vector<PMString> ids;
    const PMString joined = Token(RecordOf(itemID), 7);
    if (joined.IsEmpty()) return ids;
    for (const PMString& id : TGeneric::SplitStringToVector(joined, PMString("|")))
        if (!id.IsEmpty()) ids.push_back(id);
    return ids;
}

}  // namespace

void SetServerTreeLookup(const MTServerTreeLookup& lookup) { gLookup = lookup; }

const MTServerTreeLookup& GetServerTreeLookup() { return gLookup; }

int32 MTServerTree::GetChildCount(const PMString& itemID, WidgetID panel, WidgetID tree) {
    if (gLookup.getChildCount) return gLookup.getChildCount(itemID, panel, tree);
    return static_cast<int32>(ChildIDs(itemID).size());
}

PMString MTServerTree::GetNthChildID(const PMString& itemID, int32 n, WidgetID panel, WidgetID tree) {
    if (gLookup.getNthChildID) return gLookup.getNthChildID(itemID, n, panel, tree);
    const K2Vector<PMString> ids = ChildIDs(itemID);
    return n >= 0 && static_cast<size_t>(n) < ids.size() ? ids[static_cast<size_t>(n)] : PMString();
}

PMString MTServerTree::GetParentID(const PMString& itemID, WidgetID panel, WidgetID tree) {
    if (gLookup.getParentID) return gLookup.getParentID(itemID, panel, tree);
    return itemID.IsEmpty() ? PMString() : MTDocumentContext::GetClient()->GetParentID(itemID);
}

PMString MTServerTree::GetItemsMasterName(const PMString& itemID, WidgetID panel, WidgetID tree) {
    if (gLookup.getItemsMasterName) return gLookup.getItemsMasterName(itemID, panel, tree);
    return Token(RecordOf(itemID), 3);
}

PMString MTServerTree::GetItemsDisplayName(const PMString& itemID, WidgetID panel, WidgetID tree) {
    if (gLookup.getItemsDisplayName) return gLookup.getItemsDisplayName(itemID, panel, tree);
    // An empty display name is the item's name, as the trees show it.
    const K2Vector<PMString> record = RecordOf(itemID);
    const PMString display = Token(record, 2);
    return display.IsEmpty() ? Token(record, 1) : display;
}

PMString MTServerTree::GetRootID() {
    if (gLookup.getRootID) return gLookup.getRootID();
    return MTDocumentContext::GetSessionValue(PMString("ProjectItemID"));
}

PMString MTServerTree::GetSelectedTreeItemId(WidgetID panel, WidgetID tree) {
    if (gLookup.getSelectedTreeItemId) return gLookup.getSelectedTreeItemId(panel, tree);
    return MTDocumentContext::GetSessionValue(PMString("SelectedItemID"));
}

void MTServerTree::RemoveNode(const PMString& itemID, WidgetID panel, WidgetID tree) {
    if (gLookup.removeNode) gLookup.removeNode(itemID, panel, tree);
}

void MTServerTree::RefreshProjectContext(const PMString& itemID) {
    if (gLookup.refreshProjectContext) gLookup.refreshProjectContext(itemID);
}

void MTServerTree::RefreshDocumentLinks() {
    if (gLookup.refreshDocumentLinks) gLookup.refreshDocumentLinks();
}
