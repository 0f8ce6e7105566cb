// The document and book file reader. Rules: bad files are refused without a
// crash, and a document that opens and saves reads back as it was saved.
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
    // Dumping works on the raw file before any attempt to open it. Its result is ignored, since
    // here it only has to survive bad bytes.
    ErrorCode error = kSuccess;
    (void)HostDocumentFile::DumpFile(IDFile(in), &dump, &error);

    const UIDRef document = HostDocuments::OpenDocument(IDFile(in), &error);
    // A refused file gives a reference without a database, and nothing more is asked of it.
    if (document.GetDataBase()) {
        Check(HostDocuments::SaveDocumentAs(document, IDFile(out)) == kSuccess, "an opened document saves");
        // Taken after the save and before the close, while the reference is still usable; it is
        // the text the reopened copy has to match exactly.
        const std::string saved = HostDocumentFile::DumpDocument(document);
        HostDocuments::CloseDocument(document);
        ErrorCode again = kSuccess;
        const UIDRef reopened = HostDocuments::OpenDocument(IDFile(out), &again);
        Check(reopened.GetDataBase() != nil, "a saved document reads back", std::to_string(again));
        const std::string read = HostDocumentFile::DumpDocument(reopened);
        Check(read == saved, "a saved document reads back as it was saved", saved + "\n----\n" + read);
        HostDocuments::CloseDocument(reopened);
    }
    // The same bytes are also tried as a book, whether or not they opened as a document.
    const UIDRef book = HostBooks::OpenBook(IDFile(in), &error);
    if (book.GetDataBase()) {
        (void)HostDocumentFile::DumpBook(book);
        HostBooks::CloseBook(book);
    }
    // Leaves no document or book open for the next input.
    CloseEverything();
    return 0;
}
