// What stands at the name of a file the system writes where a user or a
// project names it is kept (FileUtils::ReplacingFile, FindWritePlace): a
// character device or a FIFO is written into as a stream, the user's own
// link is written through to the file it leads to and stays a link, and a
// dangling link, another user's link, a socket or a block device is refused
// with words that say what stands there. Each committed at once, and held
// and placed with a group (HeldReplacements). A FIFO that nobody reads is
// waited for until the first stop. A name that leads into the process's own
// descriptors is written into the open descriptor when the program was
// handed it, never into one the run opened itself; a link swapped in after
// it was looked at is never followed.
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
#include <utility>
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
        // in the name this program was started by, as each program that writes through the host's files
        console.ReadUntil(std::string(program_invocation_short_name) + ": waiting for a reader of the FIFO " + name +
                              " (Ctrl-C stops)\n",
                          60);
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

// ---------------------------------------------------------------- the process's descriptors

namespace {

const char kDescriptorBytes[] = "the bytes of the run\n";

// How a name leads into descriptor N of the process; FOLDER is a folder of
// the test's, where a link is made when the case names one.
struct DescriptorName {
    const char* label;
    const char* name;  // N: the descriptor's number, PID: the process's, FOLDER
    const char* link;  // the text of the user's link made at the name, or nil
};

const DescriptorName kDescriptorNames[] = {
    {"dev fd", "/dev/fd/N", nil},
    {"proc self fd", "/proc/self/fd/N", nil},
    {"proc PID fd", "/proc/PID/fd/N", nil},
    {"the users link to dev fd", "FOLDER/out.log", "/dev/fd/N"},
    {"the users relative link to proc self fd", "FOLDER/out.log", "../../../../../../../../proc/self/fd/N"},
};

void PrintTo(const DescriptorName& c, std::ostream* os) { *os << c.label; }

std::string Filled(std::string text, int number, const std::string& folder) {
    const std::pair<const char*, std::string> parts[] = {
        {"N", std::to_string(number)}, {"PID", std::to_string(::getpid())}, {"FOLDER", folder}};
    for (const auto& [word, value] : parts)
        for (size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, std::strlen(word), value);
    return text;
}

// The name of the case for the descriptor (its link made); "" when the
// link cannot be made.
std::string MakeDescriptorName(const DescriptorName& c, int number, const std::string& folder) {
    const std::string name = Filled(c.name, number, folder);
    if (c.link && ::symlink(Filled(c.link, number, folder).c_str(), name.c_str()) != 0) return "";
    return name;
}

// What the descriptor is open on: a pipe, a file opened to append (as
// `>>`), a file opened at its start and written before (as `>`).
enum class DescriptorKind { kPipe, kAppended, kWrittenBefore };

using DescriptorCase = std::tuple<DescriptorName, DescriptorKind, bool>;  // and whether the commit is held

class ProcessDescriptor : public ::testing::TestWithParam<DescriptorCase> {};

// Written into the open descriptor as a shell redirection writes into it:
// never opened again, emptied or replaced; what was there before stays, a
// pipe takes the bytes, and the descriptor's offset goes on after them.
TEST_P(ProcessDescriptor, IsWrittenIntoAsItIsOpen) {
    const auto& [c, kind, held] = GetParam();
    TempDir dir;
    const std::string file = dir.File("file.txt");
    int pipeEnds[2] = {-1, -1};
    int fd = -1;
    if (kind == DescriptorKind::kPipe) {
        ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        fd = pipeEnds[1];
    } else {
        ASSERT_TRUE(WriteFileText(file, "earlier\n"));
        fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | (kind == DescriptorKind::kAppended ? O_APPEND : O_TRUNC));
        ASSERT_GE(fd, 0);
        if (kind == DescriptorKind::kWrittenBefore) { ASSERT_EQ(::write(fd, "before\n", 7), 7); }
    }
    // handed to the run, as a caller hands it
    FileUtils::NoteHandedDescriptors();
    const ino_t inode = NameStandingOf(file).inode;
    const std::string name = MakeDescriptorName(c, fd, dir.Path());
    ASSERT_FALSE(name.empty()) << std::strerror(errno);

