// MTMenuEvents: the work of the plug-in menu: log-in and log-off, the
// session commands and the menu's own states. It holds nothing; callers
// make one on the stack for each call. The menu is the popup whose path is
// the key "0x149700kMTInternalPopupMenuNameKey"; its entries sit at the
// host menu's real-number positions (server host 1.0, log-in or log-off
// 2.0, the resolution entry 5.0).
#pragma once
#include "PMString.h"

class MTMenuEvents {
public:
    // The log-in dialog ('VIEW' 250) with the servers of config.ini, until
    // a log-in succeeds (true) or the user cancels (false; also when the
    // dialog cannot be made). A failed log-in shows an error and the dialog
    // again, with the password empty.
    bool DoLogInDialog();
    // Asks, then logs off the server, resets the session, empties and
    // disables every panel and puts the menu into its logged-off state;
    // false when the user answers "No".
    bool DoLogOff();
    // The main panel's flag and name of the content language.
    void SetLanguageWidgets(int languageIndex);
    // config.ini of the product folder: a key's value ("" without the file
    // or the key), and the rewrite of a key's lines (true when rewritten; a
    // key without a line is not added).
    PMString ReadValueFromConfig(const PMString& key);
    bool WriteValueToConfig(const PMString& key, const PMString& value);

    // Opens the server's change-password page (the session's URL and
    // "quorvane/login/changepassword.aspx") in the desktop's browser. An
    // URL that is not http or https, or whose server address fails the
    // address check, is not opened: an error alert says so.
    void ChangePassword();
    // The content language: the server's languages in the drop-down
    // dialog, the current one selected; true when one was chosen (stored,
    // and the main panel's language widgets set), false on cancel.
    bool SetLanguage();
    // Deletes the server's folder (ServerHost) in the project folder after
    // the user confirms; never while a document is open. A server host that
    // is empty, "." or "..", or holds a path separator, or an empty project
    // folder, is refused: only a folder directly inside the project folder
    // is deleted, and a link there is removed, never followed.
    void WipeCachedFiles();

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
