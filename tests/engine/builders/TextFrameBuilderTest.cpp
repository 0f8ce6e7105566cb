// Text frames made by the page builder: columns, options, labels, story
// text, the overflow indicator, fitting, and the threading of flows.
#include "CaseName.h"
#include "Appearance.h"
#include "Composition.h"
#include "Layers.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Swatches.h"
#include "TFunctions.h"
#include "TextBuilderTestSupport.h"

namespace {

// The fixture shared by the suites below. It adds readers for what a built frame carries besides
// its text: script labels, position on the page and document layer. The parameterised classes
// derive from it, so their tests call these readers directly.
class TextFrameBuilderTest : public TextBuilderTest {
protected:
    std::string Label(const UIDRef& item, const char* key) const {
        return HostLabels::GetLabel(item, PMString(key)).GetUTF8String();
    }
    bool HasLabel(const UIDRef& item, const char* key) const { return HostLabels::HasLabel(item, PMString(key)) != 0; }
    // The host reports bounds in pasteboard coordinates. Moving the rectangle back by the page's
    // top-left corner gives points measured from that corner, the space in which the XML gives X
    // and Y. Only the position shifts; width and height stay as reported.
    PMRect BoundsOnPage(const UIDRef& item) const {
        PMRect r = HostGeometry::GetPasteboardBounds(item);
        const PMPoint origin = HostPages::GetPageBoundsInPasteboard(Ref(FirstPage())).LeftTop();
        r.MoveRel(-origin.X(), -origin.Y());
        return r;
    }
    // The layer reader goes from the item to the UID of its document layer, and from there to the
    // layer's name.
    std::string LayerOf(const UIDRef& item) const {
        return HostLayers::GetName(Ref(HostLayers::GetDocumentLayer(item))).GetUTF8String();
    }
};

// X and Y name the centre of the frame, not its corner. X=100 with Width=80 gives the edges 60 and
// 140, and Y=200 with Height=60 gives 170 and 230.
TEST_F(TextFrameBuilderTest, FrameStandsOnItsPageWithItsLabelsAndText) {
    const UIDRef frame = BuildFrame(
        "<TextFrame X='100' Y='200' Width='80' Height='60' LayerName='Copy' Name='Intro' ScriptLabel='plain'"
        " QuorvaneFieldname='Body' ItemReferenceID='7' RenderingID='' ItemReferenceDisplayName='Item 7'"
        " QuorvaneID='{F-1}' margin-left='4'>"
        "<ParagraphStyle>Hello</ParagraphStyle></TextFrame>");
    ASSERT_TRUE(HostPageItems::IsTextFrame(frame));
    const PMRect r = BoundsOnPage(frame);
    EXPECT_DOUBLE_EQ(60.0, r.Left());
    EXPECT_DOUBLE_EQ(170.0, r.Top());
    EXPECT_DOUBLE_EQ(140.0, r.Right());
    EXPECT_DOUBLE_EQ(230.0, r.Bottom());
    EXPECT_EQ("Copy", LayerOf(frame));
    EXPECT_EQ("Intro", Label(frame, "Name"));
    EXPECT_EQ("plain", HostLabels::GetPlainLabel(frame).GetUTF8String());
    EXPECT_EQ("Body", Label(frame, "QuorvaneFieldname"));
    EXPECT_EQ("7", Label(frame, "ItemReferenceID"));
    // RenderingID is given but empty, and still leaves a label, so presence is checked here rather
    // than a value.
    EXPECT_TRUE(HasLabel(frame, "RenderingID"));
    EXPECT_EQ("Item 7", Label(frame, "ItemReferenceDisplayName"));
    EXPECT_EQ("{F-1}", Label(frame, "QuorvaneID"));
    // Attributes that the element lacks leave no label on a frame outside flows. In a flow it is
    // different: there a missing FitFrame is written as "False", as
    // FlowFramesFitOnlyWhenTheirLabelIsExactlyTrue shows.
    EXPECT_FALSE(HasLabel(frame, "FlowName"));
    EXPECT_FALSE(HasLabel(frame, "FitFrame"));
    // The margin-left attribute arrives as the first of the four insets.
    PMReal insets[4];
    ASSERT_TRUE(HostStories::GetTextInset(frame, insets));
    EXPECT_DOUBLE_EQ(4.0, insets[0]);
    // The story text read back ends in a return that the XML does not spell out, which is why
    // expected texts in these tests end in "\r".
    EXPECT_EQ("Hello\r", Text(StoryOf(frame)));
}

// An unreadable element is reported through the return value: the caller gets kInvalidUIDRef and
// has to check for it before using the frame.
TEST_F(TextFrameBuilderTest, AnElementThatCannotBeReadGivesNoFrame) {
    TPagesBuilder builder(0, 0, PMString());
    EXPECT_EQ(kInvalidUIDRef, builder.CreateTextFrame(doc, FirstPage(), kInvalidXMLReference));
}

TEST_F(TextFrameBuilderTest, MillimetreProjectsConvertGeometryAndGutter) {
    // The first constructor argument chooses the unit: 1 reads lengths as millimetres, 0 as
    // points.
    TPagesBuilder builder(1, 0, PMString());
    const UIDRef frame = BuildFrame(
        builder, "<TextFrame X='50.8' Y='50.8' Width='25.4' Height='25.4' NrOfColumns='2' ColumnGutter='2.54'/>");
    const PMRect r = BoundsOnPage(frame);
    // 50.8 mm is 144 points and half the width of 25.4 mm is 36, so the left edge lies at 144 - 36
    // = 108. The conversion leaves rounding errors, hence a tolerance instead of an exact
    // comparison.
    EXPECT_NEAR(108.0, r.Left(), 1e-9);
    EXPECT_NEAR(72.0, r.Width(), 1e-9);
    EXPECT_EQ(2, HostStories::GetColumnCount(frame));
    // The gutter is converted like the geometry: 2.54 mm is 7.2 points.
    EXPECT_NEAR(7.2, HostStories::GetColumnGutter(frame), 1e-9);
}

struct ColumnCase {
    const char* name;
    // Attribute text pasted into the TextFrame element after its geometry; empty when the case is
    // about a missing attribute.
    const char* attributes;
    int32 columns;
    // Compared only when more than one column is expected.
    double gutter;
};

class ColumnTest : public TextFrameBuilderTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnTest, ColumnsAndGutter) {
    const UIDRef frame =
        BuildFrame(std::string("<TextFrame X='200' Y='200' Width='300' Height='100' ") + GetParam().attributes + "/>");
    EXPECT_EQ(GetParam().columns, HostStories::GetColumnCount(frame));
    // A single column has no gutter to speak of, so the 0 in those rows is never checked.
    if (GetParam().columns > 1) {
        EXPECT_DOUBLE_EQ(GetParam().gutter, HostStories::GetColumnGutter(frame));
    }
}

