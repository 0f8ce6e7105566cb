// MTRunReport: what `layout-host publish` and `load` show of a publishing
// run. Each error entry of the run's log goes to standard error as it is
// written, with the document it concerns. Each document the run made is
// looked over as the run hands it on, still open and composed, for what a
// user wants to know (overset text, a missing image, font or glyph, no
// page items, an item left out for lack of "Z-Index"), and with them what
// the run told of it (contents whose page count changed again when made
// from the book's new numbering, a flow or an overflow whose master gave
// its page no frame on the layer "flow"); the warnings follow
// the run, each with the place in the project file a user looks for: the
// Document as the file names it and the line of the element the warning is
// about (else of the Document). The result is printed as one line, or as
// one JSON object.
#pragma once
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "MTTransfer.h"
#include "PELogWriter.h"
#include "PMString.h"
#include "TPublisher.h"
#include "UIDRef.h"

class MTRunReport {
public:
    // command: "publish" or "load", for the messages; progress: documents
    // done of their total, then each Book's closing steps, shown on err
    // (standard error, a terminal; a second stop signal clears it there,
    // HostStop::NoteProgressLine).
    MTRunReport(const char* command, std::ostream& err, bool progress);
    ~MTRunReport();
    MTRunReport(const MTRunReport&) = delete;
    MTRunReport& operator=(const MTRunReport&) = delete;

    // Reports the entries the log writes from now on. projectFile: the
    // project file the run reads (its documents are counted for the progress).
    void Attach(PELogWriter& log, const std::string& projectFile);
    // Shows how far a Book's closing step is (TPublisher::closingProgress):
    // "saving document N of TOTAL", "exporting document N of TOTAL",
    // "exporting the book to PDF: page N of TOTAL".
    void ShowClosingStep(TPublisher::ClosingStep step, int32 count, int32 total);
    // Tells on err that the run waits for another run that publishes into
    // the folder (TPublisher::waitingReceiver).
    void ReportWaiting(const PMString& folder);
    // Takes the words of the error entry the run writes next
    // (TPublisher::errorWordsReceiver): err and --json tell them in place
    // of the entry's text, which the log keeps.
    void TakeErrorWords(const PMString& words);
    // Keeps what the run found of the document of the file and does not
    // log (TPublisher::findingReceiver), with the line of its element in
    // the text the run imported (0: the Document's own), for its warnings;
    // each text once.
    void NoteFinding(const PMString& file, int32 line, const PMString& words);
    // Logs each master and image the downloads before the run could not
    // fetch (MTTransfer::GetLinkFailures), "the image NAME (LowResSrc) could
    // not be downloaded: CAUSE" (an information entry, "Download"), and
    // keeps why for the warnings: an image frame left empty for want of one
    // says it ("missing image NAME (LowResSrc of ImageFrame): CAUSE"), and
    // each such master is a warning on the project file ("master NAME
    // (MasterFilename) could not be downloaded: CAUSE"), as is each image
    // whose earlier file in the folder stays (LinkFailure::kept: "image
    // NAME (LowResSrc) could not be downloaded: CAUSE; the earlier file in
    // the folder is kept", and so its entry after CAUSE). CAUSE is the
    // download's (MTTransfer::DescribeLastFailure), with "(--max-time)"
    // after a time limit passed.
    void NoteFailedDownloads(const std::vector<MTTransfer::LinkFailure>& failures, PELogWriter& log);
    // Looks the document over as the run hands it on (built, saved and
    // exported, before it is closed) and keeps what it finds for its file.
    // highRes: the run took its images from their HighResSrc (else from
    // their LowResSrc); an image frame whose file is missing is told with
    // that source.
    void CheckDocument(const UIDRef& document, const PMString& file, bool highRes);
    // Prints a warning on err for each finding, document by document in
    // the order of the result's ".indd" files: "FILE (Document "NAME",
    // PROJECT line N): TEXT". A document of the result the run did not
    // hand on is looked over now, its images taken as from the source
    // highRes names (its structure, read from its file, knows no lines: its
    // warnings name the Document's line).
    void ReportWarnings(const PMString& result, bool highRes);
    // The result line (none when the run made nothing), or with json one
    // JSON object: "result", "files" (by kind, the file's extension),
    // "errors" (document, function, text), "warnings" (document, text,
    // documentName, line, documentLine; a line not known is null).
    void PrintResult(std::ostream& out, const PMString& result, bool json) const;
    // Prints the result and writes the log file when one is named (the
    // result line before the log, the JSON after it, as it names a log a
    // stop left unwritten among "unfinished"; the result handed to `out`'s
    // descriptor before the log is written), and gives
    // the exit status: for a run stopped by a signal 128 and the signal's
    // number (what the run made on err, and the documents of a book it did
    // not finish and the outputs the stop ended, which it did not write; a
    // signal that came once the run had written every file does not count);
    // 1 when the run made nothing (the
    // reason on err); 3 when it logged an error entry or the log cannot be
    // written (the reason on err); else 0.
    int32 Finish(std::ostream& out, const PMString& result, bool json, const PELogWriter& log,
                 const std::string& logFile);

