// Drawing documents with cairo: pages, page items and linked images.
#include "OutputRender.h"

#include "AnchoredObjects.h"
#include "Composition.h"
#include "TextAttributes.h"
#include "TextModel.h"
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
#include <vector>

namespace output {

namespace {

// The largest image the host decodes for drawing (pixels).
constexpr int64 kMaxImagePixels = 64LL * 1024 * 1024;

void JpegSilence(j_common_ptr, int) {}

// Decodes a JPEG file into an opaque cairo image; nil when it cannot be
// read. Holds no C++ object across the jump.
cairo_surface_t* DecodeJpeg(const char* path) {
    FILE* f = FileUtils::OpenRegularFile(IDFile(std::string(path)));
    if (!f) return nil;
    jpeg_decompress_struct info;
    JpegErrorManager err;
    cairo_surface_t* volatile surface = nil;
    UseJpegErrorManager(reinterpret_cast<jpeg_common_struct*>(&info), &err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        if (surface) cairo_surface_destroy(surface);
        return nil;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    if (static_cast<int64>(info.image_width) * info.image_height > kMaxImagePixels) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        return nil;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        cairo_surface_destroy(surface);
        return nil;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(w) * 3, 1);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, row, 1);
        uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            out[x] = 0xFF000000u | (static_cast<uint32_t>(row[0][x * 3]) << 16) |
                     (static_cast<uint32_t>(row[0][x * 3 + 1]) << 8) | row[0][x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    cairo_surface_mark_dirty(surface);
    return surface;
}

bool HasSignature(const std::string& path, const unsigned char* sig, size_t n) {
    FILE* f = FileUtils::OpenRegularFile(IDFile(path));
    if (!f) return false;
    unsigned char buf[8] = {0};
    size_t got = std::fread(buf, 1, n, f);
    std::fclose(f);
    return got == n && std::memcmp(buf, sig, n) == 0;
}

cairo_surface_t* DecodeImage(const std::string& path) {
    static const unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (HasSignature(path, kJpeg, sizeof kJpeg)) return DecodeJpeg(path.c_str());
    if (HasSignature(path, kPng, sizeof kPng)) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
            static_cast<int64>(cairo_image_surface_get_width(s)) * cairo_image_surface_get_height(s) <= kMaxImagePixels)
            return s;
        cairo_surface_destroy(s);
    }
    return nil;
}

cairo_matrix_t ToCairo(const PMMatrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.A(), m.B(), m.C(), m.D(), m.Tx(), m.Ty());
    return c;
}

