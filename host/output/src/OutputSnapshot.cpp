// JPEG snapshots of pages and page items: rendered with cairo, written
// with libjpeg.
#include "Output.h"
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "OutputRender.h"

namespace {

// why the thread's last snapshot failed ("" when it was written)
thread_local std::string tLastFailure;

ErrorCode Fail(std::string why) {
    tLastFailure = std::move(why);
    return kFailure;
}

int QualityPercent(int32 quality) {
    switch (quality) {
        case 1:
            return 50;
        case 2:
            return 70;
        case 3:
            return 92;
        case 4:
            return 100;
        default:
            return 85;
    }
}

// Encodes the (opaque) image into the stream. Holds no C++ object across
// the jump.
bool EncodeJpeg(cairo_surface_t* surface, FILE* out, int quality, bool progressive, int dpi) {
    jpeg_compress_struct info;
    output::JpegErrorManager err;
    output::UseJpegErrorManager(reinterpret_cast<jpeg_common_struct*>(&info), &err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    info.write_JFIF_header = TRUE;
    info.density_unit = 1;  // dots per inch
    info.X_density = info.Y_density = static_cast<UINT16>(dpi);
    jpeg_start_compress(&info, TRUE);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(w) * 3, 1);
    while (info.next_scanline < info.image_height) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(info.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {
            row[0][x * 3] = static_cast<JSAMPLE>((in[x] >> 16) & 0xFF);
            row[0][x * 3 + 1] = static_cast<JSAMPLE>((in[x] >> 8) & 0xFF);
            row[0][x * 3 + 2] = static_cast<JSAMPLE>(in[x] & 0xFF);
        }
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// A white raster of the bounds at the resolution, drawn by `draw` with
// cairo's user space in points and the bounds' top-left at the origin,
// written as JPEG.
ErrorCode Snapshot(const PMRect& bounds, const SnapshotOptions& options, const IDFile& file,
                   const std::function<void(cairo_t*)>& draw) {
    PMReal resolution = 0;
    int32 w = 0, h = 0;
    if (file.IsEmpty()) return Fail("no file named");
    if (!HostSnapshot::GetPixelSize(bounds, options, &resolution, &w, &h))
        return Fail(bounds.Width() > 0 && bounds.Height() > 0 ? "more than 64 megapixels even at the lowest resolution"
                                                              : "the area to draw is empty");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (const cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Fail(cairo_status_to_string(status));
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, static_cast<double>(w) / bounds.Width(), static_cast<double>(h) / bounds.Height());
    cairo_translate(cr, -bounds.Left(), -bounds.Top());
    draw(cr);
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    bool ok = false;
    std::string why = drawn == CAIRO_STATUS_SUCCESS ? "" : cairo_status_to_string(drawn);
    if (drawn == CAIRO_STATUS_SUCCESS) {
        output::PendingFile out(file);
        const int dpi = static_cast<int>(std::clamp(std::lround(resolution), 1L, 65535L));
        ok = out.Stream() &&
             EncodeJpeg(surface, out.Stream(), QualityPercent(options.quality), options.encoding == 1, dpi) &&
             out.Commit();
        // the file's failure, else the encoder's
        if (!ok) why = !out.GetFailure().empty() ? out.GetFailure() : "the JPEG could not be encoded";
    }
    cairo_surface_destroy(surface);
    if (!ok) return Fail(std::move(why));
    tLastFailure.clear();
    return kSuccess;
}

// The page item on a spread layer that holds the item (the item itself
// when it lies on one).
UIDRef TopLevelItem(const UIDRef& item) {
    UIDRef top = item;
    for (UIDRef parent(item.GetDataBase(), HostPageItems::GetParent(item)); HostPageItems::IsPageItem(parent);
         parent = UIDRef(item.GetDataBase(), HostPageItems::GetParent(parent)))
        top = parent;
    return top;
}

// The master items that the document's pages show: those of each page's
// master page that are not overridden on it.
std::unordered_set<uint32> GetShownMasterItems(const UIDRef& document) {
    IDataBase* db = document.GetDataBase();
    std::unordered_map<uint32, UIDList> ofMasterPage;
    std::unordered_set<uint32> shown;
    for (int32 p = 0; p < HostPages::CountPages(document); ++p) {
        const UIDRef page(db, HostPages::GetNthPage(document, p));
        const UID masterPage = HostMasters::GetMasterPageFor(page);
        if (!masterPage.IsValid()) continue;
        auto it = ofMasterPage.find(masterPage.Get());
        if (it == ofMasterPage.end())
            it = ofMasterPage.emplace(masterPage.Get(), HostMasters::GetMasterPageItems(UIDRef(db, masterPage))).first;
        for (int32 i = 0; i < it->second.Length(); ++i)
            if (!HostMasters::IsOverridden(it->second.GetRef(i), page)) shown.insert(it->second.At(i).Get());
    }
    return shown;
}

// The items as their pages show them: a master's item only when a page
// shows it, in the order the page draws them: layer by layer from the
// back-most, on each layer a master's items before the spread's own, and
// otherwise in the list's order. An item on no layer comes last.
std::vector<UIDRef> GetShownInStackingOrder(const UIDList& items) {
    struct Stacked {
        int32 layer;  // the layer's index: front-most 1, the higher the further back
        bool master;
        UIDRef item;
    };
    IDataBase* db = items.GetDataBase();
    std::vector<Stacked> stacked;
    stacked.reserve(static_cast<size_t>(items.Length()));
    std::unordered_set<uint32> shownMasterItems;
    bool masterItemsRead = false;
    for (int32 i = 0; i < items.Length(); ++i) {
        const UIDRef item = items.GetRef(i);
        const bool master = HostMasters::IsMasterSpread(UIDRef(db, HostSpreads::GetSpreadOf(item))) != kFalse;
        if (master) {
            if (!masterItemsRead) shownMasterItems = GetShownMasterItems(HostDocuments::GetDocumentOf(db));
            masterItemsRead = true;
            if (!shownMasterItems.count(TopLevelItem(item).GetUID().Get())) continue;
        }
        stacked.push_back({HostLayers::GetLayerIndex(UIDRef(db, HostLayers::GetDocumentLayer(item))), master, item});
    }
    std::stable_sort(stacked.begin(), stacked.end(), [](const Stacked& a, const Stacked& b) {
        return a.layer != b.layer ? a.layer > b.layer : a.master && !b.master;
    });
    std::vector<UIDRef> shown;
    shown.reserve(stacked.size());
    for (const Stacked& s : stacked) shown.push_back(s.item);
    return shown;
}

}  // namespace

namespace HostSnapshot {

bool16 GetPixelSize(const PMRect& bounds, const SnapshotOptions& options, PMReal* resolution, int32* width,
                    int32* height) {
    const double bw = bounds.Width(), bh = bounds.Height();
    if (!(bw > 0 && bh > 0) || !std::isfinite(bw) || !std::isfinite(bh)) return kFalse;
    const double minimum =
        options.minResolution > 0 && std::isfinite(options.minResolution) ? options.minResolution : 72.0;
    double res = options.resolution > 0 && std::isfinite(options.resolution) ? options.resolution : minimum;
    auto size = [&](double r, double* w, double* h) {
        *w = std::max(1.0, std::round(bw * r / 72.0));
        *h = std::max(1.0, std::round(bh * r / 72.0));
    };
    double w = 0, h = 0;
    size(res, &w, &h);
    if (!(w * h <= static_cast<double>(kMaxPixels))) {
        // Lower the resolution to fit, but not below the minimum.
        res = std::max(minimum, std::min(res, res * std::sqrt(static_cast<double>(kMaxPixels) / (w * h)) * 0.999));
        size(res, &w, &h);
        if (!(w * h <= static_cast<double>(kMaxPixels))) return kFalse;
    }
    if (resolution) *resolution = res;
    if (width) *width = static_cast<int32>(w);
    if (height) *height = static_cast<int32>(h);
    return kTrue;
}

ErrorCode SnapshotPage(const UIDRef& page, const SnapshotOptions& options, const IDFile& file) {
    if (!HostPages::IsPage(page)) return Fail("no page to draw");
    output::RenderContext context(options.drawHiddenLayers, kTrue);
    return Snapshot(HostPages::GetPageBounds(page), options, file,
                    [&](cairo_t* cr) { output::DrawPage(cr, page, context); });
}

ErrorCode SnapshotItems(const UIDList& items, const SnapshotOptions& options, const IDFile& file) {
    const std::vector<UIDRef> shown = GetShownInStackingOrder(items);
    PMRect bounds;
    bool any = false;
    for (const UIDRef& item : shown) {
        if (!HostPageItems::IsPageItem(item)) continue;
        const PMRect b = HostGeometry::GetPasteboardBounds(item);
        bounds = any ? bounds.Union(b) : b;
        any = true;
    }
    if (!any) return Fail("no page items to draw");
    // A straight line has no height (or width) of its own.
    if (bounds.Width() <= 0) bounds = PMRect(bounds.Left() - 0.5, bounds.Top(), bounds.Left() + 0.5, bounds.Bottom());
    if (bounds.Height() <= 0) bounds = PMRect(bounds.Left(), bounds.Top() - 0.5, bounds.Right(), bounds.Top() + 0.5);
    output::RenderContext context(options.drawHiddenLayers, kTrue);
    return Snapshot(bounds, options, file, [&](cairo_t* cr) {
        for (const UIDRef& item : shown) output::DrawItem(cr, item, PMMatrix(), context);
    });
}

const std::string& GetLastFailure() { return tLastFailure; }

}  // namespace HostSnapshot
