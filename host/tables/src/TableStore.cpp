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
#include "TableFields.h"
#include "TableIDs.h"
#include "TextModel.h"

using nlohmann::json;
using namespace hostfile;

namespace tablemodel {

namespace {

// A static inside the function is made at the first call, so the registry exists even when another
// global's initializer asks for it.
docmodel::PerDocumentData<TablesDoc>& Registry() {
    static docmodel::PerDocumentData<TablesDoc> registry;
    return registry;
}

}  // namespace

// Makes each position its own cell with spans of 1, no story and no style: 2 rows by 3 columns
// give anchors 0, 1, 2, 3, 4, 5. Earlier merges are lost. rows and columns must be set first and
// not be negative, since a negative count would turn into a huge size_t.
void TableRec::ResetGrid() {
    const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    anchor.resize(cells);
    for (size_t i = 0; i < cells; ++i) anchor[i] = static_cast<int32>(i);
    rowSpan.assign(cells, 1);
    colSpan.assign(cells, 1);
    cellStory.assign(cells, kInvalidUID);
    cellStyle.assign(cells, kInvalidUID);
}

// Get returns a reference, so an open document has a TablesDoc here even before its first table;
// TableOf uses Find instead, which can give nil.
TablesDoc* DataOf(const UIDRef& ref) {
    docmodel::Doc* d = docmodel::FindDoc(ref);
    return d ? &Registry().Get(d->db.get()) : nil;
}

// Gives the record itself and not a copy, so a write through the pointer changes the stored table,
// and the pointer is dead once the table is erased. doc is optional and is set only on success.
TableRec* TableOf(const UIDRef& table, TablesDoc** doc) {
    if (!docmodel::FindDoc(table)) return nil;
    TablesDoc* data = Registry().Find(table.GetDataBase());
    if (!data) return nil;
    auto it = data->tables.find(table.GetUID().Get());
    if (it == data->tables.end()) return nil;
    if (doc) *doc = data;
    return &it->second;
}

UID NewCellStory(const UIDRef& document) {
    docmodel::Doc* d = docmodel::FindDoc(document);
    return d ? docmodel::NewStory(d) : kInvalidUID;
}

// Takes away the object, its record and its entry in the document's story list. A story without a
// record is left alone, so a second call for the same one does nothing.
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

void WriteTable(UID uid, const TableRec& t, JSONSink& out) {
    TableFileRec rec;
    rec.uid = uid;
    rec.table = t;
    for (int32 r = 0; r < t.rows; ++r)
        for (int32 c = 0; c < t.columns; ++c) {
            const size_t i = static_cast<size_t>(t.Index(r, c));
            // Only anchors are written, each with its spans; PlaceCells spreads them over the grid
            // again. A merged 2 by 2 block is one cell with rowSpan 2 and columnSpan 2.
            if (t.anchor[i] != static_cast<int32>(i)) continue;
            rec.cells.push_back(CellFileRec{r, c, t.rowSpan[i], t.colSpan[i], t.cellStory[i], t.cellStyle[i]});
        }
    WriteFields(kTableFileFields, rec, out);
}

// Largest grid a file may hold.
constexpr int64 kMaxCells = 1000000;

// The table's cells placed on its grid: every position belongs to exactly
// one cell, and each cell story is a story of no other table or cell. A
// failure names the cell (or "cells", for a position no cell covers).
bool PlaceCells(FieldReader& r, IDataBase* db, const TablesDoc& data, const std::vector<CellFileRec>& cells,
                TableRec& t, std::vector<UID>& stories) {
    FieldReader::Scope inCells(r, "cells");
    std::vector<bool> covered(t.anchor.size(), false);
    for (size_t n = 0; n < cells.size(); ++n) {
        FieldReader::Scope inCell(r, n);
        const CellFileRec& c = cells[n];
        // If column 0 of that row is inside, the column is at fault: in a grid of 3 rows and 2
        // columns, row 1 with column 5 names "column", while row 7 names "row".
        if (!t.Inside(c.row, c.column)) return r.FailMember(t.Inside(c.row, 0) ? "column" : "row");
        // Compared with the rows left rather than by adding, so a huge span cannot overflow: with
        // 4 rows, a cell in row 3 may span 1 at most.
        if (c.rowSpan < 1 || c.rowSpan > t.rows - c.row) return r.FailMember("rowSpan");
        if (c.columnSpan < 1 || c.columnSpan > t.columns - c.column) return r.FailMember("columnSpan");
        // Two lookups are needed: data knows the cell stories of the tables read before this one,
        // and stories those of this table's earlier cells, which are not entered in data until the
        // table is complete.
        if (c.story.IsValid() &&
            (!HostStories::IsStory(UIDRef(db, c.story)) || c.story == t.story ||
             data.cellStoryOwner.count(c.story.Get()) || std::count(stories.begin(), stories.end(), c.story)))
            return r.FailMember("story");
        if (c.style.IsValid() && (!db->IsValidUID(c.style) || db->GetClass(c.style) != kCellStyleBoss))
            return r.FailMember("style");
        const int32 a = t.Index(c.row, c.column);
        for (int32 row = c.row; row < c.row + c.rowSpan; ++row)
            for (int32 col = c.column; col < c.column + c.columnSpan; ++col) {
                const size_t i = static_cast<size_t>(t.Index(row, col));
                if (covered[i]) return r.Fail();
                covered[i] = true;
                t.anchor[i] = a;
            }
        // Spans, story and style are kept at the anchor only; the block's other positions keep the
        // 1, 1 and kInvalidUID that ResetGrid gave them.
        t.rowSpan[static_cast<size_t>(a)] = c.rowSpan;
        t.colSpan[static_cast<size_t>(a)] = c.columnSpan;
        t.cellStory[static_cast<size_t>(a)] = c.story;
        t.cellStyle[static_cast<size_t>(a)] = c.style;
        if (c.story.IsValid()) stories.push_back(c.story);
    }
    if (std::count(covered.begin(), covered.end(), false)) return r.Fail();
    return true;
}

// One table of the section (the reader stands at its element); every
// reference and the grid are checked.
bool ReadTable(FieldReader& r, IDataBase* db, JSONValue o, TablesDoc* data) {
    TableFileRec rec;
    ReadFields(r, kTableFileFields, o, rec);
    if (!r.IsOK()) return false;
    TableRec& t = rec.table;
    const UID uid = rec.uid;
    if (!db->IsValidUID(uid) || db->GetClass(uid) != kTableBoss || data->tables.count(uid.Get()))
        return r.FailMember("uid");
    if (!HostStories::IsStory(UIDRef(db, t.story))) return r.FailMember("story");
    // at least one body row
    if (t.rows < 1 || int64(t.rows) * int64(t.columns) > kMaxCells) return r.FailMember("rows");
    // A negative column count makes the product above negative, so it passes that limit and is
    // caught here, before ResetGrid sizes anything.
    if (t.columns < 1) return r.FailMember("columns");
    if (t.headerRows < 0 || int64(t.rows) - t.headerRows < 1) return r.FailMember("headerRows");
    // The 64-bit arithmetic keeps the subtraction from overflowing. With 5 rows, 2 header and 3
    // footer rows leave no body row, so "footerRows" is named; 5 header rows alone already fail
    // the test before.
    if (t.footerRows < 0 || int64(t.rows) - t.headerRows - t.footerRows < 1) return r.FailMember("footerRows");
    if (t.style.IsValid() && (!db->IsValidUID(t.style) || db->GetClass(t.style) != kTableStyleBoss))
        return r.FailMember("style");
    if (t.widths.size() != static_cast<size_t>(t.columns)) return r.FailMember("widths");
    for (size_t i = 0; i < t.widths.size(); ++i)
        if (t.widths[i] < 0) {
            FieldReader::Scope s(r, "widths");
            FieldReader::Scope e(r, i);
            return r.Fail();
        }
    if (t.rowAttrs.size() != static_cast<size_t>(t.rows)) return r.FailMember("rowAttributes");
    t.ResetGrid();
    std::vector<UID> stories;
    if (!PlaceCells(r, db, *data, rec.cells, t, stories)) return false;
    // Nothing is entered until every check has passed. tables and order grow together, and the
    // owners let PlaceCells refuse a later table that uses one of these stories.
    data->tables[uid.Get()] = t;
    data->order.push_back(uid);
    for (UID s : stories) SetCellStoryOwner(data, s, uid);
    return true;
}

// Each table is owned by the U+0016 at its anchor, followed by its further
// body-row characters. A failure names the table's element.
bool CheckAnchors(FieldReader& r, IDataBase* db, const TablesDoc& data) {
    FieldReader::Scope inTables(r, "tables");
    for (size_t n = 0; n < data.order.size(); ++n) {
        const TableRec& t = data.tables.at(data.order[n].Get());
        const UIDRef story(db, t.story);
        int32 anchor = -1;
        for (const OwnedItem& o : HostText::GetOwnedItems(story))
            if (o.uid == data.order[n]) anchor = o.position;
        // n is also the element's index in the file, as ReadTable appends one entry per element
        // and a failure ends the reading before this check.
        FieldReader::Scope inTable(r, n);
        if (anchor < 0 || HostText::GetChar(story, anchor) != TextChars::kTable) return r.Fail();
        // Three body rows anchored at 10 need U+0016 at 10 and U+001B at 11 and 12.
        for (int32 i = 1; i < t.BodyRows(); ++i)
            if (HostText::GetChar(story, anchor + i) != TextChars::kTableContinued) return r.FailMember("rows");
    }
    return true;
}

class TablesModule : public IDocumentModule {
public:
    const char* GetSectionName() const override { return "tables"; }
    bool OwnsObjectClass(ClassID cls) const override { return cls == kTableBoss; }
    void DocumentClosing(const UIDRef& document) override { Registry().Erase(document.GetDataBase()); }
    size_t CountDocumentsHeld() const override { return Registry().Count(); }

