#include "ObjectModel.h"
#include "AddressChecks.h"
#include "BossGroup.h"
#include "HostBoss.h"
#include "IDataBase.h"
#include "IPMStream.h"
#include "ObjectModelChanges.h"
#include "ThreadKept.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <unordered_map>

// ---------------------------------------------------------------- boss

struct BossGroup::Block {
    size_t used;      // the bytes given to bosses after the head
    size_t capacity;  // the bytes after the head
    int32 live;       // the bosses in the block not gone yet
    bool open;        // the group stands
};

namespace {
typedef HostBoss::Layout Layout;

// The layouts made for each class: a boss made as one before shares its
// layout. The layouts are kept to the end of the process (a class has few:
// one for each set of add-ins it was made with), so a boss holds its
// layout by a plain pointer.
typedef std::unordered_map<uint32, std::vector<std::unique_ptr<const Layout>>> LayoutsByClass;

LayoutsByClass& GetLayouts() {
    // kept to the end of the process: bosses are made and destroyed while statics go
    static auto* made = new LayoutsByClass();
    return *made;
}

const Layout* SharedLayout(ClassID cls, const Layout& layout) {
    std::vector<std::unique_ptr<const Layout>>& layouts = GetLayouts()[cls.Get()];
    for (auto it = layouts.rbegin(); it != layouts.rend(); ++it)
        if (**it == layout) return it->get();
    layouts.push_back(std::make_unique<const Layout>(layout));
    return layouts.back().get();
}

// An implementation's size is a multiple of its alignment: it starts at
// the next offset aligned to the size's lowest set bit, at most as malloc
// aligns, so that small ones pack without padding.
constexpr size_t kImplAlign = alignof(std::max_align_t);
size_t AlignedFor(size_t offset, size_t size) {
    size_t align = size & (~size + 1);
    if (align == 0 || align > kImplAlign) align = kImplAlign;
    return (offset + align - 1) / align * align;
}

// The bytes a boss of the size takes in a group's block: whole steps of
// malloc's alignment.
constexpr size_t TakenFor(size_t size) { return (size + kImplAlign - 1) / kImplAlign * kImplAlign; }

// A boss in a group's block, after the block's head, at offsets aligned as
// malloc aligns.
constexpr size_t kGroupHead = TakenFor(sizeof(BossGroup::Block));

// Checked builds keep the room of a group's block that no boss holds
// poisoned: the room not taken yet and that of each boss gone, as a block
// of its own would be once freed, so a use after a boss went is caught
// while its neighbours keep the block.
void MarkRoom(void* at, size_t bytes, bool held) {
#ifdef ZX_ADDRESS_CHECKS
    if (held)
        ASAN_UNPOISON_MEMORY_REGION(at, bytes);
    else
        ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
    (void)held;
#endif
}

// The group whose block takes the bosses made on this thread now.
thread_local BossGroup::Block* gTakingGroup = nil;

// Zeroed memory for a boss of the size from the taking group's block, with
// its offset there; nil when no group takes or the boss does not fit.
void* TakeFromGroup(size_t size, uint32* offset) {
    BossGroup::Block* group = gTakingGroup;
    if (!group) return nil;
    const size_t place = kGroupHead + group->used;
    const size_t taken = TakenFor(size);
    if (group->used + taken > group->capacity) return nil;
    group->used += taken;
    ++group->live;
    *offset = static_cast<uint32>(place);
    char* room = reinterpret_cast<char*>(group) + place;
    MarkRoom(room, taken, true);
    return room;
}

// The lists a boss is made with: the implementations to make and its
// layout. Kept per thread and cleared for each boss, so that making an
// object allocates little beyond its block; a boss made while another is
// being made (by an implementation's constructor), or after the thread's
// kept lists have gone, has lists of its own.
struct MakingLists {
    std::vector<const ImplementationRecord*> records;
    Layout layout;
    bool inUse = false;
};

class MakingListsInUse {
public:
    MakingListsInUse() {
        MakingLists* kept = ThreadKept<MakingLists>::Get();
        fLists = !kept || kept->inUse ? &fOwn : kept;
        fLists->inUse = true;
        fLists->records.clear();
        fLists->layout.parts.clear();
        fLists->layout.byIID.clear();
    }
    ~MakingListsInUse() { fLists->inUse = false; }
    MakingListsInUse(const MakingListsInUse&) = delete;
    MakingListsInUse& operator=(const MakingListsInUse&) = delete;
    MakingLists& Lists() { return *fLists; }

private:
    MakingLists fOwn;
    MakingLists* fLists;
};
}  // namespace

