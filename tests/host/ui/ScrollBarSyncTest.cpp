// The panorama of a scrolling panel and the scroll-bar synchroniser: the
// bars take their range, page and value from the panorama, the user's
// scroll on a bar scrolls the panorama (within its constraints) and a
// scrolled panorama moves the bars; unbound or gone, the synchroniser
// follows nothing. Also the related-widget look-up the binders use.
#include "Panorama.h"
#include "ScrollBars.h"

#include "CaseName.h"
#include "ControlData.h"
#include "HostUI.h"
#include "IPanelControlData.h"
#include "ObjectModel.h"
#include "WidgetTestSupport.h"

#include "ExtrasTestSupport.h"

namespace {

// Checks that two scroll bars and a panorama stay in step through a synchroniser. The fixture
// declares a panel class with a panorama, builds the widget tree and binds the bars; the tests
// then move one side, by a simulated user's scroll or by a direct call, and look at the other.
// ExpectInStep is the shared check: it compares bar values, panorama position and content frame at
// once. Further tests cover unbinding, partial binding, refused scrolls, the saved perspective and
// the look-up of related widgets.
constexpr ClassID kTestScrollPanelBoss = ClassID(0x7F7A01);
constexpr WidgetID kRootID(0x7F7A01), kScrollPanelID(0x7F7A02), kContentID(0x7F7A03), kVerticalID(0x7F7A04),
    kHorizontalID(0x7F7A05), kButtonID(0x7F7A06);

// A root panel holding a 100 x 50 scrolling panel (a plain panel with the
// host's panorama) whose content is 300 x 200, a vertical and a
// horizontal bar and a button; the synchroniser binds both bars.
class ScrollBarSyncTest : public UIExtrasTest {
protected:
    void SetUp() override {
        UIExtrasTest::SetUp();
        // The class adds a panorama to the plain panel. It must be declared before the scrolling
        // panel is made from it, since the fixture asks that panel for IID_IPANORAMA.
        ObjectModel::Get().DeclareClass(BossClassDecl{kTestScrollPanelBoss,
                                                      kPanelWidgetBoss,
                                                      PMString("kTestScrollPanelBoss"),
                                                      kHostPluginID,
                                                      {{IID_IPANORAMA, kPanoramaImpl}}});
        fRoot.reset(widgettest::MakeWidget(kPanelWidgetBoss, WidgetKind::kPanel, kRootID, PMRect(0, 0, 200, 100)));
        ASSERT_TRUE(fRoot);
        fScrollPanel = widgettest::AddWidget(fRoot, kTestScrollPanelBoss, WidgetKind::kPanel, kScrollPanelID,
                                             PMRect(10, 10, 110, 60));
        // The content is larger than its 100 x 50 view on both axes, which leaves 300 - 100 = 200
        // points to scroll across and 200 - 50 = 150 down.
        fContent = widgettest::AddWidget(fScrollPanel, kPanelWidgetBoss, WidgetKind::kPanel, kContentID,
                                         PMRect(0, 0, 300, 200));
        fVertical = widgettest::AddWidget(fRoot, kScrollBarWidgetBoss, WidgetKind::kScrollBar, kVerticalID,
                                          PMRect(110, 10, 122, 60));
        fHorizontal = widgettest::AddWidget(fRoot, kScrollBarWidgetBoss, WidgetKind::kScrollBar, kHorizontalID,
                                            PMRect(10, 60, 110, 72));
        widgettest::AddWidget(fRoot, kButtonWidgetBoss, WidgetKind::kButton, kButtonID, PMRect(150, 80, 190, 95));
        fPanorama = InterfacePtr<IPanorama>(fScrollPanel, IID_IPANORAMA);
        ASSERT_TRUE(fPanorama);
        fSync.reset(static_cast<IScrollBarPanoramaSync*>(
            ObjectModel::Get().CreateInstance(kScrollBarPanoramaSyncBoss, IID_ISCROLLBARPANORAMASYNC)));
        ASSERT_TRUE(fSync);
        // The horizontal bar comes first in the call; swapped arguments would tie each bar to the
        // wrong axis.
        fSync->Bind(fHorizontal, fVertical, fPanorama);
    }
    void TearDown() override {
        // The binding is undone while the bars and the panorama still exist; the children and the
        // root go after it. The test for nil is needed because one test drops the synchroniser
        // itself.
        if (fSync) fSync->Unbind();
        fSync.reset();
        fPanorama.reset();
        if (InterfacePtr<IPanelControlData> children(fRoot, IID_IPANELCONTROLDATA); children) children->ReleaseAll();
        fRoot.reset();
        UIExtrasTest::TearDown();
    }

