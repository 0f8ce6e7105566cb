// TGeneric: the colour-value writer.
#include "TGeneric.h"

#include <cstdio>

#include "Documents.h"
#include "Swatches.h"

// Writes a swatch's components as text, choosing the form by colour space; a component count that
// does not fit the space gives the empty text. The document is only checked, never read for the
// colour.
PMString TGeneric::ConvertColor(const UIDRef& document, const UIDRef& swatch) {
    PMString out;
    if (!HostDocuments::IsDocument(document) || !HostSwatches::IsColor(swatch)) return out;
    const std::vector<PMReal> c = HostSwatches::GetComponents(swatch);
    switch (HostSwatches::GetColorSpace(swatch)) {
        case kPMCsCMYK: {
            if (c.size() != 4) return out;
            const char* marks[4] = {"c=", "m=", "y=", "k="};
            for (int i = 0; i < 4; ++i) {
                out.Append(marks[i]);
                // Components are fractions of 1, so 0.5 is written as 50.
                out.AppendNumber(c[i] * 100, -1);
                out.Append(";");
            }
            return out;
        }
        case kPMCsRGB: {
            if (c.size() != 3) return out;
            int v[3];
            // The cast to int drops the fraction: 0.5 * 255 = 127.5 becomes 127, written 7F.
            for (int i = 0; i < 3; ++i) v[i] = static_cast<int>(static_cast<float>(c[i] * 255));
            char buf[16];
            // The mask holds each value to two hex digits.
            std::snprintf(buf, sizeof buf, "#%02X%02X%02X", v[0] & 0xFF, v[1] & 0xFF, v[2] & 0xFF);
            out.Append(buf);
            return out;
        }
        default:
            return out;
    }
}
