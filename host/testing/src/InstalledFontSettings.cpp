#include "InstalledFontSettings.h"

namespace {

struct Settings {
    bool chosen = false;
    std::vector<FontFamilyInfo> families;
};

Settings& State() {
    static Settings settings;
    return settings;
}

const std::vector<FontFamilyInfo>* ChosenFamilies() { return State().chosen ? &State().families : nil; }

// The settings give the installed set from the moment the host library loads.
struct FontSettingsInstaller {
    FontSettingsInstaller() { HostFonts::SetInstalledFamiliesSource(&ChosenFamilies); }
} gFontSettingsInstaller;

}  // namespace

namespace HostFonts {

void SetInstalledFamilies(const std::vector<FontFamilyInfo>& families) {
    State().chosen = true;
    State().families = families;
}

void ResetInstalledFamilies() { State() = Settings(); }

}  // namespace HostFonts
