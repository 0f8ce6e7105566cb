// Documents: new, open, save, close, names, the front document, signals.
#include "Documents.h"
#include "DocStore.h"
#include "DocFileIO.h"
#include "DocFileText.h"
#include "HeldSaves.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "ObjectModel.h"
#include "ObjectModelChanges.h"
#include "ServiceProviders.h"

using namespace docmodel;

namespace {

// Creates, opens, saves and closes documents, and keeps the session's front document and untitled
// number. A new document is filled in dependency order inside a command, then shown to the
// modules, given its window and announced to the responders. Opening and saving keep a stamp of
// the file beside the modified flag, and the two together decide whether a later save has to
// write. Responders run arbitrary code and may close the document they are told about, so pointers
// are looked up again after a signal where they are still needed.
int32 gUntitledCounter = 0;
// Kept as a reference, not a pointer: GetFrontDocument checks it when asked, so a document that
// has gone reads as gNull.
UIDRef gFront;

// Order counts: MakeDefaultRecords gives name i to the i-th style object FillNewDocument made.
const char* const kStrokeStyleNames[] = {
    "Solid",
    "Dashed",
    "Dotted",
    "Thick - Thin",
    "Thin - Thick",
    "Thick - Thick",
    "Thin - Thin",
    "Thick - Thin - Thick",
    "Thin - Thick - Thin",
    "Triple",
    "Dashed (3 and 2)",
    "Dashed (4 and 4)",
    "Left Slant Hash",
    "Right Slant Hash",
    "Straight Hash",
    "Wavy",
    "White Diamond",
    "Japanese Dots",
};
const char* const kObjectStyleNames[] = {"[None]", "[Basic Graphics Frame]", "[Basic Text Frame]"};

struct DefaultSwatch {
    const char* name;
    int32 space;
    // Read for kPMCsCMYK alone, as fractions from 0 to 1: Black is {0, 0, 0, 1}.
    PMReal c[4];
};
const DefaultSwatch kDefaultSwatches[] = {
    {"None", kPMCsNone, {0, 0, 0, 0}},   {"Registration", kPMCsCMYK, {1, 1, 1, 1}},
    {"Paper", kPMCsCMYK, {0, 0, 0, 0}},  {"Black", kPMCsCMYK, {0, 0, 0, 1}},
    {"Cyan", kPMCsCMYK, {1, 0, 0, 0}},   {"Magenta", kPMCsCMYK, {0, 1, 0, 0}},
    {"Yellow", kPMCsCMYK, {0, 0, 1, 0}},
};

// Appends a layer to the document, so the order of calls is the order of d->layers. The pages
// layer is left out of layerNames, so that index holds user layers alone. Gives kInvalidUID, with
// nothing added, if the object can't be made.
UID AddLayer(Doc* d, const PMString& name, bool pages) {
    UID l = NewObject(d, kDocumentLayerBoss);
    if (!l.IsValid()) return kInvalidUID;
    LayerRec rec;
    rec.name = name;
    rec.pagesLayer = pages;
    rec.printable = kTrue;
    d->layerRecs[l.Get()] = rec;
    d->layers.push_back(l);
    if (!pages) d->layerNames.Add(name, l, [d](UID u) { return UserLayerName(d, u); });
    return l;
}

// The names every new document starts with, made once.
struct DefaultNames {
    PMString pagesLayer{"[Pages]"}, firstLayer{"Layer 1"}, masterPrefix{"A"}, masterName{"Master"};
    std::vector<PMString> strokeStyles, objectStyles, swatches;
    DefaultNames()
        : strokeStyles(std::begin(kStrokeStyleNames), std::end(kStrokeStyleNames)),
          objectStyles(std::begin(kObjectStyleNames), std::end(kObjectStyleNames)) {
        // Same order as kDefaultSwatches, so one index serves for both the name and the colour.
        for (const DefaultSwatch& sw : kDefaultSwatches) swatches.emplace_back(sw.name);
    }
};

const DefaultNames& Names() {
    // Built at the first call and then shared, so callers must copy what they change.
    static const DefaultNames names;
    return names;
}

// The stroke styles', object styles' and swatches' records, for a document
// that could not take the default ones.
void MakeDefaultRecords(Doc* d) {
    const DefaultNames& names = Names();
    // The loops run over the document's lists but index the default tables, so the lists must
    // still hold just the defaults, in table order.
    for (size_t i = 0; i < d->strokeStyles.size(); ++i)
        d->strokeStyleRecs[d->strokeStyles[i].Get()] = NamedRec{names.strokeStyles[i]};
    for (size_t i = 0; i < d->objectStyles.size(); ++i)
        d->objectStyleRecs[d->objectStyles[i].Get()] = NamedRec{names.objectStyles[i]};
    for (size_t i = 0; i < d->colors.size(); ++i) {
        const DefaultSwatch& sw = kDefaultSwatches[i];
        ColorRec rec;
        rec.name = names.swatches[i];
        rec.space = sw.space;
        // "None" is not CMYK and keeps an empty component list.
        if (sw.space == kPMCsCMYK) rec.comps.assign(sw.c, sw.c + 4);
        rec.inList = true;
        d->colorRecs[d->colors[i].Get()] = std::move(rec);
    }
}

// Fills an empty document. Layers come before spreads, whose spread layers are counted by them,
// and the master before the pages that refer to it. On false the document may be half filled, and
// the caller has to destroy it.
bool FillNewDocument(Doc* d, const NewDocumentOptions& o) {
    // At least one page is required: the section below starts at the first page of d->spreads[0].
    if (o.pageWidth <= 0 || o.pageHeight <= 0 || o.pageCount < 1) return false;
    const DefaultNames& names = Names();
    // The two layers (held in the record's list): room for their records
    // at once, and no more.
    const size_t kLayers = 2;
    d->layerRecs.Reserve(kLayers);
    AddLayer(d, names.pagesLayer, true);
    // New documents start with the user layer active, not the pages layer.
    d->activeLayer = AddLayer(d, names.firstLayer, false);
    std::vector<UID> strokeStyles, objectStyles, colors;
    strokeStyles.reserve(std::size(kStrokeStyleNames));
    for (size_t i = 0; i < std::size(kStrokeStyleNames); ++i) strokeStyles.push_back(NewObject(d, kStrokeStyleBoss));
    objectStyles.reserve(std::size(kObjectStyleNames));
    for (size_t i = 0; i < std::size(kObjectStyleNames); ++i) objectStyles.push_back(NewObject(d, kObjectStyleBoss));
    colors.reserve(std::size(kDefaultSwatches));
    for (size_t i = 0; i < std::size(kDefaultSwatches); ++i) colors.push_back(NewObject(d, kColorBoss));
    // The vectors are moved away here; later steps read the lists from the document.
    SetNewDocumentLists(d, std::move(strokeStyles), std::move(objectStyles), std::move(colors));
    // every new document's records are those of the first: taken, not made
    if (!TakeDefaults(d)) MakeDefaultRecords(d);
    // Comes after the records exist, since the callback looks a swatch's name up by its UID. The
    // swatch list has to follow the order of the default names.
    for (size_t i = 0; i < d->swatches.size(); ++i)
        d->swatchNames.Add(names.swatches[i], d->swatches[i], [d](UID s) { return SwatchName(d, s); });
    ShareDefaults(d, true);
    d->prefs.Change([&](DocPrefs& p) {
        p.pageSetup.pageWidth = o.pageWidth;
        p.pageSetup.pageHeight = o.pageHeight;
        // Strictly wider: 300 by 200 is wide, a square 200 by 200 is not.
        p.pageSetup.wide = o.pageWidth > o.pageHeight;
    });
    // The master and a spread a page, each with its page and a spread layer
    // a layer: room for them at once, and no more.
    const size_t spreads = static_cast<size_t>(o.pageCount) + 1;
    // For 3 pages, spreads is 4: room for 4 spread and 4 page records, and with 2 layers 8 spread
    // layer records. The list itself gets room for 3, as the master is not in it.
    d->spreads.reserve(spreads - 1);
    d->spreadRecs.Reserve(spreads);
    d->pageRecs.Reserve(spreads);
    d->spreadLayerRecs.Reserve(spreads * d->layers.size());
    UID master = NewSpread(d, true, -1);
    SpreadRec* m = Find(d->spreadRecs, master);
    m->prefix = names.masterPrefix;
    m->baseName = names.masterName;
    UID mp = NewPage(d, master, -1, o.pageWidth, o.pageHeight);
    PageRec* mpr = Find(d->pageRecs, mp);
    // A missing record is how a failed NewPage shows here.
    if (!mpr) return false;
    // Left, top, right, bottom: the order of PageRec's margins. The master and all the pages get
    // the same four.
    PMReal margins[4] = {o.marginLeft, o.marginTop, o.marginRight, o.marginBottom};
    std::copy(margins, margins + 4, mpr->margins);
    for (int32 i = 0; i < o.pageCount; ++i) {
        UID spread = NewSpread(d, false, -1);
        UID page = NewPage(d, spread, -1, o.pageWidth, o.pageHeight);
        if (!page.IsValid()) return false;
        PageRec* pr = Find(d->pageRecs, page);
        if (!pr) return false;
        std::copy(margins, margins + 4, pr->margins);
        pr->master = master;
    }
    // One section covers the new document: it starts at the first page, with number 1, and
    // continues no earlier numbering.
    UID section = NewObject(d, kSectionBoss);
    SectionInfo info;
    info.startPage = Find(d->spreadRecs, d->spreads[0])->pages[0];
    info.startNumber = 1;
    info.continueNumbering = kFalse;
    d->sectionRecs[section.Get()] = info;
    d->sections.push_back(section);
    d->currentPage = info.startPage;
    InitXMLStructure(d);
    return true;
}

// Calls the responders that serve the signal one after the other, each on an instance made for
// this call. Holding the shared pointer keeps the class list alive even if a responder causes it
// to be replaced.
void SendSignal(int32 signal, const UIDRef& document) {
    const std::shared_ptr<const std::vector<ClassID>> classes = GetKeptClassesWithInterface(IID_IRESPONDER);
    for (ClassID cls : *classes) {
        if (!HostServices::ServesSignal(cls, signal)) continue;
        InterfacePtr<IResponder> r(static_cast<IResponder*>(ObjectModel::Get().CreateInstance(cls, IID_IRESPONDER)));
        if (r) r->Respond(signal, document);
        // A responder may have closed the document; the rest are then not called with a dead
        // reference. The before-close signal is the exception and still reaches them all.
        if (!HostDocuments::IsDocument(document) && signal != kBeforeCloseDocSignal) return;
    }
}

Doc* DocOfFile(const IDFile& file) { return FindDocOfFile(file, false); }

// A document written to its file is mostly made: its spread, page and layer
// tables and its lists of objects held in blocks give back the room they
// grew beyond what they hold (one that is full is left as it is), and its
// XML structure's names and its name indexes are shared with other
// documents' of the same names.
void FitTables(Doc* d) {
    // Called after a save has succeeded, when the tables are unlikely to grow much more.
    d->spreadRecs.ShrinkToFit();
    d->pageRecs.ShrinkToFit();
    d->layerRecs.ShrinkToFit();
    d->spreadLayerRecs.ShrinkToFit();
    // more layers than the record holds: a block of their number
    if (d->layers.capacity() > d->layers.size() && !d->layers.IsInline())
        d->layers = FewUIDList(d->layers.begin(), d->layers.end());
    for (SharedUIDList* list : {&d->swatches, &d->colors, &d->strokeStyles, &d->objectStyles}) list->shrink_to_fit();
    ShareXMLNames(d);
    ShareNameIndexes(d);
}

// Does nothing while another open document is in front. Otherwise the newest remaining document
// that is not a book takes over, or none. The closing one is skipped by hand because it is still
// in the list at this point.
void PickNewFront(Doc* closing) {
    if (gFront.GetDataBase() && FindDoc(gFront) != closing) return;
    gFront = UIDRef();
    for (auto it = Documents().rbegin(); it != Documents().rend(); ++it)
        if (!(*it)->isBook && it->get() != closing) {
            gFront = DocRef(it->get());
            return;
        }
}

}  // namespace