    // The interface is held by the returned pointer, which as a temporary lasts to the end of the
    // statement that calls a method on it.
    static InterfacePtr<IScrollBarControlData> Bar(IControlView* bar) {
        return InterfacePtr<IScrollBarControlData>(bar, IID_ISCROLLBARCONTROLDATA);
    }
    // The bar's value, the panorama's position on the bar's axis and where
    // the content stands (minus the position) agree.
    void ExpectInStep(int32 vertical, int32 horizontal) {
        // Points take the horizontal value first, though this method takes the vertical one first.
        // For ExpectInStep(20, 30) the panorama stands at (30, 20) and the content's left top at
        // (-30, -20).
        EXPECT_EQ(vertical, Bar(fVertical)->GetValue());
        EXPECT_EQ(horizontal, Bar(fHorizontal)->GetValue());
        EXPECT_EQ(PMPoint(horizontal, vertical), fPanorama->GetContentLocationAtFrameOrigin());
        EXPECT_EQ(PMPoint(-horizontal, -vertical), fContent->GetFrame().LeftTop());
    }

    InterfacePtr<IControlView> fRoot;
    // These plain pointers point into the tree under fRoot and are of use only while that tree
    // stands.
    IControlView* fScrollPanel = nil;
    IControlView* fContent = nil;
    IControlView* fVertical = nil;
    IControlView* fHorizontal = nil;
    InterfacePtr<IPanorama> fPanorama;
    InterfacePtr<IScrollBarPanoramaSync> fSync;
};

TEST_F(ScrollBarSyncTest, BindingSetsEachBarFromThePanoramasExtentAndView) {
    // The maximum is the content's size less the view's, not the content's size: 200 - 50 = 150
    // and 300 - 100 = 200. The page is the view's size on the bar's axis.
    const struct {
        IControlView* bar;
        int32 maximum, page;
    } bars[] = {{fVertical, 150, 50}, {fHorizontal, 200, 100}};
    for (const auto& b : bars) {
        EXPECT_EQ(0, Bar(b.bar)->GetMinimum());
        EXPECT_EQ(b.maximum, Bar(b.bar)->GetMaximum());
        EXPECT_EQ(b.page, Bar(b.bar)->GetPage());
        EXPECT_EQ(1, Bar(b.bar)->GetStep());
    }
    ExpectInStep(0, 0);
    EXPECT_EQ(fVertical, fSync->GetScrollBar(kTrue));
    EXPECT_EQ(fHorizontal, fSync->GetScrollBar(kFalse));
    EXPECT_EQ(fPanorama.get(), fSync->GetPanorama());
}

struct ScrollCase {
    const char* name;
    HostUI::ScrollAct act;
    // Matters for kToValue; the cases with other acts pass 0.
    int32 value;
    int32 from;      // the vertical bar's value before the act
    int32 expected;  // the value, the position and minus the content's top after it
};

// With a range of 0 to 150, a page of 50 and a step of 1, a page down from 20 gives 70, one from
// 120 would give 170 and is held at 150, and a step down from 10 gives 11.
const ScrollCase kScrollCases[] = {
    {"ToAValue", HostUI::ScrollAct::kToValue, 40, 0, 40},
    {"ToTheEnd", HostUI::ScrollAct::kToEnd, 0, 0, 150},
    {"BackToTheStart", HostUI::ScrollAct::kToStart, 0, 90, 0},
    {"PastTheEndIsHeldAtTheEnd", HostUI::ScrollAct::kToValue, 999, 0, 150},
    {"AboveTheStartIsHeldAtTheStart", HostUI::ScrollAct::kToValue, -5, 30, 0},
    {"AnArrowStepDown", HostUI::ScrollAct::kStepDown, 0, 10, 11},
    {"AnArrowStepUpAtTheStartStays", HostUI::ScrollAct::kStepUp, 0, 0, 0},
    {"APageDown", HostUI::ScrollAct::kPageDown, 0, 20, 70},
    {"APageDownNearTheEndStopsThere", HostUI::ScrollAct::kPageDown, 0, 120, 150},
    {"APageUp", HostUI::ScrollAct::kPageUp, 0, 120, 70},
};

// Joins the bound fixture with a case as parameter, so each row of the table runs on a fresh tree.
class ScrollActs : public ScrollBarSyncTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollActs, TheUsersScrollOnTheBarScrollsThePanorama) {
    const ScrollCase& c = GetParam();
    // The start value is set on the bar and reaches the panorama through the synchroniser; the
    // check after it makes sure that the act begins from a state in step.
    Bar(fVertical)->SetValue(c.from);
    ExpectInStep(c.from, 0);
    const UIResult r = HostUI::Scroll(kVerticalID, c.act, c.value, fRoot);
    EXPECT_TRUE(r.IsDone()) << r.reason;
    ExpectInStep(c.expected, 0);
}

