// The tables part of the document dump.
#include "TableDump.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "DocumentFile.h"
#include "Documents.h"
#include "Styles.h"
#include "Tables.h"
#include "TextModel.h"

using nlohmann::json;

namespace {

// Lengths in points rounded to 3 decimals, as the rest of the dump.
double Rounded(PMReal v) { return std::round(v * 1000.0) / 1000.0; }

std::string StyleName(IDataBase* db, UID style) {
    return style.IsValid() ? HostTextStyles::GetName(UIDRef(db, style)).GetUTF8String() : std::string();
}

// The value of an attribute of the list; null when the list lacks it.
json Value(const AttributeBossList& list, uint32 cls, bool real) {
    // An absent attribute becomes JSON null, which keeps a row that holds no value apart from one
    // that holds 0.
    const AttrValue* v = list.FindValue(ClassID(cls));
    if (!v) return json();
    // The caller picks the reading that fits the class: a real of 12.34567 comes out as 12.346, an
    // integer as it is.
    return real ? json(Rounded(v->GetReal())) : json(v->GetInt());
}

json DumpTable(const UIDRef& table) {
    IDataBase* db = table.GetDataBase();
    const int32 rows = HostTables::GetRowCount(table), columns = HostTables::GetColumnCount(table);
    json widths = json::array();
    for (int32 c = 0; c < columns; ++c) widths.push_back(Rounded(HostTables::GetColumnWidth(table, c)));
    // One entry per row in row order, so an entry's index is its row number, header and footer
    // rows included.
    json rowList = json::array();
    for (int32 r = 0; r < rows; ++r) {
        const AttributeBossList a = HostTables::GetRowAttributes(table, r);
        rowList.push_back(json{{"heightMode", Value(a, 0xB69F, false)},
                               {"height", Value(a, 0xB60C, true)},
                               {"minHeight", Value(a, 0xB66E, true)},
                               {"maxHeight", Value(a, 0xB66F, true)},
                               {"keepWithNext", Value(a, 0xB6A1, false)},
                               {"startRow", Value(a, 0x10407, false)}});
    }
    json cells = json::array();
    for (int32 r = 0; r < rows; ++r)
        for (int32 c = 0; c < columns; ++c) {
            // Positions inside a merged cell other than its anchor are passed over, so a 2 by 2
            // grid whose top row is merged gives three entries: (0,0) with columnSpan 2, (1,0) and
            // (1,1).
            if (!HostTables::IsCellAnchor(table, r, c)) continue;
            TableArea area;
            HostTables::GetCellArea(table, r, c, &area);
            const TableTextRange text = HostTables::GetCellText(table, r, c);
            // The area's bottom and right lie one past the cell, so a difference is the span: rows
            // 1 and 2 give top 1, bottom 3 and rowSpan 2.
            cells.push_back(json{{"row", r},
                                 {"column", c},
                                 {"rowSpan", area.bottom - area.top},
                                 {"columnSpan", area.right - area.left},
                                 {"style", StyleName(db, HostTables::GetCellStyle(table, r, c))},
                                 {"story", text.story.GetUID().Get()},
                                 {"text", HostText::GetText(text.story, text.start, text.length).GetUTF8String()}});
        }
    const AttributeBossList attrs = HostTables::GetTableAttributes(table);
    return json{{"uid", table.GetUID().Get()},
                {"story", HostTables::GetStory(table).GetUID().Get()},
                {"position", HostTables::GetAnchorPosition(table)},
                {"rows", rows},
                {"columns", columns},
                {"headerRows", HostTables::GetHeaderRowCount(table)},
                {"footerRows", HostTables::GetFooterRowCount(table)},
                {"bodyRows", HostTables::GetBodyRowCount(table)},
                {"style", StyleName(db, HostTables::GetTableStyle(table))},
                {"headerRepeat", Value(attrs, 0x10408, false)},
                {"footerRepeat", Value(attrs, 0x10409, false)},
                {"columnWidths", widths},
                {"rowSettings", rowList},
                {"cells", cells}};
}

json DumpTables(const UIDRef& document) {
    json out = json::array();
    for (UID t : HostTables::GetDocumentTables(document)) out.push_back(DumpTable(UIDRef(document.GetDataBase(), t)));
    return out;
}

}  // namespace

namespace HostTableDump {

// With the replace handler, bytes that are not valid UTF-8 are written as U+FFFD; the library's
// default would throw instead.
std::string DumpTablesAsJSON(const UIDRef& document) {
    return DumpTables(document).dump(2, ' ', false, json::error_handler_t::replace);
}

// Parses the dump, sets its "tables" member and writes the whole back. Each early return comes
// before the assignment to *dump, so the caller's text then stays as it was.
void AddTablesToFileDump(const IDFile& file, std::string* dump) {
    if (!dump || !HostDocumentFile::IsDocumentFile(file)) return;
    // The last argument turns parse exceptions off: bad text gives a discarded value, which the
    // is_object test then turns away.
    json j = json::parse(*dump, nullptr, false);
    if (!j.is_object()) return;
    // An open document of that file is used as it is; otherwise the file is
    // opened for the dump and closed again.
    const int32 open = HostDocuments::GetDocumentCount();
    ErrorCode e = kSuccess;
    const UIDRef doc = HostDocuments::OpenDocument(file, &e);
    if (!HostDocuments::IsDocument(doc)) return;
    j["tables"] = DumpTables(doc);
    // A higher count means that OpenDocument opened the file itself; a document that was open
    // before stays open. The close comes after DumpTables, which still reads from doc.
    if (HostDocuments::GetDocumentCount() > open) HostDocuments::CloseDocument(doc);
    *dump = j.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace HostTableDump
