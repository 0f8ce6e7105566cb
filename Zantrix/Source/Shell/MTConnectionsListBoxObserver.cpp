#include "MTConnectionsListBoxObserver.h"

#include "ControlData.h"
#include "Dialogs.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "InterfaceFactory.h"
#include "TGeneric.h"
#include "ZantrixID.h"

void MTConnectionsListBoxObserver::AutoAttach() {
    InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
    if (subject && !subject->IsAttached(this, IID_IDROPDOWNLISTCONTROLLER))
        subject->AttachObserver(this, IID_IDROPDOWNLISTCONTROLLER);
}

void MTConnectionsListBoxObserver::AutoDetach() {
    InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
    if (subject && subject->IsAttached(this, IID_IDROPDOWNLISTCONTROLLER))
        subject->DetachObserver(this, IID_IDROPDOWNLISTCONTROLLER);
}

void MTConnectionsListBoxObserver::Update(const ClassID& theChange, ISubject*, const PMIID& protocol, void*) {
    if (theChange != kPopupChangeStateMessage || protocol != IID_IDROPDOWNLISTCONTROLLER) return;
    InterfacePtr<IWidgetParent> parent(this, IID_IWIDGETPARENT);
    if (!parent) return;
    InterfacePtr<IDialogController> controller(
        static_cast<IDialogController*>(parent->QueryParentFor(IID_IDIALOGCONTROLLER)));
    if (!controller) return;
    InterfacePtr<IPanelControlData> panel(controller->QueryIfNilElseAddRef());
    InterfacePtr<IDropDownListController> selection(this, IID_IDROPDOWNLISTCONTROLLER);
    if (!panel || !selection) return;
    const int16 enable = selection->IsSelected() ? 1 : 0;
    TGeneric::EnableControl(kMTEditConnectionButtonWidgetID, enable, panel);
    TGeneric::EnableControl(kMTRemoveConnectionButtonWidgetID, enable, panel);
}

HOST_REGISTER_IMPL(MTConnectionsListBoxObserver, kMTConnectionsListBoxObserverImpl)
