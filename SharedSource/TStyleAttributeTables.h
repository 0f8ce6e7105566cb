// The style vocabulary of the Styles XML: which element or XML attribute
// carries which host text, table or cell attribute (by ClassID) and in
// which value form. The style builder reads these names into attribute
// lists and the style export writes the same attributes back under the
// same names, so each attribute is declared here once, for both sides.
//
// A table is an array of rows; a row names the element or XML attribute,
// its value form and up to four ClassIDs. What the four columns mean is
// the table's: the four sides or edges of a table or cell (left, top,
// right, bottom), or twin settings that share their names (underline and
// strikethrough, rule above and rule below, row and column patterns).
// A ClassID of 0 means the column has no such attribute.
//
// Rows stand in the order in which the export writes them; the builder
// matches children by name, so the order does not change what it reads.
// A row marked kReadOnly is never written; one marked kWriteOnly is
// written by the export and not read by the builder.
#pragma once
#include <cstring>
#include "HostTypes.h"

namespace TStyleAttr {

// ---------------------------------------------------------------- value words

enum WordUse : uint8 {
    kReadAndWrite = 0,
    kReadOnly = 1,   // the builder accepts the word; the export never writes it
    kWriteOnly = 2,  // the export writes the word; the builder does not take it
};

struct Word {
    const char* text;
    int32 value;
    WordUse use;
};

// A value that a reader does not set.
constexpr int32 kNoValue = INT32_MIN;

struct WordTable {
    const Word* words;
    int32 count;
    bool caseSensitive;
    // The builder's value for any other text; kNoValue: nothing is set.
    int32 otherValue;
};

// Paragraph alignment codes; 7 has no name.
inline constexpr Word kAlignmentWordList[] = {
    {"left", 0, kReadAndWrite},          {"center", 1, kReadAndWrite},       {"right", 2, kReadAndWrite},
    {"justify full", 3, kReadAndWrite},  {"justify left", 4, kReadAndWrite}, {"justify center", 5, kReadAndWrite},
    {"justify right", 6, kReadAndWrite}, {"towards spine", 8, kReadOnly},    {"away from spine", 9, kReadOnly},
};
inline constexpr WordTable kAlignmentWords = {kAlignmentWordList, 9, true, kNoValue};

// Capitalisation.
inline constexpr Word kCaseWordList[] = {
    {"Normal", 0, kReadAndWrite},
    {"SmallLowerCase", 1, kReadAndWrite},
    {"All", 2, kReadAndWrite},
    {"SmallEverything", 3, kReadAndWrite},
};
inline constexpr WordTable kCaseWords = {kCaseWordList, 4, true, 0};

// Character position.
inline constexpr Word kPositionWordList[] = {
    {"Normal", 0, kReadAndWrite},      {"Superscript", 1, kReadAndWrite}, {"Subscript", 2, kReadAndWrite},
    {"Superior", 3, kReadAndWrite},    {"Inferior", 4, kReadAndWrite},    {"Numerator", 5, kReadAndWrite},
    {"Denominator", 6, kReadAndWrite},
};
inline constexpr WordTable kPositionWords = {kPositionWordList, 7, true, 0};

// Hyphenation mode; empty text means the algorithm.
inline constexpr Word kHyphenationModeWordList[] = {
    {"Off", 0, kReadAndWrite},       {"Manual", 1, kReadAndWrite}, {"Dictionary", 2, kReadAndWrite},
    {"Algorithm", 3, kReadAndWrite}, {"", 3, kReadOnly},
};
inline constexpr WordTable kHyphenationModeWords = {kHyphenationModeWordList, 5, false, 3};

// Where a paragraph starts.
inline constexpr Word kStartParagraphWordList[] = {
    {"Anywhere", 0, kReadAndWrite},         {"In Next Column", 1, kReadAndWrite},
    {"On Next Page", 2, kReadAndWrite},     {"In Next Frame", 3, kReadAndWrite},
    {"On Next Odd Page", 4, kReadAndWrite}, {"On Next Even Page", 5, kReadAndWrite},
};
inline constexpr WordTable kStartParagraphWords = {kStartParagraphWordList, 6, false, 0};

// Width of a paragraph rule; any other text keeps the new attribute's
// initial value (kRuleWidthInitial).
inline constexpr Word kRuleWidthWordList[] = {
    {"Column", 1, kReadAndWrite},
    {"Text", 2, kReadAndWrite},
};
inline constexpr int32 kRuleWidthInitial = 0;
inline constexpr WordTable kRuleWidthWords = {kRuleWidthWordList, 2, false, kRuleWidthInitial};

// List type of bullets and numbering (the element's text).
inline constexpr Word kListTypeWordList[] = {
    {"Bulleted", 1, kReadAndWrite},
    {"Numbered", 2, kReadAndWrite},
};
inline constexpr WordTable kListTypeWords = {kListTypeWordList, 2, true, kNoValue};

// Numbering formats, named by the numbered list's BulletChar; the value
// is the ClassID of the host's numbering format.
inline constexpr Word kNumberingFormatWordList[] = {
    {"1", 0x1A477, kReadAndWrite}, {"01", 0x1A497, kReadAndWrite}, {"I", 0x1A478, kReadAndWrite},
    {"i", 0x1A479, kReadAndWrite}, {"A", 0x1A47A, kReadAndWrite},  {"a", 0x1A47B, kReadAndWrite},
};
inline constexpr WordTable kNumberingFormatWords = {kNumberingFormatWordList, 6, true, 0x1A477};

// Vertical justification of a cell. "Top" (0) is the host's default and
// is not set by the builder.
inline constexpr Word kVerticalJustificationWordList[] = {
    {"Top", 0, kWriteOnly},
    {"Center", 1, kReadAndWrite},
    {"Bottom", 2, kReadAndWrite},
    {"Justify", 3, kReadAndWrite},
};
inline constexpr WordTable kVerticalJustificationWords = {kVerticalJustificationWordList, 4, false, kNoValue};

// First-baseline offset of a cell; 3 has no name, "Leading" (0) is not set
// by the builder.
inline constexpr Word kFirstBaselineOffsetWordList[] = {
    {"Leading", 0, kWriteOnly},    {"Ascent", 1, kReadAndWrite}, {"CapHeight", 2, kReadAndWrite},
    {"XHeight", 4, kReadAndWrite}, {"Fixed", 5, kReadAndWrite},
};
inline constexpr WordTable kFirstBaselineOffsetWords = {kFirstBaselineOffsetWordList, 5, false, kNoValue};

// Alternating fills of a table: the pattern kind, and the column of the
// fill table it selects.
inline constexpr Word kFillPatternWordList[] = {
    {"Row", 0, kReadAndWrite},
    {"Column", 1, kReadAndWrite},
};
inline constexpr WordTable kFillPatternWords = {kFillPatternWordList, 2, false, kNoValue};

// Diagonal lines of a cell, as bits: 1 the left-top diagonal, 2 the
// right-top one. Any other text clears all three flags.
inline constexpr Word kDiagonalLineWordList[] = {
    {"LeftTop", 1, kReadAndWrite},
    {"RightTop", 2, kReadAndWrite},
    {"Both", 3, kReadAndWrite},
};
inline constexpr WordTable kDiagonalLineWords = {kDiagonalLineWordList, 3, false, 0};

// The switch text of underline and strikethrough (case-sensitive).
inline constexpr const char* kLineOnText = "On";

// ---------------------------------------------------------------- attribute rows

enum Form : uint8 {
    kReal,          // a number; element text is converted also when empty
    kRealNotEmpty,  // a number; empty element text sets nothing
    kWholeNumber,   // integer conversion, set as a real number
    kBool,          // true exactly for "True", ignoring case
    kInt16,
    kInt32,
    kColor,       // a colour value, set as a swatch UID
    kStrokeType,  // a stroke style named in the document
    kCharStyle,   // a character style named in the document (its root style when unknown)
    kString,
    kAlignment,      // kAlignmentWords; other text sets nothing
    kWord,           // the row's word table, set as an enumeration value
    kFontFamily,     // a font family named in the document, set as a UID
    kFontStyle,      // the font style name
    kLanguage,       // a language, added to the document when the application knows it
    kBulletChar,     // a character code (int32)
    kTabStops,       // the Tabs element's Tab children
    kAttributes,     // an element whose XML attributes are the row's sub-table
    kSwitched,       // as kAttributes, only when the element's text is kLineOnText;
                     // classID[0] is then switched on (valueForm kWord: value 1, kBool: true)
    kBullets,        // the element's text picks, through kListTypeWords, the list type
                     // (classID[0]) and the sub-table: 1 kBulletedAttributes, 2 kNumberedAttributes
    kFillPattern,    // the element's XML attribute Pattern picks, through the row's words,
                     // the pattern kind (classID[0]) and the column of the sub-table
    kFourEdges,      // cell edges: element text for all four, else Left/Top/Right/Bottom
    kDiagonalLines,  // kDiagonalLineWords into three flags
};

// When the export writes a row. Composite forms (kAttributes, kSwitched,
// kBullets, kFillPattern, kFourEdges, kDiagonalLines, kTabStops) follow
// rules of their own.
enum WriteRule : uint8 {
    kWriteWhenSet = 0,   // element: when its value is not empty; XML attribute: always (empty when missing)
    kWriteWhenPresent,   // XML attribute: only when the list holds the attribute
    kWriteWhenPositive,  // element: only for a value above 1e-8
    kWriteWordOrOther,   // kWord element: any value outside the words writes the word of otherValue
    kWriteInCompound,    // written by the compound element just before it
};

enum RowFlag : uint8 {
    kSkipEmpty = 0,  // an absent or empty XML attribute sets nothing
    kAlwaysSet = 1,  // set also when absent or empty (with defaultText for absent)
};

struct Table;

struct Row {
    const char* name;
    Form form;
    uint32 classID[4];
    const WordTable* words = nullptr;  // kWord, kAlignment, kBullets, kFillPattern, kDiagonalLines
    const Table* sub = nullptr;        // kAttributes, kSwitched, kFillPattern: the element's XML attributes
    int16 column = 0;                  // kAttributes, kSwitched: which column of the sub-table
    RowFlag flag = kSkipEmpty;
    const char* defaultText = "";  // the value of an absent XML attribute
    Form valueForm = kReal;        // kFourEdges: each edge's form; kSwitched: the switch's
    WordUse use = kReadAndWrite;   // kReadOnly: not written; kWriteOnly: not read
    WriteRule write = kWriteWhenSet;
};

struct Table {
    const Row* rows;
    int32 count;
};

template <int N>
constexpr Table MakeTable(const Row (&rows)[N]) {
    return Table{rows, N};
}

// ---- compound text settings: the XML attributes of one element

// Underline (column 0) and strikethrough (column 1). The switch: the
// underline mode (underline-mode value 1) and the strikethrough flag.
inline constexpr uint32 kUnderlineModeClass = 0x1B2A;
inline constexpr uint32 kStrikethroughClass = 0x1B3D;
inline constexpr Row kLineRows[] = {
    {"Weight", kReal, {0x1B94, 0x1B9E}},       {"Type", kStrokeType, {0x1B95, 0x1B9D}},
    {"Offset", kReal, {0x1B91, 0x1B9A}},       {"Color", kColor, {0x1B8D, 0x1B96}},
    {"Tint", kReal, {0x1B93, 0x1B9C}},         {"StrokeOverprint", kBool, {0x1B92, 0x1B9B}},
    {"GapColor", kColor, {0x1B8E, 0x1B97}},    {"GapTint", kReal, {0x1B90, 0x1B99}},
    {"GapOverprint", kBool, {0x1B8F, 0x1B98}},
};
inline constexpr Table kLineAttributes = MakeTable(kLineRows);

inline constexpr uint32 kHyphenationModeClass = 0x1B1F;
inline constexpr Row kHyphenationRows[] = {
    {"Capitalized", kBool, {0x1B22}},   {"Ladder", kInt16, {0x1B14}},
    {"LastWord", kBool, {0x1B68}},      {"Limit", kInt16, {0x1B83}},
    {"Zone", kReal, {0x1B25}},          {"CrossColumn", kBool, {0x1B85}},
    {"AfterFirst", kInt16, {0x1B21}},   {"BeforeLast", kInt16, {0x1B20}},
    {"ShortestWord", kInt16, {0x1B23}}, {"Mode", kWord, {kHyphenationModeClass}, &kHyphenationModeWords},
};
inline constexpr Table kHyphenationAttributes = MakeTable(kHyphenationRows);

inline constexpr uint32 kLetterspaceDesiredClass = 0x1B30;  // also LetterSpacing
// The host's kerning attribute, which the export writes as Kerning.
inline constexpr uint32 kKerningClass = 0x1B2C;
inline constexpr Row kJustificationRows[] = {
    {"WordspaceMin", kReal, {0x1B2F}},
    {"WordspaceMax", kReal, {0x1B2E}},
    {"WordspaceDes", kReal, {0x1B2D}},
    {"GlyphscaleMin", kReal, {0x1B35}},
    {"GlyphscaleMax", kReal, {0x1B34}},
    {"GlyphscaleDes", kReal, {0x1B33}},
    {"LetterspaceMin", kReal, {0x1B32}},
    {"LetterspaceMax", kReal, {0x1B31}},
    {"LetterspaceDes", kReal, {kLetterspaceDesiredClass}},
    {"AutoLeading", kReal, {0x1B1A}},
    {"SingleWordJustification", kAlignment, {0x1B6B}, &kAlignmentWords},
};
inline constexpr Table kJustificationAttributes = MakeTable(kJustificationRows);

inline constexpr Row kCharacterColorRows[] = {
    {"FillTint", kReal, {0x1B42}},   {"FillOverprint", kBool, {0x1B44}},   {"StrokeColor", kColor, {0x1B12}},
    {"StrokeTint", kReal, {0x1B41}}, {"StrokeOverprint", kBool, {0x1B43}}, {"StrokeWeight", kReal, {0x1B0A}},
};
inline constexpr Table kCharacterColorAttributes = MakeTable(kCharacterColorRows);

// Bullets and numbering: the list type comes from the element's text.
inline constexpr uint32 kListTypeClass = 0x1A401;
inline constexpr Row kBulletedRows[] = {
    {"BulletChar", kBulletChar, {0x1A406}, nullptr, nullptr, 0, kAlwaysSet, "1"},
    {"TextAfter", kString, {0x1A424}},
    {"CharStyle", kCharStyle, {0x1A41F}},
};
inline constexpr Table kBulletedAttributes = MakeTable(kBulletedRows);
inline constexpr Row kNumberedRows[] = {
    {"BulletChar",
     kWord,
     {0x1A40B},
     &kNumberingFormatWords,
     nullptr,
     0,
     kAlwaysSet,
     "1",
     kReal,
     kReadAndWrite,
     kWriteWordOrOther},
    {"Number", kString, {0x1A423}},
    {"CharStyle", kCharStyle, {0x1A420}},
    {"ContinueFromPrevious",
     kBool,
     {0x1A419},
     nullptr,
     nullptr,
     0,
     kSkipEmpty,
     "",
     kReal,
     kReadAndWrite,
     kWriteWhenPresent},
    {"StartAt", kInt32, {0x1A407}, nullptr, nullptr, 0, kSkipEmpty, "", kReal, kReadAndWrite, kWriteWhenPresent},
};
inline constexpr Table kNumberedAttributes = MakeTable(kNumberedRows);

// Paragraph rules: above (column 0) and below (column 1). The width mode
// is set by every rule element.
inline constexpr Row kRuleRows[] = {
    {"RuleOn", kBool, {0x1B5C, 0x1B5D}},
    {"StrokeWeight", kReal, {0x1B4D, 0x1B54}},
    {"StrokeType", kStrokeType, {0x1B71, 0x1B72}},
    {"StrokeColor", kColor, {0x1B4C, 0x1B53}},
    {"StrokeTint", kReal, {0x1B4E, 0x1B55}},
    {"StrokeOverprint", kBool, {0x1B5A, 0x1B5B}},
    {"GapColor", kColor, {0x1B77, 0x1B7B}},
    {"GapTint", kReal, {0x1B78, 0x1B7C}},
    {"GapOverprint", kBool, {0x1B79, 0x1B7D}},
    {"Width", kWord, {0x1B52, 0x1B59}, &kRuleWidthWords, nullptr, 0, kAlwaysSet},
    {"Offset", kReal, {0x1B4F, 0x1B56}},
    {"LeftIndent", kReal, {0x1B50, 0x1B57}},
    {"RightIndent", kReal, {0x1B51, 0x1B58}},
    {"KeepInFrame", kBool, {0x1B86, 0}},
};
inline constexpr Table kRuleAttributes = MakeTable(kRuleRows);

inline constexpr Row kKeepRows[] = {
    {"FirstLines", kInt16, {0x1B3A}},  {"LastLines", kInt16, {0x1B3B}},
    {"KeepAllLines", kBool, {0x1B40}}, {"Together", kBool, {0x1B38}},
    {"WithNext", kInt16, {0x1B39}},    {"StartParagraph", kWord, {0x1B37}, &kStartParagraphWords},
};
inline constexpr Table kKeepAttributes = MakeTable(kKeepRows);

// ---- paragraph and character styles: the children of a Style element

inline constexpr uint32 kTabStopsClass = 0x1B29;
inline constexpr Row kTextStyleRows[] = {
    {"FontFamily", kFontFamily, {0x1B2B}},
    {"FontSize", kReal, {0x1B03}},
    {"FontStyle", kFontStyle, {0x1B02}},
    {"Position", kWord, {0x1B3C}, &kPositionWords},
    {"LetterSpacing",
     kReal,
     {kLetterspaceDesiredClass},
     nullptr,
     nullptr,
     0,
     kSkipEmpty,
     "",
     kReal,
     kReadAndWrite,
     kWriteWhenPositive},
    {"LineHeight", kReal, {0x1B1B}, nullptr, nullptr, 0, kSkipEmpty, "", kReal, kReadAndWrite, kWriteWhenPositive},
    {"LeftIndent", kReal, {0x1B16}, nullptr, nullptr, 0, kSkipEmpty, "", kReal, kReadAndWrite, kWriteWhenPositive},
    {"RightIndent", kReal, {0x1B17}, nullptr, nullptr, 0, kSkipEmpty, "", kReal, kReadAndWrite, kWriteWhenPositive},
    {"FirstLineIndent", kReal, {0x1B18}},
    {"LastLineIndent", kReal, {0x1B65}},
    {"HorizontalAlignment", kAlignment, {0x1B7E}, &kAlignmentWords},
    {"Case", kWord, {0x1B11}, &kCaseWords, nullptr, 0, kSkipEmpty, "", kReal, kReadAndWrite, kWriteWordOrOther},
    {"BulletAlignment", kAlignment, {0x1A421}, &kAlignmentWords},
    {"NumberAlignment", kAlignment, {0x1A422}, &kAlignmentWords},
    {"Tabs", kTabStops, {kTabStopsClass}},
    // written only: the builder ignores these four
    {"Kerning", kReal, {kKerningClass}, nullptr, nullptr, 0, kSkipEmpty, "", kReal, kWriteOnly},
    {"Tracking", kReal, {0x1B0B}, nullptr, nullptr, 0, kSkipEmpty, "", kReal, kWriteOnly},
    {"Ligatures", kBool, {0x1B08}, nullptr, nullptr, 0, kSkipEmpty, "", kReal, kWriteOnly},
    {"NoBreak", kBool, {0x1B24}, nullptr, nullptr, 0, kSkipEmpty, "", kReal, kWriteOnly},
    {"HorizontalScale", kRealNotEmpty, {0x1B06}},
    {"VerticalScale", kRealNotEmpty, {0x1B15}},
    {"BaselineShift", kRealNotEmpty, {0x1B10}},
    {"SkewAngle", kRealNotEmpty, {0x1B4B}},
    {"Language", kLanguage, {0x1B1D}},
    {"BalanceLines", kBool, {0x1B73}},
    // read only: the export writes the mode as Mode of Hyphenation
    {"Hyphenate", kWord, {kHyphenationModeClass}, &kHyphenationModeWords, nullptr, 0, kSkipEmpty, "", kReal, kReadOnly},
    {"Hyphenation", kAttributes, {0}, nullptr, &kHyphenationAttributes, 0},
    {"Justification", kAttributes, {0}, nullptr, &kJustificationAttributes, 0},
    {"CharacterColor", kAttributes, {0}, nullptr, &kCharacterColorAttributes, 0},
    {"FontColor", kColor, {0x1B01}, nullptr, nullptr, 0, kSkipEmpty, "", kReal, kReadAndWrite, kWriteInCompound},
    {"Bullets", kBullets, {kListTypeClass}, &kListTypeWords},
    {"Underline", kSwitched, {kUnderlineModeClass}, nullptr, &kLineAttributes, 0, kSkipEmpty, "", kWord},
    {"Strikethrough", kSwitched, {kStrikethroughClass}, nullptr, &kLineAttributes, 1, kSkipEmpty, "", kBool},
    {"RuleAbove", kAttributes, {0}, nullptr, &kRuleAttributes, 0},
    {"RuleBelow", kAttributes, {0}, nullptr, &kRuleAttributes, 1},
    {"Keep", kAttributes, {0}, nullptr, &kKeepAttributes, 0},
};
inline constexpr Table kTextStyleAttributes = MakeTable(kTextStyleRows);

// ---- table styles

// Alternating row (column 0) and column (column 1) strokes.
inline constexpr Row kStrokePatternRows[] = {
    {"FirstCount", kInt32, {0xB686, 0xB68C}},         {"FirstWeight", kReal, {0xB690, 0xB692}},
    {"FirstType", kStrokeType, {0xB688, 0xB68E}},     {"FirstColor", kColor, {0xB684, 0xB68A}},
    {"FirstTint", kReal, {0xB6B4, 0xB6B6}},           {"FirstOverprint", kBool, {0xB6C6, 0xB6C8}},
    {"FirstGapColor", kColor, {0x1042D, 0x1042F}},    {"FirstGapTint", kReal, {0x1041C, 0x1041E}},
    {"FirstGapOverprint", kBool, {0x1043E, 0x10440}}, {"NextCount", kInt32, {0xB687, 0xB68D}},
    {"NextWeight", kReal, {0xB691, 0xB693}},          {"NextType", kStrokeType, {0xB689, 0xB68F}},
    {"NextColor", kColor, {0xB685, 0xB68B}},          {"NextTint", kReal, {0xB6B5, 0xB6B7}},
    {"NextOverprint", kBool, {0xB6C7, 0xB6C9}},       {"NextGapColor", kColor, {0x1042E, 0x10430}},
    {"NextGapTint", kReal, {0x1041D, 0x1041F}},       {"NextGapOverprint", kBool, {0x1043F, 0x10441}},
    {"SkipFirst", kInt32, {0xB6E2, 0xB6E4}},          {"SkipLast", kInt32, {0xB6E3, 0xB6E5}},
};
inline constexpr Table kStrokePatternAttributes = MakeTable(kStrokePatternRows);

// Alternating fills: "Row" (column 0) and "Column" (column 1), chosen by
// the Pattern attribute, which also sets the pattern kind.
inline constexpr uint32 kFillPatternClass = 0xB683;
inline constexpr const char* kFillPatternAttribute = "Pattern";
inline constexpr Row kFillPatternRows[] = {
    {"FirstCount", kInt32, {0xB67D, 0xB681}}, {"FirstColor", kColor, {0xB67B, 0xB67F}},
    {"FirstTint", kReal, {0xB6B0, 0xB6B2}},   {"FirstOverprint", kBool, {0xB6C2, 0xB6C4}},
    {"NextCount", kInt32, {0xB67E, 0xB682}},  {"NextColor", kColor, {0xB67C, 0xB680}},
    {"NextTint", kReal, {0xB6B1, 0xB6B3}},    {"NextOverprint", kBool, {0xB6C3, 0xB6C5}},
    {"SkipFirst", kInt32, {0xB695, 0xB697}},  {"SkipLast", kInt32, {0xB696, 0xB698}},
};
inline constexpr Table kFillPatternAttributes = MakeTable(kFillPatternRows);

// The children of a table style. The border rows set the same value on
// the four sides of the table's outer border; the export writes the
// first side's attribute.
inline constexpr Row kTableStyleRows[] = {
    {"BorderWeight", kReal, {0xB653, 0xB659, 0xB656, 0xB65C}},
    {"BorderColor", kColor, {0xB654, 0xB65A, 0xB657, 0xB65D}},
    {"BorderType", kStrokeType, {0xB655, 0xB65B, 0xB658, 0xB65E}},
    {"BorderTint", kReal, {0xB6AC, 0xB6AE, 0xB6AD, 0xB6AF}},
    {"BorderOverprint", kBool, {0xB6BE, 0xB6C0, 0xB6BF, 0xB6C1}},
    {"BorderGapColor", kColor, {0x10429, 0x1042B, 0x1042A, 0x1042C}},
    {"BorderGapTint", kReal, {0x10418, 0x1041A, 0x10419, 0x1041B}},
    {"BorderGapOverprint", kBool, {0x1043A, 0x1043C, 0x1043B, 0x1043D}},
    {"SpaceBefore", kWholeNumber, {0xB662}},
    {"SpaceAfter", kWholeNumber, {0xB663}},
    {"ColumnStrokes", kAttributes, {0}, nullptr, &kStrokePatternAttributes, 1},
    {"RowStrokes", kAttributes, {0}, nullptr, &kStrokePatternAttributes, 0},
    {"Fills", kFillPattern, {kFillPatternClass}, &kFillPatternWords, &kFillPatternAttributes, 0},
};
inline constexpr Table kTableStyleAttributes = MakeTable(kTableStyleRows);

// ---- cell styles

// The XML attributes of a four-edge element, in the order of classID.
inline constexpr const char* kEdgeNames[4] = {"Left", "Top", "Right", "Bottom"};

inline constexpr Row kCellStyleRows[] = {
    {"InsetLeft", kReal, {0xB62B}},
    {"InsetTop", kReal, {0xB62C}},
    {"InsetRight", kReal, {0xB62D}},
    {"InsetBottom", kReal, {0xB62E}},
    {"VerticalJustification", kWord, {0xB677}, &kVerticalJustificationWords},
    {"VJSpacingLimit", kReal, {0xB678}},
    {"FirstBaselineOffset", kWord, {0xB676}, &kFirstBaselineOffsetWords},
    {"FirstBaselineMin", kReal, {0xB6D2}},
    {"Clipping", kBool, {0xB6DE}},
    {"TextRotation", kReal, {0xB675}},
    // left, top, right, bottom
    {"StrokeWeight", kFourEdges, {0xB645, 0xB647, 0xB646, 0xB648}, nullptr, nullptr, 0, kSkipEmpty, "", kReal},
    {"StrokeType", kFourEdges, {0xB64D, 0xB64F, 0xB64E, 0xB650}, nullptr, nullptr, 0, kSkipEmpty, "", kStrokeType},
    {"StrokeColor", kFourEdges, {0xB649, 0xB64A, 0xB64B, 0xB64C}, nullptr, nullptr, 0, kSkipEmpty, "", kColor},
    {"StrokeTint", kFourEdges, {0xB6A8, 0xB6AA, 0xB6A9, 0xB6AB}, nullptr, nullptr, 0, kSkipEmpty, "", kReal},
    {"StrokeOverprint", kFourEdges, {0xB6BA, 0xB6BC, 0xB6BB, 0xB6BD}, nullptr, nullptr, 0, kSkipEmpty, "", kBool},
    {"StrokeGapColor", kFourEdges, {0x10420, 0x10422, 0x10421, 0x10423}, nullptr, nullptr, 0, kSkipEmpty, "", kColor},
    {"StrokeGapTint", kFourEdges, {0x1040F, 0x10411, 0x10410, 0x10412}, nullptr, nullptr, 0, kSkipEmpty, "", kReal},
    {"StrokeGapOverprint",
     kFourEdges,
     {0x10431, 0x10433, 0x10432, 0x10434},
     nullptr,
     nullptr,
     0,
     kSkipEmpty,
     "",
     kBool},
    {"FillColor", kColor, {0xB63D}},
    {"FillTint", kReal, {0xB63E}},
    {"FillOverprint", kBool, {0xB639}},
    // a diagonal is drawn, the left-top one, the right-top one
    {"DiagnolLine", kDiagonalLines, {0xB6D3, 0xB6D5, 0xB6D6}, &kDiagonalLineWords},
    {"DiagnolWeight", kReal, {0xB6D8}},
    {"DiagnolStrokeType", kStrokeType, {0xB6D9}},
    {"DiagnolColor", kColor, {0xB6DA}},
    {"DiagnolTint", kReal, {0xB6DB}},
    {"DiagnolOverprint", kBool, {0xB6DC}},
    {"DiagnolGapColor", kColor, {0x10424}},
    {"DiagnolGapTint", kReal, {0x10413}},
    {"DiagnolGapOverprint", kBool, {0x10435}},
    {"DiagnolsOnTop", kBool, {0xB6D7}},
};
inline constexpr Table kCellStyleAttributes = MakeTable(kCellStyleRows);

// ---------------------------------------------------------------- look-ups

// The row of that name (names compare exactly); nullptr when none.
inline const Row* FindRow(const Table& table, const char* name) {
    for (int32 i = 0; i < table.count; ++i)
        if (std::strcmp(table.rows[i].name, name) == 0) return &table.rows[i];
    return nullptr;
}

// The first word of the table that the writer uses for the value;
// nullptr when none.
inline const Word* FindWordForValue(const WordTable& table, int32 value) {
    for (int32 i = 0; i < table.count; ++i)
        if (table.words[i].value == value && table.words[i].use != kReadOnly) return &table.words[i];
    return nullptr;
}

}  // namespace TStyleAttr
