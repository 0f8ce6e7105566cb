// `layout-host publish` over the outputs of an earlier run, ended from
// outside: stopped by a signal (SIGINT, SIGTERM, SIGHUP; a second one),
// killed outright, or refused its writes by the file system. Whatever the
// moment, each output is the earlier file or a new one written whole, a
// stopped run says so and what it made, and a killed run's temporary files
// go with the next run. A stop signal ignored when the run starts stays
// ignored, and one stop sent twice at once by one process is one stop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "PublishFixture.h"
#include "TestSupport.h"

namespace {

constexpr int kDocuments = 60;

std::string DocumentName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "doc%03d.indd", i);
    return name;
}

// The PDF of a document of a Book without book.
std::string PDFName(int i) { return "D" + std::to_string(i) + "_" + std::to_string(i) + ".pdf"; }

// A book of documents with its PDF (or, without book, the documents with a
// PDF each); each run writes its word into the documents' text.
std::string Project(const std::string& word, int documents = kDocuments, bool book = true) {
    std::string xml = book ? "<?xml version=\"1.0\"?>\n<Project><Books><Book CreateBook=\"True\" "
                             "BookFilename=\"book.indb\" ExportPDF=\"True\" PDFFilename=\"book.pdf\"><Documents>\n"
                           : "<?xml version=\"1.0\"?>\n<Project><Books><Book ExportPDF=\"True\"><Documents>\n";
    for (int i = 1; i <= documents; ++i)
        xml +=
            "<Document Name=\"D" + std::to_string(i) + "\" QuorvaneID=\"" + std::to_string(i) + "\" DocFilename=\"" +
            DocumentName(i) +
            "\"><Pages><Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"200\" Height=\"40\"><ParagraphStyle>" +
            word + " " + std::to_string(i) + "</ParagraphStyle></TextFrame></Page></Pages></Document>\n";
    return xml + "</Documents></Book></Books></Project>\n";
}

// The run's outputs.
std::vector<std::string> Outputs(int documents = kDocuments) {
    std::vector<std::string> names = {"book.indb", "book.pdf"};
    for (int i = 1; i <= documents; ++i) names.push_back(DocumentName(i));
    return names;
}

ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// How a run is started, besides its words.
struct StartSettings {
    // The most bytes the process may write to a file (0: as the test's own
    // limit); the signal of a write past it is ignored, as a shell's trap
    // does.
    rlim_t fileSizeLimit = 0;
    // A stop signal the program finds waiting when it starts (sent while it
    // was held back, before the program ran), 0 for none.
    int signalAtStart = 0;
    // A stop signal that is ignored when the program starts, as nohup
    // leaves SIGHUP to the command it runs, 0 for none.
    int ignoredSignal = 0;
    // Its standard output (-1: the file that Out reads).
    int out = -1;
};

// layout-host started in the background on its own output files.
class Started {
public:
    Started(const std::string& cacheRoot, const std::vector<std::string>& args, const StartSettings& settings = {})
        : fOut(cacheRoot + "/stdout.txt"), fErr(cacheRoot + "/stderr.txt") {
        const std::string program = BuildBinDir() + "/layout-host";
        std::vector<std::string> words = {program, "--cache-root", cacheRoot};
        words.insert(words.end(), args.begin(), args.end());
        fPid = ::fork();
        if (fPid != 0) return;
        const int out = settings.out >= 0 ? settings.out : ::open(fOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(fErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(120);
        // The run yields to the test on a busy machine, so that the test
        // holds it soon after the moment it waits for, not runs behind it.
        ::setpriority(PRIO_PROCESS, 0, 19);
        if (settings.fileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = settings.fileSizeLimit;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
        }
        if (settings.signalAtStart != 0) {
            // a held signal stays held and waiting through execv(2)
            sigset_t held;
            sigemptyset(&held);
            sigaddset(&held, settings.signalAtStart);
            if (::sigprocmask(SIG_BLOCK, &held, nullptr) != 0 || ::kill(::getpid(), settings.signalAtStart) != 0)
                ::_exit(123);
        }
        // an ignored signal stays ignored through execv(2)
        if (settings.ignoredSignal != 0 && ::signal(settings.ignoredSignal, SIG_IGN) == SIG_ERR) ::_exit(124);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(122);
    }
    ~Started() {
        if (fPid > 0 && !fEnded) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t Pid() const { return fPid; }
    bool HasEnded() {
        if (fEnded) return true;
        int status = 0;
        if (::waitpid(fPid, &status, WNOHANG) == fPid) End(status);
        return fEnded;
    }
    // Waits until the process ends (at most the seconds, then it is
    // killed); its exit status, -1 when it did not exit.
    int Wait(int seconds = 90) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!HasEnded() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!HasEnded()) {
            ::kill(fPid, SIGKILL);
            int status = 0;
            ::waitpid(fPid, &status, 0);
            End(status);
        }
        return fExit;
    }
    // Holds the process where it is (SIGSTOP); false when it had ended.
    bool Hold() {
        if (HasEnded()) return false;
        ::kill(fPid, SIGSTOP);
        int status = 0;
        if (::waitpid(fPid, &status, WUNTRACED) != fPid) return false;
        if (WIFSTOPPED(status)) return true;
        End(status);
        return false;
    }
    void Resume() { ::kill(fPid, SIGCONT); }
    std::string Out() const { return ReadFileText(fOut); }
    std::string Err() const { return ReadFileText(fErr); }

private:
    void End(int status) {
        fEnded = true;
        fExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string fOut, fErr;
    pid_t fPid = -1;
    bool fEnded = false;
    int fExit = -1;
};

// When a run is ended: once the file the moment names is there, has been
// replaced since the earlier run, or is being written aside (a document of
// the book is held there until the book's closing steps are done, the
// book's PDF until it is written whole).
struct Moment {
    enum Wait { kExists, kReplaced, kWrittenAside };
    const char* name;
    const char* file;
    Wait wait;
    bool last;                        // the run may have ended by then
    bool allWritten = false;          // every output is written by then
    const char* unwritten = nullptr;  // the output a stop then leaves as it was
};

const Moment kMoments[] = {
    {"the Documents cut", "tmpDocXml60.xml", Moment::kExists, false},
    {"the first document written aside", "doc001.indd", Moment::kWrittenAside, false},
    {"half the documents written aside", "doc030.indd", Moment::kWrittenAside, false},
    {"the documents put in place", "doc001.indd", Moment::kReplaced, true},
    {"the book's PDF begun", "book.pdf", Moment::kWrittenAside, false, false, "book.pdf"},
    {"the book's PDF put in place", "book.pdf", Moment::kReplaced, true, true},
};

// Whether a temporary file of the run beside the file is there.
bool IsWrittenAside(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string prefix = file.filename().string() + ".zxtmp-";
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path(), error))
        if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}


