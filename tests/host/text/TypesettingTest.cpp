// Typesetting with the machine's fonts: relations that hold for any sane
// typesetter, exact counts for the pinned fonts (Liberation, DejaVu), tabs,
// indents, alignment, hyphenation, fallback faces and incremental
// composition.
#include <functional>

#include "AnchoredObjects.h"
#include "Appearance.h"
#include "CaseName.h"
#include "DocumentPreferences.h"
#include "SettingMemory.h"
#include "TextSetter.h"
#include "TextTestSupport.h"
#include "TextVariables.h"

namespace {

// One paragraph of 234 ASCII characters with no return, so a copy with "\r" takes 235 and the
// second copy starts at offset 235. Fixed offsets in the edit cases (240, 250, 300) count on this
// to land in the second paragraph, and the exact line counts count on the wording. A changed word
// can break tests far from here.
constexpr const char* kProse =
    "Typesetting turns a manuscript into pages: the compositor chooses where every line ends, "
    "hyphenates the words that would leave wide gaps, and keeps the columns even from top to "
    "bottom. Readers notice none of this when it is done well.";

// The fixture adds three things to TextTest: a known font, a way to see the composed lines of one
// frame, and helpers that format a whole story. Tests compare relations between lines where they
// can, and use fixed numbers only where font and width are pinned.
class TypesettingTest : public TextTest {
protected:
    // The base goes first, then the font is set on what it made. Tests that expect 14.4 pt lines
    // depend on this 12 pt Liberation Serif, and a test that makes another document has to call
    // UseFont again for it.
    void SetUp() override {
        TextTest::SetUp();
        UseFont("Liberation Serif", "Regular", 12, 0);
    }

    // Composes the whole story and copies out the lines whose frame is this one, so lines in other
    // frames of a thread are left out. The failed-compose check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value. The list may then be empty, which is why
    // callers assert its size before they read a line by index.
    std::vector<ComposedLine> LinesOf(const UIDRef& frame) {
        StoryComposition c;
        EXPECT_TRUE(HostComposition::Compose(StoryOf(frame), &c));
        std::vector<ComposedLine> out;
        for (const ComposedLine& l : c.lines)
            if (l.frame == frame.GetUID()) out.push_back(l);
        return out;
    }
    // A frame tall enough for everything, holding the text.
    UIDRef TallFrame(PMReal width, const std::string& text) {
        // At 14.4 pt a line, 700 pt has room for 48 lines, so the prose fits at the sizes and
        // widths used here and the frame's line count is the paragraph's own.
        UIDRef frame = Frame(10, 10, width, 700);
        Put(StoryOf(frame), text);
        return frame;
    }
    // The range runs to GetLength, which takes in the story's final return as well as the words.
    // An ASSERT that fails here leaves only this helper: the calling test goes on and fails again
    // on its own checks.
    void ApplyChars(const UIDRef& story, ClassID cls, const AttrValue& v) {
        ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(story, 0, HostText::GetLength(story), OneAttr(cls, v)));
    }
    // Covers every paragraph of the story, the last one included even when it is empty, because
    // the range reaches the final return.
    void ApplyPara(const UIDRef& story, ClassID cls, const AttrValue& v) {
        ASSERT_EQ(kSuccess, HostText::ApplyParagraphAttributes(story, 0, HostText::GetLength(story), OneAttr(cls, v)));
    }
};

// ---------------------------------------------------------------- relations

TEST_F(TypesettingTest, AWiderFrameNeverTakesMoreLines) {
    // Mode 0 never hyphenates and mode 3 does, as the hyphenation test below shows. The relation
    // is checked for both since hyphenation gives the line breaker other places to end a line.
    for (int32 hyphenation : {0, 3}) {
        SCOPED_TRACE(hyphenation);
        // Starts above any possible line count, so the first and narrowest width passes and sets
        // the mark for the next.
        int32 previous = 1 << 30;
        // Runs over 25 widths, 60 to 420 pt. Each count is compared with the one before it, so a
        // single step that takes more lines fails, even if the widest frame still has the fewest.
        for (PMReal width = 60; width <= 420; width += 15) {
            UIDRef frame = TallFrame(width, kProse);
            ApplyPara(StoryOf(frame), kTextAttrHyphenationModeBoss, AttrValue::Int32(hyphenation));
            const int32 lines = HostComposition::CountFrameLines(frame);
            EXPECT_LE(lines, previous) << "width " << width;
            previous = lines;
        }
    }
}

// The end of the frame's text range stands for the number of characters that fit, as the story
// starts in this frame at 0. Small sizes may all reach the story's end, so equal ends are allowed;
// larger sizes run out of the 120 pt height and the end has to move back.
TEST_F(TypesettingTest, ALargerSizeNeverFitsMoreCharacters) {
    int32 previous = 1 << 30;
    for (PMReal size = 6; size <= 30; size += 2) {
        UIDRef frame = Frame(10, 10, 200, 120);
        Put(StoryOf(frame), kProse);
        ApplyChars(StoryOf(frame), kTextAttrPointSizeBoss, AttrValue::Real(size));
        int32 start = 0, end = 0;
        ASSERT_TRUE(HostComposition::GetFrameTextRange(frame, &start, &end));
        EXPECT_LE(end, previous) << "size " << size;
        previous = end;
    }
}

// The attribute's class and the kind of value it takes have to match: Real for tracking, scale and
// size, Int32 for the capital mode. The name becomes part of the test's name.
struct WidthCase {
    const char* name;
    ClassID cls;
    AttrValue value;
};

class WiderText : public TypesettingTest, public ::testing::WithParamInterface<WidthCase> {};

// The same word set plain and with the attribute: the attribute widens it.
TEST_P(WiderText, IsWiderThanPlainText) {
    UIDRef plain = TallFrame(400, "compositor");
    UIDRef changed = TallFrame(400, "compositor");
    // Only one of two equal stories is changed, so the plain one gives the width to compare with
    // under the same font and frame.
    ApplyChars(StoryOf(changed), GetParam().cls, GetParam().value);
    ASSERT_EQ(1u, LinesOf(plain).size());
    ASSERT_EQ(1u, LinesOf(changed).size());
    // More than a whole point is asked for, so a rounding difference cannot pass as widening. Both
    // stories stay on one line of 400 pt, as asserted above, so the widths are those of the whole
    // word.
    EXPECT_GT(LinesOf(changed)[0].width, LinesOf(plain)[0].width + 1);
}

// The suite's names come from the name member through CaseNameOf. GoogleTest takes only letters,
// digits and underscores in them, and no name twice in one suite, so a new row needs a name of its
// own without spaces.
INSTANTIATE_TEST_SUITE_P(Attributes, WiderText,
                         ::testing::Values(WidthCase{"Tracking", kTextAttrTrackBoss, AttrValue::Real(100)},
                                           WidthCase{"HorizontalScale", kTextAttrHorizontalScaleBoss,
                                                     AttrValue::Real(150)},
                                           WidthCase{"AllCapitals", kTextAttrCapitalModeBoss, AttrValue::Int32(2)},
                                           WidthCase{"LargerSize", kTextAttrPointSizeBoss, AttrValue::Real(14)}),
                         CaseNameOf<&WidthCase::name>());

// Glyph widths grow in proportion to the point size, so a word set at a percentage of the size is
// that percentage as wide. If the preference said 50, a word 60 pt wide would come out at 30. The
// percentage is read from the document instead of written here, so the test follows the document's
// defaults.
TEST_F(TypesettingTest, SuperscriptAndSubscriptAreSmallerAsTheTextPreferencesSay) {
    UIDRef plain = TallFrame(400, "compositor");
    const PMReal width = LinesOf(plain)[0].width;
    TextPrefs prefs;
    ASSERT_TRUE(HostPreferences::GetTextPrefs(fDoc, &prefs));
    for (int32 position : {IDrawingStyle::kPositionSuperscript, IDrawingStyle::kPositionSubscript}) {
        SCOPED_TRACE(position);
        UIDRef frame = TallFrame(400, "compositor");
        ApplyChars(StoryOf(frame), kTextAttrPositionModeBoss, AttrValue::Int32(position));
        EXPECT_NEAR(width * prefs.superscriptSize / 100, LinesOf(frame)[0].width, 1e-6);
    }
}

// A justified line has its word spaces stretched until it is as wide as the column, here the
// frame's full 180 pt. The last line has alignment 4's left setting and keeps its natural width.
TEST_F(TypesettingTest, JustifiedLinesFillTheirMeasureAndTheLastLineDoesNot) {
    UIDRef frame = TallFrame(180, kProse);
    ApplyPara(StoryOf(frame), kTextAttrAlignmentBoss, AttrValue::Int32(4));  // justify, last line left
    std::vector<ComposedLine> lines = LinesOf(frame);
    // At least four lines, so that three or more justified ones are really checked and the loop
    // below cannot pass by doing nothing.
    ASSERT_GT(lines.size(), 3u);
    // Written as i + 1 < size so that the last line is left out without taking 1 from an unsigned
    // size, which would wrap round if the list were empty.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_NEAR(0, lines[i].left, 1e-9) << i;
        EXPECT_NEAR(180, lines[i].width, 1e-6) << i;
    }
    EXPECT_LT(lines.back().width, 180 - 1);
}

struct AlignCase {
    const char* name;
    int32 alignment;
    double share;  // of the free room left of the line
};

class Alignment : public TypesettingTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(Alignment, PlacesTheLineInItsColumn) {
    UIDRef frame = TallFrame(300, "A short line");
    ApplyPara(StoryOf(frame), kTextAttrAlignmentBoss, AttrValue::Int32(GetParam().alignment));
    std::vector<ComposedLine> lines = LinesOf(frame);
    // One line is essential: it is then the paragraph's last line too, so the justified modes
    // place it by their setting for the last line and do not stretch it.
    ASSERT_EQ(1u, lines.size());
    EXPECT_NEAR(GetParam().share * (300 - lines[0].width), lines[0].left, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Modes, Alignment,
                         ::testing::Values(AlignCase{"Left", 0, 0}, AlignCase{"Centre", 1, 0.5},
                                           AlignCase{"Right", 2, 1}, AlignCase{"JustifiedLastLineLeft", 4, 0},
                                           AlignCase{"JustifiedLastLineCentred", 5, 0.5},
                                           AlignCase{"JustifiedLastLineRight", 6, 1}),
                         CaseNameOf<&AlignCase::name>());

// ---------------------------------------------------------------- exact counts with the pinned fonts

struct CountCase {
    // A row pins the family, face, size and width together with the lines they give. The count
    // belongs to the prose as it stands, so a change to the text, to the fonts or to how lines are
    // broken means measuring the rows again.
    const char* name;
    const char* family;
    const char* face;
    PMReal size;
    PMReal width;
    int32 lines;
};

class ExactCounts : public TypesettingTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ExactCounts, OfTheProse) {
    const CountCase& c = GetParam();
    // Replaces the font SetUp chose, before the frame and its text are made.
    UseFont(c.family, c.face, c.size, 0);
    UIDRef frame = TallFrame(c.width, kProse);
    EXPECT_EQ(c.lines, HostComposition::CountFrameLines(frame));
    // A font that is not installed would be replaced by a fallback face, and the count would then
    // be of that face. This check tells a machine without the pinned fonts apart from a change in
    // typesetting.
    EXPECT_EQ(0, HostFonts::CountMissingFonts(fDoc));
}

