// Graphics ports drawn with cairo, pictures in memory, and the colours of
// the user interface.
#include "GraphicsPort.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "HostIDs.h"
#include "HostRegistration.h"
#include "IControlView.h"
#include "ISession.h"
#include "ImageImport.h"
#include "OutputRender.h"
#include "UIExtrasIDs.h"
#include "UIIDs.h"

namespace {

constexpr const char* kFaceName = "DejaVu Sans";
// Longest side in pixels for a GraphicsSurface, which clamps to it, and for the target of
// DrawImageFile, which refuses anything larger.
constexpr int32 kMaxSide = 16384;

// Turns the port's calls into cairo calls on a borrowed context. The port takes no reference and
// never destroys fCr, so whoever made the context must keep it alive as long as the port is used.
class CairoGraphicsPort : public IGraphicsPort {
public:
    explicit CairoGraphicsPort(cairo_t* cr) : fCr(cr) {}

    void SaveState() override { cairo_save(fCr); }
    void RestoreState() override { cairo_restore(fCr); }
    void SetRGBColor(PMReal r, PMReal g, PMReal b) override {
        cairo_set_source_rgb(fCr, std::clamp(r, 0.0, 1.0), std::clamp(g, 0.0, 1.0), std::clamp(b, 0.0, 1.0));
    }
    void SetLineWidth(PMReal width) override { cairo_set_line_width(fCr, std::max(0.0, width)); }
    void SetMiterLimit(PMReal limit) override { cairo_set_miter_limit(fCr, std::max(1.0, limit)); }
    void StartNewPath() override { cairo_new_path(fCr); }
    void AddRectPath(PMReal left, PMReal top, PMReal width, PMReal height) override {
        cairo_rectangle(fCr, left, top, width, height);
    }
    void MoveTo(PMReal x, PMReal y) override { cairo_move_to(fCr, x, y); }
    void LineTo(PMReal x, PMReal y) override { cairo_line_to(fCr, x, y); }
    void ClosePath() override { cairo_close_path(fCr); }
    // Fill, Stroke and ClipToPath each use up the current path, so a shape that is to be filled
    // and then outlined has to be built twice.
    void Fill() override { cairo_fill(fCr); }
    void Stroke() override { cairo_stroke(fCr); }
    // A clip can only shrink: the new path is intersected with the clip in force, and only
    // RestoreState to an earlier SaveState widens it again.
    void ClipToPath() override { cairo_clip(fCr); }
    void Translate(PMReal dx, PMReal dy) override { cairo_translate(fCr, dx, dy); }
    void Scale(PMReal sx, PMReal sy) override {
        // A zero factor would make cairo's matrix impossible to invert and put the context into a
        // lasting error state in which later drawing does nothing, so the call is skipped and the
        // old scale stays.
        if (sx != 0 && sy != 0) cairo_scale(fCr, sx, sy);
    }

