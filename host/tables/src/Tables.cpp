// Tables anchored in stories: making and finding them, their grid, sizes,
// attributes, styles and cell text.
#include "Tables.h"

#include <algorithm>
#include <cmath>

#include "DocStore.h"
#include "Styles.h"
#include "TableIDs.h"
#include "TableStore.h"
#include "TextModel.h"

using namespace tablemodel;

namespace {

// Largest grid a table may have.
constexpr int64 kMaxCells = 1000000;

// Runs a command of the class whose Do runs the action; on success the
// document is marked changed.
ErrorCode Run(ClassID cls, const UIDRef& subject, const std::function<ErrorCode()>& action) {
    // The action gets no arguments from the command, so callers capture what they need. They do
    // their checks before calling here, so a refused request runs no command and leaves the
    // document's changed mark alone.
    const ErrorCode e = docmodel::RunCommand(cls, UIDList(subject), [&](UIDList&) -> ErrorCode { return action(); });
    if (e == kSuccess) {
        const UIDRef document = HostDocuments::GetDocumentOf(subject);
        if (document.GetDataBase()) HostDocuments::SetModified(document, kTrue);
    }
    return e;
}

// kInvalidUID is of no kind, so setters that let a caller clear a style test IsValid separately
// before asking this.
bool16 IsStyleOfKind(IDataBase* db, UID style, StyleKind kind) {
    return style.IsValid() && HostTextStyles::GetKind(UIDRef(db, style)) == kind;
}

// The area inside the grid and not empty.
bool16 AreaInside(const TableRec& t, const TableArea& a) {
    // Bottom and right are exclusive: the single cell at row 2, column 3 is top 2, left 3, bottom
    // 3, right 4. Strict comparisons turn away empty and reversed areas, and every index computed
    // from an accepted area stays within the grid vectors.
    return a.top >= 0 && a.left >= 0 && a.top < a.bottom && a.left < a.right && a.bottom <= t.rows &&
           a.right <= t.columns;
}

// The anchor positions of the cells that touch the area, in grid order.
std::vector<int32> CellsTouching(const TableRec& t, const TableArea& a) {
    // A merged cell is met once for each of its positions in the area but listed once. Its anchor
    // may lie outside the area, so callers that need whole cells test CellInside as well.
    std::vector<int32> cells;
    for (int32 r = a.top; r < a.bottom; ++r)
        for (int32 c = a.left; c < a.right; ++c) {
            const int32 anchor = t.anchor[static_cast<size_t>(t.Index(r, c))];
            if (std::find(cells.begin(), cells.end(), anchor) == cells.end()) cells.push_back(anchor);
        }
    // The scan can meet anchors out of order. With 3 columns and a cell at row 0, column 1 that
    // spans two rows, scanning row 1 finds anchor 3 and then anchor 1; sorting gives 1, 3.
    std::sort(cells.begin(), cells.end());
    return cells;
}

// The list without its reals that are not finite numbers (which the
// document file could not hold).
AttributeBossList FiniteOnly(const AttributeBossList& attributes) {
    // Removal works on the copy while the loop counts through the untouched argument, so no index
    // shifts and no attribute is skipped.
    AttributeBossList out = attributes;
    for (int32 i = 0; i < attributes.CountBosses(); ++i) {
        const ClassID cls = attributes.GetClassN(i);
        const AttrValue* v = attributes.FindValue(cls);
        if (v && v->GetKind() == AttrValue::kReal && !std::isfinite(v->GetReal())) out.RemoveAttribute(cls);
    }
    return out;
}

// A count of the table; 0 for no table.
int32 CountOf(const UIDRef& table, int32 TableRec::*count) {
    // The member pointer picks the field, so the row, column, header and footer counts share one
    // check for a missing table.
    TableRec* t = TableOf(table);
    return t ? t->*count : 0;
}

// Whether the cell anchored at the position lies wholly inside the area.
bool CellInside(const TableRec& t, int32 anchor, const TableArea& a) {
    // Turns the position back into row and column, the reverse of TableRec::Index: with 4 columns,
    // anchor 6 is row 1, column 2. The position must be an anchor, since other positions hold
    // spans of 1.
    const int32 top = anchor / t.columns, left = anchor % t.columns;
    return top >= a.top && left >= a.left && top + t.rowSpan[static_cast<size_t>(anchor)] <= a.bottom &&
           left + t.colSpan[static_cast<size_t>(anchor)] <= a.right;
}

}  // namespace

