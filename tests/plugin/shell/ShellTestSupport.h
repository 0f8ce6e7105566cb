// The shell's tests: a host with the plug-in on a cache root of its own,
// the session store, the start-up service and the menu as the host keeps
// them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Actions.h"
#include "PMString.h"
#include "TestSupport.h"

// The product classes and the folders each gives.
struct ProductCase {
    const char* name;
    uint32 productFS;
    const char* productFolder;
    const char* projectsFolder;
};
extern const ProductCase kInDesign, kInCopy, kServer;

// A running host with the plug-in; the host quits on destruction.
class ShellHost {
public:
    explicit ShellHost(uint32 productFS = 0x100);
    const std::string& CacheRoot() const { return fCache.Path(); }
    bool Started() const { return fHost && fHost->Started(); }
    const std::string& Error() const { return fHost->Error(); }
    void Quit() { fHost.reset(); }
    void Restart(uint32 productFS = 0x100);

private:
    TempDir fCache;
    std::unique_ptr<ScopedHost> fHost;
};

std::string GetSessionValue(const char* key);
void SetSessionValue(const char* key, const std::string& value);

// Runs the plug-in's start-up or shut-down service once more, as the host
// runs it.
void RunStartup();
void RunShutdown();

// The plug-in menu's entries, by position.
struct MenuEntry {
    uint32 action;
    double position;
    bool operator==(const MenuEntry& o) const { return action == o.action && position == o.position; }
};
std::vector<MenuEntry> PluginMenu();
bool IsEnabled(ActionID action);
