#include "PMString.h"
#include "WideString.h"
#include "IPMStream.h"
#include "StringTables.h"
#include "UTF8Append.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>
#include <ostream>

// ---------------------------------------------------------------- Unicode

namespace HostUnicode {

bool DecodeUTF8(const std::string& in, std::u32string& out) {
    std::u32string result;
    result.reserve(in.size());
    size_t i = 0, n = in.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else
            return false;
        if (i + extra >= n && extra > 0) return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values above U+10FFFF are invalid.
        static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        result.push_back(cp);
        i += extra + 1;
    }
    out.swap(result);
    return true;
}

void AppendUTF8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendUTF8(std::string& out, std::u32string_view text) {
    out.reserve(out.size() + text.size());
    for (char32_t c : text) AppendUTF8(out, c);
}

std::string EncodeUTF8(const std::u32string& in) {
    std::string out;
    AppendUTF8(out, in);
    return out;
}

// Code points (of any width) as UTF-16; one past the last plane becomes
// the replacement character.
template <class CodePoint>
std::u16string EncodeUTF16(const CodePoint* in, size_t count) {
    std::u16string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char32_t cp = static_cast<char32_t>(in[i]);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else if (cp > 0x10FFFF) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::u16string EncodeUTF16(const std::u32string& in) { return EncodeUTF16(in.data(), in.size()); }

std::u32string DecodeUTF16(const std::u16string& in) {
    std::u32string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char16_t u = in[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (in[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

static const std::ctype<wchar_t>& CaseFacet() {
    static const std::locale loc = [] {
        for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
            try {
                return std::locale(name);
            } catch (const std::runtime_error&) {}
        }
        return std::locale::classic();
    }();
    return std::use_facet<std::ctype<wchar_t>>(loc);
}

UTF32TextChar ToLower(UTF32TextChar c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return static_cast<UTF32TextChar>(CaseFacet().tolower(static_cast<wchar_t>(c)));
}

UTF32TextChar ToUpper(UTF32TextChar c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    return static_cast<UTF32TextChar>(CaseFacet().toupper(static_cast<wchar_t>(c)));
}

bool IsWhiteSpace(UTF32TextChar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xA0 || c == 0x2028 ||
           c == 0x2029 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
}

}  // namespace HostUnicode

using namespace HostUnicode;

// ---------------------------------------------------------------- PMString

static std::u16string FromUTF8(const char* utf8, size_t len) {
    std::u32string cps;
    if (!DecodeUTF8(std::string(utf8, len), cps)) {
        // Not UTF-8: take the bytes as Latin-1, so nothing is lost silently.
        cps.clear();
        for (size_t i = 0; i < len; ++i) cps.push_back(static_cast<unsigned char>(utf8[i]));
    }
    return EncodeUTF16(cps);
}

PMString::PMString(const char* utf8) {
    if (utf8) fText = FromUTF8(utf8, std::strlen(utf8));
}
PMString::PMString(const std::string& utf8) : fText(FromUTF8(utf8.data(), utf8.size())) {}
PMString::PMString(const WideString& text) : fText(EncodeUTF16(text.GetText())) {}
PMString::PMString(const std::wstring& text) : fText(EncodeUTF16(text.data(), text.size())) {}
PMString::PMString(const std::u16string& utf16) : fText(utf16) {}
PMString::PMString(const std::u32string& utf32) : fText(EncodeUTF16(utf32)) {}

static bool HasSurrogates(const std::u16string& s) {
    for (char16_t u : s)
        if (u >= 0xD800 && u <= 0xDFFF) return true;
    return false;
}

size_t PMString::UnitIndex(int32 charIndex) const {
    if (charIndex <= 0) return 0;
    if (!HasSurrogates(fText)) return std::min(static_cast<size_t>(charIndex), fText.size());
    size_t u = 0;
    for (int32 c = 0; c < charIndex && u < fText.size(); ++c) {
        if (fText[u] >= 0xD800 && fText[u] <= 0xDBFF && u + 1 < fText.size())
            u += 2;
        else
            u += 1;
    }
    return u;
}

int32 PMString::CharCount() const {
    if (!HasSurrogates(fText)) return static_cast<int32>(fText.size());
    return static_cast<int32>(DecodeUTF16(fText).size());
}

UTF32TextChar PMString::GetChar(int32 index) const {
    if (index < 0) return 0;
    size_t u = UnitIndex(index);
    if (u >= fText.size()) return 0;
    char16_t c = fText[u];
    if (c >= 0xD800 && c <= 0xDBFF && u + 1 < fText.size())
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (fText[u + 1] - 0xDC00);
    return c;
}

void PMString::SetCString(const char* utf8) { *this = PMString(utf8); }
PMString& PMString::Append(const PMString& other) {
    fText += other.fText;
    return *this;
}
PMString& PMString::Append(const char* utf8) { return Append(PMString(utf8)); }
PMString& PMString::Append(const WideString& text) {
    fText += EncodeUTF16(text.GetText());
    return *this;
}
PMString& PMString::AppendW(UTF32TextChar c) {
    fText += EncodeUTF16(std::u32string(1, c));
    return *this;
}

void PMString::AppendNumber(int32 value) { Append(std::to_string(value).c_str()); }

static std::string FormatReal(PMReal value, int32 precision, bool keepTrailingZeros) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) value = 0;  // no "-0"
    char buf[64];
    if (precision < 0) {
        // Shortest form with at most 15 significant digits that reads back
        // to the same double; past 15 digits, the 15-digit form.
        for (int p = 1; p <= 15; ++p) {
            std::snprintf(buf, sizeof buf, "%.*g", p, value);
            if (std::strtod(buf, nullptr) == value) {
                // plain decimal text (100, not 1e+02) below 1e15
                if (std::strchr(buf, 'e') && std::fabs(value) < 1e15)
                    for (int d = 0; d <= 15; ++d) {
                        char plain[64];
                        std::snprintf(plain, sizeof plain, "%.*f", d, value);
                        if (std::strtod(plain, nullptr) == value) return plain;
                    }
                return buf;
            }
        }
        std::snprintf(buf, sizeof buf, "%.15g", value);
        return buf;
    }
    // Sized to the text: a large value keeps all its digits.
    const int decimals = static_cast<int>(std::min(precision, 20));
    std::string s(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)) + 1, '\0');
    std::snprintf(&s[0], s.size(), "%.*f", decimals, value);
    s.pop_back();
    if (!keepTrailingZeros && s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

void PMString::AppendNumber(PMReal value, int32 precision, bool16 keepTrailingZeros, bool16) {
    Append(FormatReal(value, precision, keepTrailingZeros).c_str());
}

PMString PMString::AsNumber(int32 value) {
    PMString s;
    s.AppendNumber(value);
    return s;
}
PMString PMString::AsNumber(PMReal value, int32 precision) {
    PMString s;
    s.AppendNumber(value, precision);
    return s;
}

void PMString::Insert(const PMString& text, int32 position) {
    fText.insert(UnitIndex(std::max(position, 0)), text.fText);
}

void PMString::Remove(int32 position, int32 count) {
    if (position < 0 || count <= 0) return;
    size_t a = UnitIndex(position), b = UnitIndex(position + count);
    if (a >= fText.size()) return;
    fText.erase(a, b - a);
}

void PMString::Truncate(int32 count) {
    int32 n = CharCount();
    if (count >= n)
        fText.clear();
    else if (count > 0)
        fText.erase(UnitIndex(n - count));
}

void PMString::ToLower() {
    std::u32string cps = DecodeUTF16(fText);
    for (auto& c : cps) c = HostUnicode::ToLower(c);
    fText = EncodeUTF16(cps);
}

void PMString::ToUpper() {
    std::u32string cps = DecodeUTF16(fText);
    for (auto& c : cps) c = HostUnicode::ToUpper(c);
    fText = EncodeUTF16(cps);
}

void PMString::StripWhiteSpace(StripType type) {
    std::u32string cps = DecodeUTF16(fText);
    if (type == kAllWhiteSpace) {
        std::u32string out;
        for (char32_t c : cps)
            if (!IsWhiteSpace(c)) out.push_back(c);
        cps.swap(out);
    } else {
        size_t b = 0, e = cps.size();
        if (type & kLeadingWhiteSpace)
            while (b < e && IsWhiteSpace(cps[b])) ++b;
        if (type & kTrailingWhiteSpace)
            while (e > b && IsWhiteSpace(cps[e - 1])) --e;
        cps = cps.substr(b, e - b);
    }
    fText = EncodeUTF16(cps);
}

static int32 CharIndexOfUnit(const std::u16string& s, size_t unit) {
    if (!HasSurrogates(s)) return static_cast<int32>(unit);
    int32 c = 0;
    for (size_t u = 0; u < unit && u < s.size(); ++u, ++c)
        if (s[u] >= 0xD800 && s[u] <= 0xDBFF && u + 1 < s.size()) ++u;
    return c;
}

int32 PMString::IndexOfString(const PMString& what, int32 start) const {
    if (start < 0) start = 0;
    size_t pos = fText.find(what.fText, UnitIndex(start));
    return pos == std::u16string::npos ? -1 : CharIndexOfUnit(fText, pos);
}

int32 PMString::LastIndexOfString(const PMString& what) const {
    size_t pos = fText.rfind(what.fText);
    return pos == std::u16string::npos ? -1 : CharIndexOfUnit(fText, pos);
}

int32 PMString::IndexOfCharacter(UTF32TextChar c, int32 start) const {
    PMString w;
    w.AppendW(c);
    return IndexOfString(w, start);
}

bool16 PMString::BeginsWith(const PMString& what) const {
    return fText.compare(0, what.fText.size(), what.fText) == 0 && fText.size() >= what.fText.size();
}

bool16 PMString::EndsWith(const PMString& what) const {
    return fText.size() >= what.fText.size() &&
           fText.compare(fText.size() - what.fText.size(), what.fText.size(), what.fText) == 0;
}

PMString PMString::Substring(int32 position, int32 count) const {
    if (position < 0) position = 0;
    size_t a = UnitIndex(position);
    if (a >= fText.size()) return PMString();
    size_t b = count < 0 ? fText.size() : UnitIndex(position + count);
    return PMString(fText.substr(a, b - a));
}

// Numbers: leading and trailing white space is allowed, anything else that
// is not part of the number makes the conversion fail.
static std::string NumberText(const std::u16string& s, bool& ascii) {
    std::string out;
    ascii = true;
    for (char16_t c : s) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
        out.push_back(static_cast<char>(c));
    }
    size_t b = out.find_first_not_of(" \t\r\n\v\f");
    size_t e = out.find_last_not_of(" \t\r\n\v\f");
    if (b == std::string::npos) return std::string();
    out = out.substr(b, e - b + 1);
    if (!out.empty() && out[0] == '+') out.erase(0, 1);
    return out;
}

