// The XML files a run cuts from the project file (tmpDocXml<k>.xml in the
// project folder): written only into files of their own names, never
// through a link; never shared by two runs, which take turns at the
// project folder; each known to the second stop signal until it is removed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "CaseName.h"
#include "FileLock.h"
#include "PublishFixture.h"
#include "ReplacingFile.h"

namespace {

// A project of `documents` Documents whose frames say which project and
// which document they are ("project P document K"). The "ü" of its Book's
// name makes the run read each Document back from its XML file (it reads
// an ASCII project from the text it holds).
std::string Project(const std::string& project, int documents) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project><Books><Book Name=\"B\u00fccher\"><Documents>\n";
    for (int k = 1; k <= documents; ++k) {
        const std::string id = std::to_string(k);
        xml += "<Document Name=\"" + project + id + "\" QuorvaneID=\"" + project + "-" + id + "\" DocFilename=\"" +
               project + id +
               ".indd\"><Pages><Page Number=\"1\"><TextFrame X=\"10\" Y=\"10\" Width=\"80\" Height=\"40\" "
               "Z-Index=\"1\"><ParagraphStyle>project " +
               project + " document " + id + "</ParagraphStyle></TextFrame></Page></Pages></Document>\n";
    }
    return xml + "</Documents></Book></Books></Project>\n";
}

bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// What stands at a name: its kind and inode, a link's target and what
// stands there, a regular file's text.
std::string Standing(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return "nothing";
    std::string text = std::to_string(info.st_mode) + ":" + std::to_string(info.st_ino);
    if (S_ISLNK(info.st_mode)) {
        const std::string target = std::filesystem::read_symlink(path).string();
        text += " > " + target + " " + Standing(target);
    } else if (S_ISREG(info.st_mode)) {
        text += " = " + ReadFileText(path);
    }
    return text;
}

class CutFiles : public PublishFixture {
protected:
    // Whether each of the project's documents is there and was built from
    // its own project's Document.
    void ExpectBuiltFromTheirOwnXML(const std::string& project, int documents) {
        for (int k = 1; k <= documents; ++k) {
            const std::string file = InFolder(project + std::to_string(k) + ".indd");
            EXPECT_NE(ReadFileText(file).find("\"project " + project + " document " + std::to_string(k) + "\""),
                      std::string::npos)
                << file;
        }
    }
    // Whether the run left none of its own files in the project folder.
    void ExpectNoneOfTheRunsFilesLeft() {
        for (const auto& e : std::filesystem::directory_iterator(Folder())) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name.rfind("tmpDocXml", 0) != 0 && name.find(".zxtmp-") == std::string::npos) << name;
        }
    }
};

// What stands at the name of the second Document's XML file, made first:
// the run refuses it with an error that names it, leaves it and whatever it
// points to as they were, and builds the Documents before it only.
struct CutNameCase {
    const char* label;
    const char* kind;  // outside (a link to a user's file elsewhere), later (a link to the third
                       // Document's file), dangling (a link to nothing), folder, fifo, second (a
                       // second name of a user's file)
    const char* why;
};

const CutNameCase kCutNames[] = {
    {"ALinkToAUsersFileElsewhere", "outside", "a symbolic link"},
    {"ALinkToALaterDocumentsFile", "later", "a symbolic link"},
    {"ALinkToNothing", "dangling", "a symbolic link"},
    {"AFolder", "folder", "a folder, not a regular file"},
    {"AFIFO", "fifo", "a FIFO, not a regular file"},
    {"ASecondNameOfAUsersFile", "second", "a file of several names (a hard link)"},
};

class CutName : public CutFiles, public ::testing::WithParamInterface<CutNameCase> {};

