// TColorBuilder: builds the swatches of a document's Colors element. A
// Swatch whose Name the document already has changes that swatch's
// colour; any other Swatch becomes a new RGB or CMYK swatch.
#pragma once
#include "TNameIndex.h"
#include "UIDRef.h"
#include "XMLReference.h"

class TColorBuilder {
public:
    TColorBuilder() {}
    ~TColorBuilder() {}

    // Finds Colors at or below the element and builds its swatches.
    void DoColors(const UIDRef& document, const XMLReference& element);
    // Builds the swatches of one Colors element.
    void DoColorsElement(const UIDRef& document, const XMLReference& colorsElement);
    // Builds every Swatch at or below the element.
    void DoColor(const UIDRef& document, const XMLReference& element);
    // A new swatch named by the element's Name, in its Mode (RGB or CMYK).
    void BuildNewSwatch(const UIDRef& document, const XMLReference& swatchElement);
    // Gives the existing swatch the element's colour; its name stays.
    void AdjustSwatch(const UIDRef& document, UIDRef swatch, const XMLReference& swatchElement);

private:
    // The document's swatches by name while one Colors element is built.
    TNameIndex swatchIndex;
};
