#include "HitTestHelper.h"

#include "Layers.h"
#include "PageItems.h"
#include "Spreads.h"

namespace {

bool16 Holds(const UIDRef& item, const PMPoint& point) {
    return HostGeometry::GetPasteboardBounds(item).PointIn(point);
}

// The front-most child of the object under the point (children are kept
// back to front); with deep, the front-most item below it again.
UIDRef FindAt(const UIDRef& object, const PMPoint& point, bool deep) {
    IDataBase* db = object.GetDataBase();
    for (int32 i = HostPageItems::CountChildren(object) - 1; i >= 0; --i) {
        const UIDRef child(db, HostPageItems::GetNthChild(object, i));
        if (!HostPageItems::IsPageItem(child) || !Holds(child, point)) continue;
        if (!deep) return child;
        const UIDRef inner = FindAt(child, point, true);
        return inner.GetDataBase() ? inner : child;
    }
    return UIDRef::gNull;
}

// The front-most item of the spread's visible layers under the point.
UIDRef FindOnSpread(const UIDRef& spread, const PMPoint& point, bool deep) {
    if (!HostSpreads::IsSpread(spread)) return UIDRef::gNull;
    IDataBase* db = spread.GetDataBase();
    for (int32 l = HostPageItems::CountChildren(spread) - 1; l >= 0; --l) {
        const UIDRef spreadLayer(db, HostPageItems::GetNthChild(spread, l));
        const UIDRef layer(db, HostLayers::GetDocumentLayer(spreadLayer));
        if (layer.GetDataBase() && !HostLayers::IsVisible(layer)) continue;
        const UIDRef hit = FindAt(spreadLayer, point, deep);
        if (hit.GetDataBase()) return hit;
    }
    return UIDRef::gNull;
}

}  // namespace

UIDRef HitTestHelper::QueryHitGraphicFrame(const UIDRef& spread, const PMPoint& point) const {
    const UIDRef hit = FindOnSpread(spread, point, true);
    return hit.GetDataBase() ? QueryAssociatedGraphicFrame(hit) : UIDRef::gNull;
}

UIDRef HitTestHelper::QueryAssociatedGraphicFrame(const UIDRef& item) const {
    IDataBase* db = item.GetDataBase();
    for (UIDRef at = item; db && HostPageItems::IsPageItem(at); at = UIDRef(db, HostPageItems::GetParent(at)))
        if (HostPageItems::GetKind(at) == kSplineItem) return at;
    return UIDRef::gNull;
}

UIDRef HitTestHelper::QueryHitGroup(const UIDRef& spread, const PMPoint& point) const {
    return FindOnSpread(spread, point, false);
}
