// The mouse cursor. The headless host shows none; each change of the
// cursor is reported as a "cursor" event (HostUIEvents) with its name. The
// wait cursor is shown while an AcquireWaitCursor lives: nested ones show
// it once, and the cursor before the outermost comes back when it goes.
#pragma once
#include "HostTypes.h"

enum CursorKind : int32 {
    kArrowCursor = 0,
    kWaitCursor,
    kIBeamCursor,
    kCrossCursor,
    kHandCursor,
    kDragCopyCursor,
    kDragMoveCursor,
    kNoDropCursor,
};

namespace HostCursors {
// "arrow", "wait", "ibeam", "cross", "hand", "drag-copy", "drag-move",
// "no-drop"; "" for another number.
const char* GetCursorName(CursorKind kind);
// The arrow when the host starts. Setting the cursor that shows reports
// nothing; an unknown kind is ignored.
void SetCursor(CursorKind kind);
CursorKind GetCursor();
// How many wait cursors are held.
int32 CountWaitCursors();
// Back to the arrow with no wait cursor held, reporting nothing (a host
// start).
void Reset();
}  // namespace HostCursors

class AcquireWaitCursor {
public:
    AcquireWaitCursor();
    ~AcquireWaitCursor();
    AcquireWaitCursor(const AcquireWaitCursor&) = delete;
    AcquireWaitCursor& operator=(const AcquireWaitCursor&) = delete;
};
