// The JSON text of the host's files: the writer and the flat reader.
#include "FileJSON.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "ReplacingFile.h"
#include "ShortBytes.h"
#include "UTF8Append.h"
#include "ThreadKept.h"

namespace hostfile {

// ---------------------------------------------------------------- text pieces

namespace {

// The length of the well-formed UTF-8 sequence at `p` (at most `left`
// bytes), 0 when it is none: no overlong forms, surrogates or code points
// beyond U+10FFFF.
size_t SequenceAt(const unsigned char* p, size_t left) {
    // The first byte is read without a look at `left`, so a caller must have at least one byte.
    // The ranges for the second byte do the finer checks: E0 80 80 would be an overlong form, so
    // E0 needs A0 or more; ED A0 80 would be the surrogate U+D800, so ED stops at 9F; F4 90 would
    // begin U+110000, so F4 stops at 8F. C0, C1, F5 and above, and a lone continuation byte fall
    // through to 0.
    const unsigned char c = p[0];
    auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < left && p[i] >= lo && p[i] <= hi;
    };
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

const char kHex[] = "0123456789abcdef";

// The escape of an ASCII character a JSON text cannot hold as it is.
void AppendEscape(std::string& out, unsigned char c) {
    out.push_back('\\');
    switch (c) {
        case '"':
            out.push_back('"');
            break;
        case '\\':
            out.push_back('\\');
            break;
        case 0x08:
            out.push_back('b');
            break;
        case 0x09:
            out.push_back('t');
            break;
        case 0x0A:
            out.push_back('n');
            break;
        case 0x0C:
            out.push_back('f');
            break;
        case 0x0D:
            out.push_back('r');
            break;
        default:
            out.append("u00");
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
            break;
    }
}

// Whether any of the eight bytes is a control character, a quote, a
// backslash or not ASCII: a byte the writer must look at on its own.
inline bool HasByteToLookAt(uint64_t v) {
    // Subtracting a limit from a byte below it borrows and sets the byte's high bit: 0x1F - 0x20
    // gives 0xFF, while 0x20 - 0x20 gives 0. The `& ~x` drops bytes that had the high bit before,
    // and the XOR turns a quote or backslash into the zero that hasZero finds. A borrow can also
    // mark the byte above a real match, so the result tells that there is such a byte, not which
    // one it is.
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const auto hasZero = [](uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    return ((v & kHigh) | ((v - 0x20 * kOnes) & ~v & kHigh) | hasZero(v ^ ('"' * kOnes)) |
            hasZero(v ^ ('\\' * kOnes))) != 0;
}

// Whether each byte stands in a JSON text as it is: printable ASCII but
// the quote and the backslash.
struct PlainBytes {
    bool is[256] = {};
    constexpr PlainBytes() {
        // DEL (0x7F) counts as plain here and in HasByteToLookAt too. The two tests must agree,
        // since PlainPrefixOf uses the one for words and the other for the bytes left over.
        for (int c = 0x20; c < 0x80; ++c) is[c] = c != '"' && c != '\\';
    }
};
constexpr PlainBytes kPlainBytes;
inline bool IsPlainByte(unsigned char c) { return kPlainBytes.is[c]; }

// The length of the plain ASCII the text begins with; the whole length
// only when every byte is plain. Most texts written (keys, names) are
// plain throughout and short: their last bytes are looked at as one word
// read again from the end, not one by one.
[[gnu::always_inline]] inline size_t PlainPrefixOf(const unsigned char* p, size_t n) {
    // shorter than a word: all its bytes in one, looked at one by one only
    // when one of them needs it
    if (n < 8 && (n == 0 || !HasByteToLookAt(hostbytes::LoadShortWord(p, n)))) return n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, sizeof v);
        // This is the start of the word, not the place of the byte found in it: up to seven plain
        // bytes may still follow. The callers need no more than a prefix known to be plain and a
        // result other than n.
        if (HasByteToLookAt(v)) return i;
    }
    if (i == n) return n;
    if (n >= 8) {
        uint64_t v;
        // The last word overlaps bytes already found plain, which does no harm. With n = 13 the
        // loop covers bytes 0 to 7 and this word covers 5 to 12. It needs n >= 8, or the read
        // would begin before the text.
        std::memcpy(&v, p + n - 8, sizeof v);
        if (!HasByteToLookAt(v)) return n;
    }
    while (i < n && IsPlainByte(p[i])) ++i;
    return i;
}

// The string of a text with bytes to look at from `plainPrefix` on: kept
// apart from AppendJSONString, whose plain texts need none of its room.
[[gnu::noinline]] void AppendJSONStringLookingAt(std::string& out, std::string_view utf8, size_t plainPrefix) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    const size_t start = out.size();
    out.push_back('"');
    // Throughout the loop the bytes from i - plain up to i are waiting to be copied, so each step
    // that passes over bytes raises both numbers by the same amount. The prefix found by the
    // caller has not been written yet and is counted in from the start.
    size_t plain = plainPrefix;  // bytes from here on that need no escape, not yet copied
    for (size_t i = plainPrefix; i < n;) {
        // plain ASCII eight bytes at a time
        if (i + 8 <= n) {
            uint64_t v;
            std::memcpy(&v, p + i, sizeof v);
            if (!HasByteToLookAt(v)) {
                i += 8;
                plain += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            ++plain;
            continue;
        }
        if (c >= 0x80) {
            const size_t length = SequenceAt(p + i, n - i);
            if (length == 0) {
                // not UTF-8: the bytes that are none become U+FFFD, as the
                // library's dump has them
                out.resize(start);
                // The string is done over from its beginning: the resize took back the opening
                // quote and whatever had been copied, and the dump writes quotes of its own. A
                // comma that AppendJSONKey put before `start` stays where it is.
                nlohmann::json value(std::string(utf8.data(), utf8.size()));
                nlohmann::detail::serializer<nlohmann::json> dump(nlohmann::detail::output_adapter<char>(out), ' ',
                                                                  nlohmann::json::error_handler_t::replace);
                dump.dump(value, false, false, 0, 0);
                return;
            }
            i += length;
            plain += length;
            continue;
        }
        // What has gathered is copied in one piece before the escape, and the count starts again
        // at 0 after it. For a"b the `a` is copied here, then \" is written, and the `b` goes out
        // after the loop.
        out.append(utf8.data() + i - plain, plain);
        plain = 0;
        AppendEscape(out, c);
        ++i;
    }
    out.append(utf8.data() + n - plain, plain);
    out.push_back('"');
}
}  // namespace

