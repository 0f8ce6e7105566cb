/*
 * Carries out the extensions browser's buttons on the item and template held in the session keys.
 * Refresh, add folder, delete and the moves are handed to the shared MTBrowserTasks with
 * kExtensionsBrowser, while load, save, add item, paste and the text variable have their own steps
 * here. Commands that change the server's data run their checks first and stop at the first that
 * fails. Adding an item and pasting refresh the tree only after the server's answer has been
 * accepted.
 */
#include "EBButtonEvents.h"

#include "CAlert.h"
#include "CBButtonEvents.h"
#include "Cursors.h"
#include "MTBrowserTasks.h"
#include "MTGeneralEvents.h"
#include "MTDocumentContext.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "MTSessionKeys.h"
#include "MTSoftTextObject.h"
#include "MTTreeClient.h"
#include "ProjectTVHelper.h"
#include "TQuorvane.h"

namespace {

using MTBrowserTasks::Key;
using MTBrowserTasks::Plain;

// The kFalse makes the comparison ignore case, unlike the == tests on "Task" and "ContentMerge"
// below.
bool IsContentMergeFolder(const PMString& templateName) {
    return templateName.IsEqual(PMString("Content merge folder"), kFalse);
}

// The panels whose selections go with a task, in the order the server
// takes them.
struct TaskContext {
    WidgetID panel, tree;
};
// ExecuteTask uses a row's position as the position of the server argument, so reordering rows
// would hand the server selections of the wrong panels. A sixth row would also need a larger
// array, loop limit and call there.
const TaskContext kTaskContext[] = {{kMTPanelWidgetID, kMTTreeViewWidgetID},
                                    {kCBPanelWidgetID, kCBTreeViewWidgetID},
                                    {kLBPanelWidgetID, kLBTreeViewWidgetID},
                                    {kIVPanelWidgetID, kIVTreeViewWidgetID},
                                    {kWBPanelWidgetID, kWBTreeViewWidgetID}};

// Shared by the refusals in SaveSelectedItem: no usable frame selected, a frame without a link,
// and a link to an item of another template.
void WarnNoMergeFrame() { CAlert::WarningAlert("0x149700kMTButtonEvents28StringKey"); }

}  // namespace

void EBButtonEvents::RefreshProjectContext(const PMString& itemID) {
    MTBrowserTasks::Refresh(kExtensionsBrowser, itemID);
}

void EBButtonEvents::LoadSelectedItem() {
    AcquireWaitCursor wait;
    const PMString master = Key("SelectedMaster");
    if (master == PMString("Task"))
        ExecuteTask();
    else if (master == PMString("ContentMerge"))
        MTSoftTextObject().Load(Key("SelectedItemID"));
}

void EBButtonEvents::ExecuteTask() {
    TQuorvane* client = MTTreeClient::Get();
    if (!client) return;
    PMString selections[5];
    for (int32 i = 0; i < 5; ++i)
        selections[i] = ProjectTVHelper::GetSelectedTreeItemId(kTaskContext[i].panel, kTaskContext[i].tree);
    const PMString answer = client->ExecuteTask(Key("SelectedItemID"), selections[0], selections[1], selections[2],
                                                selections[3], selections[4]);
    // The outcome describes the client's latest call, so it has to be read before the client is
    // used again. A fault brings a text from the server to show; a failed call gets a fixed
    // message instead, and otherwise the task's answer is shown.
    switch (client->GetLastCallOutcome()) {
        case TQuorvane::kCallFault:
            CAlert::WarningAlert(Plain(client->GetLastFaultString()));
            break;
        case TQuorvane::kCallFailed:
            CAlert::ErrorAlert("0x149700kTaskNotRunStringKey");
            break;
        default:
            CAlert::InformationAlert(Plain(answer));
            break;
    }
}

void EBButtonEvents::SaveSelectedItem() {
    AcquireWaitCursor wait;
    TQuorvane* client = MTTreeClient::Get();
    MTGeneralFunctions functions;
    UIDList selection = functions.CheckSelection();
    // The length is tested first, so the frame filter is not run on an empty selection.
    if (selection.Length() == 0 || functions.FilterQuorvaneFrames(&selection).Length() == 0) {
        WarnNoMergeFrame();
        return;
    }
    // The item written is the one the first selected frame is linked to:
    // the rights are checked on it, not on the tree's selection.
    const PMString linked = MTObject().GetQuorvaneID(selection.GetRef(0));
    if (linked.IsEmpty()) {
        WarnNoMergeFrame();
        return;
    }
    if (!MTBrowserTasks::CheckPrivilege(client, linked, "write") || !MTBrowserTasks::CheckEditable(client, linked))
        return;
    // The template is asked for the linked item, because SelectedMaster describes the tree's
    // selection, which may be a different item.
    if (client->GetItemTemplateName(linked) != PMString("ContentMerge")) {
        WarnNoMergeFrame();
        return;
    }
    MTSoftTextObject().SaveSoftTextItem(linked);
}

