// A name look-up kept beside an ordered list of named objects (swatches,
// layers, styles of a kind): for each name the first object of that name in
// list order, and how many listed objects have it. Names compare exactly
// (case-sensitive, code unit for code unit). Internal to the host library.
//
// The owner keeps it in step with the list: Add for an object that joins
// the list after every listed object of the same name (a new name always
// qualifies), Remove once an object has left the list (or before a
// rename, with its old name), Rebuild after the list was replaced whole.
// An index of a few names may be shared with another index of the same
// entries (ShareWith): each holder copies the entries before it changes.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PMString.h"
#include "UIDRef.h"

// The index keeps no copy of a name: it keeps the name's hash, and each
// call is given the owner's `nameOf(uid)`, which gives a listed object's
// name (nil: the object has none, or is not to be found by name), to tell
// names of one hash apart.
class NameIndex {
public:
    NameIndex() = default;
    NameIndex(NameIndex&& o) noexcept : fFew(o.fFew) { o.fFew = nil; }
    NameIndex& operator=(NameIndex&& o) noexcept {
        if (this != &o) {
            Clear();
            fFew = o.fFew;
            o.fFew = nil;
        }
        return *this;
    }
    NameIndex(const NameIndex&) = delete;
    NameIndex& operator=(const NameIndex&) = delete;
    ~NameIndex() { Release(fFew); }

    // The first listed object of the name; kInvalidUID when none.
    template <class NameOf>
    UID Find(const PMString& name, NameOf nameOf) const {
        const Entry* e = EntryOf(name, nameOf);
        return e ? e->first : kInvalidUID;
    }

    void Clear() {
        Release(fFew);
        fFew = nil;
    }

    // Whether the other index holds the same entries in the same order.
    bool HoldsTheSameAs(const NameIndex& o) const {
        if (Many() || o.Many()) return false;
        const size_t size = CountOf(fFew);
        return size == CountOf(o.fFew) &&
               (size == 0 || fFew == o.fFew || std::memcmp(fFew->Items(), o.fFew->Items(), size * sizeof(Few)) == 0);
    }
    // Shares entries with `kept` (an index kept to share from): this one
    // takes kept's when they are the same, else kept takes this one's. An
    // index of the same names as another's costs no room of its own until
    // one of them changes.
    void ShareWithKept(NameIndex& kept) {
        if (!fFew || Many() || fFew == kept.fFew) return;
        NameIndex& from = HoldsTheSameAs(kept) ? kept : *this;
        NameIndex& to = &from == this ? kept : *this;
        from.fFew->holders.fetch_add(1, std::memory_order_relaxed);
        to.Clear();
        to.fFew = from.fFew;
    }

    template <class NameOf>
    void Add(const PMString& name, UID uid, NameOf nameOf) {
        Own();
        if (Entry* e = const_cast<Entry*>(EntryOf(name, nameOf)))
            ++e->count;
        else
            Insert(Hash(name), Entry{uid, 1});
    }

    // `list` no longer holds the object under the name (it left the list, or
    // its record has the new name already). Only when another object shares
    // the name and the removed one came first is the list walked.
    template <class List, class NameOf>
    void Remove(const PMString& name, UID uid, const List& list, NameOf nameOf) {
        Own();
        const uint32 hash = Hash(name);
        Entry* e = FindWith(hash, [&](const Entry& x) {
            if (x.first == uid) return true;
            const PMString* n = nameOf(x.first);
            return n && *n == name;
        });
        if (!e) return;
        if (--e->count <= 0) {
            Erase(hash, e);
            return;
        }
        if (e->first != uid) return;
        for (UID other : list)
            if (const PMString* n = nameOf(other))
                if (*n == name) {
                    e->first = other;
                    return;
                }
        Erase(hash, e);  // the count was out of step: nothing else has the name
    }

