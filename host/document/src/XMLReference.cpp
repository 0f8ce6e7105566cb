// The XML structure of a document: elements, attributes, text pieces, and
// the import of an XML file.
#include "XMLReference.h"
#include "DocFileIO.h"
#include "XMLTextImport.h"
#include "DocFilePatch.h"
#include "XMLElementTag.h"
#include "XMLElementIDs.h"
#include "XMLSourceLine.h"
#include "FieldTable.h"
#include "SharedBlock.h"
#include "ThreadKept.h"

#include <pugixml.hpp>
#include <unordered_set>
#include <utility>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

using namespace docmodel;

namespace {

constexpr int32 kMaxXMLDepth = 1000;

// The structure of one document in a few flat arrays: an element is a
// fixed record; its attributes, child IDs and text pieces are runs in
// shared pools; tags and attribute names are held once; attribute values
// and text pieces are UTF-8 slices of one text pool. A large imported
// structure is thereby a handful of allocations, not several per element.
// A run that must grow moves to the pools' end with room to spare; what it
// leaves behind is not reused (edits of an imported structure are few).
// An element built whole (imported or read) has runs of its exact size and
// no run of text pieces while they are all empty; only the elements that
// edits grew keep their room apart.
struct XText {
    uint32 offset = 0;
    uint32 size = 0;
};

struct XAttr {
    uint32 name = 0;  // an index of XTree's names
    XText value;
};

constexpr uint32 kDeadTag = 0xFFFFFFFFu;
constexpr uint32 kNoPieces = 0xFFFFFFFFu;
constexpr uint32 kNoLists = 0xFFFFFFFFu;

// One character as UTF-8 (a surrogate or a value past the last plane as
// the replacement character, as HostUnicode::EncodeUTF8 writes it); its
// byte count.
size_t EncodeOne(char32_t cp, char out[4]) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Whether the UTF-8 text is the characters written as UTF-8.
[[gnu::always_inline]] inline bool SameText(std::string_view utf8, std::u32string_view text) {
    // every character takes one to four bytes
    if (utf8.size() < text.size() || utf8.size() > 4 * text.size()) return false;
    // most names compared differ at once, in an ASCII first character
    if (!text.empty() && text[0] < 0x80 && utf8[0] != static_cast<char>(text[0])) return false;
    size_t at = 0;
    char bytes[4];
    for (char32_t c : text) {
        if (c < 0x80) {
            if (at == utf8.size() || utf8[at] != static_cast<char>(c)) return false;
            ++at;
            continue;
        }
        const size_t n = EncodeOne(c, bytes);
        if (at + n > utf8.size() || utf8.compare(at, n, bytes, n) != 0) return false;
        at += n;
    }
    return at == utf8.size();
}

// The characters of UTF-8 text the store holds (valid: it holds no other).
std::u32string Decoded(std::string_view utf8) {
    // No more characters than bytes: written in place, then cut to size.
    std::u32string out(utf8.size(), U'\0');
    char32_t* to = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0, end = utf8.size(); i < end;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            *to++ = c;
            ++i;
            continue;
        }
        const size_t extra = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k <= extra && i + k < end; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
        *to++ = cp;
        i += extra + 1;
    }
    out.resize(static_cast<size_t>(to - out.data()));
    return out;
}

// Tag and attribute names, one after another in one UTF-8 text: name i is
// pool[starts[i], starts[i + 1]); name 0 is empty.
struct XNames {
    XNames() = default;
    // Room for so many names besides the empty one, of so many bytes.
    XNames(size_t names, size_t bytes) : starts() {
        starts.reserve(names + 2);
        starts.assign({0, 0});
        pool.reserve(bytes);
    }

    std::string pool;
    std::vector<uint32> starts{0, 0};
};

// The names of a structure that has none but the empty one.
const XNames kNoNames;

// A list of plain records (copied as bytes) in 16 bytes: a structure's
// record holds several. At most 2^31 - 1 of them; growing past that ends
// the process as running out of memory does. Its room is its own, or lent
// from a block its structure keeps (marked in the room's top bit): lent
// room is neither given back nor grown in place; a list that outgrows it
// moves to room of its own.
template <class T>
class XPoolList {
    static_assert(std::is_trivially_copyable_v<T>, "records copied as bytes");
    static constexpr uint32 kLent = 0x80000000u;

public:
    static constexpr size_t kMost = 0x7FFFFFFFu;

    XPoolList() = default;
    XPoolList(const XPoolList&) = delete;
    XPoolList& operator=(const XPoolList&) = delete;
    ~XPoolList() {
        if (!IsLent()) std::free(fData);
    }

    size_t size() const { return fSize; }
    size_t capacity() const { return fCapacity & ~kLent; }
    bool IsLent() const { return (fCapacity & kLent) != 0; }
    bool empty() const { return fSize == 0; }
    T* data() { return fData; }
    const T* data() const { return fData; }
    T* begin() { return fData; }
    T* end() { return fData + fSize; }
    const T* begin() const { return fData; }
    const T* end() const { return fData + fSize; }
    T& operator[](size_t i) { return fData[i]; }
    const T& operator[](size_t i) const { return fData[i]; }
    T& back() { return fData[fSize - 1]; }

    void reserve(size_t n) {
        if (n <= capacity()) return;
        if (n > kMost) std::abort();
        T* grown = static_cast<T*>(IsLent() ? std::malloc(n * sizeof(T)) : std::realloc(fData, n * sizeof(T)));
        if (!grown) std::abort();
        if (IsLent() && fSize) std::memcpy(grown, fData, fSize * sizeof(T));
        fData = grown;
        fCapacity = static_cast<uint32>(n);
    }
    // Moves lent room to room of its own.
    void TakeOwnRoom() {
        if (!IsLent()) return;
        const size_t room = capacity();
        T* own = room ? static_cast<T*>(std::malloc(room * sizeof(T))) : nil;
        if (room && !own) std::abort();
        if (fSize) std::memcpy(own, fData, fSize * sizeof(T));
        fData = own;
        fCapacity = static_cast<uint32>(room);
    }
    // Takes room for n records (at most kMost) that a block another keeps
    // holds, in place of its own, keeping what it holds.
    void Borrow(T* room, size_t n) {
        if (fSize) std::memcpy(room, fData, fSize * sizeof(T));
        if (!IsLent()) std::free(fData);
        fData = room;
        fCapacity = static_cast<uint32>(n) | kLent;
    }
    // New records are made as T() makes them.
    void resize(size_t n) {
        if (n > capacity()) Grow(n);
        for (size_t i = fSize; i < n; ++i) new (fData + i) T();
        fSize = static_cast<uint32>(n);
    }
    void push_back(const T& v) {
        if (fSize == capacity()) Grow(size_t(fSize) + 1);
        fData[fSize++] = v;
    }
    void append(const T* first, size_t count) {
        if (count == 0) return;
        if (size_t(fSize) + count > capacity()) Grow(size_t(fSize) + count);
        std::memcpy(fData + fSize, first, count * sizeof(T));
        fSize += static_cast<uint32>(count);
    }
    void swap(XPoolList& o) {
        std::swap(fData, o.fData);
        std::swap(fSize, o.fSize);
        std::swap(fCapacity, o.fCapacity);
    }

private:
    // room for n at least, twice the room there was when that is more
    void Grow(size_t n) { reserve(std::max<size_t>(n, std::min<size_t>(2 * capacity(), kMost))); }

    T* fData = nil;
    uint32 fSize = 0;
    uint32 fCapacity = 0;
};

// Where an element's attributes and child IDs stand in their pools.
struct XLists {
    uint32 attrs = 0, attrCount = 0;
    uint32 children = 0, childCount = 0;
};

struct XNode {
    uint32 parent = 0;
    uint32 tag = 0;  // an index of XTree's names; kDeadTag once removed
    // childCount + 1 of them, room for the child room + 1; kNoPieces while
    // every piece is empty
    uint32 pieces = kNoPieces;
    // an index of XTree::listPool; kNoLists for an element that never had
    // an attribute or a child (most of a large structure)
    uint32 lists = kNoLists;
};

// The room of an element's runs where it is more than their counts.
struct XRoom {
    uint32 attrs = 0, children = 0;
};

// Where the elements of an import began in its text: the elements from
// the slot on, up to the next mark's slot, began on the line (from 1; 0:
// not known). The marks stand in ascending slots; of two at the same slot
// the later counts.
struct XLineMark {
    uint32 slot = 0;
    uint32 line = 0;
};

// A structure's line marks: the first held in place (an import of a text
// of one line needs no more, and a structure of the root alone none), more
// in room of their own.
class XLineMarks {
public:
    XLineMarks() = default;
    XLineMarks(const XLineMarks&) = delete;
    XLineMarks& operator=(const XLineMarks&) = delete;
    ~XLineMarks() { std::free(fHeld); }

    size_t size() const { return fSize; }
    bool empty() const { return fSize == 0; }
    const XLineMark* begin() const { return fHeld ? fHeld : &fFirst; }
    const XLineMark* end() const { return begin() + fSize; }
    const XLineMark& back() const { return begin()[fSize - 1]; }
    void push_back(const XLineMark& mark) {
        if (!fHeld && fSize == 0) {
            fFirst = mark;
            fSize = 1;
            return;
        }
        if (!fHeld || fSize == fRoom) Grow();
        fHeld[fSize++] = mark;
    }
    // Keeps the first n marks (n at most the size).
    void Truncate(size_t n) { fSize = static_cast<uint32>(n); }
    // Gives back the room beyond the marks it holds.
    void Fit() {
        if (!fHeld || fRoom == fSize) return;
        if (fSize <= 1) {
            if (fSize) fFirst = fHeld[0];
            std::free(fHeld);
            fHeld = nil;
            fRoom = 0;
            return;
        }
        XLineMark* fitted = static_cast<XLineMark*>(std::realloc(fHeld, fSize * sizeof(XLineMark)));
        if (!fitted) return;  // the room it had stays
        fHeld = fitted;
        fRoom = fSize;
    }
    void swap(XLineMarks& o) {
        std::swap(fFirst, o.fFirst);
        std::swap(fHeld, o.fHeld);
        std::swap(fSize, o.fSize);
        std::swap(fRoom, o.fRoom);
    }

private:
    // room of its own, twice as much as it holds, the marks moved there
    void Grow() {
        if (fSize >= 0x7FFFFFFFu) std::abort();
        const uint32 room = std::max<uint32>(4, 2 * fSize);
        XLineMark* grown = static_cast<XLineMark*>(std::realloc(fHeld, room * sizeof(XLineMark)));
        if (!grown) std::abort();
        if (!fHeld && fSize) grown[0] = fFirst;
        fHeld = grown;
        fRoom = room;
    }

    XLineMark fFirst;
    XLineMark* fHeld = nil;  // nil while the marks are held in place
    uint32 fSize = 0, fRoom = 0;
};

// What a structure keeps only once it needs it, held apart from its
// record: most structures never do.
struct XRare {
    // The element IDs beside the nodes, ascending (IDs are handed out in
    // order): while they follow each other from the first, as an imported
    // or read structure's do, the list is not kept (idsKept false).
    std::vector<uint32> ids;
    bool idsKept = false;
    bool indexed = false;
    // by slot; has the elements given more room than they hold
    std::unordered_map<uint32, XRoom> rooms;
    // The names by hash, made (indexed) only once there are more than a
    // few (a few are looked through in turn).
    std::unordered_multimap<size_t, uint32> nameIndex;
};

