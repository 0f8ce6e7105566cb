/*
 * Notes each script run it is handed and answers with a result that the test can set beforehand.
 */
#include "RecordedScriptRuns.h"

#include "HostRegistration.h"
#include "ReceiverInstaller.h"

namespace {

struct Recording {
    ErrorCode result = kSuccess;
    std::vector<ScriptRun> runs;
};

Recording& State() {
    static Recording recording;
    return recording;
}

ErrorCode RecordRun(const ScriptRun& run) {
    State().runs.push_back(run);
    return State().result;
}

const ReceiverInstaller gRunRecorderInstaller(&HostScripts::SetRunReceiver, &RecordRun);

// Each host run starts without runs, answering kSuccess.
void ResetRecording() { State() = Recording(); }
HostModuleRegistrar gRunRecordingRegistrar(&ResetRecording);

}  // namespace

namespace HostScripts {

// This refers to the live list: a later run may move its elements, and a clear empties it.
const std::vector<ScriptRun>& GetRuns() { return State().runs; }
// The result set with SetRunResult survives this; ResetRecording puts back both.
void ClearRuns() { State().runs.clear(); }
void SetRunResult(ErrorCode result) { State().result = result; }
ErrorCode GetRunResult() { return State().result; }

}  // namespace HostScripts
