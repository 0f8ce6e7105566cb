// `layout-host load` asking for the password on its terminal (a
// pseudo-terminal here, its controlling one): the prompt shows with echo
// off, a stop signal (Ctrl-C, Ctrl-\, SIGTERM, SIGHUP; a second one at
// once) ends it at once with the stop's status, the end of input (Ctrl-D)
// says that no password was typed, Ctrl-Z stops it with the terminal as it
// was and it takes the terminal again when it goes on, and every way out
// gives the terminal its settings back.
#include <gtest/gtest.h>

#include <signal.h>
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
    int exitCode;
    const char* says;  // on the terminal after the prompt
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.label; }

const PromptCase kPromptCases[] = {
    {"Ctrl-C", "\x03", {}, 130, "layout-host load: stopped by SIGINT before it made a file"},
    {"Ctrl-C twice at once", "\x03\x03", {}, 130, ""},
    {"SIGTERM", "", {SIGTERM}, 143, "layout-host load: stopped by SIGTERM before it made a file"},
    {"SIGHUP twice", "", {SIGHUP, SIGHUP}, 129, ""},
    {"Ctrl-C after a part of the password", "sec\x03", {}, 130, "stopped by SIGINT"},
    {"Ctrl-backslash", "\x1c", {}, 131, "layout-host load: stopped by SIGQUIT before it made a file"},
    {"Ctrl-backslash twice at once", "\x1c\x1c", {}, 131, ""},
    {"SIGQUIT after a part of the password", "sec", {SIGQUIT}, 131, "stopped by SIGQUIT"},
    // the prompt's line ended, then why
    {"the end of input (Ctrl-D)", "\x04", {}, 1, ": \r\nlayout-host load: no password was typed\r\n"},
};

// The host's terminal: a pseudo-terminal, the test on its other side.
class OnTerminal : public ::testing::Test {
protected:
    PseudoTerminal fTerminal;
    const int fMaster = fTerminal.master, fSlave = fTerminal.slave;

    // a load that asks for the password on the terminal; nothing listens at
    // the server's address, so the command goes no further than the prompt
    HostStart PromptingLoad(const TempDir& cache) const {
        HostStart start;
        start.args = {"--cache-root", cache.Path(), "load", "--server", "http://127.0.0.1:9/", "--user", "demo", "{P-1}"};
        start.terminal = fSlave;
        return start;
    }

    // keys typed at the terminal, as the user would
    void Type(const std::string& keys) const {
        if (keys.empty()) return;
        ASSERT_EQ(static_cast<ssize_t>(keys.size()), ::write(fMaster, keys.data(), keys.size()));
    }
};

class PasswordPromptTest : public OnTerminal, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PasswordPromptTest, EndsAtOnceWithTheTerminalAsItWas) {
    const PromptCase& c = GetParam();
    ASSERT_TRUE(fTerminal.IsOpen());
    termios before{};
    ASSERT_EQ(0, ::tcgetattr(fSlave, &before));
    ASSERT_TRUE(before.c_lflag & ECHO);
    TempDir cache;
    StartedHost host(PromptingLoad(cache));
    ASSERT_TRUE(host.Started());
    std::string shown;
    ASSERT_TRUE(StartedHost::ReadUntil(fMaster, "Password for demo at ", 300, &shown)) << shown;
    // the prompt shows once the terminal is silent
    termios asking{};
    ASSERT_EQ(0, ::tcgetattr(fSlave, &asking));
    EXPECT_FALSE(asking.c_lflag & ECHO);

    ASSERT_NO_FATAL_FAILURE(Type(c.keys));
    for (int signal : c.signals) ::kill(host.Pid(), signal);
    // at once: well within the bound, which only a prompt that goes on waiting reaches
    const int status = host.Wait(60, fMaster, &shown);
    EXPECT_EQ(c.exitCode, ExitCodeOf(status)) << shown;
    termios after{};
    ASSERT_EQ(0, ::tcgetattr(fSlave, &after));
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_NE(std::string::npos, shown.find(c.says)) << shown;
}

INSTANTIATE_TEST_SUITE_P(Ends, PasswordPromptTest, ::testing::ValuesIn(kPromptCases), CaseNameOf<&PromptCase::label>());

// Ctrl-Z (or SIGTSTP) at the prompt stops the command, as a job of a shell
// with job control, with the terminal's settings back while it is stopped;
// once it goes on (SIGCONT, as `fg` sends) it asks again with echo off, and
// a stop then still gives the terminal back.
struct SuspendCase {
    const char* label;
    const char* keys;
    int signal;  // sent instead, when not 0
};

void PrintTo(const SuspendCase& c, std::ostream* os) { *os << c.label; }

const SuspendCase kSuspendCases[] = {
    {"Ctrl-Z", "\x1a", 0},
    {"SIGTSTP", "", SIGTSTP},
};

class PromptSuspendTest : public OnTerminal, public ::testing::WithParamInterface<SuspendCase> {};

TEST_P(PromptSuspendTest, StopsWithTheTerminalAsItWasAndAsksAgainSilentWhenItGoesOn) {
    const SuspendCase& c = GetParam();
    ASSERT_TRUE(fTerminal.IsOpen());
    termios before{};
    ASSERT_EQ(0, ::tcgetattr(fSlave, &before));
    TempDir cache;
    HostStart start = PromptingLoad(cache);
    start.asJob = true;
    StartedHost host(start);
    ASSERT_TRUE(host.Started());
    const std::string prompt = "Password for demo at http://127.0.0.1:9/: ";
    std::string shown;
    ASSERT_TRUE(StartedHost::ReadUntil(fMaster, prompt, 300, &shown)) << shown;
    termios asking{};
    ASSERT_EQ(0, ::tcgetattr(fSlave, &asking));
    EXPECT_FALSE(asking.c_lflag & ECHO);

    ASSERT_NO_FATAL_FAILURE(Type(c.keys));
    if (c.signal != 0) ::kill(host.Pid(), c.signal);
    ASSERT_TRUE(host.WaitForStop(60)) << shown;
    termios stopped{};
    ASSERT_EQ(0, ::tcgetattr(fSlave, &stopped));
    EXPECT_EQ(before.c_lflag, stopped.c_lflag);
    EXPECT_TRUE(stopped.c_lflag & ECHO);

    // on again: the prompt asks anew, the terminal silent before it does
    ASSERT_EQ(0, ::kill(host.Pid(), SIGCONT));
    std::string resumed;
    ASSERT_TRUE(StartedHost::ReadUntil(fMaster, prompt, 60, &resumed)) << resumed;
    termios again{};
    ASSERT_EQ(0, ::tcgetattr(fSlave, &again));
    EXPECT_FALSE(again.c_lflag & ECHO);

    ASSERT_NO_FATAL_FAILURE(Type("\x03"));
    const int status = host.Wait(60, fMaster, &resumed);
    EXPECT_EQ(130, ExitCodeOf(status)) << resumed;
    termios after{};
    ASSERT_EQ(0, ::tcgetattr(fSlave, &after));
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_NE(std::string::npos, resumed.find("layout-host load: stopped by SIGINT before it made a file")) << resumed;
}

INSTANTIATE_TEST_SUITE_P(Stops, PromptSuspendTest, ::testing::ValuesIn(kSuspendCases),
                         CaseNameOf<&SuspendCase::label>());

}  // namespace
