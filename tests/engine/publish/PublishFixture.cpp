/*
 * Gives each publishing test a running host and two temporary folders, one for the host's cache
 * and one for the project. A test writes its inputs into the project folder and calls Publish,
 * which runs a fresh TPublisher against the shared log and turns the raw result string into a list
 * of relative names. The look-ups of information and error texts then read that same log, which
 * gathers entries over successive runs until a test assigns a new one. Open documents are found by
 * comparing normalised paths.
 */
#include "PublishFixture.h"

#include <filesystem>

#include "LocaleSetting.h"
#include "Output.h"
#include "RecordedScriptRuns.h"

void PublishFixture::SetUp() {
    fCache = std::make_unique<TempDir>();
    fProject = std::make_unique<TempDir>();
    fHost = std::make_unique<ScopedHost>(fCache->Path(), 0x100, false);
    // A fatal assertion here ends the set-up, and GoogleTest then skips the test body, so no test
    // works on a host that did not start.
    ASSERT_TRUE(fHost->Started()) << fHost->Error();
    HostScripts::ClearRuns();
}

void PublishFixture::TearDown() {
    // The host was started on the cache folder's path, so it goes first and the folders after it.
    fHost.reset();
    fProject.reset();
    fCache.reset();
}

std::string PublishFixture::WriteProject(const std::string& xml, const std::string& name) {
    const std::string path = InFolder(name);
    EXPECT_TRUE(WriteFileText(path, xml));
    return path;
}

bool PublishFixture::MakeMaster(const std::string& path, int32 pages, bool withRectangle) {
    NewDocumentOptions options;
    options.pageCount = pages;
    const UIDRef doc = HostDocuments::NewDocument(options);
    if (!doc.GetDataBase()) return false;
    if (withRectangle) {
        const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
        const PMRect bounds = HostPages::GetPageToPasteboard(page).TransformRect(PMRect(10, 20, 110, 70));
        const UID rect = HostPageItems::CreateRectangle(page, bounds);
        const UID red = HostSwatches::CreateColor(doc, PMString(""), kPMCsRGB, {1, 0, 0});
        HostAppearance::SetFillColor(UIDList(UIDRef(doc.GetDataBase(), rect)), UIDRef(doc.GetDataBase(), red));
    }
    // The outcome is kept in a variable so that the document is closed whether or not the save
    // worked.
    const bool saved = HostDocuments::SaveDocumentAs(doc, IDFile(path)) == kSuccess;
    HostDocuments::CloseDocument(doc);
    return saved;
}

std::vector<std::string> PublishFixture::Publish(const std::string& projectPath, int16 snapshot,
                                                 const std::string& snapshotFile, const std::string& resolution,
                                                 int16 wholePage) {
    TPublisher publisher;
    publisher.logWriter = &fLog;
    fRawResult =
        publisher.Publish(PMString(projectPath), snapshot, PMString(snapshotFile), PMString(resolution), wholePage)
            .GetUTF8String();
    std::vector<std::string> out;
    size_t from = 0;
    // For "/p/a;/p/b;" the cuts fall at 4 and 9, and from ends at 10, the string's size.
    for (size_t at = fRawResult.find(';'); at != std::string::npos; at = fRawResult.find(';', from)) {
        out.push_back(Relative(fRawResult.substr(from, at - from)));
        from = at + 1;
    }
    EXPECT_EQ(from, fRawResult.size()) << "every path is followed by ';'";
    return out;
}

std::string PublishFixture::Relative(const std::string& path) const {
    // The closing slash keeps a sibling folder such as "/tmp/ab" from matching "/tmp/a".
    const std::string folder = std::filesystem::path(Folder()).lexically_normal().string() + "/";
    return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
}

namespace {
// Entry texts of one kind: information entries "<tag>text</tag>\n",
// error entries "    <melding niveau="2" functie="f">text</melding>\n".
std::vector<std::string> Texts(const K2Vector<PMString>& entries, const std::string& open, const std::string& close) {
    std::vector<std::string> out;
    for (const PMString& e : entries) {
        const std::string s = e.GetUTF8String();
        if (s.compare(0, open.size(), open) != 0) continue;
        // For an entry shorter than the closing text this subtraction wraps round; the size test
        // on the next line comes first and skips such an entry before end is used.
        const size_t end = s.size() - close.size();
        if (s.size() < open.size() + close.size() || s.compare(end, close.size(), close) != 0) continue;
        out.push_back(s.substr(open.size(), end - open.size()));
    }
    return out;
}
}  // namespace

std::vector<std::string> PublishFixture::Infos(const std::string& tag) const {
    return Texts(fLog.GetInfoEntries(), "<" + tag + ">", "</" + tag + ">\n");
}

std::vector<std::string> PublishFixture::Errors(const std::string& function) const {
    return Texts(fLog.GetErrorEntries(), "    <melding niveau=\"2\" functie=\"" + function + "\">", "</melding>\n");
}

bool PublishFixture::HasInfo(const std::string& text, const std::string& tag) const {
    for (const std::string& s : Infos(tag))
        if (s == text) return true;
    return false;
}

UIDRef PublishFixture::OpenDocumentOf(const std::string& path) const {
    const std::string wanted = std::filesystem::path(path).lexically_normal().string();
    for (int32 i = 0; i < HostDocuments::GetDocumentCount(); ++i) {
        const UIDRef d = HostDocuments::GetNthDocument(i);
        IDFile f;
        if (HostDocuments::GetFile(d, &f) && std::filesystem::path(f.GetPath()).lexically_normal().string() == wanted)
            return d;
    }
    return UIDRef::gNull;
}

std::string StartNumberOf(const std::string& bytes) {
    const size_t at = bytes.find("\"startNumber\":");
    // From "startNumber":5, the text up to the comma is returned. With neither comma nor brace
    // after it, the count becomes huge and substr stops at the end.
    return at == std::string::npos ? std::string() : bytes.substr(at, bytes.find_first_of(",}", at) - at);
}
