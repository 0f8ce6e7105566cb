// `layout-host publish` with a FIFO that nobody reads at an output's name
// (the log, a document, the book's PDF): the run does its work, then waits
// for a reader, says so on standard error after a second, naming the FIFO,
// and the first stop signal ends the wait and the run with the signal's
// status; nothing is sent into the FIFO and the output is named as not
// written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "StartedHost.h"
#include "TestSupport.h"

namespace {

struct FifoOutput {
    const char* label;
    const char* name;  // the FIFO's name in the project's folder
    bool log;          // --log names it, else the project does
    // the Book's attributes and the Document's DocFilename (NAME: the FIFO's name)
    const char* book;
    const char* docFilename;
};

const FifoOutput kFifoOutputs[] = {
    {"the log", "run.log", true, "", "a.indd"},
    {"a document", "a.indd", false, "", "NAME"},
    {"the books PDF", "book.pdf", false,
     " CreateBook=\"True\" BookFilename=\"book.indb\" ExportPDF=\"True\" PDFFilename=\"NAME\"", "a.indd"},
};

struct StopSignal {
    const char* label;
    int signal;
    int status;
};

const StopSignal kStopSignals[] = {
    {"SIGINT", SIGINT, 130},
    {"SIGTERM", SIGTERM, 143},
    {"SIGHUP", SIGHUP, 129},
};

std::string Filled(std::string text, const std::string& name) {
    for (size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, name);
    return text;
}

using FifoWaitCase = std::tuple<FifoOutput, StopSignal>;

void PrintTo(const FifoOutput& o, std::ostream* os) { *os << o.label; }
void PrintTo(const StopSignal& s, std::ostream* os) { *os << s.label; }

// Runs layout-host with the arguments until it tells that it waits for a
// reader of the FIFO, sends the stop, and checks that it ended with the
// stop's status and that the FIFO is still one and empty; what it said.
// Standard output goes to `out` when given (else /dev/null).
std::string StopTheWait(std::vector<std::string> args, const std::string& command, const std::string& fifo,
                        const StopSignal& stop, int out = -1) {
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) return "no pipe";
    HostStart start;
    start.args = std::move(args);
    start.err = err[1];
    start.out = out;
    StartedHost host(start);
    ::close(err[1]);
    EXPECT_TRUE(host.Started());
    // the console's line is the sign that the run waits
    std::string said;
    const std::string waiting =
        "layout-host " + command + ": waiting for a reader of the FIFO " + fifo + " (Ctrl-C stops)\n";
    const bool told = StartedHost::ReadUntil(err[0], waiting, 120, &said);
    EXPECT_TRUE(told) << said;
    if (told) ::kill(host.Pid(), stop.signal);
    const int status = host.Wait(told ? 30 : 1, err[0], &said);
    ::close(err[0]);
    EXPECT_EQ(ExitCodeOf(status), stop.status) << said;

    // no writer ever came: the FIFO is empty, and still a FIFO
    const int read = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(read, 0);
    char byte;
    if (read >= 0) {
        EXPECT_EQ(::read(read, &byte, 1), 0) << "something was sent into the FIFO";
        ::close(read);
    }
    struct stat info {};
    EXPECT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_NE(said.find("layout-host " + command + ": stopped by " + std::string(stop.label)), std::string::npos)
        << said;
    return said;
}

// The project of one document whose output (or the log) is the FIFO, and
// the arguments of its publishing run.
std::vector<std::string> PublishIntoTheFifo(const FifoOutput& output, const TempDir& cache, const TempDir& project) {
    EXPECT_TRUE(WriteFileText(project.File("project.xml"),
                              "<?xml version=\"1.0\"?>\n<Project><Books><Book" + Filled(output.book, output.name) +
                                  "><Documents>\n<Document Name=\"A\" QuorvaneID=\"1\" DocFilename=\"" +
                                  Filled(output.docFilename, output.name) +
                                  "\"><Pages/></Document>\n</Documents></Book></Books></Project>\n"));
    std::vector<std::string> args = {"--cache-root", cache.Path(), "publish"};
    if (output.log) args.insert(args.end(), {"--log", project.File(output.name)});
    return args;
}

class FifoWithoutReader : public ::testing::TestWithParam<FifoWaitCase> {};

TEST_P(FifoWithoutReader, EndsAtTheFirstStopSendingNothing) {
    const FifoOutput& output = std::get<0>(GetParam());
    const StopSignal& stop = std::get<1>(GetParam());
    TempDir cache, project;
    const std::string fifo = project.File(output.name);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> args = PublishIntoTheFifo(output, cache, project);
    args.push_back(project.File("project.xml"));
    const std::string said = StopTheWait(std::move(args), "publish", fifo, stop);
    // a stop, named with the output it left, not an error
    EXPECT_NE(said.find("not finished, so not written: " + std::string(output.name)), std::string::npos) << said;
    EXPECT_EQ(said.find(": error: "), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Outputs, FifoWithoutReader,
                         ::testing::Combine(::testing::ValuesIn(kFifoOutputs), ::testing::ValuesIn(kStopSignals)),
                         [](const ::testing::TestParamInfo<FifoWaitCase>& info) {
                             return CaseName(std::get<0>(info.param).label) + "_at_" +
                                    CaseName(std::get<1>(info.param).label);
                         });

// With --json the JSON names every output the stop left unwritten under
// "unfinished", the log as any other.
class FifoWithoutReaderJson : public ::testing::TestWithParam<FifoOutput> {};

TEST_P(FifoWithoutReaderJson, NamesTheOutputUnfinished) {
    const FifoOutput& output = GetParam();
    TempDir cache, project;
    const std::string fifo = project.File(output.name);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string printed = project.File("printed.json");
    const int out = ::open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    std::vector<std::string> args = PublishIntoTheFifo(output, cache, project);
    args.insert(args.end(), {"--json", project.File("project.xml")});
    StopTheWait(std::move(args), "publish", fifo, kStopSignals[1], out);
    ::close(out);
    const std::string json = ReadFileText(printed);
    EXPECT_NE(json.find("\"unfinished\":[\"" + fifo + "\"]"), std::string::npos) << json;
}

INSTANTIATE_TEST_SUITE_P(Outputs, FifoWithoutReaderJson, ::testing::ValuesIn(kFifoOutputs),
                         CaseNameOf<&FifoOutput::label>());

// A session's transcript into a FIFO that nobody reads: the session waits
// for a reader before its first step, says so, and ends at the first stop
// with the signal's status, nothing sent.
class TranscriptFifoWithoutReader : public ::testing::TestWithParam<StopSignal> {};

TEST_P(TranscriptFifoWithoutReader, EndsAtTheFirstStop) {
    const StopSignal& stop = GetParam();
    TempDir cache, folder;
    const std::string fifo = folder.File("transcript.jsonl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileText(folder.File("menu.session"), "dump menu\n"));
    const std::string said = StopTheWait(
        {"--cache-root", cache.Path(), "session", "--transcript", fifo, folder.File("menu.session")}, "session", fifo,
        stop);
    // told as every output a stop leaves: not finished, not an error
    EXPECT_NE(said.find("layout-host session: stopped by " + std::string(stop.label) +
                        " before the first step; not finished, so not written: " + fifo + "\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("cannot be written"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Signals, TranscriptFifoWithoutReader, ::testing::ValuesIn(kStopSignals),
                         CaseNameOf<&StopSignal::label>());

}  // namespace
