// The host's document and book file format: writing, and reading with a
// check of every value and every reference between objects.
#include "DocumentFile.h"
#include "ReplacingFile.h"
#include "DocFileFields.h"
#include "DocFileIO.h"
#include "DocFileText.h"
#include "DocFilePatch.h"
#include "DocumentSection.h"
#include "ThreadKept.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

using namespace docmodel;
using namespace hostfile;

namespace {

// ---------------------------------------------------------------- base64

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Appends the n bytes at in to out.
void EncodeBase64(const uint8* in, size_t n, std::string& out) {
    out.reserve(out.size() + (n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < n; i += 3) {
        uint32 v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    if (i < n) {
        uint32 v = in[i] << 16;
        if (i + 1 < n) v |= in[i + 1] << 8;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += (i + 1 < n) ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
}

bool DecodeBase64(std::string_view in, std::vector<uint8>* out) {
    if (in.size() % 4 != 0) return false;
    out->clear();
    out->reserve(in.size() / 4 * 3);
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = in[i + k];
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                if (pad) return false;
                v[k] = val(c);
                if (v[k] < 0) return false;
            }
        }
        uint32 w = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out->push_back(static_cast<uint8>(w >> 16));
        if (pad < 2) out->push_back(static_cast<uint8>((w >> 8) & 0xFF));
        if (pad < 1) out->push_back(static_cast<uint8>(w & 0xFF));
    }
    return true;
}

// ---------------------------------------------------------------- writing

// Objects' images lately written against a base, and what the patch of
// the file held for its "objects" ("": the base's). The last two, per
// thread: a publishing run saves each document new, and again once built.
struct KeptObjects {
    const JSONText* base = nullptr;
    IDataBase::ObjectImages images;
    std::string patch;

    bool Holds(const JSONText* of, const IDataBase::ObjectImages& now) const { return of == base && now == images; }
};

class KeptObjectsList {
public:
    const KeptObjects* Find(const JSONText* base, const IDataBase::ObjectImages& images) const {
        for (const KeptObjects& k : fKept)
            if (k.base && k.Holds(base, images)) return &k;
        return nullptr;
    }
    void Keep(KeptObjects&& kept) {
        fSpare = std::move(fKept[fNext].images);
        fKept[fNext] = std::move(kept);
        fNext = 1 - fNext;
    }
    // Lists to write the next images into: those of the images last let go
    // of, whose room is kept.
    IDataBase::ObjectImages TakeSpare() { return std::move(fSpare); }
    void GiveSpare(IDataBase::ObjectImages&& images) { fSpare = std::move(images); }

private:
    KeptObjects fKept[2];
    size_t fNext = 0;
    IDataBase::ObjectImages fSpare;
};

// The objects of a document with more are written out as they are made
// instead of held whole (and kept) for the next save.
constexpr size_t kObjectsKeptAtMost = 4096;

// nil once the thread's list has gone: nothing is kept then
KeptObjectsList* ObjectsKept() { return ThreadKept<KeptObjectsList>::Get(); }

// A table's records as lately written against a base, and what the patch
// of the file held for its member ("": the base's).
template <class Rec>
struct KeptTable {
    const JSONText* base = nullptr;
    std::vector<std::pair<uint32, Rec>> records;
    std::string patch;
};

// The last two of a table, per thread, as the objects' are: documents made
// alike hold their tables alike, so most tables a run saves are one of the
// two and take its patch instead of being compared with the base again.
template <class Rec>
class KeptTableList {
public:
    template <class Records, class Same>
    const KeptTable<Rec>* Find(const JSONText* base, const Records& now, Same same) const {
        for (const KeptTable<Rec>& k : fKept)
            if (k.base == base && IsSameTable(k.records, now, same)) return &k;
        return nullptr;
    }
    // Keeps the records and their patch in place of the older of the two
    // (whose room they take).
    template <class Records>
    void Keep(const JSONText* base, const Records& now, std::string_view patch) {
        KeptTable<Rec>& k = fKept[fNext];
        k.base = base;
        k.records.assign(now.begin(), now.end());
        k.patch.assign(patch.data(), patch.size());
        fNext = 1 - fNext;
    }

private:
    template <class Records, class Same>
    static bool IsSameTable(const std::vector<std::pair<uint32, Rec>>& kept, const Records& now, Same same) {
        if (kept.size() != now.size()) return false;
        auto k = kept.begin();
        for (const auto& e : now) {
            if (e.first != k->first || !same(e.second, k->second)) return false;
            ++k;
        }
        return true;
    }

    KeptTable<Rec> fKept[2];
    size_t fNext = 0;
};

struct KeptTables {
    KeptTableList<ColorRec> colors;
    KeptTableList<GuideRec> guides;
    KeptTableList<LayerRec> layers;
    KeptTableList<LinkRec> links;
    KeptTableList<NamedRec> objectStyles, strokeStyles;
    KeptTableList<PageRec> pages;
    KeptTableList<SectionInfo> sections;
    KeptTableList<SpreadLayerRec> spreadLayers;
    KeptTableList<SpreadRec> spreads;
    KeptTableList<StoryRec> stories;
};

// A table of more records is written as it is made, not held whole (and
// kept) for the next save.
constexpr size_t kTableKeptAtMost = 1024;

// nil once the thread's tables have gone: nothing is kept then
KeptTables* TablesKept() { return ThreadKept<KeptTables>::Get(); }

// The member of the key: write(), or the patch of the same records written
// before against the same base. Records are the same when their UIDs are
// and same(record, kept record) holds for each.
template <class Rec, class Records, class Same, class Write>
void WriteKeptTable(const char* key, KeptTableList<Rec>* kept, const JSONText& base, const Records& now, Same same,
                    JSONPatchWriter& out, Write write) {
    if (!kept || now.size() > kTableKeptAtMost) {
        out.Key(key);
        write();
        return;
    }
    if (const KeptTable<Rec>* k = kept->Find(&base, now, same)) {
        out.GiveMemberPatch(key, k->patch);
        return;
    }
    out.Key(key);
    out.Hold(true);
    write();
    kept->Keep(&base, now, out.GetLastMemberPatch());
    out.Hold(false);
}

// The records of a field table, kept and compared field by field.
template <class Rec, class Records>
void WriteKeptRecords(const char* key, KeptTableList<Rec>* kept, const JSONText& base, const FieldTable<Rec>& table,
                      const Records& now, JSONPatchWriter& out) {
    WriteKeptTable(
        key, kept, base, now, [&table](const Rec& a, const Rec& b) { return IsSameFields(table, a, b); }, out,
        [&]() { WriteRecords(table, now, out); });
}

// The objects: their UIDs, classes and the bytes of their implementations.
void WriteObjects(const IDataBase::ObjectImages& images, JSONSink& out) {
    std::string bytes;
    out.BeginArray();
    for (size_t i = 0; i < images.size(); ++i) {
        const IDataBase::ObjectImages::Object& img = images[i];
        out.BeginObject();
        out.Key("class");
        out.Uint(img.cls.Get());
        if (img.partCount > 0) {  // none: no member
            out.Key("data");
            out.BeginArray();
            for (const auto* e = images.PartsOf(img); e != images.PartsOf(img) + img.partCount; ++e) {
                out.BeginObject();
                out.Key("bytes");
                bytes.clear();
                EncodeBase64(images.BytesOf(*e), e->size, bytes);
                out.String(bytes);
                out.Key("impl");
                out.Uint(e->impl.Get());
                out.EndObject();
            }
            out.EndArray();
        }
        out.Key("uid");
        out.Uint(img.uid.Get());
        out.EndObject();
    }
    out.EndArray();
}

// The colours in the text order of their UIDs. The table is in UID order,
// and UIDs of one digit count are in text order as they are in UID order:
// the table is a few runs (one per digit count), merged by their places.
void WriteColors(const ColorTable& colors, JSONSink& out) {
    struct Run {
        size_t at, end;
        uint64_t place;  // of the record at `at`
    };
    std::vector<Run> runs;
    runs.reserve(10);  // a run per digit count
    const size_t count = colors.size();
    for (size_t i = 0; i < count;) {
        const int digits = DigitsOfKey(colors.At(i).first);
        size_t end = i + 1;
        while (end < count && colors.At(end).first > colors.At(end - 1).first &&
               DigitsOfKey(colors.At(end).first) == digits)
            ++end;
        runs.push_back({i, end, KeyTextPlaceOf(colors.At(i).first)});
        i = end;
    }
    out.BeginObject();
    char key[24];
    while (!runs.empty()) {
        size_t first = 0;
        for (size_t r = 1; r < runs.size(); ++r)
            if (runs[r].place < runs[first].place) first = r;
        Run& run = runs[first];
        const auto& e = colors.At(run.at);
        out.Key(KeyTextOf(e.first, key));
        WriteFields(kColorFields, e.second, out);
        if (++run.at < run.end)
            run.place = KeyTextPlaceOf(colors.At(run.at).first);
        else
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(first));
    }
    out.EndObject();
}

