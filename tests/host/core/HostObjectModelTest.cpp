// The object model's contract: bosses, references that outlive their
// objects or databases, commands and their journal, subjects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "BossGroup.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "IPMStream.h"
#include "ISubject.h"
#include "ObjectModel.h"
#include "ObjectModelChanges.h"
#include "AddressChecks.h"
#include "AllocationCount.h"
#include "CaseName.h"
#include "CommandJournal.h"

#ifdef ZX_ADDRESS_CHECKS
// Whether a checked build would report a use of the byte.
static bool IsPoisoned(const void* at) { return __asan_address_is_poisoned(at) != 0; }
#else
static bool IsPoisoned(const void*) { return true; }
#endif

namespace {

constexpr PMIID IID_ICOUNTER = PMIID(0x500001);
constexpr ClassID kCounterBoss = ClassID(0x500001);
constexpr ClassID kCounterCmdBoss = ClassID(0x500002);
constexpr ClassID kFailingCmdBoss = ClassID(0x500003);
constexpr ClassID kObserverBoss = ClassID(0x500004);
constexpr ImplementationID kCounterImpl = ImplementationID(0x500001);
constexpr ImplementationID kCounterCmdImpl = ImplementationID(0x500002);
constexpr ImplementationID kFailingCmdImpl = ImplementationID(0x500003);
constexpr ImplementationID kRecordingObserverImpl = ImplementationID(0x500004);
constexpr ImplementationID kTestSubjectImpl = ImplementationID(0x500005);
constexpr PMIID kTestProtocol = PMIID(0x500010);

class ICounter : public IPMUnknown {
public:
    enum { kDefaultIID = 0x500001 };
    virtual int32 Get() const = 0;
    virtual void Set(int32 v) = 0;
    virtual void ReadWrite(IPMStream* s, ImplementationID) = 0;
};

int gLiveCounters = 0;

class Counter : public CPMUnknown<ICounter> {
public:
    explicit Counter(IPMUnknown* boss) : CPMUnknown<ICounter>(boss) { ++gLiveCounters; }
    ~Counter() override { --gLiveCounters; }
    int32 Get() const override { return fValue; }
    void Set(int32 v) override {
        PreDirty();
        fValue = v;
    }
    void ReadWrite(IPMStream* s, ImplementationID) override { s->XferInt32(fValue); }

private:
    int32 fValue = 0;
};

// Adds one to the counter of each item; notifies the item's subject.
class CounterCmd : public Command {
public:
    explicit CounterCmd(IPMUnknown* boss) : Command(boss) {}
    static int gNotified;

protected:
    void Do() override {
        for (int32 i = 0; i < fItems.Length(); ++i) {
            InterfacePtr<ICounter> c(fItems.GetRef(i), IID_ICOUNTER);
            if (!c) {
                ErrorUtils::PMSetGlobalErrorCode(kFailure);
                return;
            }
            c->Set(c->Get() + 1);
        }
    }
    void DoNotify() override { ++gNotified; }
    PMString CreateName() override { return PMString("Count"); }
};
int CounterCmd::gNotified = 0;

class FailingCmd : public CounterCmd {
public:
    explicit FailingCmd(IPMUnknown* boss) : CounterCmd(boss) {}

protected:
    void Do() override { ErrorUtils::PMSetGlobalErrorCode(7); }
};

struct Seen {
    ClassID change;
    PMIID protocol;
    void* changedBy;
    bool lazy;
};
std::vector<Seen> gSeen;

class RecordingObserver : public CObserver {
public:
    explicit RecordingObserver(IPMUnknown* boss) : CObserver(boss) {}
    ISubject* detachFrom = nil;
    void Update(const ClassID& change, ISubject* subject, const PMIID& protocol, void* by) override {
        gSeen.push_back({change, protocol, by, false});
        if (detachFrom) detachFrom->DetachObserver(this, kTestProtocol);
        (void)subject;
    }
    void LazyUpdate(ISubject*, const PMIID& protocol, const LazyNotificationData* data) override {
        const auto* list = dynamic_cast<const ListLazyNotificationData*>(data);
        gSeen.push_back({ClassID(static_cast<uint32>(list ? list->GetItems().size() : 0)), protocol, nil, true});
    }
};

template <class T>
ImplementationRecord Record(ImplementationID id) {
    ImplementationRecord r;
    r.id = id;
    r.owner = PluginID(0x500000);
    r.create = [](void* mem, IPMUnknown* boss) -> IPMUnknown* { return mem ? new (mem) T(boss) : nil; };
    r.destroy = [](IPMUnknown* obj) { static_cast<T*>(obj)->~T(); };
    r.sizeOf = []() -> size_t { return sizeof(T); };
    return r;
}

template <class T>
ImplementationRecord PersistentRecord(ImplementationID id) {
    ImplementationRecord r = Record<T>(id);
    r.readWrite = [](IPMUnknown* obj, IPMStream* s, ImplementationID i) { static_cast<T*>(obj)->ReadWrite(s, i); };
    return r;
}

// Every object's image, each on its own.
std::vector<IDataBase::ObjectImage> ImagesOf(const IDataBase& db) {
    IDataBase::ObjectImages all;
    db.WriteImages(&all);
    std::vector<IDataBase::ObjectImage> images;
    for (size_t i = 0; i < all.size(); ++i) images.push_back(all.ImageOf(i));
    return images;
}

}  // namespace

// The host's subject implementation is private to it; the tests reach it
// through the host's own registration.
void RegisterHostObjectModel();

class ObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectModel& om = ObjectModel::Get();
        om.Reset();
        RegisterHostObjectModel();
        ASSERT_EQ(om.RegisterImplementation(PersistentRecord<Counter>(kCounterImpl)), kSuccess);
        ASSERT_EQ(om.RegisterImplementation(Record<CounterCmd>(kCounterCmdImpl)), kSuccess);
        ASSERT_EQ(om.RegisterImplementation(Record<FailingCmd>(kFailingCmdImpl)), kSuccess);
        ASSERT_EQ(om.RegisterImplementation(Record<RecordingObserver>(kRecordingObserverImpl)), kSuccess);
        uint32 subjectImpl = 0;
        ASSERT_TRUE(om.LookUpName("kSubjectImpl", subjectImpl));
        om.DeclareClass({kCounterBoss,
                         kInvalidClass,
                         "kCounterBoss",
                         PluginID(0x500000),
                         {{IID_ICOUNTER, kCounterImpl}, {IID_ISUBJECT, ImplementationID(subjectImpl)}}});
        om.DeclareClass(
            {kCounterCmdBoss, kInvalidClass, "kCounterCmdBoss", PluginID(0x500000), {{IID_ICOMMAND, kCounterCmdImpl}}});
        om.DeclareClass({kFailingCmdBoss,
                         kCounterCmdBoss,
                         "kFailingCmdBoss",
                         PluginID(0x500000),
                         {{IID_ICOMMAND, kFailingCmdImpl}}});
        om.DeclareClass({kObserverBoss,
                         kInvalidClass,
                         "kObserverBoss",
                         PluginID(0x500000),
                         {{IID_IOBSERVER, kRecordingObserverImpl}}});
        CmdUtils::ClearJournal();
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        CounterCmd::gNotified = 0;
        gSeen.clear();
    }
    void TearDown() override {
        HostNotifications::FlushLazy();
        ObjectModel::Get().Reset();
        EXPECT_EQ(gLiveCounters, 0) << "an object outlived its database";
    }
};

TEST_F(ObjectModelTest, EachImplementationIDRegistersOnce) {
    ObjectModel& om = ObjectModel::Get();
    ImplementationRecord again = Record<FailingCmd>(kCounterImpl);
    EXPECT_EQ(om.RegisterImplementation(again), kFailure);
    EXPECT_EQ(om.FindImplementation(kCounterImpl)->sizeOf(), sizeof(Counter));
    EXPECT_EQ(om.RegisterImplementation(Record<Counter>(kInvalidImpl)), kFailure);
}

