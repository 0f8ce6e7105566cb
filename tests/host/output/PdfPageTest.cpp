// What a page's PDF shows, read back as a reader copies it: cell text set
// in its cells, a table continued in the next frame, characters drawn from
// a fallback face.
#include <string>

#include "OutputFiles.h"
#include "Output.h"
#include "Tables.h"
#include "TextTestSupport.h"

namespace {

class PdfPageTest : public TextTest {
protected:
    std::string ExportText() {
        const std::string path = fDir->File("page.pdf");
        EXPECT_EQ(kSuccess, HostPDFExport::ExportDocument(fDoc, IDFile(path)));
        std::string text;
        EXPECT_TRUE(ReadPdfText(path, &text));
        return text;
    }
    void PutCell(const UIDRef& table, int32 row, int32 column, const std::string& utf8) {
        Put(HostTables::GetCellText(table, row, column).story, utf8);
    }
    static bool HasWord(const std::string& text, const std::string& word) {
        for (const std::string& w : WordsOf(text))
            if (w == word) return true;
        return false;
    }
};

// Cell text was drawn one paragraph a line and cut at the cell's edge, so
// a reader copied half words: it is now set in its cell and wraps between
// words, and every word copies whole.
TEST_F(PdfPageTest, CellTextCopiesWholeWords) {
    UseFont("Liberation Serif", "Regular", 12, 0);
    const UIDRef story = StoryOf(Frame(36, 36, 400, 600));
    Put(story, "before");
    const UIDRef table = Ref(HostTables::InsertTable(story, 6, 2, 2, 0, 0, 10, 80, kInvalidUID));
    ASSERT_TRUE(HostTables::IsTable(table));
    const char* words[] = {"typesetting", "compositor", "hyphenation", "manuscript", "columns", "readers"};
    PutCell(table, 0, 0, "typesetting compositor hyphenation");
    PutCell(table, 0, 1, "manuscript");
    PutCell(table, 1, 0, "columns");
    PutCell(table, 1, 1, "readers");
    const std::string text = ExportText();
    for (const char* w : words) EXPECT_TRUE(HasWord(text, w)) << w << " in:\n" << text;
    EXPECT_TRUE(HasWord(text, "before")) << text;
}

TEST_F(PdfPageTest, ATableTallerThanItsFrameShowsItsLastRowsInTheNextFrame) {
    UseFont("Liberation Serif", "Regular", 12, 0);
    const UIDRef first = Frame(36, 36, 300, 100);
    const UIDRef second = Frame(36, 400, 300, 300);
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    const UIDRef story = StoryOf(first);
    Put(story, "x");
    const UIDRef table = Ref(HostTables::InsertTable(story, 0, 8, 1, 0, 0, 20, 200, kInvalidUID));
    ASSERT_TRUE(HostTables::IsTable(table));
    for (int32 r = 0; r < 8; ++r) PutCell(table, r, 0, "row" + std::to_string(r));
    const std::string text = ExportText();
    // Every row shows once, in order, the last ones from the second frame.
    size_t at = 0;
    for (int32 r = 0; r < 8; ++r) {
        const size_t found = text.find("row" + std::to_string(r), at);
        ASSERT_NE(std::string::npos, found) << r << " in:\n" << text;
        at = found;
    }
    EXPECT_FALSE(HostComposition::IsOverset(story));
    EXPECT_EQ(second.GetUID(), HostComposition::GetFrameShowing(story, 7));
}

// Armenian and box-drawing characters in Liberation Serif (which lacks
// them) are drawn from DejaVu and copy as themselves.
TEST_F(PdfPageTest, CharactersFromAFallbackFaceCopyAsThemselves) {
    UseFont("Liberation Serif", "Regular", 12, 0);
    const UIDRef story = StoryOf(Frame(36, 36, 400, 100));
    Put(story, "Hay \u0540\u0561\u0575\u0565\u0580\u0565\u0576 \u2500\u2500");
    const std::string text = ExportText();
    EXPECT_TRUE(HasWord(text, "\u0540\u0561\u0575\u0565\u0580\u0565\u0576")) << text;
    EXPECT_TRUE(HasWord(text, "\u2500\u2500")) << text;
    std::string fonts;
    ASSERT_TRUE(ReadPdfFonts(fDir->File("page.pdf"), &fonts));
    EXPECT_NE(std::string::npos, fonts.find("DejaVu")) << fonts;
    EXPECT_NE(std::string::npos, fonts.find("Liberation")) << fonts;
}

}  // namespace
