// MTObject: a page item, page, snippet or master as a server item. Its
// script-label members read and write the object's keyed labels directly:
// no transaction and no notification.
#pragma once
#include "PMString.h"
#include "UIDRef.h"

class MTObject {
public:
    MTObject() {}
    ~MTObject() {}

    // The value of "QuorvaneID"; "" when unset or the object has no labels.
    PMString GetQuorvaneID(const UIDRef& item);
    PMString GetScriptTagValue(const UIDRef& item, const PMString& key);
    // Sets key = value; nothing for an object without labels.
    void SetScriptTagValue(const UIDRef& item, const PMString& key, const PMString& value);
};