HostBoss* HostBoss::Create(ClassID cls, IDataBase* db, UID uid) {
    ObjectModel& om = ObjectModel::Get();
    if (!om.IsClassDeclared(cls)) return nil;
    // the class's shared list: read again below, after the implementations'
    // constructors, which may have declared classes
    const ObjectModel::InterfaceList* interfaces = &om.InterfacesOf(cls);
    MakingListsInUse making;
    // The implementations to make, each once (one may serve several
    // interfaces), and where each goes in the block.
    std::vector<const ImplementationRecord*>& records = making.Lists().records;
    for (const auto& entry : *interfaces) {
        bool known = false;
        for (const ImplementationRecord* r : records) known = known || r->id == entry.second;
        if (known) continue;
        const ImplementationRecord* rec = om.FindImplementation(entry.second);
        if (rec && rec->create && rec->sizeOf) records.push_back(rec);
    }
    // The boss itself, then the implementations.
    size_t size = sizeof(HostBoss);
    for (const ImplementationRecord* r : records) {
        const size_t implSize = std::max<size_t>(r->sizeOf(), 1);
        size = AlignedFor(size, implSize) + implSize;
    }
    uint32 groupOffset = 0;
    void* block = TakeFromGroup(size, &groupOffset);
    if (!block) block = std::calloc(1, size);
    if (!block) return nil;
    HostBoss* boss = new (block) HostBoss(cls, db, uid);
    boss->fGroupOffset = groupOffset;
    Layout& layout = making.Lists().layout;
    layout.blockSize = size;
    size_t place = sizeof(HostBoss);
    for (const ImplementationRecord* r : records) {
        const size_t implSize = std::max<size_t>(r->sizeOf(), 1);
        place = AlignedFor(place, implSize);
        IPMUnknown* obj = r->create(static_cast<char*>(block) + place, boss);
        place += implSize;
        if (obj)
            layout.parts.push_back(
                Layout::Part{r, static_cast<size_t>(reinterpret_cast<char*>(obj) - static_cast<char*>(block))});
    }
    // A boss is made for every widget laid out: an implementation shared by
    // several interfaces is found among the few made.
    interfaces = &om.InterfacesOf(cls);
    for (const auto& entry : *interfaces) {
        size_t found = 0;
        while (found < layout.parts.size() && layout.parts[found].record->id != entry.second) ++found;
        if (found < layout.parts.size()) layout.byIID.emplace_back(entry.first, layout.parts[found].offset);
    }
    boss->fLayout = SharedLayout(cls, layout);
    return boss;
}

HostBoss::~HostBoss() {
    if (!fLayout) return;
    const Layout::Part* const first = fLayout->parts.data();
    for (const Layout::Part* part = first + fLayout->parts.size(); part != first;) {
        --part;
        if (part->record->destroy) part->record->destroy(ObjectAt(part->offset));
    }
}

IPMUnknown* HostBoss::QueryInterface(PMIID iid) const {
    if (iid == IID_IUNKNOWN) {
        AddRef();
        return const_cast<HostBoss*>(this);
    }
    if (!fLayout) return nil;
    for (const auto& e : fLayout->byIID)
        if (e.first == iid) {
            AddRef();
            return ObjectAt(e.second);
        }
    return nil;
}

