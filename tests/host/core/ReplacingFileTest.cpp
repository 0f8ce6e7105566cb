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
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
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

// Runs the body in a child process, which the body ends (_exit) or a signal
// ends; the child's exit status, or 1000 and the signal that ended it.
int StatusOfChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(100);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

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

// A temporary name already taken (left by an ended process whose ID this
// one has now) is passed over: the write takes the next name.
TEST(ReplacingFile, PassesOverATemporaryNameAlreadyTaken) {
    TempDir dir;
    const std::string target = dir.File("out.pdf");
    // the names this process makes next, taken by files of its form
    const FileUtils::TemporaryOwner own = FileUtils::GetOwnTemporaryOwner();
    const std::string next = FileUtils::GetTemporaryPathBeside(target);
    ASSERT_TRUE(FileUtils::ReadTemporaryName(next.c_str(), nullptr));
    const uint64_t number = std::stoull(next.substr(next.rfind('-') + 1));
    for (uint64_t n = number + 1; n <= number + 3; ++n)
        ASSERT_TRUE(WriteFileText(FileUtils::GetTemporaryPathOf(target, own, n), "left"));
    {
        FileUtils::ReplacingFile file(target);
        ASSERT_TRUE(file.IsOpen()) << file.GetFailure();
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Commit()) << file.GetFailure();
    }
    EXPECT_EQ(ReadFileText(target), "new");
    EXPECT_EQ(Names(dir.Path()).size(), 4u);
    for (uint64_t n = number + 1; n <= number + 3; ++n)
        EXPECT_EQ(ReadFileText(FileUtils::GetTemporaryPathOf(target, own, n)), "left");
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

// ---------------------------------------------------------------- the sweep

// A name of the temporary form with the owner's parts, written out here as
// docs/host.md gives it.
std::string TemporaryName(const std::string& base, const FileUtils::TemporaryOwner& owner, const char* sequence = "1") {
    char parts[64];
    std::snprintf(parts, sizeof parts, ".zxtmp-%08x-%08x-%08x-%d-%s", owner.machine, owner.boot, owner.namespace_,
                  static_cast<int>(owner.process), sequence);
    return base + parts;
}

TEST(ReplacingFile, TemporaryNamesHaveTheirOwnersPartsInAFixedForm) {
    FileUtils::TemporaryOwner owner;
    owner.machine = 0x1234abcd;
    owner.boot = 0x0000000f;
    owner.namespace_ = 0xeffffffc;
    owner.process = 4194304;
    const std::string path = FileUtils::GetTemporaryPathOf("/f/a.pdf", owner, 17);
    EXPECT_EQ(path, "/f/a.pdf.zxtmp-1234abcd-0000000f-effffffc-4194304-17");
    EXPECT_EQ(path, "/f/" + TemporaryName("a.pdf", owner, "17"));
    FileUtils::TemporaryOwner read;
    ASSERT_TRUE(FileUtils::ReadTemporaryName("a.pdf.zxtmp-1234abcd-0000000f-effffffc-4194304-17", &read));
    EXPECT_EQ(read.machine, owner.machine);
    EXPECT_EQ(read.boot, owner.boot);
    EXPECT_EQ(read.namespace_, owner.namespace_);
    EXPECT_EQ(read.process, owner.process);
}

// Who a left file's name says made it, and whether the sweep removes it.
struct LeftFileCase {
    const char* name;
    // the file's name, made of this process's owner and an ended process's ID
    std::string (*fileName)(const FileUtils::TemporaryOwner& own, pid_t ended);
    bool removed;
    bool lastWrittenLongAgo = false;  // before this boot began
};

FileUtils::TemporaryOwner With(FileUtils::TemporaryOwner owner, pid_t process) {
    owner.process = process;
    return owner;
}

