// The host's composition: paragraphs set into lines (TextSetter.cpp), the
// lines placed in the columns of a story's frames. See Composition.h.
#include "Composition.h"
#include "TextStore.h"

#include "AnchoredObjects.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <type_traits>
#include <unordered_map>

#include "DocStore.h"
#include "DocumentPreferences.h"
#include "HostRegistration.h"
#include "PageItems.h"
#include "Stories.h"
#include "TextSetter.h"

namespace {

// The row functions of other modules' owned items, by class.
std::map<uint32, HostComposition::OwnedItemRowsFunction>& OwnedItemRows() {
    static std::map<uint32, HostComposition::OwnedItemRowsFunction> rows;
    return rows;
}

// The column of stories that no frame shows.
HostComposition::StoryColumnFunction& StoryColumnSource() {
    static HostComposition::StoryColumnFunction source = nullptr;
    return source;
}

// The most room one such item takes (points).
constexpr PMReal kMaxItemHeight = 100000;

using namespace textmodel;
using textsetter::CharStyle;
using textsetter::ParaInput;
using textsetter::ParaStyle;
using textsetter::PlacedLine;
using textsetter::SetLine;
using textsetter::SetParagraph;

constexpr PMReal kEpsilon = 1e-6;
constexpr PMReal kDefaultPointSize = 12;
// What the composition takes of sizes and distances (points); beyond, the
// nearest bound.
constexpr PMReal kMinPointSize = 0.1;
constexpr PMReal kMaxPointSize = 1296;
constexpr PMReal kMaxDistance = 10000;
// Small capitals are set at this share of the point size.
constexpr PMReal kSmallCapsScale = 0.7;
// The stories whose compositions are kept (a publishing run checks every
// story for overset text while it builds, then draws them all): beyond, the
// least recently used goes.
constexpr size_t kCachedStories = 4096;

// ---------------------------------------------------------------- formatting

PMReal RealOr(const AttributeBossList& a, ClassID cls, PMReal otherwise) {
    const AttrValue* v = a.FindValue(cls);
    return v ? v->GetReal() : otherwise;
}
// The value within [low, high]; one that is not a number: `otherwise`.
PMReal Bounded(PMReal v, PMReal low, PMReal high, PMReal otherwise) {
    return std::isnan(v) ? otherwise : std::clamp(v, low, high);
}
int32 IntOr(const AttributeBossList& a, ClassID cls, int32 otherwise) {
    const AttrValue* v = a.FindValue(cls);
    return v ? v->GetInt() : otherwise;
}
bool16 BoolOr(const AttributeBossList& a, ClassID cls, bool16 otherwise) {
    const AttrValue* v = a.FindValue(cls);
    return v ? v->GetBool() : otherwise;
}
UID UIDOf(const AttributeBossList& a, ClassID cls) {
    const AttrValue* v = a.FindValue(cls);
    return v ? v->GetUID() : kInvalidUID;
}

CharStyle::Decoration ResolveDecoration(const AttributeBossList& a, uint32 color, uint32 tint, uint32 weight,
                                        uint32 offset) {
    CharStyle::Decoration d;
    d.color = UIDOf(a, ClassID(color));
    d.tint = Bounded(RealOr(a, ClassID(tint), 0), 0, 100, 0);
    d.weight = Bounded(RealOr(a, ClassID(weight), 0), 0, 1000, 0);
    d.offset = Bounded(RealOr(a, ClassID(offset), 0), -kMaxDistance, kMaxDistance, 0);
    return d;
}

CharStyle ResolveChar(TextDoc* t, const AttributeBossList& a, const TextPrefs& prefs) {
    CharStyle s;
    PMString family = textfaces::kFallbackFamily;
    UID familyUID = UIDOf(a, kTextAttrFontUIDBoss);
    if (familyUID.IsValid()) {
        PMString name = HostFonts::GetFamilyName(UIDRef(t->db, familyUID));
        if (!name.IsEmpty()) family = name;
    }
    const AttrValue* faceName = a.FindValue(kTextAttrFontStyleBoss);
    s.face = textfaces::ResolveFace(
        family, faceName && !faceName->GetString().IsEmpty() ? faceName->GetString() : PMString("Regular"));
    s.pointSize = RealOr(a, kTextAttrPointSizeBoss, kDefaultPointSize);
    s.pointSize =
        s.pointSize > 0 ? Bounded(s.pointSize, kMinPointSize, kMaxPointSize, kDefaultPointSize) : kDefaultPointSize;
    s.size = s.pointSize;
    s.horizontalScale = Bounded(RealOr(a, kTextAttrHorizontalScaleBoss, 100), 1, 1000, 100) / 100;
    s.verticalScale = Bounded(RealOr(a, kTextAttrVerticalScaleBoss, 100), 1, 1000, 100) / 100;
    s.tracking = Bounded(RealOr(a, kTextAttrTrackBoss, 0), -1000, 10000, 0);
    s.rise = Bounded(RealOr(a, kTextAttrBaselineShiftBoss, 0), -kMaxDistance, kMaxDistance, 0);
    switch (IntOr(a, kTextAttrPositionModeBoss, 0)) {
        case IDrawingStyle::kPositionSuperscript:
        case IDrawingStyle::kPositionSuperior:
        case IDrawingStyle::kPositionNumerator:
            s.rise += s.pointSize * prefs.superscriptPosition / 100;
            s.size = s.pointSize * prefs.superscriptSize / 100;
            break;
        case IDrawingStyle::kPositionSubscript:
        case IDrawingStyle::kPositionInferior:
        case IDrawingStyle::kPositionDenominator:
            s.rise -= s.pointSize * prefs.subscriptPosition / 100;
            s.size = s.pointSize * prefs.subscriptSize / 100;
            break;
        default:
            break;
    }
    s.capitalization = IntOr(a, kTextAttrCapitalModeBoss, 0);
    if (s.capitalization == IDrawingStyle::kCapSmallAll) s.size *= kSmallCapsScale;
    s.ligatures = BoolOr(a, ClassID(0x1B08), kTrue);
    s.noBreak = BoolOr(a, ClassID(0x1B24), kFalse);
    s.leading = Bounded(RealOr(a, kTextAttrLeadBoss, 0), 0, kMaxDistance, 0);
    s.autoLeading = RealOr(a, ClassID(0x1B1A), 120);
    s.autoLeading = s.autoLeading > 0 ? Bounded(s.autoLeading, 1, 500, 120) : 120;
    s.color = UIDOf(a, kTextAttrColorBoss);
    s.tint = RealOr(a, ClassID(0x1B42), 100);
    s.underline = IntOr(a, kTextAttrUnderlineBoss, 0) != 0;
    s.strikethrough = BoolOr(a, kTextAttrStrikethruBoss, kFalse);
    s.underlineLine = ResolveDecoration(a, 0x1B8D, 0x1B93, 0x1B94, 0x1B91);
    s.strikethroughLine = ResolveDecoration(a, 0x1B96, 0x1B9C, 0x1B9E, 0x1B9A);
    return s;
}

textsetter::RuleStyle ResolveRule(const AttributeBossList& a, uint32 on, uint32 weight, uint32 color, uint32 tint,
                                  uint32 offset, uint32 left, uint32 right, uint32 width) {
    textsetter::RuleStyle r;
    r.on = BoolOr(a, ClassID(on), kFalse);
    r.weight = Bounded(RealOr(a, ClassID(weight), 1), 0, 1000, 1);
    r.color = UIDOf(a, ClassID(color));
    r.tint = RealOr(a, ClassID(tint), 100);
    r.offset = Bounded(RealOr(a, ClassID(offset), 0), -kMaxDistance, kMaxDistance, 0);
    r.leftIndent = Bounded(RealOr(a, ClassID(left), 0), -kMaxDistance, kMaxDistance, 0);
    r.rightIndent = Bounded(RealOr(a, ClassID(right), 0), -kMaxDistance, kMaxDistance, 0);
    r.width = IntOr(a, ClassID(width), 1);
    return r;
}

ParaStyle ResolvePara(TextDoc* t, const AttributeBossList& a) {
    ParaStyle p;
    p.alignment = IntOr(a, kTextAttrAlignmentBoss, 0);
    p.leftIndent = Bounded(RealOr(a, kTextAttrLeftIndentBoss, 0), -kMaxDistance, kMaxDistance, 0);
    p.rightIndent = Bounded(RealOr(a, kTextAttrRightIndentBoss, 0), -kMaxDistance, kMaxDistance, 0);
    p.firstLineIndent = Bounded(RealOr(a, kTextAttrFirstLineIndentBoss, 0), -kMaxDistance, kMaxDistance, 0);
    p.spaceBefore = Bounded(RealOr(a, kTextAttrSpaceBeforeBoss, 0), 0, kMaxDistance, 0);
    p.spaceAfter = Bounded(RealOr(a, kTextAttrSpaceAfterBoss, 0), 0, kMaxDistance, 0);
    p.hyphenationMode = IntOr(a, kTextAttrHyphenationModeBoss, 0);
    p.hyphenateCapitalized = BoolOr(a, ClassID(0x1B22), kTrue);
    p.hyphenateAfterFirst = IntOr(a, ClassID(0x1B21), 2);
    p.hyphenateBeforeLast = IntOr(a, ClassID(0x1B20), 2);
    p.shortestWord = IntOr(a, ClassID(0x1B23), 5);
    UID language = UIDOf(a, kTextAttrLanguageBoss);
    p.english = !language.IsValid() ||
                HostLanguages::GetLanguageName(UIDRef(t->db, language)).IndexOfString(PMString("English")) == 0;
    const AttrValue* tabs = a.FindValue(kTextAttrTabsBoss);
    if (tabs) p.tabs = tabs->GetTabs();
    p.keepTogether = BoolOr(a, ClassID(0x1B38), kFalse);
    p.keepAllLines = BoolOr(a, ClassID(0x1B40), kFalse);
    p.keepFirstLines = std::max<int32>(1, IntOr(a, ClassID(0x1B3A), 1));
    p.keepLastLines = std::max<int32>(1, IntOr(a, ClassID(0x1B3B), 1));
    p.keepWithNext = std::max<int32>(0, IntOr(a, ClassID(0x1B39), 0));
    p.startParagraph = IntOr(a, ClassID(0x1B37), 0);
    p.ruleAbove = ResolveRule(a, 0x1B5C, 0x1B4D, 0x1B4C, 0x1B4E, 0x1B4F, 0x1B50, 0x1B51, 0x1B52);
    p.ruleBelow = ResolveRule(a, 0x1B5D, 0x1B54, 0x1B53, 0x1B55, 0x1B56, 0x1B57, 0x1B58, 0x1B59);
    return p;
}

// ---------------------------------------------------------------- set paragraphs, kept per story

struct Paragraph {
    int32 start = 0;
    size_t hash = 0;
    std::shared_ptr<SetParagraph> set;
    int32 Length() const { return static_cast<int32>(set->Input().text.size()); }
};

// How many paragraphs at the end of `now` are those at the end of `before`,
// moved by `delta` characters.
size_t CountSameEnd(const Paragraph* now, size_t nowCount, const Paragraph* before, size_t beforeCount, int32 delta) {
    size_t same = 0;
    while (same < nowCount && same < beforeCount) {
        const Paragraph& a = now[nowCount - 1 - same];
        const Paragraph& b = before[beforeCount - 1 - same];
        if (a.set != b.set || a.start != b.start + delta) break;
        ++same;
    }
    return same;
}

using CharKey = std::pair<uint32, uint32>;  // paragraph and character formatting sets

// Where composition stands: a paragraph and an offset in it.
struct Cursor {
    size_t paragraph = 0;
    int32 offset = 0;
};

// Where placing stood when it first came to the top of a paragraph. The
// lines placed from there on follow from this state, the frame and the
// paragraphs from this one on: a later placement starts there when nothing
// before the paragraph changed, and takes the earlier placement's lines
// from there on when it comes to an unchanged paragraph in the same state.
struct ParaMark {
    int32 frame = -1;  // index in the thread; -1: not reached
    int32 column = 0;
    PMReal y = 0;
    size_t line = 0;        // the paragraph's first line in result.lines
    size_t columnLine = 0;  // the column's first line
};

// What composition reads of a frame.
struct FrameGeom {
    UID frame;
    textsetter::ColumnGeometry g;
    int32 verticalJustification = kVJTop;
    bool16 balance = kFalse;
    bool operator==(const FrameGeom& o) const {
        return frame == o.frame && g.columns == o.g.columns && g.left == o.g.left && g.top == o.g.top &&
               g.width == o.g.width && g.height == o.g.height && g.gutter == o.g.gutter &&
               verticalJustification == o.verticalJustification && balance == o.balance;
    }
};

// What a placement of a story's lines stood on: the revisions and text
// preferences it was made at.
struct PlacementBasis {
    uint64 storyRevision = 0, formatRevision = 0, layoutRevision = 0, anyRevision = 0;
    PMReal prefs[4] = {0, 0, 0, 0};
};

// Whether a placement made on one basis stands on another: its layout (the
// frames' geometry) and its text.
struct Standing {
    bool layout = false, text = false;
};

// An anchored object's size is the size of its page item, and another
// module's item (a table) may take its room from other stories (its
// cells): a story that holds such items is taken as it was only when
// nothing at all changed.
bool HoldsItems(const StoryData* s) {
    return std::any_of(s->owned.begin(), s->owned.end(),
                       [](const OwnedItem& o) { return o.kind != kTextVariableInstanceBoss; });
}

Standing StandingOn(const PlacementBasis& made, const PlacementBasis& now, bool holdsItems) {
    Standing out;
    out.layout = made.layoutRevision == now.layoutRevision;
    out.text = made.storyRevision == now.storyRevision && made.formatRevision == now.formatRevision &&
               std::equal(now.prefs, now.prefs + 4, made.prefs) &&
               (!holdsItems || (out.layout && made.anyRevision == now.anyRevision));
    return out;
}

// The story's basis as it is now.
PlacementBasis BasisNow(TextDoc* t, const StoryData* s) {
    PlacementBasis now;
    TextPrefs prefs;
    HostPreferences::GetTextPrefs(DocRef(t), &prefs);
    const PMReal values[4] = {prefs.superscriptPosition, prefs.superscriptSize, prefs.subscriptPosition,
                              prefs.subscriptSize};
    std::copy(values, values + 4, now.prefs);
    now.storyRevision = s->revision;
    now.formatRevision = t->formatRevision;
    now.layoutRevision = docmodel::LayoutRevision(t->db);
    now.anyRevision = LastRevision();
    return now;
}

// What the last composition of a story set, and from what.
struct StoryCache {
    std::unordered_multimap<size_t, std::shared_ptr<SetParagraph>> paragraphs;
    bool valid = false;
    // The story as it was set: its journal's mark and its length.
    JournalMark mark;
    int32 length = 0;
    std::vector<Paragraph> laid;
    // The formatting resolved, and what it was resolved at.
    std::map<CharKey, CharStyle> charStyles;
    std::map<uint32, ParaStyle> paraStyles;
    uint64 resolvedRevision = 0;
    PMReal resolvedPrefs[4] = {0, 0, 0, 0};
    // The last placement of the lines in the thread's frames, and the
    // revisions it was made at: while they hold, the placement stands; a
    // frame added to the thread is placed from where the last one ended.
    bool placed = false;
    PlacementBasis basis;
    std::vector<FrameGeom> frames;   // thread order
    // The thread they were read from when it is long (else empty), to be
    // compared with the thread in one go.
    std::vector<UID> thread;
    std::vector<Cursor> frameEnds;   // the cursor after each frame
    std::vector<size_t> frameLines;  // each frame's first line in result.lines
    std::vector<ParaMark> marks;     // per paragraph of `laid`; empty when none hold
    // Every mark's frame is below this: at least as many frames as any
    // placement had (marks are left only in the frames placed).
    size_t marksFrameBound = 0;
    StoryComposition result;
    // Once drawing asked for them, the placed lines, line for line with
    // result.lines, kept and placed again with them.
    bool keepsPlaced = false;
    std::vector<PlacedLine> placedLines;
    bool oversetLinesKnown = false;
};

// The kept compositions by document serial and story, each with its place
// in the order of use. In order, so that a document that closes finds its
// own at once however many other documents are open.
using CacheKey = std::pair<uint64, uint32>;
struct CacheEntry {
    std::list<CacheKey>::iterator use;  // in UseOrder()
    IDataBase* db = nil;                // the document's, live while the entry is kept
    StoryCache cache;
};
std::map<CacheKey, CacheEntry>& Cache() {
    static std::map<CacheKey, CacheEntry> cache;
    return cache;
}
// The keys of the kept compositions, the least recently used first.
std::list<CacheKey>& UseOrder() {
    static std::list<CacheKey> order;
    return order;
}

int32 OversetLinesOf(StoryCache* cache);

// The characters no installed face has, in order of first use.
std::vector<UTF32TextChar> MissingGlyphsOf(const StoryCache& cache) {
    std::vector<UTF32TextChar> out;
    for (const Paragraph& p : cache.laid)
        for (UTF32TextChar ch : p.set->MissingGlyphs())
            if (std::find(out.begin(), out.end(), ch) == out.end()) out.push_back(ch);
    return out;
}

// What the last composition of a story no longer kept found: what a run
// checks after it (overset text and its lines, missing glyphs). They
// answer as the kept composition would while its placement stands (the
// same text in the same frames, as ComposeCached takes it), so a story is
// not composed again for them.
struct StoryFindings {
    PlacementBasis basis;
    std::vector<FrameGeom> frames;  // the thread, as placed
    bool overset = false;
    int32 oversetLines = 0;
    std::vector<UTF32TextChar> missing;
};
std::map<CacheKey, StoryFindings>& KeptFindings() {
    static std::map<CacheKey, StoryFindings> findings;
    return findings;
}

void LeaveCache(const CacheKey& key, CacheEntry& entry);

// Keeps the findings of a composition that leaves the cache, when it placed
// its lines in a thread of frames.
void KeepFindings(const CacheKey& key, StoryCache& cache) {
    if (!cache.placed || !cache.valid || cache.frames.empty()) return;
    for (const FrameGeom& g : cache.frames)
        if (!g.frame.IsValid()) return;  // a cell's column
    StoryFindings f;
    f.frames = cache.frames;
    f.basis = cache.basis;
    f.overset = cache.result.oversetStart >= 0;
    f.oversetLines = OversetLinesOf(&cache);
    f.missing = MissingGlyphsOf(cache);
    KeptFindings()[key] = std::move(f);
}

// The set paragraphs refer to faces that close when the host quits.
// The settings of the documents closed last, up to kPooledCharacters of
// text or the whole of the document closed last when it has more, oldest
// first, by the file each document belonged to: a document opened again
// from that file (a publishing run saves what it built and opens it again
// to export, a book's PDF opens each of its documents) takes the settings
// of the paragraphs it shares with them instead of setting them again.
// Settings depend only on their input. A document larger than the pool
// keeps what it held while open, no more, until the next closes.
constexpr size_t kPooledCharacters = 262144;
struct Pool {
    struct Entry {
        std::string file;
        size_t key = 0;  // FileKey(file) ^ the paragraph's hash
        std::shared_ptr<SetParagraph> set;
    };
    std::unordered_multimap<size_t, std::list<Entry>::iterator> byKey;
    std::list<Entry> order;  // oldest first
    size_t characters = 0;
};
Pool& ThePool() {
    static Pool pool;
    return pool;
}

// The pool is looked up by file and paragraph together: paragraphs alike
// in many documents (the same heading in each) are not all compared when
// one document's are added or looked for.
// A paragraph's key is its file's key mixed with the paragraph's hash.
size_t FileKey(const std::string& file) { return std::hash<std::string>()(file) * 0x9E3779B97F4A7C15ull; }

// Adds the setting to the pool, which then holds up to `most` characters.
void AddToPool(const std::string& file, size_t key, const std::shared_ptr<SetParagraph>& set, size_t most) {
    Pool& pool = ThePool();
    auto range = pool.byKey.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->file == file && (it->second->set == set || it->second->set->Input() == set->Input())) return;
    const size_t length = set->Input().text.size();
    if (length > most) return;
    pool.order.push_back(Pool::Entry{file, key, set});
    pool.byKey.emplace(key, std::prev(pool.order.end()));
    pool.characters += length;
    while (pool.characters > most && !pool.order.empty()) {
        const auto oldest = pool.order.begin();
        auto same = pool.byKey.equal_range(oldest->key);
        for (auto it = same.first; it != same.second; ++it)
            if (it->second == oldest) {
                pool.byKey.erase(it);
                break;
            }
        pool.characters -= oldest->set->Input().text.size();
        pool.order.pop_front();
    }
}

