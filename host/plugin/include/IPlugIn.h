// The plug-in contract as the host sees it. A plug-in library exports the C
// function GetPlugIn, which returns its one plug-in object.
#pragma once
#include <string>
#include "HostTypes.h"

class IDocument;
class IHostCommand;
class ISession;

// Where the plug-in was loaded from: the library and its resource file.
struct HostBundle {
    std::string libraryPath;
    std::string resourcePath;
};
typedef const HostBundle* CFBundleRef;

class IPlugIn {
public:
    virtual bool16 Load(ISession* session) = 0;
    virtual bool16 Unload() = 0;
    virtual bool16 LoadAtStartup() const = 0;
    virtual bool16 CanUnload() const = 0;
    virtual void FixUpData(IDocument* doc) = 0;
    virtual PluginID GetPluginID() const = 0;
    virtual void SetPluginID(PluginID id) = 0;
    virtual void SetBundleRef(CFBundleRef bundle) = 0;
    virtual const std::string& GetResourceFile() const = 0;
    // Registers every implementation factory of the plug-in with the
    // session's object model under the plug-in's ID.
    virtual ErrorCode LoadFactories(PluginID id, ISession* session) = 0;
    // The command-line command registered under `implementation` (the
    // name its resource file declares); nil when the plug-in has none.
    virtual IHostCommand* FindCommand(const std::string& implementation) const = 0;

protected:
    virtual ~IPlugIn() = default;
};

extern "C" {
typedef IPlugIn* (*GetPlugInProc)();
}
