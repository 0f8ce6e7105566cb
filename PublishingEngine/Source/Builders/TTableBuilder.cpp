// TTableBuilder: Table, Row and Cell elements of story text.
#include "TTableBuilder.h"

#include <algorithm>

#include "Styles.h"
#include "TBuilderXML.h"
#include "TGeneric.h"
#include "TPagesBuilder.h"
#include "TStoryTextWords.h"
#include "Tables.h"
#include "TextModel.h"

namespace {

// The host's table and row attribute classes the builder sets.
constexpr ClassID kHeaderRepeatAttr(0x10408);
constexpr ClassID kFooterRepeatAttr(0x10409);
constexpr ClassID kRowHeightModeAttr(0xB69F);
constexpr ClassID kRowHeightAttr(0xB60C);
constexpr ClassID kRowMinHeightAttr(0xB66E);
constexpr ClassID kRowMaxHeightAttr(0xB66F);
constexpr ClassID kRowKeepWithNextAttr(0xB6A1);
constexpr ClassID kRowStartAttr(0x10407);

// Row and column sizes the table is made with (points).
constexpr PMReal kInsertedRowHeight = 10;
constexpr PMReal kInsertedColumnWidth = 10;
// The width of a cell's column when the Cell has no ColWidth: points,
// never converted.
constexpr PMReal kDefaultColumnWidth = 120;

// Where a row starts: the first keyword the StartRow text contains
// (case-sensitive, in the table's order) gives the value; none of them gives 0.
int32 StartRowValue(const WideString& text) {
    for (const TStoryTextWords::TableWord& w : TStoryTextWords::kStartRowWords)
        if (text.Contains(WideString(w.readWord))) return w.value;
    return 0;
}

// Where header or footer rows repeat: the whole text, case-insensitively;
// any other text (and the empty one) gives 0.
int32 RepeatValue(const WideString& text) {
    const PMString value(text);
    for (const TStoryTextWords::TableWord& w : TStoryTextWords::kRepeatWords)
        if (w.readWord != nullptr && value.Compare(kFalse, PMString(w.readWord)) == 0) return w.value;
    return 0;
}

// The attribute's value; the default when it is absent (or, with
// emptyIsDefault, empty).
WideString ValueOr(const XMLReference& element, const char* name, const char* fallback, bool emptyIsDefault) {
    if (!TBuilderXML::HasAttribute(element, name)) return WideString(fallback);
    const WideString value = TBuilderXML::GetAttribute(element, name);
    return emptyIsDefault && value.empty() ? WideString(fallback) : value;
}

int32 IndexOfChild(const XMLReference& parent, const XMLReference& child) {
    InterfacePtr<IIDXMLElement> xml(parent.Instantiate());
    return xml ? xml->FindChild(child) : -1;
}

// The table style of that name, made on "[Basic Table]" when missing;
// false when it cannot be made.
bool FindOrCreateTableStyle(const UIDRef& document, const PMString& name, UID* style) {
    *style = HostTextStyles::FindStyle(document, kTableStyleKind, name);
    if (style->IsValid() || name.IsEmpty()) return true;
    StyleInfo info;
    info.name = name;
    info.basedOn = HostTextStyles::FindStyle(document, kTableStyleKind, PMString("[Basic Table]"));
    info.nextStyle = kInvalidUID;
    info.kind = kTableStyleKind;
    if (!HostTextStyles::CreateStyle(document, kTableStyleKind, info).IsValid()) return false;
    *style = HostTextStyles::FindStyle(document, kTableStyleKind, name);
    return true;
}

// The cell style of that name, made on the root cell style when missing;
// false when it cannot be made.
bool FindOrCreateCellStyle(const UIDRef& document, const PMString& name, UID* style) {
    *style = HostTextStyles::FindStyle(document, kCellStyleKind, name);
    if (style->IsValid() || name.IsEmpty()) return true;
    StyleInfo info;
    info.name = name;
    info.basedOn = HostTextStyles::GetRootStyle(document, kCellStyleKind);
    info.nextStyle = kInvalidUID;
    info.kind = kCellStyleKind;
    info.creationSetting = 0;
    if (!HostTextStyles::CreateStyle(document, kCellStyleKind, info).IsValid()) return false;
    *style = HostTextStyles::FindStyle(document, kCellStyleKind, name);
    return true;
}

// The count the attribute gives when present, else the fallback; 0 or less
// is no table (returns false); less than the fallback gives the fallback.
bool CountOf(const XMLReference& element, const char* name, int32 children, int32* count) {
    *count = children;
    if (TBuilderXML::HasAttribute(element, name)) *count = TGeneric::ToInt32(TBuilderXML::GetAttribute(element, name));
    if (*count <= 0) return false;
    *count = std::max(*count, children);
    return true;
}

int32 NonNegative(const XMLReference& element, const char* name) {
    if (!TBuilderXML::HasAttribute(element, name)) return 0;
    return std::max(0, TGeneric::ToInt32(TBuilderXML::GetAttribute(element, name)));
}

}  // namespace

