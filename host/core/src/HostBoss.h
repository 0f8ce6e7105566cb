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

    // Where the made implementations sit in a boss's block and which one
    // serves each interface. The bosses of a class made alike share one
    // (kept for the process): a boss's block holds only the boss and its
    // implementations, and finding an interface reads a list that stays
    // in the cache, however many objects there are.
    struct Layout {
        struct Part {
            const ImplementationRecord* record;
            size_t offset;  // of the implementation's IPMUnknown from the boss
            bool operator==(const Part& o) const { return record == o.record && offset == o.offset; }
        };
        std::vector<Part> parts;                      // in the order made
        std::vector<std::pair<PMIID, size_t>> byIID;  // interface -> offset of its implementation
        size_t blockSize = 0;                         // the boss and its implementations
        bool operator==(const Layout& o) const {
            return parts == o.parts && byIID == o.byIID && blockSize == o.blockSize;
        }
    };

    class ImplIterator {
    public:
        ImplIterator(const Layout::Part* part, const HostBoss* boss) : fPart(part), fBoss(boss) {}
        Impl operator*() const { return Impl{fPart->record, fBoss->ObjectAt(fPart->offset)}; }
        ImplIterator& operator++() {
            ++fPart;
            return *this;
        }
        bool operator!=(const ImplIterator& o) const { return fPart != o.fPart; }

    private:
        const Layout::Part* fPart;
        const HostBoss* fBoss;
    };
    struct Impls {
        ImplIterator first;
        ImplIterator last;
        ImplIterator begin() const { return first; }
        ImplIterator end() const { return last; }
    };
    // The made implementations in the order made.
    Impls GetImpls() const {
        const Layout::Part* parts = fLayout ? fLayout->parts.data() : nil;
        const size_t count = fLayout ? fLayout->parts.size() : 0;
        return Impls{ImplIterator(parts, this), ImplIterator(parts + count, this)};
    }

private:
    HostBoss(ClassID cls, IDataBase* db, UID uid) : fClass(cls), fUID(uid), fDB(db) {}
    ~HostBoss() override;
    // One allocation holds the boss and, after it, the implementations
    // themselves, each aligned as its size allows: an object costs one
    // block, however many interfaces it has.
    IPMUnknown* ObjectAt(size_t offset) const {
        return reinterpret_cast<IPMUnknown*>(reinterpret_cast<char*>(const_cast<HostBoss*>(this)) + offset);
    }
    ClassID fClass;
    UID fUID;
    IDataBase* fDB;
    mutable int32 fRefs = 0;
    // The boss's offset in a group's block (BossGroup.h); 0 when the boss
    // has a block of its own.
    uint32 fGroupOffset = 0;
    const Layout* fLayout = nil;
};

const HostBoss* BossOf(const IPMUnknown* obj);
