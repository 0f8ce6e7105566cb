// The style printers' reading of attribute values and writing of elements,
// shared by the text, table and cell style printers.
#pragma once
#include "IPMUnknown.h"
#include "PMString.h"
#include "TStyleAttributeTables.h"
#include "TextAttributes.h"
#include "WPGeneralFunctions.h"

class WPStylePrinter;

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

// The value of the attribute through the value interface I as text in
// its form; empty when ReadValue finds nothing.
template <class I>
PMString RealValue(const AttributeBossList* list, ClassID attribute) {
    PMReal value = 0;
    return ReadValue<I>(list, attribute, &value) ? RealText(value) : PMString();
}
template <class I, class V>
PMString IntValue(const AttributeBossList* list, ClassID attribute) {
    V value = 0;
    return ReadValue<I>(list, attribute, &value) ? IntText(static_cast<int32>(value)) : PMString();
}
template <class I>
PMString BoolValue(const AttributeBossList* list, ClassID attribute) {
    bool16 value = kFalse;
    return ReadValue<I>(list, attribute, &value) ? BoolText(value != 0) : PMString();
}
// The name of the swatch, or of the stroke style, that the attribute holds.
template <class I>
PMString SwatchValue(const UIDRef& document, const AttributeBossList* list, ClassID attribute) {
    UID swatch;
    return ReadValue<I>(list, attribute, &swatch) ? SwatchName(document, swatch) : PMString();
}
template <class I>
PMString StrokeTypeValue(const UIDRef& document, const AttributeBossList* list, ClassID attribute) {
    StrokeTypeID strokeType;
    return ReadValue<I>(list, attribute, &strokeType) ? StrokeStyleName(document, strokeType) : PMString();
}

// "<name>value</name>", the value escaped.
void AppendElement(PMString* out, const char* name, const PMString& value);
// " name=\"value\"", the value escaped.
void AppendAttribute(PMString* out, const char* name, const PMString& value);

// The rows of the table (one column of it) as XML attributes, in table
// order; value(row, attribute) gives each value. A row without a ClassID
// in the column is not written, nor one marked kWriteWhenPresent whose
// attribute the list lacks.
template <class Value>
void AppendAttributeRows(const TStyleAttr::Table& table, int32 column, const AttributeBossList* list, Value value,
                         PMString* out) {
    for (int32 i = 0; i < table.count; ++i) {
        const TStyleAttr::Row& row = table.rows[i];
        const ClassID attribute(row.classID[column]);
        if (!attribute.IsValid()) continue;
        if (row.write == TStyleAttr::kWriteWhenPresent && (list == nullptr || !list->ContainsClass(attribute)))
            continue;
        AppendAttribute(out, row.name, value(row, attribute));
    }
}

// "<name", the row's sub-table as XML attributes, " />".
template <class Value>
PMString CompoundElement(const TStyleAttr::Row& row, const AttributeBossList* list, Value value) {
    PMString out("<");
    out.Append(row.name);
    if (row.sub != nullptr) AppendAttributeRows(*row.sub, row.column, list, value, &out);
    out.Append(" />");
    return out;
}

// The compound elements of a printer whose value getter is Values::Get
// (printer, document, row, form, attribute, list): derive Values from
// RowWriter<Values>.
template <class Values>
struct RowWriter {
    static PMString Compound(WPStylePrinter& printer, const UIDRef& doc, const TStyleAttr::Row& row,
                             AttributeBossList* list) {
        return CompoundElement(row, list, Getter(printer, doc, list));
    }

    static void AppendAttributes(WPStylePrinter& printer, const UIDRef& doc, const TStyleAttr::Table& table,
                                 int32 column, AttributeBossList* list, PMString* out) {
        AppendAttributeRows(table, column, list, Getter(printer, doc, list), out);
    }

    static auto Getter(WPStylePrinter& printer, const UIDRef& doc, AttributeBossList* list) {
        return [&printer, &doc, list](const TStyleAttr::Row& row, ClassID attribute) {
            return Values::Get(printer, doc, row, row.form, attribute, list);
        };
    }
};

}  // namespace WPStyleValues
