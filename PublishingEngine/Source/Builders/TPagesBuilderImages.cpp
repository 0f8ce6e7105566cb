// TPagesBuilder: image frames. Finds the image file of an ImageFrame
// element, places it in a new graphic frame, sizes and moves the image by
// the frame's Scaling, sets the frame's fitting options, appearance and
// labels; an empty graphic frame takes the image's place when no usable
// file is found or the file cannot be placed.
#include "TPagesBuilder.h"

#include "Appearance.h"
#include "IDFile.h"
#include "PageItems.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TLayerHelper.h"
#include "TPageItemWords.h"
#include "TPagesBuilderReading.h"

using namespace TPagesBuilderReading;

namespace {

using Step = TPagesBuilder::ItemStep;

// The frame's appearance steps after its fitting options, in order.
const Step kImageFrameLookSteps[] = {
    TPagesBuilder::kStepStroke, TPagesBuilder::kStepFill,      TPagesBuilder::kStepLook,  TPagesBuilder::kStepWrap,
    TPagesBuilder::kStepCap,    TPagesBuilder::kStepAnimation, TPagesBuilder::kStepStyle, TPagesBuilder::kStepGroup};
// The frame's last steps.
const Step kImageFrameLastSteps[] = {TPagesBuilder::kStepId, TPagesBuilder::kStepScript, TPagesBuilder::kStepButton,
                                     TPagesBuilder::kStepHyperlink, TPagesBuilder::kStepLock};
// An empty graphic frame: its steps before and after its server labels.
const Step kEmptyFrameSteps[] = {
    TPagesBuilder::kStepRotation,  TPagesBuilder::kStepScale,     TPagesBuilder::kStepSkew, TPagesBuilder::kStepStroke,
    TPagesBuilder::kStepFill,      TPagesBuilder::kStepLook,      TPagesBuilder::kStepWrap, TPagesBuilder::kStepCap,
    TPagesBuilder::kStepAnimation, TPagesBuilder::kStepHyperlink, TPagesBuilder::kStepStyle};
const Step kEmptyFrameLastSteps[] = {TPagesBuilder::kStepId, TPagesBuilder::kStepScript, TPagesBuilder::kStepButton,
                                     TPagesBuilder::kStepLock, TPagesBuilder::kStepGroup};

// The server labels of a frame, each written under its own key when present.
const char* const kServerLabels[] = {"QuorvaneFieldname", "QuorvaneMediaID", "ItemReferenceID", "RenderingID",
                                     "ItemReferenceDisplayName"};

void SetServerLabels(const UIDRef& frame, const XMLReference& element) {
    TFunctions functions;
    for (const char* key : kServerLabels)
        if (Has(element, key)) functions.SetFrameLabel(frame, PMString(Attr(element, key)), PMString(key));
}

// Placement modes of the frame's Scaling.
enum PlacementMode { kPlaceFitOnly = 0, kPlaceAsIs = 1, kPlaceNone = 2, kPlaceCenter = 3, kPlaceFitFrame = 4 };

const struct {
    const char* name;
    PlacementMode mode;
} kPlacementModes[] = {
    {"AsIs", kPlaceAsIs},
    {"None", kPlaceNone},
    {"Center Content", kPlaceCenter},
    {"Fit Frame to Content", kPlaceFitFrame},
};

PlacementMode GetPlacementMode(const WideString& scaling) {
    if (scaling.empty()) return kPlaceNone;
    for (const auto& entry : kPlacementModes)
        if (IsWordIgnoringCase(scaling, entry.name)) return entry.mode;
    return kPlaceFitOnly;
}

const char* const kReferencePoints[] = {"Top Left",     "Top Center",  "Top Right",     "Left Center", "Center",
                                        "Right Center", "Bottom Left", "Bottom Center", "Bottom Right"};

const char* const kContourTypes[] = {"0", "1", "2", "3", "4", "5"};

// The index of the name in the table, in any case; -1 when absent.
template <size_t N>
int32 FindName(const char* const (&names)[N], const WideString& value) {
    for (size_t i = 0; i < N; ++i)
        if (IsWordIgnoringCase(value, names[i])) return static_cast<int32>(i);
    return -1;
}

}  // namespace

