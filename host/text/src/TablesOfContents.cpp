// Table-of-contents styles, the records of generated tables of contents,
// their build, and the "tablesOfContents" document module.
#include "TablesOfContents.h"

#include <algorithm>
#include <map>

#include "Books.h"
#include "Composition.h"
#include "DocStore.h"
#include "DocumentFile.h"
#include "DocumentSection.h"
#include "FieldTable.h"
#include "HostRegistration.h"
#include "ISubject.h"
#include "ObjectModel.h"
#include "Spreads.h"
#include "Stories.h"
#include "Styles.h"
#include "TextDumpJSON.h"
#include "TextModel.h"
#include "TextVariables.h"

using namespace docmodel;
using nlohmann::json;
using namespace hostfile;

namespace {

// Keeps the table-of-contents styles of each document and notes, for each story a build has
// filled, which style filled it. The public functions look this data up through DataOf or StyleOf
// and change it inside RunCommand callbacks, which end by touching the document. A build gathers
// paragraphs from the source documents, sorts them, writes them into the target story and then
// records the style. The document module saves and reloads the same data and mends it when objects
// are deleted or stories joined. A style's UID must stand in both styles and styleRecs or in
// neither, since saving looks up one by the other.
struct TOCDoc {
    std::vector<UID> styles;                     // order of making
    std::map<uint32, TOCStyleInfo> styleRecs;    // by style UID
    std::map<uint32, std::vector<UID>> records;  // by story UID: the styles of its builds
};

// A function-local static is built on first use, so the registry is ready whichever static object
// or module asks for it first.
PerDocumentData<TOCDoc>& Registry() {
    static PerDocumentData<TOCDoc> registry;
    return registry;
}

// The data of the reference's live document; nil for none.
TOCDoc* DataOf(const UIDRef& ref, Doc** doc = nil) {
    // The caller's doc pointer is set even when no document is found, so it may come back nil
    // together with the result.
    Doc* d = FindDoc(ref);
    if (doc) *doc = d;
    return d ? &Registry().Get(d->db.get()) : nil;
}

// Gives nil both for a reference without a live document and for a UID that is not a style here.
// The optional outputs are filled before the style is looked up, so callers should rely on them
// only after a non-nil result.
TOCStyleInfo* StyleOf(const UIDRef& style, TOCDoc** data = nil, Doc** doc = nil) {
    TOCDoc* t = DataOf(style, doc);
    if (data) *data = t;
    if (!t) return nil;
    auto it = t->styleRecs.find(style.GetUID().Get());
    return it == t->styleRecs.end() ? nil : &it->second;
}

// Creating, editing and loading refuse empty and repeated names, so at most one style can match
// and an empty name finds none.
UID FindIn(const TOCDoc& t, const PMString& name) {
    for (UID s : t.styles) {
        auto it = t.styleRecs.find(s.Get());
        if (it != t.styleRecs.end() && it->second.name == name) return s;
    }
    return kInvalidUID;
}

// ---------------------------------------------------------------- the build

struct Entry {
    // The document, page, story and position together form the sort key of a build, compared in
    // that order.
    int32 document = 0;  // index among the sources
    int32 page = 0;      // page index in its document
    int32 story = 0;     // story index in its document
    int32 position = 0;
    WideString text;
    // The page number as shown to the reader, taken while collecting because a later source
    // document has its own pages and numbering.
    PMString pageString;
    // Points into the entries of the style passed to CollectEntries, so that style must outlive
    // the entry; a build keeps its own copy for this.
    const TOCStyleEntry* kind = nil;
};

// The documents a build lists: the open documents of the open book that
// holds the document, in book order, when the style asks for them;
// otherwise the document alone.
std::vector<UIDRef> SourceDocuments(const UIDRef& document, bool16 includeBookDocuments) {
    // If no open book holds the document, the search falls through and the document is listed
    // alone, even though the style asked for a book.
    if (includeBookDocuments) {
        for (int32 b = 0; b < HostBooks::CountOpenBooks(); ++b) {
            const UIDRef book = HostBooks::GetNthOpenBook(b);
            std::vector<UIDRef> documents;
            bool holds = false;
            for (int32 c = 0; c < HostBooks::CountContents(book); ++c) {
                // A book names its contents by file; only a file that is open as a document can be
                // read here. With chapters A, B and C of which B is closed, a build in C lists A
                // and then C.
                const UIDRef open = HostDocuments::FindDocument(
                    HostBooks::GetContentFile(UIDRef(book.GetDataBase(), HostBooks::GetNthContent(book, c))));
                if (!HostDocuments::IsDocument(open)) continue;
                documents.push_back(open);
                if (open.GetDataBase() == document.GetDataBase()) holds = true;
            }
            // The first open book that holds the document decides; later books are not merged in.
            if (holds) return documents;
        }
    }
    return {document};
}

// The paragraph's text as an entry shows it: a variable instance as its
// variable's text, tabs and forced line breaks as blanks, anchored
// objects, tables and breaks left out.
WideString EntryText(const UIDRef& story, int32 start, int32 length) {
    const WideString text = HostText::GetText(story, start, length);
    std::u32string out;
    for (int32 i = 0; i < text.CharCount(); ++i) {
        const UTF32TextChar c = text[i];
        if (c == TextChars::kTextVariable) {
            // The variable character carries no text of its own. The item owned at the same story
            // position is the instance, which leads to its variable and so to the text; start + i
            // turns the index in this piece back into a story position.
            const OwnedItem item = HostText::GetOwnedItemAt(story, start + i);
            const UIDRef instance(story.GetDataBase(), item.uid);
            const UID variable = HostTextVariables::GetInstanceVariable(instance);
            out += HostTextVariables::GetText(UIDRef(story.GetDataBase(), variable)).GetUTF32String();
        } else if (c == '\t' || c == TextChars::kForcedLineBreak || c == TextChars::kLineSeparator) {
            // An entry must stay one paragraph on one line, so "Part", a tab and "One" become
            // "Part One".
            out += U' ';
        } else if (c != TextChars::kAnchoredObject && c != TextChars::kTable && c != TextChars::kColumnBreak &&
                   c != TextChars::kFrameBreak && c != TextChars::kPageBreak) {
            out += static_cast<char32_t>(c);
        }
    }
    return WideString(out);
}

// Appends one entry for each non-empty paragraph that is shown in a frame and whose style the
// table-of-contents style lists. The order is that of the stories, not of the pages; the caller
// sorts afterwards.
void CollectEntries(const UIDRef& document, int32 documentIndex, const TOCStyleInfo& style,
                    std::vector<Entry>* entries) {
    const TOCDoc* data = DataOf(document);
    IDataBase* db = document.GetDataBase();
    for (int32 s = 0; s < HostStories::CountStories(document); ++s) {
        const UID storyUID = HostStories::GetNthStory(document, s);
        // a table of contents does not list itself or another one
        if (data && data->records.count(storyUID.Get())) continue;
        const UIDRef story(db, storyUID);
        const int32 length = HostText::GetLength(story);
        // The loop has no step of its own: at moves to the end of the paragraph just read. A
        // failed lookup or an empty range must therefore leave the loop, or it would not advance.
        for (int32 at = 0; at < length;) {
            int32 start = 0, size = 0;
            if (!HostText::GetParagraphRange(story, at, &start, &size) || size < 1) break;
            at = start + size;
            const PMString styleName = HostTextStyles::GetName(UIDRef(db, HostText::GetParagraphStyle(story, start)));
            // Styles are matched by name because a source document has its own UIDs, which say
            // nothing in the style's document. If two entries name the same paragraph style, the
            // first one is taken.
            auto kind = std::find_if(style.entries.begin(), style.entries.end(),
                                     [&](const TOCStyleEntry& e) { return e.paragraphStyle == styleName; });
            if (kind == style.entries.end()) continue;
            Entry entry;
            // The range counts the closing return, so size - 1 leaves it off: "Intro" with its
            // return has size 6 and gives five characters.
            entry.text = EntryText(story, start, size - 1);
            // Skips bare returns and paragraphs that held only things EntryText drops, such as an
            // anchored object.
            if (entry.text.empty()) continue;
            const UID frame = HostComposition::GetFrameShowing(story, start);
            if (!frame.IsValid()) continue;  // overset: on no page
            const UIDRef page(db, HostPages::GetOwnerPage(UIDRef(db, frame)));
            entry.document = documentIndex;
            // Sorting uses the page index and not the shown number, as text "10" would sort before
            // "2" and a number may not be in digits.
            entry.page = HostPages::GetPageIndex(page);
            entry.story = s;
            entry.position = start;
            entry.pageString = HostPages::GetPageNumberString(page);
            entry.kind = &*kind;
            entries->push_back(entry);
        }
    }
}

// An empty or unknown name gives the document's default paragraph style, so a build goes on when a
// named style is missing.
UID ParagraphStyleNamed(const UIDRef& document, const PMString& name) {
    const UID style = name.IsEmpty() ? kInvalidUID : HostTextStyles::FindStyle(document, kParagraphStyleKind, name);
    return style.IsValid() ? style : HostTextStyles::GetDefaultStyle(document, kParagraphStyleKind);
}

// Replaces the story's text with the paragraphs, each in its style.
void WriteParagraphs(const UIDRef& story, const std::vector<std::pair<WideString, PMString>>& paragraphs) {
    // Style names are resolved in the document of the target story, also for entries that came
    // from other documents.
    const UIDRef document = HostText::GetDocument(story);
    std::u32string text;
    std::vector<int32> starts;
    for (const auto& p : paragraphs) {
        // Returns go between paragraphs and not after the last, whose return is the story's own.
        // Testing starts instead of text keeps the return after an empty first paragraph.
        if (!starts.empty()) text += U'\r';
        // Counted in UTF-32 units: "Contents" starts at 0, its return is at 8 and the next
        // paragraph starts at 9.
        starts.push_back(static_cast<int32>(text.size()));
        text += p.first.GetText();
    }
    const int32 old = HostText::GetLength(story) - 1;  // the final return stays
    // Picks delete, replace or insert by which side is empty; when both are, the text is left
    // alone.
    if (old > 0 && text.empty())
        HostText::DeleteText(story, 0, old);
    else if (old > 0)
        HostText::ReplaceText(story, 0, old, WideString(text));
    else if (!text.empty())
        HostText::InsertText(story, 0, WideString(text));
    // Read again because the text has changed; this length includes the final return.
    const int32 length = HostText::GetLength(story);
    // Resets the character style over the whole story, so that styling of the replaced text does
    // not linger on the new one.
    HostText::ApplyCharacterStyle(story, 0, length, HostTextStyles::GetRootStyle(document, kCharacterStyleKind), kTrue);
    if (paragraphs.empty()) return;
    // The text was placed at position 0, so the offsets noted while joining are also story
    // positions.
    for (size_t i = 0; i < paragraphs.size(); ++i)
        HostText::ApplyParagraphStyle(story, starts[i], 0, ParagraphStyleNamed(document, paragraphs[i].second), kTrue);
}

// ---------------------------------------------------------------- the document module

const FieldTable<TOCStyleEntry> kEntryFields = {
    Str("paragraphStyle", &TOCStyleEntry::paragraphStyle),
    Str("entryStyle", &TOCStyleEntry::entryStyle),
    Int("level", &TOCStyleEntry::level),
    Bool("pageNumber", &TOCStyleEntry::pageNumber),
    Str("separator", &TOCStyleEntry::separator),
};

// Saving, loading and the text dump share this table, so a member added here reaches all three.
// The style's UID is not part of TOCStyleInfo and is written and read separately. It must follow
// kEntryFields, which it uses while being initialised.
const FieldTable<TOCStyleInfo> kStyleFields = {
    Str("name", &TOCStyleInfo::name),
    Str("title", &TOCStyleInfo::title),
    Str("titleStyle", &TOCStyleInfo::titleStyle),
    Bool("includeBookDocuments", &TOCStyleInfo::includeBookDocuments),
    List("entries", &TOCStyleInfo::entries, kEntryFields),
};

class TablesOfContentsModule : public IDocumentModule {
public:
    const char* GetSectionName() const override { return "tablesOfContents"; }
    bool OwnsObjectClass(ClassID cls) const override { return cls == kTOCStyleBoss; }
    // The registry is keyed by the database pointer, so the data has to go before that pointer
    // stops being valid.
    void DocumentClosing(const UIDRef& document) override { Registry().Erase(document.GetDataBase()); }
    size_t CountDocumentsHeld() const override { return Registry().Count(); }

