// `layout-host session [--transcript FILE] [--pictures DIR] SCRIPT`: the
// scripted user. Runs the steps of the script (SessionSteps.h) one by one
// on the host and writes the transcript (SessionTranscript.h) as it goes:
// one object per step, then one per event the step caused.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

#include "CommandJournal.h"
#include "Commands.h"
#include "Dialogs.h"
#include "DragDrop.h"
#include "DocumentFile.h"
#include "Documents.h"
#include "HostApplication.h"
#include "HostTreeViews.h"
#include "HostUI.h"
#include "IHostCommand.h"
#include "LayoutContext.h"
#include "LayoutGeometry.h"
#include "Output.h"
#include "ObjectModel.h"
#include "Panels.h"
#include "Tips.h"
#include "RecordedAlerts.h"
#include "RecordedUIEvents.h"
#include "ReplacingFile.h"
#include "SessionLayout.h"
#include "SessionScript.h"
#include "SessionTranscript.h"
#include "HostCommandWords.h"
#include "HostStop.h"
#include "Spreads.h"
#include "TableDump.h"
#include "TextDump.h"
#include "UIResources.h"

namespace {

const char kUsage[] = "usage: layout-host session [--transcript FILE] [--pictures DIR] SCRIPT\n";

StepOutcome FromUIResult(const UIResult& result) {
    switch (result.status) {
        case UIResult::kDone:
            return StepOutcome::OK();
        case UIResult::kRefused:
            return StepOutcome::Refused(result.reason);
        case UIResult::kNotFound:
            break;
    }
    return StepOutcome::CannotRun(result.reason);
}

// A panel's file name part: its name in the resource file, else its ID.
// Only a name of letters, digits and "_" is used, so the file stays in the
// pictures' folder.
std::string PanelLabel(const WidgetID& panel) {
    for (const PanelDecl& p : HostUIResources::GetPanels()) {
        if (p.id != panel || p.name.empty()) continue;
        bool plain = true;
        for (char c : p.name) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        if (plain) return p.name;
    }
    return FormatID(panel.Get());
}

// Words separated by blanks; a double-quoted word keeps its blanks. False
// when a quote is not closed.
bool SplitWords(const std::string& text, std::vector<std::string>* words) {
    for (size_t at = 0; at < text.size();) {
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        std::string word;
        if (text[at] == '"') {
            const size_t end = text.find('"', at + 1);
            if (end == std::string::npos) return false;
            word = text.substr(at + 1, end - at - 1);
            at = end + 1;
        } else {
            while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) word += text[at++];
        }
        words->push_back(word);
    }
    return true;
}

class SessionRunner {
public:
    SessionRunner(const HostOptions& options, const std::string& scriptPath, SessionTranscript* transcript,
                  const std::string& pictures)
        : fOptions(options), fScriptPath(scriptPath), fTranscript(transcript), fPictures(pictures) {}

    // Runs the script's steps; the exit code. A transcript that cannot be
    // written ends the session as a step that cannot run does.
    int Run(SessionScript* script) {
        SessionStep step;
        bool first = true;
        int rc = 0;
        while (rc == 0 && script->ReadStep(&step)) {
            // A signal stops the session before its next step.
            if (HostStop::IsAsked()) break;
            if (first && step.kind != SessionStepKind::Start && !RunImplicit(SessionStepKind::Start)) rc = 1;
            first = false;
            if (rc != 0) break;
            ++fStepNumber;
            rc = RunStep(step) && !fTranscript->HasFailed() ? 0 : 1;
        }
        if (const int signal = HostStop::GetSignal()) {
            if (HostApplication::Get().IsRunning()) QuitHost();
            const bool flushed = fTranscript->Flush();
            std::cerr << "layout-host session: stopped by " << HostStop::GetSignalName(signal) << " after step "
                      << fStepNumber << (flushed ? "; the transcript holds the steps run" : "") << "\n";
            if (!flushed) std::cerr << "layout-host session: " << fTranscript->GetError() << "\n";
            return HostStop::GetExitStatus(signal);
        }
        if (rc == 0 && HostApplication::Get().IsRunning()) {
            ++fStepNumber;
            RunImplicit(SessionStepKind::Quit);
        } else if (HostApplication::Get().IsRunning()) {
            QuitHost();
        }
        if (!fTranscript->Flush()) {
            std::cerr << "layout-host session: " << fTranscript->GetError() << "\n";
            return 1;
        }
        return rc;
    }

