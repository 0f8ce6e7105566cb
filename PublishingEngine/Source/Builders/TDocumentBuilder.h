// TDocumentBuilder: builds a document from the document XML that the
// publishing run has imported into its XML structure: document settings
// and the QuorvaneID label, then swatches, styles and layers ("Default"
// and "Notes" after them), flows and pages, variables, and last layer
// visibility and locks and the watermark.
#pragma once
#include <functional>

#include "K2Vector.h"
#include "PMString.h"
#include "UIDRef.h"
#include "WideString.h"
#include "XMLReference.h"

class TDocumentBuilder {
public:
    // Set by the caller before Build.
    int16 useMM = 0;         // 1: lengths in the XML are millimetres
    int16 useHighRes = 0;    // 1: images from their high-resolution sources
    PMString projectFolder;  // the folder that holds the project XML file
    // Filled by Build: what could not be built as the XML asks, for the
    // publishing log.
    K2Vector<PMString> notes;
    // Told, with the document and the Flow element, of a flow or an
    // overflow whose page took no frame on the layer "flow" from the master
    // it applies, in words that name the master and what became of the
    // page (for a console; the log keeps nothing of it). Empty: nobody is
    // told.
    std::function<void(const UIDRef& document, const XMLReference& element, const PMString& words)> findingReceiver;

    // Builds the document from the root of its XML structure or from its
    // Document element. exportSWF decides the visibility of "IA:" layers
    // on hosts of product class 0x400.
    void Build(const UIDRef& document, const XMLReference& element, int16 exportSWF);

    void SetStartPageNumber(const XMLReference& documentElement, const UIDRef& document);
    void SetTheNumber_page(const XMLReference& pageElement, const UIDRef& document);
    void SetShufflePref(const XMLReference& documentElement, const UIDRef& document);
    // The superscript and subscript settings of one Preferences element.
    void SetGeneralSettings(const UIDRef& document, const XMLReference& preferencesElement);
    // The updates of one Variables element.
    void DoVariables(const UIDRef& document, const XMLReference& variablesElement);
    void UpdateVariable(const UIDRef& document, PMString name, PMString text);
    // Every Layer at or below the element: its visibility and lock.
    void ApplyLayerVisibilityAndLock(const UIDRef& document, const XMLReference& element, int16 exportSWF);
    // The visibility and lock of one Layer element.
    void ApplyLayerState(const UIDRef& document, const XMLReference& layerElement, int16 exportSWF);
    void SetWaterMark(const XMLReference& element, const UIDRef& document);

    // ---- Document flows and footnotes (TDocumentBuilderFlows.cpp)
    // Finds Flows at or below the element, pours each Flow over pages of
    // its master (a master without a frame on the layer "flow" told to
    // findingReceiver), then places the footnotes of its Footnotes children.
    void DoFlows(const UIDRef& document, const XMLReference& element);
    // The flows and footnotes of one Flows element.
    void DoFlowsElement(const UIDRef& document, const XMLReference& flowsElement);
    // While the frame's story is overset, adds a page with the flow's
    // master and threads its frame on the layer "flow" after the last one;
    // a page that takes no such frame ends it (told to findingReceiver).
    void DoFlowOverrun(const UIDRef& document, const UIDRef& frame, const XMLReference& flowElement);
    // Continues an overset thread of a page-level flow on the page (a new
    // page with the flow master when kInvalidUID) and the pages after it:
    // into the master's frames named flowName, else into copies of the
    // thread frames.
    void DoFlowOverrunNew(const UIDRef& document, const UIDRef& lastFrame, const UIDList& threadFrames,
                          const XMLReference& flowElement, const PMString& flowName, const UID& page,
                          const UIDRef& flowMaster);
    // The footnotes of every page, from the references its flow frame shows.
    void PlaceFootnotes(const UIDRef& document, const XMLReference& footnotesElement);
    // Appends one footnote to the story of the frame; the next number.
    int32 PlaceFootnote(const UIDRef& footnotesFrame, const PMString& name, const XMLReference& footnoteElement,
                        int32 number);
    // The first item on the page whose layer is named so (any case); the
    // null UIDRef when none.
    UIDRef GetFrame(const UIDRef& document, UID page, const PMString& layerName);
    // The story a text frame shows; the null UIDRef when none.
    UIDRef GetTextModelRef(const UIDRef& frame);
    // The footnote child of that name (any case); kInvalidXMLReference when none.
    XMLReference GetFootnoteXmlRef(const XMLReference& footnotesElement, WideString name);

    // Pages that one overrun call adds at most.
    static constexpr int32 kMaxOverrunPages = 2000;

private:
    void BuildDocumentElement(const UIDRef& document, const XMLReference& documentElement, int16 exportSWF);
    // The pages, page items and text of the element.
    void DoPages(const UIDRef& document, const XMLReference& element);
};
