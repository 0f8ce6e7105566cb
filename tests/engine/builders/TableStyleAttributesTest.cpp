// Table and cell style settings (TStyleBuilder::GetTableAttributes and
// GetCellAttributes): one table of cases per attribute table and value
// grammar.
#include <cctype>
#include <cstdio>
#include "AttributeExpect.h"
#include "TStyleBuilder.h"

namespace {

// Selects which of the two TStyleBuilder functions fills the list. Each has a case with settings
// meant for the other and must leave the list empty for them.
enum Reader { kTableReader, kCellReader };

struct TableCase {
    Reader reader;
    // The last number of a case is how many attributes the list must hold, including those not
    // named in the expectations. "BorderType unknown, others apply" names only one present value
    // but says 4, because BorderTint sets four sides. This catches attributes that are set without
    // being expected.
    AttrCase c;
};

// Runs cases for both readers in one suite, so a case needs to say only which reader it is for,
// what markup goes in and what must come out.
class TableAttributesTest : public BuilderTest, public ::testing::WithParamInterface<TableCase> {
protected:
    // The children go into a Style element and are imported as real XML, so a case exercises the
    // same kind of element tree that the builder reads. The chosen reader starts from an empty
    // list, so whatever is in it afterwards was put there by that call.
    AttributeBossList Read(Reader reader, const std::string& children) {
        const XMLReference style = Import("<Style Stylename='S'>" + children + "</Style>");
        AttributeBossList list;
        if (reader == kTableReader)
            TStyleBuilder::GetTableAttributes(style, &list);
        else
            TStyleBuilder::GetCellAttributes(style, &list);
        return list;
    }
};

// Expects the same value under four classes, one per side. For the cell strokes the order is left,
// top, right, bottom, which is not always the numeric order of the IDs: StrokeColor runs 0xB649
// left, 0xB64A top, 0xB64B right, 0xB64C bottom, but StrokeType has 0xB64E for right and 0xB64F
// for top. The per-edge cases of those two use a different value on each side, so a swapped pair
// shows up.
std::vector<Expect> Four(uint32 a, uint32 b, uint32 c, uint32 d, ExpectKind kind, double number,
                         const char* text = "") {
    return {{a, kind, number, text}, {b, kind, number, text}, {c, kind, number, text}, {d, kind, number, text}};
}

// Each First setting has a different value from its Next partner, and SkipFirst differs from
// SkipLast, so a mix-up of the two groups fails. The same text serves rows and columns. It has 20
// attributes, matching the expectations of StrokePattern.
const char* const kAllRowStrokes =
    "FirstCount='2' FirstWeight='0.5' FirstType='Dashed' FirstColor='Black' FirstTint='50' FirstOverprint='true' "
    "FirstGapColor='Paper' FirstGapTint='10' FirstGapOverprint='True' NextCount='1' NextWeight='1' NextType='Dotted' "
    "NextColor='Cyan' NextTint='60' NextOverprint='False' NextGapColor='Yellow' NextGapTint='20' "
    "NextGapOverprint='false' SkipFirst='1' SkipLast='2'";

// Pairs the IDs with the values in kAllRowStrokes by position: 0 to 8 are the First settings, 9 to
// 17 the Next settings in the same order, 18 is SkipFirst and 19 SkipLast. A change to the string
// needs the matching change here. Taking the array by reference to exactly 20 elements makes an
// array of another length a compile error.
std::vector<Expect> StrokePattern(const uint32 (&ids)[20]) {
    return {{ids[0], kNumber, 2},
            {ids[1], kNumber, 0.5},
            {ids[2], kStroke, 0, "Dashed"},
            {ids[3], kSwatch, 0, "Black"},
            {ids[4], kNumber, 50},
            {ids[5], kFlag, 1},
            {ids[6], kSwatch, 0, "Paper"},
            {ids[7], kNumber, 10},
            {ids[8], kFlag, 1},
            {ids[9], kNumber, 1},
            {ids[10], kNumber, 1},
            {ids[11], kStroke, 0, "Dotted"},
            {ids[12], kSwatch, 0, "Cyan"},
            {ids[13], kNumber, 60},
            {ids[14], kFlag, 0},
            {ids[15], kSwatch, 0, "Yellow"},
            {ids[16], kNumber, 20},
            {ids[17], kFlag, 0},
            {ids[18], kNumber, 1},
            {ids[19], kNumber, 2}};
}

// In the order StrokePattern reads them, which is not numeric. Index 1, for example, is
// FirstWeight with 0xB690 and index 10 is NextWeight with 0xB691.
const uint32 kRowStrokeIDs[20] = {0xB686, 0xB690, 0xB688, 0xB684, 0xB6B4, 0xB6C6,  0x1042D, 0x1041C, 0x1043E, 0xB687,
                                  0xB691, 0xB689, 0xB685, 0xB6B5, 0xB6C7, 0x1042E, 0x1041D, 0x1043F, 0xB6E2,  0xB6E3};
// The same order as kRowStrokeIDs. Columns have classes of their own for each setting, so the two
// patterns can stand in one style without overwriting each other.
const uint32 kColumnStrokeIDs[20] = {0xB68C,  0xB692,  0xB68E,  0xB68A,  0xB6B6, 0xB6C8, 0x1042F,
                                     0x1041E, 0x10440, 0xB68D,  0xB693,  0xB68F, 0xB68B, 0xB6B7,
                                     0xB6C9,  0x10430, 0x1041F, 0x10441, 0xB6E4, 0xB6E5};

// Leaves out Pattern, which kRowFillsXML and kColumnFillsXML put in front. NextTint and SkipLast
// are '0' on purpose: a given zero must still be set, unlike an empty attribute. The overprint
// word 'no' gives 0, like any word other than true.
const char* const kAllFills =
    "FirstCount='1' FirstColor='Black' FirstTint='20' FirstOverprint='TRUE' NextCount='2' NextColor='Paper' "
    "NextTint='0' NextOverprint='no' SkipFirst='1' SkipLast='0'";

// Ten settings plus 0xB683, which holds the pattern kind, 0 for rows and 1 for columns; hence the
// count of 11 in the cases. The cast is needed because a uint32 variable inside braces may not be
// narrowed to double.
std::vector<Expect> Fills(uint32 kind, const uint32 (&ids)[10]) {
    return {{0xB683, kNumber, static_cast<double>(kind)},
            {ids[0], kNumber, 1},
            {ids[1], kSwatch, 0, "Black"},
            {ids[2], kNumber, 20},
            {ids[3], kFlag, 1},
            {ids[4], kNumber, 2},
            {ids[5], kSwatch, 0, "Paper"},
            {ids[6], kNumber, 0},
            {ids[7], kFlag, 0},
            {ids[8], kNumber, 1},
            {ids[9], kNumber, 0}};
}

// Read by position in Fills: count, colour, tint and overprint of First, the same four of Next,
// then SkipFirst and SkipLast.
const uint32 kRowFillIDs[10] = {0xB67D, 0xB67B, 0xB6B0, 0xB6C2, 0xB67E, 0xB67C, 0xB6B1, 0xB6C3, 0xB695, 0xB696};
// The column classes in the same order. Only the pattern kind, 0xB683, is shared with the row
// fills.
const uint32 kColumnFillIDs[10] = {0xB681, 0xB67F, 0xB6B2, 0xB6C4, 0xB682, 0xB680, 0xB6B3, 0xB6C5, 0xB697, 0xB698};

std::string Attrs(const char* tag, const char* attributes) { return std::string("<") + tag + " " + attributes + "/>"; }

// These four strings must stay above kTableCases, whose initialisers call c_str() on them. Objects
// at namespace scope in one file are initialised in order of definition, so a string placed below
// would not be built yet.
const std::string kRowStrokesXML = Attrs("RowStrokes", kAllRowStrokes);
const std::string kColumnStrokesXML = Attrs("ColumnStrokes", kAllRowStrokes);
const std::string kRowFillsXML = std::string("<Fills Pattern='Row' ") + kAllFills + "/>";
// 'column' in lower case, against 'Row' above, shows that the case of the pattern word does not
// matter.
const std::string kColumnFillsXML = std::string("<Fills Pattern='column' ") + kAllFills + "/>";

// Empty input is treated differently by kind of setting. An empty BorderWeight element still sets
// 0 on four sides, while an empty StrokeTint element and an empty attribute such as NextWeight=''
// set nothing. The spacing values drop their fraction toward zero: 4.7 gives 4 and -4.7 gives -4.
// Flags are 1 only for the word true in any case, so the digit 1 gives 0. A stroke name that is
// not known leaves out its own setting but not the ones after it. Fills needs a Pattern of Row or
// Column, or its other attributes are ignored.
const TableCase kTableCases[] = {
    {kTableReader,
     {"BorderWeight on four sides", "<BorderWeight>3</BorderWeight>", Four(0xB653, 0xB659, 0xB656, 0xB65C, kNumber, 3),
      4}},
    {kTableReader,
     {"BorderWeight empty still sets", "<BorderWeight/>", Four(0xB653, 0xB659, 0xB656, 0xB65C, kNumber, 0), 4}},
    {kTableReader,
     {"BorderColor", "<BorderColor>Black</BorderColor>", Four(0xB654, 0xB65A, 0xB657, 0xB65D, kSwatch, 0, "Black"), 4}},
    {kTableReader,
     {"BorderType", "<BorderType>Dashed</BorderType>", Four(0xB655, 0xB65B, 0xB658, 0xB65E, kStroke, 0, "Dashed"), 4}},
    {kTableReader,
     {"BorderType unknown, others apply",
      "<BorderType>Nope</BorderType><BorderTint>5</BorderTint>",
      {{0xB655, kAbsent}, {0xB6AC, kNumber, 5}},
      4}},
    {kTableReader, {"BorderTint", "<BorderTint>50</BorderTint>", Four(0xB6AC, 0xB6AE, 0xB6AD, 0xB6AF, kNumber, 50), 4}},
    {kTableReader,
     {"BorderOverprint", "<BorderOverprint>TRUE</BorderOverprint>", Four(0xB6BE, 0xB6C0, 0xB6BF, 0xB6C1, kFlag, 1), 4}},
    {kTableReader,
     {"BorderGapColor", "<BorderGapColor>Paper</BorderGapColor>",
      Four(0x10429, 0x1042B, 0x1042A, 0x1042C, kSwatch, 0, "Paper"), 4}},
    {kTableReader,
     {"BorderGapTint", "<BorderGapTint>25</BorderGapTint>", Four(0x10418, 0x1041A, 0x10419, 0x1041B, kNumber, 25), 4}},
    {kTableReader,
     {"BorderGapOverprint other word", "<BorderGapOverprint>1</BorderGapOverprint>",
      Four(0x1043A, 0x1043C, 0x1043B, 0x1043D, kFlag, 0), 4}},
    {kTableReader, {"SpaceBefore", "<SpaceBefore>12</SpaceBefore>", {{0xB662, kNumber, 12}}, 1}},
    {kTableReader, {"SpaceAfter", "<SpaceAfter>4</SpaceAfter>", {{0xB663, kNumber, 4}}, 1}},
    {kTableReader, {"SpaceBefore takes the integer part", "<SpaceBefore>4.7</SpaceBefore>", {{0xB662, kNumber, 4}}, 1}},
    {kTableReader, {"SpaceAfter takes the integer part", "<SpaceAfter>-4.7</SpaceAfter>", {{0xB663, kNumber, -4}}, 1}},
    {kTableReader, {"RowStrokes every attribute", kRowStrokesXML.c_str(), StrokePattern(kRowStrokeIDs), 20}},
    {kTableReader, {"ColumnStrokes every attribute", kColumnStrokesXML.c_str(), StrokePattern(kColumnStrokeIDs), 20}},
    {kTableReader,
     {"RowStrokes one attribute", "<RowStrokes FirstWeight='2' NextWeight=''/>", {{0xB690, kNumber, 2}}, 1}},
    {kTableReader, {"Fills rows", kRowFillsXML.c_str(), Fills(0, kRowFillIDs), 11}},
    {kTableReader, {"Fills columns in lower case", kColumnFillsXML.c_str(), Fills(1, kColumnFillIDs), 11}},
    {kTableReader, {"Fills other pattern", "<Fills Pattern='Diagonal' FirstCount='1' FirstColor='Black'/>", {}, 0}},
    {kTableReader, {"Fills no pattern", "<Fills FirstCount='1'/>", {}, 0}},
    {kTableReader, {"table reader ignores cell settings", "<InsetLeft>3</InsetLeft><Clipping>True</Clipping>", {}, 0}},

    {kCellReader,
     {"insets",
      "<InsetLeft>1</InsetLeft><InsetTop>2</InsetTop><InsetRight>3</InsetRight>"
      "<InsetBottom>4</InsetBottom>",
      {{0xB62B, kNumber, 1}, {0xB62C, kNumber, 2}, {0xB62D, kNumber, 3}, {0xB62E, kNumber, 4}},
      4}},
    {kCellReader, {"later child wins", "<InsetLeft>1</InsetLeft><InsetLeft>6</InsetLeft>", {{0xB62B, kNumber, 6}}, 1}},
    {kCellReader, {"VJSpacingLimit", "<VJSpacingLimit>5</VJSpacingLimit>", {{0xB678, kNumber, 5}}, 1}},
    {kCellReader, {"FirstBaselineMin", "<FirstBaselineMin>3</FirstBaselineMin>", {{0xB6D2, kNumber, 3}}, 1}},
    {kCellReader, {"Clipping true any case", "<Clipping>tRUE</Clipping>", {{0xB6DE, kFlag, 1}}, 1}},
    {kCellReader, {"Clipping digit", "<Clipping>1</Clipping>", {{0xB6DE, kFlag, 0}}, 1}},
    {kCellReader, {"Clipping empty", "<Clipping/>", {{0xB6DE, kFlag, 0}}, 1}},
    {kCellReader, {"TextRotation", "<TextRotation>90</TextRotation>", {{0xB675, kNumber, 90}}, 1}},
    {kCellReader,
     {"fill",
      "<FillColor>Black</FillColor><FillTint>40</FillTint><FillOverprint>True</FillOverprint>",
      {{0xB63D, kSwatch, 0, "Black"}, {0xB63E, kNumber, 40}, {0xB639, kFlag, 1}},
      3}},
    {kCellReader,
     {"diagonal settings",
      "<DiagnolWeight>2</DiagnolWeight><DiagnolStrokeType>Dotted</DiagnolStrokeType>"
      "<DiagnolColor>Cyan</DiagnolColor><DiagnolTint>70</DiagnolTint>"
      "<DiagnolOverprint>true</DiagnolOverprint><DiagnolGapColor>Paper</DiagnolGapColor>"
      "<DiagnolGapTint>5</DiagnolGapTint><DiagnolGapOverprint>False</DiagnolGapOverprint>"
      "<DiagnolsOnTop>TRUE</DiagnolsOnTop>",
      {{0xB6D8, kNumber, 2},
       {0xB6D9, kStroke, 0, "Dotted"},
       {0xB6DA, kSwatch, 0, "Cyan"},
       {0xB6DB, kNumber, 70},
       {0xB6DC, kFlag, 1},
       {0x10424, kSwatch, 0, "Paper"},
       {0x10413, kNumber, 5},
       {0x10435, kFlag, 0},
       {0xB6D7, kFlag, 1}},
      9}},
    {kCellReader,
     {"StrokeWeight text on four edges", "<StrokeWeight>0.5</StrokeWeight>",
      Four(0xB645, 0xB647, 0xB646, 0xB648, kNumber, 0.5), 4}},
    {kCellReader,
     {"StrokeWeight per edge",
      "<StrokeWeight Left='1' Bottom='2' Top=''/>",
      {{0xB645, kNumber, 1}, {0xB648, kNumber, 2}, {0xB647, kAbsent}, {0xB646, kAbsent}},
      2}},
    {kCellReader,
     {"StrokeColor text wins over edges", "<StrokeColor Top='Paper'>Black</StrokeColor>",
      Four(0xB649, 0xB64A, 0xB64B, 0xB64C, kSwatch, 0, "Black"), 4}},
    {kCellReader,
     {"StrokeColor edges in run order",
      "<StrokeColor Left='Black' Top='Paper' Right='Cyan' Bottom='Yellow'/>",
      {{0xB649, kSwatch, 0, "Black"},
       {0xB64A, kSwatch, 0, "Paper"},
       {0xB64B, kSwatch, 0, "Cyan"},
       {0xB64C, kSwatch, 0, "Yellow"}},
      4}},
    {kCellReader, {"StrokeColor left only", "<StrokeColor Left='Cyan'/>", {{0xB649, kSwatch, 0, "Cyan"}}, 1}},
    {kCellReader,
     {"StrokeType per edge",
      "<StrokeType Left='Solid' Top='Dashed' Right='Dotted' Bottom='Wavy'/>",
      {{0xB64D, kStroke, 0, "Solid"},
       {0xB64F, kStroke, 0, "Dashed"},
       {0xB64E, kStroke, 0, "Dotted"},
       {0xB650, kStroke, 0, "Wavy"}},
      4}},
    {kCellReader, {"StrokeTint empty and bare", "<StrokeTint/>", {}, 0}},
    {kCellReader, {"StrokeTint top", "<StrokeTint Top='40'/>", {{0xB6AA, kNumber, 40}}, 1}},
    {kCellReader,
     {"StrokeTint text", "<StrokeTint>30</StrokeTint>", Four(0xB6A8, 0xB6AA, 0xB6A9, 0xB6AB, kNumber, 30), 4}},
    {kCellReader,
     {"StrokeOverprint per edge",
      "<StrokeOverprint Left='TRUE' Right='no'/>",
      {{0xB6BA, kFlag, 1}, {0xB6BB, kFlag, 0}},
      2}},
    {kCellReader,
     {"StrokeOverprint text", "<StrokeOverprint>true</StrokeOverprint>", Four(0xB6BA, 0xB6BC, 0xB6BB, 0xB6BD, kFlag, 1),
      4}},
    {kCellReader,
     {"StrokeGapColor per edge",
      "<StrokeGapColor Left='Black' Top='Paper' Right='Cyan' Bottom='Magenta'/>",
      {{0x10420, kSwatch, 0, "Black"},
       {0x10422, kSwatch, 0, "Paper"},
       {0x10421, kSwatch, 0, "Cyan"},
       {0x10423, kSwatch, 0, "Magenta"}},
      4}},
    {kCellReader,
     {"StrokeGapTint text", "<StrokeGapTint>30</StrokeGapTint>", Four(0x1040F, 0x10411, 0x10410, 0x10412, kNumber, 30),
      4}},
    {kCellReader,
     {"StrokeGapOverprint text", "<StrokeGapOverprint>True</StrokeGapOverprint>",
      Four(0x10431, 0x10433, 0x10432, 0x10434, kFlag, 1), 4}},
    {kCellReader,
     {"cell reader ignores table settings", "<BorderWeight>3</BorderWeight><RowStrokes FirstCount='1'/>", {}, 0}},
};

TEST_P(TableAttributesTest, FillsTheList) {
    const AttributeBossList list = Read(GetParam().reader, GetParam().c.xml);
    // Takes the document as well as the list, since swatches and stroke types are expected by name
    // but live in the document.
    CheckCase(doc, list, GetParam().c);
}

// The labels hold spaces and commas, which googletest does not accept in test names, so CaseName
// turns them into usable ones. Labels must still differ after that. The lambda is there because
// the label sits one level down, in the AttrCase.
INSTANTIATE_TEST_SUITE_P(Settings, TableAttributesTest, ::testing::ValuesIn(kTableCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return CaseName(info.param.c.label); });

// ---------------------------------------------------------------- cell value grammars

struct CellWordCase {
    const char* element;
    // Becomes the text of the element. An empty word gives an element without text.
    const char* word;
    uint32 cls;
    int32 value;  // kNoValue: nothing set
};

// A short name to keep the rows of the table below readable.
constexpr int32 kNone = TStyleAttr::kNoValue;

// Words match in any case, so "Center" and "center" both give 1. A word outside the grammar sets
// nothing, and "Top" and "Leading" behave in the same way as the unknown "Middle". The "3" shows
// that a number is not taken as the value itself, even though the stored values are numbers.
const CellWordCase kCellWordCases[] = {
    {"VerticalJustification", "Center", 0xB677, 1},  {"VerticalJustification", "center", 0xB677, 1},
    {"VerticalJustification", "Bottom", 0xB677, 2},  {"VerticalJustification", "JUSTIFY", 0xB677, 3},
    {"VerticalJustification", "Top", 0xB677, kNone}, {"VerticalJustification", "Middle", 0xB677, kNone},
    {"VerticalJustification", "", 0xB677, kNone},    {"FirstBaselineOffset", "Ascent", 0xB676, 1},
    {"FirstBaselineOffset", "capheight", 0xB676, 2}, {"FirstBaselineOffset", "XHeight", 0xB676, 4},
    {"FirstBaselineOffset", "Fixed", 0xB676, 5},     {"FirstBaselineOffset", "Leading", 0xB676, kNone},
    {"FirstBaselineOffset", "3", 0xB676, kNone},
};

class CellWordTest : public BuilderTest, public ::testing::WithParamInterface<CellWordCase> {};

// Builds a style with a single element, so a value found under the class can only come from that
// word.
TEST_P(CellWordTest, MapsTheWord) {
    const CellWordCase& c = GetParam();
    const XMLReference style =
        Import(std::string("<Style Stylename='S'><") + c.element + ">" + c.word + "</" + c.element + "></Style>");
    AttributeBossList list;
    TStyleBuilder::GetCellAttributes(style, &list);
    // Handles both outcomes: a value that must be there, and kNoValue, for which nothing may be
    // set.
    ExpectWordValue(list, c.cls, c.value);
}

// Without a name generator googletest numbers the cases by their place in the table, so a case
// inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Grammars, CellWordTest, ::testing::ValuesIn(kCellWordCases));

struct DiagonalCase {
    const char* word;
    // The expected flags in the order of the classes array in DiagonalTest.
    bool drawn, leftTop, rightTop;
};

// "Cross" and the empty word are not in the grammar and expect three false flags, which is
// different from three missing ones.
const DiagonalCase kDiagonalCases[] = {
    {"LeftTop", true, true, false}, {"righttop", true, false, true}, {"BOTH", true, true, true},
    {"Cross", false, false, false}, {"", false, false, false},
};

class DiagonalTest : public BuilderTest, public ::testing::WithParamInterface<DiagonalCase> {};

TEST_P(DiagonalTest, SetsTheThreeFlags) {
    const XMLReference style =
        Import(std::string("<Style Stylename='S'><DiagnolLine>") + GetParam().word + "</DiagnolLine></Style>");
    AttributeBossList list;
    TStyleBuilder::GetCellAttributes(style, &list);
    // Runs parallel to the expected array below. The same three IDs are repeated by hand in
    // CasesCoverEveryClass, so a change here belongs there too.
    const uint32 classes[3] = {0xB6D3, 0xB6D5, 0xB6D6};
    const bool expected[3] = {GetParam().drawn, GetParam().leftTop, GetParam().rightTop};
    for (int32 i = 0; i < 3; ++i) {
        const AttrValue* value = list.FindValue(ClassID(classes[i]));
        // A flag must be present even when it is false. This sets DiagnolLine apart from the words
        // of CellWordTest, where an unknown word leaves the list untouched. The check also guards
        // the read on the next line.
        ASSERT_NE(nullptr, value) << i;
        EXPECT_EQ(expected[i], value->GetBool() != 0) << GetParam().word << " " << i;
    }
    // With the three found above, this rules out a fourth attribute.
    EXPECT_EQ(3, list.CountBosses());
}

INSTANTIATE_TEST_SUITE_P(Grammars, DiagonalTest, ::testing::ValuesIn(kDiagonalCases));

// Every ClassID of the table and cell style tables is set by some case above.
TEST(TableAttributeTablesTest, CasesCoverEveryClass) {
    // Entered by hand because DiagonalCase carries no class IDs from which they could be
    // collected.
    std::set<uint32> covered = {0xB6D3, 0xB6D5, 0xB6D6};  // DiagonalTest
    // A case that expects nothing to be set does not count as coverage, since it would pass even
    // if the class were never written. The same holds for kAbsent below.
    for (const CellWordCase& c : kCellWordCases)
        if (c.value != kNone) covered.insert(c.cls);
    for (const TableCase& c : kTableCases)
        for (const Expect& e : c.c.expects)
            if (e.kind != kAbsent) covered.insert(e.cls);
    // Filled from both attribute tables before the check, so one failure names all the gaps. A new
    // entry in either table makes this test fail until a case above sets its class.
    std::vector<std::string> missing;
    CollectUncovered(TStyleAttr::kTableStyleAttributes, covered, &missing);
    CollectUncovered(TStyleAttr::kCellStyleAttributes, covered, &missing);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace

namespace {

using TableColourTest = BuilderTest;

// A colour value that is no swatch name makes one colour for all four sides.
TEST_F(TableColourTest, AFourSidedColourIsResolvedOnce) {
    // Counted before the import and the reading, so a colour made by either step is included in
    // the difference.
    const int32 colours = HostSwatches::GetAllColors(doc).Length();
    const XMLReference style = Import("<Style Stylename='S'><BorderColor>#FF0000</BorderColor></Style>");
    AttributeBossList list;
    TStyleBuilder::GetTableAttributes(style, &list);
    // One colour for four sides: the value must be resolved once and the result shared. Resolving
    // it again for each side could add up to four.
    EXPECT_EQ(colours + 1, HostSwatches::GetAllColors(doc).Length());
    const uint32 sides[4] = {0xB654, 0xB65A, 0xB657, 0xB65D};
    const AttrValue* first = list.FindValue(ClassID(sides[0]));
    ASSERT_NE(nullptr, first);
    // Without this check the loop could pass with an invalid UID on each of the four sides.
    EXPECT_NE(kInvalidUID, first->GetUID());
    // The sides must hold the same UID, not just colours that look alike.
    for (uint32 side : sides) {
        ASSERT_NE(nullptr, list.FindValue(ClassID(side)));
        EXPECT_EQ(first->GetUID(), list.FindValue(ClassID(side))->GetUID());
    }
}

}  // namespace
