// The tables module's store and its document module: the registry of the
// open documents' tables, cell stories, and the "tables" section of the
// document file.
#include "TableStore.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "DocStore.h"
#include "DocumentFile.h"
#include "DocumentSection.h"
#include "HostRegistration.h"
#include "Stories.h"
#include "TableIDs.h"
#include "TextModel.h"

using nlohmann::json;

namespace tablemodel {

namespace {

std::map<IDataBase*, TablesDoc>& Registry() {
    static std::map<IDataBase*, TablesDoc> registry;
    return registry;
}

}  // namespace

void TableRec::ResetGrid() {
    const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    anchor.resize(cells);
    for (size_t i = 0; i < cells; ++i) anchor[i] = static_cast<int32>(i);
    rowSpan.assign(cells, 1);
    colSpan.assign(cells, 1);
    cellStory.assign(cells, kInvalidUID);
    cellStyle.assign(cells, kInvalidUID);
}

TablesDoc* DataOf(const UIDRef& ref) {
    docmodel::Doc* d = docmodel::FindDoc(ref);
    return d ? &Registry()[ref.GetDataBase()] : nil;
}

TableRec* TableOf(const UIDRef& table, TablesDoc** doc) {
    if (!docmodel::FindDoc(table)) return nil;
    auto data = Registry().find(table.GetDataBase());
    if (data == Registry().end()) return nil;
    auto it = data->second.tables.find(table.GetUID().Get());
    if (it == data->second.tables.end()) return nil;
    if (doc) *doc = &data->second;
    return &it->second;
}

UID NewCellStory(const UIDRef& document) {
    docmodel::Doc* d = docmodel::FindDoc(document);
    return d ? docmodel::NewStory(d) : kInvalidUID;
}

void DeleteCellStory(IDataBase* db, UID story) {
    docmodel::Doc* d = docmodel::FindDoc(db);
    if (!d || !story.IsValid() || !docmodel::Find(d->storyRecs, story)) return;
    docmodel::DeleteObject(d, story);
    d->storyRecs.erase(story.Get());
    d->stories.erase(std::remove(d->stories.begin(), d->stories.end(), story), d->stories.end());
}

void SetCellStoryOwner(TablesDoc* data, UID story, UID table) {
    if (!story.IsValid()) return;
    if (table.IsValid())
        data->cellStoryOwner[story.Get()] = table.Get();
    else
        data->cellStoryOwner.erase(story.Get());
}

}  // namespace tablemodel

