// Where an imported element stood in the text it was imported from.
#pragma once
#include "XMLReference.h"

namespace HostXML {
// The line (from 1) of the text an import read on which the element's
// start tag began; line breaks count as XML reads them (a CR LF pair or a
// lone CR once). 0 when not known: an element an edit made, one read from
// the document's file (the lines are not saved), one of a text read from
// another encoding than UTF-8, or an invalid reference.
int32 GetSourceLine(const XMLReference& element);
}  // namespace HostXML