class EndedRun : public ::testing::Test {
protected:
    // The earlier run, and a second name of each of its outputs (in a folder
    // of their own) that keeps the output's inode taken.
    void PublishEarlier(int documents = kDocuments) {
        fDocuments = documents;
        ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), Project("FirstRunWords", documents)));
        const Outcome first = RunLayoutHost(fCache.Path(), "publish " + Quote(fProject.File("project.xml")));
        ASSERT_EQ(first.exitCode, 0) << first.err;
        std::filesystem::create_directory(fProject.File("kept"));
        for (const std::string& name : Outputs(fDocuments)) {
            fEarlier[name] = ReadFileText(fProject.File(name));
            fInodes[name] = InodeOf(fProject.File(name));
            std::filesystem::create_hard_link(fProject.File(name), fProject.File("kept/" + name));
        }
        ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), Project("SecondRunWords", documents)));
    }
    // Waits (bounded) for the moment of the run.
    void WaitFor(Started& run, const Moment& m) {
        // The folder's events are watched, so a moment that passes quickly
        // on a loaded machine is not missed between two looks: the watch is
        // set before the first look.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, fProject.Path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
        const std::string path = fProject.File(m.file);
        const std::string aside = std::string(m.file) + ".zxtmp-";
        const auto reached = [&] {
            const ino_t inode = InodeOf(path);
            return m.wait == Moment::kExists     ? inode != 0
                   : m.wait == Moment::kReplaced ? inode != 0 && inode != fInodes[m.file]
                                                 : IsWrittenAside(path);
        };
        const auto named = [&](const std::string& name) {
            return m.wait == Moment::kWrittenAside ? name.rfind(aside, 0) == 0 : name == m.file;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        bool seen = reached();
        alignas(inotify_event) char events[64 * 1024];
        while (!seen && !run.HasEnded() && std::chrono::steady_clock::now() < until) {
            pollfd ready{watch, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) {
                seen = reached();
                continue;
            }
            const ssize_t n = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < n && !seen;) {
                const inotify_event* e = reinterpret_cast<const inotify_event*>(events + at);
                seen = e->len > 0 && named(e->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        ::close(watch);
    }
    // The outputs the run replaced; each of the others is the earlier file
    // as it was, each replaced one whole.
    std::vector<std::string> ReplacedOutputs() {
        std::vector<std::string> replaced;
        for (const std::string& name : Outputs(fDocuments)) {
            const std::string path = fProject.File(name);
            const std::string bytes = ReadFileText(path);
            if (InodeOf(path) == fInodes[name]) {
                EXPECT_EQ(bytes, fEarlier[name]) << name << " was changed in place";
                continue;
            }
            replaced.push_back(path);
            if (name == "book.pdf") {
                EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u) << name;
                EXPECT_NE(bytes.find("%%EOF", bytes.size() - 8), std::string::npos) << name;
            } else {
                EXPECT_EQ(bytes.back(), '}') << name << " is cut";
                if (name != "book.indb") {
                    EXPECT_NE(bytes.find("SecondRunWords"), std::string::npos) << name;
                    // numbered by the book: no unfinished document over a finished one
                    EXPECT_EQ(StartNumberOf(bytes), StartNumberOf(fEarlier[name])) << name;
                }
            }
        }
        return replaced;
    }
    // The files of the folder that are no output, no input and not kept.
    std::vector<std::string> LeftOver() const {
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(fProject.Path())) {
            const std::string name = e.path().filename().string();
            if (name != "project.xml" && name != "kept" && name != "run.log" && !fEarlier.count(name))
                left.push_back(name);
        }
        return left;
    }
    // The files of the result line, in order.
    static std::vector<std::string> ResultFiles(const std::string& out) {
        std::vector<std::string> files;
        for (size_t from = 0, at; (at = out.find(';', from)) != std::string::npos; from = at + 1)
            files.push_back(out.substr(from, at - from));
        return files;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    TempDir fCache, fProject;
    int fDocuments = kDocuments;
    std::map<std::string, std::string> fEarlier;
    std::map<std::string, ino_t> fInodes;
};

// A stop signal at each moment: the run stops at its next safe point,
// exits 128 and the signal's number, says it was stopped and what it made,
// writes its log, lists exactly the files it replaced and leaves no file
// of its own.
struct SignalCase {
    const char* name;
    int signal;
    Moment moment;
};

std::vector<SignalCase> SignalCases() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const char* s : {"SIGINT", "SIGTERM", "SIGHUP"})
            for (const Moment& m : kMoments) n.push_back(std::string(s) + " after " + m.name);
        return n;
    }();
    std::vector<SignalCase> cases;
    size_t i = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        for (const Moment& m : kMoments) cases.push_back(SignalCase{names[i++].c_str(), signal, m});
    return cases;
}

