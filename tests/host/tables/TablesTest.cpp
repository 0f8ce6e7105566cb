// Tables anchored in stories: their characters, grid, spans, sizes,
// attributes, styles and cell text; deleting; the file and the dump.
#include <cmath>
#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "DocumentTestSupport.h"
#include "TableDump.h"
#include "TableIDs.h"
#include "TextDump.h"
#include "Tables.h"
#include "TextTestSupport.h"

namespace {

// Builds tables inside stories and checks them through the table, text, composition, dump and file
// calls. MakeTable gives a test its story and table, PutCell and CellText write and read a cell
// through the cell's own story, and fStory keeps the outer story for the checks that follow. The
// tests go from grid and cell editing through composed heights and threaded frames to deletion,
// copying and saving. The parameterized suites reuse the same fixture: one tries sizes that must
// be refused, the other edits a saved file's JSON and checks which key the refusal names.
class TablesTest : public TextTest {
protected:
    // A story with "ab" and a table of the size between a and b.
    UIDRef MakeTable(int32 rows, int32 columns, int32 header = 0, int32 footer = 0) {
        // Sets fStory as a side effect, so a test can use fStory only after MakeTable, or must set
        // it itself as the two-frame test does. Nothing is asserted here, because the refused
        // cases need the invalid reference back.
        fStory = StoryOf(Frame(10, 10, 300, 300));
        Put(fStory, "ab");
        // Rows of 10 points and columns of 20 are the sizes that later checks count on, as in the
        // 20 points of two empty rows.
        return Ref(HostTables::InsertTable(fStory, 1, rows, columns, header, footer, 10, 20, kInvalidUID));
    }
    // Puts text into the cell's story.
    void PutCell(const UIDRef& table, int32 row, int32 column, const std::string& utf8) {
        Put(HostTables::GetCellText(table, row, column).story, utf8);
    }
    std::string CellText(const UIDRef& table, int32 row, int32 column) {
        // The range's start and length are used rather than the whole story, so the text comes
        // back without the closing return.
        const TableTextRange r = HostTables::GetCellText(table, row, column);
        return HostText::GetText(r.story, r.start, r.length).GetUTF8String();
    }
    UIDRef fStory;
};

// Of 5 rows, one header and one footer leave 3 body rows, so the table takes positions 1 to 3 and
// the b moves to position 4.
TEST_F(TablesTest, TableTakesOneCharacterPerBodyRow) {
    const UIDRef table = MakeTable(5, 3, 1, 1);
    ASSERT_TRUE(HostTables::IsTable(table));
    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows: \x1Bb would be read as one character.
    EXPECT_EQ(std::u32string(U"a\x16\x1B\x1B"
                             U"b\r"),
              HostText::GetText(fStory).GetText());
    // One a, three table characters, one b and the closing return make 6, although the table has
    // 15 cells with stories of their own.
    EXPECT_EQ(6, HostText::GetLength(fStory));  // the cells' text is not the story's
    EXPECT_EQ(5, HostTables::GetRowCount(table));
    EXPECT_EQ(3, HostTables::GetColumnCount(table));
    EXPECT_EQ(1, HostTables::GetHeaderRowCount(table));
    EXPECT_EQ(1, HostTables::GetFooterRowCount(table));
    EXPECT_EQ(3, HostTables::GetBodyRowCount(table));
    EXPECT_EQ(1, HostTables::GetAnchorPosition(table));
    EXPECT_EQ(fStory, HostTables::GetStory(table));
    // Each of the table's characters leads to the same table, not only the first one, and the
    // positions just before and after it lead to none.
    for (int32 i = 1; i <= 3; ++i) EXPECT_EQ(table, HostTables::GetTableAt(fStory, i)) << i;
    EXPECT_FALSE(HostTables::GetTableAt(fStory, 0).GetDataBase());
    EXPECT_FALSE(HostTables::GetTableAt(fStory, 4).GetDataBase());
    EXPECT_EQ(std::vector<UID>{table.GetUID()}, HostTables::GetTables(fStory));
    EXPECT_EQ(kTableBoss, HostText::GetOwnedItemAt(fStory, 1).kind);
    EXPECT_EQ(20.0, HostTables::GetColumnWidth(table, 2));
    // Column 3 is one past the last, and the answer is 0 rather than a failure.
    EXPECT_EQ(0.0, HostTables::GetColumnWidth(table, 3));
    // The height given at insertion is kept as an attribute of the row. Row 4 is the footer, so
    // rows outside the body have it too.
    EXPECT_EQ(10.0, HostTables::GetRowAttributes(table, 4).FindValue(ClassID(0xB66E))->GetReal());
    EXPECT_EQ(1, CountCommands(kInsertTableCmdBoss));
}

struct RefusedCase {
    const char* name;
    int32 rows, columns, header, footer;
};

// Takes MakeTable from the table fixture and the sizes from the parameter, so each refused size
// runs as a test of its own.
class TablesRefusedTest : public TablesTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TablesRefusedTest, NothingIsInserted) {
    const RefusedCase& c = GetParam();
    EXPECT_FALSE(MakeTable(c.rows, c.columns, c.header, c.footer).GetUID().IsValid());
    // A refusal must leave no table character behind: the story still reads as it did before the
    // call.
    EXPECT_EQ("ab\r", Text(fStory));
    EXPECT_TRUE(HostTables::GetDocumentTables(fDoc).empty());
}