// Pools the settings of a document's compositions that go, by the file it
// belongs to (none for a document of no file): up to kPooledCharacters of
// text, or all of theirs when they have more.
void PoolSettings(const std::string& file, const std::vector<const StoryCache*>& going) {
    if (file.empty() || going.empty()) return;
    const size_t fileKey = FileKey(file);
    size_t characters = 0;
    for (const StoryCache* c : going)
        for (const Paragraph& p : c->laid) characters += p.set->Input().text.size();
    const size_t most = std::max(kPooledCharacters, characters);
    for (const StoryCache* c : going)
        for (const Paragraph& p : c->laid) AddToPool(file, fileKey ^ p.hash, p.set, most);
}

// Set while a story is composed afresh: it takes nothing from the pool.
bool& SettingAfresh() {
    static bool afresh = false;
    return afresh;
}

std::shared_ptr<SetParagraph> FindInPool(const std::string& file, size_t hash, const ParaInput& in) {
    if (SettingAfresh() || file.empty() || ThePool().order.empty()) return nullptr;
    auto range = ThePool().byKey.equal_range(FileKey(file) ^ hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->file == file && it->second->set->Input() == in) return it->second->set;
    return nullptr;
}

void ReleaseCache() {
    Cache().clear();
    UseOrder().clear();
    KeptFindings().clear();
    ThePool() = Pool();
}

// The text model's commands change text, styles and variables, which
// composition follows through its own revisions, and make anchored frames
// and styles; none changes an existing page item's geometry. (Object-style
// edits may, so they are not among them.)
const ClassID kLayoutNeutralTextCommands[] = {
    kCreateParaStyleCmdBoss,       kCreateCharStyleCmdBoss,    kEditTextStyleCmdBoss,
    kCreateTableStyleCmdBoss,      kEditTableStyleCmdBoss,     kCreateCellStyleCmdBoss,
    kEditCellStyleCmdBoss,         kAddLanguageCmdBoss,        kInsertBreakCharacterCmdBoss,
    kNewAnchoredFrameCmdBoss,      kInsertTextCmdBoss,         kDeleteTextCmdBoss,
    kReplaceTextCmdBoss,           kApplyTextStyleCmdBoss,     kApplyTextAttrCmdBoss,
    kClearTextOverridesCmdBoss,    kCreateTextVariableCmdBoss, kInsertTextVariableCmdBoss,
    kConvertVariableToTextCmdBoss, kSetDefaultStyleCmdBoss,    kAnchoredObjectSettingsCmdBoss,
    kDeleteStyleCmdBoss,           kSetStoryLockCmdBoss,       kNewHyperlinkTextSourceCmdBoss,
    kNewURLDestinationCmdBoss,     kNewHyperlinkCmdBoss,       kHyperlinkAppearanceCmdBoss};

