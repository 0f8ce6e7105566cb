/*
 * Turns each print job it receives into one JSON line at the end of a journal file in the
 * application's cache folder. The receiver builds the record and the append step finds the file,
 * makes its folder and writes. A failure to find, open or write the file comes back to the print
 * service as kFailure.
 */
#include "PrintJournal.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "Output.h"
#include "ReceiverInstaller.h"

namespace {

std::string UtcNow() {
    std::time_t now = std::time(nil);
    std::tm tm{};
    gmtime_r(&now, &tm);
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
    // fclose stands first so that it runs even after a short write; it flushes the buffer, so a
    // full disk may show up only here.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

ErrorCode WriteJob(const PrintJob& job) {
    const nlohmann::json record = {
        {"time", UtcNow()},
        {"book", job.book},
        {"preset", job.preset.name.GetUTF8String()},
        {"copies", job.preset.copies},
        {"paper", job.preset.paperSize.GetUTF8String()},
        {"documents", job.documents},
        {"pages", job.pages},
    };
    // The replace handler substitutes U+FFFD for invalid UTF-8, where the default one would throw.
    return AppendJournalLine(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) ? kSuccess
                                                                                                    : kFailure;
}

const ReceiverInstaller gPrintJournalInstaller(&HostPrint::SetPrintReceiver, &WriteJob);

}  // namespace

namespace HostPrint {

IDFile GetJournalFile() {
    IDFile cache;
    if (!FileUtils::GetAppCacheFolder(&cache)) return IDFile();
    FileUtils::AppendPath(&cache, PMString("LayoutHost/PrintJournal.jsonl"));
    return cache;
}

}  // namespace HostPrint
