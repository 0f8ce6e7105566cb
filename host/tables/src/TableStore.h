// The tables module's store: per open document, its tables with their
// grids, sizes, attributes, styles and cell stories. Internal to the host.
#pragma once
#include <map>
#include <vector>
#include "IDataBase.h"
#include "Tables.h"

namespace tablemodel {

// One table. Grid vectors hold one entry per position, row by row.
struct TableRec {
    UID story;  // the story whose U+0016 owns the table
    int32 rows = 0;
    int32 columns = 0;
    int32 headerRows = 0;
    int32 footerRows = 0;
    UID style;
    std::vector<PMReal> widths;               // per column
    std::vector<AttributeBossList> rowAttrs;  // per row
    AttributeBossList attrs;
    std::vector<int32> anchor;   // per position: the index of its cell's anchor position
    std::vector<int32> rowSpan;  // per anchor position (1 elsewhere)
    std::vector<int32> colSpan;  // per anchor position (1 elsewhere)
    std::vector<UID> cellStory;  // per anchor position (kInvalidUID elsewhere)
    std::vector<UID> cellStyle;  // per anchor position

    int32 Index(int32 row, int32 column) const { return row * columns + column; }
    bool16 Inside(int32 row, int32 column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }
    int32 BodyRows() const { return rows - headerRows - footerRows; }
    // Sizes every grid vector for rows x columns single cells.
    void ResetGrid();
};

struct TablesDoc {
    std::map<uint32, TableRec> tables;
    std::vector<UID> order;                   // the order made
    std::map<uint32, uint32> cellStoryOwner;  // cell story -> table
};

// The data of the reference's live document (made on first use); nil for none.
TablesDoc* DataOf(const UIDRef& ref);
// The record of a table of a live document; nil for anything else.
TableRec* TableOf(const UIDRef& table, TablesDoc** doc = nil);
// A new story that no frame shows; kInvalidUID on failure.
UID NewCellStory(const UIDRef& document);
// Deletes a cell story (and what its text owns).
void DeleteCellStory(IDataBase* db, UID story);
// Makes the cell story's owner known (or forgotten, for kInvalidUID).
void SetCellStoryOwner(TablesDoc* data, UID story, UID table);
}  // namespace tablemodel
