// TTableBuilder: the tables of story text. A Table element met while the
// page builder walks a paragraph, a run or a format becomes a table
// anchored in the story at the current position; its Row elements set the
// rows and its Cell elements each cell's style, merge, column width and
// text (built again by a page builder of its own). The caller makes one on
// the stack for each Table element and fills its three fields from its own
// page builder.
#pragma once
#include "PMString.h"
#include "UIDRef.h"
#include "XMLReference.h"

class TTableBuilder {
public:
    // Builds the table at the position; returns the position after the
    // table's characters (one per body row), or the position unchanged when
    // no table stands there afterwards.
    int32 CreateTable(const UIDRef& story, const XMLReference& table, int position);
    // Sets one row and builds its cells.
    void DoRow(const UIDRef& story, const UIDRef& table, const XMLReference& tableElement,
               const XMLReference& rowElement);
    // Sets one cell and fills its text.
    void DoCell(const UIDRef& story, const UIDRef& table, const XMLReference& tableElement,
                const XMLReference& rowElement, const XMLReference& cellElement);

    int16 useMM = 0;       // lengths in the XML are millimetres
    int16 useHighRes = 0;  // handed on to the page builders of cell text
    PMString projectFolder;
};
