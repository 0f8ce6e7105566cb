// MTDropPlace: where a drop onto the layout lands and what every drop
// handler reads before its own work: the layout view, its document, the
// spread under the point (made the view's current spread), the current
// page, the active layer's spread layer there (the parent of new items),
// the point in pasteboard coordinates, the modifier keys, and the
// session's client with its high-resolution choice.
#pragma once
#include "HostTypes.h"
#include "PMGeometry.h"
#include "PMString.h"
#include "UIDRef.h"

class ILayoutControlData;
class TQuorvane;

struct MTDropPlace {
    const ILayoutControlData* layout = nullptr;  // the view (not owned)
    UIDRef document;
    UIDRef spread;       // the spread under the point
    UIDRef page;         // the view's current page
    UIDRef spreadLayer;  // the active layer's on the spread; gNull without one
    PMPoint point;       // pasteboard coordinates of the spread
    int32 modifiers = 0;
    TQuorvane* client = nullptr;
    bool16 useHighRes = kFalse;

    // The modifier counts as held only when the keys are exactly the one
    // modifier (value 1); any other combination counts as not held.
    bool16 IsModifierHeld() const { return modifiers == 1; }
};

// The string keys the drops show.
namespace MTDropAlerts {
// A drop the frame under the point refuses.
extern const char kRefused[];
// A rendering onto a later frame of a thread.
extern const char kRenderingOnLaterFrame[];
// Content that did not arrive: the frame stays as it was, a new frame goes.
extern const char kContentNotLoaded[];
// A field that is neither a text nor an image field.
extern const char kFieldKindRefused[];
// No new frame could be made at the point (no layer or page to take it).
extern const char kNoFrameMade[];
// Frames of a group that did not follow the dropped item: the text is
// followed by a line per frame.
extern const char kGroupNotFollowed[];
// A group none of whose frames shows a field or a content merge.
extern const char kGroupNothingBound[];
}  // namespace MTDropAlerts

// A drop's own work gives kSuccess when it changed the layout, and
// kFailure when it ended without effect; then the user has been told why.
// Either way the drop as the host sees it succeeds (MTFlavorHelpers).
namespace MTDropResult {
// A warning alert of the key; kFailure.
ErrorCode Warn(const char* key);
// An information alert of the key; kFailure.
ErrorCode Inform(const char* key);
}  // namespace MTDropResult
