// The text model's per-document store, its document module (file
// section, story joins and splits, deletes and copies), its commands and
// the declaration of its classes.
#include "TextStore.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <unordered_map>

#include "DocStore.h"
#include "DocumentFile.h"
#include "DocumentSection.h"
#include "HostRegistration.h"
#include "ICommand.h"
#include "ISubject.h"
#include "ObjectModel.h"
#include "Stories.h"

namespace textmodel {

// ---------------------------------------------------------------- stories

uint32 Intern(std::vector<FmtSet>& sets, const FmtSet& s) {
    // A linear search is enough to find an equal set, and its index comes back; a new set goes at
    // the end. Entries already there keep their places, because the runs of a story store these
    // indexes. With two sets in the table, a third distinct one gets index 2, and asking for it
    // again gives 2.
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets[i] == s) return static_cast<uint32>(i);
    sets.push_back(s);
    return static_cast<uint32>(sets.size() - 1);
}

// Builds the attributes in layers, where a later layer overrides an earlier one: merged paragraph
// style, paragraph overrides, merged character style, character overrides. Both indexes must come
// from this story's own set tables; they are not checked here.
AttributeBossList EffectiveAttributesOf(TextDoc* t, StoryData* s, uint32 paraSet, uint32 charSet) {
    const FmtSet& p = s->paraSets[paraSet];
    const FmtSet& c = s->charSets[charSet];
    AttributeBossList out = MergedStyleAttributes(t, p.style);
    out.ApplyAttributes(&p.overrides);
    AttributeBossList charStyle = MergedStyleAttributes(t, c.style);
    out.ApplyAttributes(&charStyle);
    out.ApplyAttributes(&c.overrides);
    return out;
}

uint32 StoryData::InternPara(const FmtSet& s) { return Intern(paraSets, s); }
uint32 StoryData::InternChar(const FmtSet& s) { return Intern(charSets, s); }

// Characters [0, fAt) lie at the block's front and the rest after fGap unused places. Only the
// characters between the old and the new gap position move. With fAt 4 and a gap of 3, moving to 2
// shifts the characters at 2 and 3 to places 5 and 6. The text itself stays the same, which is why
// this can be const.
void StoryText::MoveGap(size_t at) const {
    // A gap of no width can be put anywhere without moving a character.
    if (at == fAt || fGap == 0) {
        fAt = at;
        return;
    }
    char32_t* block = fBlock.data();
    if (at < fAt)
        std::char_traits<char32_t>::move(block + at + fGap, block + at, fAt - at);
    else
        std::char_traits<char32_t>::move(block + fAt, block + fAt + fGap, at - fAt);
    fAt = at;
}

// Uses the gap when it is wide enough, else widens it within the reserved room, else moves to a
// larger block first. The inserted text must come from outside this block, since the block may be
// replaced or shifted before the copy is made; `at` must not exceed size().
void StoryText::insert(size_t at, std::u32string_view text) {
    if (text.empty()) return;
    if (text.size() > fGap) {
        if (size() + text.size() > fEnd) {
            std::u32string grown;
            // Doubling keeps repeated insertions cheap. With fEnd 100, 90 characters held and 30
            // to insert, 120 does not fit, so room for 200 is reserved.
            grown.reserve(std::max(2 * fEnd, size() + text.size()));
            MoveInto(std::move(grown));
        }
        // After MoveInto the gap is empty and stands at the end of the text, so this widening has
        // no tail to move.
        Widen(text.size());
    }
    // The gap is placed only once it is wide enough: the copy below writes text.size() characters
    // into it without another check.
    MoveGap(at);
    std::char_traits<char32_t>::copy(fBlock.data() + fAt, text.data(), text.size());
    fAt += text.size();
    fGap -= text.size();
}

// The characters to remove come to stand right after the gap, and widening the gap over them takes
// them out of the text. No memory is given back, and at + n must not pass size().
void StoryText::erase(size_t at, size_t n) {
    if (n == 0) return;
    MoveGap(at);
    fGap += n;
}

// Takes over the given block for its capacity and copies the text around the gap into it, closing
// the gap. The former block goes back to the caller through the swap.
void StoryText::MoveInto(std::u32string&& block) {
    // Taken before the swap, because size() depends on the block and gap that are about to change.
    const size_t n = size();
    block.clear();
    block.append(fBlock.data(), fAt);
    block.append(fBlock.data() + fAt + fGap, n - fAt);
    fBlock.swap(block);
    fAt = n;
    fGap = 0;
    // The reserved room of the new block is the limit up to which Widen can grow without
    // allocating.
    fEnd = std::max(fBlock.capacity(), n);
}

// The room past the block's size is taken as the text needs it, so that
// its memory is first written by the text and not filled ahead (a long
// story's reserved room is mostly fresh pages). With nothing after the gap
// it takes just what the text needs; with text after it, which moves to
// the block's new end, half the text again besides, so that it seldom moves.
void StoryText::Widen(size_t need) {
    // The caller sees to it that size() + need fits in fEnd; otherwise the resize below could
    // reallocate.
    if (need <= fGap) return;
    const size_t n = size(), old = fBlock.size(), tail = n - fAt;
    size_t wanted = n + need;
    // For example, 1000 characters with text after the gap, a need of 10 and fEnd 2000 give 1510
    // places, a gap of 510. With no tail the same need gives just 1010.
    if (tail > 0) wanted = std::max(wanted, std::min(fEnd, wanted + n / 2));
    fBlock.resize(wanted);
    char32_t* block = fBlock.data();
    // The tail has to end where the block ends, as the other methods find it there. The old and
    // new places may overlap, hence a move and not a copy. fAt does not change.
    std::char_traits<char32_t>::move(block + wanted - tail, block + old - tail, tail);
    fGap = wanted - n;
}

namespace {
// The first c of [from, from + n); nil when none. wchar_t is char32_t's
// size here, and the C library's wide search reads many at a time.
const char32_t* FindIn(const char32_t* from, size_t n, char32_t c) {
    // The casts below hold only where both types have the same width; on a platform with two-byte
    // wide characters this stops the build.
    static_assert(sizeof(wchar_t) == sizeof(char32_t), "wide characters of four bytes");
    return reinterpret_cast<const char32_t*>(
        std::wmemchr(reinterpret_cast<const wchar_t*>(from), static_cast<wchar_t>(c), n));
}
}  // namespace

