// MTSettingsButtonEvents: the settings dialog's server list and the
// settings menu command. The list lives, while the dialog is open, only in
// the list widget's entries (the strings in display order) with its one
// selection; config.ini and the session change only after OK. The list
// commands find the list widget in the dialog's panel and do nothing
// without it. It holds nothing.
#pragma once
#include "IPanelControlData.h"
#include "PMString.h"

class MTSettingsButtonEvents {
public:
    // Appends url and selects it, unless an equal entry exists (then a
    // warning, and the list stays).
    void AddServerUrl(InterfacePtr<IPanelControlData> panel, PMString url);
    // Removes the selected entry; nothing is selected afterwards.
    void RemoveServerUrl(InterfacePtr<IPanelControlData> panel);
    // Replaces the selected entry with url and selects it again; a copy of
    // another entry is allowed.
    void EditSelectedServerUrl(InterfacePtr<IPanelControlData> panel, PMString url);
    // The selected entry, or "" when none is selected.
    PMString GetSelectedHost(InterfacePtr<IPanelControlData> panel);

    // The settings menu command: the settings dialog with the project
    // folder and the server list of config.ini; after OK the folder goes
    // into the session (ProjectFolder) and both into config.ini.
    void DoSettings();
};
