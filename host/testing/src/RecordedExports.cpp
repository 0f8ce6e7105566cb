#include "RecordedExports.h"

#include "HostRegistration.h"

namespace {

SWFExportSettings& Last() {
    static SWFExportSettings last;
    return last;
}

void KeepSettings(const SWFExportSettings& settings) { Last() = settings; }

// The recording receives the exports from the moment the host library loads.
struct ExportRecorderInstaller {
    ExportRecorderInstaller() { HostSWFExport::SetExportReceiver(&KeepSettings); }
} gExportRecorderInstaller;

// Each host run starts with the defaults.
void ResetLast() { Last() = SWFExportSettings(); }
HostModuleRegistrar gExportRecordingRegistrar(&ResetLast);

}  // namespace

namespace HostSWFExport {

SWFExportSettings GetLastExportSettings() { return Last(); }

}  // namespace HostSWFExport
