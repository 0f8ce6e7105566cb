// Drawing documents with cairo: pages, page items and linked images.
#include "OutputRender.h"

#include "ImageDecode.h"

#include "AnchoredObjects.h"
#include "Composition.h"
#include "Tables.h"
#include "TextAttributes.h"
#include "TextModel.h"
#include "TextSetter.h"
#include "TextVariables.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace output {

namespace {

void JpegSilence(j_common_ptr, int) {}

cairo_matrix_t ToCairo(const PMMatrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.A(), m.B(), m.C(), m.D(), m.Tx(), m.Ty());
    return c;
}

void PolygonPath(cairo_t* cr, const PMRect& r, int32 sides, PMReal starInset) {
    if (sides < 3) sides = 3;
    const double cx = (r.Left() + r.Right()) / 2, cy = (r.Top() + r.Bottom()) / 2;
    const double rx = r.Width() / 2, ry = r.Height() / 2;
    const bool star = starInset > 0;
    const int n = star ? sides * 2 : sides;
    const double inner = 1.0 - std::clamp(starInset, 0.0, 100.0) / 100.0;
    for (int i = 0; i < n; ++i) {
        const double a = -M_PI / 2 + 2 * M_PI * i / n;
        const double k = (star && (i % 2)) ? inner : 1.0;
        const double x = cx + rx * k * std::cos(a), y = cy + ry * k * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void Segment(cairo_t* cr, const PMPathPoint& from, const PMPathPoint& to) {
    if (from.type == kL && to.type == kL)
        cairo_line_to(cr, to.anchor.X(), to.anchor.Y());
    else
        cairo_curve_to(cr, from.right.X(), from.right.Y(), to.left.X(), to.left.Y(), to.anchor.X(), to.anchor.Y());
}

// The item's outline in its inner coordinates; false when it has none.
bool ShapePath(cairo_t* cr, const UIDRef& item) {
    const PMRect r = HostGeometry::GetInnerBounds(item);
    switch (HostPageItems::GetShape(item)) {
        case kRectangleShape:
            cairo_rectangle(cr, r.Left(), r.Top(), r.Width(), r.Height());
            return true;
        case kEllipseShape:
            if (r.Width() <= 0 || r.Height() <= 0) return false;
            cairo_save(cr);
            cairo_translate(cr, (r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2);
            cairo_scale(cr, r.Width() / 2, r.Height() / 2);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_close_path(cr);
            cairo_restore(cr);
            return true;
        case kPolygonShape:
            PolygonPath(cr, r, HostPageItems::GetPolygonSides(item), HostPageItems::GetStarInset(item));
            return true;
        case kPathShape: {
            const PMPathPointList pts = HostPageItems::GetPathPoints(item);
            if (pts.empty()) return false;
            cairo_move_to(cr, pts[0].anchor.X(), pts[0].anchor.Y());
            for (size_t i = 1; i < pts.size(); ++i) Segment(cr, pts[i - 1], pts[i]);
            if (HostPageItems::IsPathClosed(item) && pts.size() > 1) {
                Segment(cr, pts.back(), pts.front());
                cairo_close_path(cr);
            }
            return true;
        }
        default:
            return false;
    }
}

void DrawPlaceholder(cairo_t* cr, const PMRect& r) {
    cairo_rectangle(cr, r.Left(), r.Top(), r.Width(), r.Height());
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_fill_preserve(cr);
    cairo_move_to(cr, r.Left(), r.Top());
    cairo_line_to(cr, r.Right(), r.Bottom());
    cairo_move_to(cr, r.Right(), r.Top());
    cairo_line_to(cr, r.Left(), r.Bottom());
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

void FillRect(cairo_t* cr, IDataBase* db, double x, double y, double w, double h, UID color, PMReal tint,
              PMReal alpha) {
    double rgb[3] = {0, 0, 0};
    if (w <= 0 || h <= 0 || (color.IsValid() && !ResolveColor(db, color, tint, rgb))) return;
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], alpha);
    cairo_fill(cr);
}

// An allocator that leaves the elements it makes room for unwritten (as
// `new T` would): a run's glyphs are each written in their place.
template <typename T>
struct UnwrittenAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnwrittenAllocator<U>;
    };
    UnwrittenAllocator() = default;
    template <typename U>
    UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Glyphs of one character style, drawn with the text they show, so that a
// PDF reader can copy the words. In a PDF, a run without underline or
// strikethrough goes on over the lines of a frame: each cairo call costs
// the PDF surface a recorded command, its analysis and its replay. Pixels
// keep a run a line, so that glyphs of two lines that touch blend as they
// always did.
class GlyphRun {
public:
    GlyphRun(cairo_t* cr, IDataBase* db, PMReal alpha)
        : fCr(cr),
          fDb(db),
          fAlpha(alpha),
          fSpansLines(cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_PDF) {}
    ~GlyphRun() { Flush(); }

    // Glyphs in the style's face, or in `face` that stands in for it.
    void Start(const textsetter::CharStyle* style, double x, const textfaces::Face* face = nullptr) {
        if (!face) face = style->face;
        // Paragraphs each have their styles: equal ones draw alike.
        if (face == fFace && fStyle && (style == fStyle || style == fEqualStyle || *style == *fStyle)) {
            fEqualStyle = style;
            return;
        }
        Flush();
        fStyle = style;
        fFace = face;
        fLeft = fRight = x;
    }
    void Add(const textsetter::Glyph& g, double x, double baseline) {
        // made in its place: a glyph made aside and copied in is read back
        // whole right after its parts were written, which stalls
        cairo_glyph_t& out = fGlyphs.emplace_back();
        out.index = g.id;
        out.x = x + g.dx;
        out.y = baseline - fStyle->rise - g.dy;
        fGlyphText.push_back(static_cast<int>(fText.size()));
        fLineHasGlyphs = true;
    }
    // Characters [from, to) of a paragraph of one face and scale with no
    // glyph moved, all printable ASCII in the run's style, each with its
    // glyphs: placed as Add places them, their text as AddChar adds it.
    // Word spaces in [stretchFrom, stretchTo) take `spaceExtra` more.
    // Returns where the next character starts.
    double AddPlain(const char32_t* text, const textsetter::SetParagraph::PlainGlyphs& plain, int32 from,
                    int32 to, double x, double baseline, int32 stretchFrom, int32 stretchTo, double spaceExtra) {
        const double y = baseline - fStyle->rise;
        // Add adds each glyph's offset, none here: added all the same, so
        // that a place of -0 comes out as Add makes it
        const double dx = 0;
        const int32 firstGlyph = plain.firstGlyph[from];
        size_t g = fGlyphs.size();
        const size_t t = fText.size();
        fGlyphs.resize(g + static_cast<size_t>(plain.firstGlyph[to] - firstGlyph));
        fGlyphText.resize(fGlyphs.size());
        fText.resize(t + static_cast<size_t>(to - from));
        cairo_glyph_t* glyphs = fGlyphs.data();
        int* glyphText = fGlyphText.data();
        char* chars = fText.data() + t;
        for (int32 k = from; k < to; ++k) {
            const UTF32TextChar c = text[k];
            const int at = static_cast<int>(t) + (k - from);
            double gx = x;
            // the character's advance, when not kept: its glyphs' sum from 0
            double sum = 0;
            for (int32 n = plain.firstGlyph[k]; n < plain.firstGlyph[k + 1]; ++n, ++g) {
                glyphs[g].index = plain.glyphs[n].id;
                glyphs[g].x = gx + dx;
                glyphs[g].y = y;
                glyphText[g] = at;
                const double advance = plain.glyphs[n].advance * plain.sx;
                gx += advance;
                sum += advance;
            }
            x += plain.advances ? plain.advances[k] : sum;
            if (c == 0x20 && k >= stretchFrom && k < stretchTo) x += spaceExtra;
            chars[k - from] = static_cast<char>(c);
        }
        fLineHasGlyphs = true;
        fRight = x;
        return x;
    }
    void AddText(const std::u32string& text, double right) {
        if (!text.empty()) StartText();
        fText += HostUnicode::EncodeUTF8(text);
        fRight = right;
    }
    // One character's text (most are ASCII).
    void AddChar(UTF32TextChar c, double right) {
        StartText();
        if (c < 0x80)
            fText += static_cast<char>(c);
        else
            fText += HostUnicode::EncodeUTF8(std::u32string(1, c));
        fRight = right;
    }
    void SetBaseline(double baseline) { fBaseline = baseline; }
    // Room for about as many glyphs and bytes of text.
    void Reserve(size_t glyphs) {
        fGlyphs.reserve(glyphs);
        fGlyphText.reserve(glyphs);
        fText.reserve(glyphs);
    }
    // Text ahead of a line's first glyph belongs to that glyph, as it
    // would when the line had a run of its own.
    void StartText() {
        if (fLineHasGlyphs || fGlyphs.empty()) return;
        const textsetter::CharStyle* style = fStyle;
        const textfaces::Face* face = fFace;
        Flush();
        Start(style, fRight, face);
    }
    // A new line starts; a run with lines drawn under or through its
    // glyphs ends with its line.
    void StartLine() {
        if (!fSpansLines || (fStyle && (fStyle->underline || fStyle->strikethrough))) Flush();
        fLineHasGlyphs = false;
    }

    void Flush() {
        if (fStyle && fStyle->face && fFace && fFace->cairo && !fGlyphs.empty()) Draw();
        fGlyphs.clear();
        fGlyphText.clear();
        fText.clear();
        fStyle = nullptr;
        fEqualStyle = nullptr;
        fFace = nullptr;
    }

private:
    void Draw() {
        const textsetter::CharStyle& s = *fStyle;
        double rgb[3] = {0, 0, 0};
        if (s.color.IsValid() && !ResolveColor(fDb, s.color, s.tint, rgb)) return;
        // Clusters: the glyphs of one character (or ligature) with its
        // bytes, from its first glyph's to the next cluster's (the first
        // from the text's start, the last to its end).
        std::vector<cairo_text_cluster_t> clusters;
        clusters.reserve(fGlyphs.size());
        size_t bytes = 0;
        int from = 0;
        const auto close = [&](int to) {
            clusters.back().num_bytes = std::max(0, to - from);
            bytes += static_cast<size_t>(clusters.back().num_bytes);
        };
        for (size_t g = 0; g < fGlyphs.size(); ++g) {
            if (g > 0 && fGlyphText[g] == fGlyphText[g - 1]) {
                ++clusters.back().num_glyphs;
                continue;
            }
            if (g > 0) {
                close(fGlyphText[g]);
                from = fGlyphText[g];
            }
            clusters.push_back(cairo_text_cluster_t{0, 1});
        }
        if (!clusters.empty()) close(static_cast<int>(fText.size()));
        cairo_set_font_face(fCr, fFace->cairo);
        cairo_matrix_t m;
        cairo_matrix_init(&m, s.size * s.horizontalScale, 0, 0, s.size * s.verticalScale, 0, 0);
        cairo_set_font_matrix(fCr, &m);
        cairo_set_source_rgba(fCr, rgb[0], rgb[1], rgb[2], fAlpha);
        // Clusters that do not cover the text exactly would put the
        // context in an error state: then the glyphs go without their text.
        if (bytes == fText.size())
            cairo_show_text_glyphs(fCr, fText.c_str(), static_cast<int>(fText.size()), fGlyphs.data(),
                                   static_cast<int>(fGlyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                                   static_cast<cairo_text_cluster_flags_t>(0));
        else
            cairo_show_glyphs(fCr, fGlyphs.data(), static_cast<int>(fGlyphs.size()));
        const double y = fBaseline - s.rise;
        if (s.underline) {
            const double weight = s.underlineLine.weight > 0 ? s.underlineLine.weight
                                                             : std::max(0.1, s.face->underlineThickness * s.size);
            const double below =
                s.underlineLine.offset > 0 ? s.underlineLine.offset : -s.face->underlinePosition * s.size;
            DrawDecoration(y + below, weight, s.underlineLine);
        }
        if (s.strikethrough) {
            const double weight = s.strikethroughLine.weight > 0 ? s.strikethroughLine.weight
                                                                 : std::max(0.1, s.face->strikeoutThickness * s.size);
            const double above =
                s.strikethroughLine.offset > 0 ? s.strikethroughLine.offset : s.face->strikeoutPosition * s.size;
            DrawDecoration(y - above, weight, s.strikethroughLine);
        }
    }

    // A line of its own colour and tint, else of the text's.
    void DrawDecoration(double top, double weight, const textsetter::CharStyle::Decoration& d) {
        const bool own = d.color.IsValid();
        FillRect(fCr, fDb, fLeft, top, fRight - fLeft, weight, own ? d.color : fStyle->color,
                 own ? (d.tint > 0 ? d.tint : 100) : fStyle->tint, fAlpha);
    }

    cairo_t* fCr;
    IDataBase* fDb;
    PMReal fAlpha;
    bool fSpansLines;
    const textsetter::CharStyle* fStyle = nullptr;
    const textsetter::CharStyle* fEqualStyle = nullptr;  // the last style found equal to fStyle
    const textfaces::Face* fFace = nullptr;
    std::vector<cairo_glyph_t, UnwrittenAllocator<cairo_glyph_t>> fGlyphs;
    std::vector<int, UnwrittenAllocator<int>> fGlyphText;  // per glyph: its character's first byte in fText
    std::string fText;
    double fLeft = 0, fRight = 0, fBaseline = 0;
    bool fLineHasGlyphs = false;
};

void DrawRule(cairo_t* cr, IDataBase* db, const textsetter::RuleStyle& rule, double left, double right, double y,
              PMReal alpha) {
    if (!rule.on || rule.weight <= 0) return;
    FillRect(cr, db, left + rule.leftIndent, y, right - left - rule.leftIndent - rule.rightIndent, rule.weight,
             rule.color, rule.tint, alpha);
}

// A tab's leader: copies of its text on a grid of the text's width from
// the column's edge, so leaders of lines one above another line up.
void DrawLeader(GlyphRun& run, const textsetter::SetParagraph& p, int32 offset, const std::u32string& leader,
                double columnLeft, double from, double to, double baseline) {
    const std::vector<textsetter::Glyph> glyphs = p.ShapeInStyle(offset, leader);
    double width = 0;
    for (const textsetter::Glyph& g : glyphs) width += g.advance;
    if (width <= 0) return;
    const textsetter::ParaInput& in = p.Input();
    run.Start(&in.StyleOf(static_cast<size_t>(offset)), from);
    run.SetBaseline(baseline);
    for (double at = columnLeft + std::ceil((from - columnLeft) / width - 1e-9) * width; at + width <= to + 1e-9;
         at += width) {
        double gx = at;
        for (const textsetter::Glyph& g : glyphs) {
            run.Add(g, gx, baseline);
            gx += g.advance;
        }
        run.AddText(leader, at + width);
    }
    run.Flush();
}

// Printable ASCII: shown as it is, its text one byte.
inline bool IsPlainChar(UTF32TextChar c) { return c >= 0x20 && c < 0x7F; }

// One composed line at its column's left edge and baseline; its glyphs go
// on in `run`.
void DrawLine(GlyphRun& run, cairo_t* cr, IDataBase* db, const textsetter::PlacedLine& placed, double columnLeft,
              double columnWidth, double baseline, PMReal alpha) {
    const textsetter::SetParagraph& p = *placed.paragraph;
    const textsetter::ParaInput& in = p.Input();
    const textsetter::SetLine& l = placed.set;
    // Paragraph rules: above the first line's baseline by the offset, below
    // the last line's by the offset; across the column or the line's text.
    const bool textWidth = placed.firstOfParagraph ? in.para.ruleAbove.width == 2 : in.para.ruleBelow.width == 2;
    const double ruleLeft = textWidth ? columnLeft + l.left : columnLeft + in.para.leftIndent;
    const double ruleRight =
        textWidth ? columnLeft + l.left + l.naturalWidth : columnLeft + columnWidth - in.para.rightIndent;
    run.StartLine();
    // The rules go over the lines drawn before them.
    const bool above = placed.firstOfParagraph && in.para.ruleAbove.on && in.para.ruleAbove.weight > 0;
    const bool below = placed.lastOfParagraph && in.para.ruleBelow.on && in.para.ruleBelow.weight > 0;
    if (above || below) run.Flush();
    if (placed.firstOfParagraph)
        DrawRule(cr, db, in.para.ruleAbove, ruleLeft, ruleRight,
                 baseline - in.para.ruleAbove.offset - in.para.ruleAbove.weight, alpha);
    if (placed.lastOfParagraph)
        DrawRule(cr, db, in.para.ruleBelow, ruleLeft, ruleRight, baseline + in.para.ruleBelow.offset, alpha);

    double x = columnLeft + l.left;
    size_t tab = 0;
    // Printable ASCII of a paragraph in one face and scale, shown as it
    // is, reads its glyphs straight from the paragraph.
    textsetter::SetParagraph::PlainGlyphs plain;
    const bool plainGlyphs = p.GetPlainGlyphs(&plain) && l.end <= static_cast<int32>(in.text.size());
    for (int32 k = l.start; k < l.end; ++k) {
        const UTF32TextChar c = in.text[static_cast<size_t>(k)];
        const textsetter::CharStyle* style = &in.StyleOf(static_cast<size_t>(k));
        if (plainGlyphs && IsPlainChar(c) && style->capitalization == IDrawingStyle::kCapNormal &&
            plain.firstGlyph[k + 1] > plain.firstGlyph[k]) {
            // the characters that follow in the style, each with glyphs
            const uint32 styleIndex = in.CharStyleIndex(static_cast<size_t>(k));
            int32 to = k + 1;
            while (to < l.end && IsPlainChar(in.text[static_cast<size_t>(to)]) &&
                   in.CharStyleIndex(static_cast<size_t>(to)) == styleIndex &&
                   plain.firstGlyph[to + 1] > plain.firstGlyph[to])
                ++to;
            run.Start(style, x, plain.face);
            run.SetBaseline(baseline);
            x = run.AddPlain(in.text.data(), plain, k, to, x, baseline, l.stretchFrom, l.stretchTo, l.spaceExtra);
            k = to - 1;
            continue;
        }
        if (textsetter::IsLineEnd(c)) continue;
        if (c == 0x09) {
            run.Flush();
            const double width = tab < l.tabAdvances.size() ? l.tabAdvances[tab] : 0;
            const int32 stop = tab < l.tabStops.size() ? l.tabStops[tab] : -1;
            ++tab;
            if (stop >= 0 && !in.para.tabs[stop].leader.IsEmpty())
                DrawLeader(run, p, k, in.para.tabs[stop].leader.GetUTF32String(), columnLeft, x, x + width, baseline);
            x += width;
            continue;
        }
        const int32 count = p.CountGlyphsOf(k);
        const textsetter::Glyph first = count > 0 ? p.GetGlyphOf(k, 0) : textsetter::Glyph();
        run.Start(style, x, count > 0 ? first.face : nullptr);
        run.SetBaseline(baseline);
        double gx = x;
        for (int32 g = 0; g < count; ++g) {
            const textsetter::Glyph glyph = g == 0 ? first : p.GetGlyphOf(k, g);
            run.Add(glyph, gx, baseline);
            gx += glyph.advance;
        }
        x += p.AdvanceOf(k);
        if (textsetter::IsWordSpace(c) && k >= l.stretchFrom && k < l.stretchTo) x += l.spaceExtra;
        const UTF32TextChar shown = style->capitalization != IDrawingStyle::kCapNormal ? HostUnicode::ToUpper(c) : c;
        if (c == TextChars::kTextVariable) {
            std::u32string variable(1, shown);
            for (const textsetter::ItemBox& item : in.items)
                if (item.offset == k) variable = item.text;
            run.AddText(variable, x);
        } else if (c == TextChars::kAnchoredObject || c == 0x00AD || c < 0x20) {
            run.AddText(std::u32string(), x);
        } else {
            run.AddChar(shown, x);
        }
    }
    if (l.hyphenated && l.end > l.start) {
        const textsetter::Glyph hyphen = p.HyphenFor(l.end - 1);
        run.Start(&in.StyleOf(static_cast<size_t>(l.end - 1)), x);
        run.Add(hyphen, x, baseline);
        run.AddText(U"-", x + hyphen.advance);
    }
}

// The text a text frame shows, in its inner coordinates, as the host's
// composition sets it: shaped glyphs in their faces, colours and tints,
// underlines, strikethroughs and paragraph rules. Anchored objects keep
// their room and are drawn as the frame's children.
void DrawFrameText(cairo_t* cr, const UIDRef& frame, PMReal alpha, RenderContext& context) {
    const UIDRef story(frame.GetDataBase(), HostStories::GetStory(frame));
    if (!story.GetUID().IsValid()) return;
    if (!context.KeepsStoryLines()) {
        DrawStoryText(cr, story, frame.GetUID(), textsetter::GetColumnGeometry(frame), alpha);
        return;
    }
    size_t first = 0, end = 0;
    const textsetter::PlacedStoryLines* kept = context.GetFrameLines(story, frame.GetUID(), &first, &end);
    if (!kept) return;
    DrawLines(cr, story, kept->lines.data() + first, kept->placed.data() + first, end - first,
              textsetter::GetColumnGeometry(frame), alpha);
}

void DrawImage(cairo_t* cr, const UIDRef& image, PMReal alpha, RenderContext& context) {
    const PMRect r = HostGeometry::GetInnerBounds(image);
    if (r.Width() <= 0 || r.Height() <= 0) return;
    UID link = HostLinks::GetLinkOf(image);
    IDFile file = link.IsValid() ? HostLinks::GetURI(UIDRef(image.GetDataBase(), link)).ToFile() : IDFile();
    cairo_surface_t* surface = file.IsEmpty() ? nil : context.GetImage(file.GetPath());
    if (!surface) {
        DrawPlaceholder(cr, r);
        return;
    }
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, r.Left(), r.Top());
    cairo_scale(cr, r.Width() / w, r.Height() / h);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// When the host quits, cairo and fontconfig let go of the fonts and caches
// that drawing text loaded (after the text setter closed its faces).
void ReleaseDrawingCaches() {
    textfaces::ReleaseFaces();
    cairo_debug_reset_static_data();
    FcFini();
}

void RegisterDrawing() {
    static bool hooked = false;
    if (!hooked) HostModuleRegistrar::AddQuitHook(&ReleaseDrawingCaches);
    hooked = true;
}

const HostModuleRegistrar gRegistrar(&RegisterDrawing);

}  // namespace

void DrawStoryText(cairo_t* cr, const UIDRef& story, UID frame, const textsetter::ColumnGeometry& g, PMReal alpha) {
    std::vector<ComposedLine> lines;
    std::vector<textsetter::PlacedLine> placed;
    if (!textsetter::GetPlacedFrameLines(story, frame, &lines, &placed)) return;
    DrawLines(cr, story, lines.data(), placed.data(), std::min(lines.size(), placed.size()), g, alpha);
}

void DrawLines(cairo_t* cr, const UIDRef& story, const ComposedLine* lines, const textsetter::PlacedLine* placed,
               size_t count, const textsetter::ColumnGeometry& g, PMReal alpha) {
    IDataBase* db = story.GetDataBase();
    cairo_save(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    GlyphRun run(cr, db, alpha);
    size_t characters = 0;
    for (size_t n = 0; n < count; ++n)
        characters += static_cast<size_t>(std::max<int32>(0, placed[n].set.end - placed[n].set.start));
    run.Reserve(characters);
    for (size_t n = 0; n < count; ++n) {
        const ComposedLine& line = lines[n];
        const double left = g.left + line.column * (g.width + g.gutter);
        if (!placed[n].set.row) {
            DrawLine(run, cr, db, placed[n], left, g.width, g.top + line.baseline, alpha);
            continue;
        }
        run.Flush();
        // A table row's line: the rows its character stands for.
        for (int32 at = line.start; at < line.end; ++at) {
            const UIDRef table = HostTables::GetTableAt(story, at);
            if (!table.GetDataBase()) continue;
            const int32 k = at - HostTables::GetAnchorPosition(table);
            const int32 header = HostTables::GetHeaderRowCount(table), body = HostTables::GetBodyRowCount(table);
            const int32 first = k == 0 ? 0 : header + k;
            const int32 last = k == body - 1 ? HostTables::GetRowCount(table) : header + k + 1;
            DrawTableRows(cr, table, first, last, left, g.top + line.top, alpha);
        }
    }
    run.Flush();
    cairo_new_path(cr);
    cairo_restore(cr);
}

bool ResolveColor(IDataBase* db, UID color, PMReal tint, double rgb[3]) {
    if (!color.IsValid()) return false;
    UIDRef ref(db, color);
    const int32 space = HostSwatches::GetColorSpace(ref);
    std::vector<PMReal> c = HostSwatches::GetComponents(ref);
    const double t = std::clamp(tint, 0.0, 100.0) / 100.0;
    if (space == kPMCsCMYK && c.size() == 4) {
        for (int i = 0; i < 3; ++i) rgb[i] = (1.0 - c[i] * t) * (1.0 - c[3] * t);
        return true;
    }
    if (space == kPMCsRGB && c.size() == 3) {
        for (int i = 0; i < 3; ++i) rgb[i] = 1.0 - (1.0 - c[i]) * t;
        return true;
    }
    return false;
}

void JpegErrorExit(j_common_ptr info) {
    JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(info->err);
    std::longjmp(err->jump, 1);
}

void UseJpegErrorManager(jpeg_common_struct* info, JpegErrorManager* manager) {
    info->err = jpeg_std_error(&manager->base);
    manager->base.error_exit = JpegErrorExit;
    manager->base.emit_message = JpegSilence;
}

RenderContext::~RenderContext() {
    for (auto& e : fImages)
        if (e.second) cairo_surface_destroy(e.second);
}

bool16 RenderContext::ShowsLayer(const UIDRef& layer) const {
    if (!HostLayers::IsDocumentLayer(layer) || HostLayers::IsPagesLayer(layer)) return kFalse;
    if (!fDrawHidden && !HostLayers::IsVisible(layer)) return kFalse;
    if (!fDrawNonPrinting && !HostLayers::IsPrintable(layer)) return kFalse;
    return kTrue;
}

const textsetter::PlacedStoryLines* RenderContext::GetFrameLines(const UIDRef& story, UID frame, size_t* first,
                                                                 size_t* end) {
    KeptStory& kept = fStories[{story.GetDataBase(), story.GetUID().Get()}];
    if (!kept.valid) {
        if (!textsetter::GetPlacedStoryLines(story, &kept.lines)) {
            fStories.erase({story.GetDataBase(), story.GetUID().Get()});
            return nil;
        }
        kept.valid = kTrue;
        for (size_t f = 0; f < kept.lines.frames.size(); ++f) kept.frameIndex.emplace(kept.lines.frames[f].Get(), f);
    }
    *first = *end = 0;
    const auto it = kept.frameIndex.find(frame.Get());
    if (it != kept.frameIndex.end()) {
        const size_t shown = std::min(kept.lines.lines.size(), kept.lines.placed.size());
        *first = std::min(kept.lines.frameLines[it->second], shown);
        *end = std::max(*first, std::min(kept.lines.frameLines[it->second + 1], shown));
    }
    return &kept.lines;
}

cairo_surface_t* RenderContext::GetImage(const std::string& path) {
    auto it = fImages.find(path);
    if (it != fImages.end()) return it->second;
    cairo_surface_t* s = DecodeImage(path);
    fImages[path] = s;
    return s;
}

void DrawItem(cairo_t* cr, const UIDRef& item, const PMMatrix& toTarget, RenderContext& context) {
    const PageItemKind kind = HostPageItems::GetKind(item);
    if (kind == kNoPageItem) return;
    const PMReal alpha = std::clamp(HostAppearance::GetOpacity(item), 0.0, 100.0) / 100.0;
    const cairo_matrix_t m = ToCairo(HostGeometry::GetInnerToPasteboard(item) * toTarget);
    cairo_save(cr);
    if (kind == kImageItem) {
        cairo_transform(cr, &m);
        DrawImage(cr, item, alpha, context);
        cairo_restore(cr);
        return;
    }
    if (kind == kSplineItem) {
        cairo_matrix_t base;
        cairo_get_matrix(cr, &base);
        cairo_transform(cr, &m);
        cairo_new_path(cr);
        if (ShapePath(cr, item)) {
            IDataBase* db = item.GetDataBase();
            double rgb[3];
            if (ResolveColor(db, HostAppearance::GetFillColor(item), HostAppearance::GetFillTint(item), rgb)) {
                cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], alpha);
                cairo_fill_preserve(cr);
            }
            const PMReal weight = HostAppearance::GetStrokeWeight(item);
            if (weight > 0 &&
                ResolveColor(db, HostAppearance::GetStrokeColor(item), HostAppearance::GetStrokeTint(item), rgb)) {
                cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], alpha);
                cairo_set_line_width(cr, weight);
                cairo_stroke_preserve(cr);
            }
            if (HostPageItems::IsTextFrame(item)) {
                cairo_save(cr);
                cairo_new_path(cr);
                DrawFrameText(cr, item, alpha, context);
                cairo_restore(cr);
                ShapePath(cr, item);
            }
            // A frame's content shows inside its outline (a text frame's
            // anchored objects stand where composition puts them).
            if (HostPageItems::CountChildren(item) > 0 && !HostPageItems::IsTextFrame(item)) cairo_clip(cr);
        }
        cairo_new_path(cr);
        cairo_set_matrix(cr, &base);  // the clip stays for the children
    }
    const int32 n = HostPageItems::CountChildren(item);
    IDataBase* db = item.GetDataBase();
    for (int32 i = 0; i < n; ++i) {
        const UIDRef child(db, HostPageItems::GetNthChild(item, i));
        if (!HostComposition::GetAnchoredPlacement(child).anchored) DrawItem(cr, child, toTarget, context);
    }
    if (kind == kSplineItem && HostPageItems::IsTextFrame(item)) DrawAnchoredItems(cr, item, toTarget, context);
    cairo_restore(cr);
}

