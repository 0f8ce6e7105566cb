// The one host of a test binary whose tests talk to stand-in servers on
// loopback: the plug-in is loaded on a temporary cache root kept for the
// whole run, and the client gives up quickly when a server stops answering.
// A binary installs it once, from a static initialiser of its support file.
#pragma once
#include <string>

class ScopedHost;

struct LoopbackHostEnvironment {
    // The client's receive timeout in milliseconds (connecting: 2 s).
    int receiveTimeoutMs = 2000;
};

// Registers the environment with GoogleTest; call once per binary.
void InstallLoopbackHostEnvironment(const LoopbackHostEnvironment& settings);

// The started host and its cache root, valid while tests run.
ScopedHost& GetLoopbackHost();
std::string GetLoopbackCacheRoot();
