// MTRunReport: what `layout-host publish` and `load` show of a publishing
// run. Each error entry of the run's log goes to standard error as it is
// written, with the document it concerns; after the run, the documents it
// made are looked over for what a user wants to know (overset text, a
// missing image or font, no page items, an item left out for lack of
// "Z-Index"). The result is printed as one line, or as one JSON object.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "PELogWriter.h"
#include "PMString.h"

class MTRunReport {
public:
    // command: "publish" or "load", for the messages; progress: documents
    // done of their total shown on err (a terminal).
    MTRunReport(const char* command, std::ostream& err, bool progress);

    // Reports the entries the log writes from now on. projectFile: the
    // project file the run reads (its documents are counted for the progress).
    void Attach(PELogWriter& log, const std::string& projectFile);
    // Looks over the documents the run made (the ".indd" files of the
    // result) and prints a warning on err for each finding.
    void CheckDocuments(const PMString& result, bool highRes);
    // The result line, or with json one JSON object: "result", "files" (by
    // kind, the file's extension), "errors" (document, function, text),
    // "warnings" (document, text).
    void PrintResult(std::ostream& out, const PMString& result, bool json) const;
    // Says on err why a run that made nothing made nothing; false when it made something.
    bool ReportNothingMade(const PMString& result);

    int32 GetDocumentCount() const { return documentsStarted; }

private:
    struct Entry {
        std::string document;
        std::string function;
        std::string text;
    };
    void Receive(bool16 isError, const PMString& name, const PMString& text);
    void Warn(const std::string& document, const std::string& text);
    void ShowProgress();

    std::string command;
    std::ostream& err;
    bool progress;
    std::string project;
    std::string currentDocument;
    int32 documentsStarted = 0;
    int32 documentTotal = 0;
    bool progressShown = false;
    std::vector<Entry> errors;
    std::vector<Entry> warnings;
};
