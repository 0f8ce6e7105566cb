// The script runner: records runs and answers a configured result.
#include "ScriptRunner.h"

namespace {
struct ScriptState {
    ErrorCode result = kSuccess;
    std::vector<ScriptRun> runs;
    std::map<std::string, std::string> arguments;
};
ScriptState& State() {
    static ScriptState s;
    return s;
}
}  // namespace

namespace HostScripts {

ErrorCode RunScript(const IDFile& file) {
    if (file.IsEmpty() || !FileUtils::DoesFileExist(file) || FileUtils::IsDirectory(file)) return kFileNotFoundError;
    State().runs.push_back(ScriptRun{file.GetPath(), State().arguments});
    return State().result;
}

void SetRunResult(ErrorCode result) { State().result = result; }
ErrorCode GetRunResult() { return State().result; }
const std::vector<ScriptRun>& GetRuns() { return State().runs; }
void ClearRuns() { State().runs.clear(); }

void SetScriptArgument(const PMString& name, const PMString& value) {
    if (!name.IsEmpty()) State().arguments[name.GetUTF8String()] = value.GetUTF8String();
}

PMString GetScriptArgument(const PMString& name) {
    auto it = State().arguments.find(name.GetUTF8String());
    return it == State().arguments.end() ? PMString() : PMString(it->second);
}

void ClearScriptArguments() { State().arguments.clear(); }

}  // namespace HostScripts
