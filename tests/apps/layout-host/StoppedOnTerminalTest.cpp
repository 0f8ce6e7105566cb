// `layout-host publish` stopped on a terminal (a pseudo-terminal, its
// controlling one, for standard output and error alike) while the progress
// shows: the result line begins on a line of its own, not after the
// progress, and the stop message names at most 20 files of each of its
// lists, then how many more; the result line lists every file made, and
// --log every file not finished. A second signal ends the run at once and
// leaves no progress on the terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "CaseName.h"
#include "StartedHost.h"
#include "TestSupport.h"

namespace {

constexpr size_t kMostNamed = 20;

std::string DocumentElement(int i) {
    const std::string n = std::to_string(i);
    return "<Document Name=\"D" + n + "\" QuorvaneID=\"" + n + "\" DocFilename=\"d" + n +
           ".indd\"><Pages><Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"200\" Height=\"40\">"
           "<ParagraphStyle>Words " +
           n + "</ParagraphStyle></TextFrame></Page></Pages></Document>\n";
}

// Books of one document each: each Book's document is written before the
// next Book begins, so a stop leaves the earlier ones made.
std::string BooksOfOne(int documents) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Project><Books>\n";
    for (int i = 1; i <= documents; ++i) xml += "<Book><Documents>" + DocumentElement(i) + "</Documents></Book>\n";
    return xml + "</Books></Project>\n";
}

// One Book with a book file: a stop before its closing steps leaves every
// document begun not finished.
std::string OneBook(int documents) {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<Project><Books><Book CreateBook=\"True\" BookFilename=\"book.indb\">"
        "<Documents>\n";
    for (int i = 1; i <= documents; ++i) xml += DocumentElement(i);
    return xml + "</Documents></Book></Books></Project>\n";
}

// The lines a terminal shows for the bytes: a carriage return goes back to
// the line's start, "ESC [ K" clears the line from there, a line feed
// begins a new line, any other byte is written over what stands there.
std::vector<std::string> ShownLines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string& line = lines.back();
        const char c = bytes[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (bytes.compare(i, 3, "\033[K") == 0) {
            if (line.size() > column) line.resize(column);
            i += 2;
        } else {
            if (column < line.size())
                line[column] = c;
            else
                line.push_back(c);
            ++column;
        }
    }
    return lines;
}

// The shown line that begins with the text, or holds it; "" when none.
std::string LineWith(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return line;
    return std::string();
}

// " A, B, ... and N more", as the stop message names the files of a list.
std::string Named(const std::vector<std::string>& files) {
    std::string named;
    for (size_t i = 0; i < files.size() && i < kMostNamed; ++i) named += (i == 0 ? " " : ", ") + files[i];
    if (files.size() > kMostNamed) named += " and " + std::to_string(files.size() - kMostNamed) + " more";
    return named;
}

struct StopCase {
    const char* label;
    std::string (*project)(int documents);
    int documents;
    int stopAt;  // the stop comes when the progress shows this document
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.label; }

const StopCase kStopCases[] = {
    {"a few files made", BooksOfOne, 60, 3},
    {"more files made than are named", BooksOfOne, 60, 30},
    {"more documents not finished than are named", OneBook, 40, 30},
};

// A publish run on a terminal: a pseudo-terminal, the test on its other side.
template <class Case>
class OnTerminal : public ::testing::TestWithParam<Case> {
protected:
    PseudoTerminal fTerminal;
    const int fMaster = fTerminal.master, fSlave = fTerminal.slave;
};

class StoppedOnTerminalTest : public OnTerminal<StopCase> {};

