// MTDropPlace: where a drop onto the layout lands and what every drop
// handler reads before its own work: the layout view, its document, the
// spread under the point (made the view's current spread), the current
// page, the active layer's spread layer there (the parent of new items),
// the point in pasteboard coordinates, the modifier keys, and the
// session's client with its high-resolution choice.
#pragma once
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
}  // namespace MTDropAlerts
