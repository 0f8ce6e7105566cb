// The document model's store: one record per object of each open
// document, kept beside the document's database (which holds the objects'
// bosses: their subject and the interfaces plug-ins add). Internal to the
// host library.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DocumentModel.h"
#include "BlockList.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "InlineList.h"
#include "LabelStore.h"
#include "NameIndex.h"
#include "RecordName.h"
#include "SharedBlock.h"
#include "UIDSlots.h"

namespace docmodel {

using ::SharedBlock;

// The UIDs a record lists are mostly a few, held in the record: a spread's
// pages (one or two) and spread layers (one a document layer: a published
// document has five), a document's spreads, masters, sections, stories
// and links (FewUIDList). A spread layer's or page item's children and a
// spread layer's guides are mostly none (most of a document's spread
// layers are empty, most items hold no other): each list takes the room
// of a pointer, with a block of its own while there are any. A short copy
// of a list made for a while is a ShortUIDList.
typedef InlineList<UID, 4> ShortUIDList;
typedef InlineList<UID, 2> SpreadPageList;
typedef InlineList<UID, 2> FewUIDList;
typedef InlineList<UID, 6> SpreadLayerList;
typedef BlockList<UID> ChildList;
typedef BlockList<UID> GuideList;

// The records' members are laid out wide ones first, the 4-byte and
// smaller ones together at the end, so that they leave no gaps.
struct SpreadRec {
    RecordName prefix, baseName;  // masters only
    SpreadPageList pages;
    SpreadLayerList spreadLayers;  // in document layer list order
    PageTransition transition;
    bool master = false;
};

struct PageRec {
    PMReal width = 612, height = 792;
    PMReal margins[4] = {0, 0, 0, 0};  // left, top, right, bottom
    PMPoint origin;                    // top-left in spread coordinates
    LabelStore labels;
    UID spread;
    UID master;
};

struct LayerRec {
    RecordName name;
    bool16 visible = kTrue, locked = kFalse, printable = kTrue;
    bool pagesLayer = false;
};

struct SpreadLayerRec {
    UID spread, layer;
    ChildList children;
    GuideList guides;
};

struct GuideRec {
    UID spreadLayer;
    GuideData data;
};

// A part of a record held apart, made when first changed: a record whose
// part is at its defaults holds a pointer. A copy of the record copies the
// part.
template <class Part>
class PartApart {
public:
    PartApart() = default;
    PartApart(const PartApart& o) : fPart(o.fPart ? std::make_unique<Part>(*o.fPart) : nullptr) {}
    PartApart(PartApart&&) noexcept = default;
    PartApart& operator=(const PartApart& o) {
        if (this != &o) fPart = o.fPart ? std::make_unique<Part>(*o.fPart) : nullptr;
        return *this;
    }
    PartApart& operator=(PartApart&&) noexcept = default;

    // The part; the defaults while none is held.
    const Part& Get() const { return fPart ? *fPart : Defaults(); }
    // The part to change, made when none is held.
    Part& Edit() {
        if (!fPart) fPart = std::make_unique<Part>();
        return *fPart;
    }
    bool IsHeld() const { return fPart != nullptr; }
    static const Part& Defaults() {
        static const Part made{};
        return made;
    }

private:
    std::unique_ptr<Part> fPart;
};

// The members of a page item that nearly every item leaves at their
// defaults: corners, text wrap and frame fitting.
struct ItemLooks {
    CornerData corners[4];
    TextWrapData wrap;
    FittingOptions fitting;
};

// A line end's arrowhead name in the room of a pointer: "None" (a new
// item's) and the names of the host's arrowheads are held once for the
// process, shared; any other name is a block of its own.
class ArrowName {
public:
    ArrowName() = default;  // "None"
    explicit ArrowName(const PMString& name) { Assign(name); }
    ArrowName& operator=(const PMString& name) {
        Assign(name);
        return *this;
    }

