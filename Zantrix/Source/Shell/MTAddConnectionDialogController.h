// MTAddConnectionDialogController: the controller of the add/edit server
// dialog. OK is refused, with a warning and the address field selected,
// while the address fails the server-address check. A cancel is kept in
// this dialog's own flag, apart from the flag of the other dialogs, since
// the dialog runs on top of the open settings dialog.
#pragma once
#include "Dialogs.h"

class MTAddConnectionDialogController : public CDialogController {
public:
    explicit MTAddConnectionDialogController(IPMUnknown* boss) : CDialogController(boss) {}

    void UserCancelled() override;
    WidgetID ValidateDialogFields(IActiveContext* context) override;

    static void SetStatusUserCancelled(bool cancelled);
    static bool GetStatusUserCancelled();

private:
    static bool IsUserCancelled;
};