// A count that is missing, zero or not a number leaves one column. With two columns, a gutter that
// is missing or empty comes out as 12, so an empty attribute is not taken as zero.
const ColumnCase kColumnCases[] = {
    {"Absent", "", 1, 0},
    {"Zero", "NrOfColumns='0'", 1, 0},
    {"NotANumber", "NrOfColumns='many'", 1, 0},
    {"Three", "NrOfColumns='3' ColumnGutter='6'", 3, 6},
    {"EmptyGutter", "NrOfColumns='2' ColumnGutter=''", 2, 12},
    {"AbsentGutter", "NrOfColumns='2'", 2, 12},
};

INSTANTIATE_TEST_SUITE_P(Columns, ColumnTest, ::testing::ValuesIn(kColumnCases), CaseNameOf<&ColumnCase::name>());

// ---------------------------------------------------------------- options

struct OptionCase {
    const char* name;
    // The one attribute set on the element that the setters read, or nothing at all.
    const char* attribute;
    int32 justification;  // starting from Bottom (2)
    bool balance;         // starting from on
    bool ignoreWrap;      // starting from on
};

class OptionTest : public TextFrameBuilderTest, public ::testing::WithParamInterface<OptionCase> {};

// The setters are called directly on a finished frame whose settings were changed beforehand. All
// three run for every row, so a row for one attribute also proves that the other two setters leave
// their settings alone when their attribute is missing.
TEST_P(OptionTest, SettersChangeOnlyWhatTheyRecognise) {
    const UIDRef frame = BuildFrame("<TextFrame X='200' Y='200' Width='300' Height='100'/>");
    // Bottom (2) is used as the start because an empty attribute gives 0. Starting from 0, a
    // setter that did nothing could not be told from one that wrote Top.
    HostStories::SetVerticalJustification(frame, 2);
    HostStories::SetColumnBalance(frame, kTrue);
    TextWrapData wrap;
    wrap.ignoreWrap = kTrue;
    HostAppearance::SetTextWrap(UIDList(frame), wrap);
    // This element only carries the attribute. It is never built into a frame, so it needs neither
    // geometry nor text.
    const XMLReference element = Import(std::string("<TextFrame ") + GetParam().attribute + "/>");
    TPagesBuilder builder(0, 0, PMString());
    builder.SetVerticalAlignment(frame, element);
    builder.SetBalanceColumns(doc, frame, element);
    builder.SetTextWrapIgnore(doc, frame, element);
    EXPECT_EQ(GetParam().justification, HostStories::GetVerticalJustification(frame));
    EXPECT_EQ(GetParam().balance, HostStories::GetColumnBalance(frame) != 0);
    EXPECT_EQ(GetParam().ignoreWrap, HostAppearance::GetTextWrap(frame).ignoreWrap != 0);
}