namespace docmodel {
void ResetSessionState() {
    // The next new document is "Untitled-1" again.
    gUntitledCounter = 0;
    gFront = UIDRef();
}
}  // namespace docmodel

namespace HostDocuments {

UIDRef NewDocument(const NewDocumentOptions& options) {
    UIDRef result;
    ErrorCode e = RunCommand(kNewDocCmdBoss, UIDList(), [&](UIDList& items) -> ErrorCode {
        static const PMString kUntitled("Untitled-");
        PMString name(kUntitled);
        // With the counter at 2 the name is "Untitled-3". The counter moves on after the document
        // is filled, so a failed attempt uses up no number.
        name.AppendNumber(gUntitledCounter + 1);
        Doc* d = NewDocStore(false, name);
        if (!d) return kFailure;
        if (!FillNewDocument(d, options)) {
            DestroyDoc(d);
            return kFailure;
        }
        ++gUntitledCounter;
        d->db->SetModified(kFalse);
        result = DocRef(d);
        items = UIDList(result);
        return kSuccess;
    });
    if (e != kSuccess || !result.GetDataBase()) return UIDRef::gNull;
    // Modules set up their data before the window opens and the signal goes out, so responders
    // find it in place.
    for (IDocumentModule* m : HostDocumentFile::GetModules()) m->DocumentCreated(result);
    gFront = result;
    if (options.openWindow) OpenLayoutWindow(result);
    // Cleared a second time, since the modules' setup and the window's command ran after the
    // first. The document is looked up afresh for the same reason.
    if (Doc* d = FindDoc(result)) d->db->SetModified(kFalse);
    SendSignal(kAfterNewDocSignal, result);
    return result;
}

// A file that is already open is not read again: its document comes to the front and is returned,
// with no signal. `error` may be null; when given it is kSuccess or the reader's error.
UIDRef OpenDocument(const IDFile& file, ErrorCode* error) {
    if (error) *error = kSuccess;
    if (Doc* open = DocOfFile(file)) {
        gFront = DocRef(open);
        return DocRef(open);
    }
    ErrorCode e = kSuccess;
    Doc* d = ReadDocumentFile(file, &e);
    if (!d) {
        if (error) *error = e;
        return UIDRef::gNull;
    }
    SetDocFile(d, file);
    // Needs d->file, so it follows SetDocFile. SaveDocument compares against this stamp.
    d->fileStamp = StampOf(d->file.GetPath());
    // Before the flag is cleared, so that refreshing link states does not make a just opened
    // document count as modified.
    HostLinks::UpdateLinkStates(DocRef(d));
    d->db->SetModified(kFalse);
    UIDRef ref = DocRef(d);
    gFront = ref;
    SendSignal(kAfterOpenDocSignal, ref);
    return ref;
}

// Writes to the document's own file; one that has none gets kNoFileError and needs SaveDocumentAs
// first. If the file was changed or removed by someone else, its stamp differs and it is written
// even when the document is unmodified.
ErrorCode SaveDocument(const UIDRef& document) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidReferenceError;
    if (!d->hasFile) return kNoFileError;
    // Unchanged since it was last written or read, and its file as it was
    // then: there is nothing to write.
    if (!d->db->IsModified() && StampOf(d->file.GetPath()) == d->fileStamp) {
        // Responders hear of the save although nothing was written.
        SendSignal(kAfterSaveDocSignal, document);
        return kSuccess;
    }
    FileStamp written;
    ErrorCode e = WriteDocumentFile(d, d->file, &written);
    // On failure the old stamp and the modified flag stay, so the next save tries again.
    if (e != kSuccess) return e;
    d->fileStamp = written;
    d->db->SetModified(kFalse);
    FitTables(d);
    SendSignal(kAfterSaveDocSignal, document);
    return kSuccess;
}

