// The image import services over the host's image reader (ImageDecode.h).
#include "ImageImport.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "ImageDecode.h"

namespace {

// Reads JPEG, PNG and TIFF files into packed RGB pixels or paints them into a caller's buffer. The
// functions of HostImageImport pick a service from a fixed table by the format sniffed from the
// file; the service checks the format again, decodes the file to a cairo surface and destroys that
// surface when done. Both paths end in RenderInto, which loads the buffer into a cairo surface,
// paints the picture over it and copies the result back. The services keep no changing state; what
// they share is this atomic count of successful decodes.
std::atomic<int64> gDecodes{0};

// The caller owns the surface returned and must destroy it. An empty file or a failed decode gives
// nil and leaves the count alone.
cairo_surface_t* Decode(const IDFile& file) {
    if (file.IsEmpty()) return nil;
    cairo_surface_t* s = output::DecodeImage(file.GetPath());
    if (s) ++gDecodes;
    return s;
}

// Copies a cairo RGB24 surface of the buffer's size into the buffer.
void CopyOut(cairo_surface_t* surface, uint8* buffer, int32 width, int32 height, int32 rowBytes) {
    // Cairo may still hold drawing back; the flush completes it before the pixels are read
    // directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32 y = 0; y < height; ++y) {
        // Rows are found by cairo's stride, which may be larger than width * 4.
        const uint32_t* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8* out = buffer + static_cast<size_t>(y) * rowBytes;
        for (int32 x = 0; x < width; ++x) {
            // A pixel is one 32-bit number with red in bits 16 to 23, so 0x00FF8000 comes out as
            // the bytes 255, 128, 0 on any byte order.
            out[x * 3] = static_cast<uint8>((in[x] >> 16) & 0xFF);
            out[x * 3 + 1] = static_cast<uint8>((in[x] >> 8) & 0xFF);
            out[x * 3 + 2] = static_cast<uint8>(in[x] & 0xFF);
        }
    }
}

// The reverse of CopyOut: three bytes become one pixel number. RGB24 ignores the top byte, which
// is filled with 0xFF.
void CopyIn(const uint8* buffer, int32 width, int32 height, int32 rowBytes, cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32 y = 0; y < height; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const uint8* in = buffer + static_cast<size_t>(y) * rowBytes;
        for (int32 x = 0; x < width; ++x)
            out[x] = 0xFF000000u | (static_cast<uint32_t>(in[x * 3]) << 16) |
                     (static_cast<uint32_t>(in[x * 3 + 1]) << 8) | in[x * 3 + 2];
    }
    // Tells cairo that the pixels changed behind its back, so that later drawing starts from them.
    cairo_surface_mark_dirty(surface);
}

// Paints the picture over the buffer's pixels, scaled as asked.
bool16 RenderInto(cairo_surface_t* picture, uint8* buffer, int32 width, int32 height, int32 rowBytes,
                  bool16 keepProportions) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo reports a failed creation through an error surface rather than a null pointer, hence
    // the status test.
    if (cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(target);
        return kFalse;
    }
    CopyIn(buffer, width, height, rowBytes, target);
    const double pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    double sx = width / pw, sy = height / ph, dx = 0, dy = 0;
    if (keepProportions) {
        // The smaller scale fits both sides, and the rest is split evenly. A 400 by 200 picture in
        // a 100 by 100 buffer has scales 0.25 and 0.5; it takes 0.25, is 50 high and gets dy = 25.
        sx = sy = std::min(sx, sy);
        dx = (width - pw * sx) / 2;
        dy = (height - ph * sy) / 2;
    }
    cairo_t* cr = cairo_create(target);
    // Translating before scaling keeps dx and dy in buffer pixels; the other order would scale
    // them too.
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // The rectangle is in picture units and covers just the picture, so the margins left by kept
    // proportions keep the buffer's old pixels.
    cairo_rectangle(cr, 0, 0, pw, ph);
    cairo_fill(cr);
    cairo_destroy(cr);
    CopyOut(target, buffer, width, height, rowBytes);
    cairo_surface_destroy(target);
    return kTrue;
}