void HostBoss::Release() const {
    if (--fRefs > 0) return;
    // the boss heads the block that holds it and its implementations, its
    // own or a place in a group's
    HostBoss* self = const_cast<HostBoss*>(this);
    const uint32 groupOffset = fGroupOffset;
    const size_t taken = TakenFor(fLayout ? fLayout->blockSize : sizeof(HostBoss));
    self->~HostBoss();
    if (groupOffset == 0) {
        std::free(self);
        return;
    }
    auto* group = reinterpret_cast<BossGroup::Block*>(reinterpret_cast<char*>(self) - groupOffset);
    if (--group->live == 0 && !group->open)
        std::free(group);
    else
        MarkRoom(self, taken, false);
}

// ---------------------------------------------------------------- boss groups

BossGroup::BossGroup(size_t bytes) {
    if (bytes == 0) return;
    fBlock = static_cast<Block*>(std::calloc(1, kGroupHead + bytes));
    if (!fBlock) return;
    fBlock->capacity = bytes;
    fBlock->open = true;
    MarkRoom(reinterpret_cast<char*>(fBlock) + kGroupHead, bytes, false);
}

BossGroup::~BossGroup() {
    if (!fBlock) return;
    fBlock->open = false;
    if (fBlock->live == 0) std::free(fBlock);
}

IPMUnknown* BossGroup::CreateInstance(ClassID cls, PMIID iid) {
    BossGroup::Block* const before = gTakingGroup;
    gTakingGroup = fBlock;
    IPMUnknown* made = ObjectModel::Get().CreateInstance(cls, iid);
    gTakingGroup = before;
    return made;
}

size_t BossGroup::GetKnownSize(ClassID cls) {
    const LayoutsByClass& layouts = GetLayouts();
    const auto it = layouts.find(cls.Get());
    if (it == layouts.end() || it->second.empty()) return 0;
    return TakenFor(it->second.back()->blockSize);
}

const HostBoss* BossOf(const IPMUnknown* obj) {
    if (!obj) return nil;
    IPMUnknown* u = obj->QueryInterface(IID_IUNKNOWN);
    if (!u) return nil;
    const HostBoss* boss = dynamic_cast<const HostBoss*>(u);
    u->Release();
    return boss;
}

IDataBase* GetDataBase(const IPMUnknown* obj) {
    const HostBoss* b = BossOf(obj);
    return b ? b->GetDataBase() : nil;
}
UID GetUID(const IPMUnknown* obj) {
    const HostBoss* b = BossOf(obj);
    return (b && b->GetDataBase()) ? b->GetUID() : kInvalidUID;
}
UIDRef GetUIDRef(const IPMUnknown* obj) {
    const HostBoss* b = BossOf(obj);
    return (b && b->GetDataBase()) ? UIDRef(b->GetDataBase(), b->GetUID()) : UIDRef();
}
ClassID GetClass(const IPMUnknown* obj) {
    const HostBoss* b = BossOf(obj);
    return b ? b->GetClass() : kInvalidClass;
}
void HostPreDirty(const IPMUnknown* obj) {
    IDataBase* db = GetDataBase(obj);
    if (db) db->SetModified(kTrue);
}

// ---------------------------------------------------------------- object model

namespace {
uint64 gChanges = 0;
}  // namespace

uint64 CountObjectModelChanges() { return gChanges; }

std::shared_ptr<const std::vector<ClassID>> GetKeptClassesWithInterface(PMIID iid) {
    static KeptWhileModelUnchanged<std::shared_ptr<const std::vector<ClassID>>> kept;  // signals' responders
    if (const auto* classes = kept.Find(iid.Get())) return *classes;
    return kept.Keep(iid.Get(), std::make_shared<const std::vector<ClassID>>(ObjectModel::Get().GetClassesWithInterface(iid)));
}

