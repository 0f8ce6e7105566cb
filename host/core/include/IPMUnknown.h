// The object model's base: every host and plug-in interface derives from
// IPMUnknown. Objects are boss instances that aggregate implementations,
// one per ImplementationID, and answer queries by interface ID.
#pragma once
#include "HostTypes.h"

class IDataBase;
class UIDRef;

// The interface that every boss answers with itself.
constexpr PMIID IID_IUNKNOWN = PMIID(0x1);

class IPMUnknown {
public:
    virtual ~IPMUnknown() = default;
    // Returns the implementation serving iid with one reference added, or
    // nil when the boss has none.
    virtual IPMUnknown* QueryInterface(PMIID iid) const = 0;
    virtual void AddRef() const = 0;
    virtual void Release() const = 0;
};

struct UseDefaultIID {};

// Reference-counted holder of an interface. Null when the query failed;
// every use checks it first.
template <class T>
class InterfacePtr {
public:
    InterfacePtr() : fPtr(nil) {}
    explicit InterfacePtr(T* alreadyAddRefed) : fPtr(alreadyAddRefed) {}
    InterfacePtr(const IPMUnknown* obj, PMIID iid) : fPtr(obj ? static_cast<T*>(obj->QueryInterface(iid)) : nil) {}
    InterfacePtr(const IPMUnknown* obj, UseDefaultIID) : InterfacePtr(obj, PMIID(T::kDefaultIID)) {}
    InterfacePtr(const UIDRef& ref, PMIID iid);
    InterfacePtr(const UIDRef& ref, UseDefaultIID) : InterfacePtr(ref, PMIID(T::kDefaultIID)) {}
    InterfacePtr(IDataBase* db, IDType<UID_tag> uid, PMIID iid);
    InterfacePtr(IDataBase* db, IDType<UID_tag> uid, UseDefaultIID) : InterfacePtr(db, uid, PMIID(T::kDefaultIID)) {}
    InterfacePtr(const InterfacePtr& o) : fPtr(o.fPtr) {
        if (fPtr) fPtr->AddRef();
    }
    InterfacePtr(InterfacePtr&& o) noexcept : fPtr(o.fPtr) { o.fPtr = nil; }
    InterfacePtr& operator=(const InterfacePtr& o) {
        if (o.fPtr) o.fPtr->AddRef();
        if (fPtr) fPtr->Release();
        fPtr = o.fPtr;
        return *this;
    }
    InterfacePtr& operator=(InterfacePtr&& o) noexcept {
        if (this != &o) {
            if (fPtr) fPtr->Release();
            fPtr = o.fPtr;
            o.fPtr = nil;
        }
        return *this;
    }
    ~InterfacePtr() {
        if (fPtr) fPtr->Release();
    }

    T* get() const { return fPtr; }
    T* operator->() const { return fPtr; }
    operator T*() const { return fPtr; }
    // Gives up ownership: the caller now holds the reference.
    T* forget() {
        T* p = fPtr;
        fPtr = nil;
        return p;
    }
    void reset(T* alreadyAddRefed = nil) {
        if (fPtr) fPtr->Release();
        fPtr = alreadyAddRefed;
    }

private:
    T* fPtr;
};

// Free functions that find the database and UID of the boss behind any of
// its interfaces; nil and kInvalidUID for objects outside a database.
IDataBase* GetDataBase(const IPMUnknown* obj);
IDType<UID_tag> GetUID(const IPMUnknown* obj);
UIDRef GetUIDRef(const IPMUnknown* obj);
ClassID GetClass(const IPMUnknown* obj);

// Base of implementation classes: forwards the IPMUnknown calls to the
// boss that aggregates the implementation.
template <class I>
class CPMUnknown : public I {
public:
    explicit CPMUnknown(IPMUnknown* boss) : fBoss(boss) {}
    IPMUnknown* QueryInterface(PMIID iid) const override { return fBoss->QueryInterface(iid); }
    void AddRef() const override { fBoss->AddRef(); }
    void Release() const override { fBoss->Release(); }

protected:
    // Marks the object's database as changed before a persistent field is
    // written, so that the change is saved.
    void PreDirty(ImplementationID = kInvalidImpl, bool16 = kTrue);
    IPMUnknown* Boss() const { return fBoss; }

private:
    IPMUnknown* fBoss;
};

void HostPreDirty(const IPMUnknown* obj);

template <class I>
void CPMUnknown<I>::PreDirty(ImplementationID, bool16) {
    HostPreDirty(this);
}

#include "UIDRef.h"

template <class T>
InterfacePtr<T>::InterfacePtr(const UIDRef& ref, PMIID iid) : fPtr(static_cast<T*>(ref.Instantiate(iid))) {}

template <class T>
InterfacePtr<T>::InterfacePtr(IDataBase* db, IDType<UID_tag> uid, PMIID iid)
    : fPtr(static_cast<T*>(UIDRef(db, uid).Instantiate(iid))) {}