const LeftFileCase kLeftFiles[] = {
    {"AnEndedProcesssOfThisMachineAndBoot",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) { return TemporaryName("a.indd", With(own, ended)); }, true},
    {"ABooksOfAnEndedProcess",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         return TemporaryName("book.indb", With(own, ended), "93");
     },
     true},
    {"AnEarlierBoots",
     [](const FileUtils::TemporaryOwner& own, pid_t) {
         FileUtils::TemporaryOwner earlier = own;
         earlier.boot ^= 0x5a5a5a5a;
         return TemporaryName("a.indd", With(earlier, ::getpid()));
     },
     true, true},
    {"AnotherBootsWrittenSinceThisOneBegan",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         FileUtils::TemporaryOwner other = own;
         other.boot ^= 0x5a5a5a5a;
         return TemporaryName("a.indd", With(other, ended));
     },
     false},
    {"ThisProcesss", [](const FileUtils::TemporaryOwner& own, pid_t) { return TemporaryName("a.indd", own); }, false},
    {"ARunningProcesss",
     [](const FileUtils::TemporaryOwner& own, pid_t) { return TemporaryName("a.indd", With(own, ::getppid())); },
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
    {"OneWithALeadingZero",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) { return TemporaryName("a.indd", With(own, ended), "01"); },
     false},
    {"OneWithSomethingAfter",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         return TemporaryName("a.indd", With(own, ended)) + ".pdf";
     },
     false},
    {"OneWithoutItsNumber",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) {
         std::string name = TemporaryName("a.indd", With(own, ended));
         return name.substr(0, name.rfind('-'));
     },
     false},
    {"OneWithoutAName",
     [](const FileUtils::TemporaryOwner& own, pid_t ended) { return TemporaryName("", With(own, ended)); }, false},
};

class LeftTemporaryFile : public ::testing::TestWithParam<LeftFileCase> {};

TEST_P(LeftTemporaryFile, IsRemovedOnlyWhenItsProcessIsSurelyGone) {
    const LeftFileCase& c = GetParam();
    const FileUtils::TemporaryOwner own = FileUtils::GetOwnTemporaryOwner();
    if (own.machine == 0 || own.boot == 0 || own.namespace_ == 0)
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
    if (own.machine == 0 || own.boot == 0 || own.namespace_ == 0)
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

// A second stop signal ends the process at once: the temporary file of a
// write under way is removed, the target stays as it was. (In a child: the
// signal ends it.)
TEST(HostStop, ASecondSignalEndsTheProcessLeavingNoTemporaryFile) {
    TempDir dir;
    const std::string target = dir.File("book.indb");
    ASSERT_TRUE(WriteFileText(target, "earlier"));
    const int status = StatusOfChild([&] {
        HostStop::InstallSignalHandlers();
        ::raise(SIGTERM);
        if (HostStop::GetSignal() != SIGTERM) ::_exit(1);
        FileUtils::ReplacingFile file(target);
        if (!file.Write("half", 4)) ::_exit(2);
        ::raise(SIGINT);
    });
    EXPECT_EQ(status, 128 + SIGINT);
    EXPECT_EQ(ReadFileText(target), "earlier");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"book.indb"});
}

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

// A second signal ends a child that holds replacements, has noted files
// and a write under way: none of their files is left, the targets are as
// they were.
TEST(HostStop, ASecondSignalLeavesNoHeldNotedOrUnderWayFile) {
    TempDir dir;
    ASSERT_TRUE(WriteFileText(dir.File("a.pdf"), "earlier"));
    const int status = StatusOfChild([&] {
        HostStop::InstallSignalHandlers();
        FileUtils::HeldReplacements group;
        FileUtils::HoldingReplacements holding(group);
        for (int i = 0; i < 40; ++i) {
            FileUtils::ReplacingFile file(dir.File(i == 0 ? "a.pdf" : "out" + std::to_string(i)));
            if (!file.Write("new", 3) || !file.Commit()) ::_exit(1);
        }
        std::vector<FileUtils::TemporaryFileNote> notes;
        for (int i = 0; i < 40; ++i) {
            const std::string path = dir.File("tmpDocXml" + std::to_string(i) + ".xml");
            if (!WriteFileText(path, "x")) ::_exit(2);
            notes.emplace_back(path);
        }
        FileUtils::ReplacingFile file(dir.File("b.pdf"));
        if (!file.Write("half", 4)) ::_exit(3);
        ::raise(SIGTERM);
        ::raise(SIGINT);
    });
    EXPECT_EQ(status, 128 + SIGINT);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(ReadFileText(dir.File("a.pdf")), "earlier");
}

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
