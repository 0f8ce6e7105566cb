/*
 * Starts and ends the link tracking of a document and tidies an image frame's labels after a
 * place. Each responder has a service provider that tells the host which signals to send it.
 * Opening and closing mirror each other: observers attached on the first are detached on the
 * second, when the document's index is dropped too. The work on labels is left to MTObject and the
 * label command.
 */
#include "MTDocumentResponders.h"

#include <utility>

#include "ISubject.h"
#include "InterfaceFactory.h"
#include "MTDocumentObservers.h"
#include "MTGeneralFunctions.h"
#include "MTQuorvaneIndex.h"
#include "MTObject.h"
#include "MTSetScriptTagCmd.h"
#include "PageItems.h"
#include "Spreads.h"
#include "ZantrixID.h"

namespace {

const PMString kQuorvaneIDKey("QuorvaneID");

}  // namespace

void MTDocumentResponder::Respond(int32 signal, const UIDRef& document) {
    // Signals for anything but a document are ignored before labels or observers are touched.
    if (!HostDocuments::IsDocument(document)) return;
    MTObject labels;
    if (signal == kAfterNewDocSignal || signal == kAfterOpenDocSignal) {
        SetObserverAttached(document, IID_IMTDOCUMENTOBSERVER, true);
        labels.SetScriptTagValue(document, kQuorvaneIDKey, PMString());
        UIDList items = MTGeneralFunctions().GetListOfAllItems(document, 0);
        for (int32 i = 0; i < items.Length(); ++i) {
            labels.SetScriptTagValue(items.GetRef(i), kQuorvaneIDKey, PMString());
            SetObserverAttached(items.GetRef(i), IID_IMTPAGEITEMOBSERVER, true);
        }
        // Pages are not in the item list, so their IDs are emptied in a loop of their own.
        const int32 pages = HostPages::CountPages(document);
        for (int32 p = 0; p < pages; ++p)
            labels.SetScriptTagValue(UIDRef(document.GetDataBase(), HostPages::GetNthPage(document, p)), kQuorvaneIDKey,
                                     PMString());
    } else if (signal == kBeforeCloseDocSignal) {
        SetObserverAttached(document, IID_IMTDOCUMENTOBSERVER, false);
        UIDList items = MTGeneralFunctions().GetListOfAllItems(document, 0);
        for (int32 i = 0; i < items.Length(); ++i) SetObserverAttached(items.GetRef(i), IID_IMTPAGEITEMOBSERVER, false);
        // Dropped while the document is still open and its reference can still name the entry.
        MTQuorvaneIndex::Forget(document);
    }
}

void MTReplaceResponder::Respond(const PlaceSignalData& data) {
    if (data.signal == kAfterReplaceSignal) HandleAfterReplaceSignal(data);
}

void MTReplaceResponder::HandleAfterReplaceSignal(const PlaceSignalData& data) {
    if (!data.replaced || data.placedItems.IsEmpty()) return;
    UIDRef placed = data.placedItems.GetRef(0);
    if (!placed.GetDataBase()) return;
    // The signal names the placed content, but the labels sit on the frame around it, which is its
    // parent. Only the first placed item is looked at.
    UID parent = HostPageItems::GetParent(placed);
    if (!parent.IsValid()) return;
    UIDRef frame(placed.GetDataBase(), parent);
    PMString kind = MTObject().GetObjectType(frame);
    PMString field = MTObject().GetScriptTagValue(frame, PMString("QuorvaneFieldname"));
    // A frame with a field name keeps all its labels. An unbound image frame may still hold a
    // media or reference ID, and those are what the command below empties.
    if (!kind.IsEqual(PMString("P_ImageFrame"), kFalse) || !field.IsEmpty()) return;
    K2Vector<MTScriptTagPair> cleared = {{PMString("QuorvaneFieldname"), PMString()},
                                         {PMString("QuorvaneMediaID"), PMString()},
                                         {PMString("ItemReferenceID"), PMString()}};
    ProcessScriptTagCmd(UIDList(frame), cleared);
}

void MTServiceProvider::GetName(PMString* name) {
    *name = PMString(fName);
    // The name is a string key, so it is marked for translation.
    name->SetTranslatable(kTrue);
}

// Appends to the host's vector and keeps what is already in it.
void MTServiceProvider::GetServiceIDs(K2Vector<ServiceID>& serviceIDs) {
    serviceIDs.insert(serviceIDs.end(), fServiceIDs, fServiceIDs + fServiceIDCount);
}

namespace {
// The providers keep a pointer to these arrays and take the length from the array type, here 3, so
// the arrays must be static. The first entry is also what GetServiceID returns.
const ServiceID kDocumentSignals[] = {kAfterNewDocSignal, kAfterOpenDocSignal, kBeforeCloseDocSignal};
const ServiceID kReplaceSignals[] = {kAfterReplaceSignal};
}  // namespace

MTDocumentServiceProvider::MTDocumentServiceProvider(IPMUnknown* boss)
    : MTServiceProvider(boss, "Document Responder Service", kDocumentSignals) {}

MTReplaceServiceProvider::MTReplaceServiceProvider(IPMUnknown* boss)
    : MTServiceProvider(boss, "Replace Responder Service", kReplaceSignals) {}

HOST_REGISTER_IMPL(MTDocumentServiceProvider, kMTDocumentServiceProviderImpl)
HOST_REGISTER_IMPL(MTReplaceServiceProvider, kMTReplaceServiceProviderImpl)
HOST_REGISTER_IMPL(MTDocumentResponder, kMTDocumentResponderImpl)
HOST_REGISTER_IMPL(MTReplaceResponder, kMTReplaceResponderImpl)