TEST_P(StoppedOnTerminalTest, BeginsTheResultOnALineOfItsOwnAndNamesAScreenfulOfFiles) {
    const StopCase& c = GetParam();
    ASSERT_TRUE(fTerminal.IsOpen());
    TempDir cache, project;
    ASSERT_TRUE(WriteFileText(project.File("project.xml"), c.project(c.documents)));
    const std::string log = project.File("run.log");
    HostStart start;
    start.args = {"--cache-root", cache.Path(), "publish", "--log", log, project.File("project.xml")};
    start.terminal = fSlave;
    StartedHost host(start);
    ASSERT_TRUE(host.Started());
    // The run yields to the test on a busy machine, so that the stop comes
    // soon after the progress the test waits for.
    ::setpriority(PRIO_PROCESS, host.Pid(), 19);
    std::string shown;
    const std::string progress =
        "layout-host publish: document " + std::to_string(c.stopAt) + " of " + std::to_string(c.documents);
    ASSERT_TRUE(StartedHost::ReadUntil(fMaster, progress, 300, &shown)) << shown;
    ::kill(host.Pid(), SIGINT);
    const int status = host.Wait(300, fMaster, &shown);
    ASSERT_EQ(130, ExitCodeOf(status)) << shown;
    const std::vector<std::string> lines = ShownLines(shown);

    // the result line: the files made, from the line's start
    std::vector<std::string> made;
    const std::string result = LineWith(lines, ".indd;");
    if (!result.empty()) {
        EXPECT_EQ(0u, result.rfind(project.Path() + "/", 0)) << result;
        for (size_t from = 0, end; (end = result.find(';', from)) != std::string::npos; from = end + 1)
            made.push_back(result.substr(result.rfind('/', end) + 1, end - result.rfind('/', end) - 1));
    }
    // the files not finished, every one in the log
    std::vector<std::string> unfinished;
    const std::string logText = ReadFileText(log);
    const std::regex entry(">unfinished (document|output): [^<]*/([^/<]*)<");
    for (auto at = std::sregex_iterator(logText.begin(), logText.end(), entry); at != std::sregex_iterator(); ++at)
        unfinished.push_back((*at)[2]);
    EXPECT_EQ(made.empty(), c.project == OneBook) << shown;
    EXPECT_EQ(unfinished.size() > kMostNamed, c.project == OneBook) << logText.substr(0, 400);
    if (c.stopAt > static_cast<int>(kMostNamed) && c.project == BooksOfOne) {
        EXPECT_GT(made.size(), kMostNamed);
    }

    std::string said = "layout-host publish: stopped by SIGINT";
    said += made.empty() ? " before it made a file" : "; it made" + Named(made);
    if (!unfinished.empty()) said += "; not finished, so not written:" + Named(unfinished);
    EXPECT_EQ(said, LineWith(lines, "layout-host publish: stopped by SIGINT")) << shown;
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedOnTerminalTest, ::testing::ValuesIn(kStopCases), CaseNameOf<&StopCase::label>());

// Two signals during the run: the first asks for the stop, the second ends
// the run at once with its status, the line of progress cleared first. Both
// come while the run is held (SIGSTOP) and the system hands the
// lower-numbered first once it goes on, so the second comes before the
// run reaches its next safe point.
struct SecondSignalCase {
    const char* label;
    int first;
    int second;
};

void PrintTo(const SecondSignalCase& c, std::ostream* os) { *os << c.label; }

const SecondSignalCase kSecondSignalCases[] = {
    {"SIGHUP then SIGINT", SIGHUP, SIGINT},
    {"SIGINT then SIGTERM", SIGINT, SIGTERM},
};

class SecondSignalOnTerminalTest : public OnTerminal<SecondSignalCase> {};

TEST_P(SecondSignalOnTerminalTest, EndsAtOnceLeavingNoProgressLine) {
    const SecondSignalCase& c = GetParam();
    ASSERT_LT(c.first, c.second);
    ASSERT_TRUE(fTerminal.IsOpen());
    TempDir cache, project;
    ASSERT_TRUE(WriteFileText(project.File("project.xml"), BooksOfOne(60)));
    HostStart start;
    start.args = {"--cache-root", cache.Path(), "publish", project.File("project.xml")};
    start.terminal = fSlave;
    StartedHost host(start);
    ASSERT_TRUE(host.Started());
    std::string shown;
    ASSERT_TRUE(StartedHost::ReadUntil(fMaster, "layout-host publish: document 3 of 60", 300, &shown)) << shown;
    ASSERT_EQ(0, ::kill(host.Pid(), SIGSTOP));
    // held: the stop is seen without taking the host's status
    siginfo_t held{};
    ASSERT_EQ(0, ::waitid(P_PID, static_cast<id_t>(host.Pid()), &held, WSTOPPED | WEXITED | WNOWAIT));
    ASSERT_EQ(CLD_STOPPED, held.si_code);
    ::kill(host.Pid(), c.first);
    ::kill(host.Pid(), c.second);
    ::kill(host.Pid(), SIGCONT);
    const int status = host.Wait(300, fMaster, &shown);
    EXPECT_EQ(128 + c.second, ExitCodeOf(status)) << shown;
    const std::vector<std::string> lines = ShownLines(shown);
    EXPECT_EQ("", LineWith(lines, "layout-host publish: document")) << shown;
    EXPECT_EQ("", lines.back()) << shown;
    // at once: not the end of a stopped run
    EXPECT_EQ("", LineWith(lines, "stopped by")) << shown;
}

INSTANTIATE_TEST_SUITE_P(Ends, SecondSignalOnTerminalTest, ::testing::ValuesIn(kSecondSignalCases),
                         CaseNameOf<&SecondSignalCase::label>());

}  // namespace
