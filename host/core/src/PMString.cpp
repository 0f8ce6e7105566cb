/*
 * Converts text between UTF-8, UTF-16 and code points, and builds two string classes on those
 * conversions: PMString keeps UTF-16 units, WideString one code point per element. Many
 * conversions read their input twice, first to size the result and then to fill it, so UTF16Length
 * and UTF8Length must agree with PutUTF16 and PutCodePointUTF8 for every value. PMString takes and
 * returns positions in characters, which UnitIndex turns into units and CharIndexOfUnit turns
 * back; WideString indexes its text directly. Malformed UTF-8 is read as Latin-1 by the
 * constructors and PMString::Append, but refused by DecodeUTF8 and ConvertUTF8ToWideString.
 */
#include "PMString.h"
#include "WideString.h"
#include "IPMStream.h"
#include "StringTables.h"
#include "UTF8Append.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>
#include <ostream>
#include <type_traits>

// ---------------------------------------------------------------- Unicode

namespace {

// The code points of UTF-8 text in order, handed to sink; false at the
// first byte that is not part of a well-formed sequence (overlong forms,
// surrogates and values above U+10FFFF are not), after which sink has seen
// only the code points before it.
template <class Sink>
bool ForEachCodePoint(const char* in, size_t n, Sink&& sink) {
    size_t i = 0;
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            sink(static_cast<char32_t>(c));
            ++i;
            continue;
        }
        char32_t cp;
        size_t extra;
        // The lead byte gives the number of bytes that follow and the top bits of the value; each
        // following byte adds six more. C3 A9 starts with cp = 3 and extra = 1, then gives (3 <<
        // 6) | 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A continuation byte without a lead (80 to BF), or a byte from F8 up, starts no
            // sequence.
            return false;
        }
        // The last byte of the sequence is at i + extra, so this refuses a sequence cut off by the
        // end of the text before anything past it is read.
        if (i + extra >= n) return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest value that needs each number of extra bytes, indexed by extra. C0 AF
        // decodes to 0x2F, which is below kMin[1] = 0x80 and so is an overlong form.
        static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        sink(cp);
        i += extra + 1;
    }
    return true;
}

// The units before the first one that is not ASCII.
template <class Unit>
size_t ASCIIPrefix(const Unit* in, size_t n) {
    using Unsigned = std::make_unsigned_t<Unit>;
    // The units are compared as unsigned: where char is signed, a byte such as C3 is negative and
    // would otherwise pass as ASCII.
    size_t i = 0;
    while (i < n && static_cast<Unsigned>(in[i]) < 0x80) ++i;
    return i;
}

// The code point of UTF-16 text at unit i, and its units in *width: a
// pair is one code point, a surrogate outside a pair stands for itself.
char32_t CodePointAt(const char16_t* in, size_t n, size_t i, size_t* width) {
    const char16_t u = in[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
        *width = 2;
        // Each half of the pair carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (in[i + 1] - 0xDC00);
    }
    *width = 1;
    return u;
}

// Unlike the UTF-8 overload this one cannot fail, because CodePointAt has an answer for every
// unit; *width is 1 or 2, so the loop always moves on.
template <class Sink>
void ForEachCodePoint(const char16_t* in, size_t n, Sink&& sink) {
    size_t width;
    for (size_t i = 0; i < n; i += width) sink(CodePointAt(in, n, i, &width));
}

// A surrogate outside a pair counts as one, which matches what AppendCodePoints writes for it.
size_t CountCodePoints(const char16_t* in, size_t n) {
    size_t count = 0;
    ForEachCodePoint(in, n, [&](char32_t) { ++count; });
    return count;
}

// UTF-16: a code point outside the planes becomes the replacement
// character; one of the surrogates' range stays a single unit.
size_t UTF16Length(char32_t c) { return c >= 0x10000 && c <= 0x10FFFF ? 2 : 1; }