INSTANTIATE_TEST_SUITE_P(Fonts, ExactCounts,
                         ::testing::Values(CountCase{"LiberationSerif12", "Liberation Serif", "Regular", 12, 200, 7},
                                           CountCase{"LiberationSans12", "Liberation Sans", "Regular", 12, 200, 7},
                                           CountCase{"LiberationSansBold12", "Liberation Sans", "Bold", 12, 200, 8},
                                           CountCase{"LiberationMono10", "Liberation Mono", "Regular", 10, 200, 8},
                                           CountCase{"DejaVuSans10", "DejaVu Sans", "Book", 10, 200, 7},
                                           CountCase{"DejaVuSerifItalic11", "DejaVu Serif", "Italic", 11, 250, 6}),
                         CaseNameOf<&CountCase::name>());

// Shows that linking moves overset lines on into the new frame, and that what remains overset is
// counted over the whole thread and not for one frame.
TEST_F(TypesettingTest, AThreadOfTwoFramesHoldsALongStory) {
    UIDRef first = Frame(10, 10, 200, 100);
    UIDRef second = Frame(10, 200, 200, 100);
    UIDRef story = StoryOf(first);
    std::string text;
    // Each copy ends in a return, so after the third there is a fourth, empty paragraph, which
    // takes a line of its own.
    for (int i = 0; i < 3; ++i) text += std::string(kProse) + "\r";
    Put(story, text);
    EXPECT_TRUE(HostComposition::IsOverset(first));
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    // 12 pt Liberation Serif on 14.4 pt lines: 6 lines a frame.
    EXPECT_EQ(6, HostComposition::CountFrameLines(first));
    // Six lines take 86.4 pt and a seventh would need 100.8, just over the frame's 100. Two frames
    // show 12 of the 22 lines, which leaves the 10 overset ones checked below.
    EXPECT_EQ(6, HostComposition::CountFrameLines(second));
    EXPECT_TRUE(HostComposition::IsOverset(story));
    // 3 paragraphs of 7 lines and the empty last paragraph: 22 lines.
    EXPECT_EQ(10, HostComposition::CountOversetLines(story));
}

// ---------------------------------------------------------------- paragraph formatting

TEST_F(TypesettingTest, IndentsNarrowTheLines) {
    UIDRef frame = TallFrame(200, kProse);
    UIDRef story = StoryOf(frame);
    // Counted before the indents are applied, because the same frame is composed again afterwards
    // and the earlier count would be gone.
    const size_t plain = LinesOf(frame).size();
    ApplyPara(story, kTextAttrLeftIndentBoss, AttrValue::Real(20));
    ApplyPara(story, kTextAttrRightIndentBoss, AttrValue::Real(10));
    ApplyPara(story, kTextAttrFirstLineIndentBoss, AttrValue::Real(15));
    std::vector<ComposedLine> lines = LinesOf(frame);
    ASSERT_GE(lines.size(), plain);
    // The first line's indent is added to the left indent: 20 + 15 = 35. It is not measured from
    // the frame's edge.
    EXPECT_NEAR(35, lines[0].left, 1e-9);
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NEAR(20, lines[i].left, 1e-9) << i;
        // The right indent takes 10 pt from the 200 pt column, so no line may reach past 190. This
        // is an upper bound because unjustified lines end short of it.
        EXPECT_LE(lines[i].left + lines[i].width, 190 + 1e-6) << i;
    }
}

TEST_F(TypesettingTest, SpaceBeforeAndAfterSeparateParagraphsButNotAtAColumnTop) {
    UIDRef frame = TallFrame(300, "One\rTwo");
    UIDRef story = StoryOf(frame);
    ApplyPara(story, kTextAttrSpaceBeforeBoss, AttrValue::Real(6));
    ApplyPara(story, kTextAttrSpaceAfterBoss, AttrValue::Real(4));
    std::vector<ComposedLine> lines = LinesOf(frame);
    ASSERT_EQ(2u, lines.size());
    // The first paragraph also has 6 pt of space before it, but a line at the top of a column
    // starts at 0 all the same.
    EXPECT_NEAR(0, lines[0].top, 1e-9);
    EXPECT_NEAR(lines[0].height + 4 + 6, lines[1].top, 1e-9);
}

// The width of a line that ends in the tabbed text tells where that text ends, so each stop
// alignment is checked from one number. A reference story holding the same text alone gives the
// width to add.
TEST_F(TypesettingTest, TabStopsAlignTheTextAfterThem) {
    struct Case {
        const char* label;
        int32 alignment;
        UTF32TextChar alignTo;
        const char* after;
        PMReal expectedEnd;  // where the text after the tab ends, -1: stop + its width
    } cases[] = {
        {"left", 0, 0, "77", -1},
        {"right", 2, 0, "77", 150},
        {"centre", 1, 0, "77", -2},
        {"decimal", 3, '.', "3.25", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UIDRef frame = TallFrame(300, std::string("x\t") + c.after);
        UIDRef reference = TallFrame(300, c.after);
        // At a decimal stop the point itself stands at the stop, so only ".25" lies to the right
        // of it. Its width, measured alone, is what the line reaches beyond 150.
        UIDRef decimals = TallFrame(300, ".25");
        TabStopTable tabs;
        TabStop stop;
        stop.position = 150;
        stop.alignment = c.alignment;
        stop.alignToChar = c.alignTo;
        tabs.Insert(stop);
        ApplyPara(StoryOf(frame), kTextAttrTabsBoss, AttrValue::Tabs(tabs));
        const PMReal width = LinesOf(reference)[0].width;
        // Negative values in the table are codes and not positions, worked out here because the
        // text's width is known only once it is set: -1 is 150 + width, -2 is 150 + width / 2, -3
        // is 150 + the width of ".25". The right stop needs no code, as its text ends at 150
        // exactly.
        PMReal expected = c.expectedEnd;
        if (expected == -1) expected = 150 + width;
        if (expected == -2) expected = 150 + width / 2;
        if (expected == -3) expected = 150 + LinesOf(decimals)[0].width;
        EXPECT_NEAR(expected, LinesOf(frame)[0].width, 1e-6);
    }
    // Without stops, tabs fall on every 36 points.
    UIDRef frame = TallFrame(300, "x\ty");
    UIDRef y = TallFrame(300, "y");
    // "x" is narrower than 36 pt, so the tab goes to the first default stop and "y" starts there.
    // A wider first word would move it to 72.
    EXPECT_NEAR(36 + LinesOf(y)[0].width, LinesOf(frame)[0].width, 1e-6);
}

TEST_F(TypesettingTest, HyphenationSplitsWordsOnlyWhenTheParagraphAsksForIt) {
    for (int32 mode : {0, 3}) {
        SCOPED_TRACE(mode);
        // A 60 pt column is too narrow for the long words, so with hyphenation on there is
        // something to split.
        UIDRef frame = TallFrame(60, "The characteristically international representatives negotiated.");
        ApplyPara(StoryOf(frame), kTextAttrHyphenationModeBoss, AttrValue::Int32(mode));
        int32 hyphenated = 0;
        for (const ComposedLine& l : LinesOf(frame)) hyphenated += l.hyphenated ? 1 : 0;
        if (mode == 0)
            EXPECT_EQ(0, hyphenated);
        else
            EXPECT_GT(hyphenated, 0);
    }
    // A soft hyphen is a place to break, shown only at a line's end.
    UIDRef soft = TallFrame(40,
                            "hyphen\xC2\xAD"
                            "ation");
    // The text above is written as two literals because "a" is a hexadecimal digit: written on,
    // the escape \xAD would take it in and spoil the character.
    std::vector<ComposedLine> lines = LinesOf(soft);
    ASSERT_EQ(2u, lines.size());
    EXPECT_TRUE(lines[0].hyphenated);
    // "hyphen" takes offsets 0 to 5 and the soft hyphen offset 6, so a line that ends at 7
    // includes the soft hyphen and "ation" starts the next one. No hyphenation mode is applied to
    // this story.
    EXPECT_EQ(7, lines[0].end);
}

// The free height is 100 less the two lines used. With lines of 14.4 pt that leaves 71.2, so
// centred text starts at 35.6 and bottom text at 71.2.
TEST_F(TypesettingTest, VerticalJustificationMovesLinesButNotTheRange) {
    struct Case {
        int32 mode;
        double share;
    } cases[] = {{kVJTop, 0}, {kVJCenter, 0.5}, {kVJBottom, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        UIDRef frame = Frame(10, 10, 300, 100);
        Put(StoryOf(frame), "One\rTwo");
        ASSERT_EQ(kSuccess, HostStories::SetVerticalJustification(frame, c.mode));
        std::vector<ComposedLine> lines = LinesOf(frame);
        ASSERT_EQ(2u, lines.size());
        const PMReal used = lines[0].height + lines[1].height;
        EXPECT_NEAR(c.share * (100 - used), lines[0].top, 1e-6);
        int32 start = 0, end = 0;
        ASSERT_TRUE(HostComposition::GetFrameTextRange(frame, &start, &end));
        // Seven characters were put in and the story's own final return makes eight. The end is
        // the same in each mode, since the lines move but the text in the frame does not change.
        EXPECT_EQ(8, end);
    }
    UIDRef frame = Frame(10, 10, 300, 100);
    Put(StoryOf(frame), "One\rTwo\rThree");
    ASSERT_EQ(kSuccess, HostStories::SetVerticalJustification(frame, kVJJustify));
    std::vector<ComposedLine> lines = LinesOf(frame);
    ASSERT_EQ(3u, lines.size());
    // Justified vertically, the lines are spread until the bottom of the last one meets the
    // frame's bottom edge, whatever height they need themselves.
    EXPECT_NEAR(100, lines[2].top + lines[2].height, 1e-6);
}

TEST_F(TypesettingTest, KeepingAllLinesTogetherMovesTheParagraphToTheNextFrame) {
    // Three lines take 43.2 pt and a fourth would need 57.6, so the frame first shows the opening
    // line and two lines of the prose.
    UIDRef first = Frame(10, 10, 200, 50);  // 3 lines of 14.4
    UIDRef second = Frame(10, 200, 200, 100);
    UIDRef story = StoryOf(first);
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    Put(story, std::string("Opening line\r") + kProse);
    // Checked before the attribute is applied, to show that the prose did start in the first frame
    // and that the attribute is what moves it.
    EXPECT_EQ(3, HostComposition::CountFrameLines(first));
    ASSERT_EQ(kSuccess,
              HostText::ApplyParagraphAttributes(story, 14, 1, OneAttr(ClassID(0x1B40), AttrValue::Bool(kTrue))));
    // "Opening line" and its return take offsets 0 to 12, so offset 14 is inside the prose and the
    // one-character range reaches that paragraph alone. The prose takes seven lines at this width
    // and the second frame has room for only six, yet the paragraph moves on as a whole start
    // instead of staying split in the first.
    EXPECT_EQ(1, HostComposition::CountFrameLines(first));
    EXPECT_EQ(second.GetUID(), HostComposition::GetFrameShowing(story, 14));
}

TEST_F(TypesettingTest, LinesKeptTogetherLeaveAtLeastTheFirstAndLastLinesTogether) {
    // The number of prose lines is measured, not written down, and the cases and the frame height
    // are built from it. The test then holds for any font in which the prose takes four lines or
    // more at 300 pt.
    const int32 n = static_cast<int32>(LinesOf(TallFrame(300, kProse)).size());
    ASSERT_GE(n, 4);
    struct Case {
        const char* label;
        int32 first, last;
        int32 linesInFirstFrame;
    } cases[] = {
        {"one line short: the last two lines go on", 1, 2, 1 + n - 2},
        {"first lines: all stay", 2, 1, 1 + n - 1},
        {"more first lines than fit: the paragraph goes on", n, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Room for n lines, with 1 pt over so that rounding cannot push the last one out. "One"
        // takes a line, so n - 1 of the n prose lines fit and exactly one would go on. If n were
        // 5, the three cases would leave 4, 5 and 1 lines here.
        UIDRef first = Frame(10, 10, 300, 14.4 * n + 1);  // "One" and all prose lines but one
        UIDRef second = Frame(10, 400, 300, 200);
        UIDRef story = StoryOf(first);
        ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
        Put(story, std::string("One\r") + kProse);
        // The starting point without any keep settings: the frame is full and one prose line has
        // gone on alone. This is the split that the first case has to forbid.
        EXPECT_EQ(n, HostComposition::CountFrameLines(first));
        // The three settings are applied in one list so that the story never stands with a part of
        // them. The counts are Int16 values and the first is a Bool; offset 4 is the first
        // character after "One" and its return.
        AttributeBossList keep;
        keep.ApplyAttribute(ClassID(0x1B38), AttrValue::Bool(kTrue));
        keep.ApplyAttribute(ClassID(0x1B3A), AttrValue::Int16(static_cast<int16>(c.first)));
        keep.ApplyAttribute(ClassID(0x1B3B), AttrValue::Int16(static_cast<int16>(c.last)));
        ASSERT_EQ(kSuccess, HostText::ApplyParagraphAttributes(story, 4, 1, keep));
        EXPECT_EQ(c.linesInFirstFrame, HostComposition::CountFrameLines(first));
    }
}

// Columns of (400 - 12) / 2 = 194 pt and 300 pt high hold 20 lines each, far more than the prose
// needs. Without balancing it all stays in the first column, so lines in the second one are the
// work of balancing.
TEST_F(TypesettingTest, BalancedColumnsShareTheLastFramesLines) {
    for (bool balance : {false, true}) {
        SCOPED_TRACE(balance);
        UIDRef frame = Frame(10, 10, 400, 300, 2, 12);
        ASSERT_EQ(kSuccess, HostStories::SetColumns(frame, 2, 12));
        ASSERT_EQ(kSuccess, HostStories::SetColumnBalance(frame, balance));
        Put(StoryOf(frame), kProse);
        int32 perColumn[2] = {0, 0};
        for (const ComposedLine& l : LinesOf(frame)) ++perColumn[l.column];
        if (balance) {
            // An odd number of lines cannot be shared evenly, so a difference of one is allowed.
            // The check after it rules out two empty columns passing as balanced.
            EXPECT_LE(std::abs(perColumn[0] - perColumn[1]), 1);
            EXPECT_GT(perColumn[1], 0);
        } else {
            EXPECT_EQ(0, perColumn[1]);
        }
        int32 start = 0, end = 0;
        ASSERT_TRUE(HostComposition::GetFrameTextRange(frame, &start, &end));
        // Balancing makes columns shorter and could push text out of the frame. The range still
        // ending at the story's length shows that nothing became overset, in either mode.
        EXPECT_EQ(HostText::GetLength(StoryOf(frame)), end);
    }
}

TEST_F(TypesettingTest, AHeadingKeptWithTheNextParagraphMovesWithIt) {
    // The frame shows "One", "Two" and "Heading" and is then full, so the heading would stand
    // alone at the bottom with its prose in the next frame.
    UIDRef first = Frame(10, 10, 300, 50);  // 3 lines of 14.4
    UIDRef second = Frame(10, 200, 300, 100);
    UIDRef story = StoryOf(first);
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    Put(story, std::string("One\rTwo\rHeading\r") + kProse);
    EXPECT_EQ(3, HostComposition::CountFrameLines(first));
    // "Heading" (from 8) keeps with 2 lines of the prose: both go on.
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphAttributes(story, 8, 1, OneAttr(ClassID(0x1B39), AttrValue::Int16(2))));
    EXPECT_EQ(2, HostComposition::CountFrameLines(first));
    EXPECT_EQ(second.GetUID(), HostComposition::GetFrameShowing(story, 8));
}

// ---------------------------------------------------------------- fonts

TEST_F(TypesettingTest, AMissingFamilyIsReportedAndFallsBackToTheDefaultFace) {
    // Two stories with equal text in one document: one asks for a family that does not exist, the
    // other keeps the default font. If the missing one falls back as it should, both break into
    // the same lines.
    UIDRef missing = TallFrame(200, kProse);
    UIDRef fallback = TallFrame(200, kProse);
    ApplyChars(StoryOf(missing), kTextAttrFontUIDBoss,
               AttrValue::MakeUID(HostFonts::FindFamily(fDoc, "Nowhere Sans", kTrue)));
    auto fonts = HostFonts::GetMissingFonts(fDoc);
    // Exactly one entry: the fallback story's font was found and the missing family is listed
    // once, under the name that was asked for.
    ASSERT_EQ(1u, fonts.size());
    EXPECT_EQ(PMString("Nowhere Sans"), fonts[0].first);
    std::vector<ComposedLine> a = LinesOf(missing), b = LinesOf(fallback);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i].end, a[i].end);
        EXPECT_DOUBLE_EQ(b[i].width, a[i].width);
    }
    // Another family sets other lines.
    ApplyChars(StoryOf(fallback), kTextAttrFontUIDBoss,
               AttrValue::MakeUID(HostFonts::FindFamily(fDoc, "Liberation Mono", kTrue)));
    // Guards against the comparison above passing because the family attribute has no effect at
    // all: a family that does exist changes the number of lines.
    EXPECT_NE(LinesOf(fallback).size(), LinesOf(missing).size());
}

