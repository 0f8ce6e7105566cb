// `layout-host publish`: runs the publishing run on a project file and
// prints its result string on one line (or, with --json, one JSON object),
// and the snapshot's path when one was asked for and written. Each error
// entry of the run goes to standard error as it is written, and so do
// warnings about the documents made. Exit status 0 for a clean run, 3 when
// the run logged an error entry, the log file cannot be written or the
// snapshot asked for was not written, 2 for wrong use, 1 when the run made
// nothing; SIGINT, SIGTERM or SIGHUP stop the run at its next safe point
// (130, 143, 129).
#include "MTPublishCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "HostCommandList.h"
#include "HostCommandWords.h"
#include "LocaleSetting.h"
#include "MTRunReport.h"
#include "PELogWriter.h"
#include "HostStop.h"
#include "TPublisher.h"

namespace {

const char kUsage[] =
    "usage: layout-host publish [--product-class N] [--log FILE] [--json]\n"
    "                           [--snapshot FILE --resolution R [--whole-page]] PROJECT.xml\n";

const char kHelp[] =
    "Runs the publishing run on a project file and prints the files it made, each followed by\n"
    "\";\". Every output but the snapshot is written beside the project file; the snapshot's\n"
    "path follows on a line of its own (\"snapshot: PATH\"; with --json its \"snapshot\").\n"
    "A snapshot run builds and saves the documents and takes the snapshot of the first one it\n"
    "made; it makes no book, no book PDF and no PDF or SWF of a document. It prints the\n"
    "documents it saved as its result line, then \"snapshot: PATH\" once the snapshot is written.\n"
    "options:\n"
    "  --product-class N    the product class of the run, hex (0x400) or decimal\n"
    "  --log FILE           write the run's log to FILE (XML, each entry with its time)\n"
    "  --json               print the result as one JSON object: files by kind, error\n"
    "                       entries and warnings\n"
    "  --snapshot FILE      write a JPEG snapshot of the first document in place of the exports;\n"
    "                       a relative FILE is taken from the current folder, as any path\n"
    "                       typed in a shell, not from the project file's\n"
    "  --resolution R       the snapshot's resolution in dots per inch, a number above 0; a\n"
    "                       snapshot of more than 64 megapixels is taken at a lower one, not\n"
    "                       below 72 (a resolution of 72 or less is kept as given)\n"
    "  --whole-page         snapshot the first page, not the page items\n"
    "  --help               this text\n"
    "Errors and warnings go to standard error. Exit status: 0 a clean run, 1 nothing made,\n"
    "2 wrong use, 3 the run logged an error, or the log or the snapshot was not written;\n"
    "130, 143 or 129 the run was stopped by SIGINT, SIGTERM or SIGHUP (it ends at its next\n"
    "safe point and keeps every earlier file it had not replaced yet; a second signal ends it\n"
    "at once, but the same signal sent again by the same process within a second, as timeout\n"
    "sends it, is the same stop). A stop signal ignored when the run starts (nohup) stays so.\n";

bool ParseProductClass(const std::string& text, uint32& out) {
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (errno || *end != '\0' || v > 0xFFFFFFFFul) return false;
    out = static_cast<uint32>(v);
    return true;
}

int Usage(std::ostream& err, const std::string& message) {
    err << "layout-host publish: " << message << "\n" << kUsage;
    return 2;
}

// Whether the text is a resolution the snapshot takes: a number above 0,
// read as the run reads it.
bool IsResolution(const std::string& text) {
    int32 error = 0;
    const double dpi = PMString(text.c_str()).GetAsDouble(&error);
    return error == 0 && std::isfinite(dpi) && dpi > 0;
}

// The snapshot file as the user typed it: a relative path from the current
// folder.
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// What stands at a path: whether a file is there, and which. The run
// writes a file beside it and renames it into place, so a file written
// has another inode than the one there before.
struct FileStamp {
    bool there = false;
    dev_t device = 0;
    ino_t inode = 0;

    static FileStamp Of(const std::string& path) {
        FileStamp stamp;
        struct stat info;
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
        stamp.there = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        return stamp;
    }
    bool operator==(const FileStamp& other) const {
        return there == other.there && device == other.device && inode == other.inode;
    }
};

// The result as MTRunReport prints it, with the snapshot's path after it:
// a line of its own, or the JSON object's "snapshot".
void PrintWithSnapshot(std::ostream& out, const std::string& printed, bool json, const std::string& snapshot) {
    if (!json) {
        out << printed << "snapshot: " << snapshot << "\n";
        return;
    }
    using Json = nlohmann::ordered_json;
    Json result = Json::parse(printed, nullptr, false);
    if (result.is_discarded() || !result.is_object()) {
        out << printed;
        return;
    }
    result["snapshot"] = snapshot;
    out << result.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
}

}  // namespace

