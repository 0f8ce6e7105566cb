// Readers of item elements and the page origin, shared by the page
// builder's sources.
#include "TPagesBuilderReading.h"

#include <filesystem>
#include "Spreads.h"
#include "TBuilderXML.h"

namespace TPagesBuilderReading {

WideString Attr(const XMLReference& element, const char* name) { return TBuilderXML::GetAttribute(element, name); }

bool Has(const XMLReference& element, const char* name) { return TBuilderXML::HasAttribute(element, name); }

bool HasValue(const XMLReference& element, const char* name) { return !Attr(element, name).empty(); }

bool GetPageOrigin(const UIDRef& document, UID page, PMPoint* origin) {
    const UIDRef pageRef(document.GetDataBase(), page);
    if (!document.GetDataBase() || !HostPages::IsPage(pageRef)) return false;
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(pageRef);
    *origin = PMPoint(bounds.Left(), bounds.Top());
    return true;
}

bool LiesInside(const std::string& file, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(fs::path(file), ec);
    if (ec) return false;
    const fs::path d = fs::weakly_canonical(fs::path(folder), ec);
    if (ec || d.empty() || folder.empty()) return false;
    auto fi = f.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
        if (di->empty()) continue;   // the trailing "" of a folder written with "/"
        if (fi == f.end() || *fi != *di) return false;
    }
    return fi != f.end();
}

}  // namespace TPagesBuilderReading