class StoppedPublish : public EndedRun, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(StoppedPublish, KeepsEveryFileItHadNotReplacedAndSaysWhatItMade) {
    const SignalCase& c = GetParam();
    PublishEarlier();
    const std::string log = fProject.File("run.log");
    Started run(fCache.Path(), {"publish", "--log", log, fProject.File("project.xml")});
    WaitFor(run, c.moment);
    const bool held = run.Hold();
    if (held) {
        ::kill(run.Pid(), c.signal);
        run.Resume();
    }
    const int exit = run.Wait();
    const std::string out = run.Out(), err = run.Err();
    const std::vector<std::string> replaced = ReplacedOutputs();
    EXPECT_EQ(Sorted(ResultFiles(out)), Sorted(replaced)) << err;
    EXPECT_TRUE(LeftOver().empty()) << ::testing::PrintToString(LeftOver());
    const std::string stopped = std::string("layout-host publish: stopped by ") + (c.signal == SIGINT    ? "SIGINT"
                                                                                   : c.signal == SIGTERM ? "SIGTERM"
                                                                                                         : "SIGHUP");
    if (!held || c.moment.allWritten) {
        // the run had ended before the moment came, or had written every
        // output: all of it made, and the run a finished one
        ASSERT_TRUE(c.moment.last) << err;
        EXPECT_EQ(exit, 0) << err;
        EXPECT_EQ(err.find("stopped"), std::string::npos) << err;
        EXPECT_EQ(replaced.size(), Outputs().size());
        return;
    }
    EXPECT_EQ(exit, 128 + c.signal) << err;
    EXPECT_EQ(err.rfind(stopped, 0), 0u) << err;
    if (!c.moment.last) {
        EXPECT_LT(replaced.size(), Outputs().size());
    }
    // an output the stop ended is named as not written
    if (c.moment.unwritten) {
        EXPECT_NE(err.find(std::string("; not finished, so not written: ") + c.moment.unwritten + "\n"),
                  std::string::npos)
            << err;
    }
    // the log holds the run up to its stop
    const std::string text = ReadFileText(log);
    EXPECT_NE(text.find("stopped before the run ended"), std::string::npos) << text.substr(0, 300);
    EXPECT_EQ(text.substr(text.size() - 7), "</log>\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedPublish, ::testing::ValuesIn(SignalCases()), CaseNameOf<&SignalCase::name>());

// A second signal ends the run at once: no file is left cut, and the next
// run goes through, leaving nothing of the one before.
TEST_F(EndedRun, ASecondSignalEndsTheRunAtOnce) {
    PublishEarlier();
    Started run(fCache.Path(), {"publish", fProject.File("project.xml")});
    WaitFor(run, kMoments[1]);
    ASSERT_TRUE(run.Hold());
    // both come as it goes on: SIGINT first (the lower number), then SIGTERM
    ::kill(run.Pid(), SIGINT);
    ::kill(run.Pid(), SIGTERM);
    run.Resume();
    EXPECT_EQ(run.Wait(), 128 + SIGTERM) << run.Err();
    ReplacedOutputs();
    // the Documents' cut XML files and the documents written aside go too
    EXPECT_TRUE(LeftOver().empty()) << ::testing::PrintToString(LeftOver());
    const Outcome next = RunLayoutHost(fCache.Path(), "publish " + Quote(fProject.File("project.xml")));
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(ReplacedOutputs().size(), Outputs().size());
    EXPECT_TRUE(LeftOver().empty()) << ::testing::PrintToString(LeftOver());
}

// A stop signal that is ignored when the run starts (nohup ignores SIGHUP,
// a shell SIGINT in a job it starts in the background) stays ignored: the
// run goes to its end, or stops by the other signal sent with it as by a
// first one (with its message and log, not at once as by a second one).
// Both come while the run is held, and the system hands the lower-numbered
// first once it goes on.
struct IgnoredStopCase {
    const char* name;
    int ignored;
    int then;               // a stop signal sent with it (0: none)
    const char* stoppedBy;  // the message of the stop it made
};

const IgnoredStopCase kIgnoredStops[] = {
    {"SIGHUP and the run goes to its end", SIGHUP, 0, nullptr},
    {"SIGHUP and SIGINT stops the run", SIGHUP, SIGINT, "layout-host publish: stopped by SIGINT"},
    {"SIGINT and SIGTERM stops the run", SIGINT, SIGTERM, "layout-host publish: stopped by SIGTERM"},
    {"SIGTERM and SIGHUP stops the run", SIGTERM, SIGHUP, "layout-host publish: stopped by SIGHUP"},
};

class IgnoredStop : public EndedRun, public ::testing::WithParamInterface<IgnoredStopCase> {};

TEST_P(IgnoredStop, StaysIgnoredForTheWholeRun) {
    const IgnoredStopCase& c = GetParam();
    ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), Project("Words")));
    const std::string log = fProject.File("run.log");
    StartSettings nohup;
    nohup.ignoredSignal = c.ignored;
    Started run(fCache.Path(), {"publish", "--log", log, fProject.File("project.xml")}, nohup);
    WaitFor(run, kMoments[1]);
    ASSERT_TRUE(run.Hold()) << "the run ended before it was signalled";
    ::kill(run.Pid(), c.ignored);
    if (c.then != 0) ::kill(run.Pid(), c.then);
    run.Resume();
    const int exit = run.Wait();
    const std::string err = run.Err();
    if (c.then == 0) {
        EXPECT_EQ(exit, 0) << err;
        EXPECT_EQ(err.find("stopped"), std::string::npos) << err;
        std::vector<std::string> outputs;
        for (const std::string& name : Outputs()) outputs.push_back(fProject.File(name));
        EXPECT_EQ(Sorted(ResultFiles(run.Out())), Sorted(outputs));
        return;
    }
    EXPECT_EQ(exit, 128 + c.then) << err;
    EXPECT_EQ(err.rfind(c.stoppedBy, 0), 0u) << err;
    const std::string text = ReadFileText(log);
    EXPECT_NE(text.find("stopped before the run ended"), std::string::npos) << text.substr(0, 300);
}

