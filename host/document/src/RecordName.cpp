#include "RecordName.h"

#include <mutex>
#include <set>

namespace docmodel {

namespace {
// The names held once for the run: the first so many names records are
// given (a name that came from a string table keeps its own block, so that
// what it was translated from stays with it).
constexpr size_t kSharedNamesAtMost = 64;
constexpr uintptr_t kOwn = 1;

const PMString* SharedName(const PMString& name) {
    if (!name.IsTranslatable() || !name.GetTranslatedKey().IsEmpty()) return nil;
    static RunStrings* names = new RunStrings(kSharedNamesAtMost);
    return names->Hold(name);
}
}  // namespace

struct RunStrings::Held {
    std::mutex lock;
    std::set<PMString> strings;
    size_t atMost;
};

RunStrings::RunStrings(size_t atMost) : fHeld(new Held) { fHeld->atMost = atMost; }

const PMString* RunStrings::Hold(const PMString& s) {
    std::lock_guard<std::mutex> hold(fHeld->lock);
    auto it = fHeld->strings.find(s);
    if (it != fHeld->strings.end()) return &*it;
    if (fHeld->strings.size() >= fHeld->atMost) return nil;
    return &*fHeld->strings.insert(s).first;
}

const PMString& RecordName::Get() const {
    static const PMString* const kEmpty = new PMString();
    if (!fBits) return *kEmpty;
    return *reinterpret_cast<const PMString*>(fBits & ~kOwn);
}

void RecordName::Assign(const PMString& name) {
    if (fBits && &Get() == &name) return;
    uintptr_t bits = 0;
    if (!name.IsEmpty()) {
        if (const PMString* shared = SharedName(name))
            bits = reinterpret_cast<uintptr_t>(shared);
        else
            bits = reinterpret_cast<uintptr_t>(new PMString(name)) | kOwn;
    }
    Release();
    fBits = bits;
}

void RecordName::Release() {
    if (fBits & kOwn) delete reinterpret_cast<PMString*>(fBits & ~kOwn);
    fBits = 0;
}

}  // namespace docmodel
