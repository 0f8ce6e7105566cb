// Printing books: print presets, the print data of each book, and the
// print journal in place of a printer.
#include "Output.h"
#include <ctime>
#include <map>

#include <nlohmann/json.hpp>

#include "OutputRender.h"

namespace {

// Keeps a list of print presets and one preset per book, and turns a print request into a line of
// JSON. SetBookPrintData and PrintBook each run a command that signals failure through the global
// error code. PrintBookCmd takes the preset from GetBookPrintData, walks the book's documents for
// their paths and a page total, and passes the record to AppendJournalLine. Presets and book data
// are globals in memory; RegisterPrinting sets them to their starting state, which provides the
// preset at index 0 used as the fallback.
constexpr ImplementationID kSetBookPrintDataCmdImpl = ImplementationID(0x7F1303);
constexpr ImplementationID kPrintBookCmdImpl = ImplementationID(0x7F1304);

output::PresetList<PrintPreset> gPresets;
// Holds copies, so a later change to the preset list leaves a book's data as it was.
std::map<UIDRef, PrintPreset> gBookPrintData;

std::vector<PrintPreset> DefaultPresets() {
    std::vector<PrintPreset> list(1);
    list[0].name = PMString("[Default]");
    return list;
}

std::string UtcNow() {
    std::time_t now = std::time(nil);
    std::tm tm{};
    gmtime_r(&now, &tm);
    // The text takes 20 characters and a terminator, 21 of the 32 bytes.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Appends one line to the journal in a single write.
bool AppendJournalLine(const std::string& line) {
    const IDFile journal = HostPrint::GetJournalFile();
    if (journal.IsEmpty()) return false;
    FileUtils::CreateFolderIfNeeded(FileUtils::GetPathOnly(journal));
    FILE* f = FileUtils::OpenFile(journal, "ab");
    if (!f) return false;
    const std::string text = line + "\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close stands first in the expression so that it happens even after a short write. Its
    // result counts because buffered bytes may fail to reach the file only at this point.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

class SetBookPrintDataCmd : public Command {
public:
    explicit SetBookPrintDataCmd(IPMUnknown* boss) : Command(boss) {}
    UIDRef fBook;
    int32 fPresetIndex = -1;

protected:
    void Do() override {
        // The index is checked when the command runs, and a bad one leaves the book's former data
        // untouched.
        if (!HostBooks::IsBook(fBook) || fPresetIndex < 0 || fPresetIndex >= gPresets.Count()) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        gBookPrintData[fBook] = gPresets.GetNth(fPresetIndex);
    }
    PMString CreateName() override { return PMString("Set Book Print Data"); }
};

class PrintBookCmd : public Command {
public:
    explicit PrintBookCmd(IPMUnknown* boss) : Command(boss) {}
    UIDRef fBook;

protected:
    void Do() override {
        IDFile bookFile;
        if (!HostBooks::GetBookFile(fBook, &bookFile)) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        const PrintPreset preset = HostPrint::GetBookPrintData(fBook);
        nlohmann::json documents = nlohmann::json::array();
        int32 pages = 0;
        // The walk fills `documents` and `pages` through the captured references, so the record
        // has to be built after it.
        const bool read = output::ForEachBookDocument(fBook, [&](const UIDRef& d) {
            IDFile f;
            HostDocuments::GetFile(d, &f);
            documents.push_back(f.GetPath());
            pages += HostPages::CountPages(d);
            return true;
        });
        nlohmann::json record = {
            {"time", UtcNow()},
            {"book", bookFile.GetPath()},
            {"preset", preset.name.GetUTF8String()},
            {"copies", preset.copies},
            {"paper", preset.paperSize.GetUTF8String()},
            {"documents", documents},
            {"pages", pages},
        };
        // An incomplete walk writes no line at all. Indent -1 keeps the JSON on one line, as a
        // journal with one record per line needs, and the replace handler substitutes invalid
        // UTF-8, for example in a path, where the default would throw.
        if (!read || !AppendJournalLine(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
    }
    PMString CreateName() override { return PMString("Print Book"); }
};

void RegisterPrinting() {
    output::RegisterOutputCommand<SetBookPrintDataCmd>(kSetBookPrintDataCmdBoss, kSetBookPrintDataCmdImpl,
                                                       "kSetBookPrintDataCmdBoss");
    output::RegisterOutputCommand<PrintBookCmd>(kPrintBookCmdBoss, kPrintBookCmdImpl, "kPrintBookCmdBoss");
    gPresets.Reset(DefaultPresets());
    gBookPrintData.clear();
}

const HostModuleRegistrar gRegistrar(&RegisterPrinting);

}  // namespace

namespace HostPrint {

int32 CountPresets() { return gPresets.Count(); }
PrintPreset GetNthPreset(int32 index) { return gPresets.GetNth(index); }
int32 FindPreset(const PMString& name) { return gPresets.Find(name); }
int32 AddPreset(const PrintPreset& preset) { return gPresets.Add(preset); }

ErrorCode SetBookPrintData(const UIDRef& book, int32 presetIndex) {
    return output::RunOutputCommand<SetBookPrintDataCmd>(kSetBookPrintDataCmdBoss, UIDList(book),
                                                         [&](SetBookPrintDataCmd& c) {
                                                             c.fBook = book;
                                                             c.fPresetIndex = presetIndex;
                                                         });
}

// An entry whose reference is no longer a book is ignored; the first preset then serves, as it
// does for a book without data.
PrintPreset GetBookPrintData(const UIDRef& book) {
    auto it = gBookPrintData.find(book);
    if (it != gBookPrintData.end() && HostBooks::IsBook(book)) return it->second;
    return gPresets.GetNth(0);
}

ErrorCode PrintBook(const UIDRef& book) {
    if (!HostBooks::IsBook(book)) return kFailure;
    return output::RunOutputCommand<PrintBookCmd>(kPrintBookCmdBoss, UIDList(book),
                                                  [&](PrintBookCmd& c) { c.fBook = book; });
}

IDFile GetJournalFile() {
    IDFile cache;
    // The empty file tells AppendJournalLine that there is nowhere to write, which makes the print
    // command fail.
    if (!FileUtils::GetAppCacheFolder(&cache)) return IDFile();
    FileUtils::AppendPath(&cache, PMString("LayoutHost/PrintJournal.jsonl"));
    return cache;
}

}  // namespace HostPrint
