/*
 * Builds a Layers element in one pass over the host's layer list. PrintLayers sends the name
 * through WrapInCDATA, because it can hold markup characters, and the other values through
 * AppendElement. AppendElement does no escaping, which suits the digits and the True or False it
 * is given here.
 */
#include "WPLayerPrinter.h"
#include "Layers.h"
#include "WPGeneralFunctions.h"

namespace {

const char* Flag(bool16 on) { return on ? "True" : "False"; }

void AppendElement(const char* tag, const WideString& value, WideString* out) {
    out->Append(WideString("<")).Append(WideString(tag)).Append(WideString(">"));
    out->Append(value);
    out->Append(WideString("</")).Append(WideString(tag)).Append(WideString(">"));
}

}  // namespace

WideString WPLayerPrinter::PrintLayers() {
    WideString out;
    if (document == nullptr || !HostDocuments::IsDocument(*document)) return out;
    out.Append(WideString("<Layers>"));
    // Counts down and stops at 1: three layers give Z-Index 2, then 1. An entry skipped below
    // leaves a gap, since the rest keep their host index.
    for (int32 i = HostLayers::CountLayers(*document) - 1; i >= 1; --i) {
        const UIDRef layer(document->GetDataBase(), HostLayers::GetNthLayer(*document, i));
        if (!HostLayers::IsDocumentLayer(layer)) continue;
        out.Append(WideString("<Layer><Name>"));
        out.Append(WPGeneralFunctions::WrapInCDATA(HostLayers::GetName(layer)));
        out.Append(WideString("</Name>"));
        AppendElement("Z-Index", WPGeneralFunctions::IntToWideString(i), &out);
        AppendElement("Visible", WideString(Flag(HostLayers::IsVisible(layer))), &out);
        AppendElement("Locked", WideString(Flag(HostLayers::IsLocked(layer))), &out);
        AppendElement("Printable", WideString(Flag(HostLayers::IsPrintable(layer))), &out);
        out.Append(WideString("</Layer>"));
    }
    out.Append(WideString("</Layers>"));
    return out;
}
