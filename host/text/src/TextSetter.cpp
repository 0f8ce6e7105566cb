// Shaping, line breaking, hyphenation, tabs and alignment of a paragraph.
#include "TextSetter.h"

#include <hb.h>
#include <hyphen.h>
#include <linebreak.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "HostRegistration.h"
#include "LineBreaks.h"
#include "TextModel.h"
#include "WideString.h"

namespace textsetter {

namespace {

constexpr PMReal kEpsilon = 1e-6;
// Tabs without a stop of their own fall on every half inch.
constexpr PMReal kDefaultTabInterval = 36;
// The widest a tab gets (points).
constexpr PMReal kMaxTab = 10000;
constexpr UTF32TextChar kTab = 0x09;
constexpr UTF32TextChar kSoftHyphen = 0x00AD;
constexpr const char* kEnglishDictionary = "/usr/share/hyphen/hyph_en_US.dic";

struct Dictionaries {
    bool loaded = false;
    HyphenDict* english = nullptr;
};

Dictionaries& TheDictionaries() {
    static Dictionaries d;
    return d;
}

HyphenDict* EnglishDictionary() {
    Dictionaries& d = TheDictionaries();
    if (!d.loaded) d.english = hnj_hyphen_load(kEnglishDictionary);
    d.loaded = true;
    return d.english;
}

// One shaping buffer for every run (the host is single-threaded).
hb_buffer_t*& BufferSlot() {
    static hb_buffer_t* buffer = nullptr;
    return buffer;
}

hb_buffer_t* SharedBuffer() {
    hb_buffer_t*& b = BufferSlot();
    if (!b) b = hb_buffer_create();
    hb_buffer_clear_contents(b);
    return b;
}

// The dictionary's hyphenation points of a lower-case word, as counts of
// the letters before each (no points that change the spelling). Words
// already looked up are kept (up to kKeptWords, then the list starts
// again).
constexpr size_t kKeptWords = 50000;

std::unordered_map<std::string, std::vector<int32>>& KeptWords() {
    static std::unordered_map<std::string, std::vector<int32>> words;
    return words;
}

const std::vector<int32>& DictionaryPoints(HyphenDict* dict, const std::string& word) {
    auto& kept = KeptWords();
    auto it = kept.find(word);
    if (it != kept.end()) return it->second;
    if (kept.size() >= kKeptWords) kept.clear();
    std::vector<int32> points;
    std::vector<char> hyphens(word.size() + 5, 0);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    if (hnj_hyphen_hyphenate2(dict, word.c_str(), static_cast<int>(word.size()), hyphens.data(), nullptr, &rep, &pos,
                              &cut) == 0) {
        int32 letters = 0;
        for (size_t b = 0; b + 1 < word.size(); ++b) {
            // A point after the byte that ends a letter.
            const bool endsLetter = (static_cast<unsigned char>(word[b + 1]) & 0xC0) != 0x80;
            if (!endsLetter) continue;
            ++letters;
            if ((hyphens[b] & 1) && !(rep && rep[b])) points.push_back(letters);
        }
    }
    if (rep) {
        for (size_t k = 0; k < word.size(); ++k) free(rep[k]);
        free(rep);
    }
    free(pos);
    free(cut);
    return kept.emplace(word, std::move(points)).first->second;
}

void ReleaseDictionary() {
    KeptWords().clear();
    if (BufferSlot()) hb_buffer_destroy(BufferSlot());
    BufferSlot() = nullptr;
    Dictionaries& d = TheDictionaries();
    if (d.english) hnj_hyphen_free(d.english);
    d = Dictionaries();
    textfaces::ReleaseFaces();
}

void RegisterRelease() {
    static bool hooked = false;
    if (!hooked) HostModuleRegistrar::AddQuitHook(&ReleaseDictionary);
    hooked = true;
}

const HostModuleRegistrar gRegistrar(&RegisterRelease);

inline bool EndsLine(UTF32TextChar c) { return IsLineEnd(c); }

bool IsBlank(UTF32TextChar c) {
    return c == 0x20 || c == kTab || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x3000;
}

bool IsLetter(UTF32TextChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'' || c == 0x2019 ||
           (c >= 0xC0 && HostUnicode::ToLower(c) != HostUnicode::ToUpper(c));
}

bool IsSpecial(UTF32TextChar c) {
    return EndsLine(c) || c == kTab || c == TextChars::kAnchoredObject || c == TextChars::kTextVariable ||
           c == TextChars::kTable || c == TextChars::kTableContinued || c == kSoftHyphen;
}

int64& Settings() {
    static int64 count = 0;
    return count;
}

void AppendUTF8(std::string* out, UTF32TextChar c) {
    if (c < 0x80) {
        *out += static_cast<char>(c);
    } else if (c < 0x800) {
        *out += static_cast<char>(0xC0 | (c >> 6));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += static_cast<char>(0xE0 | (c >> 12));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (c >> 18));
        *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

size_t Mix(size_t h, size_t v) { return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2)); }

UTF32TextChar Shown(UTF32TextChar c, const CharStyle& s) {
    return s.capitalization != IDrawingStyle::kCapNormal ? HostUnicode::ToUpper(c) : c;
}

}  // namespace

