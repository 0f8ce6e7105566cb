/*
 * Holds the text of a project file for searches by character position, and cuts the file's bytes
 * into its Document elements one after another. Text whose characters all lie below 256 is kept as
 * one byte each, other text as UTF-32. Positions count from the start of the whole text even after
 * Forget has dropped its front: the held text begins at fBase, and look-ups start no earlier than
 * fForgotten. Attribute values come from Find and FindMark, whose const calls update shared caches
 * and a shared pattern buffer, so calls on one object must not overlap.
 */
#include "TProjectText.h"

#include <algorithm>
#include <cstring>

#include "WideString.h"

namespace {

// How often a character stands in a project file, roughly: markup and
// white space most often, then lower-case letters, then the rest
// (capitals, digits) least.
int CommonnessOf(unsigned char c) {
    if (c == '<' || c == '>' || c == '/' || c == '"' || c == '=' || c == ' ' || c == '\n') return 2;
    return c >= 'a' && c <= 'z' ? 1 : 0;
}

// Calls found(at) for each occurrence of the pattern in the text, in order.
// The text is read for the pattern's least common character (memchr(3)),
// and only where it stands is the whole pattern compared.
template <class Found>
void ForEachOccurrence(std::string_view text, std::string_view pattern, Found found) {
    const size_t length = pattern.size();
    // A pattern longer than the text would make the subtraction for the last place below wrap
    // round.
    if (length == 0 || length > text.size()) return;
    size_t anchor = 0;
    // The strict comparison keeps the earliest of equals. In "<Page" the "<" scores 2 and the "P"
    // 0, so the anchor moves to index 1 and stays there.
    for (size_t i = 1; i < length; ++i)
        if (CommonnessOf(static_cast<unsigned char>(pattern[i])) <
            CommonnessOf(static_cast<unsigned char>(pattern[anchor])))
            anchor = i;
    const char* const first = text.data();
    // the anchor's places: from the anchor in the first occurrence there
    // could be to its place in the last
    const char* from = first + anchor;
    // With 100 characters of text, a pattern of 5 and the anchor at 1, this is index 96: the last
    // possible start, 95, plus 1. A hit up to here leaves room for the whole pattern, so the
    // memcmp stays inside the text.
    const char* const last = first + (text.size() - length) + anchor;
    while (from <= last) {
        const void* hit = std::memchr(from, pattern[anchor], static_cast<size_t>(last - from) + 1);
        if (!hit) return;
        const char* const start = static_cast<const char*>(hit) - anchor;
        if (std::memcmp(start, pattern.data(), length) == 0) found(static_cast<size_t>(start - first));
        // Going on just past the hit, not past the whole pattern, also finds occurrences that
        // overlap.
        from = static_cast<const char*>(hit) + 1;
    }
}

// The line breaks of the text from the index to the end index, as XML
// reads them: a CR LF pair or a lone CR counts once.
template <typename Char>
int32 CountXmlLineBreaks(std::basic_string_view<Char> text, size_t from, size_t to) {
    int32 breaks = 0;
    // A CR looks at the character after it even when that lies beyond the end index. A CR LF pair
    // split between two ranges is therefore counted once, with the LF in the second range.
    for (size_t i = from; i < to; ++i)
        if (text[i] == Char('\n') || (text[i] == Char('\r') && (i + 1 == text.size() || text[i + 1] != Char('\n'))))
            ++breaks;
    return breaks;
}

// XML's blanks: space, tab, line feed, carriage return.
bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Only a view of the bytes is kept, so they must outlive the cutter. The 10 added below is the
// length of "<Documents", which puts the search behind that tag's name.
TDocumentCutter::TDocumentCutter(std::string_view bytes) : fBytes(bytes) {
    const size_t documents = bytes.find("<Documents");
    if (documents != std::string_view::npos) fFrom = documents + 10;
}

size_t TDocumentCutter::FindEndTag(size_t from, size_t* after) const {
    for (size_t at = fBytes.find("</Document", from); at != std::string_view::npos;
         at = fBytes.find("</Document", at + 1)) {
        // The same ten characters also begin "</Documents>", so only blanks and then ">" may
        // follow: "</Document >" is taken, "</Documents>" is passed over.
        size_t i = at + 10;
        while (i < fBytes.size() && IsXmlBlank(fBytes[i])) ++i;
        if (i < fBytes.size() && fBytes[i] == '>') {
            *after = i + 1;
            return at;
        }
    }
    return std::string_view::npos;
}

// The counters only move forward and each byte is read once, so positions must be asked for in
// rising order; an earlier one leaves the counts as they are.
void TDocumentCutter::CountTo(size_t position) {
    if (position <= fCounted) return;
    fLine += CountXmlLineBreaks(fBytes, fCounted, position);
    // UTF-8 continuation bytes (10xxxxxx) are left out, so a two-byte "é" adds one character.
    for (size_t i = fCounted; i < position; ++i)
        if ((static_cast<unsigned char>(fBytes[i]) & 0xC0) != 0x80) ++fCharacters;
    fCounted = position;
}

bool TDocumentCutter::Next(Piece* piece) {
    while (fFrom != std::string_view::npos) {
        const size_t at = fBytes.find("<Document", fFrom);
        if (at == std::string_view::npos) break;
        if (fBytes.compare(at, 10, "<Documents") == 0) {
            fFrom = at + 1;
            continue;
        }
        bool empty = false;
        const size_t tagEnd = FindXmlTagEnd(fBytes, at, empty);
        size_t after = std::string_view::npos;
        const size_t close = empty ? tagEnd : FindEndTag(at, &after);
        // Counting up to the start comes before the check for a missing end, because the failure
        // branch records the start's character position too.
        CountTo(at);
        if (close == std::string_view::npos) {
            // an element without its end: the cutting stops here
            fShort = true;
            fShortStart = at;
            fShortStartCharacter = fCharacters;
            break;
        }
        Piece found;
        found.start = at;
        found.close = close;
        found.end = empty ? tagEnd + 1 : after;
        found.line = fLine;
        found.startCharacter = fCharacters;
        // This moves the shared counters on to the end tag, so the line and character of the start
        // had to be copied before it.
        CountTo(found.close);
        found.closeCharacter = fCharacters;
        fFrom = found.end;
        *piece = found;
        return true;
    }
    // Later calls return false at once, and the caller's piece is left untouched.
    fFrom = std::string_view::npos;
    return false;
}

TProjectText::TProjectText(std::u32string text) {
    // A single character of 256 or more makes the whole text wide; otherwise each character is
    // stored as the byte of its value.
    if (std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 256; })) {
        fNarrowText.reserve(text.size());
        for (char32_t c : text) fNarrowText.push_back(static_cast<char>(c));
    } else {
        fWide = true;
        fWideText = std::move(text);
    }
}

