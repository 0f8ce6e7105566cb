// The composition model: lines, columns, threads, overset, fitting.
#include <functional>
#include <string>
#include <vector>

#include "AnchoredObjects.h"
#include "Appearance.h"
#include "TextSetter.h"
#include "TextTestSupport.h"

namespace {

class TextCompositionTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        UseFixedPitch();
    }
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Fixed-pitch text (UseFixedPitch): a character is just over 6 pt wide, a
// line 14.4 pt high.
struct LayoutCase {
    const char* label;
    PMReal width, height;
    int32 columns;
    PMReal gutter;
    PMReal insets[4];
    std::string text;
    int32 lines;     // lines the frame shows
    int32 shownEnd;  // end of the range it shows
    bool overset;
    int32 oversetLines;
};

const LayoutCase kLayouts[] = {
    {"empty story", 100, 50, 1, 12, {0, 0, 0, 0}, "", 1, 1, false, 0},
    {"empty story in a frame too small", 100, 5, 1, 12, {0, 0, 0, 0}, "", 0, 0, false, 0},
    {"one short line", 100, 50, 1, 12, {0, 0, 0, 0}, "Hello", 1, 6, false, 0},
    {"16 characters fill a 100 pt line", 100, 50, 1, 12, {0, 0, 0, 0}, Repeat("a", 16), 1, 17, false, 0},
    {"the 17th character wraps", 100, 50, 1, 12, {0, 0, 0, 0}, Repeat("a", 17), 2, 18, false, 0},
    {"a long word breaks anywhere; 50 pt hold 3 lines", 100, 50, 1, 12, {0, 0, 0, 0}, Repeat("a", 60), 3, 48, true, 1},
    {"lines break at blanks", 100, 50, 1, 12, {0, 0, 0, 0}, "aaaaaaaaaa bbbbbbbbbb", 2, 22, false, 0},
    {"blanks at a line's end hang", 100, 50, 1, 12, {0, 0, 0, 0}, Repeat("a", 16) + "     b", 2, 23, false, 0},
    {"a return ends a line", 100, 50, 1, 12, {0, 0, 0, 0}, "a\rb\rc", 3, 6, false, 0},
    {"an empty last paragraph needs a line", 100, 30, 1, 12, {0, 0, 0, 0}, "a\rb\r", 2, 4, true, 1},
    {"insets narrow and shorten the column", 100, 50, 1, 12, {10, 10, 10, 10}, Repeat("a", 40), 2, 26, true, 2},
    {"two columns split the width by the gutter", 100, 30, 2, 10, {0, 0, 0, 0}, Repeat("a", 32), 4, 28, true, 1},
    {"overset lines at the last column width", 100, 15, 1, 12, {0, 0, 0, 0}, Repeat("a", 80), 1, 16, true, 4},
    {"a frame narrower than a character shows one per line", 3, 30, 1, 12, {0, 0, 0, 0}, "abc", 2, 2, true, 1},
};

TEST_F(TextCompositionTest, FramesHoldTheLinesTheModelSays) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.label);
        UIDRef frame = Frame(10, 10, c.width, c.height, c.columns, c.gutter);
        if (c.columns > 1) {
            ASSERT_EQ(kSuccess, HostStories::SetColumns(frame, c.columns, c.gutter));
        }
        ASSERT_EQ(kSuccess, HostStories::SetTextInset(frame, c.insets));
        UIDRef story = StoryOf(frame);
        Put(story, c.text);
        EXPECT_EQ(c.lines, HostComposition::CountFrameLines(frame));
        int32 start = -1, end = -1;
        ASSERT_TRUE(HostComposition::GetFrameTextRange(frame, &start, &end));
        EXPECT_EQ(0, start);
        EXPECT_EQ(c.shownEnd, end);
        EXPECT_EQ(c.overset, HostComposition::IsOverset(frame) != 0);
        EXPECT_EQ(c.overset, HostComposition::IsOverset(story) != 0);
        EXPECT_EQ(c.oversetLines, HostComposition::CountOversetLines(frame));
    }
}

