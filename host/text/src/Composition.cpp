// The host's composition model (see Composition.h for the rules).
#include "Composition.h"
#include "TextStore.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "PageItems.h"
#include "Stories.h"

namespace {

using namespace textmodel;

constexpr PMReal kEpsilon = 1e-6;
constexpr PMReal kDefaultPointSize = 12;

struct Metrics {
    PMReal size = kDefaultPointSize;
    PMReal lineHeight = kDefaultPointSize * 1.2;
};

struct FrameGeom {
    UID frame;
    int32 columns = 1;
    PMReal columnWidth = 0;
    PMReal columnHeight = 0;
};

bool IsBlank(UTF32TextChar c) {
    return c == 0x20 || c == 0x09 || (c >= 0x2001 && c <= 0x200A && c != 0x2007);
}

bool EndsLine(UTF32TextChar c) {
    return c == TextChars::kParagraphEnd || c == TextChars::kForcedLineBreak || c == TextChars::kLineSeparator ||
           c == TextChars::kColumnBreak || c == TextChars::kFrameBreak || c == TextChars::kPageBreak;
}

// Per-story context: the text, the metrics of each character and the
// sizes of owned items.
class Context {
public:
    Context(TextDoc* t, const UIDRef& story, StoryData* s) : fT(t), fStory(story), fS(s) {
        for (const OwnedItem& o : s->owned) fOwned[o.position] = o;
    }

    int32 Length() const { return fS->Length(); }
    UTF32TextChar Char(int32 i) const { return fS->text[static_cast<size_t>(i)]; }

    const Metrics& MetricsAt(int32 i) {
        auto key = std::make_pair(fS->para[static_cast<size_t>(i)], fS->chars[static_cast<size_t>(i)]);
        auto it = fCache.find(key);
        if (it != fCache.end()) return it->second;
        Metrics m;
        AttrValue v;
        if (HostText::GetEffectiveAttribute(fStory, i, kTextAttrPointSizeBoss, &v) && v.GetReal() > 0) m.size = v.GetReal();
        PMReal leading = 0;
        if (HostText::GetEffectiveAttribute(fStory, i, kTextAttrLeadBoss, &v)) leading = v.GetReal();
        m.lineHeight = leading > 0 ? leading : m.size * 1.2;
        return fCache.emplace(key, m).first->second;
    }

    PMReal Width(int32 i) {
        UTF32TextChar c = Char(i);
        if (EndsLine(c)) return 0;
        PMReal half = MetricsAt(i).size / 2;
        auto owned = fOwned.find(i);
        if (owned != fOwned.end()) {
            if (c == TextChars::kAnchoredObject && owned->second.kind == kInlineBoss) return ItemBounds(owned->second).Width();
            if (c == TextChars::kTextVariable && owned->second.kind == kTextVariableInstanceBoss)
                return half * static_cast<PMReal>(VariableText(owned->second).CharCount());
        }
        return half;
    }

    PMReal LineHeight(int32 i) {
        PMReal h = MetricsAt(i).lineHeight;
        auto owned = fOwned.find(i);
        if (owned != fOwned.end() && Char(i) == TextChars::kAnchoredObject && owned->second.kind == kInlineBoss)
            h = std::max(h, ItemBounds(owned->second).Height());
        return h;
    }

    // One line from p at the width: returns its end; *height its height.
    int32 ComposeLine(int32 p, PMReal width, PMReal* height) {
        PMReal x = 0;
        int32 lastBreak = -1;
        int32 i = p, end = Length();
        while (i < Length()) {
            UTF32TextChar c = Char(i);
            if (EndsLine(c)) {
                end = i + 1;
                break;
            }
            PMReal w = Width(i);
            if (IsBlank(c)) {
                x += w;
                lastBreak = ++i;
                end = i;
                continue;
            }
            if (i > p && x + w > width + kEpsilon) {
                end = lastBreak > p ? lastBreak : i;
                break;
            }
            x += w;
            end = ++i;
        }
        PMReal h = 0;
        for (int32 k = p; k < end; ++k) h = std::max(h, LineHeight(k));
        *height = h;
        return end;
    }

private:
    PMRect ItemBounds(const OwnedItem& o) {
        auto it = fT->inlines.find(o.uid.Get());
        if (it == fT->inlines.end() || !fT->db->IsValidUID(it->second.item)) return PMRect();
        return HostGeometry::GetInnerBounds(UIDRef(fT->db, it->second.item));
    }
    PMString VariableText(const OwnedItem& o) {
        auto it = fT->instances.find(o.uid.Get());
        if (it == fT->instances.end()) return PMString();
        UID v = HostTextVariables::FindVariable(DocRef(fT), it->second.variable);
        return v.IsValid() ? HostTextVariables::GetText(UIDRef(fT->db, v)) : PMString();
    }

    TextDoc* fT;
    UIDRef fStory;
    StoryData* fS;
    std::map<int32, OwnedItem> fOwned;
    std::map<std::pair<uint32, uint32>, Metrics> fCache;
};

FrameGeom GeometryOf(const UIDRef& frame) {
    FrameGeom g;
    g.frame = frame.GetUID();
    PMRect b = HostGeometry::GetInnerBounds(frame);
    PMReal insets[4] = {0, 0, 0, 0};
    HostStories::GetTextInset(frame, insets);
    g.columns = std::max<int32>(1, HostStories::GetColumnCount(frame));
    PMReal gutter = HostStories::GetColumnGutter(frame);
    g.columnWidth = std::max<PMReal>(0, (b.Width() - insets[0] - insets[2] - gutter * (g.columns - 1)) / g.columns);
    g.columnHeight = std::max<PMReal>(0, b.Height() - insets[1] - insets[3]);
    return g;
}

UIDRef StoryRefOf(const UIDRef& storyOrFrame) {
    if (HostStories::IsStory(storyOrFrame)) return storyOrFrame;
    UID s = HostStories::GetStory(storyOrFrame);
    return s.IsValid() ? UIDRef(storyOrFrame.GetDataBase(), s) : UIDRef();
}

}  // namespace