TProjectText TProjectText::FromBytes(std::string bytes) {
    TProjectText result;
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        result.fNarrowText = std::move(bytes);
        // In pure ASCII a character's position is also its byte's position in the file, which is
        // what GetFileBytes relies on.
        result.fFileBytes = result.fOfBytes = true;
        return result;
    }
    std::u32string text;
    if (!HostUnicode::DecodeUTF8(bytes, text)) {
        // Latin-1: one character a byte, as the bytes are
        result.fNarrowText = std::move(bytes);
        result.fOfBytes = true;
        return result;
    }
    // The file's bytes are released before the constructor builds its own form of the text, so the
    // two are not in memory together.
    bytes = std::string();
    return TProjectText(std::move(text));
}

int32 TProjectText::Find(const std::u32string& pattern, int32 start) const {
    if (pattern.empty() || start >= Length()) return -1;
    if (start < static_cast<int32>(fForgotten)) start = static_cast<int32>(fForgotten);
    // The first search for a pattern lists its occurrences in the held text; later ones only
    // search that sorted list. The list holds positions in the whole text, so it stays right when
    // Forget moves fBase.
    auto it = fOccurrences.find(pattern);
    if (it == fOccurrences.end()) {
        // the held text's occurrences: nothing before it is asked for
        std::vector<int32> positions;
        const int32 base = static_cast<int32>(fBase);
        if (fWide) {
            for (size_t at = fWideText.find(pattern); at != std::u32string::npos; at = fWideText.find(pattern, at + 1))
                positions.push_back(base + static_cast<int32>(at));
        } else if (std::all_of(pattern.begin(), pattern.end(), [](char32_t c) { return c < 256; })) {
            std::string narrow;
            for (char32_t c : pattern) narrow.push_back(static_cast<char>(c));
            ForEachOccurrence(fNarrowText, narrow,
                              [&](size_t at) { positions.push_back(base + static_cast<int32>(at)); });
        }
        it = fOccurrences.emplace(pattern, std::move(positions)).first;
    }
    const std::vector<int32>& positions = it->second;
    auto found = std::lower_bound(positions.begin(), positions.end(), start);
    return found == positions.end() ? -1 : *found;
}