TEST_P(CutName, ThatHoldsNoFileOfTheRunIsRefusedAndLeftAsItIs) {
    const CutNameCase& c = GetParam();
    TempDir elsewhere;
    const std::string users = elsewhere.File("notes.txt"), name = InFolder("tmpDocXml2.xml");
    ASSERT_TRUE(WriteFileText(users, "the user's words"));
    const std::string kind = c.kind;
    if (kind == "outside") {
        ASSERT_EQ(::symlink(users.c_str(), name.c_str()), 0);
    }
    if (kind == "later") {
        ASSERT_EQ(::symlink("a3.indd", name.c_str()), 0);
    }
    if (kind == "dangling") {
        ASSERT_EQ(::symlink(elsewhere.File("new.txt").c_str(), name.c_str()), 0);
    }
    if (kind == "folder") {
        ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
    }
    if (kind == "fifo") {
        ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    }
    if (kind == "second") {
        ASSERT_EQ(::link(users.c_str(), name.c_str()), 0);
    }
    const std::string before = Standing(name);

    EXPECT_EQ(Publish(WriteProject(Project("a", 3))), std::vector<std::string>{"a1.indd"});

    // the log's entry as it stands, and an error of its own that names what stands there
    EXPECT_TRUE(HasInfo("Error opening temp file"));
    EXPECT_EQ(Errors(), std::vector<std::string>{name + " is " + c.why +
                                                 "; the run keeps this name in the project folder for a file of its "
                                                 "own, and leaves what stands there as it is."});
    EXPECT_EQ(Standing(name), before);
    EXPECT_EQ(ReadFileText(users), "the user's words");
    EXPECT_FALSE(Exists(elsewhere.File("new.txt")));
    EXPECT_FALSE(Exists(InFolder("a3.indd")));
    EXPECT_FALSE(Exists(InFolder("tmpDocXml1.xml")));
    EXPECT_FALSE(Exists(InFolder("tmpDocXml3.xml")));
    EXPECT_FALSE(Exists(InFolder(TPublisher::kFolderLockName)));
    ExpectBuiltFromTheirOwnXML("a", 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CutName, ::testing::ValuesIn(kCutNames), CaseNameOf<&CutNameCase::label>());

// A lock file of the run's name that is a link is refused the same way: a
// run that cannot hold its folder cuts nothing.
TEST_F(CutFiles, ARunRefusesALinkAtItsLockFilesName) {
    TempDir elsewhere;
    const std::string users = elsewhere.File("notes.txt"), lock = InFolder(TPublisher::kFolderLockName);
    ASSERT_TRUE(WriteFileText(users, "the user's words"));
    ASSERT_EQ(::symlink(users.c_str(), lock.c_str()), 0);
    EXPECT_EQ(Publish(WriteProject(Project("a", 2))), std::vector<std::string>{});
    EXPECT_TRUE(HasInfo("Error opening temp file"));
    EXPECT_EQ(Errors(),
              std::vector<std::string>{lock + " is a symbolic link; the run keeps this name in the project folder "
                                              "for a file of its own, and leaves what stands there as it is."});
    EXPECT_EQ(ReadFileText(users), "the user's words");
    EXPECT_EQ(std::filesystem::read_symlink(lock).string(), users);
    EXPECT_FALSE(Exists(InFolder("tmpDocXml1.xml")));
}

// A Document ends at its end tag, blanks before its '>' included: each of
// three Documents, the first ending so, is cut into its own XML file and
// makes a document of its own words, in a project of ASCII (read from the
// text the run holds) and in one that is not (read from its XML files).
struct EndTagCase {
    const char* label;
    const char* endTag;  // of the first Document
    bool ascii;
};

const EndTagCase kEndTags[] = {
    {"ABlank", "</Document >", true},
    {"ATab", "</Document\t>", true},
    {"ALineBreak", "</Document\n>", true},
    {"CRLFAndBlanks", "</Document\r\n  >", true},
    {"ABlankInAProjectNotOfASCII", "</Document >", false},
    {"ALineBreakInAProjectNotOfASCII", "</Document\n>", false},
};

class EndTag : public CutFiles, public ::testing::WithParamInterface<EndTagCase> {};

TEST_P(EndTag, WithBlanksEndsItsDocumentAndEachDocumentIsMadeOfItsOwn) {
    const EndTagCase& c = GetParam();
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project><Books><Book Name=\"") +
                      (c.ascii ? "Books" : "B\u00fccher") + "\"><Documents>\n";
    for (int k = 1; k <= 3; ++k) {
        const std::string id = std::to_string(k);
        xml += "<Document Name=\"d" + id + "\" QuorvaneID=\"d-" + id + "\" DocFilename=\"d" + id +
               ".indd\"><Pages><Page Number=\"1\"><TextFrame X=\"10\" Y=\"10\" Width=\"80\" Height=\"40\" "
               "Z-Index=\"1\"><ParagraphStyle>project d document " +
               id + "</ParagraphStyle></TextFrame></Page></Pages>" + (k == 1 ? c.endTag : "</Document>") + "\n";
    }
    xml += "</Documents></Book></Books></Project>\n";
    EXPECT_EQ(Publish(WriteProject(xml)), (std::vector<std::string>{"d1.indd", "d2.indd", "d3.indd"}));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    ExpectBuiltFromTheirOwnXML("d", 3);
    ExpectNoneOfTheRunsFilesLeft();
}