void DrawAnchoredItems(cairo_t* cr, const UIDRef& frame, const PMMatrix& toTarget, RenderContext& context) {
    IDataBase* db = frame.GetDataBase();
    const UIDRef story(db, HostStories::GetStory(frame));
    if (!story.GetUID().IsValid()) return;
    for (const OwnedItem& o : HostText::GetOwnedItems(story)) {
        if (o.kind != kInlineBoss) continue;
        const UIDRef item = HostAnchoredObjects::GetAnchoredItem(UIDRef(db, o.uid));
        if (!item.GetDataBase()) continue;
        const HostComposition::AnchoredPlacement placement = HostComposition::GetAnchoredPlacement(item);
        if (!placement.shown || placement.frame != frame.GetUID()) continue;
        DrawItem(cr, item, PMMatrix::Translation(placement.offset.X(), placement.offset.Y()) * toTarget, context);
    }
}

void DrawPage(cairo_t* cr, const UIDRef& page, RenderContext& context) {
    IDataBase* db = page.GetDataBase();
    const UIDRef document = HostDocuments::GetDocumentOf(page);
    if (!db || !HostPages::IsPage(page) || !document.GetDataBase()) return;
    const PMRect bounds = HostPages::GetPageBounds(page);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, bounds.Width(), bounds.Height());
    cairo_clip(cr);

    const PMMatrix pasteboardToPage = HostPages::GetPageToPasteboard(page).Inverse();
    const UIDRef spread(db, HostSpreads::GetSpreadOf(page));
    const UID masterPage = HostMasters::GetMasterPageFor(page);
    PMMatrix masterToPage;
    UIDList masterItems(db);
    if (masterPage.IsValid()) {
        masterToPage = HostPages::GetPageToPasteboard(UIDRef(db, masterPage)).Inverse();
        masterItems = HostMasters::GetMasterPageItems(UIDRef(db, masterPage));
    }
    // Layers run from front (index 1) to back; draw from the back.
    for (int32 li = HostLayers::CountLayers(document) - 1; li >= 1; --li) {
        const UIDRef layer(db, HostLayers::GetNthLayer(document, li));
        if (!context.ShowsLayer(layer)) continue;
        for (int32 i = 0; i < masterItems.Length(); ++i) {
            const UIDRef item = masterItems.GetRef(i);
            if (HostLayers::GetDocumentLayer(item) != layer.GetUID() || HostMasters::IsOverridden(item, page)) continue;
            DrawItem(cr, item, masterToPage, context);
        }
        const UIDRef spreadLayer(db, HostLayers::GetSpreadLayer(spread, layer));
        const int32 n = HostPageItems::CountChildren(spreadLayer);
        for (int32 i = 0; i < n; ++i)
            DrawItem(cr, UIDRef(db, HostPageItems::GetNthChild(spreadLayer, i)), pasteboardToPage, context);
    }
    cairo_restore(cr);
}

bool ForEachBookDocument(const UIDRef& book, const std::function<bool(const UIDRef& document)>& fn) {
    if (!HostBooks::IsBook(book)) return false;
    const int32 n = HostBooks::CountContents(book);
    for (int32 i = 0; i < n; ++i) {
        const IDFile file = HostBooks::GetContentFile(UIDRef(book.GetDataBase(), HostBooks::GetNthContent(book, i)));
        UIDRef document = HostDocuments::FindDocument(file);
        bool opened = false;
        if (!document.GetDataBase()) {
            const UIDRef front = HostDocuments::GetFrontDocument();
            document = HostDocuments::OpenDocument(file);
            if (!document.GetDataBase()) return false;
            opened = true;
            if (front.GetDataBase()) HostDocuments::SetFrontDocument(front);
        }
        const bool ok = fn(document);
        if (opened) HostDocuments::CloseDocument(document);
        if (!ok) return false;
    }
    return true;
}

}  // namespace output