namespace {

using namespace tablemodel;

std::string Hex(uint32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Attribute lists as {"0xB69F": ["int", 1], "0xB66E": ["real", 12], ...}:
// numbers, flags and UIDs; values of other kinds are not kept.
json WriteAttributes(const AttributeBossList& list) {
    json out = json::object();
    for (int32 i = 0; i < list.CountBosses(); ++i) {
        const ClassID cls = list.GetClassN(i);
        const AttrValue* v = list.FindValue(cls);
        if (!v) continue;
        switch (v->GetKind()) {
            case AttrValue::kBool:
                out[Hex(cls.Get())] = json::array({"bool", v->GetBool() != 0});
                break;
            case AttrValue::kInt16:
            case AttrValue::kInt32:
                out[Hex(cls.Get())] = json::array({"int", v->GetInt()});
                break;
            case AttrValue::kReal:
                out[Hex(cls.Get())] = json::array({"real", v->GetReal()});
                break;
            case AttrValue::kUID:
                out[Hex(cls.Get())] = json::array({"uid", v->GetUID().Get()});
                break;
            default:
                break;
        }
    }
    return out;
}

bool ReadAttributes(const json& j, AttributeBossList* list) {
    if (!j.is_object()) return false;
    for (const auto& e : j.items()) {
        const std::string& key = e.key();
        if (key.size() < 3 || key.compare(0, 2, "0x") != 0) return false;
        char* end = nil;
        const unsigned long cls = std::strtoul(key.c_str() + 2, &end, 16);
        if (!end || *end || cls == 0 || cls > 0xFFFFFFFFul) return false;
        const json& v = e.value();
        if (!v.is_array() || v.size() != 2 || !v[0].is_string()) return false;
        const std::string kind = v[0].get<std::string>();
        AttrValue value;
        if (kind == "bool" && v[1].is_boolean())
            value = AttrValue::Bool(v[1].get<bool>() ? kTrue : kFalse);
        else if (kind == "int" && v[1].is_number_integer())
            value = AttrValue::Int32(v[1].get<int32>());
        else if (kind == "real" && v[1].is_number() && std::isfinite(v[1].get<double>()))
            value = AttrValue::Real(v[1].get<double>());
        else if (kind == "uid" && v[1].is_number_unsigned())
            value = AttrValue::MakeUID(UID(v[1].get<uint32>()));
        else
            return false;
        list->ApplyAttribute(ClassID(static_cast<uint32>(cls)), value);
    }
    return true;
}

json WriteTable(UID uid, const TableRec& t) {
    json widths = json::array();
    for (PMReal w : t.widths) widths.push_back(w);
    json rowAttrs = json::array();
    for (const AttributeBossList& a : t.rowAttrs) rowAttrs.push_back(WriteAttributes(a));
    json cells = json::array();
    for (int32 r = 0; r < t.rows; ++r)
        for (int32 c = 0; c < t.columns; ++c) {
            const size_t i = static_cast<size_t>(t.Index(r, c));
            if (t.anchor[i] != static_cast<int32>(i)) continue;
            cells.push_back(json{{"row", r},
                                 {"column", c},
                                 {"rowSpan", t.rowSpan[i]},
                                 {"columnSpan", t.colSpan[i]},
                                 {"story", t.cellStory[i].Get()},
                                 {"style", t.cellStyle[i].Get()}});
        }
    return json{{"uid", uid.Get()},
                {"story", t.story.Get()},
                {"rows", t.rows},
                {"columns", t.columns},
                {"headerRows", t.headerRows},
                {"footerRows", t.footerRows},
                {"style", t.style.Get()},
                {"widths", widths},
                {"attributes", WriteAttributes(t.attrs)},
                {"rowAttributes", rowAttrs},
                {"cells", cells}};
}

// Largest grid a file may hold.
constexpr int64 kMaxCells = 1000000;

int32 Int(const json& o, const char* key, bool* ok) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) {
        *ok = false;
        return 0;
    }
    const int64 v = it->get<int64>();
    if (v < INT32_MIN || v > INT32_MAX) {
        *ok = false;
        return 0;
    }
    return static_cast<int32>(v);
}

UID Uid(const json& o, const char* key, bool* ok) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_unsigned() || it->get<uint64>() > 0xFFFFFFFFull) {
        *ok = false;
        return kInvalidUID;
    }
    return UID(it->get<uint32>());
}

