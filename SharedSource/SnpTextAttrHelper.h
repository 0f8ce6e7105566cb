// SnpTextAttrHelper: makes single text-attribute objects for the text
// builders' attribute lists. Each returns the new object's IAttrReport
// with one reference for the caller, or nil when the class cannot be made
// or does not serve the value interface.
#pragma once
#include "ObjectModel.h"
#include "TextAttributes.h"

class SnpTextAttrHelper {
public:
    // A value through the value interface I (ITextAttrRealNumber,
    // ITextAttrUnderlineMode, ITextAttrPositionMode, ITextAttrCapitalMode ...).
    template <class I, class V>
    static IPMUnknown* CreateTextAttribute(ClassID attribute, V value) {
        InterfacePtr<I> attr(static_cast<I*>(ObjectModel::Get().CreateInstance(attribute, PMIID(I::kDefaultIID))));
        if (!attr) return nil;
        attr->Set(value);
        return attr->QueryInterface(IID_IATTRREPORT);
    }
    // A 16-bit flag through the boolean value interface (0x1B02).
    static IPMUnknown* CreateTextBool16Attribute(ClassID attribute, bool16 value);
    // A font-style name through the font value interface (0x1B0D), set with the flag 1.
    static IPMUnknown* CreateTextFontStyleAttribute(ClassID attribute, const PMString& fontStyle);
};
