/*
 * Starts, quits and restarts a host with the plug-in on one cache root, and lets tests read and
 * change what that host holds. Restart replaces the host but not the cache directory, so files
 * left by one start are there for the next. The free functions keep no state: each queries its
 * interface afresh, so it needs a running host when it is called.
 */
#include "ShellTestSupport.h"

#include "Application.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "ObjectModel.h"
#include "RecordedAlerts.h"
#include "ZantrixID.h"

const ProductCase kInDesign = {"InDesign", 0x100, "Zantrix", "InDesignProjects"};
const ProductCase kInCopy = {"InCopy", 0x200, "Murvelo", "InCopyProjects"};
const ProductCase kServer = {"Server", 0x400, "Murvelo", "InCopyProjects"};

ShellHost::ShellHost(uint32 productFS) { Restart(productFS); }

void ShellHost::Restart(uint32 productFS) {
    // The old host has to go first: a plain assignment would build the new one while the old still
    // ran. Clearing after the quit also drops the quit's alerts, so later records come from the
    // new start.
    fHost.reset();
    HostAlerts::ClearRecords();
    HostAlerts::ClearScriptedAnswers();
    fHost = std::make_unique<ScopedHost>(fCache.Path(), productFS);
}

std::string GetSessionValue(const char* key) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    // The marker keeps a missing store from passing for an empty value.
    return facade ? facade->GetValueFromKey(key).GetUTF8String() : std::string("<no store>");
}

void SetSessionValue(const char* key, const std::string& value) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    if (facade) facade->SetKeyValuePair(key, PMString(value));
}

namespace {
InterfacePtr<IStartupShutdownService> QueryService() {
    return InterfacePtr<IStartupShutdownService>(static_cast<IStartupShutdownService*>(
        ObjectModel::Get().CreateInstance(kMTStartupShutdownBoss, IID_ISTARTUPSHUTDOWN)));
}
}  // namespace

void RunStartup() {
    InterfacePtr<IStartupShutdownService> service(QueryService());
    if (service) service->Startup();
}

void RunShutdown() {
    InterfacePtr<IStartupShutdownService> service(QueryService());
    if (service) service->Shutdown();
}

std::vector<MenuEntry> PluginMenu() {
    std::vector<MenuEntry> out;
    InterfacePtr<IMenuManager> menu(ActionUtils::QueryMenuManager());
    if (!menu) return out;
    for (const MenuItemInfo& item : menu->GetMenuItems())
        if (item.menuPath == PMString("0x149700kMTInternalPopupMenuNameKey"))
            out.push_back({item.action.Get(), item.position});
    return out;
}

bool IsEnabled(ActionID action) {
    InterfacePtr<IActionManager> actions(ActionUtils::QueryActionManager());
    // The state must equal the enabled flag exactly; a missing action manager counts as not
    // enabled.
    return actions && actions->GetActionState(action) == IActionStateList::kEnabledAction;
}
