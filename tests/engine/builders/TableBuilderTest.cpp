// Tables of story text: the Table, Row and Cell elements, their value
// words, counts, spans, widths, styles and cell text.
#include <cmath>
#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "TTableBuilder.h"
#include "TableDump.h"
#include "TableIDs.h"
#include "Tables.h"
#include "TextBuilderTestSupport.h"

namespace {

// "<Cell/>" n times.
std::string Cells(int n) {
    // A count of zero or less leaves the string empty, so Row(0) gives a row element with no
    // children.
    std::string out;
    for (int i = 0; i < n; ++i) out += "<Cell/>";
    return out;
}

// A row of n empty cells with the attributes.
std::string Row(int n, const std::string& attributes = "") { return "<Row " + attributes + ">" + Cells(n) + "</Row>"; }

// Fixture shared by the table suites. A test passes the markup of one table to BuildTable, gets
// the table back with TableOf, and then asks HostTables about the finished document, so the checks
// read what the host stored and not what the builder was told.
class TableBuilderTest : public TextBuilderTest {
protected:
    // A paragraph "a", the table element, "b"; the story.
    UIDRef BuildTable(const std::string& table, int16 useMM = 0) {
        // A useMM of 1 makes lengths in the markup count as millimetres. The host still reports
        // points, so expected widths and heights are in points in both modes.
        TPagesBuilder builder(useMM, 0, PMString());
        return StoryOf(BuildFrame(builder, "<TextFrame X='100' Y='100' Width='150' Height='150'><ParagraphStyle>a" +
                                               table + "b</ParagraphStyle></TextFrame>"));
    }
    // Position 1 is right after the "a" that BuildTable puts in front. When the builder made no
    // table, the reference has no database, which is what the rows == 0 cases look for.
    UIDRef TableOf(const UIDRef& story) const { return HostTables::GetTableAt(story, 1); }
    // Reads one attribute of a row as a real. A missing attribute gives NAN, which is unequal to
    // everything, itself included, so a comparison fails for an attribute that was not set and
    // cannot mistake it for a stored 0.
    static double RowValue(const UIDRef& table, int32 row, uint32 cls) {
        const AttributeBossList list = HostTables::GetRowAttributes(table, row);
        const AttrValue* v = list.FindValue(ClassID(cls));
        return v ? v->GetReal() : NAN;
    }
    // The counterpart of RowValue for attributes held by the table itself, with the same NAN for a
    // missing one.
    static double TableValue(const UIDRef& table, uint32 cls) {
        const AttributeBossList list = HostTables::GetTableAttributes(table);
        const AttrValue* v = list.FindValue(ClassID(cls));
        return v ? v->GetReal() : NAN;
    }
    // The range names its own story, because cell text is kept apart from the text around the
    // table. Offsets found in it don't count from the start of the story that BuildTable returned.
    static std::string CellText(const UIDRef& table, int32 row, int32 column) {
        const TableTextRange r = HostTables::GetCellText(table, row, column);
        return HostText::GetText(r.story, r.start, r.length).GetUTF8String();
    }
};

// ---------------------------------------------------------------- counts

struct CountCase {
    // Goes through CaseNameOf into the test name. googletest wants names that are unique within a
    // suite and made of letters, digits and underscores, so a new case needs a name without spaces
    // or punctuation.
    const char* name;
    std::string table;
    // The rows are the total, header and footer included: three rows with one header row are
    // written 3, 2, 1, 0.
    int32 rows, columns, header, footer;  // rows 0: no table
};

// The parameter comes from WithParamInterface and not from TestWithParam, because the fixture
// already has the googletest Test class as a base and TestWithParam would bring in a second one.
class TableCountTest : public TableBuilderTest, public ::testing::WithParamInterface<CountCase> {};

// Checks the grid and also where the text goes on after it. A builder that makes the right table
// but returns a wrong position would put "b" in the wrong place, and the last two checks catch
// that.
TEST_P(TableCountTest, GivesTheGridAndThePosition) {
    const CountCase& c = GetParam();
    const UIDRef story = BuildTable(c.table);
    const UIDRef table = TableOf(story);
    if (c.rows == 0) {
        // No table: the paragraph goes on at the unchanged position.
        EXPECT_FALSE(table.GetDataBase());
        // The text must read as if the table element had not been there: "a", "b" and the closing
        // return, with no leftover table character.
        EXPECT_EQ("ab\r", Text(story));
        EXPECT_TRUE(HostTables::GetDocumentTables(doc).empty());
        return;
    }
    // Stops here when no table was made, so that the counts below are not asked of an empty
    // reference.
    ASSERT_TRUE(HostTables::IsTable(table));
    EXPECT_EQ(c.rows, HostTables::GetRowCount(table));
    EXPECT_EQ(c.columns, HostTables::GetColumnCount(table));
    EXPECT_EQ(c.header, HostTables::GetHeaderRowCount(table));
    EXPECT_EQ(c.footer, HostTables::GetFooterRowCount(table));
    // One character per body row, and "b" right after them.
    const int32 body = c.rows - c.header - c.footer;
    // The length is "a", the body rows, "b" and the closing return. With three rows of which one
    // is a header, body is 3 - 1 - 0 = 2, so the length is 5 and "b" stands at 3. Header and
    // footer rows take no character in the story.
    EXPECT_EQ(2 + body + 1, HostText::GetLength(story));
    EXPECT_EQ(U'b', HostText::GetChar(story, 1 + body));
}

// The column count is the larger of ColCount and the cells of the first row: 2 against 4 gives 4,
// and 5 against 4 gives 5. A ColCount of 0 or a RowCount of -1 gives no table at all, while a
// negative HeaderRows counts as 0. A RowCount of 10 adds rows beyond the three children. The first
// child must be a Row that starts with a Cell, but later children count as rows whatever their
// element.
const CountCase kCountCases[] = {
    {"OneHeaderRowOfThree", "<Table HeaderRows='1'>" + Row(2) + Row(2) + Row(2) + "</Table>", 3, 2, 1, 0},
    {"OneFooterRow", "<Table FooterRows='1'>" + Row(2) + Row(2) + "</Table>", 2, 2, 0, 1},
    {"NegativeHeaderRows", "<Table HeaderRows='-3'>" + Row(2) + Row(2) + "</Table>", 2, 2, 0, 0},
    {"ColCountBelowTheFirstRow", "<Table ColCount='2'>" + Row(4) + "</Table>", 1, 4, 0, 0},
    {"ColCountAboveTheFirstRow", "<Table ColCount='5'>" + Row(4) + "</Table>", 1, 5, 0, 0},
    {"ColCountZero", "<Table ColCount='0'>" + Row(4) + "</Table>", 0, 0, 0, 0},
    {"RowCountAboveTheChildren", "<Table RowCount='10'>" + Row(1) + Row(1) + Row(1) + "</Table>", 10, 1, 0, 0},
    {"RowCountNegative", "<Table RowCount='-1'>" + Row(1) + "</Table>", 0, 0, 0, 0},
    {"FirstChildNotARow", "<Table><Other/>" + Row(1) + "</Table>", 0, 0, 0, 0},
    {"FirstRowWithoutACell", "<Table><Row><Other/><Cell/></Row></Table>", 0, 0, 0, 0},
    {"NoChildren", "<Table/>", 0, 0, 0, 0},
    // No body row: the host makes no table, so the position stays.
    {"NoBodyRow", "<Table HeaderRows='1' FooterRows='1'>" + Row(1) + Row(1) + "</Table>", 0, 0, 0, 0},
    {"LaterChildNotARowStillCounts", "<Table>" + Row(1) + "<Other/>" + Row(1) + "</Table>", 3, 1, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Tables, TableCountTest, ::testing::ValuesIn(kCountCases), CaseNameOf<&CountCase::name>());

// ---------------------------------------------------------------- value words

struct WordCase {
    // Used as the test name, under the same rules as the name of a CountCase.
    const char* name;
    const char* attributes;  // of the first Row, or of the Table for table classes
    // The class ID under which the attribute is looked up in the list of the row or the table.
    uint32 cls;
    // Words and flags are compared as reals too, since RowValue and TableValue return a double for
    // each kind of value.
    double value;
};

class RowWordTest : public TableBuilderTest, public ::testing::WithParamInterface<WordCase> {};

// Puts the attributes on the only row of a one-cell table. The cases without an attribute expect a
// definite number, so they prove that the builder writes its default into the row and does not
// leave the attribute out.
TEST_P(RowWordTest, SetsTheRowAttribute) {
    const WordCase& c = GetParam();
    const UIDRef table = TableOf(BuildTable("<Table>" + Row(1, c.attributes) + "</Table>"));
    ASSERT_TRUE(HostTables::IsTable(table));
    // Exact comparison works here because the lengths are given in points, with no conversion, and
    // 12.5 and 40 have exact binary forms.
    EXPECT_EQ(c.value, RowValue(table, 0, c.cls));
}

// The words are searched for inside the value and case matters: 'notExactly!' gives 0 like
// 'Exactly', while 'exactly' falls back to 1. 'ExactlyAtLeast' holds both height words and gives
// 1, so AtLeast has to be tested first or override the other. KeepWithNext follows the same rule,
// so 'NotTrue' counts as true. RowMin is written to two classes, 0xB66E and 0xB60C, which must
// keep the same value.
const WordCase kRowWords[] = {
    {"HeightAbsent", "", 0xB69F, 1},
    {"HeightEmpty", "RowHeight=''", 0xB69F, 1},
    {"HeightExactly", "RowHeight='Exactly'", 0xB69F, 0},
    {"HeightExactlyLowerCase", "RowHeight='exactly'", 0xB69F, 1},
    {"HeightAtLeastWins", "RowHeight='ExactlyAtLeast'", 0xB69F, 1},
    {"HeightExactlyInside", "RowHeight='notExactly!'", 0xB69F, 0},
    {"StartAbsent", "", 0x10407, 0},
    {"StartAnywhere", "StartRow='Anywhere'", 0x10407, 0},
    {"StartAnyWhereAsWritten", "StartRow='AnyWhere'", 0x10407, 0},
    {"StartNextColumn", "StartRow='NextColumn'", 0x10407, 2},
    {"StartNextFrameInside", "StartRow='inNextFrameout'", 0x10407, 3},
    {"StartNextPage", "StartRow='NextPage'", 0x10407, 4},
    {"StartNextOddPage", "StartRow='NextOddPage'", 0x10407, 5},
    {"StartNextEvenPage", "StartRow='NextEvenPage'", 0x10407, 6},
    {"StartLowerCase", "StartRow='nextpage'", 0x10407, 0},
    {"KeepTrue", "KeepWithNext='True'", 0xB6A1, 1},
    {"KeepLowerCase", "KeepWithNext='true'", 0xB6A1, 0},
    {"KeepContainsTrue", "KeepWithNext='NotTrue'", 0xB6A1, 1},
    {"KeepAbsent", "", 0xB6A1, 0},
    {"MinAbsent", "", 0xB66E, 2},
    {"MinEmpty", "RowMin=''", 0xB66E, 2},
    {"MinGiven", "RowMin='12.5'", 0xB66E, 12.5},
    {"MinAlsoAsHeight", "RowMin='12.5'", 0xB60C, 12.5},
    {"MaxAbsent", "", 0xB66F, 200},
    {"MaxGiven", "RowMax='40'", 0xB66F, 40},
};

INSTANTIATE_TEST_SUITE_P(Rows, RowWordTest, ::testing::ValuesIn(kRowWords), CaseNameOf<&WordCase::name>());

// Reuses WordCase, but here the attributes belong to the Table element.
class RepeatWordTest : public TableBuilderTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(RepeatWordTest, SetsTheTableAttribute) {
    const WordCase& c = GetParam();
    // The string starts from a std::string because two C strings cannot be joined with +. The
    // table has no header or footer rows, so the cases also show that the repeat settings are
    // written without them.
    const UIDRef table =
        TableOf(BuildTable(std::string("<Table ") + c.attributes + ">" + Row(1) + Row(1) + "</Table>"));
    ASSERT_TRUE(HostTables::IsTable(table));
    EXPECT_EQ(c.value, TableValue(table, c.cls));
}

// Unlike the row words, these are compared as a whole and without regard to case: 'onceperpage'
// gives 2, but 'OncePerPage ' with a trailing space gives 0. An absent attribute and an empty one
// differ as well, giving 1 and 0, so the builder must tell the two apart.
const WordCase kRepeatWords[] = {
    {"HeaderAbsent", "", 0x10408, 1},
    {"HeaderOncePerFrame", "RepeatHeader='OncePerFrame'", 0x10408, 1},
    {"HeaderOncePerPageLowerCase", "RepeatHeader='onceperpage'", 0x10408, 2},
    {"HeaderEveryTextColumn", "RepeatHeader='EveryTextColumn'", 0x10408, 0},
    {"HeaderEmpty", "RepeatHeader=''", 0x10408, 0},
    {"HeaderWholeTextOnly", "RepeatHeader='OncePerPage '", 0x10408, 0},
    {"FooterAbsent", "", 0x10409, 1},
    {"FooterOncePerPage", "RepeatFooter='OncePerPage'", 0x10409, 2},
    {"FooterOther", "RepeatFooter='Never'", 0x10409, 0},
};

INSTANTIATE_TEST_SUITE_P(Repeats, RepeatWordTest, ::testing::ValuesIn(kRepeatWords), CaseNameOf<&WordCase::name>());

// ---------------------------------------------------------------- cells

struct CellCase {
    const char* name;
    const char* cell;  // the attributes of the one Cell of the table
    int16 useMM;
    // Stays in points when useMM is 1.
    double width;  // of column 0, points
};

class CellWidthTest : public TableBuilderTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CellWidthTest, SetsTheColumnWidth) {
    const CellCase& c = GetParam();
    const UIDRef table = TableOf(BuildTable(std::string("<Table><Row><Cell ") + c.cell + "/></Row></Table>", c.useMM));
    ASSERT_TRUE(HostTables::IsTable(table));
    // The tolerance is for the millimetre case, where the conversion may leave a rounding error in
    // the last digits.
    EXPECT_NEAR(c.width, HostTables::GetColumnWidth(table, 0), 1e-9);
}

// The default of 120 is already in points and is not converted, so it is the same in both modes. A
// given value is converted: 25.4 mm is one inch, or 72 points. An empty or non-numeric ColWidth is
// taken as 0 and does not fall back to the default.
const CellCase kCellWidths[] = {
    {"AbsentIs120Points", "", 0, 120},
    {"AbsentIs120PointsInMillimetres", "", 1, 120},
    {"EmptyIsZero", "ColWidth=''", 0, 0},
    {"EmptyIsZeroInMillimetres", "ColWidth=''", 1, 0},
    {"Points", "ColWidth='42.5'", 0, 42.5},
    {"Millimetres", "ColWidth='25.4'", 1, 72},
    {"NotANumberIsZero", "ColWidth='wide'", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cells, CellWidthTest, ::testing::ValuesIn(kCellWidths), CaseNameOf<&CellCase::name>());

// The row defaults 2 and 200 are in the unit of the markup, unlike the default column width. In
// millimetre mode they become about 5.67 and 566.93 points.
TEST_F(TableBuilderTest, RowHeightsInMillimetresByDefault) {
    const UIDRef table = TableOf(BuildTable("<Table>" + Row(1) + "</Table>", 1));
    EXPECT_NEAR(2 * 72 / 25.4, RowValue(table, 0, 0xB66E), 1e-9);
    EXPECT_NEAR(200 * 72 / 25.4, RowValue(table, 0, 0xB66F), 1e-9);
}

struct SpanCase {
    const char* name;
    std::string rows;  // of a 3 x 3 table
    int32 row, column;
    // Written as top, left, bottom, right, with bottom and right one past the last row and column.
    // For a covered position it is the area of the whole merged cell.
    TableArea area;  // of the cell at (row, column)
};

class CellSpanTest : public TableBuilderTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(CellSpanTest, GivesTheCellArea) {
    const SpanCase& c = GetParam();
    // ColCount and RowCount fix the grid at 3 x 3, so a case only has to write the cells that
    // matter to it and may leave rows out.
    const UIDRef table = TableOf(BuildTable("<Table ColCount='3' RowCount='3'>" + c.rows + "</Table>"));
    ASSERT_EQ(3, HostTables::GetColumnCount(table));
    TableArea area;
    ASSERT_TRUE(HostTables::GetCellArea(table, c.row, c.column, &area));
    EXPECT_EQ(c.area.top, area.top);
    EXPECT_EQ(c.area.left, area.left);
    EXPECT_EQ(c.area.bottom, area.bottom);
    EXPECT_EQ(c.area.right, area.right);
}

// A stradle value counts the extra columns or rows, so 1 makes a span of two. In "Block" the cell
// at (0, 1) takes rows 0 to 1 and columns 1 to 2, giving {0, 1, 2, 3} when asked at (1, 2). Spans
// stop at the edge of the table. The value 2147483647 is the int32 maximum, so it must be clipped
// before anything is added to it. In the last case the block from (1, 0) would run over the cell
// already merged there, so nothing is merged and (2, 1) stays single.
const SpanCase kSpans[] = {
    {"NoSpan", Row(3), 0, 1, {0, 1, 1, 2}},
    {"EmptyValues", "<Row><Cell HorStradle='' VerStradle=''/></Row>", 0, 0, {0, 0, 1, 1}},
    {"TwoColumns", "<Row><Cell HorStradle='1'/><Cell/><Cell/></Row>", 0, 1, {0, 0, 1, 2}},
    {"TwoRows", "<Row><Cell VerStradle='1'/></Row>", 1, 0, {0, 0, 2, 1}},
    {"Block", "<Row><Cell/><Cell HorStradle='1' VerStradle='1'/></Row>", 1, 2, {0, 1, 2, 3}},
    {"ColumnsClipped", "<Row><Cell/><Cell HorStradle='7'/></Row>", 0, 2, {0, 1, 1, 3}},
    {"RowsClipped", Row(3) + Row(3) + "<Row><Cell VerStradle='4'/></Row>", 2, 0, {2, 0, 3, 1}},
    {"LargestSpanIsClipped",
     "<Row><Cell/><Cell HorStradle='2147483647' VerStradle='2147483647'/></Row>",
     2,
     2,
     {0, 1, 3, 3}},
    {"NegativeSpanIsOne", "<Row><Cell HorStradle='-5'/></Row>", 0, 0, {0, 0, 1, 1}},
    {"SpanOverAMergedCellIsNotMerged",
     "<Row><Cell VerStradle='1'/></Row><Row><Cell VerStradle='1' HorStradle='1'/></Row>",
     2,
     1,
     {2, 1, 3, 2}},
};

INSTANTIATE_TEST_SUITE_P(Spans, CellSpanTest, ::testing::ValuesIn(kSpans), CaseNameOf<&SpanCase::name>());

// The first row fixes two columns, so the third cell of the second row has no place. Neither its
// text nor its width may show up anywhere.
TEST_F(TableBuilderTest, CellsBeyondTheColumnsAreSkipped) {
    const UIDRef story =
        BuildTable("<Table>" + Row(2) +
                   "<Row><Cell/><Cell><ParagraphStyle>in</ParagraphStyle></Cell><Cell ColWidth='5'><ParagraphStyle>out"
                   "</ParagraphStyle></Cell></Row></Table>");
    const UIDRef table = TableOf(story);
    ASSERT_EQ(2, HostTables::GetColumnCount(table));
    EXPECT_EQ("in", CellText(table, 1, 1));
    // Erasing two characters from index 1 takes out those of the two body rows. What remains shows
    // that "out" did not spill into the story.
    EXPECT_EQ("ab\r", Text(story).erase(1, 2));
    // Had the skipped cell's ColWidth been applied to the last column, this would be 5.
    EXPECT_EQ(120.0, HostTables::GetColumnWidth(table, 1));
}

TEST_F(TableBuilderTest, CellTextIsParagraphsWithOneReturnBetween) {
    const UIDRef story = BuildTable(
        "<Table><Row><Cell><ParagraphStyle Style='P1'>one</ParagraphStyle><ParagraphStyle Style='P2'>t<CharacterStyle "
        "Style='C'>wo</CharacterStyle></ParagraphStyle></Cell><Cell/></Row></Table>");
    const UIDRef table = TableOf(story);
    // The return stands between the paragraphs only, with none after the last, so the character
    // offsets are 0 to 2 for "one", 3 for the return and 4 to 6 for "two".
    EXPECT_EQ("one\rtwo", CellText(table, 0, 0));
    const UIDRef cell = HostTables::GetCellText(table, 0, 0).story;
    EXPECT_EQ("P1", ParagraphStyleAt(cell, 0));
    EXPECT_EQ("P2", ParagraphStyleAt(cell, 4));
    // Offset 5 is the "w" of "two", the first character inside the CharacterStyle element.
    EXPECT_EQ("C", CharacterStyleAt(cell, 5));
    EXPECT_EQ("", CellText(table, 0, 1));
    // The story keeps its own text: "a", the table, "b".
    EXPECT_EQ(4, HostText::GetLength(story));
}

// A Cell element takes up one column even when an earlier span covers its place. The second Cell
// is therefore column 1 and the third is column 2, which makes three columns and not four.
TEST_F(TableBuilderTest, CellAfterASpanStandsForTheCoveredColumn) {
    const UIDRef table = TableOf(BuildTable(
        "<Table><Row><Cell HorStradle='1' ColWidth='30' CellStyle='Wide'><ParagraphStyle>wide</ParagraphStyle></Cell>"
        "<Cell ColWidth='40'><ParagraphStyle>hidden</ParagraphStyle></Cell><Cell/></Row></Table>"));
    ASSERT_EQ(3, HostTables::GetColumnCount(table));
    EXPECT_FALSE(HostTables::IsCellAnchor(table, 0, 1));
    // The covered position's empty CellStyle leaves the spanning cell's style.
    EXPECT_EQ(Style(kCellStyleKind, "Wide"), HostTables::GetCellStyle(table, 0, 1));
    EXPECT_EQ("wide", CellText(table, 0, 0));
    EXPECT_EQ(30.0, HostTables::GetColumnWidth(table, 0));
    EXPECT_EQ(40.0, HostTables::GetColumnWidth(table, 1));  // the covered cell still sets its column
}

// Widths are applied cell by cell in row order, so each row overwrites the width set by the one
// before.
TEST_F(TableBuilderTest, LastCellOfAColumnSetsItsWidth) {
    const UIDRef table =
        TableOf(BuildTable("<Table><Row><Cell ColWidth='10'/></Row><Row><Cell ColWidth='20'/></Row>"
                           "<Row><Cell ColWidth='30'/></Row></Table>"));
    EXPECT_EQ(30.0, HostTables::GetColumnWidth(table, 0));
}

TEST_F(TableBuilderTest, StylesAreMadeWhenMissing) {
    const UIDRef table = TableOf(BuildTable(
        "<Table TableStyle='Grid'><Row><Cell CellStyle='Head'/><Cell CellStyle=''/></Row><Row><Cell CellStyle='Head'/>"
        "<Cell/></Row></Table>"));
    const UID grid = Style(kTableStyleKind, "Grid");
    // An unset table style also reads as an invalid UID, so without this check the next comparison
    // could pass with no style at all.
    ASSERT_TRUE(grid.IsValid());
    EXPECT_EQ(grid, HostTables::GetTableStyle(table));
    EXPECT_EQ(Style(kTableStyleKind, "[Basic Table]"), HostTextStyles::GetBasedOn(Ref(grid)));
    const UID head = Style(kCellStyleKind, "Head");
    ASSERT_TRUE(head.IsValid());
    EXPECT_EQ(HostTextStyles::GetRootStyle(doc, kCellStyleKind), HostTextStyles::GetBasedOn(Ref(head)));
    EXPECT_EQ(head, HostTables::GetCellStyle(table, 0, 0));
    EXPECT_EQ(head, HostTables::GetCellStyle(table, 1, 0));
    // An empty CellStyle makes no style with an empty name; the cell is left without one.
    EXPECT_FALSE(HostTables::GetCellStyle(table, 0, 1).IsValid());
    // Counts the styles by name, each comparison adding 0 or 1. The two cells naming "Head" must
    // share one style, so the second has to find what the first one made.
    int32 heads = 0;
    for (int32 i = 0; i < HostTextStyles::CountStyles(doc, kCellStyleKind); ++i)
        heads += HostTextStyles::GetName(Ref(HostTextStyles::GetNthStyle(doc, kCellStyleKind, i))) == PMString("Head");
    EXPECT_EQ(1, heads);
}

// Without TableStyle the table gets no style, not even the "[Basic Table]" on which new table
// styles are based.
TEST_F(TableBuilderTest, TableWithoutStyleHasNone) {
    const UIDRef table = TableOf(BuildTable("<Table>" + Row(1) + "</Table>"));
    EXPECT_FALSE(HostTables::GetTableStyle(table).IsValid());
}

TEST_F(TableBuilderTest, TablesInRunsAndCellsAndAfterEachOther) {
    const UIDRef story =
        BuildTable("<CharacterStyle Style='C'>x<Table>" + Row(1) + Row(1) +
                   "</Table>y</CharacterStyle><Format Bold='True'><Table><Row><Cell><ParagraphStyle>in<Table>" +
                   Row(2) + "</Table></ParagraphStyle></Cell></Row></Table></Format>");
    // a x [2 rows] y [1 row] b
    EXPECT_EQ(8, HostText::GetLength(story));
    // Both row characters of the first table, at 2 and 3, lead to a table.
    EXPECT_TRUE(HostTables::GetTableAt(story, 2).GetDataBase());
    EXPECT_TRUE(HostTables::GetTableAt(story, 3).GetDataBase());
    EXPECT_EQ(U'y', HostText::GetChar(story, 4));
    const UIDRef second = HostTables::GetTableAt(story, 5);
    ASSERT_TRUE(second.GetDataBase());
    const UIDRef cell = HostTables::GetCellText(second, 0, 0).story;
    // Inside the cell "in" takes 0 and 1, so the nested table stands at 2. It belongs to the
    // cell's text and adds nothing to the length of the outer story.
    EXPECT_EQ(2, HostTables::GetColumnCount(HostTables::GetTableAt(cell, 2)));
    EXPECT_EQ(3u, HostTables::GetDocumentTables(doc).size());
}

// Sends one table with many settings through saving and dumping, so the values are checked as read
// back from the file and not from the open document.
TEST_F(TableBuilderTest, DumpShowsTheBuiltTable) {
    BuildTable(
        "<Table HeaderRows='1' FooterRows='1' TableStyle='Grid' RepeatHeader='OncePerPage'>"
        "<Row RowHeight='Exactly' RowMin='15' RowMax='30' StartRow='NextPage' KeepWithNext='True'>"
        "<Cell CellStyle='Head' ColWidth='50' HorStradle='1'><ParagraphStyle>Title</ParagraphStyle></Cell><Cell/>"
        "</Row><Row><Cell ColWidth='60'><ParagraphStyle>x</ParagraphStyle><ParagraphStyle>y</ParagraphStyle></Cell>"
        "<Cell ColWidth='70' VerStradle='1'/></Row>" +
        Row(2) + "</Table>");
    std::string text = SaveAndDumpText("table.indd");
    // Needs the file that SaveAndDumpText has just written, and adds the tables to the JSON text
    // which that call returned.
    HostTableDump::AddTablesToFileDump(IDFile(cache.Path() + "/table.indd"), &text);
    // With the last argument false, a parse error gives a discarded value and no exception. Such a
    // value is no object, so the next check reports it.
    const nlohmann::json dump = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(dump.is_object());
    ASSERT_EQ(1u, dump["tables"].size());
    const nlohmann::json& t = dump["tables"][0];
    EXPECT_EQ(3, t["rows"]);
    EXPECT_EQ(2, t["columns"]);
    EXPECT_EQ(1, t["headerRows"]);
    EXPECT_EQ(1, t["footerRows"]);
    EXPECT_EQ("Grid", t["style"]);
    EXPECT_EQ(2, t["headerRepeat"]);
    // No RepeatFooter is given, so this is the default of 1.
    EXPECT_EQ(1, t["footerRepeat"]);
    // The last row's cells have no ColWidth: 120 points, the last cell of a column wins.
    EXPECT_EQ(nlohmann::json::array({120.0, 120.0}), t["columnWidths"]);
    const nlohmann::json& first = t["rowSettings"][0];
    EXPECT_EQ(0, first["heightMode"]);
    EXPECT_EQ(15.0, first["minHeight"]);
    EXPECT_EQ(30.0, first["maxHeight"]);
    EXPECT_EQ(4, first["startRow"]);
    EXPECT_EQ(1, first["keepWithNext"]);
    EXPECT_EQ(1, t["rowSettings"][1]["heightMode"]);
    const nlohmann::json& cells = t["cells"];
    ASSERT_EQ(4u, cells.size());  // the title over two columns, x|y, the cell over two rows, one more
    EXPECT_EQ(2, cells[0]["columnSpan"]);
    EXPECT_EQ("Head", cells[0]["style"]);
    EXPECT_EQ("Title", cells[0]["text"]);
    EXPECT_EQ("x\ry", cells[1]["text"]);
    // VerStradle='1' starts in the body row and reaches into the footer row, making two rows.
    EXPECT_EQ(2, cells[2]["rowSpan"]);
    EXPECT_EQ(1, t["position"]);
}

// Calls the builder directly with references that the normal path through BuildTable would not
// pass.
TEST_F(TableBuilderTest, BuilderCallsWithBadReferencesChangeNothing) {
    const UIDRef story = BuildTable("<Table>" + Row(1) + "</Table>");
    const UIDRef table = TableOf(story);
    TTableBuilder builder;
    const XMLReference root = HostXML::GetRootElement(doc);
    // CreateTable returns the position where the text goes on. With nothing made it must hand back
    // the one it was given, and 7 lies beyond the four characters of this story, so it cannot come
    // from the text.
    EXPECT_EQ(7, builder.CreateTable(UIDRef::gNull, root, 7));
    EXPECT_EQ(7, builder.CreateTable(story, XMLReference(), 7));
    builder.DoRow(story, UIDRef::gNull, root, root);
    // Here the table is real but the elements are the document root, which is no Cell. DoRow and
    // DoCell are checked only through the table, which must keep its one row.
    builder.DoCell(story, table, root, root, root);
    EXPECT_EQ(1, HostTables::GetRowCount(table));
}

}  // namespace