// ---------------------------------------------------------------- incremental composition

TEST_F(TypesettingTest, AnEditSetsOnlyTheParagraphItTouches) {
    // The test counts paragraph settings, a running total that only grows, so work is measured as
    // the difference between two readings and not from its value.
    UIDRef frame = TallFrame(200, "");
    UIDRef story = StoryOf(frame);
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "Paragraph " + std::to_string(i) + " of the story, long enough for two lines.\r";
    Put(story, text);
    HostComposition::Recompose(story);
    const int64 before = HostComposition::CountParagraphSettings();
    HostComposition::CountFrameLines(frame);
    // Asking again with nothing changed is answered from the composition that was kept, so the
    // total stands still.
    EXPECT_EQ(before, HostComposition::CountParagraphSettings());
    // Paragraphs 0 to 9 take 53 characters each and later ones 54, so paragraph 11 starts at 10 *
    // 53 + 54 = 584. Offset 600 is 16 characters into it, just before "the", and the other 19
    // numbered paragraphs are untouched.
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 600, WideString("more ")));
    HostComposition::CountFrameLines(frame);
    EXPECT_LE(HostComposition::CountParagraphSettings() - before, 2);  // shaped, then broken at the width
    // The lines equal those of a story composed afresh.
    UIDRef fresh = TallFrame(200, Text(story).substr(0, Text(story).size() - 1));
    // The fresh story was given the text without its last character, because a story brings a
    // final return of its own. With that return passed in too, it would have one empty paragraph
    // more and the counts would differ.
    std::vector<ComposedLine> a = LinesOf(frame), b = LinesOf(fresh);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i].start, a[i].start);
        EXPECT_EQ(b[i].end, a[i].end);
        EXPECT_DOUBLE_EQ(b[i].top, a[i].top);
    }
}

// After each edit the composition kept from before gives the lines that
// composing afresh gives.
struct EditCase {
    // The edit gets the fixture as well as the story, so that it could use the helpers, and it is
    // run several times on the same story. It has to remain valid on the text its own earlier
    // rounds left behind.
    const char* name;
    std::function<void(TypesettingTest&, const UIDRef& story)> edit;
};

class IncrementalEdits : public TypesettingTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(IncrementalEdits, GiveTheLinesOfAFreshComposition) {
    UIDRef frame = Frame(10, 10, 180, 300);
    UIDRef story = StoryOf(frame);
    for (int i = 0; i < 6; ++i) Put(story, std::string(kProse) + "\r");
    // Composed from scratch first, so there is a kept composition for the first edit to build on.
    // Without it the first round would compare one fresh composition with another.
    HostComposition::Recompose(story);
    // Three rounds, because each later edit starts from a composition that was itself made
    // incrementally. An error carried along from one round to the next shows here where a single
    // edit might hide it.
    for (int round = 0; round < 3; ++round) {
        GetParam().edit(*this, story);
        SCOPED_TRACE(round);
        ExpectComposedAsFresh(story);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, IncrementalEdits,
    ::testing::Values(
        EditCase{"InsertWords",
                 [](TypesettingTest&, const UIDRef& s) { HostText::InsertText(s, 300, WideString("new words ")); }},
        EditCase{"SplitAParagraph",
                 [](TypesettingTest&, const UIDRef& s) { HostText::InsertText(s, 250, WideString("\r")); }},
        EditCase{"JoinParagraphs",
                 [](TypesettingTest&, const UIDRef& s) {
                     // A position in UTF-8 bytes serves as a character offset only because the
                     // prose is ASCII. Each round removes the first return still there, so the
                     // first paragraph takes in one more paragraph every time.
                     const std::string text = HostText::GetText(s).GetUTF8String();
                     HostText::DeleteText(s, static_cast<int32>(text.find('\r')), 1);
                 }},
        EditCase{"DeleteAtTheStart", [](TypesettingTest&, const UIDRef& s) { HostText::DeleteText(s, 0, 12); }},
        EditCase{"InsertAtTheEnd",
                 [](TypesettingTest&, const UIDRef& s) {
                     // One before the length is the place just ahead of the final return, so the
                     // words go into the last paragraph.
                     HostText::InsertText(s, HostText::GetLength(s) - 1, WideString(" and more at the end"));
                 }},
        EditCase{"ResizeOneParagraph",
                 [](TypesettingTest&, const UIDRef& s) {
                     // Offsets 240 to 269 are inside the second paragraph, which starts at 235.
                     // Its lines now mix two sizes, while its neighbours keep theirs and only
                     // move.
                     HostText::ApplyCharacterAttributes(s, 240, 30,
                                                        OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(16)));
                 }},
        EditCase{"EditTheRootStyle",
                 [](TypesettingTest&, const UIDRef& s) {
                     // No text is touched here: a change to the root style reaches the paragraphs
                     // through inheritance, so the kept composition has to notice a change outside
                     // the story. The new size is the one in effect plus 1, so that a round does
                     // not simply write the same value again.
                     const UIDRef doc = HostText::GetDocument(s);
                     const UIDRef root(doc.GetDataBase(), HostTextStyles::GetRootStyle(doc, kParagraphStyleKind));
                     AttrValue size;
                     HostText::GetEffectiveAttribute(s, 0, kTextAttrPointSizeBoss, &size);
                     HostTextStyles::AddStyleAttributes(
                         root, OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(size.GetReal() + 1)));
                 }}),
    CaseNameOf<&EditCase::name>());

