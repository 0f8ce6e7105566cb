// The host with the plug-in loaded and the stand-in server on a fixture
// folder, on loopback: the session keys of the user "demo" set (user,
// language 0, URL, project folder, server host "bench") and the client
// logged in. For the benchmarks that run the plug-in's own code.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchLoopback.h"
#include "HostApplication.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "TQuorvane.h"
#include "ZantrixServer.h"

class BenchPlugInHost {
public:
    // Starts both below the folder (the fixture in folder/fixture); false
    // with the reason on standard error when one does not start or the
    // log-in fails.
    bool Start(const std::filesystem::path& folder, const char* plugin) {
        if (!StartBenchHost(folder, plugin) || !StartBenchServer(&server, (folder / "fixture").string()))
            return false;
        const std::string projects = (folder / "projects").string();
        SetKey("Username", "demo");
        SetKey("LanguageIndex", "0");
        SetKey("URL", server.BaseURL());
        SetKey("ProjectFolder", projects);
        SetKey("ServerHost", "bench");
        client = TQuorvane::GetInstance("demo", 0, PMString(server.BaseURL()), PMString(projects), "bench");
        return client && client->LogIn("zantrix-demo") ? true : Fail("no log-in");
    }
    void Stop() {
        if (client) client->LogOut();
        server.Stop();
        HostApplication::Get().Quit();
    }
    static void SetKey(const char* key, const std::string& value) {
        InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
        if (facade) facade->SetKeyValuePair(key, PMString(value));
    }

    ZantrixServer server;
    TQuorvane* client = nullptr;

private:
    static bool Fail(const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return false;
    }
};
