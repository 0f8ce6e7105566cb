// The settings dialog through `layout-host session` with the plug-in: the
// server addresses the add dialog accepts and refuses, the join limit of
// the list, add, edit and remove, the folder button, and what OK and
// Cancel leave in config.ini and the session store. The stand-in server
// named in the list is never called.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CaseName.h"
#include "HttpRecorder.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class SettingsSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Running()); }

    std::string ConfigPath() const { return cache.Path() + "/Zantrix/config.ini"; }
    std::string Projects() const { return cache.Path() + "/InDesignProjects"; }

    // config.ini as the user left it: the project folder and the list.
    void WriteConfig(const std::string& webHosts) {
        fs::create_directories(cache.Path() + "/Zantrix");
        fs::create_directories(Projects());
        ASSERT_TRUE(WriteFileText(ConfigPath(), "ProjectFolder=" + Projects() + "\nWebHosts=" + webHosts));
    }
    // config.ini as the settings dialog writes it after OK.
    std::string Stored(const std::string& folder, const std::string& webHosts) const {
        return "ProjectFolder=" + folder + "\nWebHosts=" + webHosts + "\n";
    }

    void Run(const std::string& script) {
        const std::string path = work.File("settings.session");
        ASSERT_TRUE(WriteFileText(path, script));
        const std::string transcript = work.File("transcript.jsonl");
        const Outcome o = RunLayoutHost(cache.Path(), "session --transcript " + Quote(transcript) + " " + Quote(path));
        EXPECT_EQ(0, o.exitCode) << o.err;
        err = o.err;
        lines.clear();
        std::istringstream in(ReadFileText(transcript));
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line, nullptr, false));
        EXPECT_EQ(0u, server.RequestCount());
    }

    std::vector<json> Events(const std::string& kind) const {
        std::vector<json> out;
        for (const json& l : lines)
            if (l.value("event", "") == kind) out.push_back(l);
        return out;
    }
    std::vector<std::string> AlertKeys() const {
        std::vector<std::string> keys;
        for (const json& a : Events("alert")) keys.push_back(a.value("key", ""));
        return keys;
    }
    std::string SessionValue(const char* key) const {
        const std::vector<json> dumps = Events("session");
        return dumps.empty() ? "(no dump)" : dumps.back()["keys"].value(key, "(absent)");
    }
    // The entries of the server list as the settings dialog opened, each
    // time it opened.
    std::vector<json> OpenedLists() const {
        std::vector<json> out;
        for (const json& d : Events("dialog-opened"))
            if (d.value("view", 0) == 276)
                for (const json& w : d["widgets"])
                    if (w.value("id", "") == "0x14991B") out.push_back(w.value("entries", json::array()));
        return out;
    }

    // The texts of the server list's rows as the settings dialog opened,
    // each time it opened; "(no tree)" when the list is no tree.
    std::vector<json> OpenedRows() const {
        std::vector<json> out;
        for (const json& d : Events("dialog-opened"))
            if (d.value("view", 0) == 276)
                for (const json& w : d["widgets"]) {
                    if (w.value("id", "") != "0x14991B") continue;
                    if (w.value("kind", "") != "tree") {
                        out.push_back("(no tree)");
                        continue;
                    }
                    json rows = json::array();
                    for (const json& row : w.value("children", json::array()))
                        for (const json& part : row.value("children", json::array()))
                            if (part.value("id", "") == "0x149919") rows.push_back(part.value("text", ""));
                    out.push_back(rows);
                }
        return out;
    }
    // The URL the add/edit dialog showed, each time it opened.
    std::vector<std::string> ShownURLs() const {
        std::vector<std::string> out;
        for (const json& d : Events("dialog-opened"))
            if (d.value("view", 0) == 278)
                for (const json& w : d["widgets"])
                    if (w.value("id", "") == "0x149718") out.push_back(w.value("text", ""));
        return out;
    }

    static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

    HttpRecorder server;
    TempDir cache, work;
    std::vector<json> lines;
    std::string err;  // the last run's standard error
};