    // One row per step of SessionSteps.h.
#define ZX_SESSION_RUN_DECL(kind, ...) StepOutcome Run##kind(const SessionStep& step);
    ZX_SESSION_STEPS(ZX_SESSION_RUN_DECL)
#undef ZX_SESSION_RUN_DECL

private:
    bool RunStep(const SessionStep& step);
    // The start before the first step and the quit after the last, written
    // as steps of their own (0 and the last step's number + 1).
    bool RunImplicit(SessionStepKind kind);
    // Writes the step with its result and then the events it caused;
    // false when it could not run, which standard error tells as well
    // ("SCRIPT:LINE: cannot run: WHY"; the line 0 for the implicit steps).
    bool Finish(const std::string& line, size_t lineNumber, StepOutcome outcome, bool implicit);
    void WriteEvents();
    void DrawChangedPanels();

    bool StartHost(std::string* error);
    void QuitHost();

    // An ID as written: a hex number, or a name the resource files give;
    // false when the name is unknown.
    bool ResolveID(const SessionValue& value, uint32* id) const;
    // A widget's ID from the script, with the widget named in `reason`
    // when it cannot be resolved.
    bool ResolveWidget(const SessionValue& value, WidgetID* widget, StepOutcome* outcome) const;
    // The user's act on the widget (or panel) the step names first.
    template <class Act>
    StepOutcome ActOn(const SessionStep& step, Act act) const {
        WidgetID widget;
        StepOutcome outcome;
        if (!ResolveWidget(step.args[0], &widget, &outcome)) return outcome;
        return FromUIResult(act(widget));
    }
    // The user's act on the node the step names in the tree it names first.
    StepOutcome ActOnNode(const SessionStep& step, HostTreeViews::Act act) const;
    // The panel the value names, AddRef'd; nil with the outcome set.
    IControlView* QueryPanel(const SessionValue& value, StepOutcome* outcome) const;

    HostOptions fOptions;
    std::string fScriptPath;
    SessionTranscript* fTranscript;
    std::string fPictures;  // "" for no pictures
    int64_t fStepNumber = 0;
    std::map<uint32, std::string> fPanelStates;  // the last drawn dump of each shown panel
    // The last picture written of each shown panel.
    std::map<uint32, HostPanelPicture::PanelPictureStamp> fPanelPictures;
    std::string fDump;  // the step's dump, written after its events
};

// The host's kind of each dialog step, in the order of ZX_DIALOG_STEPS.
const DialogStep::Kind kDialogKinds[] = {DialogStep::kType,  DialogStep::kChoose, DialogStep::kTick,  DialogStep::kRow,
                                         DialogStep::kPress, DialogStep::kOK,     DialogStep::kCancel};
static_assert(sizeof kDialogKinds / sizeof kDialogKinds[0] == static_cast<size_t>(SessionDialogKind::Cancel) + 1,
              "one host kind per dialog step");

typedef StepOutcome (SessionRunner::*RunStepFn)(const SessionStep&);
#define ZX_SESSION_RUN_ROW(kind, ...) &SessionRunner::Run##kind,
const RunStepFn kRunSteps[] = {ZX_SESSION_STEPS(ZX_SESSION_RUN_ROW)};
#undef ZX_SESSION_RUN_ROW

bool SessionRunner::RunStep(const SessionStep& step) {
    const bool hostless = step.kind == SessionStepKind::Start || step.kind == SessionStepKind::Restart ||
                          step.kind == SessionStepKind::Quit;
    StepOutcome outcome;
    if (!hostless && !HostApplication::Get().IsRunning())
        outcome = StepOutcome::CannotRun("the host is not running (start it first)");
    else
        outcome = (this->*kRunSteps[static_cast<size_t>(step.kind)])(step);
    return Finish(step.line, step.lineNumber, outcome, false);
}

bool SessionRunner::RunImplicit(SessionStepKind kind) {
    const StepOutcome outcome = kind == SessionStepKind::Start ? RunStart(SessionStep()) : RunQuit(SessionStep());
    return Finish(GetSessionStepName(kind), 0, outcome, true) && outcome.status == StepOutcome::kOK;
}