// Writes the one or two units that UTF16Length counts for c and returns the position after them.
// 0x1F600 becomes 0xF600 after the subtraction, whose upper ten bits are 0x3D and lower ten 0x200:
// D83D DE00. The caller provides the room.
char16_t* PutUTF16(char16_t* out, char32_t c) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        *out++ = c > 0x10FFFF ? char16_t(0xFFFD) : static_cast<char16_t>(c);
    }
    return out;
}

// UTF-8: a surrogate, or a value past the last plane, as U+FFFD.
char32_t UTF8Scalar(char32_t c) { return (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) ? 0xFFFD : c; }

// The value is replaced before it is measured, as in PutCodePointUTF8: a surrogate counts the 3
// bytes of U+FFFD, and a value above 0x10FFFF counts 3 rather than 4.
size_t UTF8Length(char32_t c) {
    c = UTF8Scalar(c);
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes one to four bytes without a terminator and returns the position after them. U+20AC takes
// the three-byte branch: E0 | 2, 80 | 2, 80 | 0x2C, which is E2 82 AC.
char* PutCodePointUTF8(char* out, char32_t c) {
    c = UTF8Scalar(c);
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Each conversion below sizes its result first and then writes it in
// place: one allocation at most, none when the result fits the string's
// own small buffer.

// UTF-8 text, or the bytes as Latin-1 when it is not UTF-8, appended as
// UTF-16.
void AppendUTF8AsUTF16(std::u16string& out, const char* in, size_t n) {
    // The old length is kept as an index, since resize may move the buffer; the write pointer is
    // taken only after it.
    const size_t at = out.size();
    // The ASCII prefix needs no decoding: each byte is one unit, so it is counted at once and
    // copied directly below. Decoding can start right after it, because an ASCII byte is never
    // inside a longer sequence.
    const size_t ascii = ASCIIPrefix(in, n);
    size_t units = ascii;
    if (!ForEachCodePoint(in + ascii, n - ascii, [&](char32_t c) { units += UTF16Length(c); })) {
        // Not UTF-8: take the bytes as Latin-1, so nothing is lost silently.
        out.resize(at + n);
        for (size_t i = 0; i < n; ++i) out[at + i] = static_cast<unsigned char>(in[i]);
        return;
    }
    // The first pass has shown the text to be well formed, so the second one cannot stop early and
    // leave part of the new units unwritten.
    out.resize(at + units);
    char16_t* o = &out[at];
    for (size_t i = 0; i < ascii; ++i) *o++ = static_cast<unsigned char>(in[i]);
    ForEachCodePoint(in + ascii, n - ascii, [&](char32_t c) { o = PutUTF16(o, c); });
}

// Code points (of any width) appended as UTF-16.
template <class CodePoint>
void AppendUTF16(std::u16string& out, const CodePoint* in, size_t n) {
    size_t units = 0;
    for (size_t i = 0; i < n; ++i) units += UTF16Length(static_cast<char32_t>(in[i]));
    const size_t at = out.size();
    out.resize(at + units);
    char16_t* o = &out[at];
    for (size_t i = 0; i < n; ++i) o = PutUTF16(o, static_cast<char32_t>(in[i]));
}

template <class CodePoint>
std::u16string ToUTF16(const CodePoint* in, size_t n) {
    std::u16string out;
    AppendUTF16(out, in, n);
    return out;
}

// UTF-16 appended as code points of the string's width.
template <class Text>
void AppendCodePoints(Text& out, const std::u16string& in) {
    // Appends after the text already there. The count and the fill walk the same units with the
    // same function, so o ends exactly at the new end.
    const size_t at = out.size();
    out.resize(at + CountCodePoints(in.data(), in.size()));
    auto* o = &out[at];
    ForEachCodePoint(in.data(), in.size(), [&](char32_t c) { *o++ = static_cast<typename Text::value_type>(c); });
}

template <class CodePoints>
std::string ToUTF8(const CodePoints& in) {
    std::string out;
    size_t bytes = 0;
    for (char32_t c : in) bytes += UTF8Length(c);
    out.resize(bytes);
    char* o = &out[0];
    for (char32_t c : in) o = PutCodePointUTF8(o, c);
    return out;
}

}  // namespace

namespace HostUnicode {

// The first pass both validates and counts. On false, out has not been touched, so the caller
// still has its old content.
bool DecodeUTF8(const std::string& in, std::u32string& out) {
    size_t count = 0;
    if (!ForEachCodePoint(in.data(), in.size(), [&](char32_t) { ++count; })) return false;
    out.resize(count);
    char32_t* o = &out[0];
    ForEachCodePoint(in.data(), in.size(), [&](char32_t c) { *o++ = c; });
    return true;
}

void AppendUTF8(std::string& out, char32_t c) {
    // Four bytes are enough for one code point, and the pointer PutCodePointUTF8 returns marks the
    // end of the part to append.
    char bytes[4];
    out.append(bytes, PutCodePointUTF8(bytes, c));
}

void AppendUTF8(std::string& out, std::u32string_view text) {
    size_t bytes = 0;
    for (char32_t c : text) bytes += UTF8Length(c);
    const size_t at = out.size();
    out.resize(at + bytes);
    char* o = &out[at];
    for (char32_t c : text) o = PutCodePointUTF8(o, c);
}

// Writes without a terminator and without a bound, and returns the bytes written. The caller must
// have room for them: three bytes per unit is always enough.
size_t PutUTF8(char* out, std::u16string_view text) {
    char* o = out;
    ForEachCodePoint(text.data(), text.size(), [&](char32_t c) { o = PutCodePointUTF8(o, c); });
    return static_cast<size_t>(o - out);
}

void AppendUTF8(std::string& out, std::u16string_view text) {
    const size_t at = out.size();
    // Takes the largest size needed instead of counting first, then cuts the string back to what
    // was written. A single unit gives at most 3 bytes, and a pair gives 4 for its two units,
    // under the 6 reserved for them.
    out.resize(at + 3 * text.size());
    out.resize(at + PutUTF8(&out[at], text));
}

std::string EncodeUTF8(const std::u32string& in) { return ToUTF8(in); }

std::u16string EncodeUTF16(const std::u32string& in) { return ToUTF16(in.data(), in.size()); }

std::u32string DecodeUTF16(const std::u16string& in) {
    std::u32string out;
    AppendCodePoints(out, in);
    return out;
}

static const std::ctype<wchar_t>& CaseFacet() {
    // The locale is static because the facet returned by reference is valid only while a locale
    // holds it. A name the system does not have throws and the next is tried; the classic locale
    // is the last resort.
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
    // ASCII letters are mapped by arithmetic, so their result depends on no installed locale.
    // Everything else goes to the facet, which maps one character to one character and so cannot
    // lengthen the text by code points.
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

PMString::PMString(const char* utf8) {
    // A null pointer gives an empty string.
    if (utf8) AppendUTF8AsUTF16(fText, utf8, std::strlen(utf8));
}
PMString::PMString(const std::string& utf8) { AppendUTF8AsUTF16(fText, utf8.data(), utf8.size()); }
PMString::PMString(const WideString& text) { AppendUTF16(fText, text.GetText().data(), text.GetText().size()); }
PMString::PMString(const std::wstring& text) { AppendUTF16(fText, text.data(), text.size()); }
PMString::PMString(const std::u16string& utf16) : fText(utf16) {}
PMString::PMString(const std::u32string& utf32) { AppendUTF16(fText, utf32.data(), utf32.size()); }

// Without surrogates each unit is one character, so positions need no conversion. This scan runs
// on nearly every call that takes or returns a position, which makes a loop over GetChar cost the
// square of the length.
static bool HasSurrogates(const std::u16string& s) {
    for (char16_t u : s)
        if (u >= 0xD800 && u <= 0xDFFF) return true;
    return false;
}

// Turns a character position into an index into fText. The result is clamped to 0 and
// fText.size(), so it can be passed to insert or erase without going out of range. In the units
// D83D DE00 'a' 'b', character 2 is unit 3: the first step skips two units, the second one.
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
    return static_cast<int32>(CountCodePoints(fText.data(), fText.size()));
}

// Returns 0 for an index outside the text, which a caller cannot tell from a NUL character held in
// it.
UTF32TextChar PMString::GetChar(int32 index) const {
    if (index < 0) return 0;
    size_t u = UnitIndex(index);
    if (u >= fText.size()) return 0;
    char16_t c = fText[u];
    if (c >= 0xD800 && c <= 0xDBFF && u + 1 < fText.size())
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (fText[u + 1] - 0xDC00);
    return c;
}

// Assigns a whole new object, so the translation state is replaced along with the text; the Append
// methods change only fText.
void PMString::SetCString(const char* utf8) { *this = PMString(utf8); }
PMString& PMString::Append(const PMString& other) {
    fText += other.fText;
    return *this;
}
PMString& PMString::Append(const char* utf8) {
    if (utf8) AppendUTF8AsUTF16(fText, utf8, std::strlen(utf8));
    return *this;
}
PMString& PMString::Append(const WideString& text) {
    AppendUTF16(fText, text.GetText().data(), text.GetText().size());
    return *this;
}
PMString& PMString::AppendW(UTF32TextChar c) {
    // One code point takes at most two units; PutUTF16 returns the end of those it wrote.
    char16_t units[2];
    fText.append(units, PutUTF16(units, c));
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
            // Precision grows until the text reads back to the same double, so 0.1 stops at "0.1"
            // with p = 1. For 100, p = 1 gives "1e+02", which also reads back and is then
            // rewritten without its exponent.
            std::snprintf(buf, sizeof buf, "%.*g", p, value);
            if (std::strtod(buf, nullptr) == value) {
                // plain decimal text (100, not 1e+02) below 1e15
                if (std::strchr(buf, 'e') && std::fabs(value) < 1e15)
                    for (int d = 0; d <= 15; ++d) {
                        // Looks for the fewest decimals that still read back equal: 100 gives
                        // "100" at d = 0, and 0.00001 gives "0.00001" at d = 5. A value such as
                        // 1e-20 matches at none of the 16 tries and keeps its exponent.
                        char plain[64];
                        std::snprintf(plain, sizeof plain, "%.*f", d, value);
                        if (std::strtod(plain, nullptr) == value) return plain;
                    }
                return buf;
            }
        }
        // Reached when 15 digits do not identify the double: 0.1 + 0.2 needs 17, and comes out
        // here as "0.3".
        std::snprintf(buf, sizeof buf, "%.15g", value);
        return buf;
    }
    // Sized to the text: a large value keeps all its digits.
    const int decimals = static_cast<int>(std::min(precision, 20));
    // The first call only measures. snprintf also writes a terminating NUL, so the string gets one
    // place more, and pop_back removes it again. The fixed buffer above would not do: 1e300 has
    // 301 digits before the point.
    std::string s(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)) + 1, '\0');
    std::snprintf(&s[0], s.size(), "%.*f", decimals, value);
    s.pop_back();
    // Zeros are cut only when there is a point, so that "100" does not become "1". "2.50" gives
    // "2.5" and "3.00" gives "3", the bare point going last.
    if (!keepTrailingZeros && s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative value can round to nothing: -0.001 with two decimals is "-0.00", which the
    // cut above leaves as "-0".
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
    // A negative position inserts at the start, one past the end appends.
    fText.insert(UnitIndex(std::max(position, 0)), text.fText);
}

