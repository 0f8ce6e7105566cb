// The host application's services: plug-in loading, the session workspace
// across runs, alerts, product classes and file utilities.
#include <gtest/gtest.h>

#include <filesystem>

#include "CAlert.h"
#include "RecordedAlerts.h"
#include "HostApplication.h"
#include "IDFile.h"
#include "ISession.h"
#include "LocaleSetting.h"
#include "ObjectModel.h"
#include "StringTables.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

// Follows one start of the built plug-in through three shared places in turn: the host's plug-in
// list, the object model's implementations and the string tables. The later checks build on the
// earlier ones, so the order of the blocks matters.
TEST(HostApplication, LoadsThePluginAndRegistersEachImplementationOnce) {
    TempDir cache;
    // Declared after the TempDir, so it is destroyed first: the host goes while the object for its
    // cache directory still exists.
    ScopedHost host(cache.Path());
    ASSERT_TRUE(host.Started()) << host.Error();
    const auto& plugins = HostApplication::Get().GetPlugins();
    // An assertion that ends the test, because plugins[0] is read next and would be out of range
    // in an empty list.
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0].id, PluginID(0x149700));
    EXPECT_EQ(plugins[0].name, "Zantrix");
    IPlugIn* plugIn = plugins[0].plugIn;
    EXPECT_TRUE(plugIn->LoadAtStartup());
    EXPECT_EQ(plugIn->GetPluginID(), PluginID(0x149700));
    EXPECT_EQ(plugIn->GetResourceFile(), plugins[0].bundle.resourcePath);
    auto ids = ObjectModel::Get().GetImplementations(PluginID(0x149700));
    EXPECT_FALSE(ids.empty());
    for (ImplementationID id : ids) {
        // Both ends are inclusive and the range starts at the plug-in's own ID. An implementation
        // registered above 0x149744 fails here until the upper limit is raised with it.
        EXPECT_GE(id.Get(), 0x149700u);
        EXPECT_LE(id.Get(), 0x149744u);
    }
    // Installing the same factories again is refused and changes nothing.
    EXPECT_NE(plugIn->LoadFactories(PluginID(0x149700), GetExecutionContextSession()), kSuccess);
    // The first list is the baseline: the refused second load must leave exactly as many
    // implementations as before, neither doubled nor removed.
    EXPECT_EQ(ObjectModel::Get().GetImplementations(PluginID(0x149700)).size(), ids.size());
    // The resource file's string table is in place.
    PMString key("0x149700kLoginFailedStringKey");
    // Translates in place, which is why the next check builds the key anew to compare with. A key
    // without a table entry would remain as it was, so a changed text shows that the table was
    // loaded.
    key.Translate();
    EXPECT_NE(key, PMString("0x149700kLoginFailedStringKey"));
    // The text keeps its key through a copy, an append and parameters; a
    // text of its own has none.
    PMString composed = key;
    composed.Append("\ncause ^1");
    // The first entry of the list takes the place of ^1, so "cause ^1" becomes "cause here". The
    // replacement edits composed itself and must keep the key it was translated from.
    ASSERT_TRUE(StringTables::ReplaceParameters(composed, {PMString("here")}));
    EXPECT_EQ(PMString("0x149700kLoginFailedStringKey"), composed.GetTranslatedKey());
    EXPECT_TRUE(composed.Contains(PMString("cause here")));
    EXPECT_TRUE(PMString("plain").GetTranslatedKey().IsEmpty());
    // A failed translation gives the key back as text, but must not report it as a translated key;
    // otherwise a miss would look like a hit.
    EXPECT_TRUE(StringTables::Translate(PMString("no such key")).GetTranslatedKey().IsEmpty());
    // Clearing drops the remembered key together with the text, so a reused string does not report
    // where its former text came from.
    composed.Clear();
    EXPECT_TRUE(composed.GetTranslatedKey().IsEmpty());
}

