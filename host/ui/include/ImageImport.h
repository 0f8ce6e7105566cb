// Image import services: reading picture files into 24-bit RGB buffers
// for widget views (previews, thumbnails). The services are the host's
// image readers (JPEG, PNG, TIFF), in registry order; each says whether it
// reads a file (by the file's first bytes, not its name) and renders it.
// Files are read as regular files only; a folder, FIFO or device is never
// waited on.
#pragma once
#include <vector>
#include "IDFile.h"
#include "PMString.h"

// How well a service reads a file.
enum ImageImportSupport : int32 { kNoImportSupport = 0, kPartialImportSupport = 1, kFullImportSupport = 2 };

// A picture as 24-bit RGB: rows of width x 3 bytes, top row first.
struct RGBImage {
    int32 width = 0;
    int32 height = 0;
    std::vector<uint8> pixels;
};

class IImageImportService {
public:
    enum { kServiceID = 0x7301 };
    virtual ~IImageImportService() = default;
    // "JPEG", "PNG", "TIFF".
    virtual PMString GetFormatName() const = 0;
    // kFullImportSupport when the file is of the service's format.
    virtual ImageImportSupport CanImport(const IDFile& file) const = 0;
    // The picture at its own size; false when the file cannot be read.
    virtual bool16 ReadImage(const IDFile& file, RGBImage* image) const = 0;
    // The picture into the buffer (width x height pixels, rows of rowBytes
    // bytes, 24-bit RGB). With keepProportions it is scaled to fit, centred,
    // and the buffer keeps what it held where the picture does not cover it
    // (transparent parts are laid over the buffer's pixels); otherwise it
    // is stretched over the whole buffer. false (buffer untouched) when the
    // file cannot be read or the sizes are not positive.
    virtual bool16 RenderImage(const IDFile& file, uint8* buffer, int32 width, int32 height, int32 rowBytes,
                               bool16 keepProportions) const = 0;
};

namespace HostImageImport {
// The import services in registry order (JPEG, PNG, TIFF).
int32 CountServices();
const IImageImportService* GetNthService(int32 index);  // nil outside the list
// The first service with full support for the file; nil when none.
const IImageImportService* FindService(const IDFile& file);
// Through the first service with full support.
bool16 ReadImage(const IDFile& file, RGBImage* image);
bool16 RenderImage(const IDFile& file, uint8* buffer, int32 width, int32 height, int32 rowBytes,
                   bool16 keepProportions);
// How many pictures the services have decoded in this process.
int64 CountDecodes();
}  // namespace HostImageImport
