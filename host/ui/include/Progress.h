// Progress bars. A RangeProgressBar shows a title and a task text while
// its owner steps from the minimum to the maximum; the headless host shows
// nothing and reports each change as a "progress" event (HostUIEvents):
// "begin" (title, minimum, maximum), "text" (the task text), "step" (the
// position) and "end" (the last position, whether it was aborted). Titles
// and task texts are string keys, translated as they are reported (the
// key is reported too).
#pragma once
#include "PMString.h"

class RangeProgressBar {
public:
    // A maximum below the minimum is taken as the minimum.
    RangeProgressBar(const PMString& title, int32 minimum, int32 maximum, bool16 showCancel = kFalse);
    ~RangeProgressBar();  // ends the bar
    RangeProgressBar(const RangeProgressBar&) = delete;
    RangeProgressBar& operator=(const RangeProgressBar&) = delete;

    void SetTaskText(const PMString& text);
    // Positions outside the range are held at its ends.
    void SetPosition(int32 position);
    void Increment(int32 steps = 1) { SetPosition(fPosition + steps); }
    int32 GetPosition() const { return fPosition; }
    int32 GetMinimum() const { return fMinimum; }
    int32 GetMaximum() const { return fMaximum; }
    // Ends the bar before its owner is done ("end" with "aborted").
    void Abort();
    bool16 WasAborted() const { return fAborted; }
    // Whether the user cancelled: never in the headless host.
    bool16 WasCancelled() const { return kFalse; }

private:
    void End();
    PMString fTitle;
    int32 fMinimum;
    int32 fMaximum;
    int32 fPosition;
    bool16 fAborted = kFalse;
    bool16 fEnded = kFalse;
};

namespace HostProgress {
// How many progress bars are open (nested bars count each).
int32 CountOpenBars();
}  // namespace HostProgress
