// Setting a story's paragraphs into lines: shaping (HarfBuzz), Unicode line
// breaking (libunibreak), hyphenation (libhyphen), tabs, indents and
// alignment. The composition (TextComposition.cpp) places the lines in the
// frames; the outputs draw them (OutputRender.cpp). Internal to the host
// library.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Composition.h"
#include "SettingMemory.h"
#include "TextAttributes.h"
#include "TextFaces.h"
#include "TextModel.h"
#include "UIDRef.h"

namespace textsetter {

// A character's formatting as the composition uses it.
struct CharStyle {
    const textfaces::Face* face = nullptr;
    PMReal pointSize = 12;  // the size the leading follows
    PMReal size = 12;       // the size the glyphs are set in (position, small capitals)
    PMReal horizontalScale = 1;
    PMReal verticalScale = 1;
    PMReal tracking = 0;  // thousandths of an em
    PMReal rise = 0;      // baseline shift and position, upwards
    int32 capitalization = 0;
    bool16 ligatures = kTrue;
    bool16 noBreak = kFalse;
    PMReal leading = 0;        // 0: auto
    PMReal autoLeading = 120;  // percent of the point size
    UID color;
    PMReal tint = 100;
    bool16 underline = kFalse;
    bool16 strikethrough = kFalse;
    // A line's own colour, tint, weight and offset (below the baseline for
    // an underline, above it for a strikethrough); invalid and 0 or less:
    // the text's colour and tint, the face's weight and offset.
    struct Decoration {
        UID color;
        PMReal tint = 0;
        PMReal weight = 0;
        PMReal offset = 0;
        bool operator==(const Decoration& o) const {
            return color == o.color && tint == o.tint && weight == o.weight && offset == o.offset;
        }
    };
    Decoration underlineLine;
    Decoration strikethroughLine;
    bool operator==(const CharStyle& o) const;
};

struct RuleStyle {
    bool16 on = kFalse;
    PMReal weight = 1;
    UID color;
    PMReal tint = 100;
    PMReal offset = 0;
    PMReal leftIndent = 0;
    PMReal rightIndent = 0;
    int32 width = 1;  // 1 column, 2 text
    bool operator==(const RuleStyle& o) const;
};

// A paragraph's formatting as the composition uses it.
struct ParaStyle {
    int32 alignment = 0;
    PMReal leftIndent = 0;
    PMReal rightIndent = 0;
    PMReal firstLineIndent = 0;
    PMReal spaceBefore = 0;
    PMReal spaceAfter = 0;
    int32 hyphenationMode = 0;  // 0 off, 1 manual (soft hyphens), 2 and 3 dictionary
    bool16 hyphenateCapitalized = kTrue;
    int32 hyphenateAfterFirst = 2;
    int32 hyphenateBeforeLast = 2;
    int32 shortestWord = 5;
    bool16 english = kTrue;  // the language has the installed dictionary
    TabStopTable tabs;
    bool16 keepTogether = kFalse;  // keep first and last lines apply
    bool16 keepAllLines = kFalse;
    int32 keepFirstLines = 1;
    int32 keepLastLines = 1;
    int32 keepWithNext = 0;
    int32 startParagraph = 0;  // 0 anywhere, 1 next column, 2..5 next frame
    RuleStyle ruleAbove;
    RuleStyle ruleBelow;
    bool operator==(const ParaStyle& o) const;
};

// Room an owned item takes: an anchored object's size, a variable's text,
// a table row's height.
struct ItemBox {
    int32 offset = 0;  // in the paragraph
    PMReal width = 0;
    PMReal height = 0;
    std::u32string text;  // a text variable's current text
    bool16 row = kFalse;  // a line of its own, `height` high (a table's row)
    // An anchored object: 0 inline (in the line, taking its width and
    // height), 1 custom (no room), 2 above the line (room above the line's
    // text: the space before and its height).
    int32 placement = 0;
    PMReal spaceBefore = 0;
    bool operator==(const ItemBox& o) const {
        return offset == o.offset && width == o.width && height == o.height && text == o.text && row == o.row &&
               placement == o.placement && spaceBefore == o.spaceBefore;
    }
};

// What a paragraph's setting depends on.
struct ParaInput {
    SettingText text;  // with its final break character
    // Index into styles per character; empty for a paragraph of one style
    // throughout (as CharStyleIndex reads it).
    SettingVector<uint32> styleOfChar;
    SettingVector<CharStyle> styles;
    ParaStyle para;
    std::vector<ItemBox> items;
    uint32 CharStyleIndex(size_t offset) const { return styleOfChar.empty() ? 0 : styleOfChar[offset]; }
    const CharStyle& StyleOf(size_t offset) const { return styles[CharStyleIndex(offset)]; }
    bool operator==(const ParaInput& o) const;
    size_t Hash() const;
};

struct Glyph {
    const textfaces::Face* face = nullptr;  // the style's face, or the face that stands in for it
    uint32 id = 0;
    int32 offset = 0;  // the character (cluster start) in the paragraph
    PMReal advance = 0;
    PMReal dx = 0;
    PMReal dy = 0;
};

// One line of a paragraph, offsets in the paragraph.
struct SetLine {
    int32 start = 0;
    int32 end = 0;
    PMReal height = 0;  // the leading
    PMReal ascent = 0;
    PMReal descent = 0;       // positive, below the baseline
    PMReal left = 0;          // x of the first character in the column
    PMReal naturalWidth = 0;  // without hanging blanks
    PMReal spaceExtra = 0;    // added to each word space in [stretchFrom, stretchTo)
    int32 stretchFrom = 0;
    int32 stretchTo = 0;
    int32 stretchCount = 0;  // the word spaces in [stretchFrom, stretchTo)
    bool16 hyphenated = kFalse;
    bool16 row = kFalse;              // the line of a table row (ItemBox::row)
    PMReal aboveRoom = 0;             // room above the text for objects anchored above the line
    std::vector<PMReal> tabAdvances;  // the width of each tab, in order
    std::vector<int32> tabStops;      // the stop each tab went to; -1 for a default stop
};
using SetLines = SettingVector<SetLine>;

// A paragraph shaped once; its lines for each width it was set at.
class SetParagraph {
public:
    // The advances are kept per character only where summing a
    // character's glyphs would not give them (see KeepsAdvances).
    explicit SetParagraph(ParaInput input);
    // For tests: keepAdvances keeps them whatever the paragraph, to compare
    // with the paragraph set the usual way.
    SetParagraph(ParaInput input, bool keepAdvances);
    const ParaInput& Input() const { return fIn; }
    // The lines from offset `from` in a column of the width.
    const SetLines& LinesAt(int32 from, PMReal width);
    // Starts reading what setting the paragraph's lines reads: placing
    // comes to each paragraph in turn, long after setting them all.
    void PrefetchForLines() const;
    // Starts reading the paragraph's own record, which PrefetchForLines reads.
    void PrefetchRecord() const;
    // The glyphs of the character (none for breaks, tabs, anchored objects),
    // valid until the next call.
    const Glyph* GlyphsOf(int32 offset, int32* count) const;
    // The same one by one: how many, and the nth (n below the count).
    int32 CountGlyphsOf(int32 offset) const {
        const size_t o = static_cast<size_t>(offset);
        return offset >= 0 && o + 1 < fFirstGlyph.size() ? GlyphCountOf(o) : 0;
    }
    Glyph GetGlyphOf(int32 offset, int32 n) const {
        if (fRuns.size() != 1 || !fShifts.empty()) return FindGlyphOf(offset, n);
        // one face and scale throughout, no glyph moved off its place
        const PackedGlyph& packed = fGlyphs[static_cast<size_t>(fFirstGlyph[static_cast<size_t>(offset)] + n)];
        Glyph out;
        out.face = fRuns.front().face;
        out.id = packed.id;
        out.offset = offset;
        out.advance = packed.advance * fRuns.front().sx;
        return out;
    }
    PMReal AdvanceOf(int32 offset) const {
        return fAdvance.empty() ? SumOfGlyphs(static_cast<size_t>(offset)) : fAdvance[static_cast<size_t>(offset)];
    }
    // True when the advances are kept per character; else each is the sum
    // of its character's glyphs (in one face and scale), bit for bit.
    bool KeepsAdvances() const { return !fAdvance.empty(); }
    // A glyph as HarfBuzz placed it (font units); its character is the one
    // whose glyphs it is among (fFirstGlyph), its face and scale those of
    // the run it falls in, its offsets (rare in the scripts set most) kept
    // apart: a Glyph's measures are the units times the run's scale.
    struct PackedGlyph {
        uint32 id = 0;
        int32 advance = 0;
    };
    // A paragraph set in one face and scale with no glyph moved off its
    // place, as GetGlyphOf reads it: character k's glyphs are
    // glyphs[firstGlyph[k], firstGlyph[k + 1]), each `advance` times `sx`.
    struct PlainGlyphs {
        const textfaces::Face* face = nullptr;
        PMReal sx = 0;
        const PackedGlyph* glyphs = nullptr;
        const int32* firstGlyph = nullptr;  // one more than the characters
        // Per character, as AdvanceOf; null when not kept: then each is
        // the sum of the character's glyphs, added in order from 0.
        const PMReal* advances = nullptr;
    };
    // False for a paragraph of more faces or scales, or moved glyphs.
    bool GetPlainGlyphs(PlainGlyphs* out) const {
        if (fRuns.size() != 1 || !fShifts.empty() || fFirstGlyph.size() != fIn.text.size() + 1) return false;
        out->face = fRuns.front().face;
        out->sx = fRuns.front().sx;
        out->glyphs = fGlyphs.data();
        out->firstGlyph = fFirstGlyph.data();
        out->advances = fAdvance.empty() ? nullptr : fAdvance.data();
        return true;
    }
    // Where the character of the line starts, from the column's left edge
    // (indents, alignment, tabs and justification as drawing places it).
    PMReal XOf(const SetLine& line, int32 offset) const;
    // The hyphen's glyph in the style of the character.
    Glyph HyphenFor(int32 offset) const;
    // The text shaped in the style of the character (a tab's leader).
    std::vector<Glyph> ShapeInStyle(int32 offset, const std::u32string& text) const;
    // The characters that no installed face has, in order of first use.
    const std::vector<UTF32TextChar>& MissingGlyphs() const { return fMissing; }

private:
    void Shape();
    // Shapes [start, end) of the text in the character's style, each piece
    // in the face that has its characters.
    void ShapeWithFallback(int32 start, int32 end, const char32_t* text, int32 at);
    void ShapeRun(int32 start, int32 end, const char32_t* text, int32 at, const textfaces::Face* face);
    SetLines Break(int32 from, PMReal width);
    PMReal HyphenWidth(int32 offset) const;
    // GetGlyphOf with the glyph's run looked up and its offsets.
    Glyph FindGlyphOf(int32 offset, int32 n) const;
    void HyphenPoints(int32 start, int32 end, std::vector<int32>* out) const;

