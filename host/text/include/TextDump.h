// The text part of the document dump (layout-host dump).
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include "Documents.h"
#include "IDFile.h"
#include "TextAttributes.h"

namespace HostTextDump {
// Each story once: its UID, text (paragraph returns as "\r"), paragraph
// runs and character runs with their style names and local attributes by
// class in hex, owned items, overset state.
nlohmann::json DumpStories(const UIDRef& document);
// One entry per text frame: its story, column count, the range it shows,
// its line count and whether its story is overset.
nlohmann::json DumpTextFrames(const UIDRef& document);
// Per kind ("paragraph", "character", "table", "cell", "object"): each
// style's name, based-on name, next style, own attributes by class in hex.
nlohmann::json DumpStyles(const UIDRef& document);
// Name, kind and current text of each variable.
nlohmann::json DumpTextVariables(const UIDRef& document);
// All four under "stories", "textFrames", "styles", "textVariables".
nlohmann::json DumpText(const UIDRef& document);
// Adds DumpText of the document file, under "text", to the document's dump
// (JSON text, as the document model writes it). A file that is no
// document, or a dump that is no JSON object, is left as it is.
void AddTextToFileDump(const IDFile& file, std::string* dump);
// An attribute value as the dump writes it (numbers, booleans, strings;
// UIDs as numbers; tab stops and stroke types as objects).
nlohmann::json ValueToJSON(const AttrValue& value);
}  // namespace HostTextDump