    void WriteSection(const UIDRef& document, DocumentSectionWriter& section) override {
        TablesDoc* held = Registry().Find(document.GetDataBase());
        if (!held || held->tables.empty()) return;
        JSONSink& out = section.Section();
        out.BeginObject();
        out.Key("tables");
        out.BeginArray();
        // Each UID in order must have a record in tables: operator[] would otherwise add an empty
        // one and write it.
        for (UID uid : held->order) WriteTable(uid, held->tables[uid.Get()], out);
        out.EndArray();
        out.Key("version");
        out.Int(1);
        out.EndObject();
    }

    // Read strictly: any value that fails its check refuses the file, and
    // the refusal names it.
    bool ReadSection(const UIDRef& document, const DocumentSectionReader& section) override {
        IDataBase* db = document.GetDataBase();
        FieldReader& r = section.reader;
        if (!db || !section.value.IsObject()) return r.Fail();
        if (r.Int(section.value, "version") != 1) return r.FailMember("version");
        // Filled apart from the registry and assigned at the end, so a refused file leaves no
        // half-read tables there.
        TablesDoc data;
        // ReadTable's result can be ignored, because its failures are recorded in r, which is
        // tested next.
        r.Elements(section.value, "tables", [&](size_t, JSONValue t) { ReadTable(r, db, t, &data); });
        if (!r.IsOK()) return false;
        size_t objects = 0;
        for (UID u : db->GetUIDs())
            if (db->GetClass(u) == kTableBoss) ++objects;
        // Each record read stands for a different kTableBoss object, so equal counts mean that
        // every table object has its record.
        if (objects != data.tables.size()) return r.FailMember("tables");
        if (!CheckAnchors(r, db, data)) return false;
        Registry().Get(db) = data;
        return true;
    }