namespace HostTables {

// ---------------------------------------------------------------- making and finding

UID InsertTable(const UIDRef& story, int32 position, int32 rows, int32 columns, int32 headerRows, int32 footerRows,
                PMReal rowHeight, PMReal columnWidth, UID tableStyle) {
    IDataBase* db = story.GetDataBase();
    if (!HostText::IsStory(story) || position < 0 || position >= HostText::GetLength(story)) return kInvalidUID;
    // The sums are done in 64 bits so that large arguments cannot overflow before they are
    // compared. At least one body row must remain, because the table's characters stand for body
    // rows: 3 rows with 1 header and 2 footer rows are refused.
    if (columns < 1 || headerRows < 0 || footerRows < 0 || int64(rows) - headerRows - footerRows < 1 ||
        int64(rows) * int64(columns) > kMaxCells)
        return kInvalidUID;
    // NaN would pass both "less than zero" tests, so finiteness is checked on its own.
    if (!std::isfinite(rowHeight) || !std::isfinite(columnWidth) || rowHeight < 0 || columnWidth < 0)
        return kInvalidUID;
    if (tableStyle.IsValid() && !IsStyleOfKind(db, tableStyle, kTableStyleKind)) return kInvalidUID;
    TablesDoc* data = DataOf(story);
    if (!data) return kInvalidUID;
    // Assigned only as the last step of the command, so a failure on the way leaves the caller
    // without a table UID.
    UID made;
    Run(kInsertTableCmdBoss, story, [&]() -> ErrorCode {
        TableRec t;
        t.story = story.GetUID();
        t.rows = rows;
        t.columns = columns;
        t.headerRows = headerRows;
        t.footerRows = footerRows;
        t.style = tableStyle;
        WideString chars;
        chars.Append(TextChars::kTable);
        // One character per body row: a table with 3 body rows puts in kTable and two
        // kTableContinued. Header and footer rows get none. GetTableAt relies on this count.
        for (int32 i = 1; i < t.BodyRows(); ++i) chars.Append(TextChars::kTableContinued);
        if (HostText::InsertText(story, position, chars) != kSuccess) return kFailure;
        docmodel::Doc* d = docmodel::FindDoc(story);
        const UID uid = docmodel::NewObject(d, kTableBoss);
        // From here the characters are already in the story, so a failure must take back both the
        // object, if it was made, and the BodyRows() characters inserted above.
        if (!uid.IsValid() || HostText::AttachOwnedItem(story, position, kTableBoss, uid) != kSuccess) {
            if (uid.IsValid()) docmodel::DeleteObject(d, uid);
            HostText::DeleteText(story, position, t.BodyRows());
            return kFailure;
        }
        // Must come before the cell stories are made, since the loop over cellStory below fills
        // the entries this call creates.
        t.ResetGrid();
        t.widths.assign(static_cast<size_t>(columns), columnWidth);
        AttributeBossList rowAttrs;
        // Both attributes start from the same height. Each row then gets its own copy of the list,
        // so ApplyRowAttributes can change some rows without touching the others.
        rowAttrs.ApplyAttribute(ClassID(0xB60C), AttrValue::Real(rowHeight));
        rowAttrs.ApplyAttribute(ClassID(0xB66E), AttrValue::Real(rowHeight));
        t.rowAttrs.assign(static_cast<size_t>(rows), rowAttrs);
        const UIDRef document = HostDocuments::GetDocumentOf(story);
        // Every position is still a cell of its own, so each one gets a story; merging later
        // removes those no longer needed.
        for (UID& s : t.cellStory) s = NewCellStory(document);
        data->tables[uid.Get()] = t;
        data->order.push_back(uid);
        // Owners are set only now because the map needs the table's UID, and FindCellOfStory goes
        // on from that UID to the record stored just above.
        for (UID s : t.cellStory) SetCellStoryOwner(data, s, uid);
        made = uid;
        return kSuccess;
    });
    return made;
}

// Any of the table's characters finds it, by walking back to the kTable character that owns it.
// With 3 body rows anchored at 10, position 12 steps back 2 and finds the table.
UIDRef GetTableAt(const UIDRef& story, int32 position) {
    if (!HostText::IsStory(story) || position < 0) return UIDRef::gNull;
    int32 back = 0;
    UTF32TextChar c = HostText::GetChar(story, position);
    while (c == TextChars::kTableContinued && position - back > 0) c = HostText::GetChar(story, position - ++back);
    if (c != TextChars::kTable) return UIDRef::gNull;
    const OwnedItem owned = HostText::GetOwnedItemAt(story, position - back);
    if (owned.kind != kTableBoss) return UIDRef::gNull;
    const UIDRef table(story.GetDataBase(), owned.uid);
    TableRec* t = TableOf(table);
    // A continuation character beyond the table's own run does not belong to it: with 3 body rows,
    // stepping back 3 or more gives no table.
    return t && back < t->BodyRows() ? table : UIDRef::gNull;
}

bool16 IsTable(const UIDRef& ref) { return TableOf(ref) != nil; }

std::vector<UID> GetTables(const UIDRef& story) {
    std::vector<UID> out;
    // Owned items of other kinds, and table items without a record, are passed over.
    for (const OwnedItem& o : HostText::GetOwnedItems(story))
        if (o.kind == kTableBoss && TableOf(UIDRef(story.GetDataBase(), o.uid))) out.push_back(o.uid);
    return out;
}

std::vector<UID> GetDocumentTables(const UIDRef& document) {
    TablesDoc* data = DataOf(document);
    // The caller gets a copy in the order the tables were made, which need not be their order in
    // the text.
    return data ? data->order : std::vector<UID>();
}

UIDRef GetStory(const UIDRef& table) {
    TableRec* t = TableOf(table);
    return t ? UIDRef(table.GetDataBase(), t->story) : UIDRef::gNull;
}

// The position is looked up among the story's owned items at each call, as the record stores none
// that would have to follow text edits. The result is -1 when the table or its item is not found.
int32 GetAnchorPosition(const UIDRef& table) {
    TableRec* t = TableOf(table);
    if (!t) return -1;
    for (const OwnedItem& o : HostText::GetOwnedItems(UIDRef(table.GetDataBase(), t->story)))
        if (o.uid == table.GetUID()) return o.position;
    return -1;
}

// ---------------------------------------------------------------- the grid

int32 GetRowCount(const UIDRef& table) { return CountOf(table, &TableRec::rows); }
int32 GetColumnCount(const UIDRef& table) { return CountOf(table, &TableRec::columns); }
int32 GetHeaderRowCount(const UIDRef& table) { return CountOf(table, &TableRec::headerRows); }
int32 GetFooterRowCount(const UIDRef& table) { return CountOf(table, &TableRec::footerRows); }

int32 GetBodyRowCount(const UIDRef& table) {
    TableRec* t = TableOf(table);
    return t ? t->BodyRows() : 0;
}

// Any position of a merged cell gives the whole cell. With 4 columns and a 2 by 2 cell anchored at
// 6, asking for row 2, column 3 gives top 1, left 2, bottom 3, right 4. A nil area only tests the
// position.
bool16 GetCellArea(const UIDRef& table, int32 row, int32 column, TableArea* area) {
    TableRec* t = TableOf(table);
    if (!t || !t->Inside(row, column)) return kFalse;
    const int32 a = t->anchor[static_cast<size_t>(t->Index(row, column))];
    if (area) {
        area->top = a / t->columns;
        area->left = a % t->columns;
        area->bottom = area->top + t->rowSpan[static_cast<size_t>(a)];
        area->right = area->left + t->colSpan[static_cast<size_t>(a)];
    }
    return kTrue;
}

bool16 IsCellAnchor(const UIDRef& table, int32 row, int32 column) {
    TableRec* t = TableOf(table);
    if (!t || !t->Inside(row, column)) return kFalse;
    const int32 i = t->Index(row, column);
    // An anchor position refers to itself; the other positions of a merged cell refer to its top
    // left one.
    return t->anchor[static_cast<size_t>(i)] == i;
}

// Merging may not cut through a cell: if one spans columns 1 and 2, an area ending after column 1
// is refused. An area that is exactly one cell passes, and merging it leaves the grid as it was.
bool16 CanMergeCells(const UIDRef& table, const TableArea& area) {
    TableRec* t = TableOf(table);
    if (!t || !AreaInside(*t, area)) return kFalse;
    for (int32 a : CellsTouching(*t, area))
        if (!CellInside(*t, a, area)) return kFalse;
    return kTrue;
}

ErrorCode MergeCells(const UIDRef& table, const TableArea& area) {
    TablesDoc* data = nil;
    TableRec* t = TableOf(table, &data);
    if (!t || !CanMergeCells(table, area)) return kFailure;
    return Run(kMergeCellsCmdBoss, table, [&]() -> ErrorCode {
        IDataBase* db = table.GetDataBase();
        const std::vector<int32> cells = CellsTouching(*t, area);
        // CanMergeCells made sure that no cell reaches in from outside, so the area's top left
        // position is itself an anchor and its cell is the one that survives.
        const int32 first = t->Index(area.top, area.left);
        const UIDRef kept(db, t->cellStory[static_cast<size_t>(first)]);
        std::vector<UID> gone;
        for (int32 a : cells) {
            if (a == first) continue;
            const UID s = t->cellStory[static_cast<size_t>(a)];
            const UIDRef story(db, s);
            // The story's last character is not counted, so a cell with nothing before it has
            // length 0 and adds no empty paragraph.
            const int32 length = HostText::GetLength(story) - 1;
            if (length > 0 && HostText::IsStory(kept)) {
                WideString text(HostText::GetText(story, 0, length));
                // Measured anew for each cell, since the kept story grows. Inserting before its
                // last character appends in grid order: cells "A", "B", empty and "C" become "A",
                // "B" and "C" separated by returns.
                const int32 end = HostText::GetLength(kept) - 1;
                HostText::InsertText(kept, end, WideString("\r").Append(text));
            }
            if (s.IsValid()) gone.push_back(s);
            // Positions that stop being anchors go back to the values TableRec promises for them:
            // no story, no style and spans of 1.
            t->cellStory[static_cast<size_t>(a)] = kInvalidUID;
            t->cellStyle[static_cast<size_t>(a)] = kInvalidUID;
            t->rowSpan[static_cast<size_t>(a)] = 1;
            t->colSpan[static_cast<size_t>(a)] = 1;
        }
        // Covers all positions, including those that belonged to earlier merged cells, so none
        // keeps pointing at an anchor that is gone.
        for (int32 r = area.top; r < area.bottom; ++r)
            for (int32 c = area.left; c < area.right; ++c) t->anchor[static_cast<size_t>(t->Index(r, c))] = first;
        t->rowSpan[static_cast<size_t>(first)] = area.bottom - area.top;
        t->colSpan[static_cast<size_t>(first)] = area.right - area.left;
        // The stories go last, when their text has been copied and the grid no longer names them.
        // Each owner entry is dropped before its story is deleted, so no lookup leads from a
        // deleted story to this table.
        for (UID s : gone) SetCellStoryOwner(data, s, kInvalidUID);
        for (UID s : gone) DeleteCellStory(db, s);
        return kSuccess;
    });
}

// ---------------------------------------------------------------- sizes

PMReal GetColumnWidth(const UIDRef& table, int32 column) {
    TableRec* t = TableOf(table);
    return t && column >= 0 && column < t->columns ? t->widths[static_cast<size_t>(column)] : 0;
}

ErrorCode SetColumnWidths(const UIDRef& table, int32 firstColumn, int32 count, PMReal width) {
    TableRec* t = TableOf(table);
    // Comparing count with the columns left avoids adding firstColumn and count, which could
    // overflow. With 5 columns, starting at 3, a count of 2 fits and 3 is refused.
    if (!t || firstColumn < 0 || count < 1 || count > t->columns - firstColumn || !std::isfinite(width) || width < 0)
        return kFailure;
    return Run(kResizeColumnsCmdBoss, table, [&]() -> ErrorCode {
        for (int32 c = firstColumn; c < firstColumn + count; ++c) t->widths[static_cast<size_t>(c)] = width;
        return kSuccess;
    });
}

// ---------------------------------------------------------------- attributes

ErrorCode ApplyTableAttributes(const UIDRef& table, const AttributeBossList& attributes) {
    TableRec* t = TableOf(table);
    if (!t) return kFailure;
    return Run(kApplyTableAttrCmdBoss, table, [&]() -> ErrorCode {
        // Non-finite reals are dropped quietly; the rest is applied and the command still
        // succeeds.
        const AttributeBossList finite = FiniteOnly(attributes);
        t->attrs.ApplyAttributes(&finite);
        return kSuccess;
    });
}

AttributeBossList GetTableAttributes(const UIDRef& table) {
    TableRec* t = TableOf(table);
    return t ? t->attrs : AttributeBossList();
}

ErrorCode ApplyRowAttributes(const UIDRef& table, int32 firstRow, int32 count, const AttributeBossList& attributes) {
    TableRec* t = TableOf(table);
    // All rows must exist or none is changed. Rows are counted over the whole table, with header
    // and footer rows included.
    if (!t || firstRow < 0 || count < 1 || count > t->rows - firstRow) return kFailure;
    return Run(kApplyRowAttrCmdBoss, table, [&]() -> ErrorCode {
        const AttributeBossList finite = FiniteOnly(attributes);
        for (int32 r = firstRow; r < firstRow + count; ++r)
            t->rowAttrs[static_cast<size_t>(r)].ApplyAttributes(&finite);
        return kSuccess;
    });
}

AttributeBossList GetRowAttributes(const UIDRef& table, int32 row) {
    TableRec* t = TableOf(table);
    return t && row >= 0 && row < t->rows ? t->rowAttrs[static_cast<size_t>(row)] : AttributeBossList();
}

// ---------------------------------------------------------------- styles

UID GetTableStyle(const UIDRef& table) {
    TableRec* t = TableOf(table);
    // The kind is checked again on reading, so a stored UID that no longer names a table style
    // reads as none, while the record keeps it.
    return t && IsStyleOfKind(table.GetDataBase(), t->style, kTableStyleKind) ? t->style : kInvalidUID;
}

ErrorCode SetTableStyle(const UIDRef& table, UID tableStyle) {
    TableRec* t = TableOf(table);
    // kInvalidUID is accepted and clears the style.
    if (!t || (tableStyle.IsValid() && !IsStyleOfKind(table.GetDataBase(), tableStyle, kTableStyleKind)))
        return kFailure;
    return Run(kSetTableStyleCmdBoss, table, [&]() -> ErrorCode {
        t->style = tableStyle;
        return kSuccess;
    });
}

UID GetCellStyle(const UIDRef& table, int32 row, int32 column) {
    TableRec* t = TableOf(table);
    if (!t || !t->Inside(row, column)) return kInvalidUID;
    // Read through the anchor, so every position of a merged cell reports the same style.
    const UID style = t->cellStyle[static_cast<size_t>(t->anchor[static_cast<size_t>(t->Index(row, column))])];
    return IsStyleOfKind(table.GetDataBase(), style, kCellStyleKind) ? style : kInvalidUID;
}

ErrorCode ApplyCellStyle(const UIDRef& table, const TableArea& area, UID cellStyle) {
    TableRec* t = TableOf(table);
    if (!t || !AreaInside(*t, area) ||
        (cellStyle.IsValid() && !IsStyleOfKind(table.GetDataBase(), cellStyle, kCellStyleKind)))
        return kFailure;
    return Run(kApplyCellStyleCmdBoss, table, [&]() -> ErrorCode {
        // Unlike merging, an area that cuts through a cell is no error: that cell keeps its style,
        // the cells wholly inside get the new one, and the command succeeds even if there are
        // none.
        for (int32 a : CellsTouching(*t, area))
            if (CellInside(*t, a, area)) t->cellStyle[static_cast<size_t>(a)] = cellStyle;
        return kSuccess;
    });
}

// ---------------------------------------------------------------- cell text

TableTextRange GetCellText(const UIDRef& table, int32 row, int32 column) {
    TableTextRange range;
    TableRec* t = TableOf(table);
    // Only an anchor has a story of its own; the other positions of a merged cell give the empty
    // range, as does a position outside the grid.
    if (!t || !IsCellAnchor(table, row, column)) return range;
    const UIDRef story(table.GetDataBase(), t->cellStory[static_cast<size_t>(t->Index(row, column))]);
    if (!HostText::IsStory(story)) return range;
    range.story = story;
    // Leaves out the story's last character, as MergeCells does when it joins texts.
    range.length = HostText::GetLength(story) - 1;
    return range;
}

bool16 FindCellOfStory(const UIDRef& story, UIDRef* table, int32* row, int32* column) {
    TablesDoc* data = DataOf(story);
    if (!data) return kFalse;
    // The owner map leads straight to the table, so only that table's cells are searched for the
    // story.
    auto owner = data->cellStoryOwner.find(story.GetUID().Get());
    if (owner == data->cellStoryOwner.end()) return kFalse;
    auto t = data->tables.find(owner->second);
    if (t == data->tables.end()) return kFalse;
    const auto& stories = t->second.cellStory;
    auto at = std::find(stories.begin(), stories.end(), story.GetUID());
    if (at == stories.end()) return kFalse;
    // Only anchors hold a story, so the index found is the cell's top left position: index 7 with
    // 3 columns is row 2, column 1.
    const int32 i = static_cast<int32>(at - stories.begin());
    // Each output may be nil, and none is written unless the cell was found.
    if (table) *table = UIDRef(story.GetDataBase(), UID(owner->second));
    if (row) *row = i / t->second.columns;
    if (column) *column = i % t->second.columns;
    return kTrue;
}

}  // namespace HostTables
