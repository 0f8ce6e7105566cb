// What stands at the name of a file the system writes where a user or a
// project names it is kept (FileUtils::ReplacingFile, FindWritePlace): a
// character device or a FIFO is written into as a stream, the user's own
// link is written through to the file it leads to and stays a link, and a
// dangling link, another user's link, a socket or a block device is refused
// with words that say what stands there. Each committed at once, and held
// and placed with a group (HeldReplacements).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "CaseName.h"
#include "OutputNames.h"
#include "ReplacingFile.h"
#include "TestSupport.h"

namespace {

const char kEarlier[] = "the user's earlier bytes\n";
const std::string kNew = std::string(100000, 'n') + "the new bytes\n";

using OutputNameCase = std::tuple<StandingCase, bool>;  // and whether the commit is held

class OutputName : public ::testing::TestWithParam<OutputNameCase> {};

TEST_P(OutputName, KeepsWhatStandsThere) {
    const StandingCase& c = std::get<0>(GetParam());
    const bool held = std::get<1>(GetParam());
    TempDir dir;
    const std::string folder = dir.Path() + "/out";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string mine = dir.File("mine.txt");
    ASSERT_TRUE(WriteFileText(mine, kEarlier));
    const std::string name = folder + "/output.txt";
    if (const std::string why = MakeStanding(c, name, mine); !why.empty()) GTEST_SKIP() << why;
    const NameStanding before = NameStandingOf(name);
    const ino_t mineBefore = NameStandingOf(mine).inode;
    std::optional<FifoReader> reader;
    if (!FifoOf(c, name).empty()) reader.emplace(FifoOf(c, name));

    FileUtils::HeldReplacements group;
    bool committed = false;
    std::string failure;
    {
        FileUtils::ReplacingFile out(name);
        EXPECT_EQ(out.IsOpen(), c.outcome != StandingCase::kRefused);
        out.Write(kNew.data(), kNew.size());
        std::optional<FileUtils::HoldingReplacements> holding;
        if (held) holding.emplace(group);
        committed = out.Commit();
        failure = out.GetFailure();
    }
    std::vector<std::string> placed;
    if (held && committed) {
        EXPECT_TRUE(group.IsHeld(name));
        EXPECT_TRUE(group.PlaceAll(&placed)) << group.GetFailure();
        EXPECT_EQ(placed, std::vector<std::string>{name});
    }
    const std::string read = reader ? reader->Stop() : std::string();

    EXPECT_EQ(NameStandingOf(name), before) << "what stood at the name was replaced";
    if (c.outcome == StandingCase::kRefused) {
        EXPECT_FALSE(committed);
        EXPECT_EQ(failure, RefusalOf(c, folder));
        EXPECT_EQ(FileUtils::GetLastWriteFailure(), RefusalOf(c, folder));
    } else {
        EXPECT_TRUE(committed) << failure;
        EXPECT_EQ(failure, "");
    }
    if (reader) EXPECT_EQ(read, kNew) << "the FIFO's reader got other bytes";
    if (c.outcome == StandingCase::kThrough) {
        // replaced whole, beside itself
        EXPECT_EQ(ReadFileText(mine), kNew);
        EXPECT_NE(NameStandingOf(mine).inode, mineBefore);
    } else {
        EXPECT_EQ(ReadFileText(mine), kEarlier);
        EXPECT_EQ(NameStandingOf(mine).inode, mineBefore);
    }
    // no temporary file is left anywhere
    for (const std::string& f : {dir.Path(), folder})
        for (const auto& e : std::filesystem::directory_iterator(f))
            EXPECT_EQ(e.path().filename().string().find(".zxtmp-"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Standing, OutputName,
                         ::testing::Combine(::testing::ValuesIn(kStandingCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<OutputNameCase>& info) {
                             return CaseName(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "_held" : "_at_once");
                         });

// A stream target's bytes go in only at the commit: a write that is not
// committed sends its reader nothing, and leaves nothing behind.
TEST(OutputStream, TakesNothingOfAWriteNotCommitted) {
    TempDir dir;
    const std::string name = dir.File("pipe");
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    FifoReader reader(name);
    {
        FileUtils::ReplacingFile out(name);
        ASSERT_TRUE(out.IsOpen());
        EXPECT_TRUE(out.Write("cut off", 7));
        EXPECT_STREQ(out.GetTemporaryPath(), "");
    }
    FileUtils::HeldReplacements group;
    {
        FileUtils::ReplacingFile out(name);
        out.Write("held", 4);
        const FileUtils::HoldingReplacements holding(group);
        EXPECT_TRUE(out.Commit());
    }
    group.Discard();
    EXPECT_EQ(reader.Stop(), "");
    EXPECT_EQ(NameStandingOf(name).type, static_cast<mode_t>(S_IFIFO));
}

}  // namespace
