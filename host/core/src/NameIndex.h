// A name look-up kept beside an ordered list of named objects (swatches,
// layers, styles of a kind): for each name the first object of that name in
// list order, and how many listed objects have it. Names compare exactly
// (case-sensitive, code unit for code unit). Internal to the host library.
//
// The owner keeps it in step with the list: Add for an object that joins
// the list after every listed object of the same name (a new name always
// qualifies), Remove once an object has left the list (or before a
// rename, with its old name), Rebuild after the list was replaced whole.
#pragma once
#include <functional>
#include <memory>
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
    // The first listed object of the name; kInvalidUID when none.
    template <class NameOf>
    UID Find(const PMString& name, NameOf nameOf) const {
        const Entry* e = EntryOf(name, nameOf);
        return e ? e->first : kInvalidUID;
    }

    void Clear() {
        fFew.clear();
        fEntries.reset();
    }

    template <class NameOf>
    void Add(const PMString& name, UID uid, NameOf nameOf) {
        if (Entry* e = const_cast<Entry*>(EntryOf(name, nameOf)))
            ++e->count;
        else
            Insert(Hash(name), Entry{uid, 1});
    }

    // `list` no longer holds the object under the name (it left the list, or
    // its record has the new name already). Only when another object shares
    // the name and the removed one came first is the list walked.
    template <class NameOf>
    void Remove(const PMString& name, UID uid, const std::vector<UID>& list, NameOf nameOf) {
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

    template <class NameOf>
    void Rebuild(const std::vector<UID>& list, NameOf nameOf) {
        Clear();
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
        if (!fEntries) {
            for (const Few& k : fFew)
                if (k.hash == hash && pick(k.entry)) return const_cast<Entry*>(&k.entry);
            return nil;
        }
        auto range = fEntries->equal_range(hash);
        for (auto it = range.first; it != range.second; ++it)
            if (pick(it->second)) return const_cast<Entry*>(&it->second);
        return nil;
    }
    void Insert(uint32 hash, const Entry& e) {
        if (!fEntries && fFew.size() < kFew) {
            fFew.push_back(Few{hash, e});
            return;
        }
        if (!fEntries) {
            fEntries.reset(new Entries());
            for (const Few& k : fFew) fEntries->emplace(k.hash, k.entry);
            std::vector<Few>().swap(fFew);
        }
        fEntries->emplace(hash, e);
    }
    void Erase(uint32 hash, const Entry* e) {
        if (!fEntries) {
            for (auto it = fFew.begin(); it != fFew.end(); ++it)
                if (&it->entry == e) {
                    fFew.erase(it);
                    return;
                }
            return;
        }
        auto range = fEntries->equal_range(hash);
        for (auto it = range.first; it != range.second; ++it)
            if (&it->second == e) {
                fEntries->erase(it);
                return;
            }
    }
    // A few names are looked through in turn (name hash and entry, in the
    // order added); more are hashed, in fEntries alone (made only then, so
    // that an index of a few names costs its few entries).
    static constexpr size_t kFew = 16;
    typedef std::unordered_multimap<uint32, Entry> Entries;  // name hash -> entry
    std::vector<Few> fFew;
    std::unique_ptr<Entries> fEntries;
};