class ImportService : public IImageImportService {
public:
    ImportService(const char* name, output::ImageFormat format) : fName(name), fFormat(format) {}

    PMString GetFormatName() const override { return PMString(fName); }
    output::ImageFormat GetFormat() const { return fFormat; }

    ImageImportSupport CanImport(const IDFile& file) const override {
        if (file.IsEmpty()) return kNoImportSupport;
        return output::SniffImageFormat(file.GetPath()) == fFormat ? kFullImportSupport : kNoImportSupport;
    }

    bool16 ReadImage(const IDFile& file, RGBImage* image) const override {
        if (!image || CanImport(file) != kFullImportSupport) return kFalse;
        cairo_surface_t* picture = Decode(file);
        if (!picture) return kFalse;
        const int32 w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
        RGBImage out;
        out.width = w;
        out.height = h;
        // Transparent parts show white, as on paper.
        out.pixels.assign(static_cast<size_t>(w) * h * 3, 0xFF);
        // Buffer and picture have the same size here, so both scales are 1 and the rows are packed
        // without padding.
        const bool16 ok = RenderInto(picture, out.pixels.data(), w, h, w * 3, kFalse);
        cairo_surface_destroy(picture);
        // The caller's image is replaced only on success; after a failure it still holds what it
        // held.
        if (ok) *image = std::move(out);
        return ok;
    }

    bool16 RenderImage(const IDFile& file, uint8* buffer, int32 width, int32 height, int32 rowBytes,
                       bool16 keepProportions) const override {
        if (!buffer || width <= 0 || height <= 0 || rowBytes < width * 3) return kFalse;
        // Multiplied in 64 bits, since the product of two int32 sides can exceed 32 bits.
        if (static_cast<int64>(width) * height > output::kMaxImagePixels) return kFalse;
        if (CanImport(file) != kFullImportSupport) return kFalse;
        cairo_surface_t* picture = Decode(file);
        if (!picture) return kFalse;
        const bool16 ok = RenderInto(picture, buffer, width, height, rowBytes, keepProportions);
        cairo_surface_destroy(picture);
        return ok;
    }

private:
    const char* fName;
    output::ImageFormat fFormat;
};

const ImportService kServices[] = {
    ImportService("JPEG", output::ImageFormat::kJpeg),
    ImportService("PNG", output::ImageFormat::kPng),
    ImportService("TIFF", output::ImageFormat::kTiff),
};

}  // namespace

namespace HostImageImport {

int32 CountServices() { return static_cast<int32>(sizeof kServices / sizeof kServices[0]); }

// The pointer is into the static table, so the caller must not free it. An index out of range
// gives nil.
const IImageImportService* GetNthService(int32 index) {
    return index >= 0 && index < CountServices() ? &kServices[index] : nil;
}

// Sniffs the file once and compares the result with each entry, instead of asking CanImport of
// every service, which would sniff the file each time.
const IImageImportService* FindService(const IDFile& file) {
    if (file.IsEmpty()) return nil;
    const output::ImageFormat format = output::SniffImageFormat(file.GetPath());
    for (int32 i = 0; i < CountServices(); ++i)
        if (kServices[i].GetFormat() == format) return &kServices[i];
    return nil;
}

bool16 ReadImage(const IDFile& file, RGBImage* image) {
    const IImageImportService* service = FindService(file);
    return service ? service->ReadImage(file, image) : kFalse;
}

bool16 RenderImage(const IDFile& file, uint8* buffer, int32 width, int32 height, int32 rowBytes,
                   bool16 keepProportions) {
    const IImageImportService* service = FindService(file);
    return service ? service->RenderImage(file, buffer, width, height, rowBytes, keepProportions) : kFalse;
}

int64 CountDecodes() { return gDecodes.load(); }

}  // namespace HostImageImport