    void WriteSection(const UIDRef& document, DocumentSectionWriter& section) override {
        // Find can answer that the document has no data, in which case no section is written.
        const TOCDoc* held = Registry().Find(document.GetDataBase());
        if (!held || (held->styles.empty() && held->records.empty())) return;
        const TOCDoc& t = *held;
        JSONSink& out = section.Section();
        out.BeginObject();
        out.Key("records");
        out.BeginArray();
        // Records come out by ascending story UID, the order of the map, while styles keep their
        // order of making, which loading restores.
        for (const auto& r : t.records) {
            out.BeginObject();
            out.Key("story");
            out.Uint(r.first);
            out.Key("styles");
            WriteIds(r.second, out);
            out.EndObject();
        }
        out.EndArray();
        out.Key("styles");
        out.BeginArray();
        for (UID s : t.styles) {
            const uint32 uid = s.Get();
            // The UID is added beside the table's fields; at() relies on every listed style having
            // its record.
            WriteFieldsWith(kStyleFields, t.styleRecs.at(uid), out,
                            {MoreMember{"uid", [uid](JSONSink& o) { o.Uint(uid); }}});
        }
        out.EndArray();
        out.Key("version");
        // ReadSection accepts this number only, so a change of layout has to touch both places.
        out.Int(1);
        out.EndObject();
    }

