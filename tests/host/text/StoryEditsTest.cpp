// Edits of a composed story: the composition kept from before, placed
// again from what the story's changes touched, gives the lines that
// composing the same text afresh gives, whatever the edits were and however
// many came between two compositions.
#include <cstring>
#include <functional>

#include "AnchoredObjects.h"
#include "CaseName.h"
#include "TextTestSupport.h"

namespace {

// Twelve paragraphs of two to four lines in a frame that holds about half
// of them, in two paragraph styles that set differently.
class StoryEditsTest : public TextTest {
public:
    using TextTest::Style;
    UIDRef frame;
    UIDRef story;

    void SetUp() override {
        TextTest::SetUp();
        UseFont("Liberation Serif", "Regular", 12, 0);
        frame = Frame(10, 10, 220, 260);
        story = StoryOf(frame);
        std::string text;
        for (int i = 0; i < 12; ++i) text += ParagraphText(i);
        Put(story, text);
        AttributeBossList wide = FontAttributes(fDoc, "DejaVu Serif", "Italic", 10);
        wide.ApplyAttribute(kTextAttrSpaceBeforeBoss, AttrValue::Real(6));
        const UID note = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, PMString("Note"), wide);
        ASSERT_TRUE(note.IsValid());
        for (int i = 1; i < 12; i += 3) {
            ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, StartOf(i), 1, note));
        }
    }
    static std::string ParagraphText(int i) {
        std::string p = "Paragraph " + std::to_string(i) + " says";
        for (int w = 0; w < 8 + (i * 5) % 11; ++w) p += " something";
        return p + ".\r";
    }
    // Where the paragraph starts in the story now.
    int32 StartOf(int paragraph) const {
        const std::string text = Text(story);
        size_t at = 0;
        for (int i = 0; i < paragraph && at != std::string::npos; ++i) at = text.find('\r', at) + 1;
        return static_cast<int32>(at);
    }
    int32 Length() const { return HostText::GetLength(story); }
    void Insert(int32 at, const char* text) { ASSERT_EQ(kSuccess, HostText::InsertText(story, at, WideString(text))); }
    void Delete(int32 at, int32 length) { ASSERT_EQ(kSuccess, HostText::DeleteText(story, at, length)); }
    void Replace(int32 at, int32 length, const char* text) {
        ASSERT_EQ(kSuccess, HostText::ReplaceText(story, at, length, WideString(text)));
    }
    // Types the text into the paragraph and deletes it again, composing in
    // between when `seen`.
    void TypeAndTakeBack(int paragraph, int32 offset, const char* text, bool seen) {
        const int32 at = StartOf(paragraph) + offset;
        Insert(at, text);
        if (seen) Compose();
        Delete(at, static_cast<int32>(std::strlen(text)));
    }
    void Compose() {
        StoryComposition c;
        ASSERT_TRUE(HostComposition::Compose(story, &c));
    }
};

struct StoryEdit {
    const char* name;
    std::function<void(StoryEditsTest&)> edit;
};

class StoryEdits : public StoryEditsTest, public ::testing::WithParamInterface<StoryEdit> {};

