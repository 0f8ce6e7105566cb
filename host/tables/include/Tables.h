// Tables anchored in stories.
//
// A table is an object of its document (kTableBoss) owned by the table
// character U+0016 (TextChars::kTable) of its story. It takes as many
// characters of the story as it has body rows: U+0016, then U+001B
// (TextChars::kTableContinued) for each further body row; deleting the
// U+0016 deletes the table. A table without a body row is never made.
//
// The grid: rows from 0 (header rows first, footer rows last) and columns
// from 0. Every grid position belongs to one cell, a block of positions
// whose top-left position is the cell's anchor; a new table has one cell
// per position. Each anchor cell's text lies in a story of its own that
// no frame shows (a cell story), so a story's length and walk are those of
// its own text. A cell's text is a text-model range of its cell story,
// read with HostText's functions (GetChar, GetText, GetParagraphRuns,
// GetCharacterRuns, GetOwnedItems, ...) like any story text.
//
// Row and table settings are attributes by class (TextAttributes.h): the
// table keeps header repeat 0x10408 and footer repeat 0x10409; each row
// its height mode 0xB69F (1 at least, 0 exactly), height 0xB60C, minimum
// 0xB66E and maximum 0xB66F (points), keep with next 0xB6A1 and start row
// 0x10407. A new table's rows hold 0xB60C and 0xB66E (the row height
// given); any other attribute is absent until applied.
//
// Every change runs a command of the class named at the function (so it
// shows in the command journal) and marks the document changed. Anything
// that is no table, or a position or area outside the grid, gets the
// failure value and changes nothing.
#pragma once
#include <vector>
#include "Documents.h"
#include "TextAttributes.h"

// A block of grid positions: rows [top, bottom), columns [left, right).
struct TableArea {
    int32 top = 0;
    int32 left = 0;
    int32 bottom = 0;
    int32 right = 0;
};

// Characters [start, start + length) of a story.
struct TableTextRange {
    UIDRef story;  // UIDRef::gNull when there is no such text
    int32 start = 0;
    int32 length = 0;
};

