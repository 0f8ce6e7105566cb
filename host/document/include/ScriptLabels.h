// Script labels: every document, page and page item keeps a map of keyed
// labels (key -> value) and one plain label. A key that was never set
// reads as ""; setting a key replaces its value; the empty value is kept
// as a value. Labels are saved with the document and copied with the
// object (duplicates, master overrides).
//
// These calls read and write directly, without a transaction and without
// a notification. A writer that wants the object's label observers told
// broadcasts on the object's subject (ISubject) with the protocol
// IID_ISCRIPTLABEL (0x7703), as the system's notifying path does.
#pragma once
#include <vector>
#include "Documents.h"

namespace HostLabels {
// Whether the object has a label store (documents, pages, page items).
bool16 HasLabels(const UIDRef& object);
PMString GetLabel(const UIDRef& object, const PMString& key);
bool16 HasLabel(const UIDRef& object, const PMString& key);
void SetLabel(const UIDRef& object, const PMString& key, const PMString& value);
void RemoveLabel(const UIDRef& object, const PMString& key);
// Keys in ascending order.
std::vector<PMString> GetLabelKeys(const UIDRef& object);
PMString GetPlainLabel(const UIDRef& object);
void SetPlainLabel(const UIDRef& object, const PMString& label);
}  // namespace HostLabels
