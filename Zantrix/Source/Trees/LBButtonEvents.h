// LBButtonEvents: the library browser's own commands on its tree (panel
// kLBPanelWidgetID, tree kLBTreeViewWidgetID): the refresh down to an item,
// add folder, paste of the pending cut or copy and the four moves (its load,
// save, add and delete are the project panel's tasks on this tree).
// They read the selection the dispatcher stored (SelectedItemID,
// SelectedMaster) and the pending cut or copy (cpItemID, cpCommand), and
// write no session key. A plain class without state.
#pragma once
#include "PMString.h"

class LBButtonEvents {
public:
    // Logged off: the tree emptied. An empty ID or the root's: rebuilt from
    // the library root the server names. Otherwise the item re-read with
    // its children, or, when the server no longer has it, removed with its
    // parent selected.
    static void RefreshProjectContext(const PMString& itemID);
    // A new folder under the selected library folder (one of the six folder
    // templates, ignoring case), of that folder's template.
    static void AddLibraryFolder();
    // Pastes the pending cut or copy under the selected node; the server's
    // answer picks the alert. False when nothing was pasted (nothing
    // pending, no right, or the answer 0): the pending keys then stay.
    static bool16 ProcessCopyPasteCommand();
    // 1: one place up, 0: one place down.
    static void MoveSelectedItem(int16 up);
    // 1: first place, 0: last place.
    static void MoveSelectedItemFirst(int16 first);
};