void RegisterRelease() {
    static bool hooked = false;
    if (!hooked) {
        HostModuleRegistrar::AddQuitHook(&ReleaseCache);
        for (ClassID cls : kLayoutNeutralTextCommands) docmodel::AddLayoutNeutralCommand(cls);
    }
    hooked = true;
}

const HostModuleRegistrar gRegistrar(&RegisterRelease);

StoryCache& CacheOf(TextDoc* t, UID story) {
    auto& cache = Cache();
    std::list<CacheKey>& order = UseOrder();
    const CacheKey key(t->serial, story.Get());
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= kCachedStories) {
            const auto oldest = cache.find(order.front());
            LeaveCache(oldest->first, oldest->second);
            cache.erase(oldest);
            order.pop_front();
        }
        // composed from here on: what was found before goes
        if (!KeptFindings().empty()) KeptFindings().erase(key);
        order.push_back(key);
        it = cache.emplace(key, CacheEntry{std::prev(order.end()), t->db, StoryCache()}).first;
    } else {
        order.splice(order.end(), order, it->second.use);
    }
    return it->second.cache;
}

// The story's paragraphs, set, or taken from the last composition when
// nothing they depend on changed: when the formatting resolves as before,
// only the paragraphs between the unchanged start and end of the story's
// text are looked at again.
class StorySetter {
public:
    StorySetter(TextDoc* t, const UIDRef& story, StoryData* s) : fT(t), fStory(story), fS(s) {
        HostPreferences::GetTextPrefs(DocRef(t), &fPrefs);
        const PMReal values[4] = {fPrefs.superscriptPosition, fPrefs.superscriptSize, fPrefs.subscriptPosition,
                                  fPrefs.subscriptSize};
        std::copy(values, values + 4, fPrefValues);
    }

    // What setting found: how many paragraphs at the start are those of the
    // last composition, unchanged, and that paragraph i from `tailFrom` on
    // is its paragraph i - shift, moved by the edit.
    struct Outcome {
        size_t unchanged = 0;
        size_t tailFrom = 0;
        std::ptrdiff_t shift = 0;
    };

    // Sets the paragraphs into cache.laid. When the formatting resolves as
    // before, the story's journal tells which characters changed since the
    // last composition: the paragraphs before and after them stay (those
    // after moved by the edit) and only those between are looked at again.
    void SetAll(StoryCache& cache, Outcome* outcome) {
        *outcome = Outcome();
        const int32 n = fS->Length(), o = cache.length;
        int32 prefix = 0, suffix = 0;
        const bool incremental =
            cache.valid && fS->journal.UntouchedSince(cache.mark, o, n, &prefix, &suffix) && FormattingAsBefore(cache);
        if (incremental)
            SetChanged(cache, prefix, suffix, n - o, outcome);
        else
            SetEvery(cache, n - o, outcome);
        cache.mark = fS->journal.Mark();
        cache.length = n;
        cache.resolvedRevision = fT->formatRevision;
        std::copy(fPrefValues, fPrefValues + 4, cache.resolvedPrefs);
        cache.charStyles.clear();
        for (const auto& e : fCharIndex) cache.charStyles[e.first] = fChars[e.second];
        cache.paraStyles = fParas;
        cache.valid = true;
    }

private:
    // Sets every paragraph (taking the kept settings of those set before).
    void SetEvery(StoryCache& cache, int32 delta, Outcome* outcome) {
        StoryCache next;
        std::vector<Paragraph> out;
        for (int32 start = 0; start < fS->Length();) start = Set(start, &cache, &out, &next);
        cache.paragraphs.swap(next.paragraphs);
        // The paragraphs at the end that are the last composition's.
        const std::vector<Paragraph>& before = cache.laid;
        const size_t same = CountSameEnd(out.data(), out.size(), before.data(), before.size(), delta);
        outcome->tailFrom = out.size() - same;
        outcome->shift = static_cast<std::ptrdiff_t>(out.size()) - static_cast<std::ptrdiff_t>(before.size());
        cache.laid = std::move(out);
    }

    // Sets the paragraphs that hold characters changed since the last
    // composition (the story's first `prefix` and last `suffix` characters
    // are as they were; it is `delta` characters longer), and those that
    // hold owned items; the rest stay, those after the change moved.
    void SetChanged(StoryCache& cache, int32 prefix, int32 suffix, int32 delta, Outcome* outcome) {
        std::vector<Paragraph>& laid = cache.laid;
        const int32 o = cache.length;
        // After a small edit the kept settings grow by the few new ones;
        // now and then they are pruned to this composition's.
        const bool grow = cache.paragraphs.size() < 2 * laid.size() + 64;
        StoryCache next;
        auto endOf = [](const Paragraph& p) { return p.start + p.Length(); };
        // The paragraphs before the change (and before the first owned item).
        size_t k = static_cast<size_t>(
            std::partition_point(laid.begin(), laid.end(), [&](const Paragraph& p) { return endOf(p) <= prefix; }) -
            laid.begin());
        if (!fS->owned.empty()) {
            const int32 item = fS->owned.front().position;
            k = std::min(
                k, static_cast<size_t>(std::partition_point(laid.begin(), laid.end(),
                                                            [&](const Paragraph& p) { return endOf(p) <= item; }) -
                                       laid.begin()));
        }
        const int32 pos = k == 0 ? 0 : endOf(laid[k - 1]);
        // The paragraphs after it: they start within the unchanged end.
        const size_t suffixFrom = static_cast<size_t>(
            std::partition_point(laid.begin() + static_cast<std::ptrdiff_t>(k), laid.end(),
                                 [&](const Paragraph& p) { return p.start <= o - suffix || p.start + delta < pos; }) -
            laid.begin());
        const int32 middleEnd = suffixFrom < laid.size() ? laid[suffixFrom].start + delta : fS->Length();
        std::vector<Paragraph> middle;
        for (int32 start = pos; start < middleEnd;) start = Set(start, &cache, &middle, &next);
        // The rest moves by the edit; a paragraph that holds owned items is
        // set again (their sizes and texts are looked up anew).
        for (size_t j = suffixFrom; j < laid.size(); ++j) laid[j].start += delta;
        size_t lastChanged = 0;  // one past the last paragraph after the change that did not stay
        size_t lastSet = laid.size();
        if (!fS->owned.empty()) {
            auto item = std::lower_bound(fS->owned.begin(), fS->owned.end(), middleEnd,
                                         [](const OwnedItem& i, int32 p) { return i.position < p; });
            for (; item != fS->owned.end(); ++item) {
                const size_t j = static_cast<size_t>(
                    std::partition_point(laid.begin() + static_cast<std::ptrdiff_t>(suffixFrom), laid.end(),
                                         [&](const Paragraph& p) { return endOf(p) <= item->position; }) -
                    laid.begin());
                if (j >= laid.size() || j == lastSet) continue;
                lastSet = j;
                std::vector<Paragraph> again;
                Set(laid[j].start, &cache, &again, &next);
                if (again[0].set != laid[j].set) lastChanged = j + 1;
                laid[j] = std::move(again[0]);
            }
        }
        // The middle goes in place of the last composition's.
        std::vector<Paragraph> oldMiddle(
            std::make_move_iterator(laid.begin() + static_cast<std::ptrdiff_t>(k)),
            std::make_move_iterator(laid.begin() + static_cast<std::ptrdiff_t>(suffixFrom)));
        const std::ptrdiff_t shift =
            static_cast<std::ptrdiff_t>(middle.size()) - static_cast<std::ptrdiff_t>(oldMiddle.size());
        if (middle.size() == oldMiddle.size()) {
            std::move(middle.begin(), middle.end(), laid.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            laid.erase(laid.begin() + static_cast<std::ptrdiff_t>(k),
                       laid.begin() + static_cast<std::ptrdiff_t>(suffixFrom));
            laid.insert(laid.begin() + static_cast<std::ptrdiff_t>(k), std::make_move_iterator(middle.begin()),
                        std::make_move_iterator(middle.end()));
        }
        outcome->unchanged = k;
        outcome->shift = shift;
        if (lastChanged > 0) {
            outcome->tailFrom = static_cast<size_t>(static_cast<std::ptrdiff_t>(lastChanged) + shift);
        } else {
            // The middle's last paragraphs may be those it replaced.
            outcome->tailFrom = k + middle.size() -
                                CountSameEnd(laid.data() + k, middle.size(), oldMiddle.data(), oldMiddle.size(), delta);
        }
        // The settings kept for the next composition: those of this one
        // (and, after a small edit, also the few it replaced).
        if (grow) {
            for (auto& e : next.paragraphs) Keep(Paragraph{0, e.first, e.second}, nullptr, &cache);
        } else {
            for (const Paragraph& p : laid) Keep(p, nullptr, &next);
            cache.paragraphs.swap(next.paragraphs);
        }
    }

    static std::shared_ptr<SetParagraph> Find(const StoryCache& cache, size_t hash, const ParaInput& in) {
        auto range = cache.paragraphs.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->Input() == in) return it->second;
        return nullptr;
    }

    // Every formatting the last composition resolved resolves the same now.
    // Nothing it depends on outside the story changed: it is taken as it was.
    bool FormattingAsBefore(const StoryCache& c) {
        if (c.resolvedRevision == fT->formatRevision && std::equal(fPrefValues, fPrefValues + 4, c.resolvedPrefs)) {
            for (const auto& e : c.charStyles) {
                if (e.first.first >= fS->paraSets.size() || e.first.second >= fS->charSets.size()) return false;
                fCharIndex.emplace(e.first, static_cast<uint32>(fChars.size()));
                fChars.push_back(e.second);
            }
            for (const auto& e : c.paraStyles)
                if (e.first >= fS->paraSets.size()) return false;
            fParas = c.paraStyles;
            return true;
        }
        for (const auto& e : c.charStyles) {
            if (e.first.first >= fS->paraSets.size() || e.first.second >= fS->charSets.size()) return false;
            if (!(fChars[CharStyleIndex(e.first)] == e.second)) return false;
        }
        for (const auto& e : c.paraStyles) {
            if (e.first >= fS->paraSets.size()) return false;
            if (!(ParaStyleOf(e.first) == e.second)) return false;
        }
        return true;
    }