namespace {
// A plain text in quotes, with the character before it (a comma, or none:
// 0) and the one after it (a colon, or none): a short one is put together
// on the stack and appended at once, as most keys and names are.
inline void AppendQuoted(std::string& out, std::string_view plain, char before, char after) {
    // The four extra places are the two quotes, `before` and `after`, so texts of up to 60 bytes
    // go through the stack buffer. The text is written without any escaping, so the caller must
    // have found it plain to its end.
    const size_t n = plain.size();
    char piece[64];
    if (n + 4 <= sizeof piece) {
        size_t at = 0;
        if (before) piece[at++] = before;
        piece[at++] = '"';
        hostbytes::CopyShortBytes(piece + at, plain.data(), n);  // an empty view may hold no address
        at += n;
        piece[at++] = '"';
        if (after) piece[at++] = after;
        out.append(piece, at);
        return;
    }
    if (before) out.push_back(before);
    out.push_back('"');
    out.append(plain.data(), n);
    out.push_back('"');
    if (after) out.push_back(after);
}
}  // namespace

// Appends the text as a JSON string with its quotes. The scan decides the way: a text that is
// plain to its end is copied as it is, any other goes to the slower function along with the prefix
// already looked at, so that those bytes are not scanned twice.
void AppendJSONString(std::string& out, std::string_view utf8) {
    const size_t n = utf8.size();
    const size_t plainPrefix = PlainPrefixOf(reinterpret_cast<const unsigned char*>(utf8.data()), n);
    if (plainPrefix != n) {
        AppendJSONStringLookingAt(out, utf8, plainPrefix);
        return;
    }
    AppendQuoted(out, utf8, 0, 0);
}

// Appends the key with its colon, and a comma before it when it is not the object's first. The
// comma has to be in place before the slower function starts, because that one may cut `out` back
// to where it began.
void AppendJSONKey(std::string& out, std::string_view key, bool comma) {
    const size_t n = key.size();
    const size_t plainPrefix = PlainPrefixOf(reinterpret_cast<const unsigned char*>(key.data()), n);
    if (plainPrefix != n) {
        if (comma) out.push_back(',');
        AppendJSONStringLookingAt(out, key, plainPrefix);
        out.push_back(':');
        return;
    }
    AppendQuoted(out, key, comma ? ',' : 0, ':');
}