TEST_F(ObjectModelTest, QueriesFollowTheClassDeclarationAndItsParent) {
    IDataBase db;
    UID uid = db.NewUID(kCounterBoss);
    ASSERT_TRUE(uid.IsValid());
    InterfacePtr<ICounter> c(UIDRef(&db, uid), UseDefaultIID());
    ASSERT_TRUE(c);
    InterfacePtr<ISubject> s(c, IID_ISUBJECT);
    EXPECT_TRUE(s);
    InterfacePtr<ICommand> none(c, IID_ICOMMAND);
    EXPECT_FALSE(none);
    EXPECT_EQ(::GetUID(c), uid);
    EXPECT_EQ(::GetDataBase(s), &db);
    EXPECT_EQ(db.NewUID(ClassID(0x5FFFFF)), kInvalidUID);
    // The failing command's class inherits from the counter command's class
    // but its own ICommand entry wins.
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kFailingCmdBoss));
    ASSERT_TRUE(cmd);
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd), 7);
}

TEST_F(ObjectModelTest, QueriesSeeClassesAndAddInsMadeAfterThem) {
    ObjectModel& om = ObjectModel::Get();
    const ClassID later(0x500077);
    const std::vector<ClassID> before = om.GetClassesWithInterface(IID_IOBSERVER);
    EXPECT_FALSE(om.ClassHasInterface(later, IID_IOBSERVER));
    ASSERT_EQ(kSuccess, om.DeclareClass({later, kInvalidClass, "kLaterBoss", PluginID(0x500000), {}}));
    EXPECT_FALSE(om.ClassHasInterface(later, IID_IOBSERVER));
    om.AddIn(later, PluginID(0x500001), {{IID_IOBSERVER, kRecordingObserverImpl}});
    EXPECT_TRUE(om.ClassHasInterface(later, IID_IOBSERVER));
    std::vector<ClassID> after = om.GetClassesWithInterface(IID_IOBSERVER);
    EXPECT_EQ(before.size() + 1, after.size());
    EXPECT_NE(std::find(after.begin(), after.end(), later), after.end());
    // the add-in's plug-in goes: so does the interface
    om.UnregisterPlugin(PluginID(0x500001));
    EXPECT_FALSE(om.ClassHasInterface(later, IID_IOBSERVER));
    EXPECT_EQ(before.size(), om.GetClassesWithInterface(IID_IOBSERVER).size());
}

// The kept list is the model's answer, the same list while nothing changes
// (taken without an allocation), a new one after a change; a list taken
// before the change stays as it was for whoever still walks it.
TEST_F(ObjectModelTest, KeptClassesWithAnInterfaceFollowTheModelAndOutliveItsChanges) {
    ObjectModel& om = ObjectModel::Get();
    const std::shared_ptr<const std::vector<ClassID>> first = GetKeptClassesWithInterface(IID_IOBSERVER);
    ASSERT_TRUE(first);
    EXPECT_EQ(om.GetClassesWithInterface(IID_IOBSERVER), *first);
    const long long allocations = AllocationsMade();
    const std::shared_ptr<const std::vector<ClassID>> again = GetKeptClassesWithInterface(IID_IOBSERVER);
    if (allocations >= 0) {
        EXPECT_EQ(allocations, AllocationsMade());
    }
    EXPECT_EQ(first.get(), again.get());
    // another interface has a list of its own
    EXPECT_EQ(om.GetClassesWithInterface(IID_ICOUNTER), *GetKeptClassesWithInterface(IID_ICOUNTER));

    const std::vector<ClassID> before = *first;
    const ClassID later(0x500078);
    ASSERT_EQ(kSuccess, om.DeclareClass({later, kInvalidClass, "kLaterObserverBoss", PluginID(0x500000),
                                         {{IID_IOBSERVER, kRecordingObserverImpl}}}));
    const std::shared_ptr<const std::vector<ClassID>> after = GetKeptClassesWithInterface(IID_IOBSERVER);
    EXPECT_EQ(om.GetClassesWithInterface(IID_IOBSERVER), *after);
    EXPECT_EQ(before.size() + 1, after->size());
    EXPECT_NE(std::find(after->begin(), after->end(), later), after->end());
    EXPECT_EQ(before, *first);  // the list taken before is whole
}

TEST_F(ObjectModelTest, InvalidAndStaleReferencesAnswerWithTheFailureValue) {
    auto* db = new IDataBase(PMString("doc"));
    UID uid = db->NewUID(kCounterBoss);
    UIDRef ref(db, uid);
    InterfacePtr<ICounter> held(ref, IID_ICOUNTER);
    ASSERT_TRUE(held);

    EXPECT_EQ(UIDRef::gNull.Instantiate(IID_ICOUNTER), nullptr);
    EXPECT_FALSE(kInvalidUIDRef.ExistsInDB());
    EXPECT_EQ(UIDRef(db, UID(999)).Instantiate(IID_ICOUNTER), nullptr);

    EXPECT_EQ(db->DeleteUID(uid), kSuccess);
    EXPECT_EQ(db->DeleteUID(uid), kFailure);
    EXPECT_FALSE(ref.ExistsInDB());
    EXPECT_EQ(ref.Instantiate(IID_ICOUNTER), nullptr);
    // The holder keeps the object alive; it is no longer in a database.
    held->Set(5);
    EXPECT_EQ(::GetDataBase(held), nullptr);
    held.reset();

    UID other = db->NewUID(kCounterBoss);
    UIDRef otherRef(db, other);
    delete db;
    EXPECT_EQ(otherRef.GetDataBase(), nullptr);
    EXPECT_EQ(otherRef.Instantiate(IID_ICOUNTER), nullptr);
    // A new database at the same address does not revive old references.
    IDataBase fresh;
    fresh.NewUID(kCounterBoss);
    fresh.NewUID(kCounterBoss);
    EXPECT_FALSE(otherRef.ExistsInDB());
    UIDList list(otherRef);
    EXPECT_EQ(list.GetRef(0).Instantiate(IID_ICOUNTER), nullptr);
    EXPECT_EQ(list.At(5), kInvalidUID);
}

// References into several databases closed in any order: each answers
// live while its database is, and none once it closed, whichever database
// was asked for last.
TEST_F(ObjectModelTest, ReferencesAnswerTheirDatabasesLivenessWhicheverClosesFirst) {
    const std::vector<std::vector<size_t>> orders = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}};
    for (const std::vector<size_t>& order : orders) {
        std::vector<std::unique_ptr<IDataBase>> dbs;
        std::vector<UIDRef> refs;
        for (size_t i = 0; i < order.size(); ++i) {
            dbs.push_back(std::make_unique<IDataBase>(PMString("doc")));
            refs.emplace_back(dbs.back().get(), dbs.back()->NewUID(kCounterBoss));
        }
        std::vector<bool> closed(order.size(), false);
        for (size_t at : order) {
            ASSERT_EQ(refs[at].GetDataBase(), dbs[at].get()) << "asked for last before it closes";
            dbs[at].reset();
            closed[at] = true;
            for (size_t i = 0; i < refs.size(); ++i)
                EXPECT_EQ(refs[i].GetDataBase() == nullptr, closed[i]) << "closed " << at << ", asked " << i;
        }
    }
}

