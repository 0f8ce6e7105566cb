// TPagesBuilder: page-level flows - recording the text frames that name a
// flow, threading them in flow order, fitting frames to their text.
#include "TPagesBuilder.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Appearance.h"
#include "Composition.h"
#include "Documents.h"
#include "PageItems.h"
#include "Spreads.h"
#include "Stories.h"
#include "TDocumentBuilder.h"
#include "TBuilderXML.h"
#include "TCommands.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TPagesBuilderReading.h"

namespace {

// Orders the entries of one flow: by order, then by frame (database, UID).
bool ThreadsBefore(const std::pair<int32, UIDRef>& a, const std::pair<int32, UIDRef>& b) {
    if (a.first != b.first) return a.first < b.first;
    const auto dbA = reinterpret_cast<uintptr_t>(a.second.GetDataBase());
    const auto dbB = reinterpret_cast<uintptr_t>(b.second.GetDataBase());
    if (dbA != dbB) return dbA < dbB;
    return a.second.GetUID().Get() < b.second.GetUID().Get();
}

// A frame as (database, UID).
using FrameKey = std::pair<uintptr_t, uint32>;
FrameKey KeyOf(const UIDRef& frame) {
    return FrameKey(reinterpret_cast<uintptr_t>(frame.GetDataBase()), frame.GetUID().Get());
}

bool InOneThread(const UIDRef& a, const UIDRef& b) {
    const UID story = HostStories::GetStory(a);
    return story.IsValid() && a.GetDataBase() == b.GetDataBase() && story == HostStories::GetStory(b);
}

void FitToContent(const UIDRef& frame) { HostAppearance::ApplyFittingAction(UIDList(frame), kFitFrameToContent); }

}  // namespace

void TPagesBuilder::StoreLinkTextFrames(const UIDRef& frame, const XMLReference& element) {
    if (!element.IsValid()) return;
    const WideString flowName = TBuilderXML::GetAttribute(element, "FlowName");
    if (flowName.empty()) return;
    WideString order("0");
    if (TBuilderXML::HasAttribute(element, "FlowOrder")) order = TBuilderXML::GetAttribute(element, "FlowOrder");
    if (order.empty()) order = WideString("0");
    UpdateLinkedTextFramesVectors(flowName, order, frame);
}

void TPagesBuilder::ConnectAllTextFrames() {
    TCommands commands;
    TFunctions functions;
    // Per frame its first entry in flowOrders, and per flow name its
    // frames in the order they were recorded.
    std::map<FrameKey, size_t> firstOrder;
    for (size_t i = 0; i < flowOrders.size(); ++i) firstOrder.emplace(KeyOf(flowOrders[i].second), i);
    std::map<PMString, std::vector<UIDRef>> framesOfFlow;
    for (const auto& entry : flowFrames) framesOfFlow[entry.first].push_back(entry.second);
    for (const PMString& name : flowNames) {
        flowThread.clear();
        for (const UIDRef& frame : framesOfFlow[name]) {
            auto order = firstOrder.find(KeyOf(frame));
            if (order != firstOrder.end()) flowThread.push_back(flowOrders[order->second]);
        }
        std::stable_sort(flowThread.begin(), flowThread.end(), ThreadsBefore);
        if (!flowThread.empty()) flowHeads.push_back(flowThread.front().second);
        const size_t count = flowThread.size();
        for (size_t j = 0; j < count; ++j) {
            // Frames that one thread holds already (from an earlier pass over
            // the same lists) stay as they are.
            if (j + 1 < count && !InOneThread(flowThread[j].second, flowThread[j + 1].second))
                commands.LinkFrames(flowThread[j].second, flowThread[j + 1].second);
            const PMString fit = functions.GetFrameLabel(flowThread[j].second, PMString("FitFrame"));
            if (!fit.IsEmpty() && fit == PMString("True")) FitToContent(flowThread[j].second);
        }
    }
}

void TPagesBuilder::DoFlowNewTest(const UIDRef& document, const XMLReference& flowElement) {
    if (!HostDocuments::IsDocument(document) || !flowElement.IsValid()) return;
    const UID page = GetPageUID(document, flowElement);
    if (page == kInvalidUID) return;
    if (TBuilderXML::HasAttribute(flowElement, "MasterPrefix") && TBuilderXML::HasAttribute(flowElement, "MasterBase"))
        TCommands().ApplyMasterToPage(document, page, PMString(TBuilderXML::GetAttribute(flowElement, "MasterPrefix")),
                                      PMString(TBuilderXML::GetAttribute(flowElement, "MasterBase")));
    SetQuorvaneIDs(UIDRef(document.GetDataBase(), page), flowElement);
    // The flow's text frames record themselves while they are made.
    DoItems(document, page, flowElement);
    ConnectAllTextFrames();
    const UIDRef pageRef(document.GetDataBase(), page);
    if (!HostPages::IsPage(pageRef) || !HostSpreads::GetSpreadOf(pageRef).IsValid()) return;

    // Flows whose text does not fit continue on pages of the continuation
    // master through the document builder's overrun.
    TDocumentBuilder overrun;
    overrun.useMM = useMM;
    overrun.useHighRes = useHighRes;
    overrun.projectFolder = projectFolder;
    TCommands commands;
    UIDRef flowMaster =
        commands.GetMasterSpreadRef(document, PMString(TBuilderXML::GetAttribute(flowElement, "FlowMasterPrefix")),
                                    PMString(TBuilderXML::GetAttribute(flowElement, "FlowMasterBase")));
    if (flowMaster == kInvalidUIDRef)
        flowMaster =
            commands.GetMasterSpreadRef(document, PMString(TBuilderXML::GetAttribute(flowElement, "MasterPrefix")),
                                        PMString(TBuilderXML::GetAttribute(flowElement, "MasterBase")));
    // One continuation page for the whole element, made at its first
    // overset flow; every later overset flow continues on the same page.
    UID newPage = kInvalidUID;
    TFunctions functions;
    for (const UIDRef& head : flowHeads) {
        const PMString flowName = functions.GetFrameLabel(head, PMString("FlowName"));
        if (!commands.IsOverset(head) || flowName.IsEmpty()) continue;
        UIDList thread(document.GetDataBase());
        const HostStories::ThreadView all(UIDRef(head.GetDataBase(), HostStories::GetStory(head)));
        for (int32 i = std::max<int32>(0, HostStories::GetIndexInThread(head)); i < all.Length(); ++i)
            thread.Append(all[i]);
        if (thread.IsEmpty()) continue;
        if (newPage == kInvalidUID) newPage = commands.CreatePage(document, -1, flowMaster);
        overrun.DoFlowOverrunNew(document, thread.GetRef(thread.Length() - 1), thread, flowElement, flowName, newPage,
                                 flowMaster);
    }
}

void TPagesBuilder::SetFitFrame(const UIDRef& frame, const XMLReference& element) {
    if (HostPageItems::CountChildren(frame) < 1 && !HostPageItems::IsTextFrame(frame)) return;
    const WideString fit = TBuilderXML::GetAttribute(element, "FitFrame");
    if (fit.empty() || !TPagesBuilderReading::IsWordIgnoringCase(fit, "True")) return;
    FitToContent(frame);
}