ObjectModel& ObjectModel::Get() {
    static ObjectModel om;
    return om;
}

ErrorCode ObjectModel::RegisterImplementation(const ImplementationRecord& record) {
    if (!record.id.IsValid() || !record.create || !record.destroy || !record.sizeOf) return kFailure;
    if (fImpls.count(record.id.Get())) return kFailure;
    fImpls.emplace(record.id.Get(), record);
    ++gChanges;
    return kSuccess;
}

const ImplementationRecord* ObjectModel::FindImplementation(ImplementationID id) const {
    auto it = fImpls.find(id.Get());
    return it == fImpls.end() ? nil : &it->second;
}

int32 ObjectModel::CountImplementations(PluginID owner) const {
    return static_cast<int32>(GetImplementations(owner).size());
}

std::vector<ImplementationID> ObjectModel::GetImplementations(PluginID owner) const {
    std::vector<ImplementationID> ids;
    for (const auto& e : fImpls)
        if (e.second.owner == owner) ids.push_back(e.second.id);
    return ids;
}

void ObjectModel::UnregisterPlugin(PluginID owner) {
    for (auto it = fImpls.begin(); it != fImpls.end();)
        it = it->second.owner == owner ? fImpls.erase(it) : std::next(it);
    for (auto it = fClasses.begin(); it != fClasses.end();)
        it = it->second.owner == owner ? fClasses.erase(it) : std::next(it);
    for (auto& a : fAddIns)
        a.second.erase(
            std::remove_if(a.second.begin(), a.second.end(), [&](const auto& e) { return e.first == owner; }),
            a.second.end());
    DropCaches();
}

ErrorCode ObjectModel::DeclareClass(const BossClassDecl& decl) {
    if (!decl.id.IsValid() || fClasses.count(decl.id.Get())) return kFailure;
    fClasses.emplace(decl.id.Get(), decl);
    DropCaches();
    return kSuccess;
}

void ObjectModel::AddIn(ClassID cls, PluginID owner,
                        const std::vector<std::pair<PMIID, ImplementationID>>& interfaces) {
    fAddIns[cls.Get()].emplace_back(owner, interfaces);
    DropCaches();
}

void ObjectModel::DropCaches() {
    ++gChanges;
    fInterfaceCache.clear();
    fClassesWithCache.clear();
}

bool16 ObjectModel::IsClassDeclared(ClassID cls) const { return fClasses.count(cls.Get()) > 0; }

void ObjectModel::SetMadeWhenAsked(ClassID cls) {
    if (fMadeWhenAsked.insert(cls.Get()).second) ++gChanges;
}

bool16 ObjectModel::IsMadeWhenAsked(ClassID cls) const {
    // a class a plug-in adds to is made at once: what it adds may want to be
    auto a = fAddIns.find(cls.Get());
    return fMadeWhenAsked.count(cls.Get()) > 0 && (a == fAddIns.end() || a->second.empty());
}

std::vector<std::pair<PMIID, ImplementationID>> ObjectModel::GetInterfaces(ClassID cls) const {
    return InterfacesOf(cls);
}

const ObjectModel::InterfaceList& ObjectModel::InterfacesOf(ClassID cls) const {
    auto cached = fInterfaceCache.find(cls.Get());
    if (cached != fInterfaceCache.end()) return cached->second;
    InterfaceList result;
    // A class's list is short: an interface already taken is found in it.
    auto take = [&](const std::vector<std::pair<PMIID, ImplementationID>>& list) {
        for (const auto& e : list) {
            bool taken = false;
            for (const auto& r : result) taken = taken || r.first == e.first;
            if (!taken) result.push_back(e);
        }
    };
    // Up the parents, each class once: a chain longer than the classes
    // declared has come round again, and a class seen before adds nothing.
    size_t steps = 0;
    for (ClassID c = cls; c.IsValid() && steps <= fClasses.size(); ++steps) {
        auto it = fClasses.find(c.Get());
        if (it == fClasses.end()) break;
        take(it->second.interfaces);
        auto a = fAddIns.find(c.Get());
        if (a != fAddIns.end())
            for (const auto& add : a->second) take(add.second);
        c = it->second.parent;
    }
    return fInterfaceCache.emplace(cls.Get(), std::move(result)).first->second;
}

