// MTObjectDataPersist: the content item name kept with the object that
// carries it, saved and read with it.
#include "IMTObjectData.h"
#include "PMString.h"
#include "IPMStream.h"
#include "InterfaceFactory.h"

class MTObjectDataPersist : public CPMUnknown<IMTObjectData> {
public:
    explicit MTObjectDataPersist(IPMUnknown* boss) : CPMUnknown<IMTObjectData>(boss) {}
    ~MTObjectDataPersist() override = default;

    void SetContentItemName(const WideString& name) override {
        if (name == fName) return;
        PreDirty(kInvalidImpl, kTrue);
        fName = name;
    }

    WideString GetContentItemName() override { return fName; }

    // A 16-bit version (written as 1, not checked when read), then the name
    // in the host string's form. A stream cut short keeps the name held.
    void ReadWrite(IPMStream* stream, ImplementationID) override {
        if (!stream) return;
        int16 version = 1;
        stream->XferInt16(version);
        PMString name(fName);
        name.ReadWrite(stream);
        if (stream->IsReading() && !stream->Failed()) fName = WideString(name);
    }

private:
    WideString fName;
};

HOST_REGISTER_PERSISTENT_IMPL(MTObjectDataPersist, kMTObjectDataPersistImpl)