TEST_P(StoryEdits, GiveTheLinesOfAFreshComposition) {
    ASSERT_TRUE(HostComposition::IsOverset(story));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        GetParam().edit(*this);
        ExpectComposedAsFresh(story);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, StoryEdits,
    ::testing::Values(
        StoryEdit{"TypingAtTheStart", [](StoryEditsTest& t) { t.Insert(0, "Before it all "); }},
        StoryEdit{"TypingAtTheEnd", [](StoryEditsTest& t) { t.Insert(t.Length() - 1, " and after it all"); }},
        StoryEdit{"ANewLastParagraph", [](StoryEditsTest& t) { t.Insert(t.Length() - 1, "\rThe last one."); }},
        StoryEdit{"DeletingAtTheStart", [](StoryEditsTest& t) { t.Delete(0, 15); }},
        StoryEdit{"DeletingTheLastParagraph",
                  [](StoryEditsTest& t) { t.Delete(t.StartOf(11) - 1, t.Length() - t.StartOf(11)); }},
        StoryEdit{"DeletingAWholeParagraph",
                  [](StoryEditsTest& t) { t.Delete(t.StartOf(3), t.StartOf(4) - t.StartOf(3)); }},
        // The paragraphs joined take the formatting of the first: those of
        // two styles become one of the first's.
        StoryEdit{"JoiningParagraphsOfTwoStyles", [](StoryEditsTest& t) { t.Delete(t.StartOf(2) - 1, 1); }},
        StoryEdit{"ReplacingAcrossParagraphMarks",
                  [](StoryEditsTest& t) {
                      t.Replace(t.StartOf(2) + 5, t.StartOf(5) + 9 - (t.StartOf(2) + 5), "what replaced three marks");
                  }},
        StoryEdit{"ReplacingAWordByParagraphs",
                  [](StoryEditsTest& t) { t.Replace(t.StartOf(6) + 4, 5, "one\rtwo\rthree"); }},
        StoryEdit{"ReplacingEverything",
                  [](StoryEditsTest& t) { t.Replace(0, t.Length() - 1, "All the story in one paragraph now."); }},
        StoryEdit{"TypingThenTakingItBack", [](StoryEditsTest& t) { t.TypeAndTakeBack(4, 7, "words again ", true); }},
        StoryEdit{"TypingAndTakingItBackUnseen",
                  [](StoryEditsTest& t) { t.TypeAndTakeBack(7, 3, "\rsplit and joined again ", false); }},
        StoryEdit{"ASplitParagraphJoinedAgain", [](StoryEditsTest& t) { t.TypeAndTakeBack(1, 12, "\r", true); }},
        // More edits between two compositions than the story keeps apart.
        StoryEdit{"ManyEditsAllOver",
                  [](StoryEditsTest& t) {
                      for (int i = 0; i < 150; ++i) {
                          const int32 at = (i * 7919) % (t.Length() - 1);
                          if (i % 3 == 2)
                              t.Delete(at, 1);
                          else
                              t.Insert(at, i % 5 == 0 ? "\r" : "ab ");
                      }
                  }},
        StoryEdit{"ManyEditsInOneParagraph",
                  [](StoryEditsTest& t) {
                      for (int i = 0; i < 150; ++i) t.Insert(t.StartOf(8) + 4, i % 2 ? "x" : " ");
                  }},
        StoryEdit{"ComposingAfterEachEdit",
                  [](StoryEditsTest& t) {
                      for (int i = 0; i < 80; ++i) {
                          t.Insert(t.StartOf(i % 10) + 2, i % 9 == 0 ? "\r" : "typed ");
                          t.Compose();
                      }
                  }},
        StoryEdit{"AStyleThenTyping",
                  [](StoryEditsTest& t) {
                      const UID note = t.Style(kParagraphStyleKind, "Note");
                      HostText::ApplyParagraphStyle(t.story, t.StartOf(0), 1, note);
                      t.Insert(t.StartOf(1) + 3, "more ");
                  }},
        StoryEdit{"TypingThenASizeInTheNextParagraph",
                  [](StoryEditsTest& t) {
                      t.Insert(t.StartOf(3) + 3, "more ");
                      HostText::ApplyCharacterAttributes(t.story, t.StartOf(4) + 2, 10,
                                                         OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(15)));
                  }}),
    CaseNameOf<&StoryEdit::name>());

// An anchored object's page item deleted while its character stays: the
// paragraph sets without the object's room.
TEST_F(StoryEditsTest, AnAnchoredItemDeletedLeavesNoRoom) {
    const int32 at = StartOf(2) + 5;
    PMString anchor;
    anchor.AppendW(TextChars::kAnchoredObject);
    ASSERT_EQ(kSuccess, HostText::InsertText(story, at, WideString(anchor)));
    AnchoredFrameData data;
    data.width = 30;
    data.height = 80;
    const UID made = HostAnchoredObjects::CreateAnchoredFrame(story, at, data);
    ASSERT_TRUE(made.IsValid());
    StoryComposition before;
    ExpectComposedAsFresh(story, &before);
    const UIDRef item = HostAnchoredObjects::GetAnchoredItem(Ref(made));
    ASSERT_TRUE(item.GetUID().IsValid());
    ASSERT_EQ(kSuccess, HostPageItems::Delete(UIDList(item)));
    ASSERT_EQ(TextChars::kAnchoredObject, HostText::GetChar(story, at));
    StoryComposition after;
    ExpectComposedAsFresh(story, &after);
    EXPECT_GT(after.frames[0].lineCount, before.frames[0].lineCount);  // the tall line is gone
}

// Stories joined by linking their frames: the kept story's text grows by
// the other's, which no change of its own tells.
TEST_F(StoryEditsTest, JoiningAnotherStoryGivesTheLinesOfAFreshComposition) {
    Compose();
    const UIDRef second = Frame(240, 10, 220, 260);
    Put(StoryOf(second), "The second story's text, long enough to take two lines of the column.\r");
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(frame, second));
    ExpectComposedAsFresh(story);
    Insert(StartOf(12) + 4, "typed ");
    ExpectComposedAsFresh(story);
}

}  // namespace
