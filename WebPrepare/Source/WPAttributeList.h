// The attribute list of a page item: name and value pairs in the order
// appended. Nothing sorts it and nothing removes duplicates; a list with
// nothing to say is empty.
#pragma once
#include "K2Vector.h"
#include "WideString.h"

struct WPAttribute {
    WideString name;
    WideString value;
};

typedef K2Vector<WPAttribute> WPAttributeList;
