#include "MTRunReport.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "Composition.h"
#include "Documents.h"
#include "Fonts.h"
#include "IDFile.h"
#include "PageItems.h"
#include "Spreads.h"
#include "Stories.h"
#include "XMLReference.h"

namespace {

const char kDocumentFilename[] = "document filename: ";

// The kinds of page item the pages builder makes from a page's elements.
const char* const kItemTags[] = {"Path",      "Ellipse",    "Rectangle", "ImageFrame",
                                 "TextFrame", "StickyNote", "Line",      "Polygon"};

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Extension(const std::string& path) {
    const std::string name = BaseName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

std::vector<std::string> ResultFiles(const PMString& result) {
    std::vector<std::string> files;
    std::string part;
    for (char c : result.GetUTF8String()) {
        if (c == ';') {
            if (!part.empty()) files.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) files.push_back(part);
    return files;
}

// The Document elements of a project file ("<Document" but not "<Documents").
int32 CountDocumentElements(const std::string& projectFile) {
    bool16 regular = kFalse;
    FILE* f = FileUtils::OpenRegularFile(IDFile(projectFile), &regular);
    if (!f) return 0;
    std::string text;
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    int32 count = 0;
    for (size_t at = text.find("<Document"); at != std::string::npos; at = text.find("<Document", at + 1))
        if (at + 9 < text.size() && text[at + 9] != 's') ++count;
    return count;
}

bool IsItemTag(const std::string& tag) {
    for (const char* t : kItemTags)
        if (tag == t) return true;
    return false;
}

std::string Attribute(const IIDXMLElement& xml, const char* name) {
    return PMString(xml.GetAttributeValue(WideString(name))).GetUTF8String();
}

int32 CountItemsOnPages(const UIDRef& document) {
    IDataBase* db = document.GetDataBase();
    int32 count = 0;
    for (int32 s = 0; s < HostSpreads::CountSpreads(document); ++s) {
        const UIDRef spread(db, HostSpreads::GetNthSpread(document, s));
        for (int32 l = 0; l < HostPageItems::CountChildren(spread); ++l)
            count += HostPageItems::CountChildren(UIDRef(db, HostPageItems::GetNthChild(spread, l)));
    }
    return count;
}

}  // namespace

MTRunReport::MTRunReport(const char* name, std::ostream& errStream, bool showProgress)
    : command(name), err(errStream), progress(showProgress) {}

void MTRunReport::Attach(PELogWriter& log, const std::string& projectFile) {
    project = BaseName(projectFile);
    if (progress) documentTotal = CountDocumentElements(projectFile);
    log.SetEntryReceiver(
        [this](bool16 isError, const PMString& name, const PMString& text) { Receive(isError, name, text); });
}

void MTRunReport::ShowProgress() {
    if (!progress || documentTotal < 2) return;
    err << "\rlayout-host " << command << ": document " << documentsStarted << " of " << documentTotal << "\033[K"
        << std::flush;
    progressShown = true;
}

void MTRunReport::Receive(bool16 isError, const PMString& name, const PMString& text) {
    const std::string words = text.GetUTF8String();
    if (!isError) {
        if (words == "publishing document") {
            ++documentsStarted;
            ShowProgress();
        } else if (words.rfind(kDocumentFilename, 0) == 0) {
            currentDocument = BaseName(words.substr(sizeof kDocumentFilename - 1));
        } else if (words == "end of publishing all documents") {
            currentDocument.clear();  // what follows concerns the book and its documents together
        }
        return;
    }
    const std::string document = currentDocument.empty() ? project : currentDocument;
    errors.push_back(Entry{document, name.GetUTF8String(), words});
    if (progressShown) err << "\r\033[K";
    err << "layout-host " << command << ": error: " << document << ": " << words << "\n";
    ShowProgress();
}

void MTRunReport::Warn(const std::string& document, const std::string& text) {
    warnings.push_back(Entry{document, std::string(), text});
    err << "layout-host " << command << ": warning: " << document << ": " << text << "\n";
}

void MTRunReport::CheckDocuments(const PMString& result, bool highRes) {
    if (progressShown) err << "\r\033[K" << std::flush;
    progressShown = false;
    for (const std::string& path : ResultFiles(result)) {
        if (Extension(path) != "indd") continue;
        const IDFile file(path);
        UIDRef document = HostDocuments::FindDocument(file);
        const bool opened = !HostDocuments::IsDocument(document);
        if (opened) document = HostDocuments::OpenDocument(file);
        if (!HostDocuments::IsDocument(document)) continue;
        const std::string name = BaseName(path);
        const std::string folder = path.substr(0, path.size() - name.size());

        if (CountItemsOnPages(document) == 0) Warn(name, "the document was built with no page items");
        for (int32 i = 0; i < HostStories::CountStories(document); ++i) {
            const UIDRef story(document.GetDataBase(), HostStories::GetNthStory(document, i));
            if (HostComposition::IsOverset(story)) {
                const int32 lines = HostComposition::CountOversetLines(story);
                Warn(name, "overset text: story " + std::to_string(i + 1) + " has " + std::to_string(lines) +
                               " line(s) that do not fit its frames");
            }
            const std::vector<UTF32TextChar> missing = HostComposition::GetMissingGlyphs(story);
            if (!missing.empty()) {
                std::string codes;
                for (UTF32TextChar c : missing) {
                    char code[16];
                    std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c));
                    codes += code;
                }
                Warn(name, "missing glyphs in story " + std::to_string(i + 1) + ": no installed face has" + codes);
            }
        }
        for (const auto& font : HostFonts::GetMissingFonts(document))
            Warn(name, "missing font " + font.first.GetUTF8String() + " " + font.second.GetUTF8String());

        // The page elements of the document's structure: items the builder
        // left out, and images whose file is not there.
        std::vector<XMLReference> pending = {HostXML::GetRootElement(document)};
        while (!pending.empty()) {
            const XMLReference ref = pending.back();
            pending.pop_back();
            InterfacePtr<IIDXMLElement> xml(ref.Instantiate());
            if (!xml) continue;
            const std::string tag = PMString(xml->GetTagString()).GetUTF8String();
            for (int32 c = xml->GetChildCount() - 1; c >= 0; --c) pending.push_back(xml->GetNthChild(c));
            if (!IsItemTag(tag)) continue;
            InterfacePtr<IIDXMLElement> parent(xml->GetParent().Instantiate());
            const std::string parentTag = parent ? PMString(parent->GetTagString()).GetUTF8String() : "";
            if (parentTag != "Page" && parentTag != "Grid") continue;
            const std::string itemName = Attribute(*xml, "Name");
            const std::string what = tag + (itemName.empty() ? std::string() : " \"" + itemName + "\"");
            if (!xml->HasAttribute(WideString("Z-Index"))) {
                Warn(name, what + " was left out: it has no Z-Index");
                continue;
            }
            if (tag != "ImageFrame" || xml->GetChildCount() < 1) continue;
            InterfacePtr<IIDXMLElement> image(xml->GetNthChild(0).Instantiate());
            if (!image) continue;
            const std::string source = Attribute(*image, highRes ? "HighResSrc" : "LowResSrc");
            if (source.empty()) continue;
            const bool found =
                FileUtils::DoesFileExist(IDFile(source)) || FileUtils::DoesFileExist(IDFile(folder + BaseName(source)));
            if (!found) Warn(name, "missing image " + source + " (" + what + ")");
        }
        if (opened) HostDocuments::CloseDocument(document);
    }
}

