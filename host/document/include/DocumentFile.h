// The host's document and book file format, and how other host modules
// (the text model, output, ...) keep their own data with a document.
//
// A document file is one JSON object (UTF-8):
//   { "format": "layout-host-document", "version": 1, "name": ..., "nextUID": ...,
//     "document": {...}, "objects": [...], "xml": "...", "modules": {...} }
// "objects" holds every object of the document's database with its UID,
// class and model data, its labels, and the bytes of the persistent
// implementations that plug-ins add to it (base64, per implementation ID).
// A book file is { "format": "layout-host-book", "version": 1, ... }.
// Reading checks the format name and version and every value's type; a
// file that fails any check is refused as a whole (kNotADocumentError).
// Host modules keep their sections through IDocumentModule
// (src/DocumentModule.h, internal to the host).
#pragma once
#include <string>
#include "Documents.h"

namespace HostDocumentFile {
constexpr const char* kDocumentFormat = "layout-host-document";
constexpr const char* kBookFormat = "layout-host-book";
constexpr int32 kVersion = 1;

// Whether the file holds a document (or a book) of the host's format.
bool16 IsDocumentFile(const IDFile& file);
bool16 IsBookFile(const IDFile& file);

// The dump: a document or book as JSON text with sorted keys and lengths
// in points rounded to 3 decimals (see docs/host.md for its fields).
// DumpFile reads the file afresh (an open document of that file is not
// touched); false with *error set for a file that is neither.
bool16 DumpFile(const IDFile& file, std::string* out, ErrorCode* error = nil);
std::string DumpDocument(const UIDRef& document);
std::string DumpBook(const UIDRef& book);
}  // namespace HostDocumentFile
