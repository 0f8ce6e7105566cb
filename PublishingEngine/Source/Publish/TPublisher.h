// TPublisher: the publishing run. It takes a project file in the PublishXml
// format, cuts it into one XML file per document, opens or creates each
// document, saves it under its target name, imports its XML and builds it,
// then saves, exports (PDF, SWF), prints and closes as the project asks,
// and reports the files it produced. It also holds the run's outputs:
// document and book PDF, SWF, printing, the missing-font count and JPEG
// snapshots of a page or of page items.
//
// The envelope (Project, Books, Book, Documents, Document) is read by plain
// text search; only each Document's own text goes through the host's XML
// import. A project file that is not well-formed XML is refused before
// anything is written. Every file the run writes lies in the project
// file's folder, and no output replaces a file the run reads (the project
// file, a document's XML, a master or a file it links to, an image, a
// script) or an earlier output of the same run: the writer of such a path
// gets the error entry of its step, naming the path and what holds it.
// Each output replaces an earlier file only once it is written whole: a
// document once its import and build ended well and its Book's closing
// steps saved it (the Book's documents all together, before its book, or
// in a Book without book together with their PDF and SWF exports once the
// last is written), the book at its Book's closing steps; a write that
// fails is an error entry that names the file and the reason. A Document
// that fails does not make the book lose it: the book keeps its earlier
// file, and is numbered by it.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "IDFile.h"
#include "K2Vector.h"
#include "PELogWriter.h"
#include "PMString.h"
#include "TProjectText.h"
#include "UIDRef.h"
#include "XMLReference.h"

namespace FileUtils {
class FileLock;
class HeldReplacements;
}  // namespace FileUtils

class TPublisher {
public:
    // The optional log; nil: no log is kept.
    PELogWriter* logWriter = nil;
    // Told how far the run is: the documents done of the project's total,
    // with 0 before the first document, then before each further one, and
    // with the count done once the Books are finished. Empty: nobody is told.
    std::function<void(int32 done, int32 total)> progressReceiver;
    // The closing steps of a Book that go document by document or page by
    // page, as closingProgress tells them.
    enum class ClosingStep { kSavingDocuments, kExportingDocuments, kExportingBookPDF };
    // Told how far those steps are: before each listed document is saved
    // again and before its exports, that document (from 1) of the Book's
    // listed documents; after each page of the book's PDF, the pages written
    // of the book's pages. Empty: nobody is told.
    std::function<void(ClosingStep step, int32 count, int32 total)> closingProgress;
    // Optional: handed each document the run made, with its file, as the
    // run leaves it: a listed document once saved and exported (before it
    // is closed), any other at the end of its Book; highRes tells that its
    // images came from their HighResSrc (its Book's UseHighRes).
    std::function<void(const UIDRef& document, const PMString& file, bool highRes)> documentDone;
    // Asked at each safe point of the run: before each Document is cut from
    // the project file and before each Document is begun, then in each
    // Book's closing steps before they begin, before each document's saving
    // and before its exports, before the book is saved, exported and
    // printed, and between Books. Once it answers true the run stops there:
    // the Documents not begun are left (their XML files removed), nothing
    // more is written, and each earlier file the run did not write yet
    // stays as it was. It is not asked once every output is written: a stop
    // then leaves the run finished. A stop asked of the process (HostStop)
    // also ends a PDF export under way before its next page; the run is then
    // stopped, and the PDF keeps its earlier file. Empty: no stop.
    std::function<bool()> stopAsked;
    // Whether the last Publish was stopped so.
    bool WasStopped() const { return stopped; }
    // Why the last Publish did not write the snapshot it was asked for, in
    // words: the host's (HostSnapshot::GetLastFailure: "Permission denied",
    // "No space left on device", ...), or that the first document has no
    // page items or no page, or that it would write over a file the run
    // reads or makes (an error entry names it); "" when it wrote it, or when
    // no document was made to take it of.
    const std::string& GetSnapshotFailure() const { return snapshotFailure; }
    // Whether the last Publish wrote the snapshot (into a device or FIFO at
    // its name too, which shows no new file).
    bool WroteSnapshot() const { return snapshotWritten; }
    // The information entries that name, in a stopped run, a document of a
    // Book that was not finished (it had no earlier file), and an output
    // whose writing the stop ended or that it left written aside, not put in
    // place (its earlier file stays): the prefix and the path.
    static constexpr const char* kUnfinishedDocument = "unfinished document: ";
    // The information entries that begin a Document, end the Documents,
    // end a stopped run and end every run.
    static constexpr const char* kPublishingDocument = "publishing document";
    static constexpr const char* kEndOfDocuments = "end of publishing all documents";
    static constexpr const char* kStoppedRun = "stopped before the run ended";
    static constexpr const char* kEndOfRun = "End of cycle";
    static constexpr const char* kUnfinishedOutput = "unfinished output: ";
    // The information entry of a book's contents document (TableOfContents
    // or Index) whose page count changed again when its contents were made
    // once more from the book's numbering after it or another document took
    // other pages: its entries may miss by the pages it took. The prefix and
    // the path.
    static constexpr const char* kContentsUnsettled = "contents took other pages again: ";
    // Told, with the project folder, when Publish finds another run (of
    // this process or another) holding that folder and waits for it to end
    // before it cuts the project file; stopAsked is asked while it waits.
    // Empty: nobody is told.
    std::function<void(const PMString& folder)> waitingReceiver;
    // Told, right before an error entry that the log keeps in its fixed
    // words, that error in full: with what the run knows besides (the
    // master it looked for and the project file's line where the value
    // stands, the fonts missing). A reporter tells these words in place of
    // the entry's text. Empty: nobody is told.
    std::function<void(const PMString& words)> errorWordsReceiver;
    // Told, with a document's file and the line of the element it concerns
    // in the document's XML as the run imported it (0: the document as a
    // whole), what the run found of the document and does not log, in
    // words: a flow or an overflow whose added page took no frame on the
    // layer "flow" from the master it applies (the words name the master
    // and what became of the page). A reporter tells them with the
    // document's warnings. Empty: nobody is told.
    std::function<void(const PMString& file, int32 line, const PMString& words)> findingReceiver;
    // The lock file Publish holds in the project folder while it runs
    // (FileUtils::FileLock: never written, let go and removed when the run
    // ends; a killed run's lock goes with its process, its file stays for
    // the next run).
    static constexpr const char kFolderLockName[] = "tmpDocXml.lock";
    // The error entry of a project file that cannot be opened.
    static constexpr const char kProjectNotFound[] = "Xml-File not found";