bool16 ObjectModel::ClassHasInterface(ClassID cls, PMIID iid) const {
    for (const auto& e : InterfacesOf(cls))
        if (e.first == iid) return kTrue;
    return kFalse;
}

std::vector<ClassID> ObjectModel::GetClassesWithInterface(PMIID iid) const {
    auto cached = fClassesWithCache.find(iid.Get());
    if (cached != fClassesWithCache.end()) return cached->second;
    std::vector<ClassID> out;
    for (const auto& c : fClasses)
        if (ClassHasInterface(c.second.id, iid)) out.push_back(c.second.id);
    fClassesWithCache.emplace(iid.Get(), out);
    return out;
}

IPMUnknown* ObjectModel::CreateInstance(ClassID cls, PMIID iid) {
    HostBoss* boss = HostBoss::Create(cls, nil, kInvalidUID);
    if (!boss) return nil;
    boss->AddRef();
    IPMUnknown* result = boss->QueryInterface(iid);
    boss->Release();  // the query's reference is the caller's; nil destroys the boss
    return result;
}

void ObjectModel::DefineName(const std::string& name, uint32 value) { fNames[name] = value; }

bool16 ObjectModel::LookUpName(const std::string& name, uint32& value) const {
    auto it = fNames.find(name);
    if (it == fNames.end()) return kFalse;
    value = it->second;
    return kTrue;
}

void ObjectModel::Reset() {
    fImpls.clear();
    fClasses.clear();
    fAddIns.clear();
    fNames.clear();
    fMadeWhenAsked.clear();
    DropCaches();
}

// ---------------------------------------------------------------- database

namespace {
// The serials of the live databases, ascending (each database takes the
// next serial when it is made, and no two take the same): a reference's
// database is live when its serial is here, since the reference took the
// serial from it. A word per open database.
std::vector<uint64>& LiveSerials() {
    static std::vector<uint64> live;
    return live;
}
uint64 gNextSerial = 1;
// The database found live last: most references asked about in a row are
// of one document.
const IDataBase* gLastLive = nil;
uint64 gLastLiveSerial = 0;

// An object not made yet holds its class in its slot, marked by the low
// bit (a boss's address is aligned, so no boss is so marked).
HostBoss* UnmadeSlot(ClassID cls) { return reinterpret_cast<HostBoss*>((static_cast<uintptr_t>(cls.Get()) << 1) | 1); }
bool IsUnmade(const HostBoss* slot) { return (reinterpret_cast<uintptr_t>(slot) & 1) != 0; }
ClassID ClassOfUnmade(const HostBoss* slot) {
    return ClassID(static_cast<uint32>(reinterpret_cast<uintptr_t>(slot) >> 1));
}
}  // namespace

IDataBase::IDataBase(const PMString& name)
    : fName(name), fSerial(gNextSerial++), fOpenTransactions(0), fModified(0) {
    LiveSerials().push_back(fSerial);
    // Room for a small document's objects at once (a slot taken and given
    // back): the slots double from there as they would have from one, to
    // the same size for any database of more.
    const uint32 kFirstSlots = 64;
    fObjects.Set(kFirstSlots - 1, UnmadeSlot(kInvalidClass));
    fObjects.Erase(kFirstSlots - 1);
}

