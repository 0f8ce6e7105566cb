// MTSessionKeys: SetValue writes through one store command whatever the
// store holds; ChangeValue makes one only when the value changes, and
// leaves the store as it was otherwise; ChangeValues does the same for
// each of several keys, and GetValues reads several as GetValue does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

const WriteCase kCases[] = {WriteCase{"SetSameValue", kSet, "false", "false", 1},
                            WriteCase{"SetOtherValue", kSet, "false", "true", 1},
                            WriteCase{"ChangeSameValue", kChange, "false", "false", 0},
                            WriteCase{"ChangeOtherValue", kChange, "false", "true", 1},
                            WriteCase{"ChangeOtherCase", kChange, "abc", "ABC", 1},
                            WriteCase{"ChangeLongerValue", kChange, "abc", "abcd", 1},
                            WriteCase{"ChangeAbsentKey", kChange, nullptr, "true", 1},
                            WriteCase{"ChangeToEmpty", kChange, "abc", "", 1},
                            WriteCase{"ChangeEmptyToEmpty", kChange, "", "", 1},
                            WriteCase{"ChangeAbsentToEmpty", kChange, nullptr, "", 1},
                            WriteCase{"ChangeSameUnicodeValue", kChange, "Größe \U0001F600", "Größe \U0001F600", 0}};

std::string CaseName(const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); }

INSTANTIATE_TEST_SUITE_P(Writes, SessionKeysTest, ::testing::ValuesIn(kCases), CaseName);

// The case's key written by ChangeValues among keys that keep their values,
// before and after it (more of them than one read of the store takes), and
// among keys that change: the same commands as ChangeValue would make for
// each, in the keys' order.
class SessionKeysTogetherTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SessionKeysTogetherTest, ChangesAmongOtherKeysMakeTheirCommands) {
    const WriteCase& c = GetParam();
    ShellHost host;
    ASSERT_TRUE(host.Started()) << host.Error();
    const PMString keys[] = {"Kept1", "Kept2", "Kept3", "Kept4", "SessionKeysTestKey", "Kept5", "Changed1", "Changed2"};
    const PMString kept("same"), key("SessionKeysTestKey");
    for (int32 i = 0; i < 4; ++i) ASSERT_EQ(MTSessionKeys::SetValue(keys[i], kept), kSuccess);
    ASSERT_EQ(MTSessionKeys::SetValue(keys[5], kept), kSuccess);
    ASSERT_EQ(MTSessionKeys::SetValue(keys[6], kept), kSuccess);
    if (c.held) {
        ASSERT_EQ(MTSessionKeys::SetValue(key, PMString(c.held)), kSuccess);
    }
    CmdUtils::ClearJournal();

    const PMString written(c.written);
    const PMString values[] = {kept, kept, kept, kept, written, kept, "other", "new"};
    EXPECT_EQ(MTSessionKeys::ChangeValues(keys, values, 8), kSuccess);
    EXPECT_EQ(CountStoreCommands(), c.commands + 2);
    PMString read[8];
    MTSessionKeys::GetValues(keys, read, 8);
    for (int32 i = 0; i < 8; ++i) {
        EXPECT_EQ(read[i], values[i]) << i;
        EXPECT_EQ(MTSessionKeys::GetValue(keys[i]), values[i]) << i;
    }
}

std::vector<WriteCase> ChangeCases() {
    std::vector<WriteCase> cases;
    for (const WriteCase& c : kCases)
        if (c.writer == kChange) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Writes, SessionKeysTogetherTest, ::testing::ValuesIn(ChangeCases()), CaseName);

TEST(SessionKeysReadTest, GetValuesReadsAsGetValueDoes) {
    ShellHost host;
    ASSERT_TRUE(host.Started()) << host.Error();
    ASSERT_EQ(MTSessionKeys::SetValue("ReadA", "a"), kSuccess);
    ASSERT_EQ(MTSessionKeys::SetValue("ReadB", "Größe \U0001F600"), kSuccess);
    const PMString keys[] = {"ReadB", "Absent", "ReadA", "ReadA"};
    PMString values[] = {"stale", "stale", "stale", "stale"};
    MTSessionKeys::GetValues(keys, values, 4);
    for (int32 i = 0; i < 4; ++i) EXPECT_EQ(values[i], MTSessionKeys::GetValue(keys[i])) << i;
    EXPECT_EQ(values[1], PMString());
    MTSessionKeys::GetValues(keys, values, 0);
    EXPECT_EQ(values[0], PMString("Größe \U0001F600"));
}

}  // namespace
