// `layout-host load` asking for the password on its terminal (a
// pseudo-terminal here, its controlling one): the prompt shows with echo
// off, a stop signal (Ctrl-C, Ctrl-\, SIGTERM, SIGHUP; a second one at
// once) ends it at once with the stop's status (but for one ignored when
// the program started, which stays ignored), the end of input (Ctrl-D)
// says that no password was typed, any other signal that ends a process
// and can be caught (SIGALRM, SIGUSR1, a fault's SIGSEGV sent to it, the
// real-time ones, ...) ends it as it would, Ctrl-Z, SIGTTIN and SIGTTOU
// stop it with the terminal as it was and it takes the terminal again when
// it goes on, and every way out gives the terminal its settings back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "StartedHost.h"
#include "TestSupport.h"

namespace {

struct PromptCase {
    const char* label;
    const char* keys;          // typed at the prompt ("" for none)
    std::vector<int> signals;  // then sent to the process, one after the other
    int exitCode;              // -1: the process did not exit, a signal ended it
    const char* says;          // on the terminal after the prompt
    int endedBy = 0;           // the signal that ended the process (0: it exited)
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.label; }

const PromptCase kPromptCases[] = {
    {"Ctrl-C", "\x03", {}, 130, "layout-host load: stopped by SIGINT before it made a file"},
    {"Ctrl-C twice at once", "\x03\x03", {}, 130, ""},
    {"SIGTERM", "", {SIGTERM}, 143, "layout-host load: stopped by SIGTERM before it made a file"},
    // one sender's twice at once (as `timeout` sends it) is one stop
    {"SIGHUP twice", "", {SIGHUP, SIGHUP}, 129, "layout-host load: stopped by SIGHUP before it made a file"},
    {"Ctrl-C after a part of the password", "sec\x03", {}, 130, "stopped by SIGINT"},
    {"Ctrl-backslash", "\x1c", {}, 131, "layout-host load: stopped by SIGQUIT before it made a file"},
    {"Ctrl-backslash twice at once", "\x1c\x1c", {}, 131, ""},
    {"SIGQUIT after a part of the password", "sec", {SIGQUIT}, 131, "stopped by SIGQUIT"},
    // the prompt's line ended, then why
    {"the end of input (Ctrl-D)", "\x04", {}, 1, ": \r\nlayout-host load: no password was typed\r\n"},
    // A signal that ends a process by its default action and is no stop
    // of the command (a time limit's SIGALRM, as `timeout -s ALRM` sends,
    // a CPU limit's SIGXCPU, a user's SIGUSR1, ...) ends it as it would
    // have, once the terminal has its settings back and the prompt's line
    // is ended.
    {"SIGALRM", "", {SIGALRM}, -1, "9/: \r\n", SIGALRM},
    {"SIGUSR1", "", {SIGUSR1}, -1, "9/: \r\n", SIGUSR1},
    {"SIGUSR2", "", {SIGUSR2}, -1, "9/: \r\n", SIGUSR2},
    {"SIGXCPU", "", {SIGXCPU}, -1, "9/: \r\n", SIGXCPU},
    {"SIGVTALRM", "", {SIGVTALRM}, -1, "9/: \r\n", SIGVTALRM},
    {"SIGPROF", "", {SIGPROF}, -1, "9/: \r\n", SIGPROF},
    {"SIGALRM after a part of the password", "sec", {SIGALRM}, -1, "9/: \r\n", SIGALRM},
    {"SIGUSR1 twice", "", {SIGUSR1, SIGUSR1}, -1, "9/: \r\n", SIGUSR1},
    {"SIGPIPE", "", {SIGPIPE}, -1, "9/: \r\n", SIGPIPE},
    {"SIGIO", "", {SIGIO}, -1, "9/: \r\n", SIGIO},
    {"SIGPWR", "", {SIGPWR}, -1, "9/: \r\n", SIGPWR},
    {"SIGSTKFLT", "", {SIGSTKFLT}, -1, "9/: \r\n", SIGSTKFLT},
    // those of a fault, sent to the process: a sanitizer's handler of
    // them (this build's) is no reason to leave the terminal silent
    {"SIGABRT", "", {SIGABRT}, -1, "9/: \r\n", SIGABRT},
    {"SIGBUS", "", {SIGBUS}, -1, "9/: \r\n", SIGBUS},
    {"SIGFPE", "", {SIGFPE}, -1, "9/: \r\n", SIGFPE},
    {"SIGILL", "", {SIGILL}, -1, "9/: \r\n", SIGILL},
    {"SIGSEGV", "", {SIGSEGV}, -1, "9/: \r\n", SIGSEGV},
    {"SIGSYS", "", {SIGSYS}, -1, "9/: \r\n", SIGSYS},
    {"SIGTRAP", "", {SIGTRAP}, -1, "9/: \r\n", SIGTRAP},
    {"SIGSEGV after a part of the password", "sec", {SIGSEGV}, -1, "9/: \r\n", SIGSEGV},
};

// The host's terminal: a pseudo-terminal, the test on its other side.
class OnTerminal : public ::testing::Test {
protected:
    PseudoTerminal fTerminal;
    const int fMaster = fTerminal.master, fSlave = fTerminal.slave;
    // the terminal's settings before the host takes it
    termios fBefore{};
    const std::string fPrompt = "Password for demo at http://127.0.0.1:9/: ";

