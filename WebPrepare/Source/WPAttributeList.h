// The attribute list of a page item: name and value pairs in the order
// appended. Nothing sorts it and nothing removes duplicates; a list with
// nothing to say is empty.
#pragma once
#include <cstring>
#include <string>

#include "K2Vector.h"
#include "WideString.h"

// The name of an attribute. Names are the export's own constant texts, so
// a list points at the one constant instead of holding a wide copy of it in
// every entry: a large document's export makes millions of entries. The
// text given must outlive every list that holds the name (a string literal
// or a static table's text).
class WPAttributeName {
public:
    WPAttributeName() = default;
    WPAttributeName(const char* text) : fText(text ? text : "") {}

    const char* c_str() const { return fText; }
    bool16 empty() const { return fText[0] == 0; }
    std::string GetUTF8String() const { return std::string(fText); }
    // The wide form, as the name was held before.
    operator WideString() const { return WideString(fText); }

    bool operator==(const WPAttributeName& o) const { return std::strcmp(fText, o.fText) == 0; }
    bool operator!=(const WPAttributeName& o) const { return !(*this == o); }

private:
    const char* fText = "";
};

inline bool operator==(const WPAttributeName& a, const WideString& b) { return WideString(a) == b; }
inline bool operator!=(const WPAttributeName& a, const WideString& b) { return !(a == b); }
inline bool operator==(const WideString& a, const WPAttributeName& b) { return b == a; }
inline bool operator!=(const WideString& a, const WPAttributeName& b) { return !(b == a); }

struct WPAttribute {
    WPAttributeName name;
    WideString value;
};

typedef K2Vector<WPAttribute> WPAttributeList;