    // Every style object has its style, every record a story; a record's
    // style is a style of the section or none (0).
    bool ReadSection(const UIDRef& document, const DocumentSectionReader& section) override {
        IDataBase* db = document.GetDataBase();
        const JSONValue j = section.value;
        FieldReader& r = section.reader;
        if (!db || !j.IsObject()) return r.Fail();
        if (r.Int(j, "version") != 1) return r.FailMember("version");
        // Everything is read into a local value and stored only at the end, so a section that
        // fails leaves the registry as it was.
        TOCDoc t;
        // Styles are read before records because the records are checked against them.
        r.Elements(j, "styles", [&](size_t, JSONValue s) {
            TOCStyleInfo info;
            ReadFields(r, kStyleFields, s, info);
            const UID uid(r.U32(s, "uid"));
            if (!r.IsOK()) return;
            // The UID must exist in the database, belong to a style object and not have been read
            // already.
            if (!db->IsValidUID(uid) || db->GetClass(uid) != kTOCStyleBoss || t.styleRecs.count(uid.Get())) {
                r.FailMember("uid");
                return;
            }
            if (info.name.IsEmpty() || FindIn(t, info.name).IsValid()) {
                r.FailMember("name");
                return;
            }
            t.styles.push_back(uid);
            t.styleRecs[uid.Get()] = info;
        });
        if (!r.IsOK()) return false;
        // The check in the other direction: a style object in the database without a style in the
        // section fails the load.
        for (UID u : db->GetUIDs())
            if (db->GetClass(u) == kTOCStyleBoss && !t.styleRecs.count(u.Get())) return r.FailMember("styles");
        r.Elements(j, "records", [&](size_t, JSONValue record) {
            const UID story(r.U32(record, "story"));
            if (r.IsOK() && !HostStories::IsStory(UIDRef(db, story))) {
                r.FailMember("story");
                return;
            }
            std::vector<UID> uids;
            {
                FieldReader::Scope s(r, "styles");
                ReadIds(r, r.Here(record, "styles"), uids);
                // UID 0 is let through, as it stands for a style that was deleted after the build.
                for (UID style : uids)
                    if (r.IsOK() && style.IsValid() && !t.styleRecs.count(style.Get())) r.Fail();
            }
            if (r.IsOK()) t.records[story.Get()] = uids;
        });
        if (!r.IsOK()) return false;
        Registry().Get(db) = t;
        return true;
    }