// An empty attribute differs from a missing one: VerticalAlignment='' writes 0 and BalCols=''
// switches balancing off, while a missing attribute keeps the start value. Unknown words keep it
// too for alignment and balance, but WIgnore turns off for "yes" and "0" alike. "Invalid" and
// "NumValues" are accepted names with the values 15 and 16, whereas "Center" is not a name at all.
const OptionCase kOptionCases[] = {
    {"NoAttributes", "", 2, true, true},
    {"EmptyAlignmentIsTop", "VerticalAlignment=''", 0, true, true},
    {"MiddleInLowerCase", "VerticalAlignment='middle'", 1, true, true},
    {"Justify", "VerticalAlignment='JUSTIFY'", 3, true, true},
    {"InvalidName", "VerticalAlignment='Invalid'", 15, true, true},
    {"NumValues", "VerticalAlignment='NumValues'", 16, true, true},
    {"CenterChangesNothing", "VerticalAlignment='Center'", 2, true, true},
    {"EmptyBalanceIsOff", "BalCols=''", 2, false, true},
    {"BalanceFalseAnyCase", "BalCols='fALSE'", 2, false, true},
    {"BalanceOtherChangesNothing", "BalCols='maybe'", 2, true, true},
    {"IgnoreWrapOne", "WIgnore='1'", 2, true, true},
    {"IgnoreWrapZero", "WIgnore='0'", 2, true, false},
    {"IgnoreWrapYesIsOff", "WIgnore='yes'", 2, true, false},
};

INSTANTIATE_TEST_SUITE_P(Options, OptionTest, ::testing::ValuesIn(kOptionCases), CaseNameOf<&OptionCase::name>());

// Appending goes before the story's closing return, not after it: "first\r" plus "second" gives
// "firstsecond\r", still one paragraph. SetTextByValue works at the other end, as its text lands
// in front.
TEST_F(TextFrameBuilderTest, TextIsAppendedAfterTextAlreadyThere) {
    const UIDRef frame = BuildFrame(
        "<TextFrame X='200' Y='200' Width='300' Height='300'>"
        "<ParagraphStyle>first</ParagraphStyle></TextFrame>");
    TPagesBuilder builder(0, 0, PMString());
    builder.SetText(frame, Import("<TextFrame><ParagraphStyle>second</ParagraphStyle></TextFrame>"));
    EXPECT_EQ("firstsecond\r", Text(StoryOf(frame)));
    builder.SetTextByValue(frame, WideString("lead "), WideString("Lead"));
    EXPECT_EQ("lead firstsecond\r", Text(StoryOf(frame)));
    // The style handed to SetTextByValue is in force at index 0, where its text was inserted.
    EXPECT_EQ("Lead", ParagraphStyleAt(StoryOf(frame), 0));
    // not a text frame: nothing
    builder.SetText(UIDRef(), Import("<TextFrame><ParagraphStyle>x</ParagraphStyle></TextFrame>"));
    // As with the call before it, no expectation follows: the test needs both calls only to return
    // without touching a story.
    builder.SetTextByValue(UIDRef(), WideString("x"), WideString("Lead"));
}