struct XTree {
    XPoolList<XNode> nodes;
    XPoolList<XLists> listPool;
    XPoolList<XAttr> attrPool;
    XPoolList<uint32> childPool;
    XPoolList<XText> piecePool;
    XPoolList<char> textPool;
    // Where the imported elements began: a mark where an element begins
    // on another line than the element made before it (an element an edit
    // makes is of line 0). None for a structure read from its file.
    XLineMarks lineMarks;
    // nil until the structure has a gap in its IDs, an element with more
    // room than it holds or more than a few names
    std::unique_ptr<XRare> rare;
    // The tag and attribute names (nil while it has none but the empty
    // name): the tree's own while it holds them alone, or (once the
    // document settled with the same names as the one before it) held with
    // other documents' structures, never changed while so held; a new name
    // makes them its own again. One word: a tree lies under every open
    // document.
    SharedBlock<XNames> heldNames;
    uint32 root = 0;
    uint32 next = 1;
    uint32 dead = 0;
    uint32 firstID = 0;

    XTree() = default;
    ~XTree() { std::free(Block()); }

    static constexpr size_t kNamesLookedThrough = 32;
    XRare& Rare() {
        if (!rare) rare = std::make_unique<XRare>();
        return *rare;
    }
    // The kept IDs; nil while they follow each other.
    const std::vector<uint32>* KeptIDs() const { return rare && rare->idsKept ? &rare->ids : nil; }
    // nil while the names are few
    const std::unordered_multimap<size_t, uint32>* NameIndex() const {
        return rare && rare->indexed ? &rare->nameIndex : nil;
    }
    const XNames& Names() const { return heldNames ? *heldNames : kNoNames; }
    size_t NameCount() const { return Names().starts.size() - 1; }
    std::string_view Name(uint32 index) const { return NameIn(Names(), index); }
    static std::string_view NameIn(const XNames& n, uint32 index) {
        // the starts lie within the pool: no check for the view
        return std::string_view(n.pool.data() + n.starts[index], n.starts[index + 1] - n.starts[index]);
    }
    static size_t HashOf(std::string_view name) { return std::hash<std::string_view>()(name); }
    // The index of the name (valid UTF-8), made when it is new.
    uint32 Intern(std::string_view name) {
        const uint32 found = FindName(name);
        return found != kDeadTag ? found : AddName(name);
    }
    // The indexes of so many distinct names (valid UTF-8), those new made
    // at once with room for them all.
    void InternAll(const std::string_view* names, size_t count, uint32* indexes) {
        if (NameCount() == 1 && !NameIndex() && count < kNamesLookedThrough) {
            // none but the empty name: each new one is added as it comes
            size_t bytes = 0;
            for (size_t i = 0; i < count; ++i) bytes += names[i].size();
            XNames own(count, bytes);
            for (size_t i = 0; i < count; ++i) {
                if (names[i].empty()) {
                    indexes[i] = 0;
                    continue;
                }
                indexes[i] = static_cast<uint32>(own.starts.size() - 1);
                own.pool.append(names[i]);
                own.starts.push_back(static_cast<uint32>(own.pool.size()));
            }
            heldNames = SharedBlock<XNames>::Made(std::move(own));
            return;
        }
        size_t added = 0, bytes = 0;
        for (size_t i = 0; i < count; ++i) {
            indexes[i] = FindName(names[i]);
            if (indexes[i] == kDeadTag) {
                ++added;
                bytes += names[i].size();
            }
        }
        if (added == 0) return;
        OwnNames(added, bytes);
        for (size_t i = 0; i < count; ++i)
            if (indexes[i] == kDeadTag) indexes[i] = AddName(names[i]);
    }
    // Makes the names the tree's own, with room for so many more.
    void OwnNames(size_t more, size_t bytes) {
        if (!heldNames) {
            heldNames = SharedBlock<XNames>::Made(XNames(more, bytes));
            return;
        }
        // held with other structures too: a copy of its own
        if (!heldNames.IsAlone()) heldNames = SharedBlock<XNames>::Made(XNames(*heldNames));
        XNames& own = heldNames.Edit();
        own.starts.reserve(own.starts.size() + more);
        own.pool.reserve(own.pool.size() + bytes);
    }
    // Adds a name it does not hold; its index.
    uint32 AddName(std::string_view name) {
        if (!heldNames.IsAlone()) OwnNames(0, 0);
        XNames& own = heldNames.Edit();
        own.pool += name;
        own.starts.push_back(static_cast<uint32>(own.pool.size()));
        const uint32 index = static_cast<uint32>(NameCount() - 1);
        if (NameIndex()) {
            rare->nameIndex.emplace(HashOf(name), index);
        } else if (NameCount() > kNamesLookedThrough) {
            XRare& r = Rare();
            r.indexed = true;
            for (uint32 i = 0; i < NameCount(); ++i) r.nameIndex.emplace(HashOf(Name(i)), i);
        }
        return index;
    }
    uint32 Intern(const std::u32string& name) { return Intern(HostUnicode::EncodeUTF8(name)); }
    // kDeadTag for a name no element uses
    uint32 FindName(std::u32string_view name) const {
        // an ASCII name, as nearly every one is, is looked for as its bytes
        char ascii[64];
        if (name.size() <= sizeof ascii) {
            size_t i = 0;
            for (; i < name.size() && name[i] < 0x80; ++i) ascii[i] = static_cast<char>(name[i]);
            if (i == name.size()) return FindName(std::string_view(ascii, i));
        }
        if (!NameIndex()) {
            const XNames& names = Names();
            for (uint32 i = 0; i + 1 < names.starts.size(); ++i)
                if (SameText(NameIn(names, i), name)) return i;
            return kDeadTag;
        }
        return FindName(std::string_view(HostUnicode::EncodeUTF8(std::u32string(name))));
    }
    uint32 FindName(std::string_view name) const {
        if (!NameIndex()) {
            const XNames& names = Names();
            for (uint32 i = 0; i + 1 < names.starts.size(); ++i)
                if (NameIn(names, i) == name) return i;
            return kDeadTag;
        }
        auto range = NameIndex()->equal_range(HashOf(name));
        for (auto it = range.first; it != range.second; ++it)
            if (Name(it->second) == name) return it->second;
        return kDeadTag;
    }

    // The block the lists borrow their room from (Gather): it begins with
    // the nodes' room, so it is there while that is lent (the nodes never
    // leave it alone: see Scatter); nil while every list holds its own.
    void* Block() const { return nodes.IsLent() ? const_cast<XNode*>(nodes.data()) : nil; }
    // Room for so many more records in each list.
    struct More {
        size_t nodes, lists, attrs, children, pieces, text;
    };
    // Moves the lists into one block, each with room for what it holds and
    // for so many more: a structure built or read whole is thereby one
    // allocation. Nothing is moved when a list would hold more than it may.
    void Gather(const More& more) {
        const size_t rooms[] = {nodes.size() + more.nodes,       listPool.size() + more.lists,
                                attrPool.size() + more.attrs,    childPool.size() + more.children,
                                piecePool.size() + more.pieces, textPool.size() + more.text};
        for (size_t room : rooms)
            if (room > XPoolList<char>::kMost) return;
        // every record but text is aligned to four bytes: text goes last
        const size_t sizes[] = {sizeof(XNode), sizeof(XLists), sizeof(XAttr), sizeof(uint32), sizeof(XText), 1};
        static_assert(sizeof(XNode) % alignof(XText) == 0 && sizeof(XAttr) % alignof(XText) == 0, "runs stay aligned");
        size_t at[6], total = 0;
        for (size_t i = 0; i < 6; ++i) {
            at[i] = total;
            total += rooms[i] * sizes[i];
        }
        if (total == 0) return;
        void* const old = Block();
        char* fresh = static_cast<char*>(std::malloc(total));
        if (!fresh) std::abort();
        nodes.Borrow(reinterpret_cast<XNode*>(fresh + at[0]), rooms[0]);
        listPool.Borrow(reinterpret_cast<XLists*>(fresh + at[1]), rooms[1]);
        attrPool.Borrow(reinterpret_cast<XAttr*>(fresh + at[2]), rooms[2]);
        childPool.Borrow(reinterpret_cast<uint32*>(fresh + at[3]), rooms[3]);
        piecePool.Borrow(reinterpret_cast<XText*>(fresh + at[4]), rooms[4]);
        textPool.Borrow(fresh + at[5], rooms[5]);
        std::free(old);
    }
    // Gives every list room of its own and the block back: called before
    // the nodes outgrow their lent room.
    void Scatter() {
        void* const old = Block();
        if (!old) return;
        nodes.TakeOwnRoom();
        listPool.TakeOwnRoom();
        attrPool.TakeOwnRoom();
        childPool.TakeOwnRoom();
        piecePool.TakeOwnRoom();
        textPool.TakeOwnRoom();
        std::free(old);
    }
    bool HoldsNothing() const {
        return nodes.empty() && listPool.empty() && attrPool.empty() && childPool.empty() && piecePool.empty() &&
               textPool.empty();
    }

    bool FitsText(size_t more) const { return textPool.size() + more <= XPoolList<char>::kMost; }
    XText StoreUTF8(const char* utf8, size_t size) {
        if (size == 0 || !FitsText(size)) return XText();
        XText t{static_cast<uint32>(textPool.size()), static_cast<uint32>(size)};
        textPool.append(utf8, size);
        return t;
    }
    XText Store(const std::u32string& text) {
        const std::string utf8 = HostUnicode::EncodeUTF8(text);
        return StoreUTF8(utf8.data(), utf8.size());
    }
    std::string_view View(XText t) const { return std::string_view(textPool.data() + t.offset, t.size); }
    std::string UTF8(XText t) const { return std::string(View(t)); }
    std::u32string Text(XText t) const { return Decoded(View(t)); }

    // The slot of a live element, or -1. In line where an element is
    // found: most structures have no gaps, and the slot the ID would have
    // then is tried first.
    [[gnu::always_inline]] int64_t SlotOf(uint32 id) const {
        if (nodes.empty() || id < IDAt(0)) return -1;
        const uint64_t guess = id - IDAt(0);
        if (guess < nodes.size() && IDAt(guess) == id) return nodes[guess].tag == kDeadTag ? -1 : int64_t(guess);
        return SlotAmongKeptIDs(id);
    }
    [[gnu::noinline]] int64_t SlotAmongKeptIDs(uint32 id) const {
        const std::vector<uint32>* ids = KeptIDs();
        if (!ids) return -1;
        auto it = std::lower_bound(ids->begin(), ids->end(), id);
        if (it == ids->end() || *it != id) return -1;
        const size_t slot = static_cast<size_t>(it - ids->begin());
        return nodes[slot].tag == kDeadTag ? -1 : int64_t(slot);
    }
    XNode* Find(uint32 id) {
        const int64_t slot = SlotOf(id);
        return slot < 0 ? nil : &nodes[static_cast<size_t>(slot)];
    }
    const XNode* Find(uint32 id) const { return const_cast<XTree*>(this)->Find(id); }
    size_t Count() const { return nodes.size() - dead; }

    // The element's lists; none for one without.
    const XLists& Lists(const XNode& n) const {
        static const XLists none;
        return n.lists == kNoLists ? none : listPool[n.lists];
    }
    // The element's lists to change (made for one without, its runs at
    // the pools' ends). A reference until the next lists are made.
    XLists& ListsToChange(XNode& n) {
        if (n.lists == kNoLists) {
            n.lists = static_cast<uint32>(listPool.size());
            listPool.push_back(
                XLists{static_cast<uint32>(attrPool.size()), 0, static_cast<uint32>(childPool.size()), 0});
        }
        return listPool[n.lists];
    }
    uint32 AttrCount(const XNode& n) const { return Lists(n).attrCount; }
    uint32 ChildCount(const XNode& n) const { return Lists(n).childCount; }
    const XAttr& AttrAt(const XNode& n, uint32 index) const { return attrPool[Lists(n).attrs + index]; }

