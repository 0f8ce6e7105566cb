// Every command of layout-host refuses an option it does not know: wrong
// use, exit 2, the option named on standard error after the command's
// name, nothing on standard output and nothing done.
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "TestSupport.h"

namespace {

struct OptionCase {
    const char* label;
    const char* args;     // WORK stands for the test's folder
    const char* command;  // the name the message starts with
    const char* named;    // what the message names
};

const OptionCase kOptionCases[] = {
    {"info", "info --frobnicate", "info", "unknown option --frobnicate"},
    {"info with a word", "info extra", "info", "extra"},
    {"store", "store --frobnicate", "store", "unknown option --frobnicate"},
    {"dump", "dump --frobnicate", "dump", "unknown option --frobnicate"},
    {"dump before its file", "dump --frobnicate WORK/a.indd", "dump", "unknown option --frobnicate"},
    {"publish", "publish --frobnicate WORK/project.xml", "publish", "unknown option --frobnicate"},
    {"load", "load --frobnicate --server http://127.0.0.1:9/ --user demo {P-1}", "load", "unknown option --frobnicate"},
    {"frame", "frame --frobnicate --server http://127.0.0.1:9/ --user demo --password-file WORK/pw {F-1}", "frame",
     "unknown option --frobnicate"},
    {"frame with one dash", "frame -x --server http://127.0.0.1:9/ --user demo --password-file WORK/pw {F-1}", "frame",
     "unknown option -x"},
    {"session", "session --frobnicate WORK/script.session", "session", "unknown option --frobnicate"},
    {"export", "export --frobnicate", "export", "unknown option --frobnicate"},
    {"export before its file", "export --frobnicate WORK/a.indd", "export", "unknown option --frobnicate"},
};

class CommandOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandOptionsTest, AnUnknownOptionIsWrongUse) {
    const OptionCase& c = GetParam();
    TempDir cache, work;
    ASSERT_TRUE(WriteFileText(work.File("pw"), "secret\n"));
    ASSERT_TRUE(WriteFileText(work.File("script.session"), "quit\n"));
    std::string args = c.args;
    for (size_t at; (at = args.find("WORK")) != std::string::npos;) args.replace(at, 4, work.Path());
    const Outcome o = RunLayoutHost(cache.Path(), args, "", 120);
    EXPECT_EQ(2, o.exitCode) << args << "\n" << o.err;
    EXPECT_EQ("", o.out) << args;
    const std::string start = std::string("layout-host ") + c.command + ": ";
    EXPECT_EQ(0u, o.err.rfind(start, 0)) << o.err;
    EXPECT_NE(std::string::npos, o.err.find(c.named)) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandOptionsTest, ::testing::ValuesIn(kOptionCases),
                         CaseNameOf<&OptionCase::label>());

}  // namespace
