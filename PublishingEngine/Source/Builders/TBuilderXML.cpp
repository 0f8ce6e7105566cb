#include "TBuilderXML.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "XMLElementTag.h"

namespace TBuilderXML {

// A page of items reads hundreds of attributes, and making each name anew
// cost as much as reading its value. Kept by the name's address, with its
// bytes to tell a reused address apart; one cache a thread.
const WideString& WideName(const char* name) {
    struct Made {
        std::string bytes;
        WideString wide;
    };
    thread_local std::unordered_map<const char*, Made> made;
    thread_local const WideString kNone;
    if (!name) return kNone;
    auto it = made.find(name);
    if (it == made.end())
        it = made.emplace(name, Made{name, WideString(name)}).first;
    else if (std::strcmp(it->second.bytes.c_str(), name) != 0)
        it->second = Made{name, WideString(name)};
    return it->second.wide;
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
