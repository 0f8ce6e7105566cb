// MTBrowserTasks: the tasks that the library browser and the extensions
// browser share, each run on one browser's tree: the refresh down to an
// item, the checks every changing task makes first, add folder, delete,
// the four moves and the checks and refreshes around a paste. The
// browsers' own classes (LBButtonEvents, EBButtonEvents) choose the
// templates, dialogs and answers that differ between them.
#pragma once
#include "PMString.h"
#include "ZantrixID.h"

class TQuorvane;

// A browser: its panel, its tree, the caller type that names its root on
// the server and the code its tree model sends with its requests.
struct MTBrowser {
    WidgetID panel;
    WidgetID tree;
    int32 rootCaller;
    int32 treeCaller;
};

extern const MTBrowser kLibraryBrowser;
extern const MTBrowser kExtensionsBrowser;

namespace MTBrowserTasks {
// A session key's value.
PMString Key(const char* name);
// The text as it is, never translated (names, server texts).
PMString Plain(const PMString& text);
// Logged off: the tree emptied. An empty item or the root's: the tree
// rebuilt from the root the server names. An item the server still has:
// its record and children read again. A gone item: its node removed and
// its parent selected.
void Refresh(const MTBrowser& browser, const PMString& itemID);
// True when the user holds the privilege on the item; otherwise the error
// alert "0x149700kNoPermissionStringKey".
bool CheckPrivilege(TQuorvane* client, const PMString& itemID, const char* privilege);
// True when the item can be edited; otherwise the warning alert
// "0x149700kItemCantBeEdited".
bool CheckEditable(TQuorvane* client, const PMString& itemID);
// The name and display name of a new item asked in the two-field dialog
// (its title key, the name field's start text); false when the user
// cancels, or after the warning "0x149700kNoValidNameStringKey" for a name
// the server does not take.
bool AskNewItemName(TQuorvane* client, const char* titleKey, const char* startName, PMString* name,
                    PMString* displayName);
// A new folder under the selected one, named in the two-field dialog, of
// the selected folder's template; only under a folder whose template
// `accepts` takes (silently nothing otherwise).
void AddFolder(const MTBrowser& browser, bool (*accepts)(const PMString& templateName), bool checkEditable);
// The selected item deleted after the user's confirmation.
void Delete(const MTBrowser& browser);
// The selected item moved among its siblings (move types 1 up, 2 down,
// 3 first, 4 last); "SUCCESS" refreshes its parent.
void Move(const MTBrowser& browser, int32 moveType);
// The checks of a paste before the server is asked: nothing pending (an
// empty source or command) is refused without a request; the target needs
// "create", and a cut needs "write" on the source it takes away.
bool CheckPaste(TQuorvane* client, const PMString& source, const PMString& target, const PMString& command);
// After a paste: the source's former parent (the whole tree when the
// source is not in it), then the target.
void RefreshAfterPaste(const MTBrowser& browser, const PMString& source, const PMString& target);
}  // namespace MTBrowserTasks