    // A new element with a run for `children` children, to be placed in
    // it (PlaceChild); its ID.
    uint32 Add(uint32 parent, uint32 tag, uint32 children = 0) {
        XNode n;
        n.parent = parent;
        n.tag = tag;
        if (children) {
            ListsToChange(n);
            childPool.resize(childPool.size() + children);
        }
        const uint32 id = next++;
        AddID(id);
        if (nodes.size() == nodes.capacity()) Scatter();
        nodes.push_back(n);
        return id;
    }
    uint32 IDAt(size_t slot) const {
        const std::vector<uint32>* ids = KeptIDs();
        return ids ? (*ids)[slot] : firstID + static_cast<uint32>(slot);
    }
    // The ID of a node about to be added.
    void AddID(uint32 id) {
        if (nodes.empty()) {
            DropIDs();
            firstID = id;
            return;
        }
        if (!KeptIDs() && id == firstID + nodes.size()) return;
        KeepIDs();
        rare->ids.push_back(id);
    }
    // Keeps the list of IDs from now on.
    void KeepIDs() {
        if (KeptIDs()) return;
        XRare& r = Rare();
        r.ids.resize(nodes.size());
        for (size_t slot = 0; slot < r.ids.size(); ++slot) r.ids[slot] = firstID + static_cast<uint32>(slot);
        r.idsKept = true;
    }
    void DropIDs() {
        if (!rare) return;
        std::vector<uint32>().swap(rare->ids);
        rare->idsKept = false;
    }
    // Takes the IDs of the nodes (ascending), dropping the list when they
    // follow each other.
    void SetIDs(std::vector<uint32>&& list) {
        const bool consecutive = list.empty() || list.back() - list.front() == list.size() - 1;
        firstID = list.empty() ? 0 : list.front();
        DropIDs();
        if (!consecutive) {
            XRare& r = Rare();
            r.ids = std::move(list);
            r.idsKept = true;
        }
    }
    uint32 SlotOfNode(const XNode& n) const { return static_cast<uint32>(&n - nodes.data()); }
    std::unordered_map<uint32, XRoom>& Rooms() { return Rare().rooms; }
    XRoom RoomOf(const XNode& n) const {
        XRoom room{AttrCount(n), ChildCount(n)};
        if (!rare || rare->rooms.empty()) return room;
        auto it = rare->rooms.find(SlotOfNode(n));
        if (it != rare->rooms.end())
            room = XRoom{std::max(room.attrs, it->second.attrs), std::max(room.children, it->second.children)};
        return room;
    }
    // A run of text pieces, all empty, for the element's child room.
    void AddPieces(XNode& n, uint32 childRoom) {
        n.pieces = static_cast<uint32>(piecePool.size());
        piecePool.resize(piecePool.size() + childRoom + 1);
    }
    // Room for one more child (and its text piece after it).
    void GrowChildren(XNode& n) {
        const uint32 had = RoomOf(n).children;
        XLists& l = ListsToChange(n);
        if (l.childCount < had) return;
        const uint32 room = std::max<uint32>(4, 2 * had);
        const uint32 children = static_cast<uint32>(childPool.size());
        childPool.resize(childPool.size() + room);
        std::copy_n(childPool.begin() + l.children, l.childCount, childPool.begin() + children);
        l.children = children;
        if (n.pieces != kNoPieces) {
            const uint32 pieces = static_cast<uint32>(piecePool.size());
            piecePool.resize(piecePool.size() + room + 1);
            std::copy_n(piecePool.begin() + n.pieces, l.childCount + 1, piecePool.begin() + pieces);
            n.pieces = pieces;
        }
        Rooms()[SlotOfNode(n)].children = room;
    }
    void AppendChild(uint32 parentID, uint32 childID) {
        XNode* n = Find(parentID);
        if (!n) return;
        GrowChildren(*n);
        // the text piece after it is empty (runs are made empty; a removal clears what it leaves)
        PlaceChild(*n, childID);
    }
    // Places a child in room the element's run has.
    void PlaceChild(XNode& n, uint32 childID) {
        XLists& l = ListsToChange(n);
        childPool[l.children + l.childCount++] = childID;
    }
    // Sets a text piece; the run of pieces, when it is made, has room for
    // childRoom children.
    void SetPiece(XNode& n, uint32 index, XText text, uint32 childRoom) {
        if (n.pieces == kNoPieces) {
            if (text.size == 0) return;
            AddPieces(n, childRoom);
        }
        piecePool[n.pieces + index] = text;
    }
    void AddAttribute(XNode& n, uint32 name, XText value) {
        const uint32 had = RoomOf(n).attrs;
        XLists& l = ListsToChange(n);
        if (l.attrCount == had) {
            const uint32 room = std::max<uint32>(2, 2 * had);
            const uint32 attrs = static_cast<uint32>(attrPool.size());
            attrPool.resize(attrPool.size() + room);
            std::copy_n(attrPool.begin() + l.attrs, l.attrCount, attrPool.begin() + attrs);
            l.attrs = attrs;
            Rooms()[SlotOfNode(n)].attrs = room;
        }
        attrPool[l.attrs + l.attrCount++] = XAttr{name, value};
    }
    // Appends an attribute to the element made last, while it is being
    // built: its run is at the pool's end.
    void PushAttribute(XNode& n, uint32 name, XText value) {
        XLists& l = ListsToChange(n);
        if (l.attrCount == 0) l.attrs = static_cast<uint32>(attrPool.size());
        attrPool.push_back(XAttr{name, value});
        ++l.attrCount;
    }
    const XAttr* FindAttribute(const XNode& n, const std::u32string& name) const {
        const XLists& l = Lists(n);
        if (!NameIndex()) {
            // the element's few names compared as FindName compares each
            // name of the structure: the same one found, without going
            // through the names no attribute of it has
            const XNames& names = Names();
            for (uint32 i = 0; i < l.attrCount; ++i)
                if (SameText(NameIn(names, attrPool[l.attrs + i].name), name)) return &attrPool[l.attrs + i];
            return nil;
        }
        const uint32 index = FindName(name);
        if (index == kDeadTag) return nil;
        for (uint32 i = 0; i < l.attrCount; ++i)
            if (attrPool[l.attrs + i].name == index) return &attrPool[l.attrs + i];
        return nil;
    }
    uint32 ChildAt(const XNode& n, uint32 index) const { return childPool[Lists(n).children + index]; }
    XText PieceAt(const XNode& n, uint32 index) const {
        return n.pieces == kNoPieces ? XText() : piecePool[n.pieces + index];
    }

    // The line the element in the slot began on in the text it was
    // imported from; 0 when not known.
    uint32 LineAt(size_t slot) const {
        const XLineMark* after = std::upper_bound(lineMarks.begin(), lineMarks.end(), slot,
                                                  [](size_t s, const XLineMark& m) { return s < m.slot; });
        return after == lineMarks.begin() ? 0 : after[-1].line;
    }
    // Notes the line the element made last began on (0: none).
    void MarkLine(uint32 line) {
        if (lineMarks.empty() ? line == 0 : lineMarks.back().line == line) return;
        lineMarks.push_back(XLineMark{static_cast<uint32>(nodes.size() - 1), line});
    }

    void RemoveSubtree(uint32 id) {
        std::vector<uint32> stack{id};
        while (!stack.empty()) {
            XNode* n = Find(stack.back());
            stack.pop_back();
            if (!n) continue;
            for (uint32 i = 0; i < ChildCount(*n); ++i) stack.push_back(ChildAt(*n, i));
            n->tag = kDeadTag;
            ++dead;
        }
    }
    // Called after each edit: once removed elements, or the texts and runs
    // that edits left behind, are the most, the store is made again of
    // what is live (each copy follows at least as much new data as it
    // keeps, so an edit costs a constant share of one).
    void Settle() {
        if ((dead > 1024 && dead > nodes.size() / 2) || textPool.size() > 2 * size_t(settled.text) + (1u << 20) ||
            childPool.size() + piecePool.size() + attrPool.size() > 2 * size_t(settled.runs) + (1u << 16))
            Compact();
    }
    void Compact() {
        void* const old = Block();
        std::vector<uint32> liveIDs;
        XPoolList<XNode> live;
        XPoolList<XLists> lists;
        XPoolList<XAttr> attrs;
        XPoolList<uint32> children;
        XPoolList<XText> pieces;
        XPoolList<char> text;
        XLineMarks lines;
        const XLineMark* nextMark = lineMarks.begin();
        uint32 line = 0, liveLine = 0;
        auto copyText = [&](XText t) {
            XText out{static_cast<uint32>(text.size()), t.size};
            text.append(textPool.data() + t.offset, t.size);
            return t.size ? out : XText();
        };
        for (size_t i = 0; i < nodes.size(); ++i) {
            for (; nextMark != lineMarks.end() && nextMark->slot <= i; ++nextMark) line = nextMark->line;
            if (nodes[i].tag == kDeadTag) continue;
            if (line != liveLine) {
                lines.push_back(XLineMark{static_cast<uint32>(live.size()), line});
                liveLine = line;
            }
            XNode n = nodes[i];
            const XLists& from = Lists(n);
            XLists to{static_cast<uint32>(attrs.size()), from.attrCount, static_cast<uint32>(children.size()),
                      from.childCount};
            for (uint32 a = 0; a < from.attrCount; ++a) {
                const XAttr& attr = attrPool[from.attrs + a];
                attrs.push_back(XAttr{attr.name, copyText(attr.value)});
            }
            children.append(childPool.data() + from.children, from.childCount);
            bool anyText = false;
            for (uint32 p = 0; p <= from.childCount && !anyText; ++p) anyText = PieceAt(n, p).size > 0;
            const uint32 firstPiece = anyText ? static_cast<uint32>(pieces.size()) : kNoPieces;
            for (uint32 p = 0; p <= from.childCount && anyText; ++p) pieces.push_back(copyText(PieceAt(n, p)));
            n.pieces = firstPiece;
            n.lists = kNoLists;
            if (to.attrCount || to.childCount) {
                n.lists = static_cast<uint32>(lists.size());
                lists.push_back(to);
            }
            liveIDs.push_back(IDAt(i));
            live.push_back(n);
        }
        lines.Fit();
        SetIDs(std::move(liveIDs));
        nodes.swap(live);
        lineMarks.swap(lines);
        listPool.swap(lists);
        attrPool.swap(attrs);
        childPool.swap(children);
        piecePool.swap(pieces);
        textPool.swap(text);
        if (rare) std::unordered_map<uint32, XRoom>().swap(rare->rooms);
        // the lists hold room of their own now
        std::free(old);
        dead = 0;
        MarkSettled();
    }
    // What is held now counts as live for Settle.
    // (the text fits 32 bits; runs past them count as the most they hold)
    void MarkSettled() {
        settled = Settled{
            static_cast<uint32>(textPool.size()),
            static_cast<uint32>(std::min<size_t>(childPool.size() + piecePool.size() + attrPool.size(), 0xFFFFFFFFu))};
    }
    struct Settled {
        uint32 text = 0, runs = 0;
    } settled;
    // Forgets the elements made after `count` elements and the pool
    // entries made since (a failed import); IDs stay handed out.
    struct Mark {
        size_t nodes, lists, attrs, children, pieces, text, dead, lines;
    };
    Mark MarkNow() const {
        return Mark{nodes.size(), listPool.size(), attrPool.size(), childPool.size(), piecePool.size(), textPool.size(),
                    dead,         lineMarks.size()};
    }
    void RollBack(const Mark& m) {
        if (KeptIDs()) rare->ids.resize(m.nodes);
        nodes.resize(m.nodes);
        listPool.resize(m.lists);
        attrPool.resize(m.attrs);
        childPool.resize(m.children);
        piecePool.resize(m.pieces);
        textPool.resize(m.text);
        lineMarks.Truncate(m.lines);
        dead = m.dead;
    }
};

}  // namespace

// What a document holds of its structure: the tree.
struct docmodel::XMLStore : XTree {};