// The same for UTF-32, where no check of sequences is needed: each element is one code point.
// Plain ASCII is narrowed a run at a time; a character that ends a run is either encoded as UTF-8
// or escaped, and the next run begins after it.
void AppendJSONString(std::string& out, std::u32string_view text) {
    out.push_back('"');
    const char32_t* p = text.data();
    const char32_t* const end = p + text.size();
    while (p < end) {
        // a run of ASCII that needs no escape, narrowed straight into place
        const char32_t* run = p;
        while (run < end && *run < 0x80 && *run >= 0x20 && *run != '"' && *run != '\\') ++run;
        if (run > p) {
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(run - p));
            char* to = out.data() + at;
            for (; p < run; ++p) *to++ = static_cast<char>(*p);
            if (p == end) break;
        }
        const char32_t c = *p++;
        if (c >= 0x80)
            HostUnicode::AppendUTF8(out, c);
        else
            AppendEscape(out, static_cast<unsigned char>(c));
    }
    out.push_back('"');
}

void AppendJSONInt(std::string& out, int64_t value) {
    // The longest int64_t, -9223372036854775808, has 20 characters, so to_chars cannot run out of
    // room and its error code needs no look. The largest uint64_t has 20 digits as well.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<size_t>(r.ptr - digits));
}

void AppendJSONUint(std::string& out, uint64_t value) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<size_t>(r.ptr - digits));
}

// JSON has no infinity or NaN, so these become null and do not come back as reals. A finite whole
// number keeps a fraction, 1 being written as 1.0, by which Parse reads it as a real again and not
// as an integer.
void AppendJSONReal(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    char digits[64];
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<size_t>(end - digits));
}

// ---------------------------------------------------------------- JSONWriter

inline void JSONWriter::BeforeValue() {
    if (fAfterKey) {
        fAfterKey = false;
        return;
    }
    if (fOpen.empty()) return;
    if (fOpen.back()) fOut->push_back(',');
    fOpen.back() = true;
}

void JSONWriter::Null() {
    BeforeValue();
    fOut->append("null");
}

void JSONWriter::Bool(bool value) {
    BeforeValue();
    fOut->append(value ? "true" : "false");
}

void JSONWriter::Int(int64_t value) {
    BeforeValue();
    AppendJSONInt(*fOut, value);
}

void JSONWriter::Uint(uint64_t value) {
    BeforeValue();
    AppendJSONUint(*fOut, value);
}

void JSONWriter::Real(double value) {
    BeforeValue();
    AppendJSONReal(*fOut, value);
}

void JSONWriter::String(std::string_view utf8) {
    BeforeValue();
    AppendJSONString(*fOut, utf8);
}

void JSONWriter::StringUTF32(std::u32string_view text) {
    BeforeValue();
    AppendJSONString(*fOut, text);
}

void JSONSink::StringUTF32(std::u32string_view text) {
    std::string utf8;
    HostUnicode::AppendUTF8(utf8, text);
    String(utf8);
}

// Hands UTF-16 text to a sink as UTF-8.
void WriteStringUTF16(JSONSink& out, std::u16string_view text) {
    // a short text in a buffer on the stack; a longer one in the thread's,
    // taken while in use (the sink may write strings of its own meanwhile)
    char small[240];
    // A UTF-16 unit gives at most three bytes, and a surrogate pair four for its two units, so 80
    // units fit in the 240 bytes.
    if (text.size() <= sizeof small / 3) {
        out.String(std::string_view(small, HostUnicode::PutUTF8(small, text)));
        return;
    }
    struct UTF8Buffer;
    std::string* kept = ThreadKept<std::string, UTF8Buffer>::Get();
    // The string is moved out, not used in place, so that a sink coming back here finds an empty
    // one instead of the text it is still reading. When the thread's string is gone, a local one
    // does the same work. It is moved back at the end for its capacity.
    std::string buffer = kept ? std::move(*kept) : std::string();
    buffer.clear();
    HostUnicode::AppendUTF8(buffer, text);
    out.String(buffer);
    if (kept) *kept = std::move(buffer);
}

// The text goes out unchecked and unescaped as one value, so it must be a complete JSON value by
// itself, or the output around it is no longer JSON.
void JSONWriter::Raw(std::string_view text) {
    BeforeValue();
    fOut->append(text.data(), text.size());
}

void JSONWriter::BeginArray() {
    // The comma concerns the container around this one, so it must be settled before the new flag
    // is pushed; the other way round the new array's own flag would be tested and set.
    BeforeValue();
    fOut->push_back('[');
    fOpen.push_back(false);
}

void JSONWriter::EndArray() {
    // No comma is due here, and the flag of the outer container was set when this one began. The
    // pop needs a matching Begin call, as nothing here tests for an empty fOpen.
    fOut->push_back(']');
    fOpen.pop_back();
}

