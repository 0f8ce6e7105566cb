// The text part of the document dump (layout-host dump).
#pragma once
#include <string>
#include "IDFile.h"
#include "UIDRef.h"

namespace HostTextDump {
// The text part of the dump of an open document (stories, text frames,
// styles, text variables, tables of contents) as JSON text, as `layout-host dump` writes it
// under "text".
std::string DumpTextAsJSON(const UIDRef& document);
// Adds the text part of the document file, under "text", to the document's dump
// (JSON text, as the document model writes it). A file that is no
// document, or a dump that is no JSON object, is left as it is.
void AddTextToFileDump(const IDFile& file, std::string* dump);
}  // namespace HostTextDump