TEST_F(ObjectModelTest, ObjectsMadeDeletedAndMadeAgainAreFoundByUIDAndListedInOrder) {
    IDataBase db;
    // made out of order, some at chosen UIDs
    const uint32 chosen[] = {40, 7, 1000, 3};
    for (uint32 u : chosen) ASSERT_TRUE(db.NewUIDAt(UID(u), kCounterBoss));
    EXPECT_FALSE(db.NewUIDAt(UID(7), kCounterBoss));
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(db.NewUID(kCounterBoss).IsValid());
    InterfacePtr<ICounter>(UIDRef(&db, UID(40)), IID_ICOUNTER)->Set(1);
    ASSERT_EQ(db.DeleteUID(UID(40)), kSuccess);
    EXPECT_FALSE(db.IsValidUID(UID(40)));
    EXPECT_EQ(db.GetClass(UID(40)), kInvalidClass);
    // the UID made again is a new object
    ASSERT_TRUE(db.NewUIDAt(UID(40), kCounterBoss));
    InterfacePtr<ICounter> again(UIDRef(&db, UID(40)), IID_ICOUNTER);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Get(), 0);
    for (uint32 u : chosen) EXPECT_EQ(db.GetClass(UID(u)), kCounterBoss) << u;
    const std::vector<UID> uids = db.GetUIDs();
    EXPECT_EQ(uids.size(), 54u);
    EXPECT_TRUE(std::is_sorted(uids.begin(), uids.end(), [](UID a, UID b) { return a.Get() < b.Get(); }));
    for (UID u : uids) EXPECT_TRUE(db.IsValidUID(u)) << u.Get();
    EXPECT_EQ(ImagesOf(db).size(), uids.size());
}

TEST_F(ObjectModelTest, ObjectsAtStrayLargeUIDsAreFoundBesideTheDenseOnes) {
    IDataBase db;
    // dense UIDs, then UIDs far beyond them (as a document file may name),
    // then UIDs that fall between once the dense ones have grown past them
    std::vector<uint32> held;
    for (int i = 0; i < 300; ++i) held.push_back(db.NewUID(kCounterBoss).Get());
    const uint32 stray[] = {4000000000u, 0xFFFFFFFEu, 5000000u, 2500u, 2600u};
    for (uint32 u : stray) {
        ASSERT_TRUE(db.NewUIDAt(UID(u), kCounterBoss)) << u;
        held.push_back(u);
    }
    for (uint32 u = 301; u <= 3300; ++u) {
        if (u == 2500 || u == 2600) continue;
        ASSERT_TRUE(db.NewUIDAt(UID(u), kCounterBoss)) << u;
        held.push_back(u);
    }
    // deleting and making again, at both kinds of place
    for (uint32 u : {4000000000u, 2500u, 17u}) {
        ASSERT_EQ(kSuccess, db.DeleteUID(UID(u))) << u;
        EXPECT_FALSE(db.IsValidUID(UID(u))) << u;
        EXPECT_EQ(nullptr, UIDRef(&db, UID(u)).Instantiate(IID_ICOUNTER)) << u;
        ASSERT_TRUE(db.NewUIDAt(UID(u), kCounterBoss)) << u;
    }
    for (uint32 u : held) {
        InterfacePtr<ICounter> counter(UIDRef(&db, UID(u)), IID_ICOUNTER);
        ASSERT_TRUE(counter) << u;
        EXPECT_EQ(UID(u), ::GetUID(counter)) << u;
    }
    for (uint32 u : {0u, 4000000001u, 5000001u, 3999999999u}) EXPECT_FALSE(db.IsValidUID(UID(u))) << u;
    // listed once each in UID order, the stray ones among the dense ones
    std::sort(held.begin(), held.end());
    std::vector<uint32> listed;
    for (UID u : db.GetUIDs()) listed.push_back(u.Get());
    EXPECT_EQ(held, listed);
    const std::vector<IDataBase::ObjectImage> images = ImagesOf(db);
    ASSERT_EQ(images.size(), held.size());
    for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(images[i].uid.Get(), held[i]) << i;
}

TEST_F(ObjectModelTest, ObjectsAnswerByTheirClassAsItStoodWhenTheyWereMade) {
    ObjectModel& om = ObjectModel::Get();
    const ClassID cls(0x500078);
    const PluginID addInOwner(0x500002);
    ASSERT_EQ(kSuccess, om.DeclareClass(
                            {cls, kInvalidClass, "kGrowingBoss", PluginID(0x500000), {{IID_ICOUNTER, kCounterImpl}}}));
    IDataBase db;
    const UID before = db.NewUID(cls);
    om.AddIn(cls, addInOwner, {{IID_IOBSERVER, kRecordingObserverImpl}});
    const UID with = db.NewUID(cls), alsoWith = db.NewUID(cls);
    om.UnregisterPlugin(addInOwner);
    const UID after = db.NewUID(cls);
    struct Case {
        UID uid;
        bool observer;
    } cases[] = {{before, false}, {with, true}, {alsoWith, true}, {after, false}};
    for (const Case& c : cases) {
        UIDRef ref(&db, c.uid);
        EXPECT_NE(nullptr, InterfacePtr<ICounter>(ref, IID_ICOUNTER).get()) << c.uid.Get();
        EXPECT_EQ(c.observer, InterfacePtr<IObserver>(ref, IID_IOBSERVER).get() != nullptr) << c.uid.Get();
    }
}

// Objects of a class made when asked for cost their class alone until an
// interface of theirs is asked for (or data is read into them); until then
// they answer, list and write their images as made ones do.
TEST_F(ObjectModelTest, ObjectsOfAClassMadeWhenAskedForAreMadeAtTheirFirstUse) {
    ObjectModel& om = ObjectModel::Get();
    const ClassID lazy(0x500079), extended(0x50007A);
    for (ClassID cls : {lazy, extended}) {
        ASSERT_EQ(kSuccess, om.DeclareClass(
                                {cls, kInvalidClass, "kLazyBoss", PluginID(0x500000), {{IID_ICOUNTER, kCounterImpl}}}));
        om.SetMadeWhenAsked(cls);
    }
    om.AddIn(extended, PluginID(0x500002), {{IID_IOBSERVER, kRecordingObserverImpl}});
    IDataBase db;
    const UID a = db.NewUID(lazy), b = db.NewUID(lazy);
    ASSERT_TRUE(db.NewUIDAt(UID(40), lazy));
    EXPECT_FALSE(db.NewUIDAt(UID(40), lazy));
    EXPECT_EQ(0, gLiveCounters);
    EXPECT_TRUE(db.IsValidUID(a));
    EXPECT_EQ(lazy, db.GetClass(UID(40)));
    EXPECT_EQ(3u, db.GetUIDs().size());
    // the image of an object not made is that of a new one; it stays unmade
    const std::vector<IDataBase::ObjectImage> images = ImagesOf(db);
    ASSERT_EQ(3u, images.size());
    ASSERT_EQ(1u, images[0].data.size());
    EXPECT_EQ(kCounterImpl, images[0].data[0].first);
    EXPECT_EQ(0, gLiveCounters);
    // made once, at the first query
    InterfacePtr<ICounter> first(UIDRef(&db, a), IID_ICOUNTER);
    ASSERT_TRUE(first);
    EXPECT_EQ(1, gLiveCounters);
    first->Set(7);
    InterfacePtr<ICounter> again(UIDRef(&db, a), IID_ICOUNTER);
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(a, ::GetUID(again));
    EXPECT_EQ(images[0].data, db.WriteImage(b).data);
    // deleting one not made makes nothing
    ASSERT_EQ(kSuccess, db.DeleteUID(b));
    EXPECT_FALSE(db.IsValidUID(b));
    EXPECT_EQ(nullptr, UIDRef(&db, b).Instantiate(IID_ICOUNTER));
    EXPECT_EQ(1, gLiveCounters);
    // read back: an image with data makes its object, one without does not
    {
        IDataBase other;
        for (const auto& img : ImagesOf(db)) other.ReadImage(img);
        EXPECT_EQ(3, gLiveCounters);
        InterfacePtr<ICounter> read(UIDRef(&other, a), IID_ICOUNTER);
        ASSERT_TRUE(read);
        EXPECT_EQ(7, read->Get());
        other.ReadImage({UID(90), lazy, {}});
        EXPECT_EQ(lazy, other.GetClass(UID(90)));
        EXPECT_EQ(3, gLiveCounters);
    }
    EXPECT_EQ(1, gLiveCounters);
    // a class a plug-in adds to is made at once
    const UID whole = db.NewUID(extended);
    EXPECT_EQ(2, gLiveCounters);
    EXPECT_NE(nullptr, InterfacePtr<IObserver>(UIDRef(&db, whole), IID_IOBSERVER).get());
}

