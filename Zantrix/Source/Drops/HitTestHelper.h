// HitTestHelper: what lies under a point of the layout, in pasteboard
// coordinates of the spread under it. A plain object without fields; each
// drop makes one on the stack.
//
// The frame-level hit finds the front-most page item under the point, down
// into groups and frames, and gives the frame that holds it (the item
// itself when it is a frame): a hit on a placed image gives its frame. The
// group-level hit gives the front-most item of the spread as it is, a
// group as a whole.
#pragma once
#include "PMGeometry.h"
#include "UIDRef.h"

class HitTestHelper {
public:
    virtual ~HitTestHelper() {}
    // The frame (a spline item: a text, graphic or plain frame) under the
    // point of the spread; UIDRef::gNull when none.
    UIDRef QueryHitGraphicFrame(const UIDRef& spread, const PMPoint& point) const;
    // The item's own frame, else its nearest ancestor that is a frame;
    // UIDRef::gNull when the chain of parents ends first.
    UIDRef QueryAssociatedGraphicFrame(const UIDRef& item) const;
    // The front-most item of the spread under the point, without the walk
    // up; UIDRef::gNull when none.
    UIDRef QueryHitGroup(const UIDRef& spread, const PMPoint& point) const;
};
