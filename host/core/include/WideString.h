// WideString: the host's string for text content. One 32-bit code point per
// character, so positions are direct indices.
#pragma once
#include <iosfwd>
#include <string>
#include "HostTypes.h"

class PMString;

class WideString {
public:
    // An empty text; no conversion takes place.
    WideString() = default;
    // Not explicit, unlike the other constructors here that take a text, so a literal can be
    // passed where a WideString is wanted.
    WideString(const char* utf8);
    explicit WideString(const std::string& utf8);
    explicit WideString(const PMString& text);
    explicit WideString(const std::wstring& text);
    // Takes the code points as they are: surrogates and values past U+10FFFF are not looked for.
    explicit WideString(const std::u32string& text) : fText(text) {}

    int32 CharCount() const { return static_cast<int32>(fText.size()); }
    int32 Length() const { return CharCount(); }
    bool16 empty() const { return fText.empty(); }
    bool16 IsEmpty() const { return fText.empty(); }
    void clear() { fText.clear(); }
    // Reads outside the text give 0 instead of failing: of "abc", [2] is 'c' while [3] and [-1]
    // are 0. The character is returned by value, so it can't be changed through this.
    UTF32TextChar operator[](int32 i) const { return (i >= 0 && i < CharCount()) ? fText[i] : 0; }
    const std::u32string& GetText() const { return fText; }

    WideString& Append(UTF32TextChar c) {
        fText.push_back(c);
        return *this;
    }
    WideString& Append(const WideString& w) {
        fText += w.fText;
        return *this;
    }
    WideString& Append(const PMString& s);
    void Insert(const WideString& w, int32 position);
    void Remove(int32 position, int32 count = 1);
    WideString Substring(int32 position, int32 count = -1) const;
    int32 IndexOf(const WideString& what, int32 start = 0) const;
    // Relies on IndexOf giving a negative position when the text is not found; 0 is a match at the
    // start.
    bool16 Contains(const WideString& what) const { return IndexOf(what) >= 0; }
    void ToLower();
    void ToUpper();
    std::string GetUTF8String() const;

    bool operator==(const WideString& o) const { return fText == o.fText; }
    bool operator!=(const WideString& o) const { return fText != o.fText; }
    // Orders by code point, not by any language's rules: "Z" (U+005A) comes before "a" (U+0061).
    bool operator<(const WideString& o) const { return fText < o.fText; }
    WideString& operator+=(const WideString& o) { return Append(o); }

private:
    std::u32string fText;
};

std::ostream& operator<<(std::ostream& os, const WideString& s);

namespace StringUtils {
// UTF-8 conversions; invalid UTF-8 input makes the result empty and returns false.
bool ConvertUTF8ToWideString(const std::string& utf8, WideString& out);
void ConvertWideStringToUTF8(const WideString& text, std::string& out);
}  // namespace StringUtils

// Unicode helpers shared by both string classes.
namespace HostUnicode {
bool DecodeUTF8(const std::string& in, std::u32string& out);  // false on invalid input
std::string EncodeUTF8(const std::u32string& in);
std::u16string EncodeUTF16(const std::u32string& in);
std::u32string DecodeUTF16(const std::u16string& in);
// One code point in, one out, so a mapping that needs more characters (the capital "SS" of U+00DF)
// can't be expressed here.
UTF32TextChar ToLower(UTF32TextChar c);
UTF32TextChar ToUpper(UTF32TextChar c);
bool IsWhiteSpace(UTF32TextChar c);
}  // namespace HostUnicode
