// The page item under a pasteboard point, found in one walk of the
// document's records (the layout's hit tests: LayoutGeometry.h).
#pragma once
#include "HostTypes.h"
#include "PMGeometry.h"
#include "UIDRef.h"

namespace HostPageItems {
// The front-most child of the object (a spread layer, a group or a frame)
// whose pasteboard bounds hold the point. With descend, the innermost item
// under the point inside that child, where a group is hit through its items
// only (a group none of whose items is under the point is passed over).
// kInvalidUID when nothing is hit.
UID GetItemAtPoint(const UIDRef& object, const PMPoint& pasteboard, bool16 descend);
}  // namespace HostPageItems