// The file the path leads to: the path itself when it is taken as written,
// else its file name in the project folder. An empty IDFile when neither
// can be used.
IDFile TPagesBuilder::ResolveImageFile(const PMString& path) const {
    const IDFile given = FileUtils::PMStringToIDFile(path);
    if (TGeneric::IsTakenAsWritten(given, projectFolder)) return given;
    PMString candidatePath(projectFolder);
    candidatePath.Append(PMString(std::string(1, FileUtils::kDirectorySeparator)));
    candidatePath.Append(FileUtils::GetFileName(given));
    const IDFile candidate = FileUtils::PMStringToIDFile(candidatePath);
    if (candidate.IsEmpty() || FileUtils::IsDirectory(candidate) ||
        !TGeneric::IsTakenAsWritten(candidate, projectFolder))
        return IDFile();
    return candidate;
}

UIDRef TPagesBuilder::CreateImage(const UIDRef& document, UID page, const XMLReference& element) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml || xml->GetChildCount() < 1) return kInvalidUIDRef;
    const XMLReference imageElement = xml->GetNthChild(0);
    InterfacePtr<IIDXMLElement> imageXml(imageElement.Instantiate());
    PMPoint origin;
    if (!imageXml || !GetPageOrigin(document, page, &origin)) return kInvalidUIDRef;
    PMRect frameRect = GetFrameRect(element);
    frameRect.MoveRel(origin.X(), origin.Y());
    const UIDRef layer = TLayerHelper().GetSpreadLayerRef(document, page, PMString(Attr(element, "LayerName")));

    const PMString path(Attr(imageElement, useHighRes ? "HighResSrc" : "LowResSrc"));
    const IDFile file = path.IsEmpty() ? IDFile() : ResolveImageFile(path);
    // No usable file, or one that cannot be placed (unreadable or not an
    // image): the empty frame keeps the item's place and server labels.
    const UIDRef frame = file.IsEmpty() ? UIDRef::gNull : TFunctions().PlaceFileInFrame(file, layer, frameRect);
    if (frame == UIDRef::gNull || !frame.GetUID().IsValid()) {
        const UIDRef empty = CreateEmptyGraphicFrame(document, page, element);
        SetFittingOptions(empty, element);
        return empty;
    }

    SetDimensions(frame, frameRect.Width(), frameRect.Height());
    SetRotation(frame, element, Transform::CoordinateSpace::Pasteboard());
    SetSkew(frame, element);
    SetScale(frame, element);

    const UID content = HostPageItems::GetNthChild(frame, 0);
    if (content.IsValid()) {
        const UIDRef image(frame.GetDataBase(), content);
        TFunctions functions;
        if (Has(imageElement, "Name"))
            functions.SetFrameLabel(image, PMString(Attr(imageElement, "Name")), PMString("Name"));
        if (Has(imageElement, "ScriptLabel"))
            functions.SetFrameLabel(image, PMString(Attr(imageElement, "ScriptLabel")));
        PositionImage(document, frame, image, element, imageElement);
        SetTextWrap(document, image, imageElement);
        SetImageContourWrap(document, image, imageElement);
        SetQuorvaneIDs(image, imageElement);
    }
    SetFittingOptions(frame, element);
    ApplyItemSteps(document, page, frame, element, kImageFrameLookSteps, Count(kImageFrameLookSteps));
    SetServerLabels(frame, element);
    ApplyItemSteps(document, page, frame, element, kImageFrameLastSteps, Count(kImageFrameLastSteps));
    return frame;
}

void TPagesBuilder::PositionImage(const UIDRef& document, const UIDRef& frame, const UIDRef& image,
                                  const XMLReference& element, const XMLReference& imageElement) {
    SetRotation(image, imageElement, Transform::CoordinateSpace::Inner());
    SetSkew(image, imageElement);
    SetObjectStyle(document, image, imageElement);
    const PMRect imageRect = GetFrameRect(imageElement);
    const PlacementMode mode = GetPlacementMode(Attr(element, "Scaling"));
    if (mode == kPlaceFitOnly) {
        ApplyAutoScaling(frame, element);
    } else if (mode != kPlaceAsIs) {
        if (HasValue(imageElement, "HorizontalScale") && HasValue(imageElement, "VerticalScale"))
            SetScale(image, imageElement);
        else
            SetImageDimensions(image, imageRect.Width(), imageRect.Height());
        if (mode == kPlaceCenter) {
            ApplyAutoScaling(frame, element);
        } else {
            MoveImage(image, imageRect.GetCenter());
            if (mode == kPlaceFitFrame) ApplyAutoScaling(frame, element);
        }
    }
}