// Stroke and object styles: each record is its name.
void WriteNames(const NamedTable& records, JSONSink& out) {
    out.BeginObject();
    ForRecordsInKeyOrder(records, [&](std::string_view key, const NamedRec& rec) {
        out.Key(key);
        WriteStringUTF16(out, rec.name.GrabUTF16Buffer());
    });
    out.EndObject();
}

// Whether the two names are the same units, compared as bytes in one step.
bool IsSameName(const NamedRec& a, const NamedRec& b) {
    const std::u16string& x = a.name.GrabUTF16Buffer();
    const std::u16string& y = b.name.GrabUTF16Buffer();
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(char16_t)) == 0;
}

// Stroke or object styles, kept: the same names write the same.
void WriteKeptNames(const char* key, KeptTableList<NamedRec>* kept, const JSONText& base, const NamedTable& records,
                    JSONPatchWriter& out) {
    WriteKeptTable(key, kept, base, records, IsSameName, out, [&]() { WriteNames(records, out); });
}

// The document's own fields as lately written, per thread, as the tables'
// are: the last two values of each kept field (each in a record of its
// own) with the text its patch held ("": the base's). A field whose value
// is one of those is given that text (GivePatch) without being written
// again. The labels are not kept: each document of a run has its own.
struct KeptDocumentFields {
    // Whether two documents hold the field's value in one place (so the
    // same value); nil: not known so.
    using Shares = bool (*)(const Doc& a, const Doc& b);
    const JSONText* base = nullptr;
    std::vector<bool> kept;  // per written field: whether it is kept (by its copy)
    std::vector<Shares> shares;  // per written field
    struct Slot {
        Doc values;
        std::vector<bool> held;  // per written field: a value and its patch are kept
        std::vector<std::string> patches;
    };
    Slot slots[2];
    std::vector<uint8_t> next;  // per written field: the slot the next value goes to

    KeptDocumentFields() {
        for (const Field<Doc>& f : kDocumentFields.Written()) {
            // the labels: each document of a run has its own
            kept.push_back(f.copy && std::strcmp(f.name, "labels") != 0);
            // equal preferences are mostly held once (SharedPrefs)
            shares.push_back(std::strcmp(f.name, "preferences") == 0 ? &SharePreferences : nil);
        }
        for (Slot& s : slots) {
            s.held.assign(kept.size(), false);
            s.patches.resize(kept.size());
        }
        next.assign(kept.size(), 0);
    }

    static bool SharePreferences(const Doc& a, const Doc& b) { return &a.prefs.Get() == &b.prefs.Get(); }
};

// nil once the thread's fields have gone: nothing is kept then
KeptDocumentFields* DocumentFieldsKept() { return ThreadKept<KeptDocumentFields>::Get(); }

// The document's own fields, as WriteFields writes them; `text` is where
// the writer's text goes.
void WriteDocumentFields(Doc* d, JSONPatchWriter& out, const JSONText& base, const std::string& text) {
    KeptDocumentFields* kept = DocumentFieldsKept();
    if (kept && kept->base != &base) {
        kept->base = &base;
        for (KeptDocumentFields::Slot& s : kept->slots) s.held.assign(kept->kept.size(), false);
    }
    const std::vector<Field<Doc>>& fields = kDocumentFields.Written();
    out.BeginObject();
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field<Doc>& f = fields[i];
        if (!f.IsWritten(*d)) continue;
        if (!kept || !kept->kept[i]) {
            out.Key(f.name);
            f.write(*d, out);
            continue;
        }
        const KeptDocumentFields::Slot* found = nil;
        const KeptDocumentFields::Shares shares = kept->shares[i];
        for (const KeptDocumentFields::Slot& s : kept->slots)
            if (!found && s.held[i] && shares && shares(*d, s.values)) found = &s;
        for (const KeptDocumentFields::Slot& s : kept->slots)
            if (!found && s.held[i] && f.same(*d, s.values)) found = &s;
        if (found) {
            out.GiveMemberPatch(f.name, found->patches[i]);
            continue;
        }
        out.Key(f.name);
        // held, so that what the field wrote is all still in the text: the
        // object's "{" or a comma, the key, then the value's patch
        const size_t before = text.size();
        out.Hold(true);
        f.write(*d, out);
        out.Hold(false);
        const std::string_view written = std::string_view(text).substr(before);
        char key[64];
        const int keySize = std::snprintf(key, sizeof key, "\"%s\":", f.name);
        const size_t at = keySize > 0 && static_cast<size_t>(keySize) < sizeof key
                              ? written.find(std::string_view(key, static_cast<size_t>(keySize)))
                              : std::string_view::npos;
        KeptDocumentFields::Slot& slot = kept->slots[kept->next[i]];
        slot.held[i] = written.empty() || at != std::string_view::npos;
        if (!slot.held[i]) continue;
        f.copy(*d, slot.values);
        if (written.empty())
            slot.patches[i].clear();
        else
            slot.patches[i].assign(written.substr(at + static_cast<size_t>(keySize)));
        kept->next[i] = 1 - kept->next[i];
    }
    out.EndObject();
}