// Calls Start directly to see its result and its message. Each refused start must leave the host
// not running, because the next attempt goes to the same HostApplication object.
TEST(HostApplication, RefusesMissingOrBrokenPlugins) {
    TempDir dir;
    HostOptions options;
    options.cacheRoot = dir.Path();
    std::string error;

    options.plugins = {dir.File("missing.so")};
    EXPECT_FALSE(HostApplication::Get().Start(options, &error));
    EXPECT_NE(error.find("missing.so"), std::string::npos);
    EXPECT_FALSE(HostApplication::Get().IsRunning());

    // The real plug-in library beside resource files that are not valid.
    struct Case {
        // Written out as the plug-in's resource file, some of it not even JSON.
        const char* resource;
        // A part of the error message, looked up with find, so the wording around it may change
        // without breaking the case.
        const char* expect;
    } cases[] = {
        {"{ not json", "not valid JSON"},
        {"{\"plugin\": {\"name\": \"X\"}}", "\"plugin\""},
        {"{\"plugin\": {\"id\": \"0x149700\"}, \"classes\": [{\"id\": \"0x149705\", \"interfaces\": [[\"IID_NOWHERE\", 1]]}]}",
         "IID_NOWHERE"},
        {"{\"plugin\": {\"id\": \"0xZZ\"}}", "0xZZ"},
        {"{\"plugin\": {\"id\": \"0x149700\"}, \"commands\": {}}", "\"commands\" must be a list"},
        {"{\"plugin\": {\"id\": \"0x149700\"}, \"commands\": [{\"name\": \"x\"}]}", "\"implementation\""},
        {"{\"plugin\": {\"id\": \"0x149700\"}, \"commands\": [{\"name\": \"--x\", \"implementation\": \"X\"}]}",
         "\"name\""},
        {"{\"plugin\": {\"id\": \"0x149700\"}, \"commands\": [{\"name\": \"x\", \"implementation\": \"X\", \"order\": \"1\"}]}",
         "\"order\""},
        {"{\"plugin\": {\"id\": \"0x149700\"}, \"commands\": [{\"name\": \"x\", \"implementation\": \"X\"},"
         " {\"name\": \"x\", \"implementation\": \"Y\"}]}",
         "declared twice"},
        {"{\"plugin\": {\"id\": \"0x149700\"}, \"commands\": [{\"name\": \"x\", \"implementation\": \"X\", \"default\": true},"
         " {\"name\": \"y\", \"implementation\": \"Y\", \"default\": true}]}",
         "only one command"},
    };
    // Gives each case its own pair of files, Broken0, Broken1 and so on. fs::copy_file without
    // options throws when the target exists, so a shared name would end the test at the second
    // case.
    int n = 0;
    for (const Case& c : cases) {
        std::string lib = dir.File("Broken" + std::to_string(n) + ".so");
        fs::copy_file(PluginLibraryPath(), lib);
        // The resource file is paired with the library by its name: Broken0.so goes with
        // Broken0.resources.json in the same directory. This is why the library is copied and not
        // used where it was built.
        WriteFileText(dir.File("Broken" + std::to_string(n) + ".resources.json"), c.resource);
        options.plugins = {lib};
        // Without this, text left from the case before could satisfy the search for the expected
        // part.
        error.clear();
        EXPECT_FALSE(HostApplication::Get().Start(options, &error)) << c.resource;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_FALSE(HostApplication::Get().IsRunning());
        ++n;
    }
    // After the failures a good start still works.
    ScopedHost host(dir.Path());
    EXPECT_TRUE(host.Started()) << host.Error();
}

