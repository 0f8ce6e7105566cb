#include "MTRunReport.h"

#include <unistd.h>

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
#include "TProjectText.h"
#include "ScriptLabels.h"
#include "TPublisher.h"
#include "TextModel.h"
#include "XMLElementTag.h"
#include "XMLReference.h"
#include "XMLSourceLine.h"

namespace {

const char kDocumentFilename[] = "document filename: ";

// The closing steps of a Book that the run's information entries begin,
// and what the progress shows of each; those that go document by document
// or page by page the run tells itself (TPublisher::closingProgress).
struct ClosingStep {
    const char* entry;
    const char* shown;
};
const ClosingStep kClosingSteps[] = {
    {"Updating toc and indexes", "numbering the pages, filling the contents"},
    {"start of converting variables", "converting the variables"},
    {"saving book", "saving the book"},
    {"exporting book to PDF", "exporting the book to PDF"},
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

// The most files each list of the stopped run's message names (what it
// made, what it did not finish): both together fill less than a screen of
// a terminal; the result line and --json list every file made, and --log
// and --json every file not finished.
constexpr size_t kMostNamed = 20;

// Writes " NAME, NAME, ..." for the list's first kMostNamed files, then
// " and N more" for the rest.
template <class NameOf>
void NameSome(std::ostream& err, size_t count, const NameOf& nameOf) {
    const size_t named = count > kMostNamed ? kMostNamed : count;
    for (size_t i = 0; i < named; ++i) err << (i == 0 ? " " : ", ") << nameOf(i);
    if (named < count) err << " and " << count - named << " more";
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

// The line (from 1) each Document element of the project file begins on,
// in file order: the Documents as the run cuts them from the file. None
// when the file cannot be read.
std::vector<int32> ReadDocumentLines(const std::string& projectFile) {
    std::vector<int32> lines;
    std::string text;
    if (FileUtils::ReadRegularFile(IDFile(projectFile), &text) != FileUtils::ReadOutcome::kRead) return lines;
    TDocumentCutter cutter(text);
    for (TDocumentCutter::Piece document; cutter.Next(&document);) lines.push_back(document.line);
    return lines;
}

// Characters that show nothing of a text: blanks, line and paragraph
// breaks, controls, and the marks of anchored objects and the like.
bool ShowsNothing(char32_t c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x2028 || c == 0x2029 || c == 0xFEFF || c == 0xFFFC ||
           (c >= 0x200B && c <= 0x200D);
}

// What begins a text, as a story's frame and its element are matched by
// it: its first characters that show something, blanks left out.
std::u32string TextKey(const std::u32string& text) {
    constexpr size_t kKeyLength = 24;
    std::u32string key;
    for (size_t i = 0; i < text.size() && key.size() < kKeyLength; ++i)
        if (!ShowsNothing(text[i])) key.push_back(text[i]);
    return key;
}

// The first words of a text as a user reads them: blanks, breaks and
// marks between them made one blank, at most some 40 characters (cut
// after a word where one ends late enough), "..." where it goes on (past
// the characters given, when goesOn).
std::string FirstWords(const std::u32string& text, bool goesOn) {
    constexpr size_t kMost = 40;
    std::u32string words;
    bool more = false;
    for (char32_t c : text) {
        if (ShowsNothing(c)) {
            if (!words.empty() && words.back() != U' ') words.push_back(U' ');
            continue;
        }
        if (words.size() >= kMost) {
            more = true;
            break;
        }
        words.push_back(c);
    }
    if (more) {
        const size_t blank = words.rfind(U' ');
        if (blank != std::u32string::npos && blank >= kMost / 2) words.resize(blank);
    }
    while (!words.empty() && words.back() == U' ') words.pop_back();
    return WideString(words).GetUTF8String() + (more || goesOn ? "..." : "");
}

// Lines of elements by a key (a kind and what names the element): a
// key that more than one element has finds none (-1).
using ElementLines = std::unordered_map<std::u32string, int32>;

// Notes the element's line under the key; a key of the kind alone (the
// element has nothing of that) is not noted.
void NoteLine(ElementLines& lines, std::u32string key, int32 line) {
    if (key.size() < 2) return;
    const auto [at, isNew] = lines.try_emplace(std::move(key), line);
    if (!isNew) at->second = -1;
}

// The line of the one element that has the key; 0 when none or several.
int32 FindLine(const ElementLines& lines, const std::u32string& key) {
    const auto at = lines.find(key);
    return at == lines.end() || at->second < 0 ? 0 : at->second;
}

// A story as a finding names it, and the line of the text frame element
// its first frame was made of (0: not known).
struct StoryPlace {
    std::string what;
    int32 line = 0;
};

// The story by what a user sees of it: its first words, and its first
// frame with its name and its page ("the story "Lorem ipsum..." (TextFrame
// "body" on page 2)"). The frame's element is the one text frame of its
// name, else of its ID, else of the story's first characters.
StoryPlace FindStoryPlace(const UIDRef& story, const ElementLines& frames) {
    StoryPlace place;
    const int32 length = HostText::GetLength(story), read = std::min<int32>(length, 400);
    const std::u32string text = HostText::GetText(story, 0, read).GetText();
    const std::string words = FirstWords(text, length > read);
    place.what = words.empty() ? "a story without text" : "the story \"" + words + "\"";
    const HostStories::ThreadView thread(story);
    if (thread.IsEmpty()) {
        place.line = FindLine(frames, U'T' + TextKey(text));
        return place;
    }
    const UIDRef frame = thread.GetRef(0);
    const PMString name = HostLabels::GetLabel(frame, PMString("Name"));
    std::string shown = name.IsEmpty() ? "a text frame" : "TextFrame \"" + name.GetUTF8String() + "\"";
    const UIDRef page(story.GetDataBase(), HostPages::GetOwnerPage(frame));
    if (page.GetUID().IsValid() && HostPages::GetPageIndex(page) >= 0)
        shown += " on page " + HostPages::GetPageNumberString(page).GetUTF8String();
    place.what += " (" + shown + ")";
    for (const std::u32string& key :
         {U'N' + WideString(name).GetText(),
          U'Q' + WideString(HostLabels::GetLabel(frame, PMString("QuorvaneID"))).GetText(), U'T' + TextKey(text)}) {
        place.line = FindLine(frames, key);
        if (place.line > 0) break;
    }
    return place;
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
    std::u32string style;  // the style's key (StyleKey), empty for local formatting
};

// How a style's element and the style are matched: its kind and its name.
std::u32string StyleKey(char32_t kind, const PMString& name) { return kind + WideString(name).GetText(); }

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
                std::u32string style;
                if (!SetsFamily(HostText::GetCharacterOverrides(story, at))) {
                    const UIDRef characterStyle(db, HostText::GetCharacterStyle(story, at));
                    const AttributeBossList characterAttributes =
                        characterStyle.GetUID().IsValid() ? HostTextStyles::GetMergedAttributes(characterStyle)
                                                          : AttributeBossList();
                    if (SetsFamily(characterAttributes)) {
                        const PMString name = HostTextStyles::GetName(characterStyle);
                        asker = "character style \"" + name.GetUTF8String() + "\"";
                        style = StyleKey(U'C', name);
                        if (characterAttributes.FindValue(kTextAttrFontStyleBoss)) face = FaceOf(characterAttributes);
                    } else if (!SetsFamily(HostText::GetParagraphOverrides(story, at))) {
                        const UIDRef paragraphStyle(db, HostText::GetParagraphStyle(story, at));
                        const AttributeBossList paragraphAttributes =
                            HostTextStyles::GetMergedAttributes(paragraphStyle);
                        const PMString name = HostTextStyles::GetName(paragraphStyle);
                        asker = "paragraph style \"" + name.GetUTF8String() + "\"";
                        style = StyleKey(U'P', name);
                        if (paragraphAttributes.FindValue(kTextAttrFontStyleBoss)) face = FaceOf(paragraphAttributes);
                    }
                }
                const bool known = std::any_of(found.begin(), found.end(), [&](const AskedFont& f) {
                    return f.asker == asker && f.family == family;
                });
                if (!known) found.push_back(AskedFont{asker, family, face, std::move(style)});
            }
        }
    }
    return found;
}

}  // namespace

