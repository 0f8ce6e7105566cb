/*
 * Moves test documents between project XML and the host in both directions. XML text is imported
 * into a document and built there by the builders; the result is read back as printer texts, or as
 * page entries that are turned into project XML again and can be built a second time. The import
 * checks are fatal assertions inside void functions, so a failed import ends the helper but not
 * the test that called it. Golden files and fixtures share one path rule below the source
 * directory.
 */
#include "ExportTestSupport.h"
#include <cstdlib>
#include "TColorBuilder.h"
#include "TDocumentBuilder.h"
#include "TLayerBuilder.h"
#include "TStyleBuilder.h"
#include "WPColorPrinter.h"
#include "WPGeneralFunctions.h"
#include "WPLayerPrinter.h"
#include "WPStylePrinter.h"

Specifications PrintSpecifications(const UIDRef& document) {
    Specifications specs;
    specs.colors = WPColorPrinter(&document).PrintColors().GetUTF8String();
    specs.layers = WPLayerPrinter(&document).PrintLayers().GetUTF8String();
    specs.styles = WPStylePrinter(&document).PrintStyles().GetUTF8String();
    return specs;
}

namespace {

// Each attribute starts with its own space, so the result can follow a tag name directly and an
// empty list adds nothing. Values are escaped, names are written as they are.
std::string ListAsAttributes(const WPAttributeList& list) {
    std::string out;
    for (const WPAttribute& a : list)
        out += " " + a.name.GetUTF8String() + "=\"" +
               WPGeneralFunctions::ReplaceSpecialChars(PMString(a.value)).GetUTF8String() + "\"";
    return out;
}

}  // namespace

void BuildInMillimetres(const UIDRef& document, const std::string& xml, const std::string& projectFolder) {
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(document, xml)) << xml;
    TDocumentBuilder builder;
    builder.useMM = 1;
    builder.projectFolder = PMString(projectFolder.c_str());
    builder.Build(document, HostXML::GetRootElement(document), 0);
}

std::string PagesAsProjectXML(const K2Vector<WPPageEntry>& pages) {
    std::string xml = "<Document><Pages>";
    for (const WPPageEntry& page : pages) {
        xml += "<Page>";
        for (const WPPageItemEntry& item : page.items) {
            // An empty graphic frame is an image frame whose image has no file.
            const std::string tag = item.kind == PMString("EmptyImageFrame") ? "ImageFrame" : item.kind.GetUTF8String();
            xml += "<" + tag + ListAsAttributes(item.attributes) + ">";
            for (const WPAttributeList& point : item.points) xml += "<LinePoint" + ListAsAttributes(point) + "/>";
            if (item.hasImage) xml += "<Image" + ListAsAttributes(item.image) + "/>";
            xml += "</" + tag + ">";
        }
        xml += "</Page>";
    }
    return xml + "</Pages></Document>";
}

void BuildSpecifications(const UIDRef& document, const std::string& xml) {
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(document, xml)) << xml;
    const XMLReference root = HostXML::GetRootElement(document);
    TColorBuilder().DoColors(document, root);
    TStyleBuilder().DoStyles(document, root);
    TLayerBuilder().DoLayers(document, root);
}

std::string FindStyleElement(const std::string& styles, const std::string& group, const std::string& name) {
    const size_t groupStart = styles.find("<" + group + ">");
    const size_t groupEnd = styles.find("</" + group + ">");
    if (groupStart == std::string::npos || groupEnd == std::string::npos) return std::string();
    const size_t start = styles.find("<Style Stylename=\"" + name + "\">", groupStart);
    // The search runs on to the end of the text, so a style of the same name in a later group can
    // be found; a hit behind this group's end counts as none.
    if (start == std::string::npos || start > groupEnd) return std::string();
    const size_t end = styles.find("</Style>", start);
    // The 8 is the length of the closing tag: with start 100 and end 150 the result is 58
    // characters long.
    return end == std::string::npos ? std::string() : styles.substr(start, end + 8 - start);
}

namespace {
std::string ExportFile(const std::string& folder, const std::string& name) {
    return SourceDir() + "/tests/export/" + folder + "/" + name;
}
}  // namespace

void ExpectGolden(const std::string& name, const std::string& text) {
    const std::string path = ExportFile("golden", name);
    const char* write = std::getenv("ZX_WRITE_GOLDEN");
    // The null test has to come first, because a std::string must not be made from a null pointer.
    if (write != nullptr && std::string(write) == "1") {
        ASSERT_TRUE(WriteFileText(path, text + "\n")) << path;
        return;
    }
    std::string golden = ReadFileText(path);
    // Takes off the one newline that writing adds, so a text that itself ends in a newline still
    // compares equal.
    if (!golden.empty() && golden.back() == '\n') golden.pop_back();
    EXPECT_EQ(golden, text) << "golden file " << path;
}

std::string ReadFixture(const std::string& name) { return ReadFileText(ExportFile("fixtures", name)); }