void PMString::Remove(int32 position, int32 count) {
    if (position < 0 || count <= 0) return;
    // Both ends are converted from characters before anything is erased, so the removed range
    // covers whole characters.
    size_t a = UnitIndex(position), b = UnitIndex(position + count);
    if (a >= fText.size()) return;
    fText.erase(a, b - a);
}

// Takes count characters off the end; it does not cut the text to count characters. "hello" with 2
// becomes "hel", a count of the length or more empties the text, and zero or less leaves it alone.
void PMString::Truncate(int32 count) {
    int32 n = CharCount();
    if (count >= n)
        fText.clear();
    else if (count > 0)
        fText.erase(UnitIndex(n - count));
}

// Each code point mapped; in place while every mapped one takes as many
// units as the original, otherwise into a new string from there on.
template <class Map>
static void MapCodePoints(std::u16string& text, Map map) {
    const size_t n = text.size();
    size_t width;
    for (size_t i = 0; i < n; i += width) {
        const char32_t mapped = map(CodePointAt(text.data(), n, i, &width));
        if (UTF16Length(mapped) != width) {
            // The units before i are already mapped and are copied as they are; the character at i
            // has not been written back, so mapping starts again with it. From here the text is
            // only read, and the result replaces it at the end.
            std::u16string out(text, 0, i);
            ForEachCodePoint(text.data() + i, n - i, [&](char32_t cp) {
                char16_t units[2];
                out.append(units, PutUTF16(units, map(cp)));
            });
            text.swap(out);
            return;
        }
        // The mapped code point has the width of the original, so it overwrites just those units
        // and the next index stays right.
        PutUTF16(&text[i], mapped);
    }
}

