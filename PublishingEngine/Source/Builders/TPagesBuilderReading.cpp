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

}  // namespace TPagesBuilderReading
