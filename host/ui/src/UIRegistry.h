// The registration of the user interface's classes and implementations,
// shared by the module's sources: each source registers the
// implementations it defines through one of these functions, which
// HostUI.cpp runs when the host registers its object model.
#pragma once
#include "HostRegistration.h"

namespace UIRegistry {
void RegisterWidgetImpls();       // IControlView.cpp, IPanelControlData.cpp, ControlData.cpp, WidgetData.cpp
void RegisterControlDataImpls();  // ControlData.cpp
void RegisterWidgetDataImpls();   // WidgetData.cpp
void RegisterPanelImpls();        // IPanelControlData.cpp
void RegisterScrollBarImpls();    // ScrollBars.cpp (with the panorama of Panorama.h)
void RegisterDialogImpls();       // Dialogs.cpp
void RegisterApplicationImpls();  // Application.cpp, Panels.cpp, Actions.cpp
void RegisterPanelMgrImpl();      // Panels.cpp
void RegisterActionImpls();       // Actions.cpp
void RegisterTreeViewImpls();     // TreeViewMgr.cpp
void RegisterTreeRowImpls();      // TreeViewWidgetMgr.cpp
}  // namespace UIRegistry