INSTANTIATE_TEST_SUITE_P(Acts, ScrollActs, ::testing::ValuesIn(kScrollCases), CaseNameOf<&ScrollCase::name>());

TEST_F(ScrollBarSyncTest, AScrolledPanoramaMovesTheBarsAndKeepsInsideItsExtent) {
    fPanorama->ScrollBy(PMPoint(30, 20));
    ExpectInStep(20, 30);
    // Each axis is held by itself: 1000 becomes 200 across and 150 down. The next scroll, by
    // (-1000, -10), then gives 0 across and 150 - 10 = 140 down.
    fPanorama->ScrollTo(PMPoint(1000, 1000));
    ExpectInStep(150, 200);
    fPanorama->ScrollBy(PMPoint(-1000, -10));
    ExpectInStep(140, 0);
    // The horizontal bar scrolls only its own axis.
    ASSERT_TRUE(HostUI::Scroll(kHorizontalID, HostUI::ScrollAct::kToEnd, 0, fRoot).IsDone());
    ExpectInStep(140, 200);
}

TEST_F(ScrollBarSyncTest, AChangedExtentTakesTheBarsRangeAndHoldsTheValueInside) {
    ASSERT_TRUE(HostUI::Scroll(kVerticalID, HostUI::ScrollAct::kToEnd, 0, fRoot).IsDone());
    // The content shrinks to 120 points while scrolled to 150; told, the
    // bar's end becomes 70 and its value follows inside it.
    PMRect frame = fContent->GetFrame();
    // The frame's top is at -150 while the content is scrolled to its end, so the new bottom is
    // set from the top, at -30, and not from 0.
    frame.Bottom(frame.Top() + 120);
    fContent->SetFrame(frame);
    // A scroll to the position it already has makes the panorama apply the new extent: the end is
    // 120 - 50 = 70, so the position 150 is held at 70 and the bar follows.
    fPanorama->ScrollTo(fPanorama->GetContentLocationAtFrameOrigin());
    EXPECT_EQ(70, Bar(fVertical)->GetMaximum());
    ExpectInStep(70, 0);
    // A content lower than the view: nothing to scroll, the value stays 0.
    frame = fContent->GetFrame();
    frame.Bottom(frame.Top() + 20);
    fContent->SetFrame(frame);
    fPanorama->ScrollTo(PMPoint(0, 0));
    // The content is 20 high in a view of 50; the difference of -30 is held at 0, so the range
    // never turns negative.
    EXPECT_EQ(0, Bar(fVertical)->GetMaximum());
    // With nothing to scroll the act still counts as done and is not refused.
    ASSERT_TRUE(HostUI::Scroll(kVerticalID, HostUI::ScrollAct::kPageDown, 0, fRoot).IsDone());
    ExpectInStep(0, 0);
}

