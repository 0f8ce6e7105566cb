// The attribute list of a page item: name and value pairs in the order
// appended. Nothing sorts it and nothing removes duplicates; a list with
// nothing to say is empty.
#pragma once
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>

#include "K2Vector.h"
#include "PMString.h"
#include "WideString.h"

// The name of an attribute. Names are the export's own constant texts, so
// a list points at the one constant instead of holding a wide copy of it in
// every entry: a large document's export makes millions of entries. The
// text given must outlive every list that holds the name (a string literal
// or a static table's text).
class WPAttributeName {
public:
    WPAttributeName() = default;
    WPAttributeName(const char* text) : fText(text ? text : "") {}

    const char* c_str() const { return fText; }
    bool16 empty() const { return fText[0] == 0; }
    std::string GetUTF8String() const { return std::string(fText); }
    // The wide form, as the name was held before.
    operator WideString() const { return WideString(fText); }

    bool operator==(const WPAttributeName& o) const { return std::strcmp(fText, o.fText) == 0; }
    bool operator!=(const WPAttributeName& o) const { return !(*this == o); }

private:
    const char* fText = "";
};

inline bool operator==(const WPAttributeName& a, const WideString& b) { return WideString(a) == b; }
inline bool operator!=(const WPAttributeName& a, const WideString& b) { return !(a == b); }
inline bool operator==(const WideString& a, const WPAttributeName& b) { return b == a; }
inline bool operator!=(const WideString& a, const WPAttributeName& b) { return !(b == a); }

// The value of an attribute: the text of a wide string held as UTF-8 in
// sixteen bytes, half the room of a WideString. A text of up to fifteen
// bytes is held in place, a longer one in a block of its own; the values of
// a large document's lists are mostly short numbers and words, so most take
// no allocation at all. A value reads, compares and prints as the wide
// string it stands for; a character that UTF-8 has no form for (a
// surrogate outside a pair, a value beyond U+10FFFF) is held in the
// encoding's longer forms, so it too comes back as it was given.
class WPAttributeValue {
public:
    WPAttributeValue() noexcept { SetSmallLength(0); }
    // UTF-8 text; bytes that are not UTF-8 are read as Latin-1, as
    // WideString reads them. A null text is empty.
    WPAttributeValue(const char* text);
    WPAttributeValue(const char* bytes, size_t length);
    WPAttributeValue(const WideString& text);
    WPAttributeValue(const PMString& text);
    WPAttributeValue(const WPAttributeValue& other);
    WPAttributeValue(WPAttributeValue&& other) noexcept;
    WPAttributeValue& operator=(const WPAttributeValue& other);
    WPAttributeValue& operator=(WPAttributeValue&& other) noexcept;
    ~WPAttributeValue() { Release(); }

    bool16 empty() const { return size() == 0; }
    bool16 IsEmpty() const { return empty(); }
    // The bytes held, not counting the terminating zero that follows them.
    size_t size() const;
    const char* data() const { return IsSmall() ? fBytes : HeapText(); }
    const char* c_str() const { return data(); }

    // The forms of the wide string the value stands for.
    WideString GetWideString() const;
    PMString GetPMString() const;
    std::string GetUTF8String() const;
    operator WideString() const { return GetWideString(); }

    bool operator==(const WPAttributeValue& o) const;
    bool operator!=(const WPAttributeValue& o) const { return !(*this == o); }
    // In the order of the wide strings' characters.
    bool operator<(const WPAttributeValue& o) const;
    bool operator==(const WideString& o) const;
    bool operator!=(const WideString& o) const { return !(*this == o); }

private:
    static constexpr size_t kSmallCapacity = 15;
    // The last byte: for a text in place, the room left (so a text of
    // fifteen bytes ends in the zero it needs); kHeap for a block.
    static constexpr unsigned char kHeap = 0xFF;

    bool IsSmall() const { return static_cast<unsigned char>(fBytes[kSmallCapacity]) != kHeap; }
    void SetSmallLength(size_t length) {
        fBytes[length] = 0;
        fBytes[kSmallCapacity] = static_cast<char>(kSmallCapacity - length);
    }
    char* HeapText() const;
    // Room for `length` bytes and their terminating zero, in place or in
    // a block; the value must hold no block.
    char* Allocate(size_t length);
    void Release();
    // The other's text; the value must hold no block.
    void CopyFrom(const WPAttributeValue& other);

    alignas(char*) char fBytes[kSmallCapacity + 1];
};

inline bool operator==(const WideString& a, const WPAttributeValue& b) { return b == a; }
inline bool operator!=(const WideString& a, const WPAttributeValue& b) { return !(b == a); }
std::ostream& operator<<(std::ostream& os, const WPAttributeValue& value);

struct WPAttribute {
    WPAttributeName name;
    WPAttributeValue value;
};

typedef K2Vector<WPAttribute> WPAttributeList;