// Story text may hold what is no Unicode scalar value (a lone surrogate
// from a damaged source, a number past U+10FFFF); composition lays it out
// as one character each instead of failing in the line breaker.
TEST_F(TextCompositionTest, CodePointsThatAreNoCharactersAreLaidOutLikeOthers) {
    UIDRef frame = Frame(10, 10, 100, 50, 1, 12);
    UIDRef story = StoryOf(frame);
    WideString w("ab ");
    w.Append(0xD800).Append(0xDFFF).Append(0x110000).Append('c');
    ASSERT_EQ(kSuccess, HostText::InsertText(story, HostText::GetLength(story) - 1, w));
    EXPECT_EQ(1, HostComposition::CountFrameLines(frame));
    int32 start = -1, end = -1;
    ASSERT_TRUE(HostComposition::GetFrameTextRange(frame, &start, &end));
    EXPECT_EQ(HostText::GetLength(story), end);
    EXPECT_FALSE(HostComposition::IsOverset(frame));
}

TEST_F(TextCompositionTest, PointSizeAndLeadingChangeWidthsAndHeights) {
    UIDRef frame = Frame(10, 10, 100, 50);
    UIDRef story = StoryOf(frame);
    Put(story, Repeat("a", 20));
    // 12 pt: 7.2 pt characters, 13 to a line.
    ASSERT_EQ(kSuccess,
              HostText::ApplyCharacterAttributes(story, 0, 21, OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(12))));
    EXPECT_EQ(2, HostComposition::CountFrameLines(frame));
    // 8 pt: 4.8 pt characters, 20 to a line.
    ASSERT_EQ(kSuccess,
              HostText::ApplyCharacterAttributes(story, 0, 21, OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(8))));
    EXPECT_EQ(1, HostComposition::CountFrameLines(frame));
    // Leading 30 on 40 characters: 2 lines of 30 do not fit in 50.
    Put(story, Repeat("b", 20));
    ASSERT_EQ(kSuccess,
              HostText::ApplyParagraphAttributes(story, 0, 0, OneAttr(kTextAttrLeadBoss, AttrValue::Real(30))));
    EXPECT_EQ(1, HostComposition::CountFrameLines(frame));
    EXPECT_TRUE(HostComposition::IsOverset(frame));
    EXPECT_EQ(1, HostComposition::CountOversetLines(frame));
}

TEST_F(TextCompositionTest, ColumnAndFrameBreaksMoveTheText) {
    UIDRef frame = Frame(10, 10, 100, 100, 2, 0);
    ASSERT_EQ(kSuccess, HostStories::SetColumns(frame, 2, 0));
    UIDRef story = StoryOf(frame);
    Put(story, "ab");
    ASSERT_EQ(kSuccess, HostText::InsertBreak(story, 1, kColumnBreakKind));
    StoryComposition c;
    ASSERT_TRUE(HostComposition::Compose(story, &c));
    ASSERT_EQ(2u, c.lines.size());
    EXPECT_EQ(0, c.lines[0].column);
    EXPECT_EQ(1, c.lines[1].column);
    EXPECT_EQ(2, c.lines[1].start);
    // A frame break in a one-frame thread sends the rest to overset.
    ASSERT_EQ(kSuccess, HostText::InsertBreak(story, 0, kFrameBreakKind));
    EXPECT_TRUE(HostComposition::IsOverset(frame));
}