    static void Keep(const Paragraph& p, std::vector<Paragraph>* out, StoryCache* next) {
        if (out) out->push_back(p);
        if (!next) return;
        auto range = next->paragraphs.equal_range(p.hash);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == p.set) return;
        next->paragraphs.emplace(p.hash, p.set);
    }

    // Sets the paragraph that starts at `start`; returns its end.
    int32 Set(int32 start, StoryCache* cache, std::vector<Paragraph>* out, StoryCache* next) {
        const int32 n = fS->Length();
        const size_t found = fS->text.find(TextChars::kParagraphEnd, static_cast<size_t>(std::max(start, 0)));
        const int32 end = found == StoryText::npos ? n : std::min(static_cast<int32>(found) + 1, n);
        ParaInput in = Input(start, end);
        const size_t hash = in.Hash();
        // Identical paragraphs share one setting: keep each once.
        std::shared_ptr<SetParagraph> set = Find(*next, hash, in);
        if (!set) {
            set = Find(*cache, hash, in);
            if (!set) set = FindInPool(File(), hash, in);
            if (!set)
                set = std::allocate_shared<SetParagraph>(textsetter::SettingAllocator<SetParagraph>(), std::move(in));
            next->paragraphs.emplace(hash, set);
        }
        out->push_back(Paragraph{start, hash, set});
        return end;
    }

    uint32 CharStyleIndex(const CharKey& key) {
        auto it = fCharIndex.find(key);
        if (it != fCharIndex.end()) return it->second;
        fChars.push_back(ResolveChar(fT, EffectiveAttributesOf(fT, fS, key.first, key.second), fPrefs));
        return fCharIndex[key] = static_cast<uint32>(fChars.size() - 1);
    }

    // A paragraph's formatting: its set with the root character set.
    const ParaStyle& ParaStyleOf(uint32 paraSet) {
        auto it = fParas.find(paraSet);
        if (it != fParas.end()) return it->second;
        return fParas.emplace(paraSet, ResolvePara(fT, EffectiveAttributesOf(fT, fS, paraSet, 0))).first->second;
    }

    ParaInput Input(int32 start, int32 end) {
        ParaInput in;
        fS->text.CopyTo(static_cast<size_t>(start), static_cast<size_t>(end), &in.text);
        in.para = ParaStyleOf(fS->para[static_cast<size_t>(start)]);
        // Most paragraphs are in one formatting throughout: their one style
        // is the first, as the loop below would find, and no character
        // needs an index of its own.
        if (end > start) {
            const size_t from = static_cast<size_t>(start), to = static_cast<size_t>(end);
            const uint32 para = fS->para[from], chars = fS->chars[from];
            if (fS->para.IsAll(from, to, para) && fS->chars.IsAll(from, to, chars)) {
                const uint32 styleIndex = CharStyleIndex(std::make_pair(para, chars));
                if (fChars[styleIndex].capitalization != IDrawingStyle::kCapSmallLowercase) {
                    in.styles.push_back(fChars[styleIndex]);
                    AddItems(start, end, &in);
                    return in;
                }
            }
        }
        std::vector<std::pair<uint32, uint32>> local;  // story-wide index (x2, +1 for small capitals) -> paragraph's
        std::pair<uint32, uint32> lastKey(~0u, ~0u);
        uint32 styleIndex = 0, lastG = ~0u, lastLocal = 0;
        size_t paraRun = end > start ? fS->para.RunOf(static_cast<size_t>(start)) : 0;
        size_t charsRun = end > start ? fS->chars.RunOf(static_cast<size_t>(start)) : 0;
        in.styleOfChar.resize(static_cast<size_t>(end - start));
        for (int32 i = start; i < end; ++i) {
            while (fS->para.RunEnd(paraRun) <= static_cast<size_t>(i)) ++paraRun;
            while (fS->chars.RunEnd(charsRun) <= static_cast<size_t>(i)) ++charsRun;
            const std::pair<uint32, uint32> key(fS->para.RunAt(paraRun).set, fS->chars.RunAt(charsRun).set);
            if (key != lastKey) {
                styleIndex = CharStyleIndex(key);
                lastKey = key;
            }
            uint32 g = styleIndex * 2;
            const UTF32TextChar c = fS->text[static_cast<size_t>(i)];
            const bool small =
                fChars[styleIndex].capitalization == IDrawingStyle::kCapSmallLowercase && HostUnicode::ToUpper(c) != c;
            if (small) ++g;
            if (g != lastG) {
                auto it = std::find_if(local.begin(), local.end(),
                                       [g](const std::pair<uint32, uint32>& e) { return e.first == g; });
                if (it == local.end()) {
                    CharStyle style = fChars[styleIndex];
                    if (small) style.size *= kSmallCapsScale;
                    in.styles.push_back(style);
                    local.emplace_back(g, static_cast<uint32>(in.styles.size() - 1));
                    it = local.end() - 1;
                }
                lastG = g;
                lastLocal = it->second;
            }
            in.styleOfChar[static_cast<size_t>(i - start)] = lastLocal;
        }
        if (in.styles.size() == 1) textsetter::SettingVector<uint32>().swap(in.styleOfChar);
        AddItems(start, end, &in);
        return in;
    }

    // The paragraph's owned items: anchored objects' sizes, variables'
    // texts, table rows.
    void AddItems(int32 start, int32 end, ParaInput* out) {
        ParaInput& in = *out;
        auto first = std::lower_bound(fS->owned.begin(), fS->owned.end(), start,
                                      [](const OwnedItem& o, int32 p) { return o.position < p; });
        for (auto item = first; item != fS->owned.end() && item->position < end; ++item) {
            const OwnedItem& o = *item;
            textsetter::ItemBox box;
            box.offset = o.position - start;
            const UTF32TextChar c = fS->text[static_cast<size_t>(o.position)];
            if (c == TextChars::kAnchoredObject && o.kind == kInlineBoss) {
                auto it = fT->Extras().inlines.find(o.uid.Get());
                if (it != fT->Extras().inlines.end() && fT->db->IsValidUID(it->second.item)) {
                    PMRect b = HostGeometry::GetUntransformedPasteboardBounds(UIDRef(fT->db, it->second.item));
                    const AnchoredObjectSettings& a = it->second.settings;
                    box.width = std::clamp<PMReal>(b.Width(), 0, kMaxItemHeight);
                    box.height = std::clamp<PMReal>(b.Height(), 0, kMaxItemHeight);
                    box.placement = a.position == 1 || a.position == 2 ? a.position : 0;
                    box.spaceBefore = box.placement == 2 ? Bounded(a.spaceBefore, 0, kMaxDistance, 0) : PMReal(0);
                }
            } else if (c == TextChars::kTextVariable && o.kind == kTextVariableInstanceBoss) {
                auto it = fT->Extras().instances.find(o.uid.Get());
                if (it != fT->Extras().instances.end()) {
                    UID v = HostTextVariables::FindVariable(DocRef(fT), it->second.variable);
                    if (v.IsValid()) box.text = HostTextVariables::GetText(UIDRef(fT->db, v)).GetUTF32String();
                }
            } else if (const auto rows = OwnedItemRows().find(o.kind.Get()); rows != OwnedItemRows().end()) {
                // One line per character the item takes (those of this paragraph).
                const std::vector<PMReal> heights = rows->second(UIDRef(fT->db, o.uid));
                for (size_t k = 0; k < heights.size() && o.position + static_cast<int32>(k) < end; ++k) {
                    const UTF32TextChar rc = fS->text[static_cast<size_t>(o.position) + k];
                    if (rc != (k == 0 ? TextChars::kTable : TextChars::kTableContinued)) break;
                    const PMReal h = heights[k];
                    box.offset = o.position + static_cast<int32>(k) - start;
                    box.height = std::isfinite(h) && h > 0 ? std::min<PMReal>(h, kMaxItemHeight) : 0;
                    box.row = kTrue;
                    in.items.push_back(box);
                }
                continue;
            } else {
                continue;
            }
            in.items.push_back(box);
        }
    }

    // The file the document belongs to (empty for none), read once.
    const std::string& File() {
        if (!fFileKnown) {
            IDFile file;
            if (HostDocuments::GetFile(DocRef(fT), &file)) fFile = file.GetPath();
            fFileKnown = true;
        }
        return fFile;
    }

    TextDoc* fT;
    std::string fFile;
    bool fFileKnown = false;
    UIDRef fStory;
    StoryData* fS;
    TextPrefs fPrefs;
    PMReal fPrefValues[4] = {0, 0, 0, 0};  // what resolving characters reads of fPrefs
    std::vector<CharStyle> fChars;
    std::map<CharKey, uint32> fCharIndex;
    std::map<uint32, ParaStyle> fParas;
};

// ---------------------------------------------------------------- placing lines in columns

// The columns of a frame of the bounds, insets (left, top, right, bottom),
// column count (at least one) and gutter.
textsetter::ColumnGeometry ColumnsOf(const PMRect& b, const PMReal insets[4], int32 columns, PMReal gutter) {
    textsetter::ColumnGeometry g;
    g.columns = std::max<int32>(1, columns);
    g.gutter = g.columns > 1 ? gutter : 0;
    g.left = b.Left() + insets[0];
    g.top = b.Top() + insets[1];
    g.width = std::max<PMReal>(0, (b.Width() - insets[0] - insets[2] - g.gutter * (g.columns - 1)) / g.columns);
    g.height = std::max<PMReal>(0, b.Height() - insets[1] - insets[3]);
    return g;
}

FrameGeom GeometryOf(const UIDRef& frame) {
    const textsetter::FrameSettings read = textsetter::GetFrameSettings(frame);
    FrameGeom f;
    f.frame = frame.GetUID();
    f.g = read.columns;
    f.verticalJustification = read.verticalJustification;
    f.balance = read.balance;
    return f;
}

UIDRef StoryRefOf(const UIDRef& storyOrFrame) {
    if (HostStories::IsStory(storyOrFrame)) return storyOrFrame;
    UID s = HostStories::GetStory(storyOrFrame);
    return s.IsValid() ? UIDRef(storyOrFrame.GetDataBase(), s) : UIDRef();
}

// The lines of the paragraph from the cursor at the width.
// Lines of a set paragraph (kept by the paragraph).
struct LineSpan {
    const SetLine* first = nullptr;
    size_t count = 0;
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const SetLine& operator[](size_t i) const { return first[i]; }
    const SetLine& back() const { return first[count - 1]; }
};

LineSpan LinesFrom(std::vector<Paragraph>& paras, const Cursor& c, PMReal width) {
    // The next paragraphs' settings are read soon: start on them.
    if (c.paragraph + 1 < paras.size()) paras[c.paragraph + 1].set->PrefetchForLines();
    if (c.paragraph + 2 < paras.size()) paras[c.paragraph + 2].set->PrefetchRecord();
    SetParagraph& p = *paras[c.paragraph].set;
    const textsetter::SetLines& whole = p.LinesAt(0, width);
    for (size_t i = 0; i < whole.size(); ++i)
        if (whole[i].start == c.offset) return LineSpan{whole.data() + i, whole.size() - i};
    const textsetter::SetLines& rest = p.LinesAt(c.offset, width);
    return LineSpan{rest.data(), rest.size()};
}

// The story position of the cursor.
int32 PositionOf(const std::vector<Paragraph>& paras, const Cursor& c) {
    if (c.paragraph < paras.size()) return paras[c.paragraph].start + c.offset;
    return paras.empty() ? 0 : paras.back().start + static_cast<int32>(paras.back().set->Input().text.size());
}

UTF32TextChar LastChar(const Paragraph& p, const SetLine& l) {
    return l.end > l.start ? p.set->Input().text[static_cast<size_t>(l.end - 1)] : 0;
}

// The marks a placement leaves and follows (ParaMark).
struct Marking {
    std::vector<ParaMark>* marks = nullptr;  // this placement's, per paragraph
    int32 frame = 0;                         // the frame being placed
    // Placing starts at this mark (cursor at its paragraph) in a frame
    // that shows `resumeStart` from its start and has `resumeLines` lines
    // before the mark.
    bool resume = false;
    ParaMark from;
    int32 resumeStart = 0;
    int32 resumeLines = 0;
    // The last placement's marks: from paragraph `tailFrom` on, paragraph
    // i is its paragraph i - shift.
    const std::vector<ParaMark>* last = nullptr;
    size_t tailFrom = 0;
    std::ptrdiff_t shift = 0;
    int32 tailFrame = 0;  // the first frame from which on every frame is as the last placement had it
    // Set when placing came to such a paragraph in the state the last
    // placement had there: the rest is the last placement's.
    bool took = false;
    size_t tookAt = 0;  // the last placement's paragraph
    size_t tookColumnLine = 0;
    size_t cut = 0;  // the last placement's lines are kept from this one on
};

