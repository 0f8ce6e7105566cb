// The session: one per host run. It owns the session database, whose root
// object is the session workspace, and the utilities boss.
#pragma once
#include <string>
#include "HostIDs.h"
#include "IPMUnknown.h"
#include "UIDRef.h"

class IDataBase;
class IApplication;

class ISession {
public:
    virtual ~ISession() = default;
    virtual IDataBase* GetSessionDataBase() const = 0;
    // The workspace boss (kSessionWorkspaceBoss), AddRef'd; nil when there is none.
    virtual IPMUnknown* QueryWorkspace() const = 0;
    virtual UIDRef GetWorkspaceRef() const = 0;
    // The application (Application.h), AddRef'd; nil while the user
    // interface has not started.
    virtual IApplication* QueryApplication() const = 0;
};

// The session of the thread that calls; nil before the host has started.
ISession* GetExecutionContextSession();

// The one utilities boss; plug-ins add their utility interfaces to it.
namespace UtilsBoss {
IPMUnknown* QueryUtilsBoss();
template <class T>
T* QueryUtils() {
    IPMUnknown* boss = QueryUtilsBoss();
    if (!boss) return nil;
    T* result = static_cast<T*>(boss->QueryInterface(PMIID(T::kDefaultIID)));
    boss->Release();
    return result;
}
}  // namespace UtilsBoss

// Start-up and shut-down services, declared by plug-ins in their resource
// files. The host calls Startup after every plug-in's factories are
// installed and Shutdown when it quits.
class IStartupShutdownService : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F0003 };
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
};
