// Small readers of the imported XML structure that the document and
// resource builders share. Every reader accepts an invalid reference and
// then answers with the empty value.
#pragma once
#include <functional>

#include "PMString.h"
#include "WideString.h"
#include "XMLReference.h"

namespace TBuilderXML {
// The wide form of a tag, attribute or value name that a builder gives as a
// constant (a literal or a table's entry), made once and kept.
const WideString& WideName(const char* name);
// The element's tag; empty for a reference that does not resolve.
WideString GetTag(const XMLReference& element);
bool TagIs(const XMLReference& element, const char* tag);  // exact comparison
int32 GetChildCount(const XMLReference& element);
XMLReference GetChild(const XMLReference& element, int32 index);
// The element's own presence test and value read: an absent attribute is
// apart from a present empty one.
bool HasAttribute(const XMLReference& element, const char* name);
WideString GetAttribute(const XMLReference& element, const char* name);
// Gives found each element with the tag at or below the element, depth
// first and children in order, not looking below one found: the walk of
// each builder for its part of a document. Each element looked at is made
// an interface once; its children are counted as the walk comes to it.
void ForEachTagged(const XMLReference& element, const char* tag, const std::function<void(const XMLReference&)>& found);
// Whether the value is the ASCII word, letter case aside (each character
// lowered as WideString::ToLower lowers it); makes no string.
bool IsWord(const WideString& value, const char* word);
}  // namespace TBuilderXML
