// The text part of the dump as JSON values. Internal to the host: the
// dump's JSON stays inside the host library (TextDump.h gives it as text).
#pragma once
#include <nlohmann/json.hpp>
#include "TextAttributes.h"
#include "UIDRef.h"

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
// The table-of-contents styles, and each generated table of contents:
// its story, the styles its records name (null for a deleted one), its text.
nlohmann::json DumpTablesOfContents(const UIDRef& document);
// All five under "stories", "textFrames", "styles", "textVariables",
// "tablesOfContents".
nlohmann::json DumpText(const UIDRef& document);
// An attribute value as the dump writes it (numbers, booleans, strings;
// UIDs as numbers; tab stops and stroke types as objects).
nlohmann::json ValueToJSON(const AttrValue& value);
}  // namespace HostTextDump
