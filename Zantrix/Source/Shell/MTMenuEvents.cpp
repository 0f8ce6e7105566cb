#include "MTMenuEvents.h"

#include <boost/format.hpp>

#include "Actions.h"
#include "Application.h"
#include "ISession.h"
#include "MTSessionKeys.h"
#include "TGeneric.h"
#include "ZantrixID.h"

namespace {

const char* const kMenuPath = "0x149700kMTInternalPopupMenuNameKey";
const PMReal kServerHostPosition = 1.0;
const PMReal kLogInOutPosition = 2.0;
const PMReal kResolutionPosition = 5.0;

// The action manager of the session's application, or nil.
InterfacePtr<IActionManager> QueryActionManager() {
    ISession* session = GetExecutionContextSession();
    if (!session) return InterfacePtr<IActionManager>();
    InterfacePtr<IApplication> application(session->QueryApplication());
    if (!application) return InterfacePtr<IActionManager>();
    return InterfacePtr<IActionManager>(application->QueryActionManager());
}

InterfacePtr<IMenuManager> QueryMenuManager(const InterfacePtr<IActionManager>& actions) {
    return actions ? InterfacePtr<IMenuManager>(actions, IID_IMENUMANAGER) : InterfacePtr<IMenuManager>();
}

// One entry of a pair at its position: both removed, then the one added.
void ShowOneOf(IMenuManager* menu, ActionID first, ActionID second, ActionID shown, PMReal position) {
    menu->RemoveMenuItem(kMenuPath, first);
    menu->RemoveMenuItem(kMenuPath, second);
    menu->AddMenuItem(shown, kMenuPath, position, kFalse, kFalse);
}

// The resolution entry: one of the two at 5.0.
void ShowResolutionEntry(ActionID offered) {
    InterfacePtr<IActionManager> actions(QueryActionManager());
    InterfacePtr<IMenuManager> menu(QueryMenuManager(actions));
    if (menu) ShowOneOf(menu, kMTHighResActionID, kMTLowResActionID, offered, kResolutionPosition);
}

}  // namespace

void MTMenuEvents::ChangeMenuToLogOn() {
    InterfacePtr<IActionManager> actions(QueryActionManager());
    InterfacePtr<IMenuManager> menu(QueryMenuManager(actions));
    if (!menu) return;
    ShowOneOf(menu, kMTLogInActionID, kMTLogOffActionID, kMTLogInActionID, kLogInOutPosition);
    menu->RemoveMenuItem(kMenuPath, kMTServerHostActionID);
    actions->RemoveAction(kMTServerHostActionID);
}

void MTMenuEvents::ChangeMenuToLogOff() {
    InterfacePtr<IActionManager> actions(QueryActionManager());
    InterfacePtr<IMenuManager> menu(QueryMenuManager(actions));
    if (!menu) return;
    ShowOneOf(menu, kMTLogInActionID, kMTLogOffActionID, kMTLogOffActionID, kLogInOutPosition);

    PMString title = FormatLogOffTitle("0x149700kMTLogOffParameterizedMenuKey", MTSessionKeys::GetValue("Username"));
    title.SetTranslatable(kFalse);
    actions->SetActionName(kMTLogOffActionID, title);

    // The logged-off menu removed the server host's action, so its component
    // is the one that runs the plug-in's other actions.
    PMString serverHost = MTSessionKeys::GetValue("ServerHost");
    serverHost.SetTranslatable(kFalse);
    InterfacePtr<IActionComponent> component(actions->QueryActionComponent(kMTServerHostActionID));
    if (!component) component.reset(actions->QueryActionComponent(kMTLogOffActionID));
    actions->AddAction(component, kMTServerHostActionID, serverHost, "KBSCE Other", 0, 0x80, kInvalidInterfaceID,
                       kFalse);
    menu->AddMenuItem(kMTServerHostActionID, kMenuPath, kServerHostPosition, kFalse, kFalse);
}

PMString MTMenuEvents::FormatLogOffTitle(const PMString& formatKey, const PMString& userName) {
    PMString text(formatKey);
    text.Translate();
    // The text is parsed without raising errors, so a malformed text or
    // one with another number of argument places cannot end the host.
    boost::wformat format;
    format.exceptions(boost::io::no_error_bits);
    format.parse(TGeneric::ConvertPMStringToWCharT(text));
    if (format.expected_args() != 1) return text;
    format % TGeneric::ConvertPMStringToWCharT(userName);
    return PMString(format.str());
}

void MTMenuEvents::DoUseHighRes() {
    MTSessionKeys::SetValue("UseHighRes", "true");
    ChangeMenuToLowRes();
}

void MTMenuEvents::DoUseLowRes() {
    MTSessionKeys::SetValue("UseHighRes", "false");
    ChangeMenuToHighRes();
}

void MTMenuEvents::ChangeMenuToLowRes() { ShowResolutionEntry(kMTLowResActionID); }

void MTMenuEvents::ChangeMenuToHighRes() { ShowResolutionEntry(kMTHighResActionID); }
