// The publishing run: reading and cutting the project file, the Books and
// their Documents, and the closing steps of each Book.
#include "TPublisher.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DocumentModel.h"
#include "FileLock.h"
#include "FilePieces.h"
#include "HeldSaves.h"
#include "Fonts.h"
#include "ICommand.h"
#include "LocaleSetting.h"
#include "Output.h"
#include "ReplacingFile.h"
#include "TDocumentBuilder.h"
#include "TKeptText.h"
#include "TGeneric.h"
#include "TTOCHelper.h"
#include "TXMLCheck.h"
#include "Links.h"
#include "XMLElementTag.h"
#include "XMLSourceLine.h"

namespace fs = std::filesystem;

namespace {
// A fixed text (a literal) made a PMString once a thread (see below).
const PMString& FixedText(const char* text);

// The text as UTF-8, as PMString::GetUTF8String gives it (a lone surrogate
// as U+FFFD), made in one step.
std::string UTF8Of(const PMString& text) {
    const std::u16string& units = text.GrabUTF16Buffer();
    // the ASCII start (most often all of it) a byte a unit, through
    // pointers of their own (a byte written cannot change them)
    size_t i = 0;
    std::string out(units.size(), '\0');
    {
        const char16_t* const from = units.data();
        char* const to = out.data();
        const size_t count = units.size();
        for (; i < count && from[i] < 0x80; ++i) to[i] = static_cast<char>(from[i]);
    }
    if (i == units.size()) return out;
    out.resize(i);
    for (; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

// Whether the path is absolute and already normal: no empty, "." or ".."
// component, and no "/" at its end.
bool IsNormalAbsolutePath(std::string_view path) {
    if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
    for (size_t start = 1; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// The path made absolute, "." and ".." taken out (links are not resolved).
std::string NormalPath(const std::string& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(fs::path(path), ec);
    return (ec ? fs::path(path) : abs).lexically_normal().string();
}

// A run has no user to undo or review its commands: the host keeps no
// record of them while it lasts.
class UnreportedCommands {
public:
    UnreportedCommands() : fFormer(CmdUtils::SetReportingCommands(kFalse)) {}
    ~UnreportedCommands() { CmdUtils::SetReportingCommands(fFormer); }
    UnreportedCommands(const UnreportedCommands&) = delete;
    UnreportedCommands& operator=(const UnreportedCommands&) = delete;

private:
    bool16 fFormer;
};
}  // namespace

// The Documents' XML files of a run, by number from 1: the names given, or
// those the run cut from the project file (the folder, "/tmpDocXml", the
// number and ".xml"), each made when it is asked for.
class TPublisher::XMLFiles {
public:
    explicit XMLFiles(const K2Vector<PMString>& given) : fGiven(&given), fCount(given.size()) {}
    XMLFiles(const PMString& folder, size_t count) : fFolder(folder), fCount(count) {}
    size_t size() const { return fCount; }
    bool AreCut() const { return !fGiven; }
    PMString Name(size_t number) const { return fGiven ? (*fGiven)[number - 1] : CutName(fFolder, number); }
    static PMString CutName(const PMString& folder, size_t number) {
        PMString name(folder);
        name.Append(FixedText("/tmpDocXml"));
        name.AppendNumber(static_cast<int32>(number));
        name.Append(FixedText(".xml"));
        return name;
    }

private:
    const K2Vector<PMString>* fGiven = nil;
    PMString fFolder;
    size_t fCount = 0;
};

// The paths that the run reads and those it has written, with links
// resolved, so that two names of one file count as one. Each path keeps
// what holds it: the file as first named and what the run does with it.
// The XML files the run cut, which resolve as their folder does, are known
// by their numbers alone.
class TPublisher::RunFiles {
public:
    explicit RunFiles(const XMLFiles& xmlFiles) : fXMLFiles(xmlFiles) {}
    // What holds a path: what the run does with it and the file as first
    // named (an input's in its normal form).
    struct Held {
        const char* role = nil;
        PMString path;
    };
    void AddInput(const PMString& path, const char* role) {
        if (!path.IsEmpty()) Take(Resolved(path), PMString(NormalPath(path.GetUTF8String())), role);
    }
    // The Documents' XML files, inputs for the whole run. The cutting
    // writes each into a file of its own name, never through a link, so a
    // cut file is taken as such without looking at it again.
    void AddXMLFiles(const char* role) {
        fXMLRole = role;
        if (fXMLFiles.AreCut()) fCut.assign(fXMLFiles.size(), false);
        for (size_t number = 1; number <= fXMLFiles.size(); ++number) {
            const PMString name = fXMLFiles.Name(number);
            if (name.IsEmpty()) continue;
            std::string key = Resolved(name, fXMLFiles.AreCut());
            if (CutNumber(key) || fTaken.count(key)) continue;
            if (fXMLFiles.AreCut() && IsCutKey(key, number)) {
                fCut[number - 1] = true;
                continue;
            }
            fTaken.emplace(std::move(key), Holder{fXMLRole, static_cast<uint32>(number), nil});
        }
    }
    // true when the path was free (it is the output's from now on); else
    // what holds it.
    bool Claim(const PMString& path, Held* held) {
        if (path.IsEmpty()) {
            *held = Held{"no file name", PMString()};
            return false;
        }
        std::string key = Resolved(path);
        if (const size_t number = CutNumber(key)) {
            *held = Held{fXMLRole, XMLFileName(number)};
            return false;
        }
        const auto placed = Take(std::move(key), path, kEarlierOutput);
        if (placed.second) return true;
        const Holder& holder = placed.first->second;
        *held = Held{holder.role, holder.xmlFile ? XMLFileName(holder.xmlFile)
                                  : holder.path  ? *holder.path
                                                 : PMString(placed.first->first)};
        return false;
    }
    static constexpr const char* kEarlierOutput = "a file the run wrote before";

private:
    struct Holder {
        const char* role;
        // the number of the Document's XML file of the path (0: none)
        uint32 xmlFile = 0;
        // the path as first named, when neither an XML file nor the key
        // spells it (nil: the key is the path)
        std::unique_ptr<const PMString> path;
    };
    // knownNoLink: the run wrote the file under this name, which was no
    // link then.
    std::string Resolved(const PMString& path, bool knownNoLink = false) {
        std::string utf8 = UTF8Of(path);
        // An absolute path in its normal form, of a file that is no link:
        // its folder's resolved path and its name, as below, without
        // making paths of it.
        if (IsNormalAbsolutePath(utf8)) {
            const size_t slash = utf8.rfind('/');
            const std::string_view folder(utf8.data(), slash == 0 ? 1 : slash);
            const std::string* resolved = ResolvedFolder(folder);
            struct stat leaf;
            const bool noLink = knownNoLink || (::lstat(utf8.c_str(), &leaf) == 0 ? !S_ISLNK(leaf.st_mode)
                                                                                   : errno == ENOENT || errno == ENOTDIR);
            if (resolved && noLink) {
                const std::string_view name = std::string_view(utf8).substr(slash + 1);
                std::string key;
                key.reserve(resolved->size() + 1 + name.size());
                key.append(*resolved);
                if (key.empty() || key.back() != '/') key.push_back('/');
                key.append(name);
                return key;
            }
        }
        std::error_code ec;
        const fs::path absolute = fs::absolute(fs::path(utf8), ec);
        if (ec) return fs::path(utf8).lexically_normal().string();
        // A file that is no link, in a folder resolved before: the folder's
        // resolved path and the name (the run's files mostly share a few
        // folders, each resolved once a run).
        const fs::path name = absolute.filename();
        if (!name.empty() && name != "." && name != "..") {
            const std::string* folder = ResolvedFolder(absolute.parent_path().native());
            const fs::file_status leaf = fs::symlink_status(absolute, ec);
            if (folder && (leaf.type() == fs::file_type::not_found || (!ec && leaf.type() != fs::file_type::symlink)))
                return (fs::path(*folder) / name).lexically_normal().string();
        }
        const fs::path resolved = fs::weakly_canonical(absolute, ec);
        return (ec ? absolute : resolved).lexically_normal().string();
    }
    // The folder with links resolved; nil when it is no folder (yet).
    const std::string* ResolvedFolder(std::string_view folder) {
        auto it = fFolders.find(folder);
        if (it != fFolders.end()) return &it->second;
        std::error_code ec;
        const fs::path path(folder);
        if (!fs::is_directory(path, ec)) return nil;
        const fs::path resolved = fs::canonical(path, ec);
        if (ec) return nil;
        return &fFolders.emplace(std::string(folder), resolved.native()).first->second;
    }
    // The path under its key, kept apart only when the key does not spell
    // it (most keys are the path itself: an absolute path without links).
    std::pair<std::unordered_map<std::string, Holder>::iterator, bool> Take(std::string key, const PMString& path,
                                                                            const char* role) {
        if (CutNumber(key)) return {fTaken.end(), false};
        auto placed = fTaken.emplace(std::move(key), Holder{role, 0, nil});
        if (placed.second && !Spells(placed.first->first, path))
            placed.first->second.path = std::make_unique<const PMString>(path);
        return placed;
    }
    // Whether the path is the ASCII key unit for unit.
    static bool Spells(const std::string& key, const PMString& path) {
        const std::u16string& units = path.GrabUTF16Buffer();
        if (units.size() != key.size()) return false;
        for (size_t i = 0; i < key.size(); ++i)
            if (static_cast<unsigned char>(key[i]) >= 0x80 || units[i] != static_cast<char16_t>(key[i])) return false;
        return true;
    }
    PMString XMLFileName(size_t number) const { return PMString(NormalPath(fXMLFiles.Name(number).GetUTF8String())); }
    // Whether the key is that of the numbered XML file the run cut, as its
    // first one's key shows their folder's.
    bool IsCutKey(const std::string& key, size_t number) {
        char digits[24];
        const char* const numeralEnd = std::to_chars(digits, digits + sizeof digits, number).ptr;
        const std::string_view numeral(digits, static_cast<size_t>(numeralEnd - digits));
        const size_t nameSize = kCutStem.size() + numeral.size() + kCutExtension.size();
        if (key.size() <= nameSize) return false;
        const size_t at = key.size() - nameSize;
        if (key.compare(at, kCutStem.size(), kCutStem) != 0 ||
            key.compare(at + kCutStem.size(), numeral.size(), numeral) != 0 ||
            key.compare(key.size() - kCutExtension.size(), kCutExtension.size(), kCutExtension) != 0)
            return false;
        if (fCutPrefix.empty()) {
            if (key[at - 1] != '/') return false;
            fCutPrefix = key.substr(0, at);
            return true;
        }
        return at == fCutPrefix.size() && key.compare(0, at, fCutPrefix) == 0;
    }
    // The number of the XML file the run cut that the key is; 0 for none.
    size_t CutNumber(const std::string& key) const {
        if (fCutPrefix.empty() || key.size() <= fCutPrefix.size() + kCutStem.size() + kCutExtension.size() ||
            key.compare(0, fCutPrefix.size(), fCutPrefix) != 0 ||
            key.compare(fCutPrefix.size(), kCutStem.size(), kCutStem) != 0 ||
            key.compare(key.size() - kCutExtension.size(), kCutExtension.size(), kCutExtension) != 0)
            return 0;
        const size_t from = fCutPrefix.size() + kCutStem.size(), to = key.size() - kCutExtension.size();
        if (key[from] == '0' || to - from > 9) return 0;
        size_t number = 0;
        for (size_t i = from; i < to; ++i) {
            if (key[i] < '0' || key[i] > '9') return 0;
            number = number * 10 + static_cast<size_t>(key[i] - '0');
        }
        return number >= 1 && number <= fCut.size() && fCut[number - 1] ? number : 0;
    }
    static constexpr std::string_view kCutStem = "tmpDocXml", kCutExtension = ".xml";
    const XMLFiles& fXMLFiles;
    const char* fXMLRole = nil;
    // the key of the first XML file the run cut without its name; which of
    // them are known by their numbers
    std::string fCutPrefix;
    std::vector<bool> fCut;
    // by key, found by hashing it: the run's paths share long folders
    std::unordered_map<std::string, Holder> fTaken;
    std::map<std::string, std::string, std::less<>> fFolders;
};

// The declaration and each cut Document's place in the project file, in
// the order of their XML files, with the note of each file for the second
// stop signal, which removes the files noted; a note is taken back once its
// file is removed, and the rest when the run ends. A Document whose XML
// file's name holds a file the run may neither remove nor write (another
// user's, in a sticky folder) keeps its XML here instead, and that file is
// left as it is.
struct TPublisher::CutDocuments {
    PMString folder;
    std::string declaration;
    std::vector<std::pair<int32, int32>> pieces;  // position and length (bytes)
    PMString projectName;                         // the project file's name
    std::vector<FileUtils::TemporaryFileNote> notes;  // none for a Document kept here
    std::map<size_t, std::string> kept;               // by number: the XML of a Document kept here
    // Removes the numbered XML file (from 1) the run cut, and forgets its note.
    void Remove(size_t number) {
        if (number < 1 || number > notes.size() || kept.count(number)) return;
        // remove(3) straight, as FileUtils::DeleteFile has std::filesystem
        // do, without making the path's components
        std::remove(UTF8Of(XMLFiles::CutName(folder, number)).c_str());
        notes[number - 1].Forget();
    }
};

// A document's first save, held: what it would have written, kept until
// the Document's build has ended well and written to the document's file
// then (Write), unless a save of the document wrote the file since (Drop).
// A held save that is neither written nor dropped is let go: the file
// stays as it was before the run.
class TPublisher::HeldSave {
public:
    // text: the run's room for the text, kept from one document to the next
    HeldSave(const UIDRef& document, std::string& text) : fDocument(document), fText(text) {}
    ~HeldSave() { Drop(); }
    HeldSave(const HeldSave&) = delete;
    HeldSave& operator=(const HeldSave&) = delete;
    std::string* Text() { return &fText; }
    void SetPending() { fPending = true; }
    bool IsPending() const { return fPending; }
    void Drop() {
        fPending = false;
        fText.clear();
    }
    ErrorCode Write() {
        if (!fPending) return kSuccess;
        const ErrorCode written = HostDocuments::WriteDocumentText(fDocument, fText);
        Drop();
        return written;
    }

private:
    UIDRef fDocument;
    std::string& fText;
    bool fPending = false;
};

// Everything one Book of the run needs between its steps.
struct TPublisher::BookRun {
    PMString projectFolder;
    int16 useMM = 0;
    int16 useHighRes = 0;
    int16 exportSWF = 0;
    int16 snapshot = 0;
    int16 closeDocuments = 0;
    PMString snapshotFile, resolution;
    int16 wholePage = 0;
    bool* snapshotTaken = nil;  // one snapshot per run: of its first listed document

    int32 bookEnd = 0;
    bool16 createBook = kFalse;
    bool16 exportBookPDF = kFalse;
    PMString bookFile, bookPDF;
    bool bookClaimed = false;         // the book's path is the run's and the book is not made yet
    size_t resultsAt = 0;             // where the Book's files begin in the result list
    PMString bookDocPDF, bookDocSWF;  // the Book's names for document exports ("" when none)
    UIDRef book;
    PMString printBook, printPreset;
    PMString bookTag;  // "<Book" through the first ">"
    bool convertVars = false;

    // Listed documents with their files (kept only when somebody is handed
    // them at the end) and the names they are exported under (kept only
    // when the Book exports its documents so).
    K2Vector<UIDRef> documents;
    K2Vector<PMString> documentFiles, documentPDF, documentSWF;
    bool keepsFiles = false, keepsPDFNames = false, keepsSWFNames = false;
    // Documents saved but not listed (they stay open), with their files
    // (kept as above).
    K2Vector<std::pair<UIDRef, PMString>> unlisted;
    K2Vector<UIDRef> tocDocuments;
    int32 missingFontTotal = 0;
    // the fonts missing in the documents of a book whose PDF is made (family, face)
    std::vector<std::pair<PMString, PMString>> missingFontNames;

    // A Book holds its documents' files back until its closing steps have
    // saved them (they number the pages, fill the contents, convert the
    // variables): they are then put in place together, made durable once,
    // before the book is written, or in a Book without book together with
    // the documents' PDF and SWF exports, which are held beside them and
    // tied each to its document, once the last export is written. A run
    // stopped before, or a process killed, leaves each earlier file as it
    // was: no document is left unfinished over a finished one, and no
    // export beside a document it does not show.
    FileUtils::HeldReplacements heldFiles;
    struct HeldDocument {
        PMString file;
        bool hadEarlier = false;  // a file stood there before the run
        bool forgotten = false;   // its last save failed: it is not put in place
    };
    // In the order of the result list (where the book stands first).
    std::vector<HeldDocument> heldDocuments;
    // Of each listed document: its place in heldDocuments, or kKeptEarlier
    // for the earlier file of a Document that failed, which the book keeps
    // at its place (opened for the numbering, never written, exported or
    // handed on).
    static constexpr size_t kKeptEarlier = ~size_t{0};
    std::vector<size_t> heldOf;
    // The exports of a Book without book held with the documents, in the
    // order of the result list, each with its step's words for a file that
    // cannot be put in place.
    struct HeldExport {
        PMString file;
        const char* step;
    };
    std::vector<HeldExport> heldExports;
    // Of each listed document, from the closing steps' saves: the missing
    // fonts it was found to have.
    std::vector<int32> missingFonts;
    // The book would lose a Document it holds: the earlier book and its PDF
    // stay as they were.
    bool keepsEarlierBook = false;

    // Whether the Book makes a book (or makes it with its next document).
    bool MakesBook() const { return createBook && (bookClaimed || HostBooks::IsBook(book)); }
    // Whether the listed document is made: no earlier file the book keeps,
    // and what is held of it neither failed to save nor to be put in place.
    bool IsMade(size_t index) const { return heldOf[index] != kKeptEarlier && !heldDocuments[heldOf[index]].forgotten; }
};

namespace {

// The error entries of a failed Document of a book-making Book.
const char kKeepsEarlier[] = "Book of BookFilename attribute keeps the earlier file of the Document at its place: ";
const char kMadeWithout[] = "Book of BookFilename attribute is made without the Document, which has no earlier file: ";

// Whether a regular file stands at the path (a link followed).
bool IsRegularFileAt(const IDFile& file) {
    struct stat info;
    return !file.IsEmpty() && ::stat(file.GetPath().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A character that must not stand in a file name made from the project file.
bool IsUnsafeNameChar(UTF32TextChar c) { return c < 0x20 || c == 0x7F || c == '/' || c == '\\'; }

// Appends the name with each unsafe character made "_", and "." or ".."
// made "_" or "__" (none of these is half of a surrogate pair, so the
// UTF-16 units are looked at one by one).
void AppendHarmlessName(PMString& path, const PMString& name) {
    const std::u16string& units = name.GrabUTF16Buffer();
    const bool dots = units == u"." || units == u"..";
    if (!dots && std::none_of(units.begin(), units.end(), [](char16_t u) { return IsUnsafeNameChar(u); })) {
        path.Append(name);
        return;
    }
    std::u16string harmless(units);
    for (char16_t& u : harmless)
        if (dots || IsUnsafeNameChar(u)) u = u'_';
    path.Append(PMString(harmless));
}

// Whether the text is the ASCII word, letter case aside (each character
// lowered as a WideString lowers it).
bool EqualsIgnoringCase(const PMString& a, const char* b) {
    const std::u16string& units = a.GrabUTF16Buffer();
    size_t i = 0;
    for (; *b; ++b) {
        if (i >= units.size()) return false;
        char32_t c = units[i++];
        if (c >= 0xD800 && c <= 0xDBFF && i < units.size() && units[i] >= 0xDC00 && units[i] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i++] - 0xDC00);
        if (HostUnicode::ToLower(c) != HostUnicode::ToLower(static_cast<unsigned char>(*b))) return false;
    }
    return i == units.size();
}

// Whether the Book tag asks for an export: its attribute ("ExportPDF",
// "ExportSWF") is there and not "False".
bool ExportAsked(const TProjectText& bookTag, const char* attribute) {
    const PMString value = bookTag.GetAttributeValue(attribute, 0);
    return !value.IsEmpty() && !EqualsIgnoringCase(value, "False");
}

const PMString& FixedText(const char* text);

PMString Join(const char* text, const PMString& value) {
    PMString s(FixedText(text));
    s.Append(value);
    return s;
}

PMString Join(const char* text, int64 value) { return Join(text, PMString(std::to_string(value))); }

// The path of an output of the Document or Book at index, but for its
// extension: "folder/Name_QuorvaneID", each part harmless. Without a
// QuorvaneID a new identity stands in for it (*newIdentity tells).
PMString CompileFileStem(const TProjectText& text, const PMString& projectFolder, int32 index, bool* newIdentity) {
    PMString name = text.GetAttributeValue("Name", index);
    if (name.IsEmpty()) name = FixedText("itemName");
    PMString id = text.GetAttributeValue("QuorvaneID", index);
    *newIdentity = id.IsEmpty();
    if (*newIdentity) id = TGeneric::CreateGuid();
    PMString path(projectFolder);
    path.Append(FixedText("/"));
    AppendHarmlessName(path, name);
    path.Append(FixedText("_"));
    AppendHarmlessName(path, id);
    return path;
}

// Document elements at or below the element, depth first, children in
// order, without looking below a Document element.
void CollectDocumentElements(const XMLReference& element, std::vector<XMLReference>& out) {
    InterfacePtr<IIDXMLElement> e(element.Instantiate());
    if (!e) return;
    static const WideString kDocument("Document");
    if (HostXML::HasTag(element, kDocument)) {
        out.push_back(element);
        return;
    }
    for (int32 i = 0; i < e->GetChildCount(); ++i) CollectDocumentElements(e->GetNthChild(i), out);
}

// Calls fn for each of the Document elements CollectDocumentElements
// collects, all collected before the first call; an element that is a
// Document element itself (a document's root, most often) is called for
// without making a list.
template <class Fn>
void ForEachDocumentElement(const XMLReference& element, Fn&& fn) {
    static const WideString kDocument("Document");
    if (HostXML::HasTag(element, kDocument)) {
        fn(element);
        return;
    }
    std::vector<XMLReference> documents;
    CollectDocumentElements(element, documents);
    for (const XMLReference& d : documents) fn(d);
}

// ---- the Book tag's SWF settings
// "contains" tests are case-sensitive substring tests; the first word of
// the list that the value contains decides.
int32 WordValue(const PMString& value, std::initializer_list<std::pair<const char*, int32>> words, int32 fallback) {
    for (const auto& w : words)
        if (value.Contains(PMString(w.first))) return w.second;
    return fallback;
}

int32 IntegerValue(const PMString& value, int32 fallback) {
    return value.IsEmpty() ? fallback : TGeneric::ToInt32(WideString(value));
}

bool16 SwitchOff(const PMString& value, const char* word) { return value.Contains(PMString(word)) ? kFalse : kTrue; }
bool16 SwitchOn(const PMString& value, const char* word) { return value.Contains(PMString(word)) ? kTrue : kFalse; }

SWFExportSettings ReadSWFSettings(const TProjectText& tag, SWFExportSettings s) {
    auto attr = [&](const char* name) { return tag.GetAttributeValue(name, 0); };
    s.pageCurl.pageCurl = SwitchOff(attr("PageCurl"), "False");
    s.pageCurl.spineGradient = SwitchOff(attr("SpineGradient"), "False");
    s.pageCurl.cornerTease = SwitchOff(attr("ShowCornerTease"), "False");
    const PMString edge = attr("EdgePercentage");
    s.pageCurl.edgePercentage = edge.IsEmpty() ? 50.0 : TGeneric::ToPMReal(WideString(edge));
    s.curveQuality = IntegerValue(attr("CurveQuality"), 80);
    s.mediaHandling = WordValue(attr("MediaHandling"), {{"IncludeAll", 0}, {"AppearanceOnly", 1}}, 0);
    s.frameRate = IntegerValue(attr("FrameRate"), 24);
    s.generateHTML = SwitchOff(attr("GenerateHTML"), "False");
    s.transparentBackground = SwitchOn(attr("TranspBack"), "True");
    s.includePreloader = SwitchOff(attr("IncludePreloader"), "False");
    s.jpegQuality =
        WordValue(attr("JpegQuality"), {{"Minimum", 0}, {"Low", 1}, {"Medium", 2}, {"High", 3}, {"Maximum", 4}}, 2);
    s.jpegEncoding = 0x25EE;
    s.compression = WordValue(attr("Compression"), {{"Automatic", 2}, {"Lossless", 1}, {"JPEG", 0}}, 2);
    s.compressionOption = 0;
    s.resolution = IntegerValue(attr("Resolution"), 72);
    s.spreads = SwitchOn(attr("Spreads"), "True");
    s.threshold = IntegerValue(attr("Threshold"), 72);
    s.resampling =
        WordValue(attr("ResamplingType"), {{"None", 0}, {"Average", 1}, {"Subsample", 2}, {"Bicubic", 3}}, 1);
    s.sizing.sizing = WordValue(attr("Sizing"), {{"Scale", 2}, {"Size", 1}, {"FitTo", 0}}, 2);
    s.sizing.fitTo = WordValue(attr("FitToValue"),
                               {{"1280 x 800", 0},
                                {"1024 x 768", 2},
                                {"984 x 588", 3},
                                {"800 x 600", 4},
                                {"760 x 420", 5},
                                {"640 x 480", 6},
                                {"600 x 300", 7}},
                               0);
    s.sizing.width = IntegerValue(attr("Width"), 100);
    s.sizing.height = IntegerValue(attr("Height"), 100);
    s.sizing.scale = static_cast<PMReal>(IntegerValue(attr("ScaleValue"), 100));
    s.textExport = WordValue(attr("TextExport"), {{"Vectorize", 2}, {"Live", 0}, {"Rasterize", 1}, {"Vellum", 3}}, 2);
    s.transparency = WordValue(attr("Transparency"), {{"Ignore", 0}, {"Flatten", 1}, {"Native", 2}}, 0);
    s.useNetwork = SwitchOff(attr("UseNetwork"), "False");
    s.viewAfterExport = SwitchOn(attr("ViewAfterExport"), "True");
    return s;
}

// ---- the files a run reads

// The text of an attribute value as the XML import gives it: the five
// predefined entities and character references decoded.
PMString DecodeReferences(const PMString& value) {
    const std::u32string in = value.GetUTF32String();
    if (in.find(U'&') == std::u32string::npos) return value;
    std::u32string out;
    for (size_t i = 0; i < in.size(); ++i) {
        const size_t end = in[i] == U'&' ? in.find(U';', i) : std::u32string::npos;
        if (end == std::u32string::npos) {
            out.push_back(in[i]);
            continue;
        }
        const std::u32string name = in.substr(i + 1, end - i - 1);
        char32_t c = 0;
        if (name == U"lt") c = U'<';
        if (name == U"gt") c = U'>';
        if (name == U"amp") c = U'&';
        if (name == U"apos") c = U'\'';
        if (name == U"quot") c = U'"';
        if (name.size() > 1 && name[0] == U'#') {
            const bool hex = name[1] == U'x';
            uint32 v = 0;
            for (size_t k = hex ? 2 : 1; k < name.size() && v <= 0x10FFFF; ++k) {
                const char32_t d = name[k];
                const int digit = d >= U'0' && d <= U'9'          ? static_cast<int>(d - U'0')
                                  : hex && d >= U'a' && d <= U'f' ? static_cast<int>(d - U'a' + 10)
                                  : hex && d >= U'A' && d <= U'F' ? static_cast<int>(d - U'A' + 10)
                                                                  : -1;
                if (digit < 0) {
                    v = 0;
                    break;
                }
                v = v * (hex ? 16 : 10) + static_cast<uint32>(digit);
            }
            if (v > 0 && v <= 0x10FFFF) c = static_cast<char32_t>(v);
        }
        if (c == 0) {
            out.push_back(in[i]);
            continue;
        }
        out.push_back(c);
        i = end;
    }
    return PMString(out);
}

// The attributes whose values name files the builders read, with what the
// run does with them, and whether the value may keep folders below the
// project folder.
struct InputAttribute {
    const char* name;
    const char* role;
    bool keepsFolders;
};
constexpr InputAttribute kInputAttributes[] = {
    {"HighResSrc", "an image the run places", false},   {"LowResSrc", "an image the run places", false},
    {"ScriptFilename", "a script the run runs", false}, {"RunScript", "a script the run runs", true},
    {"ScriptOverflow", "a script the run runs", false},
};

// ---- call sites of the builders that run inside a publishing run

// What the builders and passes find of a document, told with it.
using FindingReceiver = std::function<void(const UIDRef& document, const XMLReference& element, const PMString& words)>;

// Builds an imported document of the type "Dynamic"; what could not be
// built as asked.
K2Vector<PMString> BuildDocument(const UIDRef& document, const XMLReference& root, int16 exportSWF, int16 useMM,
                                 int16 useHighRes, const PMString& projectFolder, const FindingReceiver& findings) {
    TDocumentBuilder builder;
    builder.useMM = useMM;
    builder.useHighRes = useHighRes;
    builder.projectFolder = projectFolder;
    builder.findingReceiver = findings;
    builder.Build(document, root, exportSWF);
    return builder.notes;
}

// Tables of contents and indexes of a Book: each of tocDocuments in order.
void UpdateTablesOfContents(const PMString& projectFolder, const K2Vector<UIDRef>& tocDocuments,
                            const FindingReceiver& findings) {
    TTOCHelper helper(projectFolder);
    helper.findingReceiver = findings;
    for (const UIDRef& document : tocDocuments) helper.UpdateTOC(document);
}

// ": " and the fonts by family and face, each quoted, after the text
// (nothing for none).
void AppendFontNames(PMString& text, const std::vector<std::pair<PMString, PMString>>& fonts) {
    for (size_t i = 0; i < fonts.size(); ++i) {
        text.Append(FixedText(i == 0 ? ": \"" : ", \""));
        text.Append(fonts[i].first);
        text.Append(FixedText(" "));
        text.Append(fonts[i].second);
        text.Append(FixedText("\""));
    }
}

// The page counts of the documents, in order.
std::vector<int32> CountPagesOf(const K2Vector<UIDRef>& documents) {
    std::vector<int32> pages;
    pages.reserve(documents.size());
    for (const UIDRef& document : documents) pages.push_back(HostPages::CountPages(document));
    return pages;
}

// Page-reference variables of the Book's documents; with convertVars each
// document also gets its variables turned into text and its last page's
// overflow, before the next document is handled. A document that gains
// pages so has numberAgain called (the book's numbering, so that the next
// document's variables count the moved pages) before the next is handled.
// true when a document gained pages.
bool UpdateBookVariables(const PMString& projectFolder, K2Vector<UIDRef>& documents, bool convertVars,
                         const FindingReceiver& findings, const std::function<void()>& numberAgain = nullptr) {
    TTOCHelper helper(projectFolder);
    helper.findingReceiver = findings;
    bool pagesAdded = false;
    for (const UIDRef& document : documents) {
        helper.UpdateVariables(document, &documents);
        if (!convertVars) continue;
        helper.ConvertVariablesToText(document);
        const int32 pages = HostPages::CountPages(document);
        helper.DoLastPageOverflow(document);
        if (HostPages::CountPages(document) == pages) continue;
        pagesAdded = true;
        if (numberAgain) numberAgain();
    }
    return pagesAdded;
}

}  // namespace

// ---------------------------------------------------------------- log

void TPublisher::ReportProgress(int32 done, int32 total) {
    if (progressReceiver && total > 0) progressReceiver(std::min(done, total), total);
}

namespace {
// The log's fixed texts: a run writes each of them once or twice a
// document, so each is made once a thread and kept.
const PMString& FixedText(const char* text) { return GetKeptText<PMString>(text); }
}  // namespace

void TPublisher::Info(const char* text) { Info(FixedText("Publish"), FixedText(text)); }
void TPublisher::Info(const PMString& text) { Info(FixedText("Publish"), text); }
void TPublisher::Info(const PMString& tag, const PMString& text) {
    if (logWriter) logWriter->WriteInfo(tag, text);
}
void TPublisher::Error(const char* text) { Error(FixedText("Publish"), FixedText(text)); }
void TPublisher::Error(const PMString& text) { Error(FixedText("Publish"), text); }
void TPublisher::Error(const PMString& function, const PMString& text) {
    if (logWriter) logWriter->WriteError(function, text);
}
std::function<void(const UIDRef& document, const XMLReference& element, const PMString& words)>
TPublisher::TellFindings() {
    if (!findingReceiver) return nullptr;
    return [this](const UIDRef& document, const XMLReference& element, const PMString& words) {
        IDFile file;
        if (HostDocuments::GetFile(document, &file))
            findingReceiver(FileUtils::IDFileToPMString(file), HostXML::GetSourceLine(element), words);
    };
}

void TPublisher::ErrorInFull(const PMString& function, const PMString& entry, const PMString& words) {
    // told only of an entry that is written
    if (!logWriter || !logWriter->enabled) return;
    if (errorWordsReceiver) errorWordsReceiver(words);
    Error(function, entry);
}

bool TPublisher::IsStopping() {
    if (!stopped && stopAsked && stopAsked()) {
        stopped = true;
        Info(kStoppedRun);
    }
    return stopped;
}

void TPublisher::WriteFailed(const char* step, const PMString& path, const char* function, std::string reason) {
    if (reason.empty()) reason = FileUtils::GetLastWriteFailure();
    if (reason.empty()) reason = "it could not be written";
    PMString text(step);
    text.Append(": ");
    text.Append(path);
    text.Append(": ");
    text.Append(PMString(reason));
    text.Append(".");
    Error(FixedText(function), text);
}

bool TPublisher::ClaimOutput(const PMString& path, const PMString& function, const char* refusal) {
    RunFiles::Held held;
    if (!runFiles || runFiles->Claim(path, &held)) return true;
    // The step's refusal, then the output and the file it would replace.
    PMString text(refusal);
    text.Append(path.IsEmpty() ? "." : ":");
    if (!path.IsEmpty()) {
        text.Append(" ");
        text.Append(path);
        text.Append(held.role == RunFiles::kEarlierOutput ? " would replace " : " would write over ");
        text.Append(held.path);
        text.Append(", ");
        text.Append(held.role);
        text.Append(".");
    }
    Error(function, text);
    return false;
}

void TPublisher::CollectInputs(const TProjectText& text, const PMString& folder, RunFiles& files) {
    const auto existing = [](const PMString& path) {
        return !path.IsEmpty() && FileUtils::DoesFileExist(IDFile(path)) && !FileUtils::IsDirectory(IDFile(path));
    };
    // Masters, as the run finds them, and every file a master links to.
    std::set<std::string> masters;
    const PMString masterName("MasterFilename");
    for (int32 at = text.Find("MasterFilename", 0); at >= 0; at = text.Find("MasterFilename", at + 1)) {
        const PMString master = GetFullPath(text.GetAttributeValue(masterName, at), folder);
        files.AddInput(master, "a master the run opens");
        if (existing(master)) masters.insert(master.GetUTF8String());
    }
    for (const std::string& master : masters) {
        const IDFile file(master);
        UIDRef document = HostDocuments::FindDocument(file);
        const bool opened = !HostDocuments::IsDocument(document);
        if (opened) document = HostDocuments::OpenDocument(file);
        if (!HostDocuments::IsDocument(document)) continue;
        for (int32 i = 0; i < HostLinks::CountLinks(document); ++i) {
            const IDFile linked =
                HostLinks::GetURI(UIDRef(document.GetDataBase(), HostLinks::GetNthLink(document, i))).ToFile();
            if (!linked.IsEmpty()) files.AddInput(FileUtils::IDFileToPMString(linked), "a file a master links to");
        }
        if (opened) HostDocuments::CloseDocument(document);
    }
    // Images and scripts: the path as written, its file name in the project
    // folder, and (for item scripts) the path below the project folder.
    for (const InputAttribute& input : kInputAttributes) {
        const PMString name(input.name);
        for (int32 at = text.Find(input.name, 0); at >= 0; at = text.Find(input.name, at + 1)) {
            const PMString value = DecodeReferences(text.GetAttributeValue(name, at));
            if (value.IsEmpty()) continue;
            std::vector<PMString> candidates = {value, GetFullPath(value, folder)};
            if (input.keepsFolders) {
                PMString below(value);
                TGeneric::ReplaceString(below, PMString("\\"), PMString("/"));
                PMString path(folder);
                path.Append("/");
                path.Append(below);
                candidates.push_back(path);
            }
            for (const PMString& candidate : candidates)
                if (existing(candidate)) files.AddInput(candidate, input.role);
        }
    }
}

// ---------------------------------------------------------------- envelope helpers

PMString TPublisher::GetAttributeValue(const PMString* text, PMString name, int32 start) {
    if (!text) return PMString();
    return TProjectText(*text).GetAttributeValue(name, start);
}

PMString TPublisher::CompileFileName(const PMString& projectText, PMString projectFolder, int32 index,
                                     PMString extension) {
    return CompileFileName(TProjectText(projectText), projectFolder, index, extension);
}

PMString TPublisher::CompileFileName(const TProjectText& text, const PMString& projectFolder, int32 index,
                                     const PMString& extension) {
    bool newIdentity = false;
    PMString path = CompileFileStem(text, projectFolder, index, &newIdentity);
    path.Append(extension);
    Info(Join("compiled filename: ", path));
    return path;
}

PMString TPublisher::GetFullPath(const PMString& name, const PMString& projectFolder) {
    // the last component, after "/" or "\" (neither is half of a surrogate pair)
    const std::u16string& units = name.GrabUTF16Buffer();
    const size_t cut = units.find_last_of(u"/\\");
    if (units.empty() || cut + 1 == units.size()) return PMString();
    PMString path(projectFolder);
    path.Append(FixedText("/"));
    if (cut == std::u16string::npos)
        AppendHarmlessName(path, name);
    else
        AppendHarmlessName(path, PMString(units.substr(cut + 1)));
    return path;
}

bool16 TPublisher::IsFileAlreadyOpen(const IDFile& file, UIDRef* document) {
    if (document) *document = UIDRef::gNull;
    if (file.IsEmpty()) return kFalse;
    const UIDRef d = HostDocuments::FindDocument(file);
    if (!d.GetDataBase()) return kFalse;
    if (document) *document = d;
    return kTrue;
}

void TPublisher::RunScript(const UIDRef& document, const XMLReference& element, const PMString& projectFolder) {
    if (!HostDocuments::IsDocument(document)) return;
    static const WideString kScriptFilename("ScriptFilename");
    ForEachDocumentElement(element, [&](const XMLReference& d) {
        InterfacePtr<IIDXMLElement> e(d.Instantiate());
        if (!e) return;
        const PMString script(e->GetAttributeValue(kScriptFilename));
        if (script.IsEmpty()) return;
        // The path as written, then its file name in the project folder;
        // either way only a file inside the project folder runs.
        const std::string folder = projectFolder.GetUTF8String();
        std::string path = script.GetUTF8String();
        if (!(AFile::Exists(IDFile(path)) && FileUtils::LiesInside(path, folder))) {
            path = GetFullPath(script, projectFolder).GetUTF8String();
            if (path.empty() || !AFile::Exists(IDFile(path)) || !FileUtils::LiesInside(path, folder)) return;
        }
        HostScripts::RunScript(IDFile(path));
    });
}

void TPublisher::MakePages(const UIDRef& document, const XMLReference& element) {
    if (!HostDocuments::IsDocument(document)) return;
    IDataBase* db = document.GetDataBase();
    ForEachDocumentElement(element, [&](const XMLReference& d) {
        InterfacePtr<IIDXMLElement> e(d.Instantiate());
        if (!e) return;
        static const WideString kPageCount("PageCount");
        const WideString pageCount = e->GetAttributeValue(kPageCount);
        if (pageCount.IsEmpty()) return;
        const bool wantOdd = TGeneric::CompareWStr(pageCount, WideString("Odd"), 0) == 1;
        const int32 pages = HostPages::CountPages(document);
        if (pages < 1 || ((pages % 2) == 1) == wantOdd) return;
        const UIDRef last(db, HostPages::GetNthPage(document, pages - 1));
        const UIDRef master(db, HostMasters::GetAppliedMaster(last));
        const UIDList added = HostPages::CreatePages(UIDRef(db, HostSpreads::GetSpreadOf(last)), -1, 1);
        if (!added.IsEmpty() && master.GetUID().IsValid()) HostMasters::ApplyMaster(added, master);
    });
}

void TPublisher::UpdateBookNumbering(UIDRef book, const PMString& bookTag) {
    const TProjectText tag(bookTag);
    if (tag.GetAttributeValue("UpdateBook", 0) == PMString("False")) return;
    const PMString order = tag.GetAttributeValue("PageOrder", 0);
    BookNumberingOptions options;
    options.pageOrder = EqualsIgnoringCase(order, "Previous") ? 0 : EqualsIgnoringCase(order, "Even") ? 2 : 1;
    options.insertBlankPage = EqualsIgnoringCase(tag.GetAttributeValue("BlankPage", 0), "True");
    options.autoUpdate = EqualsIgnoringCase(tag.GetAttributeValue("AutoUpdate", 0), "False") ? kFalse : kTrue;
    HostBooks::SetNumberingOptions(book, options);
    HostBooks::Repaginate(book);
}

// ---------------------------------------------------------------- reading and cutting

bool TPublisher::HoldProjectFolder(FileUtils::FileLock& lock, const PMString& folder) {
    FileUtils::FileLock::State state = lock.TryLock();
    if (state == FileUtils::FileLock::State::kBusy) {
        Info(Join("waiting for another run in the project folder: ", folder));
        if (waitingReceiver) waitingReceiver(folder);
        // The lock is asked for again and again rather than waited on, so
        // that a stop asked meanwhile ends the wait.
        while ((state = lock.TryLock()) == FileUtils::FileLock::State::kBusy) {
            if (IsStopping()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    if (state == FileUtils::FileLock::State::kLocked) return true;
    // a lock file that stands there (another user's, say) is named, not the folder
    OwnFileFailed(folder, lock.GetFile(), lock.GetFailure(),
                  lock.GetFailureCode() == 0 ? OwnFailure::kNotOwn
                  : lock.IsFileFailure()     ? OwnFailure::kLockFile
                                             : OwnFailure::kFolder);
    return false;
}

void TPublisher::OwnFileFailed(const PMString& folder, const IDFile& file, const std::string& why, OwnFailure failure) {
    Info("Error opening temp file");
    const std::string cause = why.empty() ? std::string("it cannot be written") : why;
    PMString text;
    switch (failure) {
        case OwnFailure::kNotOwn:
            // a name the run keeps for itself holds something else: named, and left
            text.Append(FileUtils::IDFileToPMString(file));
            text.Append(PMString(" is " + why +
                                 "; the run keeps this name in the project folder for a file of its own, and leaves "
                                 "what stands there as it is."));
            break;
        case OwnFailure::kFolder:
            text.Append("cannot write into the project folder ");
            text.Append(folder);
            text.Append(PMString(": " + cause + "."));
            break;
        case OwnFailure::kLockFile:
        case OwnFailure::kFile:
            text.Append(failure == OwnFailure::kLockFile ? "cannot take the lock file "
                                                         : "cannot make the Document's XML file ");
            text.Append(FileUtils::IDFileToPMString(file));
            text.Append(PMString(": " + cause + "."));
            break;
    }
    Error(text);
}

PMString TPublisher::Publish(PMString projectFile, int16 snapshot, PMString snapshotFile, PMString resolution,
                             int16 wholePage) {
    const UnreportedCommands unreported;
    stopped = false;
    snapshotFailure.clear();
    snapshotWritten = false;
    Info("Start of publishing instance");
    const std::string projectPath = NormalPath(projectFile.GetUTF8String());
    // A folder, FIFO or device is refused without waiting on it.
    FILE* f = projectFile.IsEmpty() ? nil : FileUtils::OpenRegularFile(IDFile(projectPath));
    if (!f) {
        Error(kProjectNotFound);
        return PMString();
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(f, &std::fclose);
    Info("Obtaining file size");
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::rewind(f);
    Info(Join("file size: ", static_cast<int64>(size)));
    Info("Allocating memory");
    if (size < 1) {
        Info("file empty");
        return PMString();
    }
    // The bytes are read once and become the project text itself.
    std::string buffer;
    try {
        buffer.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return PMString();
    }
    Info("Loading file in buffer");
    const size_t read = std::fread(buffer.data(), 1, buffer.size(), f);
    buffer.resize(read);
    Info(Join("buffer size: ", static_cast<int64>(read)));
    const std::string_view bytes(buffer);

    Info("Reading XML");
    // A file that is not well-formed XML (one cut short, say) is refused
    // before anything is written: read in part it would replace good
    // outputs with empty ones.
    const TXMLCheckResult check = TXMLCheck::CheckWellFormed(bytes);
    if (!check.wellFormed) {
        Error(PMString("The project file is not well-formed XML: " + check.reason + " (line " +
                       std::to_string(check.line) + ", column " + std::to_string(check.column) + ")."));
        return PMString();
    }
    const size_t declStart = bytes.find("<?xml");
    if (declStart == std::string_view::npos) return PMString();
    const size_t declClose = bytes.find("?>", declStart);
    if (declClose == std::string_view::npos) return PMString();  // a declaration without its end
    const std::string_view declaration = bytes.substr(declStart, declClose + 2 - declStart);
    if (bytes.find("<Documents") == std::string_view::npos) return PMString();

    const PMString folder(fs::path(projectPath).parent_path().string());
    // The run holds its project folder until it ends: a second run there
    // waits, so no two runs share the XML files cut under the same names.
    FileUtils::FileLock lock(IDFile(UTF8Of(folder) + "/" + kFolderLockName));
    if (!HoldProjectFolder(lock, folder)) return PMString();
    // A run killed while it wrote left the temporary files of its safe
    // writes beside their targets: they go now.
    FileUtils::RemoveLeftTemporaryFiles(IDFile(folder));
    CutDocuments cut;
    cut.folder = folder;
    cut.projectName = PMString(fs::path(projectPath).filename().string());
    cut.declaration = std::string(declaration);
    // Every Document is cut: up to the first whose XML file cannot be made
    // into its file, and each is placed for the Books.
    TDocumentCutter cutter(bytes);
    std::vector<TDocumentCutter::Piece> pieces;
    bool cutting = true;
    for (TDocumentCutter::Piece document; cutter.Next(&document);) {
        pieces.push_back(document);
        if (!cutting) continue;
        if (IsStopping()) {
            // stopped while cutting: the files cut so far go again
            for (size_t number = 1; number <= cut.notes.size(); ++number) cut.Remove(number);
            return PMString();
        }
        const size_t at = document.start, end = document.end;
        const std::string_view xml[] = {declaration, bytes.substr(at, end - at)};
        const size_t number = cut.notes.size() + 1;
        const IDFile cutFile(UTF8Of(XMLFiles::CutName(folder, number)));
        // What is not the run's to write is refused before the name is
        // noted, so that a second signal never removes it; noted before it
        // is made, so that a second signal between the two finds it.
        std::string why = FileUtils::DescribeNotOwnFile(cutFile.GetPath());
        if (!why.empty()) {
            OwnFileFailed(folder, cutFile, why, OwnFailure::kNotOwn);
            cutting = false;
            continue;
        }
        cut.notes.emplace_back(cutFile.GetPath());
        // A file at the name is the leftover of a run (this user's or
        // another's, killed): it is made anew.
        const FileUtils::OwnWrite written = FileUtils::RemakeOwnFilePieces(cutFile, xml, 2, &why);
        if (written == FileUtils::OwnWrite::kKept) {
            // another user's leftover that this user may neither remove nor
            // write: left, and the Document's XML kept for its import
            cut.notes.back() = FileUtils::TemporaryFileNote();
            cut.kept.emplace(number, std::string(declaration).append(xml[1]));
            PMString kept = Join("Document XML kept in memory: ", FileUtils::IDFileToPMString(cutFile));
            kept.Append(PMString(" holds another run's file, which " + why + "; it is left as it is"));
            Info(kept);
        } else if (written != FileUtils::OwnWrite::kWritten) {
            // Nothing of the run's stands there: the note goes, and this
            // Document and the later ones get no XML file (they are not
            // built, and their earlier files stay as they were).
            cut.notes.pop_back();
            OwnFileFailed(folder, cutFile, why,
                          written == FileUtils::OwnWrite::kNotOwn ? OwnFailure::kNotOwn : OwnFailure::kFile);
            cutting = false;
            continue;
        }
        cut.pieces.emplace_back(static_cast<int32>(at), static_cast<int32>(end - at));
    }
    const size_t cutFiles = cut.notes.size();
    Info("Freeing buffer");
    file.reset();
    TProjectText text = TProjectText::FromBytes(std::move(buffer));
    const DocumentPlaces documents = PlaceDocuments(pieces, cutter, text.IsOfBytes());

    const int32 declEnd = text.Find("?>", std::max(0, text.Find("<?xml", 0)));
    const int32 projectIndex = declEnd < 0 ? -1 : text.Find("<Project", declEnd + 2);
    if (projectIndex < 0) return PMString();
    const PMString units = text.GetAttributeValue("Units", projectIndex);
    const PMString requestSender = text.GetAttributeValue("RequestSender", projectIndex);
    const int16 useMM = EqualsIgnoringCase(units, "mm") ? 1 : 0;
    const int16 closeDocuments =
        (LocaleSetting::IsProductClass(kServerProductFS) || requestSender != PMString("1")) ? 1 : 0;

    Info("Reading book");
    cutDocuments = &cut;
    struct EndOfCut {
        TPublisher* publisher;
        ~EndOfCut() { publisher->cutDocuments = nil; }
    } endOfCut{this};
    const K2Vector<PMString> results =
        PublishBooks(text, documents, snapshot, PMString(projectPath), XMLFiles(folder, cutFiles), useMM, snapshotFile,
                     resolution, wholePage, closeDocuments, projectIndex);
    PMString joined;
    for (const PMString& r : results) {
        joined.Append(r);
        joined.Append(";");
    }
    Info(Join("result files size: ", static_cast<int64>(results.size())));
    Info(kEndOfRun);
    return joined;
}

// ---------------------------------------------------------------- Books

K2Vector<PMString> TPublisher::PublishAllBooks(const PMString& projectText, int16 snapshot, PMString projectFile,
                                               const K2Vector<PMString>& tempFiles, int16 useMM, PMString snapshotFile,
                                               PMString resolution, int16 wholePage, int16 closeDocuments,
                                               int32 projectIndex) {
    TProjectText text(projectText);
    // the Documents as the text's characters encode them
    const std::string bytes = projectText.GetUTF8String();
    TDocumentCutter cutter(bytes);
    std::vector<TDocumentCutter::Piece> pieces;
    for (TDocumentCutter::Piece document; cutter.Next(&document);) pieces.push_back(document);
    return PublishBooks(text, PlaceDocuments(pieces, cutter, false), snapshot, projectFile, XMLFiles(tempFiles), useMM,
                        snapshotFile, resolution, wholePage, closeDocuments, projectIndex);
}

TPublisher::DocumentPlaces TPublisher::PlaceDocuments(const std::vector<TDocumentCutter::Piece>& pieces,
                                                      const TDocumentCutter& cutter, bool ofBytes) {
    const auto at = [ofBytes](size_t byte, size_t character) { return static_cast<int32>(ofBytes ? byte : character); };
    DocumentPlaces documents;
    documents.places.reserve(pieces.size());
    for (const TDocumentCutter::Piece& piece : pieces)
        documents.places.push_back(
            DocumentPlace{at(piece.start, piece.startCharacter), at(piece.close, piece.closeCharacter), piece.line});
    if (cutter.EndedShort()) documents.shortAt = at(cutter.GetShortStart(), cutter.GetShortStartCharacter());
    return documents;
}

K2Vector<PMString> TPublisher::PublishBooks(TProjectText& text, const DocumentPlaces& documents, int16 snapshot,
                                            const PMString& projectFile, const XMLFiles& tempFiles, int16 useMM,
                                            const PMString& snapshotFile, const PMString& resolution, int16 wholePage,
                                            int16 closeDocuments, int32 projectIndex) {
    K2Vector<PMString> results;
    const int32 booksAt = projectIndex < 0 ? -1 : text.Find("<Books", projectIndex);
    if (booksAt < 0) return results;
    const PMString folder(fs::path(NormalPath(projectFile.GetUTF8String())).parent_path().string());

    // The run's inputs: the project file, the Documents' XML files and every
    // file that the project names as a master.
    RunFiles files(tempFiles);
    files.AddInput(projectFile, "the project file");
    files.AddXMLFiles("a Document's XML file");
    CollectInputs(text, folder, files);
    runFiles = &files;
    struct EndOfRun {
        TPublisher* publisher;
        ~EndOfRun() {
            publisher->runFiles = nil;
            std::string().swap(publisher->heldText);
        }
    } endOfRun{this};

    int32 number = 0;  // the number of the last Document begun, over the whole file
    size_t next = 0;   // the place of the next Document
    bool snapshotTaken = false;
    for (int32 bookAt = text.Find("<Book", booksAt + 6); bookAt >= 0;) {
        BookRun run;
        run.projectFolder = folder;
        run.useMM = useMM;
        run.snapshot = snapshot;
        run.closeDocuments = closeDocuments;
        run.snapshotFile = snapshotFile;
        run.resolution = resolution;
        run.wholePage = wholePage;
        run.snapshotTaken = &snapshotTaken;
        run.keepsFiles = static_cast<bool>(documentDone);
        run.resultsAt = results.size();
        auto attr = [&](const char* name) { return text.GetAttributeValue(name, bookAt); };

        if (EqualsIgnoringCase(attr("CreateBook"), "True")) {
            run.createBook = kTrue;
            run.bookFile = GetFullPath(attr("BookFilename"), folder);
            if (run.bookFile.IsEmpty()) run.bookFile = CompileFileName(text, folder, bookAt, FixedText(".indb"));
            if (EqualsIgnoringCase(attr("ExportPDF"), "True")) {
                run.exportBookPDF = kTrue;
                run.bookPDF = GetFullPath(attr("PDFFilename"), folder);
                if (run.bookPDF.IsEmpty()) run.bookPDF = CompileFileName(text, folder, bookAt, FixedText(".pdf"));
            }
        }
        run.bookDocPDF = GetFullPath(attr("PDFFilename"), folder);
        run.bookDocSWF = GetFullPath(attr("SWFFilename"), folder);
        if (snapshot) {
            Info("Creating snapshot, no book file needed");
            run.createBook = run.exportBookPDF = kFalse;
        }
        // An empty Book ("<Book .../>") ends with its tag; a Book without
        // its end runs to the end of the text, and the reading stops after it.
        bool emptyBook = false;
        const int32 bookTagEnd = text.FindTagEnd(bookAt, emptyBook);
        const int32 bookClose = emptyBook ? bookTagEnd : text.Find("</Book", bookAt);
        bool readingEnds = bookClose < 0;
        run.bookEnd = readingEnds ? text.Length() : bookClose;
        run.printBook = attr("PrintBook");
        run.printPreset = attr("PrintPreset");
        run.useHighRes = EqualsIgnoringCase(attr("UseHighRes"), "True") ? 1 : 0;
        // What the closing steps read of the text, read before the
        // Documents let it go: the Book tag, "<Book" through the first ">"
        // (or the end of the text), and ConvertVars.
        const int32 tagClose = text.Find(">", bookAt);
        run.bookTag = text.Substring(bookAt, (tagClose < 0 ? text.Length() : tagClose + 1) - bookAt);
        run.convertVars = EqualsIgnoringCase(attr("ConvertVars"), "True");
        // The closing steps export each document under its names only then.
        if (!run.createBook && !run.snapshot) {
            const TProjectText tag(run.bookTag);
            run.keepsPDFNames = ExportAsked(tag, "ExportPDF");
            run.keepsSWFNames = ExportAsked(tag, "ExportSWF");
        }

        if (run.createBook) {
            Info("Creating book");
            // A book over an input or an earlier output is not made; the
            // Book's documents are still published. The book is made with
            // its first document (AddToBook) and written at the closing
            // steps, so a Book that makes no document leaves no book.
            run.bookClaimed =
                ClaimOutput(run.bookFile, FixedText("Publish"), "Book of BookFilename attribute could not be saved");
            Info(FixedText("BookFilename"), run.bookFile);
        } else {
            Info("No book needed");
        }
        run.exportSWF = EqualsIgnoringCase(attr("ExportSWF"), "True") ? 1 : 0;
        Info("start of publish all documents");

        // The Book's Documents are those placed after its "<Documents" and
        // before its end, each numbered by its place in the file.
        const int32 documentsAt = text.Find("<Documents", bookAt);
        if (documentsAt >= 0 && documentsAt < run.bookEnd) {
            const std::vector<DocumentPlace>& places = documents.places;
            while (next < places.size() && places[next].start < documentsAt + 10) ++next;
            for (; next < places.size() && places[next].start < run.bookEnd; ++next) {
                if (IsStopping()) break;
                number = static_cast<int32>(next + 1);
                ReportProgress(number - 1, static_cast<int32>(tempFiles.size()));
                if (!PublishDocument(text, run, places[next], number, tempFiles)) {
                    ++next;
                    break;
                }
            }
            // A Document without its end ends the reading here.
            if (documents.shortAt >= documentsAt + 10 && documents.shortAt < run.bookEnd) readingEnds = true;
        }
        FinishBook(run, results);
        if (readingEnds) break;
        bookAt = text.Find("<Book", run.bookEnd);
        // a stop once the last Book wrote its files leaves the run finished
        if (bookAt >= 0 && IsStopping()) break;
    }
    // A stopped run leaves no XML file of a Document it did not reach.
    if (stopped && tempFiles.AreCut() && cutDocuments)
        for (size_t later = static_cast<size_t>(number) + 1; later <= tempFiles.size(); ++later)
            cutDocuments->Remove(later);
    ReportProgress(number, static_cast<int32>(tempFiles.size()));
    return results;
}

bool TPublisher::PublishDocument(TProjectText& text, BookRun& run, const DocumentPlace& place, int32 number,
                                 const XMLFiles& tempFiles) {
    const PMString& folder = run.projectFolder;
    const int32 documentIndex = place.start;
    Info(kPublishingDocument);
    // Each document of a Book without export names gets its own names.
    // They differ in their extension only, so the Document's Name and
    // QuorvaneID are looked up once; a new identity stands in anew in each.
    PMString path;  // the stem, then the extension last given
    int32 extensionLength = 0;
    bool keepStem = false;
    const auto compileFileName = [&](const char* extension) -> const PMString& {
        if (keepStem) {
            path.Truncate(extensionLength);
        } else {
            bool newIdentity = false;
            path = CompileFileStem(text, folder, documentIndex, &newIdentity);
            keepStem = !newIdentity;
        }
        const PMString& ending = FixedText(extension);
        path.Append(ending);
        extensionLength = ending.CharCount();
        Info(Join("compiled filename: ", path));
        return path;
    };
    // The export names are compiled (and told) for every document, and kept
    // only for the closing steps that export under them.
    PMString pdfFile, swfFile;
    if (run.bookDocPDF.IsEmpty()) {
        const PMString& compiled = compileFileName(".pdf");
        if (run.keepsPDFNames) pdfFile = compiled;
    } else if (run.keepsPDFNames) {
        pdfFile = run.bookDocPDF;
    }
    if (run.bookDocSWF.IsEmpty()) {
        const PMString& compiled = compileFileName(".swf");
        if (run.keepsSWFNames) swfFile = compiled;
    } else if (run.keepsSWFNames) {
        swfFile = run.bookDocSWF;
    }
    // where the master's value stands: its line, for the error that it is missing
    int32 masterAt = -1;
    const PMString master = GetFullPath(text.GetAttributeValue("MasterFilename", documentIndex, &masterAt), folder);
    const int32 masterLine =
        master.IsEmpty() || masterAt < 0 ? 0 : place.line + text.CountLineBreaks(place.start, masterAt);
    PMString docFile = GetFullPath(text.GetAttributeValue("DocFilename", documentIndex), folder);
    if (docFile.IsEmpty()) docFile = compileFileName(".indd");
    // The Document's XML, taken before the text lets it go: the import
    // reads it from here; its file is written and deleted all the same.
    std::string cutXML = GetCutDocumentXML(text, number);
    // The run reads on from the Document's end (or the Book's, when that
    // comes first) and nothing before it.
    text.Forget(std::min(place.close, run.bookEnd));
    Info(Join("document filename: ", docFile));

    const IDFile documentFile(UTF8Of(docFile));
    if (IsFileAlreadyOpen(documentFile, nil)) {
        Error("Document of DocFilename attribute is already open.");
        return true;
    }
    // Never over the master, the project file or an earlier output.
    if (!ClaimOutput(docFile, FixedText("Publish"), "Document of DocFilename attribute could not be saved"))
        return true;
    // Whether a file of the Document stands there from before: a book keeps
    // it when the Document fails.
    const bool hadEarlier = IsRegularFileAt(documentFile);
    const auto failed = [&]() {
        KeepEarlierInBook(run, documentFile, docFile, hadEarlier);
        return true;
    };
    Info("Opening master document");
    UIDRef document;
    if (master.IsEmpty()) {
        document = HostDocuments::NewDocument();
    } else {
        const IDFile masterFile(master);
        if (!AFile::Exists(masterFile)) {
            // told with the master looked for, and where the project file names it
            PMString words = Join("Document of MasterFilename attribute not found: ", master);
            if (cutDocuments && masterLine > 0) {
                words.Append(FixedText(" ("));
                words.Append(cutDocuments->projectName);
                words.Append(Join(" line ", static_cast<int64>(masterLine)));
                words.Append(FixedText(")"));
            }
            words.Append(FixedText("."));
            ErrorInFull(FixedText("Publish"), FixedText("Document of MasterFilename attribute not found."), words);
            return failed();
        }
        if (IsFileAlreadyOpen(masterFile, nil)) {
            Error("Document of MasterFilename attribute is already open.");
            return failed();
        }
        ErrorCode error = kSuccess;
        document = HostDocuments::OpenDocument(masterFile, &error);
        if (error != kSuccess || !document.GetDataBase()) {
            Error("Document of MasterFilename attribute could not be opened.");
            return failed();
        }
    }
    if (!HostDocuments::IsDocument(document)) return failed();
    // The document is saved under its own name before anything changes it,
    // so the master file is never written. That first save is held (what it
    // would write, kept in memory) until the Document's import and build
    // have ended well: only then is the document's file written, by the save
    // after the build or with the held bytes, through a temporary file. A
    // Document that fails before (or a run stopped before) leaves an earlier
    // file of that name as it was, and its document is closed unwritten.
    const size_t k = static_cast<size_t>(number);
    HeldSave held(document, heldText);
    if (HostDocuments::SaveDocumentAsText(document, documentFile, held.Text()) != kSuccess) {
        Error("Document of DocFilename attribute could not be saved.");
        HostDocuments::CloseDocument(document);
        return failed();
    }
    held.SetPending();
    if (k < 1 || k > tempFiles.size()) {
        // no XML file: its cutting failed (an error entry told it)
        HostDocuments::CloseDocument(document);
        return failed();
    }
    const IDFile temp(UTF8Of(tempFiles.Name(k)));
    const ErrorCode imported =
        cutXML.empty() ? HostXML::ImportXMLFile(document, temp) : HostXML::ImportXMLString(document, cutXML);
    // Imported, the structure holds the Document: its text is let go
    // before the build rather than held beside it to the run's end.
    std::string().swap(cutXML);
    // The XML file goes once imported; a file the run cut, with its note.
    if (tempFiles.AreCut() && cutDocuments)
        cutDocuments->Remove(k);
    else if (!temp.IsEmpty())
        std::remove(temp.GetPath().c_str());
    if (imported != kSuccess) {
        // Malformed or too deeply nested: the document is neither built
        // nor written.
        Error("XML file could not be imported.");
        HostDocuments::CloseDocument(document);
        return failed();
    }
    Info("XML file imported");

    const XMLReference root = HostXML::GetRootElement(document);
    InterfacePtr<IIDXMLElement> rootElement(root.IsValid() ? root.Instantiate() : nil);
    if (!rootElement) {
        HostDocuments::CloseDocument(document);
        failed();
        return root.IsValid() ? false : true;
    }
    static const WideString kType("Type");
    PMString type(rootElement->GetAttributeValue(kType));
    if (type.IsEmpty()) type = FixedText("Dynamic");
    // the kind of document, each told once
    const bool dynamic = EqualsIgnoringCase(type, "Dynamic");
    const bool contentsOrIndex = EqualsIgnoringCase(type, "TableOfContents") || EqualsIgnoringCase(type, "Index");
    ErrorCode written = kSuccess;
    FileUtils::ForgetLastWriteFailure();
    // A Book's document is written aside until the Book's closing steps
    // are done (see BookRun).
    std::optional<FileUtils::HoldingReplacements> holding(std::in_place, run.heldFiles);
    if (dynamic) {
        for (const PMString& note :
             BuildDocument(document, root, run.exportSWF, run.useMM, run.useHighRes, folder, TellFindings()))
            Error(FixedText("DocumentBuilder"), note);
        if (HostDocuments::IsModified(document)) {
            written = HostDocuments::SaveDocument(document);
            held.Drop();
        }
    }
    if (held.IsPending()) written = held.Write();
    holding.reset();
    if (written != kSuccess) {
        WriteFailed("Document of DocFilename attribute could not be saved", docFile);
        HostDocuments::CloseDocument(document);
        return failed();
    }
    run.heldDocuments.push_back(BookRun::HeldDocument{docFile, hadEarlier});
    const bool listed = dynamic || contentsOrIndex || EqualsIgnoringCase(type, "Static");
    if (listed) {
        run.documents.push_back(document);
        run.heldOf.push_back(run.heldDocuments.size() - 1);
        if (run.keepsFiles) run.documentFiles.push_back(std::move(docFile));
        if (run.keepsPDFNames) run.documentPDF.push_back(std::move(pdfFile));
        if (run.keepsSWFNames) run.documentSWF.push_back(std::move(swfFile));
    } else {
        // a document the run leaves open
        run.unlisted.emplace_back(document, run.keepsFiles ? docFile : PMString());
    }
    if (contentsOrIndex) run.tocDocuments.push_back(document);

    // The host's post-import command, when the host has it.
    if (ICommand* raw = CmdUtils::CreateCommand(ClassID(0xBF5B))) {
        InterfacePtr<ICommand> cmd(raw);
        cmd->SetItemList(UIDList(document));
        CmdUtils::ProcessCommand(cmd);
    }
    RunScript(document, root, folder);
    MakePages(document, root);
    AddToBook(run, documentFile);
    return true;
}

std::string TPublisher::GetCutDocumentXML(const TProjectText& text, int32 number) const {
    if (!cutDocuments || number < 1 || static_cast<size_t>(number) > cutDocuments->pieces.size()) return std::string();
    const auto kept = cutDocuments->kept.find(static_cast<size_t>(number));
    if (kept != cutDocuments->kept.end()) return kept->second;
    const std::pair<int32, int32>& piece = cutDocuments->pieces[static_cast<size_t>(number) - 1];
    const std::string_view bytes = text.GetFileBytes(piece.first, piece.second);
    if (bytes.empty()) return std::string();
    std::string xml;
    xml.reserve(cutDocuments->declaration.size() + bytes.size());
    xml.append(cutDocuments->declaration).append(bytes);
    return xml;
}

void TPublisher::AddToBook(BookRun& run, const IDFile& documentFile) {
    if (!run.createBook) return;
    if (run.bookClaimed && !run.book.GetDataBase()) {
        run.bookClaimed = false;  // one try
        // written whole at the Book's closing steps, over an earlier book
        // only then
        const IDFile bookFile(run.bookFile);
        run.book = HostBooks::NewUnsavedBook(bookFile);
        if (!run.book.GetDataBase())
            WriteFailed("Book of BookFilename attribute could not be saved", run.bookFile, "Publish",
                        FileUtils::IsDirectory(bookFile) ? "a folder" : "a book of that file is open");
    }
    if (HostBooks::IsBook(run.book)) HostBooks::AddDocuments(run.book, {documentFile});
}

void TPublisher::KeepEarlierInBook(BookRun& run, const IDFile& file, const PMString& path, bool hadEarlier) {
    // a book that is made (or is still to be made with the next document)
    if (!run.MakesBook()) return;
    if (!hadEarlier) {
        Error(Join(kMadeWithout, path));
        return;
    }
    const UIDRef earlier = OpenEarlierForBook(run, file, path);
    if (!earlier.GetDataBase()) return;
    run.documents.push_back(earlier);
    run.heldOf.push_back(BookRun::kKeptEarlier);
    if (run.keepsFiles) run.documentFiles.push_back(path);
    if (run.keepsPDFNames) run.documentPDF.push_back(PMString());
    if (run.keepsSWFNames) run.documentSWF.push_back(PMString());
    AddToBook(run, file);
}

UIDRef TPublisher::OpenEarlierForBook(BookRun& run, const IDFile& file, const PMString& path) {
    // The earlier file takes the Document's place: opened so that the
    // book's numbering counts its pages, and left as it is on disk.
    ErrorCode error = kSuccess;
    const UIDRef earlier = HostDocuments::OpenDocument(file, &error);
    if (error != kSuccess || !HostDocuments::IsDocument(earlier)) {
        if (earlier.GetDataBase()) HostDocuments::CloseDocument(earlier);
        run.keepsEarlierBook = true;
        Error(Join("Book of BookFilename attribute is not written: the earlier file of the Document cannot be opened, "
                   "so the earlier book and its PDF are kept: ",
                   path));
        return UIDRef::gNull;
    }
    Error(Join(kKeepsEarlier, path));
    return earlier;
}

void TPublisher::LeaveOutOfBook(BookRun& run, const IDFile& file, const PMString& path) {
    // The book lists no file that is not there.
    if (HostBooks::IsBook(run.book)) {
        for (int32 i = 0; i < HostBooks::CountContents(run.book); ++i) {
            const UIDRef content(run.book.GetDataBase(), HostBooks::GetNthContent(run.book, i));
            if (HostBooks::GetContentFile(content) == file) {
                HostBooks::RemoveContent(content);
                break;
            }
        }
    }
    Error(Join(kMadeWithout, path));
}

void TPublisher::ForgetHeldDocument(BookRun& run, size_t index) {
    BookRun::HeldDocument& document = run.heldDocuments[index];
    if (document.forgotten) return;
    document.forgotten = true;
    run.heldFiles.Discard(UTF8Of(document.file));
    // without a book the error entry of its save or placing tells it all
    if (!run.MakesBook()) return;
    if (document.hadEarlier)
        Error(Join(kKeepsEarlier, document.file));
    else
        LeaveOutOfBook(run, IDFile(UTF8Of(document.file)), document.file);
}

void TPublisher::DropFailedSave(BookRun& run, size_t index) {
    const size_t held = run.heldOf[index];
    BookRun::HeldDocument& document = run.heldDocuments[held];
    const PMString& path = document.file;
    WriteFailed("Document of DocFilename attribute could not be saved", path);
    if (!HostBooks::IsBook(run.book)) {
        ForgetHeldDocument(run, held);
        return;
    }
    // What is held of it is not finished: the book holds its earlier file
    // at its place, or lists it no more, and the documents after it are
    // numbered by what the book holds before any of them is saved.
    document.forgotten = true;
    const IDFile file(UTF8Of(path));
    run.heldFiles.Discard(file.GetPath());
    HostDocuments::CloseDocument(run.documents[index]);
    run.documents[index] = UIDRef::gNull;
    run.heldOf[index] = BookRun::kKeptEarlier;
    if (document.hadEarlier)
        run.documents[index] = OpenEarlierForBook(run, file, path);
    else
        LeaveOutOfBook(run, file, path);
    UpdateBookNumbering(run.book, run.bookTag);
}

void TPublisher::PlaceHeldDocuments(BookRun& run, K2Vector<PMString>& results, bool stopping) {
    // Stopped: nothing is put in place. A book's Documents without an
    // earlier file are named as unfinished; in a Book without book every
    // file held is named as not written, the documents and their exports.
    if (stopping) {
        run.heldFiles.Discard();
        for (const BookRun::HeldDocument& document : run.heldDocuments) {
            if (!document.hadEarlier)
                Info(Join(kUnfinishedDocument, document.file));
            else if (!run.createBook && !document.forgotten)
                Info(Join(kUnfinishedOutput, document.file));
        }
        for (const BookRun::HeldExport& held : run.heldExports) Info(Join(kUnfinishedOutput, held.file));
        return;
    }
    // Each file that cannot be put in place is named with its step and the
    // reason (an export whose document is not put in place stays as it was
    // with it); the others are put in place all the same.
    std::vector<std::string> placed;
    if (!run.heldFiles.PlaceAll(&placed)) {
        const std::vector<std::pair<std::string, std::string>> failures = run.heldFiles.GetFailures();
        for (const auto& [target, reason] : failures) {
            const char* step = "Document of DocFilename attribute could not be saved";
            for (const BookRun::HeldExport& held : run.heldExports)
                if (IDFile(held.file).GetPath() == target) step = held.step;
            OutputFailed(step, PMString(target), "Publish", reason);
        }
        // all in place, but a folder could not be made durable
        if (failures.empty())
            Error(Join("Document of DocFilename attribute could not be saved: ", PMString(run.heldFiles.GetFailure())));
    }
    const std::set<std::string> placedFiles(placed.begin(), placed.end());
    std::vector<PMString> made;
    for (size_t i = 0; i < run.heldDocuments.size(); ++i) {
        if (placedFiles.count(UTF8Of(run.heldDocuments[i].file)))
            made.push_back(run.heldDocuments[i].file);
        else
            ForgetHeldDocument(run, i);
    }
    // first among the Book's files (after its book, which is put before
    // them), and the exports after them
    results.insert(results.begin() + static_cast<std::ptrdiff_t>(run.resultsAt), made.begin(), made.end());
    for (const BookRun::HeldExport& held : run.heldExports)
        if (placedFiles.count(IDFile(held.file).GetPath())) results.push_back(held.file);
}

void TPublisher::RemakeContents(BookRun& run) {
    const std::vector<int32> taken = CountPagesOf(run.tocDocuments);
    TTOCHelper helper(run.projectFolder);
    helper.findingReceiver = TellFindings();
    for (const UIDRef& document : run.tocDocuments) helper.RemakeTOC(document);
    UpdateBookNumbering(run.book, run.bookTag);
    // Made once more, contents that take other pages again are told, not
    // made again: their page numbers may miss by the pages they took.
    const std::vector<int32> pages = CountPagesOf(run.tocDocuments);
    for (size_t i = 0; i < pages.size(); ++i) {
        IDFile file;
        if (pages[i] != taken[i] && HostDocuments::GetFile(run.tocDocuments[i], &file))
            Info(Join(kContentsUnsettled, FileUtils::IDFileToPMString(file)));
    }
}

void TPublisher::TellClosing(ClosingStep step, size_t count, size_t total) {
    if (closingProgress) closingProgress(step, static_cast<int32>(count), static_cast<int32>(total));
}

void TPublisher::HandOn(const BookRun& run, size_t index, bool made) {
    if (made && !stopped && documentDone && run.keepsFiles)
        documentDone(run.documents[index], run.documentFiles[index], run.useHighRes != 0);
}

// The exports in its scope are written aside into the group (the run's
// check of what they wrote looks there).
class TPublisher::HeldOutputs {
public:
    HeldOutputs(TPublisher& publisher, FileUtils::HeldReplacements& group)
        : fPublisher(publisher), fHolding(group), fOuter(publisher.heldOutputs) {
        publisher.heldOutputs = &group;
    }
    ~HeldOutputs() { fPublisher.heldOutputs = fOuter; }
    HeldOutputs(const HeldOutputs&) = delete;
    HeldOutputs& operator=(const HeldOutputs&) = delete;

private:
    TPublisher& fPublisher;
    FileUtils::HoldingReplacements fHolding;
    FileUtils::HeldReplacements* fOuter;
};

bool TPublisher::IsWrittenWhole(const IDFile& file) const {
    if (heldOutputs) return heldOutputs->IsHeld(file.GetPath());
    // a device or FIFO at the name took the bytes and shows no file
    return AFile::Exists(file) ||
           FileUtils::FindWritePlace(file.GetPath()).kind == FileUtils::WritePlace::Kind::kStream;
}

void TPublisher::StopInExport(const PMString& path) {
    if (!stopped) {
        stopped = true;
        Info(kStoppedRun);
    }
    Info(Join(kUnfinishedOutput, path));
}

void TPublisher::OutputFailed(const char* step, const PMString& path, const char* function, std::string reason) {
    if (IsStopping())
        StopInExport(path);
    else
        WriteFailed(step, path, function, std::move(reason));
}

void TPublisher::SaveBookDocuments(BookRun& run) {
    const size_t count = run.documents.size();
    run.missingFonts.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        // an earlier file the book keeps: never written nor handed on
        if (run.heldOf[i] == BookRun::kKeptEarlier || IsStopping()) continue;
        TellClosing(ClosingStep::kSavingDocuments, i + 1, count);
        const UIDRef document = run.documents[i];
        run.missingFonts[i] = MissingFonts(document);
        if (run.missingFonts[i] > 0) {
            run.missingFontTotal += run.missingFonts[i];
            // named in the book PDF's error entry, each once
            if (run.exportBookPDF)
                for (auto& font : HostFonts::GetMissingFonts(document))
                    if (std::find(run.missingFontNames.begin(), run.missingFontNames.end(), font) ==
                        run.missingFontNames.end())
                        run.missingFontNames.push_back(std::move(font));
        }
        if (HostDocuments::IsModified(document)) {
            Info("trying to save document");
            FileUtils::ForgetLastWriteFailure();
            // written aside until the Book's documents are put in place
            const auto save = [&] {
                const FileUtils::HoldingReplacements holding(run.heldFiles);
                return HostDocuments::SaveDocument(document);
            };
            if (save() != kSuccess) DropFailedSave(run, i);
        }
        // a book's documents are handed on once saved, the others after
        // their exports
        if (run.createBook) HandOn(run, i, run.IsMade(i));
    }
}

void TPublisher::ExportBookDocuments(BookRun& run) {
    const size_t count = run.documents.size();
    const bool exportsDocuments = !run.snapshot;
    // a stop is looked for before exports that write a file
    const bool writes = run.keepsPDFNames || run.keepsSWFNames;
    const TProjectText tag = exportsDocuments && count > 0 ? TProjectText(run.bookTag) : TProjectText();
    for (size_t i = 0; i < count; ++i) {
        const UIDRef& document = run.documents[i];
        // one whose save failed is neither exported nor handed on
        const bool made = run.IsMade(i);
        if (made && exportsDocuments && !stopped && !(writes && IsStopping())) {
            TellClosing(ClosingStep::kExportingDocuments, i + 1, count);
            const PMString none;
            const PMString& pdf = run.keepsPDFNames ? run.documentPDF[i] : none;
            const PMString& swf = run.keepsSWFNames ? run.documentSWF[i] : none;
            // written aside with the documents, each put in place with its
            // document only
            const std::string documentFile = UTF8Of(run.heldDocuments[run.heldOf[i]].file);
            const auto hold = [&](const PMString& file, const char* step) {
                run.heldFiles.Tie(IDFile(file).GetPath(), documentFile);
                run.heldExports.push_back(BookRun::HeldExport{file, step});
            };
            const HeldOutputs holding(*this, run.heldFiles);
            if (ExportDocToPDF(document, tag, run.missingFonts[i], pdf))
                hold(pdf, "Document could not be exported to PDF");
            if (!stopped && ExportDocToSWF(document, tag, swf)) hold(swf, "Document could not be exported to SWF");
        }
        HandOn(run, i, made);
        if (run.closeDocuments) HostDocuments::CloseDocument(document);
    }
}

void TPublisher::FinishBook(BookRun& run, K2Vector<PMString>& results) {
    // A run stopped before the closing steps (or during them) writes
    // nothing more: no document saved again, no export, no book.
    const bool haveBook = HostBooks::IsBook(run.book);
    if (!IsStopping()) {
        Info(kEndOfDocuments);
        Info("Updating toc and indexes");
        // A book's tables of contents list the book's page numbers: the
        // book is numbered before them, and again after them for the pages
        // they added; contents that took other pages so (their flow) are
        // made once more from the new numbering.
        const bool numbersContents = haveBook && !run.tocDocuments.empty();
        const std::vector<int32> contentsPages =
            numbersContents ? CountPagesOf(run.tocDocuments) : std::vector<int32>();
        if (numbersContents) UpdateBookNumbering(run.book, run.bookTag);
        UpdateTablesOfContents(run.projectFolder, run.tocDocuments, TellFindings());
        if (haveBook) UpdateBookNumbering(run.book, run.bookTag);
        if (numbersContents && CountPagesOf(run.tocDocuments) != contentsPages) RemakeContents(run);

        Info("start of converting variables");
        // A book's document that gains pages by its last page's overflow
        // moves every later page: the book is numbered again before the
        // next document's variables are made; then the contents are made
        // once more from the new numbering and the variables filled again
        // (those turned into text stay as they were made).
        const std::function<void()> numberAgain = [&] { UpdateBookNumbering(run.book, run.bookTag); };
        const bool pagesAdded = UpdateBookVariables(run.projectFolder, run.documents, run.convertVars, TellFindings(),
                                                    haveBook ? numberAgain : nullptr);
        if (pagesAdded && haveBook) {
            if (numbersContents) RemakeContents(run);
            UpdateBookVariables(run.projectFolder, run.documents, false, nullptr);
        }
        Info("end of converting variables");

        if (run.snapshot) {
            Info("Creating snapshot");
            // Later Books do not replace the snapshot of the run's first document.
            if (!run.documents.empty() && !*run.snapshotTaken) {
                CreateSnapShot(run.documents.front(), run.snapshotFile, run.resolution, run.wholePage);
                *run.snapshotTaken = true;
            }
        } else {
            Info("no snapshot needed");
        }
        if (run.documents.empty()) Info("number of documents empty");
    }

    // Each listed document is saved again (aside), then the documents are
    // put in place together: in a Book without book with their exports,
    // written aside too, once the last is written, so that a PDF or SWF
    // never stands beside a document it does not show (a stop or a kill
    // before leaves each document and export as it was); a book's just
    // before the book (a stop asked there, or before, leaves them all as
    // they were). The documents of a book stay open until all are saved:
    // the book is numbered by them again when a save fails.
    SaveBookDocuments(run);
    if (!run.createBook) {
        ExportBookDocuments(run);
        PlaceHeldDocuments(run, results, stopped);
        if (documentDone && run.keepsFiles && !stopped)
            for (const auto& left : run.unlisted) documentDone(left.first, left.second, run.useHighRes != 0);
        return;
    }
    // the book's pages, for the progress of its PDF
    bookPages = 0;
    for (size_t i = 0; i < run.documents.size(); ++i) {
        const UIDRef& document = run.documents[i];
        if (!document.GetDataBase()) continue;
        if (run.exportBookPDF) bookPages += HostPages::CountPages(document);
        if (run.closeDocuments) HostDocuments::CloseDocument(document);
    }
    for (const auto& left : run.unlisted) {
        if (run.exportBookPDF) bookPages += HostPages::CountPages(left.first);
        if (documentDone && run.keepsFiles && !stopped) documentDone(left.first, left.second, run.useHighRes != 0);
    }
    const bool writesBook = !IsStopping();
    PlaceHeldDocuments(run, results, !writesBook);
    if (writesBook) {
        Info("saving book");
        if (run.keepsEarlierBook) {
            // told when the Document failed
        } else if (haveBook) {
            FileUtils::ForgetLastWriteFailure();
            if (HostBooks::SaveBook(run.book) == kSuccess)
                results.insert(results.begin() + static_cast<std::ptrdiff_t>(run.resultsAt), run.bookFile);
            else
                WriteFailed("Book of BookFilename attribute could not be saved", run.bookFile);
        }
        Info("exporting book to PDF");
        bookMissingFonts = &run.missingFontNames;
        if (run.exportBookPDF && haveBook && !run.keepsEarlierBook && !IsStopping() &&
            ExportBookToPDF(run.book, run.bookTag, run.missingFontTotal, run.bookPDF))
            results.push_back(run.bookPDF);
        bookMissingFonts = nil;
        if (haveBook && EqualsIgnoringCase(run.printBook, "TRUE") && !IsStopping())
            PrintBook(run.book, run.printPreset);
    }
    bookPages = 0;
    if (haveBook) HostBooks::CloseBook(run.book);
}

// ---------------------------------------------------------------- outputs

int32 TPublisher::MissingFonts(const UIDRef& document) {
    Info("Trying to report missing fonts");
    const int32 count = HostFonts::CountMissingFonts(document);
    if (count > 0) {
        Info(FixedText("MissingFonts"), FixedText("MissingFonts"));
        if (LocaleSetting::IsProductClass(kServerProductFS))
            for (const auto& font : HostFonts::GetMissingFonts(document)) {
                PMString text("Font name ");
                text.Append(font.first);
                text.Append(", Font face ");
                text.Append(font.second);
                Info(FixedText("MissingFont"), text);
            }
    }
    Info("end of missing fonts reporting");
    return count;
}

bool16 TPublisher::ExportDocToPDF(UIDRef document, const PMString& bookTag, int32 missingFonts, PMString pdfFile) {
    return ExportDocToPDF(document, TProjectText(bookTag), missingFonts, pdfFile);
}

bool16 TPublisher::ExportDocToPDF(const UIDRef& document, const TProjectText& tag, int32 missingFonts,
                                  const PMString& pdfFile) {
    if (!ExportAsked(tag, "ExportPDF")) return kFalse;
    const PMString exportPDF = tag.GetAttributeValue("ExportPDF", 0);
    Info(Join("exporting document to PDF: ", exportPDF));
    const PMString setting = tag.GetAttributeValue("PDFExportSetting", 0);
    if (missingFonts > 0) {
        // the entry as it stands; told with the fonts' names
        PMString words = Join("Missing fonts, filename ", pdfFile);
        const PMString entry(words);
        AppendFontNames(words, HostFonts::GetMissingFonts(document));
        ErrorInFull(FixedText("Publish"), entry, words);
    }
    if (HostPDFExport::CountPresets() < 1) return kFalse;
    if (!ClaimOutput(pdfFile, FixedText("Publish"), "Document could not be exported to PDF")) return kFalse;
    const int32 preset = std::max(0, HostPDFExport::FindPreset(setting));
    HostPDFExport::SetCurrentSettings(preset);
    bool16 exported = kFalse;
    const PMString format(HostPDFExport::kFormatName);
    const IDFile file(pdfFile);
    if (HostPDFExport::CanExport(document, format)) {
        FileUtils::ForgetLastWriteFailure();
        const ErrorCode written = HostPDFExport::ExportDocument(document, file);
        if (written == kCancel) {
            StopInExport(pdfFile);
        } else if (written == kSuccess && IsWrittenWhole(file)) {
            Info(Join("Outputfile: ", pdfFile));
            exported = kTrue;
        } else {
            OutputFailed("Document could not be exported to PDF", pdfFile);
        }
    }
    Info("end of exporting document to PDF");
    return exported;
}

bool16 TPublisher::ExportDocToSWF(UIDRef document, const PMString& bookTag, int32, PMString swfFile) {
    return ExportDocToSWF(document, TProjectText(bookTag), swfFile);
}

bool16 TPublisher::ExportDocToSWF(const UIDRef& document, const TProjectText& tag, const PMString& swfFile) {
    Info("exporting document to swf");
    if (!ExportAsked(tag, "ExportSWF")) return kFalse;
    Info(Join("SWF filename: ", swfFile));
    if (swfFile.IsEmpty() || !HostDocuments::IsDocument(document)) return kFalse;
    {
        ICommand* probe = CmdUtils::CreateCommand(kSWFExportCmdBoss);
        if (!probe) {
            Info("Unable to create ICommand");
            return kFalse;
        }
        probe->Release();
    }
    Info("ICommand created");
    if (!ClaimOutput(swfFile, FixedText("Publish"), "Document could not be exported to SWF")) return kFalse;
    UIDList pages(document.GetDataBase());
    for (int32 i = 0; i < HostPages::CountPages(document); ++i) pages.Append(HostPages::GetNthPage(document, i));
    Info("Setting cmd data");
    Info("setting preferences");
    const SWFExportSettings settings = ReadSWFSettings(tag, HostSWFExport::GetSessionSettings());
    Info("processing command");
    const IDFile file(swfFile);
    FileUtils::ForgetLastWriteFailure();
    const bool16 exported = HostSWFExport::ExportPages(pages, file, settings) == kSuccess && IsWrittenWhole(file);
    if (!exported) OutputFailed("Document could not be exported to SWF", swfFile);
    Info("end of exporting document to swf");
    return exported;
}

bool16 TPublisher::ExportBookToPDF(UIDRef book, const PMString& bookTag, int32 missingFonts, PMString pdfFile) {
    const PMString preset = TProjectText(bookTag).GetAttributeValue("PDFExportSetting", 0);
    if (pdfFile.IsEmpty()) return kFalse;
    if (missingFonts > 0) {
        // the entry as it stands; told with the fonts' names
        PMString entry = Join("Missing fonts filename ", pdfFile);
        PMString words(entry);
        entry.Append(FixedText("."));
        if (bookMissingFonts) AppendFontNames(words, *bookMissingFonts);
        words.Append(FixedText("."));
        ErrorInFull(FixedText("ExportBookToPDF"), entry, words);
    }
    if (!ClaimOutput(pdfFile, FixedText("ExportBookToPDF"), "Book could not be exported to PDF")) return kFalse;
    return ExportBookToPDF(book, pdfFile, preset);
}

bool16 TPublisher::ExportBookToPDF(UIDRef book, const PMString& pdfFile, const PMString& presetName) {
    if (pdfFile.IsEmpty() || HostPDFExport::CountPresets() < 1) return kFalse;
    const int32 preset = std::max(0, HostPDFExport::FindPreset(presetName));
    if (HostPDFExport::SetCurrentSettings(preset) != kSuccess) {
        Error(FixedText("ExportBookToPDF"), PMString("PDF export setting not found."));
        return kFalse;
    }
    const IDFile file(pdfFile);
    FileUtils::ForgetLastWriteFailure();
    // each page told with the book's pages, when the run counted them
    const int32 total = bookPages;
    const PDFPageReceiver pages = [this, total](const PDFExportProgress& progress) {
        TellClosing(ClosingStep::kExportingBookPDF, static_cast<size_t>(progress.pages),
                    static_cast<size_t>(std::max(total, progress.pages)));
    };
    const ErrorCode written = HostPDFExport::ExportBook(book, file, closingProgress ? pages : PDFPageReceiver());
    if (written == kCancel) {
        StopInExport(pdfFile);
        return kFalse;
    }
    if (written != kSuccess || !IsWrittenWhole(file)) {
        OutputFailed("Book could not be exported to PDF", pdfFile, "ExportBookToPDF");
        return kFalse;
    }
    Info(FixedText("OutputFile"), pdfFile);
    return kTrue;
}

void TPublisher::PrintBook(const UIDRef& book, const PMString& presetName) {
    if (!HostBooks::IsBook(book)) return;
    if (!presetName.IsEmpty()) {
        if (HostPrint::CountPresets() < 1) return;
        const int32 preset = std::max(0, HostPrint::FindPreset(presetName));
        if (HostPrint::SetBookPrintData(book, preset) != kSuccess) return;
    }
    if (HostPrint::PrintBook(book) == kSuccess) Info(FixedText("PrinterOutput"), presetName);
}

void TPublisher::CreateSnapShot(const UIDRef& document, PMString file, PMString resolution, int16 wholePage) {
    if (wholePage) {
        SnapPage(document, HostPages::GetNthPage(document, 0), file, resolution);
        return;
    }
    const UIDList items = GetAllPageItems(document, 0);
    if (!items.IsEmpty())
        SnapList(document, items, file, resolution);
    else
        snapshotFailure = "the first document has no page items on a shown layer";
}

UIDList TPublisher::GetAllPageItems(const UIDRef& document, int16 includeAll) {
    IDataBase* db = document.GetDataBase();
    UIDList items(db);
    if (!HostDocuments::IsDocument(document)) return items;
    std::vector<UID> spreads;
    for (int32 i = 0; i < HostSpreads::CountSpreads(document); ++i)
        spreads.push_back(HostSpreads::GetNthSpread(document, i));
    for (int32 i = 0; i < HostMasters::CountMasterSpreads(document); ++i)
        spreads.push_back(HostMasters::GetNthMasterSpread(document, i));
    for (UID spread : spreads) {
        const UIDRef spreadRef(db, spread);
        for (int32 l = 0; l < HostPageItems::CountChildren(spreadRef); ++l) {
            const UIDRef spreadLayer(db, HostPageItems::GetNthChild(spreadRef, l));
            if (!includeAll) {
                // Only layers that show contribute.
                const UID layer = HostLayers::GetDocumentLayer(spreadLayer);
                if (!layer.IsValid() || !HostLayers::IsVisible(UIDRef(db, layer))) continue;
            }
            for (int32 c = 0; c < HostPageItems::CountChildren(spreadLayer); ++c)
                items.Append(HostPageItems::GetNthChild(spreadLayer, c));
        }
    }
    return items;
}

PMString TPublisher::WriteSnapshotFile(const PMString& file, const std::function<ErrorCode(const IDFile&)>& write) {
    if (file.IsEmpty()) return PMString();
    if (!ClaimOutput(file, FixedText("Publish"), "Snapshot could not be written")) {
        snapshotFailure = "it would write over a file the run reads or makes";
        return PMString();
    }
    const IDFile target(NormalPath(file.GetUTF8String()));
    const IDFile folder = FileUtils::GetPathOnly(target);
    // a missing folder that cannot be made is named by its own cause, not by the write's that would follow
    const std::string unmade = FileUtils::DescribeUnmadeFolder(folder);
    if (!unmade.empty()) {
        snapshotFailure = unmade;
        return PMString();
    }
    FileUtils::RemoveLeftTemporaryFiles(folder);
    // written beside and put in place whole: an earlier snapshot stays until then
    if (write(target) != kSuccess) {
        // a stop that ended the wait for a FIFO's reader: not written, and no error
        if (IsStopping())
            StopInExport(file);
        else
            snapshotFailure = HostSnapshot::GetLastFailure();
        return PMString();
    }
    if (!IsWrittenWhole(target)) return PMString();
    snapshotWritten = true;
    return FileUtils::IDFileToPMString(target);
}

PMString TPublisher::SnapList(const UIDRef&, UIDList items, PMString file, PMString resolution) {
    SnapshotOptions options;
    options.resolution = resolution.GetAsDouble();
    options.minResolution = 72.0;
    return WriteSnapshotFile(file, [&](const IDFile& f) { return HostSnapshot::SnapshotItems(items, options, f); });
}

PMString TPublisher::SnapPage(const UIDRef& document, IDType<UID_tag> page, PMString file, PMString resolution) {
    const UIDRef pageRef(document.GetDataBase(), page);
    if (!HostPages::IsPage(pageRef)) {
        snapshotFailure = "the first document has no page";
        return PMString();
    }
    SnapshotOptions options;
    options.resolution = resolution.GetAsDouble();
    options.minResolution = 72.0;
    return WriteSnapshotFile(file, [&](const IDFile& f) { return HostSnapshot::SnapshotPage(pageRef, options, f); });
}
