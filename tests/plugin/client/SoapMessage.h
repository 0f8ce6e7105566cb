// Reads a SOAP request as the recorder caught it, with pugixml and plain
// namespace resolution, independent of the client's binding.
#pragma once
#include <string>
#include <vector>

struct XmlField {
    std::string ns;    // resolved namespace URI
    std::string name;  // local name
    std::string text;  // decoded text content
    bool hasChildElements = false;
    std::vector<std::string> attributes;  // qualified names as written
};

struct SoapRequestView {
    bool parsed = false;
    std::string declaration;  // the XML declaration's text, as "version=1.0 encoding=UTF-8"
    std::string envelopeNs;
    bool hasHeader = false;
    int bodyElements = 0;
    std::string requestNs;
    std::string requestName;
    std::vector<std::string> requestAttributes;
    std::vector<XmlField> fields;  // the request element's children, in order
};

SoapRequestView ReadSoapRequest(const std::string& xml);
