/*
 * Checks the server address when OK is pressed and remembers a cancel in a static flag. The flag
 * is shared by all objects of the class and nothing here clears it on its own, so the code that
 * opens the dialog must reset it before opening and read it after closing.
 */
#include "MTAddConnectionDialogController.h"

#include "CAlert.h"
#include "InterfaceFactory.h"
#include "TGeneric.h"
#include "ZantrixID.h"

bool MTAddConnectionDialogController::IsUserCancelled = false;

void MTAddConnectionDialogController::UserCancelled() { IsUserCancelled = true; }

void MTAddConnectionDialogController::SetStatusUserCancelled(bool cancelled) { IsUserCancelled = cancelled; }

bool MTAddConnectionDialogController::GetStatusUserCancelled() { return IsUserCancelled; }

WidgetID MTAddConnectionDialogController::ValidateDialogFields(IActiveContext* context) {
    const WidgetID answer = CDialogController::ValidateDialogFields(context);
    InterfacePtr<IPanelControlData> panel(QueryIfNilElseAddRef());
    // Only the add/edit server dialog carries the widget that asks for the
    // check.
    if (!panel || !panel->FindWidget(kMTConnectionCheckWidgetID, IPanelControlData::kSearchAllLevels)) return answer;
    if (!TGeneric::IsValidUrlDomain(GetTextControlData(kMTEditBoxWidgetID))) {
        CAlert::WarningAlert(PMString("0x149700kMTDomainNotValidLabelKey"));
        // Answering a widget keeps the dialog open with that field selected; this replaces the
        // host's own answer.
        return kMTEditBoxWidgetID;
    }
    return answer;
}

HOST_REGISTER_IMPL(MTAddConnectionDialogController, kMTAddConnectionDialogControllerImpl)
