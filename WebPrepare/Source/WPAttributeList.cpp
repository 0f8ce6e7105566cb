#include "WPAttributeList.h"

#include <algorithm>
#include <ostream>

namespace {

// ---------------------------------------------------------------- the encoding

// The bytes of a character: UTF-8's own forms up to U+10FFFF and for the
// surrogates, and for the values beyond it the longer forms that the first
// UTF-8 had (up to six bytes, and a lead byte 0xFE with six more for a
// value past 31 bits). Every value has one form, and the forms sort as the
// values do.
size_t EncodedLength(UTF32TextChar c) {
    return c < 0x80         ? 1
           : c < 0x800      ? 2
           : c < 0x10000    ? 3
           : c < 0x200000   ? 4
           : c < 0x4000000  ? 5
           : c < 0x80000000 ? 6
                            : 7;
}

char* Encode(char* out, UTF32TextChar c) {
    const size_t length = EncodedLength(c);
    if (length == 1) {
        *out = static_cast<char>(c);
        return out + 1;
    }
    static constexpr unsigned char kLead[8] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    for (size_t k = length - 1; k > 0; --k) {
        out[k] = static_cast<char>(0x80 | (c & 0x3F));
        c >>= 6;
    }
    out[0] = static_cast<char>(kLead[length] | c);
    return out + length;
}

// The character at `at` (bytes that Encode wrote), `at` moved past it.
UTF32TextChar Decode(const unsigned char*& at) {
    const unsigned char lead = *at++;
    if (lead < 0x80) return lead;
    const size_t length = lead >= 0xFE   ? 7
                          : lead >= 0xFC ? 6
                          : lead >= 0xF8 ? 5
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                                         : 2;
    static constexpr unsigned char kBits[8] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00};
    UTF32TextChar c = lead & kBits[length];
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (*at++ & 0x3F);
    return c;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether the bytes are well-formed UTF-8 as WideString reads it: no
// overlong form, no surrogate, nothing beyond U+10FFFF, no cut sequence.
bool IsUTF8(const unsigned char* in, size_t n) {
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        UTF32TextChar c;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if (!IsContinuation(in[i + k])) return false;
            c = (c << 6) | (in[i + k] & 0x3F);
        }
        static constexpr UTF32TextChar kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Whether the bytes (as Encode wrote them) are plain UTF-8 without a zero:
// no surrogate, no value beyond U+10FFFF. Such bytes are the text's UTF-8
// as the host's strings give and read it.
bool IsPlain(const unsigned char* in, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = in[i];
        if (b == 0 || b >= 0xF5) return false;
        if (i + 1 < n && ((b == 0xED && in[i + 1] >= 0xA0) || (b == 0xF4 && in[i + 1] >= 0x90))) return false;
    }
    return true;
}