void PMString::ToLower() { MapCodePoints(fText, [](char32_t c) { return HostUnicode::ToLower(c); }); }

void PMString::ToUpper() { MapCodePoints(fText, [](char32_t c) { return HostUnicode::ToUpper(c); }); }

// No white space is a surrogate or outside the Basic Multilingual Plane, so
// white space can be told unit by unit.
void PMString::StripWhiteSpace(StripType type) {
    auto isWhiteSpace = [](char16_t u) { return IsWhiteSpace(u); };
    if (type == kAllWhiteSpace) {
        fText.erase(std::remove_if(fText.begin(), fText.end(), isWhiteSpace), fText.end());
        return;
    }
    // The type's bits choose the ends to strip. For text that is all white space b stops at e, so
    // the two loops cannot pass each other.
    size_t b = 0, e = fText.size();
    if (type & kLeadingWhiteSpace)
        while (b < e && isWhiteSpace(fText[b])) ++b;
    if (type & kTrailingWhiteSpace)
        while (e > b && isWhiteSpace(fText[e - 1])) --e;
    // The tail goes first: erasing the front would shift the text and make e wrong.
    fText.erase(e);
    fText.erase(0, b);
}

// The reverse of UnitIndex, used on what a search returns. In the units D83D DE00 'a' 'b', unit 3
// is character 2, the pair being counted once.
static int32 CharIndexOfUnit(const std::u16string& s, size_t unit) {
    if (!HasSurrogates(s)) return static_cast<int32>(unit);
    int32 c = 0;
    for (size_t u = 0; u < unit && u < s.size(); ++u, ++c)
        if (s[u] >= 0xD800 && s[u] <= 0xDBFF && u + 1 < s.size()) ++u;
    return c;
}