// NoBodyRow leaves 2 - 1 - 1 = 0 body rows. The negative counts need a check of their own, since 2
// rows less a header of -1 would come to 3 body rows and pass a test of the body count alone.
INSTANTIATE_TEST_SUITE_P(Tables, TablesRefusedTest,
                         ::testing::Values(RefusedCase{"NoBodyRow", 2, 2, 1, 1}, RefusedCase{"NoRow", 0, 2, 0, 0},
                                           RefusedCase{"NoColumn", 2, 0, 0, 0},
                                           RefusedCase{"NegativeHeader", 2, 2, -1, 0},
                                           RefusedCase{"NegativeFooter", 2, 2, 0, -1}),
                         CaseNameOf<&RefusedCase::name>());

TEST_F(TablesTest, CellTextIsARangeOfItsOwnStory) {
    const UIDRef table = MakeTable(2, 2);
    // An untouched cell already has a story, with a text range of length 0.
    const TableTextRange empty = HostTables::GetCellText(table, 1, 1);
    ASSERT_TRUE(HostText::IsStory(empty.story));
    EXPECT_EQ(0, empty.length);
    PutCell(table, 0, 1, "one\rtwo");
    const TableTextRange r = HostTables::GetCellText(table, 0, 1);
    EXPECT_EQ(0, r.start);
    // "one", a return and "two" are 3 + 1 + 3 = 7 characters. The story's closing return is not
    // part of the range.
    EXPECT_EQ(7, r.length);
    EXPECT_EQ(2, HostText::CountParagraphs(r.story));
    EXPECT_EQ(U't', HostText::GetChar(r.story, 4));
    UIDRef owner;
    // Starting at -1 shows that the call wrote both values, as 0 is a valid answer for the row.
    int32 row = -1, column = -1;
    ASSERT_TRUE(HostTables::FindCellOfStory(r.story, &owner, &row, &column));
    EXPECT_EQ(table, owner);
    EXPECT_EQ(0, row);
    EXPECT_EQ(1, column);
    EXPECT_FALSE(HostTables::FindCellOfStory(fStory, &owner, &row, &column));
    // The erase counts bytes of UTF-8, which works because both table characters are control
    // characters of one byte each.
    EXPECT_EQ("ab\r", Text(fStory).erase(1, 2));  // a, the table's two characters, b
    // A cell's story has no frames of its own; its cell is where it shows. The dump test tells
    // cell stories from others by this.
    EXPECT_TRUE(HostStories::GetThread(r.story).IsEmpty());
}

TEST_F(TablesTest, MergedCellsSpanAndKeepTheirText) {
    // Areas are top, left, bottom, right, with bottom and right exclusive: {0, 0, 2, 2} is rows 0
    // and 1 of columns 0 and 1.
    const UIDRef table = MakeTable(3, 3);
    PutCell(table, 0, 0, "A");
    PutCell(table, 0, 1, "B");
    // Kept from before the merge, because afterwards the position has no story to ask for.
    const UIDRef gone = HostTables::GetCellText(table, 0, 1).story;
    EXPECT_FALSE(HostTables::CanMergeCells(table, TableArea{0, 0, 1, 4}));  // past the last column
    EXPECT_FALSE(HostTables::CanMergeCells(table, TableArea{0, 0, 0, 2}));  // empty
    ASSERT_EQ(kSuccess, HostTables::MergeCells(table, TableArea{0, 0, 2, 2}));
    TableArea area;
    // Position (1, 1) lies inside the merged cell but is not its anchor, and still answers with
    // the whole area.
    ASSERT_TRUE(HostTables::GetCellArea(table, 1, 1, &area));
    EXPECT_EQ(0, area.top);
    EXPECT_EQ(0, area.left);
    EXPECT_EQ(2, area.bottom);
    EXPECT_EQ(2, area.right);
    EXPECT_TRUE(HostTables::IsCellAnchor(table, 0, 0));
    EXPECT_FALSE(HostTables::IsCellAnchor(table, 0, 1));
    EXPECT_FALSE(HostTables::GetCellText(table, 0, 1).story.GetDataBase());
    // The texts are joined by a return in the anchor's story. The two empty cells of the area add
    // neither text nor a return.
    EXPECT_EQ("A\rB", CellText(table, 0, 0));
    EXPECT_FALSE(HostText::IsStory(gone));
    // A merge that would cut the merged cell is refused; a style for part
    // of it leaves it as it is.
    EXPECT_FALSE(HostTables::CanMergeCells(table, TableArea{1, 1, 3, 3}));
    const UID style = HostTextStyles::CreateStyle(fDoc, kCellStyleKind, PMString("S"));
    ASSERT_EQ(kSuccess, HostTables::ApplyCellStyle(table, TableArea{0, 0, 2, 2}, style));
    // This area cuts through the merged cell. The call still succeeds for the cells wholly inside
    // it, while the merged cell keeps the style set just before.
    ASSERT_EQ(kSuccess, HostTables::ApplyCellStyle(table, TableArea{1, 1, 3, 3}, kInvalidUID));
    EXPECT_EQ(style, HostTables::GetCellStyle(table, 1, 1));
    EXPECT_FALSE(HostTables::GetCellStyle(table, 2, 2).IsValid());
    // An area that holds the merged cell whole can be merged again; only cutting it is refused.
    EXPECT_TRUE(HostTables::CanMergeCells(table, TableArea{0, 0, 3, 3}));
}

