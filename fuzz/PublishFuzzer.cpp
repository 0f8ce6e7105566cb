// The publishing run on a project text. Rules: no file appears outside the
// project folder (the host's cache aside), and no input changes: the project
// file, and each master document that the project names, keep their bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "DocumentModel.h"
#include "FuzzSupport.h"
#include "TProjectText.h"
#include "TPublisher.h"

namespace fs = std::filesystem;
using namespace ZXFuzz;

namespace {

std::string gMaster;  // the bytes of a one-page master with a rectangle

std::string MakeMaster() {
    const UIDRef doc = HostDocuments::NewDocument();
    const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(page);
    HostPageItems::CreateRectangle(
        page, PMRect(bounds.Left() + 10, bounds.Top() + 20, bounds.Left() + 110, bounds.Top() + 70));
    const std::string path = ScratchFolder() + "/master.indd";
    const bool saved = HostDocuments::SaveDocumentAs(doc, IDFile(path)) == kSuccess;
    HostDocuments::CloseDocument(doc);
    Check(saved, "the master can be made");
    return ReadFile(path);
}

// Every file under the scratch folder but the host's cache, the project
// folder and the master made at start.
std::string FilesOutside(const std::string& project) {
    std::string found;
    std::error_code ec;
    const fs::path cache = fs::path(ScratchFolder()) / "cache";
    for (auto it = fs::recursive_directory_iterator(ScratchFolder(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path p = it->path();
        if (p == cache || p == fs::path(project)) {
            it.disable_recursion_pending();
            continue;
        }
        if (p.filename() == "master.indd" && p.parent_path() == fs::path(ScratchFolder())) continue;
        found += p.string() + "\n";
    }
    return found;
}

// Whether a MasterFilename value of the text (as the run looks values up)
// names the file: its last component after "/" or "\\".
bool NamedAsMaster(const TProjectText& text, const std::string& name) {
    const PMString attribute("MasterFilename");
    for (int32 at = text.Find("MasterFilename", 0); at >= 0; at = text.Find("MasterFilename", at + 1)) {
        const std::string value = text.GetAttributeValue(attribute, at).GetUTF8String();
        const size_t cut = value.find_last_of("/\\");
        if ((cut == std::string::npos ? value : value.substr(cut + 1)) == name) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!StartHost()) Fail("the host starts");
    gMaster = MakeMaster();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string project = ScratchFolder() + "/project";
    std::error_code ec;
    fs::remove_all(project, ec);
    fs::create_directory(project, ec);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string projectFile = project + "/project.xml";
    Check(WriteFile(projectFile, text) && WriteFile(project + "/m.indd", gMaster) &&
              WriteFile(project + "/master.indd", gMaster),
          "the project folder can be filled");

    // Every third input asks for a snapshot in place of the book and the
    // exports (of the whole first page for odd sizes).
    const int16 snapshot = size % 3 == 0 ? 1 : 0;
    TPublisher publisher;
    (void)publisher.Publish(PMString(projectFile), snapshot, PMString(snapshot ? project + "/snap.jpg" : ""),
                            PMString("36"), static_cast<int16>(size % 2));
    CloseEverything();

    Check(ReadFile(projectFile) == text, "the project file keeps its bytes");
    const TProjectText projectText{PMString(text)};
    for (const char* master : {"m.indd", "master.indd"})
        if (NamedAsMaster(projectText, master))
            Check(ReadFile(project + "/" + master) == gMaster, "a master keeps its bytes", master);
    const std::string outside = FilesOutside(project);
    Check(outside.empty(), "nothing is written outside the project folder", outside);
    return 0;
}
