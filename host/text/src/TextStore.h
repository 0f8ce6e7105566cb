// The text model's store: per open document, the text of its stories,
// their formatting and owned items, the style tables, fonts, languages,
// text variables and anchored objects. Internal to the host library.
#pragma once
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "AnchoredObjects.h"
#include "Composition.h"
#include "FieldTable.h"
#include "Fonts.h"
#include "Hyperlinks.h"
#include "IDataBase.h"
#include "NameIndex.h"
#include "SharedBlock.h"
#include "Styles.h"
#include "TextModel.h"
#include "TextVariables.h"

namespace textmodel {

// A paragraph's or character's formatting: a style and local attributes.
struct FmtSet {
    UID style;
    AttributeBossList overrides;
    bool operator==(const FmtSet& o) const { return style == o.style && overrides == o.overrides; }
    bool operator!=(const FmtSet& o) const { return !(*this == o); }
};

// The index of the set in the list, appended when new.
uint32 Intern(std::vector<FmtSet>& sets, const FmtSet& s);

// The range of one hyperlink text source in its story.
struct SourceRange {
    UID uid;
    int32 start = 0;
    int32 length = 0;
};

// A new revision stamp, process-wide: stamps never repeat, so a record
// made anew never carries the stamp of an earlier one.
uint64 NextRevision();
// The last stamp given: it moves with every change of any story.
uint64 LastRevision();

// A change of a story's text or of its characters' formatting: the
// `removed` characters at `at` of the `length` the story had became
// `inserted` ones (a change of formatting alone: as many as were there).
struct TextChange {
    int32 at = 0;
    int32 removed = 0;
    int32 inserted = 0;
    int32 length = 0;
};

// Names a story as it stood at one moment (TextJournal::Mark).
struct JournalMark {
    uint64 epoch = 0;
    uint64 count = 0;
};

// The changes made to a story's text and formatting, oldest first, so that
// composition finds what changed since it last looked without comparing
// the texts. The oldest are merged into one that spans them when many
// pile up; a change made without the journal starts it again.
class TextJournal {
public:
    void Record(int32 at, int32 removed, int32 inserted, int32 length);
    // The story changed in a way not recorded: no earlier mark holds.
    void Restart();
    JournalMark Mark() const { return JournalMark{fEpoch, fCount}; }
    // How many characters at the start and at the end of the story no change
    // since the mark touched, when the story had `before` characters at the
    // mark and has `now` now; false when the changes since are not known.
    bool UntouchedSince(const JournalMark& mark, int32 before, int32 now, int32* prefix, int32* suffix) const;

private:
    uint64 fEpoch = NextRevision();
    uint64 fCount = 0;                 // changes since the epoch began
    std::vector<TextChange> fChanges;  // the last ones, oldest first
    std::vector<uint64> fStarts;       // per kept change, the count before it (a merged one spans several)
};

// Per character of a story, an index into its formatting sets, held as
// runs: a run starts where the index changes, so a change costs the runs
// after it, not the characters. Reads as an array of the indices.
class SetRuns {
public:
    struct Run {
        int32 start;  // its first character
        uint32 set;
        bool operator==(const Run& o) const { return start == o.start && set == o.set; }
    };

    SetRuns() = default;
    SetRuns(size_t length, uint32 set) { Append(length, set); }

    size_t size() const { return fLength; }
    bool empty() const { return fLength == 0; }
    // The index of the character (one within the size).
    uint32 operator[](size_t i) const { return fRuns[RunOf(i)].set; }
    // The run that holds the character (one within the size).
    size_t RunOf(size_t i) const;
    size_t RunCount() const { return fRuns.size(); }
    const Run& RunAt(size_t r) const { return fRuns[r]; }
    // One past the last character of the run.
    size_t RunEnd(size_t r) const {
        return r + 1 < fRuns.size() ? static_cast<size_t>(fRuns[r + 1].start) : fLength;
    }
    // Whether every character of [from, to) has the index (true for none).
    bool IsAll(size_t from, size_t to, uint32 set) const;
    const Run* data() const { return fRuns.data(); }

