// WPPagesPrinter: the lists of rectangles, ellipses and lines (lines,
// polygons and paths), the points of a path and the corner values.
#include "WPPagesPrinter.h"

#include <cmath>
#include "Appearance.h"
#include "PageItems.h"
#include "Spreads.h"
#include "TPageItemWords.h"
#include "WPPagesPrinterForms.h"

using namespace WPPagesPrinterForms;

namespace {

// Builds the attribute lists that describe a shape relative to a page or an origin rectangle, and
// turns an item's four corners into text with bars between them. Rectangles and ellipses take
// their geometry from shared helpers, while a line gets its centre and size through GetItemsCenter
// and GetItemsDimensions. Path points pass through one routine whether a single point or the whole
// path is wanted, so both ways give the same attributes. What is not a page item yields an empty
// list, or zero or empty text for the corners.
bool IsItem(const UIDRef& item) { return item.GetDataBase() && HostPageItems::IsPageItem(item); }

// A dimension without extent is written as 1.2 points.
PMReal AtLeastLine(PMReal points) { return std::fabs(points) < 1e-8 ? PMReal(1.2) : points; }

// A point of the item's inner coordinates on the pasteboard, from the origin's top-left.
void AppendPoint(WPAttributeList& list, const char* x, const char* y, const PMMatrix& toPasteboard, const PMPoint& p,
                 const PMRect& origin) {
    // The origin is subtracted after the transform, in pasteboard coordinates, so the item's
    // rotation and scale are already in the result. A point landing on (172, 82) with an origin at
    // left 100, top 10 gives 72 and 72 before conversion.
    const PMPoint on = toPasteboard.Transform(p);
    Append(list, x, Millimetres(on.X() - origin.Left()));
    Append(list, y, Millimetres(on.Y() - origin.Top()));
}

// The list of one point of a path: its type, then its direction points and
// anchor (a straight point: its anchor alone) from the origin's top-left.
void AppendPointData(WPAttributeList& list, const PMPathPoint& point, const PMMatrix& toPasteboard,
                     const PMRect& origin) {
    // There is no default case: a point of another type adds nothing to the list.
    switch (point.type) {
        case kL:
            list.reserve(list.size() + 3);
            Append(list, "PointType", "kL");
            // The anchor of a straight point goes under the LeftDirPoint names and no AnchorPoint
            // entry follows, so PointType decides how these two are read.
            AppendPoint(list, "LeftDirPointX", "LeftDirPointY", toPasteboard, point.anchor, origin);
            break;
        case kCS:
        case kCK:
            list.reserve(list.size() + 7);
            Append(list, "PointType", point.type == kCS ? "kCS" : "kCK");
            AppendPoint(list, "LeftDirPointX", "LeftDirPointY", toPasteboard, point.left, origin);
            AppendPoint(list, "AnchorPointX", "AnchorPointY", toPasteboard, point.anchor, origin);
            AppendPoint(list, "RightDirPointX", "RightDirPointY", toPasteboard, point.right, origin);
            break;
    }
}

}  // namespace

WPAttributeList WPPagesPrinter::attList_Rectangle(const UID& page, const UIDRef& item) {
    WPAttributeList list;
    if (!IsItem(item)) return list;
    constexpr size_t kOwnCount = 6;
    list.reserve(kOwnCount + kCommonCount);
    AppendScaleCentreSize(list, page, item);
    AppendCommonAttributes(list, item);
    return list;
}

WPAttributeList WPPagesPrinter::attList_Elipse(const UID& page, const UIDRef& item) {
    return attList_Rectangle(page, item);
}

WPAttributeList WPPagesPrinter::attList_Line(const UID& page, const UIDRef& item) {
    WPAttributeList list;
    // The page is checked here because GetItemsCenter answers (0, 0) for an invalid one, which
    // would pass for a real position.
    if (!IsItem(item) || !HostPages::IsPage(UIDRef(item.GetDataBase(), page))) return list;
    constexpr size_t kOwnCount = 5;
    list.reserve(kOwnCount + kCommonCount);
    const PMPoint centre = GetItemsCenter(page, item);
    const PMPoint size = GetItemsDimensions(item);
    Append(list, "X", Millimetres(centre.X()));
    Append(list, "Y", Millimetres(centre.Y()));
    // A horizontal line of 200 by 0 points keeps its width and gets a height of 1.2 points, so
    // neither dimension is written as zero.
    Append(list, "Width", Millimetres(AtLeastLine(size.X())));
    Append(list, "Height", Millimetres(AtLeastLine(size.Y())));
    Append(list, "Closed", Bool(HostPageItems::IsPathClosed(item)));
    AppendCommonAttributes(list, item);
    return list;
}

WPAttributeList WPPagesPrinter::GetPointsDataAtts(const UIDRef& item, int index, PMRect origin) {
    WPAttributeList list;
    if (!IsItem(item)) return list;
    const PMPathPointList points = HostPageItems::GetPathPoints(item);
    // A negative index must be turned away before the cast to size_t, which would make it a huge
    // number.
    if (index < 0 || index >= static_cast<int>(points.size())) return list;
    AppendPointData(list, points[static_cast<size_t>(index)], HostGeometry::GetInnerToPasteboard(item), origin);
    return list;
}

void WPPagesPrinterForms::AppendPathPoints(K2Vector<WPAttributeList>& lists, const UIDRef& item, const PMRect& origin) {
    // The path and its transform read once for all of its points.
    const PMPathPointList points = HostPageItems::GetPathPoints(item);
    const bool isItem = IsItem(item);
    const PMMatrix toPasteboard = isItem ? HostGeometry::GetInnerToPasteboard(item) : PMMatrix();
    lists.reserve(lists.size() + points.size());
    for (const PMPathPoint& point : points) {
        // One list is added per point even when it stays empty, so the lists keep the order and
        // the count of the points.
        WPAttributeList list;
        if (isItem) AppendPointData(list, point, toPasteboard, origin);
        lists.push_back(std::move(list));
    }
}

PMString WPPagesPrinter::GetCornerRadius(const UIDRef& item) {
    if (!IsItem(item)) return PMString("0|0|0|0");
    PMString text;
    for (int32 corner = 1; corner <= 4; ++corner) {
        if (corner > 1) text.Append("|");
        text.Append(MillimetresText(HostAppearance::GetCorner(item, corner).radius));
    }
    return text;
}

// Unlike GetCornerRadius, this gives empty text and not four fields when the item is no page item.
PMString WPPagesPrinter::GetCornerTypes(const UIDRef& item) {
    if (!IsItem(item)) return PMString();
    PMString text;
    for (int32 corner = 1; corner <= 4; ++corner) {
        if (corner > 1) text.Append("|");
        text.Append(GetCornerType(HostAppearance::GetCorner(item, corner).shape));
    }
    return text;
}

PMString WPPagesPrinter::GetCornerType(ClassID effect) {
    return PMString(TPageItemWords::WordOf(TPageItemWords::kCorners, effect, TPageItemWords::kNoCorner));
}
