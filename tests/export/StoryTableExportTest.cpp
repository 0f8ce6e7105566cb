// Tables in story export: the Table element with a Row per row and a Cell
// per grid position, spans, widths and heights in millimetres, the
// settings' words, styles escaped, cell text as paragraphs, nested tables,
// and the story's text after a table.
#include "CaseName.h"
#include "ExportTestSupport.h"
#include "StoryExportSupport.h"
#include "Tables.h"

namespace {

// The tests compare story export markup for tables with exact text. MakeTable builds a frame whose
// story is "a", a table and "b" and fills both story and frame, so it has to run before Table or
// Export(frame). A test then merges cells, fills them or applies attributes, and reads the result
// either as the bare Table element through Table or as the whole story through Export. Lengths go
// in as points and are expected in millimetres.
class StoryTableTest : public StoryExportTest {
protected:
    // Filled by MakeTable through FrameWithText; Table hands it to the printer as the story that
    // holds the table. A second MakeTable in one test would replace it.
    UIDRef story;
    // "a", a table, "b": every row 36 points high, every column 72 wide.
    UIDRef MakeTable(int32 rows, int32 columns, int32 header = 0, int32 footer = 0, UID style = kInvalidUID) {
        // Position 1 in the next call lies between the two letters, so each table has text before
        // and after it.
        frame = FrameWithText(WideString("ab"), &story);
        // The sizes are points: 36 / 72 * 25.4 gives the 12.7 expected as RowMin, and 72 points
        // give the 25.4 expected as ColWidth.
        return Ref(HostTables::InsertTable(story, 1, rows, columns, header, footer, 36, 72, style));
    }
    // The text goes in at the start of the cell's story. A failed assertion here leaves only this
    // helper, and the calling test runs on.
    void PutCell(const UIDRef& table, int32 row, int32 column, const char* text) {
        const TableTextRange cell = HostTables::GetCellText(table, row, column);
        ASSERT_EQ(kSuccess, HostText::InsertText(cell.story, 0, WideString(text)));
    }
    // Takes the table from the outer story. A table inside a cell needs the cell's own story
    // instead, so the nested test calls the printer directly.
    std::string Table(const UIDRef& table) {
        return WPPagesPrinter(&doc, 1).CollectTableContent(story, table).GetUTF8String();
    }
    UIDRef frame;
};

// A row of three empty cells, 36 by 72 points.
const char kEmptyCell[] = "<Cell CellStyle=\"\" ColWidth=\"25.4\" HorStradle=\"0\" VerStradle=\"0\"></Cell>";
// What a row without attributes of its own gives: RowMin is the 36 points of MakeTable, and RowMax
// is 10 points, 10 / 72 * 25.4 = 3.5277..., since no test sets it for these rows. A change of
// either default breaks most of the expectations below.
const char kRowStart[] =
    "<Row RowMin=\"12.7\" RowMax=\"3.52777777778\" RowHeight=\"Exactly\" StartRow=\"AnyWhere\" "
    "KeepWithNext=\"False\">";

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// The row count given to MakeTable includes the header: four rows with one header give RowCount 4,
// HeaderRows 1 and four Row elements, with nothing in the header's Row to set it apart.
TEST_F(StoryTableTest, ATableWritesARowPerRowAndACellPerGridPosition) {
    const UIDRef table = MakeTable(4, 3, 1, 0);
    ASSERT_TRUE(HostTables::IsTable(table));
    const std::string row = kRowStart + Repeat(kEmptyCell, 3) + "</Row>";
    EXPECT_EQ(
        "<Table HeaderRows=\"1\" FooterRows=\"0\" ColCount=\"3\" RowCount=\"4\" TableStyle=\"\" "
        "RepeatHeader=\"OncePerFrame\" RepeatFooter=\"OncePerFrame\">" +
            Repeat(row, 4) + "</Table>",
        Table(table));
    // In the story, between closed and reopened sections; the table's
    // further characters are skipped and the text after it is written once.
    EXPECT_EQ("<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[a]]>" + Table(table) +
                  "<![CDATA[b]]></ParagraphStyle>",
              Export(frame));
}

// The grid stays complete after a merge: three rows of three cells are still nine Cell elements,
// so a reader can place a cell by counting.
TEST_F(StoryTableTest, AMergedCellSpansAndThePositionsItCoversAreEmptyCells) {
    const UIDRef table = MakeTable(3, 3);
    // The merge takes the upper left two by two positions. Three of them become covered, and these
    // are written exactly like the untouched empty cells beside them.
    ASSERT_EQ(kSuccess, HostTables::MergeCells(table, TableArea{0, 0, 2, 2}));
    PutCell(table, 0, 0, "big");
    // "&" stays as it is inside CDATA, but "]]>" would end the section early, so this text reaches
    // both rules.
    PutCell(table, 2, 2, "x & y ]]> z");
    const std::string xml = Table(table);
    // The straddle values count the further columns and rows, not the whole span: 2 - 1 = 1 each
    // way. ColWidth stays the width of the one column, 25.4 and not 50.8.
    const std::string anchor =
        "<Cell CellStyle=\"\" ColWidth=\"25.4\" HorStradle=\"1\" VerStradle=\"1\"><ParagraphStyle "
        "Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[big]]></ParagraphStyle></Cell>";
    // The "]]>" is split over two sections: the first ends after "]]" and the second starts with
    // ">", so a parser joins them to the text that was put in.
    const std::string last =
        "<Cell CellStyle=\"\" ColWidth=\"25.4\" HorStradle=\"0\" VerStradle=\"0\"><ParagraphStyle "
        "Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[x & y ]]]]><![CDATA[> z]]></ParagraphStyle></Cell>";
    const std::string rowEnd = "</Row>";
    EXPECT_EQ(std::string("<Table HeaderRows=\"0\" FooterRows=\"0\" ColCount=\"3\" RowCount=\"3\" TableStyle=\"\" "
                          "RepeatHeader=\"OncePerFrame\" RepeatFooter=\"OncePerFrame\">") +
                  kRowStart + anchor + kEmptyCell + kEmptyCell + rowEnd + kRowStart + kEmptyCell + kEmptyCell +
                  kEmptyCell + rowEnd + kRowStart + kEmptyCell + kEmptyCell + last + rowEnd + "</Table>",
              xml);
}

// The table has two rows so that one can be changed while the other shows that the change stayed
// where it was applied.
TEST_F(StoryTableTest, StylesAreEscapedAndSettingsWrittenAsTheirWords) {
    const UID tableStyle = NewStyle(kTableStyleKind, "Grid & \"Lines\"").GetUID();
    const UID cellStyle = NewStyle(kCellStyleKind, "Head <1>").GetUID();
    const UIDRef table = MakeTable(2, 1, 1, 0, tableStyle);
    // Only the header row's cell gets the style; the second row's cell is still expected with an
    // empty CellStyle.
    ASSERT_EQ(kSuccess, HostTables::ApplyCellStyle(table, TableArea{0, 0, 1, 1}, cellStyle));
    AttributeBossList tableAttributes, rowAttributes;
    // The header's repeat gets 0 and the footer's 2. As the two words differ, EveryTextColumn and
    // OncePerPage, a mix-up of the attributes would show.
    tableAttributes.ApplyAttribute(ClassID(0x10408), AttrValue::Int32(0));
    tableAttributes.ApplyAttribute(ClassID(0x10409), AttrValue::Int32(2));
    ASSERT_EQ(kSuccess, HostTables::ApplyTableAttributes(table, tableAttributes));
    rowAttributes.ApplyAttribute(ClassID(0xB69F), AttrValue::Int32(1));
    // Given in points: 144 / 72 * 25.4 = 50.8, the RowMax expected for the second row.
    rowAttributes.ApplyAttribute(ClassID(0xB66F), AttrValue::Real(144));
    rowAttributes.ApplyAttribute(ClassID(0xB6A1), AttrValue::Int32(1));
    // The value 5 gives NextOddPage, the one start word that the cases of RowWords leave to this
    // test.
    rowAttributes.ApplyAttribute(ClassID(0x10407), AttrValue::Int32(5));
    // The arguments are the first row and the number of rows, so just the second row changes and
    // the first keeps the text of kRowStart.
    ASSERT_EQ(kSuccess, HostTables::ApplyRowAttributes(table, 1, 1, rowAttributes));
    EXPECT_EQ(std::string("<Table HeaderRows=\"1\" FooterRows=\"0\" ColCount=\"1\" RowCount=\"2\" "
                          "TableStyle=\"Grid &amp; &quot;Lines&quot;\" RepeatHeader=\"EveryTextColumn\" "
                          "RepeatFooter=\"OncePerPage\">") +
                  kRowStart +
                  "<Cell CellStyle=\"Head &lt;1&gt;\" ColWidth=\"25.4\" HorStradle=\"0\" VerStradle=\"0\"></Cell>"
                  "</Row><Row RowMin=\"12.7\" RowMax=\"50.8\" RowHeight=\"AtLeast\" StartRow=\"NextOddPage\" "
                  "KeepWithNext=\"True\">" +
                  kEmptyCell + "</Row></Table>",
              Table(table));
}

// One set of raw attribute values with the words expected for them. The name becomes part of the
// test's name, so it has to differ from case to case.
struct RowWordCase {
    const char* name;
    int32 heightMode, startRow, repeat;
    const char* rowHeight;
    const char* start;
    const char* repeatWord;
};

class RowWords : public StoryTableTest, public ::testing::WithParamInterface<RowWordCase> {};

// Header repeat and row settings do not depend on each other here, so one table checks three
// value-to-word mappings at once. The table has no header row, yet RepeatHeader is written.
TEST_P(RowWords, EachValueHasItsWordOrTheFallback) {
    const RowWordCase& c = GetParam();
    const UIDRef table = MakeTable(1, 1);
    AttributeBossList row, settings;
    row.ApplyAttribute(ClassID(0xB69F), AttrValue::Int32(c.heightMode));
    row.ApplyAttribute(ClassID(0x10407), AttrValue::Int32(c.startRow));
    settings.ApplyAttribute(ClassID(0x10408), AttrValue::Int32(c.repeat));
    ASSERT_EQ(kSuccess, HostTables::ApplyRowAttributes(table, 0, 1, row));
    ASSERT_EQ(kSuccess, HostTables::ApplyTableAttributes(table, settings));
    const std::string xml = Table(table);
    // The two attributes stand next to each other, so one search checks both words and their
    // order.
    EXPECT_NE(std::string::npos, xml.find(std::string("RowHeight=\"") + c.rowHeight + "\" StartRow=\"" + c.start))
        << xml;
    EXPECT_NE(std::string::npos, xml.find(std::string("RepeatHeader=\"") + c.repeatWord + "\"")) << xml;
}

// Just 0 gives Exactly; each other height mode tried, even -1, gives AtLeast. Start values 0, 1
// and -1 give AnyWhere. Repeat knows 0, 1 and 2, and the rest fall back to OncePerFrame. The
// values run past the known ones on both sides to hold these fallbacks in place.
INSTANTIATE_TEST_SUITE_P(Cases, RowWords,
                         ::testing::Values(RowWordCase{"Zero", 0, 0, 0, "Exactly", "AnyWhere", "EveryTextColumn"},
                                           RowWordCase{"One", 1, 1, 1, "AtLeast", "AnyWhere", "OncePerFrame"},
                                           RowWordCase{"Two", 2, 2, 2, "AtLeast", "NextColumn", "OncePerPage"},
                                           RowWordCase{"Three", 3, 3, 3, "AtLeast", "NextFrame", "OncePerFrame"},
                                           RowWordCase{"Four", 4, 4, 4, "AtLeast", "NextPage", "OncePerFrame"},
                                           RowWordCase{"Six", 6, 6, 6, "AtLeast", "NextEvenPage", "OncePerFrame"},
                                           RowWordCase{"Negative", -1, -1, -1, "AtLeast", "AnyWhere", "OncePerFrame"}),
                         CaseNameOf<&RowWordCase::name>());

TEST_F(StoryTableTest, ACellOfTwoParagraphsAndATableInACellAreWrittenInside) {
    const UIDRef table = MakeTable(1, 2);
    // The return character ends a paragraph, so this cell is expected to hold two ParagraphStyle
    // elements.
    PutCell(table, 0, 0, "one\rtwo");
    const UIDRef cellStory = HostTables::GetCellText(table, 0, 1).story;
    ASSERT_EQ(kSuccess, HostText::InsertText(cellStory, 0, WideString("in")));
    // The inner table goes between "i" and "n" of the cell's text, the same layout as MakeTable
    // gives the outer story.
    const UIDRef inner = Ref(HostTables::InsertTable(cellStory, 1, 1, 1, 0, 0, 36, 72, kInvalidUID));
    ASSERT_TRUE(HostTables::IsTable(inner));
    const std::string innerXml = WPPagesPrinter(&doc, 1).CollectTableContent(cellStory, inner).GetUTF8String();
    // The inner element stands within the cell's paragraph, between two CDATA sections, just as a
    // table does in the main story.
    EXPECT_EQ(std::string("<Table HeaderRows=\"0\" FooterRows=\"0\" ColCount=\"2\" RowCount=\"1\" TableStyle=\"\" "
                          "RepeatHeader=\"OncePerFrame\" RepeatFooter=\"OncePerFrame\">") +
                  kRowStart +
                  "<Cell CellStyle=\"\" ColWidth=\"25.4\" HorStradle=\"0\" VerStradle=\"0\">"
                  "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[one]]></ParagraphStyle>"
                  "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[two]]></ParagraphStyle></Cell>"
                  "<Cell CellStyle=\"\" ColWidth=\"25.4\" HorStradle=\"0\" VerStradle=\"0\">"
                  "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[i]]>" +
                  innerXml + "<![CDATA[n]]></ParagraphStyle></Cell></Row></Table>",
              Table(table));
}

TEST_F(StoryTableTest, TheTextAfterATableOfManyBodyRowsIsWrittenOnceAndNothingIsSkippedTooFar) {
    const UIDRef table = MakeTable(5, 1, 1, 1);
    // Five rows less one header and one footer leave three body rows. A skip that counted all five
    // would run past the table and lose the "b".
    ASSERT_EQ(3, HostTables::GetBodyRowCount(table));
    const std::string xml = Export(frame);
    EXPECT_EQ("<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[a]]>" + Table(table) +
                  "<![CDATA[b]]></ParagraphStyle>",
              xml);
}

TEST_F(StoryTableTest, WhatIsNoTableOrNoStoryGivesNothing) {
    const UIDRef table = MakeTable(1, 1);
    // One body row: its one character, nothing further skipped.
    EXPECT_EQ("<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[a]]>" + Table(table) +
                  "<![CDATA[b]]></ParagraphStyle>",
              Export(frame));
    WPPagesPrinter printer(&doc, 1);
    // The three calls fail in different ways: a story given as the table, a table given as the
    // story, and a UID that stands for no object. Each must give an empty string, not an empty
    // Table element.
    EXPECT_EQ("", printer.CollectTableContent(story, story).GetUTF8String());
    EXPECT_EQ("", printer.CollectTableContent(table, table).GetUTF8String());
    EXPECT_EQ("", printer.CollectTableContent(story, Ref(UID(999999))).GetUTF8String());
}

}  // namespace
