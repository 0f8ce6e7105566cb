/*
 * Holds a test's choice of installed font families and offers it to the font service through a
 * source function installed at load.
 */
#include "InstalledFontSettings.h"

#include "ReceiverInstaller.h"

namespace {

struct Settings {
    bool chosen = false;
    std::vector<FontFamilyInfo> families;
};

Settings& State() {
    static Settings settings;
    return settings;
}

// Nil means nothing was chosen; an empty list that was chosen is still returned.
const std::vector<FontFamilyInfo>* ChosenFamilies() { return State().chosen ? &State().families : nil; }

const ReceiverInstaller gFontSettingsInstaller(&HostFonts::SetInstalledFamiliesSource, &ChosenFamilies);

}  // namespace

namespace HostFonts {

void SetInstalledFamilies(const std::vector<FontFamilyInfo>& families) {
    State().chosen = true;
    State().families = families;
}

void ResetInstalledFamilies() { State() = Settings(); }

}  // namespace HostFonts
