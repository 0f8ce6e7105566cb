// Start-up and shut-down through the host: the first start makes the
// product folder, the projects folder and config.ini; later starts leave
// the file alone; every start resets the session to logged off; the server
// is called only at a shut-down with a user logged on.
#include <gtest/gtest.h>

#include <filesystem>

#include "CAlert.h"
#include "CaseName.h"
#include "HttpRecorder.h"
#include "ICommand.h"
#include "IMTOptions.h"
#include "ISession.h"
#include "ISubject.h"
#include "RecordedAlerts.h"
#include "ShellTestSupport.h"
#include "ZantrixID.h"

namespace fs = std::filesystem;

namespace {

// These copies are made from constants of another source file. That works in any link order
// because ProductCase holds only literals and numbers, which are set before any run-time
// initialisation; a std::string member would end that guarantee.
const ProductCase kProducts[] = {kInDesign, kInCopy, kServer};

class FirstStart : public ::testing::TestWithParam<ProductCase> {};

TEST_P(FirstStart, MakesTheFoldersAndAConfigFileWithoutAFinalLineFeed) {
    const ProductCase& c = GetParam();
    ShellHost host(c.productFS);
    ASSERT_TRUE(host.Started()) << host.Error();
    // The projects folder lies beside the product folder, not in it. For InDesign the root gets
    // InDesignProjects and Zantrix/config.ini.
    const std::string projects = host.CacheRoot() + "/" + c.projectsFolder;
    const std::string config = host.CacheRoot() + "/" + c.productFolder + "/config.ini";
    EXPECT_TRUE(fs::is_directory(projects));
    // The whole file is compared, so it must be two lines with one line feed between them and
    // nothing after localhost.
    EXPECT_EQ("ProjectFolder=" + projects + "\nWebHosts=localhost", ReadFileText(config));
    EXPECT_EQ(projects, GetSessionValue("ProjectFolder"));
    EXPECT_TRUE(HostAlerts::GetRecords().empty());
    // The other product's folders are not made.
    for (const ProductCase& other : kProducts) {
        // Folders are compared, not cases, because InCopy and Server share Murvelo: for either of
        // them only Zantrix must be absent. The std::string makes this a comparison of text and
        // not of pointers.
        if (std::string(other.productFolder) != c.productFolder) {
            EXPECT_FALSE(fs::exists(host.CacheRoot() + "/" + other.productFolder));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Products, FirstStart, ::testing::ValuesIn(kProducts), CaseNameOf<&ProductCase::name>());

TEST(Startup, AnExistingConfigFileIsKeptByteForByteAndItsProjectFolderTrimmed) {
    ShellHost host;
    ASSERT_TRUE(host.Started()) << host.Error();
    const std::string config = host.CacheRoot() + "/Zantrix/config.ini";
    // The value has a space and a tab before it and two spaces and a carriage return after it, all
    // of which must go from the session value. The two different line ends would show a start that
    // rewrites the file.
    const std::string text = "ProjectFolder= \t/data/projects  \r\nWebHosts=a.example|b.example\n";
    ASSERT_TRUE(WriteFileText(config, text));
    host.Restart();
    ASSERT_TRUE(host.Started()) << host.Error();
    EXPECT_EQ(text, ReadFileText(config));
    EXPECT_EQ("/data/projects", GetSessionValue("ProjectFolder"));
    // This start finds a file that an earlier start has already read, and must leave it alone too.
    host.Restart();
    EXPECT_EQ(text, ReadFileText(config));
}

TEST(Startup, AConfigFileWithoutAProjectFolderLineGivesAnEmptyProjectFolder) {
    ShellHost host;
    // The first start wrote a file that names a project folder; this replaces it, so the empty
    // value below comes from the missing line and not from a missing file.
    ASSERT_TRUE(WriteFileText(host.CacheRoot() + "/Zantrix/config.ini", "WebHosts=localhost"));
    host.Restart();
    EXPECT_EQ("", GetSessionValue("ProjectFolder"));
    EXPECT_TRUE(HostAlerts::GetRecords().empty());
}

// Whatever stands at the file's path that is not a regular file (a folder,
// a link to nowhere) is neither written through nor replaced: the start
// warns and leaves the project folder empty.
TEST(Startup, AConfigPathThatIsNoFileWarnsAndWritesNothing) {
    // Made outside the loop and the cache root, so the link's target can be checked apart from
    // anything the host makes in its own folders.
    TempDir elsewhere;
    for (int kind = 0; kind < 2; ++kind) {
        ShellHost host;
        const std::string config = host.CacheRoot() + "/Zantrix/config.ini";
        // The first start left a regular file here, and neither the folder nor the link can be
        // made while the name is taken.
        fs::remove(config);
        const std::string target = elsewhere.File("target" + std::to_string(kind));
        if (kind == 0)
            fs::create_directory(config);
        else
            fs::create_symlink(target, config);
        host.Restart();
        ASSERT_TRUE(host.Started()) << host.Error();
        EXPECT_EQ("", GetSessionValue("ProjectFolder")) << kind;
        // This matters for the link, kind 1, where writing through it would create the target. For
        // the folder, kind 0, nothing refers to the target.
        EXPECT_FALSE(fs::exists(target)) << kind;
        // Stops the test before back() is called on an empty list. Restart cleared the records, so
        // an alert found here belongs to the second start.
        ASSERT_FALSE(HostAlerts::GetRecords().empty()) << kind;
        const AlertRecord& alert = HostAlerts::GetRecords().back();
        EXPECT_EQ(AlertKind::kWarning, alert.kind);
        EXPECT_EQ(PMString("0x149700kMTStartUpShutDown1StringKey"), alert.message);
    }
}

// Records each write of the store, key and value, in order.
class StoreWrites : public IObserver {
public:
    // The observer lives on the test's stack, so it answers no queries and ignores reference
    // counts; a Release that deleted it would free memory it does not own.
    IPMUnknown* QueryInterface(PMIID) const override { return nullptr; }
    void AddRef() const override {}
    void Release() const override {}
    void Update(const ClassID&, ISubject*, const PMIID&, void* by) override {
        // The untyped pointer is cast to ICommand before its base, since a void pointer has to go
        // back to its own type first. The pairs are read from the command and not from the store;
        // a command without them leaves the pointer null and the loop adds nothing.
        InterfacePtr<IMTOptions> pairs(static_cast<IPMUnknown*>(static_cast<ICommand*>(by)), IID_IMTOPTIONS);
        for (int32 i = 0; pairs && i < pairs->GetKeyValuePairCount(); ++i) {
            const PMString key = pairs->GetNthKey(i);
            writes.push_back(key.GetUTF8String() + "=" + pairs->GetValueFromKey(key).GetUTF8String());
        }
    }
    std::vector<std::string> writes;
};

TEST(Startup, ResetsTheEighteenKeysInOrderThenTheResolutionAndTheProjectFolder) {
    ShellHost host;
    ASSERT_TRUE(host.Started()) << host.Error();
    // Read before the run, because the reset empties this key and the last expected write has to
    // bring the same folder back.
    const std::string projects = GetSessionValue("ProjectFolder");
    // None of these is a value the reset writes: LanguageIndex, for one, must go from this text to
    // 0.
    for (const char* key : {"Username", "URL", "Password", "ServerHost", "LanguageIndex", "ClearMediaPanel"})
        SetSessionValue(key, "left over");
    SetSessionValue("UseHighRes", "true");
    // The one seeded key that the reset must not touch, although its neighbours cpCommand and cpID
    // are emptied.
    SetSessionValue("cpItemID", "kept");

    StoreWrites observer;
    InterfacePtr<ISubject> subject(GetExecutionContextSession()->GetWorkspaceRef(), IID_ISUBJECT);
    ASSERT_TRUE(subject);
    // Attached after the seeding, so the test's own writes are not recorded, and detached before
    // the observer goes out of scope, so the subject is not left with a dead pointer.
    subject->AttachObserver(&observer, kMTOptionsProtocol);
    RunStartup();
    subject->DetachObserver(&observer, kMTOptionsProtocol);

    // Twenty writes: the eighteen keys, then UseHighRes and ProjectFolder. ProjectFolder comes
    // twice, emptied as the fifth and set again as the last. Comparing whole vectors fails on a
    // missing, extra or reordered write.
    const std::vector<std::string> expected = {"Username=",
                                               "URL=",
                                               "Password=",
                                               "ServerHost=",
                                               "ProjectFolder=",
                                               "SelectedItemID=",
                                               "SelectedMaster=",
                                               "ProjectItemID=",
                                               "LanguageIndex=0",
                                               "fromLibraryBrowser=false",
                                               "fromWorkBox=false",
                                               "dragItemId=",
                                               "cpCommand=",
                                               "cpID=",
                                               "PrevIVPanel=0",
                                               "PrevIVItemId=",
                                               "ClearMediaPanel=true",
                                               "CookiesCollection=",
                                               "UseHighRes=false",
                                               "ProjectFolder=" + projects};
    EXPECT_EQ(expected, observer.writes);
    EXPECT_EQ("kept", GetSessionValue("cpItemID"));
}

TEST(Startup, AUserLoggedOnAtQuitIsLoggedOffAtTheNextStart) {
    ShellHost host;
    SetSessionValue("Username", "anna");
    // The quit inside Restart logs the user off at this URL, so a loopback address keeps that call
    // on this machine.
    SetSessionValue("URL", "http://127.0.0.1:9/");
    host.Restart();
    ASSERT_TRUE(host.Started()) << host.Error();
    EXPECT_EQ("", GetSessionValue("Username"));
    EXPECT_EQ("", GetSessionValue("URL"));
}

// The server stand-in counts every request: none at a start, one log-off
// at a shut-down with a user, none without one.
TEST(StartupShutdown, CallTheServerOnlyToLogOffALoggedOnUser) {
    // Declared before the host and so destroyed after it, which keeps the server up while the host
    // quits.
    HttpRecorder server;
    ASSERT_TRUE(server.Running());
    ShellHost host;
    ASSERT_TRUE(host.Started()) << host.Error();
    SetSessionValue("URL", server.BaseURL());
    // The URL is set while the user is empty, so a count of 0 shows that the missing user, not a
    // missing address, holds the call back.
    SetSessionValue("Username", "");
    RunShutdown();
    EXPECT_EQ(0u, server.RequestCount());

    SetSessionValue("Username", "anna");
    RunShutdown();
    ASSERT_EQ(1u, server.RequestCount());
    EXPECT_NE(std::string::npos, server.Requests()[0].body.find("LogOut")) << server.Requests()[0].body;
    // Shut-down changes no key.
    EXPECT_EQ("anna", GetSessionValue("Username"));

    // The quit logs anna off; the next start calls nobody.
    host.Restart();
    ASSERT_TRUE(host.Started()) << host.Error();
    // One request from the second RunShutdown and one from the quit inside Restart; the new start
    // adds none.
    EXPECT_EQ(2u, server.RequestCount());
    RunStartup();
    EXPECT_EQ(2u, server.RequestCount());
}

}  // namespace