    struct GlyphShift {
        uint32 glyph = 0;  // index in fGlyphs
        int32 dx = 0;
        int32 dy = 0;
    };
    struct GlyphRun {
        const textfaces::Face* face = nullptr;
        PMReal sx = 0;
        PMReal sy = 0;
        uint32 first = 0;  // its first glyph
    };
    int32 GlyphCountOf(size_t offset) const { return fFirstGlyph[offset + 1] - fFirstGlyph[offset]; }
    // The advance of the character as its glyphs sum it, in a paragraph of
    // one run (or none), as shaping summed it.
    PMReal SumOfGlyphs(size_t offset) const {
        if (fRuns.empty()) return 0;
        const PMReal sx = fRuns.front().sx;
        PMReal sum = 0;
        for (int32 g = fFirstGlyph[offset]; g < fFirstGlyph[offset + 1]; ++g)
            sum += fGlyphs[static_cast<size_t>(g)].advance * sx;
        return sum;
    }
    // Drops the advances when each is the sum of its glyphs bit for bit.
    void DropSummedAdvances();
    // The advances of [from, end of paragraph), in space kept between
    // paragraphs when they are not kept (index by offset).
    const PMReal* AdvancesFrom(int32 from) const;

    ParaInput fIn;
    SettingVector<PackedGlyph> fGlyphs;  // in character order
    SettingVector<GlyphShift> fShifts;   // by glyph
    SettingVector<GlyphRun> fRuns;
    // Per character and one past the last: a character's glyphs run to the
    // next one's first.
    SettingVector<int32> fFirstGlyph;
    SettingVector<PMReal> fAdvance;  // per character; empty when summed from the glyphs (KeepsAdvances)
    SettingVector<char> fBreaks;     // libunibreak's verdict after each character
    std::vector<UTF32TextChar> fMissing;
    mutable SettingVector<PMReal> fHyphenWidths;  // per style; below 0 until asked
    SettingVector<std::pair<std::pair<int32, PMReal>, SetLines>> fLines;
};

// Paragraphs shaped plus paragraphs broken at a new width, this host run.
int64 CountSettings();

// Characters with a meaning of their own for the setter.
inline bool IsLineEnd(UTF32TextChar c) {
    return c == TextChars::kParagraphEnd || c == TextChars::kForcedLineBreak || c == TextChars::kLineSeparator ||
           c == TextChars::kColumnBreak || c == TextChars::kFrameBreak || c == TextChars::kPageBreak;
}
inline bool IsWordSpace(UTF32TextChar c) { return c == 0x20 || c == 0xA0; }

}  // namespace textsetter