// The search itself runs on units; only the start and the result are converted. Since UnitIndex
// clamps the start, an empty text to look for is found even when start is past the end, at the end
// of the string.
int32 PMString::IndexOfString(const PMString& what, int32 start) const {
    if (start < 0) start = 0;
    size_t pos = fText.find(what.fText, UnitIndex(start));
    return pos == std::u16string::npos ? -1 : CharIndexOfUnit(fText, pos);
}

int32 PMString::LastIndexOfString(const PMString& what) const {
    size_t pos = fText.rfind(what.fText);
    return pos == std::u16string::npos ? -1 : CharIndexOfUnit(fText, pos);
}

// The character becomes a string of one or two units, so one outside the Basic Multilingual Plane
// is found as a pair.
int32 PMString::IndexOfCharacter(UTF32TextChar c, int32 start) const {
    PMString w;
    w.AppendW(c);
    return IndexOfString(w, start);
}

bool16 PMString::BeginsWith(const PMString& what) const {
    // compare shortens its range to the text there is, so a prefix longer than the string compares
    // unequal instead of failing.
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
    // A negative count means up to the end; a count that runs past the end is clamped by
    // UnitIndex.
    size_t b = count < 0 ? fText.size() : UnitIndex(position + count);
    return PMString(fText.substr(a, b - a));
}

