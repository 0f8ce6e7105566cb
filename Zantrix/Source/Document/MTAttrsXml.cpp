/*
 * Builds XML text by appending to strings, mostly into a PMString the caller passes in. Names,
 * values and IDs go through one escaping helper on the way, while nested fragments and item
 * payloads are appended raw and so have to be well-formed XML already. Opening and closing calls
 * must be paired by the caller, as nothing here tracks the nesting.
 */
#include "MTAttrsXml.h"

#include "WPGeneralFunctions.h"

namespace {

const char kQuote[] = "\"";

PMString Escaped(const PMString& text) { return WPGeneralFunctions::ReplaceSpecialChars(text); }

}  // namespace

namespace MTAttrsXml {

PMString OpenAttrs() { return PMString("<attrs>"); }

PMString OpenAttrs(const PMString& itemID) {
    PMString out("<attrs itemId=");
    out.Append(kQuote).Append(Escaped(itemID)).Append(kQuote).Append(">");
    return out;
}

PMString CloseAttrs() { return PMString("</attrs>"); }

void AppendAttr(PMString* out, const PMString& name, const PMString& value) {
    out->Append("<attr name=").Append(kQuote).Append(Escaped(name)).Append(kQuote);
    out->Append(" value=").Append(kQuote).Append(Escaped(value)).Append(kQuote).Append(" />");
}

void AppendAttrs(PMString* out, const WPAttributeList& list) {
    for (const WPAttribute& entry : list) AppendAttr(out, PMString(entry.name.c_str()), entry.value.GetPMString());
}

void OpenNestedAttr(PMString* out, const PMString& name) {
    out->Append("<attr name=").Append(kQuote).Append(Escaped(name)).Append(kQuote);
    // The value stays empty and the element open, because the content follows as child elements;
    // CloseNestedAttr has to end it.
    out->Append(" value=").Append(kQuote).Append(kQuote).Append(">");
}

void CloseNestedAttr(PMString* out) { out->Append("</attr>"); }

void AppendNestedAttr(PMString* out, const PMString& name, const PMString& nested) {
    OpenNestedAttr(out, name);
    out->Append(nested);
    CloseNestedAttr(out);
}

// Entry names become XML attribute names here, not values as in AppendAttr, so within one point
// they have to be distinct.
void AppendLinePoint(PMString* out, const WPAttributeList& point) {
    out->Append("<LinePoint");
    for (const WPAttribute& entry : point) {
        out->Append(" ").Append(Escaped(PMString(entry.name.c_str()))).Append("=");
        out->Append(kQuote).Append(Escaped(entry.value.GetPMString())).Append(kQuote);
    }
    out->Append("/>");
}

}  // namespace MTAttrsXml

void MTItemsXml::AddItem(const PMString& itemID, const PMString& payload) {
    fItems.Append("<Item itemId=").Append(kQuote).Append(Escaped(itemID)).Append(kQuote).Append(">");
    fItems.Append(payload).Append("</Item>");
    ++fCount;
}

// Wraps a copy of the items and leaves fItems alone, so it can be called again after more items
// are added.
PMString MTItemsXml::GetXml() const {
    PMString out("<Items>");
    out.Append(fItems).Append("</Items>");
    return out;
}
