/*
 * Puts a media item's image into the front layout, either into the selected graphic frame or into
 * a new one. PlaceMediaImage drives the work: it checks the selected frame, gets the file from the
 * cache or the server, then relinks, imports or hands over to PlaceFile. PlaceFile finds the
 * spread and layer, has PlaceFileInFrame make the frame, then moves, fits and labels it. The
 * checks come before the fetch and the fetch before a change to the document, so a refused frame
 * or a missing file leaves the layout as it was.
 */
#include "IVImageHelper.h"

#include <filesystem>

#include "Appearance.h"
#include "CAlert.h"
#include "IVWidgetHelper.h"
#include "Layers.h"
#include "LayoutContext.h"
#include "MTDropPlace.h"
#include "MTFrameImage.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "MTSetScriptTagCmd.h"
#include "MTTreeClient.h"
#include "PageItems.h"
#include "Spreads.h"
#include "TFunctions.h"
#include "TQuorvane.h"

namespace {

constexpr PMReal kEmptyFrameSide = 112;

// The error code overload keeps the file system from throwing; a path that cannot be examined
// simply counts as no file.
bool IsFile(const PMString& path) {
    std::error_code error;
    return !path.IsEmpty() && std::filesystem::is_regular_file(path.GetUTF8String(), error);
}

ILayoutControlData* GetFrontView() {
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    return context ? context->GetContextView() : nullptr;
}

// The union of the spread's pages in pasteboard coordinates.
PMRect GetSpreadBounds(const UIDRef& spread) {
    PMRect bounds;
    for (int32 i = 0; i < HostSpreads::CountPages(spread); ++i) {
        const PMRect page =
            HostPages::GetPageBoundsInPasteboard(UIDRef(spread.GetDataBase(), HostSpreads::GetNthPage(spread, i)));
        // The first page replaces the default rectangle instead of being joined with it, so the
        // default's coordinates cannot stretch the result. Pages spanning 0 to 600 and 600 to 1200
        // across give 0 to 1200. A spread without pages yields the default rectangle.
        if (i == 0) {
            bounds = page;
        } else {
            bounds.Left(std::min(bounds.Left(), page.Left()));
            bounds.Top(std::min(bounds.Top(), page.Top()));
            bounds.Right(std::max(bounds.Right(), page.Right()));
            bounds.Bottom(std::max(bounds.Bottom(), page.Bottom()));
        }
    }
    return bounds;
}

// The one selected graphic frame of the front layout; null when the
// selection is not exactly one graphic frame.
UIDRef GetSelectedGraphicFrame() {
    const UIDList items = HostLayout::GetSelectedItems();
    if (items.Length() != 1) return UIDRef::gNull;
    const UIDRef item = items.GetRef(0);
    if (!HostPageItems::IsGraphicFrame(item) || HostPageItems::IsTextFrame(item)) return UIDRef::gNull;
    return item;
}

// The media item's image in the cache, else downloaded; "" when there is
// no file (a path the download names but that is not there is none).
PMString GetMediaFile(const PMString& mediaID) {
    const PMString base = IVWidgetHelper::GetCacheBase(mediaID, "");
    if (base.IsEmpty()) return PMString();
    const PMString cached = IVWidgetHelper().CheckIfFileExtists(base);
    if (!cached.IsEmpty()) return cached;
    // The path from the server client is checked on disk before use, so the callers can take a
    // non-empty result as an existing file.
    TQuorvane* client = MTTreeClient::Get();
    const PMString path = client ? client->DownloadImage(mediaID, "ImageViewer") : PMString();
    return IsFile(path) ? path : PMString();
}

}  // namespace

UIDRef IVImageHelper::PlaceFile(const IDFile& file, const PMString& mediaID, const PMPoint& point) {
    ILayoutControlData* view = GetFrontView();
    if (!view) return UIDRef::gNull;
    const UIDRef document = view->GetDocument();
    const UIDRef spread = view->GetSpreadRef();
    if (!document.GetDataBase() || !spread.GetDataBase()) return UIDRef::gNull;
    UID layer = view->GetActiveLayer();
    // When the view has no valid active layer, the document's first layer takes the frame. All
    // these lookups are done before a frame is made, so a failure among them changes nothing in
    // the document.
    if (!layer.IsValid()) layer = HostLayers::GetNthLayer(document, 0);
    if (!layer.IsValid()) return UIDRef::gNull;
    const UID spreadLayer = HostLayers::GetSpreadLayer(spread, UIDRef(document.GetDataBase(), layer));
    if (!spreadLayer.IsValid()) return UIDRef::gNull;
    const PMRect bounds = GetSpreadBounds(spread);
    const PMPoint centre((bounds.Left() + bounds.Right()) / 2, (bounds.Top() + bounds.Bottom()) / 2);
    // The frame is first made over the whole spread, whose centre is known, and then brought to
    // the point by a plain translation.
    const UIDRef frame = PlaceFileInFrame(UIDRef(document.GetDataBase(), spreadLayer), file, bounds);
    if (!frame.GetDataBase() || !frame.GetUID().IsValid()) return UIDRef::gNull;
    // The matrix has no scaling or rotation, just the offset from the spread's centre to the
    // point. With the centre at (600, 400) and the point at (300, 400) the frame moves by (-300,
    // 0).
    HostGeometry::ApplyMatrix(UIDList(frame), PMMatrix(1, 0, 0, 1, point.X() - centre.X(), point.Y() - centre.Y()));
    // Fitting is optional to the outcome: its result is not looked at, and the frame is labelled
    // and returned even when it could not be fitted.
    FitFrameToContent(frame);
    MTObject().SetScriptTagValue(frame, "QuorvaneMediaID", mediaID);
    return frame;
}