    template <class List, class NameOf>
    void Rebuild(const List& list, NameOf nameOf) {
        Clear();
        // room for the named ones at once, when they are few
        size_t named = 0;
        for (UID uid : list) named += nameOf(uid) ? 1 : 0;
        if (named > 0 && named <= kFew) fFew = Make(named);
        for (UID uid : list)
            if (const PMString* n = nameOf(uid)) Add(*n, uid, nameOf);
    }

private:
    struct Entry {
        UID first;
        int32 count = 0;
    };
    // The name's hash, folded to 32 bits: an entry of a few names is then
    // 12 bytes. Names of one hash are told apart by `nameOf`.
    static uint32 Hash(const PMString& name) {
        const size_t h = std::hash<std::u16string_view>()(std::u16string_view(name.GrabUTF16Buffer()));
        return static_cast<uint32>(h ^ (static_cast<uint64>(h) >> 32));
    }
    struct Few {
        uint32 hash;
        Entry entry;
    };
    template <class NameOf>
    const Entry* EntryOf(const PMString& name, NameOf nameOf) const {
        return FindWith(Hash(name), [&](const Entry& e) {
            const PMString* n = nameOf(e.first);
            return n && *n == name;
        });
    }
    // The first entry of the hash that `pick` takes; nil for none.
    template <class Pick>
    Entry* FindWith(uint32 hash, Pick pick) const {
        Entries* const many = Many();
        if (!many) {
            for (size_t i = 0, n = CountOf(fFew); i < n; ++i) {
                Few& k = fFew->Items()[i];
                if (k.hash == hash && pick(k.entry)) return &k.entry;
            }
            return nil;
        }
        auto range = many->equal_range(hash);
        for (auto it = range.first; it != range.second; ++it)
            if (pick(it->second)) return const_cast<Entry*>(&it->second);
        return nil;
    }
    void Insert(uint32 hash, const Entry& e) {
        const size_t size = CountOf(fFew);
        Entries* many = Many();
        if (!many && size < kFew) {
            if (!fFew || size == fFew->room) {
                FewBlock* grown = Make(std::max<size_t>(2 * size, 1));
                if (fFew) std::memcpy(grown->Items(), fFew->Items(), size * sizeof(Few));
                grown->size = static_cast<uint16>(size);
                Release(fFew);
                fFew = grown;
            }
            fFew->Items()[fFew->size++] = Few{hash, e};
            return;
        }
        if (!many) {
            auto made = std::make_unique<ManyBlock>();
            for (size_t i = 0; i < size; ++i) made->entries.emplace(fFew->Items()[i].hash, fFew->Items()[i].entry);
            Release(fFew);
            many = &made->entries;
            fFew = made.release();
        }
        many->emplace(hash, e);
    }
    void Erase(uint32 hash, const Entry* e) {
        Entries* const many = Many();
        if (!many) {
            Few* const first = fFew ? fFew->Items() : nil;
            for (size_t i = 0, n = CountOf(fFew); i < n; ++i)
                if (&first[i].entry == e) {
                    std::memmove(first + i, first + i + 1, (n - i - 1) * sizeof(Few));
                    --fFew->size;
                    return;
                }
            return;
        }
        auto range = many->equal_range(hash);
        for (auto it = range.first; it != range.second; ++it)
            if (&it->second == e) {
                many->erase(it);
                return;
            }
    }
    // A few names are looked through in turn (name hash and entry, in the
    // order added); more are hashed, in a block of their own (ManyBlock,
    // made only then, so that an index of a few names costs its few
    // entries); either block is the index's one pointer.
    static constexpr size_t kFew = 16;
    typedef std::unordered_multimap<uint32, Entry> Entries;  // name hash -> entry
    // The few entries in one block, after a word of its holders and counts.
    struct FewBlock {
        std::atomic<uint32> holders;
        uint16 size, room;
        Few* Items() { return reinterpret_cast<Few*>(this + 1); }
    };
    static_assert(sizeof(FewBlock) % alignof(Few) == 0, "the entries follow aligned");
    static FewBlock* Make(size_t room) {
        void* p = std::malloc(sizeof(FewBlock) + room * sizeof(Few));
        if (!p) std::abort();
        FewBlock* b = new (p) FewBlock;
        b->holders.store(1, std::memory_order_relaxed);
        b->size = 0;
        b->room = static_cast<uint16>(room);
        return b;
    }
    // Many entries: hashed, in a block its room marks, never shared, holding
    // no few entries (size 0).
    static constexpr uint16 kMany = 0xFFFF;
    static_assert(kFew + 1 < kMany, "a few entries' room is never the mark");
    struct ManyBlock : FewBlock {
        ManyBlock() {
            holders.store(1, std::memory_order_relaxed);
            size = 0;
            room = kMany;
        }
        Entries entries;
    };
    static void Release(FewBlock* b) {
        if (b && b->room == kMany) {
            delete static_cast<ManyBlock*>(b);
            return;
        }
        if (b && b->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            b->~FewBlock();
            std::free(b);
        }
    }
    // the hashed entries; nil while they are few
    Entries* Many() const { return fFew && fFew->room == kMany ? &static_cast<ManyBlock*>(fFew)->entries : nil; }
    static size_t CountOf(const FewBlock* b) { return b ? b->size : 0; }
    // The entries the index's own before they change: a shared block is copied.
    void Own() {
        if (!fFew || fFew->holders.load(std::memory_order_acquire) == 1) return;
        // room for one more at least: a change mostly adds one
        FewBlock* own = Make(std::max<size_t>(fFew->room, fFew->size + 1u));
        std::memcpy(own->Items(), fFew->Items(), fFew->size * sizeof(Few));
        own->size = fFew->size;
        Release(fFew);
        fFew = own;
    }
    FewBlock* fFew = nil;  // nil while it holds no entries; a ManyBlock once many
};
