// The document tests' plug-in: persistent item data added to page items
// and documents, and a responder that logs document signals.
#include <cstdio>

#include "Documents.h"
#include "IDFile.h"
#include "InterfaceFactory.h"
#include "PlugIn.h"
#include "TestItemData.h"

namespace {

constexpr ImplementationID kTestItemDataImpl = ImplementationID(0x610001);
constexpr ImplementationID kTestResponderImpl = ImplementationID(0x610002);

class TestItemData : public CPMUnknown<ITestItemData> {
public:
    explicit TestItemData(IPMUnknown* boss) : CPMUnknown<ITestItemData>(boss) {}
    void Set(const PMString& text) override {
        PreDirty();
        fText = text;
    }
    PMString Get() const override { return fText; }
    void ReadWrite(IPMStream* stream, ImplementationID) { fText.ReadWrite(stream); }

private:
    PMString fText;
};

class TestResponder : public CPMUnknown<IResponder> {
public:
    explicit TestResponder(IPMUnknown* boss) : CPMUnknown<IResponder>(boss) {}
    void Respond(int32 signal, const UIDRef& document) override {
        IDFile f;
        FileUtils::GetAppCacheFolder(&f);
        FileUtils::AppendPath(&f, PMString(kTestSignalLogName));
        if (FILE* fp = FileUtils::OpenFile(f, "a")) {
            std::fprintf(fp, "%d:%s\n", signal, HostDocuments::GetName(document).GetUTF8String().c_str());
            std::fclose(fp);
        }
    }
};

}  // namespace

HOST_REGISTER_PERSISTENT_IMPL(TestItemData, kTestItemDataImpl)
HOST_REGISTER_IMPL(TestResponder, kTestResponderImpl)

class DocTestPlugIn : public PlugIn {};
static DocTestPlugIn gDocTestPlugIn;
extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn() { return &gDocTestPlugIn; }