// The page items, whole and in UID order.
void WriteItems(Doc* d, JSONSink& out) {
    out.BeginObject(true);
    out.Key("$value");
    out.BeginObject();
    std::string key;
    for (const auto& e : d->itemRecs) {
        key = std::to_string(e.first);
        out.Key(key);
        WriteFields(kItemFields, e.second, out);
    }
    out.EndObject();
    out.EndObject();
}

// The document's XML structure, whole, made and written one node at a time.
void WriteXML(Doc* d, JSONPatchWriter& out) {
    out.BeginObject(true);
    if (!WriteXMLStructureNodes(d, out)) {
        out.Key("$value");  // none: not the base's
        out.BeginObject();
        out.EndObject();
    }
    out.EndObject();
}

// The registered modules in the order of their section names, per thread:
// sorted again only when the modules registered are others. With them, the
// base's section of each (looked up again only for another base).
struct ModulesInOrder {
    std::vector<IDocumentModule*> registered;
    std::vector<IDocumentModule*> sorted;
    JSONValue base;
    std::vector<JSONValue> sections;
};

void SortModules(const std::vector<IDocumentModule*>& registered, std::vector<IDocumentModule*>& sorted) {
    sorted = registered;
    std::stable_sort(sorted.begin(), sorted.end(), [](IDocumentModule* a, IDocumentModule* b) {
        return std::strcmp(a->GetSectionName(), b->GetSectionName()) < 0;
    });
}

// The modules' sections, in the order of their names.
void WriteModules(Doc* d, JSONSink& out, JSONValue base) {
    const std::vector<IDocumentModule*>& registered = HostDocumentFile::GetModules();
    ModulesInOrder own;
    ModulesInOrder* modules = ThreadKept<ModulesInOrder>::Get();
    if (!modules) modules = &own;
    if (modules == &own || modules->registered != registered) {
        modules->registered = registered;
        SortModules(registered, modules->sorted);
        modules->base = JSONValue();
    }
    if (!modules->base.Exists() || !modules->base.IsSameNode(base)) {
        modules->base = base;
        modules->sections.clear();
        for (IDocumentModule* m : modules->sorted) modules->sections.push_back(base.GetMember(m->GetSectionName()));
    }
    out.BeginObject();
    for (size_t i = 0; i < modules->sorted.size(); ++i) {
        IDocumentModule* m = modules->sorted[i];
        DocumentSectionWriter section{out, modules->sections[i], m->GetSectionName()};
        m->WriteSection(DocRef(d), section);
    }
    out.EndObject();
}

// The document as what differs from the base document (`base`, the file's
// root), with the base's number; the page items and the XML structure are
// written whole. The document's name is left out: the reader takes the
// file's name. `text` is where the writer's text goes.
void WriteDoc(Doc* d, JSONPatchWriter& out, const JSONText& base, const std::string& text,
              IDataBase::ObjectImages&& images) {
    const JSONValue root = base.GetRoot();
    out.BeginObject();
    out.Key(kBaseKey);
    out.Uint(kDocumentBase);
    KeptTables* kept = TablesKept();
    WriteKeptTable(
        "colors", kept ? &kept->colors : nil, base, d->colorRecs,
        [](const ColorRec& a, const ColorRec& b) { return IsSameFields(kColorFields, a, b); }, out,
        [&]() { WriteColors(d->colorRecs, out); });
    out.Key("document");
    WriteDocumentFields(d, out, base, text);
    out.Key("format");
    out.TakeAsIs();
    out.String(HostDocumentFile::kDocumentFormat);
    WriteKeptRecords("guides", kept ? &kept->guides : nil, base, kGuideFields, GuideRecs(d), out);
    if (d->itemRecs.empty()) {
        out.GiveMemberPatch("items", "");  // the base's
    } else {
        out.Key("items");
        out.TakeAsIs();
        WriteItems(d, out);
    }
    WriteKeptRecords("layers", kept ? &kept->layers : nil, base, kLayerFields, d->layerRecs, out);
    WriteKeptRecords("links", kept ? &kept->links : nil, base, kLinkFields, LinkRecs(d), out);
    out.Key("modules");
    WriteModules(d, out, root.GetMember("modules"));
    out.GiveMemberPatch("name", "");  // the base's
    WriteKeptNames("objectStyles", kept ? &kept->objectStyles : nil, base, d->objectStyleRecs, out);
    KeptObjectsList* objectsKept = ObjectsKept();
    if (const KeptObjects* keptObjects = objectsKept ? objectsKept->Find(&base, images) : nil) {
        // the objects as they were: their patch is the one they made before
        out.GiveMemberPatch("objects", keptObjects->patch);
        objectsKept->GiveSpare(std::move(images));
    } else if (!objectsKept || images.size() > kObjectsKeptAtMost) {
        out.Key("objects");
        WriteObjects(images, out);  // written as made: too many to keep
        if (objectsKept) objectsKept->GiveSpare(std::move(images));
    } else {
        out.Key("objects");
        out.Hold(true);
        WriteObjects(images, out);
        std::string patch(out.GetLastMemberPatch());
        out.Hold(false);
        objectsKept->Keep(KeptObjects{&base, std::move(images), std::move(patch)});
    }
    WriteKeptRecords("pages", kept ? &kept->pages : nil, base, kPageFields, d->pageRecs, out);
    out.Key("root");
    out.Uint(d->root.Get());
    WriteKeptRecords("sections", kept ? &kept->sections : nil, base, kSectionFields, d->sectionRecs, out);
    WriteKeptRecords("spreadLayers", kept ? &kept->spreadLayers : nil, base, kSpreadLayerFields, d->spreadLayerRecs,
                     out);
    WriteKeptRecords("spreads", kept ? &kept->spreads : nil, base, kSpreadFields, d->spreadRecs, out);
    WriteKeptRecords("stories", kept ? &kept->stories : nil, base, kStoryFields, d->storyRecs, out);
    WriteKeptNames("strokeStyles", kept ? &kept->strokeStyles : nil, base, d->strokeStyleRecs, out);
    out.Key("version");
    out.TakeAsIs();
    out.Int(HostDocumentFile::kVersion);
    out.Key("xml");
    out.TakeAsIs();
    WriteKeptXMLStructure(d, base, out, [&]() { WriteXML(d, out); });
    out.EndObject();
}

// ---------------------------------------------------------------- reading

// Key paths of the checks between records.
std::string PathOf(const char* table, uint32 uid, const char* field = nullptr) {
    std::string path = std::string(table) + "[\"" + std::to_string(uid) + "\"]";
    if (field) path += std::string(".") + field;
    return path;
}

std::string ElementPath(const std::string& list, size_t index) { return list + "[" + std::to_string(index) + "]"; }