TEST_F(TablesTest, AttributesWidthsAndStyles) {
    const UIDRef table = MakeTable(3, 2);
    AttributeBossList repeat;
    repeat.ApplyAttribute(ClassID(0x10408), AttrValue::Int32(2));
    ASSERT_EQ(kSuccess, HostTables::ApplyTableAttributes(table, repeat));
    EXPECT_EQ(2, HostTables::GetTableAttributes(table).FindValue(ClassID(0x10408))->GetInt());
    AttributeBossList row;
    row.ApplyAttribute(ClassID(0xB69F), AttrValue::Int32(0));
    // The arguments are a first row and a count, so this reaches rows 1 and 2 and leaves row 0
    // alone.
    ASSERT_EQ(kSuccess, HostTables::ApplyRowAttributes(table, 1, 2, row));
    EXPECT_FALSE(HostTables::GetRowAttributes(table, 0).ContainsClass(ClassID(0xB69F)));
    EXPECT_TRUE(HostTables::GetRowAttributes(table, 2).ContainsClass(ClassID(0xB69F)));
    // Rows 2 and 3 are asked for, but the table ends at row 2, so the whole call fails.
    EXPECT_EQ(kFailure, HostTables::ApplyRowAttributes(table, 2, 2, row));
    // A real that is not a finite number is left out; the rest is applied.
    AttributeBossList endless;
    // HUGE_VAL is infinity as a double. It goes in one list with a valid attribute to show that
    // one bad value does not stop the other.
    endless.ApplyAttribute(ClassID(0xB66F), AttrValue::Real(HUGE_VAL));
    endless.ApplyAttribute(ClassID(0xB6A1), AttrValue::Int32(1));
    ASSERT_EQ(kSuccess, HostTables::ApplyRowAttributes(table, 0, 1, endless));
    EXPECT_FALSE(HostTables::GetRowAttributes(table, 0).ContainsClass(ClassID(0xB66F)));
    EXPECT_TRUE(HostTables::GetRowAttributes(table, 0).ContainsClass(ClassID(0xB6A1)));
    ASSERT_EQ(kSuccess, HostTables::SetColumnWidths(table, 1, 1, 55));
    EXPECT_EQ(55.0, HostTables::GetColumnWidth(table, 1));
    EXPECT_EQ(kFailure, HostTables::SetColumnWidths(table, 1, 1, -1));

    const UID basic = Style(kTableStyleKind, "[Basic Table]");
    ASSERT_TRUE(basic.IsValid());
    ASSERT_EQ(kSuccess, HostTables::SetTableStyle(table, basic));
    EXPECT_EQ(basic, HostTables::GetTableStyle(table));
    const UID cellStyle = HostTextStyles::CreateStyle(fDoc, kCellStyleKind, PMString("Head"));
    // A style must be of the kind its place takes: a cell style is refused for the table, and a
    // table style for cells in the next check.
    EXPECT_EQ(kFailure, HostTables::SetTableStyle(table, cellStyle));
    EXPECT_EQ(kFailure, HostTables::ApplyCellStyle(table, TableArea{0, 0, 1, 2}, basic));
    ASSERT_EQ(kSuccess, HostTables::ApplyCellStyle(table, TableArea{0, 0, 1, 2}, cellStyle));
    EXPECT_EQ(cellStyle, HostTables::GetCellStyle(table, 0, 1));
    EXPECT_FALSE(HostTables::GetCellStyle(table, 1, 1).IsValid());
}

