// TGeneric: text encodings, checks, editing, splitting, numbers, units and
// identifiers, and the files a project names.
#include "TGeneric.h"

#include <sys/random.h>
#include <uuid/uuid.h>

#include <limits>
#include <string>
#include <string_view>

#include "IMeasurementSystem.h"
#include "ISession.h"

static_assert(sizeof(wchar_t) == 4, "std::wstring must hold 32-bit code points");

namespace {

// Server addresses: an optional "http://" or "https://", then 1 to 254
// characters: an IPv4 address, or a host name of up to four labels of 1 to
// 63 letters, digits or '-' each ending in '.' and a last part of two or
// more of them; then an optional port of 2 to 5 digits after ':' and an
// optional final '/'. The text is looked at byte by byte: a byte outside
// ASCII is no address character.
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHostCharacter(char c) { return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

bool IsDigits(std::string_view text, size_t fewest, size_t most) {
    if (text.size() < fewest || text.size() > most) return false;
    for (char c : text)
        if (!IsAsciiDigit(c)) return false;
    return true;
}

// One part of an IPv4 address: 1 or 2 digits, or 3 digits from 000 to 255
// (a leading 0 allowed).
bool IsAddressPart(std::string_view part) {
    if (!IsDigits(part, 1, 3)) return false;
    return part.size() < 3 || part[0] <= '1' ||
           (part[0] == '2' && (part[1] < '5' || (part[1] == '5' && part[2] <= '5')));
}

bool IsIPv4Address(std::string_view host) {
    for (int part = 0; part < 3; ++part) {
        const size_t dot = host.find('.');
        if (dot == std::string_view::npos || !IsAddressPart(host.substr(0, dot))) return false;
        host.remove_prefix(dot + 1);
    }
    return IsAddressPart(host);
}

bool IsHostName(std::string_view host) {
    for (int label = 0;; ++label) {
        const size_t dot = host.find('.');
        if (dot == std::string_view::npos) break;
        if (label == 4 || dot == 0 || dot > 63) return false;
        for (char c : host.substr(0, dot))
            if (!IsHostCharacter(c)) return false;
        host.remove_prefix(dot + 1);
    }
    if (host.size() < 2) return false;
    for (char c : host)
        if (!IsHostCharacter(c)) return false;
    return true;
}

bool MatchesUrlDomain(std::string_view text) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (text.substr(0, scheme.size()) == scheme) {
            text.remove_prefix(scheme.size());
            break;
        }
    }
    if (text.empty() || text.size() > 254) return false;
    if (text.back() == '/') text.remove_suffix(1);
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        if (!IsDigits(text.substr(colon + 1), 2, 5)) return false;
        text = text.substr(0, colon);
    }
    return IsIPv4Address(text) || IsHostName(text);
}

// Cuts the text at every occurrence of the separator; empty pieces stay.
K2Vector<PMString> CutAt(const PMString& text, const PMString& separator) {
    // On the code points themselves: one pass over the text, however many
    // pieces it holds.
    K2Vector<PMString> pieces;
    const std::u32string all = text.GetUTF32String();
    const std::u32string cut = separator.GetUTF32String();
    size_t start = 0;
    if (!cut.empty()) {
        for (size_t at = all.find(cut); at != std::u32string::npos; at = all.find(cut, start)) {
            pieces.push_back(PMString(all.substr(start, at - start)));
            start = at + cut.size();
        }
    }
    pieces.push_back(PMString(all.substr(start)));
    for (PMString& piece : pieces) piece.SetTranslatable(kFalse);
    return pieces;
}

// The text without one separator at its end, when the text is longer than
// the separator.
PMString DropTrailing(const PMString& text, const PMString& separator) {
    if (separator.IsEmpty() || text.CharCount() <= separator.CharCount() || !text.EndsWith(separator)) return text;
    return text.Substring(0, text.CharCount() - separator.CharCount());
}

