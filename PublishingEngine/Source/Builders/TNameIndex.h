// TNameIndex: the names of one kind of document resource (swatches,
// styles of a kind) mapped to their UIDs, for the length of one builder
// pass, so that finding a name does not scan the document's whole list
// for every entry that the pass builds. Names compare exactly, as the
// host's own look-ups do.
#pragma once
#include <string>
#include <unordered_map>
#include "PMString.h"
#include "UIDRef.h"

class TNameIndex {
public:
    bool IsBuilt() const { return fBuilt; }
    // Fills the index from count entries that nameAt(i) and uidAt(i) give.
    template <class NameAt, class UIDAt>
    void Build(int32 count, NameAt nameAt, UIDAt uidAt) {
        fNames.clear();
        fNames.reserve(static_cast<size_t>(count > 0 ? count : 0));
        for (int32 i = 0; i < count; ++i) fNames.emplace(nameAt(i).GrabUTF16Buffer(), uidAt(i));
        fBuilt = true;
    }
    void Clear() {
        fNames.clear();
        fBuilt = false;
    }
    // The first entry of a name stays (as the host finds the first).
    void Add(const PMString& name, UID uid) {
        if (uid != kInvalidUID) fNames.emplace(name.GrabUTF16Buffer(), uid);
    }
    UID Find(const PMString& name) const {
        const auto it = fNames.find(name.GrabUTF16Buffer());
        return it == fNames.end() ? kInvalidUID : it->second;
    }

private:
    bool fBuilt = false;
    std::unordered_map<std::u16string, UID> fNames;
};
