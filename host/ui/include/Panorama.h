// The panorama of a scrolling widget: the extent its content covers, the
// part of it the widget shows, the steps of a scroll, and the scrolling
// itself. A panel that scrolls serves IPanorama beside its view; CPanorama
// is the host's implementation, which a plug-in's panorama derives from.
//
// Coordinates: the content is measured from the panel's own top-left at
// position (0, 0); the position is the content point shown at the panel's
// top-left. Scrolling moves the panel's children by the opposite of the
// change of position, so a child at the top of the content stands at
// minus the position. Every scroll, and every change that someone tells
// with kPanoramaChangedMessage, is told to the panel's subject on the
// protocol IID_IPANORAMA.
#pragma once
#include "IPMUnknown.h"
#include "PMGeometry.h"

class IControlView;

constexpr PMIID IID_IPANORAMA = PMIID(0x7F1A01);  // also the protocol of its changes
// The panorama changed: its extent or its position.
constexpr ClassID kPanoramaChangedMessage = ClassID(0x79F);
// The host's own panorama implementation (CPanorama as it is).
constexpr ImplementationID kPanoramaImpl = ImplementationID(0x7F1A01);

class IPanorama : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1A01 };
    // The scrollable extent in content coordinates.
    virtual PMRect GetBounds() const = 0;
    // The part of the content the panel shows: the position and the
    // panel's size.
    virtual PMRect GetVisibleBounds() const = 0;
    // The margin the content keeps around its bounds (none by default).
    virtual PMReal GetCentralBorderWhiteSpace() const = 0;
    // The arrow steps, horizontal and vertical.
    virtual PMPoint GetPanoramaDelta() const = 0;
    // The page steps: the size of the visible part less one arrow step.
    virtual PMPoint GetPanoramaDeltaMultiple() const = 0;
    // The content point at the panel's top-left.
    virtual PMPoint GetContentLocationAtFrameOrigin() const = 0;
    // Scrolls so that ConstrainTo(location) is at the top-left.
    virtual void ScrollTo(const PMPoint& location) = 0;
    // Scrolls by ConstrainBy(delta).
    virtual void ScrollBy(const PMPoint& delta) = 0;
    // The position a scroll to the point may reach; a scroll by the delta.
    virtual PMPoint ConstrainTo(const PMPoint& location) const = 0;
    virtual PMPoint ConstrainBy(const PMPoint& delta) const = 0;
    // Keep and bring back the position (around a change of the content).
    virtual void SavePerspective() = 0;
    virtual void RestorePerspective() = 0;
};

class CPanorama : public CPMUnknown<IPanorama> {
public:
    explicit CPanorama(IPMUnknown* boss) : CPMUnknown<IPanorama>(boss) {}

    // The panel's size at the origin, joined with its children's frames
    // in content coordinates.
    PMRect GetBounds() const override;
    PMRect GetVisibleBounds() const override;
    PMReal GetCentralBorderWhiteSpace() const override { return 0; }
    PMPoint GetPanoramaDelta() const override { return PMPoint(1, 1); }
    PMPoint GetPanoramaDeltaMultiple() const override;
    PMPoint GetContentLocationAtFrameOrigin() const override { return fPosition; }
    void ScrollTo(const PMPoint& location) override;
    void ScrollBy(const PMPoint& delta) override;
    // Each axis held between the bounds' start and the bounds' end less
    // the visible size (the start when the content is smaller).
    PMPoint ConstrainTo(const PMPoint& location) const override;
    PMPoint ConstrainBy(const PMPoint& delta) const override;
    void SavePerspective() override { fSaved = fPosition; }
    void RestorePerspective() override { ScrollTo(fSaved); }

protected:
    // The panel this panorama scrolls (nil when the boss has no view).
    IControlView* GetView() const;
    // Moves the children and tells the subject; no constraint applied.
    void MoveTo(const PMPoint& position);

private:
    PMPoint fPosition, fSaved;
};

namespace HostPanorama {
// Tells the panorama's subject that the panorama changed (its extent).
void NotifyChanged(IPanorama* panorama);
}  // namespace HostPanorama