// Checks every reference between the records; false (with the key path of
// the first reference that does not hold) for any that does not.
bool CheckIntegrity(Doc* d, FieldReader& r) {
    auto has = [](auto& m, UID u) { return m.count(u.Get()) > 0; };
    auto optional = [&](auto& m, UID u) { return !u.IsValid() || has(m, u); };
    auto fail = [&](const std::string& path) { return r.FailAt(path); };
    // A UID stands once in all the lists checked: the index of the first
    // that stood before, or -1.
    std::set<uint32> seen;
    auto repeated = [&](const auto& list) -> long {
        for (size_t i = 0; i < list.size(); ++i)
            if (!seen.insert(list[i].Get()).second) return static_cast<long>(i);
        return -1;
    };
    auto unique = [&](const auto& list, const char* name) {
        const long i = repeated(list);
        return i < 0 || fail(ElementPath(std::string("document.") + name, static_cast<size_t>(i)));
    };
    // spreads and pages
    if (d->spreads.empty()) return fail("document.spreads");
    if (!unique(d->spreads, "spreads") || !unique(d->masters, "masters")) return false;
    for (const auto& e : d->spreadRecs) {
        bool listed = std::count(d->spreads.begin(), d->spreads.end(), UID(e.first)) +
                          std::count(d->masters.begin(), d->masters.end(), UID(e.first)) ==
                      1;
        bool inMasters = std::count(d->masters.begin(), d->masters.end(), UID(e.first)) == 1;
        if (!listed || inMasters != e.second.master) return fail(PathOf("spreads", e.first, "master"));
        if (e.second.pages.empty()) return fail(PathOf("spreads", e.first, "pages"));
        for (size_t i = 0; i < e.second.pages.size(); ++i) {
            UID p = e.second.pages[i];
            PageRec* pr = Find(d->pageRecs, p);
            if (!pr || pr->spread != UID(e.first) || !seen.insert(p.Get()).second)
                return fail(ElementPath(PathOf("spreads", e.first, "pages"), i));
        }
        if (e.second.spreadLayers.size() != d->layers.size()) return fail(PathOf("spreads", e.first, "spreadLayers"));
        for (size_t i = 0; i < e.second.spreadLayers.size(); ++i) {
            SpreadLayerRec* sl = Find(d->spreadLayerRecs, e.second.spreadLayers[i]);
            if (!sl || sl->spread != UID(e.first) || sl->layer != d->layers[i])
                return fail(ElementPath(PathOf("spreads", e.first, "spreadLayers"), i));
        }
    }
    for (size_t i = 0; i < d->spreads.size(); ++i)
        if (!has(d->spreadRecs, d->spreads[i])) return fail(ElementPath("document.spreads", i));
    for (size_t i = 0; i < d->masters.size(); ++i)
        if (!has(d->spreadRecs, d->masters[i])) return fail(ElementPath("document.masters", i));
    for (const auto& e : d->pageRecs) {
        if (!seen.count(e.first)) return fail(PathOf("pages", e.first));
        if (!(e.second.width > 0)) return fail(PathOf("pages", e.first, "width"));
        if (!(e.second.height > 0)) return fail(PathOf("pages", e.first, "height"));
        if (e.second.master.IsValid() && std::count(d->masters.begin(), d->masters.end(), e.second.master) != 1)
            return fail(PathOf("pages", e.first, "master"));
    }
    // layers
    if (d->layers.size() < 2) return fail("document.layers");
    if (!unique(d->layers, "layers")) return false;
    for (size_t i = 0; i < d->layers.size(); ++i) {
        LayerRec* l = Find(d->layerRecs, d->layers[i]);
        if (!l) return fail(ElementPath("document.layers", i));
        if (l->pagesLayer != (i == 0)) return fail(PathOf("layers", d->layers[i].Get(), "pagesLayer"));
    }
    if (d->layerRecs.size() != d->layers.size()) return fail("layers");
    LayerRec* active = Find(d->layerRecs, d->activeLayer);
    if (!active || active->pagesLayer) return fail("document.activeLayer");
    for (const auto& e : d->spreadLayerRecs) {
        SpreadRec* s = Find(d->spreadRecs, e.second.spread);
        if (!s || std::count(s->spreadLayers.begin(), s->spreadLayers.end(), UID(e.first)) != 1)
            return fail(PathOf("spreadLayers", e.first, "spread"));
        for (size_t i = 0; i < e.second.children.size(); ++i) {
            ItemRec* it = Find(d->itemRecs, e.second.children[i]);
            if (!it || it->parent != UID(e.first))
                return fail(ElementPath(PathOf("spreadLayers", e.first, "children"), i));
        }
        for (size_t i = 0; i < e.second.guides.size(); ++i) {
            const GuideRec* gr = Find(GuideRecs(d), e.second.guides[i]);
            if (!gr || gr->spreadLayer != UID(e.first))
                return fail(ElementPath(PathOf("spreadLayers", e.first, "guides"), i));
        }
    }
    for (const auto& e : GuideRecs(d)) {
        SpreadLayerRec* sl = Find(d->spreadLayerRecs, e.second.spreadLayer);
        if (!sl || std::count(sl->guides.begin(), sl->guides.end(), UID(e.first)) != 1)
            return fail(PathOf("guides", e.first, "spreadLayer"));
        if (!optional(d->pageRecs, e.second.data.page)) return fail(PathOf("guides", e.first, "page"));
    }
    // colours and styles
    if (!unique(d->colors, "colors") || !unique(d->strokeStyles, "strokeStyles") ||
        !unique(d->objectStyles, "objectStyles") || !unique(d->stories, "stories") || !unique(LinkList(d), "links") ||
        !unique(d->sections, "sections"))
        return false;
    if (d->colors.size() != d->colorRecs.size()) return fail("colors");
    for (size_t i = 0; i < d->colors.size(); ++i)
        if (!has(d->colorRecs, d->colors[i])) return fail(ElementPath("document.colors", i));
    std::set<uint32> swatchSet;
    for (size_t i = 0; i < d->swatches.size(); ++i) {
        UID s = d->swatches[i];
        const ColorRec* c = Find(d->colorRecs, s);
        if (!c || !c->inList || !swatchSet.insert(s.Get()).second) return fail(ElementPath("document.swatches", i));
    }
    for (const auto& e : d->colorRecs) {
        if (e.second.inList != (swatchSet.count(e.first) > 0)) return fail(PathOf("colors", e.first, "inList"));
        size_t want = e.second.space == kPMCsCMYK   ? 4
                      : e.second.space == kPMCsRGB  ? 3
                      : e.second.space == kPMCsNone ? 0
                                                    : 99;
        if (e.second.comps.size() != want) return fail(PathOf("colors", e.first, "components"));
    }
    for (size_t i = 0; i < d->strokeStyles.size(); ++i)
        if (!has(d->strokeStyleRecs, d->strokeStyles[i])) return fail(ElementPath("document.strokeStyles", i));
    for (size_t i = 0; i < d->objectStyles.size(); ++i)
        if (!has(d->objectStyleRecs, d->objectStyles[i])) return fail(ElementPath("document.objectStyles", i));
    if (d->strokeStyles.size() != d->strokeStyleRecs.size()) return fail("strokeStyles");
    if (d->objectStyles.size() != d->objectStyleRecs.size()) return fail("objectStyles");
    if (!optional(d->colorRecs, d->prefs->watermark.color)) return fail("document.preferences.watermark.color");
    // items
    for (const auto& e : d->itemRecs) {
        const ItemRec& it = e.second;
        UID self(e.first);
        if (it.parent.IsValid()) {
            ChildList* siblings = nil;
            if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, it.parent))
                siblings = &sl->children;
            else if (ItemRec* p = Find(d->itemRecs, it.parent))
                siblings = &p->children;
            if (!siblings || std::count(siblings->begin(), siblings->end(), self) != 1)
                return fail(PathOf("items", e.first, "parent"));
        }
        for (size_t i = 0; i < it.children.size(); ++i) {
            ItemRec* ch = Find(d->itemRecs, it.children[i]);
            if (!ch || ch->parent != self) return fail(ElementPath(PathOf("items", e.first, "children"), i));
        }
        // no cycles: the parent chain ends within the number of items
        UID p = it.parent;
        size_t steps = 0;
        while (p.IsValid() && has(d->itemRecs, p)) {
            if (++steps > d->itemRecs.size()) return fail(PathOf("items", e.first, "parent"));
            p = Find(d->itemRecs, p)->parent;
        }
        if ((it.kind == kGroupItem) != (d->db->GetClass(self) == kGroupItemBoss) ||
            (it.kind == kImageItem) != (d->db->GetClass(self) == kImageItemBoss))
            return fail(PathOf("items", e.first, "kind"));
        if (!optional(d->strokeStyleRecs, it.strokeType)) return fail(PathOf("items", e.first, "strokeType"));
        if (!optional(d->colorRecs, it.strokeColor)) return fail(PathOf("items", e.first, "strokeColor"));
        if (!optional(d->colorRecs, it.fillColor)) return fail(PathOf("items", e.first, "fillColor"));
        if (!optional(d->objectStyleRecs, it.objectStyle)) return fail(PathOf("items", e.first, "objectStyle"));
        if ((it.content == kContentText) != it.story.IsValid()) return fail(PathOf("items", e.first, "story"));
        if (it.story.IsValid()) {
            StoryRec* s = Find(d->storyRecs, it.story);
            if (!s || std::count(s->frames.begin(), s->frames.end(), self) != 1)
                return fail(PathOf("items", e.first, "story"));
        }
        if (it.link.IsValid()) {
            const LinkRec* l = Find(LinkRecs(d), it.link);
            if (!l || l->item != self) return fail(PathOf("items", e.first, "link"));
        }
        if (!optional(d->itemRecs, it.overriddenMasterItem)) return fail(PathOf("items", e.first, "masterItem"));
        if (!optional(d->pageRecs, it.overridePage)) return fail(PathOf("items", e.first, "overridePage"));
    }
    for (const auto& e : d->storyRecs)
        for (size_t i = 0; i < e.second.frames.size(); ++i) {
            ItemRec* it = Find(d->itemRecs, e.second.frames[i]);
            if (!it || it->story != UID(e.first)) return fail(ElementPath(PathOf("stories", e.first, "frames"), i));
        }
    if (d->stories.size() != d->storyRecs.size()) return fail("stories");
    if (LinkList(d).size() != LinkRecs(d).size()) return fail("links");
    for (size_t i = 0; i < d->stories.size(); ++i)
        if (!has(d->storyRecs, d->stories[i])) return fail(ElementPath("document.stories", i));
    for (size_t i = 0; i < LinkList(d).size(); ++i)
        if (!has(LinkRecs(d), LinkList(d)[i])) return fail(ElementPath("document.links", i));
    for (const auto& e : LinkRecs(d)) {
        ItemRec* it = Find(d->itemRecs, e.second.item);
        if (!it || it->link != UID(e.first)) return fail(PathOf("links", e.first, "item"));
    }
    // sections
    if (d->sections.empty()) return fail("document.sections");
    if (d->sections.size() != d->sectionRecs.size()) return fail("sections");
    for (size_t i = 0; i < d->sections.size(); ++i) {
        SectionInfo* info = Find(d->sectionRecs, d->sections[i]);
        if (!info) return fail(ElementPath("document.sections", i));
        PageRec* p = Find(d->pageRecs, info->startPage);
        if (!p || Find(d->spreadRecs, p->spread)->master)
            return fail(PathOf("sections", d->sections[i].Get(), "startPage"));
    }
    if (!optional(d->pageRecs, d->currentPage)) return fail("document.currentPage");
    return true;
}

