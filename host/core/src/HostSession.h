#pragma once
#include "ISession.h"

class HostSession : public ISession {
public:
    HostSession();
    ~HostSession() override;
    IDataBase* GetSessionDataBase() const override { return fDB; }
    IPMUnknown* QueryWorkspace() const override;
    UIDRef GetWorkspaceRef() const override;
    IPMUnknown* QueryUtils() const;
    IApplication* QueryApplication() const override;
    // The user-interface host sets the application boss (the session
    // keeps a reference) and clears it with nil.
    void SetApplication(IPMUnknown* application);

    static void SetCurrent(HostSession* session);
    static HostSession* GetCurrent();

private:
    IDataBase* fDB;
    IPMUnknown* fUtils = nil;
    IPMUnknown* fApplication = nil;
};