    // Handles two kinds of object: a table, which takes its cell stories along, and a cell story
    // deleted by itself, whose cell stays but loses its story.
    void ObjectDeleting(const UIDRef& object) override {
        TablesDoc* held = Registry().Find(object.GetDataBase());
        if (!held) return;
        TablesDoc& data = *held;
        const uint32 uid = object.GetUID().Get();
        auto table = data.tables.find(uid);
        if (table != data.tables.end()) {
            // Its cell stories go with it (and the tables their text holds).
            std::vector<UID> stories;
            for (UID s : table->second.cellStory)
                if (s.IsValid()) stories.push_back(s);
            // stories was filled first because this erase destroys the record. The owner entries
            // also go before the stories do, so if a deletion below comes back here for a cell
            // story, it finds no owner and changes nothing.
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
        TablesDoc* held = Registry().Find(db);
        if (!held || copy.GetDataBase() != db || !HostStories::IsStory(original) || !HostStories::IsStory(copy)) return;
        docmodel::Doc* d = docmodel::FindDoc(db);
        for (const OwnedItem& o : HostText::GetOwnedItems(original)) {
            if (o.kind != kTableBoss || !held->tables.count(o.uid.Get())) continue;
            TableRec t = held->tables[o.uid.Get()];
            const UID made = docmodel::NewObject(d, kTableBoss);
            if (!made.IsValid()) continue;
            // Without an anchor in the copied story the new object must not stay: ReadSection
            // refuses a file whose table objects outnumber its records.
            if (HostText::AttachOwnedItem(copy, o.position, kTableBoss, made) != kSuccess) {
                docmodel::DeleteObject(d, made);
                continue;
            }
            t.story = copy.GetUID();
            // Keeps the original's stories by position, as the next loop replaces them in t; the
            // same index then pairs an old story with its copy.
            const std::vector<UID> from = t.cellStory;
            for (UID& s : t.cellStory)
                if (s.IsValid()) s = docmodel::NewStory(d);
            // Record and owner are entered before NotifyCopied, which may come back here for
            // tables inside the cell; t and from are local, so entries added meanwhile do not
            // disturb the loop.
            held->tables[made.Get()] = t;
            held->order.push_back(made);
            for (size_t i = 0; i < from.size(); ++i) {
                if (!from[i].IsValid() || !t.cellStory[i].IsValid()) continue;
                SetCellStoryOwner(held, t.cellStory[i], made);
                docmodel::NotifyCopied(d, from[i], t.cellStory[i]);
            }
        }
    }

    void StoriesJoined(const UIDRef& kept, const UIDRef& removed) override {
        TablesDoc* held = Registry().Find(kept.GetDataBase());
        if (!held) return;
        // Without this, a table whose characters moved to the kept story would go on naming the
        // removed one.
        for (auto& t : held->tables)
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

// Nothing here calls RegisterTables by name; making this global hands it to the registrar.
HostModuleRegistrar gTablesRegistrar(&RegisterTables);

}  // namespace