// Positions are those of the text, without the gap. The part before the gap is searched first,
// then the part after it; a start at or past the end finds nothing.
size_t StoryText::find(char32_t c, size_t from) const {
    const char32_t* block = fBlock.data();
    if (from < fAt) {
        if (const char32_t* p = FindIn(block + from, fAt - from, c)) return p - block;
        from = fAt;
    }
    if (from >= size()) return npos;
    // Offset by the gap, so that after[i] is character i for every i from fAt on. With fAt 3 and a
    // gap of 5, character 4 lies in block[9], and subtracting `after` gives 4 again.
    const char32_t* after = block + fGap;
    if (const char32_t* p = FindIn(after + from, size() - from, c)) return p - after;
    return npos;
}

// Counts the two parts separately, as the gap may still hold characters left over from erased or
// moved text.
size_t StoryText::count(char32_t c) const {
    const char32_t* block = fBlock.data();
    return static_cast<size_t>(std::count(block, block + fAt, c) +
                               std::count(block + fAt + fGap, block + fBlock.size(), c));
}

// Gives the last run that starts at or before i. Runs are sorted by start and the first starts at
// 0, so there must be at least one run. With starts 0, 10 and 25, position 10 gives run 1 and
// position 9 gives run 0.
size_t SetRuns::RunOf(size_t i) const {
    auto it = std::upper_bound(fRuns.begin(), fRuns.end(), static_cast<int32>(i),
                               [](int32 at, const Run& r) { return at < r.start; });
    return static_cast<size_t>(it - fRuns.begin()) - 1;
}

// One run is enough to look at, because neighbouring runs of the same index are kept merged. An
// empty range counts as uniform.
bool SetRuns::IsAll(size_t from, size_t to, uint32 set) const {
    if (from >= to) return true;
    const size_t r = RunOf(from);
    return fRuns[r].set == set && RunEnd(r) >= to;
}

// Moves the starts of run `from` and those after it. It leaves fLength alone, so the caller has to
// adjust that too.
void SetRuns::Shift(size_t from, std::ptrdiff_t by) {
    if (by == 0) return;
    for (size_t r = from; r < fRuns.size(); ++r) fRuns[r].start = static_cast<int32>(fRuns[r].start + by);
}

// Tries the two cases that need no new run before falling back to Replace. The first insertion
// into an empty table makes the single run at 0 that RunOf relies on.
void SetRuns::Insert(size_t at, size_t n, uint32 set) {
    if (n == 0) return;
    if (fRuns.empty()) {
        fRuns.push_back(Run{0, set});
        fLength = n;
        return;
    }
    // Text that goes in within a run of its index (or at the end of one)
    // only moves the runs after it.
    const size_t r = at < fLength ? RunOf(at) : fRuns.size() - 1;
    if (fRuns[r].set == set) {
        Shift(r + 1, static_cast<std::ptrdiff_t>(n));
        fLength += n;
        return;
    }
    // At the boundary of two runs the text may belong to the run before. With A from 0 and B from
    // 10, inserting 3 characters of A at 10 just moves B to 13.
    if (r > 0 && at == static_cast<size_t>(fRuns[r].start) && fRuns[r - 1].set == set) {
        Shift(r, static_cast<std::ptrdiff_t>(n));
        fLength += n;
        return;
    }
    // Replacing an empty range puts the new run in and, inside a run, splits it: the part after
    // `at` becomes a run of its own.
    Replace(at, at, {Run{static_cast<int32>(at), set}}, n);
}

void SetRuns::Erase(size_t from, size_t to) {
    if (to <= from) return;
    // Characters taken from within one run, leaving some of it, only move
    // the runs after it.
    const size_t r = RunOf(from);
    const size_t end = RunEnd(r);
    // Part of the run must survive for this short way. When a whole run goes, its two neighbours
    // may carry the same index and have to be merged, which Replace does.
    if (to <= end && (from > static_cast<size_t>(fRuns[r].start) || to < end)) {
        Shift(r + 1, -static_cast<std::ptrdiff_t>(to - from));
        fLength -= to - from;
        return;
    }
    Replace(from, to, {}, 0);
}

// A range that already has the index returns early. Otherwise as many characters go in as come
// out, so the length and all later starts stay as they are.
void SetRuns::Assign(size_t from, size_t to, uint32 set) {
    if (IsAll(from, to, set)) return;
    Replace(from, to, {Run{static_cast<int32>(from), set}}, to - from);
}

