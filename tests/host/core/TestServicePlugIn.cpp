// A second, minimal plug-in for the host tests: one start-up/shut-down
// service that writes what it sees into <cache root>/service.log.
#include <cstdio>

#include "IDFile.h"
#include "ISession.h"
#include "InterfaceFactory.h"
#include "ObjectModel.h"
#include "PlugIn.h"

namespace {

constexpr ImplementationID kTestServiceImpl = ImplementationID(0x600001);

void Log(const char* line) {
    IDFile f;
    FileUtils::GetAppCacheFolder(&f);
    FileUtils::AppendPath(&f, PMString("service.log"));
    if (FILE* fp = FileUtils::OpenFile(f, "a")) {
        std::fputs(line, fp);
        std::fputs("\n", fp);
        std::fclose(fp);
    }
}

class TestService : public CPMUnknown<IStartupShutdownService> {
public:
    explicit TestService(IPMUnknown* boss) : CPMUnknown<IStartupShutdownService>(boss) {}
    void Startup() override {
        // The factories of every plug-in are installed and the session exists.
        bool sessionReady =
            GetExecutionContextSession() && GetExecutionContextSession()->GetWorkspaceRef().ExistsInDB();
        bool zantrixLoaded = ObjectModel::Get().FindImplementation(ImplementationID(0x14970B)) != nil;
        Log(sessionReady && zantrixLoaded ? "startup ready" : "startup early");
    }
    void Shutdown() override { Log(GetExecutionContextSession() ? "shutdown with session" : "shutdown late"); }
};

}  // namespace

HOST_REGISTER_IMPL(TestService, kTestServiceImpl)

class TestPlugIn : public PlugIn {};
static TestPlugIn gTestPlugIn;
extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn() { return &gTestPlugIn; }