// A setting that cannot be saved (config.ini is another user's link) is said
// on standard error and as an event of the transcript, with the file and
// why; the dialog closes as ever and the file the link leads to stays.
TEST_F(SettingsSession, ASettingThatCannotBeSavedIsSaidWithTheFileAndWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a link of another user";
    WriteConfig("localhost");
    const std::string real = cache.Path() + "/real.ini";
    fs::rename(ConfigPath(), real);
    const std::string before = ReadFileText(real);
    ASSERT_EQ(::symlink(real.c_str(), ConfigPath().c_str()), 0);
    ASSERT_EQ(::lchown(ConfigPath().c_str(), 65534, 65534), 0);
    Run("dialog 0x114 ok\nmenu kMTSettingsActionID\n");
    const std::vector<json> unsaved = Events("setting-not-saved");
    ASSERT_EQ(2u, unsaved.size()) << err;
    std::vector<std::string> keys;
    for (const json& e : unsaved) {
        keys.push_back(e.value("key", ""));
        EXPECT_EQ(ConfigPath(), e.value("file", ""));
        EXPECT_EQ("a symbolic link of another user", e.value("reason", ""));
    }
    EXPECT_EQ((std::vector<std::string>{"ProjectFolder", "WebHosts"}), keys);
    for (const std::string& key : keys)
        EXPECT_NE(std::string::npos, err.find("layout-host: warning: the setting " + key + " was not saved in " +
                                              ConfigPath() + ": a symbolic link of another user\n"))
            << err;
    EXPECT_EQ(before, ReadFileText(real));
    EXPECT_TRUE(fs::is_symlink(ConfigPath()));
}

// ---- the addresses the add dialog takes

struct AddressCase {
    const char* name;
    const char* address;
    const char* alert;  // the warning, or "" when the address joins the list
};

const AddressCase kAddressCases[] = {
    {"AddressWithPortAndSlash", "192.168.1.10:8080/", ""},
    {"PlainHostName", "server", ""},
    {"HostNameWithTwoDigitPort", "server:80", ""},
    {"IPv4WithSlash", "10.0.0.1/", ""},
    {"HttpsHostName", "https://server", ""},
    {"HttpDottedNameWithPort", "http://print.example.com:8443/", ""},
    {"NumberAbove255AsHostName", "256.1.1.10", ""},
    {"AddressWithAPath", "server/tessavo", "0x149700kMTDomainNotValidLabelKey"},
    {"OneDigitPort", "server:8", "0x149700kMTDomainNotValidLabelKey"},
    {"Blank", "ser ver", "0x149700kMTDomainNotValidLabelKey"},
    {"OneLetterLastLabel", "server.a", "0x149700kMTDomainNotValidLabelKey"},
    {"NumberAbove255WithOneDigitLastLabel", "256.1.1.1", "0x149700kMTDomainNotValidLabelKey"},
    {"OtherScheme", "ftp://server", "0x149700kMTDomainNotValidLabelKey"},
    {"Empty", "", "0x149700kMTDomainNotValidLabelKey"},
    {"AlreadyInTheList", "localhost", "0x149700kMTDomainAlreadyExistsStringKey"},
};

class SettingsAddress : public SettingsSession, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(SettingsAddress, JoinsTheListOnlyWhenTheAddressIsValidAndNew) {
    const AddressCase& c = GetParam();
    WriteConfig("localhost");
    Run("dialog 0x114 press kMTAddConnectionButtonWidgetID; ok\n"
        "dialog 0x116 type kMTEditBoxWidgetID " +
        Quoted(c.address) +
        "; ok; cancel\n"
        "menu kMTSettingsActionID\n"
        "dump session\n");
    const bool joins = std::string(c.alert).empty();
    EXPECT_EQ(Stored(Projects(), joins ? "localhost|" + std::string(c.address) : "localhost"),
              ReadFileText(ConfigPath()));
    EXPECT_EQ(joins ? std::vector<std::string>{} : std::vector<std::string>{c.alert}, AlertKeys());
    const std::vector<json> refused = Events("dialog-refused");
    if (std::string(c.alert) == "0x149700kMTDomainNotValidLabelKey") {
        // OK keeps the add dialog open with the address field selected.
        ASSERT_EQ(1u, refused.size());
        EXPECT_EQ("0x149718", refused[0].value("selected", ""));
    } else {
        EXPECT_TRUE(refused.empty());
    }
    EXPECT_EQ(Projects(), SessionValue("ProjectFolder"));
}

INSTANTIATE_TEST_SUITE_P(Addresses, SettingsAddress, ::testing::ValuesIn(kAddressCases),
                         CaseNameOf<&AddressCase::name>());

// ---- the join limit

struct LimitCase {
    const char* name;
    size_t length;  // of the joined list
};

const LimitCase kLimitCases[] = {{"LongestKept", 2620}, {"OneCharacterTooLong", 2621}};

