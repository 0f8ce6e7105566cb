#include "WPGeneralFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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

UTF32TextChar WPGeneralFunctions::ToXMLCharacter(UTF32TextChar c) {
    const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    return allowed ? c : UTF32TextChar(0xFFFD);
}

PMString WPGeneralFunctions::ReplaceSpecialChars(PMString const& text) {
    PMString result;
    for (UTF32TextChar c : text.GetUTF32String()) {
        c = ToXMLCharacter(c);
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

PMString WPGeneralFunctions::RealToText(PMReal value) {
    if (std::isnan(value)) return PMString("NaN");
    if (std::isinf(value)) return PMString(value > 0 ? "Infinity" : "-Infinity");
    constexpr int kDigits = 12;
    char buf[40];
    // Below 1, no more than 12 decimals either: the noise of a turned or
    // converted zero ("3.5e-15") is 0.
    if (std::fabs(value) < 1) {
        std::snprintf(buf, sizeof buf, "%.*f", kDigits, value);
        value = std::strtod(buf, nullptr);
    }
    // The value at the precision kept, then the fewest digits that give it.
    std::snprintf(buf, sizeof buf, "%.*e", kDigits - 1, value);
    const double kept = std::strtod(buf, nullptr);
    for (int digits = 1; digits < kDigits; ++digits) {
        char shorter[40];
        std::snprintf(shorter, sizeof shorter, "%.*e", digits - 1, value);
        if (std::strtod(shorter, nullptr) == kept) {
            std::snprintf(buf, sizeof buf, "%s", shorter);
            break;
        }
    }
    if (kept == 0) return PMString("0");
    // buf: [-]d[.ddd]e[+-]xx; laid out as plain decimal text.
    const std::string form(buf);
    const size_t e = form.find('e');
    const bool negative = form[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (form[i] != '.') digits += form[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const long exponent = std::strtol(form.c_str() + e + 1, nullptr, 10);
    std::string text;
    if (exponent < 0) {
        text = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
        text = digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        text = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
               digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return PMString(((negative ? "-" : "") + text).c_str());
}

WideString WPGeneralFunctions::PMRealToWideString(PMReal value) { return WideString(RealToText(value)); }

WideString WPGeneralFunctions::IntToWideString(int value) {
    return WideString(PMString::AsNumber(static_cast<int32>(value)));
}

PMString WPGeneralFunctions::WrapInCDATA(PMString const& given) {
    static const PMString kEnd("]]>");
    PMString text;
    for (const UTF32TextChar c : given.GetUTF32String()) text.AppendW(ToXMLCharacter(c));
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