// ---- a story composed into its frames (TextComposition.cpp)

namespace textsetter {

// A composed line with what drawing it needs.
struct PlacedLine {
    std::shared_ptr<SetParagraph> paragraph;
    int32 paragraphStart = 0;  // in the story
    SetLine set;
    bool16 firstOfParagraph = kFalse;
    bool16 lastOfParagraph = kFalse;
};

// The composed lines the frame shows (frame kInvalidUID: the column of a
// story no frame shows) and, line for line, what drawing them needs; false
// for no story. The story's placed lines are kept with its composition, so
// asking for each frame of a thread in turn composes the story once.
bool16 GetPlacedFrameLines(const UIDRef& story, UID frame, std::vector<ComposedLine>* lines,
                           std::vector<PlacedLine>* placed);

// All the story's composed lines and placed lines (as GetPlacedFrameLines
// gives them frame by frame) with the frames of its thread: frames[f]
// shows lines [frameLines[f], frameLines[f + 1]). For drawing many frames
// of one story while nothing changes: the composition hands its placed
// lines over rather than copying them, and places them again when asked
// for them again.
struct PlacedStoryLines {
    std::vector<UID> frames;
    std::vector<size_t> frameLines;  // one more than frames
    std::vector<ComposedLine> lines;
    std::vector<PlacedLine> placed;
};
bool16 GetPlacedStoryLines(const UIDRef& story, PlacedStoryLines* out);

// The geometry of a text frame's columns (inner coordinates).
struct ColumnGeometry {
    int32 columns = 1;
    PMReal left = 0;  // the first column's left edge
    PMReal top = 0;
    PMReal width = 0;
    PMReal height = 0;
    PMReal gutter = 0;
};
ColumnGeometry GetColumnGeometry(const UIDRef& frame);

// What composition reads of a frame: its columns, vertical justification
// and column balance, as GetColumnGeometry, HostStories::
// GetVerticalJustification and HostStories::GetColumnBalance give them,
// read off a text frame's record in one look-up.
struct FrameSettings {
    ColumnGeometry columns;
    int32 verticalJustification = 0;  // top
    bool16 balance = kFalse;
};
FrameSettings GetFrameSettings(const UIDRef& frame);

}  // namespace textsetter
