// The style printers' reading of attribute values and writing of elements,
// shared by the text, table and cell style printers.
#pragma once
#include "IPMUnknown.h"
#include "PMString.h"
#include "TStyleAttributeTables.h"
#include "TextAttributes.h"
#include "WPGeneralFunctions.h"

namespace WPStyleValues {

// The value of the attribute through the value interface I; false when
// the list lacks the attribute or the attribute does not serve I.
template <class I, class V>
bool ReadValue(const AttributeBossList* list, ClassID attribute, V* value) {
    if (list == nullptr) return false;
    InterfacePtr<I> object(static_cast<I*>(list->QueryByClassID(attribute, PMIID(I::kDefaultIID))));
    if (!object) return false;
    *value = object->Get();
    return true;
}

// An enumeration value (or the class of a numbering format) as a number.
bool ReadEnumeration(const AttributeBossList* list, ClassID attribute, int32* value);

PMString RealText(PMReal value);
PMString IntText(int32 value);
PMString BoolText(bool value);
// The word that the export writes for the value; empty when none.
PMString WordFor(const TStyleAttr::WordTable& words, int32 value);

// Names in the document; empty when the UID names no such thing.
PMString SwatchName(const UIDRef& document, UID swatch);
PMString StrokeStyleName(const UIDRef& document, const StrokeTypeID& strokeType);

// "<name>value</name>", the value escaped.
void AppendElement(PMString* out, const char* name, const PMString& value);
// " name=\"value\"", the value escaped.
void AppendAttribute(PMString* out, const char* name, const PMString& value);

}  // namespace WPStyleValues