namespace HostComposition {

bool16 Compose(const UIDRef& story, StoryComposition* result) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    if (!s || !result) return kFalse;
    *result = StoryComposition();
    Context c(t, story, s);
    UIDList thread = HostStories::GetThread(story);
    int32 p = 0;
    PMReal lastWidth = 0;
    bool haveWidth = false;
    for (int32 f = 0; f < thread.Length(); ++f) {
        FrameGeom g = GeometryOf(thread.GetRef(f));
        ComposedFrame cf;
        cf.frame = g.frame;
        cf.start = p;
        lastWidth = g.columnWidth;
        haveWidth = true;
        bool nextFrame = false;
        for (int32 col = 0; col < g.columns && !nextFrame && p < c.Length(); ++col) {
            PMReal y = 0;
            while (p < c.Length()) {
                PMReal h = 0;
                int32 end = c.ComposeLine(p, g.columnWidth, &h);
                if (y + h > g.columnHeight + kEpsilon) break;
                result->lines.push_back(ComposedLine{g.frame, col, p, end, y, h});
                ++cf.lineCount;
                y += h;
                p = end;
                UTF32TextChar ender = c.Char(end - 1);
                if (ender == TextChars::kColumnBreak) break;
                if (ender == TextChars::kFrameBreak || ender == TextChars::kPageBreak) {
                    nextFrame = true;
                    break;
                }
            }
        }
        cf.end = p;
        result->frames.push_back(cf);
    }
    if (p < c.Length() && c.Length() > 1) {
        result->oversetStart = p;
        int32 lines = 0;
        for (int32 q = p; q < c.Length(); ++lines) {
            PMReal h = 0;
            q = c.ComposeLine(q, haveWidth ? lastWidth : 0, &h);
        }
        result->oversetLines = lines;
    }
    return kTrue;
}

ErrorCode Recompose(const UIDRef& storyOrFrame) {
    StoryComposition c;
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

namespace {
const ComposedFrame* FrameIn(const StoryComposition& c, UID frame) {
    for (const ComposedFrame& f : c.frames)
        if (f.frame == frame) return &f;
    return nil;
}
}  // namespace

bool16 GetFrameTextRange(const UIDRef& frame, int32* start, int32* end) {
    if (!HostPageItems::IsTextFrame(frame)) return kFalse;
    StoryComposition c;
    if (!Compose(StoryRefOf(frame), &c)) return kFalse;
    const ComposedFrame* f = FrameIn(c, frame.GetUID());
    if (!f) return kFalse;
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
    for (const ComposedFrame& f : c.frames)
        if (position >= f.start && position < f.end) return f.frame;
    return kInvalidUID;
}

bool16 ShowsNoTextWhileOverset(const UIDRef& frame) {
    if (!HostPageItems::IsTextFrame(frame)) return kFalse;
    StoryComposition c;
    if (!Compose(StoryRefOf(frame), &c)) return kFalse;
    const ComposedFrame* f = FrameIn(c, frame.GetUID());
    return f && f->start == f->end && c.oversetStart >= 0;
}

ErrorCode FitFrameToContent(const UIDRef& frame) {
    if (!HostPageItems::IsTextFrame(frame)) return kFailure;
    UIDRef story = StoryRefOf(frame);
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    StoryComposition comp;
    if (!s || !Compose(story, &comp)) return kFailure;
    const ComposedFrame* cf = FrameIn(comp, frame.GetUID());
    if (!cf) return kFailure;
    FrameGeom g = GeometryOf(frame);
    Context c(t, story, s);

    // The lines from the frame's first character at its column width, up
    // to a frame break; a column break forces the next column.
    std::vector<PMReal> heights;
    std::vector<bool> columnEnds;
    for (int32 p = cf->start; p < c.Length();) {
        PMReal h = 0;
        int32 end = c.ComposeLine(p, g.columnWidth, &h);
        heights.push_back(h);
        UTF32TextChar ender = c.Char(end - 1);
        columnEnds.push_back(ender == TextChars::kColumnBreak);
        p = end;
        if (ender == TextChars::kFrameBreak || ender == TextChars::kPageBreak) break;
        if (g.columns == 1 && ender == TextChars::kColumnBreak) break;
    }
    if (heights.empty()) {
        heights.push_back(c.LineHeight(c.Length() - 1));
        columnEnds.push_back(false);
    }

    // The least column height that holds every line in the frame's columns.
    auto fits = [&](PMReal height) {
        int32 col = 0;
        PMReal y = 0;
        for (size_t i = 0; i < heights.size(); ++i) {
            if (y + heights[i] > height + kEpsilon) {
                if (++col >= g.columns) return false;
                y = 0;
                if (heights[i] > height + kEpsilon) return false;
            }
            y += heights[i];
            if (columnEnds[i] && i + 1 < heights.size()) {
                if (++col >= g.columns) return false;
                y = 0;
            }
        }
        return true;
    };
    PMReal total = 0;
    for (PMReal h : heights) total += h;
    PMReal best = total;
    if (g.columns > 1 && heights.size() <= 400) {
        std::set<PMReal> candidates;
        for (size_t a = 0; a < heights.size(); ++a) {
            PMReal sum = 0;
            for (size_t b = a; b < heights.size(); ++b) candidates.insert(sum += heights[b]);
        }
        for (PMReal h : candidates)
            if (fits(h)) {
                best = h;
                break;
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

}  // namespace HostComposition
