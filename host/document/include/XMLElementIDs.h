// Handing out element IDs without making elements.
#pragma once
#include "UIDRef.h"

namespace HostXML {
// Passes over so many element IDs of the document's structure: the
// elements made next take the IDs after them, as if so many elements had
// been made (and removed) in between. kFailure, with the structure
// unchanged, for no document or when the IDs would run out.
ErrorCode SkipElementIDs(const UIDRef& document, uint32 count);
}  // namespace HostXML
