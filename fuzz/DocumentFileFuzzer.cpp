// The document and book file reader. Rules: bad files are refused without a
// crash, and a document that opens and saves reads back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DocumentFile.h"
#include "DocumentModel.h"
#include "FuzzSupport.h"

using namespace ZXFuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!StartHost()) Fail("the host starts");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = ScratchFolder() + "/in.indd";
    const std::string out = ScratchFolder() + "/out.indd";
    Check(WriteFile(in, std::string(reinterpret_cast<const char*>(data), size)), "the input can be written");

    std::string dump;
    ErrorCode error = kSuccess;
    (void)HostDocumentFile::DumpFile(IDFile(in), &dump, &error);

    const UIDRef document = HostDocuments::OpenDocument(IDFile(in), &error);
    if (document.GetDataBase()) {
        const std::string before = HostDocumentFile::DumpDocument(document);
        Check(HostDocuments::SaveDocumentAs(document, IDFile(out)) == kSuccess, "an opened document saves");
        HostDocuments::CloseDocument(document);
        ErrorCode again = kSuccess;
        const UIDRef reopened = HostDocuments::OpenDocument(IDFile(out), &again);
        Check(reopened.GetDataBase() != nil, "a saved document reads back", std::to_string(again));
        HostDocuments::CloseDocument(reopened);
    }
    const UIDRef book = HostBooks::OpenBook(IDFile(in), &error);
    if (book.GetDataBase()) {
        (void)HostDocumentFile::DumpBook(book);
        HostBooks::CloseBook(book);
    }
    CloseEverything();
    return 0;
}
