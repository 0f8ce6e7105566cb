/*
 * Makes flag attributes through the header's template; font styles follow the same steps by hand,
 * because they need SetFontName instead of Set.
 */
#include "SnpTextAttrHelper.h"

IPMUnknown* SnpTextAttrHelper::CreateTextBool16Attribute(ClassID attribute, bool16 value) {
    return CreateTextAttribute<ITextAttrBoolean>(attribute, value);
}

IPMUnknown* SnpTextAttrHelper::CreateTextFontStyleAttribute(ClassID attribute, const PMString& fontStyle) {
    InterfacePtr<ITextAttrFont> attr(
        static_cast<ITextAttrFont*>(ObjectModel::Get().CreateInstance(attribute, PMIID(ITextAttrFont::kDefaultIID))));
    if (!attr) return nil;
    attr->SetFontName(fontStyle, kTrue);
    // The reference taken here keeps the object alive when attr releases its own on return.
    return attr->QueryInterface(IID_IATTRREPORT);
}