namespace {

XTree* TreeOf(Doc* d) { return d ? d->xml.get() : nil; }
void SetTree(Doc* d, std::unique_ptr<XMLStore> t) { d->xml.reset(t.release()); }

inline XNode* NodeOf(const XMLReference& ref, XTree** tree = nil) {
    Doc* d = FindDoc(ref.GetDataBase());
    XTree* t = TreeOf(d);
    if (tree) *tree = t;
    if (!t) return nil;
    return t->Find(ref.GetID());
}

std::u32string U32(const WideString& w) { return w.GetText(); }

class XMLElement : public IIDXMLElement {
public:
    explicit XMLElement(const XMLReference& ref) : fRef(ref) {}
    IPMUnknown* QueryInterface(PMIID iid) const override {
        if (iid == IID_IUNKNOWN || iid == IID_IXMLELEMENT) {
            AddRef();
            return const_cast<XMLElement*>(this);
        }
        return nil;
    }
    void AddRef() const override { ++fRefs; }
    void Release() const override {
        if (--fRefs <= 0) Recycle(const_cast<XMLElement*>(this));
    }

    // An element object for the reference: one given back before, or a
    // new one (a builder instantiates and releases an element for each
    // read, many thousands a run).
    static XMLElement* Make(const XMLReference& ref) {
        std::vector<XMLElement*>* list = Spare();
        if (!list || list->empty()) return new XMLElement(ref);
        XMLElement* e = list->back();
        list->pop_back();
        e->fRef = ref;
        e->fRefs = 1;
        return e;
    }

    XMLReference GetXMLReference() const override { return fRef; }
    WideString GetTagString() const override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        return n ? WideString(Decoded(t->Name(n->tag))) : WideString();
    }
    void SetTag(const WideString& tag) override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n || tag.empty()) return;
        n->tag = t->Intern(U32(tag));
        Touch(FindDoc(fRef.GetDataBase()));
    }
    XMLReference GetParent() const override {
        XNode* n = NodeOf(fRef);
        return (n && n->parent) ? XMLReference(fRef.GetDataBase(), n->parent) : kInvalidXMLReference;
    }
    int32 GetChildCount() const override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        return n ? static_cast<int32>(t->ChildCount(*n)) : 0;
    }
    XMLReference GetNthChild(int32 index) const override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n || index < 0 || index >= static_cast<int32>(t->ChildCount(*n))) return kInvalidXMLReference;
        return XMLReference(fRef.GetDataBase(), t->ChildAt(*n, static_cast<uint32>(index)));
    }
    int32 FindChild(const XMLReference& child) const override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n || child.GetDataBase() != fRef.GetDataBase()) return -1;
        for (uint32 i = 0; i < t->ChildCount(*n); ++i)
            if (t->ChildAt(*n, i) == child.GetID()) return static_cast<int32>(i);
        return -1;
    }
    bool16 HasAttribute(const WideString& name) const override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        return n && t->FindAttribute(*n, name.GetText()) ? kTrue : kFalse;
    }
    WideString GetAttributeValue(const WideString& name) const override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        const XAttr* a = n ? t->FindAttribute(*n, name.GetText()) : nil;
        return a ? WideString(t->Text(a->value)) : WideString();
    }
    int32 GetAttributeCount() const override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        return n ? static_cast<int32>(t->AttrCount(*n)) : 0;
    }
    WideString GetAttributeNameAt(int32 index) const override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n || index < 0 || index >= static_cast<int32>(t->AttrCount(*n))) return WideString();
        return WideString(Decoded(t->Name(t->AttrAt(*n, static_cast<uint32>(index)).name)));
    }
    void SetAttribute(const WideString& name, const WideString& value) override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n || name.empty()) return;
        Touch(FindDoc(fRef.GetDataBase()));
        const XText stored = t->Store(U32(value));
        const uint32 index = t->Intern(U32(name));
        const XLists& l = t->Lists(*n);
        for (uint32 i = 0; i < l.attrCount; ++i)
            if (t->attrPool[l.attrs + i].name == index) {
                t->attrPool[l.attrs + i].value = stored;
                t->Settle();
                return;
            }
        t->AddAttribute(*n, index, stored);
        t->Settle();
    }
    void RemoveAttribute(const WideString& name) override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n) return;
        const XAttr* a = t->FindAttribute(*n, name.GetText());
        if (!a) return;
        XLists& l = t->ListsToChange(*n);  // it has them: the attribute is there
        const auto first = t->attrPool.begin() + l.attrs;
        std::copy(first + (a - &t->attrPool[l.attrs]) + 1, first + l.attrCount, first + (a - &t->attrPool[l.attrs]));
        --l.attrCount;
        Touch(FindDoc(fRef.GetDataBase()));
        t->Settle();
    }
    WideString GetTextPiece(int32 index) const override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n || index < 0 || index > static_cast<int32>(t->ChildCount(*n))) return WideString();
        return WideString(t->Text(t->PieceAt(*n, static_cast<uint32>(index))));
    }
    WideString GetTextContent() const override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n) return WideString();
        std::string out;
        // (node, next piece index) pairs: piece i, then child i, ...
        std::vector<std::pair<const XNode*, uint32>> stack{{n, 0}};
        while (!stack.empty()) {
            auto& top = stack.back();
            const XNode* node = top.first;
            const uint32 i = top.second;
            if (i <= t->ChildCount(*node)) {
                const XText piece = t->PieceAt(*node, i);
                out.append(t->View(piece));
            }
            if (i < t->ChildCount(*node)) {
                top.second = i + 1;
                if (const XNode* child = t->Find(t->ChildAt(*node, i))) stack.emplace_back(child, 0);
            } else {
                stack.pop_back();
            }
        }
        std::u32string text;
        HostUnicode::DecodeUTF8(out, text);
        return WideString(std::move(text));
    }
    XMLReference AddChild(const WideString& tag) override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n || tag.empty()) return kInvalidXMLReference;
        const uint32 id = t->Add(fRef.GetID(), t->Intern(U32(tag)));
        t->MarkLine(0);  // no text holds it
        t->AppendChild(fRef.GetID(), id);
        Touch(FindDoc(fRef.GetDataBase()));
        t->Settle();
        return XMLReference(fRef.GetDataBase(), id);
    }
    void SetTextPiece(int32 index, const WideString& text) override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n || index < 0 || index > static_cast<int32>(t->ChildCount(*n))) return;
        t->SetPiece(*n, static_cast<uint32>(index), t->Store(U32(text)), t->RoomOf(*n).children);
        Touch(FindDoc(fRef.GetDataBase()));
        t->Settle();
    }
    bool16 RemoveChild(const XMLReference& child) override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        int32 index = FindChild(child);
        if (!n || index < 0) return kFalse;
        const uint32 at = static_cast<uint32>(index);
        // the pieces around the child join
        const XText before = t->PieceAt(*n, at), after = t->PieceAt(*n, at + 1);
        XText joined = after.size == 0 ? before : before.size == 0 ? after : XText();
        if (before.size && after.size) {
            const std::string text = t->UTF8(before) + t->UTF8(after);
            joined = t->StoreUTF8(text.data(), text.size());
        }
        XLists& l = t->ListsToChange(*n);  // it has them: the child is there
        const auto children = t->childPool.begin() + l.children;
        std::copy(children + at + 1, children + l.childCount, children + at);
        if (n->pieces != kNoPieces) {
            const auto pieces = t->piecePool.begin() + n->pieces;
            pieces[at] = joined;
            std::copy(pieces + at + 2, pieces + l.childCount + 1, pieces + at + 1);
            pieces[l.childCount] = XText();
        }
        --l.childCount;
        t->RemoveSubtree(child.GetID());
        Touch(FindDoc(fRef.GetDataBase()));
        t->Settle();
        return kTrue;
    }

private:
    static constexpr size_t kSpareElements = 64;
    // The objects given back, kept for the next ones; a thread's own.
    // nil once the thread's list has gone (elements released while the
    // thread ends are deleted).
    struct SpareList {
        std::vector<XMLElement*> elements;
        ~SpareList() {
            for (XMLElement* e : elements) delete e;
        }
    };
    static std::vector<XMLElement*>* Spare() {
        SpareList* list = ThreadKept<SpareList>::Get();
        return list ? &list->elements : nil;
    }
    static void Recycle(XMLElement* e) {
        std::vector<XMLElement*>* list = Spare();
        if (!list || list->size() >= kSpareElements) {
            delete e;
            return;
        }
        if (list->capacity() == 0) list->reserve(kSpareElements);
        e->fRef = XMLReference();
        list->push_back(e);
    }

    XMLReference fRef;
    mutable int32 fRefs = 1;
};

// Builds elements from a parsed file into the tree; 0 on failure (bad
// UTF-8, too deep, too much text), with the tree as it was but for the IDs
// handed out. Walks without recursion.
// Room in each list for what is to come: the exact size for a new tree,
// and growing by half at least for one that grows often.
template <class List>
void MakeRoom(List& list, size_t more) {
    if (list.size() + more > list.capacity()) list.reserve(std::max(list.size() + more, list.capacity() * 3 / 2));
}

// Makes room in the tree's lists for so many elements (`listed` of them
// with attributes or children), attributes, text pieces (of the elements
// with text) and bytes of text.
void MakeRoomFor(XTree* t, size_t elements, size_t listed, size_t attributes, size_t pieces, size_t text) {
    if (t->KeptIDs()) MakeRoom(t->rare->ids, elements);
    // Each element but the top is a child of one of them; the top is a
    // child of an element the tree holds already, if any.
    size_t children = elements;
    if (t->HoldsNothing()) {
        // a structure built whole: its lists in one block, the top no child in it
        children = elements ? elements - 1 : 0;
        t->Gather(XTree::More{elements, listed, attributes, children, pieces, text});
    }
    if (t->nodes.size() + elements > t->nodes.capacity()) t->Scatter();
    MakeRoom(t->nodes, elements);
    MakeRoom(t->listPool, listed);
    MakeRoom(t->attrPool, attributes);
    MakeRoom(t->childPool, children);
    MakeRoom(t->piecePool, pieces);
    MakeRoom(t->textPool, text);
}

// Makes room in the tree's lists for the parsed element and all below it.
void MakeRoomFor(XTree* t, const pugi::xml_node& top) {
    size_t elements = 0, listed = 0, attributes = 0, pieces = 0, text = 0;
    for (pugi::xml_node n = top; n;) {
        if (n.type() == pugi::node_element) {
            ++elements;
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                ++attributes;
                text += std::strlen(a.value());
            }
            size_t children = 0;
            bool anyText = false;
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() == pugi::node_element) ++children;
                if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) anyText = anyText || *c.value();
            }
            if (anyText) pieces += children + 1;
            if (children || n.first_attribute()) ++listed;
        } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            text += std::strlen(n.value());
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != top && !n.next_sibling()) n = n.parent();
        if (n == top) break;
        n = n.next_sibling();
    }
    MakeRoomFor(t, elements, listed, attributes, pieces, text);
}

// The line breaks of the text, as XML reads them: a CR LF pair or a lone
// CR counts once.
uint32 CountLineBreaks(std::string_view text) {
    uint32 breaks = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++breaks;
    return breaks;
}

// The lines the parsed elements began on in the source text they were
// parsed from, asked in document order: an element's place is the
// parser's, taken only where the source holds its "<" and its name
// there (a text parsed from another encoding has none).
class SourceLines {
public:
    explicit SourceLines(std::string_view source) : fSource(source) {}
    uint32 LineOf(const pugi::xml_node& element) {
        const ptrdiff_t at = element.offset_debug();
        const std::string_view name(element.name());
        if (at <= 0 || static_cast<size_t>(at) < fCounted || static_cast<size_t>(at) > fSource.size() ||
            fSource[static_cast<size_t>(at) - 1] != '<' ||
            fSource.compare(static_cast<size_t>(at), name.size(), name) != 0)
            return 0;
        fLine += CountLineBreaks(fSource.substr(fCounted, static_cast<size_t>(at) - fCounted));
        fCounted = static_cast<size_t>(at);
        return fLine;
    }

private:
    std::string_view fSource;
    size_t fCounted = 0;
    uint32 fLine = 1;
};

