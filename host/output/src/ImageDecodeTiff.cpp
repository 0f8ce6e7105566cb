// TIFF decoding with libtiff.
#include "ImageDecodeTiff.h"

#include <tiffio.h>
#include <unistd.h>

#include <cstdarg>
#include <vector>

namespace output {

namespace {

// Decodes a TIFF image into a cairo surface by letting libtiff render it to a temporary RGBA
// raster. DecodeTiff opens the image, checks its size tags against the caller's limit before
// allocating, and then converts the raster pixel by pixel. The empty handler replaces libtiff's
// error and warning handlers for the whole process, so a failure shows only as a null result.
void IgnoreTiffMessage(const char*, const char*, va_list) {}

}  // namespace

// libtiff reads from its own descriptor (a duplicate), which TIFFClose closes.
cairo_surface_t* DecodeTiff(int fd, int64_t maxPixels) {
    TIFFSetErrorHandler(IgnoreTiffMessage);
    TIFFSetWarningHandler(IgnoreTiffMessage);
    const int own = dup(fd);
    if (own < 0) return nullptr;
    TIFF* tif = TIFFFdOpen(own, "image", "r");
    // Until the open succeeds the duplicate still belongs to this function; afterwards TIFFClose
    // releases it.
    if (!tif) {
        close(own);
        return nullptr;
    }
    // A tag that is missing leaves its zero, which the size test below refuses.
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    cairo_surface_t* surface = nullptr;
    if (w > 0 && h > 0 && static_cast<int64_t>(w) * h <= maxPixels) {
        std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
        // The top-left orientation gives rows in cairo's order, from the top down. The final 0
        // asks libtiff to carry on past read errors.
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
            if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(surface);
                TIFFClose(tif);
                return nullptr;
            }
            cairo_surface_flush(surface);
            unsigned char* data = cairo_image_surface_get_data(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            for (uint32_t y = 0; y < h; ++y) {
                uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
                for (uint32_t x = 0; x < w; ++x) {
                    // libtiff gives straight ABGR; cairo keeps premultiplied ARGB.
                    const uint32_t p = raster[static_cast<size_t>(y) * w + x];
                    const uint32_t a = TIFFGetA(p);
                    // Integer division rounds down, so no component exceeds alpha, as
                    // premultiplied pixels require: red 200 at alpha 128 gives 25600 / 255 = 100.
                    const uint32_t r = TIFFGetR(p) * a / 255, g = TIFFGetG(p) * a / 255, b = TIFFGetB(p) * a / 255;
                    out[x] = (a << 24) | (r << 16) | (g << 8) | b;
                }
            }
            cairo_surface_mark_dirty(surface);
        }
    }
    TIFFClose(tif);
    return surface;
}

}  // namespace output