    // ---- the run
    // Publishes the project file. With a non-zero snapshot flag the first
    // listed document is snapshotted to snapshotFile (at the resolution
    // text, of its first page when wholePage is set, else of its page items
    // on visible layers) in place of the book and the exports. The files
    // produced, each followed by ";" ("" when none).
    PMString Publish(PMString projectFile, int16 snapshot, PMString snapshotFile, PMString resolution, int16 wholePage);
    // The Books of the project text (from the index of "<Project"); the
    // files produced, in order.
    K2Vector<PMString> PublishAllBooks(const PMString& projectText, int16 snapshot, PMString projectFile,
                                       const K2Vector<PMString>& tempFiles, int16 useMM, PMString snapshotFile,
                                       PMString resolution, int16 wholePage, int16 closeDocuments, int32 projectIndex);

    // ---- the envelope
    // The run's attribute look-up (see TProjectText::GetAttributeValue).
    PMString GetAttributeValue(const PMString* text, PMString name, int32 start);
    // The project folder, "/", Name "_" QuorvaneID and the extension, both
    // looked up from the index ("itemName" and a new UUID when empty);
    // separators and control characters in them become "_".
    PMString CompileFileName(const PMString& projectText, PMString projectFolder, int32 index, PMString extension);
    // The project folder, "/" and the last component of the name (after
    // "/" or "\"), with control characters made "_", and "." or ".." made
    // "_" or "__"; "" for a name without a last component.
    PMString GetFullPath(const PMString& name, const PMString& projectFolder);
    bool16 IsFileAlreadyOpen(const IDFile& file, UIDRef* document);
    // Runs the ScriptFilename of every Document element at or below the
    // element, when the script lies inside the project folder.
    void RunScript(const UIDRef& document, const XMLReference& element, const PMString& projectFolder);
    // Adds a page (with the last page's master) when the page count's
    // parity differs from a Document element's PageCount.
    void MakePages(const UIDRef& document, const XMLReference& element);
    void UpdateBookNumbering(UIDRef book, const PMString& bookTag);

