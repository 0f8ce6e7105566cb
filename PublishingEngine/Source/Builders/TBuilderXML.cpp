#include "TBuilderXML.h"

namespace TBuilderXML {

WideString GetTag(const XMLReference& element) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    return xml ? xml->GetTagString() : WideString();
}

bool TagIs(const XMLReference& element, const char* tag) { return GetTag(element) == WideString(tag); }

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
    return xml && xml->HasAttribute(WideString(name));
}

WideString GetAttribute(const XMLReference& element, const char* name) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    return xml ? xml->GetAttributeValue(WideString(name)) : WideString();
}

}  // namespace TBuilderXML
