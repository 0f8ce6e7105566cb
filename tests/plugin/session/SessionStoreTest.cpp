// The session store through the loaded plug-in: the facade, the command,
// the map's stream form, and persistence across host runs.
#include <gtest/gtest.h>

#include <sstream>

#include "ICommand.h"
#include "IHostCommand.h"
#include "IMTFacade.h"
#include "IMTOptions.h"
#include "IPMStream.h"
#include "ISession.h"
#include "ISubject.h"
#include "ObjectModel.h"
#include "TestSupport.h"
#include "ZantrixID.h"
#include "CommandJournal.h"

namespace {

// Queried again at each call instead of being kept, because a test can replace its host, as
// PersistsAcrossHostRuns does.
InterfacePtr<IMTFacade> Facade() { return InterfacePtr<IMTFacade>(UtilsBoss::QueryUtils<IMTFacade>()); }

// Reaches the map on the workspace directly, past the facade, so a test can check that a write
// through the facade arrived there.
InterfacePtr<IMTOptions> WorkspaceStore() {
    return InterfacePtr<IMTOptions>(GetExecutionContextSession()->GetWorkspaceRef(), IID_IMTOPTIONS);
}

// A free-standing map: the data interface of a new command.
InterfacePtr<IMTOptions> NewMap() {
    // Each call makes a new instance that starts empty, so pairs added to it do not show up in the
    // workspace's store.
    return InterfacePtr<IMTOptions>(
        static_cast<IMTOptions*>(ObjectModel::Get().CreateInstance(kMTChangeOptionsCmdBoss, IID_IMTOPTIONS)));
}

// Walks the indices in key order and looks each value up by its key, which gives a list that can
// be compared with a literal. An empty map gives an empty list.
std::vector<std::pair<std::string, std::string>> Pairs(IMTOptions* m) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int32 i = 0; i < m->GetKeyValuePairCount(); ++i) {
        PMString k = m->GetNthKey(i);
        out.emplace_back(k.GetUTF8String(), m->GetValueFromKey(k).GetUTF8String());
    }
    return out;
}

// Lives on the test's stack, so its reference counting does nothing. It therefore has to be
// detached before it goes out of scope.
class StoreObserver : public IObserver {
public:
    IPMUnknown* QueryInterface(PMIID) const override { return nullptr; }
    void AddRef() const override {}
    void Release() const override {}
    // Keeps each change and protocol in order of arrival, but only the latest sender. That pointer
    // is compared with null and not dereferenced.
    void Update(const ClassID& change, ISubject*, const PMIID& protocol, void* by) override {
        changes.push_back(change);
        protocols.push_back(protocol);
        changedBy = by;
    }
    std::vector<ClassID> changes;
    std::vector<PMIID> protocols;
    void* changedBy = nullptr;
};

class SessionStoreTest : public ::testing::Test {
protected:
    TempDir cache;
    // Held by pointer so that a test can end the host and start another one on the same directory.
    // It comes after the directory, so it is destroyed first.
    std::unique_ptr<ScopedHost> host;
    void SetUp() override {
        host = std::make_unique<ScopedHost>(cache.Path());
        ASSERT_TRUE(host->Started()) << host->Error();
        // The start-up writes to the store through commands of its own; clearing the journal after
        // it makes entry 0 the test's first command.
        CmdUtils::ClearJournal();
    }
};