// Puts n characters described by `runs` in place of [from, to). The starts in `runs` are final
// positions in the new text. As an example, with A from 0, B from 10 and length 20, giving [4, 12)
// index C yields A from 0, C from 4 and B from 12.
void SetRuns::Replace(size_t from, size_t to, const std::vector<Run>& runs, size_t n) {
    const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(to - from);
    // Runs [a, b) start within [from, to]: the new ones and what is left of
    // the run that holds `to` take their place.
    const auto startsBefore = [](const Run& r, int32 at) { return r.start < at; };
    const auto startsAfter = [](int32 at, const Run& r) { return at < r.start; };
    const size_t a = static_cast<size_t>(
        std::lower_bound(fRuns.begin(), fRuns.end(), static_cast<int32>(from), startsBefore) - fRuns.begin());
    size_t b = fRuns.size();
    std::vector<Run> put(runs);
    // When the range reaches the end of the text, no run has a remainder to keep, and b stays at
    // the end of the table.
    if (to < fLength) {
        b = static_cast<size_t>(
            std::upper_bound(fRuns.begin(), fRuns.end(), static_cast<int32>(to), startsAfter) - fRuns.begin());
        // What follows the replaced range keeps the index of the run that held `to`, now starting
        // at from + n. It has to be read before the copying below overwrites that run.
        put.push_back(Run{static_cast<int32>(from + n), fRuns[b - 1].set});
    }
    const size_t k = put.size();
    // Existing entries are overwritten in place, and only the difference in number is erased or
    // inserted.
    if (k <= b - a) {
        std::copy(put.begin(), put.end(), fRuns.begin() + static_cast<std::ptrdiff_t>(a));
        fRuns.erase(fRuns.begin() + static_cast<std::ptrdiff_t>(a + k), fRuns.begin() + static_cast<std::ptrdiff_t>(b));
    } else {
        std::copy(put.begin(), put.begin() + static_cast<std::ptrdiff_t>(b - a),
                  fRuns.begin() + static_cast<std::ptrdiff_t>(a));
        fRuns.insert(fRuns.begin() + static_cast<std::ptrdiff_t>(b), put.begin() + static_cast<std::ptrdiff_t>(b - a),
                     put.end());
    }
    // Only the runs behind those put in move; the new ones already carry their final starts.
    Shift(a + k, shift);
    fLength = static_cast<size_t>(static_cast<std::ptrdiff_t>(fLength) + shift);
    // Neighbours of one index around and within what was put become one run.
    if (fRuns.empty()) return;
    // Equal neighbours can arise only from one run before the new ones to one run after them, so
    // the merge looks no further.
    const size_t lo = a > 0 ? a - 1 : 0, hi = std::min(a + k + 1, fRuns.size());
    // w is where the next kept run goes. A run with the index of the last kept one is skipped,
    // which extends that one, since a run lasts until the next start.
    size_t w = lo + 1;
    for (size_t i = lo + 1; i < hi; ++i)
        if (fRuns[i].set != fRuns[w - 1].set) fRuns[w++] = fRuns[i];
    fRuns.erase(fRuns.begin() + static_cast<std::ptrdiff_t>(w), fRuns.begin() + static_cast<std::ptrdiff_t>(hi));
}

// Gives each paragraph one paragraph set, the one its first character has. The runs are walked
// once beside the text, so the cost grows with text and runs together and not with their product.
void StoryData::Normalize() {
    SetRuns normal;
    size_t r = 0;
    for (size_t i = 0; i < text.size();) {
        size_t end = text.find(TextChars::kParagraphEnd, i);
        end = end == std::u32string::npos ? text.size() : end + 1;
        while (r < para.RunCount() && para.RunEnd(r) <= i) ++r;
        // Text beyond the last run gets set 0, which StoryOf fills with the default paragraph
        // style.
        normal.Append(end - i, r < para.RunCount() ? para.RunAt(r).set : 0);
        i = end;
    }
    para = std::move(normal);
}

// The single-paragraph form of Normalize, for a change that touched one paragraph. An index
// outside the text does nothing.
void StoryData::NormalizeParagraphAt(int32 index) {
    if (index < 0 || index >= Length()) return;
    int32 a = ParagraphStart(index), b = ParagraphEnd(index);
    para.Assign(static_cast<size_t>(a), static_cast<size_t>(b), para[static_cast<size_t>(a)]);
}

// Walks back to just after the previous paragraph end. In "ab", a paragraph end, then "cd", index
// 4 gives 3, and index 2, the paragraph end itself, gives 0. An index past the end is taken as the
// last character, and an empty story gives 0.
int32 StoryData::ParagraphStart(int32 index) const {
    int32 i = std::min(index, Length() - 1);
    while (i > 0 && text[static_cast<size_t>(i - 1)] != TextChars::kParagraphEnd) --i;
    return std::max(i, 0);
}

// One past the paragraph's end character, so that start and end form a half-open range that
// includes it. A last paragraph without one ends at Length().
int32 StoryData::ParagraphEnd(int32 index) const {
    const size_t end = text.find(TextChars::kParagraphEnd, static_cast<size_t>(std::max(index, 0)));
    return end == StoryText::npos ? Length() : std::min(static_cast<int32>(end) + 1, Length());
}

namespace {
// The changes the journal keeps apart; beyond, the older half becomes one.
constexpr size_t kKeptChanges = 64;

// The one change that spans a then b (b made on the text a left).
TextChange Spanning(const TextChange& a, const TextChange& b) {
    // What both changes left alone at the front and at the back stays outside the span. Say a
    // inserts 5 at 10 into 100 characters, and b then removes 3 at 50 from the 105: prefix is 10,
    // suffix is min(90, 52) = 52, and the span replaces 38 characters by 40.
    const int32 prefix = std::min(a.at, b.at);
    const int32 suffix = std::min(a.length - a.at - a.removed, b.length - b.at - b.removed);
    const int32 after = b.length - b.removed + b.inserted;
    return TextChange{prefix, a.length - prefix - suffix, after - prefix - suffix, a.length};
}
}  // namespace

// Each change is stored with the count before it, which is the count a mark taken just then holds.
// UntouchedSince finds its starting change by that number.
void TextJournal::Record(int32 at, int32 removed, int32 inserted, int32 length) {
    fChanges.push_back(TextChange{at, removed, inserted, length});
    fStarts.push_back(fCount++);
    if (fChanges.size() <= kKeptChanges) return;
    // The 65th change makes the oldest 32 into one, which leaves 34. The merged entry keeps the
    // first start; marks taken between the merged changes can no longer be answered.
    const size_t merged = fChanges.size() / 2;
    TextChange span = fChanges[0];
    for (size_t i = 1; i < merged; ++i) span = Spanning(span, fChanges[i]);
    fChanges[0] = span;
    fChanges.erase(fChanges.begin() + 1, fChanges.begin() + static_cast<std::ptrdiff_t>(merged));
    fStarts.erase(fStarts.begin() + 1, fStarts.begin() + static_cast<std::ptrdiff_t>(merged));
}

void TextJournal::Restart() {
    // A fresh epoch makes every mark taken earlier fail. This is for text changed without being
    // recorded change by change, as in StoriesJoined.
    fEpoch = NextRevision();
    fCount = 0;
    fChanges.clear();
    fStarts.clear();
}