HOST_REGISTER_COMMAND(MTPublishCommand)

int32 MTPublishCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string logFile, snapshotFile, resolution, project;
    bool snapshot = false, wholePage = false, haveResolution = false, json = false;
    HostCommandWords::WordReader words(args);
    while (words.Next()) {
        const std::string& a = words.GetWord();
        if (!words.IsOption()) {
            if (!project.empty()) return Usage(err, "one project file only");
            project = a;
        } else if (a == "--help" || a == "-h") {
            if (!words.TakeNoValue()) return Usage(err, words.GetWrongUse());
            out << kUsage << kHelp;
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--log") {
            if (!words.TakeNonEmptyValue(&logFile)) return Usage(err, "--log needs a file");
        } else if (a == "--product-class") {
            std::string text;
            uint32 product = 0;
            if (!words.TakeValue(&text) || !ParseProductClass(text, product))
                return Usage(err, "--product-class takes a number such as 0x400 or 1024");
            LocaleSetting::SetProductFS(product);
        } else if (a == "--snapshot") {
            if (!words.TakeNonEmptyValue(&snapshotFile)) return Usage(err, "--snapshot needs a file");
            snapshot = true;
        } else if (a == "--resolution") {
            if (!words.TakeValue(&resolution)) return Usage(err, "--resolution needs a value");
            if (!IsResolution(resolution))
                return Usage(err, "--resolution takes a number of dots per inch above 0, such as 72 or 150");
            haveResolution = true;
        } else if (a == "--whole-page") {
            wholePage = true;
        } else {
            return Usage(err, "unknown option " + words.GetGiven());
        }
    }
    if (!words.GetWrongUse().empty()) return Usage(err, words.GetWrongUse());
    if (project.empty()) return Usage(err, "no project file");
    if (snapshot && !haveResolution) return Usage(err, "--snapshot needs --resolution");
    if (!snapshot && (haveResolution || wholePage))
        return Usage(err, "--resolution and --whole-page go with --snapshot");

    // The log is always kept: its error entries decide the exit status.
    PELogWriter log;
    MTRunReport report("publish", err, &err == &std::cerr && isatty(STDERR_FILENO));
    report.Attach(log, project);
    TPublisher publisher;
    publisher.logWriter = &log;
    publisher.documentDone = [&](const UIDRef& document, const PMString& file, bool highRes) {
        report.CheckDocument(document, file, highRes);
    };
    publisher.closingProgress = [&](TPublisher::ClosingStep step, int32 count, int32 total) {
        report.ShowClosingStep(step, count, total);
    };
    // A signal stops the run at its next safe point.
    publisher.stopAsked = [] { return HostStop::IsAsked(); };
    publisher.waitingReceiver = [&](const PMString& folder) { report.ReportWaiting(folder); };
    publisher.errorWordsReceiver = [&](const PMString& words) { report.TakeErrorWords(words); };
    publisher.findingReceiver = [&](const PMString& file, int32 line, const PMString& words) {
        report.NoteFinding(file, line, words);
    };
    // The snapshot goes where the user's path leads from the current folder;
    // the run tells nothing of it, so the file is looked at before and after.
    if (snapshot) snapshotFile = AbsolutePath(snapshotFile);
    const FileStamp before = snapshot ? FileStamp::Of(snapshotFile) : FileStamp();
    const PMString result = publisher.Publish(PMString(project), snapshot ? 1 : 0, PMString(snapshotFile.c_str()),
                                              PMString(resolution), wholePage ? 1 : 0);
    if (!publisher.WasStopped()) report.ReportWarnings(result, false);
    if (!snapshot) return report.Finish(out, result, json, log, logFile);
    const FileStamp after = FileStamp::Of(snapshotFile);
    // a device or FIFO at its name takes it without a new stamp
    const bool written = publisher.WroteSnapshot() || (after.there && !(after == before));
    std::ostringstream printed;
    const int32 status = report.Finish(printed, result, json, log, logFile);
    if (!written) {
        out << printed.str();
        if (status != 0 && status != MTRunReport::kExitRunErrors) return status;
        // with why, when the run says
        const std::string& why = publisher.GetSnapshotFailure();
        err << "layout-host publish: error: no snapshot was written to " << snapshotFile << (why.empty() ? "" : ": ")
            << why << "\n";
        return MTRunReport::kExitRunErrors;
    }
    PrintWithSnapshot(out, printed.str(), json, snapshotFile);
    return status;
}