// Places lines from the cursor into the frame's columns; returns the
// cursor after the last placed line.
Cursor PlaceFrame(std::vector<Paragraph>& paras, const FrameGeom& fg, Cursor c, StoryComposition* out,
                  std::vector<PlacedLine>* placed, Marking* m = nullptr) {
    ComposedFrame cf;
    cf.frame = fg.frame;
    cf.start = PositionOf(paras, c);
    const bool resume = m && m->resume;
    if (resume) {
        cf.start = m->resumeStart;
        cf.lineCount = m->resumeLines;
    }
    bool nextFrame = false;
    for (int32 col = resume ? m->from.column : 0; col < fg.g.columns && !nextFrame && c.paragraph < paras.size();
         ++col) {
        const bool resumed = resume && col == m->from.column;
        PMReal y = resumed ? m->from.y : 0;
        const size_t firstLine = resumed ? m->from.columnLine : out->lines.size();
        bool nextColumn = false;
        while (c.paragraph < paras.size() && !nextColumn) {
            Paragraph& para = paras[c.paragraph];
            const ParaStyle& ps = para.set->Input().para;
            const bool atColumnTop = out->lines.size() == firstLine;
            if (m && c.offset == 0) {
                const ParaMark here{m->frame, col, y, out->lines.size(), firstLine};
                if (m->last && c.paragraph >= m->tailFrom && m->frame >= m->tailFrame &&
                    fg.verticalJustification == kVJTop) {
                    const size_t j = static_cast<size_t>(static_cast<std::ptrdiff_t>(c.paragraph) - m->shift);
                    const ParaMark& o = (*m->last)[j];
                    if (o.frame == here.frame && o.column == col && o.y == y && o.line >= m->cut &&
                        (o.line == o.columnLine) == atColumnTop) {
                        m->took = true;
                        m->tookAt = j;
                        m->tookColumnLine = firstLine;
                        out->frames.push_back(cf);
                        return c;
                    }
                }
                ParaMark& mark = (*m->marks)[c.paragraph];
                if (mark.frame < 0) mark = here;
            }
            if (c.offset == 0 && !atColumnTop) {
                if (ps.startParagraph == 1) break;
                if (ps.startParagraph >= 2) {
                    nextFrame = true;
                    break;
                }
            }
            const LineSpan lines = LinesFrom(paras, c, fg.g.width);
            const PMReal before = (c.offset == 0 && !atColumnTop) ? ps.spaceBefore : 0;
            // Keep options. Keeping all lines moves a paragraph that
            // does not fit here whole to the next column. With lines
            // kept together, at least the first lines stay here (else
            // the paragraph moves) and at least the last lines go on.
            // A paragraph that fits here whole moves when the first
            // lines of the next paragraph it keeps with do not fit.
            size_t limit = lines.size();
            if (c.offset == 0 && !atColumnTop) {
                size_t fit = 0;
                for (PMReal h = y + before; fit < lines.size() && h + lines[fit].height <= fg.g.height + kEpsilon;
                     ++fit)
                    h += lines[fit].height;
                if (fit < lines.size()) {
                    if (ps.keepAllLines) break;
                    if (ps.keepTogether) {
                        const size_t last = std::min<size_t>(lines.size(), static_cast<size_t>(ps.keepLastLines));
                        if (lines.size() - fit < last) fit = lines.size() - last;
                        if (fit < std::min<size_t>(lines.size(), static_cast<size_t>(ps.keepFirstLines))) break;
                        limit = fit;
                    }
                } else if (ps.keepWithNext > 0 && c.paragraph + 1 < paras.size()) {
                    PMReal withNext = y + before + ps.spaceAfter + paras[c.paragraph + 1].set->Input().para.spaceBefore;
                    for (size_t k = 0; k < lines.size(); ++k) withNext += lines[k].height;
                    const LineSpan next = LinesFrom(paras, Cursor{c.paragraph + 1, 0}, fg.g.width);
                    for (size_t k = 0; k < std::min<size_t>(next.size(), static_cast<size_t>(ps.keepWithNext)); ++k)
                        withNext += next[k].height;
                    if (withNext > fg.g.height + kEpsilon) break;
                }
            }
            PMReal yy = y + before;
            size_t i = 0;
            for (; i < lines.size(); ++i) {
                const SetLine& l = lines[i];
                if (i >= limit || yy + l.height > fg.g.height + kEpsilon) break;
                ComposedLine cl;
                cl.frame = fg.frame;
                cl.column = col;
                cl.start = para.start + l.start;
                cl.end = para.start + l.end;
                cl.top = yy;
                cl.height = l.height;
                cl.baseline = yy + l.height - l.descent;
                cl.left = l.left;
                cl.width = l.naturalWidth + l.spaceExtra * l.stretchCount;
                cl.hyphenated = l.hyphenated;
                for (const textsetter::ItemBox& item : para.set->Input().items)
                    if (item.offset >= l.start && item.offset < l.end &&
                        para.set->Input().text[static_cast<size_t>(item.offset)] == TextChars::kAnchoredObject)
                        out->anchors.push_back(ComposedAnchor{para.start + item.offset,
                                                              static_cast<int32>(out->lines.size()),
                                                              para.set->XOf(l, item.offset), l.aboveRoom, l.ascent});
                out->lines.push_back(cl);
                if (placed) {
                    PlacedLine pl;
                    pl.paragraph = para.set;
                    pl.paragraphStart = para.start;
                    pl.set = l;
                    pl.firstOfParagraph = l.start == 0;
                    pl.lastOfParagraph = l.end == static_cast<int32>(para.set->Input().text.size());
                    placed->push_back(pl);
                }
                ++cf.lineCount;
                yy += l.height;
                c.offset = l.end;
                const UTF32TextChar ender = LastChar(para, l);
                if (ender == TextChars::kColumnBreak) {
                    nextColumn = true;
                    ++i;
                    break;
                }
                if (ender == TextChars::kFrameBreak || ender == TextChars::kPageBreak) {
                    nextFrame = nextColumn = true;
                    ++i;
                    break;
                }
            }
            y = yy;
            if (c.offset >= static_cast<int32>(para.set->Input().text.size())) {
                y += ps.spaceAfter;
                ++c.paragraph;
                c.offset = 0;
            } else if (i < lines.size() || !nextColumn) {
                break;  // the column is full
            }
        }
        // Vertical justification moves the column's lines.
        const size_t count = out->lines.size() - firstLine;
        if (count > 0 && fg.verticalJustification != kVJTop) {
            const ComposedLine& lastLine = out->lines.back();
            const PMReal room = fg.g.height - (lastLine.top + lastLine.height);
            for (size_t k = firstLine; k < out->lines.size(); ++k) {
                PMReal shift = 0;
                if (fg.verticalJustification == kVJCenter) shift = room / 2;
                if (fg.verticalJustification == kVJBottom) shift = room;
                if (fg.verticalJustification == kVJJustify && count > 1)
                    shift = room * static_cast<PMReal>(k - firstLine) / static_cast<PMReal>(count - 1);
                if (room > 0) {
                    out->lines[k].top += shift;
                    out->lines[k].baseline += shift;
                }
            }
        }
    }
    cf.end = PositionOf(paras, c);
    out->frames.push_back(cf);
    return c;
}

// Whether all the rest of the story from the cursor fits in the frame.
bool HoldsTheRest(std::vector<Paragraph>& paras, const FrameGeom& fg, const Cursor& c) {
    StoryComposition trial;
    return PlaceFrame(paras, fg, c, &trial, nullptr).paragraph >= paras.size();
}

// The placed lines of the placement that stands, read off its composed
// lines: placing took the lines of each paragraph in a column from where
// the column met the paragraph, in order. False (and none kept) when a
// line is not where those lines put it; the frames are then placed again.
bool RecordPlacedLines(StoryCache& cache) {
    std::vector<Paragraph>& paras = cache.laid;
    const std::vector<ComposedLine>& lines = cache.result.lines;
    std::vector<PlacedLine>& placed = cache.placedLines;
    placed.clear();
    if (cache.frameLines.size() != cache.frames.size()) return false;
    size_t p = 0, f = 0, next = 0;
    LineSpan run;
    for (size_t k = 0; k < lines.size(); ++k) {
        const ComposedLine& cl = lines[k];
        bool starts = k == 0 || cl.column != lines[k - 1].column;
        while (f + 1 < cache.frameLines.size() && cache.frameLines[f + 1] <= k) {
            ++f;
            starts = true;
        }
        while (p < paras.size() && cl.start >= paras[p].start + paras[p].Length()) {
            ++p;
            starts = true;
        }
        if (p >= paras.size() || f >= cache.frames.size() || cl.start < paras[p].start) break;
        const Paragraph& para = paras[p];
        if (starts) {
            run = LinesFrom(paras, Cursor{p, cl.start - para.start}, cache.frames[f].g.width);
            next = 0;
        }
        if (next >= run.size() || para.start + run[next].start != cl.start || para.start + run[next].end != cl.end)
            break;
        const SetLine& l = run[next++];
        PlacedLine pl;
        pl.paragraph = para.set;
        pl.paragraphStart = para.start;
        pl.set = l;
        pl.firstOfParagraph = l.start == 0;
        pl.lastOfParagraph = l.end == para.Length();
        placed.push_back(std::move(pl));
    }
    if (placed.size() == lines.size()) return true;
    placed.clear();
    return false;
}

// Places lines from the cursor into the frames' columns; returns the
// cursor after the last placed line. A frame that balances its columns and
// holds the rest of the story sets it in the least column height that
// still holds it (and leaves no marks).
Cursor PlaceOne(std::vector<Paragraph>& paras, const FrameGeom& fg, Cursor c, StoryComposition* out,
                std::vector<PlacedLine>* placed, Marking* m = nullptr) {
    if (!fg.balance || fg.g.columns < 2 || c.paragraph >= paras.size() || !HoldsTheRest(paras, fg, c))
        return PlaceFrame(paras, fg, c, out, placed, fg.balance ? nullptr : m);
    FrameGeom balanced = fg;
    PMReal lo = 0, hi = fg.g.height;
    for (int k = 0; k < 60 && hi - lo > 1e-9; ++k) {
        balanced.g.height = (lo + hi) / 2;
        (HoldsTheRest(paras, balanced, c) ? hi : lo) = balanced.g.height;
    }
    balanced.g.height = hi;
    balanced.verticalJustification = kVJTop;
    return PlaceFrame(paras, balanced, c, out, placed);
}

Cursor Place(std::vector<Paragraph>& paras, const std::vector<FrameGeom>& frames, Cursor c, StoryComposition* out,
             std::vector<PlacedLine>* placed) {
    for (const FrameGeom& fg : frames) c = PlaceOne(paras, fg, c, out, placed);
    return c;
}

// A thread of this many frames or more is kept as a list besides its
// frames' geometry (a shorter one is compared frame by frame).
constexpr size_t kListedThread = 16;

int64& FramePlacements() {
    static int64 count = 0;
    return count;
}

// The story composed: its paragraphs set and its lines placed in its
// thread's frames, kept in the story's cache; nil for no story. What the
// last composition placed stands as long as its frames, and the paragraphs
// they show (and the one after), are as they were: a frame added to the
// thread is placed from where the frame before it ended, and an edit is
// placed from the first frame that shows a changed paragraph. `placed`
// asks for the lines for drawing too: the first time, they are read off
// the placement when it stands (else every frame is placed again to record
// them); from then on they are kept with the lines. The
// overset line count is left to OversetLinesOf.
StoryCache* ComposeInto(TextDoc* t, StoryData* s, const UIDRef& story, StoryCache& cache, bool placed);

