/*
 * Moves values through a byte stream and keeps the translated texts of each locale. The IPMStream
 * methods here serve reading and writing alike, asking IsReading() whether to fill the argument,
 * and come down to XferByte, with integers sent high byte first. The string tables share one
 * current locale and one list of keys: Add numbers a key, Lookup finds its text and
 * ReplaceParameters fills in values.
 */
#include "IPMStream.h"
#include "StringTables.h"

#include <cstring>

void IPMStream::XferBool(bool16& v) {
    uint8 b = v ? 1 : 0;
    XferByte(b);
    if (IsReading()) v = b ? kTrue : kFalse;
}

template <class T>
static void XferBig(IPMStream& s, T& v) {
    typedef typename std::make_unsigned<T>::type U;
    // Unsigned, so that the shifts carry no sign: an int16 of -2 goes out as 0xFF, 0xFE.
    U u = static_cast<U>(v);
    if (s.IsReading()) {
        u = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            uint8 b = 0;
            s.XferByte(b);
            u = static_cast<U>((u << 8) | b);
        }
        v = static_cast<T>(u);
    } else {
        for (size_t i = sizeof(T); i-- > 0;) {
            uint8 b = static_cast<uint8>((u >> (8 * i)) & 0xFF);
            s.XferByte(b);
        }
    }
}

void IPMStream::XferInt16(int16& v) { XferBig(*this, v); }
void IPMStream::XferInt32(int32& v) { XferBig(*this, v); }
void IPMStream::XferInt64(int64& v) { XferBig(*this, v); }

void IPMStream::XferReal(PMReal& v) {
    int64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    XferInt64(bits);
    if (IsReading()) std::memcpy(&v, &bits, sizeof bits);
}

// count limits reading only: writing sends the whole vector. A stream that ends early leaves fewer
// than count bytes, and a count of zero or less leaves none.
void IPMStream::XferBytes(std::vector<uint8>& bytes, int32 count) {
    if (IsReading()) {
        bytes.clear();
        for (int32 i = 0; i < count && !AtEnd(); ++i) {
            uint8 b = 0;
            XferByte(b);
            bytes.push_back(b);
        }
    } else {
        for (uint8 b : bytes) XferByte(b);
    }
}

void MemoryReadStream::XferByte(uint8& v) {
    if (fPos < fBytes.size()) {
        v = fBytes[fPos++];
    } else {
        // Past the end a read gives zero and sets fFailed, so an int16 cut off after the byte 0x01
        // arrives as 256.
        v = 0;
        fFailed = kTrue;
    }
}

// ---------------------------------------------------------------- string tables

namespace {
std::string gLocale = "en_US";
std::map<std::string, std::map<PMString, PMString>>& Tables() {
    static std::map<std::string, std::map<PMString, PMString>> t;
    return t;
}
// Every key a table has held, each once, so a translated text names its
// key by a number.
struct KeyList {
    std::vector<PMString> keys;
    std::map<PMString, int32> indexes;
};
KeyList& Keys() {
    static KeyList k;
    return k;
}
}  // namespace

namespace StringTables {
void SetLocale(const std::string& locale) { gLocale = locale; }
const std::string& GetLocale() { return gLocale; }
void Add(const std::string& locale, const PMString& key, const PMString& text) {
    KeyList& list = Keys();
    // emplace leaves a known key as it is, so its number is the same in each locale; the third new
    // key gets 2.
    const auto known = list.indexes.emplace(key, static_cast<int32>(list.keys.size()));
    if (known.second) list.keys.push_back(key);
    PMString kept = text;
    kept.fKeyIndex = known.first->second;
    Tables()[locale][key] = kept;
}
PMString GetKey(int32 index) {
    const KeyList& list = Keys();
    return index >= 0 && static_cast<size_t>(index) < list.keys.size() ? list.keys[static_cast<size_t>(index)]
                                                                          : PMString();
}
bool Lookup(const PMString& key, PMString& text) {
    // The current locale goes first, en_US after it; text is left alone when neither has the key.
    for (const std::string& loc : {gLocale, std::string("en_US")}) {
        auto t = Tables().find(loc);
        if (t == Tables().end()) continue;
        auto e = t->second.find(key);
        if (e != t->second.end()) {
            text = e->second;
            return true;
        }
    }
    return false;
}
// The key list stays, so numbers in texts handed out earlier still lead GetKey to their keys.
void Clear() { Tables().clear(); }
PMString Translate(const PMString& key) {
    PMString text;
    return Lookup(key, text) ? text : key;
}
std::vector<PMString> GetKeys(const std::string& locale) {
    std::vector<PMString> keys;
    auto t = Tables().find(locale);
    if (t != Tables().end())
        for (const auto& e : t->second) keys.push_back(e.first);
    return keys;
}
// Fills ^1 to ^9 from args: "^2 of ^1" with "10" and "3" gives "3 of 10". It fails, leaving text
// as it was, when a number has no argument or an argument goes unused.
bool ReplaceParameters(PMString& text, const std::vector<PMString>& args) {
    PMString out;
    std::vector<bool> used(args.size(), false);
    const int32 n = text.CharCount();
    for (int32 i = 0; i < n; ++i) {
        const UTF32TextChar c = text.GetChar(i);
        if (c != '^' || i + 1 >= n) {
            out.AppendW(c);
            continue;
        }
        const UTF32TextChar d = text.GetChar(i + 1);
        if (d == '^') {
            out.AppendW('^');
            ++i;
        } else if (d >= '1' && d <= '9') {
            const size_t a = static_cast<size_t>(d - '1');
            if (a >= args.size()) return false;
            out.Append(args[a]);
            used[a] = true;
            ++i;
        } else {
            out.AppendW(c);
        }
    }
    for (bool u : used)
        if (!u) return false;
    text.SetString(out);  // keeps whether it is translatable and the key it came from
    return true;
}
}  // namespace StringTables
