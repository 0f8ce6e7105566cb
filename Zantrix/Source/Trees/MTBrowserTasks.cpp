/*
 * Carries out the work the two tree browsers have in common, with the browser passed in as a
 * record of widgets and caller codes. A changing task reads the selection from the session keys,
 * asks the server for the rights, sends the change and only then updates the tree. The checks show
 * their own alerts, so callers just return when one answers false. CheckPrivilege has to come
 * first, because it is also the test for a missing client.
 */
#include "MTBrowserTasks.h"

#include "CAlert.h"
#include "Cursors.h"
#include "IProjectTVDataModel.h"
#include "MTGeneralEvents.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "ProjectTVHelper.h"
#include "ProjectTVTree.h"
#include "TQuorvane.h"

// The third value goes to GetLibrariesSettingsItemId to find the root, the fourth to the model's
// Rebuild. The header's extern declarations give these const objects external linkage; without
// them each would be local to this source.
const MTBrowser kLibraryBrowser = {kLBPanelWidgetID, kLBTreeViewWidgetID, 1, kCallerLibraryBrowser};
const MTBrowser kExtensionsBrowser = {kEBPanelWidgetID, kEBTreeViewWidgetID, 3, kCallerExtensionsBrowser};

PMString MTBrowserTasks::Key(const char* name) { return MTSessionKeys::GetValue(name); }

PMString MTBrowserTasks::Plain(const PMString& text) {
    PMString plain = text;
    plain.SetTranslatable(kFalse);
    return plain;
}

void MTBrowserTasks::Refresh(const MTBrowser& browser, const PMString& itemID) {
    AcquireWaitCursor wait;
    ProjectTVTree t(browser.panel, browser.tree);
    if (!t.IsComplete()) return;
    if (Key("Username").IsEmpty()) {
        t.model->ClearTree();
        t.view->ChangeRoot(kTrue);
        return;
    }
    TQuorvane* client = MTTreeClient::Get();
    // Without a client nothing can be asked about the item, so the tree is left as it stands.
    if (!client) return;
    if (itemID.IsEmpty() || itemID == ProjectTVHelper::GetRootNode(browser.panel, browser.tree)) {
        const PMString root = client->GetLibrariesSettingsItemId(browser.rootCaller);
        t.model->Rebuild(root, false, false, browser.treeCaller, true);
        t.view->ChangeRoot(kTrue);
        return;
    }
    if (client->CheckIfItemExist(itemID)) {
        t.model->PrepareNodeForRefresh(itemID);
        t.view->NodeChanged(ProjectTVNodes::Make(itemID), kTrue, kFalse);
        return;
    }
    ProjectTVHelper::RemoveNode(itemID, browser.panel, browser.tree);
}

// A missing client counts as a missing right, so after a true answer the caller may use the client
// without testing it.
bool MTBrowserTasks::CheckPrivilege(TQuorvane* client, const PMString& itemID, const char* privilege) {
    if (client && client->CheckRequestedPrivelege(itemID, privilege)) return true;
    CAlert::ErrorAlert("0x149700kNoPermissionStringKey");
    return false;
}

bool MTBrowserTasks::CheckEditable(TQuorvane* client, const PMString& itemID) {
    if (client && client->CheckIfItemCanBeEdited(itemID)) return true;
    CAlert::WarningAlert("0x149700kItemCantBeEdited");
    return false;
}

// Needs a client already tested by CheckPrivilege. The name is checked after the dialog closes, so
// *name may hold a refused name when the answer is false; the display name is not checked.
bool MTBrowserTasks::AskNewItemName(TQuorvane* client, const char* titleKey, const char* startName, PMString* name,
                                    PMString* displayName) {
    if (!MTGeneralEvents().DoRenameBoxDialog(titleKey, Plain(startName), "0x149700kMTItemNameStringKey", Plain(""),
                                             "0x149700kMTItemDisplayNameStringKey", name, displayName))
        return false;
    if (client->IsItemNameValid(*name)) return true;
    CAlert::WarningAlert("0x149700kNoValidNameStringKey");
    return false;
}

