// The grid's panorama and its scroll bar observer on a scrolling panel of
// the image viewer's size (330 x 300 at top 8): how far a scroll may go
// for the content height, the extent and steps the scroll bar takes, and
// the binding of the bar from the observer's attach to its detach.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "DocumentTestSupport.h"
#include "HostRegistration.h"
#include "HostUI.h"
#include "IPanelControlData.h"
#include "IVGridPanorama.h"
#include "ObjectModel.h"
#include "WidgetTestSupport.h"
#include "WidgetData.h"
#include "ZantrixID.h"

namespace {

constexpr ClassID kTestGridPanelBoss = ClassID(0x7F7B01);
constexpr WidgetID kRootID(0x7F7B01);

class GridPanoramaTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        RegisterHostImpl<IVGenericPanelWithScrollBarPanorama>(kIVGenericPanelWithScrollBarPanoramaImpl);
        RegisterHostImpl<IVScrollBarObserver>(kIVScrollBarObserverImpl);
        ObjectModel::Get().DeclareClass(BossClassDecl{
            kTestGridPanelBoss,
            kPanelWidgetBoss,
            PMString("kTestGridPanelBoss"),
            kHostPluginID,
            {{IID_IPANORAMA, kIVGenericPanelWithScrollBarPanoramaImpl}, {IID_IOBSERVER, kIVScrollBarObserverImpl}}});
        fRoot.reset(widgettest::MakeWidget(kPanelWidgetBoss, WidgetKind::kPanel, kRootID, PMRect(0, 0, 520, 560)));
        ASSERT_TRUE(fRoot);
        fScrollPanel = widgettest::AddWidget(fRoot, kTestGridPanelBoss, WidgetKind::kPanel, kIVScrollPanelWidgetID,
                                             PMRect(166, 8, 496, 308));
        fListPanel = widgettest::AddWidget(fScrollPanel, kPanelWidgetBoss, WidgetKind::kPanel, kIVListPanelWidgetID,
                                           PMRect(0, 0, 330, 410));
        fPanorama = InterfacePtr<IPanorama>(fScrollPanel, IID_IPANORAMA);
        fObserver = InterfacePtr<IObserver>(fScrollPanel, IID_IOBSERVER);
        ASSERT_TRUE(fPanorama && fObserver);
        SetContentHeight(410);
    }
    void TearDown() override {
        if (fObserver) fObserver->AutoDetach();
        fObserver.reset();
        fPanorama.reset();
        if (InterfacePtr<IPanelControlData> children(fRoot, IID_IPANELCONTROLDATA); children) children->ReleaseAll();
        fRoot.reset();
        DocumentTest::TearDown();
    }

    IControlView* AddScrollBar() {
        return widgettest::AddWidget(fRoot, kScrollBarWidgetBoss, WidgetKind::kScrollBar, kIVScrollBarWidgetID,
                                     PMRect(500, 8, 512, 308));
    }
    void SetContentHeight(PMReal height) { IVGridScrolling::SetContentHeight(fScrollPanel, height); }
    PMReal Position() const { return fPanorama->GetContentLocationAtFrameOrigin().Y(); }

    InterfacePtr<IControlView> fRoot;
    IControlView* fScrollPanel = nil;
    IControlView* fListPanel = nil;
    InterfacePtr<IPanorama> fPanorama;
    InterfacePtr<IObserver> fObserver;
};

struct ConstrainCase {
    const char* name;
    PMReal contentHeight, from;
    PMPoint delta, expected;
};

// The end is the bounds' bottom (8 + the content height) less the view's
// 300 points: 118 for 410 points of thumbnails.
const ConstrainCase kConstrainCases[] = {
    {"InsideTheExtent", 410, 0, PMPoint(0, 20), PMPoint(0, 20)},
    {"CutAtTheEnd", 410, 100, PMPoint(0, 100), PMPoint(0, 18)},
    {"AtTheEndNoFurther", 410, 118, PMPoint(0, 20), PMPoint(0, 0)},
    {"CutAtTheTop", 410, 10, PMPoint(0, -20), PMPoint(0, -10)},
    {"TheHorizontalPartIsDropped", 410, 0, PMPoint(50, 20), PMPoint(0, 20)},
    {"ContentLowerThanTheViewStaysAtTheTop", 91, 0, PMPoint(0, 20), PMPoint(0, 0)},
    {"NoContentStaysAtTheTop", 0, 0, PMPoint(0, 100), PMPoint(0, 0)},
};

