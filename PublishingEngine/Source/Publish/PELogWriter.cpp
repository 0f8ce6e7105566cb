#include "PELogWriter.h"

#include "ReplacingFile.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>

namespace {

// Text and attribute values with the five XML specials escaped; a control
// character XML cannot hold becomes U+FFFD.
std::string EscapeXML(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    out += "\xEF\xBF\xBD";
                else
                    out += c;
        }
    }
    return out;
}

// An ASCII XML name: a letter or "_" first, then letters, digits, "_", "-", ".".
bool IsXMLName(const std::string& name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!letter && (i == 0 || !other)) return false;
    }
    // Names starting with "xml" (any case) are reserved.
    return !(name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l');
}

std::string FormatTime(int64 unixMillis) {
    const std::time_t seconds = static_cast<std::time_t>(unixMillis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buf[96];  // room for any int the fields could hold
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(unixMillis % 1000));
    return buf;
}

// Four ASCII units (`units`, read as the word `four`) as their four bytes
// in one word, in the order of the units in memory.
inline uint32_t BytesOfFour(uint64_t four, const char16_t* units) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    (void)units;
    four = (four | (four >> 8)) & 0x0000FFFF0000FFFFu;
    return static_cast<uint32_t>(four | (four >> 16));
#else
    (void)four;
    const char bytes[4] = {static_cast<char>(units[0]), static_cast<char>(units[1]), static_cast<char>(units[2]),
                           static_cast<char>(units[3])};
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
#endif
}

