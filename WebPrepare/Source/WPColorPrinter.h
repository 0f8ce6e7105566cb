// WPColorPrinter: writes a document's swatches as the Colors element that
// the swatch builder reads: one Swatch per CMYK or RGB swatch, with its
// name and its components as whole numbers.
#pragma once
#include "UIDRef.h"
#include "WideString.h"

class WPColorPrinter {
public:
    // The document reference is borrowed; it must outlive the printer.
    explicit WPColorPrinter(const UIDRef* document) : document(document) {}

    // The Colors element; empty when the reference is no document.
    WideString PrintColors();
    // One Swatch element written under the name; empty for a swatch whose
    // colour is neither CMYK nor RGB.
    WideString PrintSwatchData(UIDRef const& swatch, WideString const& name);

private:
    const UIDRef* document;
};
