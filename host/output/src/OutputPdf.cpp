// PDF export of documents and books through cairo, and the PDF export
// presets with the current export settings.
#include "Output.h"
#include <cairo-pdf.h>

#include "HostStop.h"
#include "OutputRender.h"

namespace {

// Writes documents and whole books to PDF through cairo, using the current export settings. A
// document export drives a PdfWriter directly; a book export runs a command that feeds the book's
// documents to one writer, so their pages land in one file. A writer is used in a fixed order:
// construct it, add the pages of each document, then call Finish, the one place that commits the
// pending file. Commands report failure through the global error code.
constexpr ImplementationID kSetPDFExportPrefsCmdImpl = ImplementationID(0x7F1500);
constexpr ImplementationID kBookExportCmdImpl = ImplementationID(0x7F1501);

output::PresetList<PDFExportPreset> gPresets;
// A copy of a preset rather than an index, so adding or replacing presets leaves it unchanged
// until SetCurrentSettings runs.
PDFExportPreset gCurrent;

std::vector<PDFExportPreset> DefaultPresets() {
    // Fields not set here keep the defaults of PDFExportPreset. The first entry also becomes the
    // current settings at registration.
    std::vector<PDFExportPreset> list(3);
    list[0].name = PMString("[High Quality Print]");
    list[1].name = PMString("[Press Quality]");
    list[2].name = PMString("[Smallest File Size]");
    list[2].pdfVersion = 15;
    return list;
}

// One PDF being written: pages are added one after another, each told to
// the receiver. A stop asked of the process ends it before its next page:
// nothing more is drawn or written, and the file is not put in place.
class PdfWriter {
public:
    // When the file has no stream this returns early with the surface and context nil, which
    // AddDocumentPages and Finish then report as failure.
    PdfWriter(const IDFile& file, const PDFExportPreset& settings, const PMString& title,
              const PDFPageReceiver& receiver, int32 documents)
        : fFile(file), fContext(kFalse, settings.includeNonPrinting), fReceiver(receiver) {
        fProgress.documents = documents;
        // A story's lines are placed once and reused by the frames that show it, instead of being
        // set again for each frame.
        fContext.KeepStoryLines();
        if (!fFile.Stream()) return;
        // The size is only a starting value: AddDocumentPages sets the real one before drawing
        // each page.
        fSurface = cairo_pdf_surface_create_for_stream(&PdfWriter::Write, this, 612, 792);
        cairo_pdf_surface_restrict_to_version(
            fSurface, settings.pdfVersion >= 15 ? CAIRO_PDF_VERSION_1_5 : CAIRO_PDF_VERSION_1_4);
        cairo_pdf_surface_set_metadata(fSurface, CAIRO_PDF_METADATA_TITLE, title.GetUTF8String().c_str());
        cairo_pdf_surface_set_metadata(fSurface, CAIRO_PDF_METADATA_CREATOR, "layout-host");
        fCairo = cairo_create(fSurface);
    }
    // Destroying an unfinished surface can still make cairo call Write. fFile is alive at that
    // point, since members go after this body, and nothing is committed here.
    ~PdfWriter() {
        if (fCairo) cairo_destroy(fCairo);
        if (fSurface) cairo_surface_destroy(fSurface);
    }
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // false when the pages cannot be drawn, or a stop was asked.
    bool AddDocumentPages(const UIDRef& document) {
        if (!fCairo) return false;
        // Raised before the first page, so the receiver sees documents numbered from 1.
        ++fProgress.document;
        fContext.ForgetStories();
        const int32 n = HostPages::CountPages(document);
        for (int32 i = 0; i < n; ++i) {
            // Asked between pages only: a page already begun is drawn to its end and reported.
            if (HostStop::IsAsked()) {
                fStopped = true;
                return false;
            }
            const UIDRef page(document.GetDataBase(), HostPages::GetNthPage(document, i));
            const PMRect b = HostPages::GetPageBounds(page);
            if (b.Width() <= 0 || b.Height() <= 0) return false;
            // cairo takes a new page size only before anything is drawn on that page.
            cairo_pdf_surface_set_size(fSurface, b.Width(), b.Height());
            output::DrawPage(fCairo, page, fContext);
            cairo_show_page(fCairo);
            // Runs on over all documents: after books parts of 4 and 6 pages it stands at 10.
            ++fProgress.pages;
            if (fReceiver) fReceiver(fProgress);
        }
        // Kept lines are found by database pointer and UID. ForEachBookDocument may close this
        // document next, so they must not outlive it.
        fContext.ForgetStories();
        // A cairo context keeps its first error, so one test covers all the pages drawn above.
        return cairo_status(fCairo) == CAIRO_STATUS_SUCCESS;
    }

    bool IsStopped() const { return fStopped; }
    // Puts the file in place; kCancel (and nothing written) once stopped.
    ErrorCode Finish() {
        // Tested first, so a stop before the first page gives kCancel and not the failure for
        // having no pages.
        if (fStopped) return kCancel;
        if (!fCairo || fProgress.pages == 0) return kFailure;
        // The order matters: the context is let go, then finishing the surface sends the remaining
        // PDF data through Write. Only after that does the status tell whether all writes
        // succeeded, and only then may the file be committed.
        cairo_destroy(fCairo);
        fCairo = nil;
        cairo_surface_finish(fSurface);
        const bool ok = cairo_surface_status(fSurface) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(fSurface);
        fSurface = nil;
        return ok && fFile.Commit() ? kSuccess : kFailure;
    }

private:
    // cairo's output: the file's stream, and nothing once stopped (the
    // surface is let go unwritten).
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
        PdfWriter* writer = static_cast<PdfWriter*>(closure);
        if (writer->fStopped) return CAIRO_STATUS_WRITE_ERROR;
        return std::fwrite(data, 1, length, writer->fFile.Stream()) == length ? CAIRO_STATUS_SUCCESS
                                                                              : CAIRO_STATUS_WRITE_ERROR;
    }