INSTANTIATE_TEST_SUITE_P(IgnoredAtTheStart, IgnoredStop, ::testing::ValuesIn(kIgnoredStops),
                         CaseNameOf<&IgnoredStopCase::name>());

// How the test sends a stop signal: kill(2) or sigqueue(3) from its own
// process, or kill(2) from a process of its own.
enum class Sender { kKill, kQueue, kAnotherProcess };

void SendStop(pid_t pid, int signal, Sender sender) {
    if (sender == Sender::kKill) {
        ::kill(pid, signal);
    } else if (sender == Sender::kQueue) {
        ::sigqueue(pid, signal, sigval{});
    } else {
        const pid_t other = ::fork();
        if (other == 0) ::_exit(::kill(pid, signal) == 0 ? 0 : 1);
        int status = 0;
        if (other > 0) ::waitpid(other, &status, 0);
    }
}

// Whether the signal sent to the process still waits for one of its
// threads to take it (ShdPnd of its status).
bool IsPending(pid_t pid, int signal) {
    const std::string status = ReadFileText("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("ShdPnd:");
    if (at == std::string::npos) return false;
    return (std::strtoull(status.c_str() + at + 7, nullptr, 16) >> (signal - 1)) & 1;
}

// A pipe whose buffer is full, for the run's standard output: the run
// waits as it prints its result until the test reads what is there, so it
// ends no sooner, and a run that has ended by then was ended at once.
class FullPipe {
public:
    FullPipe() {
        if (::pipe2(fEnds, O_CLOEXEC) != 0) return;
        ::fcntl(fEnds[1], F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'f');
        for (ssize_t n; (n = ::write(fEnds[1], block.data(), block.size())) > 0;) fFilled += static_cast<size_t>(n);
        ::fcntl(fEnds[1], F_SETFL, 0);
    }
    ~FullPipe() {
        for (int fd : fEnds)
            if (fd >= 0) ::close(fd);
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;

    bool IsFull() const { return fEnds[1] >= 0 && fFilled > 0; }
    int Writer() const { return fEnds[1]; }
    // Once the run has its own: only the run writes, so its end is the pipe's.
    void CloseWriter() {
        ::close(fEnds[1]);
        fEnds[1] = -1;
    }
    // Reads to the pipe's end (at most the seconds): what the run wrote.
    std::string ReadWritten(int seconds = 90) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::string read;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd ready{fEnds[0], POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            const ssize_t n = ::read(fEnds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            read.append(buffer, static_cast<size_t>(n));
        }
        return read.size() >= fFilled ? read.substr(fFilled) : std::string();
    }

private:
    int fEnds[2] = {-1, -1};
    size_t fFilled = 0;
};

// A publish with --json and --log that prints its result on a full pipe,
// and the signals sent to it.
class StopSentTwice : public EndedRun {
protected:
    void Start() {
        ASSERT_TRUE(fOut.IsFull());
        ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), Project("Words")));
        StartSettings toPipe;
        toPipe.out = fOut.Writer();
        fRun = std::make_unique<Started>(
            fCache.Path(), std::vector<std::string>{"publish", "--json", "--log", Log(), fProject.File("project.xml")},
            toPipe);
        fOut.CloseWriter();
        WaitFor(*fRun, kMoments[1]);
    }
    // Sends the stop and waits (bounded) until the run has taken it, so that
    // one sent after it comes on its own, not merged with it.
    void SendTaken(int signal, Sender sender) {
        SendStop(fRun->Pid(), signal, sender);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fRun->HasEnded() && IsPending(fRun->Pid(), signal) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        ASSERT_FALSE(fRun->HasEnded()) << "the run ended before its result was read: " << fRun->Err();
        ASSERT_FALSE(IsPending(fRun->Pid(), signal)) << "the run did not take the signal";
    }
    std::string Log() const { return fProject.File("run.log"); }

    FullPipe fOut;
    std::unique_ptr<Started> fRun;
};

// The same stop sent twice at once by one process, as `timeout` sends its
// signal to the command and then to its own process group (the second
// once the run has taken the first): the run ends as one stop ends it,
// with its message, its JSON and its log.
struct RepeatedStopCase {
    const char* name;
    int signal;
    Sender sender;
    const char* stoppedBy;
};

const RepeatedStopCase kRepeatedStops[] = {
    {"SIGTERM by kill", SIGTERM, Sender::kKill, "layout-host publish: stopped by SIGTERM"},
    {"SIGTERM by sigqueue", SIGTERM, Sender::kQueue, "layout-host publish: stopped by SIGTERM"},
    {"SIGINT by kill", SIGINT, Sender::kKill, "layout-host publish: stopped by SIGINT"},
    {"SIGHUP by kill", SIGHUP, Sender::kKill, "layout-host publish: stopped by SIGHUP"},
};

class RepeatedStop : public StopSentTwice, public ::testing::WithParamInterface<RepeatedStopCase> {};

