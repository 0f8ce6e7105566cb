// PELogWriter: the optional log of a publishing run. The run writes an
// information entry at each step and an error entry at each failure; the
// entries are kept in memory, each kind in its own list in the order of
// writing, and can be written out to a file.
#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "IDFile.h"
#include "K2Vector.h"
#include "PMString.h"

class PELogWriter {
public:
    // Called with each entry as it is written: kTrue for an error entry,
    // the tag (information) or the function (error), and the text.
    using EntryReceiver = std::function<void(bool16 isError, const PMString& name, const PMString& text)>;

    // A new writer is enabled and has no entries.
    PELogWriter() = default;

    // "<" tag ">" text "</" tag ">" and a line break; nothing when disabled.
    void WriteInfo(const PMString& tag, const PMString& text);
    // Four blanks, <melding niveau="2" functie="function">text</melding>
    // and a line break; counts the error. Nothing when disabled.
    void WriteError(const PMString& function, const PMString& text);

    const K2Vector<PMString>& GetErrorEntries() const { return errorEntries; }
    // The information entries are formed when asked for.
    const K2Vector<PMString>& GetInfoEntries() const;
    // The receiver of the entries to come (an empty function for none).
    void SetEntryReceiver(EntryReceiver receiver) { entryReceiver = std::move(receiver); }

    // The log as one XML document (UTF-8): the root element "log" holding
    // every entry in the order of writing, each with its time stamp (UTC,
    // ISO 8601, milliseconds) in the attribute "time"; an information entry
    // is the element named after its tag ("entry" with the attribute "tag"
    // when the tag is not an XML name), an error entry the "melding"
    // element with "niveau" and "functie"; texts are escaped. False when the
    // file cannot be written.
    bool16 WriteToFile(const IDFile& file) const;

    int32 errorCount = 0;
    bool16 enabled = kTrue;

private:
    struct Written {
        bool16 isError;
        PMString name;
        PMString text;
        int64 unixMillis;
    };
    void Record(bool16 isError, const PMString& name, const PMString& text);

    EntryReceiver entryReceiver;
    std::deque<Written> written;  // both kinds, in the order of writing (kept where written)
    K2Vector<PMString> errorEntries;
    mutable K2Vector<PMString> infoEntries;
    mutable size_t infoFormedUpTo = 0;  // the entries of `written` looked at for infoEntries
};