TEST_F(ObjectModelTest, PersistentImplementationsRoundTripThroughImages) {
    IDataBase a;
    UID uid = a.NewUID(kCounterBoss);
    a.SetModified(kFalse);
    InterfacePtr<ICounter>(UIDRef(&a, uid), IID_ICOUNTER)->Set(41);
    EXPECT_TRUE(a.IsModified());
    auto images = ImagesOf(a);
    IDataBase b;
    for (const auto& img : images) b.ReadImage(img);
    InterfacePtr<ICounter> c(UIDRef(&b, uid), IID_ICOUNTER);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Get(), 41);
    EXPECT_EQ(b.NewUID(kCounterBoss).Get(), uid.Get() + 1);
}

// A document of many objects is saved often: making an object allocates
// its block alone, and writing every object's image allocates for the
// whole database (none when written again into the same lists), making no
// object of a class that writes nothing.
TEST_F(ObjectModelTest, ObjectsAndTheirImagesAllocateLittleForEachObject) {
    if (AllocationsMade() < 0) GTEST_SKIP() << "allocations are counted in sanitizer builds only";
    ObjectModel& om = ObjectModel::Get();
    uint32 subjectImpl = 0;
    ASSERT_TRUE(om.LookUpName("kSubjectImpl", subjectImpl));
    const ClassID silent(0x50007B);
    ASSERT_EQ(kSuccess, om.DeclareClass({silent,
                                         kInvalidClass,
                                         "kSilentBoss",
                                         PluginID(0x500000),
                                         {{IID_ISUBJECT, ImplementationID(subjectImpl)}}}));
    om.SetMadeWhenAsked(silent);
    const int kObjects = 2000;
    IDataBase db;
    db.NewUID(kCounterBoss);  // the class's lists are made once
    const long long beforeMaking = AllocationsMade();
    for (int i = 1; i < kObjects; ++i) ASSERT_TRUE(db.NewUID(kCounterBoss).IsValid());
    const long long making = AllocationsMade() - beforeMaking;
    EXPECT_LE(making, kObjects + 40);
    for (int i = 0; i < kObjects; ++i) ASSERT_TRUE(db.NewUID(silent).IsValid());
    int32 value = 0;
    for (UID u : db.GetUIDs())
        if (db.GetClass(u) == kCounterBoss) InterfacePtr<ICounter>(UIDRef(&db, u), IID_ICOUNTER)->Set(++value);

    IDataBase::ObjectImages images;
    const long long beforeWriting = AllocationsMade();
    db.WriteImages(&images);
    const long long writing = AllocationsMade() - beforeWriting;
    db.WriteImages(&images);
    const long long writingAgain = AllocationsMade() - beforeWriting - writing;
    EXPECT_LE(writing, 100);
    EXPECT_EQ(writingAgain, 0);
    // each image as it was: a counter's value, and nothing for the others
    ASSERT_EQ(images.size(), static_cast<size_t>(2 * kObjects));
    for (size_t i : {size_t(0), size_t(1), size_t(kObjects - 1)}) {
        MemoryWriteStream expected;
        int32 v = static_cast<int32>(i + 1);
        expected.XferInt32(v);
        const IDataBase::ObjectImage image = images.ImageOf(i);
        EXPECT_EQ(image.cls, kCounterBoss) << i;
        ASSERT_EQ(image.data.size(), 1u) << i;
        EXPECT_EQ(image.data[0].first, kCounterImpl) << i;
        EXPECT_EQ(image.data[0].second, expected.Bytes()) << i;
    }
    for (size_t i : {size_t(kObjects), size_t(2 * kObjects - 1)}) {
        EXPECT_EQ(images[i].cls, silent) << i;
        EXPECT_EQ(images[i].partCount, 0u) << i;
    }
    IDataBase::ObjectImages again;
    db.WriteImages(&again);
    EXPECT_TRUE(again == images);
    InterfacePtr<ICounter>(UIDRef(&db, images[3].uid), IID_ICOUNTER)->Set(-1);
    db.WriteImages(&again);
    EXPECT_FALSE(again == images);
}

// A save asks of each object not made yet whether its class writes
// anything: however many classes a database's objects are of, and in
// whatever order they come, every image is the one the object writes on
// its own.
TEST_F(ObjectModelTest, ImagesOfObjectsNotMadeYetAreThoseEachWritesAlone) {
    ObjectModel& om = ObjectModel::Get();
    uint32 subjectImpl = 0;
    ASSERT_TRUE(om.LookUpName("kSubjectImpl", subjectImpl));
    const struct {
        const char* label;
        uint32 classes;
        uint32 rounds;
    } cases[] = {
        {"one class", 1, 3},
        {"a few classes", 5, 4},
        {"more classes than a save holds at once", 40, 3},
        {"many classes once each", 90, 1},
    };
    uint32 firstClass = 0x500200;
    for (const auto& c : cases) {
        // silent and writing classes by turns, their IDs apart by odd steps
        std::vector<ClassID> classes;
        for (uint32 i = 0; i < c.classes; ++i) {
            const ClassID cls(firstClass + 7 * i);
            const bool writes = i % 3 == 1;
            const ImplementationID impl = writes ? kCounterImpl : ImplementationID(subjectImpl);
            ASSERT_EQ(kSuccess, om.DeclareClass({cls, kInvalidClass, "kMixedBoss", PluginID(0x500000),
                                                 {{writes ? IID_ICOUNTER : IID_ISUBJECT, impl}}}))
                << c.label;
            om.SetMadeWhenAsked(cls);
            classes.push_back(cls);
        }
        firstClass += 0x1000;
        IDataBase db;
        for (uint32 r = 0; r < c.rounds; ++r)
            for (uint32 i = 0; i < c.classes; ++i) ASSERT_TRUE(db.NewUID(classes[(i * 7 + r) % c.classes]).IsValid());
        IDataBase::ObjectImages images;
        db.WriteImages(&images);
        ASSERT_EQ(images.size(), static_cast<size_t>(c.classes * c.rounds)) << c.label;
        size_t writing = 0;
        for (size_t i = 0; i < images.size(); ++i) {
            const IDataBase::ObjectImage alone = db.WriteImage(images[i].uid);
            const IDataBase::ObjectImage image = images.ImageOf(i);
            EXPECT_EQ(alone.cls, image.cls) << c.label << " " << i;
            EXPECT_EQ(alone.data, image.data) << c.label << " " << i;
            if (!image.data.empty()) ++writing;
        }
        const size_t writingClasses = (c.classes + 1) / 3;
        EXPECT_EQ(writing, writingClasses * c.rounds) << c.label;
    }
}

// Whether a class writes anything is kept per class: an object not made
// yet writes once its class gains a persistent implementation, however
// it gains it.
TEST_F(ObjectModelTest, AnUnmadeObjectWritesOnceItsClassGainsAPersistentImplementation) {
    ObjectModel& om = ObjectModel::Get();
    const ImplementationID laterImpl(0x500079);
    const struct {
        const char* label;
        ClassID cls;
        std::function<void()> gain;
    } cases[] = {
        {"an add-in", ClassID(0x50007C),
         [&] {
             om.AddIn(ClassID(0x50007C), PluginID(0x500001), {{PMIID(0x500078), kCounterImpl}});
         }},
        {"an implementation registered later", ClassID(0x50007D),
         [&] { ASSERT_EQ(kSuccess, om.RegisterImplementation(PersistentRecord<Counter>(laterImpl))); }},
    };
    for (const auto& c : cases) {
        const ImplementationID declared = c.cls == ClassID(0x50007D) ? laterImpl : ImplementationID(0x50007A);
        ASSERT_EQ(kSuccess,
                  om.DeclareClass({c.cls, kInvalidClass, "kLaterBoss", PluginID(0x500000), {{IID_ICOUNTER, declared}}}))
            << c.label;
        om.SetMadeWhenAsked(c.cls);
        IDataBase db;
        const UID uid = db.NewUID(c.cls);
        ASSERT_TRUE(uid.IsValid()) << c.label;
        IDataBase::ObjectImages images;
        db.WriteImages(&images);
        ASSERT_EQ(1u, images.size()) << c.label;
        EXPECT_EQ(0u, images[0].partCount) << c.label;
        c.gain();
        db.WriteImages(&images);
        ASSERT_EQ(1u, images.size()) << c.label;
        EXPECT_EQ(1u, images[0].partCount) << c.label;
        EXPECT_EQ(c.cls, images[0].cls) << c.label;
    }
}