int32 TTableBuilder::CreateTable(const UIDRef& story, const XMLReference& table, int position) {
    if (!story.GetDataBase() || !HostText::IsStory(story)) return position;
    const XMLReference firstRow = TBuilderXML::GetChild(table, 0);
    if (!TBuilderXML::TagIs(table, "Table") || !TBuilderXML::TagIs(firstRow, "Row") ||
        !TBuilderXML::TagIs(TBuilderXML::GetChild(firstRow, 0), "Cell"))
        return position;
    const int32 headerRows = NonNegative(table, "HeaderRows");
    const int32 footerRows = NonNegative(table, "FooterRows");
    const PMString styleName(TBuilderXML::GetAttribute(table, "TableStyle"));
    const int32 repeatHeader = RepeatValue(ValueOr(table, "RepeatHeader", "OncePerFrame", false));
    const int32 repeatFooter = RepeatValue(ValueOr(table, "RepeatFooter", "OncePerFrame", false));
    int32 columns = 0, rows = 0;
    if (!CountOf(table, "ColCount", TBuilderXML::GetChildCount(firstRow), &columns)) return position;
    if (!CountOf(table, "RowCount", TBuilderXML::GetChildCount(table), &rows)) return position;

    const UIDRef document = HostText::GetDocument(story);
    UID style;
    if (!FindOrCreateTableStyle(document, styleName, &style)) return position;

    HostTables::InsertTable(story, position, rows, columns, headerRows, footerRows, kInsertedRowHeight,
                            kInsertedColumnWidth, style);
    // Nothing goes on past a table that is not there (no body row, a
    // position outside the story): the caller continues where it was.
    const UIDRef made = HostTables::GetTableAt(story, position);
    if (!made.GetDataBase() || HostTables::GetAnchorPosition(made) != position) return position;

    for (int32 i = 0; i < TBuilderXML::GetChildCount(table); ++i)
        DoRow(story, made, table, TBuilderXML::GetChild(table, i));

    AttributeBossList repeat;
    repeat.ApplyAttribute(kHeaderRepeatAttr, AttrValue::Int32(repeatHeader));
    repeat.ApplyAttribute(kFooterRepeatAttr, AttrValue::Int32(repeatFooter));
    HostTables::ApplyTableAttributes(made, repeat);
    return position + rows - headerRows - footerRows;
}

