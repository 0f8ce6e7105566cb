/*
 * Answers questions about the server's item tree from one of two sources, chosen method by method.
 * If the matching pointer in gLookup is set, the call goes there; if not, the client is asked. The
 * server-backed answers on children, template and display name are read by position from one text
 * record, which RecordOf fetches and cuts up anew on each call, so nothing is cached between
 * calls. Root and selection fall back to session values instead. With a partly filled table, two
 * methods can therefore answer from different sources for the same item.
 */
#include "MTServerTree.h"

#include <algorithm>
#include <string>

#include "K2Vector.h"
#include "MTDocumentContext.h"
#include "TQuorvane.h"

const WidgetID kMTProjectPanelWidgetID(0x149700);
const WidgetID kMTProjectTreeWidgetID(0x149709);
const WidgetID kMTLibraryPanelWidgetID(0x149792);
const WidgetID kMTLibraryTreeWidgetID(0x149795);
const WidgetID kMTWorkBoxPanelWidgetID(0x149777);
const WidgetID kMTWorkBoxTreeWidgetID(0x149779);
const WidgetID kMTProjectOwnerTextWidgetID(0x149789);

namespace {

// One table for the whole program. It starts with every pointer null, so all calls are
// server-backed until SetServerTreeLookup replaces it.
MTServerTreeLookup gLookup;

// The tokens of the item's tree record as the server gives it (each token
// ended by ";"); empty when the server does not know the item. Cut on the
// UTF-16 text: the marks are plain characters, and a record may hold
// thousands of child IDs.
K2Vector<PMString> RecordOf(const PMString& itemID) {
    K2Vector<PMString> tokens;
    if (itemID.IsEmpty()) return tokens;
    const PMString record = MTDocumentContext::GetClient()->CollectDataString(itemID, 0, 0, 0);
    const std::u16string& text = record.GrabUTF16Buffer();
    // Everything from the first "#" on is ignored; without one, find gives npos and min turns that
    // into the text length. "12;Logo;;#x;" yields "12", "Logo" and "". Empty tokens are kept
    // because callers read by position, and text after the last ";" is dropped.
    const size_t end = std::min(text.find(u'#'), text.size());
    for (size_t start = 0, i = text.find(u';'); i < end; i = text.find(u';', start)) {
        tokens.push_back(PMString(text.substr(start, i - start)));
        start = i + 1;
    }
    return tokens;
}

// The record's token, or "".
PMString Token(const K2Vector<PMString>& tokens, size_t index) {
    return index < tokens.size() ? tokens[index] : PMString();
}

// The child IDs of a record ("|" between them, empty ones left out).
K2Vector<PMString> ChildIDsOf(const K2Vector<PMString>& record) {
    K2Vector<PMString> ids;
    // The child list is token 7, so a record needs at least eight tokens to have children.
    if (record.size() <= 7) return ids;
    const std::u16string& joined = record[7].GrabUTF16Buffer();
    // "5||9" gives "5" and "9": at the second bar start equals bar, so nothing is added. The last
    // ID has no bar after it, and min supplies the text's end instead.
    for (size_t start = 0; start <= joined.size();) {
        const size_t bar = std::min(joined.find(u'|', start), joined.size());
        if (bar > start) {
            ids.push_back(PMString(joined.substr(start, bar - start)));
            // An ID is data, so it must not be taken for a string-table key and translated.
            ids.back().SetTranslatable(kFalse);
        }
        start = bar + 1;
    }
    return ids;
}

K2Vector<PMString> ChildIDs(const PMString& itemID) { return ChildIDsOf(RecordOf(itemID)); }

}  // namespace

// The whole table is copied over the old one, so pointers left null here drop look-ups installed
// earlier.
void SetServerTreeLookup(const MTServerTreeLookup& lookup) { gLookup = lookup; }

const MTServerTreeLookup& GetServerTreeLookup() { return gLookup; }

int32 MTServerTree::GetChildCount(const PMString& itemID, WidgetID panel, WidgetID tree) {
    if (gLookup.getChildCount) return gLookup.getChildCount(itemID, panel, tree);
    return static_cast<int32>(ChildIDs(itemID).size());
}

PMString MTServerTree::GetNthChildID(const PMString& itemID, int32 n, WidgetID panel, WidgetID tree) {
    if (gLookup.getNthChildID) return gLookup.getNthChildID(itemID, n, panel, tree);
    const K2Vector<PMString> ids = ChildIDs(itemID);
    // A negative n also gives "". The cast comes after that test, since it would turn -1 into a
    // huge index.
    return n >= 0 && static_cast<size_t>(n) < ids.size() ? ids[static_cast<size_t>(n)] : PMString();
}

K2Vector<PMString> MTServerTree::GetChildIDs(const PMString& itemID, WidgetID panel, WidgetID tree) {
    if (!gLookup.getChildCount || !gLookup.getNthChildID) {
        K2Vector<PMString> ids = ChildIDs(itemID);
        if (!gLookup.getChildCount && !gLookup.getNthChildID) return ids;
        // Just one of the two look-ups is installed. The list is put together as GetChildCount and
        // GetNthChildID would answer: with a count look-up saying 3 and two IDs on the server, the
        // third entry is "".
        K2Vector<PMString> listed;
        const int32 count = GetChildCount(itemID, panel, tree);
        for (int32 i = 0; i < count; ++i)
            listed.push_back(gLookup.getNthChildID                 ? gLookup.getNthChildID(itemID, i, panel, tree)
                             : static_cast<size_t>(i) < ids.size() ? ids[static_cast<size_t>(i)]
                                                                   : PMString());
        return listed;
    }
    K2Vector<PMString> ids;
    const int32 count = gLookup.getChildCount(itemID, panel, tree);
    // A negative count reserves nothing; cast to size_t it would ask for an enormous block.
    ids.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int32 i = 0; i < count; ++i) ids.push_back(gLookup.getNthChildID(itemID, i, panel, tree));
    return ids;
}

MTServerTreeItem MTServerTree::GetItem(const PMString& itemID, WidgetID panel, WidgetID tree) {
    MTServerTreeItem item;
    // One record serves both values only if none of the three look-ups is set. Otherwise each
    // value must come from its own method, so that an installed look-up is respected.
    if (!gLookup.getItemsMasterName && !gLookup.getChildCount && !gLookup.getNthChildID) {
        const K2Vector<PMString> record = RecordOf(itemID);
        item.masterName = Token(record, 3);
        item.childIDs = ChildIDsOf(record);
        return item;
    }
    item.masterName = GetItemsMasterName(itemID, panel, tree);
    item.childIDs = GetChildIDs(itemID, panel, tree);
    return item;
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
    // Without a look-up there is one selection for the session, so panel and tree make no
    // difference here.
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