// The paragraphs were set when the story had one frame, the overset ones included. The second
// frame is as wide as the first, so their lines can be used as they are and only have to be
// placed; another width would call for new line breaks.
TEST_F(TypesettingTest, AddingAFrameToTheThreadSetsNoParagraphAgain) {
    UIDRef first = Frame(10, 10, 200, 60);
    UIDRef second = Frame(10, 200, 200, 60);
    UIDRef story = StoryOf(first);
    std::string text;
    for (int i = 0; i < 8; ++i) text += std::string("Paragraph number ") + std::to_string(i) + " is here.\r";
    Put(story, text);
    HostComposition::Recompose(story);
    const int64 before = HostComposition::CountParagraphSettings();
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    int32 start = 0, end = 0;
    ASSERT_TRUE(HostComposition::GetFrameTextRange(second, &start, &end));
    EXPECT_GT(end, start);
    EXPECT_EQ(before, HostComposition::CountParagraphSettings());
}

// A document saved and opened again (as a publishing run does between
// building and exporting) takes the settings its paragraphs had: composing
// it sets nothing again, and gives what composing afresh gives.
TEST_F(TypesettingTest, ADocumentOpenedAgainTakesItsSettings) {
    UIDRef frame = Frame(10, 10, 200, 300);
    std::string text;
    // The number at the end makes the six paragraphs differ, so that one paragraph's setting
    // cannot stand in for another's.
    for (int i = 0; i < 6; ++i) text += std::string(kProse) + " " + std::to_string(i) + "\r";
    Put(StoryOf(frame), text);
    StoryComposition before;
    ASSERT_TRUE(HostComposition::Compose(StoryOf(frame), &before));
    const std::string path = fDir->File("again.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(fDoc, IDFile(path)));
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(fDoc));
    ErrorCode error = kSuccess;
    fDoc = HostDocuments::OpenDocument(IDFile(path), &error);
    ASSERT_TRUE(HostDocuments::IsDocument(fDoc));
    // References into the closed document no longer lead anywhere, so the story is looked up again
    // in the one just opened.
    const UIDRef story(fDoc.GetDataBase(), HostStories::GetNthStory(fDoc, 0));
    // Only the text put in is compared, since the story's text has its final return behind it.
    ASSERT_EQ(text, Text(story).substr(0, text.size()));
    // Read after opening and before composing. The difference then belongs to the composition
    // alone.
    const int64 settings = HostComposition::CountParagraphSettings();
    StoryComposition again;
    ASSERT_TRUE(HostComposition::Compose(story, &again));
    EXPECT_EQ(settings, HostComposition::CountParagraphSettings());
    EXPECT_EQ(before.lines.size(), again.lines.size());
    ExpectComposedAsFresh(story);
    EXPECT_GT(HostComposition::CountParagraphSettings(), settings);  // afresh: set again
}

// A document of more text than the pool of settings holds for the
// documents closed last, closed and opened again from its file, takes the
// settings of all its paragraphs.
TEST_F(TypesettingTest, ALargeDocumentOpenedAgainTakesAllItsSettings) {
    // Each paragraph takes some 240 characters, so the loop makes about 1,250 of them. The frame
    // shows only a few; the rest is overset and is set all the same, which the count of settings
    // further down relies on.
    UIDRef frame = Frame(10, 10, 200, 300);
    std::string text;
    for (int i = 0; text.size() < 300000; ++i) text += std::string(kProse) + " " + std::to_string(i) + "\r";
    Put(StoryOf(frame), text);
    ASSERT_TRUE(HostComposition::IsOverset(StoryOf(frame)));
    ASSERT_TRUE(HostDocuments::IsDocument(SaveAndReopen("large.indd")));
    const UIDRef story(fDoc.GetDataBase(), HostStories::GetNthStory(fDoc, 0));
    // The total is read after the reopening, and the overset question then makes the document's
    // first composition. An unchanged total means that the settings of the overset paragraphs were
    // found too, not only those in view.
    const int64 settings = HostComposition::CountParagraphSettings();
    EXPECT_TRUE(HostComposition::IsOverset(story));
    EXPECT_EQ(settings, HostComposition::CountParagraphSettings());

    // Once another document closes, the pool holds no more than its own
    // size again: opened once more, the large document sets some paragraphs.
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(fDoc));
    // A new document does not have the font SetUp gave the first one, so it is set here again.
    fDoc = HostDocuments::NewDocument();
    UseFont("Liberation Serif", "Regular", 12, 0);
    const UIDRef small = StoryOf(Frame(10, 10, 200, 300));
    Put(small, kProse);
    // This both shows that the prose fits and composes the story, so that the small document has
    // settings to hand over when it closes.
    ASSERT_FALSE(HostComposition::IsOverset(small));
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(fDoc, IDFile(fDir->File("small.indd"))));
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(fDoc));
    fDoc = HostDocuments::OpenDocument(IDFile(fDir->File("large.indd")));
    ASSERT_TRUE(HostDocuments::IsDocument(fDoc));
    const int64 before = HostComposition::CountParagraphSettings();
    EXPECT_TRUE(HostComposition::IsOverset(Ref(HostStories::GetNthStory(fDoc, 0))));
    // Only a rise is asked for, not a number: how many of the large document's settings the pool
    // lets go is not part of what this test fixes.
    EXPECT_LT(before, HostComposition::CountParagraphSettings());
}

// Documents open side by side, one closing at a time (the first made, one
// in the middle, the last): the others keep their compositions (composing
// them again sets and places nothing), and each closed one, opened again
// from its file, takes its settings.
struct CloseOrderCase {
    // The position matters because the documents share text. The one that is closed may be the
    // first to have set the common paragraphs, or the last to have used them.
    const char* name;
    size_t closing;  // of the four documents, in the order they were made
};

class CloseOrderTest : public TypesettingTest, public ::testing::WithParamInterface<CloseOrderCase> {};

TEST_P(CloseOrderTest, TheOtherDocumentsKeepTheirCompositions) {
    // The first two paragraphs are the same in all four documents and only the number added after
    // them differs. Closing one document must therefore not take away settings that the others
    // still use.
    const std::string text = std::string(kProse) + "\rA second paragraph, alike in each document.\r";
    std::vector<UIDRef> docs, stories;
    const UIDRef first = fDoc;
    for (size_t i = 0; i < 4; ++i) {
        if (i > 0) {
            // The fixture's helpers work on fDoc, so it is pointed at each new document while that
            // one is filled and set back to the first after the loop.
            fDoc = HostDocuments::NewDocument();
            ASSERT_TRUE(HostDocuments::IsDocument(fDoc));
            UseFont("Liberation Serif", "Regular", 12, 0);
        }
        const UIDRef frame = Frame(10, 10, 200, 300);
        Put(StoryOf(frame), text + std::to_string(i));
        ASSERT_TRUE(HostComposition::IsOverset(StoryOf(frame)) == kFalse);
        docs.push_back(fDoc);
        stories.push_back(StoryOf(frame));
    }
    fDoc = first;
    const size_t closing = GetParam().closing;
    const std::string path = fDir->File("closing.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(docs[closing], IDFile(path)));
    const std::string otherPath = fDir->File("other.indd");
    // The next document, counting round from the last to the first, is saved as well while all
    // four are open: closing 3 makes the other one 0. It is closed and opened again further down.
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(docs[(closing + 1) % 4], IDFile(otherPath)));
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(docs[closing]));

    // Both totals are read after the closing, so they leave out whatever closing itself does.
    // Composing the three open documents must then add nothing to either.
    const int64 settings = HostComposition::CountParagraphSettings();
    const int64 placements = HostComposition::CountFramePlacements();
    for (size_t i = 0; i < 4; ++i) {
        if (i == closing) continue;
        StoryComposition kept;
        ASSERT_TRUE(HostComposition::Compose(stories[i], &kept)) << "document " << i;
        EXPECT_FALSE(kept.lines.empty()) << "document " << i;
    }
    EXPECT_EQ(settings, HostComposition::CountParagraphSettings());
    EXPECT_EQ(placements, HostComposition::CountFramePlacements());

    ErrorCode error = kFailure;
    const UIDRef again = HostDocuments::OpenDocument(IDFile(path), &error);
    ASSERT_EQ(kSuccess, error);
    const UIDRef story(again.GetDataBase(), HostStories::GetNthStory(again, 0));
    StoryComposition composed;
    ASSERT_TRUE(HostComposition::Compose(story, &composed));
    EXPECT_EQ(settings, HostComposition::CountParagraphSettings()) << "opened again: its settings are taken";
    ExpectComposedAsFresh(story);
    // If the fixture's own document was the one closed, it takes the reopened one in its place, so
    // that it does not keep a reference to a closed document.
    if (fDoc == docs[closing]) fDoc = again;
    // The next document, closed and opened again from its own file, takes
    // its own settings too.
    const size_t next = (closing + 1) % 4;
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(docs[next]));
    const UIDRef reopened = HostDocuments::OpenDocument(IDFile(otherPath), &error);
    ASSERT_EQ(kSuccess, error);
    if (fDoc == docs[next]) fDoc = reopened;
    // A new reading is needed, because composing afresh for the comparison above has set
    // paragraphs again and the earlier total no longer applies.
    const int64 before = HostComposition::CountParagraphSettings();
    const UIDRef otherStory(reopened.GetDataBase(), HostStories::GetNthStory(reopened, 0));
    ASSERT_TRUE(HostComposition::Compose(otherStory, &composed));
    EXPECT_EQ(before, HostComposition::CountParagraphSettings()) << "its own file's settings are taken";
}

INSTANTIATE_TEST_SUITE_P(Closing, CloseOrderTest,
                         ::testing::Values(CloseOrderCase{"TheFirstMade", 0}, CloseOrderCase{"OneInTheMiddle", 2},
                                           CloseOrderCase{"TheLastMade", 3}),
                         CaseNameOf<&CloseOrderCase::name>());

// ---------------------------------------------------------------- compositions no longer kept