// An integer, or a decimal number with a fraction, whose integer part is
// taken ("4.7" gives 4, "-4.7" gives -4); exponents are refused.
int32 PMString::GetAsNumber(int32* error) const {
    bool ascii;
    std::string t = NumberText(fText, ascii);
    const char* end = t.data() + t.size();
    int64 v = 0;
    auto r = std::from_chars(t.data(), end, v);
    bool ok = ascii && !t.empty() && r.ec == std::errc() && v >= INT32_MIN && v <= INT32_MAX;
    if (ok && r.ptr != end) {
        // A fraction: "." and digits only, at least one digit on either side.
        const char* p = r.ptr;
        const bool digitsBefore = p > t.data() && p[-1] >= '0' && p[-1] <= '9';
        ok = *p == '.' && ++p != end && digitsBefore;
        for (; ok && p != end; ++p) ok = *p >= '0' && *p <= '9';
    }
    if (error) *error = ok ? 0 : 1;
    return ok ? static_cast<int32>(v) : 0;
}

PMReal PMString::GetAsDouble(int32* error) const {
    bool ascii;
    std::string t = NumberText(fText, ascii);
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    bool ok = ascii && !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
    if (error) *error = ok ? 0 : 1;
    return ok ? v : 0.0;
}

std::string PMString::GetUTF8String() const { return EncodeUTF8(DecodeUTF16(fText)); }
std::u32string PMString::GetUTF32String() const { return DecodeUTF16(fText); }
std::wstring PMString::GetWString() const {
    std::u32string cps = DecodeUTF16(fText);
    return std::wstring(cps.begin(), cps.end());
}