    const PMString& Get() const;
    operator const PMString&() const { return Get(); }  // NOLINT(google-explicit-constructor): read as a PMString

private:
    void Assign(const PMString& name);
    HeldString fName;  // none: "None"
};

struct ItemRec {
    ChildList children;
    PMString name;
    PMRect inner;            // untransformed bounds, centred on the origin
    PMMatrix matrix;         // inner -> pasteboard
    PMPathPointList points;  // paths: inner coordinates
    PMReal starInset = 0;
    // appearance
    PMReal strokeWeight = 1;
    PMReal strokeTint = 100, fillTint = 100;
    PMReal opacity = 100;
    PMReal miterLimit = 4;
    ArrowName startArrow, endArrow;
    PartApart<ItemLooks> looks;  // read through looks.Get(), changed through ChangeLooks
    LabelStore labels;
    // text frames
    PMReal gutter = 12;
    PMReal insets[4] = {0, 0, 0, 0};
    // the 4-byte and smaller members
    PageItemKind kind = kNoPageItem;
    SplineShape shape = kNoShape;
    FrameContentType content = kContentUnassigned;
    UID parent;
    int32 sides = 6;
    UID strokeType, strokeColor, fillColor;
    int32 blendMode = 0;
    int32 lineCap = 0, joinType = 0, strokeAlignment = 0;
    UID objectStyle;
    UID story;  // text frames
    int32 columns = 1;
    int32 vj = kVJTop;
    UID link;                                // images
    UID overriddenMasterItem, overridePage;  // master overrides
    bool16 closed = kTrue;
    bool16 locked = kFalse;
    bool16 balance = kFalse;  // text frames
};

// Records by UID in UID order (a std::map), each also found by its UID in
// one read, so that a look-up costs the same however many records there
// are. Records are added through operator[] and removed through erase only.
// Both are held apart, made with the first record: a document without any
// holds a pointer.
template <class Rec>
class RecordMap {
public:
    typedef std::map<uint32, Rec> Map;
    typedef typename Map::iterator iterator;
    typedef typename Map::const_iterator const_iterator;

    RecordMap() = default;
    RecordMap(const RecordMap&) = delete;
    RecordMap& operator=(const RecordMap&) = delete;
    RecordMap(RecordMap&&) = default;  // the map's nodes stay where they are
    RecordMap& operator=(RecordMap&&) = default;

    Rec& operator[](uint32 uid) {
        if (!fHeld) fHeld = std::make_unique<Held>();
        auto made = fHeld->map.try_emplace(uid);
        if (made.second) fHeld->byUID.Set(uid, &made.first->second);
        return made.first->second;
    }
    size_t erase(uint32 uid) {
        if (!fHeld) return 0;
        fHeld->byUID.Erase(uid);
        return fHeld->map.erase(uid);
    }
    Rec* Get(uint32 uid) const { return fHeld ? fHeld->byUID.Get(uid) : nil; }  // nil for none
    size_t count(uint32 uid) const { return Get(uid) ? 1 : 0; }
    size_t size() const { return fHeld ? fHeld->map.size() : 0; }
    bool empty() const { return size() == 0; }
    iterator begin() { return Records().begin(); }
    iterator end() { return Records().end(); }
    const_iterator begin() const { return Records().begin(); }
    const_iterator end() const { return Records().end(); }

private:
    struct Held {
        Map map;
        UIDSlots<Rec> byUID;
    };
    // the records; an empty map, never changed, while there are none
    Map& Records() const {
        static Map none;
        return fHeld ? fHeld->map : none;
    }
    std::unique_ptr<Held> fHeld;
};

// Puts records (UID, record) of a file in UID order; of the records of one
// UID the last read stays. The count kept, at the front of the range.
template <class It>
size_t OrderKeepingTheLast(It first, It last) {
    std::stable_sort(first, last, [](const auto& a, const auto& b) { return a.first < b.first; });
    const size_t count = static_cast<size_t>(last - first);
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i + 1 < count && first[i + 1].first == first[i].first) continue;
        if (kept != i) first[kept] = std::move(first[i]);
        ++kept;
    }
    return kept;
}
template <class Entries>
void OrderKeepingTheLast(Entries& recs) {
    recs.resize(OrderKeepingTheLast(recs.begin(), recs.end()));
}

// Records by UID in UID order, one flat table of (UID, record): found by
// binary search. Objects are made in UID order, so adding a record is
// mostly an append; a file's records are appended as read and put in order
// once (AppendUnordered, then Order). Adding or removing a record moves
// the others: no pointer to a record is held across either. The table
// takes a pointer and two counts in its record (a document holds several),
// its records in one block, grown as std::vector grows.
template <class Rec>
class FlatRecords {
public:
    typedef std::pair<uint32, Rec> Entry;
    typedef Entry* iterator;
    typedef const Entry* const_iterator;

    FlatRecords() = default;
    FlatRecords(const FlatRecords& o) {
        if (o.fSize == 0) return;
        fEntries = Allocate(o.fSize);
        std::uninitialized_copy(o.begin(), o.end(), fEntries);
        fSize = fCapacity = o.fSize;
    }
    FlatRecords(FlatRecords&& o) noexcept : fEntries(o.fEntries), fSize(o.fSize), fCapacity(o.fCapacity) {
        o.fEntries = nullptr;
        o.fSize = o.fCapacity = 0;
    }
    FlatRecords& operator=(const FlatRecords& o) {
        if (this != &o) *this = FlatRecords(o);
        return *this;
    }
    FlatRecords& operator=(FlatRecords&& o) noexcept {
        if (this != &o) {
            Release();
            std::swap(fEntries, o.fEntries);
            std::swap(fSize, o.fSize);
            std::swap(fCapacity, o.fCapacity);
        }
        return *this;
    }
    ~FlatRecords() { Release(); }