// Forgetting only moves forward. fForgotten advances at once, while the text itself may be cut
// later, so readers must check against fForgotten and turn positions into indexes with fBase.
void TProjectText::Forget(int32 position) {
    if (position <= static_cast<int32>(fForgotten)) return;
    fForgotten = std::min(static_cast<size_t>(position), static_cast<size_t>(Length()));
    // Occurrences before it are dropped once they are the most of their list.
    for (auto& entry : fOccurrences) {
        std::vector<int32>& positions = entry.second;
        const auto live = std::lower_bound(positions.begin(), positions.end(), static_cast<int32>(fForgotten));
        // Of 10 occurrences, 5 passed ones stay and 6 are erased, which keeps the cost of moving
        // the rest low over many calls.
        if (static_cast<size_t>(live - positions.begin()) * 2 > positions.size()) {
            positions.erase(positions.begin(), live);
            positions.shrink_to_fit();
        }
    }
    const size_t gone = fForgotten - fBase;
    // The same rule for the text: with 1000 characters held, 500 forgotten ones stay and 501 are
    // cut.
    if (gone * 2 <= CountHeld()) return;
    if (fWide)
        fWideText = fWideText.substr(gone);
    else
        fNarrowText = fNarrowText.substr(gone);
    fBase = fForgotten;
}

void TProjectText::SetPattern(const char* asciiPattern) const {
    // A null pattern becomes an empty one, for which Find answers -1.
    const size_t length = asciiPattern ? std::strlen(asciiPattern) : 0;
    fPattern.resize(length);
    char32_t* const to = fPattern.data();
    for (size_t i = 0; i < length; ++i) to[i] = static_cast<unsigned char>(asciiPattern[i]);
}

int32 TProjectText::Find(const char* asciiPattern, int32 start) const {
    SetPattern(asciiPattern);
    return Find(fPattern, start);
}

bool16 TProjectText::IsAt(const char* asciiPattern, int32 position) const {
    if (position < static_cast<int32>(fForgotten)) return kFalse;
    size_t i = static_cast<size_t>(position);
    const size_t length = static_cast<size_t>(Length());
    for (const char* p = asciiPattern; *p; ++p, ++i)
        if (i >= length || At(i) != static_cast<unsigned char>(*p)) return kFalse;
    return kTrue;
}

int32 TProjectText::FindTagEnd(int32 position, bool& selfClosing) const {
    // The larger of the two is never below fBase, so the subtraction cannot wrap; the result is
    // turned back into a position in the whole text.
    const size_t from = std::max(fForgotten, position < 0 ? size_t(0) : static_cast<size_t>(position)) - fBase;
    const size_t end = fWide ? FindXmlTagEnd(std::u32string_view(fWideText), from, selfClosing)
                             : FindXmlTagEnd(std::string_view(fNarrowText), from, selfClosing);
    return end == std::string_view::npos ? -1 : static_cast<int32>(fBase + end);
}

PMString TProjectText::Substring(int32 position, int32 count) const {
    if (position < static_cast<int32>(fForgotten) || position >= Length() || count <= 0) return PMString();
    const size_t from = static_cast<size_t>(position) - fBase;
    // A count reaching past the end is cut short, so the result can be shorter than asked.
    if (fWide) return PMString(fWideText.substr(from, static_cast<size_t>(count)));
    const std::string_view cut = std::string_view(fNarrowText).substr(from, static_cast<size_t>(count));
    // each character below 256 is one UTF-16 unit of its own value
    fUnits.resize(cut.size());
    // Without the unsigned step, "é" (0xE9) could be widened as a negative char to 0xFFE9.
    for (size_t i = 0; i < cut.size(); ++i) fUnits[i] = static_cast<unsigned char>(cut[i]);
    return PMString(fUnits);
}

