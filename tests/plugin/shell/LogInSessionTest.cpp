// Log-in and log-off through `layout-host session` scripts against the
// stand-in server: the dialog's servers from config.ini, the requests in
// order with the session cookie replayed, the session keys (never the
// password), the menu after each, the language flag and name, the log-off
// question answered both ways, a failed log-in, and the log-out at quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "CaseName.h"
#include "ShellServerSession.h"
#include "TestCertificate.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const char kLogInFailed[] = "The log-in failed. Check the server, the user name and the password.";

class LogInSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(run.Start()) << run.Error(); }

    // The actions of the step's menu dump: "action@position name" and
    // " disabled" for a disabled one.
    std::vector<std::string> Menu(int step) {
        std::vector<std::string> out;
        for (const json& e : run.Event(step, "menu").value("entries", json::array()))
            out.push_back(e.value("action", "") + "@" + std::to_string(e.value("position", 0.0)).substr(0, 3) + " " +
                          e.value("name", "") + (e.value("enabled", false) ? "" : " disabled"));
        return out;
    }

    static json DialogWidget(const json& opened, const std::string& id) {
        for (const json& w : opened.value("widgets", json::array()))
            if (w.value("id", "") == id) return w;
        return json();
    }

    ShellServerSession run;
};

TEST_F(LogInSession, LogsInAndOffThroughTheMenuAndLogsOutOnceAtQuit) {
    const std::string url = "http://" + run.Address() + "/";
    const std::string config = run.WriteConfig(run.Address() + "|" + url);
    const std::string configBytes = ReadFileText(config);
    ASSERT_EQ(0, run.Run("login.session")) << run.Error();

    // The dialog offers the prompt and both servers; the password is empty.
    const json opened = run.Events(2, "dialog-opened").at(0);
    EXPECT_EQ(json({"0x149700kMTSelectWebHostStringKey", run.Address(), url}),
              DialogWidget(opened, "0x149776")["entries"]);
    EXPECT_EQ(0, DialogWidget(opened, "0x149776").value("selected", -1));
    EXPECT_EQ("", DialogWidget(opened, "0x149711").value("text", ""));
    EXPECT_EQ("information", run.Event(2, "alert").value("kind", ""));

    // Both entries give the same URL and cache folder.
    for (int step : {3, 8}) {
        const json keys = run.Keys(step);
        EXPECT_EQ("editor", keys.value("Username", "")) << step;
        EXPECT_EQ("", keys.value("Password", "?")) << step;
        EXPECT_EQ(url, keys.value("URL", "")) << step;
        EXPECT_EQ(run.ServerHost(), keys.value("ServerHost", "")) << step;
        EXPECT_EQ("1", keys.value("LanguageIndex", "")) << step;  // the editor's language
    }
    EXPECT_EQ((std::vector<std::string>{"0x149712@1.0 " + run.ServerHost(), "0x149707@2.0 Log Off editor",
                                        "0x149705@3.0 Content Language...", "0x149710@4.0 Change Password...",
                                        "0x14970A@5.0 Use High-Resolution Images", "0x149708@6.0 Clear Cached Files...",
                                        "0x149711@7.0 Settings...", "0x149703@8.0 About Zantrix..."}),
              Menu(4));

    // The language widgets: the flag downloaded into the server's folder.
    const std::string deFlag = run.ProjectFolder() + "/" + run.ServerHost() + "/Flags/de.png";
    EXPECT_EQ(deFlag, run.PanelWidget(5, "0x149733").value("file-data", ""));
    EXPECT_TRUE(fs::is_regular_file(deFlag));
    EXPECT_EQ("Deutsch", run.PanelWidget(5, "0x149734").value("text", ""));
    EXPECT_FALSE(run.PanelWidget(5, "0x149734").value("translatable", true));

    // "No" changes nothing; "Yes" resets the session but keeps the server.
    const json question = run.Event(7, "alert");
    EXPECT_EQ("0x149700kLogOffStringKey", question.value("key", ""));
    EXPECT_EQ(json({"Yes", "No"}), question["buttons"]);
    EXPECT_EQ(2, question.value("default", 0));
    EXPECT_EQ(4, question.value("icon", 0));
    const json off = run.Keys(11);
    EXPECT_EQ("", off.value("Username", "?"));
    EXPECT_EQ("0", off.value("LanguageIndex", ""));
    EXPECT_EQ("", off.value("CookiesCollection", "?"));
    EXPECT_EQ(url, off.value("URL", ""));
    EXPECT_EQ(run.ServerHost(), off.value("ServerHost", ""));
    EXPECT_EQ("true", off.value("ClearMediaPanel", ""));
    int buttons = 0;
    for (const json& w : run.PanelWidget(12, "0x149700").value("children", json::array()))
        if (w.value("kind", "") == "button") {
            ++buttons;
            EXPECT_FALSE(w.value("enabled", true)) << w.dump();
        }
    EXPECT_EQ(16, buttons);

    // The demo user through the entry without a scheme: English.
    EXPECT_EQ(run.ProjectFolder() + "/" + run.ServerHost() + "/Flags/en.png",
              run.PanelWidget(15, "0x149733").value("file-data", ""));
    EXPECT_EQ("English", run.PanelWidget(15, "0x149734").value("text", ""));

    // Each log-in asks for the language, its flag and its name with the
    // session cookie; the declined log-off sends nothing, the quit one
    // log-out.
    std::vector<std::string> session = {"LogIn", "GetUserDefaultLanguage+", "DownloadCountryFlag+", "GET",
                                        "GetLanguageByIndex+"};
    // Then the content, library and extensions browsers each ask for the
    // root of their tree (the trees' records are left out below).
    session.insert(session.end(),
                   {"GetLibrariesSettingsItemId+", "GetLibrariesSettingsItemId+", "GetLibrariesSettingsItemId+"});
    std::vector<std::string> expected = session;
    expected.push_back("LogOut+");
    expected.insert(expected.end(), session.begin(), session.end());
    expected.push_back("LogOut+");
    // The records of the trees that log-in refreshes, and the media tree's
    // root, are left out: the panels' own tests check what they ask.
    std::vector<std::string> requests = run.Requests();
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [](const std::string& r) {
                                      return r == "GetImagesLibraryStartNodeId+" || r == "CollectDataStringCaller+";
                                  }),
                   requests.end());
    EXPECT_EQ(expected, requests);
    // On the wire: every request on a connection of its own, every call in
    // SOAP 1.2.
    const std::vector<std::string> log = run.server.Log();
    std::set<unsigned long long> connections;
    for (const std::string& text : log) {
        const json line = json::parse(text, nullptr, false);
        connections.insert(line.value("connection", 0ull));
        if (line.value("operation", "") != "GET") {
            EXPECT_EQ("1.2", line.value("soap", "")) << text;
        }
    }
    EXPECT_EQ(log.size(), connections.size());
    EXPECT_EQ(0u, connections.count(0));

    EXPECT_EQ(configBytes, ReadFileText(config));
    // The saved session store holds neither password, in any form.
    const std::string workspace = ReadFileText(run.cache.Path() + "/LayoutHost/SessionWorkspace.bin");
    ASSERT_FALSE(workspace.empty());
    for (const std::string password : {"zantrix-editor", "zantrix-demo"}) {
        std::string utf16;
        for (char c : password) utf16 += std::string(1, '\0') + c;
        EXPECT_EQ(std::string::npos, workspace.find(password));
        EXPECT_EQ(std::string::npos, workspace.find(utf16));
    }
}