    Rec* Get(uint32 uid) {
        auto it = LowerBound(uid);
        return it != end() && it->first == uid ? &it->second : nil;
    }
    const Rec* Get(uint32 uid) const { return const_cast<FlatRecords*>(this)->Get(uid); }
    size_t count(uint32 uid) const { return Get(uid) ? 1 : 0; }
    size_t size() const { return fSize; }
    size_t capacity() const { return fCapacity; }
    bool empty() const { return fSize == 0; }
    iterator begin() { return fEntries; }
    iterator end() { return fEntries + fSize; }
    const_iterator begin() const { return fEntries; }
    const_iterator end() const { return fEntries + fSize; }
    // The record of the UID, made when new.
    Rec& operator[](uint32 uid) {
        if (empty() || fEntries[fSize - 1].first < uid) return Append(uid, Rec()).second;
        auto it = LowerBound(uid);
        if (it->first != uid) it = Insert(it, uid);
        return it->second;
    }
    size_t erase(uint32 uid) {
        auto it = LowerBound(uid);
        if (it == end() || it->first != uid) return 0;
        erase(it);
        return 1;
    }
    iterator erase(iterator it) {
        std::move(it + 1, end(), it);
        std::destroy_at(end() - 1);
        --fSize;
        return it;
    }
    // Room for `count` records in all and no more: for a count known ahead.
    void Reserve(size_t count) {
        if (count > fCapacity) MoveTo(count);
    }
    // Gives back the room beyond the records held.
    void ShrinkToFit() {
        if (fCapacity > fSize) MoveTo(fSize);
    }
    // Room for `more` records besides those held, grown as appending them one by one would.
    void ReserveMore(size_t more) {
        const size_t needed = fSize + more;
        if (needed > fCapacity) MoveTo(std::max(needed, 2 * size_t(fCapacity)));
    }
    // Records of a file: appended in any order, then put in UID order once;
    // of two records of one UID the later stays.
    void AppendUnordered(uint32 uid, Rec&& rec) { Append(uid, std::move(rec)); }
    void Order() {
        const size_t kept = OrderKeepingTheLast(begin(), end());
        std::destroy(begin() + kept, end());
        fSize = static_cast<uint32>(kept);
        ShrinkToFit();
    }

private:
    static Entry* Allocate(size_t count) { return std::allocator<Entry>().allocate(count); }
    void Release() {
        std::destroy(begin(), end());
        if (fEntries) std::allocator<Entry>().deallocate(fEntries, fCapacity);
        fEntries = nullptr;
        fSize = fCapacity = 0;
    }
    // The records into a block of room for `room` (none for 0).
    void MoveTo(size_t room) {
        if (room > UINT32_MAX) std::abort();  // more records than a table holds
        Entry* moved = room ? Allocate(room) : nullptr;
        std::uninitialized_move(begin(), end(), moved);
        const uint32 count = fSize;
        Release();
        fEntries = moved;
        fSize = count;
        fCapacity = static_cast<uint32>(room);
    }
    size_t Grown() const { return fSize ? 2 * size_t(fSize) : 1; }
    Entry& Append(uint32 uid, Rec&& rec) {
        if (fSize == fCapacity) MoveTo(Grown());
        ::new (static_cast<void*>(fEntries + fSize)) Entry(uid, std::move(rec));
        return fEntries[fSize++];
    }
    // A new record of the UID before `at`.
    iterator Insert(iterator at, uint32 uid) {
        const size_t index = static_cast<size_t>(at - begin());
        if (fSize == fCapacity) MoveTo(Grown());
        at = begin() + index;
        ::new (static_cast<void*>(end())) Entry(std::move(end()[-1]));
        ++fSize;
        std::move_backward(at, end() - 2, end() - 1);
        *at = Entry(uid, Rec());
        return at;
    }
    iterator LowerBound(uint32 uid) {
        return std::lower_bound(begin(), end(), uid, [](const Entry& e, uint32 u) { return e.first < u; });
    }
    Entry* fEntries = nullptr;
    uint32 fSize = 0, fCapacity = 0;
};

// A colour's components, kept in the record: at most the four of CMYK. A
// list of any other length (a damaged file's) keeps its length, capped, and
// no values, so that the file's check refuses it.
class ColorComponents {
public:
    static constexpr size_t kMax = 4;
    size_t size() const { return fCount; }
    bool empty() const { return fCount == 0; }
    const PMReal* begin() const { return fValues; }
    const PMReal* end() const { return fValues + std::min<size_t>(fCount, kMax); }
    PMReal operator[](size_t i) const { return fValues[i]; }
    void clear() { fCount = 0; }
    void push_back(PMReal v) {
        if (fCount < kMax) fValues[fCount] = v;
        if (fCount < kCountCap) ++fCount;
    }
    bool operator==(const ColorComponents& o) const {
        return fCount == o.fCount && std::equal(begin(), end(), o.begin());
    }
    template <class It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first) push_back(*first);
    }

