// What stands at the name of a file the system writes where a user or a
// project names it is kept (FileUtils::ReplacingFile, FindWritePlace): a
// character device or a FIFO is written into as a stream, the user's own
// link is written through to the file it leads to and stays a link, and a
// dangling link, another user's link, a socket or a block device is refused
// with words that say what stands there. Each committed at once, and held
// and placed with a group (HeldReplacements). A FIFO that nobody reads is
// waited for until the first stop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "CaseName.h"
#include "HostStop.h"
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
    if (reader) {
        EXPECT_EQ(read, kNew) << "the FIFO's reader got other bytes";
    }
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

// Standard error taken into a pipe while it lives, to read what the
// process says there.
class TakenStandardError {
public:
    TakenStandardError() {
        if (::pipe2(fPipe, O_CLOEXEC) != 0) return;
        std::fflush(stderr);
        fSaved = ::dup(STDERR_FILENO);
        ::dup2(fPipe[1], STDERR_FILENO);
    }
    ~TakenStandardError() {
        std::fflush(stderr);
        if (fSaved >= 0) ::dup2(fSaved, STDERR_FILENO);
        for (int fd : {fSaved, fPipe[0], fPipe[1]})
            if (fd >= 0) ::close(fd);
    }
    TakenStandardError(const TakenStandardError&) = delete;
    TakenStandardError& operator=(const TakenStandardError&) = delete;
    bool IsTaken() const { return fSaved >= 0; }
    // Reads until the text has come (at most the seconds); whether it came.
    bool ReadUntil(const std::string& text, int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (fRead.find(text) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd in = {fPipe[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&in, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[512];
            const ssize_t n = ::read(fPipe[0], buffer, sizeof buffer);
            if (n <= 0) return false;
            fRead.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    const std::string& GetRead() const { return fRead; }

private:
    int fPipe[2] = {-1, -1};
    int fSaved = -1;
    std::string fRead;
};

// A FIFO that no reader has open: the commit (at once, or held and placed)
// waits for one, says so on the console after a second, and the first stop
// ends the wait: the commit fails, nothing is sent, the stop is noted as
// one that left an output unwritten.
class FifoWithoutReader : public ::testing::TestWithParam<bool> {  // whether the commit is held
protected:
    void TearDown() override { HostStop::Forget(); }
};

TEST_P(FifoWithoutReader, WaitsUntilTheFirstStop) {
    const bool held = GetParam();
    TempDir dir;
    const std::string name = dir.File("pipe");
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    FileUtils::HeldReplacements group;
    FileUtils::ReplacingFile out(name);
    ASSERT_TRUE(out.IsOpen());
    ASSERT_TRUE(out.Write(kNew.data(), kNew.size()));
    if (held) {
        const FileUtils::HoldingReplacements holding(group);
        ASSERT_TRUE(out.Commit());
    }
    TakenStandardError console;
    ASSERT_TRUE(console.IsTaken());
    std::future<std::string> ended = std::async(std::launch::async, [&]() -> std::string {
        if (held) return group.PlaceAll() ? std::string() : group.GetFailure();
        return out.Commit() ? std::string() : out.GetFailure();
    });
    const bool told =
        console.ReadUntil("layout-host: waiting for a reader of the FIFO " + name + " (Ctrl-C stops)\n", 60);
    EXPECT_TRUE(told) << console.GetRead();
    HostStop::Ask(SIGINT);
    std::optional<FifoReader> freeing;  // a wait the stop does not end is let go, so that the test ends
    if (ended.wait_for(std::chrono::seconds(60)) != std::future_status::ready) freeing.emplace(name);
    const std::string failure = ended.get();
    const std::string sent = freeing ? freeing->Stop() : std::string();
    EXPECT_TRUE(freeing == std::nullopt) << "the stop did not end the wait";

    const std::string canceled = std::strerror(ECANCELED);
    EXPECT_EQ(failure, held ? name + ": " + canceled : canceled);
    EXPECT_TRUE(HostStop::IsOutputStopped());
    // no writer ever came
    const int fifo = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    char byte;
    EXPECT_EQ(::read(fifo, &byte, 1), 0) << "something was sent";
    ::close(fifo);
    EXPECT_EQ(sent.size(), 0u) << "bytes were sent";
    EXPECT_EQ(NameStandingOf(name).type, static_cast<mode_t>(S_IFIFO));
}

INSTANTIATE_TEST_SUITE_P(Commits, FifoWithoutReader, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "held" : "at_once");
});

}  // namespace