// source: the text the element was parsed from ("": none).
uint32 BuildFrom(XTree* t, const pugi::xml_node& top, std::string_view source, int32 maxDepth = kMaxXMLDepth) {
    MakeRoomFor(t, top);
    SourceLines lines(source);
    const XTree::Mark mark = t->MarkNow();
    auto fail = [&]() {
        t->RollBack(mark);
        return 0u;
    };
    struct Step {
        pugi::xml_node node;
        uint32 parent;
        int32 depth;
    };
    std::u32string decoded;  // the names met, checked and interned
    auto valid = [&](const char* utf8, size_t size) {
        return HostUnicode::DecodeUTF8(std::string(utf8, size), decoded);
    };
    std::vector<Step> stack{{top, 0, 1}};
    std::vector<pugi::xml_node> elements;
    std::string piece;
    uint32 rootID = 0;
    while (!stack.empty()) {
        Step s = stack.back();
        stack.pop_back();
        if (s.depth > maxDepth) return fail();
        const char* tag = s.node.name();
        if (!valid(tag, std::strlen(tag))) return fail();
        elements.clear();
        for (pugi::xml_node c : s.node.children())
            if (c.type() == pugi::node_element) elements.push_back(c);
        const uint32 id = t->Add(s.parent, t->Intern(std::string_view(tag)), static_cast<uint32>(elements.size()));
        t->MarkLine(lines.LineOf(s.node));
        for (pugi::xml_attribute a : s.node.attributes()) {
            const char* value = a.value();
            const size_t size = std::strlen(value);
            const char* attribute = a.name();
            if (!valid(attribute, std::strlen(attribute))) return fail();
            const uint32 name = t->Intern(std::string_view(attribute));
            if (!valid(value, size) || (size && !t->FitsText(size))) return fail();
            t->PushAttribute(t->nodes.back(), name, t->StoreUTF8(value, size));
        }
        // the runs of character data between two child elements form one piece
        uint32 index = 0;
        piece.clear();
        auto endPiece = [&]() {
            if (!piece.empty() && !t->FitsText(piece.size())) return false;
            t->SetPiece(t->nodes.back(), index, t->StoreUTF8(piece.data(), piece.size()),
                        static_cast<uint32>(elements.size()));
            piece.clear();
            return true;
        };
        for (pugi::xml_node c : s.node.children()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                const char* text = c.value();
                const size_t size = std::strlen(text);
                if (!valid(text, size)) return fail();
                piece.append(text, size);
            } else if (c.type() == pugi::node_element) {
                if (!endPiece()) return fail();
                ++index;
            }
        }
        if (!endPiece()) return fail();
        if (s.parent)
            t->PlaceChild(*t->Find(s.parent), id);  // in the run made for its children
        else
            rootID = id;
        // children in reverse so that they are made in document order
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) stack.push_back(Step{*it, id, s.depth + 1});
    }
    t->lineMarks.Fit();
    return rootID;
}

// ---------------------------------------------------------------- plain XML

// What each byte is to the plain reader, one table lookup a byte.
enum PlainByte : uint8 {
    kNameStart = 1,
    kNameChar = 2,
    // ends a run of content that stands as it is (besides "<")
    kContentStop = 4,
    // ends a run of an attribute value that stands as it is (besides its quote)
    kValueStop = 8,
};
constexpr std::array<uint8, 256> MakePlainByteClasses() {
    std::array<uint8, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        const bool name = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        const bool content = c == '&' || c == '\r' || c == '\0';
        const bool value = content || c == '<' || c == '\t' || c == '\n';
        classes[static_cast<size_t>(c)] = static_cast<uint8>((start ? kNameStart : 0) | (name ? kNameChar : 0) |
                                                             (content ? kContentStop : 0) |
                                                             (value ? kValueStop : 0));
    }
    return classes;
}
constexpr std::array<uint8, 256> kPlainByteClasses = MakePlainByteClasses();

// XML in its plain forms, read straight into the store: UTF-8 without a
// byte order mark, declared as UTF-8 or not at all, ASCII names, attribute
// values in quotes after "=", the five named entities and numeric
// character references, CDATA sections, comments and processing
// instructions (left out), one top element, no carriage returns, no NUL
// bytes and no document type. Read so, a text gives the very elements,
// attributes and text pieces the general reader gives, and refuses the
// same texts for bad UTF-8 (checked run by run, as that reader hands its
// runs of character data over); any other text is declined and the general
// reader takes it (which refuses what is malformed).
class PlainXMLReader {
public:
    // The open elements: their names (for the end tags) and, building,
    // their IDs, with their children and pieces gathered so far.
    struct Open {
        std::string_view name;
        uint32 id;
        size_t firstChild;
        size_t firstPiece;
        bool attributes;
    };
    // The lists a reading works in: the thread's, kept from reading to
    // reading (given back when they grew large), or, while those are in
    // use, a reading's own.
    struct NameSlot {
        uint32 hash = 0;
        uint32 index = 0;  // of the distinct names, + 1; 0: free
    };
    struct Lists {
        std::vector<Open> open;
        std::vector<uint32> children;
        std::vector<XText> pieces;
        std::string text, piece;
        std::u32string decoded;
        // The distinct tag and attribute names of the text in the order
        // met, found by hash; for each tag and attribute name met, the
        // distinct name's place; building, the tree's index of each.
        std::vector<std::string_view> names;
        std::vector<NameSlot> nameSlots;
        std::vector<uint32> nameOrder, nameIndexes;
        bool busy = false;

        static constexpr size_t kKeptBytes = 64 * 1024;
        void GiveBackLarge() {
            if (open.capacity() * sizeof(Open) > kKeptBytes) std::vector<Open>().swap(open);
            if (children.capacity() * sizeof(uint32) > kKeptBytes) std::vector<uint32>().swap(children);
            if (pieces.capacity() * sizeof(XText) > kKeptBytes) std::vector<XText>().swap(pieces);
            if (text.capacity() > kKeptBytes) std::string().swap(text);
            if (piece.capacity() > kKeptBytes) std::string().swap(piece);
            if (decoded.capacity() * sizeof(char32_t) > kKeptBytes) std::u32string().swap(decoded);
            if (names.capacity() * sizeof(std::string_view) > kKeptBytes) std::vector<std::string_view>().swap(names);
            if (nameSlots.capacity() * sizeof(NameSlot) > kKeptBytes) std::vector<NameSlot>().swap(nameSlots);
            if (nameOrder.capacity() * sizeof(uint32) > kKeptBytes) std::vector<uint32>().swap(nameOrder);
            if (nameIndexes.capacity() * sizeof(uint32) > kKeptBytes) std::vector<uint32>().swap(nameIndexes);
        }
    };

    PlainXMLReader(const char* text, size_t size) : fBegin(text), fEnd(text + size) {
        Lists* kept = ThreadKept<Lists>::Get();
        fL = kept && !kept->busy ? kept : &fOwn;
        fL->busy = true;
    }
    ~PlainXMLReader() {
        fL->busy = false;
        fL->GiveBackLarge();
    }
    PlainXMLReader(const PlainXMLReader&) = delete;
    PlainXMLReader& operator=(const PlainXMLReader&) = delete;

    // The elements, attributes and text bytes of the text (nothing made);
    // false: declined.
    bool Count(int32 maxDepth) {
        fTree = nullptr;
        fMaxDepth = maxDepth;
        const size_t size = static_cast<size_t>(fEnd - fBegin);
        if (std::memchr(fBegin, '\0', size) || std::memchr(fBegin, '\r', size)) return false;
        fL->names.clear();
        fL->nameOrder.clear();
        fL->nameSlots.assign(kFirstNameSlots, NameSlot());
        return Read();
    }
    // Whether the tree's text pool takes the text counted.
    bool Fits(const XTree* t) const { return t->FitsText(fTextBytes); }
    // The text's top element and all below it in the tree, in document
    // order, after Count said yes; its ID.
    uint32 Build(XTree* t) {
        fTree = t;
        MakeRoomFor(t, fElements, fListed, fAttributes, fPieceSlots, fTextBytes);
        fElements = fListed = fAttributes = fPieceSlots = fTextBytes = 0;
        fL->nameIndexes.resize(fL->names.size());
        t->InternAll(fL->names.data(), fL->names.size(), fL->nameIndexes.data());
        fNameAt = 0;
        fLineAt = fBegin;
        fLine = 1;
        const XTree::Mark mark = t->MarkNow();
        if (Read()) {
            t->lineMarks.Fit();
            return fTop;
        }
        t->RollBack(mark);
        return 0;
    }

private:
    static uint8 ClassOf(char c) { return kPlainByteClasses[static_cast<unsigned char>(c)]; }
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
    static bool IsNameStart(char c) { return (ClassOf(c) & kNameStart) != 0; }
    bool At(const char* what) const {
        const size_t n = std::strlen(what);
        return static_cast<size_t>(fEnd - fAt) >= n && std::memcmp(fAt, what, n) == 0;
    }
    void SkipSpace() {
        while (fAt < fEnd && IsSpace(*fAt)) ++fAt;
    }
    // Whether the bytes are UTF-8 as the store takes it.
    bool Valid(const char* text, size_t size) {
        return !AnyPastASCII(text, size) || HostUnicode::DecodeUTF8(std::string(text, size), fL->decoded);
    }
    static bool AnyPastASCII(const char* text, size_t size) {
        unsigned char any = 0;
        for (size_t i = 0; i < size; ++i) any |= static_cast<unsigned char>(text[i]);
        return any >= 0x80;
    }
    // A name: ASCII alone (other names are declined), so UTF-8 as it is.
    std::string_view Name() {
        const char* const start = fAt;
        if (start == fEnd || !IsNameStart(*start)) return std::string_view();
        const char* at = start + 1;
        while (at < fEnd && (ClassOf(*at) & kNameChar)) ++at;
        fAt = at;
        return std::string_view(start, static_cast<size_t>(at - start));
    }
    // Skips to after `close` (two bytes or more); false when it never comes.
    bool SkipPast(std::string_view close) {
        while (static_cast<size_t>(fEnd - fAt) >= close.size()) {
            const void* first = std::memchr(fAt, close[0], static_cast<size_t>(fEnd - fAt) - close.size() + 1);
            if (!first) break;
            fAt = static_cast<const char*>(first);
            if (std::memcmp(fAt, close.data(), close.size()) == 0) {
                fAt += close.size();
                return true;
            }
            ++fAt;
        }
        fAt = fEnd;
        return false;
    }
    // A comment: nothing of "--" inside it.
    bool SkipComment() {
        fAt += 4;
        for (; fEnd - fAt >= 2; ++fAt)
            if (fAt[0] == '-' && fAt[1] == '-') {
                if (fEnd - fAt >= 3 && fAt[2] == '>') {
                    fAt += 3;
                    return true;
                }
                return false;
            }
        return false;
    }
    // A processing instruction: a target name first; the declaration must
    // not name another encoding.
    bool SkipInstruction() {
        const char* start = fAt;
        fAt += 2;
        if (fAt == fEnd || !IsNameStart(*fAt) || !SkipPast("?>")) return false;
        const std::string_view pi(start, static_cast<size_t>(fAt - start));
        if (pi.size() >= 6 && pi.compare(0, 5, "<?xml") == 0 && (IsSpace(pi[5]) || pi[5] == '?')) {
            const size_t at = pi.find("encoding");
            if (at != std::string_view::npos) {
                size_t q = pi.find_first_of("\"'", at);
                if (q == std::string_view::npos) return false;
                const size_t close = pi.find(pi[q], q + 1);
                if (close == std::string_view::npos) return false;
                std::string name(pi.substr(q + 1, close - q - 1));
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (name != "utf-8" && name != "utf8") return false;
            }
        }
        return true;
    }
    // Decodes text up to `stop` (or the end) onto `out`, entities resolved;
    // false for what the plain form does not hold. The runs between the
    // bytes that need a look of their own are taken at once.
    bool Decode(char stop, bool attribute, std::string& out) {
        const uint8 stops = attribute ? kValueStop : kContentStop;
        const char* at = fAt;
        for (;;) {
            const char* const from = at;
            while (at < fEnd && *at != stop && !(ClassOf(*at) & stops)) ++at;
            if (at != from) out.append(from, static_cast<size_t>(at - from));
            if (at == fEnd || *at == stop) break;
            const char c = *at;
            if (c == '\r' || c == '\0' || c == '<') return false;
            if (c != '&') {
                // a tab or a line break in an attribute value
                out.push_back(' ');
                ++at;
                continue;
            }
            fAt = at;
            const size_t room = std::min<size_t>(static_cast<size_t>(fEnd - fAt), 13);
            const char* semicolon = static_cast<const char*>(std::memchr(fAt, ';', room));
            if (!semicolon) return false;
            const std::string_view ref(fAt + 1, static_cast<size_t>(semicolon - fAt - 1));
            fAt = semicolon + 1;
            if (ref == "lt")
                out.push_back('<');
            else if (ref == "gt")
                out.push_back('>');
            else if (ref == "amp")
                out.push_back('&');
            else if (ref == "apos")
                out.push_back('\'');
            else if (ref == "quot")
                out.push_back('"');
            else if (ref.size() >= 2 && ref[0] == '#') {
                const bool hex = ref[1] == 'x';
                const std::string_view digits = ref.substr(hex ? 2 : 1);
                if (digits.empty() || digits.size() > 7) return false;
                uint32 cp = 0;
                for (char d : digits) {
                    int v = -1;
                    if (d >= '0' && d <= '9') v = d - '0';
                    if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
                    if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
                    if (v < 0) return false;
                    cp = cp * (hex ? 16 : 10) + static_cast<uint32>(v);
                }
                if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
                char bytes[4];
                out.append(bytes, EncodeOne(static_cast<char32_t>(cp), bytes));
            } else {
                return false;
            }
            at = fAt;
        }
        fAt = at;
        return true;
    }