    // `n` characters of the index at `at`.
    void Insert(size_t at, size_t n, uint32 set);
    void Erase(size_t from, size_t to);
    // Gives the characters of [from, to) the index.
    void Assign(size_t from, size_t to, uint32 set);
    // `n` characters of the index at the end.
    void Append(size_t n, uint32 set) { Insert(fLength, n, set); }
    // Replaces [from, to) with `n` characters, in runs starting (from
    // `from` on, the first at `from`) as given.
    void Replace(size_t from, size_t to, const std::vector<Run>& runs, size_t n);
    void clear() {
        fRuns.clear();
        fLength = 0;
    }
    bool operator==(const SetRuns& o) const { return fLength == o.fLength && fRuns == o.fRuns; }
    bool operator!=(const SetRuns& o) const { return !(*this == o); }

private:
    void Shift(size_t from, std::ptrdiff_t by);
    std::vector<Run> fRuns;  // ascending, none empty, neighbours of different indices
    size_t fLength = 0;
};

// A story's text, held with a gap where it was last changed: an edit moves
// the characters between it and the last edit's place, not the rest of
// the story. Reads as a string; View makes it one (the gap goes to the end).
class StoryText {
public:
    static constexpr size_t npos = std::u32string::npos;

    StoryText() = default;
    explicit StoryText(std::u32string text) : fBlock(std::move(text)), fAt(fBlock.size()), fEnd(fBlock.size()) {}
    // A copy holds the text alone, without the gap.
    StoryText(const StoryText& o) : fAt(o.size()) {
        o.CopyTo(0, o.size(), &fBlock);
        fEnd = fBlock.size();
    }
    StoryText(StoryText&& o) noexcept : fBlock(std::move(o.fBlock)), fAt(o.fAt), fGap(o.fGap), fEnd(o.fEnd) {
        o.Forget();
    }
    StoryText& operator=(const StoryText& o) {
        if (this != &o) *this = StoryText(o);
        return *this;
    }
    StoryText& operator=(StoryText&& o) noexcept {
        if (this != &o) {
            fBlock = std::move(o.fBlock);
            fAt = o.fAt;
            fGap = o.fGap;
            fEnd = o.fEnd;
            o.Forget();
        }
        return *this;
    }

    size_t size() const { return fBlock.size() - fGap; }
    bool empty() const { return size() == 0; }
    char32_t operator[](size_t i) const { return fBlock[i < fAt ? i : i + fGap]; }
    // Characters the block holds without growing.
    size_t capacity() const { return fEnd; }
    // Where the block starts (moves only when it grows).
    const char32_t* data() const { return fBlock.data(); }

