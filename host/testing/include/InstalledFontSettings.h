// The installed-font settings: the set of installed font families that a
// test or a configuration chooses in place of the host's defaults. For
// tests and layout-host.
#pragma once
#include <vector>
#include "Fonts.h"

namespace HostFonts {
// Replaces the installed set.
void SetInstalledFamilies(const std::vector<FontFamilyInfo>& families);
// Back to the host's defaults.
void ResetInstalledFamilies();
}  // namespace HostFonts