MTRunReport::MTRunReport(const char* name, std::ostream& errStream, bool showProgress)
    : command(name), err(errStream), progress(showProgress) {}

MTRunReport::~MTRunReport() {
    if (progressShown) HostStop::NoteProgressLine(-1);
}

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
    if (!progressShown) HostStop::NoteProgressLine(STDERR_FILENO);
    progressShown = true;
}

void MTRunReport::ClearProgress() {
    if (!progressShown) return;
    err << "\r\033[K" << std::flush;
    progressShown = false;
    HostStop::NoteProgressLine(-1);
}

void MTRunReport::ShowClosingStep(TPublisher::ClosingStep step, int32 count, int32 total) {
    if (!progress || documentTotal < 2) return;
    const std::string of = std::to_string(count) + " of " + std::to_string(total);
    switch (step) {
        case TPublisher::ClosingStep::kSavingDocuments:
            closingStep = "saving document " + of;
            break;
        case TPublisher::ClosingStep::kExportingDocuments:
            closingStep = "exporting document " + of;
            break;
        case TPublisher::ClosingStep::kExportingBookPDF:
            closingStep = "exporting the book to PDF: page " + of;
            break;
    }
    ShowProgress();
}

void MTRunReport::Receive(bool16 isError, const PMString& name, const PMString& text) {
    if (!isError) {
        // the few information entries that matter, told apart without
        // converting each entry's text
        static const PMString kPublishingDocument(TPublisher::kPublishingDocument);
        static const PMString kDocumentFilenameText(kDocumentFilename);
        static const PMString kEndOfDocuments(TPublisher::kEndOfDocuments);
        static const PMString kStopped(TPublisher::kStoppedRun);
        static const PMString kEndOfRun(TPublisher::kEndOfRun);
        static const PMString kUnfinishedTexts[] = {PMString(TPublisher::kUnfinishedDocument),
                                                    PMString(TPublisher::kUnfinishedOutput)};
        static const PMString kContentsUnsettled(TPublisher::kContentsUnsettled);
        static const std::vector<PMString> kStepEntries = [] {
            std::vector<PMString> entries;
            for (const ClosingStep& step : kClosingSteps) entries.emplace_back(step.entry);
            return entries;
        }();
        const std::u16string& units = text.GrabUTF16Buffer();
        const std::u16string& prefix = kDocumentFilenameText.GrabUTF16Buffer();
        // the prefix of a file the stop left unwritten, when the entry names one
        const auto unfinishedPrefix = [&units]() -> const std::u16string* {
            for (const PMString& unfinishedText : kUnfinishedTexts) {
                const std::u16string& p = unfinishedText.GrabUTF16Buffer();
                if (units.compare(0, p.size(), p) == 0) return &p;
            }
            return nullptr;
        };
        if (text == kPublishingDocument) {
            ++documentsStarted;
            closingStep.clear();
            ShowProgress();
        } else if (units.compare(0, prefix.size(), prefix) == 0) {
            SetBaseName(units, prefix.size(), currentDocument);
            // the Document of the file, for its warnings' lines
            documentNumbers.try_emplace(PMString(units.substr(prefix.size())).GetUTF8String(), documentsStarted);
        } else if (text == kEndOfDocuments) {
            currentDocument.clear();  // what follows concerns the book and its documents together
        } else if (text == kStopped) {
            runStopped = true;
        } else if (text == kEndOfRun) {
            runEnded = true;
        } else if (const std::u16string& contents = kContentsUnsettled.GrabUTF16Buffer();
                   units.compare(0, contents.size(), contents) == 0) {
            // told with the document's warnings
            runFindings[PMString(units.substr(contents.size())).GetUTF8String()].push_back(
                {"the contents took other pages again when made from the book's new page numbers, so their page "
                 "numbers may not match the pages",
                 0});
        } else if (const std::u16string* unfinishedText = unfinishedPrefix()) {
            unfinished.push_back(PMString(units.substr(unfinishedText->size())).GetUTF8String());
        } else if (progress && documentTotal >= 2) {
            // the closing steps of a Book, shown as they begin
            for (size_t i = 0; i < kStepEntries.size(); ++i) {
                if (text != kStepEntries[i]) continue;
                closingStep = kClosingSteps[i].shown;
                ShowProgress();
                break;
            }
        }
        return;
    }
    static const PMString kProjectNotFoundText(TPublisher::kProjectNotFound);
    // The run's entry for a project file it cannot open is told with the
    // cause, as the file is now (the log keeps the entry as it is).
    // An entry the run told in full words is told in them.
    std::string words = std::move(nextErrorWords);
    nextErrorWords.clear();
    if (words.empty())
        words = documentsStarted == 0 && text == kProjectNotFoundText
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

void MTRunReport::TakeErrorWords(const PMString& words) { nextErrorWords = words.GetUTF8String(); }

void MTRunReport::NoteFinding(const PMString& file, int32 line, const PMString& words) {
    std::vector<Finding>& told = runFindings[file.GetUTF8String()];
    std::string text = words.GetUTF8String();
    if (std::none_of(told.begin(), told.end(), [&text](const Finding& f) { return f.text == text; }))
        told.push_back({std::move(text), line});
}

void MTRunReport::ReportWaiting(const PMString& folder) {
    std::string line = progressShown ? "\r\033[K" : "";
    line.append("layout-host ").append(command).append(": waiting for another run that publishes into ");
    line.append(folder.GetUTF8String()).append(" to end\n");
    err.write(line.data(), static_cast<std::streamsize>(line.size())).flush();
    ShowProgress();
}

namespace {
// An image source as the failed downloads are kept by it: its attribute and
// its value.
std::string ImageSourceKey(const std::string& attribute, const std::string& value) { return attribute + '=' + value; }
}  // namespace

void MTRunReport::NoteFailedDownloads(const std::vector<MTTransfer::LinkFailure>& failures, PELogWriter& log) {
    static const PMString kDownloadTag("Download");
    for (const MTTransfer::LinkFailure& failure : failures) {
        // the option that sets the time limit (load's), as its XML's failure names it
        const std::string cause = failure.cause + (failure.failure == MTTransfer::kTimeLimit ? " (--max-time)" : "");
        const bool master = failure.attribute == "MasterFilename";
        // an earlier image in the folder that stays is built with as it is: said, as no frame is left empty
        const std::string notDownloaded = failure.value + " (" + failure.attribute +
                                          ") could not be downloaded: " + cause +
                                          (failure.kept ? "; the earlier file in the folder is kept" : "");
        log.WriteInfo(kDownloadTag, PMString((master ? "the master " : "the image ") + notDownloaded));
        if (master)
            failedLinks.push_back("master " + notDownloaded);
        else if (failure.kept)
            failedLinks.push_back("image " + notDownloaded);
        else
            failedImages.try_emplace(ImageSourceKey(failure.attribute, failure.value), cause);
    }
}

void MTRunReport::Warn(Warning warning, std::string& lines) {
    lines.append("layout-host ").append(command).append(": warning: ").append(warning.document);
    if (!warning.documentName.empty() || warning.line > 0) {
        lines.append(" (Document");
        if (!warning.documentName.empty()) lines.append(" \"").append(warning.documentName).append("\"");
        if (warning.line > 0) lines.append(", ").append(project).append(" line ").append(std::to_string(warning.line));
        lines.append(")");
    }
    lines.append(": ").append(warning.text).append("\n");
    warnings.push_back(std::move(warning));
}

int32 MTRunReport::FindDocumentLine(const std::string& file) {
    const auto number = documentNumbers.find(file);
    if (number == documentNumbers.end()) return 0;
    if (!documentLinesRead) {
        documentLines = ReadDocumentLines(projectAsGiven);
        documentLinesRead = true;
    }
    const size_t index = static_cast<size_t>(number->second) - 1;
    return index < documentLines.size() ? documentLines[index] : 0;
}

void MTRunReport::CheckDocument(const UIDRef& document, const PMString& file, bool highRes) {
    // the path as the documents looked over keep it
    const auto [entry, isNew] = checked.try_emplace(file.GetUTF8String());
    if (!isNew || !HostDocuments::IsDocument(document)) return;
    const std::string& path = entry->first;
    Findings& findings = entry->second;

    // The Document as the project file names it: its element is the root
    // of the structure the run imported.
    static const WideString kName("Name"), kDocFilename("DocFilename"), kQuorvaneID("QuorvaneID");
    const XMLReference root = HostXML::GetRootElement(document);
    if (InterfacePtr<IIDXMLElement> rootElement{root.Instantiate()}) {
        for (const WideString* naming : {&kName, &kDocFilename, &kQuorvaneID}) {
            findings.documentName = Attribute(*rootElement, *naming);
            if (!findings.documentName.empty()) break;
        }
    }
    findings.rootLine = HostXML::GetSourceLine(root);

    // The elements of the document's structure: the page elements (the
    // children of a "Page" or "Grid" element): items the builder left out,
    // and image frames left empty because the file that the run's image
    // source names is not there or is no picture; and, for the lines of
    // the other findings, the text frames among them by their names, IDs
    // and first characters, and the styles (the "Style" children of
    // "ParagraphStyles" and "CharacterStyles") by their kinds and names.
    // Only an element with children is asked what holds them, and only
    // their children what they are.
    struct Pending {
        XMLReference ref;
        char32_t parent;  // U'G' a page or grid, U'P' or U'C' the paragraph or character styles, else 0
    };
    static const WideString kPage("Page"), kGrid("Grid"), kZIndex("Z-Index"), kParagraphStyles("ParagraphStyles"),
        kCharacterStyles("CharacterStyles"), kStyle("Style"), kStylename("Stylename");
    static const WideString kHighResSrc("HighResSrc"), kLowResSrc("LowResSrc");
    const WideString& sourceName = highRes ? kHighResSrc : kLowResSrc;
    // The image files as the run's pages builder found them: the path, else
    // its file name in the project folder (the document's folder), with
    // no fall-back to the other source. Made at the first image frame.
    std::unique_ptr<TPagesBuilder> images;
    std::vector<Finding> onPages;
    ElementLines frames, styles;
    std::vector<Pending> pending = {{root, 0}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        InterfacePtr<IIDXMLElement> xml(next.ref.Instantiate());
        if (!xml) continue;
        const int32 children = xml->GetChildCount();
        if (children > 0) {
            const char32_t holds = HostXML::HasTag(next.ref, kPage) || HostXML::HasTag(next.ref, kGrid) ? U'G'
                                   : HostXML::HasTag(next.ref, kParagraphStyles)                        ? U'P'
                                   : HostXML::HasTag(next.ref, kCharacterStyles)                        ? U'C'
                                                                                                        : 0;
            for (int32 c = children - 1; c >= 0; --c) pending.push_back({xml->GetNthChild(c), holds});
        }
        if (next.parent == U'P' || next.parent == U'C') {
            if (HostXML::HasTag(next.ref, kStyle))
                NoteLine(styles, StyleKey(next.parent, PMString(xml->GetAttributeValue(kStylename))),
                         HostXML::GetSourceLine(next.ref));
            continue;
        }
        if (next.parent != U'G') continue;
        const char* itemTag = ItemTagOf(next.ref);
        if (!itemTag) continue;
        const int32 line = HostXML::GetSourceLine(next.ref);
        // what names the item in a finding: its kind, and its name when it has one
        const auto what = [&]() {
            const std::string itemName = Attribute(*xml, kName);
            return std::string(itemTag) + (itemName.empty() ? std::string() : " \"" + itemName + "\"");
        };
        if (!xml->HasAttribute(kZIndex)) {
            onPages.push_back({what() + " was left out: it has no Z-Index", line});
            continue;
        }
        if (std::strcmp(itemTag, "TextFrame") == 0) {
            NoteLine(frames, U'N' + xml->GetAttributeValue(kName).GetText(), line);
            NoteLine(frames, U'Q' + xml->GetAttributeValue(kQuorvaneID).GetText(), line);
            NoteLine(frames, U'T' + TextKey(xml->GetTextContent().GetText()), line);
            continue;
        }
        if (std::strcmp(itemTag, "ImageFrame") != 0 || children < 1) continue;
        const XMLReference imageRef = xml->GetNthChild(0);
        InterfacePtr<IIDXMLElement> image(imageRef.Instantiate());
        if (!image) continue;
        const PMString source(image->GetAttributeValue(sourceName));
        if (source.IsEmpty()) continue;
        if (!images) {
            const size_t folder = path.size() - BaseName(path).size();
            images = std::make_unique<TPagesBuilder>(0, highRes ? 1 : 0,
                                                     PMString(path.substr(0, folder > 1 ? folder - 1 : folder)));
        }
        // the source and the frame, as a finding ends; the line is the
        // image element's, which names the source
        const auto whose = [&]() { return " (" + PMString(sourceName).GetUTF8String() + " of " + what() + ")"; };
        const IDFile file = images->ResolveImageFile(source);
        PMReal width, height;
        if (file.IsEmpty()) {
            // with why its download failed, when it did
            std::string text = "missing image " + source.GetUTF8String() + whose();
            const auto failed =
                failedImages.find(ImageSourceKey(PMString(sourceName).GetUTF8String(), source.GetUTF8String()));
            if (failed != failedImages.end()) text.append(": ").append(failed->second);
            onPages.push_back({std::move(text), HostXML::GetSourceLine(imageRef)});
        } else if (!HostImages::GetNaturalSize(file, &width, &height))
            onPages.push_back(
                {"image " + source.GetUTF8String() + " cannot be placed: no picture of a known format" + whose(),
                 HostXML::GetSourceLine(imageRef)});
    }

    // The findings in their order: the document's pages, its stories, its
    // fonts, its page elements.
    std::vector<Finding>& found = findings.found;
    if (!HasItemsOnPages(document)) found.push_back({"the document was built with no page items", 0});
    for (int32 i = 0; i < HostStories::CountStories(document); ++i) {
        const UIDRef story(document.GetDataBase(), HostStories::GetNthStory(document, i));
        // the check keeps no composition: a Book's documents stay open
        // until all are saved, and each holds what it held before
        HostComposition::StoryCheck check;
        if (!HostComposition::CheckStory(story, &check) || (!check.overset && check.missingGlyphs.empty())) continue;
        const StoryPlace place = FindStoryPlace(story, frames);
        if (check.overset) {
            found.push_back({"overset text: " + place.what + " has " + std::to_string(check.oversetLines) +
                                 " line(s) that do not fit its frames",
                             place.line});
        }
        if (!check.missingGlyphs.empty()) {
            std::string codes;
            for (UTF32TextChar c : check.missingGlyphs) {
                char code[16];
                std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c));
                codes += code;
            }
            found.push_back({"missing glyphs in " + place.what + ": no installed face has" + codes, place.line});
        }
    }
    for (const AskedFont& font : FindMissingFonts(document)) {
        const std::pair<PMString, PMString> used = HostFonts::GetFaceUsedFor(font.family, font.face);
        std::string text = "missing font \"" + font.family.GetUTF8String() + " " + font.face.GetUTF8String() + "\" (" +
                           font.asker + ")";
        if (!used.first.IsEmpty())
            text += ": set in \"" + used.first.GetUTF8String() + " " + used.second.GetUTF8String() + "\" instead";
        found.push_back({std::move(text), FindLine(styles, font.style)});
    }
    found.insert(found.end(), std::make_move_iterator(onPages.begin()), std::make_move_iterator(onPages.end()));
}

