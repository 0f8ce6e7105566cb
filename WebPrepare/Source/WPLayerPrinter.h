// WPLayerPrinter: writes a document's layers as the Layers element that
// the layer builder reads, from the back-most layer to the front-most.
#pragma once
#include "UIDRef.h"
#include "WideString.h"

class WPLayerPrinter {
public:
    // The document reference is borrowed; it must outlive the printer.
    explicit WPLayerPrinter(const UIDRef* document) : document(document) {}

    // The Layers element; empty when the reference is no document. The
    // layer at index 0 of the host's list (the pages layer) is never
    // written; each other layer carries its index as Z-Index.
    WideString PrintLayers();

private:
    const UIDRef* document;
};
