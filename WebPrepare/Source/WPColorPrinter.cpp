/*
 * Turns a document's swatches into Colors XML. PrintColors walks the host's swatch list by index,
 * drops entries that are no colour or have a skipped name, and joins what PrintSwatchData returns
 * for the rest, which may be nothing. PrintSwatchData picks the element table for the colour space
 * and leaves the numbers to AppendComponents. The class holds just the borrowed document pointer,
 * so both methods test it before use.
 */
#include "WPColorPrinter.h"
#include <cmath>
#include "Swatches.h"
#include "WPGeneralFunctions.h"

namespace {

// Process swatches that the server keeps apart from the document's own.
const char* const kSkippedSwatches[] = {"Cyan", "Yellow", "Magenta"};

// Applied by PrintColors alone: a direct call of PrintSwatchData still writes a swatch named Cyan.
bool IsSkipped(const PMString& name) {
    for (const char* skipped : kSkippedSwatches)
        if (name == PMString(skipped)) return true;
    return false;
}

struct ComponentElement {
    const char* tag;
    int32 scale;  // a fraction times this, rounded to a whole number
};

constexpr ComponentElement kCMYKElements[] = {{"Cyan", 100}, {"Magenta", 100}, {"Yellow", 100}, {"Key", 100}};
constexpr ComponentElement kRGBElements[] = {{"Red", 255}, {"Green", 255}, {"Blue", 255}};

// The table sets how many elements are written: a component the host did not give becomes 0, and
// one beyond the table is left out.
template <int N>
void AppendComponents(const ComponentElement (&elements)[N], const std::vector<PMReal>& components, WideString* out) {
    for (int i = 0; i < N; ++i) {
        const PMReal fraction = static_cast<size_t>(i) < components.size() ? components[static_cast<size_t>(i)] : 0;
        // Adding a half before the floor rounds to the nearest whole number: 0.5 of 255 is 127.5
        // and gives 128, where plain truncation would give 127.
        const int whole = static_cast<int>(std::floor(fraction * elements[i].scale + 0.5));
        out->Append(WideString("<")).Append(WideString(elements[i].tag)).Append(WideString(">"));
        out->Append(WPGeneralFunctions::IntToWideString(whole));
        out->Append(WideString("</")).Append(WideString(elements[i].tag)).Append(WideString(">"));
    }
}

}  // namespace

WideString WPColorPrinter::PrintColors() {
    WideString out;
    if (document == nullptr || !HostDocuments::IsDocument(*document)) return out;
    out.Append(WideString("<Colors>"));
    const int32 count = HostSwatches::CountSwatches(*document);
    for (int32 i = 0; i < count; ++i) {
        const UIDRef swatch(document->GetDataBase(), HostSwatches::GetNthSwatch(*document, i));
        if (!HostSwatches::IsColor(swatch)) continue;
        const PMString name = HostSwatches::GetName(swatch);
        if (IsSkipped(name)) continue;
        out.Append(PrintSwatchData(swatch, WideString(name)));
    }
    out.Append(WideString("</Colors>"));
    return out;
}

WideString WPColorPrinter::PrintSwatchData(UIDRef const& swatch, WideString const& name) {
    WideString out;
    if (document == nullptr || !HostDocuments::IsDocument(*document) || !HostSwatches::IsColor(swatch)) return out;
    const int32 space = HostSwatches::GetColorSpace(swatch);
    if (space != kPMCsCMYK && space != kPMCsRGB) return out;
    out.Append(WideString("<Swatch Name=\""));
    // A bare quote in the name would end the attribute early.
    out.Append(WPGeneralFunctions::ReplaceSpecialChars(PMString(name)));
    out.Append(WideString("\">"));
    const std::vector<PMReal> components = HostSwatches::GetComponents(swatch);
    if (space == kPMCsCMYK) {
        out.Append(WideString("<Mode>CMYK</Mode>"));
        AppendComponents(kCMYKElements, components, &out);
    } else {
        out.Append(WideString("<Mode>RGB</Mode>"));
        AppendComponents(kRGBElements, components, &out);
    }
    out.Append(WideString("</Swatch>"));
    return out;
}
