// An object's script labels: values by key, and the plain label. The keys
// are held once for the whole run, shared by every object and document
// that uses them (plug-ins label with a few names of their own), so a
// label costs its value and a pointer; past a bound on the keys shared, a
// new key is held by its label alone. The labels of an object are one
// block, sized to them; an object without labels holds none. Internal to
// the host library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "PMString.h"

namespace docmodel {

class LabelStore {
public:
    class Entry {
    public:
        // A shared key (nil: the plain label), or, with `owned`, a key of
        // the entry's own, which it frees.
        Entry(const PMString* key, const PMString& value, bool owned = false)
            : fKey(reinterpret_cast<uintptr_t>(key) | (owned ? kOwned : 0)), fValue(value) {}
        Entry(const Entry& other) : Entry(other.KeyOf(), other.fValue) {
            if (other.fKey & kOwned) fKey = reinterpret_cast<uintptr_t>(new PMString(*other.KeyOf())) | kOwned;
        }
        Entry(Entry&& other) noexcept : fKey(other.fKey), fValue(std::move(other.fValue)) { other.fKey = 0; }
        Entry& operator=(Entry other) noexcept {
            std::swap(fKey, other.fKey);
            std::swap(fValue, other.fValue);
            return *this;
        }
        ~Entry() {
            if (fKey & kOwned) delete KeyOf();
        }
        const PMString& Key() const { return *KeyOf(); }
        const PMString& Value() const { return fValue; }
        PMString& Value() { return fValue; }

    private:
        friend class LabelStore;
        // The low bit of the key's address (a PMString is aligned wider)
        // tells a key of the entry's own.
        static constexpr uintptr_t kOwned = 1;
        const PMString* KeyOf() const { return reinterpret_cast<const PMString*>(fKey & ~kOwned); }
        uintptr_t fKey;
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
    size_t PlainCount() const { return !fEntries.empty() && !fEntries.front().KeyOf() ? 1 : 0; }
    // Room for one more entry: exactly while a few, then twice as much.
    void MakeRoom();
    // The plain label first (when not empty), then the keyed ones in key order.
    std::vector<Entry> fEntries;
};

}  // namespace docmodel