// A record read from a file into its records; a flat table puts them in
// order once all are read (EndRead).
template <class Records, class Rec>
void PutRead(Records& records, uint32 uid, Rec&& rec) {
    records[uid] = std::move(rec);
}
template <class Rec>
void PutRead(FlatRecords<Rec>& records, uint32 uid, Rec&& rec) {
    records.AppendUnordered(uid, std::move(rec));
}
template <class Records>
void EndRead(Records&) {}
template <class Rec>
void EndRead(FlatRecords<Rec>& records) {
    records.Order();
}

// Reads the records of the table under `key` into the map; each object
// must be of the class `classOf` gives for its record.
template <class Rec, class Records, class C>
void ReadClassRecords(FieldReader& r, JSONValue j, const char* key, const FieldTable<Rec>& table, Records& records,
                      Doc* d, C classOf) {
    r.Records(j, key, [&](uint32 uid, JSONValue o) {
        Rec rec;
        ReadFields(r, table, o, rec);
        if (!r.IsOK()) return;
        if (!classOf(d->db->GetClass(UID(uid)), rec)) r.Fail();  // an object of another class
        PutRead(records, uid, std::move(rec));
    });
    EndRead(records);
}

template <class Rec, class Records>
void ReadClassRecords(FieldReader& r, JSONValue j, const char* key, const FieldTable<Rec>& table, Records& records,
                      Doc* d, ClassID cls) {
    ReadClassRecords(r, j, key, table, records, d, [cls](ClassID c, const Rec&) { return c == cls; });
}

// Records most documents have none of (guides, links): held with the
// document's part made on demand, made only when there are any.
template <class Rec>
void ReadRareRecords(FieldReader& r, JSONValue j, const char* key, const FieldTable<Rec>& table,
                     FlatRecords<Rec> DocOnDemand::*member, Doc* d, ClassID cls) {
    FlatRecords<Rec> read;
    ReadClassRecords(r, j, key, table, read, d, cls);
    if (!read.empty()) OnDemandOf(d).*member = std::move(read);
}

