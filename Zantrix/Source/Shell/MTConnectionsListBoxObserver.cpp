/*
 * Keeps the edit and remove buttons in step with the selection of the server list. It attaches to
 * the subject on its own widget, and on each selection change climbs to the dialog's controller to
 * reach the panel that holds the buttons.
 */
#include "MTConnectionsListBoxObserver.h"

#include "ControlData.h"
#include "Dialogs.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "ITreeViewController.h"
#include "InterfaceFactory.h"
#include "TGeneric.h"
#include "ZantrixID.h"

void MTConnectionsListBoxObserver::AutoAttach() {
    InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
    // The test prevents a second attachment, which would run Update twice for one change.
    if (subject && !subject->IsAttached(this, IID_ITREEVIEWCONTROLLER))
        subject->AttachObserver(this, IID_ITREEVIEWCONTROLLER);
}

void MTConnectionsListBoxObserver::AutoDetach() {
    InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
    if (subject && subject->IsAttached(this, IID_ITREEVIEWCONTROLLER))
        subject->DetachObserver(this, IID_ITREEVIEWCONTROLLER);
}

void MTConnectionsListBoxObserver::Update(const ClassID& theChange, ISubject*, const PMIID& protocol, void*) {
    if (theChange != kTreeSelectionChangedMessage || protocol != IID_ITREEVIEWCONTROLLER) return;
    InterfacePtr<IWidgetParent> parent(this, IID_IWIDGETPARENT);
    if (!parent) return;
    // QueryParentFor hands over a counted reference, which the smart pointer releases.
    InterfacePtr<IDialogController> controller(
        static_cast<IDialogController*>(parent->QueryParentFor(IID_IDIALOGCONTROLLER)));
    if (!controller) return;
    InterfacePtr<IPanelControlData> panel(controller->QueryIfNilElseAddRef());
    InterfacePtr<ITreeViewController> selection(this, IID_ITREEVIEWCONTROLLER);
    if (!panel || !selection) return;
    // Several selected entries count as one here: 0 for none, 1 for one or more.
    const int16 enable = selection->GetSelectedItems().empty() ? 0 : 1;
    TGeneric::EnableControl(kMTEditConnectionButtonWidgetID, enable, panel);
    TGeneric::EnableControl(kMTRemoveConnectionButtonWidgetID, enable, panel);
}

HOST_REGISTER_IMPL(MTConnectionsListBoxObserver, kMTConnectionsListBoxObserverImpl)
