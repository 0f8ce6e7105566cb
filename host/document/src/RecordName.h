// A record's name (a layer's, a master's prefix and base name) in the room
// of a pointer. Names met again and again (the layers and master every
// document starts with, the layers a run makes in each document) are held
// once for the whole run and shared; a name of its own is a block of its
// own, and the empty name none. Internal to the host library.
#pragma once
#include <cstddef>
#include <cstdint>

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

class RecordName {
public:
    RecordName() = default;
    explicit RecordName(const PMString& name) { Assign(name); }
    RecordName(const RecordName& o) { Assign(o.Get()); }
    RecordName& operator=(const RecordName& o) {
        if (this != &o) Assign(o.Get());
        return *this;
    }
    RecordName(RecordName&& o) noexcept : fBits(o.fBits) { o.fBits = 0; }
    RecordName& operator=(RecordName&& o) noexcept {
        if (this != &o) {
            Release();
            fBits = o.fBits;
            o.fBits = 0;
        }
        return *this;
    }
    RecordName& operator=(const PMString& name) {
        Assign(name);
        return *this;
    }
    ~RecordName() { Release(); }

    const PMString& Get() const;
    operator const PMString&() const { return Get(); }  // NOLINT(google-explicit-constructor): read as a PMString
    bool operator==(const PMString& o) const { return Get() == o; }
    bool operator!=(const PMString& o) const { return !(Get() == o); }

private:
    void Assign(const PMString& name);
    void Release();
    // nil: the empty name; the low bit set: a name of its own (the block
    // at the rest); else a shared name.
    uintptr_t fBits = 0;
};

}  // namespace docmodel