    void insert(size_t at, std::u32string_view text);
    void erase(size_t at, size_t n);
    void append(std::u32string_view text) { insert(size(), text); }
    void clear() {
        fAt = 0;
        fGap = fBlock.size();
    }
    // Takes the text into a block of its own, the rest of its room the
    // gap's to take as the text grows; the block holds at least the text.
    void MoveInto(std::u32string&& block);
    // The first `c` at or after `from`; npos for none.
    size_t find(char32_t c, size_t from = 0) const;
    size_t count(char32_t c) const;
    // As std::u32string::substr: at most the characters there are from `at`.
    std::u32string substr(size_t at, size_t n) const {
        std::u32string out;
        CopyTo(at, at + std::min(n, size() - std::min(at, size())), &out);
        return out;
    }
    // Puts [from, to) into the string, in place of what it held.
    template <class String>
    void CopyTo(size_t from, size_t to, String* out) const {
        out->clear();
        if (from < fAt) out->append(fBlock.data() + from, std::min(to, fAt) - from);
        if (to > fAt) out->append(fBlock.data() + std::max(from, fAt) + fGap, to - std::max(from, fAt));
    }
    // The whole text in one piece.
    std::u32string_view View() const {
        MoveGap(size());
        return std::u32string_view(fBlock.data(), size());
    }

private:
    void MoveGap(size_t at) const;
    // Widens the gap to at least `need` within the block's room.
    void Widen(size_t need);
    void Forget() {
        fBlock.clear();
        fAt = 0;
        fGap = 0;
        fEnd = 0;
    }
    // The text before the gap, the gap and the text after it; the gap is
    // no part of the text, so moving it changes nothing read. The block
    // may run on past its size, to fEnd, in room reserved and not yet
    // written.
    mutable std::u32string fBlock;
    mutable size_t fAt = 0;
    size_t fGap = 0;
    size_t fEnd = 0;
};

// One story. The formatting runs hold, per character, an index into the
// story's interned formatting sets; para[i] of every character of a
// paragraph equals that of its first character (Normalize keeps it so).
struct StoryData {
    StoryText text{U"\r"};
    SetRuns para{1, 0};
    SetRuns chars{1, 0};
    std::vector<FmtSet> paraSets;
    std::vector<FmtSet> charSets;
    std::vector<OwnedItem> owned;      // ascending position
    std::vector<SourceRange> sources;  // hyperlink text sources, order of making
    bool16 insertLock = kFalse;
    // Moves with every change of the text, formatting or owned items, so
    // that composition knows the story as it was when equal.
    uint64 revision = NextRevision();
    // The changes of the text and the formatting arrays, in order.
    TextJournal journal;

    int32 Length() const { return static_cast<int32>(text.size()); }
    uint32 InternPara(const FmtSet& s);
    uint32 InternChar(const FmtSet& s);
    // Gives every character of a paragraph its paragraph's first character's set.
    void Normalize();
    // The same for the one paragraph that holds the index.
    void NormalizeParagraphAt(int32 index);
    int32 ParagraphStart(int32 index) const;
    int32 ParagraphEnd(int32 index) const;  // one past its return
    // Records in the journal that the `removed` characters at `at` became
    // the `inserted` ones now there.
    void NoteChange(int32 at, int32 removed, int32 inserted) {
        journal.Record(at, removed, inserted, Length() - inserted + removed);
    }
};

// A new field (here or in StyleInfo) joins IsSameStyle (TextStoreFile.cpp),
// which tells whether a document's styles are written as the base's, and
// operator==, which tells whether they are the defaults.
struct StyleData {
    int32 kind = kParagraphStyleKind;
    StyleInfo info;
    AttributeBossList attrs;
    std::map<std::string, PMString> exportTags;
    bool operator==(const StyleData& o) const {
        return kind == o.kind && info.name == o.info.name && info.basedOn == o.info.basedOn &&
               info.nextStyle == o.info.nextStyle && info.thirdStyle == o.info.thirdStyle && info.kind == o.info.kind &&
               info.creationSetting == o.info.creationSetting && attrs == o.attrs && exportTags == o.exportTags;
    }
};

// The style records by UID. Every new document starts with the same
// styles: a table equal to the one kept as the defaults shares it (held
// once, never changed), and a document gets its own copy only when it
// changes a style or adds one. Records are read through Get, find and the
// iterators, changed through Edit, operator[], erase and EditAll only.
class StyleTable {
public:
    typedef std::map<uint32, StyleData> Map;
    typedef Map::const_iterator const_iterator;