TEST_F(TablesTest, EachBodyRowTakesALineOfItsOwn) {
    UseFixedPitch();  // 14.4 point lines
    const UIDRef table = MakeTable(2, 2);
    Put(fStory, "\rc");                                  // a [table] b, then a second paragraph c
    // The empty rows stay at their 10 points: empty cells do not make them grow.
    EXPECT_EQ(20.0, HostTables::GetTableHeight(table));  // two empty rows of 10 points
    PutCell(table, 1, 0, "x\ry");
    // At least rows grow with their composed text: two lines of 14.4 points
    // and the cell's insets (4 points above and below).
    const std::vector<PMReal> heights = HostTables::GetRowHeights(table);
    ASSERT_EQ(2u, heights.size());
    EXPECT_EQ(10.0, heights[0]);
    // Two lines and the insets come to 2 * 14.4 + 8 = 36.8 points, more than the row's minimum of
    // 10.
    EXPECT_NEAR(2 * 14.4 + 8, heights[1], 1e-9);
    EXPECT_EQ(10.0, HostTables::GetCellPointSize(table, 1, 0));
    EXPECT_EQ(0.0, HostTables::GetCellPointSize(table, 5, 0));
    // With these two attributes the row is held at 15 points although its text needs 36.8, so the
    // table is 10 + 15 = 25 points high.
    AttributeBossList exactly;
    exactly.ApplyAttribute(ClassID(0xB69F), AttrValue::Int32(0));
    exactly.ApplyAttribute(ClassID(0xB66E), AttrValue::Real(15));
    ASSERT_EQ(kSuccess, HostTables::ApplyRowAttributes(table, 1, 1, exactly));
    EXPECT_EQ(25.0, HostTables::GetTableHeight(table));
    // "a", then a line per row, then "b" and "c".
    StoryComposition composition;
    ASSERT_TRUE(HostComposition::Compose(fStory, &composition));
    ASSERT_EQ(5u, composition.lines.size());
    EXPECT_EQ(1, composition.lines[1].start);
    EXPECT_EQ(2, composition.lines[1].end);
    EXPECT_NEAR(14.4, composition.lines[1].top, 1e-6);
    EXPECT_NEAR(10, composition.lines[1].height, 1e-6);
    EXPECT_EQ(2, composition.lines[2].start);
    EXPECT_NEAR(15, composition.lines[2].height, 1e-6);
    // The line of b starts below a's line and both rows: 14.4 + 10 + 15 = 39.4 points.
    EXPECT_NEAR(14.4 + 25, composition.lines[3].top, 1e-6);
}

TEST_F(TablesTest, TheLinesOfItsStoryFollowTheTextOfItsCells) {
    UseFixedPitch();
    const UIDRef table = MakeTable(2, 2);
    Put(fStory, "\rc");
    StoryComposition before;
    // Composed before the cell is edited, so there is an earlier height to compare with. The edit
    // goes to the cell's story, yet it is the outer story's line that must change, from 10 points
    // to 3 * 14.4 + 8 = 51.2.
    ASSERT_TRUE(HostComposition::Compose(fStory, &before));
    // the cell's text grows its row: the line that holds the table grows with it
    PutCell(table, 1, 0, "x\ry\rz");
    StoryComposition kept;
    ExpectComposedAsFresh(fStory, &kept);
    ASSERT_GT(kept.lines.size(), 2u);
    EXPECT_GT(kept.lines[2].height, before.lines[2].height);  // the second row's line
}

// ---------------------------------------------------------------- cell text on the page

// The lines of a cell's story, set in its cell.
std::vector<ComposedLine> CellLines(const UIDRef& cell) {
    StoryComposition c;
    // An EXPECT, since an ASSERT returns without a value and cannot be used in a function that
    // returns lines.
    EXPECT_TRUE(HostComposition::Compose(cell, &c));
    return c.lines;
}

// Cell text was one line per paragraph at a fixed size, cut off at the
// cell's edge: it is now composed in the cell's width, wraps at word
// breaks and grows its at-least row up to its maximum.
TEST_F(TablesTest, CellTextWrapsInItsCellAndGrowsItsRowUpToItsMaximum) {
    // The 62 points inside the insets hold 62 / 6.0009765625 = 10.3, so 10 characters. "alpha
    // beta" just fits with its blank left outside the width, and "gamma delta" with 11 does not.
    UseFixedPitch();  // 6.0009765625 points a character, 14.4 a line
    const UIDRef table = MakeTable(1, 2);
    ASSERT_EQ(kSuccess, HostTables::SetColumnWidths(table, 0, 2, 70));  // 62 points inside the insets
    const std::string text = "alpha beta gamma delta";
    PutCell(table, 0, 0, text);
    const UIDRef cell = HostTables::GetCellText(table, 0, 0).story;
    const std::vector<ComposedLine> lines = CellLines(cell);
    ASSERT_EQ(3u, lines.size());  // "alpha beta " / "gamma " / "delta": 10 characters a line at most
    for (const ComposedLine& l : lines) {
        EXPECT_LE(l.width, 62 + 1e-6);
        // every line but the last ends after a word's blank: no word is cut
        if (l.end < static_cast<int32>(text.size())) {
            // The end is exclusive, so the character before it is the line's last: the first line
            // ends at 11 and text[10] is the blank after "beta".
            EXPECT_EQ(' ', text[static_cast<size_t>(l.end - 1)]) << l.end;
        }
    }
    EXPECT_NEAR(3 * 14.4 + 8, HostTables::GetRowHeights(table)[0], 1e-9);
    EXPECT_FALSE(HostComposition::IsOverset(cell));  // its cell shows it all
    // Up to the row's maximum: then the cell shows what fits, the rest is overset.
    AttributeBossList most;
    // A maximum of 30 leaves 30 - 8 = 22 points for text: one line of 14.4 fits, two of 28.8 do
    // not.
    most.ApplyAttribute(ClassID(0xB66F), AttrValue::Real(30));
    ASSERT_EQ(kSuccess, HostTables::ApplyRowAttributes(table, 0, 1, most));
    EXPECT_NEAR(30, HostTables::GetRowHeights(table)[0], 1e-9);
    EXPECT_TRUE(HostComposition::IsOverset(cell));
    EXPECT_EQ(1u, CellLines(cell).size());
}

