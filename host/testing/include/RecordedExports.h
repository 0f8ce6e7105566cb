// The settings of the last SWF export, as the export command reports them.
// For tests and layout-host.
#pragma once
#include "Output.h"

namespace HostSWFExport {
// The settings of the last SWF export command that ran (the defaults until
// one ran since the host started).
SWFExportSettings GetLastExportSettings();
}  // namespace HostSWFExport
