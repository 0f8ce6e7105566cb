// How often the object model changed: an implementation registered, a
// class declared, added to or made when asked, a plug-in unregistered, the
// model reset.
// What is kept from the model for a class (a service provider's signals, a
// unit made once) stays valid while the count is the same.
#pragma once
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "HostTypes.h"

uint64 CountObjectModelChanges();

// Values worked out from the object model (for a class, an interface),
// kept by their key while the model stays as it was: the first look-up
// after a change finds none kept.
template <class Value>
class KeptWhileModelUnchanged {
public:
    // The value kept for the key; nil when there is none for the model as it is.
    const Value* Find(uint32 key) {
        Refresh();
        auto it = fKept.find(key);
        return it != fKept.end() ? &it->second : nil;
    }
    // Keeps the value, worked out from the model as it is now.
    const Value& Keep(uint32 key, Value value) {
        Refresh();
        return fKept.insert_or_assign(key, std::move(value)).first->second;
    }

private:
    void Refresh() {
        if (fKeptAt == CountObjectModelChanges()) return;
        fKept.clear();
        fKeptAt = CountObjectModelChanges();
    }
    std::unordered_map<uint32, Value> fKept;
    uint64 fKeptAt = 0;
};

// The classes with the interface (as ObjectModel::GetClassesWithInterface
// gives them), made once while the model stays the same. Shared: a list
// being walked stays whole when the model changes meanwhile.
std::shared_ptr<const std::vector<ClassID>> GetKeptClassesWithInterface(PMIID iid);
