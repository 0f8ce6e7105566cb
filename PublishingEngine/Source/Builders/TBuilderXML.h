// Small readers of the imported XML structure that the document and
// resource builders share. Every reader accepts an invalid reference and
// then answers with the empty value.
#pragma once
#include <functional>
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
// The elements at and below one element, read from the structure once in
// document order, each with the position after its own elements: the steps
// of the document builder walk these for their tags instead of the
// structure, which they would walk again each. The builders do not change
// the structure while they build.
class TElementTree {
public:
    // An invalid top gives no elements.
    explicit TElementTree(const XMLReference& top);
    ~TElementTree();
    TElementTree(const TElementTree&) = delete;
    TElementTree& operator=(const TElementTree&) = delete;

    // Positions: the top is 0; an element's first child, if any, follows
    // it, and the next child comes at the end of the one before.
    int32 GetSize() const { return static_cast<int32>(fNodes.size()); }
    const XMLReference& GetElement(int32 position) const { return fNodes[static_cast<size_t>(position)].element; }
    // The position after the element and all below it; the position itself
    // when there is no element there.
    int32 GetEnd(int32 position) const {
        return position >= 0 && position < GetSize() ? fNodes[static_cast<size_t>(position)].end : position;
    }
    // Gives visit the position of each child of the element at the position.
    template <class Visit>
    void ForEachChild(int32 position, Visit&& visit) const {
        const int32 end = GetEnd(position);
        for (int32 child = position + 1; child < end; child = GetEnd(child)) visit(child);
    }
    // As TBuilderXML::ForEachTagged from the element at the position.
    template <class Found>
    void ForEachTagged(int32 position, const char* tag, Found&& found) const {
        const WideString& wide = WideName(tag);
        const int32 end = GetEnd(position);
        for (int32 at = position; at < end;) {
            if (IsTagged(at, wide)) {
                found(GetElement(at));
                at = GetEnd(at);
            } else {
                ++at;
            }
        }
    }

private:
    struct Node {
        XMLReference element;
        int32 end;
    };
    static constexpr size_t kKeptNodes = 4096;
    // nil while the thread ends
    static std::vector<Node>* GetSpareNodes();
    void Read(const XMLReference& element);
    bool IsTagged(int32 position, const WideString& tag) const;
    std::vector<Node> fNodes;
};
// Whether the value is the ASCII word, letter case aside (each character
// lowered as WideString::ToLower lowers it); makes no string.
bool IsWord(const WideString& value, const char* word);
}  // namespace TBuilderXML
