// Footnote references as the host finds them: instances of variables
// named "FN_..." in what a frame or a page shows, and a page's frames on
// the layer "footnotes".
#include "Footnotes.h"
#include "Layers.h"
#include "TextTestSupport.h"
#include "TextVariables.h"

namespace {

// Checks how the host finds footnote references and footnote frames. A fixed pitch makes line
// breaks, and so the frame that shows a character, follow from character counts and frame sizes.
// Insert puts variable instances into a story, and the first test asks for the references by
// story, by frame and by page. The second fills a layer with a text frame and a rectangle and asks
// for the page's footnote frames.
class TextFootnotesTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        UseFixedPitch();
    }
    // Variable names are unique in a document, so a name already there is reused. ASSERT_TRUE
    // returns from this helper alone: a failure is recorded, but the calling test runs on.
    void Insert(const UIDRef& story, int32 position, const char* variable) {
        if (!HostTextVariables::FindVariable(fDoc, PMString(variable)).IsValid()) {
            ASSERT_TRUE(HostTextVariables::CreateVariable(fDoc, PMString(variable), PMString("*")).IsValid());
        }
        ASSERT_TRUE(HostTextVariables::InsertInstance(story, position, PMString(variable)).IsValid());
    }
};

TEST_F(TextFootnotesTest, ReferencesAreTheFnVariablesEachFrameShows) {
    EXPECT_TRUE(HostFootnotes::IsReferenceName(PMString("FN_1")));
    EXPECT_FALSE(HostFootnotes::IsReferenceName(PMString("fn_1")));
    EXPECT_FALSE(HostFootnotes::IsReferenceName(PMString("X_FN_1")));
    // two frames of two lines each, and a third paragraph overset
    const UIDRef first = Frame(10, 10, 100, 30);
    const UIDRef second = Frame(10, 200, 100, 30);
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    const UIDRef story = StoryOf(first);
    Put(story, "a\rb\rc\rd\re");
    // Each instance takes one position and pushes later text on. The letter c starts at 4; FN_a
    // moves it to 5, where Other goes in, and FN_b at 6 still stands before c. That leaves e at 11
    // for FN_c.
    Insert(story, 0, "FN_a");   // line 1, first frame
    Insert(story, 5, "Other");  // not a reference
    Insert(story, 6, "FN_b");   // line 3, second frame
    Insert(story, 11, "FN_c");  // overset
    ASSERT_EQ(kSuccess,
              HostTextVariables::SetText(Ref(HostTextVariables::FindVariable(fDoc, PMString("FN_b"))), PMString("2")));
    const std::vector<FootnoteReference> all = HostFootnotes::GetReferences(story);
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ(PMString("FN_a"), all[0].name);
    EXPECT_EQ(first.GetUID(), all[0].frame);
    EXPECT_EQ(second.GetUID(), all[1].frame);
    EXPECT_EQ(PMString("2"), all[1].mark);
    // Overset text stands in no frame, yet the story still lists its reference; the page count
    // below leaves it out.
    EXPECT_EQ(kInvalidUID, all[2].frame);
    const std::vector<FootnoteReference> shown = HostFootnotes::GetReferencesShownBy(second);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(PMString("FN_b"), shown[0].name);
    EXPECT_EQ(6, shown[0].position);
    EXPECT_EQ(2u, HostFootnotes::GetReferencesOnPage(Page()).size());
    EXPECT_TRUE(HostFootnotes::GetReferences(UIDRef()).empty());
    EXPECT_TRUE(HostFootnotes::GetReferencesShownBy(UIDRef()).empty());
}

TEST_F(TextFootnotesTest, FootnoteFramesAreTheTextFramesOnTheFootnotesLayer) {
    const UID layer = HostLayers::CreateLayer(fDoc, PMString("Footnotes"));
    const UIDRef spread = Ref(HostSpreads::GetSpreadOf(Page()));
    const UIDRef spreadLayer = Ref(HostLayers::GetSpreadLayer(spread, Ref(layer)));
    const PMRect page = HostPages::GetPageBoundsInPasteboard(Page());
    const UID notes = HostPageItems::CreateTextFrame(
        spreadLayer, PMRect(page.Left() + 10, page.Top() + 600, page.Left() + 300, page.Top() + 700));
    // The rectangle shares the layer but is no text frame, and the frame after it is a text frame
    // made without naming this layer; neither may be counted.
    HostPageItems::CreateRectangle(spreadLayer,
                                   PMRect(page.Left() + 10, page.Top() + 10, page.Left() + 50, page.Top() + 50));
    Frame(10, 10, 100, 30);
    const UIDList frames = HostFootnotes::GetFootnoteFrames(Page());
    ASSERT_EQ(1, frames.Length());
    EXPECT_EQ(notes, frames[0]);
    EXPECT_EQ(0, HostFootnotes::GetFootnoteFrames(UIDRef()).Length());
}

}  // namespace