// A story's composition leaves the kept ones when more than they hold
// (4,096) were composed after it.
class KeptCompositionsTest : public TypesettingTest {
public:
    using TypesettingTest::Frame;
    using TypesettingTest::Put;
    using TypesettingTest::StoryOf;
    // Composes `count` stories of a word each, one after the other.
    void ComposeOtherStories(int32 count) {
        // Frames of 8 by 4 pt stand in rows of 50, 10 pt apart across and 5 pt down, so they do
        // not overlap: number 51 is at x 20 and y 305. Asking whether a story is overset is what
        // makes its composition.
        for (int32 i = 0; i < count; ++i) {
            const UIDRef frame = Frame(10 + 10 * (i % 50), 300 + 5 * (i / 50), 8, 4);
            HostText::InsertText(StoryOf(frame), 0, WideString("x"));
            HostComposition::IsOverset(StoryOf(frame));
        }
    }
    // Has to stay above the number of compositions kept, 4,096; it is 104 more. If that limit is
    // ever raised past this number, older compositions would no longer be pushed out and the tests
    // below would check nothing.
    static constexpr int32 kMoreThanKept = 4200;
};

// A story, its two frames (not threaded), and what a run checks of it.
struct LeftStory {
    // The second frame starts outside the thread, so a case can either link it to the story or
    // change it as an item the story does not depend on.
    UIDRef first, second, story;
};

struct LeftCase {
    const char* name;
    const char* text;
    // changes made before the composition leaves the kept ones, and after
    std::function<void(KeptCompositionsTest&, const LeftStory&)> before, after;
    // When false, the test requires that no paragraph was set again. When true it requires only
    // the right answers, and does not check that settings were made.
    bool setAgain;  // the checks set the story's paragraphs again
};

// GoogleTest finds this by the argument's type, so it has to be in the same namespace as LeftCase.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }

class LeftCompositions : public KeptCompositionsTest, public ::testing::WithParamInterface<LeftCase> {};

// The checks of a run (overset text, its lines, missing glyphs) on a story
// whose composition is no longer kept: while its text and frames are as it
// placed them they answer from it, without setting the story again; else
// the story is composed again. Either way they answer as a fresh
// composition does.
TEST_P(LeftCompositions, AnswerTheChecksAsAFreshComposition) {
    LeftStory s;
    s.first = Frame(10, 10, 200, 60);
    s.second = Frame(220, 10, 200, 60);
    s.story = StoryOf(s.first);
    Put(s.story, GetParam().text);
    // The answer is not needed; asking for it makes the composition that the 4,200 other stories
    // then push out.
    HostComposition::IsOverset(s.story);  // composed, then left
    if (GetParam().before) GetParam().before(*this, s);
    ComposeOtherStories(kMoreThanKept);
    if (GetParam().after) GetParam().after(*this, s);

    // The three questions are asked before Recompose, which would make a new composition for them
    // to read. The overset lines are asked for by the frame here and by the story below, and both
    // have to give the same number.
    const int64 settings = HostComposition::CountParagraphSettings();
    const bool16 overset = HostComposition::IsOverset(s.story);
    const int32 lines = HostComposition::CountOversetLines(s.first);
    const std::vector<UTF32TextChar> missing = HostComposition::GetMissingGlyphs(s.story);
    if (!GetParam().setAgain) {
        EXPECT_EQ(settings, HostComposition::CountParagraphSettings());
    }

    ASSERT_EQ(kSuccess, HostComposition::Recompose(s.story));
    EXPECT_EQ(HostComposition::IsOverset(s.story), overset);
    EXPECT_EQ(HostComposition::CountOversetLines(s.story), lines);
    EXPECT_EQ(HostComposition::GetMissingGlyphs(s.story), missing);
}

// U+E000, written as UTF-8 bytes, is a private-use character, there to give the question about
// missing glyphs something to find. The string has to be defined before the tables that point into
// it, since objects in one source file are initialised in the order they stand.
const std::string kLongText = std::string(kProse) + "\r" + kProse + " \xEE\x80\x80\r" + kProse;

const LeftCase kLeftCases[] = {
    {"NothingChanged", kLongText.c_str(), nullptr, nullptr, false},
    {"TextThatFits", "A few words \xEE\x80\x80.", nullptr, nullptr, false},
    {"AFrameThreadedBeforeItLeft", kLongText.c_str(),
     [](KeptCompositionsTest&, const LeftStory& s) { ASSERT_EQ(kSuccess, HostStories::LinkFrames(s.first, s.second)); },
     nullptr, false},
    {"AnotherItemMovedAfterItLeft", kLongText.c_str(), nullptr,
     [](KeptCompositionsTest&, const LeftStory& s) {
         // The second frame is not linked to the story in this case, so moving it must not count
         // as a change to the frames the story was placed in.
         ASSERT_EQ(kSuccess, HostGeometry::Move(UIDList(s.second), 5, 5));
     },
     false},
    {"AFrameThreadedAfterItLeft", kLongText.c_str(), nullptr,
     [](KeptCompositionsTest&, const LeftStory& s) { ASSERT_EQ(kSuccess, HostStories::LinkFrames(s.first, s.second)); },
     true},
    {"ItsFrameResizedAfterItLeft", kLongText.c_str(), nullptr,
     [](KeptCompositionsTest&, const LeftStory& s) {
         // The top left corner stays where it is and the frame grows from 200 by 60 to 300 by 120
         // pt. The new width gives the paragraphs other line breaks, so the old composition cannot
         // answer.
         const PMRect bounds = HostGeometry::GetPasteboardBounds(s.first);
         ASSERT_EQ(kSuccess, HostGeometry::Resize(UIDList(s.first), bounds.LeftTop(), 300, 120));
     },
     true},
    {"TextAddedAfterItLeft", kLongText.c_str(), nullptr,
     [](KeptCompositionsTest& t, const LeftStory& s) { t.Put(s.story, std::string("\r") + kProse); }, true},
};

INSTANTIATE_TEST_SUITE_P(Checks, LeftCompositions, ::testing::ValuesIn(kLeftCases),
                         CaseNameOf<&LeftCase::name>());

// Beyond the compositions kept, the least recently used one goes first.
TEST_F(KeptCompositionsTest, TheLeastRecentlyUsedCompositionGoesFirst) {
    const UIDRef a = Frame(10, 10, 200, 60), b = Frame(220, 10, 200, 60);
    Put(StoryOf(a), kProse);
    Put(StoryOf(b), kProse);
    int32 start = 0, end = 0;
    ASSERT_TRUE(HostComposition::GetFrameTextRange(a, &start, &end));
    ASSERT_TRUE(HostComposition::GetFrameTextRange(b, &start, &end));
    // With the two stories this makes 4,002 compositions, still within the 4,096 kept, so nothing
    // has gone yet and the next line finds the first story's composition in place.
    ComposeOtherStories(4000);
    ASSERT_TRUE(HostComposition::GetFrameTextRange(a, &start, &end));  // used again: now the most recent
    // Brings the total to 4,202, so 106 have to go, oldest use first. The second story's
    // composition is the oldest and goes at once; the first story's was used after the 4,000 and
    // stays.
    ComposeOtherStories(kMoreThanKept - 4000);
    const int64 settings = HostComposition::CountParagraphSettings();
    ASSERT_TRUE(HostComposition::GetFrameTextRange(a, &start, &end));
    EXPECT_EQ(settings, HostComposition::CountParagraphSettings()) << "kept";
    ASSERT_TRUE(HostComposition::GetFrameTextRange(b, &start, &end));
    EXPECT_LT(settings, HostComposition::CountParagraphSettings()) << "gone: set again";
}

// ---------------------------------------------------------------- the run's check of a story

// What a run checks of a story, asked at once: as the separate questions
// answer on a fresh composition.
struct CheckCase {
    const char* name;
    std::string text;
    PMReal height;
    // A story may be asked about by its own reference or by that of a frame showing it, and the
    // answer has to be the same.
    bool throughFrame;  // asked by the story's frame
    bool overset;
};

// In the same namespace as CheckCase so that GoogleTest prints the case by name and not as bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

const CheckCase kCheckCases[] = {
    {"TextThatFits", "A few words.", 60, false, false},
    {"AMissingGlyph", "A few words \xEE\x80\x80.", 60, false, false},
    {"OversetText", kLongText, 60, false, true},
    {"OversetTextAskedByItsFrame", kLongText, 60, true, true},
    {"AnEmptyStory", "", 60, false, false},
    {"AFrameTooSmallForALine", "Words", 4, false, true},
};

class StoryChecks : public TypesettingTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(StoryChecks, AnswerAsTheSeparateQuestions) {
    const CheckCase& c = GetParam();
    const UIDRef frame = Frame(10, 10, 200, c.height);
    const UIDRef story = StoryOf(frame);
    Put(story, c.text);
    HostComposition::StoryCheck check;
    // Asked before anything else has composed the story, so the check has to do the work itself
    // and cannot read an earlier composition.
    ASSERT_TRUE(HostComposition::CheckStory(c.throughFrame ? frame : story, &check));
    // Compared with the value written in the case first. Otherwise the check and the separate
    // questions could be wrong in the same way and still agree.
    EXPECT_EQ(c.overset, check.overset != kFalse);

    ASSERT_EQ(kSuccess, HostComposition::Recompose(story));
    EXPECT_EQ(HostComposition::IsOverset(story), check.overset);
    EXPECT_EQ(HostComposition::CountOversetLines(story), check.oversetLines);
    EXPECT_EQ(HostComposition::GetMissingGlyphs(story), check.missingGlyphs);
    // Ties the flag to the count: an overset story has at least one overset line, and a story that
    // fits has none. A frame 4 pt high shows no line, so "Words" is overset there, while an empty
    // story in a normal frame is not.
    EXPECT_EQ(c.overset, check.oversetLines > 0);
}

INSTANTIATE_TEST_SUITE_P(Stories, StoryChecks, ::testing::ValuesIn(kCheckCases), CaseNameOf<&CheckCase::name>());

TEST_F(TypesettingTest, TheCheckOfNoStoryFindsNothing) {
    HostComposition::StoryCheck check;
    // Set to true beforehand, so the check below proves that a failed call clears the result and
    // does not merely leave it alone.
    check.overset = kTrue;
    EXPECT_FALSE(HostComposition::CheckStory(Ref(UID(999999)), &check));
    EXPECT_FALSE(check.overset);
    // A story that exists but no place for the result: the call has to return false instead of
    // writing through the null pointer.
    EXPECT_FALSE(HostComposition::CheckStory(StoryOf(Frame(10, 10, 200, 60)), nullptr));
}

// A run checks every story of every document it built while a Book's
// documents stay open: the check holds no composition, so the settings
// live after checking them all are those live before, where asking
// whether each is overset keeps each one's composition.
TEST_F(TypesettingTest, TheCheckKeepsNoCompositionItMade) {
    std::vector<UIDRef> stories;
    for (int i = 0; i < 8; ++i) {
        stories.push_back(StoryOf(Frame(10, 10 + 70 * i, 200, 60)));
        // The number at the end keeps the last paragraphs apart, so that the stories do not share
        // everything they set.
        Put(stories.back(), kLongText + " " + std::to_string(i));
    }
    // Read before any of these stories is composed, so whatever the check still held afterwards
    // would show as a difference.
    const size_t live = textsetter::CountLiveSettingBytes();
    for (const UIDRef& story : stories) {
        HostComposition::StoryCheck check;
        ASSERT_TRUE(HostComposition::CheckStory(story, &check));
        EXPECT_TRUE(check.overset);
    }
    EXPECT_EQ(live, textsetter::CountLiveSettingBytes());
    for (const UIDRef& story : stories) EXPECT_TRUE(HostComposition::IsOverset(story));
    // The counterpart: asking whether each story is overset does keep compositions, so the number
    // of bytes has to rise. Without this, a counter that never moved would pass the check above.
    EXPECT_LT(live, textsetter::CountLiveSettingBytes());
}