    // Counting, notes the name among the distinct names; building, its
    // index in the tree.
    uint32 NameIndexOf(std::string_view name) {
        if (fTree) return fL->nameIndexes[fL->nameOrder[fNameAt++]];
        fL->nameOrder.push_back(DistinctName(name));
        return 0;
    }
    static constexpr size_t kFirstNameSlots = 32;
    // The place of the name among the distinct names, added when new.
    uint32 DistinctName(std::string_view name) {
        uint32 hash = 2166136261u;
        for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        std::vector<NameSlot>& slots = fL->nameSlots;
        size_t at = hash & (slots.size() - 1);
        for (; slots[at].index; at = (at + 1) & (slots.size() - 1))
            if (slots[at].hash == hash && fL->names[slots[at].index - 1] == name) return slots[at].index - 1;
        const uint32 index = static_cast<uint32>(fL->names.size());
        fL->names.push_back(name);
        slots[at] = NameSlot{hash, index + 1};
        // at most half the slots taken
        if (2 * fL->names.size() > slots.size()) {
            std::vector<NameSlot> more(2 * slots.size());
            for (const NameSlot& s : slots) {
                if (!s.index) continue;
                size_t to = s.hash & (more.size() - 1);
                while (more[to].index) to = (to + 1) & (more.size() - 1);
                more[to] = s;
            }
            slots.swap(more);
        }
        return index;
    }

    bool StartElement(std::string_view name) {
        if (static_cast<int32>(fL->open.size()) + 1 > fMaxDepth) return false;
        ++fElements;
        uint32 id = 0;
        const uint32 tag = NameIndexOf(name);
        if (fTree) {
            const uint32 parent = fL->open.empty() ? 0 : fL->open.back().id;
            id = fTree->Add(parent, tag);
            if (fL->open.empty()) fTop = id;
            // the line of its "<": the text holds no carriage return
            fLine += static_cast<uint32>(std::count(fLineAt, name.data(), '\n'));
            fLineAt = name.data();
            fTree->MarkLine(fLine);
        }
        if (!fL->open.empty()) {
            EndPiece();
            fL->children.push_back(id);
        }
        fL->open.push_back(Open{name, id, fL->children.size(), fL->pieces.size(), false});
        return true;
    }
    bool AddAttribute(std::string_view name) {
        if (!Valid(fL->text.data(), fL->text.size())) return false;
        ++fAttributes;
        fL->open.back().attributes = true;
        fTextBytes += fL->text.size();
        const uint32 index = NameIndexOf(name);
        if (fTree) fTree->PushAttribute(fTree->nodes.back(), index, fTree->StoreUTF8(fL->text.data(), fL->text.size()));
        return true;
    }
    // The text gathered since the last child (or the start) as one piece;
    // its runs are checked as they come.
    void EndPiece() {
        fTextBytes += fL->piece.size();
        // counting, only the size tells
        fL->pieces.push_back(fTree ? fTree->StoreUTF8(fL->piece.data(), fL->piece.size())
                                : XText{0, static_cast<uint32>(std::min<size_t>(fL->piece.size(), 1))});
        fL->piece.clear();
    }
    void EndElement() {
        EndPiece();
        const Open o = fL->open.back();
        fL->open.pop_back();
        const auto firstPiece = fL->pieces.begin() + static_cast<ptrdiff_t>(o.firstPiece);
        const bool anyText = std::any_of(firstPiece, fL->pieces.end(), [](XText p) { return p.size > 0; });
        if (anyText) fPieceSlots += fL->pieces.size() - o.firstPiece;
        if (o.attributes || fL->children.size() > o.firstChild) ++fListed;
        if (fTree) {
            XNode* n = fTree->Find(o.id);
            const uint32 children = static_cast<uint32>(fL->children.size() - o.firstChild);
            if (children) {
                XLists& l = fTree->ListsToChange(*n);
                l.children = static_cast<uint32>(fTree->childPool.size());
                l.childCount = children;
            }
            fTree->childPool.append(fL->children.data() + o.firstChild, fL->children.size() - o.firstChild);
            if (anyText) {
                n->pieces = static_cast<uint32>(fTree->piecePool.size());
                fTree->piecePool.append(fL->pieces.data() + o.firstPiece, fL->pieces.size() - o.firstPiece);
            }
        }
        fL->children.resize(o.firstChild);
        fL->pieces.resize(o.firstPiece);
    }

    // A start tag after its "<"; its attributes.
    bool StartTag(bool* empty) {
        const std::string_view name = Name();
        if (name.empty() || !StartElement(name)) return false;
        for (;;) {
            const char* before = fAt;
            SkipSpace();
            if (At("/>")) {
                fAt += 2;
                *empty = true;
                return true;
            }
            if (At(">")) {
                ++fAt;
                *empty = false;
                return true;
            }
            if (fAt == before) return false;  // attributes apart by blanks
            const std::string_view attribute = Name();
            if (attribute.empty() || !At("=")) return false;
            ++fAt;
            if (fAt == fEnd || (*fAt != '"' && *fAt != '\'')) return false;
            const char quote = *fAt++;
            fL->text.clear();
            if (!Decode(quote, true, fL->text) || fAt == fEnd) return false;
            ++fAt;
            if (!AddAttribute(attribute)) return false;
        }
    }

    bool Read() {
        fAt = fBegin;
        fL->open.clear();
        fL->children.clear();
        fL->pieces.clear();
        fL->piece.clear();
        bool topSeen = false;
        // before and after the top element: blanks, comments and instructions
        while (true) {
            SkipSpace();
            if (fAt == fEnd) return topSeen;
            if (At("<?")) {
                if (!SkipInstruction()) return false;
                continue;
            }
            if (At("<!--")) {
                if (!SkipComment()) return false;
                continue;
            }
            if (topSeen || *fAt != '<') return false;
            ++fAt;
            bool empty = false;
            if (!StartTag(&empty)) return false;
            topSeen = true;
            if (empty) {
                EndElement();
                continue;
            }
            // the content of the open elements
            while (!fL->open.empty()) {
                const size_t run = fL->piece.size();
                if (!Decode('<', false, fL->piece) || !Valid(fL->piece.data() + run, fL->piece.size() - run)) return false;
                if (fAt == fEnd) return false;
                if (At("</")) {
                    fAt += 2;
                    const std::string_view name = Name();
                    if (name != fL->open.back().name || !At(">")) return false;
                    ++fAt;
                    EndElement();
                } else if (At("<!--")) {
                    if (!SkipComment()) return false;
                } else if (At("<![CDATA[")) {
                    fAt += 9;
                    const char* start = fAt;
                    if (!SkipPast("]]>")) return false;
                    const std::string_view data(start, static_cast<size_t>(fAt - 3 - start));
                    if (!Valid(data.data(), data.size())) return false;
                    fL->piece.append(data);
                } else if (At("<?")) {
                    if (!SkipInstruction()) return false;
                } else {
                    ++fAt;
                    if (!StartTag(&empty)) return false;
                    if (empty) EndElement();
                }
            }
        }
    }

    const char* fBegin;
    const char* fEnd;
    const char* fAt = nullptr;
    XTree* fTree = nullptr;
    int32 fMaxDepth = kMaxXMLDepth;
    Lists fOwn;  // while the thread's are in use
    Lists* fL;
    size_t fNameAt = 0;
    // building, the line the text is counted to and where that count stands
    const char* fLineAt = nullptr;
    uint32 fLine = 1;
    size_t fElements = 0, fListed = 0, fAttributes = 0, fPieceSlots = 0, fTextBytes = 0;
    uint32 fTop = 0;
};

// A text to import: plain XML read straight into the store, or the general
// reader's document.
class XMLToImport {
public:
    // Reads the text (nullptr: none) or has `parse` read it; false when
    // there is no element to import.
    bool Prepare(const std::string* text, int32 maxDepth,
                 const std::function<pugi::xml_parse_result(pugi::xml_document&)>& parse) {
        if (text) {
            fSource = *text;
            fPlain.emplace(text->data(), text->size());
            if (fPlain->Count(maxDepth)) return true;
            fPlain.reset();
        }
        const pugi::xml_parse_result parsed = parse(fParsed);
        if (!parsed) return false;
        // the parser's places are those of the text only when it read UTF-8
        if (parsed.encoding != pugi::encoding_utf8) fSource = std::string_view();
        fTop = fParsed.document_element();
        return static_cast<bool>(fTop);
    }
    // The top element and all below it in the tree; its ID, or 0 on failure
    // (bad UTF-8, too deep, too much text) with the tree as it was but for
    // the IDs handed out.
    uint32 Build(XTree* t, int32 maxDepth) {
        if (!fPlain) return BuildFrom(t, fTop, fSource, maxDepth);
        if (!fPlain->Fits(t)) return 0;
        return fPlain->Build(t);
    }

private:
    std::optional<PlainXMLReader> fPlain;
    std::string_view fSource;  // the text read, for the lines of its elements
    pugi::xml_document fParsed;
    pugi::xml_node fTop;
};

ErrorCode ImportInto(const UIDRef& document, const std::string* text,
                     const std::function<pugi::xml_parse_result(pugi::xml_document&)>& parse) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kFailure;
    XMLToImport source;
    if (!source.Prepare(text, kMaxXMLDepth, parse)) return kFailure;
    return RunCommand(kImportXMLFileCmdBoss, UIDList(document), [&](UIDList&) -> ErrorCode {
        XTree* t = TreeOf(d);
        if (!t) return kFailure;
        // the file's top element replaces the root with all below it: the
        // new structure is built apart and takes the old one's place
        auto fresh = std::make_unique<XMLStore>();
        fresh->next = t->next;
        uint32 id = source.Build(fresh.get(), kMaxXMLDepth);
        t->next = fresh->next;  // IDs handed out stay so, even on failure
        if (!id) return kFailure;
        fresh->root = id;
        fresh->MarkSettled();
        SetTree(d, std::move(fresh));
        Touch(d);
        return kSuccess;
    });
}