    // ---- outputs
    bool16 ExportDocToPDF(UIDRef document, const PMString& bookTag, int32 missingFonts, PMString pdfFile);
    bool16 ExportDocToSWF(UIDRef document, const PMString& bookTag, int32 unused, PMString swfFile);
    bool16 ExportBookToPDF(UIDRef book, const PMString& bookTag, int32 missingFonts, PMString pdfFile);
    bool16 ExportBookToPDF(UIDRef book, const PMString& pdfFile, const PMString& presetName);
    void PrintBook(const UIDRef& book, const PMString& presetName);
    // -1 for a reference that is not a document.
    int32 MissingFonts(const UIDRef& document);
    void CreateSnapShot(const UIDRef& document, PMString file, PMString resolution, int16 wholePage);
    UIDList GetAllPageItems(const UIDRef& document, int16 includeAll);
    // The snapshot file's full path, or "" when nothing was written.
    PMString SnapList(const UIDRef& document, UIDList items, PMString file, PMString resolution);
    PMString SnapPage(const UIDRef& document, IDType<UID_tag> page, PMString file, PMString resolution);

private:
    // A Document's place in the project text (TDocumentCutter's, in the
    // text's positions): its "<Document", its end tag (an empty one's '>'),
    // and the line it begins on.
    struct DocumentPlace {
        int32 start = 0;
        int32 close = 0;
        int32 line = 0;
    };
    // The Documents of a project text in file order, and where a Document
    // without its end begins (-1: none).
    struct DocumentPlaces {
        std::vector<DocumentPlace> places;
        int32 shortAt = -1;
    };
    // The Documents the cutter found (pieces, all it gave), in the
    // positions of a text that counts the bytes (ofBytes) or the characters
    // they encode as UTF-8.
    static DocumentPlaces PlaceDocuments(const std::vector<TDocumentCutter::Piece>& pieces,
                                         const TDocumentCutter& cutter, bool ofBytes);
    struct BookRun;
    class XMLFiles;
    class RunFiles;
    struct CutDocuments;
    class HeldSave;
    class HeldOutputs;
    // The group the exports under way are written aside into (nil: each is
    // put in place once written).
    FileUtils::HeldReplacements* heldOutputs = nil;
    // Whether an output whose write said it succeeded is written whole: it
    // is in place, or held, or a device or FIFO at its name took it (the
    // write succeeded only once all its bytes were poured in).
    bool IsWrittenWhole(const IDFile& file) const;
    // The text of a document's first save while it is held (see
    // PublishDocument); its room lasts the run.
    std::string heldText;
    bool stopped = false;
    std::string snapshotFailure;
    bool snapshotWritten = false;
    // The pages of the book being exported (0 when not known).
    int32 bookPages = 0;
    // The fonts its documents lack, by family and face (nil when not known).
    const std::vector<std::pair<PMString, PMString>>* bookMissingFonts = nil;
    // Whether the run stops here (stopAsked, asked once at each call until
    // it says so).
    bool IsStopping();
    // The error entry of a file the run could not write: "STEP: PATH:
    // REASON." (the reason the thread's last write failure when none is given).
    void WriteFailed(const char* step, const PMString& path, const char* function = "Publish",
                     std::string reason = std::string());
    // The files of the run in progress (nil outside a run).
    RunFiles* runFiles = nil;
    // Where the Documents that Publish wrote to their XML files lie in the
    // project text (nil outside Publish).
    CutDocuments* cutDocuments = nil;
    // Holds the project folder for the run, waiting while another run
    // holds it; false (an error entry said why, unless the run was stopped
    // while it waited) when it cannot.
    bool HoldProjectFolder(FileUtils::FileLock& lock, const PMString& folder);
    // A file of the run's own in the project folder that could not be
    // made: the information entry "Error opening temp file", then an error
    // entry of its own that names what stands at its name (kNotOwn), the
    // folder that cannot be written into (kFolder), or the lock file or the
    // Document's XML file that cannot be made, with the reason.
    enum class OwnFailure { kNotOwn, kFolder, kLockFile, kFile };
    void OwnFileFailed(const PMString& folder, const IDFile& file, const std::string& why, OwnFailure failure);
    // The XML file of the numbered Document as Publish wrote it, when the
    // text still holds it as the file's bytes; "" otherwise.
    std::string GetCutDocumentXML(const TProjectText& text, int32 number) const;
    // Claims the path for an output of the run in progress: false when an
    // input of the run or an earlier output holds it (compared with links
    // resolved); the error entry then gives the step's refusal, the path and
    // the file it would replace. Always true outside a run.
    bool ClaimOutput(const PMString& path, const PMString& function, const char* refusal);
    // The files the run reads besides the project file and the Documents'
    // XML: masters and the files they link to, images and scripts.
    void CollectInputs(const TProjectText& text, const PMString& folder, RunFiles& files);
    // The text lets go of what the run has passed.
    // Each Book takes its Documents from the places, in order, each
    // numbered by its place in the list (from 1).
    K2Vector<PMString> PublishBooks(TProjectText& text, const DocumentPlaces& documents, int16 snapshot,
                                    const PMString& projectFile, const XMLFiles& tempFiles, int16 useMM,
                                    const PMString& snapshotFile, const PMString& resolution, int16 wholePage,
                                    int16 closeDocuments, int32 projectIndex);
    // false: the Book's remaining Documents are not handled. Once the
    // Document's attributes are read, the text before its end (the
    // position of its end tag) is let go.
    bool PublishDocument(TProjectText& text, BookRun& run, const DocumentPlace& place, int32 number,
                         const XMLFiles& tempFiles);
    // What the builders and the after-build passes find of a document,
    // told to findingReceiver with the document's file (empty when nobody
    // is told).
    std::function<void(const UIDRef& document, const XMLReference& element, const PMString& words)> TellFindings();
    // An error entry that the log keeps in its fixed words, told in full
    // (errorWordsReceiver) first.
    void ErrorInFull(const PMString& function, const PMString& entry, const PMString& words);
    // Adds the document to the Book's book, which is made with its first
    // document (and saved at the closing steps).
    void AddToBook(BookRun& run, const IDFile& documentFile);
    // The closing steps: save, export, print and close (only the closing of
    // documents once the run is stopped).
    void FinishBook(BookRun& run, K2Vector<PMString>& results);
    // A Document of a book-making Book failed: the book keeps its earlier
    // file at its place when it had one (opened for the numbering, never
    // written), or is left as it was when that file cannot be opened; it is
    // made without the Document when there was none. An error entry says
    // which.
    void KeepEarlierInBook(BookRun& run, const IDFile& file, const PMString& path, bool hadEarlier);
    // The earlier file of a failed Document, opened to stand in the book at
    // its place (an error entry tells it); nil UIDRef when it cannot be
    // opened: the earlier book is then kept (an error entry).
    UIDRef OpenEarlierForBook(BookRun& run, const IDFile& file, const PMString& path);
    // The book lists the file no more (an error entry tells it).
    void LeaveOutOfBook(BookRun& run, const IDFile& file, const PMString& path);
    // A held document that is not put in place: its held file goes, and the
    // book keeps its earlier file or lists it no more (an error entry).
    void ForgetHeldDocument(BookRun& run, size_t index);
    // The listed document's save at the closing steps failed: what is held
    // of it goes. A book then holds the earlier file at its place (opened
    // in place of the document, which is closed) or lists it no more, and is
    // numbered again, so the documents after it are numbered by the files
    // the book holds.
    void DropFailedSave(BookRun& run, size_t index);
    // The closing steps' saves of the listed documents (aside), each with
    // its missing fonts; a book's documents are handed on once saved.
    void SaveBookDocuments(BookRun& run);
    // A Book without book: each listed document's exports, written aside
    // with the documents and tied each to its document, then its
    // hand-over and closing.
    void ExportBookDocuments(BookRun& run);
    // The listed document's hand-over (documentDone) when it was made and
    // the run is not stopped.
    void HandOn(const BookRun& run, size_t index, bool made);
    // An export that a stop ended: the run is stopped, and the file is named
    // as not written.
    void StopInExport(const PMString& path);
    // An output that could not be written: in a run that is stopping it is
    // the stop's (it ended the wait for a FIFO's reader, and nothing was
    // sent), named as not written (StopInExport); else WriteFailed's error.
    void OutputFailed(const char* step, const PMString& path, const char* function = "Publish",
                      std::string reason = std::string());
    void TellClosing(ClosingStep step, size_t count, size_t total);
    // The book's pages moved after its contents were made (the contents
    // took other pages, or a document gained pages by its last page's
    // overflow), the book numbered since: the contents documents' contents
    // are made once more from that numbering and the book numbered after.
    // A contents document whose page count changes so is an information
    // entry (kContentsUnsettled), never made a third time.
    void RemakeContents(BookRun& run);
    // Puts the Book's held documents (and in a Book without book their
    // exports) in place together and lists them in the results after the
    // book; stopping, it removes them and names those that had no earlier
    // file as unfinished (in a Book without book every file held as not
    // written).
    void PlaceHeldDocuments(BookRun& run, K2Vector<PMString>& results, bool stopping);
    PMString CompileFileName(const TProjectText& text, const PMString& projectFolder, int32 index,
                             const PMString& extension);
    // The document exports with the Book tag read once for the Book.
    bool16 ExportDocToPDF(const UIDRef& document, const TProjectText& bookTag, int32 missingFonts,
                          const PMString& pdfFile);
    bool16 ExportDocToSWF(const UIDRef& document, const TProjectText& bookTag, const PMString& swfFile);
    PMString WriteSnapshotFile(const PMString& file, const std::function<ErrorCode(const IDFile&)>& write);

    void ReportProgress(int32 done, int32 total);
    // A fixed text (a literal) is made a log text once a run's thread.
    void Info(const char* text);
    void Info(const PMString& text);
    void Info(const PMString& tag, const PMString& text);
    void Error(const char* text);
    void Error(const PMString& text);
    void Error(const PMString& function, const PMString& text);
};
