// MTSettingsButtonEvents: the settings dialog's server list and the
// settings menu command. The list lives, while the dialog is open, only in
// the list widget's entries (its string-list data, in display order); the
// widget is a list-style tree view whose rows are those entries, and its
// selection is the tree view's. config.ini and the session change only
// after OK. The list commands find the list widget in the dialog's panel
// and do nothing without it (or its view manager, selection or entries).
// Edit and remove act only when exactly one row is selected. It holds
// nothing.
#pragma once
#include "IPanelControlData.h"
#include "PMString.h"

class MTSettingsButtonEvents {
public:
    // Appends url and selects it, unless an equal entry exists (then a
    // warning, and the list stays).
    void AddServerUrl(InterfacePtr<IPanelControlData> panel, PMString url);
    // Removes the selected row's entry (not an equal one elsewhere); nothing
    // is selected afterwards and nobody is told.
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
