// The document model's commands: each run is a command as new (its items,
// its result, its record, the document's notice of added items), whether
// the command was made for it or made again from one that ran before, and
// a run allocates nothing of its own.
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "DocStore.h"
#include "DocumentTestSupport.h"
#include "ISubject.h"

namespace {

std::vector<UID> UIDsOf(const UIDList& list) {
    std::vector<UID> out;
    for (int32 i = 0; i < list.Length(); ++i) out.push_back(list.At(i));
    return out;
}

UIDList ListOf(const UIDRef& doc, const std::vector<UID>& uids) {
    UIDList list(doc.GetDataBase());
    for (UID uid : uids) list.Append(uid);
    return list;
}

// Keeps every command the document tells of new items, with a reference.
class HoldingObserver : public IObserver {
public:
    IPMUnknown* QueryInterface(PMIID) const override { return nil; }
    void AddRef() const override {}
    void Release() const override {}
    void Update(const ClassID& change, ISubject*, const PMIID&, void* changedBy) override {
        if (change != kNewPageItemMessage || !changedBy) return;
        held.emplace_back(static_cast<ICommand*>(changedBy), IID_ICOMMAND);
    }
    std::vector<InterfacePtr<ICommand>> held;
};

class ModelCommandsTest : public OnePageTest {};

// Runs of one class in a row, failing and nested ones among them: each
// gives its own result and error code, and reaches the journal as a new
// command's record.
TEST_F(ModelCommandsTest, EachRunIsANewCommand) {
    const UID pageUID = page.GetUID(), rootUID = doc.GetUID();
    struct Run {
        const char* name;
        std::vector<UID> items;
        std::vector<UID> appended;  // by the action
        ErrorCode code;             // the action's
        bool nested;                // the action runs one of the class inside
    };
    const Run runs[] = {
        {"AppendsToItsItems", {pageUID}, {rootUID}, kSuccess, false},
        {"FailsWithItsCode", {}, {pageUID}, 7, false},
        {"LeavesItsItems", {rootUID, pageUID}, {}, kSuccess, false},
        {"RunsOneOfItsClassInside", {pageUID}, {pageUID}, kSuccess, true},
        {"FailsAfterOneInside", {rootUID}, {}, 9, true},
        {"RunsAfterTheNestedOnes", {}, {}, kSuccess, false},
    };
    const ClassID cls = kSetItemNameCmdBoss;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        CmdUtils::ClearJournal();
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        UIDList inner;
        UIDList result(doc.GetDataBase());
        const ErrorCode e = docmodel::RunCommand(
            cls, ListOf(doc, run.items),
            [&](UIDList& items) -> ErrorCode {
                if (run.nested) {
                    EXPECT_EQ(kSuccess, docmodel::RunCommand(
                                            cls, ListOf(doc, {rootUID}),
                                            [&](UIDList& own) -> ErrorCode {
                                                own.Append(pageUID);
                                                return kSuccess;
                                            },
                                            &inner));
                }
                EXPECT_EQ(run.items, UIDsOf(items));
                for (UID uid : run.appended) items.Append(uid);
                return run.code;
            },
            &result);
        std::vector<UID> expected = run.items;
        expected.insert(expected.end(), run.appended.begin(), run.appended.end());
        EXPECT_EQ(run.code, e);
        EXPECT_EQ(run.code, ErrorUtils::PMGetGlobalErrorCode());
        EXPECT_EQ(expected, UIDsOf(result));
        const std::deque<CommandRecord>& journal = CmdUtils::GetJournal();
        ASSERT_EQ(run.nested ? 2u : 1u, journal.size());
        if (run.nested) {
            EXPECT_EQ((std::vector<UID>{rootUID, pageUID}), UIDsOf(inner));
            EXPECT_EQ(UIDsOf(inner), UIDsOf(journal.front().items));
            EXPECT_EQ(kSuccess, journal.front().result);
        }
        const CommandRecord& r = journal.back();
        EXPECT_EQ(cls, r.commandClass);
        EXPECT_TRUE(r.name.IsEmpty());
        EXPECT_EQ(0, r.creatorID);
        EXPECT_EQ(run.code, r.result);
        EXPECT_EQ(expected, UIDsOf(r.items));
        EXPECT_EQ(doc.GetDataBase(), r.items.GetDataBase());
        EXPECT_EQ(0, r.sequenceDepth);
    }
}