TEST_P(RepeatedStop, EndsTheRunAsOneStop) {
    const RepeatedStopCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(SendTaken(c.signal, c.sender));
    SendStop(fRun->Pid(), c.signal, c.sender);
    const std::string printed = fOut.ReadWritten();
    EXPECT_EQ(fRun->Wait(), 128 + c.signal) << fRun->Err();
    const nlohmann::json result = nlohmann::json::parse(printed, nullptr, false);
    ASSERT_TRUE(result.is_object()) << printed;
    EXPECT_TRUE(result.contains("unfinished")) << printed;
    EXPECT_EQ(fRun->Err().rfind(c.stoppedBy, 0), 0u) << fRun->Err();
    const std::string text = ReadFileText(Log());
    EXPECT_NE(text.find("stopped before the run ended"), std::string::npos) << text.substr(0, 300);
    EXPECT_EQ(text.substr(text.size() - 7), "</log>\n");
    EXPECT_TRUE(LeftOver().empty()) << ::testing::PrintToString(LeftOver());
}

INSTANTIATE_TEST_SUITE_P(Senders, RepeatedStop, ::testing::ValuesIn(kRepeatedStops),
                         CaseNameOf<&RepeatedStopCase::name>());

// A second stop ends the run at once, even as it prints its result (its
// message and log may be written by then): one from another process, or the
// same process's once more than a second has gone by since its first. The
// run ends with the second's status, its result not printed.
struct SecondStopCase {
    const char* name;
    int signal;
    Sender sender;
    bool afterASecond;
};

const SecondStopCase kSecondStops[] = {
    {"SIGTERM from another process", SIGTERM, Sender::kAnotherProcess, false},
    {"SIGHUP from another process", SIGHUP, Sender::kAnotherProcess, false},
    {"SIGTERM from the same process after a second", SIGTERM, Sender::kKill, true},
};

class SecondStop : public StopSentTwice, public ::testing::WithParamInterface<SecondStopCase> {};

TEST_P(SecondStop, EndsTheRunAtOnce) {
    const SecondStopCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(SendTaken(c.signal, Sender::kKill));
    if (c.afterASecond) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    SendStop(fRun->Pid(), c.signal, c.sender);
    // ended while its result waits to be read
    EXPECT_EQ(fRun->Wait(), 128 + c.signal) << fRun->Err();
    EXPECT_EQ(fOut.ReadWritten(), "");
    EXPECT_TRUE(LeftOver().empty()) << ::testing::PrintToString(LeftOver());
}

INSTANTIATE_TEST_SUITE_P(Senders, SecondStop, ::testing::ValuesIn(kSecondStops), CaseNameOf<&SecondStopCase::name>());

// A book's new documents, stopped before the book's closing steps are
// done: none of them is written, and the stop message names them.
TEST_F(EndedRun, AStopNamesTheDocumentsOfTheBookItDidNotFinish) {
    fDocuments = 20;
    ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), Project("Words", fDocuments)));
    Started run(fCache.Path(), {"publish", fProject.File("project.xml")});
    WaitFor(run, Moment{"", "doc010.indd", Moment::kWrittenAside, false});
    ASSERT_TRUE(run.Hold()) << "the run ended before it was stopped";
    ::kill(run.Pid(), SIGINT);
    run.Resume();
    EXPECT_EQ(run.Wait(), 130) << run.Err();
    EXPECT_EQ(run.Out(), "");
    const std::string err = run.Err();
    const std::string said = "layout-host publish: stopped by SIGINT before it made a file; not finished, so not written: ";
    ASSERT_EQ(err.rfind(said, 0), 0u) << err;
    // the documents begun, in order, each named once
    std::string names;
    int begun = 0;
    for (int i = 1; i <= fDocuments; ++i) {
        const std::string name = DocumentName(i);
        if (err.find(name) == std::string::npos) break;
        names += (begun++ ? ", " : "") + name;
    }
    EXPECT_GE(begun, 10);
    EXPECT_EQ(err, said + names + "\n");
    for (const std::string& name : Outputs(fDocuments))
        EXPECT_FALSE(std::filesystem::exists(fProject.File(name))) << name;
    EXPECT_TRUE(LeftOver().empty()) << ::testing::PrintToString(LeftOver());
}

// More documents left unfinished than the stop message names: it names
// the first 20 and how many more, and --json keeps every one with its path.
TEST_F(EndedRun, AStopWithManyDocumentsUnfinishedNamesTheFirstAndJSONKeepsThemAll) {
    fDocuments = 30;
    ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), Project("Words", fDocuments)));
    Started run(fCache.Path(), {"publish", "--json", fProject.File("project.xml")});
    WaitFor(run, Moment{"", "doc025.indd", Moment::kWrittenAside, false});
    ASSERT_TRUE(run.Hold()) << "the run ended before it was stopped";
    ::kill(run.Pid(), SIGINT);
    run.Resume();
    EXPECT_EQ(run.Wait(), 130) << run.Err();
    const nlohmann::json printed = nlohmann::json::parse(run.Out(), nullptr, false);
    ASSERT_TRUE(printed.is_object()) << run.Out();
    ASSERT_TRUE(printed.contains("unfinished")) << run.Out();
    const std::vector<std::string> unfinished = printed["unfinished"].get<std::vector<std::string>>();
    ASSERT_GE(unfinished.size(), 25u);
    std::string named;
    for (size_t i = 0; i < unfinished.size(); ++i) {
        EXPECT_EQ(unfinished[i], fProject.File(DocumentName(static_cast<int>(i) + 1)));
        if (i < 20) named += (i ? ", " : "") + DocumentName(static_cast<int>(i) + 1);
    }
    EXPECT_EQ(run.Err(), "layout-host publish: stopped by SIGINT before it made a file; not finished, so not written: " +
                             named + " and " + std::to_string(unfinished.size() - 20) + " more\n");
}

