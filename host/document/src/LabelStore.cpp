/*
 * Keeps an object's labels as a sorted array in one heap block: the plain label, when there is
 * one, at index 0, then the keyed labels, found by binary search. An insertion calls MakeRoom
 * first, since InsertAt writes into a free slot past the last entry. EraseAt frees the block with
 * its last entry, so a store without labels has no block.
 */
#include "LabelStore.h"

#include <algorithm>
#include <new>

namespace docmodel {

namespace {
// The label keys of the run, each held once and never dropped, up to a
// bound (a few names serve nearly every label; files may hold any number);
// nil for a key past it.
constexpr size_t kSharedKeysAtMost = 1024;

const PMString* SharedKey(const PMString& key) {
    // Never deleted, so the keys that entries point to outlive even labels destroyed at program
    // exit.
    static RunStrings* keys = new RunStrings(kSharedKeysAtMost);
    return keys->Hold(key);
}

constexpr size_t kExactRoomUpTo = 4;
}  // namespace

LabelStore::LabelStore(const LabelStore& o) {
    const size_t count = o.Count();
    if (count == 0) return;
    fBlock = static_cast<Block*>(::operator new(kEntriesAt + count * sizeof(Entry)));
    // Raised only after an entry is constructed, so the count covers no raw memory.
    fBlock->count = 0;
    fBlock->room = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i) {
        new (Entries() + i) Entry(o.Entries()[i]);
        ++fBlock->count;
    }
}

LabelStore& LabelStore::operator=(const LabelStore& o) {
    // The copy is complete before the old labels are released, so an exception while copying
    // leaves this store unchanged.
    if (this != &o) *this = LabelStore(o);
    return *this;
}

LabelStore& LabelStore::operator=(LabelStore&& o) noexcept {
    if (this != &o) {
        Release();
        fBlock = o.fBlock;
        o.fBlock = nullptr;
    }
    return *this;
}

const PMString* LabelStore::Find(const PMString& key) const {
    // begin() skips the plain label, whose key pointer is nil and could not be compared.
    auto it = std::lower_bound(begin(), end(), key, [](const Entry& e, const PMString& k) { return e.Key() < k; });
    return it != end() && it->Key() == key ? &it->fValue : nil;
}

void LabelStore::Set(const PMString& key, const PMString& value) {
    auto it = std::lower_bound(begin(), end(), key, [](const Entry& e, const PMString& k) { return e.Key() < k; });
    if (it != end() && it->Key() == key) {
        it->fValue = value;
        return;
    }
    // Kept as an index because MakeRoom may move the block and invalidate the iterator. It counts
    // from the start of the block, plain label included.
    const size_t at = static_cast<size_t>(it - Entries());
    MakeRoom();
    const PMString* shared = SharedKey(key);
    InsertAt(at, Entry(shared ? HeldString::Shared(shared) : HeldString::Own(key), value));
}

bool LabelStore::Erase(const PMString& key) {
    auto it = std::lower_bound(begin(), end(), key, [](const Entry& e, const PMString& k) { return e.Key() < k; });
    if (it == end() || !(it->Key() == key)) return false;
    EraseAt(static_cast<size_t>(it - Entries()));
    return true;
}

const PMString& LabelStore::Plain() const {
    static const PMString* const kNone = new PMString();
    return PlainCount() ? Entries()->fValue : *kNone;
}

void LabelStore::SetPlain(const PMString& label) {
    if (PlainCount()) {
        if (!label.IsEmpty()) {
            Entries()->fValue = label;
            return;
        }
        // An empty plain label is stored as no entry at all, which shifts the keyed ones down.
        EraseAt(0);
        return;
    }
    if (label.IsEmpty()) return;
    MakeRoom();
    InsertAt(0, Entry(HeldString(), label));
}

void LabelStore::MakeRoom() {
    const size_t n = Count();
    if (fBlock && n < fBlock->room) return;
    // Room grows 1, 2, 3, 4, then doubles to 8 and 16.
    MoveTo(n < kExactRoomUpTo ? n + 1 : 2 * n);
}

void LabelStore::MoveTo(size_t room) {
    const size_t count = Count();
    Block* block = static_cast<Block*>(::operator new(kEntriesAt + room * sizeof(Entry)));
    block->count = static_cast<uint32_t>(count);
    block->room = static_cast<uint32_t>(room);
    Entry* to = reinterpret_cast<Entry*>(reinterpret_cast<char*>(block) + kEntriesAt);
    Entry* from = Entries();
    for (size_t i = 0; i < count; ++i) {
        new (to + i) Entry(std::move(from[i]));
        from[i].~Entry();
    }
    ::operator delete(fBlock);
    fBlock = block;
}

void LabelStore::InsertAt(size_t at, Entry&& entry) {
    Entry* e = Entries();
    const size_t count = Count();
    if (at == count) {
        new (e + count) Entry(std::move(entry));
    } else {
        // The slot past the end is raw memory, so the last entry is constructed there; the rest
        // move by assignment, from the back so none is overwritten. With three entries and `at` 1,
        // slot 2 goes to 3, 1 to 2, and the new one into 1.
        new (e + count) Entry(std::move(e[count - 1]));
        for (size_t i = count - 1; i > at; --i) e[i] = std::move(e[i - 1]);
        e[at] = std::move(entry);
    }
    ++fBlock->count;
}

void LabelStore::EraseAt(size_t at) {
    Entry* e = Entries();
    const size_t count = Count();
    for (size_t i = at; i + 1 < count; ++i) e[i] = std::move(e[i + 1]);
    e[count - 1].~Entry();
    if (--fBlock->count == 0) Release();
}

void LabelStore::Release() {
    if (!fBlock) return;
    Entry* e = Entries();
    for (size_t i = 0; i < fBlock->count; ++i) e[i].~Entry();
    ::operator delete(fBlock);
    fBlock = nullptr;
}

}  // namespace docmodel