TEST_F(ObjectModelTest, CommandsRunDoThenNotifyAndAreJournaled) {
    IDataBase db;
    UID u1 = db.NewUID(kCounterBoss), u2 = db.NewUID(kCounterBoss);
    UIDList items(&db);
    items.Append(u1);
    items.Append(u2);

    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kCounterCmdBoss));
    ASSERT_TRUE(cmd);
    cmd->SetItemList(items);
    cmd->SetCreatorID(3);
    CmdUtils::BeginCommandSequence();
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    CmdUtils::EndCommandSequence();
    EXPECT_EQ(CounterCmd::gNotified, 1);
    EXPECT_EQ(InterfacePtr<ICounter>(UIDRef(&db, u2), IID_ICOUNTER)->Get(), 1);

    InterfacePtr<ICommand> failing(CmdUtils::CreateCommand(kFailingCmdBoss));
    EXPECT_EQ(CmdUtils::ProcessCommand(failing), 7);
    EXPECT_EQ(CounterCmd::gNotified, 1) << "a failed command must not notify";
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 7);

    // A command on a deleted item fails without crashing.
    db.DeleteUID(u1);
    InterfacePtr<ICommand> stale(CmdUtils::CreateCommand(kCounterCmdBoss));
    stale->SetItemList(items);
    EXPECT_EQ(CmdUtils::ProcessCommand(stale), kFailure);

    const auto& j = CmdUtils::GetJournal();
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(j[0].commandClass, kCounterCmdBoss);
    EXPECT_EQ(j[0].name, PMString("Count"));
    EXPECT_EQ(j[0].creatorID, 3);
    EXPECT_EQ(j[0].items.Length(), 2);
    EXPECT_EQ(j[0].sequenceDepth, 1);
    EXPECT_EQ(j[1].result, 7);
    EXPECT_EQ(j[2].result, kFailure);
    EXPECT_EQ(CmdUtils::CreateCommand(kCounterBoss), nullptr) << "a class without ICommand is no command";

    // The journal keeps the most recent records only.
    size_t limit = CmdUtils::GetJournalLimit();
    CmdUtils::SetJournalLimit(2);
    EXPECT_EQ(CmdUtils::GetJournal().size(), 2u);
    EXPECT_EQ(CmdUtils::GetJournal().back().result, kFailure);
    InterfacePtr<ICommand> last(CmdUtils::CreateCommand(kFailingCmdBoss));
    CmdUtils::ProcessCommand(last);
    EXPECT_EQ(CmdUtils::GetJournal().size(), 2u);
    EXPECT_EQ(CmdUtils::GetJournal().front().result, kFailure);
    EXPECT_EQ(CmdUtils::GetJournal().back().result, 7);
    CmdUtils::SetJournalLimit(limit);
    EXPECT_EQ(CmdUtils::ProcessCommand(nullptr), kFailure);
}

std::vector<CommandRecord> gReported;

TEST_F(ObjectModelTest, CommandsAreReportedToTheReceiverInPlaceOfTheJournal) {
    const CmdUtils::CommandReceiver journal =
        CmdUtils::SetCommandReceiver([](const CommandRecord& r) { gReported.push_back(r); });
    ASSERT_NE(nullptr, journal) << "the testing module's journal receives the reports";
    gReported.clear();
    InterfacePtr<ICommand> failing(CmdUtils::CreateCommand(kFailingCmdBoss));
    EXPECT_EQ(CmdUtils::ProcessCommand(failing), 7);
    ASSERT_EQ(1u, gReported.size());
    EXPECT_EQ(7, gReported[0].result);
    EXPECT_TRUE(CmdUtils::GetJournal().empty());
    // Without a receiver the command runs just the same and nothing is kept.
    CmdUtils::SetCommandReceiver(nullptr);
    InterfacePtr<ICommand> again(CmdUtils::CreateCommand(kFailingCmdBoss));
    EXPECT_EQ(CmdUtils::ProcessCommand(again), 7);
    EXPECT_EQ(1u, gReported.size());
    CmdUtils::SetCommandReceiver(journal);
    InterfacePtr<ICommand> kept(CmdUtils::CreateCommand(kFailingCmdBoss));
    CmdUtils::ProcessCommand(kept);
    EXPECT_EQ(1u, CmdUtils::GetJournal().size());
}

// A batch turns reports off: its commands run (a failure stays a failure)
// and the journal keeps none of them; with reports on again it keeps them.
TEST_F(ObjectModelTest, CommandsOfABatchWithoutReportsAreNotKept) {
    CmdUtils::ClearJournal();
    ASSERT_TRUE(CmdUtils::IsReportingCommands());
    EXPECT_EQ(CmdUtils::SetReportingCommands(kFalse), kTrue);
    InterfacePtr<ICommand> batch(CmdUtils::CreateCommand(kFailingCmdBoss));
    EXPECT_EQ(CmdUtils::ProcessCommand(batch), 7);
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 7);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_TRUE(CmdUtils::GetJournal().empty());
    EXPECT_EQ(CmdUtils::SetReportingCommands(kTrue), kFalse);
    InterfacePtr<ICommand> kept(CmdUtils::CreateCommand(kFailingCmdBoss));
    EXPECT_EQ(CmdUtils::ProcessCommand(kept), 7);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    ASSERT_EQ(CmdUtils::GetJournal().size(), 1u);
    EXPECT_EQ(CmdUtils::GetJournal().back().result, 7);
}

// Sequences begin and end many times in a run: each new one is unnamed,
// the ended outermost ones keep their names and codes, and once some have
// ended, beginning and ending more allocates nothing.
TEST_F(ObjectModelTest, SequencesBegunAgainStartUnnamedAndCostNoAllocation) {
    CmdUtils::ClearEndedSequences();
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    const char* const names[] = {"first", "", "third"};
    for (const char* name : names) {
        ICommandSequence* outer = CmdUtils::BeginCommandSequence();
        ICommandSequence* inner = CmdUtils::BeginCommandSequence();
        ASSERT_TRUE(outer && inner);
        EXPECT_TRUE(outer->GetName().IsEmpty()) << name;
        EXPECT_TRUE(inner->GetName().IsEmpty()) << name;
        inner->SetName(PMString("inner"));
        if (*name) outer->SetName(PMString(name));
        if (*name == 't') ErrorUtils::PMSetGlobalErrorCode(5);
        CmdUtils::EndCommandSequence(outer);
    }
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    const std::vector<CmdUtils::SequenceRecord>& ended = CmdUtils::GetEndedSequences();
    ASSERT_EQ(ended.size(), 3u);
    for (size_t i = 0; i < ended.size(); ++i) {
        EXPECT_EQ(ended[i].name, PMString(names[i])) << i;
        EXPECT_EQ(ended[i].error, i == 2 ? 5 : kSuccess) << i;
        EXPECT_EQ(ended[i].undone, i == 2 ? kTrue : kFalse) << i;
    }
    if (AllocationsMade() < 0) return;  // counted in sanitizer builds only
    const int runs = 500;
    for (int i = 0; i < 200; ++i) {  // the ended list at its full length
        CmdUtils::BeginCommandSequence();
        CmdUtils::EndCommandSequence();
    }
    const long long before = AllocationsMade();
    for (int i = 0; i < runs; ++i) {
        CmdUtils::BeginCommandSequence();
        CmdUtils::BeginCommandSequence();
        CmdUtils::EndCommandSequence();
        CmdUtils::EndCommandSequence();
    }
    EXPECT_LE(AllocationsMade() - before, runs / 100);
    CmdUtils::ClearEndedSequences();
}

