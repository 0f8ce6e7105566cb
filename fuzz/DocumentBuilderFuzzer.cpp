// The document builder on imported XML: whatever the import takes, the
// builder builds without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DocumentModel.h"
#include "FuzzSupport.h"
#include "TDocumentBuilder.h"

using namespace ZXFuzz;

// The host has to be running before the first document is made, so a failed start ends the process
// here.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!StartHost()) Fail("the host starts");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml = ScratchFolder() + "/document.xml";
    Check(WriteFile(xml, std::string(reinterpret_cast<const char*>(data), size)), "the input can be written");
    const UIDRef document = HostDocuments::NewDocument();
    Check(document.GetDataBase() != nil, "a new document can be made");
    // XML that the import refuses is an accepted outcome: the builder is skipped and only the
    // closing below remains.
    if (HostXML::ImportXMLFile(document, IDFile(xml)) == kSuccess) {
        const XMLReference root = HostXML::GetRootElement(document);
        TDocumentBuilder builder;
        // The input's size picks both flags, so four consecutive sizes cover all combinations:
        // size 6 gives 0 here and 1 for Build's last argument.
        builder.useMM = static_cast<int16>(size % 2);
        builder.projectFolder = PMString(ScratchFolder());
        builder.Build(document, root, static_cast<int16>((size / 2) % 2));
    }
    CloseEverything();
    return 0;
}