INSTANTIATE_TEST_SUITE_P(Ends, EndTag, ::testing::ValuesIn(kEndTags), CaseNameOf<&EndTagCase::label>());

// A second run in the folder, begun while the first is under way (here
// from the first's own progress, between its first and second Document),
// waits for the first to end, says so, and cuts nothing meanwhile: it is
// stopped while it waits. The first builds every document from its own
// XML; the second, run again once the first has ended, builds its own.
TEST_F(CutFiles, ASecondRunInTheFolderWaitsForTheFirst) {
    const std::string a = WriteProject(Project("a", 4), "a.xml"), b = WriteProject(Project("b", 4), "b.xml");
    TPublisher first;
    first.logWriter = &fLog;
    std::vector<std::string> told;
    PMString secondResult("not run");
    bool secondStopped = false, cutWhileWaiting = true;
    first.progressReceiver = [&](int32 done, int32) {
        if (done != 1 || secondResult != PMString("not run")) return;
        PELogWriter secondLog;
        TPublisher second;
        second.logWriter = &secondLog;
        second.waitingReceiver = [&](const PMString& folder) {
            told.push_back(folder.GetUTF8String());
            cutWhileWaiting = ReadFileText(InFolder("tmpDocXml2.xml")).find("project b") != std::string::npos;
        };
        second.stopAsked = [&] { return !told.empty(); };
        secondResult = second.Publish(PMString(b), 0, PMString(), PMString(), 0);
        secondStopped = second.WasStopped();
    };
    const std::string result = first.Publish(PMString(a), 0, PMString(), PMString(), 0).GetUTF8String();

    EXPECT_EQ(told, std::vector<std::string>{Folder()});
    EXPECT_FALSE(cutWhileWaiting);
    EXPECT_TRUE(secondResult.IsEmpty());
    EXPECT_TRUE(secondStopped);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    ExpectBuiltFromTheirOwnXML("a", 4);
    EXPECT_FALSE(Exists(InFolder("b1.indd")));
    EXPECT_EQ(Publish(b).size(), 4u);
    ExpectBuiltFromTheirOwnXML("b", 4);
    ExpectNoneOfTheRunsFilesLeft();
}