    FileUtils::HeldReplacements group;
    bool committed = false;
    {
        FileUtils::ReplacingFile out(name);
        EXPECT_TRUE(out.IsOpen()) << out.GetFailure();
        EXPECT_STREQ(out.GetTemporaryPath(), "");
        out.Write(kDescriptorBytes, sizeof kDescriptorBytes - 1);
        std::optional<FileUtils::HoldingReplacements> holding;
        if (held) holding.emplace(group);
        committed = out.Commit();
        EXPECT_EQ(out.GetFailure(), "");
    }
    if (held && committed) { EXPECT_TRUE(group.PlaceAll()) << group.GetFailure(); }
    EXPECT_TRUE(committed);
    // the descriptor is still the caller's, at the offset after the bytes
    EXPECT_EQ(::write(fd, "after\n", 6), 6);
    ::close(fd);
    if (kind == DescriptorKind::kPipe) {
        std::string read;
        char buffer[256];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            read.append(buffer, static_cast<size_t>(n));
        ::close(pipeEnds[0]);
        EXPECT_EQ(read, std::string(kDescriptorBytes) + "after\n");
    } else {
        const std::string before = kind == DescriptorKind::kAppended ? "earlier\n" : "before\n";
        EXPECT_EQ(ReadFileText(file), before + kDescriptorBytes + "after\n");
        EXPECT_EQ(NameStandingOf(file).inode, inode) << "the file was replaced";
    }
    if (c.link) { EXPECT_EQ(NameStandingOf(name).type, static_cast<mode_t>(S_IFLNK)); }
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string().find(".zxtmp-"), std::string::npos) << e.path();
}

// "dev_fd_into_a_pipe_held"
std::string DescriptorCaseName(const ::testing::TestParamInfo<DescriptorCase>& info) {
    static const char* const kKinds[] = {"_into_a_pipe", "_into_a_file_appended", "_into_a_file_written_before"};
    return CaseName(std::get<0>(info.param).label) + kKinds[static_cast<int>(std::get<1>(info.param))] +
           (std::get<2>(info.param) ? "_held" : "_at_once");
}

INSTANTIATE_TEST_SUITE_P(Names, ProcessDescriptor,
                         ::testing::Combine(::testing::ValuesIn(kDescriptorNames),
                                            ::testing::Values(DescriptorKind::kPipe, DescriptorKind::kAppended,
                                                              DescriptorKind::kWrittenBefore),
                                            ::testing::Bool()),
                         &DescriptorCaseName);

// A descriptor that is not open, open only to be read, or one the run
// opened itself (after the program started, also under the number of one
// it was handed and closed) is refused with words that say so, and nothing
// is written anywhere.
class ProcessDescriptorRefused : public ::testing::TestWithParam<DescriptorName> {};

