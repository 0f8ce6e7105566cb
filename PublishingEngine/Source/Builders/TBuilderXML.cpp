/*
 * Answers questions about imported XML elements by resolving a reference to its interface for each
 * call, and searches the structure for elements by tag. A search runs in one of two ways:
 * WalkTagged goes down anew for one tag at each call, while TTaggedElements walks once in its
 * constructor and sorts what it meets into a list for each tag. Its queries all end in Report,
 * which reads those lists, or falls back to a new walk for a tag that the constructor was not
 * given. Both ways stop looking for a tag below an element that has it, so they give the same
 * elements in the same order.
 */
#include "TBuilderXML.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "TKeptText.h"
#include "XMLElementTag.h"

namespace TBuilderXML {

// A page of items reads hundreds of attributes, and making each name anew
// cost as much as reading its value.
const WideString& WideName(const char* name) {
    // A static, because the function returns a reference: a null name needs an empty string that
    // outlives the call.
    static const WideString kNone;
    return name ? GetKeptText<WideString>(name) : kNone;
}

WideString GetTag(const XMLReference& element) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    return xml ? xml->GetTagString() : WideString();
}

bool TagIs(const XMLReference& element, const char* tag) { return HostXML::HasTag(element, WideName(tag)); }

int32 GetChildCount(const XMLReference& element) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    return xml ? xml->GetChildCount() : 0;
}

XMLReference GetChild(const XMLReference& element, int32 index) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    return xml ? xml->GetNthChild(index) : kInvalidXMLReference;
}

bool HasAttribute(const XMLReference& element, const char* name) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    return xml && xml->HasAttribute(WideName(name));
}

WideString GetAttribute(const XMLReference& element, const char* name) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    return xml ? xml->GetAttributeValue(WideName(name)) : WideString();
}

namespace {
void WalkTagged(const XMLReference& element, const WideString& tag,
                const std::function<void(const XMLReference&)>& found) {
    if (HostXML::HasTag(element, tag)) {
        found(element);
        // Ends the descent here, so an element of the same tag nested inside this one is not
        // reported.
        return;
    }
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    // Counted once before found runs on anything below, so found must not add or remove children
    // of an element being walked.
    const int32 count = xml->GetChildCount();
    for (int32 i = 0; i < count; ++i) WalkTagged(xml->GetNthChild(i), tag, found);
}
}  // namespace

void ForEachTagged(const XMLReference& element, const char* tag,
                   const std::function<void(const XMLReference&)>& found) {
    WalkTagged(element, WideName(tag), found);
}

TTaggedElements::TTaggedElements(const XMLReference& top, std::initializer_list<const char*> tags)
    : fTop(top), fTagCount(std::min(tags.size(), kTagsAtMost)) {
    // Copies the pointers, not the characters: the tag strings must outlive this object, as
    // literals do.
    std::copy_n(tags.begin(), fTagCount, fTags.begin());
    InterfacePtr<IIDXMLElement> xml(top.Instantiate());
    if (!xml) return;
    // One bit for each tag: 7 tags give (1 << 7) - 1 = 127. A full 32 needs its own case, since
    // shifting a 32-bit value by 32 is undefined.
    const uint32 all = fTagCount >= 32 ? ~0u : (1u << fTagCount) - 1;
    // each tag's name once, not once for each element the walk meets
    std::array<const WideString*, kTagsAtMost> names{};
    for (size_t t = 0; t < fTagCount; ++t) names[t] = &WideName(fTags[t]);
    // the top itself, for the walks from it; the walks from its children
    // look for every tag again
    for (size_t t = 0; t < fTagCount; ++t)
        if (HostXML::HasTag(top, *names[t])) fFound[t].push_back(Found{kTop, top});
    const int32 count = xml->GetChildCount();
    fChildren.reserve(static_cast<size_t>(count));
    for (int32 i = 0; i < count; ++i) fChildren.push_back(xml->GetNthChild(i));
    for (int32 i = 0; i < count; ++i) Walk(fChildren[static_cast<size_t>(i)], i, all, names.data());
}

// The mask is passed by value, so a bit cleared here is missing for the elements below this one
// but still set for its siblings. With mask 5 (tags 0 and 2) and tag 0 found here, the children
// are walked with mask 4.
void TTaggedElements::Walk(const XMLReference& element, int32 child, uint32 mask, const WideString* const* names) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    for (size_t t = 0; t < fTagCount; ++t) {
        const uint32 bit = 1u << t;
        if ((mask & bit) && HostXML::HasTag(element, *names[t])) {
            fFound[t].push_back(Found{child, element});
            mask &= ~bit;
        }
    }
    // Every tag still wanted on this branch was found at this element, so nothing below can add to
    // the lists.
    if (mask == 0) return;
    const int32 count = xml->GetChildCount();
    for (int32 i = 0; i < count; ++i) Walk(xml->GetNthChild(i), child, mask, names);
}

int32 TTaggedElements::IndexOf(const char* tag) const {
    // The pointer test is a shortcut for the same literal; strcmp catches equal text at another
    // address. A tag given twice answers with its first index.
    for (size_t t = 0; t < fTagCount; ++t)
        if (fTags[t] == tag || std::strcmp(fTags[t], tag) == 0) return static_cast<int32>(t);
    return -1;
}

void TTaggedElements::ForEachTagged(const char* tag, const std::function<void(const XMLReference&)>& found) const {
    Report(tag, kTop, found);
}

void TTaggedElements::ForEachTaggedIn(int32 child, const char* tag,
                                      const std::function<void(const XMLReference&)>& found) const {
    // Besides an index past the end, this keeps out -1, which Report would take as kTop and answer
    // from the top.
    if (child >= 0 && child < GetChildCount()) Report(tag, child, found);
}

void TTaggedElements::Report(const char* tag, int32 child, const std::function<void(const XMLReference&)>& found) const {
    const int32 t = IndexOf(tag);
    if (t < 0) {
        TBuilderXML::ForEachTagged(child == kTop ? fTop : GetChild(child), tag, found);
        return;
    }
    const std::vector<Found>& list = fFound[static_cast<size_t>(t)];
    // The constructor records the top before it walks the children, so looking at the front entry
    // is enough to tell whether the top has the tag.
    if (child == kTop) {
        // the top when it has the tag, else what the walks from its children found
        if (!list.empty() && list.front().child == kTop) {
            found(list.front().element);
            return;
        }
        for (const Found& f : list) found(f.element);
        return;
    }
    for (const Found& f : list)
        if (f.child == child) found(f.element);
}

// Compares in place and needs both to end together: "TRUE" matches "True", but "Truer" leaves i at
// 4 with a size of 5 and fails. The cast to unsigned char keeps a byte above 127 from turning
// negative where char is signed.
bool IsWord(const WideString& value, const char* word) {
    const std::u32string& text = value.GetText();
    size_t i = 0;
    for (; word[i]; ++i)
        if (i >= text.size() ||
            HostUnicode::ToLower(text[i]) != HostUnicode::ToLower(static_cast<unsigned char>(word[i])))
            return false;
    return i == text.size();
}

}  // namespace TBuilderXML
