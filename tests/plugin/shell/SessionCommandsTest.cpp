// The session commands of the plug-in menu: wiping the server's cached
// files (refused for a server host that would leave the project folder, or
// while a document is open; a link is removed, never followed) and the
// change-password page (opened through the host's argument vector, only
// for an http or https server address that passes the address check);
// then both through the menu of a logged-on session.
#include <gtest/gtest.h>

#include <filesystem>

#include "CaseName.h"
#include "Documents.h"
#include "MTMenuEvents.h"
#include "OpenURL.h"
#include "RecordedAlerts.h"
#include "ShellServerSession.h"
#include "ShellTestSupport.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The keys of the alerts since the last clear, each followed by ";".
std::string AlertKeys() {
    std::string out;
    for (const AlertRecord& r : HostAlerts::GetRecords()) out += r.message.GetUTF8String() + ";";
    return out;
}

struct WipeCase {
    const char* name;
    const char* serverHost;
    bool emptyProjectFolder;
    bool openDocument;
    const char* alerts;  // the keys, in order
    bool deleted;        // the server's folder is gone
};

const char* const kRefused = "0x149700kMTClearCacheUnSuccessfullLabelKey;";

const WipeCase kWipeCases[] = {
    {"DeletesTheServersFolder", "cms8080", false, false,
     "0x149700kClearCacheWarningStringKey;0x149700kMTClearCacheSuccessfullLabelKey;", true},
    {"EmptyServerHost", "", false, false, kRefused, false},
    {"Dot", ".", false, false, kRefused, false},
    {"DotDot", "..", false, false, kRefused, false},
    {"Slash", "cms8080/../..", false, false, kRefused, false},
    {"Backslash", "cms\\8080", false, false, kRefused, false},
    {"EmptyProjectFolder", "cms8080", true, false, kRefused, false},
    {"DocumentOpen", "cms8080", false, true, "0x149700kMTMenuEvents5StringKey;", false},
};

class WipeCachedFiles : public ::testing::TestWithParam<WipeCase> {
protected:
    void SetUp() override { ASSERT_TRUE(host.Started()) << host.Error(); }
    ShellHost host;
    TempDir work;
};

TEST_P(WipeCachedFiles, DeletesOnlyTheServersFolderInsideTheProjectFolder) {
    const WipeCase& c = GetParam();
    const std::string projects = work.Path() + "/projects";
    const std::string server = projects + "/cms8080";
    fs::create_directories(server + "/demo/0");
    WriteFileText(server + "/demo/0/item.xml", "<x/>");
    WriteFileText(projects + "/keep.txt", "kept");
    SetSessionValue("ProjectFolder", c.emptyProjectFolder ? "" : projects);
    SetSessionValue("ServerHost", c.serverHost);
    if (c.openDocument) HostDocuments::NewDocument();
    HostAlerts::ClearRecords();
    HostAlerts::PushScriptedAnswer(1);
    MTMenuEvents().WipeCachedFiles();
    HostAlerts::ClearScriptedAnswers();
    EXPECT_EQ(c.alerts, AlertKeys());
    EXPECT_EQ(!c.deleted, fs::exists(server + "/demo/0/item.xml"));
    EXPECT_EQ("kept", ReadFileText(projects + "/keep.txt"));
    if (c.openDocument) HostDocuments::CloseAll();
}

INSTANTIATE_TEST_SUITE_P(ServerHosts, WipeCachedFiles, ::testing::ValuesIn(kWipeCases), CaseNameOf<&WipeCase::name>());