ErrorCode SaveDocumentAs(const UIDRef& document, const IDFile& file) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidReferenceError;
    if (file.IsEmpty()) return kFileWriteError;
    Doc* other = DocOfFile(file);
    // Saving to the document's own file is allowed, hence the test against d.
    if (other && other != d) return kFileWriteError;  // another open document owns that file
    FileStamp written;
    ErrorCode e = WriteDocumentFile(d, file, &written);
    if (e != kSuccess) return e;
    // The document moves to the new file after the write has succeeded; until then it keeps its
    // old file, stamp and name.
    SetDocFile(d, file);
    d->fileStamp = written;
    d->db->SetName(FileUtils::GetFileName(file));
    d->db->SetModified(kFalse);
    FitTables(d);
    SendSignal(kAfterSaveDocSignal, document);
    return kSuccess;
}

// Does all of SaveDocumentAs but the writing: the document takes the file and its name and counts
// as unmodified, while the caller gets the text. The file itself is written when the caller passes
// that text to WriteDocumentText, or by a later save.
ErrorCode SaveDocumentAsText(const UIDRef& document, const IDFile& file, std::string* text) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidReferenceError;
    if (file.IsEmpty() || !text) return kFileWriteError;
    Doc* other = DocOfFile(file);
    if (other && other != d) return kFileWriteError;  // another open document owns that file
    // The qualifier picks the function that produces the text, not this namespace's
    // WriteDocumentText, which writes it to disk.
    docmodel::WriteDocumentText(d, text);
    SetDocFile(d, file);
    // no stamp: the file is not written yet, and an unknown stamp never
    // matches, so a save writes it whatever the dirty flag says
    d->fileStamp = FileStamp();
    d->db->SetName(FileUtils::GetFileName(file));
    d->db->SetModified(kFalse);
    FitTables(d);
    SendSignal(kAfterSaveDocSignal, document);
    return kSuccess;
}

