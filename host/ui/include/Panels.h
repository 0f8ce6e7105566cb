// The panel manager: the panels the plug-ins declare in their resource
// files, made when the host starts (each gets DoPostCreate) and kept until
// it quits. Showing a panel calls its view's WindowShown; resizing asks
// ConstrainDimensions for the size, then calls Resize with it.
#pragma once
#include <vector>
#include "IControlView.h"

class IPanelMgr : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F130C };

    // The panel whose own WidgetID this is (not AddRef'd); nil when none.
    virtual IControlView* GetVisiblePanel(const WidgetID& panelWidgetID) const = 0;
    // The panel that holds a widget with this ID, at any depth (the panel
    // itself when the ID is the panel's); not AddRef'd.
    virtual IControlView* GetPanelFromWidgetID(const WidgetID& widgetId) const = 0;
    virtual std::vector<WidgetID> GetPanelIDs() const = 0;  // in declaration order

    virtual bool16 IsPanelWithWidgetIDShown(const WidgetID& panelWidgetID) const = 0;
    virtual ErrorCode ShowPanelByWidgetID(const WidgetID& panelWidgetID) = 0;
    virtual ErrorCode HidePanelByWidgetID(const WidgetID& panelWidgetID) = 0;
    // The size the panel takes is what its view's ConstrainDimensions allows.
    virtual ErrorCode ResizePanel(const WidgetID& panelWidgetID, const PMPoint& desired) = 0;
};

namespace PanelUtils {
// The panel manager of the running application, AddRef'd; nil before start.
IPanelMgr* QueryPanelMgr();
// The panel with that WidgetID, AddRef'd; nil when none.
IControlView* QueryPanelByWidgetID(const WidgetID& panelWidgetID);
}  // namespace PanelUtils