UIDRef TPagesBuilder::CreateEmptyGraphicFrame(const UIDRef& document, UID page, const XMLReference& element) {
    PMPoint origin;
    if (!element.IsValid() || !GetPageOrigin(document, page, &origin)) return kInvalidUIDRef;
    PMRect bounds = GetFrameRect(element);
    bounds.MoveRel(origin.X(), origin.Y());
    PMString layerName(Attr(element, "LayerName"));
    if (layerName.IsEmpty()) layerName = PMString("Default");
    const UIDRef layer = TLayerHelper().GetSpreadLayerRef(document, page, layerName);
    const UID uid = HostPageItems::CreateRectangle(layer, bounds, kContentGraphic);
    const UIDRef frame = uid.IsValid() ? UIDRef(layer.GetDataBase(), uid) : kInvalidUIDRef;
    ApplyItemSteps(document, page, frame, element, kEmptyFrameSteps, Count(kEmptyFrameSteps));
    SetServerLabels(frame, element);
    ApplyItemSteps(document, page, frame, element, kEmptyFrameLastSteps, Count(kEmptyFrameLastSteps));
    return frame;
}

void TPagesBuilder::SetFittingOptions(const UIDRef& frame, const XMLReference& element) {
    if (!element.IsValid() || !HostPageItems::IsPageItem(frame)) return;
    FittingOptions options = HostAppearance::GetFittingOptions(frame);
    const int32 reference = FindName(kReferencePoints, Attr(element, "ReferencePoint"));
    if (reference >= 0) options.referencePoint = reference;
    const K2Vector<PMString> crop = TGeneric::SplitStringToVector(PMString(Attr(element, "CropAmount")), PMString("|"));
    if (crop.size() == 4)
        for (int32 i = 0; i < 4; ++i)
            options.crop[i] = TGeneric::ConvertMMToPoint(TGeneric::ToPMReal(WideString(crop[i])));
    if (HostPageItems::IsGraphicFrame(frame)) {
        const WideString scaling = Attr(element, "Scaling");
        // The export's words, read back to the host's fitting values.
        for (const TPageItemWords::NumberWord& entry : TPageItemWords::kScalings)
            if (IsWordIgnoringCase(scaling, entry.text)) {
                options.fittingType = entry.value;
                break;
            }
    }
    HostAppearance::SetFittingOptions(UIDList(frame), options);
}

void TPagesBuilder::SetDimensions(const UIDRef& item, PMReal width, PMReal height) {
    if (!HostPageItems::IsPageItem(item)) return;
    TGeneric::Resize(item, HostGeometry::GetCenter(item), width, height);
}

void TPagesBuilder::ApplyAutoScaling(const UIDRef& frame, const XMLReference& element) {
    if (!HostPageItems::IsPageItem(frame) || HostPageItems::CountChildren(frame) < 1) return;
    TFunctions().ApplyFittingAction(frame, PMString(Attr(element, "Scaling")));
}

void TPagesBuilder::SetImageDimensions(const UIDRef& item, PMReal width, PMReal height) {
    if (!HostPageItems::IsPageItem(item)) return;
    if (HostAppearance::CanCenterContent(item)) HostAppearance::ApplyFittingAction(UIDList(item), kCenterContent);
    SetDimensions(item, width, height);
}

void TPagesBuilder::MoveImage(const UIDRef& item, PMPoint point) {
    if (!HostPageItems::IsPageItem(item)) return;
    if (HostAppearance::CanCenterContent(item)) HostAppearance::ApplyFittingAction(UIDList(item), kCenterContent);
    // After the centring, the point is the offset of the item's centre from
    // its frame's centre (from its own when it stands alone), as the export
    // writes an image's X and Y: the item moves by the point.
    const UIDRef parent(item.GetDataBase(), HostPageItems::GetParent(item));
    const PMPoint base =
        HostPageItems::GetKind(parent) == kSplineItem ? HostGeometry::GetCenter(parent) : HostGeometry::GetCenter(item);
    const PMPoint centre = HostGeometry::GetCenter(item);
    HostGeometry::Move(UIDList(item), base.X() + point.X() - centre.X(), base.Y() + point.Y() - centre.Y());
}

void TPagesBuilder::SetImageContourWrap(const UIDRef&, const UIDRef& item, const XMLReference& element) {
    if (!HostPageItems::IsPageItem(item) || !Has(element, "WCont")) return;
    TextWrapData wrap = HostAppearance::GetTextWrap(item);
    wrap.contourType = FindName(kContourTypes, Attr(element, "WCont"));
    HostAppearance::SetTextWrap(UIDList(item), wrap);
}