// The characters of UTF-16 text, a pair as one character and a surrogate
// outside a pair as itself, as WideString reads a PMString.
template <class Sink>
void ForEachCharacter(const std::u16string& units, Sink&& sink) {
    const size_t n = units.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            sink(0x10000 + ((static_cast<UTF32TextChar>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            sink(static_cast<UTF32TextChar>(u));
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- WPAttributeValue

WPAttributeValue::WPAttributeValue(const char* text) : WPAttributeValue(text, text ? std::strlen(text) : 0) {}

WPAttributeValue::WPAttributeValue(const char* bytes, size_t length) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    if (length == 0 || IsUTF8(in, length)) {
        if (length > 0)
            std::memcpy(Allocate(length), bytes, length);
        else
            SetSmallLength(0);
        return;
    }
    // Not UTF-8: each byte is the Latin-1 character of its value.
    size_t encoded = 0;
    for (size_t i = 0; i < length; ++i) encoded += in[i] < 0x80 ? 1 : 2;
    char* out = Allocate(encoded);
    for (size_t i = 0; i < length; ++i) out = Encode(out, in[i]);
}

WPAttributeValue::WPAttributeValue(const WideString& text) {
    const std::u32string& chars = text.GetText();
    size_t length = 0;
    for (const char32_t c : chars) length += EncodedLength(c);
    char* out = Allocate(length);
    for (const char32_t c : chars) out = Encode(out, c);
}

WPAttributeValue::WPAttributeValue(const PMString& text) {
    const std::u16string& units = text.GrabUTF16Buffer();
    size_t length = 0;
    ForEachCharacter(units, [&](UTF32TextChar c) { length += EncodedLength(c); });
    char* out = Allocate(length);
    ForEachCharacter(units, [&](UTF32TextChar c) { out = Encode(out, c); });
}

WPAttributeValue::WPAttributeValue(const WPAttributeValue& other) { CopyFrom(other); }

void WPAttributeValue::CopyFrom(const WPAttributeValue& other) {
    if (other.IsSmall()) {
        std::memcpy(fBytes, other.fBytes, sizeof fBytes);
    } else {
        const size_t length = other.size();
        std::memcpy(Allocate(length), other.HeapText(), length);
    }
}

WPAttributeValue::WPAttributeValue(WPAttributeValue&& other) noexcept {
    std::memcpy(fBytes, other.fBytes, sizeof fBytes);
    other.SetSmallLength(0);
}

WPAttributeValue& WPAttributeValue::operator=(const WPAttributeValue& other) {
    if (this == &other) return *this;
    Release();
    CopyFrom(other);
    return *this;
}

WPAttributeValue& WPAttributeValue::operator=(WPAttributeValue&& other) noexcept {
    if (this == &other) return *this;
    Release();
    std::memcpy(fBytes, other.fBytes, sizeof fBytes);
    other.SetSmallLength(0);
    return *this;
}

// A block: the length of its text, then the text and a zero.
namespace {
constexpr size_t kBlockHeader = sizeof(size_t);
}

char* WPAttributeValue::HeapText() const {
    char* block;
    std::memcpy(&block, fBytes, sizeof block);
    return block + kBlockHeader;
}

size_t WPAttributeValue::size() const {
    if (IsSmall()) return kSmallCapacity - static_cast<unsigned char>(fBytes[kSmallCapacity]);
    size_t length;
    std::memcpy(&length, HeapText() - kBlockHeader, sizeof length);
    return length;
}

char* WPAttributeValue::Allocate(size_t length) {
    if (length <= kSmallCapacity) {
        SetSmallLength(length);
        return fBytes;
    }
    char* block = static_cast<char*>(::operator new(kBlockHeader + length + 1));
    std::memcpy(block, &length, sizeof length);
    block[kBlockHeader + length] = 0;
    std::memcpy(fBytes, &block, sizeof block);
    fBytes[kSmallCapacity] = static_cast<char>(kHeap);
    return block + kBlockHeader;
}

void WPAttributeValue::Release() {
    if (!IsSmall()) ::operator delete(HeapText() - kBlockHeader);
    SetSmallLength(0);
}

WideString WPAttributeValue::GetWideString() const {
    const auto* in = reinterpret_cast<const unsigned char*>(data());
    const size_t length = size();
    // Plain UTF-8 is read by the wide string itself, straight into its text.
    if (IsPlain(in, length)) return WideString(data());
    std::u32string chars;
    chars.reserve(
        static_cast<size_t>(std::count_if(in, in + length, [](unsigned char b) { return !IsContinuation(b); })));
    for (const unsigned char* at = in; at < in + length;) chars.push_back(Decode(at));
    return WideString(chars);
}

PMString WPAttributeValue::GetPMString() const {
    if (IsPlain(reinterpret_cast<const unsigned char*>(data()), size())) return PMString(data());
    return PMString(GetWideString());
}

std::string WPAttributeValue::GetUTF8String() const {
    if (IsPlain(reinterpret_cast<const unsigned char*>(data()), size())) return std::string(data(), size());
    return GetWideString().GetUTF8String();
}

bool WPAttributeValue::operator==(const WPAttributeValue& o) const {
    const size_t length = size();
    return length == o.size() && std::memcmp(data(), o.data(), length) == 0;
}

bool WPAttributeValue::operator<(const WPAttributeValue& o) const {
    const size_t length = size(), other = o.size();
    const int order = std::memcmp(data(), o.data(), std::min(length, other));
    return order < 0 || (order == 0 && length < other);
}

bool WPAttributeValue::operator==(const WideString& o) const {
    const auto* at = reinterpret_cast<const unsigned char*>(data());
    const unsigned char* const end = at + size();
    for (const char32_t c : o.GetText())
        if (at == end || Decode(at) != c) return false;
    return at == end;
}

std::ostream& operator<<(std::ostream& os, const WPAttributeValue& value) { return os << value.GetUTF8String(); }