// Tells how many characters at the front and back are the same now as at the mark. `before` and
// `now` are the story's lengths at those two moments. The two results mean something only when
// true is returned; false tells the caller to treat the whole text as changed.
bool TextJournal::UntouchedSince(const JournalMark& mark, int32 before, int32 now, int32* prefix, int32* suffix) const {
    if (mark.epoch != fEpoch || mark.count > fCount) return false;
    // Nothing was recorded since the mark, so the whole text is the untouched prefix, provided the
    // lengths agree.
    if (mark.count == fCount) {
        *prefix = now;
        *suffix = 0;
        return before == now;
    }
    const auto first = std::lower_bound(fStarts.begin(), fStarts.end(), mark.count);
    // No entry starts at the mark when it fell among changes that were merged, and what changed
    // after it can't be told apart.
    if (first == fStarts.end() || *first != mark.count) return false;
    TextChange span = fChanges[static_cast<size_t>(first - fStarts.begin())];
    for (size_t i = static_cast<size_t>(first - fStarts.begin()) + 1; i < fChanges.size(); ++i) {
        // Each change must start from the length the one before it left; a mismatch means the text
        // was also altered without a record.
        if (fChanges[i].length != span.length - span.removed + span.inserted) return false;
        span = Spanning(span, fChanges[i]);
    }
    // The story as the changes tell it must be the one at the mark and now.
    if (span.length != before || span.length - span.removed + span.inserted != now || span.at < 0 || span.removed < 0 ||
        span.inserted < 0)
        return false;
    *prefix = span.at;
    *suffix = before - span.at - span.removed;
    return true;
}

std::string Hex(uint32 value) {
    // Room enough for "0x", eight digits and the terminator; 255 gives "0xFF".
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%X", static_cast<unsigned>(value));
    return buf;
}

// ---------------------------------------------------------------- registry

namespace {

// By database (its serial), in no order (never walked): a record stays
// where it is while others come and go.
docmodel::PerDocumentData<TextDoc>& Registry() {
    // Made at the first call, so it does not depend on the order in which static objects are set
    // up.
    static docmodel::PerDocumentData<TextDoc> r;
    return r;
}

// The document reference of a database, when it holds a document.
UIDRef DocumentOf(IDataBase* db) {
    if (!db) return UIDRef();
    UIDRef doc = HostDocuments::GetDocumentOf(db);
    return HostDocuments::IsDocument(doc) ? doc : UIDRef();
}

// A new document's styles (`made`: the first one's are kept as the
// defaults), or a read document's equal to them, share the table kept as
// the defaults.
void ShareDefaults(TextDoc* t, bool made) {
    static SharedBlock<StyleTable::Map> styles;
    t->styles.ShareDefaults(styles, made);
}

// A fresh, empty record for the database (no defaults).
TextDoc* Reset(IDataBase* db, const UIDRef& doc) {
    TextDoc& t = Registry().Get(db);
    // Drops whatever the record held, so pointers to its stories or styles taken before are no
    // longer good. The record itself stays at its address.
    t = TextDoc();
    t.db = db;
    t.serial = db->GetSerial();
    t.docUID = doc.GetUID();
    return &t;
}

// Looks up without making a record, unlike DocOf.
TextDoc* Existing(IDataBase* db) { return Registry().Find(db); }

}  // namespace

// Makes the record on first use, with default styles, so callers need not prepare a document. The
// result is nil without a database or when the database holds no document.
TextDoc* DocOf(const UIDRef& anyRef) {
    IDataBase* db = anyRef.GetDataBase();
    if (!db) return nil;
    if (TextDoc* t = Existing(db)) return t;
    UIDRef doc = DocumentOf(db);
    if (!doc.GetDataBase()) return nil;
    TextDoc* t = Reset(db, doc);
    // The defaults have to exist before ShareDefaults, which keeps this style table or compares it
    // with the one kept.
    CreateDefaults(t);
    ShareDefaults(t, true);
    return t;
}

UIDRef DocRef(TextDoc* t) { return t ? UIDRef(t->db, t->docUID) : UIDRef(); }

// Makes a story's record the first time it is asked for. `doc` is written as soon as the story's
// document is found and left untouched when nil is returned early.
StoryData* StoryOf(const UIDRef& story, TextDoc** doc) {
    if (!HostStories::IsStory(story)) return nil;
    TextDoc* t = DocOf(story);
    if (!t) return nil;
    if (doc) *doc = t;
    auto it = t->stories.find(story.GetUID().Get());
    if (it != t->stories.end()) return &it->second;
    StoryData& s = t->stories[story.GetUID().Get()];
    // Set 0 of both tables is the document's default style without overrides, so a run of index 0
    // always has a set to refer to.
    s.paraSets.push_back(FmtSet{t->defaults[kParagraphStyleKind], AttributeBossList()});
    s.charSets.push_back(FmtSet{t->defaults[kCharacterStyleKind], AttributeBossList()});
    return &s;
}

// `doc` is written only when the style is found, so a caller must test the result before using it.
const StyleData* StyleOf(const UIDRef& style, TextDoc** doc) {
    TextDoc* t = DocOf(style);
    const StyleData* s = t ? t->styles.Get(style.GetUID().Get()) : nil;
    if (s && doc) *doc = t;
    return s;
}

const StyleTable::Map& StyleTable::None() {
    static const Map none;
    return none;
}

StyleTable::Map& StyleTable::Own() {
    // a table another document (or the defaults) holds too is copied first;
    // every table is made here, not const
    if (!fMap.IsAlone()) fMap = SharedBlock<Map>::Made(fMap ? *fMap : Map());
    return fMap.Edit();
}

// The first new document's table becomes the defaults. Later, a table with equal contents is
// dropped for the shared one; the pointers are compared first to spare the full comparison. A
// document read before any was made finds no defaults and keeps its own table.
void StyleTable::ShareDefaults(SharedBlock<Map>& defaults, bool keep) {
    if (!fMap) return;
    if (!defaults) {
        if (keep) defaults = fMap;
    } else if (fMap != defaults && *fMap == *defaults) {
        fMap = defaults;
    }
}

UID NthOf(const std::vector<UID>& list, int32 index) {
    return index >= 0 && index < static_cast<int32>(list.size()) ? list[static_cast<size_t>(index)] : kInvalidUID;
}

TextLists& EditLists(TextDoc* t) {
    // Has to be asked before Edit, which may end the sharing. After a copy the four name indexes
    // are rebuilt from the copied order, looking names up through this document.
    const bool copied = t->lists.IsShared();
    TextLists& lists = t->lists.Edit();
    if (copied)
        for (int k = 0; k < 4; ++k)
            lists.styleNames[k].Rebuild(lists.styleOrder[k], [t](UID u) { return StyleName(t, u); });
    return lists;
}