    output::PendingFile fFile;
    output::RenderContext fContext;
    // Held by reference, so the receiver must outlive the writer; ExportDocument's argument and
    // BookExportCmd's field both do.
    const PDFPageReceiver& fReceiver;
    PDFExportProgress fProgress;
    bool fStopped = false;
    cairo_surface_t* fSurface = nil;
    cairo_t* fCairo = nil;
};

class SetPDFExportPrefsCmd : public Command {
public:
    explicit SetPDFExportPrefsCmd(IPMUnknown* boss) : Command(boss) {}
    int32 fPresetIndex = -1;

protected:
    // An index outside 0 to Count() - 1 sets the error and leaves the current settings as they
    // were.
    void Do() override {
        if (fPresetIndex < 0 || fPresetIndex >= gPresets.Count()) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        gCurrent = gPresets.GetNth(fPresetIndex);
    }
    PMString CreateName() override { return PMString("Set PDF Export Settings"); }
};

// Exports a book's documents, in book order, into one PDF titled with the book file's base name.
class BookExportCmd : public Command {
public:
    explicit BookExportCmd(IPMUnknown* boss) : Command(boss) {}
    UIDRef fBook;
    IDFile fFile;
    PDFPageReceiver fReceiver;

protected:
    void Do() override {
        ErrorCode result = kFailure;
        IDFile bookFile;
        if (HostBooks::GetBookFile(fBook, &bookFile)) {
            PdfWriter writer(fFile, gCurrent, FileUtils::GetBaseFileName(bookFile), fReceiver,
                             HostBooks::CountContents(fBook));
            const bool drawn =
                output::ForEachBookDocument(fBook, [&](const UIDRef& d) { return writer.AddDocumentPages(d); });
            // A stop also makes the walk return false, yet it must reach Finish to become kCancel.
            // Any other break keeps kFailure and skips Finish, so a partial book is not put in
            // place.
            if (drawn || writer.IsStopped()) result = writer.Finish();
        }
        if (result != kSuccess) ErrorUtils::PMSetGlobalErrorCode(result);
    }
    PMString CreateName() override { return PMString("Export Book"); }
};

void RegisterPdfExport() {
    output::RegisterOutputCommand<SetPDFExportPrefsCmd>(kSetPDFExportPrefsCmdBoss, kSetPDFExportPrefsCmdImpl,
                                                        "kSetPDFExportPrefsCmdBoss");
    output::RegisterOutputCommand<BookExportCmd>(kBookExportCmdBoss, kBookExportCmdImpl, "kBookExportCmdBoss");
    // The presets must be filled before the first one is copied into gCurrent.
    gPresets.Reset(DefaultPresets());
    gCurrent = gPresets.GetNth(0);
}

const HostModuleRegistrar gRegistrar(&RegisterPdfExport);

}  // namespace

namespace HostPDFExport {

int32 CountPresets() { return gPresets.Count(); }
PDFExportPreset GetNthPreset(int32 index) { return gPresets.GetNth(index); }
int32 FindPreset(const PMString& name) { return gPresets.Find(name); }
int32 AddPreset(const PDFExportPreset& preset) { return gPresets.Add(preset); }
void SetPresets(const std::vector<PDFExportPreset>& presets) { gPresets.Reset(presets); }

ErrorCode SetCurrentSettings(int32 presetIndex) {
    return output::RunOutputCommand<SetPDFExportPrefsCmd>(
        kSetPDFExportPrefsCmdBoss, UIDList(), [&](SetPDFExportPrefsCmd& c) { c.fPresetIndex = presetIndex; });
}

PDFExportPreset GetCurrentSettings() { return gCurrent; }

bool16 CanExport(const UIDRef& document, const PMString& formatName) {
    return HostDocuments::IsDocument(document) && formatName == PMString(kFormatName);
}

ErrorCode ExportDocument(const UIDRef& document, const IDFile& file, const PDFPageReceiver& pages) {
    if (!HostDocuments::IsDocument(document) || file.IsEmpty()) return kFailure;
    PdfWriter writer(file, gCurrent, HostDocuments::GetName(document), pages, 1);
    // As with books, a failed page ends the export here, while a stop goes on to Finish for its
    // kCancel.
    if (!writer.AddDocumentPages(document) && !writer.IsStopped()) return kFailure;
    return writer.Finish();
}

ErrorCode ExportBook(const UIDRef& book, const IDFile& file, const PDFPageReceiver& pages) {
    if (!HostBooks::IsBook(book) || file.IsEmpty()) return kFailure;
    // The command takes its own copy of the receiver, which the writer then refers to while Do
    // runs.
    return output::RunOutputCommand<BookExportCmd>(kBookExportCmdBoss, UIDList(book), [&](BookExportCmd& c) {
        c.fBook = book;
        c.fFile = file;
        c.fReceiver = pages;
    });
}

}  // namespace HostPDFExport
