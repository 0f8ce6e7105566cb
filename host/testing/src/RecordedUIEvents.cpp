/*
 * Keeps one ordered log of user interface events and plays queued steps into dialogs in place of a
 * user. Two receivers are installed at load: one appends events to the log, the other takes the
 * oldest script for a dialog's view number and runs its steps through HostUI. Trouble during play
 * goes into the same log, as do alerts handed over by the alert recorder. A script must be queued
 * before its dialog is played.
 */
#include "RecordedUIEvents.h"

#include <deque>
#include <map>

#include "ControlData.h"
#include "Dialogs.h"
#include "HostUI.h"
#include "IPanelControlData.h"
#include "ReceiverInstaller.h"
#include "StringTables.h"
#include "UIEventRecorder.h"

namespace {

std::vector<UIEvent>& Events() {
    static std::vector<UIEvent> events;
    return events;
}

// Each deque entry is the script for one showing, so two pushes for view 7 serve its next two
// showings in that order.
std::map<RsrcID, std::deque<std::vector<DialogStep>>>& Queued() {
    static std::map<RsrcID, std::deque<std::vector<DialogStep>>> queued;
    return queued;
}

// A run that never clears keeps the most recent events only: when the
// record holds twice the limit, the older half goes.
constexpr size_t kEventLimit = 50000;

void RecordEvent(const UIEvent& event) {
    std::vector<UIEvent>& events = Events();
    // At 100000 events the oldest 50000 go and the new one makes 50001, so the costly shift comes
    // once per 50000 events.
    if (events.size() >= 2 * kEventLimit) events.erase(events.begin(), events.begin() + kEventLimit);
    events.push_back(event);
}

const char* StepName(DialogStep::Kind kind) {
    switch (kind) {
        case DialogStep::kType:
            return "type";
        case DialogStep::kChoose:
            return "choose";
        case DialogStep::kTick:
            return "tick";
        case DialogStep::kPress:
            return "press";
        case DialogStep::kRow:
            return "row";
        case DialogStep::kOK:
            return "ok";
        case DialogStep::kCancel:
            return "cancel";
    }
    return "";
}

// OK and Cancel press the dialog's button when its layout has one (so a
// disabled OK is refused), else act at once.
UIResult Close(IDialog* dialog, bool ok) {
    IControlView* panel = dialog->GetDialogPanel();
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    const WidgetID button = ok ? kOKButtonWidgetID : kCancelButtonWidgetID;
    if (data && data->FindWidget(button, IPanelControlData::kSearchAllLevels)) return HostUI::Press(button, panel);
    if (ok)
        dialog->DoOK();
    else
        dialog->DoCancel();
    return UIResult::Done();
}

UIResult Play(IDialog* dialog, const DialogStep& step) {
    IControlView* panel = dialog->GetDialogPanel();
    switch (step.kind) {
        case DialogStep::kType:
            return HostUI::TypeText(step.widget, step.text, panel);
        // Both kinds make the same call; they differ in the name StepName gives them in a failure
        // event.
        case DialogStep::kChoose:
        case DialogStep::kRow:
            return HostUI::Choose(step.widget, step.number, panel);
        case DialogStep::kTick:
            // The number serves as a flag here: 0 unticks, anything else ticks.
            return HostUI::Tick(step.widget, step.number != 0, panel);
        case DialogStep::kPress:
            return HostUI::Press(step.widget, panel);
        case DialogStep::kOK:
            return Close(dialog, true);
        case DialogStep::kCancel:
            return Close(dialog, false);
    }
    return UIResult::Done();
}

// The scripted user: the oldest steps queued for the dialog's layout, until
// one closes it. A step that cannot run is reported and the rest go on.
void PlayDialog(IDialog* dialog) {
    auto it = Queued().find(dialog->GetViewNumber());
    // A used-up deque stays in the map, so an empty one counts the same as a view never queued.
    if (it == Queued().end() || it->second.empty()) {
        RecordEvent(UIEvent("dialog-unanswered").AddNumber("view", dialog->GetViewNumber()));
        return;
    }
    // The script leaves the queue before its steps run, so if a step opens the same view again,
    // that showing takes the next script and not this one.
    const std::vector<DialogStep> steps = std::move(it->second.front());
    it->second.pop_front();
    for (const DialogStep& step : steps) {
        // Steps left after the dialog closes are dropped; they do not carry over to the next
        // showing.
        if (!dialog->IsOpen()) break;
        const UIResult r = Play(dialog, step);
        if (r.status == UIResult::kNotFound)
            RecordEvent(UIEvent("dialog-step-failed")
                            .AddNumber("view", dialog->GetViewNumber())
                            .AddText("step", StepName(step.kind))
                            .AddText("reason", r.reason));
    }
    // Reached when the script has no closing step, or when its closing press was refused.
    if (dialog->IsOpen()) RecordEvent(UIEvent("dialog-left-open").AddNumber("view", dialog->GetViewNumber()));
}

// Alerts join the events in order.
void RecordAlertEvent(const AlertRecord& a) {
    // The alert's kind is the index, so the order must match AlertKind's values and a new kind
    // needs an entry here.
    static const char* const kKinds[] = {"warning", "error", "information", "modal"};
    UIEvent e("alert");
    e.AddText("kind", kKinds[static_cast<int>(a.kind)])
        .AddText("key", a.message.GetTranslatedKey().IsEmpty() ? a.message : a.message.GetTranslatedKey())
        .AddText("text", a.message.IsTranslatable() ? StringTables::Translate(a.message) : a.message);
    // The alert recorder applies a scripted answer before it hands the alert over, so the answer
    // logged here is the final one.
    if (a.kind == AlertKind::kModal) {
        std::vector<std::string> buttons;
        for (const PMString& b : a.buttons) buttons.push_back(StringTables::Translate(b).GetUTF8String());
        e.AddTexts("buttons", buttons)
            .AddNumber("default", a.defaultButton)
            .AddNumber("icon", a.iconType)
            .AddNumber("answer", a.answer)
            .AddFlag("unanswered", !a.answered);
    }
    RecordEvent(e);
}

const ReceiverInstaller gEventRecorderInstaller(&HostUIEvents::SetEventReceiver, &RecordEvent);
const ReceiverInstaller gDialogPlayerInstaller(&HostDialogs::SetDialogPlayer, &PlayDialog);

}  // namespace

// Gives the alert recorder a way in, since RecordAlertEvent is local to this file.
void RecordAlertAsUIEvent(const AlertRecord& alert) { RecordAlertEvent(alert); }

namespace HostUIEventLog {
const std::vector<UIEvent>& GetEvents() { return Events(); }
void ClearEvents() { Events().clear(); }
}  // namespace HostUIEventLog

namespace HostScriptedDialogs {
void Push(RsrcID view, const std::vector<DialogStep>& steps) { Queued()[view].push_back(steps); }
int32 CountQueued(RsrcID view) {
    // Looking up with find keeps a mere count from adding an empty entry, as operator[] would.
    auto it = Queued().find(view);
    return it == Queued().end() ? 0 : static_cast<int32>(it->second.size());
}
void Clear() { Queued().clear(); }
}  // namespace HostScriptedDialogs
