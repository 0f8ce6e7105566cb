// PELogWriter: the optional log of a publishing run. The run writes an
// information entry at each step and an error entry at each failure; the
// entries are kept in memory, each kind in its own list in the order of
// writing, and can be written out to a file.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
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

    // The entries of each kind are formed when asked for.
    const K2Vector<PMString>& GetErrorEntries() const;
    const K2Vector<PMString>& GetInfoEntries() const;
    // The receiver of the entries to come (an empty function for none).
    void SetEntryReceiver(EntryReceiver receiver) { entryReceiver = std::move(receiver); }

    // The log as one XML document (UTF-8): the root element "log" holding
    // every entry in the order of writing, each with its time stamp (UTC,
    // ISO 8601, milliseconds) in the attribute "time"; an information entry
    // is the element named after its tag ("entry" with the attribute "tag"
    // when the tag is not an XML name), an error entry the "melding"
    // element with "niveau" and "functie"; texts are escaped. The file is
    // replaced only once the new log is whole. False when it cannot be
    // written (the reason is FileUtils::GetLastWriteFailure).
    bool16 WriteToFile(const IDFile& file) const;

    int32 errorCount = 0;
    bool16 enabled = kTrue;

private:
    // One entry: its name (an index into `names`; a run writes few distinct
    // tags and functions), its kind and its text (a stretch of `texts`).
    struct Written {
        int64 unixMillis;
        size_t textStart;
        uint32 textLength;
        uint32 name : 31;
        uint32 isError : 1;
    };
    void Record(bool16 isError, const PMString& name, const PMString& text);
    const PMString& NameOf(const Written& w) const { return names[w.name]; }
    PMString TextOf(const Written& w) const;
    // The entries of one kind not yet formed, added to the list.
    void FormEntries(bool16 errors, K2Vector<PMString>& entries, size_t& formedUpTo) const;

    EntryReceiver entryReceiver;
    std::deque<Written> written;  // both kinds, in the order of writing (kept where written)
    // every entry's text, one after another (kept where written), its
    // UTF-16 units as UTF-8 (a lone surrogate as the three bytes of its
    // value), so that each reads back unit for unit
    std::deque<char> texts;
    std::vector<PMString> names;
    std::unordered_map<std::u16string, uint32> nameIndex;  // name -> index in names
    uint32 lastName = 0;  // the index of the name written last (none while names is empty)
    mutable K2Vector<PMString> errorEntries, infoEntries;
    mutable size_t errorsFormedUpTo = 0, infoFormedUpTo = 0;  // the entries of `written` looked at for each list
};