bool CharStyle::operator==(const CharStyle& o) const {
    return face == o.face && pointSize == o.pointSize && size == o.size && horizontalScale == o.horizontalScale &&
           verticalScale == o.verticalScale && tracking == o.tracking && rise == o.rise &&
           capitalization == o.capitalization && ligatures == o.ligatures && noBreak == o.noBreak &&
           leading == o.leading && autoLeading == o.autoLeading && color == o.color && tint == o.tint &&
           underline == o.underline && strikethrough == o.strikethrough && underlineLine == o.underlineLine &&
           strikethroughLine == o.strikethroughLine;
}

bool RuleStyle::operator==(const RuleStyle& o) const {
    return on == o.on && weight == o.weight && color == o.color && tint == o.tint && offset == o.offset &&
           leftIndent == o.leftIndent && rightIndent == o.rightIndent && width == o.width;
}

bool ParaStyle::operator==(const ParaStyle& o) const {
    return alignment == o.alignment && leftIndent == o.leftIndent && rightIndent == o.rightIndent &&
           firstLineIndent == o.firstLineIndent && spaceBefore == o.spaceBefore && spaceAfter == o.spaceAfter &&
           hyphenationMode == o.hyphenationMode && hyphenateCapitalized == o.hyphenateCapitalized &&
           hyphenateAfterFirst == o.hyphenateAfterFirst && hyphenateBeforeLast == o.hyphenateBeforeLast &&
           shortestWord == o.shortestWord && english == o.english && tabs == o.tabs && keepTogether == o.keepTogether &&
           keepAllLines == o.keepAllLines && keepFirstLines == o.keepFirstLines && keepLastLines == o.keepLastLines &&
           keepWithNext == o.keepWithNext && startParagraph == o.startParagraph && ruleAbove == o.ruleAbove &&
           ruleBelow == o.ruleBelow;
}

bool ParaInput::operator==(const ParaInput& o) const {
    // The paragraph's styles are numbered in order of first use, so equal
    // paragraphs have equal numbers.
    return text == o.text && styleOfChar == o.styleOfChar && styles == o.styles && para == o.para && items == o.items;
}

size_t ParaInput::Hash() const {
    size_t h = std::hash<std::u32string_view>()(std::u32string_view(text.data(), text.size()));
    // A paragraph of one style mixes it in once, as one style per
    // character would.
    const size_t count = !styleOfChar.empty() ? styleOfChar.size() : text.empty() || styles.empty() ? 0 : 1;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && styleOfChar[i] == styleOfChar[i - 1]) continue;
        const CharStyle& s = StyleOf(i);
        h = Mix(h, i);
        h = Mix(h, reinterpret_cast<size_t>(s.face));
        h = Mix(h, std::hash<double>()(s.size));
    }
    return Mix(h, static_cast<size_t>(para.alignment));
}

SetParagraph::SetParagraph(ParaInput input) : SetParagraph(std::move(input), false) {}

SetParagraph::SetParagraph(ParaInput input, bool keepAdvances) : fIn(std::move(input)) {
    ++Settings();
    Shape();
    if (!keepAdvances) DropSummedAdvances();
}

void SetParagraph::DropSummedAdvances() {
    // Tracking, faces standing in, other scales and anchored objects'
    // room make sums that differ: those advances stay.
    if (fRuns.size() > 1) return;
    for (size_t k = 0; k < fAdvance.size(); ++k) {
        const PMReal sum = SumOfGlyphs(k);
        if (std::memcmp(&sum, &fAdvance[k], sizeof(PMReal)) != 0) return;
    }
    SettingVector<PMReal>().swap(fAdvance);
}

