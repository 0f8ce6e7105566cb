// What a page shows: its PDF read back as a reader copies it (cell text
// set in its cells, a table continued in the next frame, characters drawn
// from a fallback face) and its snapshot's pixels (anchored objects where
// composition puts them).
#include <string>

#include "AnchoredObjects.h"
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

// An anchored object was drawn at its frame's top-left, over the text: it
// is now drawn where composition puts it.
TEST_F(PdfPageTest, AnAnchoredObjectIsDrawnWhereCompositionPutsIt) {
    UseFixedPitch();
    const UIDRef frame = Frame(72, 72, 288, 144);
    const UIDRef story = StoryOf(frame);
    Put(story, "abc");
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 3, WideString(std::u32string(1, TextChars::kAnchoredObject))));
    AnchoredFrameData data;
    data.content = kContentGraphic;
    data.width = 36;
    data.height = 36;
    data.settings.position = 1;  // custom: 72 points right of the frame's top-left, 36 down
    data.settings.anchorTypeVertical = 1;
    data.settings.xOffset = 72;
    data.settings.yOffset = 36;
    const UIDRef item =
        HostAnchoredObjects::GetAnchoredItem(Ref(HostAnchoredObjects::CreateAnchoredFrame(story, 3, data)));
    ASSERT_TRUE(item.GetDataBase());
    UIDList items(item);
    ASSERT_EQ(kSuccess, HostAppearance::SetFillColor(items, Ref(HostSwatches::FindSwatch(fDoc, PMString("Black")))));
    const std::string path = fDir->File("page.jpg");
    SnapshotOptions options;  // 72 pixels per inch: a pixel a point
    ASSERT_EQ(kSuccess, HostSnapshot::SnapshotPage(Page(), options, IDFile(path)));
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodeJpeg(path, &width, &height, &rgb));
    auto grey = [&](int x, int y) {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return (rgb[at] + rgb[at + 1] + rgb[at + 2]) / 3;
    };
    EXPECT_LT(grey(72 + 72 + 18, 72 + 36 + 18), 64);  // the object's middle: black
    EXPECT_GT(grey(72 + 30, 72 + 30), 192);           // where it was made (below the text): white
}

}  // namespace