TEST_F(TextCompositionTest, ThreadedFramesShareTheStoryInThreadOrder) {
    UIDRef first = Frame(10, 10, 100, 30);  // 2 lines of 16
    UIDRef second = Frame(10, 100, 100, 30);
    UIDRef third = Frame(10, 200, 100, 30);
    UIDRef story = StoryOf(first);
    Put(story, Repeat("a", 50));  // 4 lines: 16, 16, 16, 2 + return
    EXPECT_TRUE(HostComposition::IsOverset(first));
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(second, third));
    EXPECT_FALSE(HostComposition::IsOverset(story));
    struct Expect {
        UIDRef frame;
        int32 start, end;
    } expected[] = {{first, 0, 32}, {second, 32, 51}, {third, 51, 51}};
    for (const Expect& e : expected) {
        int32 s = -1, en = -1;
        ASSERT_TRUE(HostComposition::GetFrameTextRange(e.frame, &s, &en));
        EXPECT_EQ(e.start, s);
        EXPECT_EQ(e.end, en);
    }
    EXPECT_EQ(first.GetUID(), HostComposition::GetFrameShowing(story, 31));
    EXPECT_EQ(second.GetUID(), HostComposition::GetFrameShowing(story, 32));
    EXPECT_EQ(kInvalidUID, HostComposition::GetFrameShowing(story, 51));
    EXPECT_FALSE(HostComposition::ShowsNoTextWhileOverset(third));
    // More text: the third frame still shows nothing, but not for lack of
    // text; a frame too small for one line shows nothing while overset.
    UIDRef tiny = Frame(300, 10, 100, 5);
    Put(StoryOf(tiny), "x");
    EXPECT_TRUE(HostComposition::ShowsNoTextWhileOverset(tiny));
}

// Drawing takes a thread's placed lines whole; asked again, before or after
// an edit, or frame by frame, composition gives the same lines again.
TEST_F(TextCompositionTest, PlacedLinesOfAThreadAreTheSameEachTimeTheyAreAskedFor) {
    UIDRef first = Frame(10, 10, 100, 30);
    UIDRef second = Frame(10, 100, 100, 30);
    UIDRef story = StoryOf(first);
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    Put(story, Repeat("word ", 12) + "\r" + Repeat("b", 20));
    auto expectSame = [](const textsetter::PlacedLine& a, const textsetter::PlacedLine& b) {
        EXPECT_EQ(a.paragraph, b.paragraph);
        EXPECT_EQ(a.paragraphStart, b.paragraphStart);
        EXPECT_EQ(a.set.start, b.set.start);
        EXPECT_EQ(a.set.end, b.set.end);
        EXPECT_EQ(a.set.left, b.set.left);
        EXPECT_EQ(a.firstOfParagraph, b.firstOfParagraph);
        EXPECT_EQ(a.lastOfParagraph, b.lastOfParagraph);
    };
    for (int edit = 0; edit < 2; ++edit) {
        SCOPED_TRACE(edit);
        textsetter::PlacedStoryLines taken, again;
        ASSERT_TRUE(textsetter::GetPlacedStoryLines(story, &taken));
        ASSERT_TRUE(textsetter::GetPlacedStoryLines(story, &again));
        ASSERT_EQ(taken.lines.size(), taken.placed.size());
        ASSERT_EQ(taken.placed.size(), again.placed.size());
        ASSERT_EQ(3u, taken.frameLines.size());
        EXPECT_GT(taken.frameLines[2], taken.frameLines[1]);  // the second frame shows lines
        for (size_t n = 0; n < taken.placed.size(); ++n) expectSame(taken.placed[n], again.placed[n]);
        for (size_t f = 0; f < 2; ++f) {
            std::vector<ComposedLine> lines;
            std::vector<textsetter::PlacedLine> placed;
            ASSERT_TRUE(textsetter::GetPlacedFrameLines(story, taken.frames[f], &lines, &placed));
            ASSERT_EQ(taken.frameLines[f + 1] - taken.frameLines[f], placed.size());
            for (size_t n = 0; n < placed.size(); ++n) {
                expectSame(taken.placed[taken.frameLines[f] + n], placed[n]);
                EXPECT_EQ(taken.lines[taken.frameLines[f] + n].start, lines[n].start);
            }
        }
        ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("more words ")));
    }
}

