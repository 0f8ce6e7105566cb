/*
 * Turns style attribute values into text and writes that text out as XML. The read functions
 * report whether a value was found, and the text helpers give an empty string when a value has no
 * word or name. The two append functions escape the value as they write it, so callers hand them
 * plain text. No state is kept between calls.
 */
#include "WPStyleValues.h"
#include "Appearance.h"
#include "IDataBase.h"
#include "Swatches.h"
#include "WPGeneralFunctions.h"

namespace WPStyleValues {

// On false *value is left untouched, so the result must be tested before the value is used.
bool ReadEnumeration(const AttributeBossList* list, ClassID attribute, int32* value) {
    if (list == nullptr) return false;
    InterfacePtr<IAttrReport> report(static_cast<IAttrReport*>(list->QueryByClassID(attribute, IID_IATTRREPORT)));
    if (!report) return false;
    // The held kind picks the getter: a class gives its ClassID number, any other kind is read as
    // an integer.
    const AttrValue held = report->GetValue();
    *value = held.GetKind() == AttrValue::kClass ? static_cast<int32>(held.GetClass().Get()) : held.GetInt();
    return true;
}

PMString RealText(PMReal value) { return WPGeneralFunctions::RealToText(value); }

PMString IntText(int32 value) {
    PMString text;
    text.AppendNumber(value);
    return text;
}

PMString BoolText(bool value) { return PMString(value ? "True" : "False"); }

PMString WordFor(const TStyleAttr::WordTable& words, int32 value) {
    const TStyleAttr::Word* word = TStyleAttr::FindWordForValue(words, value);
    return word != nullptr ? PMString(word->text) : PMString();
}

PMString SwatchName(const UIDRef& document, UID swatch) {
    if (document.GetDataBase() == nullptr || swatch == kInvalidUID) return PMString();
    return HostSwatches::GetName(UIDRef(document.GetDataBase(), swatch));
}

PMString StrokeStyleName(const UIDRef& document, const StrokeTypeID& strokeType) {
    IDataBase* db = document.GetDataBase();
    if (db == nullptr || !HostDocuments::IsDocument(document) || strokeType.uid == kInvalidUID) return PMString();
    // The UID must still name an object of the class stored beside it; otherwise the name of an
    // unrelated object could be returned.
    if (db->GetClass(strokeType.uid) != strokeType.cls) return PMString();
    return HostStyles::GetStrokeStyleName(UIDRef(db, strokeType.uid));
}

void AppendElement(PMString* out, const char* name, const PMString& value) {
    out->Append("<").Append(name).Append(">");
    // Only the value is escaped; name goes out as given and must already be a valid XML name.
    out->Append(WPGeneralFunctions::ReplaceSpecialChars(value));
    out->Append("</").Append(name).Append(">");
}

void AppendAttribute(PMString* out, const char* name, const PMString& value) {
    out->Append(" ").Append(name).Append("=\"");
    out->Append(WPGeneralFunctions::ReplaceSpecialChars(value));
    out->Append("\"");
}

}  // namespace WPStyleValues