// A composition kept before the check answers it and stays: asked again,
// nothing is set or placed again.
TEST_F(TypesettingTest, TheCheckOfAKeptCompositionKeepsIt) {
    const UIDRef frame = Frame(10, 10, 200, 60);
    const UIDRef story = StoryOf(frame);
    Put(story, kLongText);
    // Makes the composition that the check is to find. The two totals are read after it, so they
    // include its work and should not move again.
    ASSERT_TRUE(HostComposition::IsOverset(story));
    const int32 lines = HostComposition::CountOversetLines(story);
    const int64 settings = HostComposition::CountParagraphSettings();
    const int64 placements = HostComposition::CountFramePlacements();
    HostComposition::StoryCheck check;
    ASSERT_TRUE(HostComposition::CheckStory(frame, &check));
    EXPECT_TRUE(check.overset);
    EXPECT_EQ(lines, check.oversetLines);
    EXPECT_EQ(settings, HostComposition::CountParagraphSettings());
    int32 start = 0, end = 0;
    // Reading the frame's range needs the composition. If the check had answered from it and then
    // dropped it, this call would set or place again and one of the totals would rise.
    ASSERT_TRUE(HostComposition::GetFrameTextRange(frame, &start, &end));
    EXPECT_EQ(settings, HostComposition::CountParagraphSettings());
    EXPECT_EQ(placements, HostComposition::CountFramePlacements());
}

// What the check set goes to the pool of the document's file, as when the
// document closes: opened again from its file (as for a book's PDF), the
// document sets none of its paragraphs again.
TEST_F(TypesettingTest, TheCheckLeavesItsSettingsForTheDocumentsFile) {
    const UIDRef frame = Frame(10, 10, 200, 300);
    std::string text;
    for (int i = 0; i < 6; ++i) text += std::string(kProse) + " " + std::to_string(i) + "\r";
    Put(StoryOf(frame), text);
    // Saved before the check, so that the document has a file for the settings to be filed under.
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(fDoc, IDFile(fDir->File("checked.indd"))));
    const int64 before = HostComposition::CountParagraphSettings();
    HostComposition::StoryCheck check;
    ASSERT_TRUE(HostComposition::CheckStory(StoryOf(frame), &check));
    // The check itself must have set paragraphs. If it had not, finding nothing to set after the
    // reopening would prove nothing about where its settings went.
    ASSERT_LT(before, HostComposition::CountParagraphSettings());
    ASSERT_TRUE(HostDocuments::IsDocument(SaveAndReopen("checked.indd")));
    const UIDRef story(fDoc.GetDataBase(), HostStories::GetNthStory(fDoc, 0));
    const int64 settings = HostComposition::CountParagraphSettings();
    StoryComposition again;
    ASSERT_TRUE(HostComposition::Compose(story, &again));
    EXPECT_EQ(settings, HostComposition::CountParagraphSettings());
    ExpectComposedAsFresh(story);
}

// ---------------------------------------------------------------- incremental placement in a thread

// Six frames threaded, 60 pt high (four lines), over more text than they hold.
class ThreadPlacementTest : public TypesettingTest {
public:
    using TypesettingTest::Frame;
    std::vector<UIDRef> frames;
    UIDRef story;
    // Frames stand three to a row, 210 pt apart, in rows 100 pt apart, so the fifth is at 220,
    // 110. Each is linked by naming the first frame, which adds it at the end of the thread.
    // Twelve paragraphs of seven lines make 84 lines for 24 places, so the thread stays overset
    // even after an edit adds room.
    void MakeThread(int32 count = 6) {
        for (int32 i = 0; i < count; ++i) {
            frames.push_back(Frame(10 + 210 * (i % 3), 10 + 100 * (i / 3), 200, 60));
            if (i > 0) {
                ASSERT_EQ(kSuccess, HostStories::LinkFrames(frames[0], frames.back()));
            }
        }
        story = StoryOf(frames[0]);
        for (int i = 0; i < 12; ++i) Put(story, std::string(kProse) + "\r");
    }
    // The composition kept from before equals one made afresh.
    void ExpectAsFresh() { ExpectComposedAsFresh(story); }
};

TEST_F(ThreadPlacementTest, AFrameAddedToTheThreadIsPlacedAlone) {
    MakeThread();
    ASSERT_TRUE(HostComposition::IsOverset(story));
    // Read once the thread has been placed, so the first comparison shows that asking again places
    // nothing and the second counts the added frame's placement alone.
    const int64 before = HostComposition::CountFramePlacements();
    EXPECT_TRUE(HostComposition::IsOverset(story));  // nothing changed: nothing placed
    EXPECT_EQ(before, HostComposition::CountFramePlacements());
    const UIDRef added = Frame(10, 400, 200, 60);
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(frames[0], added));
    int32 start = 0, end = 0;
    ASSERT_TRUE(HostComposition::GetFrameTextRange(added, &start, &end));
    EXPECT_GT(end, start);
    // The six frames before the new one keep their placement, because nothing ahead of it has
    // changed. Only the lines that were overset until now are placed in it.
    EXPECT_EQ(before + 1, HostComposition::CountFramePlacements());
    ExpectAsFresh();
}

struct ThreadEditCase {
    const char* name;
    std::function<void(ThreadPlacementTest&)> edit;
};

class ThreadEdits : public ThreadPlacementTest, public ::testing::WithParamInterface<ThreadEditCase> {};

TEST_P(ThreadEdits, GiveThePlacementOfAFreshComposition) {
    MakeThread();
    HostComposition::Recompose(story);
    // The second round runs the same edit on an already edited thread. Edits that do something
    // only once, such as breaking the thread, then also show that leaving the story unchanged
    // gives the same lines.
    for (int round = 0; round < 2; ++round) {
        GetParam().edit(*this);
        ExpectAsFresh();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ThreadEdits,
    ::testing::Values(
        ThreadEditCase{"TextInTheFourthFrame",
                       [](ThreadPlacementTest& t) {
                           // The range is asked for anew in every round, since the words put in by
                           // the round before have moved what the fourth frame shows. The first
                           // three frames end before the change.
                           int32 start = 0, end = 0;
                           HostComposition::GetFrameTextRange(t.frames[3], &start, &end);
                           HostText::InsertText(t.story, start + 5, WideString("inserted words here "));
                       }},
        ThreadEditCase{"ResizeTheSecondFrame",
                       [](ThreadPlacementTest& t) {
                           // Resize is given a point on the pasteboard that stays fixed, so the
                           // inner top left corner is taken through the frame's matrix first. The
                           // frame grows from 60 to 75 and then 90 pt, which makes room for five
                           // and then six lines, and the frames behind it take text further on.
                           const PMRect inner = HostGeometry::GetInnerBounds(t.frames[1]);
                           const PMMatrix m = HostGeometry::GetInnerToPasteboard(t.frames[1]);
                           HostGeometry::Resize(UIDList(t.frames[1]), m.Transform(inner.LeftTop()), inner.Width(),
                                                inner.Height() + 15);
                       }},
        ThreadEditCase{"InsetsOfTheThirdFrame",
                       [](ThreadPlacementTest& t) {
                           // Four points on each side leave 52 pt of height, enough for three
                           // lines instead of four, and 192 pt of width. A paragraph that runs
                           // into this frame needs other line breaks there than in its neighbours.
                           const PMReal insets[4] = {4, 4, 4, 4};
                           HostStories::SetTextInset(t.frames[2], insets);
                       }},
        ThreadEditCase{"BreakTheThreadAfterTheFourth",
                       [](ThreadPlacementTest& t) {
                           // In the second round the thread has already been broken here, so there
                           // is no next frame and nothing to unlink.
                           if (HostStories::GetNextFrame(t.frames[3]).IsValid()) HostStories::UnlinkAfter(t.frames[3]);
                       }},
        ThreadEditCase{"AddAFrame",
                       [](ThreadPlacementTest& t) { HostStories::LinkFrames(t.frames[0], t.Frame(10, 500, 150, 90)); }},
        ThreadEditCase{"ResizeTextAtTheEnd",
                       [](ThreadPlacementTest& t) {
                           // Measured back from the end, so the change is in the overset text,
                           // behind the last frame.
                           const int32 length = HostText::GetLength(t.story);
                           HostText::ApplyCharacterAttributes(t.story, length - 200, 150,
                                                              OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(9)));
                       }},
        ThreadEditCase{"AVariablesText",
                       [](ThreadPlacementTest& t) {
                           const UIDRef doc = HostText::GetDocument(t.story);
                           UID variable = HostTextVariables::FindVariable(doc, PMString("V"));
                           // Only the first round makes the variable and puts it into the story.
                           // The second changes its text alone, so the shown text grows although
                           // no character of the story was edited.
                           if (!variable.IsValid()) {
                               variable = HostTextVariables::CreateVariable(doc, PMString("V"), PMString("v"));
                               HostTextVariables::InsertInstance(t.story, 30, PMString("V"));
                           }
                           const UIDRef ref(doc.GetDataBase(), variable);
                           HostTextVariables::SetText(
                               ref, HostTextVariables::GetText(ref) + PMString(" a text that takes a line or so"));
                       }},
        ThreadEditCase{"AnAnchoredObjectGrows",
                       [](ThreadPlacementTest& t) {
                           const UIDRef doc = HostText::GetDocument(t.story);
                           // The character at 40 tells whether an earlier round has made the
                           // object. On the first round the anchor character has to go in before
                           // the frame is created, because the frame is attached to the character
                           // at that offset.
                           if (HostText::GetChar(t.story, 40) != TextChars::kAnchoredObject) {
                               PMString anchor;
                               anchor.AppendW(TextChars::kAnchoredObject);
                               HostText::InsertText(t.story, 40, WideString(anchor));
                               AnchoredFrameData data;
                               data.width = 20;
                               data.height = 10;
                               HostAnchoredObjects::CreateAnchoredFrame(t.story, 40, data);
                           }
                           const UIDRef item = HostAnchoredObjects::GetAnchoredItem(
                               UIDRef(doc.GetDataBase(), HostText::GetOwnedItemAt(t.story, 40).uid));
                           // The object grows by 30 by 40 pt each round, from 20 by 10 to 50 by 50
                           // and then 80 by 90. From the second round on the story's text stays as
                           // it is, so the composition has to follow the size of an item it holds.
                           const PMRect inner = HostGeometry::GetInnerBounds(item);
                           const PMMatrix m = HostGeometry::GetInnerToPasteboard(item);
                           HostGeometry::Resize(UIDList(item), m.Transform(inner.LeftTop()), inner.Width() + 30,
                                                inner.Height() + 40);
                       }},
        ThreadEditCase{"SuperscriptPreferences",
                       [](ThreadPlacementTest& t) {
                           // The range has to be superscript for the preference to matter to it.
                           // The preference belongs to the document and not to the story, so
                           // raising it by 20 changes line widths without an edit to the text.
                           HostText::ApplyCharacterAttributes(t.story, 10, 40,
                                                              OneAttr(kTextAttrPositionModeBoss, AttrValue::Int32(1)));
                           TextPrefs prefs;
                           HostPreferences::GetTextPrefs(HostText::GetDocument(t.story), &prefs);
                           prefs.superscriptSize += 20;
                           HostPreferences::SetTextPrefs(HostText::GetDocument(t.story), prefs);
                       }}),
    CaseNameOf<&ThreadEditCase::name>());

