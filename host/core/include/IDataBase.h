// An object database: the objects (boss instances) of one document, or of
// the session, by UID. Objects live until deleted or until the database
// closes; a closed database makes every UIDRef into it invalid.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "HostTypes.h"
#include "PMString.h"
#include "UIDRef.h"
#include "UIDSlots.h"

class IPMUnknown;
class HostBoss;

class IDataBase {
public:
    explicit IDataBase(const PMString& name = PMString());
    ~IDataBase();
    IDataBase(const IDataBase&) = delete;
    IDataBase& operator=(const IDataBase&) = delete;

    // True while db names a database that has not been destroyed.
    static bool16 IsLive(const IDataBase* db, uint64 serial);
    uint64 GetSerial() const { return fSerial; }

    // Creates an object of the class; kInvalidUID when the class is unknown.
    UID NewUID(ClassID cls);
    // Creates an object under a given UID (used when a saved database is
    // read back); false when the UID is taken or the class unknown.
    bool16 NewUIDAt(UID uid, ClassID cls);
    bool16 IsValidUID(UID uid) const;
    ClassID GetClass(UID uid) const;
    IPMUnknown* Instantiate(UID uid, PMIID iid) const;
    ErrorCode DeleteUID(UID uid);
    std::vector<UID> GetUIDs() const;
    UID GetRootUID() const { return fRoot; }
    void SetRootUID(UID uid) { fRoot = uid; }

    const PMString& GetName() const { return fName; }
    void SetName(const PMString& name) { fName = name; }

    bool16 IsModified() const { return fModified ? kTrue : kFalse; }
    void SetModified(bool16 m) { fModified = m ? 1 : 0; }

    // Transactions are counted; the host keeps no undo.
    void BeginTransaction() { ++fOpenTransactions; }
    void EndTransaction() {
        if (fOpenTransactions > 0) {
            --fOpenTransactions;
            ++fTransactionCount;
        }
    }
    int32 GetOpenTransactions() const { return fOpenTransactions; }
    int32 GetTransactionCount() const { return fTransactionCount; }

    // Persistent state of every object: for each UID its class and, for each
    // persistent implementation, the bytes that its ReadWrite writes.
    struct ObjectImage {
        UID uid;
        ClassID cls;
        std::vector<std::pair<ImplementationID, std::vector<uint8>>> data;
    };
    // Every object's image, in UID order, in three lists that grow once for
    // all of them: the objects, the parts (one for each persistent
    // implementation) and the bytes the parts point into.
    class ObjectImages {
    public:
        struct Part {
            ImplementationID impl;
            size_t offset;
            size_t size;
            bool operator==(const Part& o) const { return impl == o.impl && offset == o.offset && size == o.size; }
        };
        struct Object {
            UID uid;
            ClassID cls;
            size_t firstPart;
            size_t partCount;
            bool operator==(const Object& o) const {
                return uid == o.uid && cls == o.cls && firstPart == o.firstPart && partCount == o.partCount;
            }
        };
        size_t size() const { return fObjects.size(); }
        const Object& operator[](size_t i) const { return fObjects[i]; }
        const Part* PartsOf(const Object& o) const { return fParts.data() + o.firstPart; }
        const uint8* BytesOf(const Part& p) const { return fBytes.data() + p.offset; }
        // One object's image on its own.
        ObjectImage ImageOf(size_t i) const;
        // Equal images are equal lists: each list is laid out in order.
        bool operator==(const ObjectImages& o) const {
            return fObjects == o.fObjects && fParts == o.fParts && fBytes == o.fBytes;
        }
        // Empties the lists, keeping what they hold room for.
        void Clear();

    private:
        friend class IDataBase;
        std::vector<Object> fObjects;
        std::vector<Part> fParts;
        std::vector<uint8> fBytes;
    };
    // Writes every object's image into images (emptied first).
    void WriteImages(ObjectImages* images) const;
    ObjectImage WriteImage(UID uid) const;
    void ReadImage(const ObjectImage& image);

private:
    // The object's boss, made first when it was not (an object of a class
    // made when asked for holds its class alone until then); nil for none.
    HostBoss* Find(UID uid) const;
    // Writes the object's class and parts into images; false when it has no
    // boss and none can be made.
    bool AppendImage(UID uid, ObjectImages* images) const;
    // A database lies under every open document: its members are laid out
    // with no gaps, the changed mark a bit beside the open transactions'
    // count (each open transaction is a scope on the stack: never near
    // 2^30 of them), so the record fits the allocator's next smaller size.
    PMString fName;
    uint64 fSerial;
    // by UID: found in one read, listed in UID order; an object not made
    // yet holds its class, marked (ObjectModel.cpp)
    mutable UIDSlots<HostBoss> fObjects;
    uint32 fNextUID = 1;
    UID fRoot;
    int32 fOpenTransactions : 31;
    uint32 fModified : 1;
    int32 fTransactionCount = 0;
};

// RAII transaction on one database.
class DataBaseTransaction {
public:
    explicit DataBaseTransaction(IDataBase* db) : fDB(db) {
        if (fDB) fDB->BeginTransaction();
    }
    ~DataBaseTransaction() {
        if (fDB) fDB->EndTransaction();
    }

private:
    IDataBase* fDB;
};