TEST_F(LogInSession, AFailedLogInShowsTheErrorAndTheDialogAgain) {
    run.WriteConfig(run.Address());
    ASSERT_EQ(0, run.Run("login-failed.session")) << run.Error();
    std::vector<std::string> kinds;
    for (const json& l : run.Lines())
        if (l.value("step", -1) == 3 && l.contains("event"))
            kinds.push_back(l["event"].get<std::string>() + " " + l.value("how", l.value("kind", "")));
    EXPECT_EQ((std::vector<std::string>{"dialog-opened ", "dialog-closed ok", "alert error", "dialog-opened ",
                                        "dialog-closed cancel"}),
              kinds);
    // The general text first, then why.
    EXPECT_EQ(std::string(kLogInFailed) + "\nThe server does not know this user name with this password.",
              run.Event(3, "alert").value("text", ""));
    const json keys = run.Keys(4);
    EXPECT_EQ("", keys.value("Username", "?"));
    EXPECT_EQ("", keys.value("URL", "?"));
    // The server host is written before the attempt.
    EXPECT_EQ(run.ServerHost(), keys.value("ServerHost", ""));
    EXPECT_EQ("0x149706", run.Event(5, "menu")["entries"].at(0).value("action", ""));
    // One refused log-in, and no log-out at quit.
    EXPECT_EQ(std::vector<std::string>{"LogIn"}, run.Requests());
}

