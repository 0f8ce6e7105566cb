// What the host produces from documents and books: PDF files (through
// cairo), minimal SWF movies, JPEG snapshots of pages and page items
// (rendered with cairo, written with libjpeg), printed books (a record in
// the print journal; nothing is ever sent to a printer). Missing fonts are
// the text model's (Fonts.h).
//
// Drawing: pages show their master page's items first, then the items of
// their spread, layer by layer from the back-most to the front-most, each
// layer's items in stacking order, clipped to the page. Hidden layers are
// not drawn; PDF export leaves out non-printing layers as well. Frames are
// drawn with their fill, stroke, tints and opacity, text frames with the
// text the host's composition sets in them, images from their linked file
// (JPEG, PNG; any other file, or one that cannot be read, as a grey box
// with a cross), groups with their children. See docs/host.md ("Outputs and the publishing run").
//
// Every call answers with a failure value (kFailure, an empty list or
// name, -1) for references that are not documents, books or pages, and
// never leaves a partly written file behind.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "Documents.h"

// ---------------------------------------------------------------- command classes
constexpr ClassID kSetPDFExportPrefsCmdBoss = ClassID(0x2507);  // the current PDF export settings
constexpr ClassID kPrintBookCmdBoss = ClassID(0x1001A);
constexpr ClassID kBookExportCmdBoss = ClassID(0x1001B);        // a book to PDF
constexpr ClassID kSetBookPrintDataCmdBoss = ClassID(0x1001C);  // the print preset of a book
constexpr ClassID kSWFExportCmdBoss = ClassID(0x20504);

// ---------------------------------------------------------------- PDF
// A named set of PDF export settings.
struct PDFExportPreset {
    PMString name;
    int32 pdfVersion = 14;               // 14: PDF 1.4, 15: PDF 1.5
    bool16 includeNonPrinting = kFalse;  // also draw the layers that do not print
};

// How far a PDF export is, told after each page it wrote: the pages
// written so far, and the document they are in (from 1) of the documents
// it exports (1 for a document, the book's contents for a book).
struct PDFExportProgress {
    int32 pages = 0;
    int32 document = 0;
    int32 documents = 0;
};
typedef std::function<void(const PDFExportProgress& progress)> PDFPageReceiver;

namespace HostPDFExport {
// The format name the PDF export answers to.
constexpr const char* kFormatName = "Adobe PDF";

// The session's presets, in list order. A host starts with
// "[High Quality Print]", "[Press Quality]" and "[Smallest File Size]".
int32 CountPresets();
PDFExportPreset GetNthPreset(int32 index);  // a preset without name outside the list
int32 FindPreset(const PMString& name);     // exact name; -1 when none
// Adds a preset, or replaces the one of the same name; its index.
int32 AddPreset(const PDFExportPreset& preset);
// Replaces the whole list (it may be empty); the current settings stay.
void SetPresets(const std::vector<PDFExportPreset>& presets);

// The current export settings: a copy of the preset last made current
// (the first preset when the host starts). Through
// kSetPDFExportPrefsCmdBoss; kFailure for an index outside the list.
ErrorCode SetCurrentSettings(int32 presetIndex);
PDFExportPreset GetCurrentSettings();

// Whether the document can be exported in the format (kFormatName only).
bool16 CanExport(const UIDRef& document, const PMString& formatName);
// One PDF page per document page, at the page's size, with the current
// settings. Both exports tell each page they wrote to the receiver (when
// given), and look before each page whether a stop was asked of the
// process (HostStop): they then end there with kCancel, and the file stays
// as it was.
ErrorCode ExportDocument(const UIDRef& document, const IDFile& file, const PDFPageReceiver& pages = nullptr);
// Every document of the book in book order, each page at its size
// (kBookExportCmdBoss). Documents of the book that are not open are opened
// for the export and closed again; a content whose file cannot be opened
// fails the export.
ErrorCode ExportBook(const UIDRef& book, const IDFile& file, const PDFPageReceiver& pages = nullptr);
}  // namespace HostPDFExport

// ---------------------------------------------------------------- SWF
struct SWFPageCurl {
    bool16 pageCurl = kTrue;
    bool16 spineGradient = kTrue;
    bool16 cornerTease = kTrue;
    PMReal edgePercentage = 50.0;
};

struct SWFSizing {
    int32 sizing = 2;  // 0 fit to, 1 size, 2 scale
    int32 fitTo = 0;   // index of a fixed size
    int32 width = 100;
    int32 height = 100;
    PMReal scale = 100.0;
};

