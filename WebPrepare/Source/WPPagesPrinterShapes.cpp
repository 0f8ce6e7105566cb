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

bool IsItem(const UIDRef& item) { return item.GetDataBase() && HostPageItems::IsPageItem(item); }

// A dimension without extent is written as 1.2 points.
PMReal AtLeastLine(PMReal points) { return std::fabs(points) < 1e-8 ? PMReal(1.2) : points; }

// A point of the item's inner coordinates on the pasteboard, from the origin's top-left.
void AppendPoint(WPAttributeList& list, const char* x, const char* y, const PMMatrix& toPasteboard, const PMPoint& p,
                 const PMRect& origin) {
    const PMPoint on = toPasteboard.Transform(p);
    Append(list, x, Millimetres(on.X() - origin.Left()));
    Append(list, y, Millimetres(on.Y() - origin.Top()));
}

}  // namespace

WPAttributeList WPPagesPrinter::attList_Rectangle(const UID& page, const UIDRef& item) {
    WPAttributeList list;
    if (!IsItem(item)) return list;
    AppendScaleCentreSize(list, page, item);
    AppendAll(list, attList_CommonAttributes(page, item));
    return list;
}

WPAttributeList WPPagesPrinter::attList_Elipse(const UID& page, const UIDRef& item) {
    return attList_Rectangle(page, item);
}

WPAttributeList WPPagesPrinter::attList_Line(const UID& page, const UIDRef& item) {
    WPAttributeList list;
    if (!IsItem(item) || !HostPages::IsPage(UIDRef(item.GetDataBase(), page))) return list;
    const PMPoint centre = GetItemsCenter(page, item);
    const PMPoint size = GetItemsDimensions(item);
    Append(list, "X", WideString(MillimetresText(centre.X())));
    Append(list, "Y", WideString(MillimetresText(centre.Y())));
    Append(list, "Width", WideString(MillimetresText(AtLeastLine(size.X()))));
    Append(list, "Height", WideString(MillimetresText(AtLeastLine(size.Y()))));
    Append(list, "Closed", Bool(HostPageItems::IsPathClosed(item)));
    AppendAll(list, attList_CommonAttributes(page, item));
    return list;
}

WPAttributeList WPPagesPrinter::GetPointsDataAtts(const UIDRef& item, int index, PMRect origin) {
    WPAttributeList list;
    if (!IsItem(item)) return list;
    const PMPathPointList points = HostPageItems::GetPathPoints(item);
    if (index < 0 || index >= static_cast<int>(points.size())) return list;
    const PMPathPoint& point = points[static_cast<size_t>(index)];
    const PMMatrix toPasteboard = HostGeometry::GetInnerToPasteboard(item);
    // By the host's anchor type: a straight point gives its anchor alone.
    switch (point.type) {
        case kL:
            Append(list, "PointType", WideString("kL"));
            AppendPoint(list, "LeftDirPointX", "LeftDirPointY", toPasteboard, point.anchor, origin);
            break;
        case kCS:
        case kCK:
            Append(list, "PointType", WideString(point.type == kCS ? "kCS" : "kCK"));
            AppendPoint(list, "LeftDirPointX", "LeftDirPointY", toPasteboard, point.left, origin);
            AppendPoint(list, "AnchorPointX", "AnchorPointY", toPasteboard, point.anchor, origin);
            AppendPoint(list, "RightDirPointX", "RightDirPointY", toPasteboard, point.right, origin);
            break;
    }
    return list;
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