bool SessionRunner::Finish(const std::string& line, size_t lineNumber, StepOutcome outcome, bool implicit) {
    // The host's event loop idles after every step: lazy notifications now.
    if (HostApplication::Get().IsRunning()) {
        HostUI::Idle();
        HostLayout::NotifyContextChanges();
    }
    // A step queued for a dialog that found no widget there cannot run.
    for (const UIEvent& event : HostUIEventLog::GetEvents())
        if (event.GetKind() == "dialog-step-failed" && outcome.status != StepOutcome::kCannotRun)
            outcome = StepOutcome::CannotRun("a step of a dialog found no widget");
    TranscriptObject object;
    object.Add("step", fStepNumber).Add("line", line).Add("result", outcome.GetResult());
    if (implicit) object.AddBool("implicit", true);
    fTranscript->Write(object);
    WriteEvents();
    if (!fDump.empty()) fTranscript->WriteLine(fDump);
    fDump.clear();
    if (!fPictures.empty() && HostApplication::Get().IsRunning()) DrawChangedPanels();
    fTranscript->Flush();
    if (outcome.status != StepOutcome::kCannotRun) return true;
    std::cerr << "layout-host session: " << fScriptPath << ":" << lineNumber << ": " << outcome.GetResult()
              << (implicit ? " (the " + line + " before the first step)" : std::string()) << "\n";
    return false;
}

void SessionRunner::WriteEvents() {
    for (const UIEvent& event : HostUIEventLog::GetEvents())
        fTranscript->Write(TranscriptObject().Add("step", fStepNumber).AddMembers(event));
    HostUIEventLog::ClearEvents();
    HostAlerts::ClearRecords();  // the alerts are among the events
    CmdUtils::ClearJournal();
}

void SessionRunner::DrawChangedPanels() {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    if (!panels) return;
    for (const WidgetID& id : panels->GetPanelIDs()) {
        if (!panels->IsPanelWithWidgetIDShown(id)) {
            fPanelStates.erase(id.Get());
            fPanelPictures.erase(id.Get());
            continue;
        }
        IControlView* view = panels->GetVisiblePanel(id);
        if (!view) continue;
        // A panel whose dump is as it was is not drawn; one whose dump
        // changed is drawn, and written only when it looks other than its
        // last picture.
        std::string state = HostUI::DumpPanel(view).ToJSON();
        auto it = fPanelStates.find(id.Get());
        if (it != fPanelStates.end() && it->second == state) continue;
        fPanelStates[id.Get()] = std::move(state);
        char number[16];
        std::snprintf(number, sizeof number, "%04lld", static_cast<long long>(fStepNumber));
        const std::string file = fPictures + "/step-" + number + "-" + PanelLabel(id) + ".png";
        bool written = false;
        std::string error;
        const bool drawn = SessionLayout::DrawChangedPanel(view, file, &fPanelPictures[id.Get()], &written, &error);
        if (drawn && !written) continue;
        TranscriptObject object;
        object.Add("step", fStepNumber).Add("event", "picture").Add("panel", FormatID(id.Get())).Add("file", file);
        if (!drawn) object.Add("error", error);
        fTranscript->Write(object);
    }
}

bool SessionRunner::StartHost(std::string* error) {
    fPanelStates.clear();
    fPanelPictures.clear();
    return HostApplication::Get().Start(fOptions, error);
}

void SessionRunner::QuitHost() {
    HostApplication::Get().Quit();
    fPanelStates.clear();
    fPanelPictures.clear();
}

bool SessionRunner::ResolveID(const SessionValue& value, uint32* id) const {
    if (value.isNumber) {
        *id = value.number;
        return true;
    }
    // The resource files' names first, then those the host defines.
    for (const PanelDecl& p : HostUIResources::GetPanels()) {
        if (p.name == value.text) return *id = p.id.Get(), true;
        for (const WidgetDecl& w : p.widgets)
            if (w.name == value.text) return *id = w.id.Get(), true;
    }
    for (const ActionDecl& a : HostUIResources::GetActions())
        if (a.name == value.text) return *id = a.id.Get(), true;
    return ObjectModel::Get().LookUpName(value.text, *id);
}

bool SessionRunner::ResolveWidget(const SessionValue& value, WidgetID* widget, StepOutcome* outcome) const {
    uint32 id = 0;
    if (!ResolveID(value, &id)) {
        *outcome = StepOutcome::CannotRun("unknown name " + ShortenForMessage(value.text));
        return false;
    }
    *widget = WidgetID(id);
    return true;
}

IControlView* SessionRunner::QueryPanel(const SessionValue& value, StepOutcome* outcome) const {
    WidgetID panel;
    if (!ResolveWidget(value, &panel, outcome)) return nil;
    IControlView* view = PanelUtils::QueryPanelByWidgetID(panel);
    if (!view) *outcome = StepOutcome::CannotRun("no panel " + ShortenForMessage(value.text));
    return view;
}

// ---- the steps, in the order of SessionSteps.h

StepOutcome SessionRunner::RunStart(const SessionStep&) {
    if (HostApplication::Get().IsRunning()) return StepOutcome::Refused("the host is running");
    std::string error;
    if (!StartHost(&error)) return StepOutcome::CannotRun(error);
    return StepOutcome::OK();
}