StoryCache* ComposeCached(const UIDRef& story, bool placed = false) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    if (!s) return nil;
    return ComposeInto(t, s, story, CacheOf(t, story.GetUID()), placed);
}

// ComposeCached with the story's cache at hand.
StoryCache* ComposeInto(TextDoc* t, StoryData* s, const UIDRef& story, StoryCache& cache, bool placed) {
    const PlacementBasis now = BasisNow(t, s);
    const Standing standing = cache.placed ? StandingOn(cache.basis, now, HoldsItems(s)) : Standing();
    const bool layoutSame = standing.layout;
    const bool textSame = cache.valid && standing.text;
    StorySetter::Outcome set;
    const size_t previousCount = cache.laid.size();
    const int32 previousLength = cache.length;
    if (textSame)
        set.unchanged = cache.laid.size();
    else
        StorySetter(t, story, s).SetAll(cache, &set);
    const size_t unchanged = set.unchanged;
    std::vector<Paragraph>& paras = cache.laid;

    // The frames: those of the last placement whose geometry is known to
    // be as it was, then the rest read anew.
    // (Reading a frame's geometry changes no thread: the list stands.)
    const std::vector<UID>& thread = HostStories::ThreadView(story).GetFrames();
    const bool recordPlaced = placed && !cache.keepsPlaced;
    // While the layout is as it was, the frames that begin the thread as
    // they began it last time are known as they are.
    size_t same = 0;
    if (cache.placed && layoutSame) {
        const size_t most = std::min(thread.size(), cache.frames.size());
        static_assert(sizeof(UID) == sizeof(uint32) && std::is_trivially_copyable_v<UID>);
        if (most > 0 && cache.thread.size() == cache.frames.size() &&
            std::memcmp(thread.data(), cache.thread.data(), most * sizeof(UID)) == 0)
            same = most;
        else
            while (same < most && cache.frames[same].frame == thread[same]) ++same;
        // Nothing changed: the last placement stands as it is.
        if (textSame && !recordPlaced && same == thread.size() && same == cache.frames.size() && same > 0)
            return &cache;
    }
    std::vector<FrameGeom> frames;
    frames.reserve(thread.size());
    frames.assign(cache.frames.begin(), cache.frames.begin() + static_cast<std::ptrdiff_t>(same));
    for (size_t f = same; f < thread.size(); ++f) {
        frames.push_back(GeometryOf(UIDRef(story.GetDataBase(), thread[f])));
        if (cache.placed && same == f && f < cache.frames.size() && cache.frames[f] == frames[f]) same = f + 1;
    }
    // A story that no frame shows may have a column elsewhere (a cell's).
    HostComposition::StoryColumn column;
    if (frames.empty() && StoryColumnSource() && StoryColumnSource()(story, &column)) {
        FrameGeom cell;
        cell.g.width = std::isfinite(column.width) ? std::max<PMReal>(0, column.width) : 0;
        cell.g.height = std::isfinite(column.height) ? std::max<PMReal>(0, column.height) : 0;
        cell.verticalJustification = column.verticalJustification;
        frames.push_back(cell);
        if (cache.placed && cache.frames.size() == 1 && cache.frames[0] == cell) same = 1;
    }
    // The frames whose placement stands: as they were, showing (and looking
    // on to) unchanged paragraphs only; a frame that balances its columns
    // looks at all the rest.
    size_t keep = 0;
    if (recordPlaced) {
        cache.keepsPlaced = true;
        cache.placedLines.clear();
        cache.placedLines.reserve(cache.result.lines.size());  // as many as the last placement had, likely
    } else {
        if (textSame) {
            keep = same;
        } else {
            while (keep < same && keep < cache.frameEnds.size() && !frames[keep].balance &&
                   cache.frameEnds[keep].paragraph + 1 < unchanged)
                ++keep;
        }
    }
    if (textSame && layoutSame && keep == frames.size() && keep == cache.frames.size()) return &cache;
    // Nothing changed since the last placement: its lines tell what
    // drawing needs without placing them again.
    if (recordPlaced && textSame && layoutSame && same == frames.size() && same == cache.frames.size() &&
        RecordPlacedLines(cache))
        return &cache;
    // (Placed from here on: the list goes with `frames`.)
    if (thread.size() >= kListedThread)
        cache.thread.assign(thread.begin(), thread.end());
    else
        std::vector<UID>().swap(cache.thread);

    // Marks: the last placement's hold when it left them for every
    // paragraph and no frame balances its columns (old or new).
    bool marked = cache.placed && !recordPlaced;
    for (const FrameGeom& fg : frames) marked = marked && !fg.balance;
    for (const FrameGeom& fg : cache.frames) marked = marked && !fg.balance;
    marked = marked && cache.marks.size() == (textSame ? paras.size() : previousCount);
    Marking marking;
    if (marked && unchanged > 0 && unchanged - 1 < cache.marks.size()) {
        // Start at the last unchanged paragraph (the one before looked on
        // to it only) when its frame is as it was.
        const ParaMark& from = cache.marks[unchanged - 1];
        const size_t f = static_cast<size_t>(from.frame);
        if (from.frame >= 0 && f >= keep && f < same && f < cache.frameLines.size() &&
            frames[f].verticalJustification == kVJTop && from.line >= cache.frameLines[f]) {
            keep = f;
            marking.resume = true;
            marking.from = from;
            marking.resumeStart = cache.result.frames[f].start;
            marking.resumeLines = static_cast<int32>(from.line - cache.frameLines[f]);
        }
    }
    StoryComposition& out = cache.result;
    const size_t cut =
        marking.resume ? marking.from.line
                       : (keep < cache.frameLines.size() ? cache.frameLines[keep] : (keep == 0 ? 0 : out.lines.size()));
    // What the last placement had from the cut on, for taking its rest.
    StoryComposition last;
    std::vector<PlacedLine> lastPlaced;
    std::vector<ParaMark> lastMarks;
    std::vector<size_t> lastFrameLines = cache.frameLines;
    std::vector<Cursor> lastFrameEnds = cache.frameEnds;
    std::vector<PlacedLine>* lines = cache.keepsPlaced ? &cache.placedLines : nullptr;
    const int32 delta = textSame ? 0 : s->Length() - previousLength;
    if (marked) {
        // The paragraphs that are the last composition's, shifted, from
        // `tailFrom` to the end.
        marking.tailFrom = set.tailFrom;
        marking.cut = cut;
        marking.shift = set.shift;
        // The frames from which on all are as they were.
        size_t tailFrame = frames.size();
        if (frames.size() == cache.frames.size())
            while (tailFrame > 0 && frames[tailFrame - 1] == cache.frames[tailFrame - 1]) --tailFrame;
        marking.tailFrame = static_cast<int32>(tailFrame);
        if (tailFrame < frames.size() && marking.tailFrom < paras.size()) {
            marking.last = &lastMarks;
            last.lines.assign(out.lines.begin() + static_cast<std::ptrdiff_t>(std::min(cut, out.lines.size())),
                              out.lines.end());
            last.anchors = out.anchors;
            last.frames = out.frames;
            last.oversetStart = out.oversetStart;
            if (lines)
                lastPlaced.assign(
                    std::make_move_iterator(lines->begin() + static_cast<std::ptrdiff_t>(std::min(cut, lines->size()))),
                    std::make_move_iterator(lines->end()));
            lastMarks = std::move(cache.marks);
            // Marks of the paragraphs before the cut stand.
            cache.marks.assign(lastMarks.begin(), lastMarks.begin() + static_cast<std::ptrdiff_t>(
                                                                          std::min(lastMarks.size(), paras.size())));
        }
    }
    // Takes the rest of the last placement from its paragraph tookAt on:
    // its lines, anchors, frames, cursors and marks, moved by the edit.
    auto takeRest = [&](size_t f) -> Cursor {
        const ParaMark o = lastMarks[marking.tookAt];
        const std::ptrdiff_t lineShift =
            static_cast<std::ptrdiff_t>(out.lines.size()) - static_cast<std::ptrdiff_t>(o.line);
        const size_t lastEnd = cut + last.lines.size();
        const size_t from = out.lines.size();
        out.lines.insert(out.lines.end(), last.lines.begin() + static_cast<std::ptrdiff_t>(o.line - cut),
                         last.lines.end());
        for (size_t k = from; k < out.lines.size(); ++k) {
            out.lines[k].start += delta;
            out.lines[k].end += delta;
        }
        for (const ComposedAnchor& a : last.anchors)
            if (a.line >= static_cast<int32>(o.line)) {
                ComposedAnchor moved = a;
                moved.position += delta;
                moved.line = static_cast<int32>(a.line + lineShift);
                out.anchors.push_back(moved);
            }
        if (lines)
            for (size_t k = o.line - cut; k < lastPlaced.size(); ++k) {
                lines->push_back(std::move(lastPlaced[k]));
                lines->back().paragraphStart += delta;
            }
        ComposedFrame& shown = out.frames.back();
        const size_t frameEnd = f + 1 < lastFrameLines.size() ? lastFrameLines[f + 1] : lastEnd;
        shown.lineCount += static_cast<int32>(frameEnd - o.line);
        shown.end = last.frames[f].end + delta;
        for (size_t g = f + 1; g < last.frames.size(); ++g) {
            ComposedFrame moved = last.frames[g];
            moved.start += delta;
            moved.end += delta;
            out.frames.push_back(moved);
        }
        for (size_t g = f; g < lastFrameEnds.size(); ++g)
            cache.frameEnds.push_back(
                Cursor{static_cast<size_t>(static_cast<std::ptrdiff_t>(lastFrameEnds[g].paragraph) + marking.shift),
                       lastFrameEnds[g].offset});
        for (size_t g = f + 1; g < lastFrameLines.size(); ++g)
            cache.frameLines.push_back(static_cast<size_t>(static_cast<std::ptrdiff_t>(lastFrameLines[g]) + lineShift));
        for (size_t p = marking.tookAt; p < lastMarks.size(); ++p) {
            ParaMark mark = lastMarks[p];
            if (mark.frame >= 0) {
                const bool sameColumn = mark.frame == o.frame && mark.column == o.column;
                mark.columnLine = sameColumn
                                      ? marking.tookColumnLine
                                      : static_cast<size_t>(static_cast<std::ptrdiff_t>(mark.columnLine) + lineShift);
                mark.line = static_cast<size_t>(static_cast<std::ptrdiff_t>(mark.line) + lineShift);
            }
            cache.marks[static_cast<size_t>(static_cast<std::ptrdiff_t>(p) + marking.shift)] = mark;
        }
        return cache.frameEnds.back();
    };
    if (!marked) cache.marks.clear();
    cache.marks.resize(paras.size());
    // The marks left in the frames placed anew go (a long thread that grows
    // at its end has none there: not looked through then).
    if (keep < cache.marksFrameBound)
        for (ParaMark& mark : cache.marks)
            if (mark.frame >= static_cast<int32>(keep) && (!marking.resume || mark.line >= cut)) mark = ParaMark();
    cache.marksFrameBound = std::max(cache.marksFrameBound, frames.size());
    out.lines.resize(cut);
    while (!out.anchors.empty() && out.anchors.back().line >= static_cast<int32>(out.lines.size()))
        out.anchors.pop_back();
    out.frames.resize(keep);
    cache.frameEnds.resize(keep);
    cache.frameLines.resize(keep);
    if (lines) lines->resize(out.lines.size());
    Cursor c = keep == 0 ? Cursor() : cache.frameEnds[keep - 1];
    if (marking.resume) c = Cursor{unchanged - 1, 0};
    marking.marks = &cache.marks;
    for (size_t f = keep; f < frames.size(); ++f) {
        ++FramePlacements();
        marking.frame = static_cast<int32>(f);
        cache.frameLines.push_back(marking.resume ? lastFrameLines[f] : out.lines.size());
        c = PlaceOne(paras, frames[f], c, &out, lines, &marking);
        marking.resume = false;
        if (marking.took) {
            c = takeRest(f);
            break;
        }
        cache.frameEnds.push_back(c);
    }
    out.oversetStart = c.paragraph < paras.size() && s->Length() > 1 ? paras[c.paragraph].start + c.offset : -1;
    out.oversetLines = 0;
    cache.oversetLinesKnown = false;
    cache.frames = std::move(frames);
    cache.placed = true;
    cache.basis = now;
    cache.basis.storyRevision = s->revision;
    cache.basis.formatRevision = t->formatRevision;
    cache.basis.anyRevision = LastRevision();
    return &cache;
}

