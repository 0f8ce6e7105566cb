// The layout's geometry that drops need. The layout window shows the
// current page of the front layout view at 1:1: global coordinates are
// points from the top-left corner of that page. Pasteboard coordinates are
// the coordinates of a spread (each spread has its own, as Spreads.h
// places its pages). docs/host.md, "Drag and drop".
#pragma once
#include "HostTypes.h"
#include "PMGeometry.h"
#include "UIDRef.h"

class IControlView;
class ILayoutControlData;

namespace HostLayoutGeometry {
// The front layout view (not AddRef'd); nil without one.
ILayoutControlData* GetFrontLayout();

// A global point as a pasteboard point of the view's current spread (the
// current page's top-left plus the point). The view is the layout's
// control view or nil (the front layout view); a point unchanged without
// a current page.
PMPoint GlobalToPasteboard(const IControlView* view, const PMPoint& global);

// The spread shown in the view when the point lies on its pasteboard: its
// pages' bounds, widened on the left and right by the widest page's width
// and on the top and bottom by 72 points. kInvalidUID otherwise.
UID GetSpreadAtPoint(const ILayoutControlData* view, const PMPoint& pasteboard);
// The page of the view's current spread under the point (its pasteboard
// bounds hold it); kInvalidUID on the pasteboard around the pages.
UID GetPageAtPoint(const ILayoutControlData* view, const PMPoint& pasteboard);
// The page's bounds in pasteboard coordinates (HostPages).
PMRect GetPageBoundsInPasteboard(const UIDRef& page);

// Hit tests on the view's current spread at a pasteboard point: the
// front-most page item whose pasteboard bounds hold the point, on a
// visible layer. Frame level: the innermost such item (inside groups and
// inside frames, so a hit on a placed image gives the image); group level:
// the item as its spread layer holds it (a group as a whole). UIDRef::gNull
// when nothing is hit.
enum class HitLevel { kFrame, kGroup };
UIDRef HitTest(const ILayoutControlData* view, const PMPoint& pasteboard, HitLevel level);

// The view's active layer (a document layer), and its spread layer on the
// view's current spread: the parent of new items.
UIDRef GetActiveLayer(const ILayoutControlData* view);
UIDRef GetActiveSpreadLayer(const ILayoutControlData* view);
}  // namespace HostLayoutGeometry
