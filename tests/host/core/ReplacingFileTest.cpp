// The safe write (FileUtils::ReplacingFile): the target is replaced only
// once the new file is whole; a write that fails leaves the earlier file,
// removes its temporary file and says why. The temporary files of a
// process that ended before it finished are removed by the next one, and a
// second stop signal removes those of the writes under way before it ends
// the process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CaseName.h"
#include "FileJSON.h"
#include "ReplacingFile.h"
#include "HostStop.h"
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

// Starts the body in a child process, which the body ends (_exit) or a
// signal ends.
pid_t StartChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(100);
    }
    return child;
}

// The started child's exit status once it ended, or 1000 and the signal that
// ended it.
int WaitForChild(pid_t child) {
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Runs the body in a child process: its exit status (WaitForChild's).
int StatusOfChild(const std::function<void()>& body) { return WaitForChild(StartChild(body)); }

TEST(ReplacingFile, ReplacesTheTargetOnlyWhenCommitted) {
    TempDir dir;
    const std::string target = dir.File("out.pdf");
    ASSERT_TRUE(WriteFileText(target, "earlier"));
    {
        FileUtils::ReplacingFile file(target);
        ASSERT_TRUE(file.IsOpen()) << file.GetFailure();
        const std::string temporary = file.GetTemporaryPath();
        EXPECT_EQ(temporary.rfind(target + ".zxtmp-", 0), 0u) << temporary;
        FileUtils::TemporaryOwner owner;
        ASSERT_TRUE(FileUtils::ReadTemporaryName(temporary.c_str(), &owner)) << temporary;
        EXPECT_EQ(owner.process, ::getpid());
        EXPECT_EQ(owner.start, FileUtils::GetOwnTemporaryOwner().start);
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

// The random parts a test's random function gives, in turn.
std::vector<uint64_t> sRandomParts;
size_t sRandomAt = 0;
uint64_t NextRandomPart() { return sRandomParts[sRandomAt++ % sRandomParts.size()]; }

// A temporary name already taken (by chance, or by someone who made it
// first) is passed over: the write takes a name of a new random part, and
// fails only when every one it tries is taken.
TEST(ReplacingFile, PassesOverATemporaryNameAlreadyTakenWithANewRandomPart) {
    TempDir dir;
    const std::string target = dir.File("out.pdf");
    const FileUtils::TemporaryOwner own = FileUtils::GetOwnTemporaryOwner();
    for (const uint64_t taken : {7u, 8u, 9u})
        ASSERT_TRUE(WriteFileText(FileUtils::GetTemporaryPathOf(target, own, taken), "left"));
    struct Restore {
        ~Restore() { FileUtils::SetTemporaryRandomFunction(nullptr); }
    } restore;
    FileUtils::SetTemporaryRandomFunction(&NextRandomPart);
    sRandomParts = {7, 7, 8, 9, 10};
    sRandomAt = 0;
    {
        FileUtils::ReplacingFile file(target);
        ASSERT_TRUE(file.IsOpen()) << file.GetFailure();
        uint64_t random = 0;
        const std::string temporary = file.GetTemporaryPath();
        ASSERT_TRUE(FileUtils::ReadTemporaryName(temporary.substr(temporary.rfind('/') + 1).c_str(), nullptr, &random));
        EXPECT_EQ(random, 10u);
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Commit()) << file.GetFailure();
    }
    EXPECT_EQ(sRandomAt, 5u);
    EXPECT_EQ(ReadFileText(target), "new");
    for (const uint64_t taken : {7u, 8u, 9u})
        EXPECT_EQ(ReadFileText(FileUtils::GetTemporaryPathOf(target, own, taken)), "left");
    // every name it tries taken: the write fails, the target stays
    sRandomParts = {8};
    {
        FileUtils::ReplacingFile file(target);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.GetFailure(), std::strerror(EEXIST));
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(ReadFileText(target), "new");
    EXPECT_EQ(Names(dir.Path()).size(), 4u);
}

// Whether a sync fails (SyncKind) and what the commit gives then: a failed
// sync of the file before the rename keeps the earlier file; a failed sync
// of the folder after it leaves the new file in place, told apart.
struct SyncCase {
    const char* name;
    int failing;  // the SyncKind that fails with EIO; -1 for none
    bool committed;
    const char* target;  // the target's text after the commit
    const char* failure;
    const char* syncFailure;
};

int sFailingSync = -1;
int sSyncs = 0;
int FailingSync(int fd, FileUtils::SyncKind kind) {
    ++sSyncs;
    if (static_cast<int>(kind) == sFailingSync) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

const SyncCase kSyncCases[] = {
    {"None", -1, true, "new", "", ""},
    {"TheFilesBeforeTheRename", static_cast<int>(FileUtils::SyncKind::kFile), false, "earlier", "Input/output error",
     ""},
    {"TheFoldersAfterTheRename", static_cast<int>(FileUtils::SyncKind::kFolder), true, "new", "", "Input/output error"},
};

class ReplacingFileSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P(ReplacingFileSync, AFailedSyncAfterTheRenameLeavesTheNewFileAndIsToldApart) {
    const SyncCase& c = GetParam();
    TempDir dir;
    const std::string target = dir.File("out.pdf");
    ASSERT_TRUE(WriteFileText(target, "earlier"));
    sFailingSync = c.failing;
    sSyncs = 0;
    FileUtils::SetSyncFunction(&FailingSync);
    bool committed = false;
    std::string failure, syncFailure;
    {
        FileUtils::ReplacingFile file(target);
        committed = file.Write("new", 3) && file.Commit();
        failure = file.GetFailure();
        syncFailure = file.GetSyncFailure();
    }
    FileUtils::SetSyncFunction(nullptr);
    EXPECT_EQ(committed, c.committed);
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(syncFailure, c.syncFailure);
    EXPECT_EQ(sSyncs, c.committed ? 2 : 1);
    EXPECT_EQ(ReadFileText(target), c.target);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.pdf"});
}

INSTANTIATE_TEST_SUITE_P(Failing, ReplacingFileSync, ::testing::ValuesIn(kSyncCases), CaseNameOf<&SyncCase::name>());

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

// ---------------------------------------------------------------- the sweep

// A name of the temporary form with the owner's parts, written out here as
// docs/host.md gives it.
std::string TemporaryName(const std::string& base, const FileUtils::TemporaryOwner& owner,
                          const char* random = "0123456789abcdef") {
    char parts[96];
    std::snprintf(parts, sizeof parts, ".zxtmp-%08x-%08x-%08x-%d-%llu-%s", owner.machine, owner.boot, owner.namespace_,
                  static_cast<int>(owner.process), static_cast<unsigned long long>(owner.start), random);
    return base + parts;
}

TEST(ReplacingFile, TemporaryNamesHaveTheirOwnersPartsInAFixedForm) {
    FileUtils::TemporaryOwner owner;
    owner.machine = 0x1234abcd;
    owner.boot = 0x0000000f;
    owner.namespace_ = 0xeffffffc;
    owner.process = 4194304;
    owner.start = 123456789012;
    const std::string path = FileUtils::GetTemporaryPathOf("/f/a.pdf", owner, 0x00c0ffee12345678);
    EXPECT_EQ(path, "/f/a.pdf.zxtmp-1234abcd-0000000f-effffffc-4194304-123456789012-00c0ffee12345678");
    EXPECT_EQ(path, "/f/" + TemporaryName("a.pdf", owner, "00c0ffee12345678"));
    FileUtils::TemporaryOwner read;
    uint64_t random = 0;
    ASSERT_TRUE(FileUtils::ReadTemporaryName(
        "a.pdf.zxtmp-1234abcd-0000000f-effffffc-4194304-123456789012-00c0ffee12345678", &read, &random));
    EXPECT_EQ(read.machine, owner.machine);
    EXPECT_EQ(read.boot, owner.boot);
    EXPECT_EQ(read.namespace_, owner.namespace_);
    EXPECT_EQ(read.process, owner.process);
    EXPECT_EQ(read.start, owner.start);
    EXPECT_EQ(random, 0x00c0ffee12345678u);
    // the random part is new at each name this process makes
    const std::string first = FileUtils::GetTemporaryPathBeside("/f/a.pdf");
    EXPECT_NE(FileUtils::GetTemporaryPathBeside("/f/a.pdf"), first);
    EXPECT_NE(FileUtils::GetOwnTemporaryOwner().start, 0u) << "this process's start is read";
}

// The start of the running process (field 22 of its line in /proc).
uint64_t StartOf(pid_t process) {
    std::string line = ReadFileText("/proc/" + std::to_string(process) + "/stat");
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n) {}
    return std::stoull(field);
}

// Who a left file's name says made it, and whether the sweep removes it.
struct LeftFileCase {
    const char* name;
    // the file's name, made of this process's owner and an ended process's ID
    std::string (*fileName)(const FileUtils::TemporaryOwner& own, pid_t ended);
    bool removed;
    bool lastWrittenLongAgo = false;  // before this boot began
};

FileUtils::TemporaryOwner With(FileUtils::TemporaryOwner owner, pid_t process, uint64_t start = 0) {
    owner.process = process;
    owner.start = start != 0 ? start : owner.start + 1000;
    return owner;
}

// The parent process (the test's runner, alive throughout) as an owner.
FileUtils::TemporaryOwner Parent(const FileUtils::TemporaryOwner& own) {
    return With(own, ::getppid(), StartOf(::getppid()));
}

// The name with its last dash-part cut off and `tail` put after.
std::string WithTail(const std::string& name, const std::string& tail) {
    return name.substr(0, name.rfind('-')) + tail;
}

const LeftFileCase kLeftFiles[] = {
    {"AnEndedProcessOfThisMachineAndBoot",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) { return TemporaryName("a.indd", With(own, ended)); }, true},
    {"ABookOfAnEndedProcess",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         return TemporaryName("book.indb", With(own, ended), "fedcba9876543210");
     },
     true},
    // the process ID given again to a running process that started at another moment
    {"ARunningProcessIDOfAnotherStart",
     [](const FileUtils::TemporaryOwner& own, pid_t) {
         const FileUtils::TemporaryOwner parent = Parent(own);
         return TemporaryName("a.indd", With(own, parent.process, parent.start - 1));
     },
     true},
    {"ThisProcessIDOfAnEarlierStart",
     [](const FileUtils::TemporaryOwner& own, pid_t) {
         return TemporaryName("a.indd", With(own, own.process, own.start - 1));
     },
     true},
    {"AnEarlierBoots",
     [](const FileUtils::TemporaryOwner& own, pid_t) {
         FileUtils::TemporaryOwner earlier = own;
         earlier.boot ^= 0x5a5a5a5a;
         return TemporaryName("a.indd", earlier);
     },
     true, true},
    {"AnotherBootsWrittenSinceThisOneBegan",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         FileUtils::TemporaryOwner other = own;
         other.boot ^= 0x5a5a5a5a;
         return TemporaryName("a.indd", With(other, ended));
     },
     false},
    {"ThisProcesses", [](const FileUtils::TemporaryOwner& own, pid_t) { return TemporaryName("a.indd", own); }, false},
    {"ARunningProcessOfItsStart",
     [](const FileUtils::TemporaryOwner& own, pid_t) { return TemporaryName("a.indd", Parent(own)); }, false},
    {"AnOwnerThatCouldNotTellItsStart",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         FileUtils::TemporaryOwner unknown = With(own, ended);
         unknown.start = 0;
         return TemporaryName("a.indd", unknown);
     },
     false},
    {"AnotherMachines",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         FileUtils::TemporaryOwner other = With(own, ended);
         other.machine ^= 0x00ff00ff;
         return TemporaryName("a.indd", other);
     },
     false},
    {"AnotherMachinesOfAnEarlierBoot",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         FileUtils::TemporaryOwner other = With(own, ended);
         other.machine ^= 0x00ff00ff;
         other.boot ^= 0x5a5a5a5a;
         return TemporaryName("a.indd", other);
     },
     false, true},
    {"AnotherPIDNamespaces",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         FileUtils::TemporaryOwner other = With(own, ended);
         other.namespace_ ^= 0x3c;
         return TemporaryName("a.indd", other);
     },
     false},
    // the earlier form, without start and random part: no longer swept
    {"AnEndedProcessesOfTheEarlierForm",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         char name[96];
         std::snprintf(name, sizeof name, "a.indd.zxtmp-%08x-%08x-%08x-%d-1", own.machine, own.boot, own.namespace_,
                       static_cast<int>(ended));
         return std::string(name);
     },
     false},
    // files of users that look like temporary files
    {"AUsersOfTheEarlierForm",
     [](const FileUtils::TemporaryOwner&, pid_t ended) { return "x.tmp-" + std::to_string(ended); }, false},
    {"AUsersWithAProcessNumber",
     [](const FileUtils::TemporaryOwner&, pid_t) { return std::string("notes.txt.tmp-999999"); }, false},
    {"AUsersWithASmallNumber", [](const FileUtils::TemporaryOwner&, pid_t) { return std::string("report.tmp-12"); },
     false},
    {"OneWithAPartInCapitals",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         FileUtils::TemporaryOwner other = With(own, ended);
         other.machine = 0xABCDEF12;
         return TemporaryName("a.indd", other);
     },
     false},
    {"OneWithARandomPartInCapitals",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         return TemporaryName("a.indd", With(own, ended), "0123456789ABCDEF");
     },
     false},
    {"OneWithAShortRandomPart",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         return TemporaryName("a.indd", With(own, ended), "0123456789abcde");
     },
     false},
    {"OneWithALongRandomPart",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         return TemporaryName("a.indd", With(own, ended), "0123456789abcdef0");
     },
     false},
    {"OneWithAStartOfALeadingZero",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         const std::string name = TemporaryName("a.indd", With(own, ended));
         const size_t randomAt = name.rfind('-');
         const size_t startAt = name.rfind('-', randomAt - 1) + 1;
         return name.substr(0, startAt) + "0" + name.substr(startAt);
     },
     false},
    {"OneWithSomethingAfter",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         return TemporaryName("a.indd", With(own, ended)) + ".pdf";
     },
     false},
    {"OneWithoutItsRandomPart",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         std::string name = TemporaryName("a.indd", With(own, ended));
         return name.substr(0, name.rfind('-'));
     },
     false},
    {"OneWithADecimalRandomPart",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         return WithTail(TemporaryName("a.indd", With(own, ended)), "-12");
     },
     false},
    {"OneWithoutAName",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) { return TemporaryName("", With(own, ended)); }, false},
};