// A command that somebody holds after its run stays as it ran: the next
// command of its class is another one.
TEST_F(ModelCommandsTest, ACommandHeldAfterItsRunIsNotMadeAgain) {
    InterfacePtr<ISubject> subject(doc, IID_ISUBJECT);
    ASSERT_TRUE(subject);
    HoldingObserver observer;
    subject->AttachObserver(&observer, IID_IHIERARCHY_DOCUMENT);
    const UID pageUID = page.GetUID(), rootUID = doc.GetUID();
    const std::vector<std::vector<UID>> adds = {{pageUID}, {rootUID, pageUID}, {rootUID}};
    for (const std::vector<UID>& added : adds) {
        EXPECT_EQ(kSuccess, docmodel::RunCommand(kNewPageItemCmdBoss, UIDList(doc.GetDataBase()),
                                                 [&](UIDList& items) -> ErrorCode {
                                                     for (UID uid : added) items.Append(uid);
                                                     return kSuccess;
                                                 }));
    }
    subject->DetachObserver(&observer, IID_IHIERARCHY_DOCUMENT);
    ASSERT_EQ(adds.size(), observer.held.size());
    for (size_t i = 0; i < adds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(adds[i], UIDsOf(*observer.held[i]->GetItemList()));
        EXPECT_EQ(kNewPageItemCmdBoss, ::GetClass(observer.held[i]));
        for (size_t j = 0; j < i; ++j) EXPECT_NE(observer.held[i].get(), observer.held[j].get());
    }
    // a held command's action ended with its run
    EXPECT_EQ(kFailure, CmdUtils::ProcessCommand(observer.held[0]));
}

// A run of a command allocates nothing of its own, once its class has run
// before: not the command, not its action (a lambda with many captures),
// not its item list.
TEST_F(ModelCommandsTest, ARunAllocatesNothingOfItsOwn) {
    if (AllocationsMade() < 0) GTEST_SKIP() << "allocations are counted in sanitizer builds only";
    const bool16 reporting = CmdUtils::SetReportingCommands(kFalse);  // as a publishing run
    const UID pageUID = page.GetUID(), rootUID = doc.GetUID();
    const UIDList items = ListOf(doc, {pageUID, rootUID, pageUID});
    UIDList result = ListOf(doc, {pageUID, rootUID, pageUID, rootUID});
    int32 ran = 0, seen = 0;
    UID last;
    const auto run = [&]() {
        return docmodel::RunCommand(
            kSetItemNameCmdBoss, items,
            [&ran, &seen, &last, &rootUID](UIDList& own) -> ErrorCode {
                ++ran;
                seen += own.Length();
                last = own.At(1);
                own.Append(rootUID);
                return kSuccess;
            },
            &result);
    };
    ASSERT_EQ(kSuccess, run());
    const int runs = 1000;
    const long long before = AllocationsMade();
    for (int i = 0; i < runs; ++i) ASSERT_EQ(kSuccess, run());
    const long long made = AllocationsMade() - before;
    CmdUtils::SetReportingCommands(reporting);
    EXPECT_EQ(runs + 1, ran);
    EXPECT_EQ(3 * (runs + 1), seen);
    EXPECT_EQ(rootUID, last);
    EXPECT_EQ((std::vector<UID>{pageUID, rootUID, pageUID, rootUID}), UIDsOf(result));
    EXPECT_LE(made, runs / 100) << "allocations per run: " << static_cast<double>(made) / runs;
}

}  // namespace