void MTRunReport::ReportWarnings(const PMString& result, bool highRes) {
    ClearProgress();
    // the warnings go out together, not in pieces of a line
    std::string lines;
    // the masters, and the images kept from before, that could not be
    // downloaded, on the project file as a whole
    for (std::string& link : failedLinks) Warn(Warning{project, std::string(), std::move(link)}, lines);
    failedLinks.clear();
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
        Findings& findings = it->second;
        if (const auto told = runFindings.find(path); told != runFindings.end())
            for (Finding& finding : told->second) findings.found.push_back(std::move(finding));
        if (findings.found.empty()) continue;
        // An element's line in the project file: the Document's, and as
        // far below it as the element stands below the Document's start in
        // the text the run imported; the Document's own where that is not
        // known.
        const int32 documentLine = FindDocumentLine(path);
        const std::string name = BaseName(path);
        for (Finding& finding : findings.found) {
            const bool placed = documentLine > 0 && findings.rootLine > 0 && finding.line >= findings.rootLine;
            const int32 line = placed ? documentLine + (finding.line - findings.rootLine) : documentLine;
            Warn(Warning{name, findings.documentName, std::move(finding.text), line, documentLine}, lines);
        }
        // the findings go over to the warnings, and none is left
        std::vector<Finding>().swap(findings.found);
    }
    if (!lines.empty()) err.write(lines.data(), static_cast<std::streamsize>(lines.size())).flush();
}

