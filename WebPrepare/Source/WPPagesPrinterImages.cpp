// WPPagesPrinter: the lists of an image frame, of its image and of an
// empty frame, with the frame's fitting options and the image's link.
#include "WPPagesPrinter.h"

#include <cmath>
#include "Appearance.h"
#include "Links.h"
#include "MTObject.h"
#include "PageItems.h"
#include "TPageItemWords.h"
#include "WPPagesPrinterForms.h"

using namespace WPPagesPrinterForms;

namespace {

// Builds the attribute lists of an image frame, of the image in it and of an empty frame. The
// image's list is asked for by its frame, because the offset, the media ID and the choice of
// source need both items. The getters check their item first and fall back to an empty or zero
// value, so a reference that is no page item does not reach the host calls. Lengths are computed
// in points and turned into millimetres as they are written.
bool IsItem(const UIDRef& item) { return item.GetDataBase() && HostPageItems::IsPageItem(item); }

// The image of a frame: its first child.
UIDRef GetImage(const UIDRef& frame) {
    // The item check comes first, so children are counted on a real page item only. A UIDRef
    // without a database is the sign for "no image" that attList_Image tests.
    if (!IsItem(frame) || HostPageItems::CountChildren(frame) < 1) return UIDRef();
    const UIDRef image(frame.GetDataBase(), HostPageItems::GetNthChild(frame, 0));
    return IsItem(image) ? image : UIDRef();
}

}  // namespace

WPAttributeList WPPagesPrinter::attList_ImageFrame(const UID& page, const UIDRef& frame) {
    WPAttributeList list;
    if (!IsItem(frame)) return list;
    constexpr size_t kOwnCount = 10;
    // Ten own entries, six from AppendScaleCentreSize and the four below, plus the 27 common ones:
    // room for 37 is taken in one allocation.
    list.reserve(kOwnCount + kCommonCount);
    AppendScaleCentreSize(list, page, frame);
    Append(list, "MediaLibraryReferenceID", GetScriptTag(frame, PMString("QuorvaneMediaID")));
    Append(list, "ReferencePoint", GetReferencePoint(frame));
    Append(list, "CropAmount", GetCropAmount(frame));
    Append(list, "Scaling", GetPersistentFitting(frame));
    AppendCommonAttributes(list, frame);
    return list;
}

WPAttributeList WPPagesPrinter::attList_Image(const UID&, const UIDRef& frame) {
    WPAttributeList list;
    const UIDRef image = GetImage(frame);
    if (!image.GetDataBase()) return list;
    // Its own fifteen, text wrap and the contour.
    constexpr size_t kCount = 21;
    list.reserve(kCount);
    const PMPoint size = GetItemsDimensions(image);
    // X and Y of the image are offsets from the frame's centre, while the frame's own list gives a
    // position on the page.
    const PMPoint offset = GetItemsDifference(frame, image);
    // The image's own scale, not its frame's times its own.
    const PMMatrix own = HostGeometry::GetInnerToParent(image);
    const PMPoint scale(own.GetXScale(), own.GetYScale());
    Append(list, "X", Millimetres(offset.X()));
    Append(list, "Y", Millimetres(offset.Y()));
    // The dimensions are those of the untransformed bounds, so the image's scale is multiplied in:
    // 144 points at a scale of 0.5 are 72 points, or 25.4 mm.
    Append(list, "Width", Millimetres(size.X() * scale.X()));
    Append(list, "Height", Millimetres(size.Y() * scale.Y()));
    Append(list, "ScriptLabel", GetFrameLabel(image));
    Append(list, "ObjectStyle", GetObjectStyle(image));
    // A frame bound to a media item or an item field on the server has its
    // source there; the link of the image is written only for a free frame.
    MTObject labels;
    // One non-empty label is enough to bind the frame. Both source keys are still written then,
    // but without a value.
    const bool bound = !labels.GetScriptTagValue(frame, PMString("QuorvaneMediaID")).IsEmpty() ||
                       !labels.GetScriptTagValue(frame, PMString("QuorvaneFieldname")).IsEmpty();
    const WPAttributeValue source = bound ? WPAttributeValue() : WPAttributeValue(GetImageItemLink(image));
    Append(list, "LowResSrc", source);
    Append(list, "HighResSrc", source);
    Append(list, "Rotation", Real(GetRotation(image)));
    Append(list, "Skew", Real(GetItemsSkew(image)));
    // The scale is already contained in Width and Height above, so these two keys carry no value;
    // filling them in would give a reader the scale twice.
    Append(list, "HorizontalScale", WPAttributeValue());
    Append(list, "VerticalScale", WPAttributeValue());
    // The frame's media ID, as the frame list writes it.
    Append(list, "MediaLibraryReferenceID", GetScriptTag(frame, PMString("QuorvaneMediaID")));
    AppendTextWrap(list, image);
    AppendAll(list, GetTextWrapContourAtts(image));
    return list;
}

// Neither parameter is read: the result is the same two source keys without a value for whatever
// is passed in.
WPAttributeList WPPagesPrinter::attList_EmptyImage(const UID&, const UIDRef&) {
    WPAttributeList list;
    list.reserve(2);
    Append(list, "LowResSrc", WPAttributeValue());
    Append(list, "HighResSrc", WPAttributeValue());
    return list;
}

WPAttributeValue WPPagesPrinter::GetReferencePoint(const UIDRef& frame) {
    if (!IsItem(frame)) return WPAttributeValue();
    return TPageItemWords::WordOf(TPageItemWords::kReferencePoints,
                                  HostAppearance::GetFittingOptions(frame).referencePoint,
                                  TPageItemWords::kOtherReferencePoint);
}

WPAttributeValue WPPagesPrinter::GetCropAmount(const UIDRef& frame) {
    if (!IsItem(frame)) return WPAttributeValue();
    const FittingOptions options = HostAppearance::GetFittingOptions(frame);
    PMString text;
    // Every side is closed by a bar, the last one included; the key-frame lists, by contrast, have
    // their final bar removed.
    for (const PMReal side : options.crop) {
        text.Append(MillimetresText(side));
        text.Append("|");
    }
    return text;
}

WPAttributeValue WPPagesPrinter::GetPersistentFitting(const UIDRef& frame) {
    if (!IsItem(frame)) return WPAttributeValue();
    return TPageItemWords::WordOf(TPageItemWords::kScalings, HostAppearance::GetFittingOptions(frame).fittingType,
                                  TPageItemWords::kOtherScaling);
}

PMPoint WPPagesPrinter::GetItemsDifference(const UIDRef& parent, const UIDRef& child) {
    if (!IsItem(parent) || !IsItem(child)) return PMPoint(0, 0);
    // Pasteboard coordinates give both items one common system, whatever their own transforms are.
    // A parent centred at (100, 50) and a child at (110, 45) give (10, -5). The (0, 0) returned
    // for a missing item looks the same as two equal centres.
    const PMPoint from = HostGeometry::GetPasteboardBounds(parent).GetCenter();
    const PMPoint to = HostGeometry::GetPasteboardBounds(child).GetCenter();
    return PMPoint(to.X() - from.X(), to.Y() - from.Y());
}

PMString WPPagesPrinter::GetImageItemLink(const UIDRef& image) {
    if (!IsItem(image)) return PMString();
    // An image without a valid link gives an empty string, which attList_Image writes as its
    // source. The link's UID is resolved in the image's own database.
    const UID link = HostLinks::GetLinkOf(image);
    if (!link.IsValid()) return PMString();
    const IDFile file = HostLinks::GetURI(UIDRef(image.GetDataBase(), link)).ToFile();
    return PMString(file.GetPath().c_str());
}