// Nesting of the element counted from the structure's root (1 for the root).
int32 DepthOf(XTree* t, const XNode* n) {
    int32 depth = 1;
    for (uint32 up = n->parent; up && depth <= kMaxXMLDepth; ++depth) {
        const XNode* above = t->Find(up);
        up = above ? above->parent : 0;
    }
    return depth;
}

// The file's top element as the last child of the element, in one import
// command on the element's document.
ErrorCode ImportBelow(const XMLReference& parent, const std::string* text,
                      const std::function<pugi::xml_parse_result(pugi::xml_document&)>& parse) {
    Doc* d = FindDoc(parent.GetDataBase());
    XTree* t = nil;
    const XNode* p = NodeOf(parent, &t);
    if (!d || d->isBook || !p || !t) return kFailure;
    XMLToImport source;
    if (!source.Prepare(text, kMaxXMLDepth - DepthOf(t, p), parse)) return kFailure;
    const uint32 parentID = parent.GetID();
    return RunCommand(kImportXMLFileCmdBoss, UIDList(UIDRef(d->db.get(), d->root)), [&](UIDList&) -> ErrorCode {
        const XNode* p = t->Find(parentID);
        if (!p) return kFailure;
        // Nesting counts from the structure's root, as a whole-file import does.
        const int32 depth = DepthOf(t, p);
        if (depth >= kMaxXMLDepth) return kFailure;
        uint32 id = source.Build(t, kMaxXMLDepth - depth);
        if (!id) return kFailure;
        t->Find(id)->parent = parentID;
        t->AppendChild(parentID, id);
        t->MarkSettled();
        Touch(d);
        return kSuccess;
    });
}

// The text of a file to import, read with one open: false, the file
// untouched, for a folder, a FIFO, a device or a socket (a FIFO is never
// waited on) and for a file that is not there.
bool ReadXMLText(const IDFile& file, std::string* text) {
    return FileUtils::ReadRegularFile(file, text) == FileUtils::ReadOutcome::kRead;
}

// No DOCTYPE nodes and no entity expansion; character data of blanks only
// (the indentation between elements) is kept as text.
const unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

void AppendTo(pugi::xml_node out, XTree* t, uint32 id, int32 depth) {
    const XNode* n = t->Find(id);
    if (!n || depth > kMaxXMLDepth) return;
    pugi::xml_node e = out.append_child(std::string(t->Name(n->tag)).c_str());
    for (uint32 i = 0; i < t->AttrCount(*n); ++i) {
        const XAttr& a = t->AttrAt(*n, i);
        e.append_attribute(std::string(t->Name(a.name)).c_str()) = t->UTF8(a.value).c_str();
    }
    for (uint32 i = 0; i <= t->ChildCount(*n); ++i) {
        const XText piece = t->PieceAt(*n, i);
        if (piece.size) e.append_child(pugi::node_pcdata).set_value(t->UTF8(piece).c_str());
        if (i < t->ChildCount(*n)) AppendTo(e, t, t->ChildAt(*n, i), depth + 1);
    }
}

}  // namespace

// ---------------------------------------------------------------- XMLReference

const XMLReference kInvalidXMLReference;

XMLReference::XMLReference(IDataBase* db, uint32 elementID)
    : fDB(db), fSerial(db ? db->GetSerial() : 0), fID(elementID) {}

IDataBase* XMLReference::GetDataBase() const { return IDataBase::IsLive(fDB, fSerial) ? fDB : nil; }

bool16 XMLReference::IsValid() const { return NodeOf(*this) != nil; }

IIDXMLElement* XMLReference::Instantiate() const {
    if (!IsValid()) return nil;
    return XMLElement::Make(*this);
}

bool XMLReference::operator<(const XMLReference& o) const {
    if (fSerial != o.fSerial) return fSerial < o.fSerial;
    return fID < o.fID;
}

// ---------------------------------------------------------------- store

namespace docmodel {

void XMLStoreDeleter::operator()(XMLStore* store) const { delete store; }

namespace {
// The names of a new structure, the root's: held once for every structure
// that has none but these.
const SharedBlock<XNames>& RootNames() {
    static const SharedBlock<XNames> kRootNames = [] {
        XNames names;
        names.pool = "Root";
        names.starts.push_back(static_cast<uint32>(names.pool.size()));
        return SharedBlock<XNames>::Made(std::move(names));
    }();
    return kRootNames;
}
}  // namespace

void InitXMLStructure(Doc* d) {
    auto t = std::make_unique<XMLStore>();
    t->heldNames = RootNames();
    t->root = t->Add(0, t->FindName(std::string_view("Root")));
    SetTree(d, std::move(t));
}

// The element lists are made with room for what an import brings; the
// names grow one by one. Documents of a run mostly hold the same names
// (and a new one only the root's): names equal to one of the last few kept
// are shared with them, other names are kept in place of the oldest.
void ShareXMLNames(Doc* d) {
    XTree* t = TreeOf(d);
    if (!t || (t->heldNames && !t->heldNames.IsAlone())) return;  // shared already
    constexpr size_t kKeptNames = 4;
    static std::mutex lock;
    static std::vector<SharedBlock<XNames>> kept;  // the last kept first
    std::lock_guard<std::mutex> hold(lock);
    const XNames& own = t->Names();
    auto same = std::find_if(kept.begin(), kept.end(), [&own](const SharedBlock<XNames>& k) {
        return k->pool == own.pool && k->starts == own.starts;
    });
    if (same == kept.end()) {
        XNames names(own);
        names.pool.shrink_to_fit();
        names.starts.shrink_to_fit();
        if (kept.size() < kKeptNames) kept.emplace_back();
        same = kept.end() - 1;
        *same = SharedBlock<XNames>::Made(std::move(names));
    }
    std::rotate(kept.begin(), same, same + 1);
    t->heldNames = kept.front();
}

namespace {
using hostfile::FieldReader;
using hostfile::FieldTable;
using hostfile::JSONSink;
using hostfile::JSONValue;

void ReadText(FieldReader& r, JSONValue j, std::string_view& text) {
    if (!j.IsString()) {
        r.Fail();
        return;
    }
    text = j.GetString();  // parsed text is UTF-8 through and through
}

using Attribute = std::pair<std::string_view, std::string_view>;

// An element as the file holds it, its texts in the file's text.
struct XRecord {
    uint32 parent = 0;
    std::string_view tag;
    std::vector<Attribute> attrs;
    std::vector<uint32> children;
    std::vector<std::string_view> pieces;
};

void WriteAttributes(const std::vector<Attribute>& attrs, JSONSink& out) {
    out.BeginArray();
    for (const Attribute& a : attrs) {
        out.BeginArray();
        out.String(a.first);
        out.String(a.second);
        out.EndArray();
    }
    out.EndArray();
}

void ReadAttribute(FieldReader& r, JSONValue j, Attribute& a) {
    if (!j.IsArray() || j.GetSize() != 2) {
        r.Fail();
        return;
    }
    ReadText(r, j.GetElement(0), a.first);
    ReadText(r, j.GetElement(1), a.second);
}

// An element of the structure (its ID is the key of its node, written
// beside its fields as "id").
const FieldTable<XRecord> kNodeFields = {
    hostfile::U32("parent", &XRecord::parent),
    hostfile::Value(
        "tag", &XRecord::tag, [](std::string_view tag, JSONSink& out) { out.String(tag); }, &ReadText),
    hostfile::Value("attributes", &XRecord::attrs, &WriteAttributes,
                    [](FieldReader& r, JSONValue j, std::vector<Attribute>& a) {
                        a.clear();
                        hostfile::ReadValues(r, j, a, &ReadAttribute);
                    }),
    hostfile::Value(
        "children", &XRecord::children,
        [](const std::vector<uint32>& c, JSONSink& out) {
            out.BeginArray();
            for (uint32 id : c) out.Uint(id);
            out.EndArray();
        },
        [](FieldReader& r, JSONValue j, std::vector<uint32>& c) {
            c.clear();
            hostfile::ReadValues(r, j, c, [](FieldReader& rr, JSONValue e, uint32& id) { id = rr.U32(e); });
        }),
    hostfile::Value(
        "pieces", &XRecord::pieces,
        [](const std::vector<std::string_view>& p, JSONSink& out) {
            out.BeginArray();
            for (std::string_view piece : p) out.String(piece);
            out.EndArray();
        },
        [](FieldReader& r, JSONValue j, std::vector<std::string_view>& p) {
            p.clear();
            hostfile::ReadValues(r, j, p, &ReadText);
        }),
};
}  // namespace

namespace {
// The structure's members through a sink.
struct SinkNodesOut {
    JSONSink& out;
    void Key(std::string_view key) { out.Key(key); }
    void Uint(uint64_t value) { out.Uint(value); }
    void String(std::string_view utf8) { out.String(utf8); }
    void BeginArray() { out.BeginArray(); }
    void EndArray() { out.EndArray(); }
    void BeginObject() { out.BeginObject(); }
    void EndObject() { out.EndObject(); }
    void AfterNode() {}
};

// The same members appended to the text of an object just begun, as a
// writer writes them: a run writes the structure of every document, and
// most of the file's values are here. The punctuation and keys between
// two values gather and go onto the text in one run.
class TextNodesOut {
public:
    TextNodesOut(std::string& text, JSONPatchWriter& writer) : fText(text), fWriter(writer) {}
    // A key of plain ASCII that needs no escape (the members' own names).
    void Key(std::string_view key) {
        Comma();
        if (fRun + key.size() + 3 > sizeof fPending) Flush();
        if (key.size() + 3 > sizeof fPending) {
            hostfile::AppendJSONString(fText, key);
            fText.push_back(':');
        } else {
            fPending[fRun++] = '"';
            std::memcpy(fPending + fRun, key.data(), key.size());
            fRun += key.size();
            fPending[fRun++] = '"';
            fPending[fRun++] = ':';
        }
        fAfterKey = true;
    }
    void Uint(uint64_t value) {
        BeforeValue();
        Flush();
        hostfile::AppendJSONUint(fText, value);
    }
    void String(std::string_view utf8) {
        BeforeValue();
        Flush();
        hostfile::AppendJSONString(fText, utf8);
    }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    // between the elements the text may go, as the writer's own does
    void AfterNode() {
        Flush();
        fWriter.DrainIfLarge();
    }
    // What gathered since the last value, onto the text.
    void Flush() {
        if (fRun) fText.append(fPending, fRun);
        fRun = 0;
    }

private:
    void Put(char c) {
        if (fRun == sizeof fPending) Flush();
        fPending[fRun++] = c;
    }
    void Comma() {
        if (fAny[fDepth]) Put(',');
        fAny[fDepth] = true;
    }
    void BeforeValue() {
        if (fAfterKey)
            fAfterKey = false;
        else
            Comma();
    }
    void Open(char c) {
        BeforeValue();
        Put(c);
        fAny[++fDepth] = false;
    }
    void Close(char c) {
        Put(c);
        --fDepth;
    }