const PMReal* SetParagraph::AdvancesFrom(int32 from) const {
    if (!fAdvance.empty()) return fAdvance.data();
    static std::vector<PMReal> summed;
    const size_t n = fIn.text.size();
    summed.resize(n);
    // Summed as SumOfGlyphs sums them, through pointers and a scale of the
    // loop's own (a sum written could otherwise be the scale read back).
    PMReal* const out = summed.data();
    const int32* const first = fFirstGlyph.data();
    const PackedGlyph* const glyphs = fGlyphs.data();
    const bool runs = !fRuns.empty();
    const PMReal sx = runs ? fRuns.front().sx : 0;
    for (size_t k = static_cast<size_t>(std::max(from, 0)); k < n; ++k) {
        PMReal sum = 0;
        if (runs)
            for (int32 g = first[k]; g < first[k + 1]; ++g) sum += glyphs[g].advance * sx;
        out[k] = sum;
    }
    return out;
}

int64 CountSettings() { return Settings(); }

namespace {
// Characters that show no glyph of their own: no face is looked for them.
bool IsInvisible(UTF32TextChar c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c >= 0xE0000;
}
}  // namespace

void SetParagraph::ShapeWithFallback(int32 start, int32 end, const char32_t* text, int32 at) {
    const CharStyle& style = fIn.StyleOf(static_cast<size_t>(at));
    const textfaces::Face* primary = style.face;
    auto faceOf = [&](int32 k) {
        const UTF32TextChar c = Shown(text[static_cast<size_t>(k)], style);
        // The face's kept coverage answers most characters at once.
        if (primary && c < primary->coverage.size() && primary->coverage[c] == 2) return primary;
        if (!primary || IsInvisible(c) || textfaces::HasGlyph(primary, c)) return primary;
        if (const textfaces::Face* other = textfaces::FindFallbackFace(primary, c)) return other;
        if (std::find(fMissing.begin(), fMissing.end(), c) == fMissing.end()) fMissing.push_back(c);
        return primary;
    };
    const bool own = text == fIn.text.data();
    for (int32 k = start; k < end;) {
        const textfaces::Face* face = faceOf(k);
        int32 j = k + 1;
        while (j < end && faceOf(j) == face) ++j;
        ShapeRun(k, j, text, own ? k : at, face);
        k = j;
    }
}

void SetParagraph::ShapeRun(int32 start, int32 end, const char32_t* text, int32 at, const textfaces::Face* face) {
    // [start, end) of `text` is shaped; its glyphs belong to the characters
    // from `at` (or all to `at` when the text is not the paragraph's own).
    const bool own = text == fIn.text.data();
    const CharStyle& style = fIn.StyleOf(static_cast<size_t>(at));
    if (!face || !face->hb || end <= start) return;
    // The characters as shown: capitals set them in upper case (a copy);
    // else the text itself, without its surroundings as context.
    std::vector<char32_t> shown;
    const char32_t* chars = text + start;
    const int length = end - start;
    if (style.capitalization != IDrawingStyle::kCapNormal) {
        shown.reserve(static_cast<size_t>(length));
        for (int i = start; i < end; ++i) shown.push_back(Shown(text[i], style));
        chars = shown.data();
    }
    hb_buffer_t* buf = SharedBuffer();
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(chars), length, 0, length);
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_feature_t features[2];
    unsigned nFeatures = 0;
    if (!style.ligatures) {
        hb_feature_from_string("-liga", -1, &features[nFeatures++]);
        hb_feature_from_string("-clig", -1, &features[nFeatures++]);
    }
    hb_shape(face->hb, buf, features, nFeatures);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    const PMReal scale = style.size / face->unitsPerEm;
    const PMReal sx = scale * style.horizontalScale, sy = scale * style.verticalScale;
    if (fRuns.empty() || fRuns.back().face != face || fRuns.back().sx != sx || fRuns.back().sy != sy)
        fRuns.push_back(GlyphRun{face, sx, sy, static_cast<uint32>(fGlyphs.size())});
    // The glyphs go straight into their places: the loop reads and writes
    // through pointers of its own, each glyph's record written field by field.
    const size_t firstGlyph = fGlyphs.size();
    fGlyphs.resize(firstGlyph + count);
    PackedGlyph* glyphs = fGlyphs.data() + firstGlyph;
    int32* glyphCounts = fFirstGlyph.data() + 1;
    PMReal* advances = fAdvance.data();
    for (unsigned g = 0; g < count; ++g) {
        const size_t o = static_cast<size_t>(own ? start + static_cast<int32>(info[g].cluster) : at);
        const hb_glyph_position_t& p = pos[g];
        if (p.x_offset != 0 || p.y_offset != 0)
            fShifts.push_back(GlyphShift{static_cast<uint32>(firstGlyph + g), p.x_offset, p.y_offset});
        ++glyphCounts[o];  // counted here, summed once the paragraph is shaped
        advances[o] += p.x_advance * sx;
        glyphs[g].id = info[g].codepoint;
        glyphs[g].advance = p.x_advance;
    }
    const PMReal track = style.tracking / 1000 * style.size;
    // Adding no tracking leaves every advance as it is.
    if (track == 0) return;
    if (own)
        for (int32 i = start; i < end; ++i) fAdvance[static_cast<size_t>(i)] += track;
    else
        fAdvance[static_cast<size_t>(at)] += track * static_cast<PMReal>(end - start);
}