class SettingsJoinLimit : public SettingsSession, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SettingsJoinLimit, RefusesAJoinedListOf2621CharactersAndShowsTheDialogAgain) {
    const LimitCase& c = GetParam();
    std::vector<std::string> entries;
    std::string joined;
    for (int i = 0; joined.size() + 10 <= c.length; ++i) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "host-%04d", i);
        entries.push_back(entry);
        joined += (joined.empty() ? "" : "|") + entries.back();
    }
    entries.back() += std::string(c.length - joined.size(), 'x');
    joined += std::string(c.length - joined.size(), 'x');
    ASSERT_EQ(c.length, joined.size());
    WriteConfig(joined);
    // OK; if the dialog comes again, the first entry goes and OK again.
    Run("answer 1\n"
        "dialog 0x114 ok\n"
        "dialog 0x114 row kMTConnectionsListWidgetID 0; press kMTRemoveConnectionButtonWidgetID; ok\n"
        "menu kMTSettingsActionID\n");
    const std::vector<json> lists = OpenedLists();
    if (c.length <= 2620) {
        EXPECT_EQ(Stored(Projects(), joined), ReadFileText(ConfigPath()));
        EXPECT_EQ(1u, lists.size());
        EXPECT_EQ(std::vector<std::string>{}, AlertKeys());
    } else {
        EXPECT_EQ(Stored(Projects(), joined.substr(entries.front().size() + 1)), ReadFileText(ConfigPath()));
        ASSERT_EQ(2u, lists.size());
        EXPECT_EQ(json(entries), lists[1]);
        EXPECT_EQ(
            (std::vector<std::string>{"0x149700kMTDomainCountExeededStringKey", "0x149700kDeleteMessageStringKey"}),
            AlertKeys());
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SettingsJoinLimit, ::testing::ValuesIn(kLimitCases), CaseNameOf<&LimitCase::name>());

// ---- edit and remove, then OK or Cancel

struct CloseCase {
    const char* name;
    const char* close;  // the last step of the settings dialog
};

const CloseCase kCloseCases[] = {{"OK", "ok"}, {"Cancel", "cancel"}};

class SettingsListEdits : public SettingsSession, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SettingsListEdits, RemoveAsksEditMayCopyAndOnlyOKStoresWithoutEmptyEntries) {
    const CloseCase& c = GetParam();
    const std::string hosts = "localhost||server:80|10.0.0.1/";
    WriteConfig(hosts);
    const std::string before = ReadFileText(ConfigPath());
    // Remove answered Cancel, then OK; the edit button is disabled after the
    // removal until a row is chosen; the last entry is edited into a copy of
    // another.
    Run(std::string("answer 2\n"
                    "answer 1\n"
                    "dialog 0x114 row kMTConnectionsListWidgetID 0; press kMTRemoveConnectionButtonWidgetID; "
                    "press kMTRemoveConnectionButtonWidgetID; press kMTEditConnectionButtonWidgetID; "
                    "row kMTConnectionsListWidgetID 2; press kMTEditConnectionButtonWidgetID; ") +
        c.close +
        "\n"
        "dialog 0x116 type kMTEditBoxWidgetID server:80; ok\n"
        "menu kMTSettingsActionID\n"
        "dump session\n");

    EXPECT_EQ((std::vector<json>{json::array({"localhost", "", "server:80", "10.0.0.1/"})}), OpenedLists());
    const std::vector<json> alerts = Events("alert");
    ASSERT_EQ(2u, alerts.size());
    for (const json& a : alerts) {
        EXPECT_EQ("modal", a.value("kind", ""));
        EXPECT_EQ("0x149700kDeleteMessageStringKey", a.value("key", ""));
        EXPECT_EQ(json::array({"OK", "Cancel"}), a["buttons"]);
        EXPECT_EQ(2, a.value("default", 0));
        EXPECT_EQ(4, a.value("icon", 0));
    }
    const std::vector<json> refused = Events("refused");
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ("0x14991E", refused[0].value("widget", ""));
    // The edit dialog shows the chosen entry.
    bool editShown = false;
    for (const json& d : Events("dialog-opened"))
        if (d.value("view", 0) == 278)
            for (const json& w : d["widgets"])
                if (w.value("id", "") == "0x149718") editShown = w.value("text", "") == "10.0.0.1/";
    EXPECT_TRUE(editShown);

    if (std::string(c.close) == "ok")
        EXPECT_EQ(Stored(Projects(), "server:80|server:80"), ReadFileText(ConfigPath()));
    else
        EXPECT_EQ(before, ReadFileText(ConfigPath()));
    EXPECT_EQ(Projects(), SessionValue("ProjectFolder"));
}

INSTANTIATE_TEST_SUITE_P(Closes, SettingsListEdits, ::testing::ValuesIn(kCloseCases), CaseNameOf<&CloseCase::name>());

// ---- the rows of the list and its selection