StepOutcome SessionRunner::RunQuit(const SessionStep&) {
    if (!HostApplication::Get().IsRunning()) return StepOutcome::Refused("the host is not running");
    QuitHost();
    return StepOutcome::OK();
}

StepOutcome SessionRunner::RunRestart(const SessionStep& step) {
    if (HostApplication::Get().IsRunning()) QuitHost();
    return RunStart(step);
}

StepOutcome SessionRunner::RunMenu(const SessionStep& step) {
    uint32 id = 0;
    if (!ResolveID(step.args[0], &id))
        return StepOutcome::CannotRun("unknown name " + ShortenForMessage(step.args[0].text));
    const UIResult result = HostUI::ChooseMenu(ActionID(id));
    // An entry that is not in the menu is refused like a disabled one.
    return result.IsDone() ? StepOutcome::OK() : StepOutcome::Refused(result.reason);
}

StepOutcome SessionRunner::RunPress(const SessionStep& step) {
    return ActOn(step, [](const WidgetID& w) { return HostUI::Press(w); });
}

StepOutcome SessionRunner::RunType(const SessionStep& step) {
    return ActOn(step, [&step](const WidgetID& w) { return HostUI::TypeText(w, PMString(step.args[1].text)); });
}

StepOutcome SessionRunner::RunChoose(const SessionStep& step) {
    return ActOn(step,
                 [&step](const WidgetID& w) { return HostUI::Choose(w, static_cast<int32>(step.args[1].number)); });
}

StepOutcome SessionRunner::RunTick(const SessionStep& step) {
    return ActOn(step, [&step](const WidgetID& w) { return HostUI::Tick(w, step.args[1].number ? kTrue : kFalse); });
}

StepOutcome SessionRunner::RunShow(const SessionStep& step) {
    return ActOn(step, [](const WidgetID& w) { return HostUI::ShowPanel(w); });
}

StepOutcome SessionRunner::RunHide(const SessionStep& step) {
    return ActOn(step, [](const WidgetID& w) { return HostUI::HidePanel(w); });
}

StepOutcome SessionRunner::RunResize(const SessionStep& step) {
    return ActOn(step, [&step](const WidgetID& w) {
        return HostUI::ResizePanel(w, PMPoint(step.args[1].number, step.args[2].number));
    });
}

StepOutcome SessionRunner::RunAnswer(const SessionStep& step) {
    if (step.args[0].number < 1 || step.args[0].number > 3)
        return StepOutcome::CannotRun("an alert has the buttons 1 to 3");
    HostAlerts::PushScriptedAnswer(static_cast<int16>(step.args[0].number));
    return StepOutcome::OK();
}

StepOutcome SessionRunner::RunDialog(const SessionStep& step) {
    uint32 view = 0;
    if (!ResolveID(step.args[0], &view))
        return StepOutcome::CannotRun("unknown name " + ShortenForMessage(step.args[0].text));
    const DialogDecl* layout = HostUIResources::FindDialog(static_cast<RsrcID>(view));
    if (!layout) return StepOutcome::CannotRun("no dialog layout " + FormatID(view));
    std::vector<DialogStep> steps;
    for (const SessionDialogStep& s : step.dialog) {
        DialogStep d;
        d.kind = kDialogKinds[static_cast<size_t>(s.kind)];
        if (!s.args.empty()) {
            // The dialog's widgets by the names its layout gives them, the
            // host's (OK, Cancel) and the panels' by theirs.
            uint32 id = 0;
            bool found = s.args[0].isNumber ? (id = s.args[0].number, true) : false;
            for (const WidgetDecl& w : layout->widgets)
                if (!found && w.name == s.args[0].text) id = w.id.Get(), found = true;
            if (!found && !ResolveID(s.args[0], &id))
                return StepOutcome::CannotRun("unknown name " + ShortenForMessage(s.args[0].text) + " in " +
                                              ShortenForMessage(s.source));
            d.widget = WidgetID(id);
        }
        if (s.args.size() > 1) {
            d.text = PMString(s.args[1].text);
            d.number = static_cast<int32>(s.args[1].number);
        }
        steps.push_back(d);
    }
    HostScriptedDialogs::Push(static_cast<RsrcID>(view), steps);
    return StepOutcome::OK();
}

StepOutcome SessionRunner::RunNewDocument(const SessionStep& step) {
    return SessionLayout::NewDocument(step.args.empty() ? std::string() : step.args[0].text);
}

StepOutcome SessionRunner::RunOpen(const SessionStep& step) { return SessionLayout::Open(step.args[0].text); }

StepOutcome SessionRunner::RunSave(const SessionStep& step) { return SessionLayout::Save(step.args[0].text); }

