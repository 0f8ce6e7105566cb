// Asking an element's tag without making the element.
#pragma once
#include "WideString.h"
#include "XMLReference.h"

namespace HostXML {
// Whether the element's tag is the tag (exact comparison), asked without
// making the element or a copy of its tag; false for an invalid reference.
bool16 HasTag(const XMLReference& element, const WideString& tag);
}  // namespace HostXML
