// Decoding JPEG (libjpeg), PNG (cairo) and TIFF (libtiff) files.
#include "ImageDecode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include "IDFile.h"
#include "ImageDecodeTiff.h"
#include "OutputRender.h"

namespace output {

namespace {

// Decodes a JPEG file into an opaque cairo image; nil when it cannot be
// read. Holds no C++ object across the jump.
cairo_surface_t* DecodeJpeg(FILE* f) {
    jpeg_decompress_struct info;
    JpegErrorManager err;
    // Volatile because it is assigned after setjmp: otherwise its value after a longjmp would be
    // indeterminate, and the error branch could leak the surface or destroy a wrong pointer.
    cairo_surface_t* volatile surface = nil;
    UseJpegErrorManager(reinterpret_cast<jpeg_common_struct*>(&info), &err);
    // A fatal libjpeg error in the calls below returns here through JpegErrorExit's longjmp, so
    // this one branch releases the decoder and the surface, if there is one yet.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface) cairo_surface_destroy(surface);
        return nil;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    // Tested on the header, before any pixel memory is set aside. The limit is 67,108,864 pixels:
    // 8192 x 8192 just passes, 8193 x 8192 does not.
    if (static_cast<int64>(info.image_width) * info.image_height > kMaxImagePixels) {
        jpeg_destroy_decompress(&info);
        return nil;
    }
    // Must stand between jpeg_read_header, which sets the default, and jpeg_start_decompress,
    // which acts on it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    // cairo reports failure through an error surface, not a null pointer, so the status is tested
    // and the surface still destroyed. The loop below reads three bytes a pixel, hence the
    // component check.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        cairo_surface_destroy(surface);
        return nil;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The row comes from libjpeg's own pool, which goes with the decoder, so a jump out of the
    // loop leaks nothing.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(w) * 3, 1);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, row, 1);
        uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        // Each pixel is one native 32-bit word: the bytes 12 34 56 (hex) become 0xFF123456.
        for (int x = 0; x < w; ++x)
            out[x] = 0xFF000000u | (static_cast<uint32_t>(row[0][x * 3]) << 16) |
                     (static_cast<uint32_t>(row[0][x * 3 + 1]) << 8) | row[0][x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// cairo needs exactly the bytes it asks for, so a short read is an error; it ends as an error
// surface in DecodePng.
cairo_status_t ReadFromFile(void* closure, unsigned char* data, unsigned int length) {
    FILE* f = static_cast<FILE*>(closure);
    return std::fread(data, 1, length, f) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_READ_ERROR;
}

// The casts come before the shifts so that a high first byte does not reach an int's sign bit.
// Bytes 00 00 01 00 give 256.
uint32_t ReadBigEndian32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The PNG's size is checked from its header before anything is decoded.
cairo_surface_t* DecodePng(FILE* f) {
    // Eight signature bytes, a four-byte chunk length, then "IHDR" at 12, the width at 16 and the
    // height at 20.
    unsigned char header[24];
    if (std::fread(header, 1, sizeof header, f) != sizeof header || std::memcmp(header + 12, "IHDR", 4) != 0)
        return nil;
    const int64 w = ReadBigEndian32(header + 16), h = ReadBigEndian32(header + 20);
    if (w <= 0 || h <= 0 || w * h > kMaxImagePixels) return nil;
    // cairo reads the PNG from its signature on, so the header bytes must be offered again.
    std::rewind(f);
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadFromFile, f);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nil;
    }
    return s;
}

ImageFormat SniffOpenFile(FILE* f) {
    unsigned char buf[8] = {0};
    const size_t got = std::fread(buf, 1, sizeof buf, f);
    std::rewind(f);
    static const unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char kTiffLittle[] = {'I', 'I', 42, 0};
    static const unsigned char kTiffBig[] = {'M', 'M', 0, 42};
    if (got >= sizeof kJpeg && std::memcmp(buf, kJpeg, sizeof kJpeg) == 0) return ImageFormat::kJpeg;
    if (got >= sizeof kPng && std::memcmp(buf, kPng, sizeof kPng) == 0) return ImageFormat::kPng;
    // The count matters because the buffer is zero-filled: a three-byte file "II*" would otherwise
    // match the little-endian signature, whose last byte is 0.
    if (got >= 4 && (std::memcmp(buf, kTiffLittle, 4) == 0 || std::memcmp(buf, kTiffBig, 4) == 0))
        return ImageFormat::kTiff;
    return ImageFormat::kUnknown;
}

}  // namespace

ImageFormat SniffImageFormat(const std::string& path) {
    FILE* f = FileUtils::OpenRegularFile(IDFile(path));
    if (!f) return ImageFormat::kUnknown;
    const ImageFormat format = SniffOpenFile(f);
    std::fclose(f);
    return format;
}

cairo_surface_t* DecodeImage(const std::string& path) {
    // The same open file is sniffed and decoded, so both steps see the same content; SniffOpenFile
    // leaves it rewound for the decoder.
    FILE* f = FileUtils::OpenRegularFile(IDFile(path));
    if (!f) return nil;
    cairo_surface_t* surface = nil;
    switch (SniffOpenFile(f)) {
        case ImageFormat::kJpeg:
            surface = DecodeJpeg(f);
            break;
        case ImageFormat::kPng:
            surface = DecodePng(f);
            break;
        case ImageFormat::kTiff:
            surface = DecodeTiff(fileno(f), kMaxImagePixels);
            break;
        case ImageFormat::kUnknown:
            break;
    }
    std::fclose(f);
    return surface;
}

}  // namespace output