void TTableBuilder::DoRow(const UIDRef& story, const UIDRef& table, const XMLReference& tableElement,
                          const XMLReference& rowElement) {
    if (!HostTables::IsTable(table) || !HostText::IsStory(story) || !TBuilderXML::TagIs(tableElement, "Table") ||
        !TBuilderXML::TagIs(rowElement, "Row"))
        return;
    const WideString heightText = ValueOr(rowElement, "RowHeight", "AtLeast", true);
    int32 heightMode = 1;
    for (const TStoryTextWords::TableWord& w : TStoryTextWords::kRowHeightWords) {
        if (!heightText.Contains(WideString(w.readWord))) continue;
        heightMode = w.value;
        break;
    }
    const PMReal minHeight = TGeneric::ConvertMMToPoint(useMM, ValueOr(rowElement, "RowMin", "2", true));
    const PMReal maxHeight = TGeneric::ConvertMMToPoint(useMM, ValueOr(rowElement, "RowMax", "200", true));
    const int32 start = StartRowValue(ValueOr(rowElement, "StartRow", "Anywhere", true));
    const int32 keep = ValueOr(rowElement, "KeepWithNext", "False", true).Contains(WideString("True")) ? 1 : 0;
    const int32 row = IndexOfChild(tableElement, rowElement);

    AttributeBossList attributes;
    attributes.ApplyAttribute(kRowHeightModeAttr, AttrValue::Int32(heightMode));
    attributes.ApplyAttribute(kRowHeightAttr, AttrValue::Real(minHeight));
    attributes.ApplyAttribute(kRowMinHeightAttr, AttrValue::Real(minHeight));
    attributes.ApplyAttribute(kRowMaxHeightAttr, AttrValue::Real(maxHeight));
    attributes.ApplyAttribute(kRowKeepWithNextAttr, AttrValue::Int32(keep));
    attributes.ApplyAttribute(kRowStartAttr, AttrValue::Int32(start));
    HostTables::ApplyRowAttributes(table, row, 1, attributes);

    for (int32 i = 0; i < TBuilderXML::GetChildCount(rowElement); ++i)
        DoCell(story, table, tableElement, rowElement, TBuilderXML::GetChild(rowElement, i));
}

void TTableBuilder::DoCell(const UIDRef& story, const UIDRef& table, const XMLReference& tableElement,
                           const XMLReference& rowElement, const XMLReference& cellElement) {
    if (!HostTables::IsTable(table) || !HostText::IsStory(story) || !TBuilderXML::TagIs(tableElement, "Table") ||
        !TBuilderXML::TagIs(rowElement, "Row") || !TBuilderXML::TagIs(cellElement, "Cell"))
        return;
    const int32 row = IndexOfChild(tableElement, rowElement);
    const int32 column = IndexOfChild(rowElement, cellElement);
    const int32 rows = HostTables::GetRowCount(table), columns = HostTables::GetColumnCount(table);
    // A cell beyond the table's rows or columns is skipped.
    if (row < 0 || column < 0 || row >= rows || column >= columns) return;

    const PMString styleName(TBuilderXML::GetAttribute(cellElement, "CellStyle"));
    const PMReal width = TBuilderXML::HasAttribute(cellElement, "ColWidth")
                             ? TGeneric::ConvertMMToPoint(useMM, TBuilderXML::GetAttribute(cellElement, "ColWidth"))
                             : kDefaultColumnWidth;
    // Spans: the value plus 1 (an empty or absent value gives 1); a span
    // below 1 counts as 1 and a span past the table is clipped to it.
    const int64 columnSpan =
        std::max<int64>(1, int64(TGeneric::ToInt32(TBuilderXML::GetAttribute(cellElement, "HorStradle"))) + 1);
    const int64 rowSpan =
        std::max<int64>(1, int64(TGeneric::ToInt32(TBuilderXML::GetAttribute(cellElement, "VerStradle"))) + 1);
    TableArea area;
    area.top = row;
    area.left = column;
    area.bottom = static_cast<int32>(std::min<int64>(rows, row + rowSpan));
    area.right = static_cast<int32>(std::min<int64>(columns, column + columnSpan));

    UID style;
    if (!FindOrCreateCellStyle(HostText::GetDocument(story), styleName, &style)) return;
    HostTables::ApplyCellStyle(table, area, style);
    if ((area.bottom - area.top > 1 || area.right - area.left > 1) && HostTables::CanMergeCells(table, area))
        HostTables::MergeCells(table, area);
    HostTables::SetColumnWidths(table, column, 1, width);

    const TableTextRange text = HostTables::GetCellText(table, row, column);
    const int32 children = TBuilderXML::GetChildCount(cellElement);
    if (!text.story.GetDataBase() || children == 0) return;
    TPagesBuilder builder(useMM, useHighRes, projectFolder);
    const PMString paragraphReturn("\r");
    int32 at = text.start;
    for (int32 i = 0; i < children; ++i) {
        at = builder.AppendParagraph(text.story, TBuilderXML::GetChild(cellElement, i), at);
        if (i + 1 < children) {
            builder.InsertText(text.story, paragraphReturn, at);
            at += paragraphReturn.CharCount();
        }
    }
}