class LeftTemporaryFile : public ::testing::TestWithParam<LeftFileCase> {};

TEST_P(LeftTemporaryFile, IsRemovedOnlyWhenItsProcessIsSurelyGone) {
    const LeftFileCase& c = GetParam();
    const FileUtils::TemporaryOwner own = FileUtils::GetOwnTemporaryOwner();
    if (own.machine == 0 || own.boot == 0 || own.namespace_ == 0 || own.start == 0)
        GTEST_SKIP() << "this machine does not say where it runs";
    TempDir dir;
    const std::string name = c.fileName(own, EndedProcess());
    ASSERT_TRUE(WriteFileText(dir.File(name), "x")) << name;
    ASSERT_TRUE(WriteFileText(dir.File("kept.indd"), "x"));
    if (c.lastWrittenLongAgo) {
        const timeval longAgo[2] = {{1000000, 0}, {1000000, 0}};
        ASSERT_EQ(::utimes(dir.File(name).c_str(), longAgo), 0);
    }
    EXPECT_EQ(FileUtils::RemoveLeftTemporaryFiles(IDFile(dir.Path())), c.removed ? 1 : 0) << name;
    EXPECT_EQ(!std::filesystem::exists(dir.File(name)), c.removed) << name;
    EXPECT_TRUE(std::filesystem::exists(dir.File("kept.indd")));
}

