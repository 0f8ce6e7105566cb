#include "ISubject.h"
#include "HostRegistration.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>

namespace {

struct PendingLazy {
    ISubject* subject;
    IObserver* observer;
    PMIID protocol;
    std::shared_ptr<LazyNotificationData> data;
};

// The queued notifications without data, one per subject, observer and
// protocol: a further change of the same kind joins the one queued.
typedef std::tuple<const ISubject*, const IObserver*, uint32> PendingKey;
std::set<PendingKey>& PendingWithoutData() {
    static std::set<PendingKey> keys;
    return keys;
}

void ForgetKey(const PendingLazy& e) {
    if (!e.data) PendingWithoutData().erase(PendingKey(e.subject, e.observer, e.protocol.Get()));
}

// The lazy notifications queued, in the order they were queued. Each has a
// number, its place since the queue was last made afresh, and each subject
// keeps the numbers of its own: a subject that goes, or loses a lazy
// observer, drops its own without reading the rest, so that closing a
// document of many items with changes queued costs the same per item
// however many are queued. A dropped one keeps its place, empty, until the
// flush passes it, or until the empty places outnumber the others and the
// queue is made afresh.
class LazyQueue {
public:
    void Push(PendingLazy e) {
        fBySubject[e.subject].push_back(fFirst + fEntries.size());
        fEntries.push_back(std::move(e));
        ++fLive;
    }
    // Drops those of the subject's notifications that match accepts.
    template <class Match>
    void Drop(const ISubject* subject, Match match) {
        auto found = fBySubject.find(subject);
        if (found == fBySubject.end()) return;
        std::vector<uint64>& numbers = found->second;
        size_t kept = 0;
        for (uint64 number : numbers) {
            PendingLazy& e = fEntries[static_cast<size_t>(number - fFirst)];
            if (!match(e)) {
                numbers[kept++] = number;
                continue;
            }
            ForgetKey(e);
            e = PendingLazy{nil, nil, PMIID(), nil};
            --fLive;
        }
        numbers.resize(kept);
        if (numbers.empty()) fBySubject.erase(found);
        if (fEntries.size() > kCompactFrom && 2 * fLive < fEntries.size()) MakeAfresh();
    }
    // The first notification still queued, taken off the queue; false when
    // none is left.
    bool PopFront(PendingLazy* out) {
        while (!fEntries.empty()) {
            PendingLazy e = std::move(fEntries.front());
            fEntries.pop_front();
            ++fFirst;
            if (!e.subject) continue;  // dropped
            auto found = fBySubject.find(e.subject);
            // a subject's numbers rise: its first is the queue's first
            found->second.erase(found->second.begin());
            if (found->second.empty()) fBySubject.erase(found);
            --fLive;
            ForgetKey(e);
            *out = std::move(e);
            return true;
        }
        return false;
    }
    size_t Count() const { return fLive; }

private:
    static constexpr size_t kCompactFrom = 1024;
    void MakeAfresh() {
        std::deque<PendingLazy> live;
        fBySubject.clear();
        for (PendingLazy& e : fEntries) {
            if (!e.subject) continue;
            fBySubject[e.subject].push_back(live.size());
            live.push_back(std::move(e));
        }
        fEntries.swap(live);
        fFirst = 0;
    }
    std::deque<PendingLazy> fEntries;
    uint64 fFirst = 0;  // the number of the first entry
    std::unordered_map<const ISubject*, std::vector<uint64>> fBySubject;
    size_t fLive = 0;
};

LazyQueue& Pending() {
    static LazyQueue queue;
    return queue;
}

// A subject's observers: none in most objects (the room of a pointer and
// no block), otherwise one block, their count and room first.
template <class Entry>
class ObserverList {
    static_assert(std::is_trivially_copyable_v<Entry>, "the entries are moved as bytes");

public:
    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;
    ~ObserverList() { std::free(fBlock); }