StepOutcome SessionRunner::RunClose(const SessionStep&) { return SessionLayout::Close(); }

StepOutcome SessionRunner::RunPage(const SessionStep& step) { return SessionLayout::GoToPage(step.args[0].number); }

StepOutcome SessionRunner::RunSelectItems(const SessionStep& step) { return SessionLayout::SelectItems(step.pairs); }

StepOutcome SessionRunner::RunDeselect(const SessionStep&) { return SessionLayout::Deselect(); }

StepOutcome SessionRunner::RunSelectText(const SessionStep& step) {
    return SessionLayout::SelectText(step.args[0].number, step.args[1].number);
}

StepOutcome SessionRunner::RunLabel(const SessionStep& step) { return SessionLayout::LabelSelection(step.pairs); }

StepOutcome SessionRunner::RunTextFrame(const SessionStep& step) {
    return SessionLayout::DrawTextFrame(step.args[0].number, step.args[1].number, step.args[2].number,
                                        step.args[3].number);
}

StepOutcome SessionRunner::RunWriteText(const SessionStep& step) { return SessionLayout::WriteText(step.args[0].text); }

StepOutcome SessionRunner::RunDuplicate(const SessionStep&) { return SessionLayout::DuplicateSelection(); }

StepOutcome SessionRunner::RunCopy(const SessionStep&) { return SessionLayout::CopySelection(); }

StepOutcome SessionRunner::RunPaste(const SessionStep&) { return SessionLayout::Paste(); }

StepOutcome SessionRunner::RunDump(const SessionStep& step) {
    const std::string& what = step.args[0].text;
    TranscriptObject object;
    object.Add("step", fStepNumber);
    if (what == "panel") {
        StepOutcome outcome;
        InterfacePtr<IControlView> view(QueryPanel(step.args[1], &outcome));
        if (!view) return outcome;
        object.AddMembers(HostUI::DumpPanel(view));
    } else if (what == "menu") {
        object.AddMembers(HostUI::DumpMenu());
    } else if (what == "session") {
        std::string store;
        if (!SessionLayout::DumpSessionStore(&store)) return StepOutcome::CannotRun(store);
        object.Add("event", "session").AddJSON("keys", store);
    } else if (what == "tree") {
        WidgetID id;
        StepOutcome outcome;
        if (!ResolveWidget(step.args[1], &id, &outcome)) return outcome;
        IControlView* tree = HostTreeViews::FindTree(id);
        if (!tree)
            return StepOutcome::CannotRun("no tree " + ShortenForMessage(step.args[1].text) + " in a shown panel");
        object.AddMembers(HostTreeViews::DumpTree(tree));
    } else if (what == "document") {
        std::string dump;
        if (!SessionLayout::DumpFrontDocument(&dump)) return StepOutcome::CannotRun("no document is open");
        object.Add("event", "document").AddJSON("document", dump);
    } else {
        object.AddMembers(SessionLayout::DumpLayout());
    }
    fDump = object.GetText();
    return StepOutcome::OK();
}

StepOutcome SessionRunner::RunPicture(const SessionStep& step) {
    StepOutcome outcome;
    InterfacePtr<IControlView> view(QueryPanel(step.args[0], &outcome));
    if (!view) return outcome;
    std::string error;
    if (!SessionLayout::DrawPanel(view, step.args[1].text, &error)) return StepOutcome::CannotRun(error);
    return StepOutcome::OK();
}

StepOutcome SessionRunner::ActOnNode(const SessionStep& step, HostTreeViews::Act act) const {
    return ActOn(step,
                 [&step, act](const WidgetID& tree) { return HostTreeViews::ActOnNode(act, tree, step.args[1].text); });
}

StepOutcome SessionRunner::RunSelect(const SessionStep& step) { return ActOnNode(step, HostTreeViews::Act::kSelect); }

StepOutcome SessionRunner::RunClick(const SessionStep& step) { return ActOnNode(step, HostTreeViews::Act::kClick); }

StepOutcome SessionRunner::RunDoubleClick(const SessionStep& step) {
    return ActOnNode(step, HostTreeViews::Act::kDoubleClick);
}

StepOutcome SessionRunner::RunRightClick(const SessionStep& step) {
    return ActOnNode(step, HostTreeViews::Act::kRightClick);
}

StepOutcome SessionRunner::RunExpand(const SessionStep& step) { return ActOnNode(step, HostTreeViews::Act::kExpand); }

StepOutcome SessionRunner::RunCollapse(const SessionStep& step) {
    return ActOnNode(step, HostTreeViews::Act::kCollapse);
}