// A composition leaves the cache: when only its frames changed since it
// placed its lines (its text stands as set), it places them again (no
// paragraph is set again for that), and it keeps what it found.
void LeaveCache(const CacheKey& key, CacheEntry& entry) {
    StoryCache& cache = entry.cache;
    if (!cache.placed || !cache.valid || !IDataBase::IsLive(entry.db, key.first)) return;
    const UIDRef story(entry.db, UID(key.second));
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    if (!s || HostStories::ThreadView(story).IsEmpty() ||
        !StandingOn(cache.basis, BasisNow(t, s), HoldsItems(s)).text)
        return;
    ComposeInto(t, s, story, cache, false);
    KeepFindings(key, cache);
}

// The lines of the overset rest, set at the last frame's column width.
int32 OversetLinesOf(StoryCache* cache) {
    if (!cache->oversetLinesKnown) {
        int32 lines = 0;
        if (cache->result.oversetStart >= 0) {
            Cursor c = cache->frameEnds.empty() ? Cursor() : cache->frameEnds.back();
            const PMReal width = cache->frames.empty() ? 0 : cache->frames.back().g.width;
            for (; c.paragraph < cache->laid.size(); ++c.paragraph, c.offset = 0)
                lines += static_cast<int32>(LinesFrom(cache->laid, c, width).size());
        }
        cache->result.oversetLines = lines;
        cache->oversetLinesKnown = true;
    }
    return cache->result.oversetLines;
}

// The findings kept for a story whose composition is no longer kept, while
// they stand as a kept composition would (ComposeCached: nothing changed);
// nil otherwise, and they go then.
const StoryFindings* FindingsOf(const UIDRef& story) {
    auto& kept = KeptFindings();
    if (kept.empty()) return nil;
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    if (!s) return nil;
    const auto it = kept.find(CacheKey(t->serial, story.GetUID().Get()));
    if (it == kept.end()) return nil;
    const Standing standing = StandingOn(it->second.basis, BasisNow(t, s), HoldsItems(s));
    // the text as it was, in the same frames, each (once the layout changed)
    // of the same geometry
    const std::vector<UID>& thread = HostStories::ThreadView(story).GetFrames();
    const std::vector<FrameGeom>& frames = it->second.frames;
    bool stands = standing.text && thread.size() == frames.size();
    for (size_t f = 0; stands && f < thread.size(); ++f)
        stands = thread[f] == frames[f].frame &&
                 (standing.layout || GeometryOf(UIDRef(story.GetDataBase(), thread[f])) == frames[f]);
    if (stands) return &it->second;
    kept.erase(it);
    return nil;
}

const ComposedFrame* FrameIn(const StoryComposition& c, UID frame) {
    for (const ComposedFrame& f : c.frames)
        if (f.frame == frame) return &f;
    return nil;
}

// What measuring a story found, and from what.
struct Measure {
    uint64 storyRevision = 0, formatRevision = 0;
    PMReal width = 0;
    PMReal height = 0;
};

std::map<std::pair<uint64, uint32>, Measure>& Measures() {
    static std::map<std::pair<uint64, uint32>, Measure> measures;
    return measures;
}

void ReleaseMeasures() { Measures().clear(); }

const HostModuleRegistrar gMeasuresRegistrar([] {
    static bool hooked = false;
    if (!hooked) HostModuleRegistrar::AddQuitHook(&ReleaseMeasures);
    hooked = true;
});

}  // namespace

namespace textmodel {

void ForgetCompositions(uint64 serial, const std::string& file) {
    // the document's stories, first to last, and nothing of other documents
    const std::pair<uint64, uint32> first(serial, 0), next(serial + 1, 0);
    auto& cache = Cache();
    const auto from = cache.lower_bound(first), to = cache.lower_bound(next);
    std::vector<const StoryCache*> closing;
    for (auto it = from; it != to; ++it) closing.push_back(&it->second.cache);
    PoolSettings(file, closing);
    for (auto it = from; it != to; ++it) UseOrder().erase(it->second.use);
    cache.erase(from, to);
    auto& findings = KeptFindings();
    findings.erase(findings.lower_bound(first), findings.lower_bound(next));
    auto& measures = Measures();
    measures.erase(measures.lower_bound(first), measures.lower_bound(next));
}

}  // namespace textmodel

namespace textsetter {

ColumnGeometry GetColumnGeometry(const UIDRef& frame) {
    PMReal insets[4] = {0, 0, 0, 0};
    HostStories::GetTextInset(frame, insets);
    const int32 columns = HostStories::GetColumnCount(frame);
    return ColumnsOf(HostGeometry::GetInnerBounds(frame), insets, columns,
                     columns > 1 ? HostStories::GetColumnGutter(frame) : 0);
}

// A long thread is read frame by frame at every change of the layout: a
// text frame's record is looked up once for all of it. An item that is no
// text frame reads as the separate calls give it.
FrameSettings GetFrameSettings(const UIDRef& frame) {
    FrameSettings out;
    const docmodel::ItemRec* r = docmodel::ItemOf(frame);
    if (!r || r->kind != kSplineItem || r->content != kContentText) {
        out.columns = GetColumnGeometry(frame);
        out.verticalJustification = HostStories::GetVerticalJustification(frame);
        out.balance = HostStories::GetColumnBalance(frame);
        return out;
    }
    out.columns = ColumnsOf(r->inner, r->insets, r->columns, r->gutter);
    out.verticalJustification = r->vj;
    out.balance = r->balance ? kTrue : kFalse;
    return out;
}

bool16 GetPlacedFrameLines(const UIDRef& story, UID frame, std::vector<ComposedLine>* lines,
                           std::vector<PlacedLine>* placed) {
    lines->clear();
    placed->clear();
    StoryCache* cache = ComposeCached(story, true);
    if (!cache) return kFalse;
    for (size_t f = 0; f < cache->frames.size() && f < cache->frameLines.size(); ++f) {
        if (cache->frames[f].frame != frame) continue;
        const size_t first = cache->frameLines[f];
        const size_t end = f + 1 < cache->frameLines.size() ? cache->frameLines[f + 1] : cache->result.lines.size();
        lines->assign(cache->result.lines.begin() + static_cast<std::ptrdiff_t>(first),
                      cache->result.lines.begin() + static_cast<std::ptrdiff_t>(end));
        placed->assign(cache->placedLines.begin() + static_cast<std::ptrdiff_t>(first),
                       cache->placedLines.begin() + static_cast<std::ptrdiff_t>(end));
        break;
    }
    return kTrue;
}

bool16 GetPlacedStoryLines(const UIDRef& story, PlacedStoryLines* out) {
    *out = PlacedStoryLines();
    StoryCache* cache = ComposeCached(story, true);
    if (!cache) return kFalse;
    const size_t n = std::min(cache->frames.size(), cache->frameLines.size());
    for (size_t f = 0; f < n; ++f) {
        out->frames.push_back(cache->frames[f].frame);
        out->frameLines.push_back(cache->frameLines[f]);
    }
    out->frameLines.push_back(n < cache->frameLines.size() ? cache->frameLines[n] : cache->result.lines.size());
    out->lines = cache->result.lines;
    // The placed lines go to the caller, which draws many frames from them
    // while nothing changes: the composition no longer keeps them (as
    // before drawing first asked), and places them again when asked again.
    out->placed.swap(cache->placedLines);
    cache->placedLines.clear();
    cache->keepsPlaced = false;
    return kTrue;
}

}  // namespace textsetter

