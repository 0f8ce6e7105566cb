// `layout-host publish`: runs the publishing run on a project file and
// prints its result string on one line (or, with --json, one JSON object).
// Each error entry of the run goes to standard error as it is written, and
// so do warnings about the documents made. Exit status 0 for a clean run,
// 3 when the run logged an error entry or the log file cannot be written,
// 2 for wrong use, 1 when the run made nothing; SIGINT, SIGTERM or SIGHUP
// stop the run at its next safe point (130, 143, 129).
#include "MTPublishCommand.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <unistd.h>

#include "HostCommandList.h"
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
    "\";\". Every output is written beside the project file.\n"
    "options:\n"
    "  --product-class N    the product class of the run, hex (0x400) or decimal\n"
    "  --log FILE           write the run's log to FILE (XML, each entry with its time)\n"
    "  --json               print the result as one JSON object: files by kind, error\n"
    "                       entries and warnings\n"
    "  --snapshot FILE      write a JPEG snapshot of the first document in place of the exports\n"
    "  --resolution R       the snapshot's resolution (dots per inch)\n"
    "  --whole-page         snapshot the first page, not the page items\n"
    "  --help               this text\n"
    "Errors and warnings go to standard error. Exit status: 0 a clean run, 1 nothing made,\n"
    "2 wrong use, 3 the run logged an error or the log was not written; 130, 143 or 129 the\n"
    "run was stopped by SIGINT, SIGTERM or SIGHUP (it ends at its next safe point and keeps\n"
    "every earlier file it had not replaced yet; a second signal ends it at once).\n";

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

}  // namespace

HOST_REGISTER_COMMAND(MTPublishCommand)

int32 MTPublishCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string logFile, snapshotFile, resolution, project;
    bool snapshot = false, wholePage = false, haveResolution = false, json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& word) {
            if (i + 1 >= args.size()) return false;
            word = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            out << kUsage << kHelp;
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--log") {
            if (!value(logFile) || logFile.empty()) return Usage(err, "--log needs a file");
        } else if (a == "--product-class") {
            std::string text;
            uint32 product = 0;
            if (!value(text) || !ParseProductClass(text, product))
                return Usage(err, "--product-class takes a number such as 0x400 or 1024");
            LocaleSetting::SetProductFS(product);
        } else if (a == "--snapshot") {
            if (!value(snapshotFile) || snapshotFile.empty()) return Usage(err, "--snapshot needs a file");
            snapshot = true;
        } else if (a == "--resolution") {
            if (!value(resolution)) return Usage(err, "--resolution needs a value");
            haveResolution = true;
        } else if (a == "--whole-page") {
            wholePage = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage(err, "unknown option " + a);
        } else if (project.empty()) {
            project = a;
        } else {
            return Usage(err, "one project file only");
        }
    }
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
    // A signal stops the run at its next safe point.
    publisher.stopAsked = [] { return HostStop::IsAsked(); };
    const PMString result = publisher.Publish(PMString(project), snapshot ? 1 : 0, PMString(snapshotFile),
                                              PMString(resolution), wholePage ? 1 : 0);
    if (!HostStop::IsAsked()) report.ReportWarnings(result, false);
    return report.Finish(out, result, json, log, logFile);
}