// Gives kInvalidUID without a document or database, so callers check the result before recording
// it.
UID NewObject(TextDoc* t, ClassID cls) { return t && t->db ? t->db->NewUID(cls) : kInvalidUID; }

void DeleteObject(TextDoc* t, UID uid) {
    // An object already gone is passed over, so cleanup paths may meet here without harm.
    if (t && t->db && t->db->IsValidUID(uid)) t->db->DeleteUID(uid);
}

// ---------------------------------------------------------------- commands

ErrorCode RunCommand(ClassID cls, const UIDList& items, const std::function<ErrorCode()>& action, const UIDRef& subject,
                     PMIID protocol) {
    // The action runs inside the document model's command, and its error code becomes the
    // command's result.
    ErrorCode e = docmodel::RunCommand(cls, items, [&](UIDList&) -> ErrorCode { return action(); });
    // The stories the command names have changed; a command that names no
    // story may change how any story sets.
    bool story = false;
    // The stamps are set before the result is looked at, so a command that fails part way still
    // has its stories seen as changed.
    for (int32 i = 0; i < items.Length(); ++i) {
        const UIDRef item = items.GetRef(i);
        if (!HostStories::IsStory(item)) continue;
        if (StoryData* s = StoryOf(item)) s->revision = NextRevision();
        story = true;
    }
    if (!story)
        if (TextDoc* t = DocOf(items.IsEmpty() ? subject : items.GetRef(0))) t->formatRevision = NextRevision();
    // Only a successful command marks the document as modified and notifies the subject. With no
    // database in the items, the subject's is used.
    if (e == kSuccess) {
        IDataBase* db = items.GetDataBase() ? items.GetDataBase() : subject.GetDataBase();
        UIDRef doc = DocumentOf(db);
        if (doc.GetDataBase()) HostDocuments::SetModified(doc, kTrue);
        if (subject.GetDataBase()) {
            InterfacePtr<ISubject> s(subject, IID_ISUBJECT);
            if (s) s->ModelChange(cls, protocol, nil);
        }
    }
    return e;
}

// ---------------------------------------------------------------- shared operations

namespace {
// The style and the styles it is based on, the style first, each with its
// record: up to one that has no record, or one met again (a cycle stops).
std::vector<std::pair<UID, const StyleData*>> StyleChain(TextDoc* t, UID style) {
    // For C based on B based on A, the chain is C, B, A. A style without a base ends it.
    std::vector<std::pair<UID, const StyleData*>> chain;
    for (UID s = style; s.IsValid();) {
        if (std::any_of(chain.begin(), chain.end(), [s](const auto& e) { return e.first == s; })) break;
        const StyleData* rec = t->styles.Get(s.Get());
        // A style missing from the style table may still have a record among the object styles, so
        // that is asked before the chain ends.
        if (!rec) rec = ObjectStyleRecord(t, s);
        if (!rec) break;
        chain.emplace_back(s, rec);
        s = rec->info.basedOn;
    }
    return chain;
}
}  // namespace

AttributeBossList MergedStyleAttributes(TextDoc* t, UID style) {
    const std::vector<std::pair<UID, const StyleData*>> chain = StyleChain(t, style);
    // The chain is applied from its far end, the base, towards the style itself, so what a nearer
    // style sets overrides what it inherits.
    AttributeBossList merged;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        merged.ApplyAttributes(&t->styles.Get(it->first.Get())->attrs);
    return merged;
}

// Answers for one attribute without building the merged list. The pointer leads into the style's
// own record, so it should not be kept across an edit of the styles; nil means no style in the
// chain sets it.
const AttrValue* StyleAttributeValue(TextDoc* t, UID style, ClassID attribute) {
    // the style nearest the one asked for that sets it wins the merge
    for (const auto& e : StyleChain(t, style))
        if (const AttrValue* v = e.second->attrs.FindValue(attribute)) return v;
    return nil;
}

namespace {
uint64 gLastRevision = 0;
}  // namespace

// One counter serves stories, formatting and journal epochs alike, so no two calls give the same
// number. The first is 1, which leaves 0 for "none yet".
uint64 NextRevision() { return ++gLastRevision; }

uint64 LastRevision() { return gLastRevision; }

// Removes an owned item's entry, record and object, but not its anchor character in the text. Pass
// false for deletePageItem when the page item is being deleted already.
void DropOwnedItem(TextDoc* t, StoryData* s, size_t index, bool deletePageItem) {
    if (index >= s->owned.size()) return;
    s->revision = NextRevision();
    // Copied, because the entry is erased below while its kind and uid are still needed.
    OwnedItem item = s->owned[index];
    // The paragraph that held it sets without it.
    if (item.position >= 0 && item.position < s->Length()) s->NoteChange(item.position, 1, 1);
    s->owned.erase(s->owned.begin() + static_cast<std::ptrdiff_t>(index));
    if (item.kind == kInlineBoss) {
        auto it = t->EditExtras().inlines.find(item.uid.Get());
        if (it != t->EditExtras().inlines.end()) {
            UID pageItem = it->second.item;
            // The record goes before the page item, so that an ObjectDeleting call for that item
            // finds no inline left to drop a second time.
            t->EditExtras().inlines.erase(it);
            if (deletePageItem && pageItem.IsValid() && t->db->IsValidUID(pageItem)) {
                UIDList list(t->db);
                list.Append(pageItem);
                HostPageItems::Delete(list);
            }
        }
    } else if (item.kind == kTextVariableInstanceBoss) {
        t->EditExtras().instances.erase(item.uid.Get());
    } else {
        // Another module's item (a table): that module hears of it.
        if (docmodel::Doc* d = docmodel::FindDoc(t->db))
            if (t->db->IsValidUID(item.uid)) docmodel::DeleteObject(d, item.uid);
        return;
    }
    // Reached only for inline and variable instance objects; an item of another module has
    // returned above.
    DeleteObject(t, item.uid);
}