    void SetUp() override {
        ASSERT_TRUE(fTerminal.IsOpen());
        ASSERT_EQ(0, ::tcgetattr(fSlave, &fBefore));
        ASSERT_TRUE(fBefore.c_lflag & ECHO);
    }

    // a load that asks for the password on the terminal; nothing listens at
    // the server's address, so the command goes no further than the prompt
    HostStart PromptingLoad(const TempDir& cache) const {
        HostStart start;
        start.args = {"--cache-root", cache.Path(), "load", "--server", "http://127.0.0.1:9/", "--user", "demo", "{P-1}"};
        start.terminal = fSlave;
        // a signal whose default action dumps core (SIGXCPU) leaves no file behind
        start.workingFolder = cache.Path();
        return start;
    }

    // keys typed at the terminal, as the user would
    void Type(const std::string& keys) const {
        if (keys.empty()) return;
        ASSERT_EQ(static_cast<ssize_t>(keys.size()), ::write(fMaster, keys.data(), keys.size()));
    }

    // Waits for the prompt (at most the seconds), which shows once the
    // terminal is silent.
    void WaitForSilentPrompt(int seconds, std::string* shown) const {
        ASSERT_TRUE(StartedHost::ReadUntil(fMaster, fPrompt, seconds, shown)) << *shown;
        termios asking{};
        ASSERT_EQ(0, ::tcgetattr(fSlave, &asking));
        EXPECT_FALSE(asking.c_lflag & ECHO);
    }

    // The terminal has its settings as before the host took it, echo on.
    void ExpectSettingsBack() const {
        termios now{};
        ASSERT_EQ(0, ::tcgetattr(fSlave, &now));
        EXPECT_EQ(fBefore.c_lflag, now.c_lflag);
        EXPECT_TRUE(now.c_lflag & ECHO);
    }

    // Waits (bounded) for the host to end with the exit code, the terminal
    // as it was and the text shown.
    void ExpectEndsWith(StartedHost& host, std::string* shown, int exitCode, const std::string& says) const {
        const int status = host.Wait(60, fMaster, shown);
        EXPECT_EQ(exitCode, ExitCodeOf(status)) << *shown;
        ExpectSettingsBack();
        EXPECT_NE(std::string::npos, shown->find(says)) << *shown;
    }

    // The prompt's end: the keys typed and the signals sent, at once.
    void ExpectEndsAtOnceWithTheTerminalAsItWas(const PromptCase& c) const {
        TempDir cache;
        StartedHost host(PromptingLoad(cache));
        ASSERT_TRUE(host.Started());
        std::string shown;
        ASSERT_NO_FATAL_FAILURE(WaitForSilentPrompt(300, &shown));

        ASSERT_NO_FATAL_FAILURE(Type(c.keys));
        for (int signal : c.signals) ::kill(host.Pid(), signal);
        // at once: well within the bound, which only a prompt that goes on waiting reaches
        const int status = host.Wait(60, fMaster, &shown);
        EXPECT_EQ(c.exitCode, ExitCodeOf(status)) << shown;
        EXPECT_EQ(c.endedBy, status >= 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0) << shown;
        ExpectSettingsBack();
        EXPECT_NE(std::string::npos, shown.find(c.says)) << shown;
    }
};

class PasswordPromptTest : public OnTerminal, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PasswordPromptTest, EndsAtOnceWithTheTerminalAsItWas) { ExpectEndsAtOnceWithTheTerminalAsItWas(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Ends, PasswordPromptTest, ::testing::ValuesIn(kPromptCases), CaseNameOf<&PromptCase::label>());

// Each real-time signal a program may use (SIGRTMIN to SIGRTMAX, which the
// C library tells at run time) ends the process as it would, once the
// terminal has its settings back.
class RealTimeSignalPromptTest : public OnTerminal, public ::testing::WithParamInterface<int> {};

TEST_P(RealTimeSignalPromptTest, EndsAtOnceWithTheTerminalAsItWas) {
    const int signal = GetParam();
    ExpectEndsAtOnceWithTheTerminalAsItWas({"", "", {signal}, -1, "9/: \r\n", signal});
}

INSTANTIATE_TEST_SUITE_P(Ends, RealTimeSignalPromptTest, ::testing::Range(SIGRTMIN, SIGRTMAX + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             if (info.param == SIGRTMAX) return std::string("SIGRTMAX");
                             return info.param == SIGRTMIN ? std::string("SIGRTMIN")
                                                           : "SIGRTMIN_plus_" + std::to_string(info.param - SIGRTMIN);
                         });

// A stop signal that was ignored when the program started (nohup's
// SIGHUP, the SIGINT and SIGQUIT a shell ignores in a job of the
// background) stays ignored at the prompt, sent or typed: the prompt goes
// on, and the end of input then ends it.
struct IgnoredCase {
    const char* label;
    int ignored;
    const char* keys;  // typed at the prompt; "" sends the signal instead
};

void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.label; }

