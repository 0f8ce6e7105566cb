// IVGridScroller: the scrolling of the image viewer's grid. The host has
// no panorama service, so this plain class is the grid's panorama over
// the widgets that hold its state: the content height is the scrolling
// panel's integer data, the vertical scroll position the scroll bar's
// integer data, and the list panel stands at the negative of that
// position inside the scrolling panel. There is no horizontal scrolling.
#pragma once
#include "PMGeometry.h"

class IControlView;

class IVGridScroller {
public:
    // The image viewer's scrolling panel, list panel and scroll bar; each
    // nil when missing (every operation then does nothing).
    IVGridScroller();

    bool IsComplete() const { return fScrollPanel && fListPanel && fScrollBar; }
    // The scrollable extent: the scrolling panel's frame with top 0 and
    // bottom = the frame's top + the content height.
    PMRect GetBounds() const;
    PMPoint GetPanoramaDelta() const { return PMPoint(1, 20); }  // the arrow steps
    PMReal GetCentralBorderWhiteSpace() const { return 0; }
    PMReal GetContentHeight() const;
    void SetContentHeight(PMReal height);
    PMReal GetPosition() const;
    PMPoint ConstrainTo(const PMPoint& point) const { return PMPoint(0, point.Y()); }
    // The delta cut so that the position stays in 0 .. bounds' bottom -
    // the view's height; no horizontal part.
    PMPoint ConstrainBy(const PMPoint& delta) const;
    void ScrollBy(const PMPoint& delta);
    // The panorama changed: back to the top.
    void Reset();

    IControlView* fScrollPanel = nullptr;
    IControlView* fListPanel = nullptr;
    IControlView* fScrollBar = nullptr;

private:
    void ScrollTo(PMReal position);
};
