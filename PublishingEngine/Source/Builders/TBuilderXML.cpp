#include "TBuilderXML.h"

#include "TKeptText.h"
#include "ThreadKept.h"
#include "XMLElementTag.h"

namespace TBuilderXML {

// A page of items reads hundreds of attributes, and making each name anew
// cost as much as reading its value.
const WideString& WideName(const char* name) {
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
        return;
    }
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    const int32 count = xml->GetChildCount();
    for (int32 i = 0; i < count; ++i) WalkTagged(xml->GetNthChild(i), tag, found);
}
}  // namespace

void ForEachTagged(const XMLReference& element, const char* tag,
                   const std::function<void(const XMLReference&)>& found) {
    WalkTagged(element, WideName(tag), found);
}

// A run of documents reads each tree into the memory of the one before; a
// very large list is not kept.
std::vector<TElementTree::Node>* TElementTree::GetSpareNodes() {
    return ThreadKept<std::vector<Node>, TElementTree>::Get();
}

TElementTree::TElementTree(const XMLReference& top) {
    if (std::vector<Node>* spare = GetSpareNodes()) fNodes.swap(*spare);
    fNodes.clear();
    Read(top);
}

TElementTree::~TElementTree() {
    std::vector<Node>* spare = GetSpareNodes();
    if (spare && fNodes.capacity() <= kKeptNodes && fNodes.capacity() > spare->capacity()) spare->swap(fNodes);
}

void TElementTree::Read(const XMLReference& element) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    const size_t at = fNodes.size();
    fNodes.push_back(Node{element, 0});
    const int32 count = xml->GetChildCount();
    for (int32 i = 0; i < count; ++i) Read(xml->GetNthChild(i));
    fNodes[at].end = static_cast<int32>(fNodes.size());
}

bool TElementTree::IsTagged(int32 position, const WideString& tag) const {
    return HostXML::HasTag(GetElement(position), tag);
}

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
