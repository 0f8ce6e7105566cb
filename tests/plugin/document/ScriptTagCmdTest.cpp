// The label command: every pair on every item, key by key, inside one
// transaction, then one notification on the first item only.
#include "CaseName.h"
#include "CommandJournal.h"
#include "DocumentObjectsSupport.h"
#include "IDataBase.h"
#include "IMTOptions.h"
#include "MTSetScriptTagCmd.h"
#include "ZantrixID.h"

namespace {

// Each test gets a new layout document with rectangles A, B and C on its first page, all carrying
// the same two labels. Observers attached through Watch stay attached until TearDown, so a test
// never detaches its own.
class ScriptTagCmdTest : public DocumentObjectsTest {
public:
    void SetUp() override {
        DocumentObjectsTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the items would be created on a fixture that is not ready.
        if (HasFatalFailure()) return;
        NewLayoutDocument();
        // No test writes the key Other, so its value shows that a write leaves the remaining
        // labels of an item alone.
        for (const char* name : {"A", "B", "C"})
            Keep(name, HostPageItems::CreateRectangle(Page(0), PMRect(10, 10, 50, 50)),
                 {{"QuorvaneFieldname", "old"}, {"Other", "kept"}});
    }
    void TearDown() override {
        // The subjects were given raw pointers, and fWatched owns the observers. Detaching
        // therefore has to come before clear(), which releases them.
        for (auto& w : fWatched) {
            InterfacePtr<ISubject> subject(w.first, IID_ISUBJECT);
            if (subject) {
                subject->DetachObserver(ISubject::kRegularAttachment, w.second.get(), IID_ISCRIPTLABEL);
                subject->DetachObserver(ISubject::kLazyAttachment, w.second.get(), IID_ISCRIPTLABEL);
            }
        }
        fWatched.clear();
        DocumentObjectsTest::TearDown();
    }
    // Counts what the item's subject tells of its labels.
    CountingObserver& Watch(const UIDRef& item) {
        auto observer = std::make_shared<CountingObserver>();
        InterfacePtr<ISubject> subject(item, IID_ISUBJECT);
        EXPECT_TRUE(subject);
        if (subject) {
            // One observer takes both attachments: immediate changes end up in updates, deferred
            // ones in the lazy lists, so a test can tell the two apart.
            subject->AttachObserver(ISubject::kRegularAttachment, observer.get(), IID_ISCRIPTLABEL);
            subject->AttachObserver(ISubject::kLazyAttachment, observer.get(), IID_ISCRIPTLABEL);
        }
        // The vector holds shared pointers, so the returned reference stays valid when a later
        // Watch call makes the vector grow.
        fWatched.push_back({item, observer});
        return *observer;
    }
    UIDList List(std::initializer_list<UIDRef> items) {
        // Only the UID of each reference is kept, so the items must all belong to the database of
        // doc.
        UIDList list(doc.GetDataBase());
        for (const UIDRef& i : items) list.Append(i.GetUID());
        return list;
    }
    std::vector<std::pair<UIDRef, std::shared_ptr<CountingObserver>>> fWatched;
};

struct PairsCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> pairs;  // in the order added
    int32 items;                                             // the first N of A, B, C
    // Covers all three items, including those beyond the first N, so a write to an item outside
    // the list fails the row too. Keys stand in the order GetLabelKeys returns them, since the
    // test does not sort.
    const char* expected;                                    // "key=value" of each item, "|" between items
};

// An emptied label keeps its key: with the value "" on two items, A and B read
// "QuorvaneFieldname=" while C still reads "QuorvaneFieldname=old".
const PairsCase kPairsCases[] = {
    {"three pairs on one item",
     {{"QuorvaneFieldname", "Title"}, {"ItemReferenceID", "R1"}, {"RenderingID", "X"}},
     1,
     "ItemReferenceID=R1 Other=kept QuorvaneFieldname=Title RenderingID=X|Other=kept QuorvaneFieldname=old|Other=kept "
     "QuorvaneFieldname=old"},
    {"one pair on three items",
     {{"QuorvaneMediaID", "M7"}},
     3,
     "Other=kept QuorvaneFieldname=old QuorvaneMediaID=M7|Other=kept QuorvaneFieldname=old QuorvaneMediaID=M7|Other=kept "
     "QuorvaneFieldname=old QuorvaneMediaID=M7"},
    {"the same key twice writes the last value",
     {{"RenderingID", "first"}, {"RenderingID", "second"}},
     1,
     "Other=kept QuorvaneFieldname=old RenderingID=second|Other=kept QuorvaneFieldname=old|Other=kept "
     "QuorvaneFieldname=old"},
    {"an empty value empties the label",
     {{"QuorvaneFieldname", ""}},
     2,
     "Other=kept QuorvaneFieldname=|Other=kept QuorvaneFieldname=|Other=kept QuorvaneFieldname=old"},
    {"no pairs write nothing",
     {},
     1,
     "Other=kept QuorvaneFieldname=old|Other=kept QuorvaneFieldname=old|Other=kept QuorvaneFieldname=old"},
};

// SetUp runs again for each row, so no row sees labels written by another.
class ScriptTagPairsTest : public ScriptTagCmdTest, public ::testing::WithParamInterface<PairsCase> {};

