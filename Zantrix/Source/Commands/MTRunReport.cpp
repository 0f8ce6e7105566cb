#include "MTRunReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "Composition.h"
#include "Documents.h"
#include "Fonts.h"
#include "IDFile.h"
#include "Links.h"
#include "PageItems.h"
#include "ReplacingFile.h"
#include "Spreads.h"
#include "Stories.h"
#include "HostStop.h"
#include "Styles.h"
#include "TPagesBuilder.h"
#include "TPublisher.h"
#include "TextModel.h"
#include "XMLElementTag.h"
#include "XMLReference.h"

namespace {

const char kDocumentFilename[] = "document filename: ";
const char kUnfinishedDocument[] = "unfinished document: ";

// The closing steps of a Book as the run's information entries begin them,
// and what the progress shows of each.
struct ClosingStep {
    const char* entry;
    const char* shown;
};
const ClosingStep kClosingSteps[] = {
    {"Updating toc and indexes", "numbering the pages, filling the contents"},
    {"start of converting variables", "converting the variables"},
    {"trying to save document", "saving document"},
    {"saving book", "saving the book"},
    {"exporting book to PDF", "exporting the book to PDF"},
    {"exporting document to swf", "exporting the documents"},
};

// The kinds of page item the pages builder makes from a page's elements,
// the most frequent first (an element is asked for one after the other).
const char* const kItemTags[] = {"TextFrame", "ImageFrame", "Rectangle", "Ellipse",
                                 "Line",      "Polygon",    "Path",      "StickyNote"};

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of the file whose path the units hold from the index on (what
// follows the path's last slash), as UTF-8 into name: an ASCII name a byte
// a unit, in the room name has.
void SetBaseName(const std::u16string& units, size_t from, std::string& name) {
    const size_t slash = units.rfind(u'/');
    if (slash != std::u16string::npos && slash >= from) from = slash + 1;
    name.clear();
    for (size_t i = from; i < units.size(); ++i) {
        if (units[i] >= 0x80) {
            name = PMString(units.substr(from)).GetUTF8String();
            return;
        }
        name.push_back(static_cast<char>(units[i]));
    }
}

// What follows the last dot of the file's name; "" when its name has no
// dot or only a leading one.
std::string Extension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || dot <= name ? std::string() : path.substr(dot + 1);
}

// The files of a run's result: its parts between semicolons, empty ones
// left out.
std::vector<std::string> ResultFiles(const PMString& result) {
    std::vector<std::string> files;
    const std::string text = result.GetUTF8String();
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find(';', from);
        if (end == std::string::npos) end = text.size();
        if (end > from) files.emplace_back(text, from, end - from);
        from = end + 1;
    }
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

// Whether the project file holds an XML declaration ("<?xml" and "?>"
// after it), as the run looks for one; true when it cannot be read (the
// run said why).
bool HasXMLDeclaration(const std::string& projectFile) {
    std::string text;
    if (FileUtils::ReadRegularFile(IDFile(projectFile), &text) != FileUtils::ReadOutcome::kRead) return true;
    const size_t start = text.find("<?xml");
    return start != std::string::npos && text.find("?>", start) != std::string::npos;
}

// The kind of page item the element is (one of kItemTags), nil when none.
const char* ItemTagOf(const XMLReference& element) {
    static const std::vector<WideString> kWideTags(std::begin(kItemTags), std::end(kItemTags));
    for (size_t i = 0; i < kWideTags.size(); ++i)
        if (HostXML::HasTag(element, kWideTags[i])) return kItemTags[i];
    return nil;
}

std::string Attribute(const IIDXMLElement& xml, const WideString& name) {
    return PMString(xml.GetAttributeValue(name)).GetUTF8String();
}

// Whether a spread of the document (no master) holds a page item; the
// walk ends at the first spread layer that does.
bool HasItemsOnPages(const UIDRef& document) {
    IDataBase* db = document.GetDataBase();
    const int32 spreads = HostSpreads::CountSpreads(document);
    for (int32 s = 0; s < spreads; ++s) {
        const UIDRef spread(db, HostSpreads::GetNthSpread(document, s));
        const int32 spreadLayers = HostPageItems::CountChildren(spread);
        for (int32 l = 0; l < spreadLayers; ++l)
            if (HostPageItems::CountChildren(UIDRef(db, HostPageItems::GetNthChild(spread, l))) > 0) return true;
    }
    return false;
}

// A font the text asks for that the machine lacks, and what asks for it.
struct AskedFont {
    std::string asker;  // character style "NAME", paragraph style "NAME" or local formatting
    PMString family, face;
};

bool SetsFamily(const AttributeBossList& attributes) { return attributes.FindValue(kTextAttrFontUIDBoss) != nil; }

PMString FaceOf(const AttributeBossList& attributes) {
    const AttrValue* face = attributes.FindValue(kTextAttrFontStyleBoss);
    return face ? face->GetString() : PMString("Regular");
}

// The missing fonts of the document's text, in order of first use, each
// once per family and what asks for it: the local character formatting,
// the character style, the local paragraph formatting or the paragraph
// style that gives the text its font family (the first of these that sets
// a family). The face is the one the asker names, else the text's.
std::vector<AskedFont> FindMissingFonts(const UIDRef& document) {
    std::vector<AskedFont> found;
    IDataBase* db = document.GetDataBase();
    for (int32 i = 0; i < HostStories::CountStories(document); ++i) {
        const UIDRef story(db, HostStories::GetNthStory(document, i));
        for (const TextRun& paragraph : HostText::GetParagraphRuns(story)) {
            const int32 end = paragraph.start + paragraph.length;
            for (const TextRun& run : HostText::GetCharacterRuns(story, paragraph.start, end)) {
                const int32 at = std::max(run.start, paragraph.start);
                // the text's family and face alone, not its whole effective list
                AttrValue familyValue, faceValue;
                if (!HostText::GetEffectiveAttribute(story, at, kTextAttrFontUIDBoss, &familyValue)) continue;
                const PMString family = HostFonts::GetFamilyName(UIDRef(db, familyValue.GetUID()));
                PMString face = HostText::GetEffectiveAttribute(story, at, kTextAttrFontStyleBoss, &faceValue)
                                    ? faceValue.GetString()
                                    : PMString("Regular");
                if (family.IsEmpty() || HostFonts::HasFace(family, face)) continue;
                std::string asker = "local formatting";
                if (!SetsFamily(HostText::GetCharacterOverrides(story, at))) {
                    const UIDRef characterStyle(db, HostText::GetCharacterStyle(story, at));
                    const AttributeBossList characterAttributes =
                        characterStyle.GetUID().IsValid() ? HostTextStyles::GetMergedAttributes(characterStyle)
                                                          : AttributeBossList();
                    if (SetsFamily(characterAttributes)) {
                        asker = "character style \"" + HostTextStyles::GetName(characterStyle).GetUTF8String() + "\"";
                        if (characterAttributes.FindValue(kTextAttrFontStyleBoss)) face = FaceOf(characterAttributes);
                    } else if (!SetsFamily(HostText::GetParagraphOverrides(story, at))) {
                        const UIDRef paragraphStyle(db, HostText::GetParagraphStyle(story, at));
                        const AttributeBossList paragraphAttributes =
                            HostTextStyles::GetMergedAttributes(paragraphStyle);
                        asker = "paragraph style \"" + HostTextStyles::GetName(paragraphStyle).GetUTF8String() + "\"";
                        if (paragraphAttributes.FindValue(kTextAttrFontStyleBoss)) face = FaceOf(paragraphAttributes);
                    }
                }
                const bool known = std::any_of(found.begin(), found.end(), [&](const AskedFont& f) {
                    return f.asker == asker && f.family == family;
                });
                if (!known) found.push_back(AskedFont{asker, family, face});
            }
        }
    }
    return found;
}

}  // namespace

