#include "WPGeneralFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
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

namespace {

// Room for the longest plain text of a double: a sign, 309 digits of the
// largest value, or "0." with eleven zeros and twelve digits.
constexpr size_t kRealTextSize = 330;

// The value in printf's "%.*e" form with `digits` significant digits.
// to_chars and from_chars round exactly as printf and strtod do, without
// their locale and stream set-up: a large export writes millions of reals.
size_t Scientific(char* out, size_t size, double value, int digits) {
    return static_cast<size_t>(std::to_chars(out, out + size, value, std::chars_format::scientific, digits - 1).ptr -
                               out);
}

// The text read back as a double; a text out of range is no value at all.
double ReadBack(const char* text, size_t length) {
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(text, text + length, value);
    return value;
}

// The digits of a "%e" form before its exponent.
int SignificantDigits(const char* form, const char* end) {
    int count = 0;
    for (const char* c = form; c < end && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9') ++count;
    return count;
}

// RealToText's text into `out` (kRealTextSize bytes); its length.
size_t WriteRealText(PMReal given, char* out) {
    double value = given;
    if (std::isnan(value) || std::isinf(value)) {
        const char* const word = std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
        const size_t length = std::strlen(word);
        std::memcpy(out, word, length);
        return length;
    }
    constexpr int kDigits = 12;
    char buf[40];
    // Below 1, no more than 12 decimals either: the noise of a turned or
    // converted zero ("3.5e-15") is 0.
    if (std::fabs(value) < 1) {
        const char* end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, kDigits).ptr;
        value = ReadBack(buf, static_cast<size_t>(end - buf));
    }
    // The value at the precision kept, then the fewest digits that give it.
    size_t length = Scientific(buf, sizeof buf, value, kDigits);
    const double kept = ReadBack(buf, length);
    // No count of digits below that of the kept value's shortest form can
    // read back to it, and at that count the value's rounding is the one
    // that does: one rounding to try instead of eleven. Should it not read
    // back, every count is tried in turn.
    char shortest[40];
    const int fewest = SignificantDigits(
        shortest, std::to_chars(shortest, shortest + sizeof shortest, kept, std::chars_format::scientific).ptr);
    if (fewest < kDigits) {
        char shorter[40];
        size_t shorterLength = Scientific(shorter, sizeof shorter, value, fewest);
        bool found = ReadBack(shorter, shorterLength) == kept;
        for (int digits = 1; !found && digits < kDigits; ++digits) {
            shorterLength = Scientific(shorter, sizeof shorter, value, digits);
            found = ReadBack(shorter, shorterLength) == kept;
        }
        if (found) {
            std::memcpy(buf, shorter, shorterLength);
            length = shorterLength;
        }
    }
    if (kept == 0) {
        out[0] = '0';
        return 1;
    }
    // buf: [-]d[.ddd]e[+-]xx; laid out as plain decimal text.
    const char* const e = static_cast<const char*>(std::memchr(buf, 'e', length));
    const bool negative = buf[0] == '-';
    char digits[kDigits];
    size_t count = 0;
    for (const char* c = buf + (negative ? 1 : 0); c < e; ++c)
        if (*c != '.') digits[count++] = *c;
    while (count > 1 && digits[count - 1] == '0') --count;
    long exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), buf + length, exponent);
    char* at = out;
    if (negative) *at++ = '-';
    if (exponent < 0) {
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -exponent - 1, '0');
        at = std::copy(digits, digits + count, at);
    } else if (static_cast<size_t>(exponent) + 1 >= count) {
        at = std::copy(digits, digits + count, at);
        at = std::fill_n(at, static_cast<size_t>(exponent) + 1 - count, '0');
    } else {
        const size_t whole = static_cast<size_t>(exponent) + 1;
        at = std::copy(digits, digits + whole, at);
        *at++ = '.';
        at = std::copy(digits + whole, digits + count, at);
    }
    return static_cast<size_t>(at - out);
}

}  // namespace

PMString WPGeneralFunctions::RealToText(PMReal value) {
    char text[kRealTextSize + 1];
    text[WriteRealText(value, text)] = 0;
    return PMString(text);
}

// Straight from the digits: no host string in between.
WideString WPGeneralFunctions::PMRealToWideString(PMReal value) {
    char text[kRealTextSize + 1];
    text[WriteRealText(value, text)] = 0;
    return WideString(text);
}

WideString WPGeneralFunctions::IntToWideString(int value) {
    return WideString(PMString::AsNumber(static_cast<int32>(value)));
}

WPAttributeValue WPGeneralFunctions::RealToAttributeValue(PMReal value) {
    char text[kRealTextSize];
    return WPAttributeValue(text, WriteRealText(value, text));
}

WPAttributeValue WPGeneralFunctions::IntToAttributeValue(int value) {
    char text[16];
    return WPAttributeValue(text, static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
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