TEST_F(ScrollBarSyncTest, AValueSetWithoutTellingLeavesThePanoramaWhereItIs) {
    // The last argument turns the notice off, so the bar shows 60 while the panorama, which is not
    // told, stays at 0.
    Bar(fVertical)->SetValue(60, kTrue, kFalse);
    EXPECT_EQ(PMPoint(0, 0), fPanorama->GetContentLocationAtFrameOrigin());
    // The next change of the panorama brings the bar back to it.
    HostPanorama::NotifyChanged(fPanorama);
    ExpectInStep(0, 0);
}

TEST_F(ScrollBarSyncTest, UnboundTheBarsAndThePanoramaNoLongerFollowEachOther) {
    // TearDown unbinds once more after this test, so Unbind has to bear a second call.
    fSync->Unbind();
    EXPECT_EQ(nil, fSync->GetPanorama());
    EXPECT_EQ(nil, fSync->GetScrollBar(kTrue));
    // The bar itself still takes the value 40; just the link to the panorama is gone. The same
    // holds the other way round for the scroll by 10 below.
    ASSERT_TRUE(HostUI::Scroll(kVerticalID, HostUI::ScrollAct::kToValue, 40, fRoot).IsDone());
    EXPECT_EQ(PMPoint(0, 0), fPanorama->GetContentLocationAtFrameOrigin());
    fPanorama->ScrollBy(PMPoint(0, 10));
    EXPECT_EQ(40, Bar(fVertical)->GetValue());
}

TEST_F(ScrollBarSyncTest, ASynchroniserThatGoesWhileBoundLeavesNoObserverBehind) {
    fSync.reset();  // its last reference: it unbinds itself
    // An observer left on the bar or the panorama would be called on a destroyed object by this
    // scroll or the next one.
    ASSERT_TRUE(HostUI::Scroll(kVerticalID, HostUI::ScrollAct::kToValue, 40, fRoot).IsDone());
    fPanorama->ScrollBy(PMPoint(0, 10));
    EXPECT_EQ(40, Bar(fVertical)->GetValue());
    EXPECT_EQ(PMPoint(0, 10), fPanorama->GetContentLocationAtFrameOrigin());
}

TEST_F(ScrollBarSyncTest, BindingOnlyAVerticalBarLeavesTheHorizontalAxisAlone) {
    // Binding again without unbinding first replaces the binding from SetUp, so the horizontal bar
    // bound there is dropped.
    fSync->Bind(nil, fVertical, fPanorama);
    EXPECT_EQ(nil, fSync->GetScrollBar(kFalse));
    ASSERT_TRUE(HostUI::Scroll(kHorizontalID, HostUI::ScrollAct::kToValue, 50, fRoot).IsDone());
    EXPECT_EQ(PMPoint(0, 0), fPanorama->GetContentLocationAtFrameOrigin());
    // A widget that is no scroll bar is not bound; a nil panorama binds nothing.
    fSync->Bind(fContent, fVertical, fPanorama);
    EXPECT_EQ(nil, fSync->GetScrollBar(kFalse));
    fSync->Bind(fHorizontal, fVertical, nil);
    // The nil panorama drops the vertical bar too, though a valid bar was passed.
    EXPECT_EQ(nil, fSync->GetScrollBar(kTrue));
    ASSERT_TRUE(HostUI::Scroll(kVerticalID, HostUI::ScrollAct::kToValue, 30, fRoot).IsDone());
    EXPECT_EQ(PMPoint(0, 0), fPanorama->GetContentLocationAtFrameOrigin());
}

