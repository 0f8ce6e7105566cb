/*
 * Answers where a point lies in a layout: it converts a point to pasteboard coordinates and finds
 * the spread, page or page item there, and also reports the active layer. The queries that take a
 * view expect pasteboard points, so a global point goes through the conversion first. A null view
 * gives an invalid UID or a null reference.
 */
#include "LayoutGeometry.h"

#include <algorithm>

#include "IControlView.h"
#include "ItemsAtPoint.h"
#include "Layers.h"
#include "LayoutContext.h"
#include "PageItems.h"
#include "Spreads.h"

namespace HostLayoutGeometry {

ILayoutControlData* GetFrontLayout() {
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    return context ? context->GetContextView() : nil;
}

// The view argument is ignored: the transform comes from the page of the front layout. Without a
// front layout or a valid page, the point comes back unchanged.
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
        // The first page replaces the default rectangle, which therefore never takes part in the
        // union.
        area = i == 0 ? bounds : area.Union(bounds);
        widest = std::max<PMReal>(widest, bounds.Width());
    }
    // The margin is the widest page's width at each side and 72 above and below. Two 600-wide
    // pages covering 0 to 1200 accept x from -600 to 1800.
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

// Layers are tried in child order, front first, so the first hit is the frontmost.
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
        const UID hit = HostPageItems::GetItemAtPoint(spreadLayer, pasteboard, level == HitLevel::kFrame);
        if (hit.IsValid()) return UIDRef(spread.GetDataBase(), hit);
    }
    return UIDRef::gNull;
}

UIDRef GetActiveLayer(const ILayoutControlData* view) {
    if (!view || !view->GetActiveLayer().IsValid()) return UIDRef::gNull;
    return UIDRef(view->GetDocument().GetDataBase(), view->GetActiveLayer());
}

UIDRef GetActiveSpreadLayer(const ILayoutControlData* view) {
    const UIDRef layer = GetActiveLayer(view);
    // This also covers a null view, which must not reach the dereference below.
    if (layer == UIDRef::gNull) return UIDRef::gNull;
    // The active layer belongs to the document; items live on its counterpart in the view's
    // spread.
    const UID sl = HostLayers::GetSpreadLayer(view->GetSpreadRef(), layer);
    return sl.IsValid() ? UIDRef(layer.GetDataBase(), sl) : UIDRef::gNull;
}

}  // namespace HostLayoutGeometry
