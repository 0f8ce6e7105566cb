// The user-interface events the host reported (UIEvents.h), in order, the
// alerts among them, and the scripted user of dialogs: what the user does
// in the next dialog of a layout, queued first in, first out per layout
// number. For tests and layout-host.
#pragma once
#include <vector>
#include "PMString.h"
#include "UIEvents.h"
#include "UIIDs.h"

namespace HostUIEventLog {
// Every event since the last ClearEvents, in order (alerts included, as
// "alert" events). A run that never clears keeps at most the most recent
// 50,000 to 100,000 (the older half goes when 100,000 are kept).
const std::vector<UIEvent>& GetEvents();
void ClearEvents();
}  // namespace HostUIEventLog

// One act of the user in a dialog.
struct DialogStep {
    enum Kind { kType, kChoose, kTick, kPress, kRow, kOK, kCancel };
    Kind kind = kOK;
    WidgetID widget;   // type, choose, tick, press, row
    PMString text;     // type
    int32 number = 0;  // choose and row: the index; tick: 0 or 1
};

namespace HostScriptedDialogs {
// Queues the steps for the next dialog of the layout. A dialog that opens
// with nothing queued for it is cancelled and reported as unanswered; one
// left open by its steps is cancelled too and reported as left open.
void Push(RsrcID view, const std::vector<DialogStep>& steps);
int32 CountQueued(RsrcID view);
void Clear();
}  // namespace HostScriptedDialogs
