// The cursor and the wait cursor, reported as events.
#include "Cursors.h"

#include <string>

#include "HostRegistration.h"
#include "UIEvents.h"

namespace {

struct CursorState {
    CursorKind shown = kArrowCursor;
    CursorKind beforeWait = kArrowCursor;
    int32 waits = 0;
};

CursorState& State() {
    static CursorState state;
    return state;
}

// Indexed by CursorKind, so the order has to follow that enum. kKinds is the table's length, and
// SetCursor ignores a kind beyond it.
const char* const kNames[] = {"arrow", "wait", "ibeam", "cross", "hand", "drag-copy", "drag-move", "no-drop"};
constexpr int32 kKinds = static_cast<int32>(sizeof kNames / sizeof kNames[0]);

void RegisterCursors() { HostCursors::Reset(); }

const HostModuleRegistrar gRegistrar(&RegisterCursors);

}  // namespace

namespace HostCursors {

const char* GetCursorName(CursorKind kind) { return kind >= 0 && kind < kKinds ? kNames[kind] : ""; }

void SetCursor(CursorKind kind) {
    // An unchanged cursor returns here too, so the events tell of changes, not of calls.
    if (kind < 0 || kind >= kKinds || State().shown == kind) return;
    State().shown = kind;
    HostUIEvents::Report(UIEvent("cursor").AddText("cursor", std::string(kNames[kind])));
}

CursorKind GetCursor() { return State().shown; }
int32 CountWaitCursors() { return State().waits; }
void Reset() { State() = CursorState(); }

}  // namespace HostCursors

AcquireWaitCursor::AcquireWaitCursor() {
    CursorState& s = State();
    // Wait cursors nest: the first saves the cursor shown, later ones just raise the count.
    if (s.waits++ == 0) {
        s.beforeWait = s.shown;
        HostCursors::SetCursor(kWaitCursor);
    }
}

AcquireWaitCursor::~AcquireWaitCursor() {
    CursorState& s = State();
    // With two alive, the first to end takes the count from 2 to 1 and changes nothing; the second
    // reaches 0 and restores the cursor. After a Reset in between, the test keeps the count from
    // going below 0.
    if (s.waits > 0 && --s.waits == 0) HostCursors::SetCursor(s.beforeWait);
}
