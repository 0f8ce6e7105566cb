// The host implementations of the image viewer's grid. IVGenPanelEventHandler
// sits on each thumbnail panel: a left click selects the thumbnail and
// shows it in the preview with its info, a right click deselects it and
// hides the preview, a double click places its image into the layout;
// other events go on to the default handler kept under
// IID_IIVDEFAULTEH. IVGenericPanelControlView is the scrolling
// panel's view: showing it scrolls to the top and clears the grid after
// a log-off, resizing lays the thumbnails out again. The scrolling panel's
// IVGenericPanelWithScrollBarEH scrolls with the wheel.
#pragma once
#include "IControlView.h"
#include "MouseEvents.h"
#include "PMString.h"

// The gap between the image viewer's widgets and the panel's edge.
constexpr PMReal kIVPanelMargin = 8;

class IVGenPanelEventHandler : public DVHostedWidgetEH {
public:
    explicit IVGenPanelEventHandler(IPMUnknown* boss) : DVHostedWidgetEH(boss) {}
    bool16 LButtonDn(IEvent* e) override;
    bool16 RButtonDn(IEvent* e) override;
    bool16 LDoubleClick(IEvent* e) override;
    bool16 MouseDrag(IEvent* e) override;
    bool16 MouseWheel(IEvent*) override { return kFalse; }

private:
    bool16 IsHighlighted() const;
    void SetHighlight(bool16 on);
    PMString GetMediaID() const;
    bool16 PassOn(IEvent* e);
};

class IVGenericPanelControlView : public DVPanelView {
public:
    explicit IVGenericPanelControlView(IPMUnknown* boss) : DVPanelView(boss) {}
    void WindowShown() override;
    void Resize(const PMPoint& dimensions, bool16 invalidate) override;
};

class IVGenericPanelWithScrollBarEH : public DVHostedWidgetEH {
public:
    explicit IVGenericPanelWithScrollBarEH(IPMUnknown* boss) : DVHostedWidgetEH(boss) {}
    bool16 MouseWheel(IEvent* e) override;
};