    static constexpr int32 kExitFailure = 1;
    static constexpr int32 kExitRunErrors = 3;

    int32 GetDocumentCount() const { return documentsStarted; }

private:
    struct Entry {
        std::string document;
        std::string function;
        std::string text;
    };
    // A warning: the document's file name, the Document as the project
    // file names it ("" when it does not), and the lines of the project
    // file (0 when not known): the one the warning names (the element's,
    // else the Document's) and the Document element's.
    struct Warning {
        std::string document;
        std::string documentName;
        std::string text;
        int32 line = 0;
        int32 documentLine = 0;
    };
    // What the look-over of a document found, kept by its file until the
    // warnings are printed: the Document's name, the line its element began
    // on in the text the run imported (0: not known), and each finding with
    // the line of its element in that text (0: the Document's own).
    struct Finding {
        std::string text;
        int32 line = 0;
    };
    struct Findings {
        std::string documentName;
        int32 rootLine = 0;
        std::vector<Finding> found;
    };
    void Receive(bool16 isError, const PMString& name, const PMString& text);
    // Keeps the warning and appends its line for standard error to lines.
    void Warn(Warning warning, std::string& lines);
    // The line of the project file the Document of the document's file
    // begins on; 0 when not known.
    int32 FindDocumentLine(const std::string& file);
    void ShowProgress();
    // Clears the progress where it shows, so that what follows begins on a
    // line of its own.
    void ClearProgress();

    std::string command;
    std::ostream& err;
    bool progress;
    std::string project;         // the project file's name
    std::string projectAsGiven;  // its path as the command was given it
    std::string currentDocument;
    int32 documentsStarted = 0;
    int32 documentTotal = 0;
    bool progressShown = false;
    // the closing step of a Book under way ("" while documents are made)
    std::string closingStep;
    // the files a stopped run did not finish (their paths): documents of a
    // book, outputs
    std::vector<std::string> unfinished;
    // whether the run said it was stopped, and that it ended
    bool runStopped = false;
    bool runEnded = false;
    std::vector<Entry> errors;
    // the words of the next error entry ("" for its own text)
    std::string nextErrorWords;
    std::vector<Warning> warnings;
    // The documents looked over, by file, each with its findings not printed
    // yet: found by hashing the path (a run's paths share a long folder,
    // which an ordered set would compare again and again).
    std::unordered_map<std::string, Findings> checked;
    // What the run told of a document itself (contents whose page count
    // changed again, a flow whose master gave its page no frame), by its
    // file, for its warnings.
    std::unordered_map<std::string, std::vector<Finding>> runFindings;
    // The number of the Document (from 1, in the project file's order) of
    // each document file the run named, the first that named it.
    std::unordered_map<std::string, int32> documentNumbers;
    // The line each Document element begins on, read from the project
    // file when a warning first needs one.
    std::vector<int32> documentLines;
    bool documentLinesRead = false;
    // Why the downloads before the run failed: of each image, by its
    // source ("LowResSrc" or "HighResSrc") and value (ImageSourceKey); of
    // each master, and of each image whose earlier file stays, in the
    // order they were fetched, its warning's text.
    std::unordered_map<std::string, std::string> failedImages;
    std::vector<std::string> failedLinks;
};
