/*
 * Keeps a copy of the latest SWF export's settings for a test to read; the next export overwrites
 * it.
 */
#include "RecordedExports.h"

#include "HostRegistration.h"
#include "ReceiverInstaller.h"

namespace {

SWFExportSettings& Last() {
    static SWFExportSettings last;
    return last;
}

void KeepSettings(const SWFExportSettings& settings) { Last() = settings; }

const ReceiverInstaller gExportRecorderInstaller(&HostSWFExport::SetExportReceiver, &KeepSettings);

// Each host run starts with the defaults.
void ResetLast() { Last() = SWFExportSettings(); }
HostModuleRegistrar gExportRecordingRegistrar(&ResetLast);

}  // namespace

namespace HostSWFExport {

// Returns a copy, so a later export or reset leaves the caller's settings unchanged.
SWFExportSettings GetLastExportSettings() { return Last(); }

}  // namespace HostSWFExport
