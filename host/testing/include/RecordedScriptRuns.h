// The script runs the host's runner reported, and the result it answers
// them with. For tests and layout-host.
#pragma once
#include <vector>
#include "ScriptRunner.h"

namespace HostScripts {
// Every run since the last ClearRuns (a host start clears them), in order.
const std::vector<ScriptRun>& GetRuns();
void ClearRuns();
// The result every run answers: kSuccess until set, and again at each host
// start.
void SetRunResult(ErrorCode result);
ErrorCode GetRunResult();
}  // namespace HostScripts
