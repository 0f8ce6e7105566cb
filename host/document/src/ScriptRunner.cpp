// The script runner: reports each run and answers the receiver's result.
#include "ScriptRunner.h"

#include "HostRegistration.h"

namespace {
struct ScriptState {
    int32 runs = 0;
    ScriptRun last;
    std::map<std::string, std::string> arguments;
};
// Kept outside ScriptState, so ResetRunner leaves an installed receiver in place.
HostScripts::RunReceiver gRunReceiver = nil;
ScriptState& State() {
    static ScriptState s;
    return s;
}

// Each host run starts without runs and arguments.
void ResetRunner() { State() = ScriptState(); }
HostModuleRegistrar gScriptRunnerRegistrar(&ResetRunner);
}  // namespace

namespace HostScripts {

// A path that is empty, missing or a directory leaves the count and the last run as they were.
ErrorCode RunScript(const IDFile& file) {
    if (file.IsEmpty() || !FileUtils::DoesFileExist(file) || FileUtils::IsDirectory(file)) return kFileNotFoundError;
    // Counted and recorded before the receiver is called, so a run whose receiver returns an error
    // still counts.
    ++State().runs;
    State().last = ScriptRun{file.GetPath(), State().arguments};
    return gRunReceiver ? gRunReceiver(State().last) : kSuccess;
}

int32 CountRuns() { return State().runs; }
ScriptRun GetLastRun() { return State().last; }

RunReceiver SetRunReceiver(RunReceiver receiver) {
    const RunReceiver former = gRunReceiver;
    gRunReceiver = receiver;
    return former;
}

void SetScriptArgument(const PMString& name, const PMString& value) {
    if (!name.IsEmpty()) State().arguments[name.GetUTF8String()] = value.GetUTF8String();
}

// Looks up with find, since operator[] would add an empty entry for an unknown name and the next
// run would record it.
PMString GetScriptArgument(const PMString& name) {
    auto it = State().arguments.find(name.GetUTF8String());
    return it == State().arguments.end() ? PMString() : PMString(it->second);
}

// RunScript leaves the arguments set, so they carry over to later runs until cleared here or by
// ResetRunner.
void ClearScriptArguments() { State().arguments.clear(); }

}  // namespace HostScripts