// Converts between millimetres and points with the session's millimetre
// unit; 0 without the service or the unit.
PMReal ConvertWithMillimetres(PMReal value, bool toPoints) {
    InterfacePtr<IMeasurementSystem> system(UtilsBoss::QueryUtils<IMeasurementSystem>());
    if (!system) return 0.0;
    InterfacePtr<IUnitOfMeasure> millimetres(system->QueryUnitOfMeasure(system->Location(kMillimetersBoss)));
    if (!millimetres) return 0.0;
    return toPoints ? millimetres->UnitsToPoints(value) : millimetres->PointsToUnits(value);
}

}  // namespace

// ---------------------------------------------------------------- encodings

bool TGeneric::UTF8ToString16(const char* utf8, int32 length, std::wstring* out) {
    if (!out) return false;
    if (length == 0) {
        out->clear();
        return true;
    }
    if (!utf8) return false;
    // The text runs to its zero byte, so a U+0000 ends it.
    std::u32string codePoints;
    if (!HostUnicode::DecodeUTF8(std::string(utf8), codePoints)) return false;
    out->assign(codePoints.begin(), codePoints.end());
    return true;
}

std::wstring TGeneric::ConvertPMStringToWCharT(const PMString& text) {
    // Text of the Basic Multilingual Plane without surrogates or U+0000 (most
    // text) is its UTF-16 units, each one character: widened in one go. Any
    // other text takes the way through UTF-8.
    const std::u16string& units = text.GrabUTF16Buffer();
    bool plain = true;
    for (const char16_t unit : units) plain &= unit != 0 && (unit < 0xD800 || unit > 0xDFFF);
    if (plain) return std::wstring(units.begin(), units.end());
    std::wstring result;
    std::string utf8;
    StringUtils::ConvertWideStringToUTF8(WideString(text), utf8);
    UTF8ToString16(utf8.c_str(), text.CharCount(), &result);
    return result;
}

// ---------------------------------------------------------------- checks

bool TGeneric::IsValidUrlDomain(PMString address) { return MatchesUrlDomain(address.GetUTF8String()); }

bool TGeneric::IsStringNullOrEmpty(const PMString& text) { return text.IsEmpty() || text == PMString("null"); }

int16 TGeneric::CompareWStr(WideString a, WideString b, int16 caseSensitive) {
    if (caseSensitive == 0) {
        a.ToLower();
        b.ToLower();
    }
    return a == b ? 1 : 0;
}

// ---------------------------------------------------------------- editing

PMString TGeneric::RemoveLastPart(PMString text, PMString separator, int16 first) {
    if (separator.IsEmpty()) return text;
    const int32 at = first != 0 ? text.IndexOfString(separator) : text.LastIndexOfString(separator);
    return at < 0 ? text : text.Substring(0, at);
}

void TGeneric::Truncate(PMString& text, PMString& part, bool fromStart) {
    text.ToLower();
    part.ToLower();
    const int32 partLength = part.CharCount();
    if (partLength == 0) return;
    const int32 at = text.IndexOfString(part);
    if (at < 0) return;
    if (fromStart) {
        if (at == 0) text.Remove(0, partLength);
    } else if (at + partLength == text.CharCount()) {
        text.Remove(at, partLength);
    }
}

void TGeneric::ReplaceString(PMString& text, PMString search, PMString replacement) {
    if (search == replacement || search.IsEmpty()) return;
    const int32 searchLength = search.CharCount();
    const int32 replacementLength = replacement.CharCount();
    // Each round replaces the first occurrence in the text as it now is. A
    // new occurrence can only form across the place just edited, so the
    // search resumes at most one search length before it. A replacement
    // that holds the searched text would be found again for ever; then the
    // search resumes after the inserted text.
    const bool resumeAfter = replacement.Contains(search);
    int32 from = 0;
    for (int32 at = text.IndexOfString(search); at >= 0; at = text.IndexOfString(search, from)) {
        text.Remove(at, searchLength);
        text.Insert(replacement, at);
        from = resumeAfter ? at + replacementLength : std::max<int32>(0, at - searchLength + 1);
    }
}

