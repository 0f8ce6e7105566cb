// Small readers of the imported XML structure that the document and
// resource builders share. Every reader accepts an invalid reference and
// then answers with the empty value.
#pragma once
#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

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
// The elements that walks for some tags find, as ForEachTagged finds them
// from one element or from each of its children, found in one walk of the
// structure: the document builder's steps each look for their tag in turn,
// and would walk the structure again each. Only the top's children and the
// elements found are kept, so a document of many elements costs no more
// memory than one of few. The builders do not change the structure while
// they build.
class TTaggedElements {
public:
    // Tags past the 32nd are looked for as tags not given; an invalid top
    // gives no children and finds nothing.
    TTaggedElements(const XMLReference& top, std::initializer_list<const char*> tags);

    int32 GetChildCount() const { return static_cast<int32>(fChildren.size()); }
    const XMLReference& GetChild(int32 index) const { return fChildren[static_cast<size_t>(index)]; }
    // As ForEachTagged from the top, or from its child at the index; a tag
    // not among those given walks the structure.
    void ForEachTagged(const char* tag, const std::function<void(const XMLReference&)>& found) const;
    void ForEachTaggedIn(int32 child, const char* tag, const std::function<void(const XMLReference&)>& found) const;

private:
    static constexpr int32 kTop = -1;
    struct Found {
        int32 child;  // the index of the top's child it lies in; kTop: the top itself
        XMLReference element;
    };
    // Records the elements at and below the element, in the top's child
    // at the index, with the tags of the mask (`names`: each tag's name,
    // made once for the walk); a tag found is looked for no further below.
    void Walk(const XMLReference& element, int32 child, uint32 mask, const WideString* const* names);
    // The index of the tag among those given; -1 when it is none of them.
    int32 IndexOf(const char* tag) const;
    void Report(const char* tag, int32 child, const std::function<void(const XMLReference&)>& found) const;

    static constexpr size_t kTagsAtMost = 32;
    XMLReference fTop;
    // in the object itself: the builder makes one for every document
    std::array<const char*, kTagsAtMost> fTags{};
    size_t fTagCount = 0;
    std::vector<XMLReference> fChildren;
    std::array<std::vector<Found>, kTagsAtMost> fFound;  // by tag, in document order
};
// Whether the value is the ASCII word, letter case aside (each character
// lowered as WideString::ToLower lowers it); makes no string.
bool IsWord(const WideString& value, const char* word);
}  // namespace TBuilderXML
