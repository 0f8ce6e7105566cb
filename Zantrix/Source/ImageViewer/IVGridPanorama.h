// The scrolling of the image viewer's grid. The scrolling panel carries
// the grid's panorama, IVGenericPanelWithScrollBarPanorama: its extent is
// the scrolling panel's frame from 0 down to the frame's top plus the
// content height (the scrolling panel's integer data, the list panel's
// height), its arrow steps (1, 20), and it scrolls only vertically,
// never above the top nor past the end. Scrolling moves the list panel
// (the host's panorama moves the panel's children). The scrolling panel
// also carries IVScrollBarObserver, which ties the vertical scroll bar to
// that panorama through the host's scroll-bar synchroniser while the
// panel lives. A scroll makes the thumbnails of the rows it brings into
// reach.
#pragma once
#include "ISubject.h"
#include "Panorama.h"
#include "ScrollBars.h"

class IVGenericPanelWithScrollBarPanorama : public CPanorama {
public:
    explicit IVGenericPanelWithScrollBarPanorama(IPMUnknown* boss) : CPanorama(boss) {}
    PMRect GetBounds() const override;
    PMReal GetCentralBorderWhiteSpace() const override { return 0; }
    PMPoint GetPanoramaDelta() const override { return PMPoint(1, 20); }
    // The base's scroll; then the rows that came into reach get their
    // thumbnails (IVListBoxHelper::FillShownRows).
    void ScrollBy(const PMPoint& delta) override;
    void SavePerspective() override {}
    void RestorePerspective() override {}
    PMPoint ConstrainTo(const PMPoint& location) const override { return PMPoint(0, location.Y()); }
    // The delta cut so that the position stays between the top and the
    // bounds' bottom less the view's height (the top when the content is
    // lower than the view); no horizontal part.
    PMPoint ConstrainBy(const PMPoint& delta) const override;
};

class IVScrollBarObserver : public CObserver {
public:
    explicit IVScrollBarObserver(IPMUnknown* boss) : CObserver(boss) {}
    ~IVScrollBarObserver() override;
    // Binds the vertical scroll bar found beside this panel to its
    // panorama; nothing when either is missing.
    void AutoAttach() override;
    void AutoDetach() override;
    void Update(const ClassID&, ISubject*, const PMIID&, void*) override {}

private:
    InterfacePtr<IScrollBarPanoramaSync> fSync;
};

// The grid's widgets, found in the image viewer panel; each nil when
// missing.
struct IVGridWidgets {
    IVGridWidgets();
    bool IsComplete() const { return fScrollPanel && fListPanel && fScrollBar; }
    IControlView* fScrollPanel = nullptr;
    IControlView* fListPanel = nullptr;
    IControlView* fScrollBar = nullptr;
};

namespace IVGridScrolling {
// The content height: the scrolling panel's integer data, truncated
// toward zero when set.
PMReal GetContentHeight(const IControlView* scrollPanel);
void SetContentHeight(IControlView* scrollPanel, PMReal height);
// The scroll reset: tells the panorama's subject that the panorama
// changed, then scrolls to the origin (the scroll bar follows).
void ResetScroll(IControlView* scrollPanel);
// The vertical scroll position of the grid; 0 without a panorama.
PMReal GetPosition(const IControlView* scrollPanel);
}  // namespace IVGridScrolling
