// MTDialogController: the controller of the plug-in's modal dialogs (the
// log-in dialog, the settings dialog and the small dialogs that ask for
// names, numbers and choices). It fills and applies nothing: the code that
// opens a dialog fills its widgets before and reads them after. It keeps
// the one process-wide cancel flag, which every dialog resets just before
// it opens and reads just after it closes, and it keeps the log-in dialog
// open while its user name, password or server is missing.
#pragma once
#include "Dialogs.h"

class MTDialogController : public CDialogController {
public:
    explicit MTDialogController(IPMUnknown* boss) : CDialogController(boss) {}
    ~MTDialogController() override = default;

    // The user cancelled the dialog: the flag is set.
    void UserCancelled() override;
    // The host's answer, unless the dialog is the log-in dialog (it holds
    // the log-in marker widget) and the user name is empty, the password is
    // empty or the server drop-down still shows its prompt: that widget is
    // answered, which keeps the dialog open with it selected.
    WidgetID ValidateDialogFields(IActiveContext* context) override;

    static void SetStatusUserCancelled(bool cancelled);
    static bool GetStatusUserCancelled();

private:
    static bool IsUserCancelled;
};