// Sets are changed in place, so the indexes in the runs stay right. Styles based on the one that
// goes get the replacement as their base, while a next or third style naming it is cleared.
void ReplaceStyleUses(TextDoc* t, UID gone, UID replacement) {
    for (auto& e : t->stories) {
        for (FmtSet& f : e.second.paraSets)
            if (f.style == gone) f.style = replacement;
        for (FmtSet& f : e.second.charSets)
            if (f.style == gone) f.style = replacement;
    }
    const auto names = [gone](const StyleData& s) {
        return s.info.basedOn == gone || s.info.nextStyle == gone || s.info.thirdStyle == gone;
    };
    // Checked before EditAll, as asking for an editable table may copy one shared with other
    // documents.
    if (std::none_of(t->styles.begin(), t->styles.end(), [&](const auto& e) { return names(e.second); })) return;
    for (auto& e : t->styles.EditAll()) {
        if (e.second.info.basedOn == gone) e.second.info.basedOn = replacement;
        if (e.second.info.nextStyle == gone) e.second.info.nextStyle = kInvalidUID;
        if (e.second.info.thirdStyle == gone) e.second.info.thirdStyle = kInvalidUID;
    }
}

}  // namespace textmodel

// ---------------------------------------------------------------- the module

namespace {

using namespace textmodel;

// Copies the text and formatting of one story into another (which must be
// empty). Instances get new objects; anchored objects get new inline
// objects whose page items are the copies the document model makes of the
// original items next (ObjectCopied).
void CopyStory(TextDoc* t, const StoryData& from, StoryData* to, UID toStory) {
    *to = StoryData();
    // Text, runs and set tables are taken over together, as the runs' indexes mean something only
    // with the tables they were made for. Hyperlink source ranges are not copied.
    to->text = from.text;
    to->para = from.para;
    to->chars = from.chars;
    to->paraSets = from.paraSets;
    to->charSets = from.charSets;
    to->insertLock = from.insertLock;
    for (const OwnedItem& o : from.owned) {
        if (o.kind == kInlineBoss) {
            auto in = t->Extras().inlines.find(o.uid.Get());
            if (in == t->Extras().inlines.end()) continue;
            UID copy = NewObject(t, kInlineBoss);
            if (!copy.IsValid()) continue;
            t->EditExtras().inlines[copy.Get()] = InlineData{toStory, kInvalidUID, in->second.settings};
            // Notes under the original page item which inline waits for its copy; until
            // ObjectCopied fills it in, the new inline has no page item.
            if (in->second.item.IsValid()) t->EditExtras().pendingAnchorCopies[in->second.item.Get()] = copy;
            to->owned.push_back(OwnedItem{o.position, kInlineBoss, copy});
            continue;
        }
        auto it = t->Extras().instances.find(o.uid.Get());
        // An item of another kind, such as a table, has no instance record and is passed over
        // here; its character still comes along with the text.
        if (it == t->Extras().instances.end()) continue;
        UID copy = NewObject(t, kTextVariableInstanceBoss);
        if (!copy.IsValid()) continue;
        t->EditExtras().instances[copy.Get()] = InstanceData{toStory, it->second.variable};
        to->owned.push_back(OwnedItem{o.position, kTextVariableInstanceBoss, copy});
    }
}

// Connects the document model's events to the per-document records. The single instance holds no
// state of its own: all of it is in the registry.
class TextModule : public IDocumentModule {
public:
    const char* GetSectionName() const override { return "text"; }

    // Lists the same classes as kTextObjectClasses below; a new object class has to go into both.
    bool OwnsObjectClass(ClassID cls) const override {
        return cls == kParaStyleBoss || cls == kCharStyleBoss || cls == kTableStyleBoss || cls == kCellStyleBoss ||
               cls == kFontFamilyBoss || cls == kLanguageBoss || cls == kTextVariableBoss || cls == kInlineBoss ||
               cls == kTextVariableInstanceBoss || cls == kHyperlinkTextSourceBoss ||
               cls == kHyperlinkURLDestinationBoss || cls == kHyperlinkBoss;
    }

    void DocumentCreated(const UIDRef& document) override { DocOf(document); }

    void DocumentClosing(const UIDRef& document) override {
        IDataBase* db = document.GetDataBase();
        if (!db) return;
        IDFile file;
        // Done before the record is erased. A document that was never saved to a file passes an
        // empty path.
        ForgetCompositions(db->GetSerial(), HostDocuments::GetFile(document, &file) ? file.GetPath() : std::string());
        Registry().Erase(db);
    }
    size_t CountDocumentsHeld() const override { return Registry().Count(); }

    void WriteSection(const UIDRef& document, DocumentSectionWriter& section) override {
        // DocOf makes a missing record with its defaults, so an untouched document still gets a
        // section.
        if (TextDoc* t = DocOf(document)) WriteDoc(t, section.Section(), section.base);
    }

    bool ReadSection(const UIDRef& document, const DocumentSectionReader& section) override {
        IDataBase* db = document.GetDataBase();
        if (!db) return false;
        TextDoc* t = Reset(db, document);
        if (!ReadDoc(t, section.value, section.reader)) {
            // A record read only in part is thrown away, so that it can't pass for a complete one
            // in a later DocOf.
            Registry().Erase(db);
            return false;
        }
        // With false, a read document may share the kept defaults but never becomes them.
        ShareDefaults(t, false);
        return true;
    }

