// TPagesBuilder: rectangles, ellipses, six-sided polygons, paths, lines and
// sticky notes, and the path points of paths and lines.
#include "TPagesBuilder.h"

#include "PageItems.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TLayerHelper.h"
#include "TPagesBuilderReading.h"

using namespace TPagesBuilderReading;

namespace {

using Step = TPagesBuilder::ItemStep;

// The attribute steps of each kind, in order.
const Step kRectangleSteps[] = {TPagesBuilder::kStepRotation,  TPagesBuilder::kStepScale, TPagesBuilder::kStepSkew,
                                TPagesBuilder::kStepStroke,    TPagesBuilder::kStepFill,  TPagesBuilder::kStepLook,
                                TPagesBuilder::kStepWrap,      TPagesBuilder::kStepCap,   TPagesBuilder::kStepAnimation,
                                TPagesBuilder::kStepHyperlink, TPagesBuilder::kStepStyle, TPagesBuilder::kStepGroup,
                                TPagesBuilder::kStepField,     TPagesBuilder::kStepId,    TPagesBuilder::kStepScript,
                                TPagesBuilder::kStepButton,    TPagesBuilder::kStepLock};
// The same steps as a rectangle's, but grouping comes last, after the lock, instead of straight
// after the style.
const Step kEllipseSteps[] = {TPagesBuilder::kStepRotation,  TPagesBuilder::kStepScale,  TPagesBuilder::kStepSkew,
                              TPagesBuilder::kStepStroke,    TPagesBuilder::kStepFill,   TPagesBuilder::kStepLook,
                              TPagesBuilder::kStepWrap,      TPagesBuilder::kStepCap,    TPagesBuilder::kStepAnimation,
                              TPagesBuilder::kStepHyperlink, TPagesBuilder::kStepStyle,  TPagesBuilder::kStepField,
                              TPagesBuilder::kStepId,        TPagesBuilder::kStepScript, TPagesBuilder::kStepButton,
                              TPagesBuilder::kStepLock,      TPagesBuilder::kStepGroup};
// Lines use this table too. It has no scale or skew step, and the lock comes before the field, id,
// script and button steps rather than at the end.
const Step kPathSteps[] = {TPagesBuilder::kStepRotation,  TPagesBuilder::kStepStroke,    TPagesBuilder::kStepFill,
                           TPagesBuilder::kStepLook,      TPagesBuilder::kStepWrap,      TPagesBuilder::kStepCap,
                           TPagesBuilder::kStepAnimation, TPagesBuilder::kStepHyperlink, TPagesBuilder::kStepStyle,
                           TPagesBuilder::kStepGroup,     TPagesBuilder::kStepLock,      TPagesBuilder::kStepField,
                           TPagesBuilder::kStepId,        TPagesBuilder::kStepScript,    TPagesBuilder::kStepButton};
// The only table here with a text step. The lock stands last, so the text is filled in before the
// note is locked.
const Step kStickyNoteSteps[] = {
    TPagesBuilder::kStepRotation,  TPagesBuilder::kStepFill,  TPagesBuilder::kStepAnimation,
    TPagesBuilder::kStepHyperlink, TPagesBuilder::kStepStyle, TPagesBuilder::kStepGroup,
    TPagesBuilder::kStepText,      TPagesBuilder::kStepId,    TPagesBuilder::kStepLock};

// The item rectangle moved onto the page; false when the page cannot be had.
bool GetItemBounds(TPagesBuilder& builder, const UIDRef& document, UID page, const XMLReference& element,
                   PMRect* bounds) {
    PMPoint origin;
    // On false, bounds is left untouched, so callers must not go on to use it.
    if (!GetPageOrigin(document, page, &origin)) return false;
    *bounds = builder.GetFrameRect(element);
    // GetFrameRect measures from the page's corner, while layers work in spread coordinates. With
    // a page origin of (600, 0), a rectangle whose left edge is at 10 ends up with it at 610.
    bounds->MoveRel(origin.X(), origin.Y());
    return true;
}

// The spread layer for the element's LayerName ("Default" in place of an
// empty name when asked).
UIDRef GetItemLayer(const UIDRef& document, UID page, const XMLReference& element, bool defaultLayer) {
    PMString name(Attr(element, "LayerName"));
    // A missing LayerName reads as "", so it is treated just like an empty one. With defaultLayer
    // false, the empty name goes to the layer lookup as it is.
    if (name.IsEmpty() && defaultLayer) name = PMString("Default");
    return TLayerHelper().GetSpreadLayerRef(document, page, name);
}

// Creation calls return a bare UID. The new item lives in the same database as its layer, so the
// reference is completed from there.
UIDRef ToRef(const UIDRef& layer, UID item) {
    return item.IsValid() ? UIDRef(layer.GetDataBase(), item) : kInvalidUIDRef;
}

// The point of a LinePoint from two attributes, on the page.
PMPoint ReadPoint(int16 useMM, const XMLReference& point, const char* x, const char* y, const PMPoint& origin) {
    // Only the attribute values are converted. The origin is already in points and is added
    // afterwards; converting the sum would scale the page offset as well.
    return PMPoint(TGeneric::ConvertMMToPoint(useMM, Attr(point, x)) + origin.X(),
                   TGeneric::ConvertMMToPoint(useMM, Attr(point, y)) + origin.Y());
}

// A shape in the item rectangle on the page: created on the element's
// layer, then given the steps of its kind.
template <class Create, size_t N>
UIDRef CreateShape(TPagesBuilder& builder, const UIDRef& document, UID page, const XMLReference& element,
                   bool defaultLayer, Create create, const Step (&steps)[N]) {
    PMRect bounds;
    // The element is tested before its geometry is read, and a page without an origin stops the
    // work before a layer is looked up or an item made.
    if (!element.IsValid() || !GetItemBounds(builder, document, page, element, &bounds)) return kInvalidUIDRef;
    const UIDRef layer = GetItemLayer(document, page, element, defaultLayer);
    // Only this call differs between the shapes: create receives the layer and the bounds in
    // spread coordinates and returns the new item's UID.
    const UIDRef item = ToRef(layer, create(layer, bounds));
    // The count comes from the array's type, so adding a step to a table needs no change here.
    builder.ApplyItemSteps(document, page, item, element, steps, Count(steps));
    return item;
}

}  // namespace

