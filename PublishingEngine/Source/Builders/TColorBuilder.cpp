/*
 * Turns the Swatch elements of a Colors element into colour swatches of the document.
 * DoColorsElement sets up a name index of the swatches already there, and DoColor goes down to
 * each Swatch and either recolours the swatch of that name or creates one. Both paths read the
 * element with ReadColor and scale it with GetSpaceAndComponents, and drop it when its mode is not
 * known. The index is shared state that is valid during one Colors element: DoColor adds to it as
 * swatches appear, and searches the document itself when no index is built.
 */
#include "TColorBuilder.h"
#include <vector>
#include "Swatches.h"
#include "TBuilderXML.h"
#include "TGeneric.h"

namespace {

// The colour that a Swatch element gives. A component that the element
// does not give is 0.
struct SwatchColor {
    WideString mode;
    PMReal red = 0, green = 0, blue = 0;
    PMReal cyan = 0, magenta = 0, yellow = 0, key = 0;
};

// Ties a child's tag to the field it fills through a pointer to member, so ReadColor needs no
// branch for each component.
struct ComponentTag {
    const char* tag;
    PMReal SwatchColor::*component;
};

constexpr ComponentTag kComponentTags[] = {
    {"Red", &SwatchColor::red},   {"Green", &SwatchColor::green},     {"Blue", &SwatchColor::blue},
    {"Cyan", &SwatchColor::cyan}, {"Magenta", &SwatchColor::magenta}, {"Yellow", &SwatchColor::yellow},
    {"Key", &SwatchColor::key},
};

// Children of other names are ignored; a later child of a name wins.
SwatchColor ReadColor(const XMLReference& swatchElement) {
    // Starts with an empty mode and zero components. Components are read whatever the mode is, and
    // GetSpaceAndComponents later picks those that belong to it.
    SwatchColor color;
    const int32 count = TBuilderXML::GetChildCount(swatchElement);
    for (int32 i = 0; i < count; ++i) {
        const XMLReference child = TBuilderXML::GetChild(swatchElement, i);
        const WideString tag = TBuilderXML::GetTag(child);
        if (tag == WideString("Mode")) {
            color.mode = WideString(TGeneric::GetStringFromElement(child));
            continue;
        }
        for (const ComponentTag& entry : kComponentTags) {
            if (tag == WideString(entry.tag)) {
                color.*entry.component = TGeneric::GetStringFromElement(child).GetAsDouble();
                break;
            }
        }
    }
    return color;
}

// The comparison counts as a match when it gives 1, not 0 as with strcmp.
bool IsMode(const SwatchColor& color, const char* mode) {
    return TGeneric::CompareWStr(color.mode, WideString(mode), 0) == 1;
}

// The colour space and components of the colour; false for a mode that is
// neither RGB nor CMYK.
bool GetSpaceAndComponents(const SwatchColor& color, int32* space, std::vector<PMReal>* components) {
    // RGB components come as 0 to 255 and are scaled to 0 to 1: a Red of 51 becomes 0.2. Nothing
    // is clamped, so a larger number gives a component above 1.
    if (IsMode(color, "RGB")) {
        *space = kPMCsRGB;
        *components = {color.red / 255.0, color.green / 255.0, color.blue / 255.0};
        return true;
    }
    // CMYK components come as percentages: a Key of 40 becomes 0.4.
    if (IsMode(color, "CMYK")) {
        *space = kPMCsCMYK;
        *components = {color.cyan / 100.0, color.magenta / 100.0, color.yellow / 100.0, color.key / 100.0};
        return true;
    }
    // The outputs are left untouched here, so a caller must check the result before it uses them.
    return false;
}

}  // namespace

void TColorBuilder::DoColors(const UIDRef& document, const XMLReference& element) {
    // A Colors nested in another one is not reported by itself, but its swatches are still built,
    // since DoColor goes down through any element that is not a Swatch.
    TBuilderXML::ForEachTagged(element, "Colors",
                               [&](const XMLReference& colors) { DoColorsElement(document, colors); });
}

