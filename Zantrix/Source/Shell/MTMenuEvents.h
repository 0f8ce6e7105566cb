// MTMenuEvents: the work of the plug-in menu. It holds nothing; callers
// make one on the stack for each call. The menu is the popup whose path is
// the key "0x149700kMTInternalPopupMenuNameKey"; its entries sit at the
// host menu's real-number positions (server host 1.0, log-in or log-off
// 2.0, the resolution entry 5.0).
#pragma once
#include "PMString.h"

class MTMenuEvents {
public:
    // The logged-off menu: the log-in entry at 2.0, no log-off entry, no
    // server host entry and no server host action.
    void ChangeMenuToLogOn();
    // The logged-on menu: the server host (the session key ServerHost) at
    // 1.0 and the log-off entry, titled with the user, at 2.0.
    void ChangeMenuToLogOff();

    // UseHighRes "true" and the menu offers low resolution, or "false" and
    // it offers high resolution; one resolution entry at 5.0.
    void DoUseHighRes();
    void DoUseLowRes();
    void ChangeMenuToLowRes();
    void ChangeMenuToHighRes();

    // The log-off entry's title: the format text of the key with the user
    // name in its one argument place. A format text with another number of
    // argument places (or one that is no format at all) gives the
    // translated text unchanged.
    static PMString FormatLogOffTitle(const PMString& formatKey, const PMString& userName);
};
