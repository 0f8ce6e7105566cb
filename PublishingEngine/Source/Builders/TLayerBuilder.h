// TLayerBuilder: creates the layers that a document's Layers element
// names, highest Z-Index first, with their visibility, lock and printable
// settings. A layer that exists already keeps its visibility and lock;
// only its printable setting is applied.
#pragma once
#include <utility>
#include "K2Vector.h"
#include "UIDRef.h"
#include "XMLReference.h"

class TLayerBuilder {
public:
    TLayerBuilder();
    ~TLayerBuilder();

    // Finds Layers at or below the element and creates its layers.
    void DoLayers(const UIDRef& document, const XMLReference& element);
    // Creates the layers of one Layers element (and again those of the
    // Layers elements before it).
    void DoLayersElement(const UIDRef& document, const XMLReference& layersElement);
    // Collects the layer element when its Z-Index is 0 or more.
    void GetLayers(const UIDRef& document, const XMLReference& layerElement);
    // Creates one layer (or finds the existing one) and sets its printable setting.
    void CreateLayer(const UIDRef& document, const XMLReference& layerElement);
    // Sets the printable setting of every layer of the list that differs.
    void SetLayersPrintable(UIDList* layers, int16 printable);

private:
    // The layer elements of every Layers element handled so far.
    K2Vector<std::pair<int32, XMLReference>> zOrderedLayers;
};