// The colours: appended as read (in the keys' text order), put in UID order once.
void ReadColors(FieldReader& r, JSONValue j, Doc* d) {
    r.Records(j, "colors", [&](uint32 uid, JSONValue o) {
        ColorRec rec;
        ReadFields(r, kColorFields, o, rec);
        if (!r.IsOK()) return;
        if (d->db->GetClass(UID(uid)) != kColorBoss) r.Fail();  // an object of another class
        d->colorRecs.AppendUnordered(uid, std::move(rec));
    });
    d->colorRecs.Order();
}

void ReadNames(FieldReader& r, JSONValue j, const char* key, NamedTable& records, Doc* d, ClassID cls) {
    r.Records(j, key, [&](uint32 uid, JSONValue o) {
        records.AppendUnordered(uid, NamedRec{r.Str(o)});
        if (d->db->GetClass(UID(uid)) != cls) r.Fail();
    });
    records.Order();
}

bool ReadObjects(FieldReader& r, JSONValue j, Doc* d, std::vector<IDataBase::ObjectImage>* images) {
    // every object first, with its class; plug-in data once all exist
    r.Elements(j, "objects", [&](size_t, JSONValue o) {
        uint32 uid = r.U32(o, "uid"), cls = r.U32(o, "class");
        if (!r.IsOK()) return;
        if (uid == 0) {
            r.FailMember("uid");
            return;
        }
        IDataBase::ObjectImage img{UID(uid), ClassID(cls), {}};
        if (o.HasMember("data"))
            r.Elements(o, "data", [&](size_t, JSONValue e) {
                uint32 impl = r.U32(e, "impl");
                FieldReader::Scope s(r, "bytes");
                const JSONValue bytes = r.Here(e, "bytes");
                std::vector<uint8> raw;
                if (!r.IsOK() || !bytes.IsString() || !DecodeBase64(bytes.GetString(), &raw)) {
                    r.Fail();
                    return;
                }
                img.data.emplace_back(ImplementationID(impl), raw);
            });
        if (!r.IsOK()) return;
        if (UID(uid) == d->root) {
            if (ClassID(cls) != kDocBoss) r.FailMember("class");
        } else if (!NewObjectAt(d, UID(uid), ClassID(cls))) {
            r.FailMember("uid");  // a UID twice, or a class this host does not know
            return;
        }
        images->push_back(img);
    });
    return r.IsOK();
}

bool ReadDoc(JSONValue j, Doc* d, FieldReader& r) {
    std::vector<IDataBase::ObjectImage> images;
    if (!ReadObjects(r, j, d, &images)) return false;
    ReadMember(r, kDocumentFields, j, "document", *d);
    ReadClassRecords(r, j, "spreads", kSpreadFields, d->spreadRecs, d,
                     [](ClassID c, const SpreadRec& s) { return c == (s.master ? kMasterPagesBoss : kSpreadBoss); });
    ReadClassRecords(r, j, "pages", kPageFields, d->pageRecs, d, kPageBoss);
    ReadClassRecords(r, j, "layers", kLayerFields, d->layerRecs, d, kDocumentLayerBoss);
    ReadClassRecords(r, j, "spreadLayers", kSpreadLayerFields, d->spreadLayerRecs, d, kSpreadLayerBoss);
    ReadRareRecords(r, j, "guides", kGuideFields, &DocOnDemand::guideRecs, d, kGuideItemBoss);
    ReadClassRecords(r, j, "items", kItemFields, d->itemRecs, d, [](ClassID c, const ItemRec&) {
        return c == kSplineItemBoss || c == kGroupItemBoss || c == kImageItemBoss;
    });
    ReadColors(r, j, d);
    ReadNames(r, j, "strokeStyles", d->strokeStyleRecs, d, kStrokeStyleBoss);
    ReadNames(r, j, "objectStyles", d->objectStyleRecs, d, kObjectStyleBoss);
    ShareDefaults(d, false);
    ReadClassRecords(r, j, "stories", kStoryFields, d->storyRecs, d, kTextStoryBoss);
    ReadRareRecords(r, j, "links", kLinkFields, &DocOnDemand::linkRecs, d, kLinkBoss);
    ReadClassRecords(r, j, "sections", kSectionFields, d->sectionRecs, d, kSectionBoss);
    if (!r.IsOK()) return false;
    // every object of the database has its record (besides the root)
    size_t records = 1 + d->spreadRecs.size() + d->pageRecs.size() + d->layerRecs.size() + d->spreadLayerRecs.size() +
                     GuideRecs(d).size() + d->itemRecs.size() + d->colorRecs.size() + d->strokeStyleRecs.size() +
                     d->objectStyleRecs.size() + d->storyRecs.size() + LinkRecs(d).size() + d->sectionRecs.size();
    // objects that a module keeps (its own classes) have no record here
    size_t moduleObjects = 0;
    for (UID u : d->db->GetUIDs())
        for (IDocumentModule* m : HostDocumentFile::GetModules())
            if (m->OwnsObjectClass(d->db->GetClass(u))) {
                ++moduleObjects;
                break;
            }
    if (records + moduleObjects != d->db->GetUIDs().size()) return r.FailAt("objects");
    if (!CheckIntegrity(d, r)) return false;
    RebuildNameIndexes(d);
    {
        FieldReader::Scope inXML(r, "xml");
        const JSONValue xml = r.Here(j, "xml");
        if (!xml.IsObject()) return r.Fail();
        if (!ReadXMLStructure(d, xml, r)) return r.Fail();
    }
    for (UID s : d->spreads) LayoutSpread(d, s);
    for (UID s : d->masters) LayoutSpread(d, s);
    for (const auto& img : images) d->db->ReadImage(img);
    FieldReader::Scope inModules(r, "modules");
    const JSONValue modules = r.Here(j, "modules");
    if (!modules.IsObject()) return r.Fail();
    for (IDocumentModule* m : HostDocumentFile::GetModules()) {
        const JSONValue value = modules.GetMember(m->GetSectionName());
        if (!value.Exists()) {
            // A section left out reads as a new document's, made now: made
            // later (on first use), its objects would come after the file's
            // objects were taken for a save, and the saved file would name
            // objects it does not hold.
            m->DocumentCreated(DocRef(d));
            continue;
        }
        FieldReader::Scope inSection(r, m->GetSectionName());
        DocumentSectionReader section{value, r};
        if (!m->ReadSection(DocRef(d), section) || !r.IsOK()) return r.Fail();
    }
    return true;
}

// The key path of the first value that refused the last file read.
std::string& ReadFailure() {
    static std::string failure;
    return failure;
}

// A file read and parsed, a document written against a base with the base
// applied: its root is an object with "format" and "version".
struct ParsedFile {
    std::shared_ptr<const JSONText> text;
    JSONValue root;
    int64 version = 0;
};

