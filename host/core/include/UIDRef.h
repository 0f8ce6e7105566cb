// References to objects in a database: UID, UIDRef, UIDList. A reference
// whose database has been closed, or whose object has been deleted, is
// still safe to use: every call answers with the failure value.
#pragma once
#include "HostTypes.h"
#include "InlineList.h"

class IDataBase;
class IPMUnknown;

typedef IDType<UID_tag> UID;
constexpr UID kInvalidUID = UID(0);

class UIDRef {
public:
    UIDRef() = default;
    UIDRef(IDataBase* db, UID uid);

    // The database, or nil when it has been closed since.
    IDataBase* GetDataBase() const;
    UID GetUID() const { return fUID; }
    bool16 ExistsInDB() const;
    // The implementation serving iid, AddRef'd, or nil.
    IPMUnknown* Instantiate(PMIID iid) const;

    bool operator==(const UIDRef& o) const { return fDB == o.fDB && fSerial == o.fSerial && fUID == o.fUID; }
    bool operator!=(const UIDRef& o) const { return !(*this == o); }
    bool operator<(const UIDRef& o) const {
        if (fSerial != o.fSerial) return fSerial < o.fSerial;
        return fUID < o.fUID;
    }

    static const UIDRef gNull;

private:
    IDataBase* fDB = nil;
    uint64 fSerial = 0;
    UID fUID;
};

extern const UIDRef kInvalidUIDRef;

// A list of UIDs of one database. The first few UIDs are kept in the list
// itself (most lists hold one or two: a selection, a new item, a page's
// frames), more in a block of its own, which the list keeps (cleared or
// given fewer UIDs) until it is given another list to take over.
class UIDList {
public:
    static constexpr int32 kInline = 4;

    UIDList() = default;
    explicit UIDList(IDataBase* db) : fDB(db ? UIDRef(db, kInvalidUID) : UIDRef()) {}
    explicit UIDList(const UIDRef& ref);

    IDataBase* GetDataBase() const { return fDB.GetDataBase(); }
    int32 Length() const { return static_cast<int32>(fUIDs.size()); }
    bool16 IsEmpty() const { return fUIDs.empty(); }
    UID At(int32 i) const { return (i >= 0 && i < Length()) ? fUIDs[static_cast<size_t>(i)] : kInvalidUID; }
    UID operator[](int32 i) const { return At(i); }
    UIDRef GetRef(int32 i) const { return UIDRef(GetDataBase(), At(i)); }
    UID First() const { return At(0); }
    // Appending a UID of another database than the list's is refused.
    void Append(UID uid) {
        if (uid != kInvalidUID) fUIDs.push_back(uid);
    }
    void Append(const UIDRef& ref);
    void Insert(UID uid, int32 at = 0);
    void Remove(int32 i);
    int32 Location(UID uid) const;
    bool16 Contains(UID uid) const { return Location(uid) >= 0; }
    // Keeps its block, as a list cleared to be filled again usually is.
    void Clear() { fUIDs.clear(); }
    // Whether the UIDs are kept in the list itself (no block of their own).
    bool16 IsInline() const { return fUIDs.IsInline(); }

private:
    UIDRef fDB;
    InlineList<UID, kInline, InlineRoom::kKeep> fUIDs;
};
