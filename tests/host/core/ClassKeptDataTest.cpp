// What the host keeps for a class once worked out: its interface list, the
// signals its service provider lists and the measurement system's units.
// Each answer is the one the class as declared now gives, through classes
// declared later, add-ins, implementations registered late and plug-ins
// unregistered.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "HostIDs.h"
#include "IMeasurementSystem.h"
#include "ObjectModel.h"
#include "ServiceProviders.h"

// Each test builds a small object model of boss classes and asks it and the host services the same
// questions again and again, before and after the model changes. The fixture resets the one shared
// ObjectModel, registers the host's own model and declares classes whose providers count every
// construction. Signal tests go through HostServices::ServesSignal, interface tests compare the
// ordered lists the model returns, and the last test takes units from the measurement system.
// Where a test is about a change, a question usually comes before it, so that an answer already
// worked out has to give way.
void RegisterHostObjectModel();

namespace {

// Owns everything the fixture sets up. What a test adds later mostly goes under kLaterOwner, so
// unregistering that plug-in takes the additions away and leaves these classes in place.
constexpr PluginID kOwner = PluginID(0x510000);
constexpr PluginID kLaterOwner = PluginID(0x510001);

// The signals, as the documents send them.
constexpr ServiceID kNewSignal = 0xE0C;
constexpr ServiceID kOpenSignal = 0xE0E;
constexpr ServiceID kCloseSignal = 0xE19;
constexpr ServiceID kSaveSignal = 0x7F0160;

constexpr ImplementationID kNewOpenProviderImpl = ImplementationID(0x510001);
constexpr ImplementationID kSaveProviderImpl = ImplementationID(0x510002);
constexpr ImplementationID kEmptyProviderImpl = ImplementationID(0x510003);
// kLateProviderBoss names this implementation, but SetUp does not register it; one test does so
// after the class has already been asked about.
constexpr ImplementationID kLateProviderImpl = ImplementationID(0x510004);
constexpr ImplementationID kMarkImpl = ImplementationID(0x510005);
constexpr ImplementationID kOtherMarkImpl = ImplementationID(0x510006);
// Not registered by any test, so the provider of kMissingProviderBoss can't be made.
constexpr ImplementationID kMissingImpl = ImplementationID(0x51FFFF);

constexpr ClassID kPlainBoss = ClassID(0x510001);
constexpr ClassID kNewOpenBoss = ClassID(0x510002);
constexpr ClassID kSaveBoss = ClassID(0x510003);
constexpr ClassID kInheritingBoss = ClassID(0x510004);
constexpr ClassID kOverridingBoss = ClassID(0x510005);
constexpr ClassID kMissingProviderBoss = ClassID(0x510006);
constexpr ClassID kEmptyProviderBoss = ClassID(0x510007);
constexpr ClassID kLateProviderBoss = ClassID(0x510008);

constexpr PMIID IID_IMARK = PMIID(0x510001);
constexpr PMIID IID_IOTHERMARK = PMIID(0x510002);
constexpr PMIID IID_ITHIRDMARK = PMIID(0x510003);

// Counts constructions of all ListProvider instantiations together, since a static member of the
// template would give each signal list a count of its own.
int gProvidersMade = 0;

// A provider listing the signals it is given, in their order.
template <ServiceID... kIDs>
class ListProvider : public CServiceProvider {
public:
    explicit ListProvider(IPMUnknown* boss) : CServiceProvider(boss) { ++gProvidersMade; }
    void GetName(PMString* name) override { *name = PMString("List"); }
    // With an empty pack this gives the closing 0 of kList, so the call is valid for EmptyProvider
    // too.
    ServiceID GetServiceID() override { return kList[0]; }
    bool16 IsDefaultServiceProvider() override { return kFalse; }
    int32 GetInstantiationPolicy() override { return 0; }
    // Two signals give kTrue, one or none kFalse. EmptyProvider thus looks like a provider with a
    // single ID, and that ID is 0.
    bool16 HasMultipleIDs() const override { return sizeof...(kIDs) > 1 ? kTrue : kFalse; }
    // Appends to what the caller's vector already holds. The end is counted from the pack and not
    // from the array, so the closing 0 is left out: NewOpenProvider adds 2 IDs from an array of 3,
    // EmptyProvider adds none.
    void GetServiceIDs(K2Vector<ServiceID>& ids) override { ids.insert(ids.end(), kList, kList + sizeof...(kIDs)); }

private:
    // The extra 0 keeps the array at one element or more; without it ListProvider<> would declare
    // an array of size zero, which C++ does not allow.
    static constexpr ServiceID kList[] = {kIDs..., 0};
};

// An implementation that only marks its boss.
class Mark : public CPMUnknown<IPMUnknown> {
public:
    explicit Mark(IPMUnknown* boss) : CPMUnknown<IPMUnknown>(boss) {}
};

// Builds the registration record for an implementation class T. The lambdas capture nothing, as T
// alone tells them what to make, destroy and measure, so one class can be registered under several
// IDs, as Mark is under two.
template <class T>
ImplementationRecord Record(ImplementationID id, PluginID owner = kOwner) {
    ImplementationRecord r;
    r.id = id;
    r.owner = owner;
    // Constructs in memory the caller provides, which must hold at least sizeOf() bytes. Null
    // memory gives nil, and the constructor is not run.
    r.create = [](void* mem, IPMUnknown* boss) -> IPMUnknown* { return mem ? new (mem) T(boss) : nil; };
    // The counterpart of the placement new above: it runs the destructor and leaves the memory to
    // whoever provided it. The cast is valid only for an object made by the same T's create.
    r.destroy = [](IPMUnknown* obj) { static_cast<T*>(obj)->~T(); };
    r.sizeOf = []() -> size_t { return sizeof(T); };
    return r;
}

typedef ListProvider<kNewSignal, kOpenSignal> NewOpenProvider;
typedef ListProvider<kSaveSignal> SaveProvider;
typedef ListProvider<> EmptyProvider;

// Gives every test the same starting model. Tests may add to it, unregister from it or reset it,
// since the next SetUp builds it anew.
class ClassKeptDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectModel& om = ObjectModel::Get();
        // The model is shared by the whole process, so whatever an earlier test left has to go
        // before the same IDs are registered again.
        om.Reset();
        // Needed by the units test, which creates a kUtilsBoss that is not among the classes
        // declared below.
        RegisterHostObjectModel();
        ASSERT_EQ(kSuccess, om.RegisterImplementation(Record<NewOpenProvider>(kNewOpenProviderImpl)));
        ASSERT_EQ(kSuccess, om.RegisterImplementation(Record<SaveProvider>(kSaveProviderImpl)));
        ASSERT_EQ(kSuccess, om.RegisterImplementation(Record<EmptyProvider>(kEmptyProviderImpl)));
        ASSERT_EQ(kSuccess, om.RegisterImplementation(Record<Mark>(kMarkImpl)));
        ASSERT_EQ(kSuccess, om.RegisterImplementation(Record<Mark>(kOtherMarkImpl)));
        // Each entry gives the class, its parent, its name, its owner and its own interfaces.
        // kInheritingBoss has no provider entry and so depends on kNewOpenBoss for one, while
        // kOverridingBoss has the same parent but brings its own. Two classes name implementations
        // that are not registered at this point, and declaring them must succeed all the same.
        const BossClassDecl classes[] = {
            {kPlainBoss, kInvalidClass, "kPlainBoss", kOwner, {{IID_IMARK, kMarkImpl}}},
            {kNewOpenBoss, kInvalidClass, "kNewOpenBoss", kOwner, {{IID_IK2SERVICEPROVIDER, kNewOpenProviderImpl}}},
            {kSaveBoss, kInvalidClass, "kSaveBoss", kOwner, {{IID_IK2SERVICEPROVIDER, kSaveProviderImpl}}},
            {kInheritingBoss, kNewOpenBoss, "kInheritingBoss", kOwner, {{IID_IMARK, kMarkImpl}}},
            {kOverridingBoss, kNewOpenBoss, "kOverridingBoss", kOwner, {{IID_IK2SERVICEPROVIDER, kSaveProviderImpl}}},
            {kMissingProviderBoss, kInvalidClass, "kMissingProviderBoss", kOwner, {{IID_IK2SERVICEPROVIDER, kMissingImpl}}},
            {kEmptyProviderBoss, kInvalidClass, "kEmptyProviderBoss", kOwner, {{IID_IK2SERVICEPROVIDER, kEmptyProviderImpl}}},
            {kLateProviderBoss, kInvalidClass, "kLateProviderBoss", kOwner, {{IID_IK2SERVICEPROVIDER, kLateProviderImpl}}},
        };
        for (const BossClassDecl& decl : classes) ASSERT_EQ(kSuccess, om.DeclareClass(decl));
        // Set last, so that a test counts only the providers made by its own questions.
        gProvidersMade = 0;
    }
    void TearDown() override { ObjectModel::Get().Reset(); }
};

