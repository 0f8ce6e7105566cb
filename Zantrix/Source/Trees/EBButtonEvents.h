// EBButtonEvents: the extensions browser's commands on its tree (panel
// kEBPanelWidgetID, tree kEBTreeViewWidgetID): the refresh down to an item,
// load (a task run on the server, or a content merge placed), save of a
// placed content merge, add item, add folder, delete, paste and the four
// moves. They read the selection the dispatcher stored and the pending cut
// or copy, and write no session key. A plain class without state.
#pragma once
#include "PMString.h"

class EBButtonEvents {
public:
    // As the library's refresh, on this tree and its root.
    static void RefreshProjectContext(const PMString& itemID);
    // "Task": ExecuteTask. "ContentMerge": placed as a new text frame on the
    // active page. Any other template: nothing.
    static void LoadSelectedItem();
    // Runs the selected task on the server with every panel's selection and
    // shows the server's text; a refusal shows the server's reason.
    static void ExecuteTask();
    // Sends the text of the first selected frame to the content merge it is
    // linked to; the rights are those on that item.
    static void SaveSelectedItem();
    // A content merge item under the selected content merge folder.
    static void AddItem();
    // A folder under the selected content merge folder.
    static void AddLibraryFolder();
    static void DeleteSelectedItem();
    // False when nothing was pasted: the pending keys then stay.
    static bool16 ProcessCopyPasteCommand();
    static void MoveSelectedItem(int16 up);
    static void MoveSelectedItemFirst(int16 first);
    // Inserts at the text cursor of the front document the custom text
    // variable of the selected pattern, script or content merge (named
    // after its code and ID, its text the bare code); nothing for any
    // other template.
    static void CreateVar();
};
