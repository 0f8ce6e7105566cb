#include "WBButtonEvents.h"

#include <vector>

#include "Application.h"
#include "CAlert.h"
#include "ControlData.h"
#include "Dialogs.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "ISession.h"
#include "LocaleSetting.h"
#include "MTButtonEvents.h"
#include "MTDialogController.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "Panels.h"
#include "ProjectTVHelper.h"
#include "ProjectTVTree.h"
#include "TGeneric.h"
#include "TQuorvane.h"
#include "WBMenuEvents.h"
#include "WBWidgetHelper.h"
#include "WideString.h"

namespace {

// The comment dialog's layout.
const RsrcID kCommentDialogView = 262;
// The deepest chain of parents unfolded to show an item.
const size_t kMaxChain = 256;

// The command ID of the list entry: piece 2 x index of WorkflowCommands;
// empty when there is no such piece.
PMString CommandAt(int32 index) {
    const K2Vector<PMString> pieces =
        TGeneric::SplitStringToVector(MTSessionKeys::GetValue("WorkflowCommands"), PMString("|"));
    if (index < 0 || 2 * index >= static_cast<int32>(pieces.size())) return PMString();
    return pieces[2 * index];
}

// The server's "no" to a workflow command, with its own words when it
// gave any.
void ShowRefusal(const PMString& answer) {
    PMString message("0x149700kWBCommandRefusedStringKey");
    message.Translate();
    if (!answer.IsEmpty()) {
        message.Append("\n");
        message.Append(answer);
    }
    message.SetTranslatable(kFalse);
    CAlert::ErrorAlert(message);
}

// Unfolds the rows above the item so that its row shows (the model's
// parent chain, which holds no cycle, bounded all the same).
void RevealItem(const PMString& item) {
    ProjectTVTree t(kWBPanelWidgetID, kWBTreeViewWidgetID);
    if (!t.IsComplete() || !t.model->GetNode(item)) return;
    std::vector<PMString> chain;
    for (PMString p = t.model->GetParentItemID(item); !p.IsEmpty() && chain.size() < kMaxChain;
         p = t.model->GetParentItemID(p))
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) t.view->ExpandNode(ProjectTVNodes::Make(*it), kFalse);
    t.view->ScrollToNode(ProjectTVNodes::Make(item));
}

}  // namespace

void WBButtonEvents::OpenProjectAndSelectItem() {
    TQuorvane* client = MTTreeClient::Get();
    const PMString item = ProjectTVHelper::GetSelectedTreeItemId(kWBPanelWidgetID, kWBTreeViewWidgetID);
    MTSessionKeys::SetValue("ProjectItemID", client ? client->LookupProject(item) : PMString());
    MTButtonEvents::RefreshProjectContext("");
    MTButtonEvents::ExpandTreeItems(kMTPanelWidgetID, kMTTreeViewWidgetID, item, "P_Page");
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    if (panels) panels->ShowPanelByWidgetID(kMTPanelWidgetID);
    MTButtonEvents::FindItem(item, kMTPanelWidgetID, kMTTreeViewWidgetID);
}

void WBButtonEvents::AcceptWfCommand() {
    const PMString item = MTSessionKeys::GetValue("SelectedItemID");
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    IControlView* panel = panels ? panels->GetVisiblePanel(kWBPanelWidgetID) : nil;
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    IControlView* list =
        data ? data->FindWidget(kWBCommandsDropDownWidgetID, IPanelControlData::kSearchAllLevels) : nil;
    InterfacePtr<IDropDownListController> selection(list, IID_IDROPDOWNLISTCONTROLLER);
    if (!selection) return;
    const PMString command = CommandAt(selection->GetSelected());
    PMString comment;
    if (!DoCommentDialog("0x149700kMTCommentTitle", "0x149700kMTCommentText", "0x149700kMTCommentTitle", &comment))
        return;
    TQuorvane* client = MTTreeClient::Get();
    const PMString answer = client ? client->ExecuteWorkflowCommand(item, command, comment) : PMString();
    if (answer != PMString("SUCCESS")) ShowRefusal(answer);
    // The rebuilt tree starts without a selection: the item is brought back
    // and selected, which shows its workflow as the server now has it.
    WBMenuEvents::RefreshProjectContext("");
    MTButtonEvents::FindItem(item, kWBPanelWidgetID, kWBTreeViewWidgetID);
    if (ProjectTVHelper::GetSelectedTreeItemId(kWBPanelWidgetID, kWBTreeViewWidgetID) == item)
        RevealItem(item);
    else
        WBWidgetHelper::EnableControlsOfMaster("");
}

bool16 WBButtonEvents::DoCommentDialog(const PMString& titleKey, const PMString& textKey, const PMString& labelKey,
                                       PMString* comment) {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> application(session ? session->QueryApplication() : nil);
    InterfacePtr<IDialogMgr> manager(application ? application->QueryDialogMgr() : nil);
    if (!manager) return kFalse;
    const RsrcSpec spec(LocaleSetting::GetLocaleName(), kMTPluginID, kViewRsrcType, kCommentDialogView, kTrue);
    InterfacePtr<IDialog> dialog(manager->CreateNewDialog(spec, IDialog::kMovableModal, kTrue, kTrue, kFalse));
    IControlView* view = dialog ? dialog->GetDialogPanel() : nil;
    InterfacePtr<IDialogController> controller(view, IID_IDIALOGCONTROLLER);
    if (!controller) return kFalse;
    dialog->SetTitle(titleKey);
    controller->SetTextControlData(kWBCommentTextWidgetID, textKey);
    controller->SetTextControlData(kWBCommentLabelWidgetID, labelKey);
    MTDialogController::SetStatusUserCancelled(false);
    dialog->Open();
    if (MTDialogController::GetStatusUserCancelled() || dialog->GetCloseReason() != IDialog::kClosedOK) return kFalse;
    if (!comment) return kTrue;
    // The prompt left as it was is no comment.
    const PMString typed(WideString(controller->GetTextControlData(kWBCommentTextWidgetID)));
    PMString prompt(textKey);
    prompt.Translate();
    *comment = typed == PMString(WideString(textKey)) || typed == prompt ? PMString() : typed;
    return kTrue;
}