private:
    static constexpr uint8_t kCountCap = 255;
    PMReal fValues[kMax] = {0, 0, 0, 0};
    uint8_t fCount = 0;
};

// The components' count leaves room after it: the flag and the colour
// space take it (the components may share their room with what follows).
struct ColorRec {
    PMString name;
    [[no_unique_address]] ColorComponents comps;
    bool inList = false;
    int32 space = kPMCsNone;
    bool operator==(const ColorRec& o) const {
        return name == o.name && space == o.space && inList == o.inList && comps == o.comps;
    }
};

// The colour records in UID order, one flat table (a document may hold a
// great many colours): found by binary search, added in place. Colours are
// made in UID order, so adding one is an append; a file's records are
// appended as read and put in order once (AppendUnordered, then Order).
// Every new document starts with the same colours: a table that begins
// with the ones kept as the defaults shares them (held once, never
// changed) and holds only the records after them; a document gets its own
// copy of the defaults only when it changes one of them, or adds a colour
// among them (through operator[] or Edit).
class ColorTable {
public:
    typedef std::pair<uint32, ColorRec> Entry;
    typedef std::vector<Entry> Entries;

    // The records in UID order: the shared ones, then the document's own.
    class const_iterator {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef Entry value_type;
        typedef std::ptrdiff_t difference_type;
        typedef const Entry* pointer;
        typedef const Entry& reference;
        const_iterator(const ColorTable* table, size_t at) : fTable(table), fAt(at) {}
        reference operator*() const { return fTable->At(fAt); }
        pointer operator->() const { return &fTable->At(fAt); }
        const_iterator& operator++() {
            ++fAt;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return fAt == o.fAt && fTable == o.fTable; }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }

    private:
        const ColorTable* fTable;
        size_t fAt;
    };

    const ColorRec* Get(uint32 uid) const;  // nil for none
    size_t count(uint32 uid) const { return Get(uid) ? 1 : 0; }
    size_t size() const { return SharedCount() + fOwn.size(); }
    bool empty() const { return size() == 0; }
    const Entry& At(size_t index) const {
        const size_t shared = SharedCount();
        return index < shared ? (*fShared)[index] : fOwn.begin()[index - shared];
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    // The record of the UID (made when new), in the document's own records.
    ColorRec& operator[](uint32 uid);
    // The record of the UID to change, in the document's own records; nil for none.
    ColorRec* Edit(uint32 uid);

    // Records of a file: appended in any order, then put in UID order once;
    // of two records of one UID the later stays.
    void AppendUnordered(uint32 uid, ColorRec&& rec);
    void Order();
    // Shares the defaults when the table begins with them; with no defaults
    // kept yet and `keep`, the table becomes the defaults.
    void ShareDefaults(SharedBlock<Entries>& defaults, bool keep);
    // An empty table takes the defaults whole when theirs are the UIDs of
    // `uids` in order; false (nothing taken) otherwise.
    bool TakeDefaults(const SharedBlock<Entries>& defaults, const std::vector<UID>& uids);

private:
    size_t SharedCount() const { return fShared ? fShared->size() : 0; }
    // The document's own records, the shared ones copied in first when
    // `unshare` (a record among them is to change or come).
    FlatRecords<ColorRec>& Own(bool unshare);
    SharedBlock<Entries> fShared;  // the defaults: UIDs before every own one
    // held in the record: a published document makes a colour of its own
    FlatRecords<ColorRec> fOwn;
};

struct StoryRec {
    std::vector<UID> frames;
};

struct LinkRec {
    URI uri;
    LinkState state = kLinkNormal;
    UID item;
};

struct NamedRec {
    PMString name;
    bool operator==(const NamedRec& o) const { return name == o.name; }
};

// The stroke or object style records (each is its name) in UID order, one
// flat table. Every new document starts with the same styles: a table equal
// to the one kept as the defaults shares it (held once, never changed), and
// a document gets its own copy only when it changes its table. Records are
// read through Get and the iterators, changed through operator[] only.
class NamedTable {
public:
    typedef std::pair<uint32, NamedRec> Entry;
    typedef std::vector<Entry> Entries;
    typedef Entries::const_iterator const_iterator;

