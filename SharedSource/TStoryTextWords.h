// The vocabulary of story text XML that the text builders read and the
// story export writes: element names, the special characters, the numbers
// of a Format element and the words of an anchored object's settings. Each
// table is declared here once, for both sides.
#pragma once
#include "HostTypes.h"
#include "TextAttributes.h"

namespace TStoryTextWords {

// ---------------------------------------------------------------- elements
inline constexpr char kParagraphStyle[] = "ParagraphStyle";
inline constexpr char kCharacterStyle[] = "CharacterStyle";
inline constexpr char kFormat[] = "Format";
inline constexpr char kSpecialCharacter[] = "SpecialCharacter";
inline constexpr char kInsertVar[] = "InsertVar";
inline constexpr char kHyperlinkTextSource[] = "HyperlinkTextSource";
inline constexpr char kInline[] = "Inline";
inline constexpr char kImage[] = "Image";
inline constexpr char kTable[] = "Table";
inline constexpr char kRow[] = "Row";
inline constexpr char kCell[] = "Cell";

// The tags a style without an export tag is written with.
inline constexpr char kParagraphTag[] = "p";
inline constexpr char kBulletedListTag[] = "ul";
inline constexpr char kNumberedListTag[] = "ol";
inline constexpr char kCharacterTag[] = "span";
// The export kind whose tags story text carries.
inline constexpr char kExportTagKind[] = "EPUB";

// ---------------------------------------------------------------- special characters
// A SpecialCharacter's Type and the character it stands for, in the order
// the builder looks them up. The export writes a SpecialCharacter for the
// rows marked `written` only; every other character goes into the text.
struct SpecialCharacter {
    const char* type;
    UTF32TextChar character;
    bool written;
};

inline constexpr SpecialCharacter kSpecialCharacters[] = {
    {"&lt;", '<', false},   {"&gt;", '>', false}, {"3", 0x0003, true},  // break run-in style
    {"7", 0x0007, true},                                                // indent to here
    {"8", 0x0008, true},                                                // right-aligned tab
    {"9", 0x0009, true},                                                // tab
    {"10", 0x000D, false},                                              // carriage return, not a line feed
    {"24", 0x0018, true},                                               // page number
    {"25", 0x0019, true},                                               // section name
    {"160", 0x00A0, true},                                              // hard space
    {"173", 0x00AD, true},                                              // discretionary hyphen
    {"8193", 0x2001, true},                                             // flush space
    {"8194", 0x2002, true},                                             // en space
    {"8195", 0x2003, true},                                             // em space
    {"8199", 0x2007, true},                                             // figure space
    {"8200", 0x2008, true},                                             // punctuation space
    {"8201", 0x2009, true},                                             // thin space
    {"8202", 0x200A, true},                                             // hair space
    {"8209", 0x2011, true},                                             // no-break hyphen
    {"8211", 0x2013, true},                                             // en dash
    {"8212", 0x2014, true},                                             // em dash
};

// The Type of a column break: the four-character code 'SClB' as a number.
inline constexpr char kColumnBreakType[] = "1396927554";

// The break characters, which XML 1.0 does not allow in text: each is
// written as a SpecialCharacter of its Type (its four-character code as
// a number: 'SClB', 'SFrB', 'SPgB') and built as a break of its kind (the
// host's break kinds 1 to 3).
struct BreakCharacter {
    const char* type;
    UTF32TextChar character;
    int32 kind;
};

inline constexpr BreakCharacter kBreakCharacters[] = {
    {kColumnBreakType, 0x001D, 1},
    {"1397125698", 0x001E, 2},
    {"1397778242", 0x001F, 3},
};

// The row of a character the export writes as a SpecialCharacter; nullptr
// for any other character.
inline const SpecialCharacter* FindWrittenSpecialCharacter(UTF32TextChar c) {
    for (const SpecialCharacter& row : kSpecialCharacters)
        if (row.written && row.character == c) return &row;
    return nullptr;
}

// ---------------------------------------------------------------- Format
// The number attributes of a Format and the text attribute of each, in
// the order both sides take them. A number marked `always` is written
// whenever the override list holds it; the others only when above
// kSmallestWrittenNumber.
struct FormatNumber {
    const char* name;
    ClassID attribute;
    bool always;
};

inline constexpr FormatNumber kFormatNumbers[] = {
    {"Track", kTextAttrTrackBoss, true},
    {"LSpacing", kTextAttrLetterspaceDesBoss, true},
    {"Skew", kTextAttrSkewBoss, true},
    {"BLShift", kTextAttrBaselineShiftBoss, true},
    {"Leading", kTextAttrLeadBoss, true},
    {"HScale", kTextAttrHorizontalScaleBoss, false},
    {"VScale", kTextAttrVerticalScaleBoss, false},
};

inline constexpr double kSmallestWrittenNumber = 1e-08;

// ---------------------------------------------------------------- anchored objects
// The words of an Inline element's settings, by the host's value; a value
// outside a table is written empty.
struct AnchorWord {
    const char* text;
    int32 value;
};

inline constexpr AnchorWord kAnchorPositions[] = {{"Inline", 0}, {"Custom", 1}, {"AboveLine", 2}};
// Horizontal reference points, of the anchored object and of the anchor
// position.
inline constexpr AnchorWord kAnchorHorizontalPoints[] = {
    {"Right", 0}, {"Center", 1}, {"Left", 2}, {"TextAlignment", 3}};
inline constexpr int32 kTextAlignmentPoint = 3;
inline constexpr AnchorWord kAnchorVerticalPoints[] = {{"Top", 0}, {"Center", 1}, {"Bottom", 2}};
// What the offsets are measured from.
inline constexpr AnchorWord kAnchorXRelativeTo[] = {
    {"ColumnEdge", 0}, {"TextFrame", 1}, {"PageMargin", 2}, {"PageEdge", 3}, {"AnchorMarker", 4}};
inline constexpr AnchorWord kAnchorYRelativeTo[] = {{"ColumnEdge", 0},    {"TextFrame", 1}, {"PageMargin", 2},
                                                    {"PageEdge", 3},      {"Baseline", 4},  {"LineCapHeight", 6},
                                                    {"LineTopLeading", 8}};
inline constexpr char kYes[] = "Yes";
inline constexpr char kNo[] = "No";

// The word of a value; "" when the table has none.
template <size_t N>
const char* AnchorWordOf(const AnchorWord (&table)[N], int32 value) {
    for (const AnchorWord& row : table)
        if (row.value == value) return row.text;
    return "";
}

// ---------------------------------------------------------------- tables
// The settings of Table and Row elements: each host value with the word
// the table builder looks for and the word the export writes (nullptr:
// the builder has none; it gives the value to any other text). A value
// outside a table is written as the table's fallback.
struct TableWord {
    int32 value;
    const char* readWord;
    const char* writtenWord;
};

// Header and footer repeat (RepeatHeader, RepeatFooter): the builder
// compares the whole text, case-insensitively.
inline constexpr TableWord kRepeatWords[] = {
    {0, nullptr, "EveryTextColumn"}, {1, "OncePerFrame", "OncePerFrame"}, {2, "OncePerPage", "OncePerPage"}};
inline constexpr char kOtherRepeat[] = "OncePerFrame";
// Row height mode (RowHeight): the first word the text contains, in this
// order; none gives 1.
inline constexpr TableWord kRowHeightWords[] = {{1, "AtLeast", "AtLeast"}, {0, "Exactly", "Exactly"}};
inline constexpr char kOtherRowHeight[] = "AtLeast";
// Where a row starts (StartRow): the first word the text contains,
// case-sensitively, in this order; none gives 0 (so "AnyWhere", which the
// export writes, reads as 0 too).
inline constexpr TableWord kStartRowWords[] = {{0, "Anywhere", "AnyWhere"},       {2, "NextColumn", "NextColumn"},
                                               {3, "NextFrame", "NextFrame"},     {4, "NextPage", "NextPage"},
                                               {5, "NextOddPage", "NextOddPage"}, {6, "NextEvenPage", "NextEvenPage"}};
inline constexpr char kOtherStartRow[] = "AnyWhere";

// The written word of a value; the fallback when the table has none.
template <size_t N>
const char* WrittenWordOf(const TableWord (&table)[N], int32 value, const char* fallback) {
    for (const TableWord& row : table)
        if (row.value == value) return row.writtenWord;
    return fallback;
}

}  // namespace TStoryTextWords