    bool empty() const { return size() == 0; }
    size_t size() const { return fBlock ? fBlock->count : 0; }
    const Entry* begin() const { return fBlock ? EntriesOf(fBlock) : nullptr; }
    const Entry* end() const { return begin() + size(); }
    void push_back(const Entry& e) {
        const size_t count = size();
        if (!fBlock || count == fBlock->room) {
            // exactly the room while a few, then twice as much
            const size_t room = count < kExactRoomUpTo ? count + 1 : 2 * count;
            Block* grown = static_cast<Block*>(std::realloc(fBlock, kEntriesAt + room * sizeof(Entry)));
            if (!grown) std::abort();
            grown->count = static_cast<uint32>(count);
            grown->room = static_cast<uint32>(room);
            fBlock = grown;
        }
        EntriesOf(fBlock)[fBlock->count++] = e;
    }
    // Takes out the entries `drop` picks, keeping the others in order; the
    // block goes with the last one.
    template <class Pred>
    void EraseIf(Pred drop) {
        if (!fBlock) return;
        Entry* const first = EntriesOf(fBlock);
        Entry* const kept = std::remove_if(first, first + fBlock->count, drop);
        fBlock->count = static_cast<uint32>(kept - first);
        if (fBlock->count == 0) {
            std::free(fBlock);
            fBlock = nullptr;
        }
    }

private:
    static constexpr size_t kExactRoomUpTo = 4;
    struct Block {
        uint32 count, room;  // the entries follow
    };
    static constexpr size_t kEntriesAt = (sizeof(Block) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
    static Entry* EntriesOf(Block* b) { return reinterpret_cast<Entry*>(reinterpret_cast<char*>(b) + kEntriesAt); }
    Block* fBlock = nullptr;
};

class HostSubject : public CPMUnknown<ISubject> {
public:
    explicit HostSubject(IPMUnknown* boss) : CPMUnknown<ISubject>(boss) {}
    ~HostSubject() override {
        // Notifications still queued for this subject are dropped.
        Pending().Drop(this, [](const PendingLazy&) { return true; });
    }

    void AttachObserver(IObserver* o, const PMIID& protocol, const PMIID& iid) override {
        AttachObserver(kRegularAttachment, o, protocol, iid);
    }
    void AttachObserver(AttachmentKind kind, IObserver* o, const PMIID& protocol, const PMIID& iid) override {
        if (!o || IsAttachedKind(kind, o, protocol, iid)) return;
        fObservers.push_back(Entry{kind, o, protocol, iid});
    }
    void DetachObserver(IObserver* o, const PMIID& protocol, const PMIID& iid) override {
        DetachObserver(kRegularAttachment, o, protocol, iid);
    }
    void DetachObserver(AttachmentKind kind, IObserver* o, const PMIID& protocol, const PMIID& iid) override {
        fObservers.EraseIf([&](const Entry& e) {
            return e.kind == kind && e.observer == o && e.protocol == protocol && e.iid == iid;
        });
        if (kind == kLazyAttachment)
            Pending().Drop(this, [&](const PendingLazy& e) { return e.observer == o && e.protocol == protocol; });
    }
    bool16 IsAttached(IObserver* o, const PMIID& protocol, const PMIID& iid) override {
        return IsAttachedKind(kRegularAttachment, o, protocol, iid) ||
               IsAttachedKind(kLazyAttachment, o, protocol, iid);
    }

    void ModelChange(const ClassID& theChange, const PMIID& protocol, void* changedBy,
                     const LazyNotificationData* data) override {
        Broadcast(theChange, protocol, changedBy);
        if (fObservers.empty()) return;
        std::shared_ptr<LazyNotificationData> copy(data ? data->Clone() : nil);
        for (const Entry& e : fObservers) {
            if (e.kind != kLazyAttachment || e.protocol != protocol) continue;
            if (!copy && !PendingWithoutData().insert(PendingKey(this, e.observer, protocol.Get())).second) continue;
            Pending().Push(PendingLazy{this, e.observer, protocol, copy});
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
        for (const Entry& e : fObservers)
            if (e.kind == kind && e.observer == o && e.protocol == protocol && e.iid == iid) return true;
        return false;
    }
    void Broadcast(const ClassID& theChange, const PMIID& protocol, void* changedBy) {
        // Observers may detach (or attach) while they are told: walk a copy
        // and skip those that left.
        if (fObservers.empty()) return;
        const std::vector<Entry> snapshot(fObservers.begin(), fObservers.end());
        for (const Entry& e : snapshot) {
            if (e.kind != kRegularAttachment || e.protocol != protocol) continue;
            if (!IsAttachedKind(e.kind, e.observer, e.protocol, e.iid)) continue;
            e.observer->Update(theChange, this, protocol, changedBy);
        }
    }
    // most objects never have one
    ObserverList<Entry> fObservers;
};

}  // namespace

namespace HostNotifications {
void FlushLazy() {
    PendingLazy e{nil, nil, PMIID(), nil};
    while (Pending().PopFront(&e)) {
        InterfacePtr<ISubject> keep(e.subject, IID_ISUBJECT);
        e.observer->LazyUpdate(e.subject, e.protocol, e.data.get());
    }
}
int32 CountPendingLazy() { return static_cast<int32>(Pending().Count()); }
}  // namespace HostNotifications

ErrorCode RegisterHostSubject() { return RegisterHostImpl<HostSubject>(kSubjectImpl); }
