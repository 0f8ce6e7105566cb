// The XML import on any text: it imports exactly as pugixml reads the text
// (no DOCTYPE, entities as XML has them, blanks kept), whether the host's
// plain reader takes the text or leaves it to pugixml; a text pugixml
// refuses, or whose names and texts are no UTF-8, is refused.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "DocumentModel.h"
#include "FuzzSupport.h"
#include "XMLReference.h"

using namespace ZXFuzz;

namespace {

bool IsUTF8(const char* s) {
    std::u32string decoded;
    return HostUnicode::DecodeUTF8(s, decoded);
}

// The text as pugixml reads it: Tag[name=value,...]{"piece"Child"piece"...};
// "" when the import must refuse it.
std::string PugixmlReading(const std::string& text) {
    pugi::xml_document parsed;
    if (!parsed.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                            pugi::encoding_utf8) ||
        !parsed.document_element())
        return "";
    bool valid = true;
    std::function<std::string(pugi::xml_node, int)> dump = [&](pugi::xml_node n, int depth) {
        valid = valid && depth <= 1000 && IsUTF8(n.name());
        if (!valid) return std::string();
        std::string out = std::string(n.name()) + "[";
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            valid = valid && IsUTF8(a.name()) && IsUTF8(a.value());
            out += std::string(a == n.first_attribute() ? "" : ",") + a.name() + "=" + n.attribute(a.name()).value();
        }
        out += "]{\"";
        for (pugi::xml_node c : n.children()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                valid = valid && IsUTF8(c.value());
                out += c.value();
            } else if (c.type() == pugi::node_element) {
                out += "\"" + dump(c, depth + 1) + "\"";
            }
        }
        return out + "\"}";
    };
    const std::string out = dump(parsed.document_element(), 1);
    return valid ? out : "";
}

// The imported element and all below it, in the same form.
std::string ImportedReading(const XMLReference& ref) {
    InterfacePtr<IIDXMLElement> e(ref.Instantiate());
    if (!e) return "<invalid>";
    std::string out = e->GetTagString().GetUTF8String() + "[";
    for (int32 i = 0; i < e->GetAttributeCount(); ++i) {
        const WideString name = e->GetAttributeNameAt(i);
        out += (i ? "," : "") + name.GetUTF8String() + "=" + e->GetAttributeValue(name).GetUTF8String();
    }
    out += "]{";
    for (int32 i = 0; i <= e->GetChildCount(); ++i) {
        out += "\"" + e->GetTextPiece(i).GetUTF8String() + "\"";
        if (i < e->GetChildCount()) out += ImportedReading(e->GetNthChild(i));
    }
    return out + "}";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!StartHost()) Fail("the host starts");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // one document for every input: each import replaces its structure
    static const UIDRef document = HostDocuments::NewDocument();
    Check(document.GetDataBase() != nil, "a new document can be made");
    const bool imported = HostXML::ImportXMLString(document, text) == kSuccess;
    const std::string expected = PugixmlReading(text);
    const std::string got = imported ? ImportedReading(HostXML::GetRootElement(document)) : "";
    Check(got == expected, "the import reads the text as pugixml does", "expected " + expected + "\ngot " + got);
    return 0;
}