// A Book without book, ended (stopped or killed) while its PDFs are being
// written (the first one written aside): its documents and their PDFs are
// put in place together after the last PDF, so every document and PDF is
// the earlier run's, each PDF beside the document it shows; a stopped run
// made nothing and names every file it held (each document, each PDF
// written aside or under way) as not written; after a kill the next run
// removes what it left and makes every file.
struct BookWithoutBookEnd {
    const char* name;
    int signal;
};

const BookWithoutBookEnd kBookWithoutBookEnds[] = {{"Stopped", SIGINT}, {"Killed", SIGKILL}};

class EndedBookWithoutBook : public EndedRun, public ::testing::WithParamInterface<BookWithoutBookEnd> {};

TEST_P(EndedBookWithoutBook, LeavesEveryDocumentAndItsPDFAsTheEarlierRunLeftThem) {
    const BookWithoutBookEnd& c = GetParam();
    constexpr int documents = 20;
    ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), Project("FirstRunWords", documents, false)));
    const Outcome first = RunLayoutHost(fCache.Path(), "publish " + Quote(fProject.File("project.xml")));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::vector<std::pair<std::string, std::string>> pairs;  // each document and its PDF
    for (int i = 1; i <= documents; ++i) {
        pairs.emplace_back(DocumentName(i), PDFName(i));
        for (const std::string& name : {DocumentName(i), PDFName(i)}) {
            fInodes[name] = InodeOf(fProject.File(name));
            fEarlier[name] = ReadFileText(fProject.File(name));
            ASSERT_NE(fInodes[name], 0u) << name;
            std::filesystem::create_directories(fProject.File("kept"));
            std::filesystem::create_hard_link(fProject.File(name), fProject.File("kept/" + name));
        }
    }
    ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), Project("SecondRunWords", documents, false)));
    const std::string log = fProject.File("run.log");
    Started run(fCache.Path(), {"publish", "--log", log, fProject.File("project.xml")});
    WaitFor(run, Moment{"", "D1_1.pdf", Moment::kWrittenAside, false});
    ASSERT_TRUE(run.Hold()) << "the run ended before it was ended";
    // what the run holds written aside now: every document, and the PDFs so far
    std::set<std::string> held;
    for (const auto& e : std::filesystem::directory_iterator(fProject.Path())) {
        const std::string name = e.path().filename().string();
        const size_t aside = name.find(".zxtmp-");
        if (aside != std::string::npos) held.insert(name.substr(0, aside));
    }
    for (int i = 1; i <= documents; ++i) EXPECT_TRUE(held.count(DocumentName(i))) << DocumentName(i);
    EXPECT_TRUE(held.count(PDFName(1)));
    ::kill(run.Pid(), c.signal);
    run.Resume();
    const int exit = run.Wait();
    for (const auto& [document, pdf] : pairs) {
        EXPECT_EQ(InodeOf(fProject.File(document)), fInodes[document]) << document << " was replaced";
        EXPECT_EQ(InodeOf(fProject.File(pdf)), fInodes[pdf]) << pdf << " was replaced";
    }
    if (c.signal == SIGKILL) {
        const Outcome next = RunLayoutHost(fCache.Path(), "publish " + Quote(fProject.File("project.xml")));
        EXPECT_EQ(next.exitCode, 0) << next.err;
        for (const auto& [document, pdf] : pairs) {
            EXPECT_NE(InodeOf(fProject.File(document)), fInodes[document]) << document;
            EXPECT_NE(InodeOf(fProject.File(pdf)), fInodes[pdf]) << pdf;
        }
        EXPECT_TRUE(LeftOver().empty()) << ::testing::PrintToString(LeftOver());
        return;
    }
    EXPECT_EQ(exit, 128 + c.signal) << run.Err();
    EXPECT_EQ(run.Out(), "");
    EXPECT_EQ(run.Err().rfind("layout-host publish: stopped by SIGINT before it made a file; not finished, so not "
                              "written: ",
                              0),
              0u)
        << run.Err();
    // the log names each file held, and at most the PDF the stop ended besides
    std::set<std::string> named;
    const std::string text = ReadFileText(log);
    for (const char* prefix : {TPublisher::kUnfinishedDocument, TPublisher::kUnfinishedOutput}) {
        const std::string entry = std::string(">") + prefix + fProject.Path() + "/";
        for (size_t at = text.find(entry); at != std::string::npos; at = text.find(entry, at + 1)) {
            const size_t from = at + entry.size();
            named.insert(text.substr(from, text.find('<', from) - from));
        }
    }
    for (const std::string& name : held) EXPECT_TRUE(named.count(name)) << name << " is not named";
    std::vector<std::string> besides;
    std::set_difference(named.begin(), named.end(), held.begin(), held.end(), std::back_inserter(besides));
    EXPECT_LE(besides.size(), 1u) << ::testing::PrintToString(besides);
    for (const std::string& name : besides) EXPECT_EQ(name.substr(name.size() - 4), ".pdf") << name;
    EXPECT_TRUE(LeftOver().empty()) << ::testing::PrintToString(LeftOver());
}

INSTANTIATE_TEST_SUITE_P(Ends, EndedBookWithoutBook, ::testing::ValuesIn(kBookWithoutBookEnds),
                         CaseNameOf<&BookWithoutBookEnd::name>());

// kill -9 at each moment: each output is the earlier file or a whole new
// one; the next run removes what the killed run left and makes every file.
class KilledPublish : public EndedRun, public ::testing::WithParamInterface<Moment> {};