int32 PMString::Compare(bool16 caseSensitive, const PMString& other) const {
    if (caseSensitive) return fText < other.fText ? -1 : (fText == other.fText ? 0 : 1);
    PMString a(*this), b(other);
    a.ToLower();
    b.ToLower();
    return a.Compare(kTrue, b);
}

void PMString::Translate() {
    if (!fTranslatable) return;
    PMString text;
    if (StringTables::Lookup(*this, text)) {
        fText = text.fText;
        fKeyIndex = text.fKeyIndex;
    }
    fTranslatable = kFalse;
}

PMString PMString::GetTranslatedKey() const { return fKeyIndex < 0 ? PMString() : StringTables::GetKey(fKeyIndex); }

void PMString::ReadWrite(IPMStream* stream) {
    if (!stream) return;
    if (stream->IsReading()) {
        int32 n = 0;
        stream->XferInt32(n);
        std::u16string text;
        for (int32 i = 0; i < n && !stream->AtEnd(); ++i) {
            int16 u = 0;
            stream->XferInt16(u);
            text.push_back(static_cast<char16_t>(static_cast<uint16>(u)));
        }
        fText.swap(text);
    } else {
        int32 n = static_cast<int32>(fText.size());
        stream->XferInt32(n);
        for (char16_t c : fText) {
            int16 u = static_cast<int16>(c);
            stream->XferInt16(u);
        }
    }
}

