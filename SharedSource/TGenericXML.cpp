// TGeneric: reading attributes and text of the document's XML structure.
#include "TGeneric.h"
#include "XMLReference.h"

// Falls back to defaultValue also when the reference yields no element.
WideString TGeneric::GetAttrVal(const XMLReference& element, const WideString& name, const WideString& defaultValue) {
    if (element == kInvalidXMLReference) return defaultValue;
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    // Tests for presence, not content: an attribute that is present but empty returns its empty
    // value, not defaultValue.
    if (!xml || !xml->HasAttribute(name)) return defaultValue;
    return xml->GetAttributeValue(name);
}

PMString TGeneric::GetStringFromElement(const XMLReference& element) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return PMString();
    const WideString text = xml->GetTextContent();
    PMString out;
    for (int32 i = 0; i < text.CharCount(); ++i) {
        const UTF32TextChar c = text[i];
        // These characters are dropped, not turned into spaces, so words parted only by a line
        // break join: "a", 0x0A, "b" gives "ab".
        if (c == 0x0D || c == 0x0A || c == 0x09 || c == 0x16 || c == 0x17 || c == 0xFEFF) continue;
        out.AppendW(c);
    }
    return out;
}