struct RowCase {
    const char* name;
    const char* webHosts;            // in config.ini
    const char* settings;            // the settings dialog's steps
    const char* addOrEdit;           // the add/edit dialogs' lines
    const char* stored;              // WebHosts after OK
    std::vector<std::string> shown;  // the URL each add/edit dialog showed
};

const RowCase kRowCases[] = {
    // The added entry is selected: edit offers it at once.
    {"AddedEntryIsSelected",
     "localhost",
     "press kMTAddConnectionButtonWidgetID; press kMTEditConnectionButtonWidgetID; ok",
     "dialog 0x116 type kMTEditBoxWidgetID server:80; ok\ndialog 0x116 cancel\n",
     "localhost|server:80",
     {"", "server:80"}},
    // The edited entry stays selected, in its place.
    {"EditedEntryStaysSelected",
     "alpha|beta",
     "row kMTConnectionsListWidgetID 0; press kMTEditConnectionButtonWidgetID; "
     "press kMTEditConnectionButtonWidgetID; ok",
     "dialog 0x116 type kMTEditBoxWidgetID gamma; ok\ndialog 0x116 cancel\n",
     "gamma|beta",
     {"alpha", "gamma"}},
    // Removing the second of two equal entries keeps the order of the rest.
    {"RemoveTakesTheChosenCopy",
     "alpha|beta|alpha",
     "row kMTConnectionsListWidgetID 2; press kMTRemoveConnectionButtonWidgetID; ok",
     "",
     "alpha|beta",
     {}},
    {"RemoveTakesTheChosenRow",
     "alpha|beta|gamma",
     "row kMTConnectionsListWidgetID 1; press kMTRemoveConnectionButtonWidgetID; ok",
     "",
     "alpha|gamma",
     {}},
};

class SettingsRows : public SettingsSession, public ::testing::WithParamInterface<RowCase> {};

TEST_P(SettingsRows, ShowsTheEntriesAsRowsAndActsOnTheChosenRow) {
    const RowCase& c = GetParam();
    WriteConfig(c.webHosts);
    Run(std::string("answer 1\n"
                    "dialog 0x114 ") +
        c.settings + "\n" + c.addOrEdit +
        "menu kMTSettingsActionID\n"
        "dump session\n");
    json rows = json::array();
    std::istringstream hosts(c.webHosts);
    for (std::string entry; std::getline(hosts, entry, '|');) rows.push_back(entry);
    EXPECT_EQ(std::vector<json>{rows}, OpenedRows());
    EXPECT_EQ(c.shown, ShownURLs());
    EXPECT_EQ(Stored(Projects(), c.stored), ReadFileText(ConfigPath()));
    EXPECT_TRUE(Events("refused").empty());
    EXPECT_TRUE(Events("dialog-step-failed").empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsRows, ::testing::ValuesIn(kRowCases), CaseNameOf<&RowCase::name>());

// ---- the folder button

struct FolderCase {
    const char* name;
    bool documentOpen;
};

const FolderCase kFolderCases[] = {{"NoDocumentOpen", false}, {"DocumentOpen", true}};

class SettingsFolder : public SettingsSession, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SettingsFolder, ChoosesTheProjectFolderOnlyWhileNoDocumentIsOpen) {
    const FolderCase& c = GetParam();
    WriteConfig("localhost");
    const std::string chosen = work.Path() + "/other projects";
    Run(std::string(c.documentOpen ? "new-document\n" : "") +
        "dialog 0x114 press kMTFolderButtonWidgetID; ok\n"
        "dialog 0x7F01 type kFolderChooserPathWidgetID " +
        Quoted(chosen) +
        "; ok\n"
        "menu kMTSettingsActionID\n"
        "dump session\n");
    int choosers = 0;
    for (const json& d : Events("dialog-opened")) choosers += d.value("view", 0) == 0x7F01;
    if (c.documentOpen) {
        EXPECT_EQ(0, choosers);
        EXPECT_EQ(std::vector<std::string>{"0x149700kMTCloseOpenedDocuments"}, AlertKeys());
        EXPECT_EQ(Stored(Projects(), "localhost"), ReadFileText(ConfigPath()));
        EXPECT_EQ(Projects(), SessionValue("ProjectFolder"));
    } else {
        EXPECT_EQ(1, choosers);
        EXPECT_EQ(std::vector<std::string>{}, AlertKeys());
        EXPECT_EQ(Stored(chosen, "localhost"), ReadFileText(ConfigPath()));
        EXPECT_EQ(chosen, SessionValue("ProjectFolder"));
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, SettingsFolder, ::testing::ValuesIn(kFolderCases), CaseNameOf<&FolderCase::name>());

}  // namespace
