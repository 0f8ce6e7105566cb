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
#include <string>
#include <unordered_map>
#include <vector>

#include "PMString.h"
#include "UIDRef.h"

class NameIndex {
public:
    // The first listed object of the name; kInvalidUID when none.
    UID Find(const PMString& name) const {
        auto it = fEntries.find(name.GrabUTF16Buffer());
        return it == fEntries.end() ? kInvalidUID : it->second.first;
    }

    void Clear() { fEntries.clear(); }

    void Add(const PMString& name, UID uid) {
        auto inserted = fEntries.emplace(name.GrabUTF16Buffer(), Entry{uid, 0});
        ++inserted.first->second.count;
    }

    // `list` no longer holds the object under the name (it left the list, or
    // its record has the new name already); nameOf(uid) gives a listed object's
    // name (nil: the object has none, or is not to be found by name). Only
    // when another object shares the name and the removed one came first is
    // the list walked.
    template <class NameOf>
    void Remove(const PMString& name, UID uid, const std::vector<UID>& list, NameOf nameOf) {
        auto it = fEntries.find(name.GrabUTF16Buffer());
        if (it == fEntries.end()) return;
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
            if (const PMString* n = nameOf(uid)) Add(*n, uid);
    }

private:
    struct Entry {
        UID first;
        int32 count = 0;
    };
    std::unordered_map<std::u16string, Entry> fEntries;
};
