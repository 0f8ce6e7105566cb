// The plug-in object's base: keeps the ID and bundle the host hands over
// and registers the factory list.
#pragma once
#include "IPlugIn.h"

class PlugIn : public IPlugIn {
public:
    bool16 Load(ISession*) override { return kTrue; }
    bool16 Unload() override { return kTrue; }
    bool16 LoadAtStartup() const override { return kFalse; }
    bool16 CanUnload() const override { return kTrue; }
    void FixUpData(IDocument*) override {}
    PluginID GetPluginID() const override { return fID; }
    void SetPluginID(PluginID id) override { fID = id; }
    void SetBundleRef(CFBundleRef bundle) override;
    const std::string& GetResourceFile() const override { return fResourceFile; }
    ErrorCode LoadFactories(PluginID id, ISession* session) override;
    IHostCommand* FindCommand(const std::string& implementation) const override;
    virtual ~PlugIn() = default;

private:
    PluginID fID;
    std::string fResourceFile;
};