INSTANTIATE_TEST_SUITE_P(Names, LeftTemporaryFile, ::testing::ValuesIn(kLeftFiles), CaseNameOf<&LeftFileCase::name>());

// A folder of the temporary form is no temporary file.
TEST(ReplacingFile, TheSweepLeavesFolders) {
    TempDir dir;
    const std::string name = TemporaryName("folder", With(FileUtils::GetOwnTemporaryOwner(), EndedProcess()));
    ASSERT_TRUE(std::filesystem::create_directory(dir.File(name)));
    EXPECT_EQ(FileUtils::RemoveLeftTemporaryFiles(IDFile(dir.Path())), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File(name)));
}

// A child writes files (one under way, one held) and waits: while it runs
// the sweep leaves its files; killed outright, it leaves them to the next
// sweep, which removes them.
TEST(ReplacingFile, AKilledRunsTemporaryFilesGoAtTheNextSweepALiveOnesStay) {
    const FileUtils::TemporaryOwner own = FileUtils::GetOwnTemporaryOwner();
    if (own.machine == 0 || own.boot == 0 || own.namespace_ == 0 || own.start == 0)
        GTEST_SKIP() << "this machine does not say where it runs";
    TempDir dir;
    ASSERT_TRUE(WriteFileText(dir.File("a.pdf"), "earlier"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        FileUtils::HeldReplacements group;
        {
            FileUtils::HoldingReplacements holding(group);
            FileUtils::ReplacingFile held(dir.File("a.pdf"));
            if (!held.Write("new", 3) || !held.Commit()) ::_exit(1);
        }
        FileUtils::ReplacingFile underWay(dir.File("b.pdf"));
        if (!underWay.Write("half", 4)) ::_exit(2);
        if (::write(ready[1], "1", 1) != 1) ::_exit(3);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = '?';
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(FileUtils::RemoveLeftTemporaryFiles(IDFile(dir.Path())), 0);
    EXPECT_EQ(Names(dir.Path()).size(), 3u);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(FileUtils::RemoveLeftTemporaryFiles(IDFile(dir.Path())), 2);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(ReadFileText(dir.File("a.pdf")), "earlier");
}

// ---------------------------------------------------------------- the sweep beside other users and clocks

// The exit status of a child below that could not be given the namespace
// its case needs, or of one whose user cannot reach the test's folder.
constexpr int kNoNamespace = 120;
constexpr int kUnreached = 127;

// Whether this process says where it runs and since when (else the sweep
// tells no owner by its start).
bool SaysWhereItRuns() {
    const FileUtils::TemporaryOwner own = FileUtils::GetOwnTemporaryOwner();
    return own.machine != 0 && own.boot != 0 && own.namespace_ != 0 && own.start != 0;
}

// A left file's owner for a sweep as another user on a /proc that hides
// this process (mounted hidepid=2): what the sweep cannot see it leaves.
struct HiddenOwnerCase {
    const char* name;
    // the owner, of this process (alive, hidden from the sweep), the
    // sweeping process and an ended one
    FileUtils::TemporaryOwner (*owner)(const FileUtils::TemporaryOwner& hidden, const FileUtils::TemporaryOwner& sweeper,
                                       pid_t ended);
    bool removed;
};

const HiddenOwnerCase kHiddenOwners[] = {
    {"AHiddenRunningProcessOfItsStart",
     [](const FileUtils::TemporaryOwner& hidden, const FileUtils::TemporaryOwner&, pid_t) { return hidden; }, false},
    // whose start cannot be read: maybe the owner, maybe not
    {"AHiddenRunningProcessIDOfAnotherStart",
     [](const FileUtils::TemporaryOwner& hidden, const FileUtils::TemporaryOwner&, pid_t) {
         return With(hidden, hidden.process, hidden.start - 1);
     },
     false},
    {"AnEndedProcess",
     [](const FileUtils::TemporaryOwner&, const FileUtils::TemporaryOwner& sweeper, pid_t ended) {
         return With(sweeper, ended);
     },
     true},
    {"TheSweepersIDOfAnotherStart",
     [](const FileUtils::TemporaryOwner&, const FileUtils::TemporaryOwner& sweeper, pid_t) {
         return With(sweeper, sweeper.process, sweeper.start - 1);
     },
     true},
};

class SweepOnAHidingProc : public ::testing::TestWithParam<HiddenOwnerCase> {};

// In a folder both may write, this process (root) writes a.pdf while
// another user sweeps the folder on a /proc that hides root's processes:
// the write under way stays and is committed.
TEST_P(SweepOnAHidingProc, LeavesTheFilesOfOwnersItCannotSee) {
    const HiddenOwnerCase& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "only root mounts a /proc of its own and sweeps as another user";
    if (!SaysWhereItRuns()) GTEST_SKIP() << "this machine does not say where it runs";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    FileUtils::ReplacingFile live(dir.File("a.pdf"));
    ASSERT_TRUE(live.IsOpen());
    const FileUtils::TemporaryOwner hidden = FileUtils::GetOwnTemporaryOwner();
    const pid_t ended = EndedProcess();
    const int status = StatusOfChild([&] {
        // a /proc of this mount namespace alone
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, "hidepid=2") != 0)
            ::_exit(kNoNamespace);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kBoundUserID) != 0 || ::setuid(kBoundUserID) != 0) ::_exit(121);
        if (::access(dir.Path().c_str(), W_OK | X_OK) != 0) ::_exit(kUnreached);
        // the sweeper sees itself, not the writer
        const FileUtils::TemporaryOwner sweeper = FileUtils::GetOwnTemporaryOwner();
        if (sweeper.start == 0) ::_exit(122);
        if (::access(("/proc/" + std::to_string(hidden.process) + "/stat").c_str(), F_OK) == 0 || errno != ENOENT)
            ::_exit(123);
        if (!WriteFileText(dir.File(TemporaryName("b.pdf", c.owner(hidden, sweeper, ended))), "x")) ::_exit(124);
        ::_exit(FileUtils::RemoveLeftTemporaryFiles(IDFile(dir.Path())));
    });
    if (status == kNoNamespace) GTEST_SKIP() << "this machine gives no /proc of a mount namespace's own";
    if (status == kUnreached) GTEST_SKIP() << "the test folder lies where a user whom permissions bind cannot reach";
    EXPECT_EQ(status, c.removed ? 1 : 0);
    EXPECT_TRUE(std::filesystem::exists(live.GetTemporaryPath()));
    EXPECT_EQ(Names(dir.Path()).size(), c.removed ? 1u : 2u);
    ASSERT_TRUE(live.Write("new", 3));
    EXPECT_TRUE(live.Commit()) << live.GetFailure();
    EXPECT_EQ(ReadFileText(dir.File("a.pdf")), "new");
}