MTRunReport::MTRunReport(const char* name, std::ostream& errStream, bool showProgress)
    : command(name), err(errStream), progress(showProgress) {}

void MTRunReport::Attach(PELogWriter& log, const std::string& projectFile) {
    project = BaseName(projectFile);
    projectAsGiven = projectFile;
    if (progress) documentTotal = CountDocumentElements(projectFile);
    log.SetEntryReceiver(
        [this](bool16 isError, const PMString& name, const PMString& text) { Receive(isError, name, text); });
}

void MTRunReport::ShowProgress() {
    if (!progress || documentTotal < 2) return;
    err << "\rlayout-host " << command << ": ";
    if (closingStep.empty())
        err << "document " << documentsStarted << " of " << documentTotal;
    else
        err << "closing steps: " << closingStep;
    err << "\033[K" << std::flush;
    progressShown = true;
}

void MTRunReport::Receive(bool16 isError, const PMString& name, const PMString& text) {
    if (!isError) {
        // the few information entries that matter, told apart without
        // converting each entry's text
        static const PMString kPublishingDocument("publishing document");
        static const PMString kDocumentFilenameText(kDocumentFilename);
        static const PMString kEndOfDocuments("end of publishing all documents");
        static const PMString kUnfinishedText(kUnfinishedDocument);
        static const std::vector<PMString> kStepEntries = [] {
            std::vector<PMString> entries;
            for (const ClosingStep& step : kClosingSteps) entries.emplace_back(step.entry);
            return entries;
        }();
        const std::u16string& units = text.GrabUTF16Buffer();
        const std::u16string& prefix = kDocumentFilenameText.GrabUTF16Buffer();
        const std::u16string& unfinishedPrefix = kUnfinishedText.GrabUTF16Buffer();
        if (text == kPublishingDocument) {
            ++documentsStarted;
            closingStep.clear();
            ShowProgress();
        } else if (units.compare(0, prefix.size(), prefix) == 0) {
            SetBaseName(units, prefix.size(), currentDocument);
        } else if (text == kEndOfDocuments) {
            currentDocument.clear();  // what follows concerns the book and its documents together
            documentsSaved = 0;
        } else if (units.compare(0, unfinishedPrefix.size(), unfinishedPrefix) == 0) {
            std::string name;
            SetBaseName(units, unfinishedPrefix.size(), name);
            unfinished.push_back(std::move(name));
        } else if (progress && documentTotal >= 2) {
            // the closing steps of a Book, shown as they begin
            for (size_t i = 0; i < kStepEntries.size(); ++i) {
                if (text != kStepEntries[i]) continue;
                closingStep = kClosingSteps[i].shown;
                if (i == 2) closingStep.append(" ").append(std::to_string(++documentsSaved));
                ShowProgress();
                break;
            }
        }
        return;
    }
    static const PMString kProjectNotFoundText(TPublisher::kProjectNotFound);
    // The run's entry for a project file it cannot open is told with the
    // cause, as the file is now (the log keeps the entry as it is).
    const std::string words =
        documentsStarted == 0 && text == kProjectNotFoundText
            ? "the project file cannot be read: " + FileUtils::DescribeUnreadable(IDFile(projectAsGiven))
            : text.GetUTF8String();
    // Before the first document an error concerns the project file as a
    // whole (it cannot be read, say): it is named as it was given.
    const std::string document = !currentDocument.empty() ? currentDocument
                                 : documentsStarted == 0  ? projectAsGiven
                                                          : project;
    errors.push_back(Entry{document, name.GetUTF8String(), words});
    std::string line = progressShown ? "\r\033[K" : "";
    line.append("layout-host ").append(command).append(": error: ").append(document).append(": ");
    line.append(words).append("\n");
    err.write(line.data(), static_cast<std::streamsize>(line.size()));
    ShowProgress();
}

