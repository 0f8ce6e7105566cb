// PMString: the host's general string for user-interface text, keys and
// general text. UTF-16 inside; every position and count that the interface
// takes or gives counts characters (a character outside the Basic
// Multilingual Plane is one character), never UTF-16 code units.
#pragma once
#include <iosfwd>
#include <string>
#include "HostTypes.h"

class WideString;
class IPMStream;
class PMString;

namespace StringTables {
void Add(const std::string& locale, const PMString& key, const PMString& text);
}

class PMString {
public:
    enum StripType {
        kLeadingWhiteSpace = 1,
        kTrailingWhiteSpace = 2,
        kLeadingAndTrailingWhiteSpace = 3,
        kAllWhiteSpace = 4
    };

    PMString() = default;
    PMString(const char* utf8);  // UTF-8 text; nil gives the empty string
    explicit PMString(const std::string& utf8);
    explicit PMString(const WideString& text);
    explicit PMString(const std::wstring& text);  // the wide-character constructor: 32-bit code points
    explicit PMString(const std::u16string& utf16);
    explicit PMString(const std::u32string& utf32);

    // Size and content
    int32 CharCount() const;  // characters
    int32 NumUTF16TextChars() const { return static_cast<int32>(fText.size()); }
    bool16 IsEmpty() const { return fText.empty(); }
    void Clear() {
        fText.clear();
        fKeyIndex = -1;
    }
    UTF32TextChar GetChar(int32 index) const;  // 0 outside the string
    UTF32TextChar operator[](int32 index) const { return GetChar(index); }
    const std::u16string& GrabUTF16Buffer() const { return fText; }

    // Changing
    void SetString(const PMString& other) { fText = other.fText; }
    void SetCString(const char* utf8);
    PMString& Append(const PMString& other);
    PMString& Append(const char* utf8);
    PMString& Append(const WideString& text);
    PMString& AppendW(UTF32TextChar c);
    // Integers in decimal.
    void AppendNumber(int32 value);
    // precision -1: the shortest text that reads back to the same value, at
    // most 15 significant digits. precision n >= 0: rounded to n decimals,
    // trailing zeros dropped unless keepTrailingZeros.
    void AppendNumber(PMReal value, int32 precision = -1, bool16 keepTrailingZeros = kFalse, bool16 unused = kFalse);
    static PMString AsNumber(int32 value);
    static PMString AsNumber(PMReal value, int32 precision = -1);
    void Insert(const PMString& text, int32 position);
    void Remove(int32 position, int32 count = 1);
    void Truncate(int32 count);  // drops the last count characters
    void ToLower();
    void ToUpper();
    void StripWhiteSpace(StripType type = kLeadingAndTrailingWhiteSpace);

    // Searching; -1 when not found.
    int32 IndexOfString(const PMString& what, int32 start = 0) const;
    int32 LastIndexOfString(const PMString& what) const;
    int32 IndexOfCharacter(UTF32TextChar c, int32 start = 0) const;
    bool16 Contains(const PMString& what, int32 start = 0) const { return IndexOfString(what, start) >= 0; }
    bool16 BeginsWith(const PMString& what) const;
    bool16 EndsWith(const PMString& what) const;
    PMString Substring(int32 position, int32 count = -1) const;

    // Conversions. Text that is not a number gives 0 and a non-zero *error.
    int32 GetAsNumber(int32* error = nil) const;
    PMReal GetAsDouble(int32* error = nil) const;
    std::string GetUTF8String() const;
    std::u32string GetUTF32String() const;
    std::wstring GetWString() const;

    // Comparison: exact by default; Compare gives <0, 0 or >0.
    int32 Compare(bool16 caseSensitive, const PMString& other) const;
    bool16 IsEqual(const PMString& other, bool16 caseSensitive = kTrue) const {
        return Compare(caseSensitive, other) == 0;
    }
    bool operator==(const PMString& o) const { return fText == o.fText; }
    bool operator!=(const PMString& o) const { return fText != o.fText; }
    bool operator<(const PMString& o) const { return fText < o.fText; }
    PMString& operator+=(const PMString& o) { return Append(o); }
    PMString& operator+=(const char* o) { return Append(o); }

    // Translation through the plug-ins' string tables (see docs/host.md).
    void SetTranslatable(bool16 t) { fTranslatable = t; }
    bool16 IsTranslatable() const { return fTranslatable; }
    void Translate();
    // The key a text was translated from, kept through copies and appends
    // (an alert of a composed text still names its key); empty for a text
    // that did not come from a string table.
    PMString GetTranslatedKey() const;

    // The stream form: a 32-bit count of UTF-16 code units, then each unit
    // as a 16-bit integer.
    void ReadWrite(IPMStream* stream);

private:
    size_t UnitIndex(int32 charIndex) const;
    friend void StringTables::Add(const std::string& locale, const PMString& key, const PMString& text);
    std::u16string fText;
    bool16 fTranslatable = kTrue;
    int32 fKeyIndex = -1;  // in the string tables' keys; -1: none
};

PMString operator+(const PMString& a, const PMString& b);
std::ostream& operator<<(std::ostream& os, const PMString& s);