// Numbers: leading and trailing white space is allowed, anything else that
// is not part of the number makes the conversion fail.
static std::string NumberText(const std::u16string& s, bool& ascii) {
    // Narrows the text to char for std::from_chars. It stops at the first unit that is not ASCII
    // and returns what came before, so "12é" gives "12" with ascii false: callers must test ascii
    // before they use the number.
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
    // std::from_chars accepts a minus sign but no plus, so a plus is dropped here.
    if (!out.empty() && out[0] == '+') out.erase(0, 1);
    return out;
}

// An integer, or a decimal number with a fraction, whose integer part is
// taken ("4.7" gives 4, "-4.7" gives -4); exponents are refused.
int32 PMString::GetAsNumber(int32* error) const {
    bool ascii;
    std::string t = NumberText(fText, ascii);
    const char* end = t.data() + t.size();
    // Read in 64 bits so that a number too large for int32, such as 3000000000, is still parsed
    // and then refused by the range test instead of wrapping. One too large even for 64 bits is
    // reported in r.ec.
    int64 v = 0;
    auto r = std::from_chars(t.data(), end, v);
    bool ok = ascii && !t.empty() && r.ec == std::errc() && v >= INT32_MIN && v <= INT32_MAX;
    if (ok && r.ptr != end) {
        // A fraction: "." and digits only, at least one digit on either side.
        const char* p = r.ptr;
        const bool digitsBefore = p > t.data() && p[-1] >= '0' && p[-1] <= '9';
        // The point must be followed by something, and the loop then accepts digits only: "4.7"
        // passes, "4." and "4.7x" do not. The fraction is checked but never added, so the value is
        // cut toward zero.
        ok = *p == '.' && ++p != end && digitsBefore;
        for (; ok && p != end; ++p) ok = *p >= '0' && *p <= '9';
    }
    // On failure the result is 0, which is also a valid number; only the error value, 1 against 0,
    // tells the two apart.
    if (error) *error = ok ? 0 : 1;
    return ok ? static_cast<int32>(v) : 0;
}

PMReal PMString::GetAsDouble(int32* error) const {
    bool ascii;
    std::string t = NumberText(fText, ascii);
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be used up, so "1.5x" fails. Unlike GetAsNumber this accepts an
    // exponent: "1e3" gives 1000.
    bool ok = ascii && !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
    if (error) *error = ok ? 0 : 1;
    return ok ? v : 0.0;
}

std::string PMString::GetUTF8String() const {
    const char16_t* in = fText.data();
    const size_t n = fText.size();
    const size_t ascii = ASCIIPrefix(in, n);
    // The ASCII prefix counts one byte per unit without decoding. PutUTF8 then writes the whole
    // text from its start, and has exactly the room counted here.
    size_t bytes = ascii;
    ForEachCodePoint(in + ascii, n - ascii, [&](char32_t c) { bytes += UTF8Length(c); });
    std::string out(bytes, '\0');
    HostUnicode::PutUTF8(&out[0], fText);
    return out;
}
std::u32string PMString::GetUTF32String() const { return DecodeUTF16(fText); }
std::wstring PMString::GetWString() const {
    std::wstring out;
    AppendCodePoints(out, fText);
    return out;
}

int32 PMString::Compare(bool16 caseSensitive, const PMString& other) const {
    // Orders by UTF-16 units, not by code points: U+1F600 starts with D83D and so sorts before
    // U+FF21. Without case, lower-cased copies are compared by the same rule, and neither string
    // is changed.
    if (caseSensitive) return fText < other.fText ? -1 : (fText == other.fText ? 0 : 1);
    PMString a(*this), b(other);
    a.ToLower();
    b.ToLower();
    return a.Compare(kTrue, b);
}

