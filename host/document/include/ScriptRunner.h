// The host's script runner. It never executes anything: each run (the
// file, and the script arguments set at the time) is reported to the run
// receiver, which answers its result (the testing module records the runs
// and answers the configured result, RecordedScriptRuns.h); without a
// receiver a run succeeds. The script arguments are a table of named
// values, kept until cleared.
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
// For a file that exists: the run is reported and the receiver's answer
// (kSuccess without a receiver) is the result. kFileNotFoundError for a
// missing file, which does not run.
ErrorCode RunScript(const IDFile& file);
// The number of runs since the host started, and the last of them (an
// empty file when none): a caller sees whether its call ran.
int32 CountRuns();
ScriptRun GetLastRun();
// The receiver gets each run and answers its result. Returns the receiver
// it replaces.
typedef ErrorCode (*RunReceiver)(const ScriptRun& run);
RunReceiver SetRunReceiver(RunReceiver receiver);

void SetScriptArgument(const PMString& name, const PMString& value);
PMString GetScriptArgument(const PMString& name);
void ClearScriptArguments();
}  // namespace HostScripts