    const StyleData* Get(uint32 uid) const {
        auto it = find(uid);
        return it == end() ? nil : &it->second;
    }
    size_t count(uint32 uid) const { return Get(uid) ? 1 : 0; }
    size_t size() const { return fMap ? fMap->size() : 0; }
    const_iterator find(uint32 uid) const { return fMap ? fMap->find(uid) : None().end(); }
    const_iterator begin() const { return fMap ? fMap->cbegin() : None().cbegin(); }
    const_iterator end() const { return fMap ? fMap->cend() : None().cend(); }
    // The record of the UID to change, in the document's own table; nil for none.
    StyleData* Edit(uint32 uid) {
        if (!Get(uid)) return nil;
        return &Own()[uid];
    }
    // The record of the UID (made when new), in the document's own table.
    StyleData& operator[](uint32 uid) { return Own()[uid]; }
    void erase(uint32 uid) {
        if (Get(uid)) Own().erase(uid);
    }
    // Every record, to change, in the document's own table.
    Map& EditAll() { return Own(); }
    // Shares the defaults when the table equals them; with no defaults kept
    // yet and `keep`, the table becomes the defaults.
    void ShareDefaults(SharedBlock<Map>& defaults, bool keep);
    bool SharesWith(const StyleTable& o) const { return fMap && fMap == o.fMap; }

private:
    static const Map& None();
    Map& Own();
    // one word: the record lies under every open document
    SharedBlock<Map> fMap;
};

struct VariableData {
    PMString name;
    ClassID kind;
    PMString text;
};

struct InlineData {
    UID story;
    UID item;
    AnchoredObjectSettings settings;
};

struct InstanceData {
    UID story;
    PMString variable;
};

struct SourceData {
    UID story;
    PMString name;
    UID style;
    bool16 visible = kTrue;
};

struct DestinationData {
    PMString name;
    PMString url;
    bool16 shared = kFalse;
    bool16 hidden = kFalse;
};

struct HyperlinkData {
    PMString name;
    UID source;
    UID destination;
    HyperlinkSettings settings;
    bool16 defaultAppearance = kFalse;
};

// Records by UID that most documents never hold (text variables and their
// instances, inline objects, hyperlinks): the table is made when first
// written and, until then, takes the room of one pointer and reads as
// empty (its iterators are those of one empty table, never written). Of
// std::map it offers what the text model uses; only operator[] makes it.
template <class Rec>
class SparseTable {
public:
    typedef std::map<uint32, Rec> Map;
    typedef typename Map::iterator iterator;
    typedef typename Map::const_iterator const_iterator;
    typedef Rec mapped_type;

    SparseTable() = default;
    SparseTable(const SparseTable& o) : fMap(o.fMap ? std::make_unique<Map>(*o.fMap) : nullptr) {}
    SparseTable(SparseTable&&) noexcept = default;
    SparseTable& operator=(const SparseTable& o) {
        if (this != &o) fMap = o.fMap ? std::make_unique<Map>(*o.fMap) : nullptr;
        return *this;
    }
    SparseTable& operator=(SparseTable&&) noexcept = default;

    size_t size() const { return fMap ? fMap->size() : 0; }
    bool empty() const { return !fMap || fMap->empty(); }
    size_t count(uint32 uid) const { return fMap ? fMap->count(uid) : 0; }
    iterator find(uint32 uid) { return Held().find(uid); }
    const_iterator find(uint32 uid) const { return Held().find(uid); }
    iterator begin() { return Held().begin(); }
    iterator end() { return Held().end(); }
    const_iterator begin() const { return Held().begin(); }
    const_iterator end() const { return Held().end(); }
    // The record of the UID, made when new (and the table with it).
    Rec& operator[](uint32 uid) {
        if (!fMap) fMap = std::make_unique<Map>();
        return (*fMap)[uid];
    }
    size_t erase(uint32 uid) { return fMap ? fMap->erase(uid) : 0; }
    iterator erase(iterator it) { return fMap->erase(it); }  // an iterator of a held record
    // The record of the UID to read; one made anew (not held) for none.
    const Rec& Read(uint32 uid) const {
        static const Rec none{};
        auto it = Held().find(uid);
        return it == Held().end() ? none : it->second;
    }

private:
    Map& Held() const { return fMap ? *fMap : None(); }
    static Map& None() {
        static Map none;  // iterated and searched only
        return none;
    }
    std::unique_ptr<Map> fMap;
};

// A list of UIDs in order of making that most documents never fill (text
// variables, hyperlinks and their sources and destinations): made by the
// first push_back, it takes the room of one pointer until then and reads
// as empty.
class SparseList {
public:
    typedef std::vector<UID>::const_iterator const_iterator;