    void ObjectDeleting(const UIDRef& object) override {
        TOCDoc* held = Registry().Find(object.GetDataBase());
        if (!held) return;
        TOCDoc& t = *held;
        const UID uid = object.GetUID();
        // Records are keyed by story UID, so this does nothing unless the deleted object is a
        // story with a record.
        t.records.erase(uid.Get());
        if (t.styleRecs.erase(uid.Get())) {
            t.styles.erase(std::remove(t.styles.begin(), t.styles.end(), uid), t.styles.end());
            // The UID is blanked and not removed, so the story still counts as a table of contents
            // and later builds still leave it out.
            for (auto& r : t.records) std::replace(r.second.begin(), r.second.end(), uid, kInvalidUID);
        }
    }

    // A table of contents joined into another story keeps its records.
    void StoriesJoined(const UIDRef& kept, const UIDRef& removed) override {
        TOCDoc* held = Registry().Find(kept.GetDataBase());
        if (!held) return;
        TOCDoc& t = *held;
        auto r = t.records.find(removed.GetUID().Get());
        if (r == t.records.end()) return;
        // If the kept story has records of its own, they win and those of the removed story are
        // dropped.
        if (!t.records.count(kept.GetUID().Get())) t.records[kept.GetUID().Get()] = r->second;
        t.records.erase(r);
    }
};

TablesOfContentsModule gTablesOfContentsModule;

const NamedClass kTOCCommandClasses[] = {
    {"kNewTOCStyleCmdBoss", kNewTOCStyleCmdBoss},
    {"kEditTOCStyleCmdBoss", kEditTOCStyleCmdBoss},
    {"kDeleteTOCStyleCmdBoss", kDeleteTOCStyleCmdBoss},
    {"kBuildTOCCmdBoss", kBuildTOCCmdBoss},
};

// Declares the style class and the command classes, then hands the module to the document file
// code by pointer; the module is a static object and so outlives the registration.
void RegisterTablesOfContents() {
    ObjectModel& om = ObjectModel::Get();
    om.DeclareClass(
        BossClassDecl{kTOCStyleBoss, kInvalidClass, "kTOCStyleBoss", kHostPluginID, {{IID_ISUBJECT, kSubjectImpl}}});
    om.DefineName("kTOCStyleBoss", kTOCStyleBoss.Get());
    DeclareModelCommandClasses(kTOCCommandClasses, std::size(kTOCCommandClasses));
    HostDocumentFile::RegisterModule(&gTablesOfContentsModule);
}

// Constructing this static object passes the registration function on, so nothing in this code
// calls it directly.
HostModuleRegistrar gTablesOfContentsRegistrar(&RegisterTablesOfContents);

}  // namespace