    const NamedRec* Get(uint32 uid) const;  // nil for none
    size_t count(uint32 uid) const { return Get(uid) ? 1 : 0; }
    size_t size() const { return fEntries ? fEntries->size() : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return fEntries ? fEntries->cbegin() : const_iterator(); }
    const_iterator end() const { return fEntries ? fEntries->cend() : const_iterator(); }
    // The record of the UID (made when new), in the document's own table.
    NamedRec& operator[](uint32 uid);
    // Records of a file: appended in any order, then put in UID order once;
    // of two records of one UID the later stays.
    void AppendUnordered(uint32 uid, NamedRec&& rec);
    void Order();
    // Shares the defaults when the table equals them; with no defaults
    // kept yet and `keep`, the table becomes the defaults.
    void ShareDefaults(SharedBlock<Entries>& defaults, bool keep);
    // An empty table takes the defaults whole when theirs are the UIDs of
    // `uids` in order; false (nothing taken) otherwise.
    bool TakeDefaults(const SharedBlock<Entries>& defaults, const std::vector<UID>& uids);
    bool SharesWith(const NamedTable& o) const { return fEntries && fEntries == o.fEntries; }

private:
    Entries& Own();
    SharedBlock<Entries> fEntries;
};

// A document's list of UIDs that documents mostly hold alike (their
// colours, swatches and styles as a new document makes them): equal lists
// are held once and shared (Share), and a document copies a shared list
// before it changes it. An empty list holds no block. A document holds
// four, each a SharedBlock.
class SharedUIDList {
public:
    typedef std::vector<UID> List;

    // held by all that share it (the kept lists, the documents)
    typedef SharedBlock<List> Kept;
    typedef List::const_iterator const_iterator;

    const List& Get() const {
        static const List none;
        return fList ? *fList : none;
    }
    size_t size() const { return Get().size(); }
    bool empty() const { return Get().empty(); }
    UID operator[](size_t i) const { return (*fList)[i]; }
    const_iterator begin() const { return Get().begin(); }
    const_iterator end() const { return Get().end(); }
    bool operator==(const SharedUIDList& o) const { return fList == o.fList || Get() == o.Get(); }
    bool operator!=(const SharedUIDList& o) const { return !(*this == o); }
    void push_back(UID uid) { Own().push_back(uid); }
    void reserve(size_t count) { Own().reserve(count); }
    template <class It>
    void insert(const_iterator at, It first, It last) {
        const size_t index = static_cast<size_t>(at - begin());
        List& own = Own();
        own.insert(own.begin() + static_cast<std::ptrdiff_t>(index), first, last);
    }
    // Gives back the room beyond the UIDs held; a shared list is left as it is.
    void shrink_to_fit() {
        if (fList.IsAlone()) fList.Edit().shrink_to_fit();
    }
    // Takes the list; the kept one instead when equal to it.
    void Assign(List list, const Kept& kept) {
        if (kept && *kept == list)
            fList = kept;
        else if (list.empty())
            fList.reset();
        else
            fList = Kept::Made(std::move(list));
    }
    // Takes the kept list when it is equal to this one; with none kept and
    // `keep`, this list becomes the one kept.
    void Share(Kept& kept, bool keep) {
        if (kept) {
            if (fList != kept && *kept == Get()) fList = kept;
        } else if (keep && fList) {
            shrink_to_fit();
            kept = fList;
        }
    }
    bool SharesWith(const SharedUIDList& o) const { return fList && fList == o.fList; }

private:
    List& Own() {
        if (!fList)
            fList = Kept::Made(List());
        else if (!fList.IsAlone())
            fList = CopyWithRoom(*fList);
        return fList.Edit();
    }
    // A copy to change, with room to grow as the list would on its next push_back.
    static Kept CopyWithRoom(const List& list) {
        List copy;
        copy.reserve(std::max<size_t>(2 * list.size(), 1));
        copy.assign(list.begin(), list.end());
        return Kept::Made(std::move(copy));
    }
    Kept fList;
};

// What tells one state of a file from another: its device, inode, size and
// modification time; unknown for a file that is not there.
struct FileStamp {
    uint64 device = 0, inode = 0;
    int64 size = -1, modified = 0;  // size -1: unknown; modified: nanoseconds
    bool Known() const { return size >= 0; }
    bool operator==(const FileStamp& o) const {
        return Known() && o.Known() && device == o.device && inode == o.inode && size == o.size &&
               modified == o.modified;
    }
};

// A document's preferences. Documents mostly hold the same ones: equal
// preferences are held once (a few kept records, never changed) and
// shared; a document changes its own through Set or Change, which share
// them again with equal ones kept already.
struct DocPrefs {
    PageSetupPrefs pageSetup;
    bool16 shuffle = kTrue;
    TextPrefs text;
    WatermarkPrefs watermark;
    XMLImportPrefs xmlImport;
};

class SharedPrefs {
public:
    const DocPrefs& Get() const;
    const DocPrefs* operator->() const { return &Get(); }
    void Set(const DocPrefs& prefs);
    template <class F>
    void Change(F change) {
        DocPrefs changed = Get();
        change(changed);
        Set(changed);
    }

private:
    SharedBlock<DocPrefs> fPrefs;  // none: the defaults
};