bool ParseFile(const IDFile& file, ParsedFile* parsed, ErrorCode* error, const char* format) {
    ReadFailure().clear();
    std::string bytes;
    const ErrorCode read = ReadWholeFile(file.GetPath(), &bytes, HostDocumentFile::GetFileSizeLimit());
    if (read != kSuccess) {
        *error = read;
        return false;
    }
    auto text = std::make_shared<JSONText>();
    if (!text->Parse(std::move(bytes)) || !text->GetRoot().IsObject()) {
        *error = kNotADocumentError;
        return false;
    }
    const JSONValue j = text->GetRoot();
    const JSONValue f = j.GetMember("format");
    const JSONValue v = j.GetMember("version");
    if (!f.IsString() || f.GetString() != format) {
        ReadFailure() = "format";
        *error = kNotADocumentError;
        return false;
    }
    if (!v.IsInteger()) {
        ReadFailure() = "version";
        *error = kNotADocumentError;
        return false;
    }
    const int64 version = v.GetInt64();
    if (version > HostDocumentFile::kVersion) {
        ReadFailure() = "version";
        *error = kDocumentVersionError;
        return false;
    }
    if (version < 1) {
        ReadFailure() = "version";
        *error = kNotADocumentError;
        return false;
    }
    parsed->version = version;
    // a file written against a base document: the base with the patch applied
    const JSONValue b = j.GetMember(kBaseKey);
    if (!b.Exists()) {
        parsed->text = std::move(text);
        parsed->root = parsed->text->GetRoot();
        return true;
    }
    std::shared_ptr<const JSONText> base = b.IsInteger() ? FindBaseDocument(b.GetInt64()) : nullptr;
    if (!base || version < HostDocumentFile::kBaseDocumentVersion) {
        ReadFailure() = kBaseKey;
        *error = kNotADocumentError;
        return false;
    }
    parsed->text = ApplyPatch(base, std::move(text));
    parsed->root = parsed->text->GetRoot();
    // a patch that does not make an object of the base is no document
    if (!parsed->root.IsObject()) {
        ReadFailure() = kBaseKey;
        *error = kNotADocumentError;
        return false;
    }
    return true;
}

// Refuses the file for the reader's first failure.
void Refuse(const FieldReader& r, ErrorCode* error) {
    ReadFailure() = r.GetFailure();
    *error = kNotADocumentError;
}

}  // namespace

namespace docmodel {

namespace {
// Whether the absolute path is already normal: no empty, "." or ".."
// component (a trailing separator stays, as normal paths keep it).
bool IsNormalAbsolute(std::string_view path) {
    if (path.empty() || path[0] != '/') return false;
    size_t start = 1;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string NormalOf(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
    if (ec) return path;
    return p.lexically_normal().string();
}
}  // namespace

// A path already absolute and normal is itself; a relative one is joined to
// the working folder as std::filesystem::absolute joins it; only what is
// then not normal goes through std::filesystem.
const std::string& CanonicalPathOf(const std::string& path, std::string& made) {
    if (path.empty() || path[0] == '/') {
        if (IsNormalAbsolute(path)) return path;
        made = NormalOf(path);
        return made;
    }
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd) || cwd[0] != '/') {
        made = NormalOf(path);
        return made;
    }
    const size_t n = std::strlen(cwd);
    made.clear();
    made.reserve(n + 1 + path.size());
    made.append(cwd, n);
    if (made.back() != '/') made += '/';
    made += path;
    if (!IsNormalAbsolute(made)) made = NormalOf(made);
    return made;
}

std::string CanonicalPath(const std::string& path) {
    std::string made;
    const std::string& canonical = CanonicalPathOf(path, made);
    return &canonical == &made ? std::move(made) : path;
}

ErrorCode ReadWholeFile(const std::string& path, std::string* text, int64 limitBytes) {
    switch (FileUtils::ReadRegularFile(IDFile(path), text, limitBytes)) {
        case FileUtils::ReadOutcome::kRead:
            return kSuccess;
        case FileUtils::ReadOutcome::kNotRegular:
            return kNotARegularFileError;
        case FileUtils::ReadOutcome::kTooLarge:
            return kFileTooLargeError;
        case FileUtils::ReadOutcome::kNotFound:
        case FileUtils::ReadOutcome::kFailed:
            break;
    }
    return kFileNotFoundError;
}

namespace {
FileStamp StampOfInfo(const struct stat& info) {
    FileStamp stamp;
    stamp.device = static_cast<uint64>(info.st_dev);
    stamp.inode = static_cast<uint64>(info.st_ino);
    stamp.size = static_cast<int64>(info.st_size);
    stamp.modified = static_cast<int64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}
}  // namespace

FileStamp StampOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? StampOfInfo(info) : FileStamp();
}

namespace {
// Writes the file through a temporary file beside it, renamed over it when
// complete (FileUtils::ReplacingFile); *stamp (when given) becomes the
// written file's stamp (the rename keeps it). The text goes out through a
// buffer as it is made, so no text of the whole file is held in memory.
// A failure's reason is the thread's last write failure.
bool WriteThrough(const std::string& path, const std::function<void(JSONFileOutput&)>& write,
                  FileStamp* stamp = nullptr) {
    FileUtils::ReplacingFile file(path);
    if (!file.IsOpen()) return false;
    {
        JSONFileOutput out(file.GetDescriptor());
        write(out);
        if (!out.Flush()) file.NoteFailure(out.GetError());
    }
    struct stat info;
    const bool stamped = stamp && file.GetFailure().empty() && ::fstat(file.GetDescriptor(), &info) == 0;
    if (stamp) *stamp = stamped ? StampOfInfo(info) : FileStamp();
    if (!file.Commit()) return false;
    if (stamp && !stamp->Known()) *stamp = StampOf(path);
    return true;
}
}  // namespace

namespace {
// The document's text, into `text` (drain, when given, lets what is written
// so far go as it grows): what a file of the document holds.
void WriteDocumentInto(Doc* d, std::string& text, std::function<void()> drain) {
    const DefaultsLeftOut leftOut;
    const std::shared_ptr<const JSONText> base = FindBaseDocument(kDocumentBase);
    KeptObjectsList* objectsKept = ObjectsKept();
    IDataBase::ObjectImages images = objectsKept ? objectsKept->TakeSpare() : IDataBase::ObjectImages();
    d->db->WriteImages(&images);
    JSONPatchWriter writer(&text, base->GetRoot());
    if (drain) writer.SetDrain(std::move(drain));
    WriteDoc(d, writer, *base, text, std::move(images));
}
}  // namespace

ErrorCode WriteDocumentFile(Doc* d, const IDFile& file, FileStamp* stamp) {
    if (!d || file.IsEmpty()) return kFileWriteError;
    const bool written = WriteThrough(
        file.GetPath(),
        [&](JSONFileOutput& out) { WriteDocumentInto(d, out.Text(), [&out]() { out.Drain(); }); }, stamp);
    return written ? ErrorCode(kSuccess) : ErrorCode(kFileWriteError);
}

