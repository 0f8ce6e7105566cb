// A setting saved into a configuration file as the plug-in saves one, for
// the tests that look at what its rewrite does at the file's name.
#pragma once
#include <string>

#include "PMString.h"
#include "ReplacingFile.h"
#include "TConfigFileHandler.h"

// Opens the configuration file at the path and writes KEY=VALUE in the
// section: "" when saved, else why not as the handler tells it (the
// receiver of the settings that could not be saved).
inline std::string WriteConfigSetting(const std::string& path, const char* section, const char* key,
                                      const char* value) {
    static std::string unsaved;
    TConfigFileHandler handler;
    if (!handler.OpenConfig(PMString(path))) return "config.ini was not opened";
    unsaved.clear();
    FileUtils::SetUnsavedSettingReceiver(
        [](const std::string& /*file*/, const std::string& /*key*/, const std::string& why) { unsaved = why; });
    const bool saved = handler.WriteConfigValue(PMString(section), PMString(key), PMString(value));
    FileUtils::SetUnsavedSettingReceiver(nullptr);
    return saved ? "" : unsaved;
}