IDataBase::~IDataBase() {
    std::vector<uint64>& live = LiveSerials();
    auto it = std::lower_bound(live.begin(), live.end(), fSerial);
    if (it != live.end() && *it == fSerial) live.erase(it);
    if (gLastLive == this) gLastLive = nil;
    fObjects.ForEachInOrder([](uint32, HostBoss* b) {
        if (IsUnmade(b)) return;
        b->Detach();
        b->Release();
    });
}

bool16 IDataBase::IsLive(const IDataBase* db, uint64 serial) {
    if (!db) return kFalse;
    if (db == gLastLive) return serial == gLastLiveSerial;
    const std::vector<uint64>& live = LiveSerials();
    if (!std::binary_search(live.begin(), live.end(), serial)) return kFalse;
    gLastLive = db;
    gLastLiveSerial = serial;
    return kTrue;
}

HostBoss* IDataBase::Find(UID uid) const {
    // By the UID's place: a look-up costs the same however many objects a document holds.
    HostBoss* b = fObjects.Get(uid.Get());
    if (!b || !IsUnmade(b)) return b;
    HostBoss* made = HostBoss::Create(ClassOfUnmade(b), const_cast<IDataBase*>(this), uid);
    if (!made) return nil;
    made->AddRef();
    fObjects.Set(uid.Get(), made);
    return made;
}

UID IDataBase::NewUID(ClassID cls) {
    UID uid(fNextUID);
    if (!NewUIDAt(uid, cls)) return kInvalidUID;
    return uid;
}

namespace {
// True when a new object of the class is left unmade until it is asked
// for; kept per class while the model stays as it is, as every new object
// asks it. Never destroyed: objects may still be made while the program ends.
bool IsLeftUnmade(ClassID cls) {
    static KeptWhileModelUnchanged<bool>& kept = *new KeptWhileModelUnchanged<bool>;
    if (const bool* unmade = kept.Find(cls.Get())) return *unmade;
    const ObjectModel& om = ObjectModel::Get();
    return kept.Keep(cls.Get(), om.IsMadeWhenAsked(cls) && om.IsClassDeclared(cls));
}
}  // namespace

bool16 IDataBase::NewUIDAt(UID uid, ClassID cls) {
    if (!uid.IsValid() || fObjects.Get(uid.Get())) return kFalse;
    if (IsLeftUnmade(cls)) {
        fObjects.Set(uid.Get(), UnmadeSlot(cls));
    } else {
        HostBoss* boss = HostBoss::Create(cls, this, uid);
        if (!boss) return kFalse;
        boss->AddRef();
        fObjects.Set(uid.Get(), boss);
    }
    if (uid.Get() >= fNextUID) fNextUID = uid.Get() + 1;
    fModified = kTrue;
    return kTrue;
}

bool16 IDataBase::IsValidUID(UID uid) const { return fObjects.Get(uid.Get()) != nil; }

ClassID IDataBase::GetClass(UID uid) const {
    HostBoss* b = fObjects.Get(uid.Get());
    if (!b) return kInvalidClass;
    return IsUnmade(b) ? ClassOfUnmade(b) : b->GetClass();
}

IPMUnknown* IDataBase::Instantiate(UID uid, PMIID iid) const {
    HostBoss* b = Find(uid);
    return b ? b->QueryInterface(iid) : nil;
}

ErrorCode IDataBase::DeleteUID(UID uid) {
    HostBoss* b = fObjects.Get(uid.Get());
    if (!b) return kFailure;
    fObjects.Erase(uid.Get());
    if (!IsUnmade(b)) {
        b->Detach();
        b->Release();
    }
    fModified = kTrue;
    return kSuccess;
}

std::vector<UID> IDataBase::GetUIDs() const {
    std::vector<UID> uids;
    uids.reserve(fObjects.Count());
    fObjects.ForEachInOrder([&](uint32 uid, HostBoss*) { uids.push_back(UID(uid)); });
    return uids;
}

