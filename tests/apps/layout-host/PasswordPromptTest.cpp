// `layout-host load` asking for the password on its terminal (a
// pseudo-terminal here, its controlling one): the prompt shows with echo
// off, a stop signal (Ctrl-C, SIGTERM, SIGHUP; a second one at once) ends
// it at once with the stop's status, and every way out gives the terminal
// its settings back.
#include <gtest/gtest.h>

#include <pty.h>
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
    {"the end of input (Ctrl-D)", "\x04", {}, 2, "layout-host load: no password on standard input"},
};

class PasswordPromptTest : public ::testing::TestWithParam<PromptCase> {
protected:
    void TearDown() override {
        if (fMaster >= 0) ::close(fMaster);
        if (fSlave >= 0) ::close(fSlave);
    }
    int fMaster = -1, fSlave = -1;
};

TEST_P(PasswordPromptTest, EndsAtOnceWithTheTerminalAsItWas) {
    const PromptCase& c = GetParam();
    ASSERT_EQ(0, ::openpty(&fMaster, &fSlave, nullptr, nullptr, nullptr));
    termios before{};
    ASSERT_EQ(0, ::tcgetattr(fSlave, &before));
    ASSERT_TRUE(before.c_lflag & ECHO);
    TempDir cache;
    HostStart start;
    // nothing listens at the server's address: the command goes no further
    // than the prompt
    start.args = {"--cache-root", cache.Path(), "load", "--server", "http://127.0.0.1:9/", "--user", "demo", "{P-1}"};
    start.terminal = fSlave;
    StartedHost host(start);
    ASSERT_TRUE(host.Started());
    std::string shown;
    ASSERT_TRUE(StartedHost::ReadUntil(fMaster, "Password for demo at ", 300, &shown)) << shown;
    // the prompt shows once the terminal is silent
    termios asking{};
    ASSERT_EQ(0, ::tcgetattr(fSlave, &asking));
    EXPECT_FALSE(asking.c_lflag & ECHO);

    const std::string keys = c.keys;
    if (!keys.empty()) {
        ASSERT_EQ(static_cast<ssize_t>(keys.size()), ::write(fMaster, keys.data(), keys.size()));
    }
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

}  // namespace