// A log-in that fails says why, as the client knows it: the server's
// address the dialog offered, how it is made unreachable, and the cause
// the alert gives after the general text ("{url}" for the normalised URL).
struct LogInFailureCase {
    const char* label;
    // Prepares the server and gives the address the dialog offers.
    std::string (*prepare)(ShellServerSession& run, const std::string& certs);
    const char* cause;
};

const LogInFailureCase kLogInFailures[] = {
    {"a server that is not there",
     [](ShellServerSession& run, const std::string&) {
         const std::string address = run.Address();
         run.server.Stop();
         return address;
     },
     "The connection to {url} was refused: is the server running?"},
    {"a name that does not resolve",
     [](ShellServerSession&, const std::string&) { return std::string("no-such-host.invalid"); },
     "The server's name in {url} is not known (it does not resolve)."},
    {"a certificate that is not trusted",
     [](ShellServerSession& run, const std::string& certs) {
         TestCertificate certificate;
         if (!MakeTestCertificate(certs, &certificate)) return std::string();
         run.server.Stop();
         ZantrixServerOptions options;
         options.fixture = ZX_SAMPLE_FIXTURE_DIR;
         options.certFile = certificate.certFile;
         options.keyFile = certificate.keyFile;
         std::string error;
         if (!run.server.Start(options, &error)) return std::string();
         return "https://localhost:" + std::to_string(run.server.Port());
     },
     "The secure connection to {url} failed: the server's certificate is not trusted."},
};

class LogInFailure : public LogInSession, public ::testing::WithParamInterface<LogInFailureCase> {};

TEST_P(LogInFailure, NamesItsCauseAfterTheGeneralText) {
    TempDir certs;
    const std::string address = GetParam().prepare(run, certs.Path());
    ASSERT_FALSE(address.empty());
    run.WriteConfig(address);
    ASSERT_EQ(0, run.Run("login-failed.session")) << run.Error();
    const std::string url = (address.rfind("https://", 0) == 0 ? "" : "http://") + address + "/";
    std::string cause = GetParam().cause;
    cause.replace(cause.find("{url}"), 5, url);
    // (A server elsewhere than this machine over http is warned of first.)
    const std::vector<json> alerts = run.Events(3, "alert");
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ("error", alerts.back().value("kind", ""));
    EXPECT_EQ("0x149700kLoginFailedStringKey", alerts.back().value("key", ""));
    EXPECT_EQ(std::string(kLogInFailed) + "\n" + cause, alerts.back().value("text", ""));
    // The dialog comes again, and nobody is logged on.
    EXPECT_EQ(2u, run.Events(3, "dialog-opened").size());
    EXPECT_EQ("", run.Keys(4).value("Username", "?"));
}

INSTANTIATE_TEST_SUITE_P(Causes, LogInFailure, ::testing::ValuesIn(kLogInFailures),
                         CaseNameOf<&LogInFailureCase::label>());

TEST_F(LogInSession, TheContentLanguageIsChosenFromTheServersLanguages) {
    run.WriteConfig(run.Address());
    ASSERT_EQ(0, run.Run("language.session")) << run.Error();
    const json opened = run.Events(4, "dialog-opened").at(0);
    EXPECT_EQ(251, opened.value("view", 0));
    EXPECT_EQ(json({"English", "Deutsch"}), DialogWidget(opened, "0x149715")["entries"]);
    EXPECT_EQ(1, DialogWidget(opened, "0x149715").value("selected", -1));
    EXPECT_EQ("0", run.Keys(5).value("LanguageIndex", ""));
    EXPECT_EQ("English", run.PanelWidget(6, "0x149734").value("text", ""));
    EXPECT_EQ(run.ProjectFolder() + "/" + run.ServerHost() + "/Flags/en.png",
              run.PanelWidget(6, "0x149733").value("file-data", ""));
    // A cancel changes nothing.
    EXPECT_EQ("0", run.Keys(9).value("LanguageIndex", ""));
    EXPECT_EQ("English", run.PanelWidget(10, "0x149734").value("text", ""));
    // The languages are asked for each time; a cancel asks nothing more.
    const std::vector<std::string> requests = run.Requests();
    EXPECT_EQ(2, std::count(requests.begin(), requests.end(), "GetLanguageAsString+"));
    EXPECT_EQ("GetLanguageAsString+", requests.at(requests.size() - 2));
}

}  // namespace