// A burst of changes without data is told to a lazy observer once; changes
// with data are each kept, and the burst may queue again after the flush.
TEST_F(ObjectModelTest, LazyChangesWithoutDataAreToldOncePerFlush) {
    IDataBase db;
    UID subjectUID = db.NewUID(kCounterBoss);
    InterfacePtr<ISubject> subject(UIDRef(&db, subjectUID), IID_ISUBJECT);
    InterfacePtr<IObserver> lazy(
        static_cast<IObserver*>(ObjectModel::Get().CreateInstance(kObserverBoss, IID_IOBSERVER)));
    ASSERT_TRUE(subject && lazy);
    subject->AttachObserver(ISubject::kLazyAttachment, lazy, kTestProtocol);
    for (int i = 0; i < 100; ++i) subject->ModelChange(ClassID(0x99), kTestProtocol, nil);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 1);
    ListLazyNotificationData data;
    subject->ModelChange(ClassID(0x99), kTestProtocol, nil, &data);
    subject->ModelChange(ClassID(0x99), kTestProtocol, nil, &data);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 3);
    HostNotifications::FlushLazy();
    EXPECT_EQ(gSeen.size(), 3u);
    subject->ModelChange(ClassID(0x99), kTestProtocol, nil);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 1);
    subject->DetachObserver(ISubject::kLazyAttachment, lazy, kTestProtocol);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 0);
    subject->AttachObserver(ISubject::kLazyAttachment, lazy, kTestProtocol);
    subject->ModelChange(ClassID(0x99), kTestProtocol, nil);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 1) << "a detached observer's queued change is forgotten";
    subject->DetachObserver(ISubject::kLazyAttachment, lazy, kTestProtocol);
}

// A subject that goes, or loses its lazy observer, takes its own queued
// changes with it and leaves the others' queued, whether it had changes
// queued before the last flush, after it, or none.
TEST_F(ObjectModelTest, ASubjectThatGoesTakesOnlyItsOwnQueuedChanges) {
    IDataBase db;
    InterfacePtr<IObserver> lazy(
        static_cast<IObserver*>(ObjectModel::Get().CreateInstance(kObserverBoss, IID_IOBSERVER)));
    ASSERT_TRUE(lazy);
    const UID first = db.NewUID(kCounterBoss), second = db.NewUID(kCounterBoss), quiet = db.NewUID(kCounterBoss);
    auto subjectOf = [&](UID uid) { return InterfacePtr<ISubject>(UIDRef(&db, uid), IID_ISUBJECT); };
    ListLazyNotificationData data;
    for (UID uid : {first, second, quiet})
        subjectOf(uid)->AttachObserver(ISubject::kLazyAttachment, lazy, kTestProtocol);
    for (UID uid : {first, second}) {
        subjectOf(uid)->ModelChange(ClassID(0x99), kTestProtocol, nil);
        subjectOf(uid)->ModelChange(ClassID(0x99), kTestProtocol, nil, &data);
    }
    ASSERT_EQ(HostNotifications::CountPendingLazy(), 4);
    HostNotifications::FlushLazy();
    ASSERT_EQ(gSeen.size(), 4u);
    gSeen.clear();

    // queued again after the flush: the subject still knows it has some
    subjectOf(first)->ModelChange(ClassID(0x99), kTestProtocol, nil, &data);
    subjectOf(second)->ModelChange(ClassID(0x99), kTestProtocol, nil);
    subjectOf(second)->ModelChange(ClassID(0x99), kTestProtocol, nil, &data);
    ASSERT_EQ(HostNotifications::CountPendingLazy(), 3);
    ASSERT_EQ(db.DeleteUID(quiet), kSuccess);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 3) << "a subject with nothing queued drops nothing";
    ASSERT_EQ(db.DeleteUID(first), kSuccess);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 2);
    subjectOf(second)->DetachObserver(ISubject::kLazyAttachment, lazy, kTestProtocol);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 0);
    HostNotifications::FlushLazy();
    EXPECT_TRUE(gSeen.empty());

    // a subject made afterwards, perhaps where a gone one was, starts clean
    const UID later = db.NewUID(kCounterBoss);
    subjectOf(later)->AttachObserver(ISubject::kLazyAttachment, lazy, kTestProtocol);
    subjectOf(later)->ModelChange(ClassID(0x99), kTestProtocol, nil);
    ASSERT_EQ(db.DeleteUID(later), kSuccess);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 0);
    HostNotifications::FlushLazy();
    EXPECT_TRUE(gSeen.empty());
    ASSERT_EQ(db.DeleteUID(second), kSuccess);
}

// Thousands of changes dropped at once, queued between others, leave the
// others queued in their order, each told once at the flush.
TEST_F(ObjectModelTest, ManyDroppedChangesLeaveTheRestInTheirOrder) {
    IDataBase db;
    InterfacePtr<IObserver> lazy(
        static_cast<IObserver*>(ObjectModel::Get().CreateInstance(kObserverBoss, IID_IOBSERVER)));
    ASSERT_TRUE(lazy);
    const UID busy = db.NewUID(kCounterBoss), other = db.NewUID(kCounterBoss);
    auto subjectOf = [&](UID uid) { return InterfacePtr<ISubject>(UIDRef(&db, uid), IID_ISUBJECT); };
    for (UID uid : {busy, other}) subjectOf(uid)->AttachObserver(ISubject::kLazyAttachment, lazy, kTestProtocol);
    ListLazyNotificationData none, growing;
    for (int i = 0; i < 3000; ++i) {
        if (i % 300 == 0) {
            growing.ItemChanged(UIDRef(&db, other));  // the other's changes carry 1, 2, ... items
            subjectOf(other)->ModelChange(ClassID(0x99), kTestProtocol, nil, &growing);
        }
        subjectOf(busy)->ModelChange(ClassID(0x99), kTestProtocol, nil, &none);
    }
    ASSERT_EQ(HostNotifications::CountPendingLazy(), 3010);
    ASSERT_EQ(db.DeleteUID(busy), kSuccess);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 10);
    growing.ItemChanged(UIDRef(&db, other));
    subjectOf(other)->ModelChange(ClassID(0x99), kTestProtocol, nil, &growing);
    HostNotifications::FlushLazy();
    ASSERT_EQ(gSeen.size(), 11u);
    for (size_t i = 0; i < gSeen.size(); ++i) EXPECT_EQ(gSeen[i].change, ClassID(static_cast<uint32>(i + 1))) << i;
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 0);
    ASSERT_EQ(db.DeleteUID(other), kSuccess);
}

TEST_F(ObjectModelTest, RegularObserversHearAtOnceLazyOnesAtTheFlush) {
    IDataBase db;
    UID subjectUID = db.NewUID(kCounterBoss);
    InterfacePtr<ISubject> subject(UIDRef(&db, subjectUID), IID_ISUBJECT);
    InterfacePtr<IObserver> regular(
        static_cast<IObserver*>(ObjectModel::Get().CreateInstance(kObserverBoss, IID_IOBSERVER)));
    InterfacePtr<IObserver> lazy(
        static_cast<IObserver*>(ObjectModel::Get().CreateInstance(kObserverBoss, IID_IOBSERVER)));
    ASSERT_TRUE(subject && regular && lazy);
    subject->AttachObserver(regular, kTestProtocol);
    subject->AttachObserver(regular, kTestProtocol);  // once only
    subject->AttachObserver(ISubject::kLazyAttachment, lazy, kTestProtocol);
    EXPECT_TRUE(subject->IsAttached(lazy, kTestProtocol));

    ListLazyNotificationData data;
    data.ItemChanged(UIDRef(&db, subjectUID));
    data.ItemChanged(UIDRef(&db, subjectUID));
    int by = 0;
    subject->ModelChange(ClassID(0x99), kTestProtocol, &by, &data);
    subject->ModelChange(ClassID(0x98), PMIID(0x1234), &by);  // nobody listens to that protocol
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].change, ClassID(0x99));
    EXPECT_EQ(gSeen[0].changedBy, &by);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 1);

    HostNotifications::FlushLazy();
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_TRUE(gSeen[1].lazy);
    EXPECT_EQ(gSeen[1].change, ClassID(2)) << "the lazy data carries both changed items";
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 0);

    // An observer may detach while it is told.
    static_cast<RecordingObserver*>(regular.get())->detachFrom = subject;
    subject->Change(ClassID(0x97), kTestProtocol);
    subject->Change(ClassID(0x96), kTestProtocol);
    EXPECT_EQ(gSeen.size(), 3u);
    subject->DetachObserver(ISubject::kLazyAttachment, lazy, kTestProtocol);
    subject->ModelChange(ClassID(0x95), kTestProtocol, nil);
    EXPECT_EQ(HostNotifications::CountPendingLazy(), 0);
}