void EBButtonEvents::AddItem() {
    const PMString selected = Key("SelectedItemID");
    TQuorvane* client = MTTreeClient::Get();
    if (!MTBrowserTasks::CheckPrivilege(client, selected, "create")) return;
    // Comes before the name dialog, so nobody types a name for an item that could not be added.
    // Another template ends the command without a message.
    if (!IsContentMergeFolder(Key("SelectedMaster"))) return;
    PMString name, displayName;
    if (!MTBrowserTasks::AskNewItemName(client, "0x149700kAddItemStringKey", "New item", &name, &displayName)) return;
    // An empty answer counts as failure: the user is warned and the tree is left as it was.
    if (client->AddContentMergeItem(selected, name, displayName).IsEmpty()) {
        CAlert::WarningAlert("0x149700kEBButtonEvents2StringKey");
        return;
    }
    RefreshProjectContext(selected);
    CAlert::InformationAlert("0x149700kCBButtonEvents1StringKey");
}

void EBButtonEvents::AddLibraryFolder() { MTBrowserTasks::AddFolder(kExtensionsBrowser, &IsContentMergeFolder, false); }

void EBButtonEvents::DeleteSelectedItem() { MTBrowserTasks::Delete(kExtensionsBrowser); }

bool16 EBButtonEvents::ProcessCopyPasteCommand() {
    TQuorvane* client = MTTreeClient::Get();
    const PMString target = Key("SelectedItemID");
    const PMString source = Key("cpItemID");
    const PMString command = Key("cpCommand");
    if (!MTBrowserTasks::CheckPaste(client, source, target, command)) return kFalse;
    const int32 answer = client->ProcessCopyAndPasteCommandExtensionBrowser(source, target, command);
    // An answer of 0 is a refusal and leaves the tree alone. Answers 1 and 2 have their own
    // messages; another value refreshes without a message and still returns kTrue.
    if (answer == 0) {
        CAlert::WarningAlert("0x149700kLBButtonEvents38StringKey");
        return kFalse;
    }
    if (answer == 1) CAlert::InformationAlert("0x149700kLBButtonEvents8StringKey");
    if (answer == 2) CAlert::InformationAlert("0x149700kLBButtonEvents9StringKey");
    MTBrowserTasks::RefreshAfterPaste(kExtensionsBrowser, source, target);
    return kTrue;
}

// Move takes a direction code: 1 for a nonzero up and 2 for zero. MoveSelectedItemFirst uses 3 and
// 4 in the same way.
void EBButtonEvents::MoveSelectedItem(int16 up) { MTBrowserTasks::Move(kExtensionsBrowser, up ? 1 : 2); }

void EBButtonEvents::MoveSelectedItemFirst(int16 first) { MTBrowserTasks::Move(kExtensionsBrowser, first ? 3 : 4); }

void EBButtonEvents::CreateVar() {
    AcquireWaitCursor wait;
    const PMString selected = Key("SelectedItemID");
    const PMString master = Key("SelectedMaster");
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    // Tested before the template, so without an open document the message appears even for a
    // template that has no variable.
    if (document == UIDRef::gNull) {
        CAlert::InformationAlert("0x149700kOpenMasterFirstStringKey");
        return;
    }
    // The variable's code by the extension's template (compared exactly).
    static const struct {
        const char* templateName;
        const char* code;
    } kCodes[] = {{"Pattern", "PTR"}, {"P_MasterScript", "SCR"}, {"ContentMerge", "MRG"}};
    for (const auto& c : kCodes) {
        // For a "Pattern" with ID 1234 the call below gets "PTR:1234" and "PTR". A template in no
        // row runs off the end of the loop, and nothing is inserted.
        if (master != PMString(c.templateName)) continue;
        CBButtonEvents::InsertTextVar(0, WideString(PMString(c.code) + ":" + selected), WideString(PMString(c.code)),
                                      document);
        return;
    }
}
