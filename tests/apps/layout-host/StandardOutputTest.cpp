// What every command of layout-host prints is its result: standard output
// that cannot be written (a full device, a file at the size limit, a pipe
// its reader closed) is an error of the run that names the cause, with a
// non-zero exit; a closed pipe with SIGPIPE in its default way ends the
// process quietly, by that signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "StartedHost.h"
#include "TestSupport.h"

namespace {

const char kProject[] =
    "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n"
    "<Document Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\"><Pages><Page>"
    "<TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"200\" Height=\"40\"><ParagraphStyle>words</ParagraphStyle>"
    "</TextFrame></Page></Pages></Document>\n"
    "</Documents></Book></Books></Project>\n";

struct CommandCase {
    const char* label;
    std::vector<std::string> args;  // WORK stands for the folder of the project and the script
    // What standard error says when the output cannot be written, REASON
    // standing for the cause.
    const char* says;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.label; }

const CommandCase kCommands[] = {
    {"help", {"--help"}, "layout-host: cannot write the standard output: REASON\n"},
    {"version", {"--version"}, "layout-host: cannot write the standard output: REASON\n"},
    {"help of a host command", {"help", "dump"}, "layout-host dump: cannot write the standard output: REASON\n"},
    {"help of a plug-in command",
     {"publish", "--help"},
     "layout-host publish: cannot write the standard output: REASON\n"},
    {"help of load", {"load", "--help"}, "layout-host load: cannot write the standard output: REASON\n"},
    {"help of frame", {"frame", "--help"}, "layout-host frame: cannot write the standard output: REASON\n"},
    {"info", {"info"}, "layout-host info: cannot write the standard output: REASON\n"},
    {"store", {"store"}, "layout-host store: cannot write the standard output: REASON\n"},
    {"dump", {"dump", "WORK/a.indd"}, "layout-host dump: cannot write the standard output: REASON\n"},
    {"export", {"export", "WORK/a.indd"}, "layout-host export: cannot write the standard output: REASON\n"},
    {"publish", {"publish", "WORK/project.xml"}, "layout-host publish: cannot write the standard output: REASON\n"},
    {"publish as JSON",
     {"publish", "--json", "WORK/project.xml"},
     "layout-host publish: cannot write the standard output: REASON\n"},
    {"session",
     {"session", "WORK/script.session"},
     "layout-host session: standard output: the transcript cannot be written (REASON)\n"},
};

// Where standard output goes.
enum class Sink { kFile, kFullDevice, kFileAtSizeLimit, kClosedPipeSignalIgnored, kClosedPipe };

struct SinkCase {
    const char* label;
    Sink sink;
    const char* reason;  // "" when the output is written
};

void PrintTo(const SinkCase& c, std::ostream* os) { *os << c.label; }

const SinkCase kSinks[] = {
    {"a file", Sink::kFile, ""},
    {"the full device", Sink::kFullDevice, "No space left on device"},
    {"a file at the size limit", Sink::kFileAtSizeLimit, "File too large"},
    {"a closed pipe with SIGPIPE ignored", Sink::kClosedPipeSignalIgnored, "Broken pipe"},
    {"a closed pipe", Sink::kClosedPipe, ""},
};

// The most a process of the test may write to a file: the documents the
// run writes stay far below it.
constexpr rlim_t kSizeLimit = rlim_t(64) << 20;

class StandardOutputTest : public ::testing::TestWithParam<std::tuple<CommandCase, SinkCase>> {
protected:
    // The project, its document and a session script, made once.
    static void SetUpTestSuite() {
        sWork = std::make_unique<TempDir>();
        sCache = std::make_unique<TempDir>();
        WriteFileText(sWork->File("project.xml"), kProject);
        WriteFileText(sWork->File("script.session"), "quit\n");
        sMade = RunLayoutHost(sCache->Path(), Quote("publish") + " " + Quote(sWork->File("project.xml")), "", 600);
    }
    static void TearDownTestSuite() {
        sWork.reset();
        sCache.reset();
    }
    static std::unique_ptr<TempDir> sWork, sCache;
    static Outcome sMade;
};

std::unique_ptr<TempDir> StandardOutputTest::sWork, StandardOutputTest::sCache;
Outcome StandardOutputTest::sMade;

TEST_P(StandardOutputTest, ThatCannotBeWrittenIsAnErrorNamingItsCause) {
    const auto& [command, sink] = GetParam();
    ASSERT_EQ(0, sMade.exitCode) << sMade.err;
    TempDir scratch;
    HostStart start;
    start.args = {"--cache-root", sCache->Path()};
    for (std::string word : command.args) {
        if (word.rfind("WORK", 0) == 0) word.replace(0, 4, sWork->Path());
        start.args.push_back(word);
    }
    const std::string outFile = scratch.File("out.txt");
    int out = -1, pipeEnds[2] = {-1, -1};
    switch (sink.sink) {
        case Sink::kFile:
            out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            break;
        case Sink::kFullDevice:
            out = ::open("/dev/full", O_WRONLY);
            break;
        case Sink::kFileAtSizeLimit:
            // a file as long as the limit allows: nothing more can be written to it
            out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
            ASSERT_EQ(0, ::ftruncate(out, static_cast<off_t>(kSizeLimit)));
            start.fileSizeLimit = kSizeLimit;
            break;
        case Sink::kClosedPipeSignalIgnored:
        case Sink::kClosedPipe:
            ASSERT_EQ(0, ::pipe(pipeEnds));
            ::close(pipeEnds[0]);
            out = pipeEnds[1];
            start.pipeSignalIgnored = sink.sink == Sink::kClosedPipeSignalIgnored;
            break;
    }
    ASSERT_GE(out, 0);
    const int err = ::open(scratch.File("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    start.out = out;
    start.err = err;
    StartedHost host(start);
    ::close(out);
    ::close(err);
    ASSERT_TRUE(host.Started());
    const int status = host.Wait(600);
    const std::string errText = ReadFileText(scratch.File("err.txt"));
    ASSERT_NE(-1, status) << "the run did not end";

    if (sink.sink == Sink::kClosedPipe) {
        // ended by the signal, quietly
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status << "\n" << errText;
        EXPECT_EQ(std::string::npos, errText.find("standard output")) << errText;
        return;
    }
    if (!*sink.reason) {
        EXPECT_EQ(0, ExitCodeOf(status)) << errText;
        EXPECT_NE("", ReadFileText(outFile));
        EXPECT_EQ(std::string::npos, errText.find("standard output")) << errText;
        return;
    }
    EXPECT_EQ(1, ExitCodeOf(status)) << errText;
    std::string says = command.says;
    says.replace(says.find("REASON"), 6, sink.reason);
    EXPECT_NE(std::string::npos, errText.find(says)) << errText;
}

std::string NameOf(const ::testing::TestParamInfo<std::tuple<CommandCase, SinkCase>>& info) {
    return CaseName(std::get<0>(info.param).label) + "_to_" + CaseName(std::get<1>(info.param).label);
}

INSTANTIATE_TEST_SUITE_P(Commands, StandardOutputTest,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kSinks)), NameOf);

}  // namespace