TEST_F(ScrollBarSyncTest, TheScrollActIsRefusedWhereNoUserCouldScroll) {
    const struct {
        WidgetID widget;
        UIResult::Status status;
        const char* reason;
    } cases[] = {
        {kButtonID, UIResult::kRefused, "widget 0x7F7A06 is a button, which takes no scroll"},
        {WidgetID(0x7F7AFF), UIResult::kNotFound, ""},
    };
    for (const auto& c : cases) {
        const UIResult r = HostUI::Scroll(c.widget, HostUI::ScrollAct::kToEnd, 0, fRoot);
        EXPECT_EQ(c.status, r.status) << r.reason;
        // An empty reason in the table means that the text is not compared, just the status.
        if (*c.reason) {
            EXPECT_EQ(c.reason, r.reason);
        }
    }
    fVertical->Disable();
    EXPECT_EQ(UIResult::kRefused, HostUI::Scroll(kVerticalID, HostUI::ScrollAct::kToEnd, 0, fRoot).status);
    // The bar is enabled again before it is hidden, so the second refusal can come from the hiding
    // alone.
    fVertical->Enable();
    fVertical->Hide();
    EXPECT_EQ(UIResult::kRefused, HostUI::Scroll(kVerticalID, HostUI::ScrollAct::kToEnd, 0, fRoot).status);
    ExpectInStep(0, 0);
}

TEST_F(ScrollBarSyncTest, ThePanoramasStepsAndSavedPerspective) {
    EXPECT_EQ(PMPoint(1, 1), fPanorama->GetPanoramaDelta());
    // One point less than the 100 x 50 view in each direction.
    EXPECT_EQ(PMPoint(99, 49), fPanorama->GetPanoramaDeltaMultiple());
    EXPECT_EQ(PMRect(0, 0, 300, 200), fPanorama->GetBounds());
    fPanorama->ScrollTo(PMPoint(20, 30));
    // The view's size is added to the position: 20 + 100 = 120 and 30 + 50 = 80.
    EXPECT_EQ(PMRect(20, 30, 120, 80), fPanorama->GetVisibleBounds());
    EXPECT_EQ(PMRect(0, 0, 300, 200), fPanorama->GetBounds());  // the same while scrolled
    fPanorama->SavePerspective();
    fPanorama->ScrollTo(PMPoint(0, 0));
    fPanorama->RestorePerspective();
    // The saved position was (20, 30), across then down; the check takes the vertical value first.
    // The bars follow a restored position as they follow a scroll.
    ExpectInStep(30, 20);
}

TEST_F(ScrollBarSyncTest, ARelatedWidgetIsTheNearestBesideOrAboveAndNeverItself) {
    InterfacePtr<IControlView> bar(WidgetTree::QueryRelatedWidget(fScrollPanel, kVerticalID));
    EXPECT_EQ(fVertical, bar.get());
    // The content has no sibling, so the search has to go up to the scrolling panel's level, where
    // the button stands beside it.
    InterfacePtr<IControlView> fromInside(WidgetTree::QueryRelatedWidget(fContent, kButtonID));
    EXPECT_TRUE(fromInside);
    InterfacePtr<IControlView> itself(WidgetTree::QueryRelatedWidget(fScrollPanel, kScrollPanelID));
    EXPECT_EQ(nil, itself.get());
    InterfacePtr<IControlView> none(WidgetTree::QueryRelatedWidget(fScrollPanel, WidgetID(0x7F7AFF)));
    EXPECT_EQ(nil, none.get());
    // The result is compared without an owning pointer, which is fine for the expected nil as
    // there is nothing to release.
    EXPECT_EQ(nil, WidgetTree::QueryRelatedWidget(fRoot, kVerticalID));  // a root has no relations
}

}  // namespace
