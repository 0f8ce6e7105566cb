// HitTestHelper: what lies under a pasteboard point of a layout view's
// current spread, through the host's hit tests. A plain object without
// fields; each drop makes one on the stack.
//
// The frame-level hit gives the frame that holds the innermost item under
// the point (the item itself when it is a frame): a hit on a placed image
// gives its frame. The group-level hit gives the item as its spread layer
// holds it, a group as a whole.
#pragma once
#include "PMGeometry.h"
#include "UIDRef.h"

class ILayoutControlData;

class HitTestHelper {
public:
    virtual ~HitTestHelper() {}
    // The frame (a spline item: a text, graphic or plain frame) under the
    // point; UIDRef::gNull when none or without a view.
    UIDRef QueryHitGraphicFrame(const ILayoutControlData* view, const PMPoint& point) const;
    // The item's own frame, else its nearest ancestor that is a frame;
    // UIDRef::gNull when the chain of parents ends first.
    UIDRef QueryAssociatedGraphicFrame(const UIDRef& item) const;
    // The item of the spread layer under the point, without the walk up;
    // UIDRef::gNull when none or without a view.
    UIDRef QueryHitGroup(const ILayoutControlData* view, const PMPoint& point) const;
};