int32 MTRunReport::Finish(std::ostream& out, const PMString& result, bool json, const PELogWriter& log,
                          const std::string& logFile) {
    // the result begins on a line of its own where the progress shows on
    // the same terminal (a stopped run has no warnings that cleared it)
    ClearProgress();
    bool logWritten = true;
    const auto writeLog = [&] {
        if (logFile.empty() || log.WriteToFile(IDFile(logFile))) return;
        logWritten = false;
        // a FIFO whose reader the stop ended the wait for is not finished,
        // as the run's other outputs a stop leaves
        if (HostStop::IsOutputStopped())
            unfinished.push_back(logFile);
        else
            err << "layout-host " << command << ": error: cannot write the log to " << logFile << ": "
                << FileUtils::GetLastWriteFailure() << "\n";
    };
    // The JSON tells what became of every output, the log's among them, so
    // the log goes first there; the result line goes before the log. Either
    // way the result leaves the buffer before the log is written, so that a
    // log into standard output comes in the same order on a terminal, in a
    // file and in a pipe.
    if (json) writeLog();
    PrintResult(out, result, json);
    out.flush();
    if (!json) writeLog();
    const std::vector<std::string> files = ResultFiles(result);
    // A stopped run tells what it made before it stopped; a stop that came
    // once the run had written every file leaves it a finished run, unless
    // it ended the wait of an output (a FIFO's reader) that is not written.
    if (const int signal = HostStop::GetSignal();
        signal != 0 && (runStopped || !runEnded || HostStop::IsOutputStopped())) {
        err << "layout-host " << command << ": stopped by " << HostStop::GetSignalName(signal);
        if (files.empty()) {
            err << " before it made a file";
        } else {
            err << "; it made";
            NameSome(err, files.size(), [&files](size_t i) { return BaseName(files[i]); });
        }
        // the files the stop left unfinished (documents of a book, outputs), and so not written
        if (!unfinished.empty()) {
            err << "; not finished, so not written:";
            NameSome(err, unfinished.size(), [this](size_t i) { return BaseName(unfinished[i]); });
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
    const auto lineOrNull = [](int32 line) { return line > 0 ? Json(line) : Json(nullptr); };
    for (const Warning& w : warnings)
        warningList.push_back(Json{{"document", w.document},
                                   {"text", w.text},
                                   {"documentName", w.documentName},
                                   {"line", lineOrNull(w.line)},
                                   {"documentLine", lineOrNull(w.documentLine)}});
    Json doc = {{"result", result.GetUTF8String()},
                {"documents", documentsStarted},
                {"files", std::move(files)},
                {"errors", std::move(errorList)},
                {"warnings", std::move(warningList)}};
    // every file a stop left unfinished, and so not written (the stop
    // message names the first of them)
    if (!unfinished.empty()) doc["unfinished"] = unfinished;
    out << doc.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
}
