// Reading a file whole and naming the temporary file of a safe write: the
// system calls they make, counted by the system (/proc/self/io); renaming
// the written file over the one it replaces; writing a file of pieces.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "CaseName.h"
#include "FilePieces.h"
#include "IDFile.h"
#include "ReplacingFile.h"
#include "TestSupport.h"
#include "UnreadableFiles.h"

namespace {

// The read calls this process has made so far (-1 when the system does not
// count them). One read of the counts, itself counted in the next.
long long CountReads() {
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return -1;
    text[n] = '\0';
    const char* at = std::strstr(text, "syscr: ");
    return at ? std::atoll(at + 7) : -1;
}

struct ReadCase {
    const char* label;
    size_t bytes;
};

const ReadCase kReadCases[] = {
    {"Empty", 0},
    {"OneByte", 1},
    {"ADocumentsXml", 281},
    {"OneMegabyte", 1 << 20},
};

class ReadRegularFileTest : public ::testing::TestWithParam<ReadCase> {};

// A file whose size the system gives is read with one read: the read that
// comes short of the room for one byte more has met the end.
TEST_P(ReadRegularFileTest, ReadsTheWholeFileWithOneRead) {
    TempDir dir;
    std::string bytes(GetParam().bytes, 'x');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    std::ofstream(dir.File("f.xml"), std::ios::binary) << bytes;
    const long long calibrate = CountReads();
    if (calibrate < 0) GTEST_SKIP() << "the system does not count read calls";
    const long long before = CountReads();
    const long long countOnly = before - calibrate;  // the counting's own read
    std::string read;
    ASSERT_EQ(FileUtils::ReadRegularFile(IDFile(dir.File("f.xml")), &read), FileUtils::ReadOutcome::kRead);
    const long long after = CountReads();
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(after - before - countOnly, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadRegularFileTest, ::testing::ValuesIn(kReadCases), CaseNameOf<&ReadCase::label>());

// A file that grows past its size while it is read is still read whole, and
// one past the limit is refused.
TEST(ReadRegularFile, ReadsOnWhenTheFileHoldsMoreThanItsSizeAndKeepsTheLimit) {
    TempDir dir;
    std::ofstream(dir.File("f"), std::ios::binary) << std::string(5000, 'y');
    std::string read;
    EXPECT_EQ(FileUtils::ReadRegularFile(IDFile(dir.File("f")), &read, 4999), FileUtils::ReadOutcome::kTooLarge);
    EXPECT_EQ(FileUtils::ReadRegularFile(IDFile(dir.File("f")), &read, 5000), FileUtils::ReadOutcome::kRead);
    EXPECT_EQ(read.size(), 5000u);
    // a file of the system's whose size reads 0 holds more
    std::string status;
    ASSERT_EQ(FileUtils::ReadRegularFile(IDFile(std::string("/proc/self/status")), &status),
              FileUtils::ReadOutcome::kRead);
    EXPECT_NE(status.find("Pid:"), std::string::npos);
}

// Whether the path is a temporary one beside the file, of this process.
bool IsOwnTemporaryPath(const std::string& path, const std::string& file) {
    FileUtils::TemporaryOwner owner;
    const size_t slash = path.rfind('/');
    return path.rfind(file + ".zxtmp-", 0) == 0 && FileUtils::ReadTemporaryName(path.c_str() + slash + 1, &owner) &&
           owner.process == ::getpid() && owner.start == FileUtils::GetOwnTemporaryOwner().start;
}

// The temporary name is the process's own, also in a child made by fork
// after the parent named one, and new at each call.
TEST(TemporaryPath, IsBesideTheFileAndOfTheProcessItselfAfterAFork) {
    const std::string parent = FileUtils::GetTemporaryPathBeside("/folder/d1.indd");
    EXPECT_TRUE(IsOwnTemporaryPath(parent, "/folder/d1.indd")) << parent;
    EXPECT_NE(FileUtils::GetTemporaryPathBeside("/folder/d1.indd"), parent);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string own = FileUtils::GetTemporaryPathBeside("/folder/d1.indd");
        const bool right = IsOwnTemporaryPath(own, "/folder/d1.indd");
        const ssize_t n = ::write(fds[1], right ? "1" : "0", 1);
        ::_exit(n == 1 ? 0 : 1);
    }
    ::close(fds[1]);
    char answer = '?';
    EXPECT_EQ(::read(fds[0], &answer, 1), 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(answer, '1');
}

// A name near the longest a folder takes is cut before its temporary
// suffix, not made too long.
TEST(TemporaryPath, OfALongNameIsCutToWhatAFolderTakes) {
    const std::string name(250, 'n');
    const std::string path = FileUtils::GetTemporaryPathBeside("/folder/" + name);
    const std::string temporaryName = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(temporaryName.size(), static_cast<size_t>(NAME_MAX));
    EXPECT_TRUE(FileUtils::ReadTemporaryName(temporaryName.c_str(), nullptr)) << temporaryName;
}

// A rename: from and to (under a fresh folder holding a file "a" with
// "A", a file "b" with "B", a folder "dir" and a link "link" to "a"),
// whether it succeeds, and then the text at `to` ("": no file there).
struct RenameCase {
    const char* label;
    const char* from;
    const char* to;
    bool renamed;
    const char* textAtTo;
};

const RenameCase kRenames[] = {
    {"ToANewName", "a", "c", true, "A"},
    {"OverAnExistingFile", "a", "b", true, "A"},
    {"OntoItself", "a", "a", true, "A"},
    {"AMissingFile", "missing", "c", false, ""},
    {"IntoAMissingFolder", "a", "none/c", false, ""},
    {"AFileOverAFolder", "a", "dir", false, ""},
    {"AFolder", "dir", "dir2", true, ""},
    {"TheLinkNotItsFile", "link", "c", true, "A"},
    {"FromNothing", "", "c", false, ""},
    {"ToNothing", "a", "", false, ""},
};

class RenameFileTest : public ::testing::TestWithParam<RenameCase> {};

// The folder the renames and writes work in: a file "a" with "A", a file
// "b" with "B", a folder "dir" and a link "link" to "a".
void MakeFilesToWorkOn(const TempDir& dir) {
    ASSERT_TRUE(WriteFileText(dir.File("a"), "A"));
    ASSERT_TRUE(WriteFileText(dir.File("b"), "B"));
    ASSERT_EQ(::mkdir(dir.File("dir").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(dir.File("a").c_str(), dir.File("link").c_str()), 0);
}

TEST_P(RenameFileTest, RenamesAsTheSystemDoes) {
    const RenameCase& c = GetParam();
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(MakeFilesToWorkOn(dir));
    const auto at = [&](const char* name) { return std::string(name).empty() ? std::string() : dir.File(name); };
    EXPECT_EQ(c.renamed, bool(FileUtils::RenameFile(IDFile(at(c.from)), IDFile(at(c.to)))));
    struct stat info;
    if (std::string(c.textAtTo).empty()) {
        if (c.renamed) {
            EXPECT_EQ(::stat(at(c.to).c_str(), &info), 0);  // a folder
        }
        return;
    }
    EXPECT_EQ(ReadFileText(at(c.to)), c.textAtTo);
    if (std::string(c.from) != c.to) {
        EXPECT_NE(::lstat(at(c.from).c_str(), &info), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Renames, RenameFileTest, ::testing::ValuesIn(kRenames), CaseNameOf<&RenameCase::label>());

// A write of two pieces ("ab", "cd") to a name (under a fresh folder like
// the renames' one, with a link "dangling" to "new", a link "tofolder" to
// "dir", a FIFO "fifo" and a second name "hard" of "b"): what the write
// made of it, what it says stands there when it refuses it, and the file
// that then holds the text ("": none). Whatever stood there and was
// refused is as it was: a link stays a link, its target keeps its text (or
// stays absent), a FIFO is not waited on.
struct PiecesCase {
    const char* label;
    const char* name;
    FileUtils::OwnWrite outcome;
    const char* why;  // for a refusal: what stands there
    const char* holder;
};

const PiecesCase kPieces[] = {
    {"ANewFile", "c", FileUtils::OwnWrite::kWritten, "", "c"},
    {"OverAnExistingFile", "a", FileUtils::OwnWrite::kWritten, "", "a"},
    {"ALinkToAFile", "link", FileUtils::OwnWrite::kNotOwn, "a symbolic link", ""},
    {"ALinkToNoFileYet", "dangling", FileUtils::OwnWrite::kNotOwn, "a symbolic link", ""},
    {"ALinkToAFolder", "tofolder", FileUtils::OwnWrite::kNotOwn, "a symbolic link", ""},
    {"AFolder", "dir", FileUtils::OwnWrite::kNotOwn, "a folder, not a regular file", ""},
    {"AFIFO", "fifo", FileUtils::OwnWrite::kNotOwn, "a FIFO, not a regular file", ""},
    {"ASecondNameOfAFile", "hard", FileUtils::OwnWrite::kNotOwn, "a file of several names (a hard link)", ""},
    {"InAMissingFolder", "none/c", FileUtils::OwnWrite::kFailed, "No such file or directory", ""},
    {"NoName", "", FileUtils::OwnWrite::kFailed, "no file named", ""},
};

class WriteOwnFilePiecesTest : public ::testing::TestWithParam<PiecesCase> {};

// What stands at a name, to be compared before and after.
std::string Standing(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return "nothing";
    std::string text = std::to_string(info.st_mode) + ":" + std::to_string(info.st_ino);
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n > 0) text += ">" + std::string(target, static_cast<size_t>(n)) + ":" + Standing(std::string(target, n));
    } else if (S_ISREG(info.st_mode)) {
        text += "=" + ReadFileText(path);
    }
    return text;
}

// Writes the pieces "ab" and "cd" with the writer at the case's name among
// the files to work on, and looks at what it made.
using OwnWriter = FileUtils::OwnWrite (*)(const IDFile&, const std::string_view*, size_t, std::string*);
void ExpectOwnWrite(const PiecesCase& c, OwnWriter write) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(MakeFilesToWorkOn(dir));
    ASSERT_EQ(::symlink(dir.File("new").c_str(), dir.File("dangling").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("dir").c_str(), dir.File("tofolder").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::link(dir.File("b").c_str(), dir.File("hard").c_str()), 0);
    const std::string_view pieces[] = {"ab", "cd"};
    const IDFile file(std::string(c.name).empty() ? std::string() : dir.File(c.name));
    const std::string before = Standing(file.GetPath());
    std::string why = "not told";
    const FileUtils::OwnWrite outcome =
        ReadWithoutWaiting(file.GetPath(), [&] { return write(file, pieces, 2, &why); });
    EXPECT_EQ(static_cast<int>(c.outcome), static_cast<int>(outcome));
    EXPECT_EQ(why, c.why);
    if (!std::string(c.holder).empty()) {
        EXPECT_EQ(ReadFileText(dir.File(c.holder)), "abcd");
        struct stat info;
        ASSERT_EQ(::lstat(file.GetPath().c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        return;
    }
    if (!file.IsEmpty()) {
        EXPECT_EQ(Standing(file.GetPath()), before);
    }
    // the files the refused names stand for keep their text, and no new one is made
    EXPECT_EQ(ReadFileText(dir.File("a")), "A");
    EXPECT_EQ(ReadFileText(dir.File("b")), "B");
    EXPECT_NE(::access(dir.File("new").c_str(), F_OK), 0);
}

TEST_P(WriteOwnFilePiecesTest, WritesOnlyAFileOfItsOwnName) {
    ExpectOwnWrite(GetParam(), &FileUtils::WriteOwnFilePieces);
}

INSTANTIATE_TEST_SUITE_P(Names, WriteOwnFilePiecesTest, ::testing::ValuesIn(kPieces), CaseNameOf<&PiecesCase::label>());

// Made anew, a file of its own name is written as WriteOwnFilePieces
// writes it, and what is not is refused the same way.
class RemakeOwnFilePiecesTest : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(RemakeOwnFilePiecesTest, WritesOnlyAFileOfItsOwnName) {
    ExpectOwnWrite(GetParam(), &FileUtils::RemakeOwnFilePieces);
}

INSTANTIATE_TEST_SUITE_P(Names, RemakeOwnFilePiecesTest, ::testing::ValuesIn(kPieces),
                         CaseNameOf<&PiecesCase::label>());

// A file of another user at the name, only its owner may open (a killed
// run's leftover under umask 077, say): made anew where the folder lets
// it be removed, written in place where it may be written, else left as it
// is (kKept) with why.
struct OwnLeftoverCase {
    const char* label;
    mode_t folder;
    mode_t file;
    FileUtils::OwnWrite outcome;
    const char* why;
    bool taken;  // the file is the writer's afterwards (made anew)
};

const OwnLeftoverCase kOwnLeftovers[] = {
    {"InAFolderEveryoneMayWriteIn", 0777, 0600, FileUtils::OwnWrite::kWritten, "", true},
    {"InAStickyFolder", 01777, 0600, FileUtils::OwnWrite::kKept,
     "it may be neither removed (Operation not permitted) nor written (Permission denied)", false},
    {"InAStickyFolderWritableByAll", 01777, 0666, FileUtils::OwnWrite::kWritten, "", false},
    {"InAFolderOnlyItsOwnerMayWriteIn", 0755, 0666, FileUtils::OwnWrite::kWritten, "", false},
    {"InAFolderOnlyItsOwnerMayWriteInAndNotWritable", 0755, 0600, FileUtils::OwnWrite::kKept,
     "it may be neither removed (Permission denied) nor written (Permission denied)", false},
};

class RemakeLeftover : public ::testing::TestWithParam<OwnLeftoverCase> {};

TEST_P(RemakeLeftover, OfAnotherUserIsMadeAnewWrittenOrLeft) {
    const OwnLeftoverCase& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a file of another user";
    constexpr uid_t kOwner = kBoundUserID - 1;
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), c.folder), 0);
    const std::string path = dir.File("left.xml");
    ASSERT_TRUE(WriteFileText(path, "another run's"));
    ASSERT_EQ(::chown(path.c_str(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.file), 0);
    // the writer, a user whom permissions bind: its outcome and why
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kBoundUserID) != 0 || ::setuid(kBoundUserID) != 0) ::_exit(1);
        if (::access(dir.Path().c_str(), X_OK) != 0) ::_exit(2);
        const std::string_view pieces[] = {"ab", "cd"};
        std::string why;
        const FileUtils::OwnWrite outcome = FileUtils::RemakeOwnFilePieces(IDFile(path), pieces, 2, &why);
        const std::string said = std::to_string(static_cast<int>(outcome)) + ":" + why;
        ::_exit(::write(told[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(told[1]);
    std::string said;
    char part[256];
    for (ssize_t n; (n = ::read(told[0], part, sizeof part)) > 0;) said.append(part, static_cast<size_t>(n));
    ::close(told[0]);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "the test folder lies out of the user's reach";
    ASSERT_EQ(status, 0);
    EXPECT_EQ(said, std::to_string(static_cast<int>(c.outcome)) + ":" + c.why);
    struct stat info;
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_EQ(ReadFileText(path), c.outcome == FileUtils::OwnWrite::kWritten ? "abcd" : "another run's");
    EXPECT_EQ(info.st_uid, c.taken ? kBoundUserID : kOwner);
    if (!c.taken) {
        EXPECT_EQ(info.st_mode & 07777, c.file);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, RemakeLeftover, ::testing::ValuesIn(kOwnLeftovers),
                         CaseNameOf<&OwnLeftoverCase::label>());

}  // namespace