TEST_F(TextCompositionTest, LinkingJoinsTextAndUnlinkingLeavesItInTheFirstStory) {
    struct Case {
        const char* label;
        const char* first;
        const char* second;
        const char* joined;
    } cases[] = {
        {"both hold text", "one", "two", "one\rtwo\r"},
        {"second empty: nothing is appended", "one", "", "one\r"},
        {"first empty: takes the second's text", "", "two", "two\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UIDRef a = Frame(10, 10, 100, 100), b = Frame(10, 200, 100, 100);
        Put(StoryOf(a), c.first);
        Put(StoryOf(b), c.second);
        ASSERT_EQ(kSuccess, HostStories::LinkFrames(a, b));
        EXPECT_EQ(StoryOf(a), StoryOf(b));
        EXPECT_EQ(c.joined, Text(StoryOf(a)));
        ASSERT_EQ(kSuccess, HostStories::UnlinkAfter(a));
        EXPECT_EQ(c.joined, Text(StoryOf(a)));
        EXPECT_EQ("\r", Text(StoryOf(b)));
    }
}

TEST_F(TextCompositionTest, AnchoredObjectTakesItsWidthAndHeight) {
    UIDRef frame = Frame(10, 10, 100, 50);
    UIDRef story = StoryOf(frame);
    Put(story, "ab");
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 1, WideString(std::u32string(1, TextChars::kAnchoredObject))));
    AnchoredFrameData data;
    data.width = 40;
    data.height = 45;
    ASSERT_TRUE(HostAnchoredObjects::CreateAnchoredFrame(story, 1, data).IsValid());
    StoryComposition c;
    ASSERT_TRUE(HostComposition::Compose(story, &c));
    ASSERT_EQ(1u, c.lines.size());
    // The object stands on the baseline: the line holds it and the text's
    // descent below it.
    const PMReal descent = c.lines[0].height - c.lines[0].baseline;
    EXPECT_GT(descent, 0);
    EXPECT_DOUBLE_EQ(45, c.lines[0].baseline);
    EXPECT_DOUBLE_EQ(45 + descent, c.lines[0].height);
    // 45 + 14.4 does not fit in 50: a second line is overset.
    Put(story, Repeat("x", 20));
    EXPECT_TRUE(HostComposition::IsOverset(frame));
}

