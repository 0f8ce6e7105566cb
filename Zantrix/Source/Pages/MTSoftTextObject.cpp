/*
 * Places one text item of the server in a frame on the active page and sends edited text back.
 * Load makes a fresh frame, labels it with the item ID and has LoadContent fill it from a file
 * fetched by the client. SaveSoftTextItem later needs that label to find the frame, then has
 * SaveTextContent store the text and turns its result into an alert.
 */
#include "MTSoftTextObject.h"

#include "CAlert.h"
#include "MTDocumentContext.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "MTPagesSupport.h"
#include "Spreads.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TLayerHelper.h"
#include "TPagesBuilder.h"
#include "TQuorvane.h"

namespace {

// The alert of each result of the content update (results above the table
// get none).
const char* const kResultKeys[] = {"0x149700kUpdateContent0", "0x149700kUpdateContent1", "0x149700kUpdateContent2",
                                   "0x149700kUpdateContent3", "0x149700kUpdateContent5", "0x149700kUpdateContent5"};

}  // namespace

// Gives 1 on every path, so the result does not tell whether a frame was made.
int32 MTSoftTextObject::Load(PMString itemID) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!document.GetDataBase()) return 1;
    const UID page = MTGeneralFunctions().GetActivePageUID();
    const UIDRef pageRef(document.GetDataBase(), page);
    if (!page.IsValid() || !HostPages::IsPage(pageRef)) return 1;
    // Done only after document and page have passed their checks, so a call that cannot place a
    // new frame for lack of a page leaves the old one alone.
    MTObject().DeleteFrameOfItem(itemID);
    const PMReal inset = TGeneric::ConvertMMToPoint(10.0);
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(pageRef);
    // A margin of 10 mm, about 28.35 points, on all four sides: a page 600 points wide gets a
    // frame about 543.3 points wide.
    const PMRect frameBounds(bounds.Left() + inset, bounds.Top() + inset, bounds.Right() - inset,
                             bounds.Bottom() - inset);
    const UIDRef layer = TLayerHelper().GetSpreadLayerRef(document, page, PMString("Default"));
    const UIDRef frame = TFunctions().CreateTextFrame(layer, frameBounds, 1, 0, 12.0);
    if (!frame.GetDataBase() || !frame.GetUID().IsValid()) return 1;
    MTObject().SetQuorvaneIDs(frame, itemID);
    LoadContent(frame, itemID, document);
    return 1;
}

void MTSoftTextObject::LoadContent(UIDRef frame, PMString itemID, UIDRef document) {
    const bool16 highRes = MTDocumentContext::UseHighRes();
    const PMString path = MTDocumentContext::GetClient()->FetchTextItemPattern(itemID);
    // Without a file the frame stays on the page, labelled but empty.
    if (!FileExistsAt(path)) return;
    MTImportElement tmp(document, "tmp", IDFile(path));
    // Only the first element of the imported file is used as the text.
    const XMLReference first = tmp.FirstChild();
    if (!first.IsValid()) return;
    TPagesBuilder builder(1, highRes, FolderOf(path));
    builder.SetText(frame, first);
}

void MTSoftTextObject::SaveSoftTextItem(PMString itemID) {
    const UIDRef frame = MTGeneralFunctions().GetQvPageItemUidRef(itemID);
    if (!frame.GetDataBase() || !frame.GetUID().IsValid()) {
        CAlert::WarningAlert(PMString("0x149700kUpdateContent7"));
        return;
    }
    const int32 result = SaveTextContent(itemID);
    // Negative results share one alert, 0 to 5 pick from the table, and 6 or more show nothing. So
    // -1 shows kUpdateContent4 and 2 shows kUpdateContent2.
    const char* key = result < 0 ? "0x149700kUpdateContent4"
                      : result < static_cast<int32>(sizeof(kResultKeys) / sizeof(kResultKeys[0])) ? kResultKeys[result]
                                                                                                  : nullptr;
    if (key) CAlert::ModalAlert(PMString(key), PMString("OK"), PMString(""), PMString(""), 1, 4);
}

int32 MTSoftTextObject::SaveTextContent(PMString itemID) {
    // The text comes from the current selection, which must be exactly one page item. Both other
    // cases tell the user and give -1 before the server is called.
    const UIDList items = MTGeneralFunctions().CheckSelection();
    if (items.Length() > 1) {
        CAlert::ErrorAlert(PMString("0x149700kHandleOnlyOneStringKey"));
        return -1;
    }
    if (items.Length() == 0) {
        CAlert::InformationAlert(PMString("0x149700kMTSoftText1StringKey"));
        return -1;
    }
    PMString content;
    MTObject().CollectContent(items.GetRef(0), &content);
    TQuorvane* client = MTDocumentContext::GetClient();
    const int32 result = client->SetDataFieldValue(itemID, PMString("Content"), content);
    // If the call was not answered, its result means nothing and is replaced by -1, which the
    // caller treats as a failure.
    return client->LastCallAnswered() ? result : -1;
}