// The view points into the held text and is no longer valid once Forget cuts it. Unlike Substring,
// a range reaching past the end gives an empty view, not a shortened one.
std::string_view TProjectText::GetFileBytes(int32 position, int32 count) const {
    if (!fFileBytes || position < static_cast<int32>(fForgotten) || count <= 0 || position > Length() - count)
        return std::string_view();
    return std::string_view(fNarrowText).substr(static_cast<size_t>(position) - fBase, static_cast<size_t>(count));
}

PMString TProjectText::GetAttributeValue(const PMString& name, int32 start) const {
    // the name's characters, a pair of surrogates as one
    const std::u16string& units = name.GrabUTF16Buffer();
    fPattern.clear();
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, a single character as in the
            // wide text. A lone surrogate keeps its own value.
            fPattern.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            fPattern.push_back(u);
        }
    }
    return GetPatternAttributeValue(start);
}

PMString TProjectText::GetAttributeValue(const char* asciiName, int32 start) const {
    SetPattern(asciiName);
    return GetPatternAttributeValue(start);
}

PMString TProjectText::GetAttributeValue(const char* asciiName, int32 start, int32* valueAt) const {
    SetPattern(asciiName);
    return GetPatternAttributeValue(start, valueAt);
}

int32 TProjectText::CountLineBreaks(int32 from, int32 to) const {
    // Both ends are brought into the text that can still be read, so a range wholly before
    // fForgotten or past the end counts 0.
    const size_t first = std::max(fForgotten, from < 0 ? size_t(0) : static_cast<size_t>(from));
    const size_t last = std::min(static_cast<size_t>(Length()), to < 0 ? size_t(0) : static_cast<size_t>(to));
    if (first >= last) return 0;
    return fWide ? CountXmlLineBreaks(std::u32string_view(fWideText), first - fBase, last - fBase)
                 : CountXmlLineBreaks(std::string_view(fNarrowText), first - fBase, last - fBase);
}

int32 TProjectText::FindMark(Mark mark, int32 start) const {
    if (start >= Length()) return -1;
    if (start < static_cast<int32>(fForgotten)) start = static_cast<int32>(fForgotten);
    // One search is remembered for each mark. After one from 100 that found 140, starts from 100
    // to 140 answer 140 without reading; a start of 90 reads only 90 to 99 and, finding none
    // there, also answers 140.
    MarkSearch& last = fMarkSearches[mark];
    // every mark from the last start on is at or after what it found
    if (last.from >= 0 && start >= last.from && (last.found < 0 || start <= last.found)) return last.found;
    const char32_t first = mark == kEquals ? U'=' : U'"';
    const size_t held = CountHeld();
    // A search from before the last one's start reads up to it, and past it
    // finds what the last one found.
    size_t stop = held;
    int32 found = -1;
    if (last.from > start) {
        stop = static_cast<size_t>(last.from) - fBase;
        found = last.found;
    }
    for (size_t i = static_cast<size_t>(start) - fBase; i < stop; ++i) {
        const char32_t c = fWide ? fWideText[i] : static_cast<unsigned char>(fNarrowText[i]);
        if (c != first) continue;
        // The quote is looked for up to the end of the held text, not up to the stop, so an "="
        // just before the stop is still recognised.
        if (mark == kEquals &&
            (i + 1 >= held || (fWide ? fWideText[i + 1] : static_cast<unsigned char>(fNarrowText[i + 1])) != U'"'))
            continue;
        found = static_cast<int32>(fBase + i);
        break;
    }
    last = MarkSearch{start, found};
    return found;
}

PMString TProjectText::GetPatternAttributeValue(int32 start, int32* valueAt) const {
    // Set first, this lets a caller tell a missing value (-1) from an empty one, since both return
    // an empty string.
    if (valueAt) *valueAt = -1;
    const int32 at = Find(fPattern, start);
    if (at < 0) return PMString();
    const int32 equals = FindMark(kEquals, at);
    if (equals < 0) return PMString();
    // In <Page id="12"> the name id is found at 6 and the equals sign at 8, so the value opens at
    // 10; the closing quote at 12 gives a count of 2. The value is returned as written, with
    // entities left undecoded.
    const int32 open = equals + 2;
    // A value without its closing mark ends the look-up: nothing past the
    // text is read.
    const int32 close = FindMark(kQuote, open);
    if (close < 0) return PMString();
    if (valueAt) *valueAt = open;
    return Substring(open, close - open);
}