// The colour of a swatch UID as RGB with the tint applied; false for no
// colour (kInvalidUID, the swatch "None" or a reference that is no colour).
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
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void Segment(cairo_t* cr, const PMPathPoint& from, const PMPathPoint& to) {
    if (from.type == kL && to.type == kL) cairo_line_to(cr, to.anchor.X(), to.anchor.Y());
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

bool IsLineEnd(UTF32TextChar c) {
    return c == TextChars::kParagraphEnd || c == TextChars::kForcedLineBreak || c == TextChars::kLineSeparator ||
           c == TextChars::kColumnBreak || c == TextChars::kFrameBreak || c == TextChars::kPageBreak ||
           c == TextChars::kTable;
}

// The text a text frame shows, in its inner coordinates: character by
// character where the host's composition sets its lines, each character
// advancing half its point size (the composition's measure), in its fill
// colour. Anchored objects keep their room and are not drawn here.
void DrawFrameText(cairo_t* cr, const UIDRef& frame, PMReal alpha) {
    IDataBase* db = frame.GetDataBase();
    const UIDRef story(db, HostStories::GetStory(frame));
    StoryComposition composition;
    if (!story.GetUID().IsValid() || !HostComposition::Compose(story, &composition)) return;
    const PMRect r = HostGeometry::GetInnerBounds(frame);
    PMReal insets[4] = {0, 0, 0, 0};
    HostStories::GetTextInset(frame, insets);
    const int32 columns = std::max(1, HostStories::GetColumnCount(frame));
    const PMReal gutter = columns > 1 ? HostStories::GetColumnGutter(frame) : 0;
    const double columnWidth = (r.Width() - insets[0] - insets[2] - gutter * (columns - 1)) / columns;
    cairo_save(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (const ComposedLine& line : composition.lines) {
        if (line.frame != frame.GetUID()) continue;
        double x = r.Left() + insets[0] + line.column * (columnWidth + gutter);
        const double baseline = r.Top() + insets[1] + line.top + line.height / 1.2;
        for (int32 i = line.start; i < line.end; ++i) {
            const UTF32TextChar c = HostText::GetChar(story, i);
            if (IsLineEnd(c)) continue;
            AttrValue value;
            PMReal size = 12;
            if (HostText::GetEffectiveAttribute(story, i, kTextAttrPointSizeBoss, &value) && value.GetReal() > 0)
                size = value.GetReal();
            const OwnedItem owned = c == TextChars::kAnchoredObject || c == TextChars::kTextVariable
                                        ? HostText::GetOwnedItemAt(story, i)
                                        : OwnedItem();
            if (c == TextChars::kAnchoredObject) {
                const UIDRef item = HostAnchoredObjects::GetAnchoredItem(UIDRef(db, owned.uid));
                if (item.GetDataBase()) x += HostGeometry::GetInnerBounds(item).Width();
                continue;
            }
            std::u32string text(1, static_cast<char32_t>(c));
            if (c == TextChars::kTextVariable)
                text = HostTextVariables::GetText(
                           UIDRef(db, HostTextVariables::GetInstanceVariable(UIDRef(db, owned.uid))))
                           .GetUTF32String();
            double rgb[3] = {0, 0, 0};
            const bool colored = !HostText::GetEffectiveAttribute(story, i, kTextAttrColorBoss, &value) ||
                                 ResolveColor(db, value.GetUID(), 100, rgb);
            cairo_set_font_size(cr, size);
            cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], alpha);
            for (char32_t ch : text) {
                if (colored && !HostUnicode::IsWhiteSpace(ch) && ch >= 0x20) {
                    cairo_move_to(cr, x, baseline);
                    cairo_show_text(cr, HostUnicode::EncodeUTF8(std::u32string(1, ch)).c_str());
                }
                x += size / 2;
            }
        }
    }
    cairo_new_path(cr);
    cairo_restore(cr);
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
// that drawing text loaded.
void ReleaseDrawingCaches() {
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
                DrawFrameText(cr, item, alpha);
                cairo_restore(cr);
                ShapePath(cr, item);
            }
            // A frame's content shows inside its outline.
            if (HostPageItems::CountChildren(item) > 0) cairo_clip(cr);
        }
        cairo_new_path(cr);
        cairo_set_matrix(cr, &base);   // the clip stays for the children
    }
    const int32 n = HostPageItems::CountChildren(item);
    IDataBase* db = item.GetDataBase();
    for (int32 i = 0; i < n; ++i) DrawItem(cr, UIDRef(db, HostPageItems::GetNthChild(item, i)), toTarget, context);
    cairo_restore(cr);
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

PendingFile::PendingFile(const IDFile& target) : fTarget(target.GetPath()) {
    if (fTarget.empty()) return;
    std::string pattern = fTarget + ".partXXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) return;
    fTempPath = buf.data();
    // mkstemp makes the file private; give it the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    fStream = fdopen(fd, "wb");
    if (!fStream) {
        close(fd);
        std::remove(fTempPath.c_str());
        fTempPath.clear();
    }
}

PendingFile::~PendingFile() {
    if (fStream) std::fclose(fStream);
    if (!fTempPath.empty()) std::remove(fTempPath.c_str());
}

bool PendingFile::Commit() {
    if (!fStream) return false;
    bool ok = std::ferror(fStream) == 0;
    ok = (std::fclose(fStream) == 0) && ok;
    fStream = nil;
    if (ok) ok = std::rename(fTempPath.c_str(), fTarget.c_str()) == 0;
    if (!ok) std::remove(fTempPath.c_str());
    fTempPath.clear();
    return ok;
}

namespace {
std::string NormalPath(const std::string& p) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(p, ec);
    return (ec ? std::filesystem::path(p) : abs).lexically_normal().string();
}
}  // namespace

bool ForEachBookDocument(const UIDRef& book, const std::function<bool(const UIDRef& document)>& fn) {
    if (!HostBooks::IsBook(book)) return false;
    const int32 n = HostBooks::CountContents(book);
    for (int32 i = 0; i < n; ++i) {
        const IDFile file = HostBooks::GetContentFile(UIDRef(book.GetDataBase(), HostBooks::GetNthContent(book, i)));
        const std::string wanted = NormalPath(file.GetPath());
        UIDRef document;
        for (int32 d = 0; d < HostDocuments::GetDocumentCount() && !document.GetDataBase(); ++d) {
            const UIDRef open = HostDocuments::GetNthDocument(d);
            IDFile f;
            if (HostDocuments::GetFile(open, &f) && NormalPath(f.GetPath()) == wanted) document = open;
        }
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