// The rights and the template are settled before the dialog, so the user is not asked for a name
// that could not be used.
void MTBrowserTasks::AddFolder(const MTBrowser& browser, bool (*accepts)(const PMString&), bool checkEditable) {
    const PMString master = Key("SelectedMaster");
    const PMString selected = Key("SelectedItemID");
    TQuorvane* client = MTTreeClient::Get();
    if (!CheckPrivilege(client, selected, "create")) return;
    if (checkEditable && !CheckEditable(client, selected)) return;
    if (!accepts(master)) return;
    PMString name, displayName;
    if (!AskNewItemName(client, "0x149700kLBAddNewFolderStringKey", "New folder", &name, &displayName)) return;
    if (client->AddLibraryFolder(selected, name, displayName, master).IsEmpty()) {
        CAlert::WarningAlert("0x149700kMTButtonEvents4StringKey");
        return;
    }
    Refresh(browser, selected);
    CAlert::InformationAlert("0x149700kMTButtonEvents3StringKey");
}

void MTBrowserTasks::Delete(const MTBrowser& browser) {
    const PMString selected = Key("SelectedItemID");
    TQuorvane* client = MTTreeClient::Get();
    if (!CheckPrivilege(client, selected, "delete") || !CheckEditable(client, selected)) return;
    if (Key("SelectedMaster").IsEmpty()) {
        CAlert::WarningAlert("0x149700kLevelDeniedStringKey");
        return;
    }
    const PMString question = ProjectTVHelper::GetDeleteMessage(selected, browser.panel, browser.tree);
    // Button 1 is OK and button 2, the default, is Cancel; any answer but 1 ends the task before
    // the server is asked to delete.
    if (CAlert::ModalAlert(question, Plain("OK"), Plain("Cancel"), PMString(), 2, 4) != 1) return;
    if (client->DeleteItem(selected).IsEmpty()) return;
    ProjectTVHelper::RemoveNode(selected, browser.panel, browser.tree);
}

// A type other than 1, 2 or 3 moves the item last. The parent is refreshed, not the item, since
// the order is that of the parent's children; if the parent is the root, Refresh rebuilds the
// whole tree.
void MTBrowserTasks::Move(const MTBrowser& browser, int32 moveType) {
    const PMString selected = Key("SelectedItemID");
    TQuorvane* client = MTTreeClient::Get();
    if (!CheckPrivilege(client, selected, "write") || !CheckEditable(client, selected)) return;
    PMString answer;
    switch (moveType) {
        case 1:
            answer = client->MoveItemUp(selected);
            break;
        case 2:
            answer = client->MoveItemDown(selected);
            break;
        case 3:
            answer = client->MoveItemFirst(selected);
            break;
        default:
            answer = client->MoveItemLast(selected);
            break;
    }
    if (answer != PMString("SUCCESS")) {
        CAlert::ErrorAlert("0x149700kMoveSelectedItemFailedStringKey");
        return;
    }
    Refresh(browser, ProjectTVHelper::GetParentID(selected, browser.panel, browser.tree));
}

bool MTBrowserTasks::CheckPaste(TQuorvane* client, const PMString& source, const PMString& target,
                                const PMString& command) {
    if (source.IsEmpty() || command.IsEmpty()) {
        CAlert::WarningAlert("0x149700kNothingToPasteStringKey");
        return false;
    }
    if (!CheckPrivilege(client, target, "create")) return false;
    // A copy passes without a further question, as its source stays; "cut", in capitals or not,
    // also needs "write" on the source.
    return !command.IsEqual(PMString("cut"), kFalse) || CheckPrivilege(client, source, "write");
}

// The source's parent is looked up before the target is read again, while the tree can still show
// the source at its old place.
void MTBrowserTasks::RefreshAfterPaste(const MTBrowser& browser, const PMString& source, const PMString& target) {
    Refresh(browser, ProjectTVHelper::GetParentID(source, browser.panel, browser.tree));
    Refresh(browser, target);
}