INSTANTIATE_TEST_SUITE_P(Owners, SweepOnAHidingProc, ::testing::ValuesIn(kHiddenOwners),
                         CaseNameOf<&HiddenOwnerCase::name>());

// Starts the body in a grandchild in a time namespace of its own whose boot
// clock is moved by the offset; the child's status (WaitForChild) is the
// body's exit status, kNoNamespace when the machine gives no such
// namespace. The child between closes the descriptors `closing` once the
// grandchild runs.
pid_t StartInTimeNamespace(int64_t seconds, long nanoseconds, const std::vector<int>& closing,
                           const std::function<void()>& body) {
    return StartChild([&] {
        if (::unshare(CLONE_NEWTIME) != 0) ::_exit(kNoNamespace);
        // the offset is set before any process enters the namespace
        char offset[64];
        const int size = std::snprintf(offset, sizeof offset, "boottime %lld %ld\n", static_cast<long long>(seconds),
                                       nanoseconds);
        const int fd = ::open("/proc/self/timens_offsets", O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::write(fd, offset, static_cast<size_t>(size)) != size) ::_exit(kNoNamespace);
        ::close(fd);
        const pid_t inside = StartChild(body);
        for (const int open : closing) ::close(open);
        const int status = WaitForChild(inside);
        ::_exit(status >= 0 && status < 256 ? status : 126);
    });
}

// A writer and a sweeper on either side of a time namespace's border.
struct TimeNamespaceCase {
    const char* name;
    int64_t seconds;   // the boot clock's offset in the namespace
    long nanoseconds;  // (not a whole number of ticks: starts in it are not told)
    bool writerInside;  // else the sweeper is inside
    int removed;        // of the ended owner's and the writer's ID of another start
};

const TimeNamespaceCase kTimeNamespaces[] = {
    {"AWriterOfALaterBootClock", 1000, 0, true, 2},
    {"ASweeperOfALaterBootClock", 1000, 0, false, 2},
    {"AWriterOfAnEarlierBootClock", -1, 0, true, 2},
    {"ASweeperOfAnEarlierBootClock", -1, 0, false, 2},
    // the writer inside writes no start; the sweeper inside tells none
    {"AWriterOfABootClockOfPartsOfATick", 1000, 5000000, true, 2},
    {"ASweeperOfABootClockOfPartsOfATick", 1000, 5000000, false, 1},
};

class SweepAcrossTimeNamespaces : public ::testing::TestWithParam<TimeNamespaceCase> {};