// ---------------------------------------------------------------- edits in a long thread

// Forty paragraphs of one to three lines in a thread of three frames of two
// columns, with space before and after, a heading kept with the next
// paragraph and one kept together; more text than the frames hold. An edit
// starts placing at the paragraph before the first changed one and takes
// the last placement's lines where it comes to an unchanged paragraph in
// the state the last placement had there: each round must still give what
// composing afresh gives.
class LongThreadTest : public TypesettingTest {
public:
    using TypesettingTest::Frame;
    std::vector<UIDRef> frames;
    UIDRef story;
    // Two columns with 10 pt between them in a 250 pt frame are 120 pt wide each. A column 200 pt
    // high holds at most 13 lines, so the six columns hold at most 78.
    void MakeThread() {
        for (int32 i = 0; i < 3; ++i) {
            frames.push_back(Frame(10 + 260 * i, 10, 250, 200, 2, 10));
            if (i > 0) {
                ASSERT_EQ(kSuccess, HostStories::LinkFrames(frames[0], frames.back()));
            }
        }
        story = StoryOf(frames[0]);
        std::string text;
        for (int i = 0; i < 40; ++i) text += ParagraphText(i);
        Put(story, text);
        ASSERT_EQ(kSuccess, HostText::ApplyParagraphAttributes(story, 0, HostText::GetLength(story),
                                                               OneAttr(kTextAttrSpaceAfterBoss, AttrValue::Real(3))));
        // Applied after the spacing for the whole story. The three exceptions stand at known
        // paragraphs, and the edits below aim at those or at their neighbours.
        ApplyToParagraph(9, kTextAttrSpaceBeforeBoss, AttrValue::Real(8));
        ApplyToParagraph(14, ClassID(0x1B39), AttrValue::Int32(2));     // keep with the next two lines
        ApplyToParagraph(21, ClassID(0x1B40), AttrValue::Bool(kTrue));  // keep all lines together
    }
    static std::string ParagraphText(int i) {
        std::string p = "Paragraph " + std::to_string(i);
        // The remainder by 19 gives from 4 to 22 words in a mixed but fixed order: paragraph 0 has
        // 4 words, paragraph 5 has 4 + 35 % 19 = 20. Neighbours thus differ in length, and lines
        // taken from the wrong paragraph would show.
        for (int w = 0; w < 4 + (i * 7) % 19; ++w) p += " words";
        return p + ".\r";
    }
    // Where the paragraph starts in the story now.
    int32 StartOf(int paragraph) {
        // Reads the text again on each call, because edits move the paragraphs. It steps from
        // return to return, so paragraph 0 starts at 0 and an inserted return raises the number of
        // those behind it. The position in the UTF-8 text serves as the character offset, as the
        // words are ASCII.
        const std::string text = Text(story);
        size_t at = 0;
        for (int i = 0; i < paragraph && at != std::string::npos; ++i) at = text.find('\r', at) + 1;
        return static_cast<int32>(at);
    }
    void ApplyToParagraph(int paragraph, ClassID cls, const AttrValue& v) {
        // A range of one character is enough, since paragraph attributes go to the whole paragraph
        // that the range touches.
        ASSERT_EQ(kSuccess, HostText::ApplyParagraphAttributes(story, StartOf(paragraph), 1, OneAttr(cls, v)));
    }
};

struct LongThreadEdit {
    const char* name;
    std::function<void(LongThreadTest&)> edit;
};

class LongThreadEdits : public LongThreadTest, public ::testing::WithParamInterface<LongThreadEdit> {};

TEST_P(LongThreadEdits, GiveThePlacementOfAFreshComposition) {
    MakeThread();
    // There has to be text beyond the last frame, so that an edit can move lines both into and out
    // of the thread.
    ASSERT_TRUE(HostComposition::IsOverset(story));
    HostComposition::Recompose(story);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        GetParam().edit(*this);
        ExpectComposedAsFresh(story);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, LongThreadEdits,
    ::testing::Values(
        LongThreadEdit{"ALetterInTheFifthParagraph",
                       [](LongThreadTest& t) { HostText::InsertText(t.story, t.StartOf(5) + 3, WideString("x")); }},
        LongThreadEdit{"ALineMoreInTheFifthParagraph",
                       [](LongThreadTest& t) {
                           // Longer by a line or more, so the paragraphs behind no longer start
                           // where they did and the old placement's lines cannot simply be taken
                           // at the same height.
                           HostText::InsertText(t.story, t.StartOf(5) + 3,
                                                WideString("enough words here to take another line of the column "));
                       }},
        LongThreadEdit{"ALineLessInTheThirteenth",
                       [](LongThreadTest& t) { HostText::DeleteText(t.story, t.StartOf(13) + 2, 30); }},
        LongThreadEdit{
            "ANewParagraph",
            [](LongThreadTest& t) { HostText::InsertText(t.story, t.StartOf(7), WideString("New one.\r")); }},
        LongThreadEdit{"TwoParagraphsJoined",
                       [](LongThreadTest& t) { HostText::DeleteText(t.story, t.StartOf(11) - 1, 1); }},
        LongThreadEdit{"TheHeadingBeforeTheKeptParagraphGrows",
                       [](LongThreadTest& t) {
                           // The heading is kept with the paragraph after it, so its growth may
                           // also decide whether both stay in this column or go on together.
                           HostText::InsertText(t.story, t.StartOf(14) + 2, WideString("longer and longer "));
                       }},
        LongThreadEdit{"TheParagraphAfterTheHeadingShrinks",
                       [](LongThreadTest& t) { HostText::DeleteText(t.story, t.StartOf(15) + 2, 12); }},
        LongThreadEdit{"AColumnBreak",
                       [](LongThreadTest& t) {
                           // Each round puts in one more break at the same offset, so after three
                           // rounds three breaks follow each other and text is pushed on by whole
                           // columns.
                           PMString brk;
                           brk.AppendW(TextChars::kColumnBreak);
                           HostText::InsertText(t.story, t.StartOf(3) + 5, WideString(brk));
                       }},
        LongThreadEdit{"SpaceBeforeTheEighth",
                       [](LongThreadTest& t) {
                           // Adds 5 pt to the space in effect, so each round is a real change.
                           // Only positions change here: the paragraph's line breaks stay as they
                           // were.
                           AttrValue before;
                           HostText::GetEffectiveAttribute(t.story, t.StartOf(8), kTextAttrSpaceBeforeBoss, &before);
                           t.ApplyToParagraph(8, kTextAttrSpaceBeforeBoss, AttrValue::Real(before.GetReal() + 5));
                       }},
        LongThreadEdit{"ALargerSizeInTheSecondFrame",
                       [](LongThreadTest& t) {
                           int32 start = 0;
                           // Only the start is wanted, and the call takes a null pointer for the
                           // end. It is asked for again each round because the larger text moves
                           // what follows it.
                           HostComposition::GetFrameTextRange(t.frames[1], &start, nullptr);
                           HostText::ApplyCharacterAttributes(t.story, start + 4, 20,
                                                              OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(17)));
                       }},
        LongThreadEdit{"TypingThenTheFirstFrameCentred",
                       [](LongThreadTest& t) {
                           // Two changes before the next composition, one to the text and one to
                           // the frame. Starting again from the changed paragraph alone would miss
                           // that the lines before it in the centred frame have moved as well.
                           HostText::InsertText(t.story, t.StartOf(2) + 1, WideString("ab "));
                           HostStories::SetVerticalJustification(t.frames[0], kVJCenter);
                       }},
        LongThreadEdit{"TypingInTheLastFramesText",
                       [](LongThreadTest& t) {
                           int32 start = 0;
                           HostComposition::GetFrameTextRange(t.frames[2], &start, nullptr);
                           HostText::InsertText(t.story, start + 2, WideString("more words, more words "));
                       }},
        LongThreadEdit{"TypingInTheOversetText",
                       [](LongThreadTest& t) {
                           // Three before the end is the place before the last full stop, ahead of
                           // the paragraph's return and the story's own. No frame shows this text,
                           // so the lines in view should stay as they are.
                           HostText::InsertText(t.story, HostText::GetLength(t.story) - 3, WideString("overset "));
                       }}),
    CaseNameOf<&LongThreadEdit::name>());

}  // namespace