PMString operator+(const PMString& a, const PMString& b) {
    PMString r(a);
    r.Append(b);
    return r;
}
std::ostream& operator<<(std::ostream& os, const PMString& s) { return os << s.GetUTF8String(); }

// ---------------------------------------------------------------- WideString

WideString::WideString(const char* utf8) {
    if (utf8) {
        std::u32string cps;
        std::string in(utf8);
        if (!DecodeUTF8(in, cps)) {
            cps.clear();
            for (unsigned char c : in) cps.push_back(c);
        }
        fText.swap(cps);
    }
}
WideString::WideString(const std::string& utf8) : WideString(utf8.c_str()) {}
WideString::WideString(const PMString& text) : fText(text.GetUTF32String()) {}
WideString::WideString(const std::wstring& text) : fText(text.begin(), text.end()) {}

WideString& WideString::Append(const PMString& s) {
    fText += s.GetUTF32String();
    return *this;
}

void WideString::Insert(const WideString& w, int32 position) {
    if (position < 0) position = 0;
    if (position > CharCount()) position = CharCount();
    fText.insert(static_cast<size_t>(position), w.fText);
}

void WideString::Remove(int32 position, int32 count) {
    if (position < 0 || count <= 0 || position >= CharCount()) return;
    fText.erase(static_cast<size_t>(position), static_cast<size_t>(count));
}

WideString WideString::Substring(int32 position, int32 count) const {
    if (position < 0) position = 0;
    if (position >= CharCount()) return WideString();
    return WideString(fText.substr(position, count < 0 ? std::u32string::npos : static_cast<size_t>(count)));
}

int32 WideString::IndexOf(const WideString& what, int32 start) const {
    if (start < 0) start = 0;
    size_t p = fText.find(what.fText, static_cast<size_t>(start));
    return p == std::u32string::npos ? -1 : static_cast<int32>(p);
}

void WideString::ToLower() {
    for (auto& c : fText) c = HostUnicode::ToLower(c);
}
void WideString::ToUpper() {
    for (auto& c : fText) c = HostUnicode::ToUpper(c);
}
std::string WideString::GetUTF8String() const { return EncodeUTF8(fText); }
std::ostream& operator<<(std::ostream& os, const WideString& s) { return os << s.GetUTF8String(); }

namespace StringUtils {
bool ConvertUTF8ToWideString(const std::string& utf8, WideString& out) {
    std::u32string cps;
    if (!DecodeUTF8(utf8, cps)) {
        out = WideString();
        return false;
    }
    out = WideString(cps);
    return true;
}
void ConvertWideStringToUTF8(const WideString& text, std::string& out) { out = text.GetUTF8String(); }
}  // namespace StringUtils