void SetParagraph::Shape() {
    const int32 n = static_cast<int32>(fIn.text.size());
    fFirstGlyph.assign(static_cast<size_t>(n) + 1, 0);
    fAdvance.assign(static_cast<size_t>(n), 0);
    fGlyphs.reserve(static_cast<size_t>(n));
    for (int32 i = 0; i < n;) {
        const UTF32TextChar c = fIn.text[static_cast<size_t>(i)];
        if (!IsSpecial(c)) {
            int32 j = i + 1;
            while (j < n && !IsSpecial(fIn.text[static_cast<size_t>(j)]) &&
                   fIn.CharStyleIndex(static_cast<size_t>(j)) == fIn.CharStyleIndex(static_cast<size_t>(i)))
                ++j;
            ShapeWithFallback(i, j, fIn.text.data(), i);
            i = j;
            continue;
        }
        for (const ItemBox& item : fIn.items) {
            if (item.offset != i) continue;
            if (c == TextChars::kAnchoredObject)
                fAdvance[static_cast<size_t>(i)] = item.placement == 0 ? item.width : 0;
            if (c == TextChars::kTextVariable)
                ShapeWithFallback(0, static_cast<int32>(item.text.size()), item.text.data(), i);
        }
        ++i;
    }
    // Glyphs come in character order: each character's first glyph is the
    // count of those before it.
    for (size_t o = 1; o < fFirstGlyph.size(); ++o) fFirstGlyph[o] += fFirstGlyph[o - 1];
    fBreaks.assign(static_cast<size_t>(n), LINEBREAK_NOBREAK);
    SetLineBreaks(fIn.text.data(), static_cast<size_t>(n), fIn.para.english ? "en" : nullptr, fBreaks.data());
    const bool anyNoBreak =
        std::any_of(fIn.styles.begin(), fIn.styles.end(), [](const CharStyle& s) { return s.noBreak != kFalse; });
    for (int32 i = 0; anyNoBreak && i + 1 < n; ++i)
        if (fIn.StyleOf(static_cast<size_t>(i)).noBreak && fIn.StyleOf(static_cast<size_t>(i + 1)).noBreak)
            fBreaks[static_cast<size_t>(i)] = LINEBREAK_NOBREAK;
}

Glyph SetParagraph::FindGlyphOf(int32 offset, int32 n) const {
    const uint32 g = static_cast<uint32>(fFirstGlyph[static_cast<size_t>(offset)] + n);
    const GlyphRun& run = *(
        std::upper_bound(fRuns.begin(), fRuns.end(), g, [](uint32 at, const GlyphRun& r) { return at < r.first; }) - 1);
    Glyph out;
    out.face = run.face;
    out.id = fGlyphs[g].id;
    out.offset = offset;
    out.advance = fGlyphs[g].advance * run.sx;
    if (!fShifts.empty()) {
        auto shift = std::lower_bound(fShifts.begin(), fShifts.end(), g,
                                      [](const GlyphShift& s, uint32 at) { return s.glyph < at; });
        if (shift != fShifts.end() && shift->glyph == g) {
            out.dx = shift->dx * run.sx;
            out.dy = shift->dy * run.sy;
        }
    }
    return out;
}