// The flag is of no use to plain JSON text and is ignored here; JSONValue::WriteTo sets it for
// objects with a $value or $length member, for sinks that treat such keys apart.
void JSONWriter::BeginObject(bool) {
    BeforeValue();
    fOut->push_back('{');
    fOpen.push_back(false);
}

void JSONWriter::Key(std::string_view key) {
    // An object must be open, since its flag is read without a test. The comma is written here and
    // fAfterKey keeps BeforeValue from adding another between the colon and the value.
    AppendJSONKey(*fOut, key, fOpen.back());
    fOpen.back() = true;
    fAfterKey = true;
}

void JSONWriter::EndObject() {
    fOut->push_back('}');
    fOpen.pop_back();
}

namespace {
struct SpareOutput;
// nil once the thread's buffer has gone
std::string* SpareOutputBuffer() { return ThreadKept<std::string, SpareOutput>::Get(); }

// Atomic, so one thread may set the function while another reads it. It holds the system's write
// from the start, and SetFileWriteFunction puts that back when given null, so a reader does not
// get a null pointer.
std::atomic<FileWriteFunction> gFileWrite{&::write};
}  // namespace

void SetFileWriteFunction(FileWriteFunction write) { gFileWrite.store(write ? write : &::write); }
FileWriteFunction GetFileWriteFunction() { return gFileWrite.load(); }

JSONFileOutput::JSONFileOutput(int fd) : fFD(fd) {
    // The spare buffer brings its capacity with it, which saves an allocation for each output. A
    // second output alive on the same thread finds the empty string left by the swap and reserves
    // its own room.
    if (std::string* spare = SpareOutputBuffer()) fText.swap(*spare);
    fText.clear();
    fText.reserve(kChunk * 2);
}

// Hands the buffer back to the thread for the next output. Nothing is written here: text still in
// the buffer is dropped, so Flush must have been called before.
JSONFileOutput::~JSONFileOutput() {
    // a buffer grown far past its chunks (a text appended whole) is let go
    if (fText.capacity() > kChunk * 4) return;
    fText.clear();
    if (std::string* spare = SpareOutputBuffer()) spare->swap(fText);
}

bool JSONFileOutput::Flush() {
    // After a failure nothing more is written, and fError keeps the first error. The text is still
    // cleared, so an output that goes on adding and flushing does not grow without end.
    if (fOK) {
        fError = FileUtils::WriteWhole(fFD, fText.data(), fText.size());
        fOK = fError == 0;
    }
    fText.clear();
    return fOK;
}

// ---------------------------------------------------------------- JSONValue

JSONValue JSONValue::GetMember(std::string_view key) const {
    // A value that is no object, or a key that is not there, gives an empty JSONValue, which
    // WriteTo writes as null. So lookups can follow one another without a test between them.
    if (!IsObject()) return JSONValue();
    const JSONText::Node& n = fText->fNodes[fNode];
    const uint32_t* first = fText->fSlots.data() + n.slots;
    const uint32_t* last = first + n.count;
    const JSONText::Node* nodes = fText->fNodes.data();
    // The binary search holds because an object's slots stand in byte order of their keys, without
    // duplicates. Parse sees to that order itself, while an object from JSONTextMaker has the
    // order in which its keys were given.
    const uint32_t* at = std::lower_bound(first, last, key, [nodes](uint32_t slot, std::string_view k) {
        return std::string_view(nodes[slot].s, nodes[slot].count) < k;
    });
    if (at == last || std::string_view(nodes[*at].s, nodes[*at].count) != key) return JSONValue();
    // A slot names the key's node, and the value's node comes right after it. Both makers of nodes
    // keep this rule, so no second index is stored.
    return At(fText, *at + 1);
}

bool JSONValue::IsPlainObject() const { return IsObject() && fText->fNodes[fNode].plain; }

void JSONValue::WriteTo(JSONSink& out) const {
    if (!fText) {
        out.Null();
        return;
    }
    const JSONText::Node& n = fText->fNodes[fNode];
    switch (n.type) {
        case JSONText::kNullValue:
            out.Null();
            break;
        case JSONText::kFalseValue:
            out.Bool(false);
            break;
        case JSONText::kTrueValue:
            out.Bool(true);
            break;
        case JSONText::kIntValue:
            out.Int(n.i);
            break;
        case JSONText::kUintValue:
            out.Uint(n.u);
            break;
        case JSONText::kRealValue:
            out.Real(n.d);
            break;
        case JSONText::kStringValue:
            out.String(std::string_view(n.s, n.count));
            break;
        case JSONText::kArrayValue:
            out.BeginArray();
            for (size_t i = 0; i < n.count; ++i) GetElement(i).WriteTo(out);
            out.EndArray();
            break;
        case JSONText::kLinkValue:
            // At has to give the value linked to: a value still standing on this node would come
            // round to this case again.
            At(fText, fNode).WriteTo(out);
            break;
        case JSONText::kObjectValue: {
            bool patchKeys = HasMember("$value") || HasMember("$length");
            out.BeginObject(patchKeys);
            for (size_t i = 0; i < n.count; ++i) {
                out.Key(GetKeyAt(i));
                GetValueAt(i).WriteTo(out);
            }
            out.EndObject();
            break;
        }
    }
}

