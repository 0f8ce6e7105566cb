// The lock file a process holds: one holder at a time, in this process or
// another, let go by the system when its holder is killed; never a link or
// anything but a regular file; removed by its holder without a waiting
// process ever holding the removed file.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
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
    // a second name of the user's file
    {"AHardLink", "hard link", "a file of several names (a hard link)"},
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
    if (kind == "hard link") {
        ASSERT_EQ(::link(users.c_str(), path.c_str()), 0);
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
    EXPECT_FALSE(lock.IsFileFailure()) << "the folder's failure, not a lock file's";
    ::chmod(dir.Path().c_str(), 0755);
}

// Two users whom permissions bind, and a group of theirs.
constexpr uid_t kMaker = kBoundUserID, kTaker = kBoundUserID - 1;
constexpr gid_t kSharedGroup = kBoundUserID - 2;

// The rights of a new lock file: those of everyone who may write in its
// folder, whatever the umask.
struct RightsCase {
    const char* label;
    mode_t folder;
    mode_t file;
    uid_t folderOwner = 0;  // 0: this process's user
    uid_t fileOwner = 0;    // 0: this process's user
};

const RightsCase kRights[] = {
    {"AFolderOfItsOwner", 0755, 0600},
    {"AFolderItsGroupMayWriteIn", 0775, 0660},
    {"AFolderEveryoneMayWriteIn", 0777, 0666},
    {"AFolderLikeTmp", 01777, 0666},
    {"AFolderTheOthersMayWriteIn", 0757, 0606},
    // root's run gives the file to the folder's owner
    {"AnotherUsersFolder", 0755, 0600, kTaker, kTaker},
};

class FileLockRights : public ::testing::TestWithParam<RightsCase> {};

TEST_P(FileLockRights, AreThoseOfWhoMayWriteInItsFolder) {
    const RightsCase& c = GetParam();
    if (c.folderOwner != 0 && ::geteuid() != 0) GTEST_SKIP() << "only root writes in another user's folder";
    TempDir dir;
    if (c.folderOwner != 0) {
        ASSERT_EQ(::chown(dir.Path().c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
    }
    ASSERT_EQ(::chmod(dir.Path().c_str(), c.folder), 0);
    const mode_t umask = ::umask(077);
    FileUtils::FileLock lock{IDFile(dir.File("run.lock"))};
    const State state = lock.TryLock();
    ::umask(umask);
    ASSERT_EQ(state, State::kLocked) << lock.GetFailure();
    struct stat info;
    ASSERT_EQ(::stat(dir.File("run.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.file);
    EXPECT_EQ(info.st_uid, c.fileOwner != 0 ? c.fileOwner : ::geteuid());
    EXPECT_EQ(info.st_nlink, 1u);
}

INSTANTIATE_TEST_SUITE_P(Folders, FileLockRights, ::testing::ValuesIn(kRights), CaseNameOf<&RightsCase::label>());

// Runs the body in a child as the user (its group the user's number), in
// the shared group when asked, under the umask; what the body gives, "" when
// the child could not become the user or failed, "unreached" when the user
// cannot reach the folder.
std::string AsUser(uid_t user, bool inGroup, const std::string& folder, const std::function<std::string()>& body) {
    int told[2];
    if (::pipe(told) != 0) return "";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        const gid_t groups[] = {kSharedGroup};
        if (::setgroups(inGroup ? 1 : 0, groups) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(1);
        const std::string said = ::access(folder.c_str(), W_OK | X_OK) == 0 ? body() : "unreached";
        ::_exit(::write(told[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(told[1]);
    std::string said;
    char part[256];
    for (ssize_t n; (n = ::read(told[0], part, sizeof part)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        said.append(part, static_cast<size_t>(n));
    }
    ::close(told[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return said;
}

// What a lock of the user gives: "locked", "busy", or "failed: " and why.
std::string TakeLockAs(uid_t user, bool inGroup, const std::string& path) {
    return AsUser(user, inGroup, FileUtils::GetFolderOf(path), [&] {
        FileUtils::FileLock lock{IDFile(path)};
        const State state = lock.TryLock();
        return state == State::kLocked ? std::string("locked")
               : state == State::kBusy ? std::string("busy")
                                       : "failed: " + lock.GetFailure();
    });
}

// A folder two users may write in, and a lock file one left there (a run
// killed outright, under the strictest umask: the lock goes, the file
// stays). The other takes the lock.
struct LeftoverCase {
    const char* label;
    mode_t folder;     // of the shared group
    uid_t folderOwner;
    uid_t maker;       // the taker is kTaker
    bool makerInGroup, takerInGroup;  // of the shared group
};

const LeftoverCase kLeftovers[] = {
    {"AFolderEveryoneMayWriteIn", 0777, 0, kMaker, false, false},
    {"AFolderLikeTmp", 01777, 0, kMaker, false, false},
    {"AGroupsFolderOfItsGroupMark", 02770, 0, kMaker, true, true},
    // the maker's file is of its own group first
    {"AGroupsFolder", 0770, 0, kMaker, true, true},
    // the taker owns the folder, outside the group
    {"ItsOwnersFolderOfAGroupItIsNotIn", 0770, kTaker, kMaker, true, false},
    {"ItsOwnersFolderAfterARunOfRoot", 0755, kTaker, 0, false, false},
};

class FileLockLeftover : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(FileLockLeftover, OfOneUserIsTakenByAnother) {
    const LeftoverCase& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "only root runs as two users";
    TempDir dir;
    ASSERT_EQ(::chown(dir.Path().c_str(), c.folderOwner, kSharedGroup), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), c.folder), 0);
    const std::string path = dir.File("run.lock");
    const std::string left = AsUser(c.maker, c.makerInGroup, dir.Path(), [&] {
        ::umask(077);
        // never let go: the child ends holding it
        auto* lock = new FileUtils::FileLock{IDFile(path)};
        return lock->TryLock() == State::kLocked ? std::string("left") : "failed: " + lock->GetFailure();
    });
    if (left == "unreached") GTEST_SKIP() << "the test folder lies where a user whom permissions bind cannot reach";
    ASSERT_EQ(left, "left");
    struct stat info;
    ASSERT_EQ(::lstat(path.c_str(), &info), 0) << "the file stays";
    EXPECT_EQ(TakeLockAs(kTaker, c.takerInGroup, path), "locked");
}

INSTANTIATE_TEST_SUITE_P(Folders, FileLockLeftover, ::testing::ValuesIn(kLeftovers),
                         CaseNameOf<&LeftoverCase::label>());

// A lock file only its owner may open (left by a build that made it so) is
// named as the lock file's failure, with the cause, and left as it is.
TEST(FileLock, ALockFileOnlyItsOwnerMayOpenIsTheFilesFailure) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root runs as two users";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const std::string path = dir.File("run.lock");
    ASSERT_TRUE(WriteFileText(path, ""));
    ASSERT_EQ(::chown(path.c_str(), kMaker, kMaker), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const std::string said = AsUser(kTaker, false, dir.Path(), [&] {
        FileUtils::FileLock lock{IDFile(path)};
        const State state = lock.TryLock();
        return std::string(state == State::kFailed ? "failed" : "not failed") + " " +
               std::to_string(lock.GetFailureCode()) + " " + (lock.IsFileFailure() ? "file" : "folder") + ": " +
               lock.GetFailure();
    });
    if (said == "unreached") GTEST_SKIP() << "the test folder lies where a user whom permissions bind cannot reach";
    EXPECT_EQ(said, "failed " + std::to_string(EACCES) + " file: " + std::strerror(EACCES));
    struct stat info;
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, kMaker);
}

}  // namespace