TEST_F(TextCompositionTest, FittingGrowsAndShrinksTheFrameToItsText) {
    struct Case {
        const char* label;
        PMReal height;
        int32 columns;
        std::string text;
        PMReal fitted;
    } cases[] = {
        {"grows to four lines", 20, 1, Repeat("a", 60), 4 * 14.4},
        {"shrinks to one line", 200, 1, "short", 14.4},
        {"empty text keeps one line", 200, 1, "", 14.4},
        {"two columns split the lines", 20, 2, Repeat("a", 40), 3 * 14.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UIDRef frame = Frame(10, 10, 100, c.height, c.columns, 4);
        if (c.columns > 1) {
            ASSERT_EQ(kSuccess, HostStories::SetColumns(frame, c.columns, 4));
        }
        PMReal insets[4] = {0, 5, 0, 5};
        ASSERT_EQ(kSuccess, HostStories::SetTextInset(frame, insets));
        Put(StoryOf(frame), c.text);
        PMRect before = HostGeometry::GetPasteboardBounds(frame);
        ASSERT_EQ(kSuccess, HostComposition::FitFrameToContent(frame));
        PMRect after = HostGeometry::GetPasteboardBounds(frame);
        EXPECT_NEAR(c.fitted + 10, after.Height(), 1e-6);
        EXPECT_NEAR(before.Top(), after.Top(), 1e-6);
        EXPECT_NEAR(before.Width(), after.Width(), 1e-6);
        EXPECT_FALSE(HostComposition::IsOverset(frame));
    }
    UID rect = HostPageItems::CreateRectangle(Page(), PMRect(0, 0, 10, 10));
    EXPECT_EQ(kFailure, HostComposition::FitFrameToContent(Ref(rect)));
}

TEST_F(TextCompositionTest, TheFittingActionFitsTextFramesToTheirText) {
    UIDRef frame = Frame(10, 10, 100, 200);
    Put(StoryOf(frame), Repeat("a", 20));  // two lines
    ASSERT_EQ(kSuccess, HostAppearance::ApplyFittingAction(UIDList(frame), kFitFrameToContent));
    EXPECT_NEAR(2 * 14.4, HostGeometry::GetPasteboardBounds(frame).Height(), 1e-6);
}

// What composition reads of a frame in one look-up is what the separate
// reads of its columns, vertical justification and balance give, bit for
// bit, for frames of every kind and for items that are no text frames.
TEST_F(TextCompositionTest, AFramesSettingsReadAtOnceAreWhatTheSeparateReadsGive) {
    const PMReal insets[4] = {3, 5.25, 7.125, 11};
    const PMReal tooWide[4] = {80, 1, 80, 2};
    struct Case {
        const char* label;
        std::function<UIDRef()> make;
    };
    const Case cases[] = {
        {"a plain frame", [&] { return Frame(10, 10, 100, 50); }},
        {"three columns and a gutter", [&] { return Frame(10, 10, 100.5, 50, 3, 7.5); }},
        {"one column leaves its gutter out", [&] { return Frame(10, 10, 100, 50, 1, 20); }},
        {"insets on every side",
         [&] {
             UIDRef f = Frame(10, 10, 120, 60, 2, 4);
             EXPECT_EQ(kSuccess, HostStories::SetTextInset(f, insets));
             return f;
         }},
        {"insets wider than the frame",
         [&] {
             UIDRef f = Frame(10, 10, 100, 60);
             EXPECT_EQ(kSuccess, HostStories::SetTextInset(f, tooWide));
             return f;
         }},
        {"centred",
         [&] {
             UIDRef f = Frame(10, 10, 100, 60);
             EXPECT_EQ(kSuccess, HostStories::SetVerticalJustification(f, kVJCenter));
             return f;
         }},
        {"justified vertically",
         [&] {
             UIDRef f = Frame(10, 10, 100, 60);
             EXPECT_EQ(kSuccess, HostStories::SetVerticalJustification(f, kVJJustify));
             return f;
         }},
        {"balanced columns",
         [&] {
             UIDRef f = Frame(10, 10, 100, 60, 2, 6);
             EXPECT_EQ(kSuccess, HostStories::SetColumnBalance(f, kTrue));
             return f;
         }},
        {"everything at once, rotated",
         [&] {
             UIDRef f = Frame(30, 40, 150, 90, 4, 3.25);
             EXPECT_EQ(kSuccess, HostStories::SetTextInset(f, insets));
             EXPECT_EQ(kSuccess, HostStories::SetVerticalJustification(f, kVJBottom));
             EXPECT_EQ(kSuccess, HostStories::SetColumnBalance(f, kTrue));
             EXPECT_EQ(kSuccess, HostGeometry::Rotate(UIDList(f), PMPoint(0, 0), 30));
             return f;
         }},
        {"a rectangle without text", [&] { return Ref(HostPageItems::CreateRectangle(Page(), PMRect(0, 0, 40, 30))); }},
        {"a graphic frame",
         [&] { return Ref(HostPageItems::CreateRectangle(Page(), PMRect(5, 5, 45, 35), kContentGraphic)); }},
        {"a group of text frames",
         [&] {
             UIDList both(fDoc.GetDataBase());
             both.Append(Frame(10, 10, 50, 20).GetUID());
             both.Append(Frame(70, 30, 50, 20).GetUID());
             return Ref(HostPageItems::Group(both));
         }},
        {"no item", [&] { return Ref(kInvalidUID); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const UIDRef item = c.make();
        const textsetter::FrameSettings once = textsetter::GetFrameSettings(item);
        const textsetter::ColumnGeometry g = textsetter::GetColumnGeometry(item);
        EXPECT_EQ(g.columns, once.columns.columns);
        EXPECT_EQ(g.left, once.columns.left);
        EXPECT_EQ(g.top, once.columns.top);
        EXPECT_EQ(g.width, once.columns.width);
        EXPECT_EQ(g.height, once.columns.height);
        EXPECT_EQ(g.gutter, once.columns.gutter);
        EXPECT_EQ(HostStories::GetVerticalJustification(item), once.verticalJustification);
        EXPECT_EQ(HostStories::GetColumnBalance(item), once.balance);
    }
}

// A thread that grows frame by frame at its end, composed after each frame
// as a flow of pages does, composes as a fresh composition does: after the
// growth, after a frame of it changes, after it is cut short and grows
// again, and after an edit in its middle.
TEST_F(TextCompositionTest, AThreadGrownFrameByFrameComposesAsAFreshComposition) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += Repeat(std::string(1, static_cast<char>('a' + i % 26)), 5 + i % 23) + "\r";
    std::vector<UIDRef> frames{Frame(10, 10, 100, 30)};
    const UIDRef story = StoryOf(frames[0]);
    Put(story, text);
    auto grow = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int k = static_cast<int>(frames.size());
            const UIDRef next = Frame(10 + (k % 4) * 110, 10 + (k / 4) * 35, 100, 30);
            ASSERT_EQ(kSuccess, HostStories::LinkFrames(frames.back(), next));
            frames.push_back(next);
            EXPECT_TRUE(HostComposition::IsOverset(story)) << k;
            int32 start = -1, end = -1;
            ASSERT_TRUE(HostComposition::GetFrameTextRange(next, &start, &end)) << k;
            EXPECT_LT(start, end) << k;  // each new frame takes text
            EXPECT_FALSE(HostComposition::ShowsNoTextWhileOverset(next)) << k;
        }
    };
    {
        SCOPED_TRACE("grown");
        grow(12);
        ExpectComposedAsFresh(story);
    }
    {
        SCOPED_TRACE("a frame in the middle takes insets after more frames were added");
        grow(3);
        int32 start = -1, before = -1, after = -1;
        ASSERT_TRUE(HostComposition::GetFrameTextRange(frames[4], &start, &before));
        const PMReal insets[4] = {0, 15, 0, 0};
        ASSERT_EQ(kSuccess, HostStories::SetTextInset(frames[4], insets));
        ASSERT_TRUE(HostComposition::GetFrameTextRange(frames[4], &start, &after));
        EXPECT_LT(after, before);  // one line fewer
        ExpectComposedAsFresh(story);
    }
    {
        SCOPED_TRACE("two columns in a frame placed before");
        grow(2);
        ASSERT_EQ(kSuccess, HostStories::SetColumns(frames[2], 2, 4));
        EXPECT_TRUE(HostComposition::IsOverset(story));
        ExpectComposedAsFresh(story);
    }
    {
        SCOPED_TRACE("cut short, then grown again");
        grow(2);
        ASSERT_EQ(kSuccess, HostStories::UnlinkAfter(frames[7]));
        frames.resize(8);
        EXPECT_TRUE(HostComposition::IsOverset(story));
        grow(4);
        ExpectComposedAsFresh(story);
    }
    {
        SCOPED_TRACE("an edit in the middle of the grown thread");
        grow(2);
        int32 start = -1, end = -1;
        ASSERT_TRUE(HostComposition::GetFrameTextRange(frames[5], &start, &end));
        ASSERT_EQ(kSuccess, HostText::InsertText(story, start + 1, WideString("xyz\rxyz")));
        grow(1);
        ExpectComposedAsFresh(story);
    }
}

}  // namespace
