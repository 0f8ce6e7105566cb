// An object's script labels: values by key, and the plain label. The keys
// are held once for the whole run, shared by every object and document
// that uses them (plug-ins label with a few names of their own), so a
// label costs its value and a pointer; past a bound on the keys shared, a
// new key is held by its label alone. The labels of an object are one
// block, sized to them; an object without labels holds none. Internal to
// the host library.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "PMString.h"
#include "RecordName.h"

namespace docmodel {

class LabelStore {
public:
    class Entry {
    public:
        // key none: the plain label
        Entry(HeldString key, const PMString& value) : fKey(std::move(key)), fValue(value) {}
        const PMString& Key() const { return *fKey.Get(); }
        const PMString& Value() const { return fValue; }
        PMString& Value() { return fValue; }

    private:
        friend class LabelStore;
        HeldString fKey;
        PMString fValue;
    };
    typedef const Entry* const_iterator;
    typedef Entry* iterator;

    // The keyed labels in key order.
    const_iterator begin() const { return fEntries.data() + PlainCount(); }
    const_iterator end() const { return fEntries.data() + fEntries.size(); }
    iterator begin() { return fEntries.data() + PlainCount(); }
    iterator end() { return fEntries.data() + fEntries.size(); }
    size_t KeyCount() const { return fEntries.size() - PlainCount(); }
    bool HasKeys() const { return KeyCount() != 0; }

    // The value of the key; nil for none.
    const PMString* Find(const PMString& key) const;
    void Set(const PMString& key, const PMString& value);
    bool Erase(const PMString& key);  // false when the key had no label

    const PMString& Plain() const;
    void SetPlain(const PMString& label);

private:
    size_t PlainCount() const { return !fEntries.empty() && !fEntries.front().fKey.Get() ? 1 : 0; }
    // Room for one more entry: exactly while a few, then twice as much.
    void MakeRoom();
    // The plain label first (when not empty), then the keyed ones in key order.
    std::vector<Entry> fEntries;
};

}  // namespace docmodel
