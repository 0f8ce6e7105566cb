/*
 * Serves the application object of the host UI and declares the boss classes of the application
 * and of dialogs. The application class holds no managers: its queries ask its own boss for the
 * sibling interface, so they depend on the interface list in the class declaration. Registration
 * first supplies the implementations and then declares the classes that refer to them by ID.
 */
#include "Application.h"

#include "Actions.h"
#include "Dialogs.h"
#include "Panels.h"
#include "UIRegistry.h"

namespace {

class Application : public CPMUnknown<IApplication> {
public:
    explicit Application(IPMUnknown* boss) : CPMUnknown<IApplication>(boss) {}
    // Goes through QueryInterface, so the manager comes with a reference that the caller has to
    // release, as in the two queries after it.
    IActionManager* QueryActionManager() const override {
        return static_cast<IActionManager*>(QueryInterface(IID_IACTIONMANAGER));
    }
    IDialogMgr* QueryDialogMgr() const override { return static_cast<IDialogMgr*>(QueryInterface(IID_IDIALOGMGR)); }
    IPanelMgr* QueryPanelManager() const override { return static_cast<IPanelMgr*>(QueryInterface(IID_IPANELMGR)); }
    PMString GetApplicationName() const override { return PMString("layout-host"); }
};

}  // namespace

namespace UIRegistry {
void RegisterApplicationImpls() {
    RegisterHostImpl<Application>(kApplicationImpl);
    RegisterPanelMgrImpl();
    RegisterActionImpls();
    RegisterDialogImpls();
    ObjectModel& om = ObjectModel::Get();
    om.DeclareClass(BossClassDecl{kApplicationBoss,
                                  kInvalidClass,
                                  "kApplicationBoss",
                                  kHostPluginID,
                                  {{IID_IAPPLICATION, kApplicationImpl},
                                   {IID_IPANELMGR, kPanelMgrImpl},
                                   {IID_IDIALOGMGR, kDialogMgrImpl},
                                   {IID_IACTIONMANAGER, kActionManagerImpl},
                                   {IID_IMENUMANAGER, kMenuManagerImpl}}});
    // The list names just what a dialog adds to a panel widget. Dialog, controller and observer
    // find one another by querying this one boss.
    om.DeclareClass(BossClassDecl{kDialogBoss,
                                  kPanelWidgetBoss,
                                  "kDialogBoss",
                                  kHostPluginID,
                                  {{IID_IDIALOG, kDialogImpl},
                                   {IID_IDIALOGCONTROLLER, kDialogControllerImpl},
                                   {IID_IOBSERVER, kDialogObserverImpl}}});
    om.DefineName("kApplicationBoss", kApplicationBoss.Get());
    om.DefineName("kDialogBoss", kDialogBoss.Get());
}
}  // namespace UIRegistry