// Without a media item the frame is labelled with an empty ID.
UIDRef IVImageHelper::PlaceFile(const IDFile& file, const PMPoint& point) { return PlaceFile(file, PMString(), point); }

UIDRef IVImageHelper::PlaceFileInFrame(const UIDRef& parent, const IDFile& file, const PMRect& rect) {
    if (!parent.GetDataBase() || !parent.GetUID().IsValid()) return UIDRef::gNull;
    if (file.GetPath().empty()) {
        const PMRect square(rect.Left(), rect.Top(), rect.Left() + kEmptyFrameSide, rect.Top() + kEmptyFrameSide);
        const UID frame = HostPageItems::CreateRectangle(parent, square, kContentGraphic);
        return frame.IsValid() ? UIDRef(parent.GetDataBase(), frame) : UIDRef::gNull;
    }
    return TFunctions().PlaceFileInFrame(file, parent, rect);
}

bool16 IVImageHelper::FitFrameToContent(const UIDRef& frame) {
    if (!frame.GetDataBase() || !HostPageItems::IsPageItem(frame)) return kFalse;
    // A frame without children holds no content whose size it could take, so the fit command is
    // not issued.
    if (HostPageItems::CountChildren(frame) == 0) return kFalse;
    return HostAppearance::ApplyFittingAction(UIDList(frame), kFitFrameToContent) == kSuccess ? kTrue : kFalse;
}

bool16 IVImageHelper::PlaceMediaImage(const PMString& mediaID) {
    ILayoutControlData* view = GetFrontView();
    if (!view) return kFalse;
    // The selected frame takes the image as a drop onto it would: a frame
    // that shows a data field refuses it, before anything is fetched.
    const UIDRef frame = GetSelectedGraphicFrame();
    if (frame.GetDataBase()) {
        switch (MTFrameImage::GetBinding(frame, MTTreeClient::Get())) {
            case MTFrameImage::kFieldBound:
                CAlert::InformationAlert(MTDropAlerts::kRefused);
                return kFalse;
            // A frame whose binding cannot be determined is left alone as well, since it might
            // show a data field; the user gets the warning instead of the refusal.
            case MTFrameImage::kBindingUnknown:
                CAlert::WarningAlert("0x149700kIVImageNotPlacedStringKey");
                return kFalse;
            case MTFrameImage::kUnbound:
                break;
        }
    }
    const PMString path = GetMediaFile(mediaID);
    if (path.IsEmpty()) {
        // Nothing to place: every frame keeps its image and labels.
        CAlert::WarningAlert("0x149700kIVImageNotPlacedStringKey");
        return kFalse;
    }
    const IDFile file(path);
    if (frame.GetDataBase()) {
        // A frame that already holds content is relinked to the new file; an empty one has nothing
        // to relink, so the file is imported into it.
        const bool placed = HostPageItems::CountChildren(frame) > 0
                                ? MTGeneralFunctions().RelinkGraphicFrame(frame, file) != kFalse
                                : TFunctions().ImportResourceToFrame(frame, file);
        if (!placed) {
            CAlert::WarningAlert("0x149700kIVImageNotPlacedStringKey");
            return kFalse;
        }
        // The label is written after the image is in, so a failed placement never leaves a frame
        // labelled with an image it does not show.
        ProcessScriptTagCmd(UIDList(frame), K2Vector<MTScriptTagPair>{{PMString("QuorvaneMediaID"), mediaID}});
        return kTrue;
    }
    // The target is the centre of the current page, not of the spread: on the right page of a
    // spread from 0 to 1200, with that page from 600 to 1200, the point's x is 900.
    const PMRect page = HostPages::GetPageBoundsInPasteboard(view->GetPageRef());
    const PMPoint centre((page.Left() + page.Right()) / 2, (page.Top() + page.Bottom()) / 2);
    return PlaceFile(file, mediaID, centre).GetDataBase() ? kTrue : kFalse;
}
