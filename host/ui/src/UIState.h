// The state of the running user interface: one application per host run,
// its panels, open dialogs, actions and menu. The application boss's
// implementations (the managers) work on it.
#pragma once
#include <map>
#include <vector>
#include "Actions.h"
#include "Dialogs.h"
#include "HostUI.h"

struct UIActionEntry {
    ActionInfo info;
    InterfacePtr<IActionComponent> component;
};

struct UIState {
    bool running = false;
    bool quiet = false;  // declaring from the resource files: no events
    InterfacePtr<IPMUnknown> application;
    std::vector<InterfacePtr<IControlView>> panels;  // in declaration order
    std::vector<IDialog*> openDialogs;               // innermost last
    std::map<uint32, UIActionEntry> actions;
    std::vector<MenuItemInfo> menu;  // in the order added
};

UIState& GetUIState();
