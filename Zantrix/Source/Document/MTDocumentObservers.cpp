/*
 * Reacts to new page items and to label changes, and rebuilds the document-links panel from both.
 * The document's observer works in two steps: Update handles new items at once, and LazyUpdate
 * refreshes the panel afterwards. Update also attaches the page-item observers, which are lazy
 * only and lead to the same refresh. The panel is touched only while a front document exists.
 */
#include "MTDocumentObservers.h"

#include "DocumentIDs.h"
#include "InterfaceFactory.h"
#include "LayoutContext.h"
#include "MTObject.h"
#include "MTPanelRegistry.h"
#include "ZantrixID.h"

namespace {

// Subject and observer are two interfaces of the same object, self, and nothing happens if either
// is absent. With regularToo false the regular kind is skipped, so attaching and detaching have to
// pass the same value or an attachment is left behind.
void SetAttached(IPMUnknown* self, const PMIID& protocol, const PMIID& observerIID, bool regularToo, bool attach) {
    InterfacePtr<ISubject> subject(self, IID_ISUBJECT);
    InterfacePtr<IObserver> observer(self, observerIID);
    if (!subject || !observer) return;
    const ISubject::AttachmentKind kinds[] = {ISubject::kRegularAttachment, ISubject::kLazyAttachment};
    for (ISubject::AttachmentKind kind : kinds) {
        if (kind == ISubject::kRegularAttachment && !regularToo) continue;
        if (attach)
            subject->AttachObserver(kind, observer, protocol, observerIID);  // refuses a second attachment
        else
            subject->DetachObserver(kind, observer, protocol, observerIID);
    }
}

UIDRef FrontDocument() {
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    return context ? context->GetContextDocument() : UIDRef::gNull;
}

void RefreshDocumentLinks() {
    // The document-links panel shows the front document: rebuilt from its root.
    if (FrontDocument().GetDataBase()) MTPanelRegistry::RefreshProjectContext(kRVPanelWidgetID, PMString());
}

}  // namespace

// Goes through the observer's own AutoAttach and AutoDetach, so the protocol and kind of
// attachment are decided in one place.
void AttachPageItemObserver(const UIDRef& item, bool attach) {
    if (!item.GetDataBase()) return;
    InterfacePtr<IObserver> observer(item, IID_IMTPAGEITEMOBSERVER);
    if (!observer) return;
    if (attach)
        observer->AutoAttach();
    else
        observer->AutoDetach();
}

// ---------------------------------------------------------------- the document's observer

void MTDocumentObserver::AutoAttach() {
    // Regular for the new items at once, lazy for the panel afterwards.
    SetAttached(this, IID_IHIERARCHY_DOCUMENT, IID_IMTDOCUMENTOBSERVER, true, true);
}

// Detaches both kinds, mirroring AutoAttach.
void MTDocumentObserver::AutoDetach() {
    SetAttached(this, IID_IHIERARCHY_DOCUMENT, IID_IMTDOCUMENTOBSERVER, true, false);
}

void MTDocumentObserver::Update(const ClassID& theChange, ISubject*, const PMIID& protocol, void* changedBy) {
    if (protocol != IID_IHIERARCHY_DOCUMENT || theChange != kNewPageItemMessage || !changedBy) return;
    // The cast is unchecked: it relies on the test above, which lets through only the new-item
    // message with a non-null sender.
    ICommand* command = static_cast<ICommand*>(changedBy);
    const UIDList* items = command->GetItemList();
    if (!items) return;
    for (int32 i = 0; i < items->Length(); ++i) AttachPageItemObserver(items->GetRef(i), true);
    ClassID cls = ::GetClass(command);
    // Items made by other commands keep their labels; only a copy would otherwise carry the same
    // ID as its source.
    if ((cls == kDuplicateCmdBoss || cls == kPasteCmdBoss) && !items->IsEmpty()) HandlePageItemUpdate(command);
}

void MTDocumentObserver::HandlePageItemUpdate(ICommand* command) {
    const UIDList* items = command ? command->GetItemList() : nil;
    if (!items) return;
    MTObject labels;
    for (int32 i = items->Length() - 1; i >= 0; --i)
        labels.SetScriptTagValue(items->GetRef(i), PMString("QuorvaneID"), PMString());
}

void MTDocumentObserver::LazyUpdate(ISubject*, const PMIID& protocol, const LazyNotificationData*) {
    if (protocol != IID_IHIERARCHY_DOCUMENT) return;
    UIDRef front = FrontDocument();
    // A change in a background document is ignored, because the panel shows the front one.
    if (front.GetDataBase() && front == ::GetUIDRef(this)) RefreshDocumentLinks();
}

// ---------------------------------------------------------------- a page item's observer

void MTDrawablePageItemObserver::AutoAttach() {
    SetAttached(this, IID_ISCRIPTLABEL, IID_IMTPAGEITEMOBSERVER, false, true);
}

void MTDrawablePageItemObserver::AutoDetach() {
    SetAttached(this, IID_ISCRIPTLABEL, IID_IMTPAGEITEMOBSERVER, false, false);
}

// The cast gives nil for null data and for data of another type, and both end the call. Only the
// first added and the first deleted entry are compared with the label command, so label changes
// made by other commands do not rebuild the panel.
void MTDrawablePageItemObserver::LazyUpdate(ISubject* subject, const PMIID& protocol,
                                            const LazyNotificationData* data) {
    const auto* list = dynamic_cast<const ListLazyNotificationData*>(data);
    if (protocol != IID_ISCRIPTLABEL || !list) return;
    std::vector<ClassID> added, deleted;
    list->BreakoutChanges(&added, &deleted, nil);
    bool byLabelCommand = (!added.empty() && added.front() == kMTSetScriptTagCmdBoss) ||
                          (!deleted.empty() && deleted.front() == kMTSetScriptTagCmdBoss);
    if (byLabelCommand && subject && ::GetUIDRef(subject).GetDataBase()) RefreshDocumentLinks();
}

HOST_REGISTER_IMPL(MTDocumentObserver, kMTDocumentObserverImpl)
HOST_REGISTER_IMPL(MTDrawablePageItemObserver, kMTDrawablePageItemObserverImpl)