TEST_F(TablesTest, CellStylesGiveInsetsAndParagraphsTheirAlignment) {
    UseFixedPitch();
    const UIDRef table = MakeTable(1, 1);
    ASSERT_EQ(kSuccess, HostTables::SetColumnWidths(table, 0, 1, 100));
    AttributeBossList insets;
    // The insets come from the style and not from the cell itself, so the checks below also show
    // that the cell takes its style's attributes.
    for (uint32 cls : {0xB62B, 0xB62C, 0xB62D, 0xB62E}) insets.ApplyAttribute(ClassID(cls), AttrValue::Real(10));
    const UID style = HostTextStyles::CreateStyle(fDoc, kCellStyleKind, PMString("Wide"), insets);
    ASSERT_EQ(kSuccess, HostTables::ApplyCellStyle(table, TableArea{0, 0, 1, 1}, style));
    PutCell(table, 0, 0, "ab");
    const UIDRef cell = HostTables::GetCellText(table, 0, 0).story;
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphAttributes(cell, 0, HostText::GetLength(cell),
                                                           OneAttr(kTextAttrAlignmentBoss, AttrValue::Int32(2))));
    PMReal got[4];
    HostTables::GetCellInsets(table, 0, 0, got);
    EXPECT_EQ(10.0, got[0]);
    EXPECT_EQ(10.0, got[3]);
    // One line of 14.4 points with 10 above and 10 below gives 34.4, more than the minimum of 10.
    EXPECT_NEAR(14.4 + 20, HostTables::GetRowHeights(table)[0], 1e-9);
    const std::vector<ComposedLine> lines = CellLines(cell);
    ASSERT_EQ(1u, lines.size());
    // The line's left is measured from inside the inset: 80 less two characters of about 6 points
    // each is about 68.
    EXPECT_NEAR(80 - 2 * 6.0009765625, lines[0].left, 1e-6);  // right-aligned in 100 - 20 points
}

// A table taller than its frame stood in the first frame, its rows beyond
// the frame's bottom: its rows now continue in the next frame of the thread.
TEST_F(TablesTest, ATableTallerThanItsFrameContinuesInTheNextFrame) {
    UseFixedPitch();
    const UIDRef first = Frame(10, 10, 200, 100);
    const UIDRef second = Frame(10, 200, 200, 300);
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    fStory = StoryOf(first);
    Put(fStory, "ab");
    // Of the 8 rows one is a header, so the table has 7 characters, at positions 1 to 7. The
    // header has none and is in the line of position 1.
    const UIDRef table = Ref(HostTables::InsertTable(fStory, 1, 8, 2, 1, 0, 20, 50, kInvalidUID));
    ASSERT_TRUE(HostTables::IsTable(table));  // a header and 7 body rows of 20 points
    // "a" (14.4), the header with the first body row (40), then 20 a row:
    // two more rows fit in 100 points, the other four go on.
    EXPECT_EQ(first.GetUID(), HostComposition::GetFrameShowing(fStory, 1));
    // The first frame fills to 14.4 + 40 + 20 + 20 = 94.4 points at position 3. The row at
    // position 4 would reach 114.4, past the frame's 100, and so opens the second frame.
    EXPECT_EQ(first.GetUID(), HostComposition::GetFrameShowing(fStory, 3));
    EXPECT_EQ(second.GetUID(), HostComposition::GetFrameShowing(fStory, 4));
    EXPECT_EQ(second.GetUID(), HostComposition::GetFrameShowing(fStory, 7));
    EXPECT_FALSE(HostComposition::IsOverset(fStory));
    ExpectComposedAsFresh(fStory);
}

TEST_F(TablesTest, TheDumpReportsNoCellStoryOversetThatItsCellShows) {
    const UIDRef table = MakeTable(2, 2);
    // Columns of 20 points leave 12 inside the insets, far less than this text, so it shows whole
    // only because its row grows.
    PutCell(table, 0, 0, "one two three four five six seven");
    PutCell(table, 1, 1, "x");
    const nlohmann::json text = nlohmann::json::parse(HostTextDump::DumpTextAsJSON(fDoc));
    int32 cells = 0;
    for (const auto& story : text["stories"]) {
        // Stories with frames are passed over, which leaves the cells' stories.
        if (!story["frames"].empty()) continue;
        ++cells;
        EXPECT_FALSE(story["overset"].get<bool>()) << story["text"];
        EXPECT_EQ(0, story["oversetLines"].get<int32>()) << story["text"];
    }
    // All four cells count, the empty ones too. Without this check the loop would pass even if the
    // dump listed no cell stories.
    EXPECT_EQ(4, cells);
}