// ---------------------------------------------------------------- signals

struct SignalCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    ClassID cls;
    ServiceID signal;
    bool served;
};

// Having no provider and having one that lists nothing are opposites here: kPlainBoss and an
// undeclared class hear every signal asked, while a class whose provider can't be made or lists
// nothing hears none. For inheritance, kInheritingBoss finds its parent's NewOpenProvider, which
// lists 0xE0C and 0xE0E; 0xE0E is therefore served and 0x7F0160 is not.
const SignalCase kSignalCases[] = {
    {"NoProviderHearsNew", kPlainBoss, kNewSignal, true},
    {"NoProviderHearsSave", kPlainBoss, kSaveSignal, true},
    {"ListedFirst", kNewOpenBoss, kNewSignal, true},
    {"ListedSecond", kNewOpenBoss, kOpenSignal, true},
    {"NotListed", kNewOpenBoss, kCloseSignal, false},
    {"OtherProviderListed", kSaveBoss, kSaveSignal, true},
    {"OtherProviderNotListed", kSaveBoss, kNewSignal, false},
    {"InheritedProviderListed", kInheritingBoss, kOpenSignal, true},
    {"InheritedProviderNotListed", kInheritingBoss, kSaveSignal, false},
    {"OwnProviderWinsListed", kOverridingBoss, kSaveSignal, true},
    {"OwnProviderWinsNotListed", kOverridingBoss, kNewSignal, false},
    {"ProviderNotMadeHearsNothing", kMissingProviderBoss, kNewSignal, false},
    {"EmptyListHearsNothing", kEmptyProviderBoss, kSaveSignal, false},
    {"UndeclaredClassHearsAll", ClassID(0x51FFFF), kCloseSignal, true},
};

