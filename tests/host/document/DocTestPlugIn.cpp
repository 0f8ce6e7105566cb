// The document tests' plug-in: persistent item data added to page items
// and documents, and responders that log document signals (one of them
// serves only the signal after a document opened).
#include <cstdio>

#include "Documents.h"
#include "IDFile.h"
#include "InterfaceFactory.h"
#include "PlugIn.h"
#include "ServiceProviders.h"
#include "TestItemData.h"

namespace {

// The four IDs have to differ from each other, as each pairs one class with its registration at
// the end of the file.
constexpr ImplementationID kTestItemDataImpl = ImplementationID(0x610001);
constexpr ImplementationID kTestResponderImpl = ImplementationID(0x610002);
constexpr ImplementationID kTestOpenOnlyResponderImpl = ImplementationID(0x610003);
constexpr ImplementationID kTestOpenOnlyProviderImpl = ImplementationID(0x610004);

// Appends "<prefix><signal in hex>:<document name>" to the signal log.
void LogSignal(const char* prefix, int32 signal, const UIDRef& document) {
    // The log is opened for appending and closed again for each signal, so lines stay in the order
    // of the signals and are in the file once the call returns. If it can't be opened, the signal
    // goes unlogged without an error.
    IDFile f;
    FileUtils::GetAppCacheFolder(&f);
    FileUtils::AppendPath(&f, PMString(kTestSignalLogName));
    if (FILE* fp = FileUtils::OpenFile(f, "a")) {
        // Signal 0x1F for a document named "A" gives "1F:A", or "only 1F:A" from the responder
        // with that prefix.
        std::fprintf(fp, "%s%X:%s\n", prefix, static_cast<unsigned>(signal),
                     HostDocuments::GetName(document).GetUTF8String().c_str());
        std::fclose(fp);
    }
}

class TestItemData : public CPMUnknown<ITestItemData> {
public:
    explicit TestItemData(IPMUnknown* boss) : CPMUnknown<ITestItemData>(boss) {}
    void Set(const PMString& text) override {
        // This comes before the assignment, so the change is announced while the old text is still
        // in place.
        PreDirty();
        fText = text;
    }
    PMString Get() const override { return fText; }
    // One call serves both directions: the stream decides whether fText is read or written, so the
    // two can't drift apart.
    void ReadWrite(IPMStream* stream, ImplementationID) { fText.ReadWrite(stream); }

private:
    PMString fText;
};

class TestResponder : public CPMUnknown<IResponder> {
public:
    explicit TestResponder(IPMUnknown* boss) : CPMUnknown<IResponder>(boss) {}
    void Respond(int32 signal, const UIDRef& document) override { LogSignal("", signal, document); }
};

// A responder whose class serves only the signal after a document opened.
class TestOpenOnlyResponder : public CPMUnknown<IResponder> {
public:
    explicit TestOpenOnlyResponder(IPMUnknown* boss) : CPMUnknown<IResponder>(boss) {}
    void Respond(int32 signal, const UIDRef& document) override { LogSignal("only ", signal, document); }
};

class TestOpenOnlyProvider : public CServiceProvider {
public:
    explicit TestOpenOnlyProvider(IPMUnknown* boss) : CServiceProvider(boss) {}
    void GetName(PMString* name) override { *name = PMString("Open Only"); }
    ServiceID GetServiceID() override { return kAfterOpenDocSignal; }
    bool16 IsDefaultServiceProvider() override { return kFalse; }
    int32 GetInstantiationPolicy() override { return 0; }
    bool16 HasMultipleIDs() const override { return kFalse; }
    // Has to name the same signal as GetServiceID, since HasMultipleIDs says there is one.
    void GetServiceIDs(K2Vector<ServiceID>& ids) override { ids.push_back(kAfterOpenDocSignal); }
};

}  // namespace

// Only this class has a ReadWrite, so only it is registered as persistent.
HOST_REGISTER_PERSISTENT_IMPL(TestItemData, kTestItemDataImpl)
HOST_REGISTER_IMPL(TestResponder, kTestResponderImpl)
HOST_REGISTER_IMPL(TestOpenOnlyResponder, kTestOpenOnlyResponderImpl)
HOST_REGISTER_IMPL(TestOpenOnlyProvider, kTestOpenOnlyProviderImpl)

class DocTestPlugIn : public PlugIn {};
static DocTestPlugIn gDocTestPlugIn;
// C linkage keeps the name unmangled and default visibility exports it, so it can be looked up by
// name. The object is static: the caller must not delete it.
extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn() { return &gDocTestPlugIn; }
