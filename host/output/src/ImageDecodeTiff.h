// TIFF decoding with libtiff, kept apart from the host's headers: libtiff
// declares its own (deprecated) int32 and uint32 types.
#pragma once
#include <cairo.h>

#include <cstdint>

namespace output {

// The TIFF image read from the open descriptor (which stays open), as a
// premultiplied CAIRO_FORMAT_ARGB32 surface owned by the caller; nullptr
// when it cannot be read or has more than maxPixels pixels.
cairo_surface_t* DecodeTiff(int fd, int64_t maxPixels);

}  // namespace output