// A book's own part of its record.
struct BookRec {
    std::vector<UID> contents;
    FlatRecords<IDFile> contentRecs;
    // contentRecs' UIDs in order of their paths, to find a path: made anew
    // whenever its size is not that of contentRecs (a file read)
    std::vector<uint32> byPath;
    BookNumberingOptions numbering;
};

// A document's XML structure, held by the document alone (XMLReference.cpp).
struct XMLStore;
struct XMLStoreDeleter {
    void operator()(XMLStore* store) const;
};

// What a document makes only when it is asked for: a book's part and
// look-ups that most documents never need.
struct DocOnDemand {
    // a book's contents and numbering (made on first use: BookOf)
    std::unique_ptr<BookRec> book;
    // A long page list's index (page UID -> index in Doc::pageList; nil
    // while the list is short: a short one is looked through).
    std::unique_ptr<std::unordered_map<uint32, int32>> pageIndex;
    // The links of each URI in each state (by LinkState), in the order of
    // `links`: made on demand (nil until then), kept up by AddLinkRecord and
    // RemoveLinkRecord (a link's URI is fixed when it is made), dropped when
    // a link's state changes (SetLinkState).
    struct URILinks {
        std::vector<UID> byState[2];
    };
    std::unique_ptr<std::unordered_map<std::string, URILinks>> linksByURI;
    // The master items overridden on each page: (master item, page) -> the
    // local item, made on demand (nil until then) from the items' records
    // and kept up as overrides are made; an entry whose item no longer
    // records that override is dropped when it is met.
    std::unique_ptr<std::multimap<std::pair<uint32, uint32>, uint32>> overrides;
    // The guides' and links' records and the link list, which most
    // documents have none of: read through GuideRecs, LinkRecs and LinkList.
    FlatRecords<GuideRec> guideRecs;
    FlatRecords<LinkRec> linkRecs;
    BlockList<UID> links;
};

struct Doc {
    std::unique_ptr<IDataBase> db;  // its name is the document's
    UID root;
    bool isBook = false;
    bool hasFile = false;
    bool window = false;
    bool pageListValid = false;  // see pageList
    IDFile file;
    // The document file as this document last wrote or read it: saving an
    // unchanged document whose file is still so writes nothing.
    FileStamp fileStamp;
    // document: the lists of one or two objects in most documents (spreads,
    // masters, sections, stories, and the layers: the pages layer and one)
    // hold them in the record; the links, mostly none, are held with what
    // few documents make (LinkList)
    FewUIDList spreads, masters, sections, stories, layers;
    // the same in most documents: shared (ShareDefaults)
    SharedUIDList swatches, colors, strokeStyles, objectStyles;
    UID activeLayer, currentPage;
    LabelStore labels;
    SharedPrefs prefs;
    FlatRecords<SpreadRec> spreadRecs;
    FlatRecords<PageRec> pageRecs;
    FlatRecords<LayerRec> layerRecs;
    FlatRecords<SpreadLayerRec> spreadLayerRecs;
    RecordMap<ItemRec> itemRecs;
    ColorTable colorRecs;
    NamedTable strokeStyleRecs, objectStyleRecs;
    FlatRecords<StoryRec> storyRecs;
    FlatRecords<SectionInfo> sectionRecs;
    // look-ups by name: the swatch list, the user layers (not the pages layer)
    NameIndex swatchNames, layerNames;
    // XML structure (XMLReference.cpp)
    std::unique_ptr<XMLStore, XMLStoreDeleter> xml;
    // The document's pages in order (spreads in order, each spread's pages):
    // made on demand, dropped by every change (see PagesChanged); one or two
    // pages are held in the record, a longer list in a block of its size
    // with an index besides once long (DocOnDemand::pageIndex).
    FewUIDList pageList;
    // What few documents make, held apart until the first of it is made
    // (OnDemandOf).
    std::unique_ptr<DocOnDemand> onDemand;
    // Counts the commands that may have changed the geometry of page items
    // (see LayoutRevision).
    uint64 layoutRevision = 0;
    uint64 changeCount = 0;  // every command and every direct write (Touch)
};

// The book's part of the record: made on first use.
BookRec& BookOf(Doc* d);
// The document's part made on demand, made when it has none.
DocOnDemand& OnDemandOf(Doc* d);
// The guides' and links' records and the link list to read: an empty table
// or list while the document has none. They are changed only through
// OnDemandOf (AddLinkRecord adds a link).
const FlatRecords<GuideRec>& GuideRecs(const Doc* d);
const FlatRecords<LinkRec>& LinkRecs(const Doc* d);
const BlockList<UID>& LinkList(const Doc* d);

