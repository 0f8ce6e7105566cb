// WBWidgetHelper: the workbox's buttons, workflow lines and command list.
//
// The workflow record of an item is nine fields joined by "|" (the ninth
// runs to the end and may hold "|"): workflow, state, the two arguments of
// the first information line, the three of the second, the owner, and the
// commands as ID and name pairs. "null" stands for no value.
#pragma once
#include "PMString.h"
#include "ZantrixID.h"

class WBWidgetHelper {
public:
    // Refresh on while logged on (and for the open-project templates),
    // open project on for the items that belong to a project; the workflow
    // of SelectedItemID is shown for a non-empty template, and cleared for
    // an empty one.
    static void EnableControlsOfMaster(const PMString& templateName);
    // Reads the workflow record of SelectedItemID and fills the five lines,
    // the command list and WorkflowCommands. An empty record shows the item
    // as without workflow. A record that begins with "|" or holds none
    // clears the list and WorkflowCommands and disables accept, so that no
    // command of an earlier item can run on this one.
    static void LoadWorkflowTexts();
    // The command list from "ID|name|ID|name|..."; empty or "null" disables
    // the list and accept and empties the five lines.
    static void LoadWorkflowCommands(const PMString& commands);
    // The text into the panel's text widget, untranslated; "null" shows
    // as empty.
    static void SetDisplayString(const PMString& text, WidgetID widget, WidgetID panel);
    // The format text (two argument places, wide-character format syntax)
    // with the two arguments; a text that does not take exactly two
    // arguments gives the arguments joined by a blank.
    static PMString FormatLine(const PMString& format, const PMString& first, const PMString& second);
};