    SparseList() = default;
    SparseList(const SparseList& o) : fList(o.fList ? std::make_unique<std::vector<UID>>(*o.fList) : nullptr) {}
    SparseList(SparseList&&) noexcept = default;
    SparseList& operator=(const SparseList& o) {
        if (this != &o) fList = o.fList ? std::make_unique<std::vector<UID>>(*o.fList) : nullptr;
        return *this;
    }
    SparseList& operator=(SparseList&&) noexcept = default;

    size_t size() const { return fList ? fList->size() : 0; }
    bool empty() const { return !fList || fList->empty(); }
    const_iterator begin() const { return Held().begin(); }
    const_iterator end() const { return Held().end(); }
    UID operator[](size_t i) const { return (*fList)[i]; }
    void push_back(UID uid) {
        if (!fList) fList = std::make_unique<std::vector<UID>>();
        fList->push_back(uid);
    }

private:
    const std::vector<UID>& Held() const {
        static const std::vector<UID> none;
        return fList ? *fList : none;
    }
    std::unique_ptr<std::vector<UID>> fList;
};

// A value that records share until one of them changes it: read through
// * and ->, changed through Edit, which first copies a value another record
// (or the defaults) holds too. An empty one reads as the value made anew.
template <class T>
class CopiedOnWrite {
public:
    const T& operator*() const { return fValue ? *fValue : Empty(); }
    const T* operator->() const { return &**this; }
    T& Edit() {
        if (!fValue || fValue.use_count() > 1) fValue = fValue ? std::make_shared<T>(*fValue) : std::make_shared<T>();
        return const_cast<T&>(*fValue);  // every value is made here, not const
    }
    bool SharesWith(const CopiedOnWrite& o) const { return fValue && fValue == o.fValue; }
    // Whether Edit makes the value anew or copies it.
    bool IsShared() const { return !fValue || fValue.use_count() > 1; }

private:
    static const T& Empty() {
        static const T empty;
        return empty;
    }
    std::shared_ptr<const T> fValue;
};

// The lists of a document's styles, fonts and languages, in order, and
// their names: every new document starts with the same ones.
struct TextLists {
    TextLists() = default;
    // A copy's style name indexes start empty: EditLists rebuilds them.
    TextLists(const TextLists& o)
        : families(o.families), familyNames(o.familyNames), languages(o.languages), languageNames(o.languageNames) {
        std::copy(std::begin(o.styleOrder), std::end(o.styleOrder), styleOrder);
    }
    TextLists& operator=(const TextLists&) = delete;