// Goes from the declarations alone to a running host: first the resource file is read with no host
// started here, then commands are looked up with the plug-in, without it, and with a declaration
// that has no code behind it.
TEST(HostApplication, PluginCommandsAreDeclaredInTheResourceFileAndFoundByName) {
    std::vector<HostCommandDecl> declared;
    std::string error;
    ASSERT_TRUE(ReadResourceCommands(GetResourceFilePath(PluginLibraryPath()), &declared, &error)) << error;
    // Ends the test on any other count, since the entries 0 to 4 are indexed below. A command
    // added to the plug-in's resource file must be added here too.
    ASSERT_EQ(declared.size(), 5u);
    EXPECT_EQ(declared[0].name, "store");
    EXPECT_TRUE(declared[0].isDefault);
    EXPECT_EQ(declared[1].name, "publish");
    EXPECT_EQ(declared[2].name, "load");
    EXPECT_EQ(declared[3].name, "export");
    EXPECT_EQ(declared[4].name, "frame");
    // The orders rise strictly from entry to entry, so no two commands tie and their sequence does
    // not depend on how a tie would be settled.
    EXPECT_LT(declared[0].order, declared[1].order);
    EXPECT_LT(declared[1].order, declared[2].order);
    EXPECT_LT(declared[2].order, declared[3].order);
    EXPECT_LT(declared[3].order, declared[4].order);
    EXPECT_FALSE(ReadResourceCommands("/nonexistent/X.resources.json", &declared, &error));
    // The message has to name the file that could not be read, not merely say that reading failed.
    EXPECT_NE(error.find("X.resources.json"), std::string::npos);

    TempDir cache;
    {
        // The enclosing block ends this host before the next one is started; both work through the
        // one HostApplication.
        ScopedHost host(cache.Path());
        ASSERT_TRUE(host.Started()) << host.Error();
        const HostCommandDecl* decl = nullptr;
        // The lookup has two results: the implementation is returned, and the declaration comes
        // back through the optional second argument.
        EXPECT_NE(HostApplication::Get().FindCommand("publish", &decl), nullptr);
        ASSERT_NE(decl, nullptr);
        EXPECT_EQ(decl->implementation, "MTPublishCommand");
        EXPECT_EQ(HostApplication::Get().FindCommand("frobnicate", &decl), nullptr);
        // decl still pointed at "publish" before this lookup, so a null here shows that a miss
        // resets the pointer and leaves no stale declaration behind.
        EXPECT_EQ(decl, nullptr);
    }
    {
        // No plug-in, no plug-in commands.
        ScopedHost bare(cache.Path(), 0x100, false);
        ASSERT_TRUE(bare.Started()) << bare.Error();
        EXPECT_EQ(HostApplication::Get().FindCommand("store"), nullptr);
    }
    // A declared command that the library does not implement is found
    // declared, without an implementation.
    const std::string lib = cache.File("Ghost.so");
    fs::copy_file(PluginLibraryPath(), lib);
    WriteFileText(cache.File("Ghost.resources.json"),
                  "{\"plugin\": {\"id\": \"0x149700\"}, \"commands\": ["
                  "{\"name\": \"ghost\", \"implementation\": \"MTGhostCommand\"},"
                  "{\"name\": \"store\", \"implementation\": \"MTStoreCommand\"}]}");
    HostOptions options;
    options.cacheRoot = cache.Path();
    options.plugins = {lib};
    // A declaration without an implementation does not stop the start; it shows up when the
    // command is looked up.
    ASSERT_TRUE(HostApplication::Get().Start(options, &error)) << error;
    const HostCommandDecl* decl = nullptr;
    // Null with a declaration means "declared but not implemented", whereas an unknown name such
    // as "frobnicate" above gives null for both. A caller can tell the two apart by decl alone.
    EXPECT_EQ(HostApplication::Get().FindCommand("ghost", &decl), nullptr);
    EXPECT_TRUE(decl && decl->implementation == "MTGhostCommand");
    EXPECT_NE(HostApplication::Get().FindCommand("store"), nullptr);
    // This host was started by hand and has no ScopedHost to end it, so it is stopped here before
    // the next test starts its own.
    HostApplication::Get().Quit();
}

TEST(HostApplication, WorkspaceFileThatIsNotOursIsIgnored) {
    TempDir cache;
    // The directory is made by the test so that the unusable file is in place before the host
    // first looks for it.
    fs::create_directories(cache.File("LayoutHost"));
    // Three kinds of content: plain text, twelve bytes that begin with LHWS, and an empty file.
    // The length 12 has to be given because the bytes contain NULs; built from the pointer alone,
    // the string would end after its fourth letter.
    for (const std::string& junk : {std::string("garbage"), std::string("LHWS\0\0\0\1\0\0\0\5", 12), std::string()}) {
        WriteFileText(cache.File("LayoutHost/SessionWorkspace.bin"), junk);
        ScopedHost host(cache.Path());
        ASSERT_TRUE(host.Started()) << host.Error();
        // Start must do more than survive the file: the session has to end up with a workspace
        // that really exists in its database.
        EXPECT_TRUE(GetExecutionContextSession()->GetWorkspaceRef().ExistsInDB());
    }
}

