#include "HostStop.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "ReplacingFile.h"

namespace {

// The stop asked: its signal, 0 while none has, kNoting while a handler
// notes the first one's sender (GetSignal tells none meanwhile).
constexpr int kNoting = -1;
std::atomic<int> gSignal{0};
// Who sent the first stop signal and when: the sending process (0 when the
// system sent it, as a terminal's Ctrl-C or hang-up, or when the host asked
// the stop itself) and the time it came (CLOCK_MONOTONIC, nanoseconds).
std::atomic<pid_t> gFirstSender{0};
std::atomic<long long> gFirstAt{0};
std::atomic<bool> gOutputWhole{false};
std::atomic<bool> gOutputStopped{false};
std::atomic<int> gProgressLine{-1};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler writes it");
static_assert(std::atomic<pid_t>::is_always_lock_free, "a signal handler writes it");
static_assert(std::atomic<long long>::is_always_lock_free, "a signal handler writes it");

// How long the same sender's same signal is the same stop: `timeout` sends
// its signal to the command and then to its own process group, so the
// command gets it twice at once.
constexpr long long kSameStopNanoseconds = 1000LL * 1000 * 1000;

long long MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 * 1000 * 1000 + now.tv_nsec;
}

// The process that sent the signal with kill(2), sigqueue(3) or tgkill(2);
// 0 for one the system sent (si_code above 0), which names none.
pid_t SenderOf(const siginfo_t* info) {
    if (!info) return 0;
    switch (info->si_code) {
        case SI_USER:
        case SI_QUEUE:
        case SI_TKILL:
            return info->si_pid;
        default:
            return 0;
    }
}

void OnStopSignal(int signal, siginfo_t* info, void*) {
    const pid_t sender = SenderOf(info);
    const long long at = MonotonicNanoseconds();
    int first = 0;
    if (gSignal.compare_exchange_strong(first, kNoting)) {
        gFirstSender.store(sender);
        gFirstAt.store(at);
        gSignal.store(signal);
        return;
    }
    // another thread's handler notes the first one now (this thread's
    // handler holds the stop signals, so it is never this thread's)
    while (first == kNoting) first = gSignal.load();
    // the first one again, as one sender sends it twice at once: the same stop
    if (sender != 0 && signal == first && sender == gFirstSender.load() && at - gFirstAt.load() < kSameStopNanoseconds)
        return;
    // the second: at once, leaving no line of progress on the terminal and
    // no temporary file of a write under way
    if (const int fd = gProgressLine.load(); fd >= 0) {
        static const char kClearLine[] = "\r\033[K";
        const ssize_t written = ::write(fd, kClearLine, sizeof kClearLine - 1);
        (void)written;  // a terminal gone: nothing to clear
    }
    FileUtils::RemoveTemporaryFilesUnderWay();
    ::_exit(HostStop::GetExitStatus(signal));
}

// Handles the stop signal unless it is ignored: one that the caller set
// aside (nohup's SIGHUP, the SIGINT and SIGQUIT that a shell ignores in a
// job it starts in the background) stays so for the whole run. What it did
// before goes to *before; false when it was left as it is.
bool HandleUnlessIgnored(int signal, struct sigaction* before) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) != 0) return false;
    if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) return false;
    struct sigaction action {};
    action.sa_sigaction = &OnStopSignal;
    // one at a time: the first is noted before a second is taken
    sigemptyset(&action.sa_mask);
    for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, stop);
    // a system call the signal comes in goes on: the run stops where it
    // looks; the sender tells a repeat from a second stop
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    if (::sigaction(signal, &action, nullptr) != 0) return false;
    if (before) *before = now;
    return true;
}

}  // namespace

namespace HostStop {

void InstallSignalHandlers() {
    static const bool installed = [] {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) HandleUnlessIgnored(signal, nullptr);
        ::signal(SIGXFSZ, SIG_IGN);
        // a stop held back until now (the program's start blocks them) comes
        // in; one that is ignored goes
        sigset_t stops;
        sigemptyset(&stops);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
        return true;
    }();
    (void)installed;
}

void TakeQuitSignal(bool take) {
    // what SIGQUIT did before it was taken (the default action); one that
    // is ignored (as a shell leaves it to a job it starts in the
    // background) is not taken
    static struct sigaction before {};
    static bool taken = false;
    if (take == taken) return;
    if (take)
        taken = HandleUnlessIgnored(SIGQUIT, &before);
    else if (::sigaction(SIGQUIT, &before, nullptr) == 0)
        taken = false;
}

int GetSignal() {
    const int signal = gSignal.load();
    return signal > 0 ? signal : 0;
}
bool IsAsked() { return GetSignal() != 0; }

const char* GetSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGQUIT:
            return "SIGQUIT";
        default:
            return "a signal";
    }
}

int GetExitStatus(int signal) { return 128 + signal; }

void Ask(int signal) {
    int none = 0;
    gSignal.compare_exchange_strong(none, signal);
}

void NoteProgressLine(int fd) { gProgressLine.store(fd); }

void Forget() {
    gSignal.store(0);
    gFirstSender.store(0);
    gFirstAt.store(0);
    gOutputWhole.store(false);
    gOutputStopped.store(false);
    gProgressLine.store(-1);
}

void NoteOutputWhole() { gOutputWhole.store(true); }
bool IsOutputWhole() { return gOutputWhole.load(); }

void NoteOutputStopped() { gOutputStopped.store(true); }
bool IsOutputStopped() { return gOutputStopped.load(); }

namespace {
std::string& CommandName() {
    static std::string name;
    return name;
}

// The name the program was started by, as the C library took it from its
// first argument (without its folder).
const char* ProgramName() { return program_invocation_short_name; }
}  // namespace

void NoteCommand(const std::string& name) { CommandName() = name; }

void TellWaiting(const std::string& what) {
    std::string line = gProgressLine.load() == STDERR_FILENO ? "\r\033[K" : "";
    line.append(ProgramName());
    if (!CommandName().empty()) line.append(" ").append(CommandName());
    line.append(": waiting for ").append(what).append(" (Ctrl-C stops)\n");
    // with the command's other lines (std::cerr writes through stderr)
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace HostStop