// The transaction, command and notification checks do not depend on the row. Even the row without
// pairs must succeed with one transaction and one change told to the first item.
TEST_P(ScriptTagPairsTest, WritesEveryPairOnEveryItemAndTellsTheFirstItemOnce) {
    const PairsCase& c = GetParam();
    std::vector<UIDRef> items = {Item("A"), Item("B"), Item("C")};
    CountingObserver& first = Watch(items[0]);
    CountingObserver& second = Watch(items[1]);
    UIDList list(doc.GetDataBase());
    for (int32 i = 0; i < c.items; ++i) list.Append(items[i].GetUID());
    K2Vector<MTScriptTagPair> pairs;
    for (const auto& p : c.pairs) pairs.push_back({PMString(p.first), PMString(p.second)});
    // Taken after the items exist and the observers are attached, so the difference measured below
    // belongs to the command alone.
    int32 transactions = doc.GetDataBase()->GetTransactionCount();

    EXPECT_EQ(kSuccess, ProcessScriptTagCmd(list, pairs));

    std::string labels;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) labels += "|";
        std::string one;
        for (const PMString& key : HostLabels::GetLabelKeys(items[i]))
            one += (one.empty() ? "" : " ") + key.GetUTF8String() + "=" + Label(items[i], key.GetUTF8String().c_str());
        labels += one;
    }
    EXPECT_EQ(c.expected, labels);
    EXPECT_EQ(transactions + 1, doc.GetDataBase()->GetTransactionCount());
    EXPECT_EQ(1, CountCommands(kMTSetScriptTagCmdBoss));
    // One change at once, one lazy change once flushed, on the first item only.
    ASSERT_EQ(1u, first.updates.size());
    EXPECT_EQ(kMTSetScriptTagCmdBoss.Get(), first.updates[0].first);
    EXPECT_EQ(IID_ISCRIPTLABEL.Get(), first.updates[0].second);
    // Must be checked before the flush, as this is what shows that the lazy change was not
    // delivered together with the regular one.
    EXPECT_TRUE(first.lazyProtocols.empty());
    HostNotifications::FlushLazy();
    ASSERT_EQ(1u, first.lazyAdded.size());
    EXPECT_EQ(kMTSetScriptTagCmdBoss.Get(), first.lazyAdded[0]);
    // In the three-item row B is written as well, yet its observer must hear nothing, neither at
    // once nor after the flush.
    EXPECT_TRUE(second.updates.empty());
    EXPECT_TRUE(second.lazyProtocols.empty());
}

INSTANTIATE_TEST_SUITE_P(Pairs, ScriptTagPairsTest, ::testing::ValuesIn(kPairsCases), CaseNameOf<&PairsCase::name>());

TEST_F(ScriptTagCmdTest, AnEmptyItemListFailsAndChangesNothing) {
    CountingObserver& a = Watch(Item("A"));
    EXPECT_EQ(kFailure,
              ProcessScriptTagCmd(UIDList(doc.GetDataBase()), {{PMString("QuorvaneFieldname"), PMString("x")}}));
    EXPECT_EQ("old", Label(Item("A"), "QuorvaneFieldname"));
    // Flushed first, because a lazy change still pending would otherwise go unnoticed by the check
    // on lazyProtocols.
    HostNotifications::FlushLazy();
    EXPECT_TRUE(a.updates.empty());
    EXPECT_TRUE(a.lazyProtocols.empty());
}

// An object that cannot carry labels (a spread) ends each key's walk there;
// the next key starts again at the first item.
TEST_F(ScriptTagCmdTest, AnItemWithoutLabelsStopsEachKeyAtIt) {
    UIDRef spread(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0));
    // The spread stands between A and B, so A is reached for both keys and B for neither. The
    // command still reports kSuccess, so the result alone does not tell a caller that items were
    // left out.
    UIDList list = List({Item("A"), spread, Item("B")});
    EXPECT_EQ(kSuccess, ProcessScriptTagCmd(list, {{PMString("K1"), PMString("1")}, {PMString("K2"), PMString("2")}}));
    EXPECT_EQ("1", Label(Item("A"), "K1"));
    EXPECT_EQ("2", Label(Item("A"), "K2"));
    EXPECT_EQ("", Label(Item("B"), "K1"));
    EXPECT_EQ("", Label(Item("B"), "K2"));
}

// The caller's own way: the command, its pairs through IMTOptions, its list.
TEST_F(ScriptTagCmdTest, CallersBuildTheCommandThroughItsData) {
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kMTSetScriptTagCmdBoss));
    ASSERT_TRUE(command);
    // The pairs live on an interface of the command itself, so they are added to this command
    // before it is processed.
    InterfacePtr<IMTOptions> data(command, IID_IMTOPTIONS);
    ASSERT_TRUE(data);
    data->AddKeyValuePair(PMString("StaticToDynamic"), PMString("true"));
    command->SetItemList(UIDList(Item("C")));
    EXPECT_EQ(kSuccess, CmdUtils::ProcessCommand(command));
    EXPECT_EQ("true", Label(Item("C"), "StaticToDynamic"));
    // The command has an empty name but is still registered as a regular undo step.
    EXPECT_EQ("", command->GetName().GetUTF8String());
    EXPECT_EQ(ICommand::kRegularUndo, command->GetUndoability());
}

}  // namespace