// Records and scripted answers are static and shared by the tests of this program, so both are
// emptied first; a leftover answer would change what q1 returns.
TEST(HostServices, AlertsAreRecordedAndModalOnesAnsweredFromTheScript) {
    HostAlerts::ClearRecords();
    HostAlerts::ClearScriptedAnswers();
    CAlert::WarningAlert(PMString("0x149700kWarnKey"));
    // Nothing is scripted yet, so the default button, 2, is the answer. The last two arguments are
    // the default button and the icon, as the record checked below shows.
    EXPECT_EQ(CAlert::ModalAlert(PMString("q1"), "Yes", "No", "", 2, 4), 2);
    HostAlerts::PushScriptedAnswer(1);
    // The scripted 1 wins over the default button 2.
    EXPECT_EQ(CAlert::ModalAlert(PMString("q2"), "OK", "Cancel", "", 2, 4), 1);
    CAlert::ErrorAlert(PMString("0x149700kErrKey"));
    const auto& r = HostAlerts::GetRecords();
    // The four alerts are recorded in the order of the calls, so r[1] is q1 and r[2] is q2.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].kind, AlertKind::kWarning);
    EXPECT_EQ(r[0].message, PMString("0x149700kWarnKey"));
    // The empty third label is not counted as a button.
    EXPECT_EQ(r[1].buttons.size(), 2u);
    EXPECT_EQ(r[1].defaultButton, 2);
    EXPECT_EQ(r[1].iconType, 4);
    EXPECT_EQ(r[2].answer, 1);
    EXPECT_EQ(r[3].kind, AlertKind::kError);
}

TEST(HostServices, WithoutARecorderAModalAlertTakesItsDefaultButton) {
    HostAlerts::ClearRecords();
    // Queued before the recorder is taken away: the first modal alert must not use this answer up,
    // and the second must still find it.
    HostAlerts::PushScriptedAnswer(3);
    // Setting a receiver returns the one it replaces. It has to be kept, because it is the way to
    // put recording back.
    const CAlert::AlertReceiver recorder = CAlert::SetAlertReceiver(nullptr);
    ASSERT_NE(nullptr, recorder) << "the testing module records the alerts";
    EXPECT_EQ(2, CAlert::ModalAlert(PMString("q"), "Yes", "No", "Maybe", 2, 0));
    CAlert::WarningAlert(PMString("w"));
    EXPECT_TRUE(HostAlerts::GetRecords().empty());
    // The receiver is shared by the whole program, so it is restored before the last checks; tests
    // that run later count on it.
    CAlert::SetAlertReceiver(recorder);
    EXPECT_EQ(3, CAlert::ModalAlert(PMString("q"), "Yes", "No", "Maybe", 2, 0));
    // One record only: the alerts raised while no receiver was set are not added afterwards.
    EXPECT_EQ(1u, HostAlerts::GetRecords().size());
}

TEST(HostServices, ProductClassTest) {
    // In the rows up to 0xFFFF a class holds when its bit is set: 0x2FF contains 0x200, while
    // 0xFEFF lacks exactly the bit 0x100. The row 0x10000 holds 0x200 although the two share no
    // bit, so a plain bitwise test does not cover the table.
    struct Case {
        uint32 fs;
        uint32 cls;
        bool holds;
    } cases[] = {
        {0x100, 0x100, true},  {0x100, 0x200, false}, {0x200, 0x200, true},   {0x2FF, 0x200, true},
        {0x400, 0x400, true},  {0x400, 0x100, false}, {0xFEFF, 0x100, false}, {0xFF00, 0x100, true},
        {0xFF00, 0x400, true}, {0x0, 0x100, false},   {0x10000, 0x200, true},
    };
    // The product setting is global. The loop uses expectations that do not end the test, so the
    // line that restores it is reached even when a case fails.
    uint32 saved = LocaleSetting::GetProductFS();
    for (const Case& c : cases) {
        LocaleSetting::SetProductFS(c.fs);
        EXPECT_EQ(LocaleSetting::IsProductClass(c.cls) != 0, c.holds) << std::hex << c.fs << " " << c.cls;
    }
    LocaleSetting::SetProductFS(saved);
}