    // Copies 24-bit RGB pixels into a temporary cairo surface and paints that through the matrix.
    // Input it can't read gives kFalse, with nothing drawn.
    bool16 DrawImage(const AGMImageRecord& image, const PMMatrix& matrix) override {
        // The bounds are read as left, top, right, bottom.
        const int32 w = image.bounds[2] - image.bounds[0], h = image.bounds[3] - image.bounds[1];
        // Rows may be longer than their pixels, since byteWidth is the step between them, but
        // never shorter: a width of 10 needs at least 30 bytes.
        if (!image.baseAddr || image.colorSpace != AGMImageRecord::kRGBColorSpace || image.bitsPerPixel != 24 ||
            w <= 0 || h <= 0 || image.byteWidth < w * 3)
            return kFalse;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        // On failure cairo returns an error surface, not null, so the status has to be asked for.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return kFalse;
        }
        // Direct access to the pixels has to stand between this flush and the mark_dirty below, or
        // cairo may work from stale contents.
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        const uint8* in = static_cast<const uint8*>(image.baseAddr);
        for (int32 y = 0; y < h; ++y) {
            // Source and target rows are stepped separately because cairo chooses its own stride.
            // Each pixel is written as one native word: the bytes 12, 34, 56 (hex) become
            // 0xFF123456.
            uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            const uint8* row = in + static_cast<size_t>(y) * image.byteWidth;
            for (int32 x = 0; x < w; ++x)
                out[x] = 0xFF000000u | (static_cast<uint32_t>(row[x * 3]) << 16) |
                         (static_cast<uint32_t>(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
        }
        cairo_surface_mark_dirty(s);
        // Keeps the image's matrix and source out of the caller's state. The restore also lets go
        // of the source surface before it is destroyed.
        cairo_save(fCr);
        cairo_matrix_t m;
        cairo_matrix_init(&m, matrix.A(), matrix.B(), matrix.C(), matrix.D(), matrix.Tx(), matrix.Ty());
        cairo_transform(fCr, &m);
        cairo_set_source_surface(fCr, s, 0, 0);
        cairo_rectangle(fCr, 0, 0, w, h);
        cairo_fill(fCr);
        cairo_restore(fCr);
        cairo_surface_destroy(s);
        return kTrue;
    }

    // Fits the picture into the rectangle with its proportions kept and centres it. A 400 x 200
    // picture in a 100 x 100 rectangle gets the scale min(0.25, 0.5) = 0.25, is drawn 100 x 50 and
    // starts 25 below the top.
    bool16 DrawImageFile(const IDFile& file, const PMRect& into) override {
        const int32 w = static_cast<int32>(into.Width()), h = static_cast<int32>(into.Height());
        // The sides were cut to whole numbers above, so a rectangle narrower or lower than 1
        // counts as empty.
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return kFalse;
        RGBImage image;
        if (!HostImageImport::ReadImage(file, &image)) return kFalse;
        const PMReal scale = std::min(static_cast<PMReal>(w) / image.width, static_cast<PMReal>(h) / image.height);
        AGMImageRecord record;
        // The bounds are 16-bit, so larger sides are capped to keep them from wrapping negative.
        // byteWidth below still uses the full width, so the rows stay aligned.
        record.bounds[2] = static_cast<int16>(std::min(image.width, 32767));
        record.bounds[3] = static_cast<int16>(std::min(image.height, 32767));
        // The record only points into the image, which must therefore live until DrawImage
        // returns.
        record.baseAddr = image.pixels.data();
        record.byteWidth = image.width * 3;
        const PMReal dx = into.Left() + (w - image.width * scale) / 2, dy = into.Top() + (h - image.height * scale) / 2;
        return DrawImage(record, PMMatrix(scale, 0, 0, scale, dx, dy));
    }

    // Here y is the baseline of the text, not its top.
    void ShowText(PMReal x, PMReal y, const PMString& text, PMReal size) override {
        SelectFace(size);
        cairo_move_to(fCr, x, y);
        cairo_show_text(fCr, text.GetUTF8String().c_str());
        // cairo leaves the current point at the end of the text; dropping it keeps a later LineTo
        // from starting there.
        cairo_new_path(fCr);
    }

    // Gives the advance, not the width of the ink, so trailing spaces count and the result is
    // where following text would start. It selects the face as ShowText does, so both agree for
    // the same size.
    PMReal MeasureText(const PMString& text, PMReal size) override {
        SelectFace(size);
        cairo_text_extents_t e;
        cairo_text_extents(fCr, text.GetUTF8String().c_str(), &e);
        return e.x_advance;
    }

private:
    // Runs before each use of text, so no size carries over from an earlier call. A size of zero
    // or less becomes 11.
    void SelectFace(PMReal size) {
        cairo_select_font_face(fCr, kFaceName, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(fCr, size > 0 ? size : 11);
    }

    cairo_t* fCr;
};

// The colours of the user interface, by number.
const UIColor kUIColors[] = {
    {0.93, 0.93, 0.93},  // 0 panel face
    {0.10, 0.10, 0.10},  // 1 text
    {0.55, 0.55, 0.55},  // 2 widget frames
    {1.00, 1.00, 1.00},  // 3 edit boxes, lists, pictures
    {0.75, 0.85, 1.00},  // 4 highlight of selected rows
    {0.60, 0.60, 0.60},  // 5 disabled text
};

class UIColorUtils : public CPMUnknown<IUIColorUtils> {
public:
    explicit UIColorUtils(IPMUnknown* boss) : CPMUnknown<IUIColorUtils>(boss) {}
    UIColor GetRGBColor(int32 colorNumber) const override {
        // The count follows the table, so a new colour needs only a new row, added at the end
        // because the position is the number. With six rows, 0 to 5 are found, and -1 or 6 gives a
        // default UIColor.
        const int32 n = static_cast<int32>(sizeof kUIColors / sizeof kUIColors[0]);
        return colorNumber >= 0 && colorNumber < n ? kUIColors[colorNumber] : UIColor();
    }
};

// Registers the implementation first, then adds it to the utilities boss under its interface ID.
void RegisterUIColors() {
    RegisterHostImpl<UIColorUtils>(kUIColorUtilsImpl);
    ObjectModel::Get().AddIn(kUtilsBoss, kHostPluginID, {{IID_IUICOLORUTILS, kUIColorUtilsImpl}});
}

const HostModuleRegistrar gRegistrar(&RegisterUIColors);

}  // namespace

// ---------------------------------------------------------------- AGMGraphicsContext

AGMGraphicsContext::AGMGraphicsContext(IViewPort* port, IControlView* view, HIShape) {
    fPort = port ? port->GetGraphicsPort() : nil;
    if (!fPort) return;
    // Saved even without a view, because the destructor restores whenever there is a port.
    // Contexts on one port must therefore end in the reverse order of their creation.
    fPort->SaveState();
    if (view) {
        const PMRect frame = view->GetFrame();
        // Moves the origin first, so the clip below is given in the view's own coordinates. With a
        // frame at (20, 30), drawing at (0, 0) lands at (20, 30) of the surrounding space.
        fPort->Translate(frame.Left(), frame.Top());
        fPort->StartNewPath();
        fPort->AddRectPath(0, 0, frame.Width(), frame.Height());
        fPort->ClipToPath();
    }
}

AGMGraphicsContext::~AGMGraphicsContext() {
    if (fPort) fPort->RestoreState();
}

// ---------------------------------------------------------------- GraphicsSurface

class GraphicsSurface::Impl {
public:
    // Sizes are clamped to 1..kMaxSide, so a width of 0 gives a surface 1 pixel wide, and GetWidth
    // reports 1.
    Impl(int32 width, int32 height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::clamp(width, 1, kMaxSide),
                                             std::clamp(height, 1, kMaxSide))),
          cr(cairo_create(surface)),
          port(cr) {
        // A new RGB24 surface starts out black, so it is painted white, and black is left as the
        // drawing colour.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
    }
    ~Impl() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // The order of these three fields matters: members are initialised as declared, cr needs
    // surface, and port needs cr.
    cairo_surface_t* surface;
    cairo_t* cr;
    CairoGraphicsPort port;
};

GraphicsSurface::GraphicsSurface(int32 width, int32 height) : fImpl(new Impl(width, height)) {}
GraphicsSurface::~GraphicsSurface() = default;

// The port belongs to the surface and must not be used after it is gone.
IGraphicsPort* GraphicsSurface::GetGraphicsPort() { return &fImpl->port; }
int32 GraphicsSurface::GetWidth() const { return cairo_image_surface_get_width(fImpl->surface); }
int32 GraphicsSurface::GetHeight() const { return cairo_image_surface_get_height(fImpl->surface); }

// Gives 0xRRGGBB, so pure red is 0xFF0000. A point outside gives 0, the same as a black pixel.
uint32 GraphicsSurface::GetPixel(int32 x, int32 y) const {
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return 0;
    cairo_surface_flush(fImpl->surface);
    const unsigned char* data = cairo_image_surface_get_data(fImpl->surface);
    const int stride = cairo_image_surface_get_stride(fImpl->surface);
    return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] & 0xFFFFFFu;
}