    void ObjectDeleting(const UIDRef& object) override {
        IDataBase* db = object.GetDataBase();
        // Existing and not DocOf: a deletion must not make a record for a document that has none.
        TextDoc* t = db ? Existing(db) : nil;
        if (!t) return;
        uint32 uid = object.GetUID().Get();
        auto story = t->stories.find(uid);
        if (story != t->stories.end()) {
            // Its owned objects go with it; anchored page items are the
            // frames' children, which the document model deletes itself.
            while (!story->second.owned.empty()) DropOwnedItem(t, &story->second, 0, false);
            // Hyperlink sources of the story stay, without a story.
            for (const SourceRange& range : story->second.sources) {
                auto src = t->EditExtras().sources.find(range.uid.Get());
                if (src != t->EditExtras().sources.end()) src->second.story = kInvalidUID;
            }
            t->stories.erase(uid);
            return;
        }
        // An anchored page item: its inline object and the record go; the
        // anchor character stays.
        if (!t->extras) return;
        // Each way out of a match returns at once, because the erase takes away the entry the loop
        // stands on.
        for (auto& in : t->extras->inlines) {
            if (in.second.item.Get() != uid) continue;
            // Copied out of the entry, as it is needed after the entry has been erased.
            UID inlineUID(in.first);
            auto s = t->stories.find(in.second.story.Get());
            if (s != t->stories.end()) {
                auto& owned = s->second.owned;
                for (size_t i = 0; i < owned.size(); ++i)
                    if (owned[i].uid == inlineUID) {
                        in.second.item = kInvalidUID;
                        DropOwnedItem(t, &s->second, i, false);
                        return;
                    }
            }
            t->extras->inlines.erase(in.first);
            // Reached when no story lists the inline as owned, so there is no entry for
            // DropOwnedItem to work on.
            DeleteObject(t, inlineUID);
            return;
        }
    }

    // Has two uses: finishing an inline that CopyStory left waiting for its page item, and copying
    // a story's contents. The story therefore has to be copied before its anchored items.
    void ObjectCopied(const UIDRef& original, const UIDRef& copy) override {
        IDataBase* db = original.GetDataBase();
        TextDoc* t = db ? DocOf(original) : nil;
        if (!t) return;
        if (t->extras) {
            SparseTable<UID>& pendings = t->extras->pendingAnchorCopies;
            auto pending = pendings.find(original.GetUID().Get());
            if (pending != pendings.end()) {
                auto in = t->extras->inlines.find(pending->second.Get());
                if (in != t->extras->inlines.end()) in->second.item = copy.GetUID();
                // Taken out once used, so that a later copy of the same page item is not attached
                // to this inline.
                pendings.erase(pending);
                return;
            }
        }
        if (!HostStories::IsStory(original) || !HostStories::IsStory(copy)) return;
        StoryData* from = StoryOf(original);
        StoryData* to = StoryOf(copy);
        if (from && to && from != to) CopyStory(t, *from, to, copy.GetUID());
    }

    // Moves the text, formatting, owned items and hyperlink sources of `removed` to the end of
    // `kept`.
    void StoriesJoined(const UIDRef& kept, const UIDRef& removed) override {
        TextDoc* t = DocOf(kept);
        StoryData* k = StoryOf(kept);
        StoryData* r = StoryOf(removed);
        if (!t || !k || !r || k == r) return;
        if (r->Length() < 2) {
            // Nothing but its final return: nothing is appended.
            while (!r->owned.empty()) DropOwnedItem(t, r, 0, true);
            return;
        }
        // An empty story takes the other's text whole; otherwise the kept
        // story's final return becomes the return between the two texts.
        int32 base = k->Length() < 2 ? 0 : k->Length();
        // Base is what each moved position grows by. With three characters kept, the last being
        // the return, an item at 1 in the other story lands at 4.
        if (base == 0) {
            k->text.clear();
            k->para.clear();
            k->chars.clear();
        }
        k->text.append(r->text.View());
        // A run's index counts in the removed story's own table, so each set is interned in the
        // kept story and the new index used.
        for (size_t i = 0; i < r->para.RunCount(); ++i)
            k->para.Append(r->para.RunEnd(i) - static_cast<size_t>(r->para.RunAt(i).start),
                           k->InternPara(r->paraSets[r->para.RunAt(i).set]));
        for (size_t i = 0; i < r->chars.RunCount(); ++i)
            k->chars.Append(r->chars.RunEnd(i) - static_cast<size_t>(r->chars.RunAt(i).start),
                            k->InternChar(r->charSets[r->chars.RunAt(i).set]));
        k->Normalize();
        // The appended text was not recorded as a change, so earlier marks must not be compared
        // with it.
        k->journal.Restart();
        k->revision = NextRevision();
        for (OwnedItem o : r->owned) {
            o.position += base;
            k->owned.push_back(o);
            if (o.kind == kInlineBoss) {
                auto it = t->EditExtras().inlines.find(o.uid.Get());
                if (it != t->EditExtras().inlines.end()) it->second.story = kept.GetUID();
            } else {
                auto it = t->EditExtras().instances.find(o.uid.Get());
                if (it != t->EditExtras().instances.end()) it->second.story = kept.GetUID();
            }
        }
        // Emptied so that the removed story's deletion, which drops all it still owns, leaves the
        // moved items alone.
        r->owned.clear();
        for (SourceRange range : r->sources) {
            range.start += base;
            k->sources.push_back(range);
            auto it = t->EditExtras().sources.find(range.uid.Get());
            if (it != t->EditExtras().sources.end()) it->second.story = kept.GetUID();
        }
        // For the same reason as the owned items: otherwise deleting that story would leave these
        // sources without a story.
        r->sources.clear();
        InterfacePtr<ISubject> s(kept, IID_ISUBJECT);
        if (s) s->ModelChange(kLinkTextFramesCmdBoss, IID_ITEXTMODEL, nil);
    }

