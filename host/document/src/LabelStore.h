// An object's script labels: values by key, and the plain label. The keys
// are held once for the whole run, shared by every object and document
// that uses them (plug-ins label with a few names of their own), so a
// label costs its value and a pointer; past a bound on the keys shared, a
// new key is held by its label alone. The labels of an object are one
// block, their count and room first, sized to them; an object without
// labels holds none, and the store takes the room of a pointer in the
// record. Internal to the host library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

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

    LabelStore() = default;
    LabelStore(const LabelStore& o);
    LabelStore(LabelStore&& o) noexcept : fBlock(o.fBlock) { o.fBlock = nullptr; }
    LabelStore& operator=(const LabelStore& o);
    LabelStore& operator=(LabelStore&& o) noexcept;
    ~LabelStore() { Release(); }

    // The keyed labels in key order.
    const_iterator begin() const { return Entries() + PlainCount(); }
    const_iterator end() const { return Entries() + Count(); }
    iterator begin() { return Entries() + PlainCount(); }
    iterator end() { return Entries() + Count(); }
    size_t KeyCount() const { return Count() - PlainCount(); }
    bool HasKeys() const { return KeyCount() != 0; }

    // The value of the key; nil for none.
    const PMString* Find(const PMString& key) const;
    void Set(const PMString& key, const PMString& value);
    bool Erase(const PMString& key);  // false when the key had no label

    const PMString& Plain() const;
    void SetPlain(const PMString& label);

private:
    struct Block {
        uint32_t count, room;
    };
    static constexpr size_t kEntriesAt = (sizeof(Block) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
    size_t Count() const { return fBlock ? fBlock->count : 0; }
    Entry* Entries() const {
        return fBlock ? std::launder(reinterpret_cast<Entry*>(reinterpret_cast<char*>(fBlock) + kEntriesAt)) : nullptr;
    }
    size_t PlainCount() const { return Count() != 0 && !Entries()->fKey.Get() ? 1 : 0; }
    // Room for one more entry: exactly while a few, then twice as much.
    void MakeRoom();
    // The entries moved to a block of room for `room` (at least their count).
    void MoveTo(size_t room);
    // The entry put before the one at `at` (room made for it first).
    void InsertAt(size_t at, Entry&& entry);
    // The entry at `at` taken out; the block goes with the last one.
    void EraseAt(size_t at);
    // Every entry and the block given back.
    void Release();
    // The plain label first (when not empty), then the keyed ones in key order.
    Block* fBlock = nullptr;
};

}  // namespace docmodel
