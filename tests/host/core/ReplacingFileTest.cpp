// The safe write (FileUtils::ReplacingFile): the target is replaced only
// once the new file is whole; a write that fails leaves the earlier file,
// removes its temporary file and says why. The temporary files of a
// process that ended before it finished are removed by the next one, and a
// second stop signal removes those of the writes under way before it ends
// the process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CaseName.h"
#include "FileJSON.h"
#include "ReplacingFile.h"
#include "StopRequests.h"
#include "TestSupport.h"

namespace {

// The names in the folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The ID of a process that has ended (a child made to end at once).
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(ReplacingFile, ReplacesTheTargetOnlyWhenCommitted) {
    TempDir dir;
    const std::string target = dir.File("out.pdf");
    ASSERT_TRUE(WriteFileText(target, "earlier"));
    {
        FileUtils::ReplacingFile file(target);
        ASSERT_TRUE(file.IsOpen()) << file.GetFailure();
        EXPECT_EQ(std::string(file.GetTemporaryPath()), FileUtils::GetTemporaryPathBeside(target));
        ASSERT_TRUE(file.Write("new ", 4));
        FILE* stream = file.GetStream();
        ASSERT_NE(stream, nullptr);
        std::fputs("bytes", stream);
        EXPECT_EQ(ReadFileText(target), "earlier");
        ASSERT_TRUE(file.Commit()) << file.GetFailure();
    }
    EXPECT_EQ(ReadFileText(target), "new bytes");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.pdf"});
    // not committed: the temporary file goes, the target stays
    {
        FileUtils::ReplacingFile file(target);
        ASSERT_TRUE(file.Write("dropped", 7));
    }
    EXPECT_EQ(ReadFileText(target), "new bytes");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.pdf"});
}

// How a write fails: each case makes the file system refuse the write in
// its own way, with the system's words for it.
struct FailureCase {
    const char* name;
    int error;  // the error number whose words the failure gives
    // Sets the refusal up in the folder (of the target "out.bin"); false
    // when the machine cannot have it (a folder without rights is no
    // refusal to root).
    bool (*setUp)(const std::string& folder);
    void (*tearDown)(const std::string& folder);
    bool throughStream;  // the bytes go through GetStream
};

// A disk that is full after `sLeft` bytes.
size_t sLeft = 0;
ssize_t WriteUntilFull(int fd, const void* bytes, size_t count) {
    if (sLeft == 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t n = ::write(fd, bytes, std::min(count, sLeft));
    if (n > 0) sLeft -= static_cast<size_t>(n);
    return n;
}

rlimit sFileSizeLimit;

const FailureCase kFailures[] = {
    {"NoRoomAtTheFirstByte", ENOSPC,
     [](const std::string&) {
         sLeft = 0;
         hostfile::SetFileWriteFunction(&WriteUntilFull);
         return true;
     },
     [](const std::string&) { hostfile::SetFileWriteFunction(nullptr); }, false},
    {"NoRoomAfterAShortWrite", ENOSPC,
     [](const std::string&) {
         sLeft = 70000;
         hostfile::SetFileWriteFunction(&WriteUntilFull);
         return true;
     },
     [](const std::string&) { hostfile::SetFileWriteFunction(nullptr); }, true},
    {"AFileLargerThanTheProcessMayWrite", EFBIG,
     [](const std::string&) {
         // the signal that comes with it is ignored, as a shell's trap does
         ::signal(SIGXFSZ, SIG_IGN);
         ::getrlimit(RLIMIT_FSIZE, &sFileSizeLimit);
         rlimit small = sFileSizeLimit;
         small.rlim_cur = 50000;
         return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
     },
     [](const std::string&) {
         ::setrlimit(RLIMIT_FSIZE, &sFileSizeLimit);
         ::signal(SIGXFSZ, SIG_DFL);
     },
     true},
    {"AFolderInTheTargetsPlace", EISDIR,
     [](const std::string& folder) {
         std::filesystem::remove(folder + "/out.bin");
         return std::filesystem::create_directory(folder + "/out.bin");
     },
     [](const std::string&) {}, false},
    {"AFolderThatCannotBeWritten", EACCES,
     [](const std::string& folder) { return ::geteuid() != 0 && ::chmod(folder.c_str(), 0555) == 0; },
     [](const std::string& folder) { ::chmod(folder.c_str(), 0755); }, false},
};

class ReplacingFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ReplacingFileFailure, LeavesTheEarlierFileAndSaysWhy) {
    const FailureCase& c = GetParam();
    TempDir dir;
    const std::string target = dir.File("out.bin");
    ASSERT_TRUE(WriteFileText(target, "earlier"));
    const std::vector<std::string> before = Names(dir.Path());
    if (!c.setUp(dir.Path())) {
        c.tearDown(dir.Path());
        GTEST_SKIP() << "this machine cannot refuse the write so";
    }
    const std::string bytes(100000, 'x');
    FileUtils::ForgetLastWriteFailure();
    bool committed = true;
    std::string failure;
    {
        FileUtils::ReplacingFile file(target);
        if (c.throughStream && file.GetStream()) {
            std::fwrite(bytes.data(), 1, bytes.size(), file.GetStream());
        } else {
            file.Write(bytes.data(), bytes.size());
        }
        committed = file.Commit();
        failure = file.GetFailure();
    }
    c.tearDown(dir.Path());
    EXPECT_FALSE(committed);
    EXPECT_EQ(failure, std::strerror(c.error));
    EXPECT_EQ(FileUtils::GetLastWriteFailure(), std::strerror(c.error));
    if (!std::filesystem::is_directory(target)) {
        EXPECT_EQ(ReadFileText(target), "earlier");
        EXPECT_EQ(Names(dir.Path()), before);
    } else {
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.bin"});
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, ReplacingFileFailure, ::testing::ValuesIn(kFailures),
                         CaseNameOf<&FailureCase::name>());

// The temporary files a run left that the next removes: those of a safe
// write ("NAME.tmp-ID") of a process that has ended, and nothing else.
TEST(ReplacingFile, TheNextRunRemovesTheTemporaryFilesOfEndedProcessesOnly) {
    TempDir dir;
    const std::string ended = std::to_string(EndedProcess());
    const std::string own = std::to_string(::getpid());
    const std::string running = std::to_string(::getppid());
    struct Name {
        std::string name;
        bool removed;
    };
    const std::vector<Name> names = {
        {"a.indd.tmp-" + ended, true},
        {"book.indb.tmp-" + ended, true},
        {"a.indd.tmp-" + own, false},
        {"a.indd.tmp-" + running, false},
        {"a.indd.tmp-0" + ended, false},
        {"a.indd.tmp-" + ended + "x", false},
        {"a.tmp-" + ended + ".indd", false},
        {"a.indd", false},
        {"notes.tmp", false},
        {".tmp-" + ended, false},
        {"a.indd.tmp-", false},
    };
    for (const Name& n : names) ASSERT_TRUE(WriteFileText(dir.File(n.name), "x")) << n.name;
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("folder.tmp-" + ended)));

