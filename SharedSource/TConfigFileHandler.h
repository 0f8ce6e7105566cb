// TConfigFileHandler: reads and rewrites the key=value lines of the
// plug-in's configuration file (config.ini). The handler knows no keys of
// its own. Callers make a local handler per task, call OpenConfig first and
// then read or write; without a held path reads give "" and writes false.
#pragma once
#include <string>

#include "PMString.h"

class TConfigFileHandler {
public:
    TConfigFileHandler();
    ~TConfigFileHandler();

    // True, and the path is held, when a file exists at the path; false
    // and no path held otherwise.
    bool OpenConfig(PMString path);
    // The value of the first line that begins with the key: the text after
    // the line's first "=" (the whole line without one), white space trimmed
    // from both ends. "" when no line begins with the key or the file cannot
    // be read. The section is not used.
    PMString ReadConfigValue(PMString section, PMString key) const;
    // Rewrites every line that begins with the key as key=value and a line
    // feed, through a copy beside the file ("temp" appended to its path)
    // that then replaces it in one step. A key without a line is not added.
    // The copy is always created new at that name, never through a link
    // found there. When the path is a link, the file it points to is
    // rewritten and the link stays. A key or value holding a line break is
    // refused. True when the file was rewritten; on any failure false, with
    // the file as it was and no copy left behind, and a file that could not
    // be rewritten, or one named to OpenConfig that was not there, is told
    // (FileUtils::ReportUnsavedSetting: the file, the key and why: what
    // stands at the name, or the system's words). The section is not used.
    bool WriteConfigValue(PMString section, PMString key, PMString value);

    const PMString& GetConfigPath() const { return fConfigPath; }

private:
    // The rewrite of the file at the path; false with *why when it fails.
    static bool RewriteFile(const std::string& path, const std::string& keyBytes, const std::string& valueBytes,
                            std::string* why);

    PMString fConfigPath;
    // the path the last OpenConfig named, held or not
    PMString fNamedPath;
};