namespace {
// Writes onto the end of bytes it is given: the images of all objects go
// into one run.
class AppendingWriteStream : public IPMStream {
public:
    explicit AppendingWriteStream(std::vector<uint8>* bytes) : fBytes(bytes) {}
    bool16 IsReading() const override { return kFalse; }
    void XferByte(uint8& v) override { fBytes->push_back(v); }
    bool16 AtEnd() const override { return kTrue; }
    bool16 Failed() const override { return kFalse; }

private:
    std::vector<uint8>* fBytes;
};

// True when a boss of the class would write nothing: none of its
// implementations is persistent.
bool FindWritesNothing(ClassID cls) {
    const ObjectModel& om = ObjectModel::Get();
    if (!om.IsClassDeclared(cls)) return false;
    for (const auto& entry : om.InterfacesOf(cls)) {
        const ImplementationRecord* rec = om.FindImplementation(entry.second);
        if (rec && rec->readWrite) return false;
    }
    return true;
}

// The same, kept per class until the classes or implementations change:
// a save asks it of every object not made yet.
bool WritesNothing(ClassID cls) {
    static KeptWhileModelUnchanged<bool> kept;
    if (const bool* writesNothing = kept.Find(cls.Get())) return *writesNothing;
    return kept.Keep(cls.Get(), FindWritesNothing(cls));
}
}  // namespace

IDataBase::ObjectImage IDataBase::ObjectImages::ImageOf(size_t i) const {
    const Object& o = fObjects[i];
    ObjectImage image{o.uid, o.cls, {}};
    for (const Part* p = PartsOf(o); p != PartsOf(o) + o.partCount; ++p)
        image.data.emplace_back(p->impl, std::vector<uint8>(BytesOf(*p), BytesOf(*p) + p->size));
    return image;
}

void IDataBase::ObjectImages::Clear() {
    fObjects.clear();
    fParts.clear();
    fBytes.clear();
}

bool IDataBase::AppendImage(UID uid, ObjectImages* images) const {
    HostBoss* b = fObjects.Get(uid.Get());
    if (!b) return false;
    // an object not made yet writes what it would write once made, and
    // stays unmade; one whose class writes nothing is not made for it
    HostBoss* unmade = nil;
    if (IsUnmade(b)) {
        const ClassID cls = ClassOfUnmade(b);
        if (WritesNothing(cls)) {
            images->fObjects.push_back(ObjectImages::Object{uid, cls, images->fParts.size(), 0});
            return true;
        }
        b = unmade = HostBoss::Create(cls, const_cast<IDataBase*>(this), uid);
        if (!b) return false;
        b->AddRef();
    }
    const size_t firstPart = images->fParts.size();
    AppendingWriteStream s(&images->fBytes);
    for (const auto& impl : b->GetImpls()) {
        if (!impl.record->readWrite) continue;
        const size_t offset = images->fBytes.size();
        impl.record->readWrite(impl.object, &s, impl.record->id);
        images->fParts.push_back(ObjectImages::Part{impl.record->id, offset, images->fBytes.size() - offset});
    }
    images->fObjects.push_back(ObjectImages::Object{uid, b->GetClass(), firstPart, images->fParts.size() - firstPart});
    if (unmade) {
        unmade->Detach();
        unmade->Release();
    }
    return true;
}

IDataBase::ObjectImage IDataBase::WriteImage(UID uid) const {
    ObjectImages one;
    if (!AppendImage(uid, &one)) return ObjectImage{uid, kInvalidClass, {}};
    return one.ImageOf(0);
}