// Passes true for defaultLayer, so a rectangle without a LayerName goes on the layer "Default".
UIDRef TPagesBuilder::CreateRectangle(const UIDRef& document, UID page, const XMLReference& element) {
    return CreateShape(
        *this, document, page, element, true,
        [](const UIDRef& layer, const PMRect& bounds) { return HostPageItems::CreateRectangle(layer, bounds); },
        kRectangleSteps);
}

UIDRef TPagesBuilder::CreateEllipse(const UIDRef& document, UID page, const XMLReference& element) {
    return CreateShape(
        *this, document, page, element, true,
        [](const UIDRef& layer, const PMRect& bounds) { return HostPageItems::CreateEllipse(layer, bounds); },
        kEllipseSteps);
}

// Unlike rectangles and ellipses, a polygon passes false for defaultLayer, so an empty LayerName
// is not replaced by "Default".
UIDRef TPagesBuilder::CreatePolygon(const UIDRef& document, UID page, const XMLReference& element) {
    // six sides, no star inset; a polygon takes the rectangle's steps
    return CreateShape(
        *this, document, page, element, false,
        [](const UIDRef& layer, const PMRect& bounds) { return HostPageItems::CreatePolygon(layer, bounds, 6, 0); },
        kRectangleSteps);
}

// A path takes its shape from its LinePoint children, not from an item rectangle. GetPathPointList
// delivers them already moved onto the page, so no further offset may be added here.
UIDRef TPagesBuilder::CreatePath(const UIDRef& document, UID page, const XMLReference& element) {
    if (!element.IsValid()) return kInvalidUIDRef;
    K2Vector<PMPathPoint> points;
    GetPathPointList(document, page, element, &points);
    // "True", "true" and "TRUE" close the path. A missing attribute or another word leaves it
    // open.
    const bool16 closed =
        Has(element, "Closed") && IsWordIgnoringCase(Attr(element, "Closed"), "True") ? kTrue : kFalse;
    const UIDRef layer = GetItemLayer(document, page, element, false);
    const UIDRef item = ToRef(layer, HostPageItems::CreatePath(layer, points, closed));
    ApplyItemSteps(document, page, item, element, kPathSteps, Count(kPathSteps));
    return item;
}