namespace HostComposition {

bool16 Compose(const UIDRef& story, StoryComposition* result) {
    if (!result) return kFalse;
    StoryCache* cache = ComposeCached(story);
    if (!cache) return kFalse;
    OversetLinesOf(cache);
    *result = cache->result;
    return kTrue;
}

ErrorCode Recompose(const UIDRef& storyOrFrame) {
    const UIDRef story = StoryRefOf(storyOrFrame);
    TextDoc* t = nil;
    if (!StoryOf(story, &t)) return kFailure;
    CacheOf(t, story.GetUID()) = StoryCache();
    StoryComposition c;
    SettingAfresh() = true;
    const bool16 composed = Compose(story, &c);
    SettingAfresh() = false;
    return composed ? kSuccess : kFailure;
}

bool16 IsOverset(const UIDRef& storyOrFrame) {
    const UIDRef story = StoryRefOf(storyOrFrame);
    if (const StoryFindings* f = FindingsOf(story)) return f->overset;
    StoryCache* c = ComposeCached(story);
    return c && c->result.oversetStart >= 0;
}

bool16 CheckStory(const UIDRef& storyOrFrame, StoryCheck* out) {
    if (!out) return kFalse;
    *out = StoryCheck();
    const UIDRef story = StoryRefOf(storyOrFrame);
    if (const StoryFindings* f = FindingsOf(story)) {
        out->overset = f->overset;
        out->oversetLines = f->oversetLines;
        out->missingGlyphs = f->missing;
        return kTrue;
    }
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    if (!s) return kFalse;
    // A composition kept before answers and stays; else the story is
    // composed aside, and its settings go to the pool as a closing
    // document's do.
    const bool kept = Cache().count(CacheKey(t->serial, story.GetUID().Get())) > 0;
    StoryCache aside;
    StoryCache* c = ComposeInto(t, s, story, kept ? CacheOf(t, story.GetUID()) : aside, false);
    out->overset = c->result.oversetStart >= 0;
    out->oversetLines = OversetLinesOf(c);
    out->missingGlyphs = MissingGlyphsOf(*c);
    IDFile file;
    if (!kept && HostDocuments::GetFile(HostDocuments::GetDocumentOf(t->db), &file))
        PoolSettings(file.GetPath(), {&aside});
    return kTrue;
}

int32 CountOversetLines(const UIDRef& storyOrFrame) {
    const UIDRef story = StoryRefOf(storyOrFrame);
    if (const StoryFindings* f = FindingsOf(story)) return f->oversetLines;
    StoryCache* c = ComposeCached(story);
    return c ? OversetLinesOf(c) : 0;
}

bool16 GetFrameTextRange(const UIDRef& frame, int32* start, int32* end) {
    if (!HostPageItems::IsTextFrame(frame)) return kFalse;
    StoryCache* c = ComposeCached(StoryRefOf(frame));
    const ComposedFrame* f = c ? FrameIn(c->result, frame.GetUID()) : nil;
    if (!f) return kFalse;
    if (start) *start = f->start;
    if (end) *end = f->end;
    return kTrue;
}

int32 CountFrameLines(const UIDRef& frame) {
    if (!HostPageItems::IsTextFrame(frame)) return 0;
    StoryCache* c = ComposeCached(StoryRefOf(frame));
    const ComposedFrame* f = c ? FrameIn(c->result, frame.GetUID()) : nil;
    return f ? f->lineCount : 0;
}

UID GetFrameShowing(const UIDRef& story, int32 position) {
    StoryCache* c = ComposeCached(StoryRefOf(story));
    if (!c) return kInvalidUID;
    for (const ComposedFrame& f : c->result.frames)
        if (position >= f.start && position < f.end) return f.frame;
    return kInvalidUID;
}

bool16 ShowsNoTextWhileOverset(const UIDRef& frame) {
    if (!HostPageItems::IsTextFrame(frame)) return kFalse;
    StoryCache* c = ComposeCached(StoryRefOf(frame));
    const ComposedFrame* f = c ? FrameIn(c->result, frame.GetUID()) : nil;
    return f && f->start == f->end && c->result.oversetStart >= 0;
}

int64 CountParagraphSettings() { return textsetter::CountSettings(); }

AnchoredPlacement GetAnchoredPlacement(const UIDRef& pageItem) {
    AnchoredPlacement out;
    const UIDRef inlineObject = HostAnchoredObjects::GetInlineOfItem(pageItem);
    TextDoc* t = nil;
    InlineData* data = inlineObject.GetDataBase() ? RecordOf(&TextExtras::inlines, inlineObject, &t) : nil;
    if (!data) return out;
    out.anchored = kTrue;
    const UIDRef story(t->db, data->story);
    StoryData* s = StoryOf(story);
    if (!s) return out;
    int32 position = -1;
    for (const OwnedItem& o : s->owned)
        if (o.uid == inlineObject.GetUID()) position = o.position;
    StoryCache* c = ComposeCached(story);
    if (!c || position < 0) return out;
    const ComposedAnchor* anchor = nil;
    for (const ComposedAnchor& a : c->result.anchors)
        if (a.position == position) anchor = &a;
    if (!anchor || anchor->line < 0 || anchor->line >= static_cast<int32>(c->result.lines.size())) return out;
    const ComposedLine& line = c->result.lines[static_cast<size_t>(anchor->line)];
    if (!line.frame.IsValid()) return out;  // a cell's text: not placed on a page
    const UIDRef frame(t->db, line.frame);
    const textsetter::ColumnGeometry g = textsetter::GetColumnGeometry(frame);
    const PMMatrix toPasteboard = HostGeometry::GetInnerToPasteboard(frame);
    const PMRect item = HostGeometry::GetUntransformedPasteboardBounds(pageItem);
    const PMReal w = item.Width(), height = item.Height();
    const AnchoredObjectSettings& a = data->settings;
    const PMReal columnLeft = g.left + line.column * (g.width + g.gutter);
    // Points of the frame's inner coordinates, on the pasteboard.
    auto at = [&](PMReal x, PMReal y) { return toPasteboard.Transform(PMPoint(x, y)); };
    const PMPoint column0 = at(columnLeft, g.top), column1 = at(columnLeft + g.width, g.top + g.height);
    PMPoint target;
    if (a.position == 1) {
        // Custom: the object's reference point at the reference point of
        // what the offsets are measured from, plus the offsets.
        const PMRect inner = HostGeometry::GetInnerBounds(frame);
        const PMPoint frame0 = at(inner.Left(), inner.Top()), frame1 = at(inner.Right(), inner.Bottom());
        const UIDRef page(t->db, HostPages::GetOwnerPage(frame));
        PMRect pageBox = HostPages::IsPage(page) ? HostPages::GetPageBoundsInPasteboard(page)
                                                 : PMRect(frame0.X(), frame0.Y(), frame1.X(), frame1.Y());
        PMRect marginBox = pageBox;
        PMReal ml = 0, mt = 0, mr = 0, mb = 0;
        if (HostPages::IsPage(page) && HostPages::GetMargins(page, &ml, &mt, &mr, &mb))
            marginBox = PMRect(pageBox.Left() + ml, pageBox.Top() + mt, pageBox.Right() - mr, pageBox.Bottom() - mb);
        const PMPoint marker = at(columnLeft + anchor->x, g.top + line.baseline);
        // What offsets are measured from, by its number: the column, the
        // frame, the page's margins, the page.
        const PMRect boxes[4] = {PMRect(column0.X(), column0.Y(), column1.X(), column1.Y()),
                                 PMRect(frame0.X(), frame0.Y(), frame1.X(), frame1.Y()), marginBox, pageBox};
        const int32 h = a.anchorTypeHorizontal, v = a.anchorTypeVertical;
        const PMRect& across = h >= 0 && h < 4 ? boxes[h] : boxes[1];
        PMReal x0 = across.Left(), x1 = across.Right();
        if (h == 4) x0 = x1 = marker.X();
        PMReal y0 = marker.Y(), y1 = marker.Y();  // 4: the baseline
        if (v >= 0 && v < 4) y0 = boxes[v].Top(), y1 = boxes[v].Bottom();
        if (v == 6) y0 = y1 = at(columnLeft, g.top + line.baseline - anchor->ascent).Y();
        if (v == 8) y0 = y1 = at(columnLeft, g.top + line.top + anchor->aboveRoom).Y();
        // Reference points: horizontal 0 right, 1 centre, 2 left; vertical
        // 0 top, 1 centre, 2 bottom.
        const PMReal refX = a.anchorHorizontal == 0 ? x1 : a.anchorHorizontal == 1 ? (x0 + x1) / 2 : x0;
        const PMReal refY = a.anchorVertical == 2 ? y1 : a.anchorVertical == 1 ? (y0 + y1) / 2 : y0;
        PMReal x = refX - (a.objectHorizontal == 0 ? w : a.objectHorizontal == 1 ? w / 2 : PMReal(0)) + a.xOffset;
        PMReal y = refY - (a.objectVertical == 2 ? height : a.objectVertical == 1 ? height / 2 : PMReal(0)) + a.yOffset;
        // Kept within the column's top and bottom.
        if (a.pinPosition) y = std::max(column0.Y(), std::min(y, column1.Y() - height));
        target = PMPoint(x, y);
    } else if (a.position == 2) {
        // Above the line: in the room above its text, aligned in the column.
        PMReal x = columnLeft;
        if (a.objectHorizontal == 1) x += (g.width - w) / 2;
        if (a.objectHorizontal == 0) x += g.width - w;
        target = at(x, g.top + line.top + std::max<PMReal>(0, a.spaceBefore));
    } else {
        // Inline: on the baseline at its character, moved by the y offset.
        target = at(columnLeft + anchor->x, g.top + line.baseline - height + a.yOffset);
    }
    out.shown = kTrue;
    out.frame = line.frame;
    out.offset = PMPoint(target.X() - item.Left(), target.Y() - item.Top());
    if (!std::isfinite(out.offset.X()) || !std::isfinite(out.offset.Y())) {
        out.shown = kFalse;
        out.offset = PMPoint();
    }
    return out;
}

std::vector<UTF32TextChar> GetMissingGlyphs(const UIDRef& storyOrFrame) {
    const UIDRef story = StoryRefOf(storyOrFrame);
    if (const StoryFindings* f = FindingsOf(story)) return f->missing;
    StoryCache* c = ComposeCached(story);
    return c ? MissingGlyphsOf(*c) : std::vector<UTF32TextChar>();
}

int64 CountFramePlacements() { return FramePlacements(); }

ErrorCode FitFrameToContent(const UIDRef& frame) {
    if (!HostPageItems::IsTextFrame(frame)) return kFailure;
    UIDRef story = StoryRefOf(frame);
    StoryCache* cache = ComposeCached(story);
    if (!cache) return kFailure;
    const ComposedFrame* found = FrameIn(cache->result, frame.GetUID());
    if (!found) return kFailure;
    const ComposedFrame shown = *found;
    const ComposedFrame* cf = &shown;
    std::vector<Paragraph> paras = cache->laid;
    FrameGeom g = GeometryOf(frame);
    g.verticalJustification = kVJTop;
    Cursor from;
    while (from.paragraph + 1 < paras.size() && paras[from.paragraph + 1].start <= cf->start) ++from.paragraph;
    if (!paras.empty()) from.offset = cf->start - paras[from.paragraph].start;

    // The height of the rest of the story in one column: always enough.
    FrameGeom tall = g;
    tall.g.height = 1e9;
    StoryComposition all;
    Place(paras, {tall}, from, &all, nullptr);
    // The least column height at which the frame holds what the tall
    // column holds up to its first frame break (or, for one column, its
    // first column break).
    int32 target = all.frames.empty() ? cf->start : all.frames[0].end;
    PMReal best = 0;
    if (all.lines.empty()) {
        // Nothing to show: one line of the last character's height.
        Cursor last;
        last.paragraph = paras.empty() ? 0 : paras.size() - 1;
        if (!paras.empty()) {
            const LineSpan lines = LinesFrom(paras, last, g.g.width);
            best = lines.empty() ? 0 : lines.back().height;
        }
    } else {
        for (const ComposedLine& l : all.lines) best = std::max(best, l.top + l.height);
        if (g.g.columns > 1) {
            auto fits = [&](PMReal h) {
                FrameGeom trial = g;
                trial.g.height = h;
                StoryComposition c;
                Place(paras, {trial}, from, &c, nullptr);
                return !c.frames.empty() && c.frames[0].end >= target;
            };
            PMReal lo = 0, hi = best;
            for (int k = 0; k < 60 && hi - lo > 1e-9; ++k) {
                const PMReal mid = (lo + hi) / 2;
                (fits(mid) ? hi : lo) = mid;
            }
            FrameGeom trial = g;
            trial.g.height = hi;
            StoryComposition c;
            Place(paras, {trial}, from, &c, nullptr);
            best = 0;
            for (const ComposedLine& l : c.lines) best = std::max(best, l.top + l.height);
        }
    }
    PMReal insets[4] = {0, 0, 0, 0};
    HostStories::GetTextInset(frame, insets);
    PMRect inner = HostGeometry::GetInnerBounds(frame);
    PMMatrix m = HostGeometry::GetInnerToPasteboard(frame);
    UIDList items(frame.GetDataBase());
    items.Append(frame.GetUID());
    return HostGeometry::Resize(items, m.Transform(inner.LeftTop()), inner.Width(), best + insets[1] + insets[3]);
}

void RegisterOwnedItemRows(ClassID kind, OwnedItemRowsFunction rows) {
    if (rows) OwnedItemRows()[kind.Get()] = rows;
}

void RegisterStoryColumn(StoryColumnFunction column) { StoryColumnSource() = column; }

PMReal MeasureStoryHeight(const UIDRef& story, PMReal width) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    if (!s) return 0;
    width = std::isfinite(width) ? std::max<PMReal>(0, width) : 0;
    // Text that holds other modules' items (tables) takes its room from
    // other stories: it is measured anew each time.
    const bool holdsItems = HoldsItems(s);
    Measure& kept = Measures()[std::make_pair(t->serial, story.GetUID().Get())];
    if (!holdsItems && kept.storyRevision == s->revision && kept.formatRevision == t->formatRevision &&
        kept.width == width && kept.storyRevision != 0)
        return kept.height;
    StoryCache scratch;
    StorySetter::Outcome set;
    StorySetter(t, story, s).SetAll(scratch, &set);
    FrameGeom tall;
    tall.g.width = width;
    tall.g.height = 1e9;
    StoryComposition all;
    Place(scratch.laid, {tall}, Cursor(), &all, nullptr);
    PMReal height = 0;
    for (const ComposedLine& l : all.lines) height = std::max(height, l.top + l.height);
    // The measure is asked again by reference: look it up anew, since
    // setting may have measured other stories.
    Measure& m = Measures()[std::make_pair(t->serial, story.GetUID().Get())];
    m = Measure{s->revision, t->formatRevision, width, height};
    return height;
}

}  // namespace HostComposition
