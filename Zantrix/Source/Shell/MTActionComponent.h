// MTActionComponent: runs the plug-in menu's actions and tells the host
// which of them are enabled. Five actions need a logged-on user (language,
// cache wiping, high and low resolution, change password); the others keep
// the state their declaration gives. It holds nothing.
#pragma once
#include "Actions.h"

class MTActionComponent : public CActionComponent {
public:
    explicit MTActionComponent(IPMUnknown* boss) : CActionComponent(boss) {}
    ~MTActionComponent() override = default;

    void DoAction(IActiveContext* ac, ActionID actionID, SysPoint mousePoint, IPMUnknown* widget) override;
    void UpdateActionStates(IActiveContext* ac, IActionStateList* listToUpdate, SysPoint mousePoint,
                            IPMUnknown* widget) override;

    // The About box: a modal alert with the product's name, version and
    // year, and the one button "OK".
    void DoAbout();
    // Logged on means that the session key Username is not empty.
    bool CheckLoggedIn();
    // Fills the browser panels after a log-in.
    void InitialLoadTrees();

    // Whether the action is one that needs a logged-on user.
    static bool NeedsLogIn(ActionID actionID);
};