// ---- registry: every look-up below is a hash look-up; the list is walked
// only to go through the documents in order.
// Documents and books, in order of opening. Add through AddDocStore (or
// NewDocStore), remove through DestroyDoc, so the indexes stay in step; a
// change of the list leaves no iterator into it valid.
const std::deque<std::unique_ptr<Doc>>& Documents();
int32 CountOpenDocuments();  // documents, not books
Doc* FindDoc(IDataBase* db);
Doc* FindDoc(const UIDRef& ref);  // the live document (not book) of the reference
Doc* FindBook(const UIDRef& ref);
Doc* FindAny(const UIDRef& ref);
UIDRef DocRef(Doc* d);
Doc* NewDocStore(bool book, const PMString& name);
Doc* AddDocStore(std::unique_ptr<Doc> d);  // takes a store made by hand (a file read)
// Removes the store, however its document ends (closed, refused while
// read, failed while made): every module's closing step runs first
// (IDocumentModule::DocumentClosing, for a document, not a book), so that
// no module keeps anything of it.
void DestroyDoc(Doc* d);
// A module's data of each open document, found by the document's
// database. It is kept by the database's serial, never by its address: a
// database made later where a closed one was has another serial, so no
// document can take another's data. The module drops a document's data in
// its closing step, which DestroyDoc runs. A record stays where it is while
// others come and go.
template <class Data>
class PerDocumentData {
public:
    // The document's data; nil for none (or no database).
    Data* Find(const IDataBase* db) {
        auto it = db ? fData.find(db->GetSerial()) : fData.end();
        return it == fData.end() ? nil : &it->second;
    }
    // The document's data, made empty when it has none; db is not nil.
    Data& Get(const IDataBase* db) { return fData[db->GetSerial()]; }
    void Erase(const IDataBase* db) {
        if (db) fData.erase(db->GetSerial());
    }
    // How many documents have data here.
    size_t Count() const { return fData.size(); }

private:
    std::unordered_map<uint64, Data> fData;
};

// Gives the document (or book) its file, stored canonical; the file index
// follows. The open document or book of a file: nil when none.
void SetDocFile(Doc* d, const IDFile& file);
Doc* FindDocOfFile(const IDFile& file, bool book);
// The document's pages in order; PagesChanged drops the list after a
// change to the spread list or a spread's pages, PageAppended extends it
// with a page added after the last one.
const FewUIDList& PageList(Doc* d);
int32 PageIndexOf(Doc* d, UID page);  // -1 for none (or a master page)
bool IsOverriddenOn(Doc* d, UID masterItem, UID page);
void PagesChanged(Doc* d);
void PageAppended(Doc* d, UID spread, UID page);  // the page was added to the spread; PagesChanged otherwise

// Links are added and removed, and their state set, only through these, so
// that the look-up by URI and state stays in step with `links`.
void AddLinkRecord(Doc* d, UID link, const LinkRec& rec);
void RemoveLinkRecord(Doc* d, UID link);
void SetLinkState(Doc* d, LinkRec* link, LinkState state);
// The links of the URI in the state, in the order of `links` (some may be
// gone from linkRecs).
const std::vector<UID>& LinksOfURI(Doc* d, const URI& uri, LinkState state);

// Creates an object of the class in the document's database; kInvalidUID on failure.
UID NewObject(Doc* d, ClassID cls);
bool NewObjectAt(Doc* d, UID uid, ClassID cls);
void Touch(Doc* d);  // marks the document changed

template <class Rec>
Rec* Find(std::map<uint32, Rec>& m, UID uid) {
    auto it = m.find(uid.Get());
    return it == m.end() ? nil : &it->second;
}
template <class Rec>
Rec* Find(RecordMap<Rec>& m, UID uid) {
    return m.Get(uid.Get());
}
template <class Rec>
Rec* Find(FlatRecords<Rec>& m, UID uid) {
    return m.Get(uid.Get());
}
template <class Rec>
const Rec* Find(const FlatRecords<Rec>& m, UID uid) {
    return m.Get(uid.Get());
}
inline const ColorRec* Find(const ColorTable& m, UID uid) { return m.Get(uid.Get()); }
inline const NamedRec* Find(const NamedTable& m, UID uid) { return m.Get(uid.Get()); }

// Record look-ups by reference: the document is returned through *doc.
SpreadRec* SpreadOf(const UIDRef& ref, Doc** doc = nil);
PageRec* PageOf(const UIDRef& ref, Doc** doc = nil);
LayerRec* LayerOf(const UIDRef& ref, Doc** doc = nil);
SpreadLayerRec* SpreadLayerOf(const UIDRef& ref, Doc** doc = nil);
ItemRec* ItemOf(const UIDRef& ref, Doc** doc = nil);
const ColorRec* ColorOf(const UIDRef& ref, Doc** doc = nil);
StoryRec* StoryOf(const UIDRef& ref, Doc** doc = nil);
LinkRec* LinkOf(const UIDRef& ref, Doc** doc = nil);
LabelStore* LabelsOf(const UIDRef& ref, Doc** doc = nil);