// Bosses made through a group sit next to each other in its block while
// they fit; each is released alone, in any order, before or after the
// group goes, and its implementations go with it. A checked build reports
// a use of a boss gone, or of the block's room no boss took, as it would
// for a block of its own.
struct GroupCase {
    const char* name;
    int fitting;                 // the bosses the block is made for
    std::vector<int> releases;   // the bosses in the order released; -1: the group goes
};

const GroupCase kGroupCases[] = {
    {"TheGroupGoesFirst", 3, {-1, 0, 1, 2}},
    {"TheGroupGoesLast", 3, {2, 1, 0, -1}},
    {"TheGroupGoesBetweenReleases", 3, {1, -1, 0, 2}},
    {"BossesBeyondTheBlockHaveTheirOwn", 2, {3, 0, -1, 2, 1}},
    {"NoBlockForNoBytes", 0, {0, -1, 1}},
    {"RoomIsLeftInTheBlock", 4, {0, 1, -1}},
};

class BossGroupTest : public ObjectModelTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(BossGroupTest, BossesShareTheBlockAndGoAloneInAnyOrder) {
    const GroupCase& c = GetParam();
    InterfacePtr<ICounter> first(static_cast<ICounter*>(ObjectModel::Get().CreateInstance(kCounterBoss, IID_ICOUNTER)));
    ASSERT_TRUE(first);
    const size_t size = BossGroup::GetKnownSize(kCounterBoss);
    ASSERT_GT(size, sizeof(Counter));
    ASSERT_EQ(size % alignof(std::max_align_t), 0u);
    first.reset();
    const int live = gLiveCounters;

    auto group = std::make_unique<BossGroup>(size * static_cast<size_t>(c.fitting));
    const int made = static_cast<int>(std::count_if(c.releases.begin(), c.releases.end(), [](int r) { return r >= 0; }));
    std::vector<ICounter*> counters;
    for (int i = 0; i < made; ++i) {
        counters.push_back(static_cast<ICounter*>(group->CreateInstance(kCounterBoss, IID_ICOUNTER)));
        ASSERT_TRUE(counters.back());
        counters.back()->Set(100 + i);
    }
    for (int i = 1; i < std::min(made, c.fitting); ++i)
        EXPECT_EQ(reinterpret_cast<const char*>(counters[i]) - reinterpret_cast<const char*>(counters[i - 1]),
                  static_cast<std::ptrdiff_t>(size))
            << i;
    for (int i = 0; i < made; ++i) EXPECT_EQ(counters[i]->Get(), 100 + i) << i;
    EXPECT_EQ(gLiveCounters, live + made);
    if (made > 0 && made < c.fitting) {
        EXPECT_TRUE(IsPoisoned(reinterpret_cast<const char*>(counters[made - 1]) + size));
    }