StepOutcome SessionRunner::RunRecordTreeCalls(const SessionStep& step) {
    HostTreeViews::SetRecordingCalls(step.args[0].number ? kTrue : kFalse);
    return StepOutcome::OK();
}

// A command of the plug-in run inside the session, on the session's host
// and front document, with the words after its name as its arguments
// (blanks separate them; a double-quoted word may hold blanks). Its exit
// code and output are the step's "command" dump; a command the plug-in
// does not offer cannot run.
StepOutcome SessionRunner::RunCommand(const SessionStep& step) {
    std::vector<std::string> words;
    if (!SplitWords(step.args[0].text, &words)) return StepOutcome::CannotRun("a quoted argument is not closed");
    if (words.empty()) return StepOutcome::CannotRun("no command named");
    IHostCommand* command = HostApplication::Get().FindCommand(words[0]);
    if (!command) return StepOutcome::CannotRun("the plug-in offers no command " + ShortenForMessage(words[0]));
    std::ostringstream out, err;
    const int32 exit = command->Run(std::vector<std::string>(words.begin() + 1, words.end()), out, err);
    TranscriptObject object;
    object.Add("step", fStepNumber)
        .Add("event", "command")
        .Add("name", words[0])
        .Add("exit", static_cast<int64_t>(exit));
    object.Add("out", out.str()).Add("err", err.str());
    fDump = object.GetText();
    return StepOutcome::OK();
}

// The mouse on the widget of a shown panel whose string data is the ID
// (a thumbnail of a grid): "click ID", "doubleclick ID" or "rightclick ID".
StepOutcome SessionRunner::RunThumbnail(const SessionStep& step) {
    const std::string& text = step.args[0].text;
    const size_t blank = text.find_first_of(" \t");
    const std::string act = text.substr(0, blank);
    std::string id = blank == std::string::npos ? std::string() : text.substr(text.find_first_not_of(" \t", blank));
    if (id.size() >= 2 && id.front() == '"' && id.back() == '"') id = id.substr(1, id.size() - 2);
    HostUI::MouseAct mouse = HostUI::MouseAct::kClick;
    if (act == "doubleclick")
        mouse = HostUI::MouseAct::kDoubleClick;
    else if (act == "rightclick")
        mouse = HostUI::MouseAct::kRightClick;
    else if (act != "click")
        return StepOutcome::CannotRun("a thumbnail takes click, doubleclick or rightclick");
    if (id.empty()) return StepOutcome::CannotRun("no ID named");
    return FromUIResult(HostUI::ClickWidgetWithData(mouse, PMString(id.c_str())));
}

// The wheel over a panel or a widget of a shown panel: "DELTA" (a whole
// number of steps, negative down) or "DELTA large" for the larger step.
StepOutcome SessionRunner::RunWheel(const SessionStep& step) {
    const std::string& text = step.args[1].text;
    char* end = nullptr;
    const long delta = std::strtol(text.c_str(), &end, 10);
    std::string rest = end ? std::string(end) : std::string();
    rest.erase(0, rest.find_first_not_of(" \t"));
    if (end == text.c_str() || !(rest.empty() || rest == "large"))
        return StepOutcome::CannotRun("a wheel step takes DELTA [large]");
    return ActOn(step, [&](const WidgetID& over) {
        return HostUI::TurnWheel(over, PMReal(static_cast<double>(delta)), rest == "large" ? kTrue : kFalse);
    });
}

// The user on a scroll bar: "VALUE" (a whole number), "start", "end", an
// arrow step "up" or "down", or a page "pageup" or "pagedown".
StepOutcome SessionRunner::RunScroll(const SessionStep& step) {
    const std::string& text = step.args[1].text;
    const std::pair<const char*, HostUI::ScrollAct> words[] = {
        {"start", HostUI::ScrollAct::kToStart}, {"end", HostUI::ScrollAct::kToEnd},
        {"up", HostUI::ScrollAct::kStepUp},     {"down", HostUI::ScrollAct::kStepDown},
        {"pageup", HostUI::ScrollAct::kPageUp}, {"pagedown", HostUI::ScrollAct::kPageDown},
    };
    HostUI::ScrollAct act = HostUI::ScrollAct::kToValue;
    int32 value = 0;
    bool known = false;
    for (const auto& [word, a] : words)
        if (text == word) {
            act = a;
            known = true;
        }
    if (!known) {
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || !end || *end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
            return StepOutcome::CannotRun("a scroll step takes VALUE, start, end, up, down, pageup or pagedown");
        value = static_cast<int32>(number);
    }
    return ActOn(step, [&](const WidgetID& bar) { return HostUI::Scroll(bar, act, value); });
}