TEST(HostServices, FileNameParts) {
    // The rows fix the edge rules: a trailing slash is ignored, so "/a/b/" is named "b"; a leading
    // dot starts no extension; the last dot splits, so "x.tar.gz" gives "x.tar" and "gz"; the
    // parent is "/" directly under the root and empty for a bare name.
    struct Case {
        const char* path;
        const char* name;
        const char* base;
        const char* ext;
        const char* parent;
    } cases[] = {
        {"/a/b/c.indd", "c.indd", "c", "indd", "/a/b"}, {"/a/b/", "b", "b", "", "/a"},
        {"rel.txt", "rel.txt", "rel", "txt", ""},       {"/a/.hidden", ".hidden", ".hidden", "", "/a"},
        {"/x.tar.gz", "x.tar.gz", "x.tar", "gz", "/"},
    };
    for (const Case& c : cases) {
        IDFile f(std::string(c.path));
        EXPECT_EQ(FileUtils::GetFileName(f), PMString(c.name)) << c.path;
        EXPECT_EQ(FileUtils::GetBaseFileName(f), PMString(c.base)) << c.path;
        EXPECT_EQ(FileUtils::GetExtension(f), PMString(c.ext)) << c.path;
        EXPECT_EQ(FileUtils::GetPathOnly(f).GetPath(), c.parent) << c.path;
    }
    IDFile f(std::string("/root"));
    // Exactly one slash must stand between the parts, whether the appended part brings its own, as
    // "/file.txt" does, or not, as with "sub".
    FileUtils::AppendPath(&f, PMString("sub"));
    FileUtils::AppendPath(&f, PMString("/file.txt"));
    EXPECT_EQ(f.GetPath(), "/root/sub/file.txt");

    TempDir dir;
    IDFile folder(dir.File("x/y"));
    // Neither x nor y is there yet, so both levels have to be made in one call.
    EXPECT_TRUE(FileUtils::CreateFolderIfNeeded(folder));
    IDFile file(dir.File("x/y/f.txt"));
    // An IDFile is just a path: naming a file does not create it.
    EXPECT_FALSE(AFile::Exists(file));
    WriteFileText(file.GetPath(), "abc");
    EXPECT_TRUE(AFile::Exists(file));
    EXPECT_FALSE(AFile::Exists(folder)) << "a folder is not a file";
    EXPECT_EQ(FileUtils::GetFileSize(file), 3);
    // Deletes from x downwards, so the nested folder y and the file in it go as well.
    EXPECT_TRUE(FileUtils::DeleteFolderTree(IDFile(dir.File("x"))));
    EXPECT_FALSE(FileUtils::DoesFileExist(file));
    EXPECT_EQ(FileUtils::OpenFile(file, "rb"), nullptr);
}

TEST(HostApplication, ServicesStartAfterEveryPluginAndStopBeforeTheSessionGoes) {
    TempDir cache;
    HostOptions options;
    options.cacheRoot = cache.Path();
    // The service's plug-in loads first; its service must still see the other plug-in.
    std::string dir = PluginLibraryPath().substr(0, PluginLibraryPath().rfind('/'));
    options.plugins = {dir + "/TestServicePlugIn.so", PluginLibraryPath()};
    std::string error;
    ASSERT_TRUE(HostApplication::Get().Start(options, &error)) << error;
    EXPECT_EQ(HostApplication::Get().GetPlugins().size(), 2u);
    // Read straight after Start returns, so the service must have been started within that call.
    EXPECT_EQ(ReadFileText(cache.File("service.log")), "startup ready\n");
    HostApplication::Get().Quit();
    // The earlier line is still there and the shutdown line has been added by the time Quit
    // returns; stopping is part of Quit too.
    EXPECT_EQ(ReadFileText(cache.File("service.log")), "startup ready\nshutdown with session\n");
    // Each plug-in's implementations are gone with it.
    EXPECT_EQ(ObjectModel::Get().FindImplementation(ImplementationID(0x600001)), nullptr);
}

// A key translates to the current locale's text, else to the fallback
// locale's; keys alike but for their last character are told apart, a key
// added again gives its newest text, and the keys are listed in order.
struct StringLookupCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* key;
    const char* text;  // nullptr: no table has the key
};

