/*
 * Settles a page item's template name in stages: the frame type first, then whether it is a spline
 * item, then the line test and last the shape.
 */
#include "MTPageItemKind.h"

#include "PageItems.h"

PMString GetPageItemTemplate(const UIDRef& item) {
    // Content outranks outline here: a rectangular frame typed as text returns P_TextFrame and
    // never reaches the shape test.
    switch (HostPageItems::GetFrameType(item)) {
        case kFrameTypeImage:
            return PMString("P_ImageFrame");
        case kFrameTypeEmptyGraphic:
            return PMString("P_EmptyImageFrame");
        case kFrameTypeText:
            return PMString("P_TextFrame");
        default:
            break;
    }
    if (HostPageItems::GetKind(item) != kSplineItem) return PMString();
    if (HostPageItems::IsLine(item)) return PMString("P_Line");
    switch (HostPageItems::GetShape(item)) {
        case kRectangleShape:
            return PMString("P_Rectangle");
        case kEllipseShape:
            return PMString("P_Ellipse");
        case kPolygonShape:
            return PMString("P_Polygon");
        case kPathShape:
            return PMString("P_Path");
        default:
            return PMString();
    }
}