// The SWF export settings. Only frameRate and transparentBackground change
// the file the host writes; the rest is kept as given.
struct SWFExportSettings {
    SWFPageCurl pageCurl;
    int32 curveQuality = 80;
    int32 mediaHandling = 0;
    int32 frameRate = 24;
    bool16 generateHTML = kTrue;
    bool16 transparentBackground = kFalse;
    bool16 includePreloader = kTrue;
    int32 jpegQuality = 2;
    uint32 jpegEncoding = 0;  // a host ID
    int32 compression = 2;
    int32 compressionOption = 0;
    int32 resolution = 72;
    bool16 spreads = kFalse;
    int32 threshold = 72;
    int32 resampling = 1;
    SWFSizing sizing;
    int32 textExport = 2;
    int32 transparency = 0;
    bool16 useNetwork = kTrue;
    bool16 viewAfterExport = kFalse;
};

namespace HostSWFExport {
// The session's SWF export preferences (the defaults above until set).
SWFExportSettings GetSessionSettings();
void SetSessionSettings(const SWFExportSettings& settings);
// An uncompressed SWF movie (version 10) with one frame per page, the
// frame size of the first page, the settings' frame rate and, unless the
// background is transparent, a white background; nothing is drawn
// (kSWFExportCmdBoss, the pages as its items). The pages must belong to
// one document.
ErrorCode ExportPages(const UIDList& pages, const IDFile& file, const SWFExportSettings& settings);
// Each SWF export command reports the settings it runs with to the
// receiver set here (the testing module keeps the last, RecordedExports.h).
// Returns the receiver it replaces.
typedef void (*ExportReceiver)(const SWFExportSettings& settings);
ExportReceiver SetExportReceiver(ExportReceiver receiver);
}  // namespace HostSWFExport

// ---------------------------------------------------------------- JPEG snapshots
struct SnapshotOptions {
    PMReal resolution = 72;     // pixels per inch wanted; 0 or less: the minimum
    PMReal minResolution = 72;  // the lowest the host falls back to for large areas
    int32 encoding = 0;         // 0 baseline, 1 progressive
    int32 quality = 0;          // 0 good (85), 1 low (50), 2 medium (70), 3 high (92), 4 maximum (100)
    bool16 drawHiddenLayers = kFalse;
};

namespace HostSnapshot {
// The largest snapshot the host renders (pixels).
constexpr int64 kMaxPixels = 64LL * 1024 * 1024;
// The resolution a snapshot of the bounds gets and its size in pixels:
// round(points * resolution / 72), at least 1. A size above kMaxPixels
// lowers the resolution, not below the minimum; false when even that is
// too large or the bounds are empty.
bool16 GetPixelSize(const PMRect& bounds, const SnapshotOptions& options, PMReal* resolution, int32* width,
                    int32* height);
// The page as it prints, on white.
ErrorCode SnapshotPage(const UIDRef& page, const SnapshotOptions& options, const IDFile& file);
// The items (of one document) as their pages show them, over the union of
// their pasteboard bounds, on white: a master's item only when a page
// shows it (its master page applied, the item not overridden there), and
// stacked as a page draws them: layer by layer from the back, on each layer
// a master's items behind the spread's own, otherwise in list order.
ErrorCode SnapshotItems(const UIDList& items, const SnapshotOptions& options, const IDFile& file);
// Why the last snapshot of this thread failed, in words: the system's for a
// file that cannot be made, written or put in place ("Permission denied",
// "No space left on device"), else "no file named", "no page to draw", "no
// page items to draw", "the area to draw is empty", "more than 64
// megapixels even at the lowest resolution" or cairo's ("out of memory");
// "" when it was written.
const std::string& GetLastFailure();
}  // namespace HostSnapshot

// ---------------------------------------------------------------- printing
struct PrintPreset {
    PMString name;
    int32 copies = 1;
    PMString paperSize = "Letter";
};

// A book as it goes to print: the book file, the preset it prints with,
// and its documents' files (in book order) and total page count.
struct PrintJob {
    std::string book;
    PrintPreset preset;
    std::vector<std::string> documents;
    int32 pages = 0;
};

namespace HostPrint {
// The session's print presets; a host starts with "[Default]".
int32 CountPresets();
PrintPreset GetNthPreset(int32 index);
int32 FindPreset(const PMString& name);      // exact name; -1 when none
int32 AddPreset(const PrintPreset& preset);  // adds or replaces by name; its index
// Gives the book the preset's print data (kSetBookPrintDataCmdBoss);
// kFailure for a bad book or index. A book without print data prints
// with the first preset.
ErrorCode SetBookPrintData(const UIDRef& book, int32 presetIndex);
PrintPreset GetBookPrintData(const UIDRef& book);
// "Prints" the book (kPrintBookCmdBoss): hands its print job to the print
// receiver, whose answer is the result (the testing module's print journal
// writes one line for it, PrintJournal.h); without a receiver nothing is
// printed and the command succeeds. Documents of the book that are not
// open are opened to count their pages and closed again; a document that
// cannot be read fails the command before anything is printed.
ErrorCode PrintBook(const UIDRef& book);
// Returns the receiver it replaces.
typedef ErrorCode (*PrintReceiver)(const PrintJob& job);
PrintReceiver SetPrintReceiver(PrintReceiver receiver);
}  // namespace HostPrint
