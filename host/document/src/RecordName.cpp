#include "RecordName.h"

#include <mutex>
#include <set>

namespace docmodel {

namespace {
// The names held once for the run: the first so many names records are
// given (a name that came from a string table keeps its own block, so that
// what it was translated from stays with it).
constexpr size_t kSharedNamesAtMost = 64;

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
    const PMString* name = fName.Get();
    return name ? *name : *kEmpty;
}

void RecordName::Assign(const PMString& name) {
    if (fName.Get() == &name) return;
    if (name.IsEmpty()) {
        fName = HeldString();
    } else {
        const PMString* shared = SharedName(name);
        fName = shared ? HeldString::Shared(shared) : HeldString::Own(name);
    }
}

}  // namespace docmodel