// A live write (a.pdf) on one side, the sweep on the other, with an ended
// owner's file and one of the writer's ID and another start: the live
// write stays and is committed; the ended owner's file goes, and the other
// start's where the sweep can tell starts.
TEST_P(SweepAcrossTimeNamespaces, LeavesALiveWrite) {
    const TimeNamespaceCase& c = GetParam();
    if (!SaysWhereItRuns()) GTEST_SKIP() << "this machine does not say where it runs";
    const FileUtils::TemporaryOwner own = FileUtils::GetOwnTemporaryOwner();
    TempDir dir;
    const pid_t ended = EndedProcess();
    const auto leaveLeftFiles = [&](const FileUtils::TemporaryOwner& writer) {
        const uint64_t anotherStart = writer.start != 0 ? writer.start - 1 : 1;
        return WriteFileText(dir.File(TemporaryName("b.pdf", With(own, ended))), "x") &&
               WriteFileText(dir.File(TemporaryName("c.pdf", With(own, writer.process, anotherStart))), "x");
    };
    if (c.writerInside) {
        int told[2], release[2];
        ASSERT_EQ(::pipe(told), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t child = StartInTimeNamespace(c.seconds, c.nanoseconds, {told[1], release[1]}, [&] {
            ::close(told[0]);
            ::close(release[1]);
            FileUtils::ReplacingFile live(dir.File("a.pdf"));
            const FileUtils::TemporaryOwner writer = FileUtils::GetOwnTemporaryOwner();
            if (!live.Write("new", 3) || ::write(told[1], &writer, sizeof writer) != sizeof writer) ::_exit(1);
            // it writes on until it is let go
            char end;
            while (::read(release[0], &end, 1) != 0) {
            }
            ::_exit(live.Commit() ? 0 : 2);
        });
        ::close(told[1]);
        ::close(release[0]);
        FileUtils::TemporaryOwner writer;
        const bool heard = ::read(told[0], &writer, sizeof writer) == sizeof writer;
        ::close(told[0]);
        int removed = -1;
        size_t left = 0;
        bool written = false;
        if (heard) {
            written = leaveLeftFiles(writer);
            removed = FileUtils::RemoveLeftTemporaryFiles(IDFile(dir.Path()));
            left = Names(dir.Path()).size();
        }
        ::close(release[1]);
        const int status = WaitForChild(child);
        if (status == kNoNamespace) GTEST_SKIP() << "this machine gives no time namespace";
        ASSERT_TRUE(heard);
        EXPECT_EQ(writer.start == 0, c.nanoseconds != 0) << "a start is written where it can be told";
        ASSERT_TRUE(written);
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(left, 3u - c.removed) << "the live write and what the sweep cannot tell stay";
        EXPECT_EQ(status, 0) << "the live write is committed";
    } else {
        if (c.seconds < 0 && own.start < 200) GTEST_SKIP() << "the machine booted too lately for an earlier clock";
        FileUtils::ReplacingFile live(dir.File("a.pdf"));
        ASSERT_TRUE(live.IsOpen());
        ASSERT_TRUE(leaveLeftFiles(own));
        const int status = WaitForChild(StartInTimeNamespace(c.seconds, c.nanoseconds, {}, [&] {
            ::_exit(FileUtils::RemoveLeftTemporaryFiles(IDFile(dir.Path())));
        }));
        if (status == kNoNamespace) GTEST_SKIP() << "this machine gives no time namespace";
        EXPECT_EQ(status, c.removed);
        EXPECT_TRUE(std::filesystem::exists(live.GetTemporaryPath()));
        EXPECT_EQ(Names(dir.Path()).size(), 3u - c.removed);
        ASSERT_TRUE(live.Write("new", 3));
        EXPECT_TRUE(live.Commit()) << live.GetFailure();
    }
    EXPECT_EQ(ReadFileText(dir.File("a.pdf")), "new");
}

INSTANTIATE_TEST_SUITE_P(Clocks, SweepAcrossTimeNamespaces, ::testing::ValuesIn(kTimeNamespaces),
                         CaseNameOf<&TimeNamespaceCase::name>());

// ---------------------------------------------------------------- held replacements

// Commits under a HoldingReplacements scope write their files but leave the
// targets as they were until PlaceAll; a later commit to a target takes
// the place of the earlier one.
TEST(HeldReplacements, HoldCommitsUntilPlacedAllInTheOrderOfTheirFirstCommit) {
    TempDir dir;
    const std::string a = dir.File("a.pdf"), b = dir.File("b.xml");
    ASSERT_TRUE(WriteFileText(a, "earlier a"));
    FileUtils::HeldReplacements group;
    {
        FileUtils::HoldingReplacements holding(group);
        for (const auto& [target, text] :
             std::vector<std::pair<std::string, std::string>>{{b, "first b"}, {a, "new a"}, {b, "second b"}}) {
            FileUtils::ReplacingFile file(target);
            ASSERT_TRUE(file.Write(text.data(), text.size()));
            ASSERT_TRUE(file.Commit()) << file.GetFailure();
        }
    }
    EXPECT_TRUE(group.IsHeld(a));
    EXPECT_TRUE(group.IsHeld(b));
    EXPECT_FALSE(group.IsHeld(dir.File("c")));
    EXPECT_EQ(group.CountHeld(), 2u);
    EXPECT_EQ(group.GetTargets(), (std::vector<std::string>{b, a}));
    EXPECT_EQ(ReadFileText(a), "earlier a");
    EXPECT_FALSE(std::filesystem::exists(b));
    // the held files are of the temporary form: a kill leaves them to the next sweep
    size_t temporaries = 0;
    for (const std::string& name : Names(dir.Path()))
        temporaries += FileUtils::ReadTemporaryName(name.c_str(), nullptr);
    EXPECT_EQ(temporaries, 2u);

    std::vector<std::string> placed;
    ASSERT_TRUE(group.PlaceAll(&placed)) << group.GetFailure();
    EXPECT_EQ(placed, (std::vector<std::string>{b, a}));
    EXPECT_EQ(group.CountHeld(), 0u);
    EXPECT_EQ(ReadFileText(a), "new a");
    EXPECT_EQ(ReadFileText(b), "second b");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.pdf", "b.xml"}));
}

// A group holds as many targets as a Book has documents and exports: the
// targets of one folder (a file, a FIFO) share one descriptor of it, so a
// large group never runs out of descriptors.
TEST(HeldReplacements, ManyTargetsOfAFolderShareOneDescriptorOfIt) {
    TempDir dir;
    constexpr int kTargets = 1500;  // more than the usual bound of open files
    const std::string fifo = dir.File("reader.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const size_t before = CountOpenDescriptors(::getpid());
    FileUtils::HeldReplacements group;
    {
        FileUtils::HoldingReplacements holding(group);
        for (int k = 0; k < kTargets; ++k) {
            FileUtils::ReplacingFile file(k == 0 ? fifo : dir.File("d" + std::to_string(k) + ".indd"));
            ASSERT_TRUE(file.Write("x", 1));
            ASSERT_TRUE(file.Commit()) << k << ": " << file.GetFailure();
        }
    }
    // the stream's bytes wait in a file of memory of their own
    EXPECT_LE(CountOpenDescriptors(::getpid()), before + 3);
    ASSERT_TRUE(group.PlaceAll()) << group.GetFailure();
    EXPECT_EQ(ReadFileText(dir.File("d1499.indd")), "x");
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
    ::close(reader);
    EXPECT_EQ(CountOpenDescriptors(::getpid()), before - 1);
}

// Without a scope on the thread (the scope ended, or on another thread) a
// commit replaces its target at once; scopes nest, the innermost holds.
TEST(HeldReplacements, TheInnermostScopeOfTheThreadHolds) {
    TempDir dir;
    const auto commit = [&](const std::string& name) {
        FileUtils::ReplacingFile file(dir.File(name));
        return file.Write(name.data(), name.size()) && file.Commit();
    };
    FileUtils::HeldReplacements outer, inner;
    {
        FileUtils::HoldingReplacements holdingOuter(outer);
        ASSERT_TRUE(commit("o1"));
        {
            FileUtils::HoldingReplacements holdingInner(inner);
            ASSERT_TRUE(commit("i1"));
            bool committedElsewhere = false;
            std::thread other([&] { committedElsewhere = commit("t1"); });
            other.join();
            EXPECT_TRUE(committedElsewhere);
        }
        ASSERT_TRUE(commit("o2"));
    }
    ASSERT_TRUE(commit("n1"));
    EXPECT_EQ(outer.GetTargets(), (std::vector<std::string>{dir.File("o1"), dir.File("o2")}));
    EXPECT_EQ(inner.GetTargets(), (std::vector<std::string>{dir.File("i1")}));
    EXPECT_EQ(ReadFileText(dir.File("t1")), "t1");
    EXPECT_EQ(ReadFileText(dir.File("n1")), "n1");
    EXPECT_FALSE(std::filesystem::exists(dir.File("o1")));
}

// One group installed on several threads holds the commits of each.
TEST(HeldReplacements, OneGroupHoldsTheCommitsOfSeveralThreads) {
    TempDir dir;
    FileUtils::HeldReplacements group;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            FileUtils::HoldingReplacements holding(group);
            for (int i = 0; i < 25; ++i) {
                FileUtils::ReplacingFile file(dir.File(std::to_string(t) + "-" + std::to_string(i)));
                file.Write("x", 1);
                file.Commit();
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(group.CountHeld(), 100u);
    ASSERT_TRUE(group.PlaceAll()) << group.GetFailure();
    EXPECT_EQ(Names(dir.Path()).size(), 100u);
    for (const std::string& name : Names(dir.Path())) EXPECT_EQ(ReadFileText(dir.File(name)), "x") << name;
}

// Discard removes the held files and leaves the targets; so does the
// group's end.
TEST(HeldReplacements, DiscardAndTheGroupsEndLeaveTheTargetsAsTheyWere) {
    TempDir dir;
    const std::string a = dir.File("a"), b = dir.File("b");
    ASSERT_TRUE(WriteFileText(a, "earlier"));
    {
        FileUtils::HeldReplacements group;
        FileUtils::HoldingReplacements holding(group);
        for (const std::string& target : {a, b}) {
            FileUtils::ReplacingFile file(target);
            ASSERT_TRUE(file.Write("new", 3) && file.Commit());
        }
        group.Discard(a);
        EXPECT_FALSE(group.IsHeld(a));
        EXPECT_EQ(group.GetTargets(), std::vector<std::string>{b});
        EXPECT_EQ(Names(dir.Path()).size(), 2u);  // a and b's held file
    }
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a"});
    EXPECT_EQ(ReadFileText(a), "earlier");
}

// Targets that cannot be replaced (a folder made at their names meanwhile)
// keep their earlier files and are named with the reason; every other
// target is placed all the same, and no held file is left.
struct PlaceCase {
    const char* name;
    const char* folders;  // the targets (of "abcd") with a folder at their names
};

class HeldReplacementsFailure : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(HeldReplacementsFailure, PlacesTheOtherTargetsAndNamesEachThatFailedWithItsReason) {
    const PlaceCase& c = GetParam();
    TempDir dir;
    const std::string targets = "abcd";
    FileUtils::HeldReplacements group;
    {
        FileUtils::HoldingReplacements holding(group);
        for (const char t : targets) {
            const std::string target = dir.File(std::string(1, t));
            ASSERT_TRUE(WriteFileText(target, std::string("earlier ") + t));
            FileUtils::ReplacingFile file(target);
            ASSERT_TRUE(file.Write("new", 3) && file.Commit());
        }
    }
    std::vector<std::string> expectPlaced;
    std::vector<std::pair<std::string, std::string>> expectFailures;
    for (const char t : targets) {
        const std::string target = dir.File(std::string(1, t));
        if (std::strchr(c.folders, t)) {
            ASSERT_TRUE(std::filesystem::remove(target));
            ASSERT_TRUE(std::filesystem::create_directory(target));
            ASSERT_TRUE(WriteFileText(target + "/inside", "x"));
            expectFailures.emplace_back(target, std::strerror(EISDIR));
        } else {
            expectPlaced.push_back(target);
        }
    }
    std::vector<std::string> placed;
    EXPECT_EQ(group.PlaceAll(&placed), expectFailures.empty());
    EXPECT_EQ(placed, expectPlaced);
    EXPECT_EQ(group.GetFailures(), expectFailures);
    EXPECT_EQ(group.GetFailure(),
              expectFailures.empty() ? "" : expectFailures[0].first + ": " + expectFailures[0].second);
    for (const std::string& target : expectPlaced) EXPECT_EQ(ReadFileText(target), "new") << target;
    for (const auto& [target, reason] : expectFailures) {
        EXPECT_TRUE(std::filesystem::is_directory(target)) << target;
        EXPECT_EQ(ReadFileText(target + "/inside"), "x") << target;
    }
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(group.CountHeld(), 0u);
}

const PlaceCase kPlaceCases[] = {
    {"None", ""}, {"TheFirst", "a"}, {"OneBetween", "b"}, {"TheLast", "d"}, {"TwoApart", "bd"}, {"All", "abcd"},
};

INSTANTIATE_TEST_SUITE_P(FoldersAtTargets, HeldReplacementsFailure, ::testing::ValuesIn(kPlaceCases),
                         CaseNameOf<&PlaceCase::name>());

// A target tied to another (a document's PDF to the document) is put in
// place only with it: when the leader is discarded or cannot be placed,
// the follower keeps its earlier file too, and only the leader's failure is
// named.
struct TieCase {
    const char* name;
    bool discardLeader;
    bool folderAtLeader;
    bool followerPlaced;
};

class HeldReplacementsTie : public ::testing::TestWithParam<TieCase> {};

TEST_P(HeldReplacementsTie, PlacesTheFollowerOnlyWithItsLeader) {
    const TieCase& c = GetParam();
    TempDir dir;
    const std::string leader = dir.File("d.indd"), follower = dir.File("d.pdf"), other = dir.File("e.pdf");
    FileUtils::HeldReplacements group;
    {
        FileUtils::HoldingReplacements holding(group);
        for (const std::string& target : {leader, follower, other}) {
            ASSERT_TRUE(WriteFileText(target, "earlier"));
            FileUtils::ReplacingFile file(target);
            ASSERT_TRUE(file.Write("new", 3) && file.Commit());
        }
    }
    // only to a target held before it, and only between held targets
    EXPECT_FALSE(group.Tie(leader, follower));
    EXPECT_FALSE(group.Tie(follower, dir.File("none")));
    EXPECT_FALSE(group.Tie(dir.File("none"), leader));
    ASSERT_TRUE(group.Tie(follower, leader));
    if (c.discardLeader) group.Discard(leader);
    std::vector<std::pair<std::string, std::string>> failures;
    if (c.folderAtLeader) {
        ASSERT_TRUE(std::filesystem::remove(leader));
        ASSERT_TRUE(std::filesystem::create_directory(leader));
        failures.emplace_back(leader, std::strerror(EISDIR));
    }
    std::vector<std::string> placed;
    EXPECT_EQ(group.PlaceAll(&placed), failures.empty());
    std::vector<std::string> expectPlaced;
    if (!c.discardLeader && !c.folderAtLeader) expectPlaced.push_back(leader);
    if (c.followerPlaced) expectPlaced.push_back(follower);
    expectPlaced.push_back(other);
    EXPECT_EQ(placed, expectPlaced);
    EXPECT_EQ(group.GetFailures(), failures);
    EXPECT_EQ(ReadFileText(follower), c.followerPlaced ? "new" : "earlier");
    EXPECT_EQ(ReadFileText(other), "new");
    if (!c.folderAtLeader) {
        EXPECT_EQ(ReadFileText(leader), c.followerPlaced ? "new" : "earlier");
    }
    // no held file is left
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"d.indd", "d.pdf", "e.pdf"}));
}