TEST_F(TablesTest, DeletingTheTableCharacterDeletesTheTable) {
    const UIDRef table = MakeTable(2, 2);
    const UIDRef cell = HostTables::GetCellText(table, 1, 1).story;
    // Only the first of the two table characters is deleted. That is enough to remove the whole
    // table, with its cells' stories.
    ASSERT_EQ(kSuccess, HostText::DeleteText(fStory, 1, 1));
    EXPECT_FALSE(HostTables::IsTable(table));
    EXPECT_FALSE(HostText::IsStory(cell));
    EXPECT_TRUE(HostTables::GetDocumentTables(fDoc).empty());
    // A further table character without its table is text.
    EXPECT_FALSE(HostTables::GetTableAt(fStory, 1).GetDataBase());
    // A bad reference answers with the failure values.
    EXPECT_EQ(0, HostTables::GetRowCount(table));
    // Position 0 is a valid anchor, so the failure value here is -1 and not 0.
    EXPECT_EQ(-1, HostTables::GetAnchorPosition(table));
    EXPECT_EQ(kFailure, HostTables::MergeCells(table, TableArea{0, 0, 1, 1}));
}

TEST_F(TablesTest, DeletingTheFrameDeletesItsTables) {
    const UIDRef table = MakeTable(2, 2);
    const UIDRef cell = HostTables::GetCellText(table, 0, 0).story;
    UIDList frames(fDoc.GetDataBase());
    // The story's only frame goes, and the story's table and its cells' stories have to go with
    // it.
    frames.Append(HostStories::GetThread(fStory).GetRef(0).GetUID());
    ASSERT_EQ(kSuccess, HostPageItems::Delete(frames));
    EXPECT_FALSE(HostTables::IsTable(table));
    EXPECT_FALSE(HostText::IsStory(cell));
    EXPECT_TRUE(HostTables::GetDocumentTables(fDoc).empty());
}

TEST_F(TablesTest, DuplicatedFramesCopyTheirTables) {
    const UIDRef table = MakeTable(2, 2, 1, 0);
    ASSERT_EQ(kSuccess, HostTables::MergeCells(table, TableArea{0, 0, 1, 2}));
    PutCell(table, 0, 0, "head");
    const UIDRef cell = HostTables::GetCellText(table, 1, 1).story;
    Put(cell, "in");
    // The inner table is put before "in", at position 0 of the cell's story, so the copy must
    // follow stories two levels down.
    const UIDRef inner = Ref(HostTables::InsertTable(cell, 0, 1, 3, 0, 0, 10, 10, kInvalidUID));
    PutCell(inner, 0, 2, "deep");
    const UIDRef frame = HostStories::GetThread(fStory).GetRef(0);
    const UIDRef copyFrame = Ref(HostPageItems::Duplicate(frame, 10, 10));
    const UIDRef copyStory = StoryOf(copyFrame);
    ASSERT_NE(fStory, copyStory);
    const UIDRef copy = HostTables::GetTableAt(copyStory, 1);
    ASSERT_TRUE(HostTables::IsTable(copy));
    EXPECT_NE(table, copy);
    EXPECT_EQ("head", CellText(copy, 0, 0));
    EXPECT_FALSE(HostTables::IsCellAnchor(copy, 0, 1));
    const UIDRef copyCell = HostTables::GetCellText(copy, 1, 1).story;
    EXPECT_NE(cell, copyCell);
    const UIDRef copyInner = HostTables::GetTableAt(copyCell, 0);
    ASSERT_TRUE(HostTables::IsTable(copyInner));
    EXPECT_EQ("deep", CellText(copyInner, 0, 2));
    // The outer and the inner table, each with its copy, make 4. Tables inside cells count as
    // tables of the document.
    EXPECT_EQ(4u, HostTables::GetDocumentTables(fDoc).size());
    // The copies are their own: deleting the original leaves them.
    ASSERT_EQ(kSuccess, HostText::DeleteText(fStory, 1, 1));
    // The inner copy is the one checked because it is furthest from the frame that was copied: had
    // it shared a story with the original, it would be gone now.
    EXPECT_TRUE(HostTables::IsTable(copyInner));
    EXPECT_EQ(2u, HostTables::GetDocumentTables(fDoc).size());
    const UIDRef doc = SaveAndReopen("copied.indd");
    EXPECT_EQ(2u, HostTables::GetDocumentTables(doc).size());
    // The references from before the save belong to the closed document. The frame's UID is still
    // valid in the file, so the path down to the inner cell is walked again from it.
    const UIDRef readCell =
        HostTables::GetCellText(HostTables::GetTableAt(StoryOf(Ref(copyFrame.GetUID())), 1), 1, 1).story;
    EXPECT_EQ("deep", CellText(HostTables::GetTableAt(readCell, 0), 0, 2));
}

TEST_F(TablesTest, TablesInCellsGoWithTheirTable) {
    const UIDRef outer = MakeTable(1, 1);
    const UIDRef cell = HostTables::GetCellText(outer, 0, 0).story;
    const UIDRef inner = Ref(HostTables::InsertTable(cell, 0, 1, 2, 0, 0, 10, 10, kInvalidUID));
    ASSERT_TRUE(HostTables::IsTable(inner));
    EXPECT_EQ(2u, HostTables::GetDocumentTables(fDoc).size());
    // Deleting goes down through the cells: the inner table's character is in a cell's story,
    // which goes with the outer table.
    ASSERT_EQ(kSuccess, HostText::DeleteText(fStory, 1, 1));
    EXPECT_FALSE(HostTables::IsTable(inner));
    EXPECT_TRUE(HostTables::GetDocumentTables(fDoc).empty());
}

