// A record's name (a layer's, a master's prefix and base name) in the room
// of a pointer. Names met again and again (the layers and master every
// document starts with, the layers a run makes in each document) are held
// once for the whole run and shared; a name of its own is a block of its
// own, and the empty name none. Internal to the host library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "PMString.h"

namespace docmodel {

// Strings held once for the whole run and shared by whatever names them,
// up to a bound (never emptied): Hold gives the held string equal to s,
// nil for one past the bound. Safe from any thread.
class RunStrings {
public:
    explicit RunStrings(size_t atMost);
    const PMString* Hold(const PMString& s);

private:
    struct Held;
    Held* fHeld;  // kept to the end of the process
};

// A string in the room of a pointer: none, one held for the run (shared,
// not freed), or a block of its own, copied with it and freed with it.
class HeldString {
public:
    HeldString() = default;
    static HeldString Shared(const PMString* held) { return HeldString(reinterpret_cast<uintptr_t>(held)); }
    static HeldString Own(const PMString& s) { return HeldString(reinterpret_cast<uintptr_t>(new PMString(s)) | kOwn); }
    HeldString(const HeldString& o) : fBits(o.fBits & kOwn ? Own(*o.Get()).Release() : o.fBits) {}
    HeldString(HeldString&& o) noexcept : fBits(o.Release()) {}
    HeldString& operator=(HeldString o) noexcept {
        std::swap(fBits, o.fBits);
        return *this;
    }
    ~HeldString() {
        if (fBits & kOwn) delete Get();
    }
    // nil for none
    const PMString* Get() const { return reinterpret_cast<const PMString*>(fBits & ~kOwn); }

private:
    // The low bit of the string's address (a PMString is aligned wider)
    // tells a block of its own.
    static constexpr uintptr_t kOwn = 1;
    explicit HeldString(uintptr_t bits) : fBits(bits) {}
    uintptr_t Release() {
        const uintptr_t bits = fBits;
        fBits = 0;
        return bits;
    }
    uintptr_t fBits = 0;
};

class RecordName {
public:
    RecordName() = default;
    explicit RecordName(const PMString& name) { Assign(name); }
    RecordName& operator=(const PMString& name) {
        Assign(name);
        return *this;
    }

    const PMString& Get() const;
    operator const PMString&() const { return Get(); }  // NOLINT(google-explicit-constructor): read as a PMString
    bool operator==(const PMString& o) const { return Get() == o; }
    bool operator!=(const PMString& o) const { return !(Get() == o); }

private:
    void Assign(const PMString& name);
    HeldString fName;  // none: the empty name
};

}  // namespace docmodel