// One table of the section; every reference and the grid are checked.
bool ReadTable(IDataBase* db, const json& o, TablesDoc* data) {
    if (!o.is_object()) return false;
    bool ok = true;
    const UID uid = Uid(o, "uid", &ok);
    TableRec t;
    t.story = Uid(o, "story", &ok);
    t.rows = Int(o, "rows", &ok);
    t.columns = Int(o, "columns", &ok);
    t.headerRows = Int(o, "headerRows", &ok);
    t.footerRows = Int(o, "footerRows", &ok);
    t.style = Uid(o, "style", &ok);
    if (!ok || !db->IsValidUID(uid) || db->GetClass(uid) != kTableBoss || data->tables.count(uid.Get())) return false;
    if (!HostStories::IsStory(UIDRef(db, t.story))) return false;
    if (t.columns < 1 || t.headerRows < 0 || t.footerRows < 0 || int64(t.rows) - t.headerRows - t.footerRows < 1 ||
        int64(t.rows) * int64(t.columns) > kMaxCells)
        return false;
    if (t.style.IsValid() && (!db->IsValidUID(t.style) || db->GetClass(t.style) != kTableStyleBoss)) return false;
    t.ResetGrid();
    auto widths = o.find("widths");
    if (widths == o.end() || !widths->is_array() || widths->size() != static_cast<size_t>(t.columns)) return false;
    for (const json& w : *widths) {
        if (!w.is_number() || !std::isfinite(w.get<double>()) || w.get<double>() < 0) return false;
        t.widths.push_back(w.get<double>());
    }
    auto attrs = o.find("attributes");
    if (attrs == o.end() || !ReadAttributes(*attrs, &t.attrs)) return false;
    auto rowAttrs = o.find("rowAttributes");
    if (rowAttrs == o.end() || !rowAttrs->is_array() || rowAttrs->size() != static_cast<size_t>(t.rows)) return false;
    t.rowAttrs.resize(static_cast<size_t>(t.rows));
    for (size_t r = 0; r < rowAttrs->size(); ++r)
        if (!ReadAttributes((*rowAttrs)[r], &t.rowAttrs[r])) return false;
    // Every position belongs to exactly one cell.
    std::vector<bool> covered(t.anchor.size(), false);
    auto cells = o.find("cells");
    if (cells == o.end() || !cells->is_array()) return false;
    std::vector<UID> stories;
    for (const json& c : *cells) {
        if (!c.is_object()) return false;
        const int32 row = Int(c, "row", &ok), column = Int(c, "column", &ok);
        const int32 rowSpan = Int(c, "rowSpan", &ok), colSpan = Int(c, "columnSpan", &ok);
        const UID story = Uid(c, "story", &ok), style = Uid(c, "style", &ok);
        if (!ok || !t.Inside(row, column) || rowSpan < 1 || colSpan < 1 || rowSpan > t.rows - row ||
            colSpan > t.columns - column)
            return false;
        if (story.IsValid() &&
            (!HostStories::IsStory(UIDRef(db, story)) || story == t.story || data->cellStoryOwner.count(story.Get()) ||
             std::count(stories.begin(), stories.end(), story)))
            return false;
        if (style.IsValid() && (!db->IsValidUID(style) || db->GetClass(style) != kCellStyleBoss)) return false;
        const int32 a = t.Index(row, column);
        for (int32 r = row; r < row + rowSpan; ++r)
            for (int32 col = column; col < column + colSpan; ++col) {
                const size_t i = static_cast<size_t>(t.Index(r, col));
                if (covered[i]) return false;
                covered[i] = true;
                t.anchor[i] = a;
            }
        t.rowSpan[static_cast<size_t>(a)] = rowSpan;
        t.colSpan[static_cast<size_t>(a)] = colSpan;
        t.cellStory[static_cast<size_t>(a)] = story;
        t.cellStyle[static_cast<size_t>(a)] = style;
        if (story.IsValid()) stories.push_back(story);
    }
    if (std::count(covered.begin(), covered.end(), false)) return false;
    data->tables[uid.Get()] = t;
    data->order.push_back(uid);
    for (UID s : stories) SetCellStoryOwner(data, s, uid);
    return true;
}

// Each table is owned by the U+0016 at its anchor, followed by its further
// body-row characters.
bool CheckAnchors(IDataBase* db, const TablesDoc& data) {
    for (const auto& e : data.tables) {
        const UIDRef story(db, e.second.story);
        int32 anchor = -1;
        for (const OwnedItem& o : HostText::GetOwnedItems(story))
            if (o.uid == UID(e.first)) anchor = o.position;
        if (anchor < 0 || HostText::GetChar(story, anchor) != TextChars::kTable) return false;
        for (int32 i = 1; i < e.second.BodyRows(); ++i)
            if (HostText::GetChar(story, anchor + i) != TextChars::kTableContinued) return false;
    }
    return true;
}

class TablesModule : public IDocumentModule {
public:
    const char* GetSectionName() const override { return "tables"; }
    bool OwnsObjectClass(ClassID cls) const override { return cls == kTableBoss; }
    void DocumentClosing(const UIDRef& document) override { Registry().erase(document.GetDataBase()); }

    void WriteSection(const UIDRef& document, DocumentSectionWriter& section) override {
        auto it = Registry().find(document.GetDataBase());
        if (it == Registry().end() || it->second.tables.empty()) return;
        json tables = json::array();
        for (UID uid : it->second.order) tables.push_back(WriteTable(uid, it->second.tables[uid.Get()]));
        section.value = json{{"version", 1}, {"tables", tables}};
    }

    bool ReadSection(const UIDRef& document, const DocumentSectionReader& section) override {
        IDataBase* db = document.GetDataBase();
        if (!db || !section.value.is_object()) return false;
        auto version = section.value.find("version");
        auto tables = section.value.find("tables");
        if (version == section.value.end() || *version != 1 || tables == section.value.end() || !tables->is_array())
            return false;
        TablesDoc data;
        for (const json& t : *tables)
            if (!ReadTable(db, t, &data)) return false;
        size_t objects = 0;
        for (UID u : db->GetUIDs())
            if (db->GetClass(u) == kTableBoss) ++objects;
        if (objects != data.tables.size() || !CheckAnchors(db, data)) return false;
        Registry()[db] = data;
        return true;
    }