// `drag FROM TO [modifier N]`: FROM is `tree TREE NODE`, `thumbnail MEDIAID`
// or `layout` (its selection); TO is `layout X Y` (points on the current
// page) or `tree TREE NODE`.
StepOutcome SessionRunner::RunDrag(const SessionStep& step) {
    std::vector<std::string> words;
    if (!SplitWords(step.args[0].text, &words)) return StepOutcome::CannotRun("a quoted argument is not closed");
    size_t at = 0;
    HostDragDrop::DragEnd ends[2];
    for (int e = 0; e < 2; ++e) {
        HostDragDrop::DragEnd& end = ends[e];
        const std::string kind = at < words.size() ? words[at++] : "";
        if (kind == "tree" && at + 2 <= words.size()) {
            end.kind = HostDragDrop::DragEnd::kTree;
            SessionValue tree;
            tree.text = words[at++];
            tree.isNumber = false;
            uint32 id = 0;
            char* stop = nil;
            if (tree.text.rfind("0x", 0) == 0) {
                id = static_cast<uint32>(std::strtoul(tree.text.c_str() + 2, &stop, 16));
                if (*stop != '\0') return StepOutcome::CannotRun("unknown name " + ShortenForMessage(tree.text));
            } else if (!ResolveID(tree, &id)) {
                return StepOutcome::CannotRun("unknown name " + ShortenForMessage(tree.text));
            }
            end.tree = WidgetID(id);
            end.node = words[at++];
        } else if (kind == "thumbnail" && e == 0 && at < words.size()) {
            end.kind = HostDragDrop::DragEnd::kThumbnail;
            end.media = words[at++];
        } else if (kind == "layout" && e == 0) {
            end.kind = HostDragDrop::DragEnd::kLayout;
        } else if (kind == "layout" && at + 2 <= words.size()) {
            end.kind = HostDragDrop::DragEnd::kLayout;
            char* stopX = nil;
            char* stopY = nil;
            const double x = std::strtod(words[at].c_str(), &stopX);
            const double y = std::strtod(words[at + 1].c_str(), &stopY);
            if (*stopX != '\0' || *stopY != '\0' || words[at].empty() || words[at + 1].empty())
                return StepOutcome::CannotRun("layout X Y takes two numbers");
            end.point = PMPoint(x, y);
            at += 2;
        } else {
            return StepOutcome::CannotRun(e == 0 ? "drag from tree TREE NODE, thumbnail MEDIAID or layout"
                                                 : "drag to layout X Y or tree TREE NODE");
        }
    }
    uint32 modifiers = 0;
    if (at + 2 == words.size() && words[at] == "modifier") {
        char* stop = nil;
        modifiers = static_cast<uint32>(std::strtoul(words[at + 1].c_str(), &stop, 10));
        if (*stop != '\0' || words[at + 1].empty()) return StepOutcome::CannotRun("modifier N takes a number");
    } else if (at != words.size()) {
        return StepOutcome::CannotRun("after the target only modifier N may follow");
    }
    return FromUIResult(HostDragDrop::Drag(ends[0], ends[1], modifiers));
}

// `page-picture NAME`: the front layout's current page as it prints,
// drawn as a JPEG into the pictures folder (step-NNNN-NAME.jpg) with a
// "picture" event; without --pictures nothing is drawn.
StepOutcome SessionRunner::RunPagePicture(const SessionStep& step) {
    ILayoutControlData* layout = HostLayoutGeometry::GetFrontLayout();
    if (!layout || !layout->GetPage().IsValid()) return StepOutcome::CannotRun("no layout window");
    std::string name;
    for (char c : step.args[0].text) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    if (name.empty()) return StepOutcome::CannotRun("page-picture takes a name");
    if (fPictures.empty()) return StepOutcome::OK();
    char number[16];
    std::snprintf(number, sizeof number, "%04lld", static_cast<long long>(fStepNumber));
    const std::string file = fPictures + "/step-" + number + "-" + name + ".jpg";
    FileUtils::ForgetLastWriteFailure();
    const ErrorCode drawn = HostSnapshot::SnapshotPage(layout->GetPageRef(), SnapshotOptions(), IDFile(file));
    TranscriptObject object;
    object.Add("step", fStepNumber)
        .Add("event", "picture")
        .Add("page", static_cast<int64>(HostPages::GetPageIndex(layout->GetPageRef()) + 1))
        .Add("file", file);
    // why, when its write said so (what stands at the name, say)
    const std::string& why = FileUtils::GetLastWriteFailure();
    if (drawn != kSuccess) object.Add("error", "the page could not be drawn" + (why.empty() ? "" : " (" + why + ")"));
    fDump = object.GetText();
    return StepOutcome::OK();
}

