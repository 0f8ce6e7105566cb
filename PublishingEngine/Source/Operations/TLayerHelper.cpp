// TLayerHelper, and the default layers of TGeneric.
#include "TLayerHelper.h"

#include "Layers.h"
#include "Spreads.h"
#include "TGeneric.h"

UID TLayerHelper::CreateLayer(const UIDRef& document, const PMString& name, int16 visible, int16 locked) {
    // An empty name names no layer: asking the host for one would only fail
    // a command, and a failed command fails the sequence it runs in.
    if (name.IsEmpty()) return kInvalidUID;
    // Looking up first makes the call repeatable: a second call with the same name gives the first
    // layer back, and the visibility and lock passed then have no effect.
    UID existing = HostLayers::FindLayer(document, name);
    if (existing.IsValid()) return existing;
    return HostLayers::CreateLayer(document, name, visible ? kTrue : kFalse, locked ? kTrue : kFalse);
}

void TLayerHelper::SetLayerVisible(const UIDRef& document, UID layer, int16 visible) {
    UIDRef ref(document.GetDataBase(), layer);
    if (!HostLayers::IsDocumentLayer(ref)) return;
    // Both sides are reduced to true or false before they are compared, so a visible of 5 on a
    // layer already visible changes nothing.
    if ((HostLayers::IsVisible(ref) != 0) != (visible != 0)) HostLayers::SetVisible(ref, visible ? kTrue : kFalse);
}

void TLayerHelper::SetLayerLocked(const UIDRef& document, UID layer, int16 locked) {
    UIDRef ref(document.GetDataBase(), layer);
    if (!HostLayers::IsDocumentLayer(ref)) return;
    if ((HostLayers::IsLocked(ref) != 0) != (locked != 0)) HostLayers::SetLocked(ref, locked ? kTrue : kFalse);
}

PMString TLayerHelper::GetLayersName(const UIDRef& item) {
    UID layer = HostLayers::GetDocumentLayer(item);
    if (!layer.IsValid()) return PMString();
    return HostLayers::GetName(UIDRef(item.GetDataBase(), layer));
}

// The result holds the furthest step reached so far: the page, then its spread, then the spread
// layer. Each early return hands that back, so a caller cannot take the result to be a spread
// layer without checking.
UIDRef TLayerHelper::GetSpreadLayerRef(const UIDRef& document, UID page, const PMString& name) {
    UIDRef result(document.GetDataBase(), page);
    UID spread = HostSpreads::GetSpreadOf(result);
    if (!spread.IsValid()) return result;
    result = UIDRef(document.GetDataBase(), spread);
    // This can add a layer to the document. An empty name gives no layer, which leaves the spread
    // as the answer.
    UID layer = CreateLayer(document, name, 1, 0);
    if (!layer.IsValid()) return result;
    UID spreadLayer = HostLayers::GetSpreadLayer(result, UIDRef(document.GetDataBase(), layer));
    if (spreadLayer.IsValid()) result = UIDRef(document.GetDataBase(), spreadLayer);
    return result;
}

void TGeneric::CreateDefaultLayers(const UIDRef& document) {
    if (!HostDocuments::IsDocument(document)) return;
    TLayerHelper helper;
    // Layers are found by name, so running this again on the same document adds no second pair.
    helper.CreateLayer(document, PMString("Default"), 1, 0);
    helper.CreateLayer(document, PMString("Notes"), 1, 0);
}
