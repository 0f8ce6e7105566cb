#include "MTDocumentResponders.h"

#include "ISubject.h"
#include "InterfaceFactory.h"
#include "MTDocumentObservers.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "MTPageItemKind.h"
#include "MTSetScriptTagCmd.h"
#include "PageItems.h"
#include "Spreads.h"
#include "ZantrixID.h"

namespace {

const PMString kQuorvaneIDKey("QuorvaneID");

void SetDocumentObserver(const UIDRef& document, bool attach) {
    InterfacePtr<IObserver> observer(document, IID_IMTDOCUMENTOBSERVER);
    if (!observer) return;
    if (attach)
        observer->AutoAttach();
    else
        observer->AutoDetach();
}

}  // namespace

void MTDocumentResponder::Respond(int32 signal, const UIDRef& document) {
    if (!HostDocuments::IsDocument(document)) return;
    MTObject labels;
    if (signal == kAfterNewDocSignal || signal == kAfterOpenDocSignal) {
        SetDocumentObserver(document, true);
        labels.SetScriptTagValue(document, kQuorvaneIDKey, PMString());
        UIDList items = MTGeneralFunctions().GetListOfAllItems(document, 0);
        for (int32 i = 0; i < items.Length(); ++i) {
            labels.SetScriptTagValue(items.GetRef(i), kQuorvaneIDKey, PMString());
            AttachPageItemObserver(items.GetRef(i), true);
        }
        for (int32 p = 0; p < HostPages::CountPages(document); ++p)
            labels.SetScriptTagValue(UIDRef(document.GetDataBase(), HostPages::GetNthPage(document, p)), kQuorvaneIDKey,
                                     PMString());
    } else if (signal == kBeforeCloseDocSignal) {
        SetDocumentObserver(document, false);
        UIDList items = MTGeneralFunctions().GetListOfAllItems(document, 0);
        for (int32 i = 0; i < items.Length(); ++i) AttachPageItemObserver(items.GetRef(i), false);
    }
}

void MTReplaceResponder::Respond(const PlaceSignalData& data) {
    if (data.signal == kAfterReplaceSignal) HandleAfterReplaceSignal(data);
}

void MTReplaceResponder::HandleAfterReplaceSignal(const PlaceSignalData& data) {
    if (!data.replaced || data.placedItems.IsEmpty()) return;
    UIDRef placed = data.placedItems.GetRef(0);
    if (!placed.GetDataBase()) return;
    UID parent = HostPageItems::GetParent(placed);
    if (!parent.IsValid()) return;
    UIDRef frame(placed.GetDataBase(), parent);
    PMString kind = GetPageItemTemplate(frame);
    PMString field = MTObject().GetScriptTagValue(frame, PMString("QuorvaneFieldname"));
    if (!kind.IsEqual(PMString("P_ImageFrame"), kFalse) || !field.IsEmpty()) return;
    K2Vector<MTScriptTagPair> cleared = {{PMString("QuorvaneFieldname"), PMString()},
                                         {PMString("QuorvaneMediaID"), PMString()},
                                         {PMString("ItemReferenceID"), PMString()}};
    ProcessScriptTagCmd(UIDList(frame), cleared);
}

HOST_REGISTER_IMPL(MTDocumentResponder, kMTDocumentResponderImpl)
HOST_REGISTER_IMPL(MTReplaceResponder, kMTReplaceResponderImpl)
