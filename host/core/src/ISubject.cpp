#include "ISubject.h"
#include "HostRegistration.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <tuple>

namespace {

struct PendingLazy {
    ISubject* subject;
    IObserver* observer;
    PMIID protocol;
    std::shared_ptr<LazyNotificationData> data;
};

std::deque<PendingLazy>& Pending() {
    static std::deque<PendingLazy> p;
    return p;
}

// The queued notifications without data, one per subject, observer and
// protocol: a further change of the same kind joins the one queued.
typedef std::tuple<const ISubject*, const IObserver*, uint32> PendingKey;
std::set<PendingKey>& PendingWithoutData() {
    static std::set<PendingKey> keys;
    return keys;
}

void ForgetPending(const PendingLazy& e) {
    if (!e.data) PendingWithoutData().erase(PendingKey(e.subject, e.observer, e.protocol.Get()));
}

class HostSubject : public CPMUnknown<ISubject> {
public:
    explicit HostSubject(IPMUnknown* boss) : CPMUnknown<ISubject>(boss) {}
    ~HostSubject() override {
        // Notifications still queued for this subject are dropped; a
        // subject goes without a look at the queue when nothing waits.
        auto& p = Pending();
        if (p.empty()) return;
        p.erase(std::remove_if(p.begin(), p.end(),
                               [this](const PendingLazy& e) {
                                   if (e.subject != this) return false;
                                   ForgetPending(e);
                                   return true;
                               }),
                p.end());
    }

    void AttachObserver(IObserver* o, const PMIID& protocol, const PMIID& iid) override {
        AttachObserver(kRegularAttachment, o, protocol, iid);
    }
    void AttachObserver(AttachmentKind kind, IObserver* o, const PMIID& protocol, const PMIID& iid) override {
        if (!o || IsAttachedKind(kind, o, protocol, iid)) return;
        if (!fObservers) fObservers = std::make_unique<std::vector<Entry>>();
        fObservers->push_back(Entry{kind, o, protocol, iid});
    }
    void DetachObserver(IObserver* o, const PMIID& protocol, const PMIID& iid) override {
        DetachObserver(kRegularAttachment, o, protocol, iid);
    }
    void DetachObserver(AttachmentKind kind, IObserver* o, const PMIID& protocol, const PMIID& iid) override {
        if (fObservers)
            fObservers->erase(std::remove_if(fObservers->begin(), fObservers->end(),
                                             [&](const Entry& e) {
                                                 return e.kind == kind && e.observer == o && e.protocol == protocol &&
                                                        e.iid == iid;
                                             }),
                              fObservers->end());
        auto& p = Pending();
        if (kind == kLazyAttachment)
            p.erase(std::remove_if(p.begin(), p.end(),
                                   [&](const PendingLazy& e) {
                                       if (e.subject != this || e.observer != o || e.protocol != protocol) return false;
                                       ForgetPending(e);
                                       return true;
                                   }),
                    p.end());
    }
    bool16 IsAttached(IObserver* o, const PMIID& protocol, const PMIID& iid) override {
        return IsAttachedKind(kRegularAttachment, o, protocol, iid) ||
               IsAttachedKind(kLazyAttachment, o, protocol, iid);
    }

    void ModelChange(const ClassID& theChange, const PMIID& protocol, void* changedBy,
                     const LazyNotificationData* data) override {
        Broadcast(theChange, protocol, changedBy);
        if (!fObservers) return;
        std::shared_ptr<LazyNotificationData> copy(data ? data->Clone() : nil);
        for (const Entry& e : *fObservers) {
            if (e.kind != kLazyAttachment || e.protocol != protocol) continue;
            if (!copy && !PendingWithoutData().insert(PendingKey(this, e.observer, protocol.Get())).second) continue;
            Pending().push_back(PendingLazy{this, e.observer, protocol, copy});
        }
    }

    void Change(const ClassID& theChange, const PMIID& protocol, void* changedBy) override {
        Broadcast(theChange, protocol, changedBy);
    }

private:
    struct Entry {
        AttachmentKind kind;
        IObserver* observer;
        PMIID protocol;
        PMIID iid;
    };
    bool IsAttachedKind(AttachmentKind kind, IObserver* o, const PMIID& protocol, const PMIID& iid) const {
        if (!fObservers) return false;
        for (const Entry& e : *fObservers)
            if (e.kind == kind && e.observer == o && e.protocol == protocol && e.iid == iid) return true;
        return false;
    }
    void Broadcast(const ClassID& theChange, const PMIID& protocol, void* changedBy) {
        // Observers may detach (or attach) while they are told: walk a copy
        // and skip those that left.
        if (!fObservers || fObservers->empty()) return;
        std::vector<Entry> snapshot = *fObservers;
        for (const Entry& e : snapshot) {
            if (e.kind != kRegularAttachment || e.protocol != protocol) continue;
            if (!IsAttachedKind(e.kind, e.observer, e.protocol, e.iid)) continue;
            e.observer->Update(theChange, this, protocol, changedBy);
        }
    }
    // made with the first observer: most objects never have one
    std::unique_ptr<std::vector<Entry>> fObservers;
};

}  // namespace

namespace HostNotifications {
void FlushLazy() {
    while (!Pending().empty()) {
        PendingLazy e = Pending().front();
        Pending().pop_front();
        ForgetPending(e);
        InterfacePtr<ISubject> keep(e.subject, IID_ISUBJECT);
        e.observer->LazyUpdate(e.subject, e.protocol, e.data.get());
    }
}
int32 CountPendingLazy() { return static_cast<int32>(Pending().size()); }
}  // namespace HostNotifications

ErrorCode RegisterHostSubject() { return RegisterHostImpl<HostSubject>(kSubjectImpl); }
