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

class ListLazyNotificationData : public LazyNotificationData {
public:
    LazyNotificationData* Clone() const override { return new ListLazyNotificationData(*this); }
    void ItemChanged(const UIDRef& ref) { fItems.push_back(ref); }
    const std::vector<UIDRef>& GetItems() const { return fItems; }

private:
    std::vector<UIDRef> fItems;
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
