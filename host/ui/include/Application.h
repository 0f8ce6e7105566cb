// The application as the plug-ins see it: GetExecutionContextSession()->
// QueryApplication() gives it while the host runs, and it gives the panel,
// dialog and action managers.
#pragma once
#include "IPMUnknown.h"
#include "PMString.h"

class IActionManager;
class IDialogMgr;
class IPanelMgr;

class IApplication : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1310 };
    // Each AddRef'd.
    virtual IActionManager* QueryActionManager() const = 0;
    virtual IDialogMgr* QueryDialogMgr() const = 0;
    virtual IPanelMgr* QueryPanelManager() const = 0;
    virtual PMString GetApplicationName() const = 0;
};
