// The plug-in object and the host's entry point.
#include "InterfaceFactory.h"
#include "PlugIn.h"
#include "ZantrixID.h"

class MyPlugIn : public PlugIn {
public:
    bool16 LoadAtStartup() const override { return kTrue; }
    ~MyPlugIn() override = default;
};

static MyPlugIn gPlugIn;

extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn() { return &gPlugIn; }

// Factory accessors of every registered implementation.
HOST_DECLARE_FACTORY_ACCESSOR(kMTChangeOptionsCmdImpl)
HOST_DECLARE_FACTORY_ACCESSOR(kMTOptionsImpl)
HOST_DECLARE_FACTORY_ACCESSOR(kMTFacadeImpl)

int32 gFalse = 0;

// Referencing every factory keeps the linker from dropping one; never runs.
void DontDeadStrip() {
    if (gFalse == 0) return;
    (void)GetkMTChangeOptionsCmdImpl_InterfaceFactory();
    (void)GetkMTOptionsImpl_InterfaceFactory();
    (void)GetkMTFacadeImpl_InterfaceFactory();
}