TEST_F(SessionStoreTest, WritesGoThroughOneCommandEachWithRisingCreatorIDs) {
    auto facade = Facade();
    ASSERT_TRUE(facade);
    StoreObserver observer;
    InterfacePtr<ISubject> subject(GetExecutionContextSession()->GetWorkspaceRef(), IID_ISUBJECT);
    ASSERT_TRUE(subject);
    subject->AttachObserver(&observer, kMTOptionsProtocol);

    EXPECT_EQ(facade->SetKeyValuePair("Username", "anna"), kSuccess);
    EXPECT_EQ(facade->SetKeyValuePair("LanguageIndex", "2"), kSuccess);
    EXPECT_EQ(facade->GetValueFromKey("Username"), PMString("anna"));
    EXPECT_EQ(WorkspaceStore()->GetValueFromKey("LanguageIndex"), PMString("2"));

    const auto& journal = CmdUtils::GetJournal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].commandClass, kMTChangeOptionsCmdBoss);
    // Only the step between the two is checked, because the first number depends on how many store
    // commands the start-up has already issued.
    EXPECT_EQ(journal[1].creatorID, journal[0].creatorID + 1);
    EXPECT_EQ(journal[0].items.Length(), 1);
    // The one item of the command is the workspace, the object that carries the store.
    EXPECT_EQ(journal[0].items.At(0), GetExecutionContextSession()->GetWorkspaceRef().GetUID());
    EXPECT_TRUE(journal[0].name.IsEmpty());

    ASSERT_EQ(observer.changes.size(), 2u);
    EXPECT_EQ(observer.changes[0], ClassID(0x149705));
    EXPECT_EQ(observer.protocols[0], PMIID(0x149702));
    EXPECT_NE(observer.changedBy, nullptr);
    // The observer is a local, so the subject must let go of it before the test returns.
    subject->DetachObserver(&observer, kMTOptionsProtocol);
}

TEST_F(SessionStoreTest, InsertReplaceAndEmptyValues) {
    auto facade = Facade();
    auto store = WorkspaceStore();
    // A key that the start-up does not write.
    int32 base = store->GetKeyValuePairCount();
    facade->SetKeyValuePair("WorkflowCommands", "anna");
    EXPECT_EQ(store->GetKeyValuePairCount(), base + 1);
    facade->SetKeyValuePair("WorkflowCommands", "bob");
    EXPECT_EQ(store->GetKeyValuePairCount(), base + 1);
    EXPECT_EQ(facade->GetValueFromKey("WorkflowCommands"), PMString("bob"));
    facade->SetKeyValuePair("WorkflowCommands", "");
    EXPECT_EQ(facade->GetValueFromKey("WorkflowCommands"), PMString(""));
    EXPECT_EQ(store->GetKeyValuePairCount(), base + 1) << "an empty value keeps its key";
    facade->SetKeyValuePair("", "x");
    EXPECT_EQ(store->GetKeyValuePairCount(), base + 1) << "an empty key changes nothing";
    EXPECT_EQ(facade->GetValueFromKey("NeverSet"), PMString(""));
}

TEST_F(SessionStoreTest, SeveralKeysReadAsEachAlone) {
    auto m = NewMap();
    ASSERT_TRUE(m);
    m->AddKeyValuePair("URL", "http://127.0.0.1:8080/");
    m->AddKeyValuePair("Username", "anna");
    m->AddKeyValuePair("Empty", "");
    // Absent, differing only in case, present twice, empty, and a value
    // there before that is replaced.
    const PMString keys[] = {"Username", "NeverSet", "url", "URL", "Empty", "Username"};
    // Every slot starts with a text, so one that the call leaves unwritten still reads "old" and
    // fails the comparison with the single read.
    PMString values[6] = {"old", "old", "old", "old", "old", "old"};
    m->GetValuesFromKeys(keys, values, 6);
    for (int32 i = 0; i < 6; ++i) EXPECT_EQ(values[i], m->GetValueFromKey(keys[i])) << i;
    // The loop only shows that both ways of reading agree; this compares one value with what was
    // stored.
    EXPECT_EQ(values[3], PMString("http://127.0.0.1:8080/"));

    auto facade = Facade();
    facade->SetKeyValuePair("WorkflowCommands", "bob");
    PMString read[2];
    const PMString facadeKeys[] = {"WorkflowCommands", "NeverSet"};
    facade->GetValuesFromKeys(facadeKeys, read, 2);
    EXPECT_EQ(read[0], PMString("bob"));
    EXPECT_EQ(read[1], PMString());
}

