// PELogWriter: the optional log of a publishing run. The run writes an
// information entry at each step and an error entry at each failure; the
// entries are kept in memory, each kind in its own list in the order of
// writing, and can be written out to a file.
#pragma once
#include "IDFile.h"
#include "K2Vector.h"
#include "PMString.h"

class PELogWriter {
public:
    // A new writer is enabled and has no entries.
    PELogWriter() = default;

    // "<" tag ">" text "</" tag ">" and a line break; nothing when disabled.
    void WriteInfo(PMString tag, PMString text);
    // Four blanks, <melding niveau="2" functie="function">text</melding>
    // and a line break; counts the error. Nothing when disabled.
    void WriteError(PMString function, PMString text);

    const K2Vector<PMString>& GetErrorEntries() const { return errorEntries; }
    const K2Vector<PMString>& GetInfoEntries() const { return infoEntries; }
    // Every information entry, then every error entry, as written (UTF-8).
    // False when the file cannot be written.
    bool16 WriteToFile(const IDFile& file) const;

    int32 errorCount = 0;
    bool16 enabled = kTrue;

private:
    K2Vector<PMString> errorEntries;
    K2Vector<PMString> infoEntries;
};
