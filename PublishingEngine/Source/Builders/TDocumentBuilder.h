// TDocumentBuilder: builds a document from the document XML that the
// publishing run has imported into its XML structure: document settings
// and the QuorvaneID label, then swatches, styles and layers ("Default"
// and "Notes" after them), flows and pages, variables, and last layer
// visibility and locks and the watermark.
#pragma once
#include "PMString.h"
#include "UIDRef.h"
#include "XMLReference.h"

class TDocumentBuilder {
public:
    // Set by the caller before Build.
    int16 useMM = 0;         // 1: lengths in the XML are millimetres
    int16 useHighRes = 0;    // 1: images from their high-resolution sources
    PMString projectFolder;  // the folder that holds the project XML file

    // Builds the document from the root of its XML structure or from its
    // Document element. exportSWF decides the visibility of "IA:" layers
    // on hosts of product class 0x400.
    void Build(const UIDRef& document, const XMLReference& element, int16 exportSWF);

    void SetStartPageNumber(const XMLReference& documentElement, const UIDRef& document);
    void SetTheNumber_page(const XMLReference& pageElement, const UIDRef& document);
    void SetShufflePref(const XMLReference& documentElement, const UIDRef& document);
    void SetGeneralSettings(const UIDRef& document, const XMLReference& element);
    void DoVariables(const UIDRef& document, const XMLReference& element);
    void UpdateVariable(const UIDRef& document, PMString name, PMString text);
    void ApplyLayerVisibilityAndLock(const UIDRef& document, const XMLReference& element, int16 exportSWF);
    void SetWaterMark(const XMLReference& element, const UIDRef& document);

    // Document-level flows and footnotes of the element.
    void DoFlows(const UIDRef& document, const XMLReference& element);
    // Adds pages with the master of the Flow element (its MasterPrefix and
    // MasterBase) while the story of the frame is overset, threading each
    // new page's frame on the layer "flow" after the last. It stops when a
    // new page has no such frame, when that frame receives no text, and
    // after kMaxOverrunPages pages.
    void DoFlowOverrun(const UIDRef& document, const UIDRef& frame, const XMLReference& flowElement);
    static constexpr int32 kMaxOverrunPages = 2000;

private:
    void BuildDocumentElement(const UIDRef& document, const XMLReference& documentElement, int16 exportSWF);
    // The pages, page items and text of the element.
    void DoPages(const UIDRef& document, const XMLReference& element);
};
