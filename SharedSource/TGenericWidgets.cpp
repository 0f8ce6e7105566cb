// TGeneric: enabling, disabling, showing and hiding the widgets of panels.
#include "TGeneric.h"

#include "IPanelControlData.h"
#include "Panels.h"

namespace {

// The panel that the panel manager knows by its WidgetID, with its widget
// list; null when there is none.
InterfacePtr<IPanelControlData> QueryPanelData(WidgetID panel) {
    InterfacePtr<IPanelMgr> manager(PanelUtils::QueryPanelMgr());
    IControlView* view = manager ? manager->GetVisiblePanel(panel) : nil;
    return InterfacePtr<IPanelControlData>(view, IID_IPANELCONTROLDATA);
}

IControlView* FindWidget(const InterfacePtr<IPanelControlData>& panel, WidgetID widget) {
    return panel ? panel->FindWidget(widget, IPanelControlData::kSearchAllLevels) : nil;
}

}  // namespace

void TGeneric::EnableControl(WidgetID widget, int16 enable, InterfacePtr<IPanelControlData> panel) {
    IControlView* view = FindWidget(panel, widget);
    if (!view) return;
    if (enable)
        view->Enable();
    else
        view->Disable();
}

void TGeneric::EnableControl(WidgetID widget, int16 enable, WidgetID panel) {
    EnableControl(widget, enable, QueryPanelData(panel));
}

void TGeneric::HideControl(WidgetID widget, int16 hide, WidgetID panel) {
    IControlView* view = FindWidget(QueryPanelData(panel), widget);
    if (!view) return;
    if (hide)
        view->Hide();
    else
        view->Show();
}

void TGeneric::HidePanel(WidgetID panel, int16 hide) {
    InterfacePtr<IPanelMgr> manager(PanelUtils::QueryPanelMgr());
    IControlView* view = manager ? manager->GetVisiblePanel(panel) : nil;
    if (!view) return;
    if (hide)
        view->Hide();
    else
        view->Show();
}
