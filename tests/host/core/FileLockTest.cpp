// The lock file a process holds: one holder at a time, in this process or
// another, let go by the system when its holder is killed; never a link or
// anything but a regular file; removed by its holder without a waiting
// process ever holding the removed file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "CaseName.h"
#include "FileLock.h"
#include "ReplacingFile.h"
#include "TestSupport.h"
#include "UnreadableFiles.h"

namespace {

using State = FileUtils::FileLock::State;

bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

TEST(FileLock, HasOneHolderAtATimeAndGoesWithItsHolder) {
    TempDir dir;
    const IDFile file(dir.File("run.lock"));
    FileUtils::FileLock first(file), second(file);
    EXPECT_EQ(first.TryLock(), State::kLocked);
    EXPECT_TRUE(Exists(file.GetPath()));
    EXPECT_EQ(first.TryLock(), State::kLocked);  // held already
    EXPECT_EQ(second.TryLock(), State::kBusy);
    EXPECT_EQ(second.GetFailure(), "");
    first.Release();
    EXPECT_FALSE(Exists(file.GetPath()));
    EXPECT_EQ(second.TryLock(), State::kLocked);
    EXPECT_TRUE(Exists(file.GetPath()));
    EXPECT_EQ(first.TryLock(), State::kBusy);
}

// A process waiting on the file that its holder removes as it lets it go
// must not hold that removed file while a newcomer holds the new one.
TEST(FileLock, AWaiterNeverHoldsTheFileItsHolderRemoved) {
    TempDir dir;
    const IDFile file(dir.File("run.lock"));
    FileUtils::FileLock holder(file), waiter(file), newcomer(file);
    ASSERT_EQ(holder.TryLock(), State::kLocked);
    ASSERT_EQ(waiter.TryLock(), State::kBusy);  // it has the holder's file open
    holder.Release();
    ASSERT_EQ(newcomer.TryLock(), State::kLocked);
    EXPECT_EQ(waiter.TryLock(), State::kBusy);
    newcomer.Release();
    EXPECT_EQ(waiter.TryLock(), State::kLocked);
}

// A holder killed outright leaves the lock to the next (the system lets it
// go), and its file, which the next takes.
TEST(FileLock, AKilledHolderLeavesItToTheNext) {
    TempDir dir;
    const IDFile file(dir.File("run.lock"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileUtils::FileLock lock(file);
        const char told = lock.TryLock() == State::kLocked ? 'y' : 'n';
        if (::write(ready[1], &told, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char told = 0;
    ASSERT_EQ(::read(ready[0], &told, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(told, 'y');
    FileUtils::FileLock next(file);
    EXPECT_EQ(next.TryLock(), State::kBusy);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(Exists(file.GetPath()));
    EXPECT_EQ(next.TryLock(), State::kLocked);
}

// The second stop signal's clean-up takes the held file with the process's
// other temporary files; the lock itself goes with the process.
TEST(FileLock, TheHeldFileGoesWithTheTemporaryFilesUnderWay) {
    TempDir dir;
    const IDFile file(dir.File("run.lock"));
    FileUtils::FileLock lock(file);
    ASSERT_EQ(lock.TryLock(), State::kLocked);
    FileUtils::RemoveTemporaryFilesUnderWay();
    EXPECT_FALSE(Exists(file.GetPath()));
    lock.Release();
    FileUtils::FileLock waiter(file);
    EXPECT_EQ(waiter.TryLock(), State::kLocked);
}

// What stands at the lock's name instead of a regular file is refused and
// left as it is; the file a link names is never made nor written.
struct RefusalCase {
    const char* label;
    const char* kind;  // link (to a user's file), dangling (link), folder, fifo
    const char* why;
};

const RefusalCase kRefusals[] = {
    {"ALinkToAUsersFile", "link", "a symbolic link"},
    {"ALinkToNoFile", "dangling", "a symbolic link"},
    {"AFolder", "folder", "a folder, not a regular file"},
    {"AFIFO", "fifo", "a FIFO, not a regular file"},
};

class FileLockRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FileLockRefusal, LeavesWhatStandsThereAsItIs) {
    const RefusalCase& c = GetParam();
    TempDir dir, elsewhere;
    const std::string path = dir.File("run.lock"), users = elsewhere.File("notes.txt");
    ASSERT_TRUE(WriteFileText(users, "the user's words"));
    const std::string kind = c.kind;
    if (kind == "link") {
        ASSERT_EQ(::symlink(users.c_str(), path.c_str()), 0);
    }
    if (kind == "dangling") {
        ASSERT_EQ(::symlink(elsewhere.File("new").c_str(), path.c_str()), 0);
    }
    if (kind == "folder") {
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    }
    if (kind == "fifo") {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    struct stat before, after;
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    FileUtils::FileLock lock{IDFile(path)};
    EXPECT_EQ(ReadWithoutWaiting(path, [&] { return lock.TryLock(); }), State::kFailed);
    EXPECT_EQ(lock.GetFailure(), c.why);
    EXPECT_EQ(lock.GetFailureCode(), 0);
    lock.Release();
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ReadFileText(users), "the user's words");
    EXPECT_FALSE(Exists(elsewhere.File("new")));
}

INSTANTIATE_TEST_SUITE_P(Names, FileLockRefusal, ::testing::ValuesIn(kRefusals), CaseNameOf<&RefusalCase::label>());

// A folder the process cannot write into: the system's reason and number.
TEST(FileLock, InAFolderThatCannotBeWrittenSaysWhy) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind this user";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    FileUtils::FileLock lock{IDFile(dir.File("run.lock"))};
    EXPECT_EQ(lock.TryLock(), State::kFailed);
    EXPECT_EQ(lock.GetFailureCode(), EACCES);
    EXPECT_EQ(lock.GetFailure(), std::strerror(EACCES));
    ::chmod(dir.Path().c_str(), 0755);
}

}  // namespace
