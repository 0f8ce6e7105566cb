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
    static std::mutex lock;
    static std::set<PMString>* names = new std::set<PMString>();
    std::lock_guard<std::mutex> hold(lock);
    auto it = names->find(name);
    if (it != names->end()) return &*it;
    if (names->size() >= kSharedNamesAtMost) return nil;
    return &*names->insert(name).first;
}
}  // namespace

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