    void ObjectDeleting(const UIDRef& object) override {
        auto it = Registry().find(object.GetDataBase());
        if (it == Registry().end()) return;
        TablesDoc& data = it->second;
        const uint32 uid = object.GetUID().Get();
        auto table = data.tables.find(uid);
        if (table != data.tables.end()) {
            // Its cell stories go with it (and the tables their text holds).
            std::vector<UID> stories;
            for (UID s : table->second.cellStory)
                if (s.IsValid()) stories.push_back(s);
            data.tables.erase(table);
            data.order.erase(std::remove(data.order.begin(), data.order.end(), UID(uid)), data.order.end());
            for (UID s : stories) data.cellStoryOwner.erase(s.Get());
            for (UID s : stories) DeleteCellStory(object.GetDataBase(), s);
            return;
        }
        auto owner = data.cellStoryOwner.find(uid);
        if (owner != data.cellStoryOwner.end()) {
            auto t = data.tables.find(owner->second);
            if (t != data.tables.end())
                for (UID& s : t->second.cellStory)
                    if (s == UID(uid)) s = kInvalidUID;
            data.cellStoryOwner.erase(owner);
        }
    }

    // A copied story (a duplicated frame, a master override) gets copies of
    // its tables: the text model has copied the characters; each cell story
    // is copied as a story, so the text model copies its text and formatting
    // and the tables it holds are copied in turn.
    void ObjectCopied(const UIDRef& original, const UIDRef& copy) override {
        IDataBase* db = original.GetDataBase();
        auto it = Registry().find(db);
        if (it == Registry().end() || copy.GetDataBase() != db || !HostStories::IsStory(original) ||
            !HostStories::IsStory(copy))
            return;
        docmodel::Doc* d = docmodel::FindDoc(db);
        for (const OwnedItem& o : HostText::GetOwnedItems(original)) {
            if (o.kind != kTableBoss || !it->second.tables.count(o.uid.Get())) continue;
            TableRec t = it->second.tables[o.uid.Get()];
            const UID made = docmodel::NewObject(d, kTableBoss);
            if (!made.IsValid()) continue;
            if (HostText::AttachOwnedItem(copy, o.position, kTableBoss, made) != kSuccess) {
                docmodel::DeleteObject(d, made);
                continue;
            }
            t.story = copy.GetUID();
            const std::vector<UID> from = t.cellStory;
            for (UID& s : t.cellStory)
                if (s.IsValid()) s = docmodel::NewStory(d);
            it->second.tables[made.Get()] = t;
            it->second.order.push_back(made);
            for (size_t i = 0; i < from.size(); ++i) {
                if (!from[i].IsValid() || !t.cellStory[i].IsValid()) continue;
                SetCellStoryOwner(&it->second, t.cellStory[i], made);
                docmodel::NotifyCopied(d, from[i], t.cellStory[i]);
            }
        }
    }

    void StoriesJoined(const UIDRef& kept, const UIDRef& removed) override {
        auto it = Registry().find(kept.GetDataBase());
        if (it == Registry().end()) return;
        for (auto& t : it->second.tables)
            if (t.second.story == removed.GetUID()) t.second.story = kept.GetUID();
    }
};

TablesModule gTablesModule;

const NamedClass kTableCommandClasses[] = {
    {"kInsertTableCmdBoss", kInsertTableCmdBoss},     {"kMergeCellsCmdBoss", kMergeCellsCmdBoss},
    {"kResizeColumnsCmdBoss", kResizeColumnsCmdBoss}, {"kApplyCellStyleCmdBoss", kApplyCellStyleCmdBoss},
    {"kSetTableStyleCmdBoss", kSetTableStyleCmdBoss}, {"kApplyTableAttrCmdBoss", kApplyTableAttrCmdBoss},
    {"kApplyRowAttrCmdBoss", kApplyRowAttrCmdBoss},
};

void RegisterTables() {
    ObjectModel& om = ObjectModel::Get();
    om.DeclareClass(
        BossClassDecl{kTableBoss, kInvalidClass, "kTableBoss", kHostPluginID, {{IID_ISUBJECT, kSubjectImpl}}});
    om.DefineName("kTableBoss", kTableBoss.Get());
    DeclareModelCommandClasses(kTableCommandClasses, std::size(kTableCommandClasses));
    HostDocumentFile::RegisterModule(&gTablesModule);
}

HostModuleRegistrar gTablesRegistrar(&RegisterTables);

}  // namespace