// The second stop signal removes the XML files the run cut and has not
// removed yet, and no file at the name of one it removed: the note of a
// cut file goes with the file.
TEST_F(CutFiles, TheSecondSignalRemovesTheCutFilesNotYetRemovedAndNoOther) {
    const std::string project = WriteProject(Project("a", 3));
    TPublisher run;
    run.logWriter = &fLog;
    std::vector<bool> left;
    run.progressReceiver = [&](int32 done, int32) {
        if (done != 1) return;
        // the first Document's file is gone: a user makes a file of its name
        ASSERT_FALSE(Exists(InFolder("tmpDocXml1.xml")));
        ASSERT_TRUE(WriteFileText(InFolder("tmpDocXml1.xml"), "the user's words"));
        FileUtils::RemoveTemporaryFilesUnderWay();
        for (int k = 1; k <= 3; ++k) left.push_back(Exists(InFolder("tmpDocXml" + std::to_string(k) + ".xml")));
    };
    run.Publish(PMString(project), 0, PMString(), PMString(), 0);
    EXPECT_EQ(left, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(ReadFileText(InFolder("tmpDocXml1.xml")), "the user's words");
}

// ---------------------------------------------------------------- two processes

// `layout-host publish PROJECT` started in the background, its standard
// error read as it comes.
class Publishing {
public:
    Publishing(const std::string& cacheRoot, const std::string& project) {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) return;
        const std::string program = BuildBinDir() + "/layout-host";
        fPid = ::fork();
        if (fPid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(pipe[1], 2) < 0) ::_exit(120);
            ::execl(program.c_str(), program.c_str(), "--cache-root", cacheRoot.c_str(), "publish", project.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(122);
        }
        ::close(pipe[1]);
        fErr = pipe[0];
    }
    ~Publishing() {
        if (fPid > 0 && !fWaited) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
        if (fErr >= 0) ::close(fErr);
    }
    Publishing(const Publishing&) = delete;
    Publishing& operator=(const Publishing&) = delete;

    // Reads standard error until it holds the text or ends (at most 120 s
    // in all); whether it holds it.
    bool ReadUntil(const std::string& text) {
        while (fText.find(text) == std::string::npos && !fAtEnd && std::chrono::steady_clock::now() < fUntil) {
            pollfd p{fErr, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fErr, buffer, sizeof buffer);
            if (n > 0)
                fText.append(buffer, static_cast<size_t>(n));
            else
                fAtEnd = true;
        }
        return fText.find(text) != std::string::npos;
    }
    void Signal(int signal) { ::kill(fPid, signal); }
    // Its exit status once it has ended, its standard error read whole (a
    // run still going at the time bound is killed: -1).
    int Wait() {
        while (!fAtEnd && std::chrono::steady_clock::now() < fUntil) ReadUntil(std::string(1, '\0'));
        if (!fAtEnd) ::kill(fPid, SIGKILL);
        int status = 0;
        fWaited = ::waitpid(fPid, &status, 0) == fPid;
        return fWaited && WIFEXITED(status) && fAtEnd ? WEXITSTATUS(status) : -1;
    }
    const std::string& Err() const { return fText; }

private:
    pid_t fPid = -1;
    int fErr = -1;
    bool fWaited = false;
    bool fAtEnd = false;
    const std::chrono::steady_clock::time_point fUntil = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::string fText;
};

// Two publishes of two projects in one folder at once: each ends well and
// builds every document from its own project.
TEST_F(CutFiles, TwoPublishesOfTwoProjectsInOneFolderEachBuildTheirOwn) {
    const std::string a = WriteProject(Project("a", 12), "a.xml"), b = WriteProject(Project("b", 12), "b.xml");
    TempDir cacheA, cacheB;
    Publishing first(cacheA.Path(), a), second(cacheB.Path(), b);
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    EXPECT_EQ(second.Wait(), 0) << second.Err();
    ExpectBuiltFromTheirOwnXML("a", 12);
    ExpectBuiltFromTheirOwnXML("b", 12);
    ExpectNoneOfTheRunsFilesLeft();
}

// A publish into a folder another run holds says that it waits, and cuts
// nothing until that run ends; stopped while it waits, it ends as stopped
// before it made a file.
TEST_F(CutFiles, APublishWaitsForTheRunThatHoldsItsFolderAndSaysSo) {
    const std::string project = WriteProject(Project("a", 2));
    const std::string waiting =
        "layout-host publish: waiting for another run that publishes into " + Folder() + " to end\n";
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped while it waits" : "waiting to the end");
        FileUtils::FileLock other{IDFile(InFolder(TPublisher::kFolderLockName))};
        ASSERT_EQ(other.TryLock(), FileUtils::FileLock::State::kLocked);
        TempDir cache;
        Publishing run(cache.Path(), project);
        ASSERT_TRUE(run.ReadUntil(waiting)) << run.Err();
        EXPECT_FALSE(Exists(InFolder("tmpDocXml1.xml")));
        EXPECT_FALSE(Exists(InFolder("a1.indd")));
        if (stop) {
            run.Signal(SIGINT);
            EXPECT_EQ(run.Wait(), 130);
            EXPECT_EQ(run.Err(), waiting + "layout-host publish: stopped by SIGINT before it made a file\n");
            EXPECT_FALSE(Exists(InFolder("a1.indd")));
            EXPECT_TRUE(other.IsLocked());
            continue;
        }
        other.Release();
        EXPECT_EQ(run.Wait(), 0);
        EXPECT_EQ(run.Err(), waiting);
        ExpectBuiltFromTheirOwnXML("a", 2);
    }
    ExpectNoneOfTheRunsFilesLeft();
}

}  // namespace
