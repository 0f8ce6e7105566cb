// The plug-in object, the host's entry point, and the plug-in's factory
// list: every implementation that the list of IDs marks Built.
#include "PlugInEntry.h"

#include "PlugIn.h"
#include "ZantrixID.h"

class MyPlugIn : public PlugIn {
public:
    bool16 LoadAtStartup() const override { return kTrue; }
    ~MyPlugIn() override = default;
};

static MyPlugIn gPlugIn;

extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn() { return &gPlugIn; }

// Factory accessors of the built implementations; a Built entry whose class
// does not register itself leaves its accessor undefined, and the plug-in
// does not link.
#define ZX_FACTORY_ACCESSOR_Built(name) HOST_DECLARE_FACTORY_ACCESSOR(name)
#define ZX_FACTORY_ACCESSOR_Planned(name)
#define ZX_FACTORY_ACCESSOR(name, offset, state) ZX_FACTORY_ACCESSOR_##state(name)
ZX_IMPLEMENTATION_IDS(ZX_FACTORY_ACCESSOR)

#define ZX_FACTORY_ENTRY_Built(name) {name, &Get##name##_InterfaceFactory},
#define ZX_FACTORY_ENTRY_Planned(name)
#define ZX_FACTORY_ENTRY(name, offset, state) ZX_FACTORY_ENTRY_##state(name)
const MTFactoryEntry kMTFactories[] = {ZX_IMPLEMENTATION_IDS(ZX_FACTORY_ENTRY)};
const int32 kMTFactoryCount = static_cast<int32>(sizeof kMTFactories / sizeof kMTFactories[0]);
