#include "WPGeneralFunctions.h"

namespace {

// The escape table, searched first row first.
struct SpecialChar {
    UTF32TextChar codePoint;
    const char* replacement;
};

constexpr SpecialChar kSpecialChars[] = {
    {60, "&lt;"}, {62, "&gt;"}, {38, "&amp;"}, {39, "&apos;"}, {34, "&quot;"},
};

}  // namespace

PMString WPGeneralFunctions::ReplaceSpecialChars(PMString const& text) {
    PMString result;
    for (const UTF32TextChar c : text.GetUTF32String()) {
        const SpecialChar* found = nullptr;
        for (const SpecialChar& row : kSpecialChars) {
            if (row.codePoint == c) {
                found = &row;
                break;
            }
        }
        if (found != nullptr)
            result.Append(found->replacement);
        else
            result.AppendW(c);
    }
    return result;
}

WideString WPGeneralFunctions::PMRealToWideString(PMReal value) { return WideString(PMString::AsNumber(value, 15)); }

WideString WPGeneralFunctions::IntToWideString(int value) {
    return WideString(PMString::AsNumber(static_cast<int32>(value)));
}

PMString WPGeneralFunctions::WrapInCDATA(PMString const& text) {
    static const PMString kEnd("]]>");
    PMString result("<![CDATA[");
    int32 from = 0;
    for (int32 at = text.IndexOfString(kEnd, from); at >= 0; at = text.IndexOfString(kEnd, from)) {
        // "]]" ends one section, ">" opens the next.
        result.Append(text.Substring(from, at + 2 - from));
        result.Append("]]><![CDATA[");
        from = at + 2;
    }
    result.Append(text.Substring(from));
    result.Append("]]>");
    return result;
}