    int released = 0;
    for (int r : c.releases) {
        if (r < 0) {
            group.reset();
            continue;
        }
        const void* gone = counters[r];
        counters[r]->Release();
        counters[r] = nil;
        EXPECT_TRUE(IsPoisoned(gone)) << r;
        EXPECT_EQ(gLiveCounters, live + made - ++released);
        for (int i = 0; i < made; ++i)
            if (counters[i]) {
                EXPECT_EQ(counters[i]->Get(), 100 + i) << i;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, BossGroupTest, ::testing::ValuesIn(kGroupCases), CaseNameOf<&GroupCase::name>());

// The images of a save are each object's image as it would be written on
// its own, however many classes the objects not made yet are of, whether
// those write anything or not, and in whatever order they come.
struct ClassMixCase {
    const char* name;
    int silentClasses;   // made when asked, nothing persistent
    int writingClasses;  // made when asked, with a persistent implementation
    int objectsEach;
};

const ClassMixCase kClassMixes[] = {
    {"OneSilentClass", 1, 0, 5},
    {"SilentAndWritingClasses", 3, 2, 4},
    {"ManySilentClasses", 40, 0, 3},
    {"ManyClassesOfBothKinds", 30, 10, 2},
    {"WritingClassesOnly", 0, 4, 3},
};

class ImagesOfClassMixTest : public ObjectModelTest, public ::testing::WithParamInterface<ClassMixCase> {};

TEST_P(ImagesOfClassMixTest, EachImageIsTheObjectsOwn) {
    const ClassMixCase& c = GetParam();
    ObjectModel& om = ObjectModel::Get();
    uint32 subjectImpl = 0;
    ASSERT_TRUE(om.LookUpName("kSubjectImpl", subjectImpl));
    std::vector<ClassID> classes;
    for (int k = 0; k < c.silentClasses + c.writingClasses; ++k) {
        const ClassID cls(0x500200 + static_cast<uint32>(k));
        const bool writes = k >= c.silentClasses;
        ASSERT_EQ(kSuccess, om.DeclareClass({cls,
                                             kInvalidClass,
                                             "kMixBoss",
                                             PluginID(0x500000),
                                             {writes ? std::pair<PMIID, ImplementationID>{IID_ICOUNTER, kCounterImpl}
                                                     : std::pair<PMIID, ImplementationID>{
                                                           IID_ISUBJECT, ImplementationID(subjectImpl)}}}));
        om.SetMadeWhenAsked(cls);
        classes.push_back(cls);
    }
    IDataBase db;
    // the classes taken in turn, a made counter now and then among them
    for (int round = 0; round < c.objectsEach; ++round) {
        for (const ClassID cls : classes) ASSERT_TRUE(db.NewUID(cls).IsValid());
        InterfacePtr<ICounter>(UIDRef(&db, db.NewUID(kCounterBoss)), IID_ICOUNTER)->Set(round + 7);
    }
    IDataBase::ObjectImages images;
    db.WriteImages(&images);
    const std::vector<UID> uids = db.GetUIDs();
    ASSERT_EQ(images.size(), uids.size());
    size_t parts = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        const IDataBase::ObjectImage saved = images.ImageOf(i);
        const IDataBase::ObjectImage own = db.WriteImage(uids[i]);
        EXPECT_EQ(saved.uid, own.uid);
        EXPECT_EQ(saved.cls, own.cls);
        EXPECT_EQ(saved.cls, db.GetClass(uids[i]));
        EXPECT_EQ(saved.data, own.data);
        parts += saved.data.size();
    }
    // a part for each counter, made or not
    EXPECT_EQ(parts, static_cast<size_t>((c.writingClasses + 1) * c.objectsEach));
}

INSTANTIATE_TEST_SUITE_P(Mixes, ImagesOfClassMixTest, ::testing::ValuesIn(kClassMixes),
                         CaseNameOf<&ClassMixCase::name>());

// Whether a new object is made at once or left until it is asked for
// follows the model as it stands when the object is made: a change between
// two new objects of a class is seen by the second.
struct MadeWhenAskedChangeCase {
    const char* name;
    bool madeWhenAskedFirst;  // the class is made when asked before the first object
    bool addedToFirst;        // and a plug-in adds to it
    void (*change)(ObjectModel& om, ClassID cls);
    bool secondMadeAtOnce;
};

constexpr ClassID kChangingBoss(0x500300);
constexpr PluginID kAddingPlugin(0x500003);

void AddToClass(ObjectModel& om, ClassID cls) { om.AddIn(cls, kAddingPlugin, {{IID_IOBSERVER, kRecordingObserverImpl}}); }

const MadeWhenAskedChangeCase kMadeWhenAskedChanges[] = {
    {"BecomesMadeWhenAsked", false, false, [](ObjectModel& om, ClassID cls) { om.SetMadeWhenAsked(cls); }, false},
    {"MadeWhenAskedAgain", true, false, [](ObjectModel& om, ClassID cls) { om.SetMadeWhenAsked(cls); }, false},
    {"GainsAnAddIn", true, false, AddToClass, true},
    {"LosesItsAddIn", true, true, [](ObjectModel& om, ClassID) { om.UnregisterPlugin(kAddingPlugin); }, false},
    {"AnotherClassBecomesMadeWhenAsked", false, false,
     [](ObjectModel& om, ClassID) { om.SetMadeWhenAsked(kCounterBoss); }, true},
    {"AnotherClassGainsAnAddIn", true, false, [](ObjectModel& om, ClassID) { AddToClass(om, kCounterBoss); }, false},
};

class MadeWhenAskedChangeTest : public ObjectModelTest,
                                public ::testing::WithParamInterface<MadeWhenAskedChangeCase> {};

TEST_P(MadeWhenAskedChangeTest, TheSecondObjectFollowsTheChangedModel) {
    const MadeWhenAskedChangeCase& c = GetParam();
    ObjectModel& om = ObjectModel::Get();
    ASSERT_EQ(kSuccess, om.DeclareClass({kChangingBoss,
                                         kInvalidClass,
                                         "kChangingBoss",
                                         PluginID(0x500000),
                                         {{IID_ICOUNTER, kCounterImpl}}}));
    if (c.madeWhenAskedFirst) om.SetMadeWhenAsked(kChangingBoss);
    if (c.addedToFirst) AddToClass(om, kChangingBoss);
    IDataBase db;
    const bool firstMadeAtOnce = !c.madeWhenAskedFirst || c.addedToFirst;
    // asked twice each: what is kept from the first answer is the same
    for (int k = 0; k < 2; ++k) {
        const int live = gLiveCounters;
        ASSERT_TRUE(db.NewUID(kChangingBoss).IsValid());
        EXPECT_EQ(firstMadeAtOnce ? 1 : 0, gLiveCounters - live) << k;
    }
    c.change(om, kChangingBoss);
    for (int k = 0; k < 2; ++k) {
        const int live = gLiveCounters;
        const UID second = db.NewUID(kChangingBoss);
        ASSERT_TRUE(second.IsValid());
        EXPECT_EQ(c.secondMadeAtOnce ? 1 : 0, gLiveCounters - live) << k;
        EXPECT_EQ(kChangingBoss, db.GetClass(second));
        EXPECT_NE(nullptr, InterfacePtr<ICounter>(UIDRef(&db, second), IID_ICOUNTER).get());
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, MadeWhenAskedChangeTest, ::testing::ValuesIn(kMadeWhenAskedChanges),
                         CaseNameOf<&MadeWhenAskedChangeCase::name>());

// A new database holds a small document's objects without growing its
// slots, and grows them by doubling beyond: objects not made yet (which
// allocate nothing of their own) cost the slots' growth alone, and are
// found and listed in order however many there are.
struct SlotGrowthCase {
    const char* name;
    int objects;
    int growths;  // the allocations making them all takes
};

const SlotGrowthCase kSlotGrowths[] = {
    {"One", 1, 0},
    {"AFew", 10, 0},
    {"AsManyAsTheFirstSlotsHold", 63, 0},
    {"OneMore", 64, 1},
    {"Two", 2, 0},
    {"ManyMore", 200, 2},
};

class SlotGrowthTest : public ObjectModelTest, public ::testing::WithParamInterface<SlotGrowthCase> {};

TEST_P(SlotGrowthTest, ObjectsNotMadeCostTheSlotsGrowthAlone) {
    const SlotGrowthCase& c = GetParam();
    ObjectModel& om = ObjectModel::Get();
    const ClassID lazy(0x500310);
    ASSERT_EQ(kSuccess, om.DeclareClass({lazy, kInvalidClass, "kLazyBoss", PluginID(0x500000), {{IID_ICOUNTER, kCounterImpl}}}));
    om.SetMadeWhenAsked(lazy);
    IDataBase().NewUID(lazy);  // what is kept for the class is kept before counting
    IDataBase db;
    std::vector<UID> made;
    made.reserve(static_cast<size_t>(c.objects));
    const long long before = AllocationsMade();
    for (int i = 0; i < c.objects; ++i) made.push_back(db.NewUID(lazy));
    const long long allocations = AllocationsMade() - before;
    if (before >= 0) {
        EXPECT_EQ(c.growths, allocations);
    }
    EXPECT_EQ(0, gLiveCounters);
    EXPECT_EQ(made, db.GetUIDs());
    for (const UID u : made) EXPECT_EQ(lazy, db.GetClass(u)) << u.Get();
    EXPECT_FALSE(db.IsValidUID(UID(static_cast<uint32>(c.objects) + 1)));
    EXPECT_FALSE(db.IsValidUID(UID(63)) && c.objects < 63);
}

INSTANTIATE_TEST_SUITE_P(Counts, SlotGrowthTest, ::testing::ValuesIn(kSlotGrowths), CaseNameOf<&SlotGrowthCase::name>());

// A database's changed mark is a bit beside its open transactions' count:
// opening and closing transactions leaves the mark as it was, setting the
// mark leaves the counts as they were, and the mark reads as kTrue or
// kFalse whatever it was given.
struct MarkAndTransactionsCase {
    const char* name;
    int32 opened, closed;
    bool16 markBefore, markBetween;
};
const MarkAndTransactionsCase kMarksAndTransactions[] = {
    {"NoneOpenUnchanged", 0, 0, kFalse, kFalse},
    {"OneOpenMarkedBetween", 1, 0, kFalse, kTrue},
    {"OneClosedMarkedBefore", 1, 1, kTrue, kTrue},
    {"ManyNestedMarkClearedBetween", 5000, 4999, kTrue, kFalse},
    {"MoreClosedThanOpened", 3, 7, kFalse, kTrue},
    {"AnyTrueValueMarks", 2, 1, kFalse, bool16(2)},
};

class MarkAndTransactionsTest : public ::testing::TestWithParam<MarkAndTransactionsCase> {};

TEST_P(MarkAndTransactionsTest, KeepApart) {
    const MarkAndTransactionsCase& c = GetParam();
    IDataBase db(PMString("marks"));
    EXPECT_FALSE(db.IsModified());
    EXPECT_EQ(db.GetOpenTransactions(), 0);
    db.SetModified(c.markBefore);
    for (int32 i = 0; i < c.opened; ++i) db.BeginTransaction();
    EXPECT_EQ(db.IsModified(), c.markBefore ? kTrue : kFalse);
    EXPECT_EQ(db.GetOpenTransactions(), c.opened);
    db.SetModified(c.markBetween);
    EXPECT_EQ(db.GetOpenTransactions(), c.opened);
    for (int32 i = 0; i < c.closed; ++i) db.EndTransaction();
    const int32 stillOpen = std::max(c.opened - c.closed, 0);
    EXPECT_EQ(db.GetOpenTransactions(), stillOpen);
    EXPECT_EQ(db.GetTransactionCount(), c.opened - stillOpen);
    EXPECT_EQ(db.IsModified(), c.markBetween ? kTrue : kFalse);
    db.SetModified(kFalse);
    EXPECT_EQ(db.IsModified(), kFalse);
    EXPECT_EQ(db.GetOpenTransactions(), stillOpen);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkAndTransactionsTest, ::testing::ValuesIn(kMarksAndTransactions),
                         CaseNameOf<&MarkAndTransactionsCase::name>());

// A database lies under every open document: 96 with gaps around its
// changed mark and its transaction counts (the allocator's next size up).
TEST(DataBaseRecordTest, HoldsItsMembersWithoutGaps) { EXPECT_LE(sizeof(IDataBase), 88u); }