TEST_F(SessionStoreTest, KeysAreInAscendingOrderAndOutOfRangeGivesTheFirst) {
    auto m = NewMap();
    ASSERT_TRUE(m);
    // An empty map has no first key to fall back on, so even index 0 gives the empty string.
    EXPECT_EQ(m->GetNthKey(0), PMString(""));
    for (const char* k : {"cpCommand", "URL", "Username", "ClearMediaPanel"}) m->AddKeyValuePair(k, "v");
    std::vector<std::string> keys;
    for (int32 i = 0; i < m->GetKeyValuePairCount(); ++i) keys.push_back(m->GetNthKey(i).GetUTF8String());
    // The order goes by character code, not by alphabet: capitals sort before small letters, so
    // cpCommand comes last, and URL precedes Username because R is below s.
    EXPECT_EQ(keys, (std::vector<std::string>{"ClearMediaPanel", "URL", "Username", "cpCommand"}));
    // The valid indices are 0 to 3, so -1 and 4 are the nearest ones outside on either side.
    EXPECT_EQ(m->GetNthKey(-1), PMString("ClearMediaPanel"));
    EXPECT_EQ(m->GetNthKey(4), PMString("ClearMediaPanel"));
}

TEST_F(SessionStoreTest, StreamFormAndMergingReads) {
    auto m = NewMap();
    // Added in reverse, so the bytes below can hold a before b only if the map sorts its keys.
    m->AddKeyValuePair("b", "2");
    m->AddKeyValuePair("a", "1");
    MemoryWriteStream out;
    m->ReadWrite(&out, kMTOptionsImpl);
    // count, then key and value of each pair in key order, in the host
    // string's stream form (32-bit unit count, 16-bit units)
    std::vector<uint8> expected = {0, 0,   0, 2, 0, 0, 0, 1,   0, 'a', 0, 0, 0, 1,
                                   0, '1', 0, 0, 0, 1, 0, 'b', 0, 0,   0, 1, 0, '2'};
    // 28 bytes, high byte first: 4 for the count, then four strings of 4 bytes of length and 2
    // bytes for their single character.
    EXPECT_EQ(out.Bytes(), expected);

    auto target = NewMap();
    target->AddKeyValuePair("a", "old");
    target->AddKeyValuePair("z", "kept");
    MemoryReadStream in(out.Bytes());
    // Reading merges instead of replacing the content: a takes the value from the stream, b is
    // added, and z stays because the stream does not mention it.
    target->ReadWrite(&in, kMTOptionsImpl);
    EXPECT_EQ(Pairs(target), (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "2"}, {"z", "kept"}}));

    struct Case {
        std::vector<uint8> bytes;
        const char* what;
    } cases[] = {
        {{0, 0, 0, 0}, "count 0"},
        {{0xFF, 0xFF, 0xFF, 0xFE}, "negative count"},
        {{0, 0, 0, 5, 0, 0, 0, 1, 0, 'q'}, "cut inside the first pair"},
        {{}, "empty stream"},
    };
    // Each input has to leave the map as it was. 0xFFFFFFFE reads as -2 when signed; the cut
    // stream promises 5 pairs but ends after the key q, which must not be stored without its
    // value.
    for (const Case& c : cases) {
        auto t = NewMap();
        t->AddKeyValuePair("z", "kept");
        MemoryReadStream s(c.bytes);
        t->ReadWrite(&s, kMTOptionsImpl);
        EXPECT_EQ(Pairs(t), (std::vector<std::pair<std::string, std::string>>{{"z", "kept"}})) << c.what;
    }
}

TEST_F(SessionStoreTest, CommandWithoutTargetFailsAndChangesNothing) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kMTChangeOptionsCmdBoss));
    ASSERT_TRUE(cmd);
    // The map on the command carries the pairs to be written. They reach a store only when the
    // command is processed with a target.
    InterfacePtr<IMTOptions> data(cmd, IID_IMTOPTIONS);
    data->AddKeyValuePair("Username", "eve");
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kFailure) << "empty item list";
    // The same command is tried again, now with an item, but one whose UID leads to no options
    // map.
    cmd->SetItemList(UIDList(UIDRef(GetExecutionContextSession()->GetSessionDataBase(), UID(4242))));
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kFailure) << "item without a store";
    EXPECT_EQ(Facade()->GetValueFromKey("Username"), PMString(""));
}

