// The host with the plug-in loaded and a stand-in server on loopback, as
// the benchmarks that measure the plug-in against the server start them.
// Each prints what failed and returns false.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "HostApplication.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "TQuorvane.h"
#include "ZantrixServer.h"

// Starts the host on folder/host with the plug-in (the path of its module).
inline bool StartBenchHost(const std::filesystem::path& folder, const char* plugin) {
    HostOptions options;
    options.cacheRoot = (folder / "host").string();
    options.plugins.push_back(plugin);
    std::string error;
    if (HostApplication::Get().Start(options, &error)) return true;
    std::fprintf(stderr, "host: %s\n", error.c_str());
    return false;
}

// Starts the server on the fixture folder; keepRawRequests keeps the bytes
// of each request for replaying them bare.
inline bool StartBenchServer(ZantrixServer* server, const std::string& fixture, bool keepRawRequests = false) {
    ZantrixServerOptions options;
    options.fixture = fixture;
    options.keepRawRequests = keepRawRequests;
    std::string error;
    if (server->Start(options, &error)) return true;
    std::fprintf(stderr, "server: %s\n", error.c_str());
    return false;
}

// The session keys of the user "demo" (user, language 0, the server's URL,
// the project folder, server host "bench", low resolution) and the bench's
// own client logged in; nil, with the reason on standard error, when the
// log-in fails.
inline TQuorvane* LogInBenchSession(const ZantrixServer& server, const std::filesystem::path& projects) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    const std::pair<const char*, std::string> keys[] = {{"Username", "demo"},      {"LanguageIndex", "0"},
                                                        {"URL", server.BaseURL()}, {"ProjectFolder", projects.string()},
                                                        {"ServerHost", "bench"},   {"UseHighRes", "false"}};
    for (const auto& [key, value] : keys)
        if (facade) facade->SetKeyValuePair(PMString(key), PMString(value.c_str()));
    TQuorvane* client = TQuorvane::GetInstance("demo", 0, PMString(server.BaseURL().c_str()),
                                               PMString(projects.string().c_str()), "bench");
    if (client && client->LogIn("zantrix-demo")) return client;
    std::fprintf(stderr, "no log-in\n");
    return nullptr;
}