namespace HostTablesOfContents {

int32 CountStyles(const UIDRef& document) {
    TOCDoc* t = HostDocuments::IsDocument(document) ? DataOf(document) : nil;
    return t ? static_cast<int32>(t->styles.size()) : 0;
}

// An index counts in order of making and shifts down when an earlier style is deleted.
UID GetNthStyle(const UIDRef& document, int32 index) {
    TOCDoc* t = HostDocuments::IsDocument(document) ? DataOf(document) : nil;
    if (!t || index < 0 || index >= static_cast<int32>(t->styles.size())) return kInvalidUID;
    return t->styles[static_cast<size_t>(index)];
}

UID FindStyle(const UIDRef& document, const PMString& name) {
    TOCDoc* t = HostDocuments::IsDocument(document) ? DataOf(document) : nil;
    return t ? FindIn(*t, name) : kInvalidUID;
}

bool16 IsStyle(const UIDRef& ref) { return StyleOf(ref) ? kTrue : kFalse; }

// Gives the new UID, or kInvalidUID when the document is not open, the name is empty or taken, or
// the object cannot be made. The list and the map are filled only after the object exists.
UID CreateStyle(const UIDRef& document, const TOCStyleInfo& info) {
    Doc* d = nil;
    TOCDoc* t = HostDocuments::IsDocument(document) ? DataOf(document, &d) : nil;
    if (!t || info.name.IsEmpty() || FindIn(*t, info.name).IsValid()) return kInvalidUID;
    UID made;
    RunCommand(kNewTOCStyleCmdBoss, UIDList(document), [&](UIDList&) -> ErrorCode {
        made = NewObject(d, kTOCStyleBoss);
        if (!made.IsValid()) return kFailure;
        t->styles.push_back(made);
        t->styleRecs[made.Get()] = info;
        Touch(d);
        return kSuccess;
    });
    return made;
}

// The info pointer may be nil when the caller only wants to know whether the style exists.
bool16 GetStyle(const UIDRef& style, TOCStyleInfo* info) {
    TOCStyleInfo* s = StyleOf(style);
    if (!s) return kFalse;
    if (info) *info = *s;
    return kTrue;
}

ErrorCode EditStyle(const UIDRef& style, const TOCStyleInfo& info) {
    TOCDoc* t = nil;
    Doc* d = nil;
    TOCStyleInfo* s = StyleOf(style, &t, &d);
    if (!s || info.name.IsEmpty()) return kFailure;
    // Finding the style itself under this name is fine: it lets an edit keep the name and change
    // other members.
    const UID other = FindIn(*t, info.name);
    if (other.IsValid() && other != style.GetUID()) return kFailure;
    return RunCommand(kEditTOCStyleCmdBoss, UIDList(style), [&](UIDList&) -> ErrorCode {
        *s = info;
        Touch(d);
        return kSuccess;
    });
}

// Works on a copy and goes through EditStyle, so the change runs as the same command with the same
// checks.
ErrorCode SetIncludeBookDocuments(const UIDRef& style, bool16 include) {
    TOCStyleInfo info;
    if (!GetStyle(style, &info)) return kFailure;
    info.includeBookDocuments = include ? kTrue : kFalse;
    return EditStyle(style, info);
}

ErrorCode DeleteStyle(const UIDRef& style) {
    Doc* d = nil;
    if (!StyleOf(style, nil, &d)) return kFailure;
    // Only the object is deleted here; ObjectDeleting then takes the style out of the list, the
    // map and the records.
    return RunCommand(kDeleteTOCStyleCmdBoss, UIDList(style), [&](UIDList&) -> ErrorCode {
        DeleteObject(d, style.GetUID());  // the module hears of it and drops the style
        Touch(d);
        return kSuccess;
    });
}

// An empty result means no build is recorded for the story. A result may hold kInvalidUID where
// the style has since been deleted.
std::vector<UID> GetStoryRecords(const UIDRef& document, UID story) {
    TOCDoc* t = HostDocuments::IsDocument(document) ? DataOf(document) : nil;
    if (!t) return {};
    auto it = t->records.find(story.Get());
    return it == t->records.end() ? std::vector<UID>() : it->second;
}

ErrorCode BuildTableOfContents(const UIDRef& style, const UIDRef& story, bool16 replaceExisting) {
    TOCDoc* t = nil;
    Doc* d = nil;
    const TOCStyleInfo* s = StyleOf(style, &t, &d);
    // The style and the story must share a database because the record keeps the style's bare UID.
    if (!s || !replaceExisting || !HostStories::IsStory(story) || story.GetDataBase() != style.GetDataBase())
        return kFailure;
    const UIDRef document = DocRef(d);
    const TOCStyleInfo info = *s;  // the build may not change it, but it reads documents the style lives beside
    return RunCommand(kBuildTOCCmdBoss, UIDList(document), [&](UIDList&) -> ErrorCode {
        std::vector<Entry> entries;
        const std::vector<UIDRef> sources = SourceDocuments(document, info.includeBookDocuments);
        // The index in the source list leads the sort key, so chapters stay in book order whatever
        // their page numbers are.
        for (size_t i = 0; i < sources.size(); ++i) CollectEntries(sources[i], static_cast<int32>(i), info, &entries);
        // Two headings on page 2 of one document go by story index and then by position; a heading
        // on page 1 comes before both.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.document != b.document) return a.document < b.document;
            if (a.page != b.page) return a.page < b.page;
            if (a.story != b.story) return a.story < b.story;
            return a.position < b.position;
        });
        std::vector<std::pair<WideString, PMString>> paragraphs;
        if (!info.title.IsEmpty()) paragraphs.emplace_back(WideString(info.title), info.titleStyle);
        for (const Entry& e : entries) {
            std::u32string text = e.text.GetText();
            // With text "Intro", separator ": " and page "3" the paragraph reads "Intro: 3";
            // without pageNumber the separator is left out too.
            if (e.kind->pageNumber) text += e.kind->separator.GetUTF32String() + e.pageString.GetUTF32String();
            paragraphs.emplace_back(WideString(text), e.kind->entryStyle);
        }
        // Writing waits until collecting is done, since the target story lies in one of the
        // documents being read; the entries hold copies of their text.
        WriteParagraphs(story, paragraphs);
        // Replaces any earlier record of the story, and from now on CollectEntries skips it.
        t->records[story.GetUID().Get()] = {style.GetUID()};
        Touch(d);
        return kSuccess;
    });
}

}  // namespace HostTablesOfContents