// ---- commands: processes a command of the class; the action gets the
// command's item list and leaves the result items in it.
// The action is borrowed from the caller for the command's run (the
// caller's callable outlives it): nothing of it is copied or allocated.
class ModelAction {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, ModelAction> &&
                                                std::is_invocable_r_v<ErrorCode, const F&, UIDList&>>>
    ModelAction(const F& action)  // NOLINT(google-explicit-constructor): a lambda is passed as it is
        : fCallable(&action), fCall(&Call<F>) {}
    ModelAction() = default;
    explicit operator bool() const { return fCall != nil; }
    ErrorCode operator()(UIDList& items) const { return fCall(fCallable, items); }

private:
    template <class F>
    static ErrorCode Call(const void* callable, UIDList& items) {
        return (*static_cast<const F*>(callable))(items);
    }
    const void* fCallable = nil;
    ErrorCode (*fCall)(const void*, UIDList&) = nil;
};

// The document's layout revision: it moves with every command on the
// document except those known to change no existing page item's size,
// insets, columns or text settings (new pages, masters applied or
// overridden, threads linked or broken, names, and the commands modules
// add with AddLayoutNeutralCommand). Equal revisions: what composition
// reads of the frames is as it was. 0 for no document.
uint64 LayoutRevision(IDataBase* db);
void AddLayoutNeutralCommand(ClassID cls);
ErrorCode RunCommand(ClassID cls, const UIDList& items, ModelAction action, UIDList* result = nil);

// ---- shared model operations
void LayoutSpread(Doc* d, UID spread);     // places the spread's pages
void AddSpreadLayers(Doc* d, UID spread);  // one per document layer
// After a new document layer went into the layer list at the index: every
// spread (then every master) gets its spread layer of it.
void AddLayerToSpreads(Doc* d, UID layer, size_t index);
// The name of a swatch or user layer for the name indexes; nil for none.
const PMString* SwatchName(Doc* d, UID swatch);
const PMString* UserLayerName(Doc* d, UID layer);
// A new document's stroke and object styles and colours (`made`: the
// first one's are kept as the defaults), or a read document's equal to
// them, share the tables kept as the defaults.
void ShareDefaults(Doc* d, bool made);
// Gives a new document its stroke style, object style and colour lists,
// its swatches the colours' list: held as the kept ones when equal.
void SetNewDocumentLists(Doc* d, std::vector<UID> strokeStyles, std::vector<UID> objectStyles, std::vector<UID> colors);
// Gives the list the UIDs (a file's): held as a kept list equal to them, if any.
void AssignUIDList(SharedUIDList& list, std::vector<UID> uids);
// A new document whose style and colour lists have the UIDs of the first
// new document's takes the tables kept as the defaults instead of making
// its records; false (no table taken) when they differ or none are kept.
bool TakeDefaults(Doc* d);
// Makes both name indexes anew from the lists (after a file read).
void RebuildNameIndexes(Doc* d);
// Shares both name indexes with the last document's of the same names.
void ShareNameIndexes(Doc* d);
UID NewSpread(Doc* d, bool master, int32 at);  // at: index in spreads (or masters); -1 end
UID NewPage(Doc* d, UID spread, int32 at, PMReal w, PMReal h);
UID TargetSpreadLayer(Doc* d, const UIDRef& parent);  // the spread layer for a new item's parent
void AttachChild(Doc* d, UID parent, UID child, int32 at = -1);
void DetachChild(Doc* d, UID parent, UID child);
void DeleteItemTree(Doc* d, UID item);
void DeleteObject(Doc* d, UID uid);  // tells modules, removes the boss
UID CopyItemTree(Doc* d, UID item, UID newParent, int32 at, const PMMatrix& move);
PMRect ItemPasteboardBounds(Doc* d, UID item);
void ApplyToItemTree(Doc* d, UID item, const std::function<void(ItemRec&)>& fn);
UID DefaultObjectStyleFor(Doc* d, const ItemRec& r);
UID NewStory(Doc* d);
PMString ColorValueText(const ColorRec& c);  // the colour as a ColorValue text
bool GetImageSize(const std::string& path, PMReal* w, PMReal* h);

// Per host run: the untitled counter, the front document, the script runner.
void ResetSessionState();

// Module notifications.
void NotifyDeleting(Doc* d, UID uid);
void NotifyCopied(Doc* d, UID from, UID to);
}  // namespace docmodel

// The model command's own interface: the action it runs.
class IHostModelCommand : public ICommand {
public:
    enum { kDefaultIID = 0x7F0102 };
    // The action is borrowed for one run (see ModelAction).
    virtual void SetAction(docmodel::ModelAction action) = 0;
};

// A host class by name, for the modules' class tables.
struct NamedClass {
    const char* name;
    ClassID id;
};

// Declares each class of the table as a model command (ICommand and
// IHostModelCommand on the one model-command implementation) and gives it
// its name.
void DeclareModelCommandClasses(const NamedClass* classes, size_t count);