UIDRef TPagesBuilder::CreateLine(const UIDRef& document, UID page, const XMLReference& element) {
    if (!element.IsValid()) return kInvalidUIDRef;
    K2Vector<PMPathPoint> points;
    GetPathPointList(document, page, element, &points);
    // A line runs through the left direction point of each point (the
    // point itself for a straight one).
    K2Vector<PMPathPoint> line;
    // Curves are flattened: a point with left (10, 10), anchor (20, 15) and right (30, 20) adds
    // only a straight point at (10, 10).
    for (const PMPathPoint& p : points) line.push_back(PMPathPoint::Line(p.left));
    const UIDRef layer = GetItemLayer(document, page, element, false);
    // A line is made open whatever its Closed attribute says; only CreatePath reads that
    // attribute.
    const UIDRef item = ToRef(layer, HostPageItems::CreatePath(layer, line, kFalse));
    ApplyItemSteps(document, page, item, element, kPathSteps, Count(kPathSteps));
    return item;
}

// A sticky note is built as a text frame with one column and a gutter of 12 points, then given its
// own shorter list of steps.
UIDRef TPagesBuilder::CreateStickyNote(const UIDRef& document, UID page, const XMLReference& element) {
    PMRect bounds;
    if (!element.IsValid() || !GetItemBounds(*this, document, page, element, &bounds)) return kInvalidUIDRef;
    const UIDRef layer = GetItemLayer(document, page, element, false);
    const UIDRef note = TFunctions().CreateTextFrame(layer, bounds, 1, 0, 12.0);
    // Failure can show as the null reference or as an invalid UID. Either is handed back
    // unchanged, and no steps run on it.
    if (note == UIDRef::gNull || !note.GetUID().IsValid()) return note;
    ApplyItemSteps(document, page, note, element, kStickyNoteSteps, Count(kStickyNoteSteps));
    return note;
}

// Adds to the list in child order and does not clear it, so callers pass an empty one. CreatePath
// and CreateLine share this reader and differ only in how they use the points.
void TPagesBuilder::GetPathPointList(const UIDRef& document, UID page, const XMLReference& element,
                                     K2Vector<PMPathPoint>* points) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    PMPoint origin;
    // Without the page origin no point could be placed, so the list is left as it was.
    if (!xml || !points || !GetPageOrigin(document, page, &origin)) return;
    const int32 count = xml->GetChildCount();
    for (int32 i = 0; i < count; ++i) {
        const XMLReference child = xml->GetNthChild(i);
        InterfacePtr<IIDXMLElement> point(child.Instantiate());
        // Other child elements may stand between the points; they are skipped and do not end the
        // path.
        if (!point || point->GetTagString() != WideString("LinePoint")) continue;
        if (!Has(child, "PointType")) continue;
        const WideString type = Attr(child, "PointType");
        if (type == WideString("kL")) {
            // A straight point is stored in the left direction attributes, not in the anchor ones.
            // If either is missing the point is dropped, since a missing attribute would otherwise
            // be read as an empty coordinate.
            if (!Has(child, "LeftDirPointX") || !Has(child, "LeftDirPointY")) continue;
            points->push_back(PMPathPoint::Line(ReadPoint(useMM, child, "LeftDirPointX", "LeftDirPointY", origin)));
        } else if (type == WideString("kCS") || type == WideString("kCK")) {
            static const char* const kCurveAttributes[] = {"LeftDirPointX", "LeftDirPointY",  "AnchorPointX",
                                                           "AnchorPointY",  "RightDirPointX", "RightDirPointY"};
            bool complete = true;
            for (const char* name : kCurveAttributes) complete = complete && Has(child, name);
            // A curve point needs all six attributes. With five, it alone is left out and the path
            // goes on with the next child.
            if (!complete) continue;
            // Curve takes left direction, anchor, right direction, in that order, the same as in
            // GetAnimationPathPointList. CreateLine later relies on the left one.
            points->push_back(PMPathPoint::Curve(type == WideString("kCS") ? kCS : kCK,
                                                 ReadPoint(useMM, child, "LeftDirPointX", "LeftDirPointY", origin),
                                                 ReadPoint(useMM, child, "AnchorPointX", "AnchorPointY", origin),
                                                 ReadPoint(useMM, child, "RightDirPointX", "RightDirPointY", origin)));
        }
    }
}
