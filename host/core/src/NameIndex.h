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

    void Clear() { fEntries.clear(); }

    template <class NameOf>
    void Add(const PMString& name, UID uid, NameOf nameOf) {
        if (Entry* e = const_cast<Entry*>(EntryOf(name, nameOf)))
            ++e->count;
        else
            fEntries.emplace(Hash(name), Entry{uid, 1});
    }

    // `list` no longer holds the object under the name (it left the list, or
    // its record has the new name already). Only when another object shares
    // the name and the removed one came first is the list walked.
    template <class NameOf>
    void Remove(const PMString& name, UID uid, const std::vector<UID>& list, NameOf nameOf) {
        auto range = fEntries.equal_range(Hash(name));
        auto it = range.first;
        for (; it != range.second; ++it) {
            if (it->second.first == uid) break;
            const PMString* n = nameOf(it->second.first);
            if (n && *n == name) break;
        }
        if (it == range.second) return;
        if (--it->second.count <= 0) {
            fEntries.erase(it);
            return;
        }
        if (it->second.first != uid) return;
        for (UID other : list)
            if (const PMString* n = nameOf(other))
                if (*n == name) {
                    it->second.first = other;
                    return;
                }
        fEntries.erase(it);  // the count was out of step: nothing else has the name
    }

    template <class NameOf>
    void Rebuild(const std::vector<UID>& list, NameOf nameOf) {
        fEntries.clear();
        for (UID uid : list)
            if (const PMString* n = nameOf(uid)) Add(*n, uid, nameOf);
    }

private:
    struct Entry {
        UID first;
        int32 count = 0;
    };
    static size_t Hash(const PMString& name) {
        return std::hash<std::u16string_view>()(std::u16string_view(name.GrabUTF16Buffer()));
    }
    template <class NameOf>
    const Entry* EntryOf(const PMString& name, NameOf nameOf) const {
        auto range = fEntries.equal_range(Hash(name));
        for (auto it = range.first; it != range.second; ++it) {
            const PMString* n = nameOf(it->second.first);
            if (n && *n == name) return &it->second;
        }
        return nil;
    }
    std::unordered_multimap<size_t, Entry> fEntries;  // name hash -> entry
};