const TieCase kTieCases[] = {
    {"LeaderPlaced", false, false, true},
    {"LeaderDiscarded", true, false, false},
    {"LeaderCannotBePlaced", false, true, false},
};

INSTANTIATE_TEST_SUITE_P(Leaders, HeldReplacementsTie, ::testing::ValuesIn(kTieCases), CaseNameOf<&TieCase::name>());

// PlaceAll puts each target tied to none in place, in the order of their
// first commit, each followed at once by its followers (their followers
// next to them): the renames go pair by pair, whatever order the files were
// held in. The targets it cannot place are named in the order of their
// first commit all the same.
struct OrderCase {
    const char* name;
    std::vector<std::string> commits;                       // the targets, in the order held
    std::vector<std::pair<std::string, std::string>> ties;  // follower, leader
    std::vector<std::string> placed;                        // the order of the renames
    std::vector<std::string> folders = {};                  // targets with a folder at their names
    std::vector<std::string> failures = {};                 // the targets named as not placed
};

const OrderCase kOrderCases[] = {
    {"NoneTied", {"b", "a", "c"}, {}, {"b", "a", "c"}},
    {"EachExportAfterItsDocument",
     {"a.indd", "b.indd", "c.indd", "e.txt", "a.pdf", "b.pdf", "a.swf", "c.pdf"},
     {{"a.pdf", "a.indd"}, {"b.pdf", "b.indd"}, {"a.swf", "a.indd"}, {"c.pdf", "c.indd"}},
     {"a.indd", "a.pdf", "a.swf", "b.indd", "b.pdf", "c.indd", "c.pdf", "e.txt"}},
    {"AFollowersFollowersNextToIt",
     {"a.indd", "b.indd", "a.pdf", "b.pdf", "a.pdf.txt", "a.swf"},
     {{"a.pdf", "a.indd"}, {"b.pdf", "b.indd"}, {"a.pdf.txt", "a.pdf"}, {"a.swf", "a.indd"}},
     {"a.indd", "a.pdf", "a.pdf.txt", "a.swf", "b.indd", "b.pdf"}},
    {"FailuresInTheOrderOfTheirFirstCommit",
     {"a.indd", "b.indd", "c.indd", "a.pdf", "b.pdf", "c.pdf"},
     {{"a.pdf", "a.indd"}, {"b.pdf", "b.indd"}, {"c.pdf", "c.indd"}},
     {"a.indd", "c.indd", "c.pdf"},
     {"b.indd", "a.pdf"},
     {"b.indd", "a.pdf"}},
};

class HeldReplacementsOrder : public ::testing::TestWithParam<OrderCase> {};

std::vector<std::string> sRenamed;  // the targets the placed function was told, in turn
void NoteRenamed(const std::string& target) { sRenamed.push_back(target); }

TEST_P(HeldReplacementsOrder, PlacesEachLeaderThenItsFollowers) {
    const OrderCase& c = GetParam();
    TempDir dir;
    FileUtils::HeldReplacements group;
    {
        FileUtils::HoldingReplacements holding(group);
        for (const std::string& name : c.commits) {
            FileUtils::ReplacingFile file(dir.File(name));
            ASSERT_TRUE(file.Write("new", 3) && file.Commit());
        }
    }
    for (const auto& [follower, leader] : c.ties) ASSERT_TRUE(group.Tie(dir.File(follower), dir.File(leader)));
    for (const std::string& name : c.folders) ASSERT_TRUE(std::filesystem::create_directory(dir.File(name)));
    sRenamed.clear();
    FileUtils::SetPlacedFunction(&NoteRenamed);
    std::vector<std::string> placed;
    const bool placedAll = group.PlaceAll(&placed);
    FileUtils::SetPlacedFunction(nullptr);
    EXPECT_EQ(placedAll, c.failures.empty()) << group.GetFailure();
    std::vector<std::string> expected;
    for (const std::string& name : c.placed) expected.push_back(dir.File(name));
    EXPECT_EQ(sRenamed, expected);
    EXPECT_EQ(placed, expected);
    std::vector<std::pair<std::string, std::string>> failures;
    for (const std::string& name : c.failures) failures.emplace_back(dir.File(name), std::strerror(EISDIR));
    EXPECT_EQ(group.GetFailures(), failures);
    EXPECT_EQ(group.GetFailure(), failures.empty() ? "" : failures[0].first + ": " + failures[0].second);
    // no held file is left
    std::vector<std::string> names = c.commits;
    std::sort(names.begin(), names.end());
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name) {
                                   return !std::filesystem::exists(dir.File(name));
                               }),
                names.end());
    EXPECT_EQ(Names(dir.Path()), names);
}