    EXPECT_EQ(FileUtils::RemoveLeftTemporaryFiles(IDFile(dir.Path())), 2);
    for (const Name& n : names) EXPECT_EQ(!std::filesystem::exists(dir.File(n.name)), n.removed) << n.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.tmp-" + ended)));
}

// A second stop signal ends the process at once: the temporary file of a
// write under way is removed, the target stays as it was. (In a child: the
// signal ends it.)
TEST(StopRequests, ASecondSignalEndsTheProcessLeavingNoTemporaryFile) {
    TempDir dir;
    const std::string target = dir.File("book.indb");
    ASSERT_TRUE(WriteFileText(target, "earlier"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HostStop::InstallSignalHandlers();
        ::raise(SIGTERM);
        if (HostStop::GetSignal() != SIGTERM) ::_exit(1);
        FileUtils::ReplacingFile file(target);
        if (!file.Write("half", 4)) ::_exit(2);
        ::raise(SIGINT);
        ::_exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    EXPECT_EQ(ReadFileText(target), "earlier");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"book.indb"});
}

TEST(StopRequests, NameTheSignalAndItsExitStatus) {
    EXPECT_STREQ(HostStop::GetSignalName(SIGINT), "SIGINT");
    EXPECT_STREQ(HostStop::GetSignalName(SIGTERM), "SIGTERM");
    EXPECT_STREQ(HostStop::GetSignalName(SIGHUP), "SIGHUP");
    EXPECT_EQ(HostStop::GetExitStatus(SIGINT), 130);
    EXPECT_EQ(HostStop::GetExitStatus(SIGTERM), 143);
    EXPECT_EQ(HostStop::GetExitStatus(SIGHUP), 129);
    EXPECT_FALSE(HostStop::IsAsked());
    HostStop::Ask(SIGHUP);
    HostStop::Ask(SIGINT);  // the first stays
    EXPECT_EQ(HostStop::GetSignal(), SIGHUP);
    HostStop::Forget();
    EXPECT_FALSE(HostStop::IsAsked());
}

}  // namespace
