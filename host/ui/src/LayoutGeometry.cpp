#include "LayoutGeometry.h"

#include <algorithm>

#include "IControlView.h"
#include "Layers.h"
#include "LayoutContext.h"
#include "PageItems.h"
#include "Spreads.h"

namespace {

// The innermost item under the point, front-most first, inside the object
// (a spread layer, a group or a frame); gNull when none.
UIDRef HitInside(const UIDRef& object, const PMPoint& point, bool descend) {
    for (int32 i = HostPageItems::CountChildren(object) - 1; i >= 0; --i) {
        const UIDRef child(object.GetDataBase(), HostPageItems::GetNthChild(object, i));
        // The bounds first: most children miss the point, and what is no
        // page item has none (asked only about a child that is hit).
        if (!HostGeometry::GetPasteboardBounds(child).PointIn(point)) continue;
        if (!HostPageItems::IsPageItem(child)) continue;
        if (descend) {
            const UIDRef inner = HitInside(child, point, true);
            if (inner != UIDRef::gNull) return inner;
            // A group is hit through its items only.
            if (HostPageItems::IsGroup(child)) continue;
        }
        return child;
    }
    return UIDRef::gNull;
}

}  // namespace

namespace HostLayoutGeometry {

ILayoutControlData* GetFrontLayout() {
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    return context ? context->GetContextView() : nil;
}

PMPoint GlobalToPasteboard(const IControlView*, const PMPoint& global) {
    ILayoutControlData* view = GetFrontLayout();
    if (!view || !view->GetPage().IsValid()) return global;
    return HostPages::GetPageToPasteboard(view->GetPageRef()).Transform(global);
}

UID GetSpreadAtPoint(const ILayoutControlData* view, const PMPoint& pasteboard) {
    if (!view) return kInvalidUID;
    const UIDRef spread = view->GetSpreadRef();
    const int32 n = HostSpreads::CountPages(spread);
    if (n == 0) return kInvalidUID;
    PMRect area;
    PMReal widest = 0;
    for (int32 i = 0; i < n; ++i) {
        const UIDRef page(spread.GetDataBase(), HostSpreads::GetNthPage(spread, i));
        const PMRect bounds = HostPages::GetPageBoundsInPasteboard(page);
        area = i == 0 ? bounds : area.Union(bounds);
        widest = std::max<PMReal>(widest, bounds.Width());
    }
    const PMRect pasteboardArea(area.Left() - widest, area.Top() - 72, area.Right() + widest, area.Bottom() + 72);
    return pasteboardArea.PointIn(pasteboard) ? spread.GetUID() : kInvalidUID;
}

UID GetPageAtPoint(const ILayoutControlData* view, const PMPoint& pasteboard) {
    if (!view) return kInvalidUID;
    const UIDRef spread = view->GetSpreadRef();
    for (int32 i = 0; i < HostSpreads::CountPages(spread); ++i) {
        const UIDRef page(spread.GetDataBase(), HostSpreads::GetNthPage(spread, i));
        if (HostPages::GetPageBoundsInPasteboard(page).PointIn(pasteboard)) return page.GetUID();
    }
    return kInvalidUID;
}

PMRect GetPageBoundsInPasteboard(const UIDRef& page) { return HostPages::GetPageBoundsInPasteboard(page); }

UIDRef HitTest(const ILayoutControlData* view, const PMPoint& pasteboard, HitLevel level) {
    if (!view) return UIDRef::gNull;
    const UIDRef spread = view->GetSpreadRef();
    // Spread layers follow the document's layers: the pages layer, then the
    // user layers from the front.
    const int32 n = HostPageItems::CountChildren(spread);
    for (int32 i = 0; i < n; ++i) {
        const UIDRef spreadLayer(spread.GetDataBase(), HostPageItems::GetNthChild(spread, i));
        const UIDRef layer(spread.GetDataBase(), HostLayers::GetDocumentLayer(spreadLayer));
        if (HostLayers::IsPagesLayer(layer) || !HostLayers::IsVisible(layer)) continue;
        const UIDRef hit = HitInside(spreadLayer, pasteboard, level == HitLevel::kFrame);
        if (hit != UIDRef::gNull) return hit;
    }
    return UIDRef::gNull;
}

UIDRef GetActiveLayer(const ILayoutControlData* view) {
    if (!view || !view->GetActiveLayer().IsValid()) return UIDRef::gNull;
    return UIDRef(view->GetDocument().GetDataBase(), view->GetActiveLayer());
}

UIDRef GetActiveSpreadLayer(const ILayoutControlData* view) {
    const UIDRef layer = GetActiveLayer(view);
    if (layer == UIDRef::gNull) return UIDRef::gNull;
    const UID sl = HostLayers::GetSpreadLayer(view->GetSpreadRef(), layer);
    return sl.IsValid() ? UIDRef(layer.GetDataBase(), sl) : UIDRef::gNull;
}

}  // namespace HostLayoutGeometry
