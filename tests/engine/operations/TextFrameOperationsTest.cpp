// The text-frame operations of TCommands and TFunctions.
#include "TCommands.h"
#include "TFunctions.h"
#include "TextTestSupport.h"
#include "CommandJournal.h"

namespace {

// Runs each case against frames made on the test's page and reads the outcome back from the story,
// the frame thread or the command journal, not just from the call's own return value. Both
// operation objects belong to the fixture, so a test can put the same question to each and compare
// the answers. Every test also passes a plain rectangle, which must give the neutral answer for an
// item without text.
class TextFrameOperationsTest : public TextTest {
protected:
    TCommands fCommands;
    TFunctions fFunctions;
};

// The count must not be negative: the cast would turn it into a huge size and the string
// constructor would throw.
std::string Letters(int n) { return std::string(static_cast<size_t>(n), 'a'); }

TEST_F(TextFrameOperationsTest, LinkingAppendsTextOnlyWhenTheSecondFrameHoldsSome) {
    struct Case {
        const char* label;
        const char* second;
        // An empty second story adds nothing, not even its own final return; one that holds "more"
        // adds "more\r" after "first\r".
        const char* joined;
        int32 joinCommands;  // text-link commands in the journal
    } cases[] = {{"second empty", "", "first\r", 1}, {"second holds text", "more", "first\rmore\r", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CmdUtils::ClearJournal();
        UIDRef a = Frame(10, 10, 100, 100), b = Frame(10, 200, 100, 100);
        Put(StoryOf(a), "first");
        Put(StoryOf(b), c.second);
        // Making and filling the frames may write to the journal too, so it is emptied here for
        // the count below to cover the link alone.
        CmdUtils::ClearJournal();
        fCommands.LinkFrames(a, b);
        EXPECT_EQ(c.joined, Text(StoryOf(a)));
        // Linked frames share one story, so asking through either frame gives the same reference.
        EXPECT_EQ(StoryOf(a), StoryOf(b));
        EXPECT_EQ(c.joinCommands, CountCommands(kLinkTextFramesCmdBoss));
        // Linking them again does nothing.
        fCommands.LinkFrames(a, b);
        EXPECT_EQ(c.joined, Text(StoryOf(a)));
        EXPECT_EQ(2, HostStories::GetThread(StoryOf(a)).Length());
    }
    UID rect = HostPageItems::CreateRectangle(Page(), PMRect(0, 0, 10, 10));
    UIDRef lone = Frame(300, 10, 50, 50);
    fCommands.LinkFrames(lone, Ref(rect));
    // A rectangle cannot join a thread: the lone frame's thread keeps its single frame.
    EXPECT_EQ(1, HostStories::GetThread(StoryOf(lone)).Length());
}

TEST_F(TextFrameOperationsTest, ThreadQuestionsOfFirstMiddleLastAndLoneFrames) {
    UIDRef f1 = Frame(10, 10, 100, 30), f2 = Frame(10, 100, 100, 30), f3 = Frame(10, 200, 100, 30);
    UIDRef lone = Frame(300, 10, 100, 30);
    UIDRef rect = Ref(HostPageItems::CreateRectangle(Page(), PMRect(0, 0, 10, 10)));
    // The order of the two links builds the thread f1, f2, f3 that the table below expects.
    fCommands.LinkFrames(f1, f2);
    fCommands.LinkFrames(f2, f3);
    struct Case {
        const char* label;
        UIDRef frame;
        UIDRef previous, first;
        // Any frame of a thread of two or more is part of a flow, but unlinking needs a frame
        // after it, so the last one answers false.
        bool partOfFlow, canUnlink;
    } cases[] = {
        {"first", f1, UIDRef::gNull, f1, true, true},
        {"middle", f2, f1, f1, true, true},
        {"last", f3, f2, f1, true, false},
        {"unthreaded", lone, UIDRef::gNull, lone, false, false},
        {"no text frame", rect, UIDRef::gNull, UIDRef::gNull, false, false},
        {"null", UIDRef::gNull, UIDRef::gNull, UIDRef::gNull, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.previous, fCommands.GetPreviousGraphicFrame(c.frame));
        EXPECT_EQ(c.first, fCommands.GetFirstFrameInFlow(c.frame));
        EXPECT_EQ(c.partOfFlow, fCommands.IsPartOfFlow(c.frame));
        EXPECT_EQ(c.canUnlink, fCommands.CanUnlinkTextFrame(c.frame));
    }
    InterfacePtr<ITextFrameColumn> column(HostText::QueryTextFrameColumn(f2));
    EXPECT_EQ(f2, fCommands.GetGraphicFrameRef(column, 1));
    // Positions 1 and 0 both give the frame the column was taken from, here the middle one, not
    // the start of the thread.
    EXPECT_EQ(f2, fCommands.GetGraphicFrameRef(column, 0));
    EXPECT_EQ(UIDRef::gNull, fCommands.GetGraphicFrameRef(InterfacePtr<ITextFrameColumn>(), 1));
    // Unlinking after the middle frame leaves a two-frame thread.
    fCommands.UnlinkFrames(f2);
    // With f3 cut off, f2 is now the last of its thread and f3 stands alone, while f1 still leads
    // f2.
    EXPECT_FALSE(fCommands.CanUnlinkTextFrame(f2));
    EXPECT_FALSE(fCommands.IsPartOfFlow(f3));
    EXPECT_EQ(f1, fCommands.GetFirstFrameInFlow(f2));
}

TEST_F(TextFrameOperationsTest, OversetAndOversetLines) {
    // 100 x 30: two lines of 16 characters.
    struct Case {
        const char* label;
        int letters;
        bool overset;
        // Two lines hold 32 letters. 40 letters fill three lines (16, 16, 8), one too many; 80
        // fill five, three too many.
        int32 lines;
    } cases[] = {{"fits", 20, false, 0}, {"one line over", 40, true, 1}, {"three lines over", 80, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UIDRef frame = Frame(10, 10, 100, 30);
        Put(StoryOf(frame), Letters(c.letters));
        EXPECT_EQ(c.overset, fCommands.IsOverset(frame));
        EXPECT_EQ(c.overset, fFunctions.IsFrameOverset(frame));
        EXPECT_EQ(c.lines, fFunctions.NrOfOversetLines(frame));
    }
    // Linking an overset frame to an empty frame large enough ends the overset.
    UIDRef full = Frame(200, 10, 100, 30), room = Frame(200, 100, 100, 100);
    Put(StoryOf(full), Letters(80));
    // Checked first, since otherwise the expectations after the link would also pass for a frame
    // that was never overset.
    ASSERT_TRUE(fCommands.IsOverset(full));
    // Of the five lines, two stay in the first frame and three flow on into the second.
    fCommands.LinkFrames(full, room);
    EXPECT_FALSE(fCommands.IsOverset(full));
    EXPECT_FALSE(fCommands.IsOverset(room));
    EXPECT_EQ(0, fFunctions.NrOfOversetLines(room));
    UIDRef rect = Ref(HostPageItems::CreateRectangle(Page(), PMRect(0, 0, 10, 10)));
    EXPECT_FALSE(fCommands.IsOverset(rect));
    EXPECT_EQ(0, fFunctions.NrOfOversetLines(rect));
}

TEST_F(TextFrameOperationsTest, DeleteTextContentKeepsTheFinalReturn) {
    struct Case {
        const char* label;
        const char* text;
        // Emptying a story that is already empty still counts as success; only an item without
        // text gives false.
        bool result;
    } cases[] = {{"five letters", "abcde", true}, {"empty story", "", true}, {"two paragraphs", "ab\rcd", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UIDRef frame = Frame(10, 10, 100, 100);
        Put(StoryOf(frame), c.text);
        EXPECT_EQ(c.result, fCommands.DeleteTextContent(frame));
        // Returns between paragraphs go with the text: "ab\rcd" also ends as the single closing
        // return.
        EXPECT_EQ("\r", Text(StoryOf(frame)));
    }
    UIDRef rect = Ref(HostPageItems::CreateRectangle(Page(), PMRect(0, 0, 10, 10)));
    EXPECT_FALSE(fCommands.DeleteTextContent(rect));
}

TEST_F(TextFrameOperationsTest, SetParagraphStyleStylesTheWholeStoryByName) {
    UIDRef frame = Frame(10, 10, 100, 100);
    UIDRef story = StoryOf(frame);
    Put(story, "one\rtwo\rthree");
    UID basic = Style(kParagraphStyleKind, "[Basic Paragraph]");
    // An unknown name must leave the paragraphs in the style they had.
    fFunctions.SetParagraphStyle(frame, "Missing");
    EXPECT_EQ(basic, HostText::GetParagraphStyle(story, 0));
    fFunctions.SetParagraphStyle(frame, "body");  // names match exactly
    // The style is made only now, so the next call meets a name that differs from it in case
    // alone.
    UID body = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "Body");
    fFunctions.SetParagraphStyle(frame, "body");
    EXPECT_EQ(basic, HostText::GetParagraphStyle(story, 0));
    fFunctions.SetParagraphStyle(frame, "Body");
    int32 run = 0;
    EXPECT_EQ(body, HostText::GetParagraphStyle(story, 0, &run));
    // The run that starts at index 0 is as long as the story, so all three paragraphs took the
    // style, not just the first.
    EXPECT_EQ(HostText::GetLength(story), run);
    // Nothing is expected of this call but that it returns: a rectangle has no story to style.
    fFunctions.SetParagraphStyle(Ref(HostPageItems::CreateRectangle(Page(), PMRect(0, 0, 10, 10))), "Body");
}

}  // namespace
