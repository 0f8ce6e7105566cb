// Subjects and observers. A model change is broadcast at once to the
// regular observers of its protocol; lazy observers receive it when the
// host flushes its lazy notifications (HostNotifications::FlushLazy).
#pragma once
#include <vector>
#include "HostIDs.h"
#include "IPMUnknown.h"

class ISubject;

// Data that a lazy notification carries (a list of changed objects).
class LazyNotificationData {
public:
    virtual ~LazyNotificationData() = default;
    virtual LazyNotificationData* Clone() const = 0;
};

// The changed objects, and the classes of what was added, deleted or
// changed (a command names its own class).
class ListLazyNotificationData : public LazyNotificationData {
public:
    LazyNotificationData* Clone() const override { return new ListLazyNotificationData(*this); }
    void ItemChanged(const UIDRef& ref) { fItems.push_back(ref); }
    const std::vector<UIDRef>& GetItems() const { return fItems; }
    void ItemAdded(const ClassID& cls) { fAdded.push_back(cls); }
    void ItemDeleted(const ClassID& cls) { fDeleted.push_back(cls); }
    void ItemChanged(const ClassID& cls) { fChanged.push_back(cls); }
    // The classes, each list in the order given; a null pointer skips a list.
    void BreakoutChanges(std::vector<ClassID>* added, std::vector<ClassID>* deleted,
                         std::vector<ClassID>* changed) const {
        if (added) *added = fAdded;
        if (deleted) *deleted = fDeleted;
        if (changed) *changed = fChanged;
    }

private:
    std::vector<UIDRef> fItems;
    std::vector<ClassID> fAdded, fDeleted, fChanged;
};

class IObserver : public IPMUnknown {
public:
    enum { kDefaultIID = 0x11A };
    virtual void AutoAttach() {}
    virtual void AutoDetach() {}
    virtual void Update(const ClassID& theChange, ISubject* subject, const PMIID& protocol, void* changedBy) = 0;
    virtual void LazyUpdate(ISubject*, const PMIID&, const LazyNotificationData*) {}
};

class CObserver : public CPMUnknown<IObserver> {
public:
    explicit CObserver(IPMUnknown* boss) : CPMUnknown<IObserver>(boss) {}
    void Update(const ClassID&, ISubject*, const PMIID&, void*) override {}
};

class ISubject : public IPMUnknown {
public:
    enum { kDefaultIID = 0x119 };
    enum AttachmentKind { kRegularAttachment = 1, kLazyAttachment = 2 };

    virtual void AttachObserver(IObserver* observer, const PMIID& protocol,
                                const PMIID& observerIID = IID_IOBSERVER) = 0;
    virtual void AttachObserver(AttachmentKind kind, IObserver* observer, const PMIID& protocol,
                                const PMIID& observerIID = IID_IOBSERVER) = 0;
    virtual void DetachObserver(IObserver* observer, const PMIID& protocol,
                                const PMIID& observerIID = IID_IOBSERVER) = 0;
    virtual void DetachObserver(AttachmentKind kind, IObserver* observer, const PMIID& protocol,
                                const PMIID& observerIID = IID_IOBSERVER) = 0;
    virtual bool16 IsAttached(IObserver* observer, const PMIID& protocol, const PMIID& observerIID = IID_IOBSERVER) = 0;
    // Broadcasts to regular observers now; queues a lazy notification
    // (with a copy of data when given) for lazy observers.
    virtual void ModelChange(const ClassID& theChange, const PMIID& protocol, void* changedBy,
                             const LazyNotificationData* data = nil) = 0;
    // Immediate broadcast of a change that is not a model change.
    virtual void Change(const ClassID& theChange, const PMIID& protocol, void* changedBy = nil) = 0;
};

namespace HostNotifications {
// Delivers every queued lazy notification, in the order queued.
void FlushLazy();
int32 CountPendingLazy();
}  // namespace HostNotifications
