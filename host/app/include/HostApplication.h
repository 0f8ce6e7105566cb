// The headless host application: starts the session, loads plug-ins through
// the plug-in contract, runs start-up services, and on quit runs shut-down
// services and saves the session workspace.
#pragma once
#include <string>
#include <vector>
#include "IPlugIn.h"
#include "ObjectModel.h"

struct HostOptions {
    std::string cacheRoot;                 // "" -> $LAYOUT_HOST_CACHE, else <tmp>/layout-host-cache
    uint32 productFS = 0x100;
    std::vector<std::string> plugins;      // plug-in library paths
    std::string locale = "en_US";
    std::string workspaceFile;             // "" -> <cacheRoot>/LayoutHost/SessionWorkspace.bin
};

struct LoadedPlugin {
    std::string name;
    PluginID id;
    void* handle = nil;
    IPlugIn* plugIn = nil;
    HostBundle bundle;
};

class HostApplication {
public:
    static HostApplication& Get();

    // false with a message in *error when a plug-in cannot be loaded or its
    // resource file is not valid; the host is then not running.
    bool Start(const HostOptions& options, std::string* error);
    void Quit();
    bool IsRunning() const { return fRunning; }
    const HostOptions& GetOptions() const { return fOptions; }
    const std::vector<LoadedPlugin>& GetPlugins() const { return fPlugins; }
    const std::string& GetWorkspaceFile() const { return fWorkspaceFile; }

private:
    bool LoadPlugin(const std::string& path, std::string* error);
    void RunServices(bool startup);
    bool fRunning = false;
    HostOptions fOptions;
    std::string fWorkspaceFile;
    std::vector<LoadedPlugin> fPlugins;
    std::vector<ClassID> fServices;
};

// Reads a plug-in resource file into the object model and string tables.
// false with a message for a file that cannot be read or parsed, or whose
// entries are malformed; nothing is declared then.
bool LoadResourceFile(const std::string& path, PluginID* pluginID, std::vector<ClassID>* services,
                      std::string* pluginName, std::string* error);