namespace HostTextDump {

json DumpTablesOfContents(const UIDRef& document) {
    json styles = json::array();
    for (int32 i = 0; i < HostTablesOfContents::CountStyles(document); ++i) {
        TOCStyleInfo info;
        HostTablesOfContents::GetStyle(UIDRef(document.GetDataBase(), HostTablesOfContents::GetNthStyle(document, i)),
                                       &info);
        styles.push_back(JsonOf([&](JSONSink& out) { WriteFields(kStyleFields, info, out); }));
    }
    json stories = json::array();
    for (int32 i = 0; i < HostStories::CountStories(document); ++i) {
        const UID story = HostStories::GetNthStory(document, i);
        const std::vector<UID> records = HostTablesOfContents::GetStoryRecords(document, story);
        // Lists only the stories that have a build recorded.
        if (records.empty()) continue;
        json names = json::array();
        for (UID r : records) {
            TOCStyleInfo info;
            // A style deleted since the build has no name to give and shows as null, which keeps
            // its place in the list.
            if (HostTablesOfContents::GetStyle(UIDRef(document.GetDataBase(), r), &info))
                names.push_back(info.name.GetUTF8String());
            else
                names.push_back(nullptr);
        }
        stories.push_back(
            json{{"story", story.Get()},
                 {"styles", names},
                 {"text", PMString(HostText::GetText(UIDRef(document.GetDataBase(), story))).GetUTF8String()}});
    }
    return json{{"styles", styles}, {"stories", stories}};
}

}  // namespace HostTextDump
