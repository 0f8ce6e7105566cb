// The field tables of the "tables" section of the document file
// (FieldTable.h): a table with its grid, sizes, styles and attributes, and
// each of its cells. Internal to the host library.
#pragma once
#include <vector>

#include "FieldTable.h"
#include "TableStore.h"

namespace tablemodel {

// A cell as the file holds it: its anchor position, spans, story and style.
struct CellFileRec {
    int32 row = 0;
    int32 column = 0;
    int32 rowSpan = 1;
    int32 columnSpan = 1;
    UID story;
    UID style;
};

// A table as the file holds it: its UID, its record (grid vectors aside)
// and its cells.
struct TableFileRec {
    UID uid;
    TableRec table;
    std::vector<CellFileRec> cells;
};

// Attribute lists as {"0xB69F": ["int", 1], "0xB66E": ["real", 12], ...}:
// numbers, flags and UIDs; values of other kinds are not kept.
void WriteAttributes(const AttributeBossList& list, hostfile::JSONSink& out);
void ReadAttributes(hostfile::FieldReader& r, hostfile::JSONValue value, AttributeBossList& list);

extern const hostfile::FieldTable<CellFileRec> kCellFields;
extern const hostfile::FieldTable<TableRec> kTableFields;
extern const hostfile::FieldTable<TableFileRec> kTableFileFields;

}  // namespace tablemodel
