// The tables part of the document dump (layout-host dump).
#pragma once
#include <string>
#include "IDFile.h"
#include "UIDRef.h"

namespace HostTableDump {
// The tables of an open document as JSON text, as `layout-host dump`
// writes them under "tables".
std::string DumpTablesAsJSON(const UIDRef& document);
// Adds the tables of the document file, under "tables", to the document's
// dump (JSON text). A file that is no document, or a dump that is no JSON
// object, is left as it is.
void AddTablesToFileDump(const IDFile& file, std::string* dump);
}  // namespace HostTableDump