// Equal sizes and colours give equal digests. The size goes in first so that a white 2 x 8 and a
// white 4 x 4 surface differ; padding at the row ends is not read.
uint64 GraphicsSurface::GetPixelDigest() const {
    cairo_surface_flush(fImpl->surface);
    const unsigned char* data = cairo_image_surface_get_data(fImpl->surface);
    const int stride = cairo_image_surface_get_stride(fImpl->surface);
    const int32 width = GetWidth(), height = GetHeight();
    // FNV-1a over the size and each pixel's colour (the unused byte left out).
    uint64 digest = 14695981039346656037ull;
    // Feeds the word in by value, lowest byte first, so the digest doesn't depend on the machine's
    // byte order: 0x00010203 goes in as 03, 02, 01, 00.
    auto add = [&digest](uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            digest ^= (word >> (8 * i)) & 0xFFu;
            digest *= 1099511628211ull;
        }
    };
    add(static_cast<uint32_t>(width));
    add(static_cast<uint32_t>(height));
    for (int32 y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int32 x = 0; x < width; ++x) add(row[x] & 0xFFFFFFu);
    }
    return digest;
}

namespace {
// Called by cairo for each piece of the PNG; a short write returns an error, which ends the
// export.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                               : CAIRO_STATUS_WRITE_ERROR;
}
}  // namespace

// Commit is reached only after cairo has written the whole picture without error; every earlier
// failure returns with the pending file uncommitted.
ErrorCode GraphicsSurface::WritePNG(const IDFile& file) const {
    if (file.IsEmpty()) return kFailure;
    cairo_surface_flush(fImpl->surface);
    output::PendingFile pending(file);
    if (!pending.Stream()) return kFailure;
    if (cairo_surface_write_to_png_stream(fImpl->surface, WriteToFile, pending.Stream()) != CAIRO_STATUS_SUCCESS)
        return kFailure;
    return pending.Commit() ? kSuccess : kFailure;
}
