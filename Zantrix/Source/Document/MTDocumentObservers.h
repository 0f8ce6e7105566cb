// The observers that keep the links between page items and server items in
// step with the document:
// - MTDocumentObserver (on every document, IID_IMTDOCUMENTOBSERVER): hears
//   of page items added to its document; each new item gets its page-item
//   observer, and pasted or duplicated items lose their "QuorvaneID" (a
//   copy is no longer the server's item). Once the notifications are
//   flushed, it rebuilds the document-links panel when its document is
//   the front document.
// - MTDrawablePageItemObserver (on every page item,
//   IID_IMTPAGEITEMOBSERVER): after a label command changed its item, it
//   rebuilds the document-links panel for the front document.
// Both attach once: a second AutoAttach changes nothing.
#pragma once
#include "ICommand.h"
#include "ISubject.h"

class MTDocumentObserver : public CObserver {
public:
    explicit MTDocumentObserver(IPMUnknown* boss) : CObserver(boss) {}
    void Update(const ClassID& theChange, ISubject* subject, const PMIID& protocol, void* changedBy) override;
    void AutoAttach() override;
    void AutoDetach() override;
    void LazyUpdate(ISubject* subject, const PMIID& protocol, const LazyNotificationData* data) override;

    // Empties "QuorvaneID" on the command's items, last to first.
    void HandlePageItemUpdate(ICommand* command);
};

class MTDrawablePageItemObserver : public CObserver {
public:
    explicit MTDrawablePageItemObserver(IPMUnknown* boss) : CObserver(boss) {}
    void Update(const ClassID&, ISubject*, const PMIID&, void*) override {}
    void AutoAttach() override;
    void AutoDetach() override;
    void LazyUpdate(ISubject* subject, const PMIID& protocol, const LazyNotificationData* data) override;
};

// The page-item observer of the item attached (attach) or detached; nothing
// for an item without one.
void AttachPageItemObserver(const UIDRef& item, bool attach);
