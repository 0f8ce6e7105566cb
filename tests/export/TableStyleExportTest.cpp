// Table and cell styles as written: one table of cases for each of the
// two attribute tables, and their value words.
#include "StyleCases.h"

namespace {

// The table and cell style cases are data run through one path: a case's XML is built into a style
// named S, values the builder does not set are applied directly, the document is printed, and the
// style's element is searched for the expected text. This pair of constants tells that path which
// container and kind to use. A coverage test then compares the cases with the attribute tables, so
// a row that is written but has no case fails.
const StyleCaseKind kTableKind = {"TableStyles", kTableStyleKind};
const StyleCaseKind kCellKind = {"CellStyles", kCellStyleKind};

// Int and Flag keep the directly applied values in the case tables short.
AttrValue Int(int32 v) { return AttrValue::Int32(v); }
AttrValue Flag(bool v) { return AttrValue::Bool(v); }

// The output side of kStrokeXML: the same values in the same order, but with double quotes and a
// space before the closing slash. The search is for one unbroken string, so the order of the
// attributes counts. The First and Next values mostly differ, for example gap tints 90 and 20, so
// a mix-up of the two groups is noticed.
constexpr const char* kStrokeAttributes =
    " FirstCount=\"1\" FirstWeight=\"0.5\" FirstType=\"Solid\" FirstColor=\"Black\" FirstTint=\"100\" "
    "FirstOverprint=\"False\" FirstGapColor=\"Paper\" FirstGapTint=\"90\" FirstGapOverprint=\"False\" NextCount=\"2\" "
    "NextWeight=\"0.25\" NextType=\"Dotted\" NextColor=\"A &amp; B\" NextTint=\"50\" NextOverprint=\"True\" "
    "NextGapColor=\"Black\" NextGapTint=\"20\" NextGapOverprint=\"True\" SkipFirst=\"1\" SkipLast=\"3\" />";
// Keep this in step with kStrokeAttributes: a value changed in one of them alone fails the cases
// for both column and row strokes. The colour name is escaped here as well, since this is XML for
// the builder to parse.
constexpr const char* kStrokeXML =
    " FirstCount='1' FirstWeight='0.5' FirstType='Solid' FirstColor='Black' FirstTint='100' FirstOverprint='False' "
    "FirstGapColor='Paper' FirstGapTint='90' FirstGapOverprint='False' NextCount='2' NextWeight='0.25' "
    "NextType='Dotted' NextColor='A &amp; B' NextTint='50' NextOverprint='True' NextGapColor='Black' "
    "NextGapTint='20' NextGapOverprint='True' SkipFirst='1' SkipLast='3'/>";
// Has no element name or Pattern, so the row and the column case can share it. Fills have neither
// weight, type nor gap settings, unlike strokes.
constexpr const char* kFillsXML =
    " FirstCount='1' FirstColor='Black' FirstTint='20' FirstOverprint='False' NextCount='2' NextColor='A &amp; B' "
    "NextTint='100' NextOverprint='True' SkipFirst='1' SkipLast='2'/>";
// Must hold the values of kFillsXML in the order in which the export writes them.
constexpr const char* kFillsAttributes =
    " FirstCount=\"1\" FirstColor=\"Black\" FirstTint=\"20\" FirstOverprint=\"False\" NextCount=\"2\" "
    "NextColor=\"A &amp; B\" NextTint=\"100\" NextOverprint=\"True\" SkipFirst=\"1\" SkipLast=\"2\" />";

// The third part may be left out, as in the calls below.
std::string Join(const char* a, const char* b, const char* c = "") { return std::string(a) + b + c; }

// These strings have to be defined before kTableCases and must stay unchanged: the cases keep only
// the pointers from c_str, and objects in one source file are initialised in the order of their
// definition.
const std::string kColumnStrokesXML = Join("<ColumnStrokes", kStrokeXML);
const std::string kColumnStrokes = Join("<ColumnStrokes", kStrokeAttributes);
const std::string kRowStrokesXML = Join("<RowStrokes", kStrokeXML);
const std::string kRowStrokes = Join("<RowStrokes", kStrokeAttributes);
// Pattern comes ahead of the shared attributes because the expected text has it first. Row and
// Column each need their own case, as the coverage check asks for the attributes of both patterns
// separately.
const std::string kRowFillsXML = Join("<Fills Pattern='Row'", kFillsXML);
const std::string kRowFills = Join("<Fills Pattern=\"Row\"", kFillsAttributes);
const std::string kColumnFillsXML = Join("<Fills Pattern='Column'", kFillsXML);
const std::string kColumnFills = Join("<Fills Pattern=\"Column\"", kFillsAttributes);

// SpaceBefore 4.7 is expected as 4, so the fraction is cut off and not rounded. The case for the
// first side sets two further attributes to 70 and 80 and still expects 40 with ColumnStrokes
// right behind it, which leaves no room for another value. Fills need a known pattern: with the
// value 2, or with a count but no Pattern, the element must be absent, as the leading "!" says.
const std::vector<StyleCase> kTableCases = {
    {"BorderWeight", "<BorderWeight>0.5</BorderWeight>", "<BorderWeight>0.5</BorderWeight>"},
    {"BorderColor escaped", "<BorderColor>A &amp; B</BorderColor>", "<BorderColor>A &amp; B</BorderColor>"},
    {"BorderType", "<BorderType>Thick - Thin</BorderType>", "<BorderType>Thick - Thin</BorderType>"},
    {"BorderTint", "<BorderTint>40</BorderTint>", "<BorderTint>40</BorderTint>"},
    {"BorderOverprint", "<BorderOverprint>True</BorderOverprint>", "<BorderOverprint>True</BorderOverprint>"},
    {"BorderGapColor", "<BorderGapColor>Paper</BorderGapColor>", "<BorderGapColor>Paper</BorderGapColor>"},
    {"BorderGapTint", "<BorderGapTint>30</BorderGapTint>", "<BorderGapTint>30</BorderGapTint>"},
    {"BorderGapOverprint", "<BorderGapOverprint>False</BorderGapOverprint>",
     "<BorderGapOverprint>False</BorderGapOverprint>"},
    {"Border writes the first side only",
     "<BorderTint>40</BorderTint>",
     "<BorderTint>40</BorderTint><ColumnStrokes",
     {{0xB6AE, AttrValue::Real(70)}, {0xB6AD, AttrValue::Real(80)}}},
    {"SpaceBefore", "<SpaceBefore>4.7</SpaceBefore>", "<SpaceBefore>4</SpaceBefore>"},
    {"SpaceAfter", "<SpaceAfter>-6</SpaceAfter>", "<SpaceAfter>-6</SpaceAfter>"},
    {"ColumnStrokes", kColumnStrokesXML.c_str(), kColumnStrokes.c_str()},
    {"RowStrokes", kRowStrokesXML.c_str(), kRowStrokes.c_str()},
    {"Fills of rows", kRowFillsXML.c_str(), kRowFills.c_str()},
    {"Fills of columns", kColumnFillsXML.c_str(), kColumnFills.c_str()},
    {"Fills of another pattern are left out", "", "!<Fills", {{0xB683, Int(2)}}},
    {"Fills without a pattern are left out", "<Fills FirstCount='2'/>", "!<Fills"},
};

// Values beyond the known words, 4 for VerticalJustification and 3 for FirstBaselineOffset, drop
// the element rather than write a number, while 0 is a real value and gives Top and Leading.
// StrokeColor given as element text goes to all four edges. DiagnolLine needs both its switch on
// and a direction: a direction with the switch off writes nothing, and so does the switch alone.
// The case with empty edges spells out the entire element, so it also shows that the other
// elements are left out when unset.
const std::vector<StyleCase> kCellCases = {
    {"InsetLeft", "<InsetLeft>4</InsetLeft>", "<InsetLeft>4</InsetLeft>"},
    {"InsetTop", "<InsetTop>3.5</InsetTop>", "<InsetTop>3.5</InsetTop>"},
    {"InsetRight", "<InsetRight>2</InsetRight>", "<InsetRight>2</InsetRight>"},
    {"InsetBottom", "<InsetBottom>1</InsetBottom>", "<InsetBottom>1</InsetBottom>"},
    {"VerticalJustification", "<VerticalJustification>Justify</VerticalJustification>",
     "<VerticalJustification>Justify</VerticalJustification>"},
    {"VerticalJustification Top", "", "<VerticalJustification>Top</VerticalJustification>", {{0xB677, Int(0)}}},
    {"VerticalJustification 4 is left out", "", "!<VerticalJustification>", {{0xB677, Int(4)}}},
    {"VJSpacingLimit", "<VJSpacingLimit>12</VJSpacingLimit>", "<VJSpacingLimit>12</VJSpacingLimit>"},
    {"FirstBaselineOffset", "<FirstBaselineOffset>XHeight</FirstBaselineOffset>",
     "<FirstBaselineOffset>XHeight</FirstBaselineOffset>"},
    {"FirstBaselineOffset Leading", "", "<FirstBaselineOffset>Leading</FirstBaselineOffset>", {{0xB676, Int(0)}}},
    {"FirstBaselineOffset 3 is left out", "", "!<FirstBaselineOffset>", {{0xB676, Int(3)}}},
    {"FirstBaselineMin", "<FirstBaselineMin>6</FirstBaselineMin>", "<FirstBaselineMin>6</FirstBaselineMin>"},
    {"Clipping", "<Clipping>True</Clipping>", "<Clipping>True</Clipping>"},
    {"TextRotation", "<TextRotation>90</TextRotation>", "<TextRotation>90</TextRotation>"},
    {"StrokeWeight", "<StrokeWeight Left='1' Top='2' Right='3' Bottom='0.5'/>",
     "<StrokeWeight Left=\"1\" Top=\"2\" Right=\"3\" Bottom=\"0.5\" />"},
    {"StrokeType", "<StrokeType Left='Solid' Top='Dashed' Right='Dotted' Bottom='Thick - Thin'/>",
     "<StrokeType Left=\"Solid\" Top=\"Dashed\" Right=\"Dotted\" Bottom=\"Thick - Thin\" />"},
    {"StrokeColor", "<StrokeColor Left='Black' Top='A &amp; B' Right='Paper' Bottom='Black'/>",
     "<StrokeColor Left=\"Black\" Top=\"A &amp; B\" Right=\"Paper\" Bottom=\"Black\" />"},
    {"StrokeColor from the element text", "<StrokeColor>Paper</StrokeColor>",
     "<StrokeColor Left=\"Paper\" Top=\"Paper\" Right=\"Paper\" Bottom=\"Paper\" />"},
    {"StrokeTint", "<StrokeTint Left='10' Top='20' Right='30' Bottom='40'/>",
     "<StrokeTint Left=\"10\" Top=\"20\" Right=\"30\" Bottom=\"40\" />"},
    {"StrokeOverprint", "<StrokeOverprint Left='True' Top='False' Right='True' Bottom='False'/>",
     "<StrokeOverprint Left=\"True\" Top=\"False\" Right=\"True\" Bottom=\"False\" />"},
    {"StrokeGapColor", "<StrokeGapColor Left='Paper' Top='Black' Right='Paper' Bottom='Black'/>",
     "<StrokeGapColor Left=\"Paper\" Top=\"Black\" Right=\"Paper\" Bottom=\"Black\" />"},
    {"StrokeGapTint", "<StrokeGapTint Left='50' Top='60' Right='70' Bottom='80'/>",
     "<StrokeGapTint Left=\"50\" Top=\"60\" Right=\"70\" Bottom=\"80\" />"},
    {"StrokeGapOverprint", "<StrokeGapOverprint Left='False' Top='True' Right='False' Bottom='True'/>",
     "<StrokeGapOverprint Left=\"False\" Top=\"True\" Right=\"False\" Bottom=\"True\" />"},
    {"edges empty", "",
     "<Style Stylename=\"S\"><StrokeWeight Left=\"\" Top=\"\" Right=\"\" Bottom=\"\" />"
     "<StrokeType Left=\"\" Top=\"\" Right=\"\" Bottom=\"\" /><StrokeColor Left=\"\" Top=\"\" Right=\"\" Bottom=\"\" />"
     "<StrokeTint Left=\"\" Top=\"\" Right=\"\" Bottom=\"\" />"
     "<StrokeOverprint Left=\"\" Top=\"\" Right=\"\" Bottom=\"\" />"
     "<StrokeGapColor Left=\"\" Top=\"\" Right=\"\" Bottom=\"\" />"
     "<StrokeGapTint Left=\"\" Top=\"\" Right=\"\" Bottom=\"\" />"
     "<StrokeGapOverprint Left=\"\" Top=\"\" Right=\"\" Bottom=\"\" /></Style>"},
    {"FillColor", "<FillColor>A &amp; B</FillColor>", "<FillColor>A &amp; B</FillColor>"},
    {"FillTint", "<FillTint>25</FillTint>", "<FillTint>25</FillTint>"},
    {"FillOverprint", "<FillOverprint>True</FillOverprint>", "<FillOverprint>True</FillOverprint>"},
    {"DiagnolLine LeftTop", "<DiagnolLine>LeftTop</DiagnolLine>", "<DiagnolLine>LeftTop</DiagnolLine>"},
    {"DiagnolLine RightTop", "<DiagnolLine>RightTop</DiagnolLine>", "<DiagnolLine>RightTop</DiagnolLine>"},
    {"DiagnolLine Both", "<DiagnolLine>Both</DiagnolLine>", "<DiagnolLine>Both</DiagnolLine>"},
    {"DiagnolLine off is left out", "<DiagnolLine>none</DiagnolLine><DiagnolWeight>1</DiagnolWeight>",
     "<DiagnolWeight>1</DiagnolWeight>"},
    {"DiagnolLine off writes no line", "", "!<DiagnolLine>", {{0xB6D3, Flag(false)}, {0xB6D5, Flag(true)}}},
    {"DiagnolLine without a direction is left out", "", "!<DiagnolLine>", {{0xB6D3, Flag(true)}}},
    {"DiagnolWeight", "<DiagnolWeight>0.75</DiagnolWeight>", "<DiagnolWeight>0.75</DiagnolWeight>"},
    {"DiagnolStrokeType", "<DiagnolStrokeType>Dashed</DiagnolStrokeType>",
     "<DiagnolStrokeType>Dashed</DiagnolStrokeType>"},
    {"DiagnolColor", "<DiagnolColor>Black</DiagnolColor>", "<DiagnolColor>Black</DiagnolColor>"},
    {"DiagnolTint", "<DiagnolTint>55</DiagnolTint>", "<DiagnolTint>55</DiagnolTint>"},
    {"DiagnolOverprint", "<DiagnolOverprint>True</DiagnolOverprint>", "<DiagnolOverprint>True</DiagnolOverprint>"},
    {"DiagnolGapColor", "<DiagnolGapColor>Paper</DiagnolGapColor>", "<DiagnolGapColor>Paper</DiagnolGapColor>"},
    {"DiagnolGapTint", "<DiagnolGapTint>45</DiagnolGapTint>", "<DiagnolGapTint>45</DiagnolGapTint>"},
    {"DiagnolGapOverprint", "<DiagnolGapOverprint>False</DiagnolGapOverprint>",
     "<DiagnolGapOverprint>False</DiagnolGapOverprint>"},
    {"DiagnolsOnTop", "<DiagnolsOnTop>True</DiagnolsOnTop>", "<DiagnolsOnTop>True</DiagnolsOnTop>"},
};

// Table and cell cases need a class each, because a parameterised suite runs all its tests with
// every list instantiated for it.
class TableStyleExportTest : public ExportTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(TableStyleExportTest, WritesTheElement) {
    // The element is looked up by style name within the table styles, so text in a default style
    // cannot satisfy a case by accident.
    CheckStyleCase(ExportStyleCase(doc, kTableKind, GetParam()), GetParam());
}

// Labels hold spaces, as in "Fills of rows", which test names may not, so the names come from
// CaseNameOf. They also have to be unique within a suite.
INSTANTIATE_TEST_SUITE_P(Rows, TableStyleExportTest, ::testing::ValuesIn(kTableCases), CaseNameOf<&StyleCase::label>());

// Runs kCellCases in the same way as the table suite, with kCellKind choosing the container.
class CellStyleExportTest : public ExportTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(CellStyleExportTest, WritesTheElement) {
    // The parameter is used twice: once to build the style and once for the text to look for.
    CheckStyleCase(ExportStyleCase(doc, kCellKind, GetParam()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, CellStyleExportTest, ::testing::ValuesIn(kCellCases), CaseNameOf<&StyleCase::label>());

// Comparing with an empty list makes a failure print the names of the rows without a case. Cases
// that start with "!" do not count, and the patterns want a value between the quotes, so the case
// with empty edges does not cover StrokeWeight but the one with 1, 2, 3 and 0.5 does. Whoever adds
// a written row to either attribute table has to add a case here too.
TEST(TableStyleExportCoverageTest, EveryWrittenRowHasACase) {
    EXPECT_EQ(std::vector<std::string>(), UncoveredRows(TStyleAttr::kTableStyleAttributes, kTableCases));
    EXPECT_EQ(std::vector<std::string>(), UncoveredRows(TStyleAttr::kCellStyleAttributes, kCellCases));
}

using TableStyleElementTest = ExportTest;

// A table style without attributes of its own: the frame and the two
// stroke patterns, all empty; no Fills.
TEST_F(TableStyleElementTest, AnEmptyTableStyleIsWrittenInFull) {
    const std::string element = ExportStyleCase(doc, kTableKind, {"empty", "", ""});
    // Both stroke elements have the same attributes, so one text serves for the two.
    const char* const kEmpty =
        " FirstCount=\"\" FirstWeight=\"\" FirstType=\"\" FirstColor=\"\" FirstTint=\"\" FirstOverprint=\"\" "
        "FirstGapColor=\"\" FirstGapTint=\"\" FirstGapOverprint=\"\" NextCount=\"\" NextWeight=\"\" NextType=\"\" "
        "NextColor=\"\" NextTint=\"\" NextOverprint=\"\" NextGapColor=\"\" NextGapTint=\"\" NextGapOverprint=\"\" "
        "SkipFirst=\"\" SkipLast=\"\" />";
    // Compared as a whole and not searched, so a border, spacing or Fills element that turned up
    // without a value would fail the test.
    EXPECT_EQ(std::string("<Style Stylename=\"S\"><ColumnStrokes") + kEmpty + "<RowStrokes" + kEmpty + "</Style>",
              element);
}

}  // namespace
