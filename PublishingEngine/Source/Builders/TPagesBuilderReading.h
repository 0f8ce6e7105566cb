// Small readers that the page builder's sources share: attributes of an
// item element and the page origin that item geometry is measured from.
#pragma once
#include <cstddef>
#include <string>
#include "PMGeometry.h"
#include "UIDRef.h"
#include "WideString.h"
#include "XMLReference.h"

namespace TPagesBuilderReading {
// The attribute's value; "" when absent (see Has).
WideString Attr(const XMLReference& element, const char* name);
bool Has(const XMLReference& element, const char* name);
// Present with a value that is not empty.
bool HasValue(const XMLReference& element, const char* name);
// Whether the value is the word in any case: the same answer as both
// lowered and compared (TGeneric::CompareWStr without case), without
// making either anew, for the name tables an item reads again and again.
bool IsWordIgnoringCase(const WideString& value, const char* word);
// The page's top-left corner in its spread's (pasteboard) coordinates;
// false when the page cannot be had.
bool GetPageOrigin(const UIDRef& document, UID page, PMPoint* origin);
// The number of entries of a table (the step tables of the item kinds).
template <class T, size_t N>
constexpr int32 Count(const T (&)[N]) {
    return static_cast<int32>(N);
}
}  // namespace TPagesBuilderReading