// The UTF-16 units as UTF-8, a pair of surrogates as its character and a
// lone surrogate as its own value, made a piece at a time on the stack and
// added as a range.
void AppendUnits(const std::u16string& units, std::deque<char>& out) {
    char piece[256];
    size_t used = 0;
    // the units read through a pointer of their own: the bytes written to
    // the piece cannot change it
    const char16_t* const unit = units.data();
    const size_t count = units.size();
    for (size_t i = 0; i < count;) {
        if (used + 4 > sizeof piece) {
            out.insert(out.end(), piece, piece + used);
            used = 0;
        }
        // ASCII (most of a run's text) as far as the piece has room, eight
        // units at a time while all eight are
        const size_t asciiEnd = std::min(count, i + (sizeof piece - used));
        const size_t asciiFrom = i;
        for (uint64_t four[2]; i + 8 <= asciiEnd; i += 8, used += 8) {
            std::memcpy(four, unit + i, sizeof four);
            if ((four[0] | four[1]) & 0xFF80FF80FF80FF80u) break;
            const uint32_t bytes[2] = {BytesOfFour(four[0], unit + i), BytesOfFour(four[1], unit + i + 4)};
            std::memcpy(piece + used, bytes, sizeof bytes);
        }
        while (i < asciiEnd && unit[i] < 0x80) piece[used++] = static_cast<char>(unit[i++]);
        if (i != asciiFrom) continue;
        char32_t cp = unit[i++];
        if (cp >= 0xD800 && cp <= 0xDBFF && i < count && unit[i] >= 0xDC00 && unit[i] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit[i++] - 0xDC00);
        const int bytes = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        static const unsigned char kLead[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
        piece[used++] = static_cast<char>(kLead[bytes] | (cp >> (6 * (bytes - 1))));
        for (int k = bytes - 2; k >= 0; --k) piece[used++] = static_cast<char>(0x80 | ((cp >> (6 * k)) & 0x3F));
    }
    out.insert(out.end(), piece, piece + used);
}

// Whether the two texts are the same units, compared as bytes in one step.
bool IsSameUnits(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// The UTF-16 units AppendUnits wrote as the bytes.
template <class Bytes>
std::u16string Units(Bytes first, Bytes last) {
    std::u16string out;
    while (first != last) {
        const unsigned char c = static_cast<unsigned char>(*first++);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 0; k < extra && first != last; ++k) cp = (cp << 6) | (static_cast<unsigned char>(*first++) & 0x3F);
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

}  // namespace

void PELogWriter::WriteInfo(const PMString& tag, const PMString& text) {
    if (!enabled) return;
    Record(kFalse, tag, text);
}

PMString PELogWriter::TextOf(const Written& w) const {
    const auto first = texts.begin() + static_cast<std::ptrdiff_t>(w.textStart);
    return PMString(Units(first, first + static_cast<std::ptrdiff_t>(w.textLength)));
}

void PELogWriter::FormEntries(bool16 errors, K2Vector<PMString>& entries, size_t& formedUpTo) const {
    for (; formedUpTo < written.size(); ++formedUpTo) {
        const Written& w = written[formedUpTo];
        if (w.isError != errors) continue;
        PMString entry(errors ? "    <melding niveau=\"2\" functie=\"" : "<");
        entry.Append(NameOf(w));
        entry.Append(errors ? "\">" : ">");
        entry.Append(TextOf(w));
        if (errors) {
            entry.Append("</melding>\n");
        } else {
            entry.Append("</");
            entry.Append(NameOf(w));
            entry.Append(">\n");
        }
        entries.push_back(entry);
    }
}

const K2Vector<PMString>& PELogWriter::GetInfoEntries() const {
    FormEntries(kFalse, infoEntries, infoFormedUpTo);
    return infoEntries;
}

const K2Vector<PMString>& PELogWriter::GetErrorEntries() const {
    FormEntries(kTrue, errorEntries, errorsFormedUpTo);
    return errorEntries;
}

void PELogWriter::WriteError(const PMString& function, const PMString& text) {
    if (!enabled) return;
    ++errorCount;
    Record(kTrue, function, text);
}

void PELogWriter::Record(bool16 isError, const PMString& name, const PMString& text) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::u16string& units = name.GrabUTF16Buffer();
    // most entries have the name of the one before: looked up only when not
    if (lastName >= names.size() || !IsSameUnits(names[lastName].GrabUTF16Buffer(), units)) {
        auto known = nameIndex.find(units);
        if (known == nameIndex.end()) {
            known = nameIndex.emplace(units, static_cast<uint32>(names.size())).first;
            names.push_back(PMString(units));
        }
        lastName = known->second;
    }
    const size_t textStart = texts.size();
    AppendUnits(text.GrabUTF16Buffer(), texts);
    written.push_back(Written{std::chrono::duration_cast<std::chrono::milliseconds>(now).count(), textStart,
                              static_cast<uint32>(texts.size() - textStart), lastName, isError ? 1u : 0u});
    if (entryReceiver) entryReceiver(isError, name, text);
}

bool16 PELogWriter::WriteToFile(const IDFile& file) const {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log>\n";
    for (const Written& w : written) {
        const std::string name = NameOf(w).GetUTF8String();
        const std::string time = FormatTime(w.unixMillis);
        const std::string text = EscapeXML(TextOf(w).GetUTF8String());
        if (w.isError)
            doc += "    <melding niveau=\"2\" functie=\"" + EscapeXML(name) + "\" time=\"" + time + "\">" + text +
                   "</melding>\n";
        else if (IsXMLName(name))
            doc += "  <" + name + " time=\"" + time + "\">" + text + "</" + name + ">\n";
        else
            doc += "  <entry tag=\"" + EscapeXML(name) + "\" time=\"" + time + "\">" + text + "</entry>\n";
    }
    doc += "</log>\n";
    // Whole or not at all, over a log an earlier run wrote; a run killed
    // while it wrote left its temporary file beside it.
    const IDFile folder = FileUtils::GetPathOnly(file);
    FileUtils::RemoveLeftTemporaryFiles(folder.IsEmpty() ? IDFile(std::string(".")) : folder);
    const std::string_view pieces[] = {doc};
    return FileUtils::ReplaceFilePieces(file, pieces, 1);
}
