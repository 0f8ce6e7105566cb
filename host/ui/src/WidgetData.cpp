/*
 * Provides small value holders for widgets: a flag, a string, an integer, a file, and a resource
 * ID with its plug-in. Set replaces the value and tells nobody, so whoever needs to react must be
 * told by the caller. The classes are visible only here and are reached through the implementation
 * IDs they are registered under.
 */
#include "WidgetData.h"

#include "UIRegistry.h"

namespace {

class BoolData : public CPMUnknown<IBoolData> {
public:
    explicit BoolData(IPMUnknown* boss) : CPMUnknown<IBoolData>(boss) {}
    // Any nonzero value is stored as kTrue, so Set(5) reads back as kTrue and comparing with kTrue
    // works.
    void Set(bool16 value) override { fValue = value ? kTrue : kFalse; }
    bool16 GetBool() const override { return fValue; }

private:
    bool16 fValue = kFalse;
};

class StringData : public CPMUnknown<IStringData> {
public:
    explicit StringData(IPMUnknown* boss) : CPMUnknown<IStringData>(boss) {}
    void Set(const PMString& value) override { fValue = value; }
    PMString GetString() const override { return fValue; }

private:
    PMString fValue;
};

class IntData : public CPMUnknown<IIntData> {
public:
    explicit IntData(IPMUnknown* boss) : CPMUnknown<IIntData>(boss) {}
    void Set(int32 value) override { fValue = value; }
    int32 GetInt() const override { return fValue; }

private:
    int32 fValue = 0;
};

class SysFileData : public CPMUnknown<ISysFileData> {
public:
    explicit SysFileData(IPMUnknown* boss) : CPMUnknown<ISysFileData>(boss) {}
    void Set(const IDFile& file) override { fValue = file; }
    IDFile GetSysFile() const override { return fValue; }

private:
    IDFile fValue;
};

class RsrcIDData : public CPMUnknown<IRsrcIDData> {
public:
    explicit RsrcIDData(IPMUnknown* boss) : CPMUnknown<IRsrcIDData>(boss) {}
    // Number and plug-in are replaced together, so the pair never mixes two resources.
    void Set(RsrcID value, PluginID plugin) override {
        fValue = value;
        fPlugin = plugin;
    }
    RsrcID GetRsrcID() const override { return fValue; }
    PluginID GetPluginID() const override { return fPlugin; }

private:
    // Stays 0 until set, which WidgetBuilder treats as no resource.
    RsrcID fValue = 0;
    PluginID fPlugin;
};

}  // namespace

namespace UIRegistry {
// A new holder class needs its own line here to be tied to its ID.
void RegisterWidgetDataImpls() {
    RegisterHostImpl<BoolData>(kBoolDataImpl);
    RegisterHostImpl<StringData>(kStringDataImpl);
    RegisterHostImpl<IntData>(kIntDataImpl);
    RegisterHostImpl<SysFileData>(kSysFileDataImpl);
    RegisterHostImpl<RsrcIDData>(kRsrcIDDataImpl);
}
}  // namespace UIRegistry