TEST_P(KilledPublish, LeavesEachFileOldOrNewAndTheNextRunCleansUp) {
    PublishEarlier();
    Started run(fCache.Path(), {"publish", fProject.File("project.xml")});
    WaitFor(run, GetParam());
    ::kill(run.Pid(), SIGKILL);
    run.Wait();
    ReplacedOutputs();
    for (const std::string& name : LeftOver())
        EXPECT_TRUE(name.rfind("tmpDocXml", 0) == 0 || name.find(".zxtmp-") != std::string::npos)
            << name << " is left over";
    const Outcome next = RunLayoutHost(fCache.Path(), "publish " + Quote(fProject.File("project.xml")));
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(ReplacedOutputs().size(), Outputs().size());
    EXPECT_TRUE(LeftOver().empty()) << ::testing::PrintToString(LeftOver());
}

INSTANTIATE_TEST_SUITE_P(Moments, KilledPublish, ::testing::ValuesIn(kMoments), CaseNameOf<&Moment::name>());

// A file system that refuses a file past a size (the process's file size
// limit): the document whose file is too large keeps its earlier file, the
// run names it and the reason and exits 3; the others are made.
TEST_F(EndedRun, AWriteTheFileSystemRefusesIsAnErrorThatKeepsTheEarlierFile) {
    PublishEarlier(5);
    // one document of the second run is far larger than the others: its
    // Document's XML file (20 KB) is written, its document file (40 KB) is not
    std::string project = Project("SecondRunWords", 5);
    const std::string marker = "SecondRunWords 4<";
    const size_t at = project.find(marker);
    ASSERT_NE(at, std::string::npos);
    project.insert(at + marker.size() - 1, std::string(20000, 'w'));
    ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), project));
    const std::string log = fProject.File("run.log");
    StartSettings limited;
    limited.fileSizeLimit = 30000;
    Started run(fCache.Path(), {"publish", "--log", log, fProject.File("project.xml")}, limited);
    EXPECT_EQ(run.Wait(), 3) << run.Err();
    EXPECT_EQ(run.Err(),
              "layout-host publish: error: doc004.indd: Document of DocFilename attribute could not be saved: " +
                  fProject.File("doc004.indd") + ": " + std::strerror(EFBIG) +
                  ".\nlayout-host publish: error: doc004.indd: Book of BookFilename attribute keeps the earlier file "
                  "of the Document at its place: " +
                  fProject.File("doc004.indd") + "\nlayout-host publish: the run logged 2 error(s)\n");
    const std::vector<std::string> replaced = ReplacedOutputs();
    EXPECT_EQ(Sorted(ResultFiles(run.Out())), Sorted(replaced));
    EXPECT_EQ(ReadFileText(fProject.File("doc004.indd")), fEarlier["doc004.indd"]);
    EXPECT_EQ(replaced.size(), Outputs(5).size() - 1);
    EXPECT_TRUE(LeftOver().empty()) << ::testing::PrintToString(LeftOver());
}

// A stop signal ends a session before its next step: the host quits, the
// transcript holds the steps run, and the session says after which one.
TEST_F(EndedRun, AStopSignalEndsASessionBeforeItsNextStep) {
    // 6,000 steps: seconds of work, which the signal comes well within
    std::string script;
    for (int i = 0; i < 3000; ++i) script += "new-document\nclose\n";
    ASSERT_TRUE(WriteFileText(fProject.File("many.session"), script));
    const std::string transcript = fProject.File("transcript.jsonl");
    Started run(fCache.Path(), {"--no-plugin", "session", "--transcript", transcript, fProject.File("many.session")});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    const auto lineCount = [&] {
        const std::string text = ReadFileText(transcript);
        return std::count(text.begin(), text.end(), '\n');
    };
    while (!run.HasEnded() && std::chrono::steady_clock::now() < until && lineCount() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(run.Hold()) << "the session ended before it was stopped";
    ::kill(run.Pid(), SIGINT);
    run.Resume();
    EXPECT_EQ(run.Wait(), 130) << run.Err();
    // the last step written is the one the session names
    const std::string lines = ReadFileText(transcript);
    int64_t last = -1;
    for (size_t from = 0, end; (end = lines.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string line = lines.substr(from, end - from);
        const size_t at = line.find("\"step\":");
        ASSERT_NE(at, std::string::npos) << line;
        last = std::atoll(line.c_str() + at + 7);
    }
    ASSERT_GT(last, 0);
    EXPECT_LT(last, 6000);
    EXPECT_EQ(run.Err(), "layout-host session: stopped by SIGINT after step " + std::to_string(last) +
                             "; the transcript holds the steps run\n");
}

// The bytes the process has read so far (its rchar); -1 when not known.
long long BytesRead(pid_t pid) {
    const std::string io = ReadFileText("/proc/" + std::to_string(pid) + "/io");
    const size_t at = io.find("rchar:");
    return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 6);
}

// A document of 600 pages, made by a publish run: its path.
std::string MakeBigDocument(const TempDir& cache, const TempDir& project) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents><Document Name=\"Big\" "
                      "QuorvaneID=\"1\" DocFilename=\"big.indd\"><Pages>";
    for (int i = 1; i <= 600; ++i)
        xml += "<Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"300\" Height=\"60\"><ParagraphStyle>Page " +
               std::to_string(i) + " of a document long enough to take a while to print</ParagraphStyle></TextFrame></Page>";
    xml += "</Pages></Document></Documents></Book></Books></Project>\n";
    if (!WriteFileText(project.File("project.xml"), xml)) return std::string();
    const Outcome made = RunLayoutHost(cache.Path(), "publish " + Quote(project.File("project.xml")));
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return project.File("big.indd");
}