// Replaces a translatable string's text with what the string tables hold for it, and keeps the key
// index for GetTranslatedKey. The flag is cleared even when nothing is found, so a second call
// does no lookup.
void PMString::Translate() {
    if (!fTranslatable) return;
    PMString text;
    if (StringTables::Lookup(*this, text)) {
        fText = text.fText;
        fKeyIndex = text.fKeyIndex;
    }
    fTranslatable = kFalse;
}

// A negative index means that there is no key to return, and gives an empty string.
PMString PMString::GetTranslatedKey() const { return fKeyIndex < 0 ? PMString() : StringTables::GetKey(fKeyIndex); }

// The stored form is the number of UTF-16 units, not of characters, followed by each unit as an
// int16. Both branches must keep to that order. The translation flag and the key index are not
// part of it.
void PMString::ReadWrite(IPMStream* stream) {
    if (!stream) return;
    if (stream->IsReading()) {
        int32 n = 0;
        stream->XferInt32(n);
        // Units are gathered in a local string that grows as they arrive, not sized from the count
        // read. The loop also ends when the stream does, and a count of zero or less gives an
        // empty text.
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
            // The int16 only carries the bits: unit D83D is written as a negative number, and the
            // cast through uint16 on reading restores it.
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
    if (!utf8) return;
    const size_t n = std::strlen(utf8);
    size_t count = 0;
    // The first pass counts and validates together, so the text is sized once, either to the code
    // points or, for Latin-1, to the bytes.
    if (!ForEachCodePoint(utf8, n, [&](char32_t) { ++count; })) {
        // Not UTF-8: the bytes as Latin-1, as for PMString.
        fText.resize(n);
        for (size_t i = 0; i < n; ++i) fText[i] = static_cast<unsigned char>(utf8[i]);
        return;
    }
    fText.resize(count);
    char32_t* o = &fText[0];
    ForEachCodePoint(utf8, n, [&](char32_t c) { *o++ = c; });
}
WideString::WideString(const std::string& utf8) : WideString(utf8.c_str()) {}
// Surrogate pairs are joined to one element each; a surrogate outside a pair is kept as an element
// of its own.
WideString::WideString(const PMString& text) { AppendCodePoints(fText, text.GrabUTF16Buffer()); }
WideString::WideString(const std::wstring& text) : fText(text.begin(), text.end()) {}

WideString& WideString::Append(const PMString& s) {
    AppendCodePoints(fText, s.GrabUTF16Buffer());
    return *this;
}

void WideString::Insert(const WideString& w, int32 position) {
    if (position < 0) position = 0;
    // Positions are clamped because insert throws when given one past the end.
    if (position > CharCount()) position = CharCount();
    fText.insert(static_cast<size_t>(position), w.fText);
}

void WideString::Remove(int32 position, int32 count) {
    if (position < 0 || count <= 0 || position >= CharCount()) return;
    // erase stops at the end of the text, so count may reach past it.
    fText.erase(static_cast<size_t>(position), static_cast<size_t>(count));
}

WideString WideString::Substring(int32 position, int32 count) const {
    if (position < 0) position = 0;
    if (position >= CharCount()) return WideString();
    // A negative count takes the rest; substr shortens a count that is too long.
    return WideString(fText.substr(position, count < 0 ? std::u32string::npos : static_cast<size_t>(count)));
}

int32 WideString::IndexOf(const WideString& what, int32 start) const {
    if (start < 0) start = 0;
    // The element index is the character position, so the result needs no conversion. A start past
    // the end finds nothing, not even an empty text.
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
// Strict, unlike WideString's own constructor: malformed UTF-8 is not read as Latin-1 but gives
// false and an empty out.
bool ConvertUTF8ToWideString(const std::string& utf8, WideString& out) {
    std::u32string cps;
    if (!DecodeUTF8(utf8, cps)) {
        out = WideString();
        return false;
    }
    out = WideString(cps);
    return true;
}
void ConvertWideStringToUTF8(const WideString& text, std::string& out) {
    // The append function adds to what is there, so out is emptied first and ends up with only
    // this text.
    out.clear();
    HostUnicode::AppendUTF8(out, text.GetText());
}
}  // namespace StringUtils
