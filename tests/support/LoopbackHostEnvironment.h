// The one host of a test binary whose tests talk to stand-in servers on
// loopback: the plug-in is loaded on a temporary cache root kept for the
// whole run, after the binary has set up its client (short timeouts, so
// that a server that stops answering fails the test quickly). A binary
// installs it once, from a static initialiser of its support file.
#pragma once
#include <functional>
#include <string>

class ScopedHost;

struct LoopbackHostEnvironment {
    // Called before the host starts.
    std::function<void()> configureClient;
};

// Registers the environment with GoogleTest; call once per binary.
void InstallLoopbackHostEnvironment(const LoopbackHostEnvironment& settings);

// The started host and its cache root, valid while tests run.
ScopedHost& GetLoopbackHost();
std::string GetLoopbackCacheRoot();
