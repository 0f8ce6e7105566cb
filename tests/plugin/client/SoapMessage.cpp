/*
 * Walks from Envelope to Body to the first element in Body, then over that element's children,
 * copying what it finds into a SoapRequestView. Elements are matched by local name, whatever their
 * prefix, and namespaces are resolved separately for the caller to compare. A step that finds
 * nothing returns the view as filled so far, with parsed still false.
 */
#include "SoapMessage.h"

#include <pugixml.hpp>

namespace {

std::string LocalName(const char* qname) {
    std::string q(qname);
    size_t colon = q.find(':');
    return colon == std::string::npos ? q : q.substr(colon + 1);
}

std::string Namespace(pugi::xml_node node) {
    std::string q(node.name());
    size_t colon = q.find(':');
    std::string attr = colon == std::string::npos ? "xmlns" : "xmlns:" + q.substr(0, colon);
    // The nearest declaration wins: for "soap:Body" the walk climbs until an element carries
    // "xmlns:soap". An empty xmlns="" also ends it, so an outer default namespace does not leak
    // in.
    for (pugi::xml_node n = node; n; n = n.parent()) {
        pugi::xml_attribute a = n.attribute(attr.c_str());
        if (a) return a.value();
    }
    return std::string();
}

std::vector<std::string> Attributes(pugi::xml_node node) {
    std::vector<std::string> out;
    for (pugi::xml_attribute a : node.attributes()) {
        std::string n = a.name();
        // pugixml lists namespace declarations as ordinary attributes, so they are dropped here.
        if (n != "xmlns" && n.rfind("xmlns:", 0) != 0) out.push_back(n);
    }
    return out;
}

}  // namespace

SoapRequestView ReadSoapRequest(const std::string& xml) {
    SoapRequestView view;
    pugi::xml_document doc;
    // parse_default skips the XML declaration; without the added flag the loop below would find
    // none.
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration)) return view;
    for (pugi::xml_node n : doc.children()) {
        if (n.type() == pugi::node_declaration) {
            view.declaration = std::string("version=") + n.attribute("version").value() +
                               " encoding=" + n.attribute("encoding").value();
        }
    }
    pugi::xml_node env = doc.document_element();
    if (LocalName(env.name()) != "Envelope") return view;
    view.envelopeNs = Namespace(env);
    pugi::xml_node body;
    for (pugi::xml_node c : env.children()) {
        if (c.type() != pugi::node_element) continue;
        if (LocalName(c.name()) == "Header") view.hasHeader = true;
        if (LocalName(c.name()) == "Body") body = c;
    }
    if (!body) return view;
    pugi::xml_node request;
    for (pugi::xml_node c : body.children()) {
        if (c.type() != pugi::node_element) continue;
        // Counts on past the first element, so a Body holding two gives bodyElements 2 but the
        // first one's fields.
        if (++view.bodyElements == 1) request = c;
    }
    if (!request) return view;
    view.requestNs = Namespace(request);
    view.requestName = LocalName(request.name());
    view.requestAttributes = Attributes(request);
    for (pugi::xml_node f : request.children()) {
        if (f.type() != pugi::node_element) continue;
        XmlField field;
        field.ns = Namespace(f);
        field.name = LocalName(f.name());
        field.text = f.text().get();
        field.attributes = Attributes(f);
        for (pugi::xml_node g : f.children())
            if (g.type() == pugi::node_element) field.hasChildElements = true;
        view.fields.push_back(field);
    }
    view.parsed = true;
    return view;
}
