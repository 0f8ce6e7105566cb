/*
 * Sets up the host's object model and holds the session that stands on it. Registrars record their
 * functions while static objects are built; RegisterHostObjectModel declares the base classes and
 * then runs them. A HostSession is to be made after that, since its constructor creates the
 * workspace and utilities bosses from those classes. SetCurrent then makes it the one that the
 * free functions give out.
 */
#include "ISession.h"
#include "HostRegistration.h"
#include "HostSession.h"
#include "IDataBase.h"

#include <vector>

ErrorCode RegisterHostSubject();

namespace {
// Not owned: SetCurrent neither takes a reference nor releases the session set before.
HostSession* gSession = nil;
}

void RegisterHostObjectModel() {
    ObjectModel& om = ObjectModel::Get();
    RegisterHostSubject();
    om.DeclareClass(BossClassDecl{
        kSessionWorkspaceBoss, kInvalidClass, "kSessionWorkspaceBoss", kHostPluginID, {{IID_ISUBJECT, kSubjectImpl}}});
    om.DeclareClass(BossClassDecl{kUtilsBoss, kInvalidClass, "kUtilsBoss", kHostPluginID, {}});
    const std::pair<const char*, uint32> names[] = {
        {"kInvalidClass", 0},
        {"kSessionWorkspaceBoss", kSessionWorkspaceBoss.Get()},
        {"kUtilsBoss", kUtilsBoss.Get()},
        {"IID_ISUBJECT", IID_ISUBJECT.Get()},
        {"IID_IOBSERVER", IID_IOBSERVER.Get()},
        {"IID_ICOMMAND", IID_ICOMMAND.Get()},
        {"IID_ISTARTUPSHUTDOWN", IID_ISTARTUPSHUTDOWN.Get()},
        {"IID_IK2SERVICEPROVIDER", IID_IK2SERVICEPROVIDER.Get()},
        {"kSubjectImpl", kSubjectImpl.Get()},
    };
    for (const auto& n : names) om.DefineName(n.first, n.second);
    // Last, because a module may add to a class declared above, as the measurement system does to
    // kUtilsBoss.
    HostModuleRegistrar::RunAll();
}

namespace {
std::vector<void (*)()>& Modules() {
    // Made on first use, so that a registrar in another source file can add to it whatever the
    // order of static construction.
    static std::vector<void (*)()> m;
    return m;
}
}  // namespace

HostModuleRegistrar::HostModuleRegistrar(void (*registerFn)()) { Modules().push_back(registerFn); }
void HostModuleRegistrar::RunAll() {
    for (auto fn : Modules()) fn();
}

namespace {
std::vector<void (*)()>& QuitHooks() {
    static std::vector<void (*)()> h;
    return h;
}
}  // namespace

void HostModuleRegistrar::AddQuitHook(void (*quitFn)()) { QuitHooks().push_back(quitFn); }
void HostModuleRegistrar::RunQuitHooks() {
    for (auto fn : QuitHooks()) fn();
}

HostSession::HostSession() : fDB(new IDataBase(PMString("Session"))) {
    UID ws = fDB->NewUID(kSessionWorkspaceBoss);
    fDB->SetRootUID(ws);
    fUtils = ObjectModel::Get().CreateInstance(kUtilsBoss);
}

HostSession::~HostSession() {
    SetApplication(nil);
    if (fUtils) fUtils->Release();
    delete fDB;
}

IPMUnknown* HostSession::QueryWorkspace() const { return fDB->Instantiate(fDB->GetRootUID(), IID_IUNKNOWN); }

UIDRef HostSession::GetWorkspaceRef() const { return UIDRef(fDB, fDB->GetRootUID()); }

IPMUnknown* HostSession::QueryUtils() const {
    // The reference added is the caller's to release; the session keeps its own until it is
    // destroyed.
    if (fUtils) fUtils->AddRef();
    return fUtils;
}

IApplication* HostSession::QueryApplication() const {
    return fApplication ? reinterpret_cast<IApplication*>(fApplication->QueryInterface(IID_IAPPLICATION)) : nil;
}

void HostSession::SetApplication(IPMUnknown* application) {
    // Added before the old one is released, so that setting the same application again cannot drop
    // its last reference.
    if (application) application->AddRef();
    if (fApplication) fApplication->Release();
    fApplication = application;
}

void HostSession::SetCurrent(HostSession* session) { gSession = session; }
HostSession* HostSession::GetCurrent() { return gSession; }

ISession* GetExecutionContextSession() { return gSession; }

namespace UtilsBoss {
IPMUnknown* QueryUtilsBoss() { return gSession ? gSession->QueryUtils() : nil; }
}  // namespace UtilsBoss