// Puts a text made earlier into the document's file. The text is not compared with the document,
// and the modified flag is left alone, so edits made since the text was produced still count as
// unsaved.
ErrorCode WriteDocumentText(const UIDRef& document, const std::string& text) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidReferenceError;
    if (!d->hasFile) return kNoFileError;
    FileStamp written;
    if (!docmodel::WriteWholeFile(d->file.GetPath(), text, &written)) return kFileWriteError;
    // From here SaveDocument can skip writing again, as long as the document stays unmodified.
    d->fileStamp = written;
    return kSuccess;
}

ErrorCode SaveACopy(const UIDRef& document, const IDFile& file) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidReferenceError;
    if (file.IsEmpty()) return kFileWriteError;
    Doc* other = DocOfFile(file);
    // Stricter than SaveDocumentAs: the document's own file is refused as well.
    if (other) return kFileWriteError;  // an open document's own file
    // Kept and put back around the write, also when it fails: a copy does not make the document
    // itself saved. Its file, stamp and name stay too.
    bool16 modified = d->db->IsModified();
    ErrorCode e = WriteDocumentFile(d, file);
    d->db->SetModified(modified);
    if (e == kSuccess) SendSignal(kAfterSaveACopySignal, document);
    return e;
}

ErrorCode CloseDocument(const UIDRef& document) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidReferenceError;
    SendSignal(kBeforeCloseDocSignal, document);
    // The pointer from before the signal may be dangling by now.
    d = FindDoc(document);
    if (!d) return kSuccess;  // a responder closed it
    // Must precede DestroyDoc, as it compares the front document with this pointer.
    PickNewFront(d);
    DestroyDoc(d);
    return kSuccess;
}

