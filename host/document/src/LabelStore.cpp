#include "LabelStore.h"

#include <algorithm>

namespace docmodel {

namespace {
// The label keys of the run, each held once and never dropped, up to a
// bound (a few names serve nearly every label; files may hold any number);
// nil for a key past it.
constexpr size_t kSharedKeysAtMost = 1024;

const PMString* SharedKey(const PMString& key) {
    static RunStrings* keys = new RunStrings(kSharedKeysAtMost);
    return keys->Hold(key);
}

constexpr size_t kExactRoomUpTo = 4;
}  // namespace

const PMString* LabelStore::Find(const PMString& key) const {
    auto it = std::lower_bound(begin(), end(), key, [](const Entry& e, const PMString& k) { return e.Key() < k; });
    return it != end() && it->Key() == key ? &it->fValue : nil;
}

void LabelStore::Set(const PMString& key, const PMString& value) {
    auto it = std::lower_bound(begin(), end(), key, [](const Entry& e, const PMString& k) { return e.Key() < k; });
    if (it != end() && it->Key() == key) {
        it->fValue = value;
        return;
    }
    const size_t at = static_cast<size_t>(it - fEntries.data());
    MakeRoom();
    const PMString* shared = SharedKey(key);
    fEntries.insert(fEntries.begin() + static_cast<std::ptrdiff_t>(at),
                    Entry(shared ? HeldString::Shared(shared) : HeldString::Own(key), value));
}

bool LabelStore::Erase(const PMString& key) {
    auto it = std::lower_bound(begin(), end(), key, [](const Entry& e, const PMString& k) { return e.Key() < k; });
    if (it == end() || !(it->Key() == key)) return false;
    fEntries.erase(fEntries.begin() + (it - fEntries.data()));
    if (fEntries.empty()) std::vector<Entry>().swap(fEntries);
    return true;
}

const PMString& LabelStore::Plain() const {
    static const PMString* const kNone = new PMString();
    return PlainCount() ? fEntries.front().fValue : *kNone;
}

void LabelStore::SetPlain(const PMString& label) {
    if (PlainCount()) {
        if (!label.IsEmpty()) {
            fEntries.front().fValue = label;
            return;
        }
        fEntries.erase(fEntries.begin());
        if (fEntries.empty()) std::vector<Entry>().swap(fEntries);
        return;
    }
    if (label.IsEmpty()) return;
    MakeRoom();
    fEntries.insert(fEntries.begin(), Entry(HeldString(), label));
}

void LabelStore::MakeRoom() {
    const size_t n = fEntries.size();
    if (n < fEntries.capacity()) return;
    fEntries.reserve(n < kExactRoomUpTo ? n + 1 : 2 * n);
}

}  // namespace docmodel