namespace {
// Of the few classes a document's objects not made yet are of, whether a
// boss of each would write nothing: asked for every such object of a save,
// found once a save. The classes are found by hash in a small open table;
// one past its room is asked of the kept answers each time.
class WritesNothingOfSave {
public:
    bool Find(ClassID cls) {
        const uint32 value = cls.Get();
        size_t at = (value * 2654435761u) >> (32 - kSlotBits);
        for (; fSlots[at].held; at = (at + 1) & (kSlots - 1))
            if (fSlots[at].cls == value) return fSlots[at].writesNothing;
        const bool answer = WritesNothing(cls);
        if (fCount < kHeld) {
            fSlots[at] = Slot{value, answer, true};
            ++fCount;
        }
        return answer;
    }

private:
    struct Slot {
        uint32 cls = 0;
        bool writesNothing = false;
        bool held = false;
    };
    static constexpr size_t kSlotBits = 6;
    static constexpr size_t kSlots = size_t(1) << kSlotBits;
    static constexpr size_t kHeld = kSlots / 2;  // at most half the slots taken
    Slot fSlots[kSlots];
    size_t fCount = 0;
};
}  // namespace

void IDataBase::WriteImages(ObjectImages* images) const {
    images->Clear();
    images->fObjects.reserve(fObjects.Count());
    WritesNothingOfSave writesNothing;
    fObjects.ForEachInOrder([&](uint32 uid, HostBoss* slot) {
        // most objects are not made and would write nothing: their class
        // alone, as AppendImage writes them
        if (IsUnmade(slot) && writesNothing.Find(ClassOfUnmade(slot))) {
            images->fObjects.push_back(ObjectImages::Object{UID(uid), ClassOfUnmade(slot), images->fParts.size(), 0});
            return;
        }
        if (!AppendImage(UID(uid), images))  // as an object of no class, as before
            images->fObjects.push_back(ObjectImages::Object{UID(uid), kInvalidClass, images->fParts.size(), 0});
    });
}

void IDataBase::ReadImage(const ObjectImage& image) {
    if (!fObjects.Get(image.uid.Get()) && !NewUIDAt(image.uid, image.cls)) return;
    if (image.data.empty()) return;  // nothing to read: an object not made stays so
    HostBoss* b = Find(image.uid);
    if (!b) return;
    for (const auto& d : image.data)
        for (const auto& impl : b->GetImpls())
            if (impl.record->id == d.first && impl.record->readWrite) {
                MemoryReadStream s(d.second);
                impl.record->readWrite(impl.object, &s, impl.record->id);
            }
}

// ---------------------------------------------------------------- references

const UIDRef UIDRef::gNull;
const UIDRef kInvalidUIDRef;

UIDRef::UIDRef(IDataBase* db, UID uid) : fDB(db), fSerial(db ? db->GetSerial() : 0), fUID(uid) {}

IDataBase* UIDRef::GetDataBase() const { return IDataBase::IsLive(fDB, fSerial) ? fDB : nil; }

bool16 UIDRef::ExistsInDB() const {
    IDataBase* db = GetDataBase();
    return db && db->IsValidUID(fUID);
}

IPMUnknown* UIDRef::Instantiate(PMIID iid) const {
    IDataBase* db = GetDataBase();
    return db ? db->Instantiate(fUID, iid) : nil;
}

UIDList::UIDList(const UIDRef& ref) : fDB(ref.GetDataBase(), kInvalidUID) { Append(ref.GetUID()); }

void UIDList::Append(const UIDRef& ref) {
    if (fDB.GetDataBase() == nil && fUIDs.empty()) fDB = UIDRef(ref.GetDataBase(), kInvalidUID);
    if (ref.GetDataBase() == fDB.GetDataBase()) Append(ref.GetUID());
}

void UIDList::Insert(UID uid, int32 at) {
    if (uid == kInvalidUID) return;
    if (at < 0 || at > Length()) at = Length();
    fUIDs.insert(fUIDs.begin() + at, uid);
}

void UIDList::Remove(int32 i) {
    if (i >= 0 && i < Length()) fUIDs.erase(fUIDs.begin() + i);
}

int32 UIDList::Location(UID uid) const {
    const auto it = std::find(fUIDs.begin(), fUIDs.end(), uid);
    return it == fUIDs.end() ? -1 : static_cast<int32>(it - fUIDs.begin());
}
