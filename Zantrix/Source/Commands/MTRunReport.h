// MTRunReport: what `layout-host publish` and `load` show of a publishing
// run. Each error entry of the run's log goes to standard error as it is
// written, with the document it concerns. Each document the run made is
// looked over as the run hands it on, still open and composed, for what a
// user wants to know (overset text, a missing image, font or glyph, no
// page items, an item left out for lack of "Z-Index"); the warnings follow
// the run. The result is printed as one line, or as one JSON object.
#pragma once
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "PELogWriter.h"
#include "PMString.h"
#include "UIDRef.h"

class MTRunReport {
public:
    // command: "publish" or "load", for the messages; progress: documents
    // done of their total, then each Book's closing steps, shown on err (a
    // terminal).
    MTRunReport(const char* command, std::ostream& err, bool progress);

    // Reports the entries the log writes from now on. projectFile: the
    // project file the run reads (its documents are counted for the progress).
    void Attach(PELogWriter& log, const std::string& projectFile);
    // Tells on err that the run waits for another run that publishes into
    // the folder (TPublisher::waitingReceiver).
    void ReportWaiting(const PMString& folder);
    // Looks the document over as the run hands it on (built, saved and
    // exported, before it is closed) and keeps what it finds for its file.
    // highRes: the run took its images from their HighResSrc (else from
    // their LowResSrc); an image frame whose file is missing is told with
    // that source.
    void CheckDocument(const UIDRef& document, const PMString& file, bool highRes);
    // Prints a warning on err for each finding, document by document in
    // the order of the result's ".indd" files; a document of the result
    // the run did not hand on is looked over now, its images taken as from
    // the source highRes names.
    void ReportWarnings(const PMString& result, bool highRes);
    // The result line (none when the run made nothing), or with json one
    // JSON object: "result", "files" (by kind, the file's extension),
    // "errors" (document, function, text), "warnings" (document, text).
    void PrintResult(std::ostream& out, const PMString& result, bool json) const;
    // Prints the result, writes the log file when one is named, and gives
    // the exit status: for a run stopped by a signal 128 and the signal's
    // number (what the run made on err, and the documents of a book it did
    // not finish, which it did not write); 1 when the run made nothing (the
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
    void Receive(bool16 isError, const PMString& name, const PMString& text);
    // Keeps the warning and appends its line for standard error to lines.
    void Warn(const std::string& document, std::string text, std::string& lines);
    void ShowProgress();

    std::string command;
    std::ostream& err;
    bool progress;
    std::string project;         // the project file's name
    std::string projectAsGiven;  // its path as the command was given it
    std::string currentDocument;
    int32 documentsStarted = 0;
    int32 documentTotal = 0;
    bool progressShown = false;
    // the closing step of a Book under way ("" while documents are made),
    // and the documents saved in it
    std::string closingStep;
    int32 documentsSaved = 0;
    // the documents of a stopped run's book that were not finished
    std::vector<std::string> unfinished;
    std::vector<Entry> errors;
    std::vector<Entry> warnings;
    // The documents looked over, by file, each with its findings not printed
    // yet: found by hashing the path (a run's paths share a long folder,
    // which an ordered set would compare again and again).
    std::unordered_map<std::string, std::vector<std::string>> checked;
};
