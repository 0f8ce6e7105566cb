// The testing module installs itself on every service hook when the host
// library loads, before any host starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CommandJournal.h"
#include "IDataBase.h"
#include "InstalledFontSettings.h"
#include "PrintJournal.h"
#include "RecordedAlerts.h"
#include "RecordedExports.h"
#include "RecordedScriptRuns.h"

namespace {

// Sets a hook to nil, tells whether something was there, and puts it back.
template <typename Hook>
bool IsInstalled(Hook (*set)(Hook)) {
    const Hook installed = set(nullptr);
    set(installed);
    return installed != nullptr;
}

TEST(TestingModule, ReceivesEveryServicesReportsWithoutAHost) {
    EXPECT_TRUE(IsInstalled(&CmdUtils::SetCommandReceiver));
    EXPECT_TRUE(IsInstalled(&CAlert::SetAlertReceiver));
    EXPECT_TRUE(IsInstalled(&HostScripts::SetRunReceiver));
    EXPECT_TRUE(IsInstalled(&HostSWFExport::SetExportReceiver));
    EXPECT_TRUE(IsInstalled(&HostPrint::SetPrintReceiver));
    EXPECT_TRUE(IsInstalled(&HostFonts::SetInstalledFamiliesSource));
}

TEST(TestingModule, AlertsAreRecordedBeforeAnyHostStarts) {
    HostAlerts::ClearRecords();
    HostAlerts::PushScriptedAnswer(2);
    EXPECT_EQ(2, CAlert::ModalAlert(PMString("q"), "Yes", "No", "", 1, 0));
    ASSERT_EQ(1u, HostAlerts::GetRecords().size());
    EXPECT_EQ(2, HostAlerts::GetRecords()[0].answer);
}

// A journal run through many times over keeps the most recent records as
// they were given, whatever their names' and item lists' lengths and those
// of the records whose room they took, and whether it was asked for on the
// way (every `askEvery` records; 0: only at the end) or its limit changed
// on the way (to `limit` after `limitFrom` records, from `firstLimit`).
struct JournalCase {
    const char* label;
    size_t limit;
    int32 records;
    int32 askEvery = 0;
    size_t firstLimit = 0;
    int32 limitFrom = 0;
};

class CommandJournalLimit : public ::testing::TestWithParam<JournalCase> {};

TEST_P(CommandJournalLimit, KeepsTheMostRecentRecordsAsGiven) {
    const JournalCase& c = GetParam();
    const CmdUtils::CommandReceiver keep = CmdUtils::SetCommandReceiver(nullptr);
    CmdUtils::SetCommandReceiver(keep);
    ASSERT_NE(keep, nullptr);
    IDataBase db;
    // Record i: a name of i % 4 lengths (none, short, past a short string's
    // room, long), i % 6 items, every other one in no database.
    auto make = [&](int32 i) {
        static const char* const kNames[] = {"", "Move", "Set the stroke weight", nullptr};
        PMString name(kNames[i % 4] ? kNames[i % 4] : std::string(70, static_cast<char>('a' + i % 26)).c_str());
        UIDList items(i % 2 == 0 ? &db : nullptr);
        for (int32 k = 0; k < i % 6; ++k) items.Append(UID(10 + (i + k) % 8));
        return CommandRecord{ClassID(0x1000 + i), name, i, ErrorCode(i % 3), items, i % 5};
    };
    const size_t former = CmdUtils::GetJournalLimit();
    CmdUtils::ClearJournal();
    CmdUtils::SetJournalLimit(c.limitFrom > 0 ? c.firstLimit : c.limit);
    for (int32 i = 0; i < c.records; ++i) {
        if (c.limitFrom > 0 && i == c.limitFrom) CmdUtils::SetJournalLimit(c.limit);
        keep(make(i));
        if (c.askEvery > 0 && (i + 1) % c.askEvery == 0) {
            const size_t expected = std::min<size_t>(static_cast<size_t>(i + 1), c.limitFrom > i ? c.firstLimit : c.limit);
            if (c.limitFrom == 0) {
                ASSERT_EQ(expected, CmdUtils::GetJournal().size()) << i;
            }
            ASSERT_EQ(make(i).creatorID, CmdUtils::GetJournal().back().creatorID) << i;
        }
    }
    const std::deque<CommandRecord>& journal = CmdUtils::GetJournal();
    const int32 kept = std::min<int32>(c.records, static_cast<int32>(c.limit));
    ASSERT_EQ(static_cast<size_t>(kept), journal.size());
    for (int32 at = 0; at < kept; ++at) {
        const CommandRecord expected = make(c.records - kept + at);
        const CommandRecord& r = journal[at];
        EXPECT_EQ(expected.commandClass, r.commandClass) << at;
        EXPECT_EQ(expected.name, r.name) << at;
        EXPECT_EQ(expected.creatorID, r.creatorID) << at;
        EXPECT_EQ(expected.result, r.result) << at;
        EXPECT_EQ(expected.sequenceDepth, r.sequenceDepth) << at;
        EXPECT_EQ(expected.items.GetDataBase(), r.items.GetDataBase()) << at;
        ASSERT_EQ(expected.items.Length(), r.items.Length()) << at;
        for (int32 k = 0; k < r.items.Length(); ++k) EXPECT_EQ(expected.items[k], r.items[k]) << at;
    }
    CmdUtils::ClearJournal();
    CmdUtils::SetJournalLimit(former);
}

INSTANTIATE_TEST_SUITE_P(
    TestingModule, CommandJournalLimit,
    ::testing::Values(JournalCase{"NoneKept", 0, 5}, JournalCase{"OneKept", 1, 9}, JournalCase{"BelowTheLimit", 10, 7},
                      JournalCase{"AtTheLimit", 7, 7}, JournalCase{"ManyTimesOver", 7, 100},
                      JournalCase{"OverByOne", 12, 13}, JournalCase{"AskedOnTheWay", 7, 100, 3},
                      JournalCase{"AskedAfterEachRecord", 5, 23, 1}, JournalCase{"AskedAtEachFill", 6, 40, 6},
                      JournalCase{"LimitRaisedOnTheWay", 9, 50, 0, 4, 20},
                      JournalCase{"LimitLoweredOnTheWay", 3, 50, 0, 11, 30},
                      JournalCase{"LimitRaisedWhileAsked", 9, 50, 4, 4, 22},
                      JournalCase{"AcrossBlocksOfSlots", 1500, 3100, 700},
                      JournalCase{"LimitLoweredAcrossBlocks", 300, 2500, 0, 2000, 2100}),
    [](const ::testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.label); });

}  // namespace