    std::vector<UID> styleOrder[4];  // paragraph, character, table, cell: root first
    NameIndex styleNames[4];         // by name, kept in step with styleOrder
    std::vector<UID> families;
    std::map<uint32, PMString> familyNames;
    std::vector<UID> languages;
    std::map<uint32, PMString> languageNames;
};

// What the text of most documents never holds: text variables and their
// instances, inline objects, hyperlinks. A document makes it with the
// first of them (TextDoc::EditExtras) and reads as holding none until then.
struct TextExtras {
    SparseList variables;
    SparseTable<VariableData> variableRecs;
    NameIndex variableNames;  // by name, kept in step with variables
    SparseTable<InlineData> inlines;
    SparseTable<InstanceData> instances;
    // Hyperlinks: records by UID, and the order of making.
    SparseTable<SourceData> sources;
    SparseTable<DestinationData> destinations;
    SparseTable<HyperlinkData> hyperlinks;
    SparseList sourceOrder, destinationOrder, hyperlinkOrder;
    // Anchored page items of a copied story whose copies are still to come
    // (original item -> the copy's inline object).
    SparseTable<UID> pendingAnchorCopies;
};

// A document's stories by UID: a map made with the first story (most open
// documents of a book have none); until then readers see an empty one.
class StoryMap {
public:
    using Map = std::map<uint32, StoryData>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    iterator begin() { return Held().begin(); }
    iterator end() { return Held().end(); }
    const_iterator begin() const { return Held().begin(); }
    const_iterator end() const { return Held().end(); }
    iterator find(uint32 uid) { return Held().find(uid); }
    const_iterator find(uint32 uid) const { return Held().find(uid); }
    size_t count(uint32 uid) const { return Held().count(uid); }
    size_t size() const { return Held().size(); }
    bool empty() const { return Held().empty(); }
    size_t erase(uint32 uid) { return map ? map->erase(uid) : 0; }
    // The story's record, made empty when new.
    StoryData& operator[](uint32 uid) {
        if (!map) map = std::make_unique<Map>();
        return (*map)[uid];
    }

private:
    // The map, or one that stays empty (never changed through these).
    Map& Held() const {
        static Map none;
        return map ? *map : none;
    }
    std::unique_ptr<Map> map;
};

struct TextDoc {
    IDataBase* db = nil;
    uint64 serial = 0;
    StoryMap stories;
    StyleTable styles;
    CopiedOnWrite<TextLists> lists;  // shared with the defaults until changed: EditLists to change
    UID defaults[5];
    UID docUID;  // beside the defaults: five UIDs and this one fill three words
    std::unique_ptr<TextExtras> extras;  // nil: none yet
    // Moves with every change outside the stories that may change how
    // their text sets: styles, fonts, languages, variables and their texts.
    uint64 formatRevision = NextRevision();