TEST(WipeCachedFilesLink, RemovesALinkInPlaceOfTheServersFolderAndNotWhatItPointsTo) {
    ShellHost host;
    ASSERT_TRUE(host.Started()) << host.Error();
    TempDir work;
    const std::string projects = work.Path() + "/projects", elsewhere = work.Path() + "/elsewhere";
    fs::create_directories(projects);
    fs::create_directories(elsewhere);
    WriteFileText(elsewhere + "/precious.txt", "precious");
    fs::create_directory_symlink(elsewhere, projects + "/cms8080");
    SetSessionValue("ProjectFolder", projects);
    SetSessionValue("ServerHost", "cms8080");
    HostAlerts::PushScriptedAnswer(1);
    MTMenuEvents().WipeCachedFiles();
    EXPECT_FALSE(fs::exists(fs::symlink_status(projects + "/cms8080")));
    EXPECT_EQ("precious", ReadFileText(elsewhere + "/precious.txt"));
}

struct PasswordPageCase {
    const char* name;
    const char* url;
    const char* opened;  // "" when refused
};

const PasswordPageCase kPasswordPageCases[] = {
    {"LoopbackServer", "http://127.0.0.1:8080/", "http://127.0.0.1:8080/quorvane/login/changepassword.aspx"},
    {"HttpsWithPath", "https://cms.example.com/base/",
     "https://cms.example.com/base/quorvane/login/changepassword.aspx"},
    // Whatever the path holds stays one argument of the opener.
    {"ShellCharactersStayInTheOneArgument", "http://cms.example.com/a;b$(c)/",
     "http://cms.example.com/a;b$(c)/quorvane/login/changepassword.aspx"},
    {"NoURL", "", ""},
    {"OtherScheme", "ftp://cms.example.com/", ""},
    {"FileURL", "file:///etc/", ""},
    {"BlankInHost", "http://cms example.com/", ""},
};

class ChangePasswordPage : public ::testing::TestWithParam<PasswordPageCase> {
protected:
    void SetUp() override { ASSERT_TRUE(host.Started()) << host.Error(); }
    ShellHost host;
};

TEST_P(ChangePasswordPage, OpensOnlyTheServersHttpOrHttpsPage) {
    const PasswordPageCase& c = GetParam();
    SetSessionValue("URL", c.url);
    HostOpenURL::Reset();
    HostAlerts::ClearRecords();
    MTMenuEvents().ChangePassword();
    if (*c.opened) {
        EXPECT_EQ(std::vector<std::string>{c.opened}, HostOpenURL::GetOpenedURLs());
        EXPECT_EQ("", AlertKeys());
    } else {
        EXPECT_TRUE(HostOpenURL::GetOpenedURLs().empty());
        EXPECT_EQ("0x149700kMTChangePasswordRefusedStringKey;", AlertKeys());
    }
}

INSTANTIATE_TEST_SUITE_P(URLs, ChangePasswordPage, ::testing::ValuesIn(kPasswordPageCases),
                         CaseNameOf<&PasswordPageCase::name>());

TEST(SessionCommandsSession, WipesTheCacheAndOpensTheChangePasswordPageWhileLoggedOn) {
    ShellServerSession run;
    ASSERT_TRUE(run.Start()) << run.Error();
    run.WriteConfig(run.Address());
    ASSERT_EQ(0, run.Run("session-commands.session")) << run.Error();
    const std::string folder = run.ProjectFolder() + "/" + run.ServerHost();

    // Before log-in the commands are disabled.
    EXPECT_EQ("refused: menu entry 0x149708 is disabled", run.Result(1));
    EXPECT_EQ("refused: menu entry 0x149710 is disabled", run.Result(2));
    // Cancel keeps the flag the log-in downloaded; OK deletes the folder.
    EXPECT_EQ(2, run.Event(6, "alert").value("answer", 0));
    EXPECT_EQ("information", run.Events(8, "alert").at(1).value("kind", ""));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(run.ProjectFolder()));

    const json opened = run.Event(9, "open-url");
    const std::string page = "http://" + run.Address() + "/quorvane/login/changepassword.aspx";
    EXPECT_EQ(page, opened.value("url", ""));
    EXPECT_EQ(page, opened["arguments"].back());
}

}  // namespace