namespace HostTables {
// ---- making and finding
// Inserts a table before the position (0 .. length - 1) of the story:
// `rows` rows in all (header and footer rows included), `columns`
// columns, every row `rowHeight` and every column `columnWidth` points,
// with the table style (kInvalidUID: none) (kInsertTableCmdBoss). Refused
// without a body row (rows - headerRows - footerRows below 1), without a
// column, for negative header or footer counts, and for a style that is
// no table style of the document. The table's UID, or kInvalidUID.
UID InsertTable(const UIDRef& story, int32 position, int32 rows, int32 columns, int32 headerRows, int32 footerRows,
                PMReal rowHeight, PMReal columnWidth, UID tableStyle);
// The table that the character at the position belongs to (its U+0016 or
// one of its U+001B); UIDRef::gNull when none.
UIDRef GetTableAt(const UIDRef& story, int32 position);
bool16 IsTable(const UIDRef& ref);
// The tables anchored in the story, in text order.
std::vector<UID> GetTables(const UIDRef& story);
// Every table of the document, in the order made.
std::vector<UID> GetDocumentTables(const UIDRef& document);
UIDRef GetStory(const UIDRef& table);          // gNull for no table
int32 GetAnchorPosition(const UIDRef& table);  // its U+0016; -1 for no table

// ---- the grid
int32 GetRowCount(const UIDRef& table);  // all rows; 0 for no table
int32 GetColumnCount(const UIDRef& table);
int32 GetHeaderRowCount(const UIDRef& table);
int32 GetFooterRowCount(const UIDRef& table);
int32 GetBodyRowCount(const UIDRef& table);  // also its characters in the story
// The cell that covers the grid position; false outside the grid.
bool16 GetCellArea(const UIDRef& table, int32 row, int32 column, TableArea* area);
// Whether the position is the top-left position of its cell.
bool16 IsCellAnchor(const UIDRef& table, int32 row, int32 column);
// Whether the area can become one cell: inside the grid, not empty, and
// every cell it touches lies wholly inside it.
bool16 CanMergeCells(const UIDRef& table, const TableArea& area);
// Makes the area one cell (kMergeCellsCmdBoss). The anchor cell keeps its
// text and style; the text of each other cell that has some follows it,
// after a paragraph return, in grid order.
ErrorCode MergeCells(const UIDRef& table, const TableArea& area);

// ---- sizes (points)
PMReal GetColumnWidth(const UIDRef& table, int32 column);  // 0 outside the grid
// Widths below 0 are refused (kResizeColumnsCmdBoss).
ErrorCode SetColumnWidths(const UIDRef& table, int32 firstColumn, int32 count, PMReal width);

// ---- attributes
// Attribute values are kept as given, except reals that are not finite
// numbers, which are left out.
// Applies the attributes over the table's own (kApplyTableAttrCmdBoss).
ErrorCode ApplyTableAttributes(const UIDRef& table, const AttributeBossList& attributes);
AttributeBossList GetTableAttributes(const UIDRef& table);
// Applies the attributes over those of each row of [firstRow, firstRow +
// count) (kApplyRowAttrCmdBoss).
ErrorCode ApplyRowAttributes(const UIDRef& table, int32 firstRow, int32 count, const AttributeBossList& attributes);
AttributeBossList GetRowAttributes(const UIDRef& table, int32 row);

// ---- styles
UID GetTableStyle(const UIDRef& table);                        // kInvalidUID: none
ErrorCode SetTableStyle(const UIDRef& table, UID tableStyle);  // kSetTableStyleCmdBoss
// The style of the cell that covers the position; kInvalidUID: none.
UID GetCellStyle(const UIDRef& table, int32 row, int32 column);
// Gives every cell that lies wholly inside the area the cell style
// (kInvalidUID: none); a merged cell that the area only covers in part
// keeps its style. Refused for a style that is no cell style of the
// document (kApplyCellStyleCmdBoss).
ErrorCode ApplyCellStyle(const UIDRef& table, const TableArea& area, UID cellStyle);

// ---- how the host sets a table
// A cell's text is composed like any story's (TextSetter), in the cell's
// width less its insets; the cell's story is set in the cell's column
// (width and height less the insets) with the cell style's vertical
// justification, so text that its cell shows is not overset. Each body
// row's character of the story takes a line as high as its row (header
// rows with the first, footer rows with the last), so a table that does
// not fit its frame continues in the next.
// The cell's insets (left, top, right, bottom; points) from its cell style
// (0xB62B to 0xB62E), 4 points where the style gives none.
void GetCellInsets(const UIDRef& table, int32 row, int32 column, PMReal insets[4]);
// The point size of the cell's first character (12 without one); 0 when
// the position is no anchor.
PMReal GetCellPointSize(const UIDRef& table, int32 row, int32 column);
// Row heights (points): a row is as high as its minimum height (0xB66E,
// else 0xB60C, else 10); an at-least row (0xB69F not 0) grows to hold the
// composed text of the cells that start in it and span one row (their
// lines plus the cell's top and bottom insets), up to its maximum
// (0xB66F). Empty for no table.
std::vector<PMReal> GetRowHeights(const UIDRef& table);
// The height of one row (as GetRowHeights gives it); 0 outside the grid.
PMReal GetRowHeight(const UIDRef& table, int32 row);
// The sum of the row heights: the room the table takes in its story.
PMReal GetTableHeight(const UIDRef& table);

// ---- cell text
// The text of the cell anchored at the position: its cell story from 0,
// without the story's final return (a cell with no text has length 0).
// story gNull when the position is no anchor.
TableTextRange GetCellText(const UIDRef& table, int32 row, int32 column);
// The table and anchor position of a cell story; false for any other story.
bool16 FindCellOfStory(const UIDRef& story, UIDRef* table, int32* row, int32* column);
}  // namespace HostTables
