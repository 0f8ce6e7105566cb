// The host with the plug-in loaded and the stand-in server on a fixture
// folder, on loopback, with the session of the user "demo" and the client
// logged in (BenchLoopback.h). For the benchmarks that run the plug-in's
// own code.
#pragma once
#include <filesystem>

#include "BenchLoopback.h"

class BenchPlugInHost {
public:
    // Starts both below the folder (the fixture in folder/fixture); false
    // with the reason on standard error when one does not start or the
    // log-in fails.
    bool Start(const std::filesystem::path& folder, const char* plugin) {
        if (!StartBenchHost(folder, plugin) || !StartBenchServer(&server, (folder / "fixture").string())) return false;
        client = LogInBenchSession(server, folder / "projects");
        return client != nullptr;
    }
    void Stop() {
        if (client) client->LogOut();
        server.Stop();
        HostApplication::Get().Quit();
    }

    ZantrixServer server;
    TQuorvane* client = nullptr;
};