TEST_F(TablesTest, SavedAndReadBack) {
    const UIDRef table = MakeTable(4, 3, 1, 0);
    ASSERT_EQ(kSuccess, HostTables::MergeCells(table, TableArea{1, 1, 3, 3}));
    PutCell(table, 1, 1, "merged");
    PutCell(table, 0, 0, "head");
    AttributeBossList row;
    row.ApplyAttribute(ClassID(0xB66F), AttrValue::Real(99.5));
    row.ApplyAttribute(ClassID(0x10407), AttrValue::Int32(4));
    HostTables::ApplyRowAttributes(table, 2, 1, row);
    const UID cellStyle = HostTextStyles::CreateStyle(fDoc, kCellStyleKind, PMString("Body"));
    HostTables::ApplyCellStyle(table, TableArea{1, 1, 2, 2}, cellStyle);
    HostTables::SetTableStyle(table, Style(kTableStyleKind, "[Basic Table]"));
    HostTables::SetColumnWidths(table, 0, 1, 33);
    // Taken before the save, so that one comparison covers everything the dump shows of the table.
    // The checks after it read the table itself.
    const std::string before = HostTableDump::DumpTablesAsJSON(fDoc);

    const UIDRef doc = SaveAndReopen("tables.indd");
    ASSERT_TRUE(HostDocuments::IsDocument(doc));
    EXPECT_EQ(before, HostTableDump::DumpTablesAsJSON(doc));
    const std::vector<UID> tables = HostTables::GetDocumentTables(doc);
    ASSERT_EQ(1u, tables.size());
    const UIDRef read(doc.GetDataBase(), tables[0]);
    // One header row leaves 3 body rows, at positions 1 to 3, so the last table character must
    // find its table again too.
    EXPECT_EQ(read, HostTables::GetTableAt(HostTables::GetStory(read), 3));
    EXPECT_EQ("merged", CellText(read, 1, 1));
    EXPECT_EQ(99.5, HostTables::GetRowAttributes(read, 2).FindValue(ClassID(0xB66F))->GetReal());
}

// A saved document whose tables section is changed is refused whole.
struct DamageCase {
    const char* name;
    // Changes the table's JSON element in place, between the save and the reopening.
    void (*damage)(nlohmann::json& table);
    const char* path;  // the key path the refusal names, below the table's element
};

class TablesFileTest : public TablesTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(TablesFileTest, DamagedSectionRefusesTheFile) {
    // The cases below count on this grid: 3 rows, one of them a header, and 2 columns, so 6 cells
    // in row order, with cells[2] at row 1, column 0 and cells[5] the last.
    MakeTable(3, 2, 1, 0);
    const std::string path = fDir->File("damaged.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(fDoc, IDFile(path)));
    // The document is closed before its file is rewritten, so the open that follows has to read
    // the damaged file.
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(fDoc));
    nlohmann::json file = nlohmann::json::parse(ReadWholeFileText(path));
    GetParam().damage(file["modules"]["tables"]["tables"][0]);
    ASSERT_TRUE(WriteFileText(path, file.dump()));
    ErrorCode e = kSuccess;
    EXPECT_FALSE(HostDocuments::IsDocument(HostDocuments::OpenDocument(IDFile(path), &e)));
    EXPECT_NE(kSuccess, e);
    // The exact key path is compared, so a file refused for some other reason than the one planned
    // fails the case.
    EXPECT_EQ(std::string("modules.tables.tables[0]") + GetParam().path, HostDocumentFile::GetReadFailure());
}

