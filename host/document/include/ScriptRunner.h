// The host's script runner. It never executes anything: each run is
// recorded (the file, and the script arguments set at the time) and
// answered with the configured result. The script arguments are a table
// of named values, kept until cleared.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "Documents.h"

struct ScriptRun {
    std::string file;
    std::map<std::string, std::string> arguments;
};

namespace HostScripts {
// kSuccess for a file that exists and the configured result (kSuccess until
// set otherwise); kFileNotFoundError for a missing file, which is not recorded.
ErrorCode RunScript(const IDFile& file);
void SetRunResult(ErrorCode result);
ErrorCode GetRunResult();
const std::vector<ScriptRun>& GetRuns();
void ClearRuns();

void SetScriptArgument(const PMString& name, const PMString& value);
PMString GetScriptArgument(const PMString& name);
void ClearScriptArguments();
}  // namespace HostScripts
