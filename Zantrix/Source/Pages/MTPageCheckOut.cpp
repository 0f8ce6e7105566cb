// MTPage: duplicating items on the server, deleting pages from the layout,
// check-out and check-in with the owner line and the lock pass.
#include "MTPage.h"

#include "CAlert.h"
#include "ControlData.h"
#include "IPanelControlData.h"
#include "MTDocumentContext.h"
#include "MTGeneralFunctions.h"
#include "MTPagesSupport.h"
#include "MTServerTree.h"
#include "Panels.h"
#include "Spreads.h"
#include "TQuorvane.h"

namespace {

const char kOpenMasterFirstKey[] = "0x149700kOpenMasterFirstStringKey";

// Shows the text, untranslated, in the project panel's owner line.
void ShowOwnerLine(const PMString& text) {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kMTProjectPanelWidgetID));
    // A missing panel or widget passes nil along this chain, so the check on the text data below
    // is enough to skip the owner line.
    InterfacePtr<IPanelControlData> widgets(panel, UseDefaultIID());
    IControlView* line =
        widgets ? widgets->FindWidget(kMTProjectOwnerTextWidgetID, IPanelControlData::kSearchAllLevels) : nil;
    InterfacePtr<ITextControlData> data(line, UseDefaultIID());
    if (!data) return;
    PMString shown = text == PMString("null") ? PMString() : text;
    // The text can hold an owner's name from the server, which must be shown as it stands and not
    // looked up as a string key.
    shown.SetTranslatable(kFalse);
    data->SetString(shown, kTrue, kTrue);
}

// Translates at once, so that callers can append an owner name to the finished words before
// ShowOwnerLine turns translation off for the whole text.
PMString Translated(const char* key) {
    PMString text(key);
    text.Translate();
    return text;
}

}  // namespace

void MTPage::Duplicate(PMString itemID, PMString) {
    // The tree that holds the item: the workbox wins over the library.
    WidgetID panel = kMTProjectPanelWidgetID, tree = kMTProjectTreeWidgetID;
    // The comma puts both assignments under the one condition, so panel and tree change together.
    // The order of the two checks matters, since the later one overwrites the earlier: with both
    // session values "true", the item is looked up in the work box.
    if (MTDocumentContext::GetSessionValue(PMString("fromLibraryBrowser")).IsEqual(PMString("true"), kFalse))
        panel = kMTLibraryPanelWidgetID, tree = kMTLibraryTreeWidgetID;
    if (MTDocumentContext::GetSessionValue(PMString("fromWorkBox")).IsEqual(PMString("true"), kFalse))
        panel = kMTWorkBoxPanelWidgetID, tree = kMTWorkBoxTreeWidgetID;
    DuplicateOnServer(itemID, panel, tree);
}

void MTPage::DeletePage(UID page, short) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!document.GetDataBase() || !page.IsValid()) return;
    const UIDRef pageRef(document.GetDataBase(), page);
    // A negative index means that the UID names no page of the front document, and nothing is
    // deleted then.
    if (HostPages::GetPageIndex(pageRef) < 0) return;
    HostPages::DeletePage(pageRef);
}

void MTPage::DeletePagesFolder(PMString folderID, WidgetID panel, WidgetID tree) {
    MTServerTree serverTree;
    // The count is read once and the index only moves forward, which relies on the loop taking
    // pages out of the layout while the children in the server tree stay in place. A child that
    // has no page in the layout yields an invalid UID and is passed over.
    const int32 count = serverTree.GetChildCount(folderID, panel, tree);
    for (int32 i = 0; i < count; ++i) {
        const PMString child = serverTree.GetNthChildID(folderID, i, panel, tree);
        if (child.IsEmpty()) continue;
        const UID page = MTGeneralFunctions().SelectPageByItemId(child);
        if (page.IsValid()) DeletePage(page, 0);
    }
}

bool16 MTPage::CheckOutPageItem() {
    // Tested before the server is called, so no item gets checked out without a front document
    // whose items could be unlocked.
    if (!MTDocumentContext::GetFrontDocument().GetDataBase()) {
        CAlert::WarningAlert(PMString(kOpenMasterFirstKey));
        return kFalse;
    }
    const PMString id = MTDocumentContext::GetSessionValue(PMString("SelectedItemID"));
    TQuorvane* client = MTDocumentContext::GetClient();
    const bool16 ok = client->CheckOutPageItem(id);
    if (!ok) {
        CAlert::InformationAlert(PMString("0x149700kItemCouldNotBeCheckedOut"));
        return kFalse;
    }
    PMString text = Translated("0x149700kMTOwnedBy");
    text.Append(" ");
    text.Append(client->FetchOwnerOfItem(id));
    ShowOwnerLine(text);
    // The result is not used: it is also 0 when the item has no page in the layout, and the
    // check-out on the server stands all the same.
    UnlockPageItems(id, 0, 100.0);
    CAlert::InformationAlert(PMString("0x149700kItemSuccesfullyCheckedOut"));
    return kTrue;
}

short MTPage::CheckInPageItem() {
    if (!MTDocumentContext::GetFrontDocument().GetDataBase()) {
        CAlert::WarningAlert(PMString(kOpenMasterFirstKey));
        return 0;
    }
    const PMString id = MTDocumentContext::GetSessionValue(PMString("SelectedItemID"));
    TQuorvane* client = MTDocumentContext::GetClient();
    // Becomes 1 only when the server accepts the check-in; after a refusal the owner line keeps
    // its old text.
    short result = 0;
    if (!client->CheckInPageItem(id)) {
        CAlert::InformationAlert(PMString("0x149700kItemCouldNotBeCheckedIn"));
    } else {
        // Fetched after the check-in so that the line shows the owner the server now reports; an
        // empty answer is shown as owned by nobody.
        const PMString owner = client->FetchOwnerOfItem(id);
        PMString text = Translated("0x149700kMTOwnedBy");
        if (!owner.IsEmpty()) {
            text.Append(owner);
        } else {
            text.Append(" ");
            text.Append(Translated("0x149700kMTOwnedByUserNobody"));
        }
        ShowOwnerLine(text);
        CAlert::InformationAlert(PMString("0x149700kItemSuccesfullyCheckedIn"));
        result = 1;
    }
    // The page's items are locked after every attempt.
    UnlockPageItems(id, 1, 40.0);
    return result;
}

int32 MTPage::UnlockPageItems(PMString pageItemID, short lock, PMReal opacity) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!document.GetDataBase()) {
        CAlert::WarningAlert(PMString(kOpenMasterFirstKey));
        return 0;
    }
    MTGeneralFunctions functions;
    const UID page = functions.SelectPageByItemId(pageItemID);
    if (!page.IsValid()) return 0;
    const UIDList items = functions.GetListOfItemsOnPage(page, document);
    int32 result = 0;
    // Every item is tried, whatever the one before it returned, and each result replaces the last:
    // 1, 0, 1 gives 1.
    for (int32 i = 0; i < items.Length(); ++i) result = functions.SetInsertLock(items.GetRef(i), lock, 1, opacity);
    return result;
}