std::string JSONValue::GetText() const {
    std::string text;
    JSONWriter writer(&text);
    WriteTo(writer);
    return text;
}

// ---------------------------------------------------------------- parsing

namespace {

locale_t CLocale() {
    // Made once, on the first call, and kept for the rest of the process. With it strtod_l takes
    // the point as the decimal sign, whatever locale the host has set.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// The real number of the text, as strtod reads it in the C locale (out of
// range: infinity or the nearest denormal, as strtod gives them).
double ReadReal(const char* first, const char* last) {
    double value = 0;
    // from_chars needs no terminated text and no locale, and settles nearly all numbers. It gives
    // an error and no value for those out of range; then strtod_l reads a copy, which is made
    // because it needs a terminating zero. 1e400 comes back as infinity, which Parse refuses.
    const auto r = std::from_chars(first, last, value);
    if (r.ec == std::errc() && r.ptr == last) return value;
    const std::string token(first, last);
    return strtod_l(token.c_str(), nullptr, CLocale());
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at p; -1 for anything else.
int CodeUnitAt(const char* p, const char* end) {
    if (end - p < 4) return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexValue(p[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Writes one to four bytes and returns the place after them. It does not test for surrogates;
// ReadString has joined or refused them before the call.
char* PutUTF8(char* w, uint32_t cp) {
    if (cp < 0x80) {
        *w++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *w++ = static_cast<char>(0xC0 | (cp >> 6));
        *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *w++ = static_cast<char>(0xE0 | (cp >> 12));
        *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *w++ = static_cast<char>(0xF0 | (cp >> 18));
        *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return w;
}

// Reads the string whose opening quote is at *p, unescaped in place;
// *p ends after its closing quote. false for a string that is none.
bool ReadString(char** p, char* end, const char** text, uint32_t* size) {
    char* r = *p + 1;
    char* w = r;
    const char* start = r;
    for (;;) {
        // runs of plain bytes
        char* run = r;
        while (r < end) {
            const unsigned char c = static_cast<unsigned char>(*r);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++r;
        }
        // Until the first escape w and r are the same and nothing has to be moved. After it the
        // run moves down, and since the two places may overlap it must be memmove and not memcpy.
        if (w != run) std::memmove(w, run, static_cast<size_t>(r - run));
        w += r - run;
        if (r == end) return false;
        const unsigned char c = static_cast<unsigned char>(*r);
        if (c == '"') break;
        if (c < 0x20) return false;
        if (c >= 0x80) {
            const size_t length = SequenceAt(reinterpret_cast<const unsigned char*>(r), static_cast<size_t>(end - r));
            if (length == 0) return false;
            std::memmove(w, r, length);
            w += length;
            r += length;
            continue;
        }
        // an escape
        if (++r == end) return false;
        switch (*r++) {
            case '"':
                *w++ = '"';
                break;
            case '\\':
                *w++ = '\\';
                break;
            case '/':
                *w++ = '/';
                break;
            case 'b':
                *w++ = '\b';
                break;
            case 'f':
                *w++ = '\f';
                break;
            case 'n':
                *w++ = '\n';
                break;
            case 'r':
                *w++ = '\r';
                break;
            case 't':
                *w++ = '\t';
                break;
            case 'u': {
                const int first = CodeUnitAt(r, end);
                if (first < 0) return false;
                r += 4;
                uint32_t cp = static_cast<uint32_t>(first);
                if (first >= 0xD800 && first <= 0xDBFF) {
                    if (end - r < 2 || r[0] != '\\' || r[1] != 'u') return false;
                    const int second = CodeUnitAt(r + 2, end);
                    if (second < 0xDC00 || second > 0xDFFF) return false;
                    r += 6;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(second) - 0xDC00);
                } else if (first >= 0xDC00 && first <= 0xDFFF) {
                    return false;
                }
                w = PutUTF8(w, cp);
                break;
            }
            default:
                return false;
        }
    }
    *text = start;
    *size = static_cast<uint32_t>(w - start);
    *p = r + 1;
    return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// An object is plain when no key begins with $, no member is null, and each member that is an
// object is plain itself. Arrays are not looked into. The flags of inner objects are read, not
// worked out again, so an inner object must be ended before the one around it. For a link, `count`
// is not a length but the node's index in the other text.
bool JSONText::IsPlain(const Node* nodes, const uint32_t* keys, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Node& key = nodes[keys[i]];
        if (key.count > 0 && key.s[0] == '$') return false;
        const Node& value = nodes[keys[i] + 1];
        const Node& shown = value.type == kLinkValue ? value.link->fNodes[value.count] : value;
        if (shown.type == kNullValue || (shown.type == kObjectValue && !shown.plain)) return false;
    }
    return true;
}

// Reads the whole text in one loop with a stack of open containers instead of recursion. The
// nodes' strings point into fOwnText, which is why the text is taken over. A result of false may
// leave the nodes read so far, so they are of use only after true.
bool JSONText::Parse(std::string text) {
    fOwnText = std::move(text);
    fNodes.clear();
    fSlots.clear();
    fKept.clear();
    // Indexes, counts and string sizes are kept in 32 bits; a text below this size cannot exceed
    // them.
    if (fOwnText.size() >= 0xFFFFFFFFu) return false;
    char* p = fOwnText.data();
    char* const end = p + fOwnText.size();
    if (p != end && static_cast<unsigned char>(*p) == 0xEF) {
        if (end - p < 3 || static_cast<unsigned char>(p[1]) != 0xBB || static_cast<unsigned char>(p[2]) != 0xBF)
            return false;
        p += 3;
    }
    // a value or key at most for each separator and each opening (and the first)
    size_t separators = 1;
    for (const char* c = p; c < end; ++c) separators += (*c == ',') | (*c == ':') | (*c == '[') | (*c == '{');
    fNodes.reserve(separators);
    fSlots.reserve(separators);
    struct Open {
        uint32_t node;
        size_t firstPlace;
        bool object;
    };
    std::vector<Open> open;
    // One stack for the places of all open containers, each beginning at its firstPlace. In
    // [[1,2],3] the outer array's place 1 lies below the inner places 2 and 3; ending the inner
    // one copies those two to fSlots and cuts the stack back, and the outer array goes on with 4.
    // So a container's slots lie side by side in fSlots, though its nodes do not in fNodes.
    std::vector<uint32_t> places;
    auto skip = [&]() {
        while (p < end && IsSpace(*p)) ++p;
    };
    auto add = [&](Type type) {
        fNodes.emplace_back();
        fNodes.back().type = type;
        return static_cast<uint32_t>(fNodes.size() - 1);
    };
    // Ends the innermost container: its places into fSlots, an object's in
    // key order (of keys given twice, the last).
    auto close = [&]() {
        const Open o = open.back();
        open.pop_back();
        uint32_t* first = places.data() + o.firstPlace;
        size_t count = places.size() - o.firstPlace;
        if (o.object) {
            const Node* nodes = fNodes.data();
            auto key = [nodes](uint32_t slot) { return std::string_view(nodes[slot].s, nodes[slot].count); };
            bool ordered = true;
            // The test is for strictly rising keys, so a key given twice counts as unordered and
            // reaches the part that removes it. Objects already in order skip the sort.
            for (size_t i = 1; i < count && ordered; ++i) ordered = key(first[i - 1]) < key(first[i]);
            if (!ordered) {
                // The sort must be stable: equal keys stay in text order, so the last of them is
                // the last given. For {"b":1,"a":2,"b":3} the places 1, 3, 5 become 3, 1, 5, and
                // then 3 and 5 remain. The dropped key and value keep their nodes, but no slot
                // leads to them.
                std::stable_sort(first, first + count, [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
                size_t kept = 0;
                for (size_t i = 0; i < count; ++i) {
                    if (i + 1 < count && key(first[i]) == key(first[i + 1])) continue;  // a later one follows
                    first[kept++] = first[i];
                }
                count = kept;
            }
        }
        Node& n = fNodes[o.node];
        n.slots = static_cast<uint32_t>(fSlots.size());
        n.count = static_cast<uint32_t>(count);
        // Only after duplicates are gone, so that a null overridden by a later value does not
        // count against the object.
        if (o.object) n.plain = IsPlain(fNodes.data(), first, count);
        fSlots.insert(fSlots.end(), first, first + count);
        places.resize(o.firstPlace);
    };

    enum State { kValue, kKey, kAfterValue } state = kValue;
    for (;;) {
        skip();
        if (state == kKey) {
            if (p == end || *p != '"') return false;
            const uint32_t node = add(kStringValue);
            const char* s = nullptr;
            uint32_t size = 0;
            if (!ReadString(&p, end, &s, &size)) return false;
            fNodes[node].s = s;
            fNodes[node].count = size;
            places.push_back(node);
            skip();
            if (p == end || *p != ':') return false;
            ++p;
            state = kValue;
            continue;
        }
        if (state == kAfterValue) {
            // With nothing open the one top-level value is complete, and since space was skipped
            // before, anything left makes the text invalid.
            if (open.empty()) return p == end;
            if (p == end) return false;
            const bool object = open.back().object;
            if (*p == ',') {
                ++p;
                if (object) {
                    state = kKey;
                } else {
                    // The place is noted before the value is read: the next node added will be the
                    // value, and its index is the present size. For an object the key takes the
                    // place instead. A comma before a closing bracket fails later, as neither a
                    // key nor a value begins with one.
                    places.push_back(static_cast<uint32_t>(fNodes.size()));
                    state = kValue;
                }
                continue;
            }
            if (*p == (object ? '}' : ']')) {
                ++p;
                close();
                continue;
            }
            return false;
        }
        // a value
        if (p == end) return false;
        switch (*p) {
            case '{':
            case '[': {
                // The parser itself would not need the limit, but WriteTo calls itself once for
                // each level, so the depth of a parsed text also bounds its use of the stack.
                if (open.size() >= kMaxDepth) return false;
                const bool object = *p == '{';
                const uint32_t node = add(object ? kObjectValue : kArrayValue);
                open.push_back(Open{node, places.size(), object});
                ++p;
                skip();
                if (p != end && *p == (object ? '}' : ']')) {
                    ++p;
                    close();
                    state = kAfterValue;
                } else if (object) {
                    state = kKey;
                } else {
                    places.push_back(static_cast<uint32_t>(fNodes.size()));
                    state = kValue;
                }
                continue;
            }
            case '"': {
                const uint32_t node = add(kStringValue);
                const char* s = nullptr;
                uint32_t size = 0;
                if (!ReadString(&p, end, &s, &size)) return false;
                fNodes[node].s = s;
                fNodes[node].count = size;
                break;
            }
            case 't':
                if (end - p < 4 || std::memcmp(p, "true", 4) != 0) return false;
                add(kTrueValue);
                p += 4;
                break;
            case 'f':
                if (end - p < 5 || std::memcmp(p, "false", 5) != 0) return false;
                add(kFalseValue);
                p += 5;
                break;
            case 'n':
                if (end - p < 4 || std::memcmp(p, "null", 4) != 0) return false;
                add(kNullValue);
                p += 4;
                break;
            default: {
                const char* start = p;
                const bool negative = *p == '-';
                if (negative) ++p;
                if (p == end) return false;
                // A leading zero stands alone: in 01 the number ends after the 0, and the 1 is
                // then refused as no separator.
                if (*p == '0') {
                    ++p;
                } else if (*p >= '1' && *p <= '9') {
                    while (p < end && IsDigit(*p)) ++p;
                } else {
                    return false;
                }
                bool whole = true;
                if (p < end && *p == '.') {
                    ++p;
                    if (p == end || !IsDigit(*p)) return false;
                    while (p < end && IsDigit(*p)) ++p;
                    whole = false;
                }
                if (p < end && (*p == 'e' || *p == 'E')) {
                    ++p;
                    if (p < end && (*p == '+' || *p == '-')) ++p;
                    if (p == end || !IsDigit(*p)) return false;
                    while (p < end && IsDigit(*p)) ++p;
                    whole = false;
                }
                // The node starts as a real and becomes an integer when the digits fit. Without
                // sign the type is unsigned, with a minus it is signed: 18446744073709551615 stays
                // exact, while one more becomes a real near 1.8446744073709552e19. A fraction or
                // exponent makes a real even when the value is whole, as in 1.0 or 1e2.
                const uint32_t node = add(kRealValue);
                Node& n = fNodes[node];
                if (whole && negative) {
                    int64_t v = 0;
                    const auto r = std::from_chars(start, static_cast<const char*>(p), v);
                    if (r.ec == std::errc()) {
                        n.type = kIntValue;
                        n.i = v;
                        break;
                    }
                } else if (whole) {
                    uint64_t v = 0;
                    const auto r = std::from_chars(start, static_cast<const char*>(p), v);
                    if (r.ec == std::errc()) {
                        n.type = kUintValue;
                        n.u = v;
                        break;
                    }
                }
                n.d = ReadReal(start, p);               // beyond 64 bits: a real, as the library reads it
                if (!std::isfinite(n.d)) return false;  // beyond the reals: no JSON number
                break;
            }
        }
        state = kAfterValue;
    }
}

// ---------------------------------------------------------------- JSONTextMaker

JSONTextMaker::JSONTextMaker() : fText(std::make_shared<JSONText>()) {}

void JSONTextMaker::Keep(std::shared_ptr<const JSONText> text) {
    // A text already held is not added again, so many uses of the same one cost a single entry.
    // Being held in fKept, it lives at least as long as the text under construction.
    if (text && std::find(fText->fKept.begin(), fText->fKept.end(), text) == fText->fKept.end())
        fText->fKept.push_back(std::move(text));
}

// Within an object the node must directly follow that of its key, because lookups take the value
// from the key's index plus one. So exactly one value has to be added after each Key.
void JSONTextMaker::Add(JSONText::Node node) {
    // a value in an open array takes a place; in an object, its key did
    if (!fOpen.empty() && fText->fNodes[fOpen.back().node].type == JSONText::kArrayValue)
        fPlaces.push_back(static_cast<uint32_t>(fText->fNodes.size()));
    fText->fNodes.push_back(node);
}

// A node as first made serves as null, so this rests on the default type of Node.
void JSONTextMaker::Null() { Add(JSONText::Node()); }

void JSONTextMaker::BeginArray() {
    JSONText::Node n;
    n.type = JSONText::kArrayValue;
    Add(n);
    // The node itself has been added before, so its place belongs to the outer container, and
    // firstPlace marks where this one's own places begin.
    fOpen.push_back(Open{static_cast<uint32_t>(fText->fNodes.size() - 1), fPlaces.size()});
}

void JSONTextMaker::BeginObject() {
    JSONText::Node n;
    n.type = JSONText::kObjectValue;
    Add(n);
    fOpen.push_back(Open{static_cast<uint32_t>(fText->fNodes.size() - 1), fPlaces.size()});
}

// The bytes are not copied: the node points at the caller's, which must outlive the finished text,
// for instance as part of a text given to Keep. Keys must come in rising byte order and without
// duplicates, as they are not sorted here and GetMember searches them by halves.
void JSONTextMaker::Key(std::string_view key) {
    JSONText::Node n;
    n.type = JSONText::kStringValue;
    n.s = key.data();
    n.count = static_cast<uint32_t>(key.size());
    fPlaces.push_back(static_cast<uint32_t>(fText->fNodes.size()));
    fText->fNodes.push_back(n);
}

// Ends the innermost container of either kind; the node's own type tells which it is. As in Parse,
// its places move to fSlots in one block and the stack is cut back to where it began. Something
// must be open.
void JSONTextMaker::EndArray() {
    const Open o = fOpen.back();
    fOpen.pop_back();
    JSONText::Node& n = fText->fNodes[o.node];
    n.slots = static_cast<uint32_t>(fText->fSlots.size());
    n.count = static_cast<uint32_t>(fPlaces.size() - o.firstPlace);
    if (n.type == JSONText::kObjectValue)
        n.plain = JSONText::IsPlain(fText->fNodes.data(), fPlaces.data() + o.firstPlace, n.count);
    fText->fSlots.insert(fText->fSlots.end(), fPlaces.begin() + static_cast<std::ptrdiff_t>(o.firstPlace),
                         fPlaces.end());
    fPlaces.resize(o.firstPlace);
}

void JSONTextMaker::EndObject() { EndArray(); }

void JSONTextMaker::Link(JSONValue value) {
    // An empty value has no node to link to, so a null takes its place. Otherwise the node holds
    // the other text and the index in it, and nothing of the value is copied. The text is not
    // added to fKept here; that is left to Keep.
    if (!value.fText) {
        Null();
        return;
    }
    JSONText::Node n;
    n.type = JSONText::kLinkValue;
    n.link = value.fText;
    n.count = value.fNode;
    Add(n);
}

// Gives the text away as const and starts a new one, so the maker can be used again at once. All
// containers must have been ended by then, since their slots and counts are recorded at that
// point.
std::shared_ptr<const JSONText> JSONTextMaker::Finish() {
    std::shared_ptr<const JSONText> text = std::move(fText);
    fText = std::make_shared<JSONText>();
    fOpen.clear();
    fPlaces.clear();
    return text;
}

}  // namespace hostfile