// ---------------------------------------------------------------- fitting

TEST_F(TextFrameBuilderTest, AFrameOutsideFlowsFitsWhenItAsksInAnyCase) {
    // One short word in a frame 500 points high leaves plenty of room, so fitting has to reduce
    // the height visibly.
    const std::string text = "<ParagraphStyle>short</ParagraphStyle>";
    // Lower-case 'true' is enough here, unlike in a flow, where only 'True' fits. The centre at
    // 300 with a height of 500 puts the top at 300 - 250 = 50, which must survive the fitting.
    const UIDRef fitted =
        BuildFrame("<TextFrame X='200' Y='300' Width='300' Height='500' FitFrame='true'>" + text + "</TextFrame>");
    const UIDRef kept =
        BuildFrame("<TextFrame X='200' Y='300' Width='300' Height='500' FitFrame='False'>" + text + "</TextFrame>");
    EXPECT_LT(BoundsOnPage(fitted).Height(), 500.0);
    EXPECT_DOUBLE_EQ(50.0, BoundsOnPage(fitted).Top());  // the top edge stays
    EXPECT_DOUBLE_EQ(500.0, BoundsOnPage(kept).Height());
    // Fitting may shrink the frame only as far as its text still fits.
    EXPECT_FALSE(HostComposition::IsOverset(fitted));
}

// ---------------------------------------------------------------- the overflow indicator

struct IndicatorCase {
    const char* name;
    // The host product that is started before the frame is built.
    uint32 product;
    const char* attributes;
    // Chooses the long or the short text, and is also the state expected of the finished frame.
    bool overset;
    // Whether an indicator frame is expected. It can be false while asks is true, when the text
    // turns out to fit.
    bool indicator;
    bool asks;  // the frame asks for an indicator: it is composed as it is built
};

class OverflowIndicatorTest : public TextFrameBuilderTest, public ::testing::WithParamInterface<IndicatorCase> {};

// An indicator needs four things at once: a server host, no flow name, ShowOverflow written
// exactly 'True', and text that does not fit. The first three decide whether the frame is composed
// during the build; the last is known only after composing.
TEST_P(OverflowIndicatorTest, OnlyAnOversetServerFrameOutsideFlowsThatAsksGetsOne) {
    // The product has to be in place before the build, since the build consults it: the rows
    // ServerOversetTrue and DesktopHost differ in nothing else.
    StartHost(GetParam().product);
    // 400 letters cannot fit in a frame of 60 by 30 points; a single one does.
    const std::string text = GetParam().overset ? std::string(400, 'x') : std::string("x");
    // The counter keeps running, so its value before the build is noted and composition shows as a
    // rise above it.
    const int64 settings = HostComposition::CountParagraphSettings();
    const UIDRef frame =
        BuildFrame(std::string("<TextFrame X='100' Y='100' Width='60' Height='30' ") + GetParam().attributes +
                   "><ParagraphStyle>" + text + "</ParagraphStyle></TextFrame>");
    ASSERT_TRUE(HostPageItems::IsTextFrame(frame));
    // a frame that asks for no indicator is not composed for one
    EXPECT_EQ(GetParam().asks, HostComposition::CountParagraphSettings() > settings);
    // The counter was compared before this query, so nothing the query itself composes can be
    // mistaken for work done by the build.
    EXPECT_EQ(GetParam().overset, HostComposition::IsOverset(frame) != 0);
    // The indicator is a text frame with a story of its own, which raises the count from one to
    // two.
    EXPECT_EQ(GetParam().indicator ? 2 : 1, HostStories::CountStories(doc));
    // The layer appears together with the indicator, so a document without an indicator must not
    // have gained it.
    EXPECT_EQ(GetParam().indicator, HostLayers::FindLayer(doc, PMString("OverFlow")) != kInvalidUID);
}