bool MTRunReport::ReportNothingMade(const PMString& result) {
    if (!ResultFiles(result).empty()) return false;
    if (progressShown) err << "\r\033[K";
    err << "layout-host " << command << ": ";
    if (documentsStarted == 0)
        err << "the project file holds no document\n";
    else
        err << "the run made no file\n";
    return true;
}

void MTRunReport::PrintResult(std::ostream& out, const PMString& result, bool json) const {
    if (!json) {
        out << result.GetUTF8String() << "\n";
        return;
    }
    using Json = nlohmann::ordered_json;
    Json files = Json::object();
    for (const std::string& path : ResultFiles(result)) {
        const std::string kind = Extension(path).empty() ? "other" : Extension(path);
        if (!files.contains(kind)) files[kind] = Json::array();
        files[kind].push_back(path);
    }
    Json errorList = Json::array();
    for (const Entry& e : errors)
        errorList.push_back(Json{{"document", e.document}, {"function", e.function}, {"text", e.text}});
    Json warningList = Json::array();
    for (const Entry& w : warnings) warningList.push_back(Json{{"document", w.document}, {"text", w.text}});
    Json doc = {{"result", result.GetUTF8String()},
                {"documents", documentsStarted},
                {"files", std::move(files)},
                {"errors", std::move(errorList)},
                {"warnings", std::move(warningList)}};
    out << doc.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
}
