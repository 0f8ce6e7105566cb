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

// The value rounded to 15 significant digits, written as plain decimal
// text (no exponent) without trailing zeros; "-0" is "0".
std::string PlainDecimal(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);  // d.dddddddddddddde[+-]x
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (digits == "0") return "0";
    const int point = exponent + 1;  // digits before the decimal point
    std::string text;
    if (point <= 0)
        text = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    else if (point >= static_cast<int>(digits.size()))
        text = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    else
        text = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    return negative ? "-" + text : text;
}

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

WideString WPGeneralFunctions::PMRealToWideString(PMReal value) {
    const double number = value;
    if (!std::isfinite(number)) return WideString(PMString::AsNumber(value));
    return WideString(PlainDecimal(number).c_str());
}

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