PMString TGeneric::RemoveLastCharacter(PMString text, PMString character) {
    const int32 length = text.CharCount();
    if (length > 1 && character.CharCount() == 1 && text.GetChar(length - 1) == character.GetChar(0))
        return text.Substring(0, length - 1);
    return text;
}

// ---------------------------------------------------------------- splitting

K2Vector<PMString> TGeneric::SplitStringToVector(PMString text, PMString separator) {
    return CutAt(DropTrailing(text, separator), separator);
}

void TGeneric::SplitStringToStringList(PMString text, InterfacePtr<IStringListControlData> list) {
    if (!list) return;
    const PMString bar("|");
    PMString rest = DropTrailing(text, bar);
    if (rest.BeginsWith(bar)) rest.Remove(0, 1);
    for (const PMString& piece : CutAt(rest, bar))
        if (!piece.IsEmpty()) list->AddString(piece, IStringListControlData::kEnd, kFalse, kFalse);
}

K2Vector<PMString> TGeneric::SplitDisplayNamesToStringList(PMString text, InterfacePtr<IStringListControlData> list) {
    if (text.IsEmpty()) return K2Vector<PMString>();
    K2Vector<PMString> pieces = SplitStringToVector(text, PMString("|"));
    if (list)
        for (size_t i = 1; i < pieces.size(); i += 2)
            list->AddString(pieces[i], IStringListControlData::kEnd, kTrue, kTrue);
    return pieces;
}

// ---------------------------------------------------------------- numbers and units

PMReal TGeneric::ToPMReal(WideString text) { return PMString(text).GetAsDouble(); }

int16 TGeneric::ToInt16(WideString text) {
    const int32 value = PMString(text).GetAsNumber();
    // A number outside the 16-bit range is no 16-bit number.
    if (value < std::numeric_limits<int16>::min() || value > std::numeric_limits<int16>::max()) return 0;
    return static_cast<int16>(value);
}

int32 TGeneric::ToInt32(WideString text) { return PMString(text).GetAsNumber(); }

PMReal TGeneric::ConvertMMToPoint(PMReal millimetres) { return ConvertWithMillimetres(millimetres, true); }

PMReal TGeneric::ConvertMMToPoint(int16 useMM, WideString number) {
    const PMReal value = ToPMReal(number);
    return useMM != 0 ? ConvertMMToPoint(value) : value;
}

PMReal TGeneric::ConvertPointToMM(PMReal points) { return ConvertWithMillimetres(points, false); }

// ---------------------------------------------------------------- identifiers

PMString TGeneric::CreateGuid() {
    // Sixteen bytes of the kernel's randomness made a version 4 UUID, as
    // libuuid makes one from the same source; its generator also asks the
    // process's and user's IDs and the time at every call, five system
    // calls more a UUID. libuuid serves when the kernel gives no bytes.
    uuid_t id;
    if (getrandom(id, sizeof id, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof id)) {
        id[6] = static_cast<unsigned char>((id[6] & 0x0F) | 0x40);
        id[8] = static_cast<unsigned char>((id[8] & 0x3F) | 0x80);
    } else {
        uuid_generate_random(id);
    }
    char text[37] = {};
    uuid_unparse(id, text);
    return PMString(text);
}

bool16 TGeneric::IsTakenAsWritten(const IDFile& file, const PMString& projectFolder) {
    if (file.IsEmpty() || !FileUtils::DoesFileExist(file)) return kFalse;
    if (FileUtils::LiesInside(file.GetPath(), projectFolder.GetUTF8String())) return kTrue;
    IDFile cache;
    return FileUtils::GetAppCacheFolder(&cache) && FileUtils::LiesInside(file.GetPath(), cache.GetPath()) ? kTrue
                                                                                                          : kFalse;
}
