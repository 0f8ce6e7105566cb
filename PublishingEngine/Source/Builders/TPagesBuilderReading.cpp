// Readers of item elements and the page origin, shared by the page
// builder's sources.
#include "TPagesBuilderReading.h"

#include <filesystem>
#include "Spreads.h"
#include "TBuilderXML.h"
#include "TGeneric.h"

namespace TPagesBuilderReading {

// Reads attributes of item elements, compares attribute words without regard to case, and finds a
// page's origin for the page builder's sources. Has tests for presence, while HasValue reads
// through Attr and also rejects an empty value, so the choice between them decides whether an
// empty attribute counts.
WideString Attr(const XMLReference& element, const char* name) { return TBuilderXML::GetAttribute(element, name); }

bool Has(const XMLReference& element, const char* name) { return TBuilderXML::HasAttribute(element, name); }

bool HasValue(const XMLReference& element, const char* name) { return !Attr(element, name).empty(); }

// Compares in place, without building a lowered copy. For tRUE against True, the lengths match at
// 4 and unequal characters are lowered in pairs.
bool IsWordIgnoringCase(const WideString& value, const char* word) {
    size_t length = 0;
    for (; word[length] != '\0'; ++length)
        // a word beyond ASCII is decoded and lowered whole
        if (static_cast<unsigned char>(word[length]) >= 0x80)
            return TGeneric::CompareWStr(value, WideString(word), 0) == 1;
    const std::u32string& text = value.GetText();
    // The word is pure ASCII here, so its byte count equals its character count.
    if (text.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        const UTF32TextChar c = text[i], w = static_cast<unsigned char>(word[i]);
        if (c != w && HostUnicode::ToLower(c) != HostUnicode::ToLower(w)) return false;
    }
    return true;
}

// On failure the origin is left unwritten, so callers must check the result before using it.
bool GetPageOrigin(const UIDRef& document, UID page, PMPoint* origin) {
    const UIDRef pageRef(document.GetDataBase(), page);
    if (!document.GetDataBase() || !HostPages::IsPage(pageRef)) return false;
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(pageRef);
    *origin = PMPoint(bounds.Left(), bounds.Top());
    return true;
}

}  // namespace TPagesBuilderReading
