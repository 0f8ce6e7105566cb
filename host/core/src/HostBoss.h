// A boss instance: the implementations of one object, created together
// from its class declaration, destroyed together when the last reference
// goes (a database holds one reference for each object it contains).
#pragma once
#include <memory>
#include <vector>
#include "IPMUnknown.h"
#include "ObjectModel.h"
#include "UIDRef.h"

class HostBoss final : public IPMUnknown {
public:
    static HostBoss* Create(ClassID cls, IDataBase* db, UID uid);

    IPMUnknown* QueryInterface(PMIID iid) const override;
    void AddRef() const override { ++fRefs; }
    void Release() const override;

    ClassID GetClass() const { return fClass; }
    // The references held to the boss (through any of its interfaces).
    int32 CountReferences() const { return fRefs; }
    IDataBase* GetDataBase() const { return fDB; }
    UID GetUID() const { return fUID; }
    void Detach() { fDB = nil; }

    struct Impl {
        const ImplementationRecord* record;  // record->id: the implementation's ID
        IPMUnknown* object;
    };
    struct Impls {
        const Impl* first;
        const Impl* last;
        const Impl* begin() const { return first; }
        const Impl* end() const { return last; }
    };
    Impls GetImpls() const { return Impls{ImplList(), ImplList() + fImplCount}; }

private:
    HostBoss(ClassID cls, IDataBase* db, UID uid) : fClass(cls), fUID(uid), fDB(db) {}
    ~HostBoss() override;
    // One allocation holds the boss, its implementation list (at kHead)
    // and the implementations themselves: an object costs one block, however
    // many interfaces it has.
    static const size_t kHead;
    Impl* ImplList() const {
        return reinterpret_cast<Impl*>(reinterpret_cast<char*>(const_cast<HostBoss*>(this)) + kHead);
    }
    ClassID fClass;
    UID fUID;
    IDataBase* fDB;
    mutable int32 fRefs = 0;
    uint32 fImplCount = 0;
    // Interface -> place in the implementation list. The bosses of a class
    // made alike share one list (kept for the process), so that finding an
    // interface reads a list that stays in the cache, however many objects
    // there are.
    const std::vector<std::pair<PMIID, size_t>>* fByIID = nil;
};

const HostBoss* BossOf(const IPMUnknown* obj);
