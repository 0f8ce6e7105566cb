// Decoding picture files (JPEG, PNG, TIFF) into cairo image surfaces: the
// host's one image reader, used by the outputs to draw linked images and
// by the user interface's image import services. Internal to the host
// library (host_output_internal).
#pragma once
#include <cairo.h>

#include <string>
#include "HostTypes.h"

namespace output {

enum class ImageFormat { kUnknown, kJpeg, kPng, kTiff };

// The largest image the host decodes (pixels).
constexpr int64 kMaxImagePixels = 64LL * 1024 * 1024;

// The format the file's first bytes announce; kUnknown for a file that
// cannot be opened as a regular file or has no known signature.
ImageFormat SniffImageFormat(const std::string& path);

// The decoded image (CAIRO_FORMAT_RGB24 or, with transparency,
// CAIRO_FORMAT_ARGB32), owned by the caller; nil when the file cannot be
// read, is damaged or is larger than kMaxImagePixels. Files are opened as
// regular files only (FileUtils::OpenRegularFile).
cairo_surface_t* DecodeImage(const std::string& path);

}  // namespace output