// A stop signal once `export` has read its document: it prints nothing,
// says it was stopped and exits 128 and the signal's number; the document
// is as it was.
TEST_F(EndedRun, AStopSignalEndsAnExportWithNothingPrinted) {
    const std::string document = MakeBigDocument(fCache, fProject);
    const std::string bytes = ReadFileText(document);
    ASSERT_GT(bytes.size(), 100000u);

    Started run(fCache.Path(), {"export", document});
    // held as soon as it has read as many bytes as the document has: its
    // signal handlers are in place, and opening and printing are still ahead
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!run.HasEnded() && std::chrono::steady_clock::now() < until &&
           BytesRead(run.Pid()) < static_cast<long long>(bytes.size()))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(run.Hold()) << "the export ended before it was stopped";
    ::kill(run.Pid(), SIGTERM);
    run.Resume();
    EXPECT_EQ(run.Wait(), 128 + SIGTERM) << run.Err();
    EXPECT_EQ(run.Out(), "");
    EXPECT_EQ(run.Err(), "layout-host export: stopped by SIGTERM; nothing printed\n");
    EXPECT_EQ(ReadFileText(document), bytes);
}

// A stop signal once `export` has begun to print its JSON: the JSON is
// printed whole and the export ends as one that did its work (exit 0,
// nothing on standard error), so a caller that trusts the exit status
// keeps it. Its standard output is a pipe read here, so the signal comes
// while the JSON is still being printed or just after.
TEST_F(EndedRun, AStopSignalAfterTheExportBeganToPrintLeavesItsJSONAndStatus) {
    const std::string document = MakeBigDocument(fCache, fProject);
    const Outcome whole = RunLayoutHost(fCache.Path(), "export " + Quote(document));
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_GT(whole.out.size(), 1000u);

    std::string program = BuildBinDir() + "/layout-host";
    std::vector<std::string> words = {program, "--cache-root", fCache.Path(), "export", document};
    const std::string errFile = fProject.File("stderr.txt");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err, 2) < 0) ::_exit(120);
        ::close(out[0]);
        ::alarm(90);  // bounded: the alarm, kept across exec, ends a run that hangs
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(122);
    }
    ::close(out[1]);
    std::string printed;
    char buffer[4096];
    bool signalled = false;
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        printed.append(buffer, static_cast<size_t>(n));
        if (!signalled) signalled = ::kill(pid, SIGTERM) == 0;
    }
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(signalled);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFileText(errFile);
    EXPECT_EQ(ReadFileText(errFile), "");
    EXPECT_EQ(printed, whole.out);
}

// A stop signal that waits for the program when it starts (sent before it
// has read its command line or loaded anything) stops the command as one later does:
// with a "stopped" message (the command's own, or main's for a command
// that does not look for stops) and 128 and the signal's number, not by
// the signal itself.
struct AtOnceCase {
    const char* name;
    int signal;
    enum { kExport, kSession, kInfo } command;  // info does not look for stops: main says it
    const char* err;
};

const AtOnceCase kAtOnce[] = {
    {"Export", SIGTERM, AtOnceCase::kExport, "layout-host export: stopped by SIGTERM; nothing printed\n"},
    {"Session", SIGINT, AtOnceCase::kSession,
     "layout-host session: stopped by SIGINT after step 0; the transcript holds the steps run\n"},
    {"Info", SIGHUP, AtOnceCase::kInfo, "layout-host info: stopped by SIGHUP\n"},
};

class StoppedAtOnce : public EndedRun, public ::testing::WithParamInterface<AtOnceCase> {};

TEST_P(StoppedAtOnce, EndsWithItsStoppedMessage) {
    const AtOnceCase& c = GetParam();
    std::vector<std::string> args;
    if (c.command == AtOnceCase::kSession) {
        ASSERT_TRUE(WriteFileText(fProject.File("steps.session"), "new-document\nclose\n"));
        args = {"--no-plugin", "session", "--transcript", fProject.File("transcript.jsonl"),
                fProject.File("steps.session")};
    } else if (c.command == AtOnceCase::kInfo) {
        args = {"--no-plugin", "info"};
    } else {
        ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), Project("Words", 1)));
        const Outcome made = RunLayoutHost(fCache.Path(), "publish " + Quote(fProject.File("project.xml")));
        ASSERT_EQ(made.exitCode, 0) << made.err;
        args = {"export", fProject.File(DocumentName(1))};
    }
    StartSettings waiting;
    waiting.signalAtStart = c.signal;
    Started run(fCache.Path(), args, waiting);
    EXPECT_EQ(run.Wait(), 128 + c.signal) << run.Err();
    if (c.command != AtOnceCase::kInfo) {
        EXPECT_EQ(run.Out(), "");
    }
    EXPECT_EQ(run.Err(), c.err);
}

INSTANTIATE_TEST_SUITE_P(Commands, StoppedAtOnce, ::testing::ValuesIn(kAtOnce), CaseNameOf<&AtOnceCase::name>());

// A log that cannot be written is an error: exit 3 with the reason.
TEST_F(EndedRun, ALogThatCannotBeWrittenIsAnError) {
    ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), Project("Words", 1)));
    ASSERT_TRUE(std::filesystem::create_directory(fProject.File("a-folder")));
    const Outcome o = RunLayoutHost(
        fCache.Path(), "publish --log " + Quote(fProject.File("a-folder")) + " " + Quote(fProject.File("project.xml")));
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_EQ(o.out, fProject.File("book.indb") + ";" + fProject.File(DocumentName(1)) + ";" +
                         fProject.File("book.pdf") + ";\n");
    EXPECT_EQ(o.err, "layout-host publish: error: cannot write the log to " + fProject.File("a-folder") + ": " +
                         std::strerror(EISDIR) + "\n");
    EXPECT_TRUE(std::filesystem::is_directory(fProject.File("a-folder")));
}

}  // namespace