void WriteDocumentText(Doc* d, std::string* text) {
    text->clear();
    if (d) WriteDocumentInto(d, *text, nullptr);
}

bool WriteWholeFile(const std::string& path, const std::string& text, FileStamp* stamp) {
    return WriteThrough(path, [&](JSONFileOutput& out) { out.Text().append(text); }, stamp);
}

bool WriteWholeFile(const std::string& path, const std::string& text) { return WriteWholeFile(path, text, nullptr); }

Doc* ReadDocumentFile(const IDFile& file, ErrorCode* error) {
    ParsedFile parsed;
    if (!ParseFile(file, &parsed, error, HostDocumentFile::kDocumentFormat)) return nil;
    const DefaultsLeftOut leftOut(parsed.version >= HostDocumentFile::kDefaultsLeftOutVersion);
    const JSONValue j = parsed.root;
    FieldReader r;
    PMString name = r.Str(j, "name");
    uint32 root = r.U32(j, "root");
    if (r.IsOK() && root == 0) r.FailMember("root");
    if (!r.IsOK()) {
        Refuse(r, error);
        return nil;
    }
    // the root takes its saved UID: make the store by hand
    auto holder = std::make_unique<Doc>();
    Doc* d = holder.get();
    d->db = std::make_unique<IDataBase>(name);
    d->db->SetName(FileUtils::GetFileName(file));
    d->root = UID(root);
    if (!d->db->NewUIDAt(d->root, kDocBoss)) {
        r.FailMember("root");
        Refuse(r, error);
        return nil;
    }
    d->db->SetRootUID(d->root);
    if (!AddDocStore(std::move(holder))) {
        *error = kNotADocumentError;
        return nil;
    }
    if (!ReadDoc(j, d, r)) {
        DestroyDoc(d);
        Refuse(r, error);
        return nil;
    }
    PagesChanged(d);
    d->db->SetModified(kFalse);
    return d;
}

ErrorCode WriteBookFile(Doc* d, const IDFile& file) {
    if (!d || file.IsEmpty()) return kFileWriteError;
    const bool written = WriteThrough(file.GetPath(), [&](JSONFileOutput& file) {
        JSONWriter out(&file.Text());
        out.BeginObject();
        out.Key("documents");
        out.BeginArray();
        for (UID c : BookOf(d).contents)
            if (IDFile* f = Find(BookOf(d).contentRecs, c)) out.String(f->GetPath());
        out.EndArray();
        out.Key("format");
        out.String(HostDocumentFile::kBookFormat);
        out.Key("numbering");
        WriteFields(kNumberingFields, BookOf(d).numbering, out);
        out.Key("version");
        out.Int(HostDocumentFile::kVersion);
        out.EndObject();
    });
    return written ? ErrorCode(kSuccess) : ErrorCode(kFileWriteError);
}

Doc* ReadBookFile(const IDFile& file, ErrorCode* error) {
    ParsedFile parsed;
    if (!ParseFile(file, &parsed, error, HostDocumentFile::kBookFormat)) return nil;
    const JSONValue j = parsed.root;
    FieldReader r;
    std::vector<std::string> files;
    r.Elements(j, "documents", [&](size_t, JSONValue f) { files.push_back(r.Text(f)); });
    BookNumberingOptions opts;
    ReadMember(r, kNumberingFields, j, "numbering", opts);
    if (!r.IsOK()) {
        Refuse(r, error);
        return nil;
    }
    Doc* d = NewDocStore(true, FileUtils::GetFileName(file));
    if (!d) {
        *error = kFailure;
        return nil;
    }
    BookOf(d).numbering = opts;
    for (const std::string& f : files) {
        UID c = NewObject(d, kBookContentBoss);
        BookOf(d).contentRecs[c.Get()] = IDFile(f);
        BookOf(d).contents.push_back(c);
    }
    d->db->SetModified(kFalse);
    return d;
}

std::string GetReadFailure() { return ReadFailure(); }
void SetReadFailure(const std::string& path) { ReadFailure() = path; }

}  // namespace docmodel

// ---------------------------------------------------------------- modules

namespace HostDocumentFile {

namespace {
int64 gFileSizeLimit = kDefaultFileSizeLimit;

std::vector<IDocumentModule*>& Modules() {
    static std::vector<IDocumentModule*> m;
    return m;
}
bool16 HasFormat(const IDFile& file, const char* format) {
    ParsedFile parsed;
    ErrorCode e = kSuccess;
    return ParseFile(file, &parsed, &e, format) ? kTrue : kFalse;
}
}  // namespace

void SetFileSizeLimit(int64 bytes) { gFileSizeLimit = bytes > 0 ? bytes : kDefaultFileSizeLimit; }
int64 GetFileSizeLimit() { return gFileSizeLimit; }

void RegisterModule(IDocumentModule* module) {
    if (!module) return;
    for (IDocumentModule* m : Modules())
        if (m == module) return;
    Modules().push_back(module);
}

const std::vector<IDocumentModule*>& GetModules() { return Modules(); }

bool16 IsDocumentFile(const IDFile& file) { return HasFormat(file, kDocumentFormat); }

bool16 GetWholeFileText(const IDFile& file, std::string* text, ErrorCode* error) {
    ParsedFile parsed;
    ErrorCode e = kSuccess;
    if (!ParseFile(file, &parsed, &e, kDocumentFormat) &&
        (e != kNotADocumentError || GetReadFailure() != "format" || !ParseFile(file, &parsed, &e, kBookFormat))) {
        if (error) *error = e;
        return kFalse;
    }
    if (error) *error = kSuccess;
    *text = parsed.root.GetText();
    return kTrue;
}
std::string GetReadFailure() { return docmodel::GetReadFailure(); }

std::string DescribeRefusal(ErrorCode error, const std::string& kind) {
    if (error == kFileNotFoundError) return "the file cannot be read";
    if (error == kNotARegularFileError) return "not a regular file";
    if (error == kFileTooLargeError) return "the file is larger than the size limit for documents";
    if (error == kDocumentVersionError) return "the file is of a later format version";
    if (error == kFileWriteError) return "the file cannot be written";
    const std::string path = GetReadFailure();
    std::string why = "the file is not a " + kind + " of this host";
    if (!path.empty() && path != "format") why += " (the value at " + path + " fails its check)";
    return why;
}
std::string DescribeRefusal(ErrorCode error, const std::string& kind, const IDFile& file) {
    if (error == kFileNotFoundError) return "the file cannot be read: " + FileUtils::DescribeUnreadable(file);
    if (error == kNotARegularFileError) return FileUtils::DescribeUnreadable(file);
    if (error == kFileWriteError && !FileUtils::GetLastWriteFailure().empty())
        return "the file cannot be written: " + FileUtils::GetLastWriteFailure();
    return DescribeRefusal(error, kind);
}
bool16 IsBookFile(const IDFile& file) { return HasFormat(file, kBookFormat); }

}  // namespace HostDocumentFile
