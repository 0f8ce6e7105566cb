// MTObject: the script-label accessors.
#include "MTObject.h"

#include "ScriptLabels.h"

PMString MTObject::GetQuorvaneID(const UIDRef& item) { return GetScriptTagValue(item, PMString("QuorvaneID")); }

PMString MTObject::GetScriptTagValue(const UIDRef& item, const PMString& key) {
    // Checks the database before asking for labels, so a null reference also yields the empty
    // string.
    if (!item.GetDataBase() || !HostLabels::HasLabels(item)) return PMString();
    return HostLabels::GetLabel(item, key);
}

void MTObject::SetScriptTagValue(const UIDRef& item, const PMString& key, const PMString& value) {
    // Such an item is skipped silently; a caller that must know reads the value back.
    if (!item.GetDataBase() || !HostLabels::HasLabels(item)) return;
    HostLabels::SetLabel(item, key, value);
}
