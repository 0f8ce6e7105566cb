// Importing XML that is already in memory, for a caller that has a file's
// bytes at hand and would otherwise read the file back.
#pragma once
#include <string>

#include "XMLReference.h"

namespace HostXML {
// ImportXMLFileInto for the text a file holds: the text is read as a file of
// those bytes is read (its encoding included), below the element.
ErrorCode ImportXMLTextInto(const XMLReference& parent, const std::string& text);
}  // namespace HostXML