const Glyph* SetParagraph::GlyphsOf(int32 offset, int32* count) const {
    *count = CountGlyphsOf(offset);
    if (*count <= 0) return nullptr;
    // Unpacked into space shared by all paragraphs (the host is single-threaded).
    static std::vector<Glyph> unpacked;
    unpacked.clear();
    for (int32 n = 0; n < *count; ++n) unpacked.push_back(GetGlyphOf(offset, n));
    return unpacked.data();
}

Glyph SetParagraph::HyphenFor(int32 offset) const {
    Glyph g;
    const CharStyle& style = fIn.StyleOf(static_cast<size_t>(offset));
    if (!style.face || !style.face->hb) return g;
    hb_codepoint_t id = 0;
    if (!hb_font_get_nominal_glyph(style.face->hb, '-', &id)) return g;
    g.face = style.face;
    g.id = id;
    g.offset = offset;
    g.advance =
        hb_font_get_glyph_h_advance(style.face->hb, id) * style.size / style.face->unitsPerEm * style.horizontalScale;
    return g;
}

std::vector<Glyph> SetParagraph::ShapeInStyle(int32 offset, const std::u32string& text) const {
    std::vector<Glyph> out;
    const CharStyle& style = fIn.StyleOf(static_cast<size_t>(offset));
    if (!style.face || !style.face->hb || text.empty()) return out;
    hb_buffer_t* buf = SharedBuffer();
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_shape(style.face->hb, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    const PMReal scale = style.size / style.face->unitsPerEm;
    for (unsigned g = 0; g < count; ++g) {
        Glyph glyph;
        glyph.face = style.face;
        glyph.id = info[g].codepoint;
        glyph.offset = static_cast<int32>(info[g].cluster);
        glyph.advance = pos[g].x_advance * scale * style.horizontalScale;
        glyph.dx = pos[g].x_offset * scale * style.horizontalScale;
        glyph.dy = pos[g].y_offset * scale * style.verticalScale;
        out.push_back(glyph);
    }
    return out;
}

PMReal SetParagraph::HyphenWidth(int32 offset) const {
    const uint32 style = fIn.CharStyleIndex(static_cast<size_t>(offset));
    if (fHyphenWidths.size() != fIn.styles.size()) fHyphenWidths.assign(fIn.styles.size(), -1);
    if (fHyphenWidths[style] < 0) fHyphenWidths[style] = HyphenFor(offset).advance;
    return fHyphenWidths[style];
}

// Where the word [start, end) may take a hyphen: positions before which
// the line may end, by the dictionary and the paragraph's rules.
void SetParagraph::HyphenPoints(int32 start, int32 end, std::vector<int32>* out) const {
    out->clear();
    const ParaStyle& p = fIn.para;
    HyphenDict* dict = (p.hyphenationMode >= 2 && p.english) ? EnglishDictionary() : nullptr;
    if (!dict) return;
    // The letters of the word.
    int32 a = start;
    while (a < end && !IsLetter(fIn.text[static_cast<size_t>(a)])) ++a;
    int32 e = a;
    while (e < end && IsLetter(fIn.text[static_cast<size_t>(e)])) ++e;
    const int32 letters = e - a;
    if (letters < std::max(p.shortestWord, 2)) return;
    const UTF32TextChar first = fIn.text[static_cast<size_t>(a)];
    if (!p.hyphenateCapitalized && HostUnicode::ToLower(first) != first) return;
    static std::string word;  // kept between words
    word.clear();
    for (int32 k = a; k < e; ++k) AppendUTF8(&word, HostUnicode::ToLower(fIn.text[static_cast<size_t>(k)]));
    for (int32 before : DictionaryPoints(dict, word)) {
        const int32 after = letters - before;
        if (before < std::max(p.hyphenateAfterFirst, 1) || after < std::max(p.hyphenateBeforeLast, 1)) continue;
        const int32 at = a + before;
        if (GlyphCountOf(static_cast<size_t>(at)) > 0) out->push_back(at);
    }
}

PMReal SetParagraph::XOf(const SetLine& line, int32 offset) const {
    PMReal x = line.left;
    size_t tab = 0;
    for (int32 k = line.start; k < offset && k < line.end; ++k) {
        const UTF32TextChar c = fIn.text[static_cast<size_t>(k)];
        if (EndsLine(c)) continue;
        if (c == kTab) {
            x += tab < line.tabAdvances.size() ? line.tabAdvances[tab] : 0;
            ++tab;
            continue;
        }
        x += AdvanceOf(k);
        if (IsWordSpace(c) && k >= line.stretchFrom && k < line.stretchTo) x += line.spaceExtra;
    }
    return x;
}

namespace {
// Starts reading the first bytes (up to 4 KB) of the data.
void Fetch(const void* data, size_t bytes) {
    constexpr size_t kLine = 64, kMost = 4096;
    for (size_t o = 0; o < std::min(bytes, kMost); o += kLine) __builtin_prefetch(static_cast<const char*>(data) + o);
}
}  // namespace

void SetParagraph::PrefetchRecord() const { Fetch(this, sizeof(*this)); }

void SetParagraph::PrefetchForLines() const {
    const size_t n = fIn.text.size();
    Fetch(fIn.text.data(), n * sizeof(char32_t));
    Fetch(fIn.styleOfChar.data(), fIn.styleOfChar.size() * sizeof(uint32));
    // advances not kept are summed from the glyphs
    if (fAdvance.empty())
        Fetch(fGlyphs.data(), fGlyphs.size() * sizeof(PackedGlyph));
    else
        Fetch(fAdvance.data(), fAdvance.size() * sizeof(PMReal));
    Fetch(fFirstGlyph.data(), (n + 1) * sizeof(int32));
    Fetch(fBreaks.data(), n);
    Fetch(fLines.data(), fLines.size() * sizeof(fLines[0]));
}

const SetLines& SetParagraph::LinesAt(int32 from, PMReal width) {
    for (const auto& e : fLines)
        if (e.first.first == from && e.first.second == width) return e.second;
    ++Settings();
    fLines.emplace_back(std::make_pair(from, width), Break(from, width));
    return fLines.back().second;
}

SetLines SetParagraph::Break(int32 from, PMReal width) {
    // The lines are gathered in space kept between paragraphs, then kept
    // in a block of their exact size.
    static std::vector<SetLine> lines;
    lines.clear();
    const SettingText& text = fIn.text;
    const ParaStyle& para = fIn.para;
    const int32 n = static_cast<int32>(text.size());
    auto styleAt = [&](int32 i) -> const CharStyle& { return fIn.StyleOf(static_cast<size_t>(i)); };
    // The advances read here and below: the kept ones, or their sums in
    // space kept between paragraphs.
    const PMReal* const advances = AdvancesFrom(from);
    // A character that continues a cluster (a ligature's second letter)
    // cannot start a line.
    auto continues = [&](int32 i) {
        return !IsSpecial(text[static_cast<size_t>(i)]) && GlyphCountOf(static_cast<size_t>(i)) == 0 &&
               styleAt(i).face != nullptr;
    };
    // The width from i to the next tab or line end (or, for a character
    // tab, to its alignment character).
    auto segment = [&](int32 i, UTF32TextChar alignTo) {
        PMReal w = 0;
        for (int32 k = i; k < n; ++k) {
            const UTF32TextChar c = text[static_cast<size_t>(k)];
            if (c == kTab || EndsLine(c) || (alignTo && c == alignTo)) break;
            w += advances[k];
        }
        return w;
    };
    // Scratch space kept between paragraphs. A line writes xBefore and
    // advance for each character it looks at before reading them back;
    // only a tab's stop needs a value ahead (none).
    const bool hasTabs = std::find(text.begin(), text.end(), kTab) != text.end();
    static std::vector<int32> stopOf;
    static std::vector<PMReal> xBefore;
    static std::vector<PMReal> advance;
    if (hasTabs) stopOf.assign(static_cast<size_t>(n), -1);
    xBefore.resize(static_cast<size_t>(n) + 1);
    advance.resize(static_cast<size_t>(n));
    auto tabAdvance = [&](int32 i, PMReal at) {
        for (int32 s = 0; s < para.tabs.size(); ++s) {
            const TabStop& stop = para.tabs[s];
            if (stop.position <= at + kEpsilon) continue;
            stopOf[static_cast<size_t>(i)] = s;
            PMReal target = stop.position;
            switch (stop.alignment) {
                case 1:
                    target -= segment(i + 1, 0) / 2;
                    break;
                case 2:
                    target -= segment(i + 1, 0);
                    break;
                case 3:
                    target -= segment(i + 1, stop.alignToChar ? stop.alignToChar : UTF32TextChar('.'));
                    break;
                default:
                    break;
            }
            return std::isfinite(target) ? std::clamp<PMReal>(target - at, 0, kMaxTab) : 0;
        }
        return (std::floor(at / kDefaultTabInterval + kEpsilon) + 1) * kDefaultTabInterval - at;
    };

    static std::vector<int32> points;  // a word's hyphenation points
    // The rows of items that take lines of their own (table rows).
    static std::vector<PMReal> rowHeight;
    bool rows = false;
    for (const ItemBox& item : fIn.items) rows = rows || item.row;
    if (rows) {
        rowHeight.assign(static_cast<size_t>(n), -1);
        for (const ItemBox& item : fIn.items)
            if (item.row && item.offset >= 0 && item.offset < n)
                rowHeight[static_cast<size_t>(item.offset)] = item.height;
    }

    for (int32 p = from; p < n;) {
        SetLine line;
        line.start = p;
        const PMReal lineLeft = para.leftIndent + (p == 0 ? para.firstLineIndent : 0);
        const PMReal avail = width - lineLeft - para.rightIndent;
        PMReal x = 0;
        int32 lastBreak = -1;
        int32 end = -1;
        // Does not fit at i: hyphenate the word, else break at the last
        // opportunity, else before this character.
        auto overflow = [&](int32 i) {
            const int32 wordStart = lastBreak > p ? lastBreak : p;
            int32 wordEnd = i;
            while (wordEnd < n && fBreaks[static_cast<size_t>(wordEnd)] == LINEBREAK_NOBREAK) ++wordEnd;
            int32 hyphenAt = -1;
            HyphenPoints(wordStart, std::min(wordEnd + 1, n), &points);
            for (int32 h : points)
                if (h > p && h <= i && xBefore[static_cast<size_t>(h)] + HyphenWidth(h - 1) <= avail + kEpsilon)
                    hyphenAt = h;
            if (hyphenAt > 0) {
                line.hyphenated = kTrue;
                return hyphenAt;
            }
            return lastBreak > p ? lastBreak : i;
        };
        // The loop reads and writes through pointers of its own, and takes
        // the characters that are neither blanks, tabs, line ends nor rows
        // (most) the short way.
        const char32_t* const chars = text.data();
        const char* const breaks = fBreaks.data();
        PMReal* const before = xBefore.data();
        PMReal* const widths = advance.data();
        const PMReal fits = avail + kEpsilon;
        for (int32 i = p; i < n; ++i) {
            const UTF32TextChar c = chars[i];
            before[i] = x;
            if (c > 0x20 && c < 0x2000 && !rows) {
                const PMReal adv = advances[i];
                widths[i] = adv;
                if (i > p && x + adv > fits && !continues(i)) {
                    end = overflow(i);
                    break;
                }
                x += adv;
                if (breaks[i] == LINEBREAK_ALLOWBREAK) lastBreak = i + 1;
                continue;
            }
            if (EndsLine(c)) {
                end = i + 1;
                break;
            }
            if (rows && rowHeight[static_cast<size_t>(i)] >= 0) {
                // A row stands on a line of its own (with the line end after it).
                widths[i] = 0;
                end = i > p ? i : (i + 1 < n && EndsLine(chars[i + 1]) ? i + 2 : i + 1);
                break;
            }
            const PMReal adv = c == kTab ? tabAdvance(i, lineLeft + x) : advances[i];
            widths[i] = adv;
            if (!IsBlank(c) && i > p && x + adv > fits && !continues(i)) {
                end = overflow(i);
                break;
            }
            x += adv;
            if (breaks[i] == LINEBREAK_ALLOWBREAK) lastBreak = i + 1;
        }
        if (end < 0) end = n;
        while (end < n && end > p + 1 && continues(end)) --end;
        if (end > p && text[static_cast<size_t>(end - 1)] == kSoftHyphen && !EndsLine(text[static_cast<size_t>(end)]))
            line.hyphenated = kTrue;
        line.end = end;

        // Width and tabs; blanks at the line's end hang (a tab does not).
        int32 lastInk = p;
        auto inkTo = [&](int32 k) {
            line.naturalWidth = xBefore[static_cast<size_t>(k)] + advance[static_cast<size_t>(k)];
            lastInk = k + 1;
        };
        if (hasTabs) {
            for (int32 k = p; k < end; ++k) {
                const UTF32TextChar c = text[static_cast<size_t>(k)];
                if (c == kTab) {
                    line.tabAdvances.push_back(advance[static_cast<size_t>(k)]);
                    line.tabStops.push_back(stopOf[static_cast<size_t>(k)]);
                }
                if ((!IsBlank(c) || c == kTab) && !EndsLine(c)) inkTo(k);
            }
        } else {
            // The width is that up to the line's last ink.
            for (int32 k = end - 1; k >= p; --k) {
                const UTF32TextChar c = text[static_cast<size_t>(k)];
                if (!IsBlank(c) && !EndsLine(c)) {
                    inkTo(k);
                    break;
                }
            }
        }
        if (line.hyphenated) line.naturalWidth += HyphenWidth(end - 1);

        // Leading and the line's ascent and descent.
        for (int32 k = p; k < end; ++k) {
            // A run of characters in one style counts once.
            const uint32 style = fIn.CharStyleIndex(static_cast<size_t>(k));
            if (fIn.styleOfChar.empty()) k = end - 1;
            while (k + 1 < end && fIn.styleOfChar[static_cast<size_t>(k) + 1] == style) ++k;
            const CharStyle& s = fIn.styles[style];
            const PMReal lead = s.leading > 0 ? s.leading : s.pointSize * s.autoLeading / 100;
            line.height = std::max(line.height, lead);
            const PMReal asc = (s.face ? s.face->ascender : 0.8) * s.size * s.verticalScale + s.rise;
            const PMReal desc = -(s.face ? s.face->descender : -0.2) * s.size * s.verticalScale - s.rise;
            line.ascent = std::max(line.ascent, asc);
            line.descent = std::max(line.descent, desc);
        }
        // Anchored objects: an inline one stands on the baseline, so the
        // line is at least as high as it and the descent below it; one
        // above the line adds its space before and height above the text.
        for (const ItemBox& item : fIn.items) {
            if (item.offset < p || item.offset >= end ||
                text[static_cast<size_t>(item.offset)] != TextChars::kAnchoredObject)
                continue;
            if (item.placement == 0) {
                line.height = std::max(line.height, item.height + line.descent);
                line.ascent = std::max(line.ascent, item.height);
            } else if (item.placement == 2) {
                line.aboveRoom += item.spaceBefore + item.height;
            }
        }
        line.height += line.aboveRoom;
        // A row's line is as high as the row; its top is the row's top.
        if (rows && rowHeight[static_cast<size_t>(p)] >= 0) {
            line.row = kTrue;
            line.height = rowHeight[static_cast<size_t>(p)];
            line.ascent = 0;
            line.descent = line.height;
        }

        // Alignment: the last line of a paragraph (and a line ended by a
        // forced break) follows the last-line rule of justified alignments.
        const bool last = end > 0 && EndsLine(text[static_cast<size_t>(end - 1)]);
        const PMReal room = avail - line.naturalWidth;
        int32 align = para.alignment;
        if (align >= 4 && align <= 6 && last) align -= 4;  // left, centre, right
        line.left = lineLeft;
        if (room > 0) {
            if (align == 1) line.left += room / 2;
            if (align == 2 || align == 9) line.left += room;
            if (align >= 3 && align <= 6) {
                int32 from2 = p;
                for (int32 k = p; hasTabs && k < lastInk; ++k)
                    if (text[static_cast<size_t>(k)] == kTab) from2 = k + 1;
                int32 spaces = 0;
                for (int32 k = from2; k < lastInk; ++k)
                    if (IsWordSpace(text[static_cast<size_t>(k)])) ++spaces;
                if (spaces > 0) {
                    line.spaceExtra = room / spaces;
                    line.stretchFrom = from2;
                    line.stretchTo = lastInk;
                    line.stretchCount = spaces;
                }
            }
        }
        lines.push_back(std::move(line));
        p = end;
    }
    return SetLines(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

}  // namespace textsetter