namespace {

// ---------------------------------------------------------------- placed lines of a standing placement

// A thread of three frames 60 pt high (of the case's widths and columns)
// over the case's text, then what the case does to it.
struct StandingCase {
    const char* name;
    // Three widths, one for each frame of the thread. Where they differ, a paragraph that runs on
    // from one frame to the next has to be broken at two widths.
    PMReal widths[3];
    int32 columns;
    std::string text;
    // Run after the text is in and the frames are linked, so it may use offsets in the text and
    // any of the three frames. It may be null.
    std::function<void(const UIDRef& story, const std::vector<UIDRef>& frames)> then;
};

class StandingPlacement : public TypesettingTest, public ::testing::WithParamInterface<StandingCase> {
protected:
    // Builds the same thread at a given height on the page, so one test can have two equal ones
    // side by side. The checks are EXPECTs because the function returns a value and an ASSERT
    // would not compile in it.
    UIDRef Thread(PMReal y) {
        const StandingCase& c = GetParam();
        std::vector<UIDRef> frames;
        PMReal x = 10;
        for (PMReal width : c.widths) {
            frames.push_back(Frame(x, y, width, 60, c.columns, 12));
            EXPECT_EQ(kSuccess, HostStories::SetColumns(frames.back(), c.columns, 12));
            if (frames.size() > 1) {
                EXPECT_EQ(kSuccess, HostStories::LinkFrames(frames[0], frames.back()));
            }
            x += width + 10;
        }
        const UIDRef story = StoryOf(frames[0]);
        Put(story, c.text);
        if (c.then) c.then(story, frames);
        return story;
    }
};

// Drawing asks for the placed lines of a story whose placement stands:
// they are read off its lines, not placed again, and are those placing
// the same thread afresh records, line for line.
TEST_P(StandingPlacement, GivesDrawingTheLinesPlacingAfreshRecords) {
    // The frames are 60 pt high and the two threads stand at 10 and 200, so they do not meet.
    // Equal text and equal frames are what allow the lines to be compared one by one.
    const UIDRef afresh = Thread(10);
    const UIDRef standing = Thread(200);
    textsetter::PlacedStoryLines placed, read;
    int64 before = HostComposition::CountFramePlacements();
    ASSERT_TRUE(textsetter::GetPlacedStoryLines(afresh, &placed));
    // The first thread has not been composed before, so asking for its lines places its three
    // frames. This is the run that records the lines while placing them.
    EXPECT_EQ(before + 3, HostComposition::CountFramePlacements());  // placed, all three frames
    // Composes the second thread in the ordinary way, so that it has a placement standing. The
    // total is read again after it, and asking for the lines must then add nothing.
    HostComposition::IsOverset(standing);
    before = HostComposition::CountFramePlacements();
    ASSERT_TRUE(textsetter::GetPlacedStoryLines(standing, &read));
    EXPECT_EQ(before, HostComposition::CountFramePlacements());
    EXPECT_EQ(placed.frameLines, read.frameLines);
    ASSERT_EQ(placed.lines.size(), placed.placed.size());
    ASSERT_EQ(placed.placed.size(), read.placed.size());
    // Entry k is where frame k's lines start and entry k + 1 where they end, so three frames need
    // four entries. Without lines in the last frame a case would not test the whole thread.
    EXPECT_GT(placed.frameLines[3], placed.frameLines[2]);  // the last frame shows lines
    for (size_t n = 0; n < placed.placed.size(); ++n) {
        SCOPED_TRACE("line " + std::to_string(n));
        const textsetter::PlacedLine& a = placed.placed[n];
        const textsetter::PlacedLine& b = read.placed[n];
        ASSERT_TRUE(a.paragraph && b.paragraph);
        // The two stories have their own paragraphs, so the texts are compared and not the
        // pointers.
        EXPECT_TRUE(a.paragraph->Input().text == b.paragraph->Input().text);
        EXPECT_EQ(a.paragraphStart, b.paragraphStart);
        EXPECT_EQ(a.firstOfParagraph, b.firstOfParagraph);
        EXPECT_EQ(a.lastOfParagraph, b.lastOfParagraph);
        EXPECT_EQ(a.set.start, b.set.start);
        EXPECT_EQ(a.set.end, b.set.end);
        // These values have to be exactly equal, with no tolerance, because reading off a standing
        // placement must not lead to different numbers than recording them.
        EXPECT_EQ(a.set.height, b.set.height);
        EXPECT_EQ(a.set.ascent, b.set.ascent);
        EXPECT_EQ(a.set.descent, b.set.descent);
        EXPECT_EQ(a.set.left, b.set.left);
        EXPECT_EQ(a.set.naturalWidth, b.set.naturalWidth);
        EXPECT_EQ(a.set.spaceExtra, b.set.spaceExtra);
        EXPECT_EQ(a.set.stretchFrom, b.set.stretchFrom);
        EXPECT_EQ(a.set.stretchTo, b.set.stretchTo);
        EXPECT_EQ(a.set.stretchCount, b.set.stretchCount);
        EXPECT_EQ(a.set.hyphenated, b.set.hyphenated);
        EXPECT_EQ(a.set.tabAdvances, b.set.tabAdvances);
        EXPECT_EQ(a.set.tabStops, b.set.tabStops);
        EXPECT_EQ(placed.lines[n].start, read.lines[n].start);
        EXPECT_EQ(placed.lines[n].column, read.lines[n].column);
        // Compared to within a few units of the last place. The threads stand at different heights
        // on the page, so equal baselines also mean that they are measured from the frame and not
        // from the page.
        EXPECT_DOUBLE_EQ(placed.lines[n].baseline, read.lines[n].baseline);
    }
}

std::string Paragraphs(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += std::string(kProse) + "\r";
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Threads, StandingPlacement,
    ::testing::Values(
        StandingCase{"OneColumnEach", {200, 200, 200}, 1, Paragraphs(3), nullptr},
        // A paragraph going on in a frame of another width takes that width's lines.
        StandingCase{"FramesOfOtherWidths", {200, 120, 260}, 1, Paragraphs(3), nullptr},
        StandingCase{"TwoColumnsEach", {300, 300, 300}, 2, Paragraphs(4), nullptr},
        StandingCase{"ColumnAndFrameBreaks", {300, 200, 300}, 2, Paragraphs(3),
                     [](const UIDRef& story, const std::vector<UIDRef>&) {
                         // The breaks go in from the front, and each one moves the text behind it
                         // by a character. The first two are inside the first paragraph and the
                         // third is in the second, so lines end early both in the middle of a
                         // frame and at its end.
                         ASSERT_EQ(kSuccess, HostText::InsertBreak(story, 40, kColumnBreakKind));
                         ASSERT_EQ(kSuccess, HostText::InsertBreak(story, 120, kFrameBreakKind));
                         ASSERT_EQ(kSuccess, HostText::InsertBreak(story, 400, kColumnBreakKind));
                     }},
        StandingCase{"CentredAndJustifiedVertically", {200, 200, 200}, 1, Paragraphs(3),
                     [](const UIDRef&, const std::vector<UIDRef>& frames) {
                         // Two frames of one thread move their lines in different ways, centred in
                         // one and spread in the other. The lines read back need the shifted
                         // heights, not those at which they were first stacked.
                         ASSERT_EQ(kSuccess, HostStories::SetVerticalJustification(frames[0], kVJCenter));
                         ASSERT_EQ(kSuccess, HostStories::SetVerticalJustification(frames[1], kVJJustify));
                     }},
        StandingCase{"LastFrameBalanced", {300, 300, 400}, 2, Paragraphs(3),
                     [](const UIDRef&, const std::vector<UIDRef>& frames) {
                         // Only the last frame is balanced, so the lines that it would stack in
                         // its first column are dealt out over two columns after placing.
                         ASSERT_EQ(kSuccess, HostStories::SetColumnBalance(frames[2], kTrue));
                     }},
        StandingCase{"TabsAndHyphenation", {150, 110, 150}, 1,
                     "Name\tPrice\tCount\r" + Paragraphs(2) + "one\ttwo\tthree\r",
                     [](const UIDRef& story, const std::vector<UIDRef>&) {
                         // Tabs and hyphens are kept with a line as values of its own: the tab
                         // advances, the tab stops and the hyphenated flag. Narrow columns with
                         // hyphenation on make lines that have them, so those comparisons have
                         // something to compare.
                         ASSERT_EQ(kSuccess,
                                   HostText::ApplyParagraphAttributes(
                                       story, 0, HostText::GetLength(story),
                                       OneAttr(kTextAttrHyphenationModeBoss, AttrValue::Int32(3))));
                     }}),
    CaseNameOf<&StandingCase::name>());

// The glyphs drawing reads for each character of each placed line: a
// character the style's face has comes in that face, with the glyphs (and
// their offsets) shaping it alone gives; one it lacks comes in a face that
// has it; a character's glyphs advance it as far as its advance.
struct GlyphCase {
    // The texts differ in what stands between character and glyph: one face throughout, characters
    // the face may lack, and marks that are drawn on the letter before them.
    const char* name;
    const char* text;
};

const GlyphCase kGlyphCases[] = {
    {"OneFace", "plain words in one face, set over a few lines of the frame"},
    {"FacesStandingIn", "Hay \u0540\u0561\u0575\u0565\u0580\u0565\u0576 box \u2500\u2502 and back"},
    {"MarksMovedOntoTheirBase", "q\u0301 x\u0323 o\u0302\u0323 plain"},
};

class GlyphsOfCharacters : public TypesettingTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphsOfCharacters, AreThoseOfTheirFaceAndAdvance) {
    const UIDRef story = StoryOf(Frame(10, 10, 150, 300));
    Put(story, GetParam().text);
    textsetter::PlacedStoryLines placed;
    ASSERT_TRUE(textsetter::GetPlacedStoryLines(story, &placed));
    ASSERT_FALSE(placed.placed.empty());
    int32 checked = 0;
    for (const textsetter::PlacedLine& line : placed.placed) {
        const textsetter::SetParagraph& p = *line.paragraph;
        const textsetter::ParaInput& in = p.Input();
        for (int32 k = line.set.start; k < line.set.end; ++k) {
            // A mark that was joined to its base has no glyphs of its own, since they are counted
            // with the base. Such characters are passed over here and covered when their base is
            // checked.
            const int32 count = p.CountGlyphsOf(k);
            if (count == 0) continue;
            SCOPED_TRACE("character " + std::to_string(k));
            const UTF32TextChar c = in.text[static_cast<size_t>(k)];
            const textsetter::CharStyle& style = in.StyleOf(static_cast<size_t>(k));
            PMReal advance = 0;
            for (int32 n = 0; n < count; ++n) {
                const textsetter::Glyph g = p.GetGlyphOf(k, n);
                EXPECT_EQ(k, g.offset);
                advance += g.advance;
                // Only the first glyph needs asking about. If the style's own face lacks the
                // character, another face must have been used, and that face must have the
                // character.
                if (n == 0 && !textfaces::HasGlyph(style.face, c)) {
                    EXPECT_NE(style.face, g.face);
                    EXPECT_TRUE(textfaces::HasGlyph(g.face, c));
                }
            }
            // The glyphs' advances have to add up to the character's advance exactly, so that
            // drawing from glyph to glyph ends where the line breaker measured.
            EXPECT_EQ(p.AdvanceOf(k), advance);
            if (!textfaces::HasGlyph(style.face, c)) continue;
            // the cluster: the character and the marks after it
            int32 end = k + 1;
            while (end < line.set.end && p.CountGlyphsOf(end) == 0 && in.text[static_cast<size_t>(end)] >= 0x300 &&
                   in.text[static_cast<size_t>(end)] < 0x370)
                ++end;
            const std::vector<textsetter::Glyph> alone =
                p.ShapeInStyle(k, std::u32string(in.text.begin() + k, in.text.begin() + end));
            // An ASSERT, because the loop below reads both lists by the same index.
            ASSERT_EQ(alone.size(), static_cast<size_t>(count));
            for (int32 n = 0; n < count; ++n) {
                const textsetter::Glyph g = p.GetGlyphOf(k, n);
                EXPECT_EQ(style.face, g.face);
                // The glyph and its offsets are compared, but not its advance, which was checked
                // above as a sum. The offsets are what moves a mark onto its base, so a mark drawn
                // in the wrong place shows in dx or dy.
                EXPECT_EQ(alone[static_cast<size_t>(n)].id, g.id);
                EXPECT_DOUBLE_EQ(alone[static_cast<size_t>(n)].dx, g.dx);
                EXPECT_DOUBLE_EQ(alone[static_cast<size_t>(n)].dy, g.dy);
            }
            ++checked;
        }
    }
    // Most of the loop can be skipped by the two continue statements. This makes sure that more
    // than three characters went through the full comparison.
    EXPECT_GT(checked, 3);
}

INSTANTIATE_TEST_SUITE_P(Texts, GlyphsOfCharacters, ::testing::ValuesIn(kGlyphCases), CaseNameOf<&GlyphCase::name>());

}  // namespace
