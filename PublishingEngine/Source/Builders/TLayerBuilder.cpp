/*
 * Creates layers in two stages. A first pass over the children of a Layers element reads Z-Index
 * alone and files each element in zOrderedLayers; the sorted list is then walked backwards, and
 * each element is read a second time for its name and settings. The list is a member that outlives
 * the call and is not emptied here, so later Layers elements are merged with the earlier ones by
 * Z-Index.
 */
#include "TLayerBuilder.h"
#include <algorithm>
#include "Layers.h"
#include "TBuilderXML.h"
#include "TGeneric.h"
#include "TLayerHelper.h"

namespace {
bool EqualsIgnoringCase(const PMString& text, const char* word) {
    return TGeneric::CompareWStr(WideString(text), WideString(word), 0) == 1;
}
}  // namespace

TLayerBuilder::TLayerBuilder() {}

TLayerBuilder::~TLayerBuilder() {}

void TLayerBuilder::DoLayers(const UIDRef& document, const XMLReference& element) {
    TBuilderXML::ForEachTagged(element, "Layers",
                               [&](const XMLReference& layers) { DoLayersElement(document, layers); });
}

void TLayerBuilder::DoLayersElement(const UIDRef& document, const XMLReference& layersElement) {
    const int32 count = TBuilderXML::GetChildCount(layersElement);
    for (int32 i = 0; i < count; ++i) GetLayers(document, TBuilderXML::GetChild(layersElement, i));
    // Ascending Z-Index; equal ones in the order of their tagged references.
    std::sort(zOrderedLayers.begin(), zOrderedLayers.end());
    // Layers with Z-Index 0, 5 and 2 are created in the order 5, 2, 0.
    for (auto it = zOrderedLayers.rbegin(); it != zOrderedLayers.rend(); ++it) CreateLayer(document, it->second);
}

// The first Z-Index child decides and ends the search, even when it is negative. An element
// without one is never filed, so its layer is not created.
void TLayerBuilder::GetLayers(const UIDRef& /*document*/, const XMLReference& layerElement) {
    const int32 count = TBuilderXML::GetChildCount(layerElement);
    for (int32 i = 0; i < count; ++i) {
        const XMLReference child = TBuilderXML::GetChild(layerElement, i);
        if (!TBuilderXML::TagIs(child, "Z-Index")) continue;
        const int32 zIndex = TGeneric::GetStringFromElement(child).GetAsNumber();
        if (zIndex >= 0) zOrderedLayers.push_back(std::make_pair(zIndex, layerElement));
        return;
    }
}

void TLayerBuilder::CreateLayer(const UIDRef& document, const XMLReference& layerElement) {
    PMString name;
    // These defaults hold when a child is missing. A child that is present is read differently by
    // kind: Visible stays on for anything but "False", while Printable turns off for anything but
    // "True", so an empty Printable element makes the layer non-printable.
    int16 visible = kTrue, locked = kFalse, printable = kTrue;
    const int32 count = TBuilderXML::GetChildCount(layerElement);
    for (int32 i = 0; i < count; ++i) {
        const XMLReference child = TBuilderXML::GetChild(layerElement, i);
        const WideString tag = TBuilderXML::GetTag(child);
        if (tag == WideString("Name"))
            name = TGeneric::GetStringFromElement(child);
        else if (tag == WideString("Visible"))
            visible = !EqualsIgnoringCase(TGeneric::GetStringFromElement(child), "False");
        else if (tag == WideString("Locked"))
            locked = EqualsIgnoringCase(TGeneric::GetStringFromElement(child), "True");
        else if (tag == WideString("Printable"))
            printable = EqualsIgnoringCase(TGeneric::GetStringFromElement(child), "True");
    }
    if (name.IsEmpty()) return;
    const UID layer = TLayerHelper().CreateLayer(document, name, visible, locked);
    if (layer == kInvalidUID) return;
    UIDList layers(document.GetDataBase());
    layers.Append(layer);
    SetLayersPrintable(&layers, printable);
}

void TLayerBuilder::SetLayersPrintable(UIDList* layers, int16 printable) {
    if (layers == nil || layers->IsEmpty() || layers->GetDataBase() == nil) return;
    for (int32 i = 0; i < layers->Length(); ++i) {
        const UIDRef layer = layers->GetRef(i);
        if (!HostLayers::IsDocumentLayer(layer)) continue;
        // Both sides are reduced to true or false first, because two non-zero values may differ
        // and still mean the same. Layers already set as wanted are left untouched.
        if ((HostLayers::IsPrintable(layer) != 0) != (printable != 0)) HostLayers::SetPrintable(layer, printable);
    }
}
