/*
 * Keeps the document-links tree and the select-frame buttons in step with the active context.
 * AutoAttach subscribes to the context and then calls ActiveDocChange itself, so the tree is
 * filled without waiting for a message. From then on Update passes document changes to
 * ActiveDocChange and selection changes to HandleSelectionChanged. The remembered fDocument
 * decides whether a rebuild is due.
 */
#include "RVSelectionObserver.h"

#include "IControlView.h"
#include "IDocument.h"
#include "ISelectionSuite.h"
#include "InterfaceFactory.h"
#include "LayoutContext.h"
#include "MTDocumentObservers.h"
#include "ProjectTVHelper.h"
#include "RVButtonEvents.h"
#include "TGeneric.h"
#include "ISession.h"

namespace {
constexpr WidgetID kMTSelectFrameButton = kMTSelectFrameButtonWidgetID;
}  // namespace

// Each protocol is tested on its own, so repeated calls neither attach twice nor detach what is
// not attached. Without a subject fAttached keeps its value.
void RVSelectionObserver::SetContextAttached(bool attach) {
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    InterfacePtr<ISubject> subject(context, UseDefaultIID());
    if (!subject) return;
    const PMIID protocols[] = {IID_IACTIVECONTEXT, IID_ISELECTIONMANAGER};
    for (const PMIID& protocol : protocols) {
        const bool attached = subject->IsAttached(this, protocol, IID_IACTIVESELECTIONOBSERVER) != kFalse;
        if (attach && !attached) subject->AttachObserver(this, protocol, IID_IACTIVESELECTIONOBSERVER);
        if (!attach && attached) subject->DetachObserver(this, protocol, IID_IACTIVESELECTIONOBSERVER);
    }
    fAttached = attach;
}

void RVSelectionObserver::AutoAttach() {
    InterfacePtr<IControlView> view(this, UseDefaultIID());
    if (!view) return;
    const WidgetID tree = view->GetWidgetID();
    // On a widget other than the two trees nothing is attached, and fAttached stays false for
    // AutoDetach.
    if (tree != kMTTreeViewWidgetID && tree != kRVTreeViewWidgetID) return;
    SetContextAttached(true);
    ActiveDocChange();
}

void RVSelectionObserver::AutoDetach() {
    if (fAttached) SetContextAttached(false);
    // Forgetting the document makes the next AutoAttach see the front document as new and rebuild
    // the tree.
    DetachFromDoc();
}

void RVSelectionObserver::Update(const ClassID& theChange, ISubject*, const PMIID& protocol, void*) {
    if (protocol == IID_IACTIVECONTEXT && theChange == kActiveDocumentChangedMessage)
        ActiveDocChange();
    else if (protocol == IID_ISELECTIONMANAGER && theChange == kLayoutSelectionChangedMessage)
        HandleSelectionChanged();
}

void RVSelectionObserver::ActiveDocChange() {
    InterfacePtr<IDocument> front(RVButtonEvents::QueryFrontDocument());
    const UIDRef frontRef = front ? front->GetDocumentRef() : UIDRef::gNull;
    // A message for the document already remembered causes no rebuild.
    if (frontRef != fDocument) {
        DetachFromDoc();
        AttachToNewFrontDoc(front);
        RVButtonEvents::RefreshProjectContext(front);
    } else if (!front) {
        // No document is open and none was remembered, as on a first attach: the tree is still
        // refreshed to its empty state.
        RVButtonEvents::RefreshProjectContext(nil);
    }
}

void RVSelectionObserver::AttachToNewFrontDoc(IDocument* document) {
    // The host tells of document changes through the active context, to
    // which the observer is attached already: the document is remembered.
    if (document) fDocument = document->GetDocumentRef();
}

void RVSelectionObserver::DetachFromDoc() { fDocument = UIDRef::gNull; }

void RVSelectionObserver::HandleSelectionChanged() {
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ISelectionSuite> suite(utils ? utils->QuerySuite<ISelectionSuite>() : nil);
    if (!suite) {
        TGeneric::EnableControl(kMTSelectFrameButton, 0, kMTPanelWidgetID);
        TGeneric::EnableControl(kRVSelectFrameButtonWidgetID, 0, kRVPanelWidgetID);
        return;
    }
    const UIDList selected = suite->GetSelection();
    if (selected.Length() == 1) {
        // Each button depends on its own panel's tree, so one can be enabled without the other.
        if (!ProjectTVHelper::IsEmpty(kRVPanelWidgetID, kRVTreeViewWidgetID))
            TGeneric::EnableControl(kRVSelectFrameButtonWidgetID, 1, kRVPanelWidgetID);
        if (!ProjectTVHelper::IsEmpty(kMTPanelWidgetID, kMTTreeViewWidgetID))
            TGeneric::EnableControl(kMTSelectFrameButton, 1, kMTPanelWidgetID);
    }
    // Runs for a selection of several items too, unlike the button step above.
    for (int32 i = 0; i < selected.Length(); ++i)
        SetObserverAttached(selected.GetRef(i), IID_IMTPAGEITEMOBSERVER, true);
}

HOST_REGISTER_IMPL(RVSelectionObserver, kRVSelectionObserverImpl)
