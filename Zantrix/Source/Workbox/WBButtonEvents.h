// WBButtonEvents: the workbox's commands: open the selected item's project
// in the project panel, run the chosen workflow command on the selected
// item after asking for a comment.
#pragma once
#include "PMString.h"

class WBButtonEvents {
public:
    // The project of the item selected in the workbox becomes the project
    // panel's (ProjectItemID, even when the server names none); the project
    // tree is rebuilt and unfolded, the panel shown and the item selected.
    void OpenProjectAndSelectItem();
    // Runs the command chosen in the list on SelectedItemID with the
    // comment the user gives; a refusal of the server is shown. Then the
    // tree is rebuilt, the item selected in it again and its workflow read
    // again (the lines are cleared when the item is no longer there).
    // Cancelling the comment runs and refreshes nothing.
    void AcceptWfCommand();
    // The comment dialog, its text box prefilled with the text key's text.
    // True when closed with OK; the comment is then the box's text, or
    // empty when the user left the prefilled text as it was.
    static bool16 DoCommentDialog(const PMString& titleKey, const PMString& textKey, const PMString& labelKey,
                                  PMString* comment);
};