class GridConstrain : public GridPanoramaTest, public ::testing::WithParamInterface<ConstrainCase> {};

TEST_P(GridConstrain, ScrollsNeverAboveTheTopNorPastTheEnd) {
    const ConstrainCase& c = GetParam();
    SetContentHeight(c.contentHeight);
    fPanorama->ScrollTo(PMPoint(0, c.from));
    EXPECT_EQ(c.expected, fPanorama->ConstrainBy(c.delta));
    fPanorama->ScrollBy(c.delta);
    EXPECT_EQ(c.from + c.expected.Y(), Position());
    EXPECT_EQ(-Position(), fListPanel->GetFrame().Top());  // the list panel moves with the panorama
}

INSTANTIATE_TEST_SUITE_P(Heights, GridConstrain, ::testing::ValuesIn(kConstrainCases),
                         CaseNameOf<&ConstrainCase::name>());

TEST_F(GridPanoramaTest, TheExtentRunsFromZeroToTheFramesTopPlusTheContentHeight) {
    EXPECT_EQ(PMRect(166, 0, 496, 418), fPanorama->GetBounds());
    EXPECT_EQ(PMPoint(1, 20), fPanorama->GetPanoramaDelta());
    EXPECT_EQ(0, fPanorama->GetCentralBorderWhiteSpace());
    EXPECT_EQ(PMPoint(0, 70), fPanorama->ConstrainTo(PMPoint(50, 70)));
    // Perspectives are not kept: a restore leaves the position.
    fPanorama->ScrollBy(PMPoint(0, 40));
    fPanorama->SavePerspective();
    fPanorama->ScrollBy(PMPoint(0, -40));
    fPanorama->RestorePerspective();
    EXPECT_EQ(0, Position());
}

TEST_F(GridPanoramaTest, AttachedTheObserverTiesTheScrollBarToThePanorama) {
    IControlView* bar = AddScrollBar();
    fObserver->AutoAttach();
    InterfacePtr<IScrollBarControlData> data(bar, IID_ISCROLLBARCONTROLDATA);
    ASSERT_TRUE(data);
    EXPECT_EQ(0, data->GetMinimum());
    EXPECT_EQ(118, data->GetMaximum());
    EXPECT_EQ(300, data->GetPage());
    EXPECT_EQ(20, data->GetStep());

    // The user drags the bar to its end: the grid scrolls to the end.
    ASSERT_TRUE(HostUI::Scroll(kIVScrollBarWidgetID, HostUI::ScrollAct::kToEnd, 0, fRoot).IsDone());
    EXPECT_EQ(118, Position());
    EXPECT_EQ(-118, fListPanel->GetFrame().Top());
    // The wheel's way (the panorama scrolled) moves the bar.
    fPanorama->ScrollBy(PMPoint(0, -100));
    EXPECT_EQ(18, data->GetValue());
    // The scroll reset after a new content height: the bar takes the new
    // end and goes back to the top.
    SetContentHeight(1000);
    IVGridScrolling::ResetScroll(fScrollPanel);
    EXPECT_EQ(708, data->GetMaximum());
    EXPECT_EQ(0, data->GetValue());
    EXPECT_EQ(0, Position());

    // Detached, the bar no longer scrolls the grid.
    fObserver->AutoDetach();
    ASSERT_TRUE(HostUI::Scroll(kIVScrollBarWidgetID, HostUI::ScrollAct::kToEnd, 0, fRoot).IsDone());
    EXPECT_EQ(0, Position());
}

TEST_F(GridPanoramaTest, WithoutAScrollBarBesideItTheObserverBindsNothing) {
    fObserver->AutoAttach();
    fPanorama->ScrollBy(PMPoint(0, 50));
    EXPECT_EQ(50, Position());
    fObserver->AutoDetach();
    // A bar that comes later is bound at the next attach, once.
    IControlView* bar = AddScrollBar();
    fObserver->AutoAttach();
    fObserver->AutoAttach();
    ASSERT_TRUE(HostUI::Scroll(kIVScrollBarWidgetID, HostUI::ScrollAct::kToValue, 60, fRoot).IsDone());
    EXPECT_EQ(60, Position());
    InterfacePtr<IScrollBarControlData> data(bar, IID_ISCROLLBARCONTROLDATA);
    EXPECT_EQ(60, data->GetValue());
}

}  // namespace