    std::string& fText;
    JSONPatchWriter& fWriter;
    // the object begun, the nodes' array, a node, its attributes, an attribute
    std::array<bool, 5> fAny{};
    size_t fDepth = 0;
    bool fAfterKey = false;
    char fPending[32];
    size_t fRun = 0;
};

template <class Out>
void WriteNodes(const XTree* t, Out& out) {
    // the defaults of an element (no tag, attributes or children) are left out
    const bool leftOut = hostfile::DefaultsLeftOut::IsOn();
    const auto names = [t](uint32 index) { return t->Name(index); };
    auto text = [t](XText piece) { return t->View(piece); };
    out.Key("next");
    out.Uint(t->next);
    out.Key("nodes");
    out.BeginArray();
    // in ID order, so that a saved structure reads the same every time
    uint32 previous = 0;
    for (size_t slot = 0; slot < t->nodes.size(); ++slot) {
        const XNode& n = t->nodes[slot];
        if (n.tag == kDeadTag) continue;
        const uint32 id = t->IDAt(slot);
        out.BeginObject();
        const uint32 attrCount = t->AttrCount(n), childCount = t->ChildCount(n);
        if (attrCount || !leftOut) {
            out.Key("attributes");
            out.BeginArray();
            for (uint32 i = 0; i < attrCount; ++i) {
                const XAttr& a = t->AttrAt(n, i);
                out.BeginArray();
                out.String(names(a.name));
                out.String(text(a.value));
                out.EndArray();
            }
            out.EndArray();
        }
        if (childCount || !leftOut) {
            out.Key("children");
            out.BeginArray();
            for (uint32 i = 0; i < childCount; ++i) out.Uint(t->ChildAt(n, i));
            out.EndArray();
        }
        // an ID that follows the previous node's is left out; the parents
        // follow from the children, and text pieces that are all empty from
        // their count
        if (id != previous + 1) {
            out.Key("id");
            out.Uint(id);
        }
        previous = id;
        bool anyText = false;
        for (uint32 i = 0; i <= childCount && !anyText; ++i) anyText = t->PieceAt(n, i).size > 0;
        if (anyText) {
            out.Key("pieces");
            out.BeginArray();
            for (uint32 i = 0; i <= childCount; ++i) out.String(text(t->PieceAt(n, i)));
            out.EndArray();
        }
        if (!names(n.tag).empty() || !leftOut) {
            out.Key("tag");
            out.String(names(n.tag));
        }
        out.EndObject();
        out.AfterNode();
    }
    out.EndArray();
    out.Key("root");
    out.Uint(t->root);
}
}  // namespace

bool WriteXMLStructureNodes(Doc* d, JSONPatchWriter& out) {
    const XTree* t = TreeOf(d);
    if (!t) return false;
    if (std::string* text = out.GetAsIsText()) {
        TextNodesOut direct(*text, out);
        WriteNodes(t, direct);
        direct.Flush();
    } else {
        SinkNodesOut sink{out};
        WriteNodes(t, sink);
    }
    return true;
}

namespace {
// The text a structure of the root alone wrote last, and what it depends on.
struct KeptRootOnly {
    const hostfile::JSONText* base = nil;
    uint32 root = 0, next = 0;
    bool leftOut = false;
    std::string tag;
    std::string text;
};
}  // namespace

void WriteKeptXMLStructure(Doc* d, const hostfile::JSONText& base, JSONPatchWriter& out,
                           const std::function<void()>& write) {
    const XTree* t = TreeOf(d);
    // the root alone, without attributes, children or text
    const bool rootOnly = t && t->nodes.size() == 1 && t->dead == 0 && t->IDAt(0) == t->root &&
                          t->nodes[0].lists == kNoLists && t->nodes[0].pieces == kNoPieces;
    KeptRootOnly* kept = rootOnly ? ThreadKept<KeptRootOnly>::Get() : nil;
    if (!kept) {
        write();
        return;
    }
    const bool leftOut = hostfile::DefaultsLeftOut::IsOn();
    const std::string_view tag = t->Name(t->nodes[0].tag);
    if (!kept->text.empty() && kept->base == &base && kept->root == t->root && kept->next == t->next &&
        kept->leftOut == leftOut && kept->tag == tag) {
        out.GivePatch(kept->text);
        return;
    }
    out.Hold(true);
    write();
    const std::string_view text = out.GetLastMemberPatch();
    kept->base = &base;
    kept->root = t->root;
    kept->next = t->next;
    kept->leftOut = leftOut;
    kept->tag.assign(tag.data(), tag.size());
    kept->text.assign(text.data(), text.size());
    out.Hold(false);
}

bool ReadXMLStructure(Doc* d, JSONValue j, FieldReader& r) {
    const uint32 root = r.U32(j, "root");
    const uint32 next = r.U32(j, "next");
    if (!r.IsOK()) return false;
    // the elements go into the store in the file's order; the index in the
    // file of each, for the key paths of the checks below
    auto tree = std::make_unique<XMLStore>();
    std::vector<size_t> indexOf;
    const size_t count = j.GetMember("nodes").GetSize();
    tree->nodes.reserve(count);
    indexOf.reserve(count);
    std::unordered_map<std::string_view, uint32> interned;  // names as the file writes them
    auto intern = [&](std::string_view name) {
        auto it = interned.find(name);
        if (it != interned.end()) return it->second;
        // a name that is not UTF-8 reads as the empty name
        std::u32string decoded;
        const uint32 index =
            tree->Intern(HostUnicode::DecodeUTF8(std::string(name), decoded) ? name : std::string_view());
        interned.emplace(name, index);
        return index;
    };
    bool ascending = true;
    std::unordered_set<uint32> seen;  // once the IDs are not ascending
    uint32 previous = 0;
    XRecord x;
    r.Elements(j, "nodes", [&](size_t index, JSONValue n) {
        // no ID: the one after the previous node's
        const uint32 id = n.IsObject() && !n.HasMember("id") ? previous + 1 : r.U32(n, "id");
        previous = id;
        x.parent = 0;
        x.tag = std::string_view();
        hostfile::ReadFields(r, kNodeFields, n, x);
        if (!r.IsOK()) return;
        // no pieces: as many empty ones as the children need
        if (n.IsObject() && !n.HasMember("pieces")) x.pieces.assign(x.children.size() + 1, std::string_view());
        bool repeated = false;
        if (ascending && !tree->nodes.empty() && id <= tree->IDAt(tree->nodes.size() - 1)) {
            ascending = false;
            for (size_t slot = 0; slot < tree->nodes.size(); ++slot) seen.insert(tree->IDAt(slot));
        }
        if (!ascending) repeated = !seen.insert(id).second;
        if (id == 0 || id >= next || repeated) {
            r.FailMember("id");
            return;
        }
        if (x.pieces.size() != x.children.size() + 1) {
            r.FailMember("pieces");
            return;
        }
        tree->next = id;
        tree->Add(x.parent, intern(x.tag), static_cast<uint32>(x.children.size()));
        XNode& e = tree->nodes.back();
        for (const Attribute& a : x.attrs)
            tree->PushAttribute(e, intern(a.first), tree->StoreUTF8(a.second.data(), a.second.size()));
        for (uint32 child : x.children) tree->PlaceChild(e, child);
        for (size_t i = 0; i < x.pieces.size(); ++i)
            tree->SetPiece(e, static_cast<uint32>(i), tree->StoreUTF8(x.pieces[i].data(), x.pieces[i].size()),
                           tree->ChildCount(e));
        indexOf.push_back(index);
    });
    if (!r.IsOK()) return false;
    if (!ascending) {
        // the store keeps its elements in ID order
        std::vector<size_t> order(tree->nodes.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return tree->IDAt(a) < tree->IDAt(b); });
        std::vector<uint32> ids;
        XPoolList<XNode> nodes;
        nodes.reserve(order.size());
        std::vector<size_t> indexes;
        for (size_t i : order) {
            ids.push_back(tree->IDAt(i));
            nodes.push_back(tree->nodes[i]);
            indexes.push_back(indexOf[i]);
        }
        tree->nodes.swap(nodes);
        tree->SetIDs(std::move(ids));
        indexOf.swap(indexes);
    }
    // a child without its parent (none written) takes the node that lists it
    for (size_t slot = 0; slot < tree->nodes.size(); ++slot) {
        const XNode& e = tree->nodes[slot];
        for (uint32 i = 0; i < tree->ChildCount(e); ++i) {
            const int64_t child = tree->SlotOf(tree->ChildAt(e, i));
            if (child >= 0 && tree->nodes[static_cast<size_t>(child)].parent == 0)
                tree->nodes[static_cast<size_t>(child)].parent = tree->IDAt(slot);
        }
    }
    // every child must exist and name this node as its parent; the root must exist
    const int64_t rootSlot = tree->SlotOf(root);
    if (rootSlot < 0 || tree->nodes[static_cast<size_t>(rootSlot)].parent != 0) return r.FailMember("root");
    for (size_t slot = 0; slot < tree->nodes.size(); ++slot) {
        const XNode& e = tree->nodes[slot];
        for (uint32 i = 0; i < tree->ChildCount(e); ++i) {
            const int64_t child = tree->SlotOf(tree->ChildAt(e, i));
            if (child < 0 || tree->nodes[static_cast<size_t>(child)].parent != tree->IDAt(slot))
                return r.FailAt(r.GetPath() + ".nodes[" + std::to_string(indexOf[slot]) + "].children[" +
                                std::to_string(i) + "]");
        }
    }
    tree->root = root;
    tree->next = next;
    tree->Gather(XTree::More{});
    tree->MarkSettled();
    // names that are a new structure's (a document saved before its import)
    // are held with the new structures'
    const XNames& rootNames = *RootNames();
    if (tree->heldNames.IsAlone() && tree->heldNames->pool == rootNames.pool &&
        tree->heldNames->starts == rootNames.starts)
        tree->heldNames = RootNames();
    SetTree(d, std::move(tree));
    return true;
}

}  // namespace docmodel

// ---------------------------------------------------------------- HostXML

namespace HostXML {

XMLReference GetRootElement(const UIDRef& document) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidXMLReference;
    XTree* t = TreeOf(d);
    return (t && t->root) ? XMLReference(d->db.get(), t->root) : kInvalidXMLReference;
}

ErrorCode ImportXMLFile(const UIDRef& document, const IDFile& file) {
    std::string text;
    if (!HostDocuments::IsDocument(document) || !ReadXMLText(file, &text)) return kFailure;
    return ImportInto(document, &text, [&](pugi::xml_document& parsed) {
        return parsed.load_buffer(text.data(), text.size(), kParseOptions);
    });
}

ErrorCode ImportXMLString(const UIDRef& document, const std::string& utf8) {
    if (!HostDocuments::IsDocument(document)) return kFailure;
    return ImportInto(document, &utf8, [&](pugi::xml_document& parsed) {
        return parsed.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
    });
}

ErrorCode ImportXMLFileInto(const XMLReference& parent, const IDFile& file) {
    std::string text;
    if (!parent.IsValid() || !ReadXMLText(file, &text)) return kFailure;
    return ImportXMLTextInto(parent, text);
}

ErrorCode ImportXMLTextInto(const XMLReference& parent, const std::string& text) {
    if (!parent.IsValid()) return kFailure;
    return ImportBelow(parent, &text, [&](pugi::xml_document& parsed) {
        return parsed.load_buffer(text.data(), text.size(), kParseOptions);
    });
}

std::string ExportXMLString(const XMLReference& element) {
    XTree* t = nil;
    if (!NodeOf(element, &t)) return std::string();
    pugi::xml_document out;
    AppendTo(out, t, element.GetID(), 1);
    struct Writer : pugi::xml_writer {
        std::string text;
        void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } w;
    out.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.text;
}

bool16 HasTag(const XMLReference& element, const WideString& tag) {
    XTree* t = nil;
    const XNode* n = NodeOf(element, &t);
    return n && SameText(t->Name(n->tag), tag.GetText()) ? kTrue : kFalse;
}

ErrorCode SkipElementIDs(const UIDRef& document, uint32 count) {
    Doc* d = FindDoc(document);
    XTree* t = TreeOf(d);
    if (!t || d->isBook || document.GetUID() != d->root || count > std::numeric_limits<uint32>::max() - t->next)
        return kFailure;
    if (count == 0) return kSuccess;
    t->next += count;
    Touch(d);
    return kSuccess;
}

int32 GetSourceLine(const XMLReference& element) {
    XTree* t = nil;
    const XNode* n = NodeOf(element, &t);
    return n ? static_cast<int32>(t->LineAt(t->SlotOfNode(*n))) : 0;
}

int32 CountElements(const UIDRef& document) {
    Doc* d = FindDoc(document);
    XTree* t = TreeOf(d);
    return t ? static_cast<int32>(t->Count()) : 0;
}

}  // namespace HostXML