TEST_F(SessionStoreTest, PersistsAcrossHostRuns) {
    Facade()->SetKeyValuePair("WorkflowCommands", "approve|reject");
    // The last character lies outside the 16-bit range and takes two units, so the value has 7
    // units for 6 characters.
    Facade()->SetKeyValuePair("Ünïcode", "wert \U0001F600");
    host.reset();  // quit: workspace saved
    // Cleared between the runs, so the journal read below holds only the commands of the second
    // start-up.
    CmdUtils::ClearJournal();
    host = std::make_unique<ScopedHost>(cache.Path());
    ASSERT_TRUE(host->Started()) << host->Error();
    EXPECT_EQ(Facade()->GetValueFromKey("WorkflowCommands"), PMString("approve|reject"));
    EXPECT_EQ(Facade()->GetValueFromKey("Ünïcode"), PMString("wert \U0001F600"));
    // A second run's facade starts counting its commands again: after the
    // store commands of this run's start-up, not of the first run.
    int32 startupWrites = 0;
    for (const CommandRecord& r : CmdUtils::GetJournal())
        if (r.commandClass == kMTChangeOptionsCmdBoss) ++startupWrites;
    CmdUtils::ClearJournal();
    Facade()->SetKeyValuePair("x", "y");
    ASSERT_EQ(CmdUtils::GetJournal().size(), 1u);
    // The numbers count from 0, so the next one equals the count of those already issued: after
    // three start-up writes, numbered 0 to 2, this write would get 3.
    EXPECT_EQ(CmdUtils::GetJournal()[0].creatorID, startupWrites);
}

// `layout-host store` is the plug-in's command: declared in its resource
// file, found through the host, printing every pair with secrets hidden.
TEST_F(SessionStoreTest, TheStoreCommandPrintsThePairsAndHidesSecrets) {
    // Starts as null so that the check below shows that the lookup filled it in.
    const HostCommandDecl* decl = nullptr;
    IHostCommand* store = HostApplication::Get().FindCommand("store", &decl);
    ASSERT_NE(store, nullptr);
    ASSERT_NE(decl, nullptr);
    EXPECT_TRUE(decl->isDefault);
    Facade()->SetKeyValuePair("Username", "anna");
    Facade()->SetKeyValuePair("Password", "secret");
    // An empty value is printed as a pair of quotes, while the password's line shows neither its
    // value nor its length.
    Facade()->SetKeyValuePair("CookiesCollection", "");
    std::ostringstream out, err;
    EXPECT_EQ(store->Run({}, out, err), 0);
    // The keys the start-up wrote, and the two written here.
    EXPECT_EQ(out.str(),
              "Session store: 19 keys\n"
              "  ClearMediaPanel = \"true\"\n"
              "  CookiesCollection = \"\"\n"
              "  LanguageIndex = \"0\"\n"
              "  Password = (hidden)\n"
              "  PrevIVItemId = \"\"\n"
              "  PrevIVPanel = \"0\"\n"
              "  ProjectFolder = \"" +
                  cache.Path() +
                  "/InDesignProjects\"\n"
                  "  ProjectItemID = \"\"\n"
                  "  SelectedItemID = \"\"\n"
                  "  SelectedMaster = \"\"\n"
                  "  ServerHost = \"\"\n"
                  "  URL = \"\"\n"
                  "  UseHighRes = \"false\"\n"
                  "  Username = \"anna\"\n"
                  "  cpCommand = \"\"\n"
                  "  cpID = \"\"\n"
                  "  dragItemId = \"\"\n"
                  "  fromLibraryBrowser = \"false\"\n"
                  "  fromWorkBox = \"false\"\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(HostApplication::Get().FindCommand("dump"), nullptr) << "the host's own command";
}

}  // namespace
