/*
 * Runs commands and groups them into nested sequences that are committed or undone as one. The
 * global error code carries the outcome: ProcessCommand clears it, lets the command set it and
 * leaves a failure standing, so the end of the outermost sequence sees it and has the keeper undo.
 * All state is in unlocked namespace-scope variables, so calls must not overlap between threads.
 */
#include "ICommand.h"
#include "ObjectModel.h"

#include <memory>
#include <utility>

namespace {
ErrorCode gGlobalError = kSuccess;
CmdUtils::CommandReceiver gCommandReceiver = nil;
bool16 gReporting = kTrue;
CmdUtils::ISequenceKeeper* gKeeper = nil;

class CommandSequence : public ICommandSequence {
public:
    void SetName(const PMString& name) override { fName = name; }
    PMString GetName() const override { return fName; }
    // The name, leaving the sequence unnamed.
    PMString TakeName() {
        PMString name = std::move(fName);
        // A moved-from string may hold anything, so it is emptied explicitly.
        fName = PMString();
        return name;
    }

private:
    PMString fName;
};

// The open sequences, outermost first; the ended ones, unnamed, begin the
// next sequences (a run begins and ends many).
std::vector<std::unique_ptr<CommandSequence>> gSequences;
std::vector<std::unique_ptr<CommandSequence>> gEndedSequenceObjects;
std::vector<CmdUtils::SequenceRecord> gEnded;
ErrorCode gCodeBeforeSequence = kSuccess;  // restored when the outermost sequence succeeds
constexpr size_t kEndedKept = 100;

// Ends the innermost open sequence; the outermost one decides.
ErrorCode EndInnermost() {
    if (gSequences.empty()) return gGlobalError;
    const ErrorCode code = gGlobalError;
    // Inner sequences neither commit nor undo; a failure inside one stays in the global code until
    // the outermost ends.
    if (gSequences.size() == 1) {
        CmdUtils::SequenceRecord record;
        record.error = code;
        record.undone = code != kSuccess;
        if (gKeeper) {
            if (record.undone)
                gKeeper->Undo();
            else
                gKeeper->Commit();
        }
        if (gEnded.size() >= kEndedKept) gEnded.erase(gEnded.begin());
        record.name = gSequences.back()->TakeName();
        gEnded.push_back(std::move(record));
        if (code == kSuccess) gGlobalError = gCodeBeforeSequence;
    }
    // Clears an inner sequence's name, which goes unrecorded, before the object is reused.
    gSequences.back()->TakeName();
    gEndedSequenceObjects.push_back(std::move(gSequences.back()));
    gSequences.pop_back();
    return code;
}
}  // namespace

namespace ErrorUtils {
ErrorCode PMGetGlobalErrorCode() { return gGlobalError; }
void PMSetGlobalErrorCode(ErrorCode code) { gGlobalError = code; }
}  // namespace ErrorUtils

namespace CmdUtils {
ICommand* CreateCommand(ClassID cls) {
    return static_cast<ICommand*>(ObjectModel::Get().CreateInstance(cls, IID_ICOMMAND));
}

ErrorCode ProcessCommand(ICommand* cmd) {
    if (!cmd) return kFailure;
    InterfacePtr<ICommand> hold(cmd, IID_ICOMMAND);  // keeps the command alive while it runs
    ErrorCode saved = gGlobalError;
    // Kept before DoCommand, while the items are still unchanged; outside a sequence nothing is
    // kept.
    if (gKeeper && !gSequences.empty()) {
        const UIDList* items = cmd->GetItemList();
        if (items) gKeeper->Keep(*items);
    }
    gGlobalError = kSuccess;
    cmd->DoCommand();
    // Read before the notification, so an error set by an observer does not alter the result.
    ErrorCode result = gGlobalError;
    if (result == kSuccess) cmd->DoNotifyCommand();
    if (gCommandReceiver && gReporting) {
        const UIDList* items = cmd->GetItemList();
        gCommandReceiver(CommandRecord{GetClass(cmd), cmd->GetName(), cmd->GetCreatorID(), result,
                                       items ? *items : UIDList(), static_cast<int32>(gSequences.size())});
    }
    // Success puts the earlier code back: if 5 stood before and this command succeeds, 5 stands
    // again and the sequence is still undone.
    gGlobalError = result != kSuccess ? result : saved;
    return result;
}

// Gives nil at the depth limit, where nothing was opened and so nothing must be ended. The pointer
// is good until the sequence ends; its object then serves a later one.
ICommandSequence* BeginCommandSequence() {
    if (gSequences.size() >= static_cast<size_t>(kMaxSequenceDepth)) return nil;
    if (gSequences.empty()) {
        // The outermost sequence ends with what was set inside it.
        gCodeBeforeSequence = gGlobalError;
        gGlobalError = kSuccess;
        if (gKeeper) gKeeper->Begin();
    }
    if (gEndedSequenceObjects.empty()) {
        gSequences.push_back(std::make_unique<CommandSequence>());
    } else {
        gSequences.push_back(std::move(gEndedSequenceObjects.back()));
        gEndedSequenceObjects.pop_back();
    }
    return gSequences.back().get();
}

ErrorCode EndCommandSequence(ICommandSequence* seq) {
    bool open = false;
    // Looked up first, so nil or a sequence no longer open closes nothing.
    for (const auto& s : gSequences) open = open || s.get() == seq;
    if (!open) return gGlobalError;
    ErrorCode code = gGlobalError;
    // Sequences left open inside go first: with A, B and C open, ending A ends C, B, then A.
    while (!gSequences.empty()) {
        const bool last = gSequences.back().get() == seq;
        code = EndInnermost();
        if (last) break;
    }
    return code;
}

ErrorCode EndCommandSequence() { return EndInnermost(); }

int32 GetSequenceDepth() { return static_cast<int32>(gSequences.size()); }

const std::vector<SequenceRecord>& GetEndedSequences() { return gEnded; }
void ClearEndedSequences() { gEnded.clear(); }

// The keeper is not owned here. One swapped in during a sequence gets its Commit or Undo without
// having had Begin.
ISequenceKeeper* SetSequenceKeeper(ISequenceKeeper* keeper) {
    ISequenceKeeper* former = gKeeper;
    gKeeper = keeper;
    return former;
}

CommandReceiver SetCommandReceiver(CommandReceiver receiver) {
    const CommandReceiver former = gCommandReceiver;
    gCommandReceiver = receiver;
    return former;
}

// Returns the former setting for the caller to restore; commands run either way.
bool16 SetReportingCommands(bool16 report) {
    const bool16 former = gReporting;
    gReporting = report;
    return former;
}

bool16 IsReportingCommands() { return gReporting; }
}  // namespace CmdUtils
