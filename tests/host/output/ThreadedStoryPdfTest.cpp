// The PDF of a story threaded through several frames: each frame is drawn
// from the lines kept with the story's composition, so after an edit, a
// frame added or a frame resized, the PDF reads as the PDF of the same
// document composed afresh, and every word of the story shows once, in order.
#include <functional>
#include <string>

#include "CaseName.h"
#include "OutputFiles.h"
#include "Output.h"
#include "TextTestSupport.h"

namespace {

struct ThreadEdit {
    const char* label;
    // newFrame makes a text frame on the page at (x, y) of the size.
    std::function<void(const UIDRef& story, std::vector<UIDRef>& frames,
                       const std::function<UIDRef(PMReal x, PMReal y, PMReal width, PMReal height)>& newFrame)>
        apply;
};

std::string Words(int from, int count) {
    std::string text;
    for (int i = from; i < from + count; ++i) {
        text += "word" + std::to_string(i);
        text += i % 9 == 8 ? "\r" : " ";
    }
    return text;
}

class ThreadedStoryPdfTest : public TextTest, public ::testing::WithParamInterface<ThreadEdit> {
protected:
    std::string ExportText(const char* name) {
        const std::string path = fDir->File(name);
        EXPECT_EQ(kSuccess, HostPDFExport::ExportDocument(fDoc, IDFile(path)));
        std::string text;
        EXPECT_TRUE(ReadPdfText(path, &text));
        return text;
    }
};

TEST_P(ThreadedStoryPdfTest, ReadsAsTheDocumentComposedAfresh) {
    UseFont("Liberation Serif", "Regular", 12, 14);
    std::vector<UIDRef> frames;
    for (int f = 0; f < 4; ++f) {
        frames.push_back(Frame(36, 36 + 130 * f, 300, 120));
        if (f > 0) {
            ASSERT_EQ(kSuccess, HostStories::LinkFrames(frames[f - 1], frames[f]));
        }
    }
    const UIDRef story = StoryOf(frames[0]);
    Put(story, Words(0, 150));
    ExportText("before.pdf");  // the composition now keeps its placed lines
    GetParam().apply(story, frames,
                     [this](PMReal x, PMReal y, PMReal width, PMReal height) { return Frame(x, y, width, height); });
    const std::string kept = ExportText("kept.pdf");
    ASSERT_EQ(kSuccess, HostComposition::Recompose(story));
    const std::string afresh = ExportText("afresh.pdf");
    EXPECT_EQ(afresh, kept);
    // What the frames show reads in order, each word once.
    int32 end = 0;
    ASSERT_TRUE(HostComposition::GetFrameTextRange(frames.back(), nullptr, &end));
    const std::vector<std::string> shown = WordsOf(Text(story).substr(0, static_cast<size_t>(end)));
    const std::vector<std::string> read = WordsOf(kept);
    EXPECT_EQ(shown, read);
    EXPECT_GT(shown.size(), 50u);
}

const ThreadEdit kEdits[] = {
    {"typing in the second frame",
     [](const UIDRef& story, std::vector<UIDRef>& frames, const auto&) {
         int32 start = 0;
         ASSERT_TRUE(HostComposition::GetFrameTextRange(frames[1], &start, nullptr));
         ASSERT_EQ(kSuccess, HostText::InsertText(story, start + 3, WideString("inserted words here\r")));
     }},
    {"deleting in the third frame",
     [](const UIDRef& story, std::vector<UIDRef>& frames, const auto&) {
         int32 start = 0;
         ASSERT_TRUE(HostComposition::GetFrameTextRange(frames[2], &start, nullptr));
         ASSERT_EQ(kSuccess, HostText::DeleteText(story, start, 40));
     }},
    {"a word typed in the first frame",
     [](const UIDRef& story, std::vector<UIDRef>&, const auto&) {
         ASSERT_EQ(kSuccess, HostText::InsertText(story, 12, WideString("typed ")));
     }},
    {"a line more in the first frame",
     [](const UIDRef& story, std::vector<UIDRef>&, const auto&) {
         ASSERT_EQ(kSuccess, HostText::InsertText(story, 12, WideString("several more words that take a line ")));
     }},
    {"a frame added to the thread",
     [](const UIDRef&, std::vector<UIDRef>& frames, const auto& newFrame) {
         frames.push_back(newFrame(36, 560, 300, 200));
         ASSERT_EQ(kSuccess, HostStories::LinkFrames(frames[frames.size() - 2], frames.back()));
     }},
    {"the second frame made narrower",
     [](const UIDRef&, std::vector<UIDRef>& frames, const auto&) {
         const PMRect b = HostGeometry::GetUntransformedPasteboardBounds(frames[1]);
         ASSERT_EQ(kSuccess, HostGeometry::Resize(UIDList(frames[1]), PMPoint(b.Left(), b.Top()), 200, 120));
     }},
    {"the last frame made shorter",
     [](const UIDRef&, std::vector<UIDRef>& frames, const auto&) {
         const PMRect b = HostGeometry::GetUntransformedPasteboardBounds(frames[3]);
         ASSERT_EQ(kSuccess, HostGeometry::Resize(UIDList(frames[3]), PMPoint(b.Left(), b.Top()), 300, 40));
     }},
};

INSTANTIATE_TEST_SUITE_P(Edits, ThreadedStoryPdfTest, ::testing::ValuesIn(kEdits), CaseNameOf<&ThreadEdit::label>());

}  // namespace