StepOutcome SessionRunner::RunTip(const SessionStep& step) {
    WidgetID widget;
    StepOutcome outcome;
    if (!ResolveWidget(step.args[0], &widget, &outcome)) return outcome;
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    IControlView* panel = panels ? panels->GetPanelFromWidgetID(widget) : nil;
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    IControlView* view = panel && panel->GetWidgetID() == widget
                             ? panel
                             : (data ? data->FindWidget(widget, IPanelControlData::kSearchAllLevels) : nil);
    if (!view || !panel->IsVisible())
        return StepOutcome::CannotRun("no widget " + ShortenForMessage(step.args[0].text) + " in a shown panel");
    TranscriptObject object;
    object.Add("step", fStepNumber);
    object.AddMembers(HostTips::DumpTip(view));
    fDump = object.GetText();
    return StepOutcome::OK();
}

}  // namespace

void PrintSessionHelp(std::ostream& os) {
    PrintSessionSteps(os);
    os << "IDs are hex (0x149706) or names: docs/session-names.md lists the plug-in's panels, widgets,\n"
          "dialog layouts and actions. A FILE is taken from the script's folder.\n"
          "The whole grammar, the results and the transcript: docs/host.md, \"Sessions\".\n";
}

int RunSessionCommand(const std::vector<std::string>& args, const HostOptions& options) {
    std::string transcriptPath, picturesFolder, scriptPath;
    HostCommandWords::WordReader words(args);
    while (words.Next()) {
        const std::string& a = words.GetWord();
        if (!words.IsOption()) {
            if (!scriptPath.empty()) {
                std::cerr << kUsage;
                return 2;
            }
            scriptPath = a;
        } else if ((a != "--transcript" && a != "--pictures") ||
                   !words.TakeValue(&(a == "--transcript" ? transcriptPath : picturesFolder))) {
            std::cerr << "layout-host session: unknown option " << words.GetGiven() << "\n" << kUsage;
            return 2;
        } else if (a == "--transcript" ? transcriptPath.empty() : picturesFolder.empty()) {
            // "" names nothing: it would be the transcript on standard output, or no pictures
            std::cerr << "layout-host session: " << a << (a == "--transcript" ? " needs a file" : " needs a folder")
                      << "\n"
                      << kUsage;
            return 2;
        }
    }
    if (!words.GetWrongUse().empty()) {
        std::cerr << "layout-host session: " << words.GetWrongUse() << "\n" << kUsage;
        return 2;
    }
    if (scriptPath.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    SessionScript script;
    std::string error;
    if (!script.Open(scriptPath, &error)) {
        std::cerr << "layout-host session: " << error << "\n";
        return 2;
    }
    // The whole script is read once before anything runs: a wrong line is
    // wrong use, and nothing has happened then.
    SessionStep step;
    while (script.ReadStep(&step)) {}
    if (script.HasError()) {
        std::cerr << "layout-host session: " << script.GetError() << "\n";
        return 2;
    }
    script.Rewind();
    if (!picturesFolder.empty()) {
        // The pictures need a folder they can be written into, made in the
        // folder the walk of its path holds, never through another user's link.
        struct stat info {};
        std::string why;
        int error = 0;
        std::string refusal;
        FileUtils::OpenWalkedFolder(picturesFolder, FileUtils::FolderMaking::kLast, 0755, &error, &refusal);
        if (!refusal.empty())
            why = refusal;
        else if (error != 0 && error != EEXIST)
            why = "the folder cannot be made";
        else if (stat(picturesFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            why = "not a folder";
        else if (access(picturesFolder.c_str(), W_OK | X_OK) != 0)
            why = "the folder cannot be written";
        if (!why.empty()) {
            std::cerr << "layout-host session: --pictures " << picturesFolder << ": " << why << "\n";
            return 2;
        }
    }
    SessionTranscript transcript;
    if (!transcript.Open(transcriptPath, &error)) {
        // a FIFO whose reader the stop ended the wait for is not finished,
        // as every output a stop leaves
        if (HostStop::IsOutputStopped()) {
            const int signal = HostStop::GetSignal();
            std::cerr << "layout-host session: stopped by " << HostStop::GetSignalName(signal)
                      << " before the first step; not finished, so not written: " << transcriptPath << "\n";
            return HostStop::GetExitStatus(signal);
        }
        std::cerr << "layout-host session: " << error << "\n";
        return 2;
    }
    SessionRunner runner(options, scriptPath, &transcript, picturesFolder);
    return runner.Run(&script);
}
