// TTOCHelper: the passes the publishing run makes after a Book's documents
// are built. It regenerates the tables of contents of a document (and lets
// one that no longer fits flow on to added pages), fills the page-reference
// variables ("I_" and "TOC_" followed by a key) with the page numbers of
// every inserted instance of their targets ("T" followed by the variable's
// name) in the run's documents, turns the "I_" instances into plain text,
// and gives each overset frame on the layer "flow" of the last page one
// more page. None of the passes reports a failure: what cannot be reached
// is skipped.
#pragma once
#include <functional>

#include "K2Vector.h"
#include "PMString.h"
#include "UIDRef.h"
#include "WideString.h"
#include "XMLReference.h"

class TTOCHelper {
public:
    // The folder of the project XML file: the project folder of the
    // document builder that lays out overflowing tables of contents.
    explicit TTOCHelper(const PMString& projectFolder);
    ~TTOCHelper();

    // Told, with the document and the Flow element (kInvalidXMLReference
    // for the last page's overflow), of an overflow whose added page took
    // no frame on the layer "flow" from the master it applies (the
    // contents' Flow's, the last page's), in words that name the master and
    // what became of the page (for a console; nothing is logged). Empty:
    // nobody is told.
    std::function<void(const UIDRef& document, const XMLReference& element, const PMString& words)> findingReceiver;

    // Regenerates every table of contents of the document with the first
    // table-of-contents style of its workspace, then adds pages while it
    // is overset (with the master of the document's first Flow element).
    void UpdateTOC(const UIDRef& document);
    // Regenerates them once more, from the page numbers as they are now
    // (the book numbered again after the contents took other pages): only
    // a table of contents that its new text makes overset adds pages; one
    // that was overset before has had every page its flow gives.
    void RemakeTOC(const UIDRef& document);
    // The first element below the element (depth first, document order)
    // whose tag is the name exactly; the element itself never matches.
    // kInvalidXMLReference when none.
    XMLReference RecurseToChild(const XMLReference& element, const WideString& tagName);
    // Sets each "I_" and "TOC_" variable of the document to the page list
    // of its target's instances in the listed documents: the numbers
    // ascending, each once, joined by ", " ("" when none).
    void UpdateVariables(const UIDRef& document, K2Vector<UIDRef>* documents);
    // Appends the page number of every instance of the named variable that
    // a frame shows, in the listed documents (page number strings read as
    // numbers).
    void CollectPageNumbers(K2Vector<UIDRef>* documents, K2Vector<int32>* pageNumbers, PMString targetName);
    // Replaces every instance of an "I_" variable with the variable's text.
    void ConvertVariablesToText(const UIDRef& document);
    // One new page, with the last page's master, for each overset item on
    // the layer "flow" of the last page; the item is threaded into the new
    // page's "flow" frame.
    void DoLastPageOverflow(const UIDRef& document);

private:
    // again: RemakeTOC's.
    void MakeTOC(const UIDRef& document, bool again);

    PMString fProjectFolder;
};
