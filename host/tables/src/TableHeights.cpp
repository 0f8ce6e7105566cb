// How the host sets a table: the point size of cell text, row heights and
// the table's height, which the composition gives the table below its line.
#include "Tables.h"

#include <algorithm>
#include <cmath>

#include "Composition.h"
#include "HostRegistration.h"
#include "TableIDs.h"
#include "TextModel.h"

namespace {

constexpr PMReal kCellInset = 4;  // above and below a cell's text
constexpr PMReal kDefaultRowHeight = 10;
constexpr PMReal kDefaultPointSize = 12;
constexpr PMReal kLargestHeight = 1e6;

PMReal RowAttribute(const AttributeBossList& list, uint32 cls, PMReal fallback) {
    const AttrValue* v = list.FindValue(ClassID(cls));
    return v ? v->GetReal() : fallback;
}

PMReal TextHeight(const UIDRef& table, int32 row, int32 column) {
    const TableTextRange text = HostTables::GetCellText(table, row, column);
    if (!text.story.GetDataBase() || text.length <= 0) return 0;
    return HostText::CountParagraphs(text.story) * HostTables::GetCellPointSize(table, row, column) * 1.2 +
           2 * kCellInset;
}

void RegisterHeights() { HostComposition::RegisterOwnedItemHeight(kTableBoss, &HostTables::GetTableHeight); }

const HostModuleRegistrar gHeightsRegistrar(&RegisterHeights);

}  // namespace

namespace HostTables {

PMReal GetCellPointSize(const UIDRef& table, int32 row, int32 column) {
    const TableTextRange text = GetCellText(table, row, column);
    if (!text.story.GetDataBase()) return 0;
    AttrValue size;
    if (!HostText::GetEffectiveAttribute(text.story, 0, kTextAttrPointSizeBoss, &size)) return kDefaultPointSize;
    const PMReal points = size.GetReal();
    return points > 0 && points <= 1296 ? points : kDefaultPointSize;
}

std::vector<PMReal> GetRowHeights(const UIDRef& table) {
    const int32 rows = GetRowCount(table), columns = GetColumnCount(table);
    std::vector<PMReal> heights;
    for (int32 r = 0; r < rows; ++r) {
        const AttributeBossList a = GetRowAttributes(table, r);
        const PMReal minimum =
            std::clamp<PMReal>(RowAttribute(a, 0xB66E, RowAttribute(a, 0xB60C, kDefaultRowHeight)), 0, kLargestHeight);
        PMReal height = minimum;
        if (RowAttribute(a, 0xB69F, 1) != 0) {
            for (int32 c = 0; c < columns; ++c) {
                TableArea area;
                if (IsCellAnchor(table, r, c) && GetCellArea(table, r, c, &area) && area.bottom - area.top == 1)
                    height = std::max(height, TextHeight(table, r, c));
            }
            height = std::min(height, std::max(minimum, RowAttribute(a, 0xB66F, kLargestHeight)));
        }
        heights.push_back(std::min(height, kLargestHeight));
    }
    return heights;
}

PMReal GetTableHeight(const UIDRef& table) {
    PMReal height = 0;
    for (PMReal h : GetRowHeights(table)) height += h;
    return height;
}

}  // namespace HostTables
