#include "HostStop.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "ReplacingFile.h"

namespace {

std::atomic<int> gSignal{0};
std::atomic<bool> gOutputWhole{false};
std::atomic<bool> gOutputStopped{false};
std::atomic<int> gProgressLine{-1};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler writes it");

void OnStopSignal(int signal) {
    int none = 0;
    if (gSignal.compare_exchange_strong(none, signal)) return;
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
    action.sa_handler = &OnStopSignal;
    // one at a time: the first is noted before a second is taken
    sigemptyset(&action.sa_mask);
    for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, stop);
    // a system call the signal comes in goes on: the run stops where it looks
    action.sa_flags = SA_RESTART;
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

int GetSignal() { return gSignal.load(); }
bool IsAsked() { return gSignal.load() != 0; }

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
}  // namespace

void NoteCommand(const std::string& name) { CommandName() = name; }

void TellWaiting(const std::string& what) {
    std::string line = gProgressLine.load() == STDERR_FILENO ? "\r\033[K" : "";
    line.append("layout-host");
    if (!CommandName().empty()) line.append(" ").append(CommandName());
    line.append(": waiting for ").append(what).append(" (Ctrl-C stops)\n");
    // with the command's other lines (std::cerr writes through stderr)
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace HostStop
