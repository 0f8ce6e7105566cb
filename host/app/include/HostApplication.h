// The headless host application: starts the session, loads plug-ins through
// the plug-in contract, runs start-up services, and on quit runs shut-down
// services and saves the session workspace.
#pragma once
#include <string>
#include <vector>
#include "IPlugIn.h"
#include "ObjectModel.h"

struct HostOptions {
    std::string cacheRoot;  // "" -> $LAYOUT_HOST_CACHE, else <tmp>/layout-host-cache
    uint32 productFS = 0x100;
    std::vector<std::string> plugins;  // plug-in library paths
    std::string locale = "en_US";
    std::string workspaceFile;  // "" -> <cacheRoot>/LayoutHost/SessionWorkspace.bin
};

// A command-line command that a plug-in declares in its resource file
// ("commands"); the plug-in implements it (IHostCommand.h).
struct HostCommandDecl {
    std::string name;            // the word on the command line
    std::string usage;           // its arguments, as the help shows them after the name
    std::string summary;         // what it does; "\n" starts a further line of the help
    int32 order = 0;             // its place in the help's list of commands
    bool isDefault = false;      // run when the command line names no command
    std::string implementation;  // the name the plug-in registers it under
};

struct LoadedPlugin {
    std::string name;
    PluginID id;
    void* handle = nil;
    IPlugIn* plugIn = nil;
    HostBundle bundle;
    std::vector<HostCommandDecl> commands;
};

class HostApplication {
public:
    static HostApplication& Get();

    // false with a message in *error when a plug-in cannot be loaded or its
    // resource file is not valid; the host is then not running.
    bool Start(const HostOptions& options, std::string* error);
    // Runs shut-down, saves the session workspace and unloads the plug-ins;
    // false when the workspace could not be saved (GetWorkspaceFailure says
    // why; the earlier file is left as it was).
    bool Quit();
    // Why the last Quit could not save the session workspace, in the
    // system's words ("No space left on device"); "" when it saved it (kept
    // until the next Start).
    const std::string& GetWorkspaceFailure() const { return fWorkspaceFailure; }
    bool IsRunning() const { return fRunning; }
    const HostOptions& GetOptions() const { return fOptions; }
    const std::vector<LoadedPlugin>& GetPlugins() const { return fPlugins; }
    const std::string& GetWorkspaceFile() const { return fWorkspaceFile; }
    // The command a loaded plug-in declares under `name`, with its
    // implementation; nil when no plug-in declares it or its plug-in does
    // not implement it.
    IHostCommand* FindCommand(const std::string& name, const HostCommandDecl** decl = nil) const;

private:
    bool LoadPlugin(const std::string& path, std::string* error);
    void RunServices(bool startup);
    bool fRunning = false;
    HostOptions fOptions;
    std::string fWorkspaceFile;
    std::string fWorkspaceFailure;
    std::vector<LoadedPlugin> fPlugins;
    std::vector<ClassID> fServices;
};

// Reads a plug-in resource file into the object model and string tables.
// false with a message for a file that cannot be read or parsed, or whose
// entries are malformed; nothing is declared then.
bool LoadResourceFile(const std::string& path, PluginID* pluginID, std::vector<ClassID>* services,
                      std::string* pluginName, std::vector<HostCommandDecl>* commands, std::string* error);

// The resource file of a plug-in library: <library without extension>.resources.json.
std::string GetResourceFilePath(const std::string& libraryPath);

// Reads only the "commands" of a resource file, declaring nothing (for the
// help and the command line before the host starts). false with a message
// for a file that cannot be read or whose commands are malformed.
bool ReadResourceCommands(const std::string& path, std::vector<HostCommandDecl>* commands, std::string* error);
