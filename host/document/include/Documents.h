// Documents: the list of open documents, the front document, new, open,
// save, save as, save a copy, close, and the dirty flag.
//
// A document is a database (IDataBase) whose root object is of class
// kDocBoss; its UIDRef (database, root UID) names it. Everything in it -
// spreads, pages, layers, page items, colours, styles, links, stories -
// is an object of that database, named by a UIDRef on it. Calls with a
// reference that is invalid, deleted, of the wrong kind or into a closed
// document answer with the failure value (UIDRef::gNull, kInvalidUID,
// false, 0, "" or kFailure) and change nothing.
//
// Files: documents are saved in the host's own document format (JSON, see
// DocumentFile.h) whatever the file's extension. Opening a file that is not
// in that format fails with kNotADocumentError.
#pragma once
#include <string>
#include <vector>
#include "DocumentIDs.h"
#include "IDFile.h"
#include "IPMUnknown.h"
#include "PMGeometry.h"
#include "PMString.h"
#include "UIDRef.h"

enum : ErrorCode {
    kFileNotFoundError = 0x7F0101,
    kNotADocumentError = 0x7F0102,     // not a file of the host's document format
    kDocumentVersionError = 0x7F0103,  // a document format of a later version
    kFileWriteError = 0x7F0104,
    kNoFileError = 0x7F0105,  // Save on a document that has never been saved
    kInvalidReferenceError = 0x7F0106,
    kNotARegularFileError = 0x7F0107,  // a folder, FIFO, device or socket where a file was expected
    kFileTooLargeError = 0x7F0108,     // a document or book file above the file size limit
};

struct NewDocumentOptions {
    PMReal pageWidth = 612;
    PMReal pageHeight = 792;
    // left, top, right, bottom (points)
    PMReal marginLeft = 30.6, marginTop = 39.6, marginRight = 30.6, marginBottom = 39.6;
    int32 pageCount = 1;
    bool16 openWindow = kFalse;  // open in a layout window (makes it the front document)
};

namespace HostDocuments {
// A new document named "Untitled-N" (N counts from 1 per host run) with
// the given pages, one page per spread, the layer "Layer 1" (the active
// layer), the master "A-Master" (one page) applied to its pages, the
// default swatches, stroke styles and object styles. UIDRef::gNull on
// failure. Runs the command kNewDocCmdBoss and signals kAfterNewDocSignal.
UIDRef NewDocument(const NewDocumentOptions& options = NewDocumentOptions());
// Opens a document file (or returns the already-open document of that
// file). UIDRef::gNull with *error set (kFileNotFoundError,
// kNotADocumentError, kDocumentVersionError, kNotARegularFileError,
// kFileTooLargeError) on failure. The opened
// document is not dirty and becomes the front document.
UIDRef OpenDocument(const IDFile& file, ErrorCode* error = nil);
// Save to the document's file (kNoFileError when it has none).
ErrorCode SaveDocument(const UIDRef& document);
// Save to a new file; the document then belongs to that file and takes its
// name (the file name with its extension).
ErrorCode SaveDocumentAs(const UIDRef& document, const IDFile& file);
// Writes the document to the file; the document keeps its file, name and
// dirty flag.
ErrorCode SaveACopy(const UIDRef& document, const IDFile& file);
// Closes without saving; every reference into it becomes invalid.
ErrorCode CloseDocument(const UIDRef& document);
void CloseAll();

bool16 IsDocument(const UIDRef& ref);
// The document that holds the object; UIDRef::gNull when none.
UIDRef GetDocumentOf(const UIDRef& anyObject);
UIDRef GetDocumentOf(IDataBase* db);

int32 GetDocumentCount();
UIDRef GetNthDocument(int32 index);  // in order of opening
// The open document of the file (paths compared made absolute and
// normalised), found through an index; UIDRef::gNull when none.
UIDRef FindDocument(const IDFile& file);
UIDRef GetFrontDocument();  // UIDRef::gNull when none is open
void SetFrontDocument(const UIDRef& document);
// Opens the document in a layout window (command kOpenLayoutCmdBoss) and
// makes it the front document.
ErrorCode OpenLayoutWindow(const UIDRef& document);
bool16 HasLayoutWindow(const UIDRef& document);

PMString GetName(const UIDRef& document);
// Through the command kSetDocNameCmdBoss.
ErrorCode SetName(const UIDRef& document, const PMString& name);
// The file; false when the document has never been saved.
bool16 GetFile(const UIDRef& document, IDFile* file);
bool16 IsModified(const UIDRef& document);
// A count that moves with every command on the document and every direct
// write into it (labels, layer locks, preferences); equal counts mean
// nothing changed in between. 0 for no document.
uint64 GetChangeCount(const UIDRef& document);
void SetModified(const UIDRef& document, bool16 modified);
}  // namespace HostDocuments

// Document signals. Every declared class with IID_IRESPONDER that serves
// the signal (HostServices::ServesSignal, ServiceProviders.h) is created
// (outside any database) and told, in the order the classes were
// declared, when a document signal is sent.
enum DocumentSignal {
    kAfterNewDocSignal = 0xE0C,
    kAfterOpenDocSignal = 0xE0E,
    kBeforeCloseDocSignal = 0xE19,
    kAfterSaveDocSignal = 0x7F0160,  // save, save as
    kAfterSaveACopySignal = 0x7F0161,
};

class IResponder : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F0103 };
    virtual void Respond(int32 signal, const UIDRef& document) = 0;
};
