/*
 * Records a cancel in the static flag and holds the log-in dialog open until its fields are
 * filled. The checks run in the order user name, password, server, and the first one that fails
 * decides which widget is selected.
 */
#include "MTDialogController.h"

#include "InterfaceFactory.h"
#include "ZantrixID.h"

bool MTDialogController::IsUserCancelled = false;

void MTDialogController::UserCancelled() { IsUserCancelled = true; }

void MTDialogController::SetStatusUserCancelled(bool cancelled) { IsUserCancelled = cancelled; }

bool MTDialogController::GetStatusUserCancelled() { return IsUserCancelled; }

WidgetID MTDialogController::ValidateDialogFields(IActiveContext* context) {
    const WidgetID answer = CDialogController::ValidateDialogFields(context);
    InterfacePtr<IPanelControlData> panel(QueryIfNilElseAddRef());
    // The marker widget tells the log-in dialog from the others that share this controller; those
    // get the host's answer unchanged.
    if (!panel || !panel->FindWidget(kMTLogInMarkerWidgetID, IPanelControlData::kSearchAllLevels)) return answer;
    if (GetTextControlData(kMTUserNameWidgetID, panel).IsEmpty()) return kMTUserNameWidgetID;
    if (GetTextControlData(kMTPasswordWidgetID, panel).IsEmpty()) return kMTPasswordWidgetID;
    // The prompt is still chosen: its text, as shown, is the prompt key's.
    PMString chosen = GetTextControlData(kMTWebHostDropDownWidgetID, panel);
    chosen.Translate();
    PMString prompt("0x149700kMTSelectWebHostStringKey");
    // Both sides are translated before comparing, so the test holds in whichever language the
    // prompt is shown.
    prompt.Translate();
    if (chosen.IsEqual(prompt, kTrue)) return kMTWebHostDropDownWidgetID;
    return answer;
}

HOST_REGISTER_IMPL(MTDialogController, kMTDialogControllerImpl)
