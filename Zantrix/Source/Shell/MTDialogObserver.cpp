/*
 * Listens to four buttons of the settings dialog and runs the matching step when one is pressed.
 * The steps change only the dialog's widgets or hand the work to MTSettingsButtonEvents; the
 * folder and list are read back by the code that opened the dialog after it closes. Adding and
 * editing open a second dialog on top, whose cancel must not count as a cancel of the settings.
 */
#include "MTDialogObserver.h"

#include "CAlert.h"
#include "Documents.h"
#include "IControlView.h"
#include "InterfaceFactory.h"
#include "MTDialogController.h"
#include "MTGeneralEvents.h"
#include "MTSettingsButtonEvents.h"
#include "TGeneric.h"
#include "ZantrixID.h"

namespace {

// Attaching and detaching both walk this list, so they stay paired. A new button needs an entry
// here and a branch in Update.
const WidgetID kObservedButtons[] = {kMTFolderButtonWidgetID, kMTAddConnectionButtonWidgetID,
                                     kMTRemoveConnectionButtonWidgetID, kMTEditConnectionButtonWidgetID};

const char* const kWebServerLabelKey = "0x149700kMTWebserverStringKey";

PMString TranslatedHint() {
    PMString hint("0x149700kUrlHintStringKey");
    hint.Translate();
    // The hint is already translated; without the mark it could be looked up again as a key.
    hint.SetTranslatable(kFalse);
    return hint;
}

}  // namespace

void MTDialogObserver::AutoAttach() {
    // The base attaches to OK and Cancel, so it has to be called here and in AutoDetach.
    CDialogObserver::AutoAttach();
    for (const WidgetID& button : kObservedButtons) AttachToWidget(button, IID_IBOOLEANCONTROLDATA);
}

void MTDialogObserver::AutoDetach() {
    CDialogObserver::AutoDetach();
    for (const WidgetID& button : kObservedButtons) DetachFromWidget(button, IID_IBOOLEANCONTROLDATA);
}

void MTDialogObserver::Update(const ClassID& theChange, ISubject* subject, const PMIID& protocol, void* changedBy) {
    // The base runs first, for every message, as it handles OK and Cancel; the filter below is
    // only for the four buttons.
    CDialogObserver::Update(theChange, subject, protocol, changedBy);
    if (theChange != kTrueStateMessage || protocol != IID_IBOOLEANCONTROLDATA) return;
    InterfacePtr<IControlView> view(subject, IID_ICONTROLVIEW);
    if (!view) return;
    const WidgetID pressed = view->GetWidgetID();
    if (pressed == kMTFolderButtonWidgetID)
        ChooseFolder();
    else if (pressed == kMTAddConnectionButtonWidgetID)
        AddServer();
    else if (pressed == kMTRemoveConnectionButtonWidgetID)
        RemoveServer();
    else if (pressed == kMTEditConnectionButtonWidgetID)
        EditServer();
}

void MTDialogObserver::ChooseFolder() {
    if (HostDocuments::GetDocumentCount() > 0) {
        CAlert::ErrorAlert(PMString("0x149700kMTCloseOpenedDocuments"));
        return;
    }
    SDKFolderChooser chooser;
    chooser.SetTitle(PMString("0x149700kMTChooseFolderStringKey"));
    if (!chooser.ShowDialog() || !chooser.IsChosen()) return;
    InterfacePtr<IDialogController> controller(this, IID_IDIALOGCONTROLLER);
    PMString path = chooser.GetPath();
    path.SetTranslatable(kFalse);
    // Only the text widget changes here; the path takes effect once the dialog is closed with OK.
    if (controller) controller->SetTextControlData(kMTProjectFolderWidgetID, path);
}

void MTDialogObserver::AddServer() {
    PMString url;
    // The url is filled only when the dialog returns true, so it is used in that branch alone.
    if (MTGeneralEvents().DoEditConnectionDialog(PMString("0x149700kMTAddStringKey"), PMString(),
                                                 PMString(kWebServerLabelKey), TranslatedHint(), &url))
        MTSettingsButtonEvents().AddServerUrl(InterfacePtr<IPanelControlData>(this, IID_IPANELCONTROLDATA), url);
    else
        MTDialogController::SetStatusUserCancelled(false);
}

void MTDialogObserver::RemoveServer() {
    const int16 answer = CAlert::ModalAlert(PMString("0x149700kDeleteMessageStringKey"), PMString("OK"),
                                            PMString("Cancel"), PMString(), 2, 4);
    // 2 is the second button, Cancel.
    if (answer == 2) return;
    InterfacePtr<IPanelControlData> panel(this, IID_IPANELCONTROLDATA);
    MTSettingsButtonEvents().RemoveServerUrl(panel);
    // Both buttons are turned off after the removal; the list's observer turns them on again at
    // the next selection.
    TGeneric::EnableControl(kMTRemoveConnectionButtonWidgetID, 0, panel);
    TGeneric::EnableControl(kMTEditConnectionButtonWidgetID, 0, panel);
}

void MTDialogObserver::EditServer() {
    InterfacePtr<IPanelControlData> panel(this, IID_IPANELCONTROLDATA);
    MTSettingsButtonEvents events;
    PMString url;
    // The selected entry's address is shown as the starting text, and the edited one replaces it
    // only after OK.
    if (MTGeneralEvents().DoEditConnectionDialog(PMString("0x149700kMTEditStringKey"), events.GetSelectedHost(panel),
                                                 PMString(kWebServerLabelKey), TranslatedHint(), &url))
        events.EditSelectedServerUrl(panel, url);
    else
        MTDialogController::SetStatusUserCancelled(false);
}

HOST_REGISTER_IMPL(MTDialogObserver, kMTDialogObserverImpl)
