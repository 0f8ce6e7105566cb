// How the host sets a table: cell insets, the point size of cell text,
// row heights from the cells' composed text, the rows' room in the story
// and the column each cell's text is set in.
#include "Tables.h"

#include <algorithm>
#include <cmath>

#include "Composition.h"
#include "HostRegistration.h"
#include "Styles.h"
#include "TableIDs.h"
#include "TextModel.h"

namespace {

constexpr PMReal kDefaultInset = 4;  // between a cell's edges and its text
constexpr PMReal kDefaultRowHeight = 10;
constexpr PMReal kDefaultPointSize = 12;
constexpr PMReal kLargestHeight = 1e6;
constexpr PMReal kLargestInset = 10000;
// Cell-style attributes the host reads: insets (left, top, right, bottom)
// and vertical justification.
constexpr uint32 kInsetClasses[4] = {0xB62B, 0xB62C, 0xB62D, 0xB62E};
constexpr uint32 kVerticalJustificationClass = 0xB677;

PMReal RowAttribute(const AttributeBossList& list, uint32 cls, PMReal fallback) {
    const AttrValue* v = list.FindValue(ClassID(cls));
    return v ? v->GetReal() : fallback;
}

AttributeBossList CellStyleAttributes(const UIDRef& table, int32 row, int32 column) {
    const UID style = HostTables::GetCellStyle(table, row, column);
    return style.IsValid() ? HostTextStyles::GetMergedAttributes(UIDRef(table.GetDataBase(), style))
                           : AttributeBossList();
}

// The cell's width (its columns) and height (its rows), given the rows'
// heights.
PMReal SpanWidth(const UIDRef& table, const TableArea& area) {
    PMReal w = 0;
    for (int32 c = area.left; c < area.right; ++c) w += HostTables::GetColumnWidth(table, c);
    return w;
}

// The height the cell's text needs: its composed lines at the cell's
// width less its insets, plus the insets; 0 for a cell without text.
PMReal TextHeight(const UIDRef& table, int32 row, int32 column, const TableArea& area) {
    const TableTextRange text = HostTables::GetCellText(table, row, column);
    if (!text.story.GetDataBase() || text.length <= 0) return 0;
    PMReal insets[4];
    HostTables::GetCellInsets(table, row, column, insets);
    const PMReal width = std::max<PMReal>(0, SpanWidth(table, area) - insets[0] - insets[2]);
    return HostComposition::MeasureStoryHeight(text.story, width) + insets[1] + insets[3];
}

PMReal RowHeightOf(const UIDRef& table, int32 r) {
    const int32 columns = HostTables::GetColumnCount(table);
    const AttributeBossList a = HostTables::GetRowAttributes(table, r);
    const PMReal minimum =
        std::clamp<PMReal>(RowAttribute(a, 0xB66E, RowAttribute(a, 0xB60C, kDefaultRowHeight)), 0, kLargestHeight);
    PMReal height = minimum;
    if (RowAttribute(a, 0xB69F, 1) != 0) {
        for (int32 c = 0; c < columns; ++c) {
            TableArea area;
            if (HostTables::IsCellAnchor(table, r, c) && HostTables::GetCellArea(table, r, c, &area) &&
                area.bottom - area.top == 1)
                height = std::max(height, TextHeight(table, r, c, area));
        }
        height = std::min(height, std::max(minimum, RowAttribute(a, 0xB66F, kLargestHeight)));
    }
    return std::isfinite(height) ? std::min(height, kLargestHeight) : minimum;
}

// Per character of the table in its story: the rows that line shows
// (header rows with the first body row, footer rows with the last).
std::vector<PMReal> RowRooms(const UIDRef& table) {
    const std::vector<PMReal> heights = HostTables::GetRowHeights(table);
    const int32 header = HostTables::GetHeaderRowCount(table), body = HostTables::GetBodyRowCount(table);
    std::vector<PMReal> rooms(static_cast<size_t>(std::max<int32>(body, 0)), 0);
    for (size_t r = 0; r < heights.size(); ++r) {
        const int32 k = std::clamp<int32>(static_cast<int32>(r) - header, 0, body - 1);
        if (k >= 0) rooms[static_cast<size_t>(k)] += heights[r];
    }
    return rooms;
}

// A cell's text is set in its cell: its width and height less its insets.
bool16 CellColumn(const UIDRef& story, HostComposition::StoryColumn* column) {
    UIDRef table;
    int32 row = 0, col = 0;
    TableArea area;
    if (!HostTables::FindCellOfStory(story, &table, &row, &col) || !HostTables::GetCellArea(table, row, col, &area))
        return kFalse;
    PMReal insets[4];
    HostTables::GetCellInsets(table, row, col, insets);
    PMReal height = 0;
    for (int32 r = area.top; r < area.bottom; ++r) height += RowHeightOf(table, r);
    column->width = std::max<PMReal>(0, SpanWidth(table, area) - insets[0] - insets[2]);
    column->height = std::max<PMReal>(0, height - insets[1] - insets[3]);
    const AttrValue* vj = CellStyleAttributes(table, row, col).FindValue(ClassID(kVerticalJustificationClass));
    column->verticalJustification = vj ? vj->GetInt() : 0;
    return kTrue;
}

void RegisterComposition() {
    HostComposition::RegisterOwnedItemRows(kTableBoss, &RowRooms);
    HostComposition::RegisterStoryColumn(&CellColumn);
}

const HostModuleRegistrar gCompositionRegistrar(&RegisterComposition);

}  // namespace

namespace HostTables {

void GetCellInsets(const UIDRef& table, int32 row, int32 column, PMReal insets[4]) {
    const AttributeBossList a = CellStyleAttributes(table, row, column);
    for (int i = 0; i < 4; ++i) {
        const PMReal v = RowAttribute(a, kInsetClasses[i], kDefaultInset);
        insets[i] = std::isfinite(v) ? std::clamp<PMReal>(v, 0, kLargestInset) : kDefaultInset;
    }
}

PMReal GetCellPointSize(const UIDRef& table, int32 row, int32 column) {
    const TableTextRange text = GetCellText(table, row, column);
    if (!text.story.GetDataBase()) return 0;
    AttrValue size;
    if (!HostText::GetEffectiveAttribute(text.story, 0, kTextAttrPointSizeBoss, &size)) return kDefaultPointSize;
    const PMReal points = size.GetReal();
    return points > 0 && points <= 1296 ? points : kDefaultPointSize;
}

PMReal GetRowHeight(const UIDRef& table, int32 row) {
    return row >= 0 && row < GetRowCount(table) ? RowHeightOf(table, row) : 0;
}

std::vector<PMReal> GetRowHeights(const UIDRef& table) {
    std::vector<PMReal> heights;
    const int32 rows = GetRowCount(table);
    for (int32 r = 0; r < rows; ++r) heights.push_back(RowHeightOf(table, r));
    return heights;
}

PMReal GetTableHeight(const UIDRef& table) {
    PMReal height = 0;
    for (PMReal h : GetRowHeights(table)) height += h;
    return height;
}

}  // namespace HostTables