// NotOverset is the row that separates asking from getting: the frame is composed, its text fits,
// and no indicator is made. The other rows without an indicator stop earlier and are not composed.
const IndicatorCase kIndicatorCases[] = {
    {"ServerOversetTrue", kServerProductFS, "ShowOverflow='True'", true, true, true},
    {"LowerCaseTrue", kServerProductFS, "ShowOverflow='true'", true, false, false},
    {"Absent", kServerProductFS, "", true, false, false},
    {"NotOverset", kServerProductFS, "ShowOverflow='True'", false, false, true},
    {"FlowFrame", kServerProductFS, "ShowOverflow='True' FlowName='A'", true, false, false},
    {"DesktopHost", kInDesignProductFS, "ShowOverflow='True'", true, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, OverflowIndicatorTest, ::testing::ValuesIn(kIndicatorCases),
                         CaseNameOf<&IndicatorCase::name>());

struct IndicatorPlaceCase {
    const char* name;
    // Handed to the TPagesBuilder constructor: 0 for points, 1 for millimetres.
    int16 useMM;
    const char* geometry;
    double right, bottom;  // the frame's bottom-right corner on the page, points
};

class IndicatorPlaceTest : public TextFrameBuilderTest, public ::testing::WithParamInterface<IndicatorPlaceCase> {};

// The indicator touches the frame's bottom-right corner from outside, in a
// project in points as in one in millimetres.
TEST_P(IndicatorPlaceTest, TouchesTheFramesCorner) {
    StartHost(kServerProductFS);
    TPagesBuilder builder(GetParam().useMM, 0, PMString());
    const UIDRef frame =
        BuildFrame(builder, std::string("<TextFrame ") + GetParam().geometry + " ShowOverflow='True'><ParagraphStyle>" +
                                std::string(400, 'x') + "</ParagraphStyle></TextFrame>");
    ASSERT_EQ(2, HostStories::CountStories(doc));
    // The order of the two stories in the document is not relied on. The second is taken first,
    // and exchanged for the other if it proves to be the frame's own.
    UIDRef indicatorStory = Ref(HostStories::GetNthStory(doc, 1));
    if (indicatorStory.GetUID() == StoryOf(frame).GetUID()) indicatorStory = Ref(HostStories::GetNthStory(doc, 0));
    const UIDRef indicator = Ref(HostStories::GetThread(indicatorStory)[0]);
    const PMRect r = BoundsOnPage(indicator);
    EXPECT_NEAR(GetParam().right, r.Left(), 1e-6);
    EXPECT_NEAR(GetParam().bottom, r.Top(), 1e-6);
    // The indicator measures 14 by 6 mm whatever the project's unit, about 39.7 by 17.0 points, so
    // both rows expect the same size.
    EXPECT_NEAR(14 * 72 / 25.4, r.Width(), 1e-6);
    EXPECT_NEAR(6 * 72 / 25.4, r.Height(), 1e-6);
    EXPECT_EQ("OverFlow", LayerOf(indicator));
    // The indicator's text is the number of overset lines and nothing else. Requiring more than
    // zero first keeps the comparison from passing on an empty count.
    const int32 lines = HostComposition::CountOversetLines(frame);
    EXPECT_GT(lines, 0);
    PMString expected;
    expected.AppendNumber(lines);
    EXPECT_EQ(expected.GetUTF8String() + "\r", Text(indicatorStory));
    EXPECT_EQ("OverFlow", ParagraphStyleAt(indicatorStory, 0));
    // the overset frame, not the indicator, is stroked in "OverFlow"
    EXPECT_EQ(PMString("OverFlow"), HostSwatches::GetName(Ref(HostAppearance::GetStrokeColor(frame))));
    EXPECT_NE(PMString("OverFlow"), HostSwatches::GetName(Ref(HostAppearance::GetStrokeColor(indicator))));
}

// The corner is the centre plus half the size. In points that is 100 + 30 = 130 and 100 + 15 =
// 115. In millimetres it is 38.1 mm, or 108 points, and 31.75 mm, or 90 points.
const IndicatorPlaceCase kIndicatorPlaceCases[] = {
    {"Points", 0, "X='100' Y='100' Width='60' Height='30'", 130, 115},
    {"Millimetres", 1, "X='25.4' Y='25.4' Width='25.4' Height='12.7'", 108, 90},
};

INSTANTIATE_TEST_SUITE_P(Units, IndicatorPlaceTest, ::testing::ValuesIn(kIndicatorPlaceCases),
                         CaseNameOf<&IndicatorPlaceCase::name>());

// ---------------------------------------------------------------- flows

struct FrameSpec {
    const char* flowName;   // nil: no FlowName
    const char* flowOrder;  // nil: no FlowOrder
};

struct ThreadCase {
    const char* name;
    std::vector<FrameSpec> frames;            // in creation order
    std::vector<std::vector<int32>> threads;  // per flow name in first-seen order: frame indices
};

class ThreadOrderTest : public TextFrameBuilderTest, public ::testing::WithParamInterface<ThreadCase> {};

// Builds the frames in the order listed, threads them in one pass, and then compares each thread
// frame by frame with the expected indices.
TEST_P(ThreadOrderTest, FramesAreThreadedInFlowOrder) {
    // One builder has to make all frames of a case, because it records the flow frames as they are
    // created and ConnectAllTextFrames works from that record.
    TPagesBuilder builder(0, 0, PMString());
    std::vector<UIDRef> frames;
    for (size_t i = 0; i < GetParam().frames.size(); ++i) {
        const FrameSpec& f = GetParam().frames[i];
        // Centres 40 points apart with a width of 30 leave gaps of 10, so no two frames overlap.
        std::string attributes = "X='" + std::to_string(60 + 40 * i) + "' Y='100' Width='30' Height='30'";
        // nil leaves the attribute out, while an empty string writes it empty; the table needs
        // both.
        if (f.flowName) attributes += std::string(" FlowName='") + f.flowName + "'";
        if (f.flowOrder) attributes += std::string(" FlowOrder='") + f.flowOrder + "'";
        frames.push_back(BuildFrame(builder, "<TextFrame " + attributes + "><ParagraphStyle>t" + std::to_string(i) +
                                                 "</ParagraphStyle></TextFrame>"));
    }
    builder.ConnectAllTextFrames();
    // An assertion, because the loop below uses the same index for the expected threads and for
    // flowHeads.
    ASSERT_EQ(GetParam().threads.size(), builder.flowHeads.size());
    for (size_t t = 0; t < GetParam().threads.size(); ++t) {
        const std::vector<int32>& expected = GetParam().threads[t];
        // The thread is reached through the story of the frame expected to come first, which after
        // linking holds the whole flow.
        const UIDList thread = HostStories::GetThread(StoryOf(frames[static_cast<size_t>(expected[0])]));
        ASSERT_EQ(static_cast<int32>(expected.size()), thread.Length()) << "flow " << t;
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(frames[static_cast<size_t>(expected[k])].GetUID(), thread[static_cast<int32>(k)])
                << "flow " << t << " place " << k;
        // Heads stand in the order in which their flow names were first seen, one per flow, even
        // for a flow of a single frame.
        EXPECT_EQ(frames[static_cast<size_t>(expected[0])].GetUID(), builder.flowHeads[t].GetUID());
    }
}

// In ByOrder the frames carry 2, 0 and 1, so the thread runs 1, 2, 0. A missing or empty order
// counts as zero, equal orders fall back to the UID, and negative orders come before zero. Flow
// names are compared with case, so "A" and "a" are two flows. A FlowOrder without a FlowName does
// not put a frame in a flow.
const ThreadCase kThreadCases[] = {
    {"ByOrder", {{"A", "2"}, {"A", "0"}, {"A", "1"}}, {{1, 2, 0}}},
    {"NoOrderByCreation", {{"A", nil}, {"A", nil}}, {{0, 1}}},
    {"EmptyOrderIsZero", {{"A", "1"}, {"A", ""}}, {{1, 0}}},
    {"EqualOrdersByUID", {{"A", "1"}, {"A", "1"}, {"A", "0"}}, {{2, 0, 1}}},
    {"NamesDifferingInCase", {{"A", "0"}, {"a", "0"}, {"A", "1"}}, {{0, 2}, {1}}},
    {"SingleFrameIsAHead", {{"Solo", "5"}}, {{0}}},
    {"FramesOutsideFlowsAreLeftAlone", {{nil, "1"}, {"B", "1"}, {nil, nil}, {"B", "0"}}, {{3, 1}}},
    {"NegativeOrders", {{"A", "0"}, {"A", "-1"}}, {{1, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Orders, ThreadOrderTest, ::testing::ValuesIn(kThreadCases), CaseNameOf<&ThreadCase::name>());

TEST_F(TextFrameBuilderTest, ThreadingAgainChangesNothing) {
    TPagesBuilder builder(0, 0, PMString());
    std::vector<UIDRef> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(BuildFrame(builder, "<TextFrame X='" + std::to_string(60 + 60 * i) +
                                                 "' Y='100' Width='50' Height='50' FlowName='A' FlowOrder='" +
                                                 std::to_string(i) + "'><ParagraphStyle>p" + std::to_string(i) +
                                                 "</ParagraphStyle></TextFrame>"));
    builder.ConnectAllTextFrames();
    // Linking merges the three stories into one, with the paragraphs in flow order.
    const std::string text = Text(StoryOf(frames[0]));
    EXPECT_EQ("p0\rp1\rp2\r", text);
    // The journal is cumulative, so the number of link commands after the first pass is kept, and
    // the second pass must not raise it.
    const int32 links = CountCommands(kLinkTextFramesCmdBoss);
    builder.ConnectAllTextFrames();
    EXPECT_EQ(text, Text(StoryOf(frames[0])));
    EXPECT_EQ(links, CountCommands(kLinkTextFramesCmdBoss));
    const UIDList thread = HostStories::GetThread(StoryOf(frames[0]));
    ASSERT_EQ(3, thread.Length());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frames[static_cast<size_t>(i)].GetUID(), thread[i]);
    // the heads are appended again, as each pass does
    EXPECT_EQ(2u, builder.flowHeads.size());
}

TEST_F(TextFrameBuilderTest, FlowFramesFitOnlyWhenTheirLabelIsExactlyTrue) {
    TPagesBuilder builder(0, 0, PMString());
    const UIDRef exact = BuildFrame(builder,
                                    "<TextFrame X='100' Y='300' Width='100' Height='400' FlowName='A' "
                                    "FitFrame='True'><ParagraphStyle>a</ParagraphStyle></TextFrame>");
    const UIDRef lower = BuildFrame(builder,
                                    "<TextFrame X='300' Y='300' Width='100' Height='400' FlowName='B' "
                                    "FitFrame='true'><ParagraphStyle>b</ParagraphStyle></TextFrame>");
    const UIDRef absent = BuildFrame(builder,
                                     "<TextFrame X='500' Y='300' Width='100' Height='400' FlowName='C'>"
                                     "<ParagraphStyle>c</ParagraphStyle></TextFrame>");
    // not fitted when made: the threading pass fits them
    EXPECT_DOUBLE_EQ(400.0, BoundsOnPage(exact).Height());
    EXPECT_EQ("True", Label(exact, "FitFrame"));
    // The label keeps the spelling of the attribute, and a missing attribute is recorded as
    // "False". The later fitting depends on this, as it compares with case.
    EXPECT_EQ("true", Label(lower, "FitFrame"));
    EXPECT_EQ("False", Label(absent, "FitFrame"));
    EXPECT_EQ("A", Label(exact, "FlowName"));
    builder.ConnectAllTextFrames();
    // Only the frame labelled "True" shrinks; "true" and "False" both keep their 400 points.
    EXPECT_LT(BoundsOnPage(exact).Height(), 400.0);
    EXPECT_DOUBLE_EQ(400.0, BoundsOnPage(lower).Height());
    EXPECT_DOUBLE_EQ(400.0, BoundsOnPage(absent).Height());
}

// An empty FlowName counts as none, even when a FlowOrder is given.
TEST_F(TextFrameBuilderTest, FramesWithoutAFlowNameAreNotRecorded) {
    TPagesBuilder builder(0, 0, PMString());
    BuildFrame(builder, "<TextFrame X='100' Y='100' Width='50' Height='50' FlowName='' FlowOrder='1'/>");
    BuildFrame(builder, "<TextFrame X='200' Y='100' Width='50' Height='50'/>");
    EXPECT_TRUE(builder.flowNames.empty());
    EXPECT_TRUE(builder.flowFrames.empty());
    // Storing with an invalid frame and element must leave the record empty as well.
    builder.StoreLinkTextFrames(UIDRef(), kInvalidXMLReference);
    EXPECT_TRUE(builder.flowOrders.empty());
}

}  // namespace