// Takes its parameter through WithParamInterface because the fixture itself is also used by plain
// TEST_F tests, which have none.
class ServedSignalTest : public ClassKeptDataTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ServedSignalTest, AnswersAsTheProviderListsAndAgainTheSame) {
    const SignalCase& c = GetParam();
    // The first round has to work the answer out on a fresh model, and the later ones must agree
    // with it. The round is printed on failure to tell the two apart.
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(c.served ? kTrue : kFalse, HostServices::ServesSignal(c.cls, c.signal)) << round;
}

INSTANTIATE_TEST_SUITE_P(Classes, ServedSignalTest, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// Every case asked in one run, in turns: each class's provider is made
// once, and asking again makes nothing.
TEST_F(ClassKeptDataTest, ProvidersAreMadeOncePerClassAndAskingAgainAllocatesNothing) {
    // The answers are ignored here, as this pass only causes the providers to be made.
    // kInheritingBoss counts apart from kNewOpenBoss although both use the same implementation.
    // kPlainBoss and the undeclared class have no provider, and the one of kMissingProviderBoss
    // can't be made, so none of them adds to the count.
    for (const SignalCase& c : kSignalCases) HostServices::ServesSignal(c.cls, c.signal);
    // kNewOpenBoss, kSaveBoss, kInheritingBoss, kOverridingBoss, kEmptyProviderBoss
    EXPECT_EQ(5, gProvidersMade);
    // Taken after the first pass, so that what it allocates to keep the answers is not counted.
    const long long before = AllocationsMade();
    // Asks 50 times 14 cases, 700 questions in all. The name after the check is put into a message
    // only when the check fails, so it costs no allocation while all goes well.
    for (int round = 0; round < 50; ++round)
        for (const SignalCase& c : kSignalCases)
            EXPECT_EQ(c.served ? kTrue : kFalse, HostServices::ServesSignal(c.cls, c.signal)) << c.name;
    EXPECT_EQ(5, gProvidersMade);
    // A negative count means there is none to compare, and the check is then skipped.
    if (before >= 0) {
        EXPECT_EQ(0, AllocationsMade() - before);
    }
}

TEST_F(ClassKeptDataTest, ServedSignalsFollowClassesAddInsAndPlugIns) {
    ObjectModel& om = ObjectModel::Get();
    // These two answers are asked for before anything changes: the first must later turn to false
    // and back, and kLateProviderBoss must start to hear a signal once its provider can be made.
    EXPECT_TRUE(HostServices::ServesSignal(kPlainBoss, kSaveSignal));
    EXPECT_FALSE(HostServices::ServesSignal(kLateProviderBoss, kNewSignal));
    // a plug-in adds a provider to a class that had none
    ASSERT_EQ(kSuccess, om.RegisterImplementation(Record<NewOpenProvider>(ImplementationID(0x510010), kLaterOwner)));
    // kPlainBoss has no provider entry of its own, so the add-in's becomes its provider. From then
    // on the class hears only the new and open signals, and the save signal it heard a moment ago
    // is refused.
    om.AddIn(kPlainBoss, kLaterOwner, {{IID_IK2SERVICEPROVIDER, ImplementationID(0x510010)}});
    EXPECT_FALSE(HostServices::ServesSignal(kPlainBoss, kSaveSignal));
    EXPECT_TRUE(HostServices::ServesSignal(kPlainBoss, kOpenSignal));
    // the provider's implementation comes after its class
    ASSERT_EQ(kSuccess, om.RegisterImplementation(Record<SaveProvider>(kLateProviderImpl, kLaterOwner)));
    EXPECT_TRUE(HostServices::ServesSignal(kLateProviderBoss, kSaveSignal));
    // False as before, but for another reason: the provider can now be made and does not list this
    // signal.
    EXPECT_FALSE(HostServices::ServesSignal(kLateProviderBoss, kNewSignal));
    // a class declared later
    const ClassID later(0x510020);
    // Asked while the class is still undeclared, so the answer that it hears everything must not
    // outlive the declaration that follows.
    EXPECT_TRUE(HostServices::ServesSignal(later, kCloseSignal));
    // With no interfaces of its own, the class gets its provider from kSaveBoss alone.
    ASSERT_EQ(kSuccess, om.DeclareClass({later, kSaveBoss, "kLaterBoss", kLaterOwner, {}}));
    EXPECT_FALSE(HostServices::ServesSignal(later, kCloseSignal));
    EXPECT_TRUE(HostServices::ServesSignal(later, kSaveSignal));
    // the plug-in goes, and with it the add-in, the implementation and the class
    om.UnregisterPlugin(kLaterOwner);
    EXPECT_TRUE(HostServices::ServesSignal(kPlainBoss, kSaveSignal));
    // The class belongs to kOwner and stays, still naming an implementation that is gone. It
    // therefore hears nothing, unlike kPlainBoss, which has no provider entry left and hears
    // everything again.
    EXPECT_FALSE(HostServices::ServesSignal(kLateProviderBoss, kSaveSignal));
    EXPECT_TRUE(HostServices::ServesSignal(later, kCloseSignal));
    // a model reset and declared again with another provider
    om.Reset();
    // The same implementation ID now makes a SaveProvider, and the same class ID is declared with
    // it below. Nothing known under these IDs before the reset may decide the answers.
    ASSERT_EQ(kSuccess, om.RegisterImplementation(Record<SaveProvider>(kNewOpenProviderImpl)));
    ASSERT_EQ(kSuccess, om.DeclareClass({kNewOpenBoss, kInvalidClass, "kNewOpenBoss", kOwner,
                                         {{IID_IK2SERVICEPROVIDER, kNewOpenProviderImpl}}}));
    EXPECT_FALSE(HostServices::ServesSignal(kNewOpenBoss, kNewSignal));
    EXPECT_TRUE(HostServices::ServesSignal(kNewOpenBoss, kSaveSignal));
}

// ---------------------------------------------------------------- interface lists

struct InterfacesCase {
    const char* name;
    std::vector<BossClassDecl> classes;
    // Added in this order after all the classes are declared, under kLaterOwner, so that one call
    // can take them all away.
    std::vector<std::pair<ClassID, std::vector<std::pair<PMIID, ImplementationID>>>> addIns;
    ClassID asked;
    // In the order the model must give, as vectors are equal only when their order is too.
    std::vector<std::pair<PMIID, ImplementationID>> expected;
};

// IDs the fixture leaves undeclared, so that each case alone decides what the chain looks like.
constexpr ClassID kA = ClassID(0x510031);
constexpr ClassID kB = ClassID(0x510032);
constexpr ClassID kC = ClassID(0x510033);

// A class gives its own entries, then its add-ins', then its parent's, and the first entry for an
// interface stays. In AddInsAfterOwnBeforeParent, kA's add-in for IID_IMARK loses to kA's own, its
// IID_IOTHERMARK is taken, and kB adds only IID_ITHIRDMARK because its add-in's interface is
// already there. In ParentsRoundAgain the walk goes kB, kC, kA and must end on meeting kB again;
// kA's IID_IMARK comes too late, as kC gave one.
const InterfacesCase kInterfacesCases[] = {
    {"OwnOnly", {{kA, kInvalidClass, "A", kOwner, {{IID_IMARK, kMarkImpl}}}}, {}, kA, {{IID_IMARK, kMarkImpl}}},
    {"Undeclared", {}, {}, kA, {}},
    {"ParentAfterOwn",
     {{kA, kB, "A", kOwner, {{IID_IMARK, kMarkImpl}}}, {kB, kInvalidClass, "B", kOwner, {{IID_IOTHERMARK, kOtherMarkImpl}}}},
     {},
     kA,
     {{IID_IMARK, kMarkImpl}, {IID_IOTHERMARK, kOtherMarkImpl}}},
    {"OwnEntryWins",
     {{kA, kB, "A", kOwner, {{IID_IMARK, kOtherMarkImpl}}}, {kB, kInvalidClass, "B", kOwner, {{IID_IMARK, kMarkImpl}}}},
     {},
     kA,
     {{IID_IMARK, kOtherMarkImpl}}},
    {"AddInsAfterOwnBeforeParent",
     {{kA, kB, "A", kOwner, {{IID_IMARK, kMarkImpl}}}, {kB, kInvalidClass, "B", kOwner, {{IID_ITHIRDMARK, kMarkImpl}}}},
     {{kA, {{IID_IMARK, kOtherMarkImpl}, {IID_IOTHERMARK, kOtherMarkImpl}}}, {kB, {{IID_IOTHERMARK, kMarkImpl}}}},
     kA,
     {{IID_IMARK, kMarkImpl}, {IID_IOTHERMARK, kOtherMarkImpl}, {IID_ITHIRDMARK, kMarkImpl}}},
    {"DuplicateInOwnListFirstWins",
     {{kA, kInvalidClass, "A", kOwner, {{IID_IMARK, kMarkImpl}, {IID_IMARK, kOtherMarkImpl}}}},
     {},
     kA,
     {{IID_IMARK, kMarkImpl}}},
    {"ParentUndeclared", {{kA, kC, "A", kOwner, {{IID_IMARK, kMarkImpl}}}}, {}, kA, {{IID_IMARK, kMarkImpl}}},
    {"OwnParent", {{kA, kA, "A", kOwner, {{IID_IMARK, kMarkImpl}}}}, {}, kA, {{IID_IMARK, kMarkImpl}}},
    {"ParentsRoundAgain",
     {{kA, kB, "A", kOwner, {{IID_IMARK, kMarkImpl}}},
      {kB, kC, "B", kOwner, {{IID_IOTHERMARK, kMarkImpl}}},
      {kC, kA, "C", kOwner, {{IID_ITHIRDMARK, kMarkImpl}, {IID_IMARK, kOtherMarkImpl}}}},
     {{kC, {{IID_IK2SERVICEPROVIDER, kSaveProviderImpl}}}},
     kB,
     {{IID_IOTHERMARK, kMarkImpl},
      {IID_ITHIRDMARK, kMarkImpl},
      {IID_IMARK, kOtherMarkImpl},
      {IID_IK2SERVICEPROVIDER, kSaveProviderImpl}}},
};

class InterfaceListTest : public ClassKeptDataTest, public ::testing::WithParamInterface<InterfacesCase> {};

TEST_P(InterfaceListTest, HoldsEachInterfaceOnceInTheOrderOfTheClassChain) {
    const InterfacesCase& c = GetParam();
    ObjectModel& om = ObjectModel::Get();
    // Some cases declare a class before its parent, or with a parent that is never declared, and
    // both must succeed.
    for (const BossClassDecl& decl : c.classes) ASSERT_EQ(kSuccess, om.DeclareClass(decl));
    for (const auto& addIn : c.addIns) om.AddIn(addIn.first, kLaterOwner, addIn.second);
    EXPECT_EQ(c.expected, om.GetInterfaces(c.asked));
    EXPECT_EQ(c.expected, om.InterfacesOf(c.asked));  // kept: the same again
    // Asks for all four interfaces the cases use, so the missing ones are checked as well: OwnOnly
    // lists IID_IMARK, and the other three must give kFalse.
    for (PMIID iid : {IID_IMARK, IID_IOTHERMARK, IID_ITHIRDMARK, IID_IK2SERVICEPROVIDER}) {
        bool listed = false;
        for (const auto& e : c.expected) listed = listed || e.first == iid;
        EXPECT_EQ(listed ? kTrue : kFalse, om.ClassHasInterface(c.asked, iid)) << iid.Get();
    }
    // the add-ins' plug-in goes: the lists are the classes' own again
    om.UnregisterPlugin(kLaterOwner);
    // Only interfaces that no class of the case declares itself must be gone. In
    // AddInsAfterOwnBeforeParent, IID_IMARK is skipped because kA declares it, and IID_IOTHERMARK
    // is checked because it came from add-ins alone. Cases without add-ins check nothing here.
    for (const auto& addIn : c.addIns)
        for (const auto& e : addIn.second) {
            bool declared = false;
            for (const BossClassDecl& decl : c.classes)
                for (const auto& d : decl.interfaces) declared = declared || d.first == e.first;
            if (!declared) {
                EXPECT_FALSE(om.ClassHasInterface(c.asked, e.first)) << e.first.Get();
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Chains, InterfaceListTest, ::testing::ValuesIn(kInterfacesCases),
                         [](const ::testing::TestParamInfo<InterfacesCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- units

TEST_F(ClassKeptDataTest, UnitsAreMadeOnceAndAgainWhenTheirClassChanges) {
    ObjectModel& om = ObjectModel::Get();
    InterfacePtr<IMeasurementSystem> system(
        static_cast<IMeasurementSystem*>(om.CreateInstance(kUtilsBoss, IID_IMEASUREMENTSYSTEM)));
    ASSERT_TRUE(system);
    const int32 at = system->Location(kMillimetersBoss);
    InterfacePtr<IUnitOfMeasure> first(system->QueryUnitOfMeasure(at));
    ASSERT_TRUE(first);
    // 25.4 millimeters are one inch, which is 72 points.
    EXPECT_DOUBLE_EQ(72.0, first->UnitsToPoints(25.4));
    // Taken after the unit was made and used once, so the loop measures repeated queries only.
    const long long before = AllocationsMade();
    for (int i = 0; i < 20; ++i) {
        InterfacePtr<IUnitOfMeasure> again(system->QueryUnitOfMeasure(at));
        // The same object each time, not merely an equal one.
        EXPECT_EQ(first.get(), again.get());
        EXPECT_DOUBLE_EQ(25.4, again->PointsToUnits(72.0));
    }
    if (before >= 0) {
        EXPECT_EQ(0, AllocationsMade() - before);
    }
    // Valid positions run from 0 to GetNoOfUnits() - 1; the one before and the one after give no
    // unit.
    EXPECT_FALSE(system->QueryUnitOfMeasure(-1));
    EXPECT_FALSE(system->QueryUnitOfMeasure(system->GetNoOfUnits()));
    // a plug-in adds to the unit's class: the unit given now has it
    om.AddIn(kMillimetersBoss, kLaterOwner, {{IID_IMARK, kMarkImpl}});
    InterfacePtr<IUnitOfMeasure> added(system->QueryUnitOfMeasure(at));
    ASSERT_TRUE(added);
    // The first unit is still held here, so its address can't have been used again, and a
    // different pointer does mean a different object.
    EXPECT_NE(first.get(), added.get());
    InterfacePtr<IPMUnknown> mark(added, IID_IMARK);
    EXPECT_TRUE(mark);
    // A unit made before the add-in stays as it was made: whoever holds it keeps a working unit,
    // but without the new interface.
    InterfacePtr<IPMUnknown> none(first, IID_IMARK);
    EXPECT_FALSE(none);
}

}  // namespace
