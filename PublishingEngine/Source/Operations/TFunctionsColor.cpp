// TFunctions: the colour-value reader.
#include "TFunctions.h"

#include <cmath>
#include <cstdlib>

#include "Swatches.h"

namespace {

// The decimal number at the start of the text; 0 when there is none.
PMReal LeadingNumber(const PMString& text) {
    std::string s = text.GetUTF8String();
    const char* begin = s.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    return (end == begin || !std::isfinite(v)) ? 0 : v;
}

// The piece from two characters after `from` up to `to`: to the end when
// `to` is missing, empty when it stands before the piece.
PMString Piece(const PMString& text, const char* from, const char* to, int32 maxLength = -1) {
    int32 start = text.IndexOfString(PMString(from));
    if (start < 0) return PMString();
    start += 2;
    int32 end = to ? text.IndexOfString(PMString(to)) : -1;
    int32 count = end < 0 ? text.CharCount() - start : end - start;
    if (maxLength >= 0 && count > maxLength) count = maxLength;
    if (count <= 0) return PMString();
    return text.Substring(start, count);
}

// The leading hexadecimal digits of the two characters at the position.
int HexPair(const PMString& text, int32 position) {
    int value = 0;
    for (int32 i = position; i < position + 2; ++i) {
        UTF32TextChar c = text.GetChar(i);
        int digit = (c >= '0' && c <= '9')   ? int(c - '0')
                    : (c >= 'a' && c <= 'f') ? int(c - 'a' + 10)
                    : (c >= 'A' && c <= 'F') ? int(c - 'A' + 10)
                                             : -1;
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return value;
}

// The common start of the three readers: the swatch of that name, or
// kInvalidUID with *proceed false when nothing can be made.
UID ExistingSwatch(const UIDRef& document, const PMString& text, bool* proceed) {
    *proceed = false;
    if (text.IsEmpty() || !HostDocuments::IsDocument(document)) return kInvalidUID;
    UID existing = HostSwatches::FindSwatch(document, text);
    if (existing.IsValid()) return existing;
    *proceed = true;
    return kInvalidUID;
}

// Step 4 of making a colour: add it to the swatch list and look the text
// up again as a swatch name.
UID AddAndLookUp(const UIDRef& document, UID color, const PMString& text) {
    HostSwatches::AddSwatch(UIDRef(document.GetDataBase(), color));
    UID found = HostSwatches::FindSwatch(document, text);
    return found.IsValid() ? found : color;
}

}  // namespace

UID TFunctions::GetColorUID(const UIDRef& document, const WideString& text) {
    if (text.Contains(WideString("c="))) return GetColorUIDCMYK(document, text);
    if (text.Contains(WideString("#"))) return GetColorUIDRGB(document, text);
    return CreateSwatch(document, text);
}

UID TFunctions::GetColorUIDCMYK(const UIDRef& document, const WideString& text) {
    PMString t(text);
    bool proceed = false;
    UID result = ExistingSwatch(document, t, &proceed);
    if (!proceed) return result;
    std::vector<PMReal> cmyk = {LeadingNumber(Piece(t, "c=", "m=")) / 100, LeadingNumber(Piece(t, "m=", "y=")) / 100,
                                LeadingNumber(Piece(t, "y=", "k=")) / 100,
                                LeadingNumber(Piece(t, "k=", nil, 16)) / 100};
    UID color = HostSwatches::CreateColor(document, PMString(), kPMCsCMYK, cmyk);
    if (!color.IsValid()) return kInvalidUID;
    if (!t.Contains(PMString(";"))) return AddAndLookUp(document, color, t);
    return color;
}

UID TFunctions::GetColorUIDRGB(const UIDRef& document, const WideString& text) {
    PMString t(text);
    bool proceed = false;
    UID result = ExistingSwatch(document, t, &proceed);
    if (!proceed) return result;
    std::vector<PMReal> rgb = {HexPair(t, 1) / 255.0, HexPair(t, 3) / 255.0, HexPair(t, 5) / 255.0};
    return HostSwatches::CreateColor(document, PMString(), kPMCsRGB, rgb);
}

UID TFunctions::CreateSwatch(const UIDRef& document, const WideString& name) {
    PMString t(name);
    bool proceed = false;
    UID result = ExistingSwatch(document, t, &proceed);
    if (!proceed) return result;
    UID color = HostSwatches::CreateColor(document, t, kPMCsCMYK, {0.5, 0.5, 0.5, 0.5});
    if (!color.IsValid()) return kInvalidUID;
    return AddAndLookUp(document, color, t);
}
