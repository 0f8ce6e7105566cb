// MTSessionKeys: SetValue writes through one store command whatever the
// store holds; ChangeValue makes one only when the value changes, and
// leaves the store as it was otherwise.
#include <gtest/gtest.h>

#include <string>

#include "CommandJournal.h"
#include "ICommand.h"
#include "MTSessionKeys.h"
#include "ShellTestSupport.h"
#include "ZantrixID.h"

namespace {

size_t CountStoreCommands() {
    size_t count = 0;
    for (const CommandRecord& r : CmdUtils::GetJournal())
        if (r.commandClass == kMTChangeOptionsCmdBoss) ++count;
    return count;
}

enum Writer { kSet, kChange };

struct WriteCase {
    const char* name;
    Writer writer;
    const char* held;  // nullptr: the key is absent
    const char* written;
    size_t commands;  // store commands the write makes
};

class SessionKeysTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SessionKeysTest, WritesMakeTheirCommands) {
    const WriteCase& c = GetParam();
    ShellHost host;
    ASSERT_TRUE(host.Started()) << host.Error();
    const PMString key("SessionKeysTestKey");
    if (c.held) {
        ASSERT_EQ(MTSessionKeys::SetValue(key, PMString(c.held)), kSuccess);
    }
    CmdUtils::ClearJournal();

    const PMString written(c.written);
    EXPECT_EQ(c.writer == kSet ? MTSessionKeys::SetValue(key, written) : MTSessionKeys::ChangeValue(key, written),
              kSuccess);
    EXPECT_EQ(CountStoreCommands(), c.commands);
    EXPECT_EQ(MTSessionKeys::GetValue(key), written);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, SessionKeysTest,
    ::testing::Values(WriteCase{"SetSameValue", kSet, "false", "false", 1},
                      WriteCase{"SetOtherValue", kSet, "false", "true", 1},
                      WriteCase{"ChangeSameValue", kChange, "false", "false", 0},
                      WriteCase{"ChangeOtherValue", kChange, "false", "true", 1},
                      WriteCase{"ChangeOtherCase", kChange, "abc", "ABC", 1},
                      WriteCase{"ChangeLongerValue", kChange, "abc", "abcd", 1},
                      WriteCase{"ChangeAbsentKey", kChange, nullptr, "true", 1},
                      WriteCase{"ChangeToEmpty", kChange, "abc", "", 1},
                      WriteCase{"ChangeEmptyToEmpty", kChange, "", "", 1},
                      WriteCase{"ChangeAbsentToEmpty", kChange, nullptr, "", 1},
                      WriteCase{"ChangeSameUnicodeValue", kChange, "Größe \U0001F600", "Größe \U0001F600", 0}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

}  // namespace