    // The extras to read: an empty set while the document has none.
    const TextExtras& Extras() const {
        static const TextExtras none;
        return extras ? *extras : none;
    }
    // The extras to change, made when the document has none.
    TextExtras& EditExtras() {
        if (!extras) extras = std::make_unique<TextExtras>();
        return *extras;
    }
};

// ---- registry
// The text data of the open document that holds the reference; created
// with the document's defaults on first use. nil for no open document.
TextDoc* DocOf(const UIDRef& anyRef);
UIDRef DocRef(TextDoc* t);
// The story's data (created as an empty story on first use); nil when the
// reference is no story of an open document.
StoryData* StoryOf(const UIDRef& story, TextDoc** doc = nil);
const StyleData* StyleOf(const UIDRef& style, TextDoc** doc = nil);
// The record of the object in one of the tables of the document's extras;
// nil when none.
template <class Table>
typename Table::mapped_type* RecordOf(Table TextExtras::*table, const UIDRef& ref, TextDoc** doc = nil) {
    TextDoc* t = DocOf(ref);
    if (!t || !t->extras) return nil;
    Table& held = t->extras.get()->*table;
    auto it = held.find(ref.GetUID().Get());
    if (it == held.end()) return nil;
    if (doc) *doc = t;
    return &it->second;
}
// The entry of the list at the index; kInvalidUID outside it.
UID NthOf(const std::vector<UID>& list, int32 index);
inline UID NthOf(const SparseList& list, int32 index) {
    return index >= 0 && index < static_cast<int32>(list.size()) ? list[static_cast<size_t>(index)] : kInvalidUID;
}

// The document's lists to change, its own (a shared one is copied first,
// with the style name indexes of its style records): to be called before
// a style record's name changes.
TextLists& EditLists(TextDoc* t);

// Creates an object of a text-model class in the document's database.
UID NewObject(TextDoc* t, ClassID cls);
void DeleteObject(TextDoc* t, UID uid);

// Runs a command of the class whose Do runs the action; the result is the
// action's error code. On success the document is marked changed and, when
// `subject` is valid, IID_ITEXTMODEL (or `protocol`) is broadcast on it.
ErrorCode RunCommand(ClassID cls, const UIDList& items, const std::function<ErrorCode()>& action,
                     const UIDRef& subject = UIDRef(), PMIID protocol = IID_ITEXTMODEL);

// Drops what composition kept of the stories of the document with the
// database serial (Composition.cpp); the document is closing.
// Drops the compositions of the closing document; `file` (empty for none)
// is the file it belongs to, whose next opening may take its settings.
void ForgetCompositions(uint64 serial, const std::string& file);

// ---- defaults (TextDefaults.cpp)
void CreateDefaults(TextDoc* t);
// The installed-font table and the application languages of a new host run.
std::vector<FontFamilyInfo> DefaultInstalledFamilies();
std::vector<PMString> DefaultApplicationLanguages();

// ---- shared operations
// The merged list of a style (cycle-safe).
AttributeBossList MergedStyleAttributes(TextDoc* t, UID style);
// The value of one attribute in the merged attributes of the style, looked
// up without merging them; nil when none sets it.
const AttrValue* StyleAttributeValue(TextDoc* t, UID style, ClassID attribute);
// The effective attributes of a character of the paragraph and character
// formatting sets (indices into the story's sets).
AttributeBossList EffectiveAttributesOf(TextDoc* t, StoryData* s, uint32 paraSet, uint32 charSet);
// Deletes the owned item's object (and an anchored object's page item) and
// drops it from its story's list; the character stays.
void DropOwnedItem(TextDoc* t, StoryData* s, size_t index, bool deletePageItem);
// Replaces every use of a deleted style in stories and styles.
void ReplaceStyleUses(TextDoc* t, UID gone, UID replacement);

// ---- persistence (TextStoreFile.cpp): the section's records through their
// field tables; a failure names its key path through the reader.
// Written against a base document, `base` is the base's section: the
// styles, when they are just the base's, are given as SameAsBase().
void WriteDoc(TextDoc* t, hostfile::JSONSink& out, hostfile::JSONValue base = hostfile::JSONValue());
bool ReadDoc(TextDoc* t, hostfile::JSONValue section, hostfile::FieldReader& reader);
// The field tables the dump shares: a style's description (the dump shows
// its name) and a variable (its name and text).
extern const hostfile::FieldTable<StyleInfo> kStyleInfoFields;
extern const hostfile::FieldTable<VariableData> kVariableFields;
void ValueToTyped(const AttrValue& v, hostfile::JSONSink& out);
bool ValueFromTyped(hostfile::JSONValue j, AttrValue* v);
void ListToTyped(const AttributeBossList& list, hostfile::JSONSink& out);
bool ListFromTyped(hostfile::JSONValue j, AttributeBossList* list);

std::string Hex(uint32 value);  // "0x1B03"
}  // namespace textmodel

namespace textmodel {
// Makes a style object and its record (no command); kInvalidUID on failure.
UID MakeStyle(TextDoc* t, int32 kind, const StyleInfo& info, const AttributeBossList& attrs);
// The record of a style object just made, last of its kind in order.
void RecordStyle(TextDoc* t, UID uid, int32 kind, const StyleInfo& info, const AttributeBossList& attrs);
// The name of a style of styleOrder for the name index; nil for none.
const PMString* StyleName(TextDoc* t, UID style);
// The variable's name; nil for no variable of the document.
const PMString* VariableName(TextDoc* t, UID variable);
// The record of an object style of the document model (made on first use,
// based on "[None]").
const StyleData* ObjectStyleRecord(TextDoc* t, UID objectStyle);
// The same to change.
StyleData* ObjectStyleRecordToChange(TextDoc* t, UID objectStyle);
}  // namespace textmodel