    void StorySplit(const UIDRef& original, const UIDRef& split, int32) override {
        // The text stays with the original story; the frames that now show
        // the split story start empty.
        StoryOf(original);
        StoryOf(split);
    }
};

TextModule gTextModule;

// The column item of a text frame: the frame itself.
class TextFrameColumn : public CPMUnknown<ITextFrameColumn> {
public:
    explicit TextFrameColumn(IPMUnknown* boss) : CPMUnknown<ITextFrameColumn>(boss) {}
    UIDRef GetFrameRef() const override { return ::GetUIDRef(this); }
    UIDRef GetStoryRef() const override {
        UIDRef f = GetFrameRef();
        UID s = HostStories::GetStory(f);
        // A frame without a story gives an empty reference, which callers tell by its missing
        // database.
        return s.IsValid() ? UIDRef(f.GetDataBase(), s) : UIDRef();
    }
    int32 GetIndexInThread() const override { return HostStories::GetIndexInThread(GetFrameRef()); }
    bool16 IsFirstInThread() const override { return GetIndexInThread() == 0; }
    bool16 IsLastInThread() const override {
        // A negative index means the frame is in no thread, and then it is not the last one
        // either.
        return GetIndexInThread() >= 0 && !HostStories::GetNextFrame(GetFrameRef()).IsValid();
    }
    bool16 IsStandAlone() const override {
        UIDRef s = GetStoryRef();
        return s.GetDataBase() && HostStories::ThreadView(s).Length() == 1;
    }
    int32 GetTextStart() const override {
        int32 start = 0, end = 0;
        // Zero also stands for a frame with no known range, so it does not prove that the frame
        // starts the story.
        return HostComposition::GetFrameTextRange(GetFrameRef(), &start, &end) ? start : 0;
    }
    int32 GetTextSpan() const override {
        int32 start = 0, end = 0;
        // The range is half open: a frame showing 120 to 180 spans 60 characters.
        return HostComposition::GetFrameTextRange(GetFrameRef(), &start, &end) ? end - start : 0;
    }
};

const NamedClass kTextObjectClasses[] = {
    {"kParaStyleBoss", kParaStyleBoss},
    {"kCharStyleBoss", kCharStyleBoss},
    {"kTableStyleBoss", kTableStyleBoss},
    {"kCellStyleBoss", kCellStyleBoss},
    {"kFontFamilyBoss", kFontFamilyBoss},
    {"kLanguageBoss", kLanguageBoss},
    {"kTextVariableBoss", kTextVariableBoss},
    {"kInlineBoss", kInlineBoss},
    {"kTextVariableInstanceBoss", kTextVariableInstanceBoss},
    {"kHyperlinkTextSourceBoss", kHyperlinkTextSourceBoss},
    {"kHyperlinkURLDestinationBoss", kHyperlinkURLDestinationBoss},
    {"kHyperlinkBoss", kHyperlinkBoss},
};

// Names each command class for DeclareModelCommandClasses; a command added to the text model needs
// its entry here.
const NamedClass kTextCommandClasses[] = {
    {"kCreateParaStyleCmdBoss", kCreateParaStyleCmdBoss},
    {"kCreateCharStyleCmdBoss", kCreateCharStyleCmdBoss},
    {"kEditTextStyleCmdBoss", kEditTextStyleCmdBoss},
    {"kCreateTableStyleCmdBoss", kCreateTableStyleCmdBoss},
    {"kEditTableStyleCmdBoss", kEditTableStyleCmdBoss},
    {"kCreateCellStyleCmdBoss", kCreateCellStyleCmdBoss},
    {"kEditCellStyleCmdBoss", kEditCellStyleCmdBoss},
    {"kAddLanguageCmdBoss", kAddLanguageCmdBoss},
    {"kInsertBreakCharacterCmdBoss", kInsertBreakCharacterCmdBoss},
    {"kNewAnchoredFrameCmdBoss", kNewAnchoredFrameCmdBoss},
    {"kInsertTextCmdBoss", kInsertTextCmdBoss},
    {"kDeleteTextCmdBoss", kDeleteTextCmdBoss},
    {"kReplaceTextCmdBoss", kReplaceTextCmdBoss},
    {"kApplyTextStyleCmdBoss", kApplyTextStyleCmdBoss},
    {"kApplyTextAttrCmdBoss", kApplyTextAttrCmdBoss},
    {"kClearTextOverridesCmdBoss", kClearTextOverridesCmdBoss},
    {"kCreateTextVariableCmdBoss", kCreateTextVariableCmdBoss},
    {"kInsertTextVariableCmdBoss", kInsertTextVariableCmdBoss},
    {"kConvertVariableToTextCmdBoss", kConvertVariableToTextCmdBoss},
    {"kSetDefaultStyleCmdBoss", kSetDefaultStyleCmdBoss},
    {"kAnchoredObjectSettingsCmdBoss", kAnchoredObjectSettingsCmdBoss},
    {"kDeleteStyleCmdBoss", kDeleteStyleCmdBoss},
    {"kSetStoryLockCmdBoss", kSetStoryLockCmdBoss},
    {"kEditObjectStyleCmdBoss", kEditObjectStyleCmdBoss},
    {"kNewHyperlinkTextSourceCmdBoss", kNewHyperlinkTextSourceCmdBoss},
    {"kNewURLDestinationCmdBoss", kNewURLDestinationCmdBoss},
    {"kNewHyperlinkCmdBoss", kNewHyperlinkCmdBoss},
    {"kHyperlinkAppearanceCmdBoss", kHyperlinkAppearanceCmdBoss},
};

void RegisterTextModel() {
    ObjectModel& om = ObjectModel::Get();
    RegisterHostImpl<TextFrameColumn>(kTextFrameColumnImpl);
    for (const auto& c : kTextObjectClasses) {
        // Every object class gets a subject, which is what RunCommand looks for when it reports a
        // change.
        om.DeclareClass(BossClassDecl{c.id, kInvalidClass, c.name, kHostPluginID, {{IID_ISUBJECT, kSubjectImpl}}});
        om.DefineName(c.name, c.id.Get());
        om.SetMadeWhenAsked(c.id);  // most (the default styles, fonts, languages) never are
    }
    DeclareModelCommandClasses(kTextCommandClasses, std::size(kTextCommandClasses));
    // The interface is added to the spline item class, so frames without text carry it too; for
    // those GetStoryRef gives an empty reference.
    om.AddIn(kSplineItemBoss, kHostPluginID, {{IID_ITEXTFRAMECOLUMN, kTextFrameColumnImpl}});
    om.DefineName("IID_IATTRREPORT", IID_IATTRREPORT.Get());
    om.DefineName("IID_ITEXTFRAMECOLUMN", IID_ITEXTFRAMECOLUMN.Get());
    om.DefineName("IID_ITEXTMODEL", IID_ITEXTMODEL.Get());
    om.DefineName("IID_ISTYLEINFO", IID_ISTYLEINFO.Get());
    // Passes the address of the static module object.
    HostDocumentFile::RegisterModule(&gTextModule);
}

// Hands the registration function over while static objects are set up. It stands after
// gTextModule, which is therefore constructed first.
HostModuleRegistrar gTextModelRegistrar(&RegisterTextModel);

}  // namespace
