/*
 * Finds the page item under a point in a layout view: a graphic frame, reached by climbing from
 * whatever was hit, or a group, taken straight from the hit test.
 */
#include "HitTestHelper.h"

#include "LayoutGeometry.h"
#include "PageItems.h"

UIDRef HitTestHelper::QueryHitGraphicFrame(const ILayoutControlData* view, const PMPoint& point) const {
    const UIDRef hit = HostLayoutGeometry::HitTest(view, point, HostLayoutGeometry::HitLevel::kFrame);
    return hit.GetDataBase() ? QueryAssociatedGraphicFrame(hit) : UIDRef::gNull;
}

UIDRef HitTestHelper::QueryAssociatedGraphicFrame(const UIDRef& item) const {
    IDataBase* db = item.GetDataBase();
    // The climb starts at the item itself, so a spline item is its own answer and an image inside
    // one gives that spline. It ends with a null reference once a parent is no page item.
    for (UIDRef at = item; db && HostPageItems::IsPageItem(at); at = UIDRef(db, HostPageItems::GetParent(at)))
        if (HostPageItems::GetKind(at) == kSplineItem) return at;
    return UIDRef::gNull;
}

UIDRef HitTestHelper::QueryHitGroup(const ILayoutControlData* view, const PMPoint& point) const {
    return HostLayoutGeometry::HitTest(view, point, HostLayoutGeometry::HitLevel::kGroup);
}