void MTRunReport::ReportWaiting(const PMString& folder) {
    std::string line = progressShown ? "\r\033[K" : "";
    line.append("layout-host ").append(command).append(": waiting for another run that publishes into ");
    line.append(folder.GetUTF8String()).append(" to end\n");
    err.write(line.data(), static_cast<std::streamsize>(line.size())).flush();
    ShowProgress();
}

void MTRunReport::Warn(const std::string& document, std::string text, std::string& lines) {
    lines.append("layout-host ").append(command).append(": warning: ").append(document).append(": ");
    lines.append(text).append("\n");
    warnings.push_back(Entry{document, std::string(), std::move(text)});
}

void MTRunReport::CheckDocument(const UIDRef& document, const PMString& file, bool highRes) {
    // the path as the documents looked over keep it
    const auto [entry, isNew] = checked.try_emplace(file.GetUTF8String());
    if (!isNew || !HostDocuments::IsDocument(document)) return;
    const std::string& path = entry->first;
    // kept by the document's file once looked over (no entry when nothing is found)
    std::vector<std::string> found;

    if (!HasItemsOnPages(document)) found.push_back("the document was built with no page items");
    for (int32 i = 0; i < HostStories::CountStories(document); ++i) {
        const UIDRef story(document.GetDataBase(), HostStories::GetNthStory(document, i));
        if (HostComposition::IsOverset(story)) {
            const int32 lines = HostComposition::CountOversetLines(story);
            found.push_back("overset text: story " + std::to_string(i + 1) + " has " + std::to_string(lines) +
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
            found.push_back("missing glyphs in story " + std::to_string(i + 1) + ": no installed face has" + codes);
        }
    }
    for (const AskedFont& font : FindMissingFonts(document)) {
        const std::pair<PMString, PMString> used = HostFonts::GetFaceUsedFor(font.family, font.face);
        std::string text = "missing font \"" + font.family.GetUTF8String() + " " + font.face.GetUTF8String() + "\" (" +
                           font.asker + ")";
        if (!used.first.IsEmpty())
            text += ": set in \"" + used.first.GetUTF8String() + " " + used.second.GetUTF8String() + "\" instead";
        found.push_back(text);
    }

    // The page elements of the document's structure (the children of a
    // "Page" or "Grid" element): items the builder left out, and image
    // frames left empty because the file that the run's image source names
    // is not there or is no picture. Only an element with children is asked
    // whether it is a page, and only a page's children what item they are.
    struct Pending {
        XMLReference ref;
        bool onPage;  // its parent is a "Page" or "Grid" element
    };
    static const WideString kPage("Page"), kGrid("Grid"), kZIndex("Z-Index"), kName("Name");
    static const WideString kHighResSrc("HighResSrc"), kLowResSrc("LowResSrc");
    const WideString& sourceName = highRes ? kHighResSrc : kLowResSrc;
    // The image files as the run's pages builder found them: the path, else
    // its file name in the project folder (the document's folder), with
    // no fall-back to the other source. Made at the first image frame.
    std::unique_ptr<TPagesBuilder> images;
    std::vector<Pending> pending = {{HostXML::GetRootElement(document), false}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        InterfacePtr<IIDXMLElement> xml(next.ref.Instantiate());
        if (!xml) continue;
        const int32 children = xml->GetChildCount();
        if (children > 0) {
            const bool isPage = HostXML::HasTag(next.ref, kPage) || HostXML::HasTag(next.ref, kGrid);
            for (int32 c = children - 1; c >= 0; --c) pending.push_back({xml->GetNthChild(c), isPage});
        }
        if (!next.onPage) continue;
        const char* itemTag = ItemTagOf(next.ref);
        if (!itemTag) continue;
        // what names the item in a finding: its kind, and its name when it has one
        const auto what = [&]() {
            const std::string itemName = Attribute(*xml, kName);
            return std::string(itemTag) + (itemName.empty() ? std::string() : " \"" + itemName + "\"");
        };
        if (!xml->HasAttribute(kZIndex)) {
            found.push_back(what() + " was left out: it has no Z-Index");
            continue;
        }
        if (std::strcmp(itemTag, "ImageFrame") != 0 || children < 1) continue;
        InterfacePtr<IIDXMLElement> image(xml->GetNthChild(0).Instantiate());
        if (!image) continue;
        const PMString source(image->GetAttributeValue(sourceName));
        if (source.IsEmpty()) continue;
        if (!images) {
            const size_t folder = path.size() - BaseName(path).size();
            images = std::make_unique<TPagesBuilder>(0, highRes ? 1 : 0,
                                                     PMString(path.substr(0, folder > 1 ? folder - 1 : folder)));
        }
        // the source and the frame, as a finding ends
        const auto whose = [&]() { return " (" + PMString(sourceName).GetUTF8String() + " of " + what() + ")"; };
        const IDFile file = images->ResolveImageFile(source);
        PMReal width, height;
        if (file.IsEmpty())
            found.push_back("missing image " + source.GetUTF8String() + whose());
        else if (!HostImages::GetNaturalSize(file, &width, &height))
            found.push_back("image " + source.GetUTF8String() + " cannot be placed: no picture of a known format" +
                            whose());
    }
    entry->second = std::move(found);
}

void MTRunReport::ReportWarnings(const PMString& result, bool highRes) {
    if (progressShown) err << "\r\033[K" << std::flush;
    progressShown = false;
    // the warnings go out together, not in pieces of a line
    std::string lines;
    for (const std::string& path : ResultFiles(result)) {
        if (Extension(path) != "indd") continue;
        auto it = checked.find(path);
        if (it == checked.end()) {
            // A document the run did not hand over: as it is when still
            // open, else as saved.
            const IDFile file(path);
            UIDRef document = HostDocuments::FindDocument(file);
            const bool opened = !HostDocuments::IsDocument(document);
            if (opened) document = HostDocuments::OpenDocument(file);
            CheckDocument(document, PMString(path), highRes);
            if (opened && HostDocuments::IsDocument(document)) HostDocuments::CloseDocument(document);
            it = checked.find(path);
            if (it == checked.end()) continue;
        }
        std::vector<std::string>& found = it->second;
        if (found.empty()) continue;
        // the findings go over to the warnings, and none is left
        const std::string name = BaseName(path);
        for (std::string& text : found) Warn(name, std::move(text), lines);
        std::vector<std::string>().swap(found);
    }
    if (!lines.empty()) err.write(lines.data(), static_cast<std::streamsize>(lines.size())).flush();
}

int32 MTRunReport::Finish(std::ostream& out, const PMString& result, bool json, const PELogWriter& log,
                          const std::string& logFile) {
    PrintResult(out, result, json);
    if (progressShown) err << "\r\033[K" << std::flush;
    progressShown = false;
    bool logWritten = true;
    if (!logFile.empty() && !log.WriteToFile(IDFile(logFile))) {
        err << "layout-host " << command << ": error: cannot write the log to " << logFile << ": "
            << FileUtils::GetLastWriteFailure() << "\n";
        logWritten = false;
    }
    const std::vector<std::string> files = ResultFiles(result);
    // A stopped run tells what it made before it stopped.
    if (const int signal = HostStop::GetSignal()) {
        err << "layout-host " << command << ": stopped by " << HostStop::GetSignalName(signal);
        if (files.empty()) {
            err << " before it made a file";
        } else {
            err << "; it made";
            for (size_t i = 0; i < files.size(); ++i) err << (i == 0 ? " " : ", ") << BaseName(files[i]);
        }
        // the documents of a book that were not finished, and so not written
        if (!unfinished.empty()) {
            err << "; not finished, so not written:";
            for (size_t i = 0; i < unfinished.size(); ++i) err << (i == 0 ? " " : ", ") << unfinished[i];
        }
        err << "\n";
        return HostStop::GetExitStatus(signal);
    }
    // The run did its work and printed its result: a stop from here on
    // leaves its status as it is.
    HostStop::NoteOutputWhole();
    // A run that made nothing failed, whatever it logged.
    if (files.empty()) {
        err << "layout-host " << command << ": ";
        if (documentsStarted == 0 && log.errorCount == 0)
            err << (HasXMLDeclaration(projectAsGiven) ? "the project file holds no document\n"
                                                      : "the project file has no XML declaration (<?xml ... ?>)\n");
        else
            err << "the run made no file\n";
        return kExitFailure;
    }
    // A partial run (an error entry in the log, or no log) is told apart
    // from a clean one.
    if (log.errorCount > 0) err << "layout-host " << command << ": the run logged " << log.errorCount << " error(s)\n";
    return log.errorCount > 0 || !logWritten ? kExitRunErrors : 0;
}

void MTRunReport::PrintResult(std::ostream& out, const PMString& result, bool json) const {
    if (!json) {
        // A run that made nothing prints no line (the reason goes to err).
        if (!result.IsEmpty()) out << result.GetUTF8String() << "\n";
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
