// The host's composition: paragraphs set into lines (TextSetter.cpp), the
// lines placed in the columns of a story's frames. See Composition.h.
#include "TextStore.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_map>

#include "DocumentPreferences.h"
#include "HostRegistration.h"
#include "PageItems.h"
#include "Stories.h"
#include "TextSetter.h"

namespace {

using namespace textmodel;
using textsetter::CharStyle;
using textsetter::ParaInput;
using textsetter::ParaStyle;
using textsetter::PlacedLine;
using textsetter::SetLine;
using textsetter::SetParagraph;

// Slack for comparing summed line heights with a column's height, so that a line which fits
// exactly is not pushed out by rounding.
constexpr PMReal kEpsilon = 1e-6;
constexpr PMReal kDefaultPointSize = 12;
// Small capitals are set at this share of the point size.
constexpr PMReal kSmallCapsScale = 0.7;
// The stories whose set paragraphs are kept between compositions.
constexpr size_t kCachedStories = 64;

// ---------------------------------------------------------------- formatting

PMReal RealOr(const AttributeBossList& a, ClassID cls, PMReal otherwise) {
    // The default applies only when the list has no such attribute. A stored zero is returned as
    // it is, so callers that cannot use zero check for it themselves.
    const AttrValue* v = a.FindValue(cls);
    return v ? v->GetReal() : otherwise;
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

// Turns a character's effective attributes into the values the setter works with. pointSize stays
// the nominal size, while size is what remains after position mode and small capitals have scaled
// it.
CharStyle ResolveChar(TextDoc* t, const AttributeBossList& a, const TextPrefs& prefs) {
    CharStyle s;
    PMString family = textfaces::kFallbackFamily;
    UID familyUID = UIDOf(a, kTextAttrFontUIDBoss);
    if (familyUID.IsValid()) {
        PMString name = HostFonts::GetFamilyName(UIDRef(t->db, familyUID));
        if (!name.IsEmpty()) family = name;
    }
    const AttrValue* faceName = a.FindValue(kTextAttrFontStyleBoss);
    s.face = textfaces::ResolveFace(family, faceName && !faceName->GetString().IsEmpty() ? faceName->GetString()
                                                                                          : PMString("Regular"));
    s.pointSize = RealOr(a, kTextAttrPointSizeBoss, kDefaultPointSize);
    // Written as a negated test so that a NaN falls back to the default as well as zero and
    // negative sizes.
    if (!(s.pointSize > 0)) s.pointSize = kDefaultPointSize;
    s.size = s.pointSize;
    // Scales are stored as percentages and used as factors. The floor of 0.01 keeps a zero or
    // negative scale from collapsing or mirroring the glyphs.
    s.horizontalScale = std::max<PMReal>(0.01, RealOr(a, kTextAttrHorizontalScaleBoss, 100) / 100);
    s.verticalScale = std::max<PMReal>(0.01, RealOr(a, kTextAttrVerticalScaleBoss, 100) / 100);
    s.tracking = RealOr(a, kTextAttrTrackBoss, 0);
    s.rise = RealOr(a, kTextAttrBaselineShiftBoss, 0);
    switch (IntOr(a, kTextAttrPositionModeBoss, 0)) {
        case IDrawingStyle::kPositionSuperscript:
        case IDrawingStyle::kPositionSuperior:
        case IDrawingStyle::kPositionNumerator:
            // The shift adds to any baseline shift already set, and both values are percentages of
            // the nominal size. With 10 point text, a position of 30 and a size of 60, the rise
            // grows by 3 and the size becomes 6.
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
    // Only the all-small-capitals mode scales the whole style here, on top of any superscript or
    // subscript scaling. The mode that shrinks lowercase letters only depends on the character, so
    // StorySetter::Input handles it.
    if (s.capitalization == IDrawingStyle::kCapSmallAll) s.size *= kSmallCapsScale;
    s.ligatures = BoolOr(a, ClassID(0x1B08), kTrue);
    s.noBreak = BoolOr(a, ClassID(0x1B24), kFalse);
    s.leading = RealOr(a, kTextAttrLeadBoss, 0);
    s.autoLeading = RealOr(a, ClassID(0x1B1A), 120);
    if (!(s.autoLeading > 0)) s.autoLeading = 120;
    s.color = UIDOf(a, kTextAttrColorBoss);
    s.tint = RealOr(a, ClassID(0x1B42), 100);
    s.underline = IntOr(a, kTextAttrUnderlineBoss, 0) != 0;
    s.strikethrough = BoolOr(a, kTextAttrStrikethruBoss, kFalse);
    return s;
}

// The eight attribute numbers share one type, so the compiler cannot catch two that are swapped.
// Callers must keep the order on, weight, color, tint, offset, left, right, width.
textsetter::RuleStyle ResolveRule(const AttributeBossList& a, uint32 on, uint32 weight, uint32 color, uint32 tint,
                                  uint32 offset, uint32 left, uint32 right, uint32 width) {
    textsetter::RuleStyle r;
    r.on = BoolOr(a, ClassID(on), kFalse);
    r.weight = RealOr(a, ClassID(weight), 1);
    r.color = UIDOf(a, ClassID(color));
    r.tint = RealOr(a, ClassID(tint), 100);
    r.offset = RealOr(a, ClassID(offset), 0);
    r.leftIndent = RealOr(a, ClassID(left), 0);
    r.rightIndent = RealOr(a, ClassID(right), 0);
    r.width = IntOr(a, ClassID(width), 1);
    return r;
}

ParaStyle ResolvePara(TextDoc* t, const AttributeBossList& a) {
    ParaStyle p;
    p.alignment = IntOr(a, kTextAttrAlignmentBoss, 0);
    p.leftIndent = RealOr(a, kTextAttrLeftIndentBoss, 0);
    p.rightIndent = RealOr(a, kTextAttrRightIndentBoss, 0);
    p.firstLineIndent = RealOr(a, kTextAttrFirstLineIndentBoss, 0);
    // Negative space is cut to zero, so the running height in Place never moves back up over lines
    // already placed.
    p.spaceBefore = std::max<PMReal>(0, RealOr(a, kTextAttrSpaceBeforeBoss, 0));
    p.spaceAfter = std::max<PMReal>(0, RealOr(a, kTextAttrSpaceAfterBoss, 0));
    p.hyphenationMode = IntOr(a, kTextAttrHyphenationModeBoss, 0);
    p.hyphenateCapitalized = BoolOr(a, ClassID(0x1B22), kTrue);
    p.hyphenateAfterFirst = IntOr(a, ClassID(0x1B21), 2);
    p.hyphenateBeforeLast = IntOr(a, ClassID(0x1B20), 2);
    p.shortestWord = IntOr(a, ClassID(0x1B23), 5);
    UID language = UIDOf(a, kTextAttrLanguageBoss);
    // Text without a language counts as English, and so does a language whose name begins with
    // that word.
    p.english = !language.IsValid() ||
                HostLanguages::GetLanguageName(UIDRef(t->db, language)).IndexOfString(PMString("English")) == 0;
    const AttrValue* tabs = a.FindValue(kTextAttrTabsBoss);
    if (tabs) p.tabs = tabs->GetTabs();
    p.keepAllLines = BoolOr(a, ClassID(0x1B40), kFalse);
    // At least one line is always kept, so Place checks room for a paragraph's first line before
    // it starts the paragraph below others.
    p.keepFirstLines = std::max<int32>(1, IntOr(a, ClassID(0x1B3A), 1));
    p.keepLastLines = std::max<int32>(1, IntOr(a, ClassID(0x1B3B), 1));
    p.keepWithNext = std::max<int32>(0, IntOr(a, ClassID(0x1B39), 0));
    p.startParagraph = IntOr(a, ClassID(0x1B37), 0);
    p.ruleAbove = ResolveRule(a, 0x1B5C, 0x1B4D, 0x1B4C, 0x1B4E, 0x1B4F, 0x1B50, 0x1B51, 0x1B52);
    p.ruleBelow = ResolveRule(a, 0x1B5D, 0x1B54, 0x1B53, 0x1B55, 0x1B56, 0x1B57, 0x1B58, 0x1B59);
    return p;
}

// ---------------------------------------------------------------- set paragraphs, kept per story

struct StoryCache {
    std::unordered_multimap<size_t, std::shared_ptr<SetParagraph>> paragraphs;
};

// Least recently used first.
std::list<std::pair<std::pair<uint64, uint32>, StoryCache>>& Cache() {
    // A list suits this because moving or removing one entry leaves references to the others
    // valid. The key pairs the document's serial with the story's UID, since two documents can use
    // the same UID.
    static std::list<std::pair<std::pair<uint64, uint32>, StoryCache>> cache;
    return cache;
}

// The set paragraphs refer to faces that close when the host quits.
void ReleaseCache() { Cache().clear(); }

void RegisterRelease() {
    static bool hooked = false;
    // The flag keeps the quit hook from being added a second time should this function run again.
    if (!hooked) HostModuleRegistrar::AddQuitHook(&ReleaseCache);
    hooked = true;
}

const HostModuleRegistrar gRegistrar(&RegisterRelease);

StoryCache& CacheOf(TextDoc* t, UID story) {
    auto& cache = Cache();
    const auto key = std::make_pair(t->serial, story.Get());
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->first == key) {
            // Splicing moves the found entry to the most recently used end without copying its
            // paragraphs.
            cache.splice(cache.end(), cache, it);
            return cache.back().second;
        }
    // At the limit, the entry at the front, which has gone unused the longest, makes way before
    // the new one is added.
    if (cache.size() >= kCachedStories) cache.pop_front();
    cache.emplace_back(key, StoryCache());
    return cache.back().second;
}

struct Paragraph {
    // Position of the paragraph's first character in the story. Offsets within the set paragraph
    // count from here, so the same set paragraph stays usable when text before it grows or
    // shrinks.
    int32 start = 0;
    // Shared with the cache, so it outlives the cache entry for as long as a composition still
    // uses it.
    std::shared_ptr<SetParagraph> set;
};

// The story's paragraphs, set (or taken from the last composition when
// nothing they depend on changed).
class StorySetter {
public:
    StorySetter(TextDoc* t, const UIDRef& story, StoryData* s) : fT(t), fStory(story), fS(s) {
        HostPreferences::GetTextPrefs(DocRef(t), &fPrefs);
    }

    // Cuts the story into paragraphs and reuses a set paragraph from the last run wherever its
    // whole input is equal. An empty story gives an empty vector.
    std::vector<Paragraph> SetAll() {
        StoryCache& cache = CacheOf(fT, fStory.GetUID());
        StoryCache next;
        std::vector<Paragraph> out;
        // Index of the next owned item, carried from one paragraph to the next so that the items
        // are walked once. This relies on them being sorted by position.
        size_t owned = 0;
        const int32 n = fS->Length();
        for (int32 start = 0; start < n;) {
            int32 end = start;
            while (end < n && fS->text[static_cast<size_t>(end)] != TextChars::kParagraphEnd) ++end;
            // The paragraph end character belongs to the paragraph it closes, and the last
            // paragraph may lack one. A text of five characters with a paragraph end at index 2
            // gives the ranges 0 to 3 and 3 to 5.
            end = std::min(end + 1, n);
            ParaInput in = Input(start, end, &owned);
            // Taken before the input is moved into a new SetParagraph below. Different inputs can
            // share a hash, so a match counts only after the full comparison.
            const size_t hash = in.Hash();
            std::shared_ptr<SetParagraph> set;
            auto range = cache.paragraphs.equal_range(hash);
            for (auto it = range.first; it != range.second && !set; ++it)
                if (it->second->Input() == in) set = it->second;
            if (!set) set = std::make_shared<SetParagraph>(std::move(in));
            next.paragraphs.emplace(hash, set);
            out.push_back(Paragraph{start, set});
            start = end;
        }
        // The new map holds just the paragraphs this run used, so the swap drops those that have
        // left the story.
        cache.paragraphs.swap(next.paragraphs);
        return out;
    }

private:
    // Returns an index into fChars. Characters with the same paragraph and character keys share
    // one resolved style, so the attributes are looked up once per pair and not once per
    // character.
    uint32 CharStyleIndex(int32 i) {
        const auto key = std::make_pair(fS->para[static_cast<size_t>(i)], fS->chars[static_cast<size_t>(i)]);
        auto it = fCharIndex.find(key);
        if (it != fCharIndex.end()) return it->second;
        fChars.push_back(ResolveChar(fT, HostText::GetEffectiveAttributes(fStory, i), fPrefs));
        return fCharIndex[key] = static_cast<uint32>(fChars.size() - 1);
    }

    // The reference stays valid while further styles are added, because a std::map does not move
    // its elements.
    const ParaStyle& ParaStyleAt(int32 i) {
        const uint32 key = fS->para[static_cast<size_t>(i)];
        auto it = fParas.find(key);
        if (it != fParas.end()) return it->second;
        return fParas.emplace(key, ResolvePara(fT, HostText::GetEffectiveAttributes(fStory, i))).first->second;
    }

    // Gathers all that the setting of one paragraph depends on. Anything that affects the lines
    // must go in here, or SetAll would take a stale paragraph from the cache as equal.
    ParaInput Input(int32 start, int32 end, size_t* owned) {
        ParaInput in;
        in.text.assign(fS->text.begin() + start, fS->text.begin() + end);
        // The first character decides the paragraph style for the whole paragraph.
        in.para = ParaStyleAt(start);
        in.styleOfChar.resize(static_cast<size_t>(end - start));
        std::map<uint32, uint32> local;   // story-wide index (x2, +1 for small capitals) -> paragraph's
        for (int32 i = start; i < end; ++i) {
            // Doubling leaves room for a small-capitals twin of each style: style 3 becomes 6, or
            // 7 for a lowercase letter to be shrunk, and halving either gives 3 again.
            uint32 g = CharStyleIndex(i) * 2;
            const UTF32TextChar c = fS->text[static_cast<size_t>(i)];
            const bool small = fChars[g / 2].capitalization == IDrawingStyle::kCapSmallLowercase &&
                               HostUnicode::ToUpper(c) != c;
            if (small) ++g;
            auto it = local.find(g);
            // Styles are renumbered by first use within the paragraph. Its input therefore does
            // not change when the story-wide numbers do, and the cached paragraph can still match.
            if (it == local.end()) {
                CharStyle style = fChars[g / 2];
                if (small) style.size *= kSmallCapsScale;
                in.styles.push_back(style);
                it = local.emplace(g, static_cast<uint32>(in.styles.size() - 1)).first;
            }
            in.styleOfChar[static_cast<size_t>(i - start)] = it->second;
        }
        // Consumes the owned items up to the paragraph's end. An item gets a box only if its kind
        // agrees with the character at its position; others are passed over.
        while (*owned < fS->owned.size() && fS->owned[*owned].position < end) {
            const OwnedItem& o = fS->owned[(*owned)++];
            if (o.position < start) continue;
            textsetter::ItemBox box;
            box.offset = o.position - start;
            const UTF32TextChar c = fS->text[static_cast<size_t>(o.position)];
            if (c == TextChars::kAnchoredObject && o.kind == kInlineBoss) {
                auto it = fT->inlines.find(o.uid.Get());
                // If the inline or its page item cannot be found, the box is still added, without
                // a size taken from the item.
                if (it != fT->inlines.end() && fT->db->IsValidUID(it->second.item)) {
                    PMRect b = HostGeometry::GetInnerBounds(UIDRef(fT->db, it->second.item));
                    box.width = b.Width();
                    box.height = b.Height();
                }
            } else if (c == TextChars::kTextVariable && o.kind == kTextVariableInstanceBoss) {
                auto it = fT->instances.find(o.uid.Get());
                if (it != fT->instances.end()) {
                    UID v = HostTextVariables::FindVariable(DocRef(fT), it->second.variable);
                    if (v.IsValid()) box.text = HostTextVariables::GetText(UIDRef(fT->db, v)).GetUTF32String();
                }
            } else {
                continue;
            }
            in.items.push_back(box);
        }
        return in;
    }

    TextDoc* fT;
    UIDRef fStory;
    StoryData* fS;
    TextPrefs fPrefs;
    std::vector<CharStyle> fChars;
    std::map<std::pair<uint32, uint32>, uint32> fCharIndex;
    std::map<uint32, ParaStyle> fParas;
};

// ---------------------------------------------------------------- placing lines in columns

struct FrameGeom {
    UID frame;
    textsetter::ColumnGeometry g;
    int32 verticalJustification = kVJTop;
};

FrameGeom GeometryOf(const UIDRef& frame) {
    FrameGeom f;
    f.frame = frame.GetUID();
    f.g = textsetter::GetColumnGeometry(frame);
    f.verticalJustification = HostStories::GetVerticalJustification(frame);
    return f;
}

UIDRef StoryRefOf(const UIDRef& storyOrFrame) {
    if (HostStories::IsStory(storyOrFrame)) return storyOrFrame;
    UID s = HostStories::GetStory(storyOrFrame);
    return s.IsValid() ? UIDRef(storyOrFrame.GetDataBase(), s) : UIDRef();
}

// Where composition stands: a paragraph and an offset in it.
struct Cursor {
    size_t paragraph = 0;
    int32 offset = 0;
};

// The lines of the paragraph from the cursor at the width.
std::vector<SetLine> LinesFrom(std::vector<Paragraph>& paras, const Cursor& c, PMReal width) {
    // The cursor must point at an existing paragraph. When one of the lines broken from the
    // paragraph's start begins at the cursor, the rest of that break is used.
    SetParagraph& p = *paras[c.paragraph].set;
    const std::vector<SetLine>& whole = p.LinesAt(0, width);
    for (size_t i = 0; i < whole.size(); ++i)
        if (whole[i].start == c.offset) return std::vector<SetLine>(whole.begin() + static_cast<std::ptrdiff_t>(i), whole.end());
    // Reached when no line starts at the cursor, as can happen when the paragraph's earlier lines
    // were set in a column of another width. The remainder is then broken afresh from the offset.
    return p.LinesAt(c.offset, width);
}

// The story position of the cursor.
int32 PositionOf(const std::vector<Paragraph>& paras, const Cursor& c) {
    if (c.paragraph < paras.size()) return paras[c.paragraph].start + c.offset;
    // A cursor past the last paragraph stands at the end of the text, and an empty story gives 0.
    return paras.empty() ? 0 : paras.back().start + static_cast<int32>(paras.back().set->Input().text.size());
}

UTF32TextChar LastChar(const Paragraph& p, const SetLine& l) {
    return l.end > l.start ? p.set->Input().text[static_cast<size_t>(l.end - 1)] : 0;
}

// Places lines from the cursor into the frames' columns; returns the
// cursor after the last placed line.
Cursor Place(std::vector<Paragraph>& paras, const std::vector<FrameGeom>& frames, Cursor c, StoryComposition* out,
             std::vector<PlacedLine>* placed) {
    // Frames are visited even after the text has run out. Each then gets a record with no lines
    // and equal start and end, so FrameIn still finds it.
    for (size_t f = 0; f < frames.size(); ++f) {
        const FrameGeom& fg = frames[f];
        ComposedFrame cf;
        cf.frame = fg.frame;
        cf.start = PositionOf(paras, c);
        bool nextFrame = false;
        for (int32 col = 0; col < fg.g.columns && !nextFrame && c.paragraph < paras.size(); ++col) {
            // Line positions count down from the top of the column, not of the frame.
            PMReal y = 0;
            const size_t firstLine = out->lines.size();
            bool nextColumn = false;
            while (c.paragraph < paras.size() && !nextColumn) {
                Paragraph& para = paras[c.paragraph];
                const ParaStyle& ps = para.set->Input().para;
                const bool atColumnTop = out->lines.size() == firstLine;
                if (c.offset == 0 && !atColumnTop) {
                    // Start options count only below other lines. At a column top the paragraph is
                    // already where it asks to be, and obeying again would pass over one column
                    // after another without placing it.
                    if (ps.startParagraph == 1) break;
                    if (ps.startParagraph >= 2) {
                        nextFrame = true;
                        break;
                    }
                }
                std::vector<SetLine> lines = LinesFrom(paras, c, fg.g.width);
                // Space before is dropped at the top of a column and for a paragraph continued
                // from an earlier one.
                const PMReal before = (c.offset == 0 && !atColumnTop) ? ps.spaceBefore : 0;
                // Keep options: all lines together, or at least the first
                // lines, move to the next column when they do not fit here.
                if (c.offset == 0 && !atColumnTop) {
                    size_t keep = ps.keepAllLines ? lines.size()
                                                  : std::min<size_t>(lines.size(), static_cast<size_t>(ps.keepFirstLines));
                    PMReal need = before;
                    for (size_t i = 0; i < keep; ++i) need += lines[i].height;
                    // With 90 of 100 used and two kept lines of 12, 114 is needed and the
                    // paragraph moves on. The test is skipped at a column top, so a paragraph
                    // taller than any column is split there instead of never being placed.
                    if (y + need > fg.g.height + kEpsilon) break;
                }
                PMReal yy = y + before;
                size_t i = 0;
                for (; i < lines.size(); ++i) {
                    const SetLine& l = lines[i];
                    // A line taller than the column is not placed even at its top. The cursor
                    // stays put, and later columns are tried with the same line.
                    if (yy + l.height > fg.g.height + kEpsilon) break;
                    ComposedLine cl;
                    cl.frame = fg.frame;
                    cl.column = col;
                    cl.start = para.start + l.start;
                    cl.end = para.start + l.end;
                    cl.top = yy;
                    cl.height = l.height;
                    cl.baseline = yy + l.height - l.descent;
                    cl.left = l.left;
                    // Justified lines are wider than their natural width by the extra space given
                    // to each stretched character.
                    cl.width = l.naturalWidth + l.spaceExtra * textsetter::CountStretched(*para.set, l);
                    cl.hyphenated = l.hyphenated;
                    out->lines.push_back(cl);
                    // One entry goes in for each composed line, in the same order, so both lists
                    // can be walked by one index.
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
                    // Advanced line by line, so the cursor is right wherever the loop stops.
                    c.offset = l.end;
                    const UTF32TextChar ender = LastChar(para, l);
                    if (ender == TextChars::kColumnBreak) {
                        nextColumn = true;
                        // The line with the break has been placed, so it must be counted before
                        // the loop is left; otherwise i would still point at it.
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
                // A finished paragraph moves the cursor on even when it ended in a break
                // character. Its space after only lowers the start of what follows and is not part
                // of any line.
                if (c.offset >= static_cast<int32>(para.set->Input().text.size())) {
                    y += ps.spaceAfter;
                    ++c.paragraph;
                    c.offset = 0;
                } else if (i < lines.size() || !nextColumn) {
                    // This also ends the column when no lines came back for the remainder; without
                    // it the loop would repeat with an unchanged cursor.
                    break;   // the column is full
                }
            }
            // Vertical justification moves the column's lines.
            const size_t count = out->lines.size() - firstLine;
            if (count > 0 && fg.verticalJustification != kVJTop) {
                const ComposedLine& lastLine = out->lines.back();
                // Measured before the loop, since the loop moves the last line too. Three lines of
                // 20 in a column of 100 leave 40: centred lines move by 20, bottom ones by 40,
                // justified ones by 0, 20 and 40.
                const PMReal room = fg.g.height - (lastLine.top + lastLine.height);
                for (size_t k = firstLine; k < out->lines.size(); ++k) {
                    PMReal shift = 0;
                    if (fg.verticalJustification == kVJCenter) shift = room / 2;
                    if (fg.verticalJustification == kVJBottom) shift = room;
                    if (fg.verticalJustification == kVJJustify && count > 1)
                        shift = room * static_cast<PMReal>(k - firstLine) / static_cast<PMReal>(count - 1);
                    // Lines move down only, and only when there is room left. A single line in a
                    // justified column stays at the top.
                    if (room > 0) {
                        out->lines[k].top += shift;
                        out->lines[k].baseline += shift;
                    }
                }
            }
        }
        // The end is exclusive and equals the start of the next frame's range, as the cursor does
        // not move between frames.
        cf.end = PositionOf(paras, c);
        out->frames.push_back(cf);
    }
    return c;
}

const ComposedFrame* FrameIn(const StoryComposition& c, UID frame) {
    // The result points into the composition passed in and must not outlive it.
    for (const ComposedFrame& f : c.frames)
        if (f.frame == frame) return &f;
    return nil;
}

}  // namespace

namespace textsetter {

ColumnGeometry GetColumnGeometry(const UIDRef& frame) {
    ColumnGeometry g;
    PMRect b = HostGeometry::GetInnerBounds(frame);
    PMReal insets[4] = {0, 0, 0, 0};
    HostStories::GetTextInset(frame, insets);
    g.columns = std::max<int32>(1, HostStories::GetColumnCount(frame));
    g.gutter = g.columns > 1 ? HostStories::GetColumnGutter(frame) : 0;
    g.left = b.Left() + insets[0];
    g.top = b.Top() + insets[1];
    // Insets are used in the order left, top, right, bottom. A frame 210 wide with side insets of
    // 5 and two columns with a gutter of 10 gives columns of (210 - 10 - 10) / 2 = 95. Insets
    // larger than the frame give zero, not a negative size.
    g.width = std::max<PMReal>(0, (b.Width() - insets[0] - insets[2] - g.gutter * (g.columns - 1)) / g.columns);
    g.height = std::max<PMReal>(0, b.Height() - insets[1] - insets[3]);
    return g;
}

// Sets the story's paragraphs, reads the geometry of its threaded frames and places the lines.
// Fails when the story has no data or result is null; placed may be null when the caller does not
// need the set lines.
bool16 ComposeDetailed(const UIDRef& story, StoryComposition* result, std::vector<PlacedLine>* placed) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    if (!s || !result) return kFalse;
    *result = StoryComposition();
    if (placed) placed->clear();
    std::vector<Paragraph> paras = StorySetter(t, story, s).SetAll();
    std::vector<FrameGeom> frames;
    UIDList thread = HostStories::GetThread(story);
    for (int32 f = 0; f < thread.Length(); ++f) frames.push_back(GeometryOf(thread.GetRef(f)));
    Cursor c = Place(paras, frames, Cursor(), result, placed);
    // Text left after the last frame is overset, except in a story of a single character, which is
    // never reported as such.
    if (c.paragraph < paras.size() && s->Length() > 1) {
        result->oversetStart = paras[c.paragraph].start + c.offset;
        // Overset lines have no column of their own, so they are counted at the width of the last
        // frame's columns, or at zero width without frames.
        const PMReal width = frames.empty() ? 0 : frames.back().g.width;
        int32 lines = 0;
        // The first paragraph counts from the cursor, so lines already placed are left out; the
        // later ones count from their start.
        for (; c.paragraph < paras.size(); ++c.paragraph, c.offset = 0)
            lines += static_cast<int32>(LinesFrom(paras, c, width).size());
        result->oversetLines = lines;
    }
    return kTrue;
}

}  // namespace textsetter

namespace HostComposition {

bool16 Compose(const UIDRef& story, StoryComposition* result) {
    return textsetter::ComposeDetailed(story, result, nullptr);
}

ErrorCode Recompose(const UIDRef& storyOrFrame) {
    StoryComposition c;
    // The composition itself is discarded. What remains is the story's set paragraphs in the
    // cache.
    return Compose(StoryRefOf(storyOrFrame), &c) ? kSuccess : kFailure;
}

bool16 IsOverset(const UIDRef& storyOrFrame) {
    StoryComposition c;
    return Compose(StoryRefOf(storyOrFrame), &c) && c.oversetStart >= 0;
}

int32 CountOversetLines(const UIDRef& storyOrFrame) {
    StoryComposition c;
    return Compose(StoryRefOf(storyOrFrame), &c) ? c.oversetLines : 0;
}

bool16 GetFrameTextRange(const UIDRef& frame, int32* start, int32* end) {
    if (!HostPageItems::IsTextFrame(frame)) return kFalse;
    StoryComposition c;
    if (!Compose(StoryRefOf(frame), &c)) return kFalse;
    const ComposedFrame* f = FrameIn(c, frame.GetUID());
    if (!f) return kFalse;
    // Either pointer may be null when the caller wants only the other end. On failure neither is
    // written.
    if (start) *start = f->start;
    if (end) *end = f->end;
    return kTrue;
}

int32 CountFrameLines(const UIDRef& frame) {
    if (!HostPageItems::IsTextFrame(frame)) return 0;
    StoryComposition c;
    if (!Compose(StoryRefOf(frame), &c)) return 0;
    const ComposedFrame* f = FrameIn(c, frame.GetUID());
    return f ? f->lineCount : 0;
}

UID GetFrameShowing(const UIDRef& story, int32 position) {
    StoryComposition c;
    if (!Compose(StoryRefOf(story), &c)) return kInvalidUID;
    // Ranges are half-open, so a frame without text never matches. Overset positions and the end
    // of the story give kInvalidUID.
    for (const ComposedFrame& f : c.frames)
        if (position >= f.start && position < f.end) return f.frame;
    return kInvalidUID;
}

bool16 ShowsNoTextWhileOverset(const UIDRef& frame) {
    if (!HostPageItems::IsTextFrame(frame)) return kFalse;
    StoryComposition c;
    if (!Compose(StoryRefOf(frame), &c)) return kFalse;
    const ComposedFrame* f = FrameIn(c, frame.GetUID());
    // Both conditions matter: an empty frame after the end of a story that fits is not reported.
    return f && f->start == f->end && c.oversetStart >= 0;
}

int64 CountParagraphSettings() { return textsetter::CountSettings(); }

// Finds the height the frame's text needs by placing it in trial frames, then resizes the frame.
// The text is taken from where the frame starts now, so earlier frames in the thread are not
// changed.
ErrorCode FitFrameToContent(const UIDRef& frame) {
    if (!HostPageItems::IsTextFrame(frame)) return kFailure;
    UIDRef story = StoryRefOf(frame);
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    StoryComposition comp;
    if (!s || !Compose(story, &comp)) return kFailure;
    const ComposedFrame* cf = FrameIn(comp, frame.GetUID());
    if (!cf) return kFailure;
    // Compose does not hand out its paragraphs, so they are gathered again, normally from the
    // cache it has just filled.
    std::vector<Paragraph> paras = StorySetter(t, story, s).SetAll();
    FrameGeom g = GeometryOf(frame);
    // The height is read from the bottoms of the lines, which any other justification would shift,
    // in the tall column by nearly its whole height.
    g.verticalJustification = kVJTop;
    Cursor from;
    while (from.paragraph + 1 < paras.size() && paras[from.paragraph + 1].start <= cf->start) ++from.paragraph;
    // The loop above stops at the last paragraph that starts at or before the frame's text. With
    // paragraphs at 0, 10 and 25 and a frame starting at 12, that is the second one, at offset 2.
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
            std::vector<SetLine> lines = LinesFrom(paras, last, g.g.width);
            best = lines.empty() ? 0 : lines.back().height;
        }
    } else {
        // The largest bottom is taken over all lines, since with several columns the last line
        // need not be the lowest.
        for (const ComposedLine& l : all.lines) best = std::max(best, l.top + l.height);
        if (g.g.columns > 1) {
            auto fits = [&](PMReal h) {
                FrameGeom trial = g;
                trial.g.height = h;
                StoryComposition c;
                Place(paras, {trial}, from, &c, nullptr);
                return !c.frames.empty() && c.frames[0].end >= target;
            };
            // Halves the range while hi stays a height that holds the target and lo one that does
            // not. For 20 lines of 12 in two columns it starts at 240 and closes in on 120 after
            // 38 halvings; the limit of 60 bounds the loop in any case.
            PMReal lo = 0, hi = best;
            for (int k = 0; k < 60 && hi - lo > 1e-9; ++k) {
                const PMReal mid = (lo + hi) / 2;
                (fits(mid) ? hi : lo) = mid;
            }
            // The search can end slightly off the true height, partly because of kEpsilon. Placing
            // once more at hi and measuring the lines gives the exact value, 120 in the case
            // above.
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
    // The measured height is that of a column, so the top and bottom insets are added back, the
    // reverse of GetColumnGeometry. The width is unchanged, and the corner is passed in pasteboard
    // coordinates.
    return HostGeometry::Resize(items, m.Transform(inner.LeftTop()), inner.Width(), best + insets[1] + insets[3]);
}

}  // namespace HostComposition