void TColorBuilder::DoColorsElement(const UIDRef& document, const XMLReference& colorsElement) {
    const int32 count = TBuilderXML::GetChildCount(colorsElement);
    if (HostDocuments::IsDocument(document)) {
        // The index is given the swatch count and two functions that turn a list position into a
        // name and into a UID.
        swatchIndex.Build(
            HostSwatches::CountSwatches(document),
            [&](int32 i) {
                return HostSwatches::GetName(UIDRef(document.GetDataBase(), HostSwatches::GetNthSwatch(document, i)));
            },
            [&](int32 i) { return HostSwatches::GetNthSwatch(document, i); });
    }
    for (int32 i = 0; i < count; ++i) DoColor(document, TBuilderXML::GetChild(colorsElement, i));
    // The entries are UIDs of this document, so they must not stay for a later call that may be
    // about another one.
    swatchIndex.Clear();
}

void TColorBuilder::DoColor(const UIDRef& document, const XMLReference& element) {
    if (!TBuilderXML::TagIs(element, "Swatch")) {
        const int32 count = TBuilderXML::GetChildCount(element);
        for (int32 i = 0; i < count; ++i) DoColor(document, TBuilderXML::GetChild(element, i));
        return;
    }
    if (!HostDocuments::IsDocument(document)) return;
    // The name is what decides between changing and creating, so a Swatch without one is skipped.
    if (!TBuilderXML::HasAttribute(element, "Name")) return;
    const PMString name(TBuilderXML::GetAttribute(element, "Name"));
    const UID existing = swatchIndex.IsBuilt() ? swatchIndex.Find(name) : HostSwatches::FindSwatch(document, name);
    if (existing != kInvalidUID) {
        AdjustSwatch(document, UIDRef(document.GetDataBase(), existing), element);
        return;
    }
    // Also the position a swatch added at the end will take: with 12 swatches before, the new one
    // is at index 12.
    const int32 before = HostSwatches::CountSwatches(document);
    BuildNewSwatch(document, element);
    // BuildNewSwatch returns nothing, so an unchanged count is the sign that it made no swatch, as
    // with an unknown mode.
    if (!swatchIndex.IsBuilt() || HostSwatches::CountSwatches(document) == before) return;
    // A new swatch joins the end of the list; otherwise it is looked up.
    UID created = HostSwatches::GetNthSwatch(document, before);
    if (HostSwatches::GetName(UIDRef(document.GetDataBase(), created)) != name)
        created = HostSwatches::FindSwatch(document, name);
    // Lets a second Swatch of the same Name in this Colors element find and change this one.
    swatchIndex.Add(name, created);
}

void TColorBuilder::BuildNewSwatch(const UIDRef& document, const XMLReference& swatchElement) {
    if (!HostDocuments::IsDocument(document)) return;
    if (!TBuilderXML::HasAttribute(swatchElement, "Name")) return;
    const PMString name(TBuilderXML::GetAttribute(swatchElement, "Name"));
    const SwatchColor color = ReadColor(swatchElement);
    int32 space = kPMCsNone;
    std::vector<PMReal> components;
    if (!GetSpaceAndComponents(color, &space, &components)) return;
    const UID created = HostSwatches::CreateColor(document, name, space, components);
    // Creating the colour and putting it in the swatch list are two steps; the second needs a
    // valid UID from the first.
    if (created != kInvalidUID) HostSwatches::AddSwatch(UIDRef(document.GetDataBase(), created));
}

void TColorBuilder::AdjustSwatch(const UIDRef& document, UIDRef swatch, const XMLReference& swatchElement) {
    // The name may belong to a swatch that is not a plain colour; such a swatch is left alone.
    if (!HostSwatches::IsColor(swatch)) return;
    if (!HostDocuments::IsDocument(document)) return;
    if (!TBuilderXML::HasAttribute(swatchElement, "Name")) return;
    const SwatchColor color = ReadColor(swatchElement);
    int32 space = kPMCsNone;
    std::vector<PMReal> components;
    // A mode that is neither RGB nor CMYK would hand the swatch an RGB
    // space without components; the swatch stays as it is instead.
    if (!GetSpaceAndComponents(color, &space, &components)) return;
    // Replaces the whole colour and does not merge: a Swatch with just Mode CMYK and Key 50 sets
    // 0, 0, 0 and 0.5, whatever the swatch held before.
    HostSwatches::EditColor(swatch, space, components);
}