// Each case breaks one rule of the 3 by 2 grid. A footer of 2 leaves 3 - 1 - 2 = 0 body rows; a
// row span of 2 on cells[0] takes row 1, column 0, which cells[2] already has; and two counts of
// 2147483647 would overflow if added in 32 bits.
const DamageCase kDamages[] = {
    {"NoBodyRow", [](nlohmann::json& t) { t["headerRows"] = 3; }, ".headerRows"},
    {"NoBodyRowWithTheFooter", [](nlohmann::json& t) { t["footerRows"] = 2; }, ".footerRows"},
    {"HugeHeaderAndFooter", [](nlohmann::json& t) { t["headerRows"] = t["footerRows"] = 2147483647; }, ".headerRows"},
    {"RowsBeyondTheLargestGrid", [](nlohmann::json& t) { t["rows"] = 2000000; }, ".rows"},
    {"ColumnsNone", [](nlohmann::json& t) { t["columns"] = 0; }, ".columns"},
    {"RowsNotANumber", [](nlohmann::json& t) { t["rows"] = "3"; }, ".rows"},
    {"CellsOverlap", [](nlohmann::json& t) { t["cells"][0]["rowSpan"] = 2; }, ".cells[2]"},
    {"SpanPastTheGrid", [](nlohmann::json& t) { t["cells"][5]["columnSpan"] = 2; }, ".cells[5].columnSpan"},
    {"CellOutsideTheGrid", [](nlohmann::json& t) { t["cells"][5]["row"] = 7; }, ".cells[5].row"},
    {"PositionUncovered", [](nlohmann::json& t) { t["cells"].erase(t["cells"].size() - 1); }, ".cells"},
    {"NegativeWidth", [](nlohmann::json& t) { t["widths"][0] = -1; }, ".widths[0]"},
    {"WidthsMissing", [](nlohmann::json& t) { t["widths"].erase(0); }, ".widths"},
    {"StoryIsNoStory", [](nlohmann::json& t) { t["story"] = 1; }, ".story"},
    {"UIDBeyond32Bits", [](nlohmann::json& t) { t["uid"] = 4294967296u; }, ".uid"},
    {"CellStoryIsTheTablesStory", [](nlohmann::json& t) { t["cells"][0]["story"] = t["story"]; }, ".cells[0].story"},
    {"AttributeOfUnknownKind",
     [](nlohmann::json& t) {
         // An attribute is an array of its kind and its value, so index [0] in the path names the
         // kind and [1] the value.
         t["attributes"]["0x10408"] = {"text", "x"};
     },
     ".attributes[\"0x10408\"][0]"},
    // refused, never cut to 32 bits
    {"AttributeIntBeyond32Bits",
     [](nlohmann::json& t) {
         // This is 2 to the 32nd plus 1: cut to 32 bits it would read as a plausible 1.
         t["attributes"]["0x10408"] = {"int", 4294967297u};
     },
     ".attributes[\"0x10408\"][1]"},
    {"AttributeKeyNotAClass",
     [](nlohmann::json& t) {
         t["attributes"]["class"] = {"int", 1};
     },
     ".attributes[\"class\"]"},
    {"RowAttributesOneShort", [](nlohmann::json& t) { t["rowAttributes"].erase(0); }, ".rowAttributes"},
    {"MoreBodyRowsThanCharacters",
     [](nlohmann::json& t) {
         // Four rows with one header need 3 table characters, and the story has 2. The row
         // attributes and cells are extended to match, so the missing character is what makes the
         // row count wrong.
         t["rows"] = 4;
         t["rowAttributes"].push_back(nlohmann::json::object());
         for (int c = 0; c < 2; ++c)
             t["cells"].push_back(
                 {{"row", 3}, {"column", c}, {"rowSpan", 1}, {"columnSpan", 1}, {"story", 0}, {"style", 0}});
     },
     ".rows"},
};

INSTANTIATE_TEST_SUITE_P(Tables, TablesFileTest, ::testing::ValuesIn(kDamages), CaseNameOf<&DamageCase::name>());

TEST_F(TablesTest, DumpShowsTables) {
    const UIDRef table = MakeTable(3, 2, 1, 1);
    PutCell(table, 1, 0, "x");
    // Merges the footer row across both columns, leaving 2 header cells, 2 body cells and 1 footer
    // cell.
    HostTables::MergeCells(table, TableArea{2, 0, 3, 2});
    AttributeBossList repeat;
    repeat.ApplyAttribute(ClassID(0x10409), AttrValue::Int32(0));
    HostTables::ApplyTableAttributes(table, repeat);
    HostTables::SetTableStyle(table, Style(kTableStyleKind, "[Basic Table]"));
    std::string path = fDir->File("dumped.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(fDoc, IDFile(path)));
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(fDoc));
    std::string out;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(path), &out));
    // Adds to the dump already in out, so it has to follow DumpFile.
    HostTableDump::AddTablesToFileDump(IDFile(path), &out);
    nlohmann::json j = nlohmann::json::parse(out);
    ASSERT_EQ(1u, j["tables"].size());
    const nlohmann::json& t = j["tables"][0];
    EXPECT_EQ(3, t["rows"]);
    EXPECT_EQ(2, t["columns"]);
    EXPECT_EQ(1, t["headerRows"]);
    EXPECT_EQ(1, t["footerRows"]);
    EXPECT_EQ(1, t["position"]);
    EXPECT_EQ("[Basic Table]", t["style"]);
    EXPECT_EQ(0, t["footerRepeat"]);
    // Only the footer's setting was applied. The header's is shown as null, which keeps "not set"
    // apart from a set 0.
    EXPECT_TRUE(t["headerRepeat"].is_null());
    EXPECT_EQ(nlohmann::json::array({20.0, 20.0}), t["columnWidths"]);
    EXPECT_EQ(10.0, t["rowSettings"][0]["minHeight"]);
    ASSERT_EQ(5u, t["cells"].size());
    // The cells are listed by row: index 2 is the first body cell, and index 4 the merged footer.
    EXPECT_EQ("x", t["cells"][2]["text"]);
    EXPECT_EQ(2, t["cells"][4]["columnSpan"]);
    // Dumping a file must leave no document open behind it.
    EXPECT_EQ(0, HostDocuments::GetDocumentCount());
}

}  // namespace