const IgnoredCase kIgnoredCases[] = {
    {"SIGHUP", SIGHUP, ""},
    {"SIGINT", SIGINT, ""},
    {"Ctrl-C", SIGINT, "\x03"},
    {"SIGTERM", SIGTERM, ""},
    {"SIGQUIT", SIGQUIT, ""},
    {"Ctrl-backslash", SIGQUIT, "\x1c"},
};

class IgnoredSignalPromptTest : public OnTerminal, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredSignalPromptTest, StaysIgnoredAndThePromptGoesOn) {
    const IgnoredCase& c = GetParam();
    TempDir cache;
    HostStart start = PromptingLoad(cache);
    start.ignoredSignals = {c.ignored};
    StartedHost host(start);
    ASSERT_TRUE(host.Started());
    std::string shown;
    ASSERT_NO_FATAL_FAILURE(WaitForSilentPrompt(300, &shown));

    if (*c.keys)
        ASSERT_NO_FATAL_FAILURE(Type(c.keys));
    else
        ::kill(host.Pid(), c.ignored);
    ASSERT_NO_FATAL_FAILURE(Type("\x04"));
    ExpectEndsWith(host, &shown, 1, "layout-host load: no password was typed");
}

INSTANTIATE_TEST_SUITE_P(IgnoredAtTheStart, IgnoredSignalPromptTest, ::testing::ValuesIn(kIgnoredCases),
                         CaseNameOf<&IgnoredCase::label>());

// Ctrl-Z (or SIGTSTP), and SIGTTIN or SIGTTOU (which stop a job of the
// background that reads or sets its terminal) at the prompt stop the
// command, as a job of a shell with job control, with the terminal's
// settings back while it is stopped; once it goes on (SIGCONT, as `fg`
// sends) it asks again with echo off, and a stop then still gives the
// terminal back.
struct SuspendCase {
    const char* label;
    const char* keys;
    int signal;  // sent instead, when not 0
};

void PrintTo(const SuspendCase& c, std::ostream* os) { *os << c.label; }

const SuspendCase kSuspendCases[] = {
    {"Ctrl-Z", "\x1a", 0},
    {"SIGTSTP", "", SIGTSTP},
    {"SIGTTIN", "", SIGTTIN},
    {"SIGTTOU", "", SIGTTOU},
    {"SIGTTIN after a part of the password", "sec", SIGTTIN},
};

class PromptSuspendTest : public OnTerminal, public ::testing::WithParamInterface<SuspendCase> {};

TEST_P(PromptSuspendTest, StopsWithTheTerminalAsItWasAndAsksAgainSilentWhenItGoesOn) {
    const SuspendCase& c = GetParam();
    TempDir cache;
    HostStart start = PromptingLoad(cache);
    start.asJob = true;
    StartedHost host(start);
    ASSERT_TRUE(host.Started());
    std::string shown;
    ASSERT_NO_FATAL_FAILURE(WaitForSilentPrompt(300, &shown));

    ASSERT_NO_FATAL_FAILURE(Type(c.keys));
    if (c.signal != 0) ::kill(host.Pid(), c.signal);
    ASSERT_TRUE(host.WaitForStop(60)) << shown;
    ExpectSettingsBack();

    // on again: the prompt asks anew, the terminal silent before it does
    ASSERT_EQ(0, ::kill(host.Pid(), SIGCONT));
    std::string resumed;
    ASSERT_NO_FATAL_FAILURE(WaitForSilentPrompt(60, &resumed));

    ASSERT_NO_FATAL_FAILURE(Type("\x03"));
    ExpectEndsWith(host, &resumed, 130, "layout-host load: stopped by SIGINT before it made a file");
}

INSTANTIATE_TEST_SUITE_P(Stops, PromptSuspendTest, ::testing::ValuesIn(kSuspendCases),
                         CaseNameOf<&SuspendCase::label>());

}  // namespace