void CloseAll() {
    // the newest first
    while (GetDocumentCount() > 0) {
        UIDRef doc;
        for (auto it = Documents().rbegin(); it != Documents().rend() && !doc.GetDataBase(); ++it)
            if (!(*it)->isBook) doc = DocRef(it->get());
        // One document is closed per round and the list searched anew, because closing changes the
        // list and responders may change it further. A failed close ends the loop, which would
        // otherwise never finish.
        if (CloseDocument(doc) != kSuccess) break;
    }
}

bool16 IsDocument(const UIDRef& ref) {
    Doc* d = FindDoc(ref);
    return d && ref.GetUID() == d->root;
}

// Takes a reference to any object; its UID must be valid in the document's database.
UIDRef GetDocumentOf(const UIDRef& anyObject) {
    Doc* d = FindDoc(anyObject);
    if (!d || !d->db->IsValidUID(anyObject.GetUID())) return UIDRef::gNull;
    return DocRef(d);
}

UIDRef GetDocumentOf(IDataBase* db) {
    Doc* d = FindDoc(db);
    // Books live in the same list but are not given out as documents.
    return (d && !d->isBook) ? DocRef(d) : UIDRef::gNull;
}

int32 GetDocumentCount() { return CountOpenDocuments(); }

UIDRef GetNthDocument(int32 index) {
    int32 n = 0;
    for (auto& d : Documents())
        if (!d->isBook && n++ == index) return DocRef(d.get());
    return UIDRef::gNull;
}

