// The workbox joins the shell's panel registry with its refresh and its
// enabling.
#include "MTPanelRegistry.h"
#include "WBMenuEvents.h"
#include "WBWidgetHelper.h"

MT_REGISTER_PANEL(Workbox, kWBPanelWidgetID, &WBMenuEvents::RefreshProjectContext,
                  &WBWidgetHelper::EnableControlsOfMaster, nullptr)
