// The host's document and book file format, and how other host modules
// (the text model, output, ...) keep their own data with a document.
//
// A document file is one JSON object (UTF-8):
//   { "format": "layout-host-document", "version": 2, "name": ..., "nextUID": ...,
//     "document": {...}, "objects": [...], "xml": "...", "modules": {...} }
// "objects" holds every object of the document's database with its UID,
// class and model data, its labels, and the bytes of the persistent
// implementations that plug-ins add to it (base64, per implementation ID).
// From version 3 a document file holds only what differs from a base
// document, fixed for good and named by its number ("base"); the reader
// applies the file to the base first, then reads the whole as before (a
// version 3 file without "base" is read as it is).
// A book file is { "format": "layout-host-book", "version": 3, ... }.
// Reading checks the format name and version and every value's type; a
// file that fails any check is refused as a whole (kNotADocumentError),
// and GetReadFailure names the value that failed.
#pragma once
#include <cstddef>
#include <vector>
#include "Documents.h"

// A module's section of the document file, to write and to read; the JSON
// value inside stays private to the host (src/DocumentSection.h).
struct DocumentSectionWriter;
struct DocumentSectionReader;

// A host module that keeps data per document. Register it once (at host
// start, from a HostModuleRegistrar function); the model calls it for every
// document. Calls arrive on the host thread while the document is open.
class IDocumentModule {
public:
    virtual ~IDocumentModule() = default;
    // The key of the module's section under "modules".
    virtual const char* GetSectionName() const = 0;
    virtual void DocumentCreated(const UIDRef&) {}
    // Before the document's database goes away, however the document ends:
    // closed, refused while read (some modules may have read their
    // sections), or failed while made. The module lets go of everything it
    // keeps of the document.
    virtual void DocumentClosing(const UIDRef&) {}
    // How many documents the module keeps data of: never more than are open.
    virtual size_t CountDocumentsHeld() const = 0;
    // Writes the module's section (an object); nothing written: no section.
    virtual void WriteSection(const UIDRef& document, DocumentSectionWriter& section) = 0;
    // Reads the section back after every object of the document exists.
    // false refuses the whole file.
    virtual bool ReadSection(const UIDRef& document, const DocumentSectionReader& section) = 0;
    // An object is being deleted (its UID is still valid).
    virtual void ObjectDeleting(const UIDRef&) {}
    // An object was copied (duplicate, master override) to `copy`.
    virtual void ObjectCopied(const UIDRef& /*original*/, const UIDRef& /*copy*/) {}
    // The text of `removed` was joined to the end of `kept` (LinkFrames);
    // `removed` is deleted afterwards.
    virtual void StoriesJoined(const UIDRef& /*kept*/, const UIDRef& /*removed*/) {}
    // The frames from `firstFrameIndex` on of `original`'s thread now show
    // the new story `split` (UnlinkAfter).
    virtual void StorySplit(const UIDRef& /*original*/, const UIDRef& /*split*/, int32 /*firstFrameIndex*/) {}
    // Whether objects of the class are the module's own (kept in its
    // section, not in the model's records); the file reader counts them apart.
    virtual bool OwnsObjectClass(ClassID /*cls*/) const { return false; }
};

namespace HostDocumentFile {
constexpr const char* kDocumentFormat = "layout-host-document";
constexpr const char* kBookFormat = "layout-host-book";
// Version 2 writes documents without white space and leaves out every
// field of a record that holds its default; version 1 files (every field
// present) are read as before.
// Version 3 writes documents as what differs from a base document.
constexpr int32 kVersion = 3;
constexpr int32 kDefaultsLeftOutVersion = 2;
constexpr int32 kBaseDocumentVersion = 3;

// Document and book files above this many bytes are refused
// (kFileTooLargeError) before they are read. Process-wide; a limit below 1
// restores the default.
constexpr int64 kDefaultFileSizeLimit = int64(1) << 30;
void SetFileSizeLimit(int64 bytes);
int64 GetFileSizeLimit();

// Modules are kept for the life of the process; the model does not own them.
void RegisterModule(IDocumentModule* module);
const std::vector<IDocumentModule*>& GetModules();

// Whether the file holds a document (or a book) of the host's format.
bool16 IsDocumentFile(const IDFile& file);
bool16 IsBookFile(const IDFile& file);

// The dump: a document or book as JSON text with sorted keys and lengths
// in points rounded to 3 decimals (see docs/host.md for its fields).
// DumpFile reads the file afresh (an open document of that file is not
// touched); false with *error set for a file that is neither.
bool16 DumpFile(const IDFile& file, std::string* out, ErrorCode* error = nil);
// Where the last document or book file read (open, dump, check) was
// refused: the key path of its first value that failed a check, from the
// file's top, e.g. `spreads["12"].pages[0]` (a member as ".name", an array
// element as "[index]", a record keyed by UID as "[\"uid\"]"), "format" or
// "version" for a file of another kind, or "" when the last file was read,
// or was refused before any value (missing, not JSON, not a regular file).
std::string GetReadFailure();
// The JSON text of a document or book file as the reader takes it: a
// document written against a base document comes whole (the base applied,
// without "base"), a form the reader takes too. false with *error set for a
// file that is neither.
bool16 GetWholeFileText(const IDFile& file, std::string* text, ErrorCode* error = nil);
// Why a document or book file was refused, for a person: the reason the
// error code of the read gives (`kind` names what was expected, such as
// "document or book"), followed, for a file of this host that failed a
// check, by the key path GetReadFailure names.
std::string DescribeRefusal(ErrorCode error, const std::string& kind);
// As above, for the file that was read or written: a file that cannot be
// read gets its cause ("the file cannot be read: No such file or
// directory", "a folder, not a regular file", "... Permission denied"),
// one that cannot be written the write's ("the file cannot be written: No
// space left on device").
std::string DescribeRefusal(ErrorCode error, const std::string& kind, const IDFile& file);
std::string DumpDocument(const UIDRef& document);
std::string DumpBook(const UIDRef& book);
}  // namespace HostDocumentFile