INSTANTIATE_TEST_SUITE_P(Ties, HeldReplacementsOrder, ::testing::ValuesIn(kOrderCases), CaseNameOf<&OrderCase::name>());

// A process ended among PlaceAll's renames, killed or by a second stop
// signal, after any rename: every document and its PDF are both the earlier
// files or both new, but for at most one pair; nothing held is left after
// the second signal. Each end is a child of its own.
struct SplitCase {
    const char* name;
    int signal;  // SIGKILL, or SIGINT after a first SIGTERM
};

const SplitCase kSplitCases[] = {{"Killed", SIGKILL}, {"SecondSignal", SIGINT}};

class HeldReplacementsEnded : public ::testing::TestWithParam<SplitCase> {};

int sEndAfter = 0;   // the rename after which the child ends
int sEndSignal = 0;  // how
int sRenames = 0;
void EndAfterRename(const std::string&) {
    if (++sRenames == sEndAfter) ::raise(sEndSignal);
}

TEST_P(HeldReplacementsEnded, SplitsAtMostOnePair) {
    const SplitCase& c = GetParam();
    constexpr int kPairs = 5;
    for (int end = 1; end < 2 * kPairs; ++end) {
        TempDir dir;
        const auto document = [&](int i) { return dir.File("d" + std::to_string(i) + ".indd"); };
        const auto pdf = [&](int i) { return dir.File("d" + std::to_string(i) + ".pdf"); };
        for (int i = 0; i < kPairs; ++i) {
            ASSERT_TRUE(WriteFileText(document(i), "earlier"));
            ASSERT_TRUE(WriteFileText(pdf(i), "earlier"));
        }
        const int status = StatusOfChild([&] {
            HostStop::InstallSignalHandlers();
            if (c.signal != SIGKILL) {
                ::raise(SIGTERM);
                if (HostStop::GetSignal() != SIGTERM) ::_exit(1);
            }
            FileUtils::HeldReplacements group;
            {
                // the documents first, then their PDFs, as a Book without book holds them
                FileUtils::HoldingReplacements holding(group);
                for (const bool documents : {true, false})
                    for (int i = 0; i < kPairs; ++i) {
                        FileUtils::ReplacingFile file(documents ? document(i) : pdf(i));
                        if (!file.Write("new", 3) || !file.Commit()) ::_exit(2);
                    }
            }
            for (int i = 0; i < kPairs; ++i)
                if (!group.Tie(pdf(i), document(i))) ::_exit(3);
            sEndAfter = end;
            sEndSignal = c.signal;
            FileUtils::SetPlacedFunction(&EndAfterRename);
            group.PlaceAll();
            ::_exit(4);
        });
        EXPECT_EQ(status, c.signal == SIGKILL ? 1000 + SIGKILL : 128 + SIGINT) << end;
        int split = 0, made = 0;
        for (int i = 0; i < kPairs; ++i) {
            const bool newDocument = ReadFileText(document(i)) == "new", newPDF = ReadFileText(pdf(i)) == "new";
            split += newDocument != newPDF;
            made += newDocument + newPDF;
        }
        EXPECT_EQ(made, end) << "each rename made a target";
        EXPECT_LE(split, 1) << "ended after rename " << end;
        if (c.signal != SIGKILL) {
            EXPECT_EQ(Names(dir.Path()).size(), 2u * kPairs) << end;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, HeldReplacementsEnded, ::testing::ValuesIn(kSplitCases), CaseNameOf<&SplitCase::name>());

// A group's syncs go through the syncs' function like a single file's: one
// of the file system before the renames, one of the folder after. A file
// system that cannot be synced keeps every target's earlier file; a folder
// that cannot be synced after leaves the targets placed and says so.
struct HeldSyncCase {
    const char* name;
    int failing;         // the SyncKind that fails, -1 none
    int syncs;           // the syncs asked
    const char* target;  // each target's text after PlaceAll
    bool placedAll;
    size_t placed;  // the targets placed
    bool failures;  // whether GetFailures names the targets
};

const HeldSyncCase kHeldSyncCases[] = {
    {"None", -1, 2, "new", true, 2, false},
    {"TheFileSystemBeforeTheRenames", static_cast<int>(FileUtils::SyncKind::kFileSystem), 1, "earlier", false, 0, true},
    {"TheFolderAfterTheRenames", static_cast<int>(FileUtils::SyncKind::kFolder), 2, "new", false, 2, false},
};

class HeldReplacementsSync : public ::testing::TestWithParam<HeldSyncCase> {};

TEST_P(HeldReplacementsSync, GoesThroughTheSyncsFunction) {
    const HeldSyncCase& c = GetParam();
    TempDir dir;
    const std::vector<std::string> targets{dir.File("a"), dir.File("b")};
    FileUtils::HeldReplacements group;
    {
        FileUtils::HoldingReplacements holding(group);
        for (const std::string& target : targets) {
            ASSERT_TRUE(WriteFileText(target, "earlier"));
            FileUtils::ReplacingFile file(target);
            ASSERT_TRUE(file.Write("new", 3) && file.Commit());
        }
    }
    sFailingSync = c.failing;
    sSyncs = 0;
    FileUtils::SetSyncFunction(&FailingSync);
    std::vector<std::string> placed;
    const bool placedAll = group.PlaceAll(&placed);
    FileUtils::SetSyncFunction(nullptr);
    EXPECT_EQ(sSyncs, c.syncs);
    EXPECT_EQ(placedAll, c.placedAll);
    EXPECT_EQ(placed.size(), c.placed);
    EXPECT_EQ(group.GetFailures().size(), c.failures ? targets.size() : 0u);
    EXPECT_EQ(group.GetFailure(), c.placedAll ? "" : targets[0] + ": Input/output error");
    for (const std::string& target : targets) EXPECT_EQ(ReadFileText(target), c.target) << target;
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a", "b"}));
}

INSTANTIATE_TEST_SUITE_P(Failing, HeldReplacementsSync, ::testing::ValuesIn(kHeldSyncCases),
                         CaseNameOf<&HeldSyncCase::name>());

// The placing is the same with the syncs switched off (measurements): only
// the durability differs.
TEST(HeldReplacements, PlacesTheSameWithoutTheSyncs) {
    TempDir dir;
    FileUtils::SetDurableReplacement(false);
    FileUtils::HeldReplacements group;
    bool committed = false;
    {
        FileUtils::HoldingReplacements holding(group);
        FileUtils::ReplacingFile file(dir.File("a"));
        committed = file.Write("new", 3) && file.Commit();
    }
    const bool placedAll = group.PlaceAll();
    FileUtils::SetDurableReplacement(true);
    EXPECT_TRUE(committed);
    EXPECT_TRUE(placedAll) << group.GetFailure();
    EXPECT_EQ(ReadFileText(dir.File("a")), "new");
}

// Noted files are the process's temporary files too: the signal path
// removes them with the held ones and those of the writes under way.
TEST(TemporaryFileNote, NotedFilesAreRemovedByTheSignalPathUntilTheNoteGoes) {
    TempDir dir;
    std::vector<FileUtils::TemporaryFileNote> notes;
    for (int i = 0; i < 100; ++i) {
        const std::string path = dir.File("tmpDocXml" + std::to_string(i) + ".xml");
        ASSERT_TRUE(WriteFileText(path, "x"));
        notes.emplace_back(path);
    }
    ASSERT_TRUE(WriteFileText(dir.File("kept.xml"), "x"));
    { FileUtils::TemporaryFileNote forgotten(dir.File("kept.xml")); }
    FileUtils::TemporaryFileNote moved = std::move(notes.back());
    notes.pop_back();
    FileUtils::RemoveTemporaryFilesUnderWay();
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"kept.xml"});
}