UIDRef FindDocument(const IDFile& file) {
    if (file.IsEmpty()) return UIDRef::gNull;
    Doc* d = DocOfFile(file);
    return d ? DocRef(d) : UIDRef::gNull;
}

UIDRef GetFrontDocument() { return IsDocument(gFront) ? gFront : UIDRef::gNull; }

void SetFrontDocument(const UIDRef& document) {
    // Anything but a document's root is ignored, and the front document stays.
    if (IsDocument(document)) gFront = document;
}

ErrorCode OpenLayoutWindow(const UIDRef& document) {
    if (!IsDocument(document)) return kInvalidReferenceError;
    // Sets the window flag and brings the document to the front. The document is looked up inside
    // the command, not carried in from outside.
    return RunCommand(kOpenLayoutCmdBoss, UIDList(document), [&](UIDList&) -> ErrorCode {
        Doc* d = FindDoc(document);
        if (!d) return kFailure;
        d->window = true;
        gFront = document;
        return kSuccess;
    });
}

bool16 HasLayoutWindow(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return d && IsDocument(document) && d->window;
}

PMString GetName(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return (d && IsDocument(document)) ? d->db->GetName() : PMString();
}

ErrorCode SetName(const UIDRef& document, const PMString& name) {
    if (!IsDocument(document)) return kInvalidReferenceError;
    return RunCommand(kSetDocNameCmdBoss, UIDList(document), [&](UIDList&) -> ErrorCode {
        Doc* d = FindDoc(document);
        // An empty name fails inside the command, so the caller gets kFailure and the old name
        // stays. The file on disk is not renamed.
        if (!d || name.IsEmpty()) return kFailure;
        d->db->SetName(name);
        return kSuccess;
    });
}

bool16 GetFile(const UIDRef& document, IDFile* file) {
    Doc* d = FindDoc(document);
    if (!d || !IsDocument(document) || !d->hasFile) return kFalse;
    // Pass null to ask just whether the document has a file.
    if (file) *file = d->file;
    return kTrue;
}

// Unlike the calls around it, accepts a reference to any object of the document. 0 also stands for
// no document.
uint64 GetChangeCount(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return d ? d->changeCount : 0;
}

bool16 IsModified(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return d && IsDocument(document) && d->db->IsModified();
}

void SetModified(const UIDRef& document, bool16 modified) {
    Doc* d = FindDoc(document);
    // Clearing the flag lets SaveDocument skip the write while the file's stamp still matches.
    if (d && IsDocument(document)) d->db->SetModified(modified);
}

}  // namespace HostDocuments