// Fills the shared tables once per suite and puts each test under the locale "xx_LOOKUP".
// GoogleTest runs the TEST_P and the TEST_F tests of this class as two suites, so the entries may
// be added twice in one run; that changes nothing, as the newest text wins.
class StringTablesLookup : public testing::TestWithParam<StringLookupCase> {
protected:
    // Nothing here takes the entries out again, so a new key must not be one that other tests look
    // up in "en_US".
    static void SetUpTestSuite() {
        const std::string kLong = "0x149700zxLookupTestKeyWithALongBeginning";
        StringTables::Add("xx_LOOKUP", PMString("0x149700zxLookupOwn"), PMString("own"));
        StringTables::Add("xx_LOOKUP", PMString("0x149700zxLookupBoth"), PMString("first"));
        // Replaces "first" under the same key. The same key is then given another text in "en_US",
        // which must stay hidden while "xx_LOOKUP" is current.
        StringTables::Add("xx_LOOKUP", PMString("0x149700zxLookupBoth"), PMString("locale's"));
        StringTables::Add("en_US", PMString("0x149700zxLookupBoth"), PMString("fallback's"));
        StringTables::Add("en_US", PMString("0x149700zxLookupFallback"), PMString("fallback"));
        StringTables::Add("xx_LOOKUP", PMString((kLong + "A").c_str()), PMString("a"));
        StringTables::Add("xx_LOOKUP", PMString((kLong + "B").c_str()), PMString("b"));
    }
    void SetUp() override {
        // Remembered before the switch, so that TearDown can put it back even if a test changes
        // the locale again.
        fLocale = StringTables::GetLocale();
        StringTables::SetLocale("xx_LOOKUP");
    }
    void TearDown() override { StringTables::SetLocale(fLocale); }

private:
    std::string fLocale;
};

TEST_P(StringTablesLookup, GivesTheTextOfTheKey) {
    const StringLookupCase& c = GetParam();
    // A text that no table holds, to show that a failed lookup leaves the output argument alone.
    PMString text("untouched");
    const bool found = StringTables::Lookup(PMString(c.key), text);
    EXPECT_EQ(found, c.text != nullptr);
    EXPECT_EQ(text, PMString(c.text ? c.text : "untouched"));
    // Translate has no failure result: where Lookup returns false, it hands back the key itself.
    EXPECT_EQ(StringTables::Translate(PMString(c.key)), PMString(c.text ? c.text : c.key));
}

// The last row asks for the common beginning of two stored keys and must find nothing: a key
// matches whole or not at all.
INSTANTIATE_TEST_SUITE_P(
    Keys, StringTablesLookup,
    testing::Values(StringLookupCase{"OnlyInTheLocale", "0x149700zxLookupOwn", "own"},
                    StringLookupCase{"InBothTheLocaleFirst", "0x149700zxLookupBoth", "locale's"},
                    StringLookupCase{"OnlyInTheFallback", "0x149700zxLookupFallback", "fallback"},
                    StringLookupCase{"InNeither", "0x149700zxLookupNone", nullptr},
                    StringLookupCase{"EmptyKey", "", nullptr},
                    StringLookupCase{"AlikeButTheLastA", "0x149700zxLookupTestKeyWithALongBeginningA", "a"},
                    StringLookupCase{"AlikeButTheLastB", "0x149700zxLookupTestKeyWithALongBeginningB", "b"},
                    StringLookupCase{"ABeginningOnly", "0x149700zxLookupTestKeyWithALongBeginning", nullptr}),
    [](const testing::TestParamInfo<StringLookupCase>& info) { return std::string(info.param.name); });

// The order is that of the keys, not of their adding: "Own" was added first but is listed after
// "Both". A key added twice is listed once, and keys of the fallback locale are left out.
TEST_F(StringTablesLookup, ListsTheLocalesKeysInOrder) {
    const std::vector<PMString> keys = StringTables::GetKeys("xx_LOOKUP");
    const std::vector<PMString> expected = {PMString("0x149700zxLookupBoth"), PMString("0x149700zxLookupOwn"),
                                            PMString("0x149700zxLookupTestKeyWithALongBeginningA"),
                                            PMString("0x149700zxLookupTestKeyWithALongBeginningB")};
    EXPECT_EQ(keys, expected);
}

TEST_F(StringTablesLookup, FallsBackOnlyWhenTheLocaleLacksTheKey) {
    // With the fallback locale as the current one, "Own" is not found, since it exists in
    // "xx_LOOKUP" alone; other locales are not searched.
    StringTables::SetLocale("en_US");
    PMString text;
    ASSERT_TRUE(StringTables::Lookup(PMString("0x149700zxLookupBoth"), text));
    EXPECT_EQ(text, PMString("fallback's"));
    EXPECT_FALSE(StringTables::Lookup(PMString("0x149700zxLookupOwn"), text));
}
