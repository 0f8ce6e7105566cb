// TDocumentBuilder: document-level flows and the overflow pages of a
// document-level flow.
#include "TDocumentBuilder.h"

#include "Composition.h"
#include "DocumentModel.h"
#include "TBuilderXML.h"
#include "TCommands.h"

void TDocumentBuilder::DoFlows(const UIDRef& document, const XMLReference& element) {
    // Document-level flows and footnotes: not built yet.
    (void)document;
    (void)element;
}

void TDocumentBuilder::DoFlowOverrun(const UIDRef& document, const UIDRef& frame, const XMLReference& flowElement) {
    if (!HostDocuments::IsDocument(document) || !TBuilderXML::HasAttribute(flowElement, "MasterPrefix") ||
        !TBuilderXML::HasAttribute(flowElement, "MasterBase"))
        return;
    const PMString prefix(TBuilderXML::GetAttribute(flowElement, "MasterPrefix"));
    const PMString baseName(TBuilderXML::GetAttribute(flowElement, "MasterBase"));
    TCommands commands;
    UIDRef current = frame;
    // A loop, not a recursion: text that can never fit (an anchored item
    // larger than the frame) stops at the first frame that takes nothing.
    for (int32 added = 0; added < kMaxOverrunPages && commands.IsOverset(current); ++added) {
        const UID page = commands.CreatePage(document, -1, UIDRef());
        if (!page.IsValid()) return;
        commands.ApplyMasterToPage(document, page, prefix, baseName);
        const UIDRef next =
            commands.CreateOverrideMasterPageItems(UIDList(UIDRef(document.GetDataBase(), page)), PMString("flow"));
        if (!next.GetDataBase()) return;
        commands.LinkFrames(current, next);
        int32 start = 0, end = 0;
        if (!HostComposition::GetFrameTextRange(next, &start, &end) || start >= end) return;
        current = next;
    }
}
