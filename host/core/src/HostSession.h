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

    static void SetCurrent(HostSession* session);
    static HostSession* GetCurrent();

private:
    IDataBase* fDB;
    IPMUnknown* fUtils = nil;
};
