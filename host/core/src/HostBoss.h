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
    IDataBase* GetDataBase() const { return fDB; }
    UID GetUID() const { return fUID; }
    void Detach() { fDB = nil; }

    struct Impl {
        ImplementationID id;
        const ImplementationRecord* record;
        IPMUnknown* object;
    };
    struct Impls {
        const Impl* first;
        const Impl* last;
        const Impl* begin() const { return first; }
        const Impl* end() const { return last; }
    };
    Impls GetImpls() const { return Impls{fImpls, fImpls + fImplCount}; }

private:
    HostBoss(ClassID cls, IDataBase* db, UID uid) : fClass(cls), fDB(db), fUID(uid) {}
    ~HostBoss() override;
    ClassID fClass;
    IDataBase* fDB;
    UID fUID;
    mutable int32 fRefs = 0;
    uint32 fImplCount = 0;
    // One allocation holds the implementation list and the implementations
    // themselves: an object costs one block, however many interfaces it has.
    void* fBlock = nil;
    Impl* fImpls = nil;
    // Interface -> place in fImpls. The bosses of a class made alike share
    // one list, so that finding an interface reads a list that stays in the
    // cache, however many objects there are.
    std::shared_ptr<const std::vector<std::pair<PMIID, size_t>>> fByIID;
};

const HostBoss* BossOf(const IPMUnknown* obj);
