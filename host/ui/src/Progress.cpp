// Progress bars, reported as events.
#include "Progress.h"

#include <algorithm>

#include "UIEvents.h"

namespace {

// Bars begun and not yet ended. The constructor adds one and End takes it off once, guarded by
// fEnded.
int32 gOpenBars = 0;

// The untranslated title is added as the key only when translating changed it, so a missing key
// means both are the same.
UIEvent ProgressEvent(const char* what, const PMString& title) {
    UIEvent e("progress");
    e.AddText("what", std::string(what));
    PMString shown = title;
    shown.Translate();
    e.AddText("title", shown);
    if (shown != title) e.AddText("key", title);
    return e;
}

}  // namespace

// A maximum below the minimum is raised to it, which keeps the range valid for the clamp in
// SetPosition: 10 to 5 becomes 10 to 10.
RangeProgressBar::RangeProgressBar(const PMString& title, int32 minimum, int32 maximum, bool16 showCancel)
    : fTitle(title), fMinimum(minimum), fMaximum(std::max(minimum, maximum)), fPosition(minimum) {
    ++gOpenBars;
    UIEvent e = ProgressEvent("begin", fTitle);
    e.AddNumber("minimum", fMinimum).AddNumber("maximum", fMaximum).AddFlag("cancel", showCancel != kFalse);
    HostUIEvents::Report(e);
}

// A bar that was ended or aborted before reports nothing more here.
RangeProgressBar::~RangeProgressBar() { End(); }

void RangeProgressBar::SetTaskText(const PMString& text) {
    if (fEnded) return;
    UIEvent e = ProgressEvent("text", fTitle);
    PMString shown = text;
    shown.Translate();
    e.AddText("text", shown);
    if (shown != text) e.AddText("textKey", text);
    HostUIEvents::Report(e);
}

void RangeProgressBar::SetPosition(int32 position) {
    if (fEnded) return;
    fPosition = std::clamp(position, fMinimum, fMaximum);
    HostUIEvents::Report(ProgressEvent("step", fTitle).AddNumber("position", fPosition));
}

void RangeProgressBar::Abort() {
    if (fEnded) return;
    // Set before End, which puts the flag into its event.
    fAborted = kTrue;
    End();
}

void RangeProgressBar::End() {
    if (fEnded) return;
    fEnded = kTrue;
    --gOpenBars;
    HostUIEvents::Report(
        ProgressEvent("end", fTitle).AddNumber("position", fPosition).AddFlag("aborted", fAborted != kFalse));
}

namespace HostProgress {
int32 CountOpenBars() { return gOpenBars; }
}  // namespace HostProgress