// A note holds its path in memory of the path's size: 20,000 notes of
// short paths take about a megabyte, not a path buffer each, and what they
// took is given back when they go but for their places in the list.
TEST(TemporaryFileNote, TakesMemoryOfItsPathsSizeAndGivesItBack) {
    if (HeapInUse() < 0) GTEST_SKIP() << "this build does not count the heap";
    const int count = 20000;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) paths.push_back("/project/folder/tmpDocXml" + std::to_string(i) + ".xml");
    long long taken = 0, kept = 0;
    {
        std::vector<FileUtils::TemporaryFileNote> notes;
        notes.reserve(paths.size());
        const long long before = HeapInUse();
        for (const std::string& path : paths) notes.emplace_back(path);
        taken = HeapInUse() - before;
        notes.clear();
        kept = HeapInUse() - before;
    }
    EXPECT_LT(taken, count * 96LL) << "bytes a note: " << taken / count;
    EXPECT_LT(kept, count * 32LL) << "bytes a note kept after it went: " << kept / count;
}

// Notes taken and forgotten on other threads while the signal path reads
// the list: every file noted throughout is removed, and the signal path
// never reads a path given back meanwhile (the sanitizer sees every read).
TEST(TemporaryFileNote, TheSignalPathRemovesEveryNotedFileWhileOtherThreadsTakeAndForgetNotes) {
    TempDir dir;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; !done.load(); ++i) {
                // of paths that are no file: removing them does nothing
                FileUtils::TemporaryFileNote note(dir.File("passing-" + std::to_string(t) + "-" + std::to_string(i)));
                if (i % 3 == 0) FileUtils::TemporaryFileNote other(dir.File(std::string(200 + i % 50, 'p')));
            }
        });
    for (int round = 0; round < 50; ++round) {
        std::vector<FileUtils::TemporaryFileNote> notes;
        for (int i = 0; i < 20; ++i) {
            const std::string path = dir.File("noted" + std::to_string(i));
            ASSERT_TRUE(WriteFileText(path, "x"));
            notes.emplace_back(path);
        }
        FileUtils::RemoveTemporaryFilesUnderWay();
        EXPECT_TRUE(Names(dir.Path()).empty()) << round;
    }
    done = true;
    for (std::thread& thread : threads) thread.join();
}

// A second signal ends a child that may hold replacements, have noted
// files and a write under way: none of their files is left, the target is
// as it was. Each case is a child of its own (the signal ends it).
struct SecondSignalCase {
    const char* name;
    int held;        // files held back in a group (the first of "a.pdf")
    int noted;       // files noted
    bool underWay;   // a write of "a.pdf" under way
    bool firstSeen;  // the first signal comes, and is seen, before the files are made
};

const SecondSignalCase kSecondSignals[] = {
    {"AWriteUnderWay", 0, 0, true, true},
    {"HeldNotedAndUnderWay", 40, 40, true, false},
    {"HeldOnly", 40, 0, false, false},
    {"ManyNotedOnly", 0, 2000, false, true},
};

class SecondSignal : public ::testing::TestWithParam<SecondSignalCase> {};

TEST_P(SecondSignal, EndsTheProcessLeavingNoHeldNotedOrUnderWayFile) {
    const SecondSignalCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(WriteFileText(dir.File("a.pdf"), "earlier"));
    const int status = StatusOfChild([&] {
        HostStop::InstallSignalHandlers();
        if (c.firstSeen) {
            ::raise(SIGTERM);
            if (HostStop::GetSignal() != SIGTERM) ::_exit(1);
        }
        FileUtils::HeldReplacements group;
        FileUtils::HoldingReplacements holding(group);
        for (int i = 0; i < c.held; ++i) {
            FileUtils::ReplacingFile file(dir.File(i == 0 ? "a.pdf" : "out" + std::to_string(i)));
            if (!file.Write("new", 3) || !file.Commit()) ::_exit(2);
        }
        std::vector<FileUtils::TemporaryFileNote> notes;
        for (int i = 0; i < c.noted; ++i) {
            const std::string path = dir.File("tmpDocXml" + std::to_string(i) + ".xml");
            if (!WriteFileText(path, "x")) ::_exit(3);
            notes.emplace_back(path);
        }
        std::optional<FileUtils::ReplacingFile> file;
        if (c.underWay) {
            file.emplace(dir.File("a.pdf"));
            if (!file->Write("half", 4)) ::_exit(4);
        }
        if (!c.firstSeen) ::raise(SIGTERM);
        ::raise(SIGINT);
    });
    EXPECT_EQ(status, 128 + SIGINT);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(ReadFileText(dir.File("a.pdf")), "earlier");
}

INSTANTIATE_TEST_SUITE_P(Files, SecondSignal, ::testing::ValuesIn(kSecondSignals),
                         CaseNameOf<&SecondSignalCase::name>());

// Past the file size limit, with the stop handlers in place (SIGXFSZ
// ignored), a write fails as any refused write: the process is not killed,
// the failure names the reason, the earlier file stays. (In a child: the
// limit and the ignored signal are the process's.)
TEST(HostStop, AWritePastTheFileSizeLimitIsARefusedWriteNotAKill) {
    TempDir dir;
    const std::string target = dir.File("big.pdf");
    ASSERT_TRUE(WriteFileText(target, "earlier"));
    const int status = StatusOfChild([&] {
        HostStop::InstallSignalHandlers();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 50000;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        const std::string bytes(100000, 'x');
        FileUtils::ReplacingFile file(target);
        file.Write(bytes.data(), bytes.size());
        if (file.Commit()) ::_exit(11);
        ::_exit(file.GetFailure() == std::strerror(EFBIG) && file.GetFailure() == "File too large" ? 0 : 12);
    });
    EXPECT_EQ(status, 0) << "1000 and more: ended by the signal";
    EXPECT_EQ(ReadFileText(target), "earlier");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"big.pdf"});
}

TEST(HostStop, NameTheSignalAndItsExitStatus) {
    EXPECT_STREQ(HostStop::GetSignalName(SIGINT), "SIGINT");
    EXPECT_STREQ(HostStop::GetSignalName(SIGTERM), "SIGTERM");
    EXPECT_STREQ(HostStop::GetSignalName(SIGHUP), "SIGHUP");
    EXPECT_STREQ(HostStop::GetSignalName(SIGQUIT), "SIGQUIT");
    EXPECT_EQ(HostStop::GetExitStatus(SIGINT), 130);
    EXPECT_EQ(HostStop::GetExitStatus(SIGTERM), 143);
    EXPECT_EQ(HostStop::GetExitStatus(SIGHUP), 129);
    EXPECT_EQ(HostStop::GetExitStatus(SIGQUIT), 131);
    EXPECT_FALSE(HostStop::IsAsked());
    HostStop::Ask(SIGHUP);
    HostStop::Ask(SIGINT);  // the first stays
    EXPECT_EQ(HostStop::GetSignal(), SIGHUP);
    HostStop::Forget();
    EXPECT_FALSE(HostStop::IsAsked());
}

}  // namespace