TEST_P(ProcessDescriptorRefused, SaysTheDescriptorIsNotOpenNotForWritingOrNotHandedOver) {
    TempDir dir;
    const std::string file = dir.File("file.txt");
    ASSERT_TRUE(WriteFileText(file, "earlier\n"));
    const int reading = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    // a number no descriptor has: one just closed
    const int closed = ::fcntl(reading, F_DUPFD_CLOEXEC, 200);
    ASSERT_GE(closed, 0);
    ::close(closed);
    // handed over and closed by the run, its number taken again for a file of its own
    const int reused = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(reused, 0);
    FileUtils::NoteHandedDescriptors();
    const std::string other = dir.File("other.txt");
    ASSERT_TRUE(WriteFileText(other, "the run's own\n"));
    const int opened = ::open(other.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    ASSERT_EQ(::dup3(opened, reused, O_CLOEXEC), reused);
    ::close(opened);
    // opened by the run itself, after the note
    const int own = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(own, 0);
    const auto said = [](int number, const char* what) {
        return "the process's descriptor " + std::to_string(number) + ", " + what;
    };
    const std::pair<int, std::string> cases[] = {
        {closed, said(closed, "which is not open")},
        {reading, said(reading, "which is not open for writing")},
        {own, said(own, "one the run opened itself, not one handed to it")},
        {reused, said(reused, "one the run opened itself, not one handed to it")},
    };
    for (const auto& [number, words] : cases) {
        const std::string name = MakeDescriptorName(GetParam(), number, dir.Path());
        ASSERT_FALSE(name.empty());
        FileUtils::ReplacingFile out(name);
        EXPECT_FALSE(out.IsOpen()) << number;
        EXPECT_FALSE(out.Commit()) << number;
        EXPECT_EQ(out.GetFailure(), words);
        EXPECT_EQ(out.GetError(), EBADF);
        std::string why;
        int error = 0;
        EXPECT_EQ(FileUtils::OpenInPlace(name, &why, &error), -1);
        EXPECT_EQ(why, words);
        if (GetParam().link) ::unlink(name.c_str());
    }
    for (const int fd : {reading, reused, own}) ::close(fd);
    EXPECT_EQ(ReadFileText(file), "earlier\n");
    EXPECT_EQ(ReadFileText(other), "the run's own\n");
}

INSTANTIATE_TEST_SUITE_P(Names, ProcessDescriptorRefused, ::testing::ValuesIn(kDescriptorNames),
                         CaseNameOf<&DescriptorName::label>());

// ---------------------------------------------------------------- links swapped in

// How an output is written while a racer swaps links over its name.
struct RaceWriter {
    const char* label;
    void (*write)(const std::string& name);
};

void WriteAtOnce(const std::string& name) {
    FileUtils::ReplacingFile out(name);
    out.Write("the run's bytes\n", 16);
    out.Commit();
}

void WriteHeld(const std::string& name) {
    FileUtils::HeldReplacements group;
    {
        FileUtils::ReplacingFile out(name);
        out.Write("the run's bytes\n", 16);
        const FileUtils::HoldingReplacements holding(group);
        out.Commit();
    }
    group.PlaceAll();
}

void WriteInPlace(const std::string& name) {
    std::string why;
    int error = 0;
    const int fd = FileUtils::OpenInPlace(name, &why, &error);
    if (fd < 0) return;
    EXPECT_EQ(::write(fd, "the run's bytes\n", 16), 16);
    ::close(fd);
}

const RaceWriter kRaceWriters[] = {
    {"committed at once", &WriteAtOnce},
    {"held and placed", &WriteHeld},
    {"opened in place as the transcript is", &WriteInPlace},
};

void PrintTo(const RaceWriter& w, std::ostream* os) { *os << w.label; }

class LinkSwappedIn : public ::testing::TestWithParam<RaceWriter> {};

// A racer renames the run's own link and another user's over the output's
// name, up to 100,000 times (or for a few seconds, whichever ends first),
// while the output is written there again and again: the other user's link
// is never followed, whichever link a write finds at any of its steps, so
// the file it leads to keeps its bytes and stays the same file.
TEST_P(LinkSwappedIn, NeverGetsAByteWrittenThroughAnotherUsersLink) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a link of another user";
    TempDir dir;
    const std::string shared = dir.File("shared"), victims = dir.File("victims");
    ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(victims.c_str(), 0755), 0);
    const std::string mine = dir.File("mine.txt"), victim = victims + "/victim.txt";
    ASSERT_TRUE(WriteFileText(mine, "mine\n"));
    ASSERT_TRUE(WriteFileText(victim, "the victim's bytes\n"));
    const ino_t victimInode = NameStandingOf(victim).inode;
    const std::string name = shared + "/output.txt";
    ASSERT_EQ(::symlink(mine.c_str(), name.c_str()), 0);

    LinkSwapper racer(name, mine, victim);
    long writes = 0;
    do {
        GetParam().write(name);
        ++writes;
    } while (!racer.IsDone());
    std::string racerFailure;
    const long swaps = racer.Join(&racerFailure);
    EXPECT_EQ(racerFailure, "");
    EXPECT_GT(swaps, 0);
    EXPECT_EQ(ReadFileText(victim), "the victim's bytes\n") << "after " << swaps << " swaps, " << writes << " writes";
    EXPECT_EQ(NameStandingOf(victim).inode, victimInode) << "the victim was replaced";
    for (const auto& e : std::filesystem::directory_iterator(victims))
        EXPECT_EQ(e.path().filename().string().find(".zxtmp-"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Writers, LinkSwappedIn, ::testing::ValuesIn(kRaceWriters), CaseNameOf<&RaceWriter::label>());

}  // namespace
