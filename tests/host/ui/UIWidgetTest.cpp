// Widgets and panels: what the resource file declares, the panel view's
// callbacks, the parent chain, the user's acts and their refusals.
#include "CaseName.h"
#include "IStringListControlData.h"
#include "ISubject.h"
#include "Panels.h"
#include "StringTables.h"
#include "UIResources.h"
#include "UITestSupport.h"
#include "WidgetData.h"

using namespace uitest;

namespace {

// Counts the changes a widget tells on one protocol.
class CountingObserver : public IObserver {
public:
    // The reference calls do nothing because the observer lives on the test's stack. A test must
    // detach it before it goes out of scope.
    IPMUnknown* QueryInterface(PMIID) const override { return nil; }
    void AddRef() const override {}
    void Release() const override {}
    void Update(const ClassID& change, ISubject*, const PMIID&, void*) override { changes.push_back(change); }
    std::vector<ClassID> changes;
};

}  // namespace

TEST_F(UIHostTest, PanelIsMadeFromItsDeclarationAndShownAtStart) {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kPanel));
    ASSERT_TRUE(panel);
    InterfacePtr<IStringData> made(panel, IID_ISTRINGDATA);
    InterfacePtr<IIntData> shown(panel, IID_IINTDATA);
    EXPECT_EQ(made->GetString(), PMString("made"));  // DoPostCreate ran
    EXPECT_EQ(shown->GetInt(), 1);                   // WindowShown ran once
    EXPECT_TRUE(panel->IsVisible());

    InterfacePtr<ITextControlData> label(FindWidget(kLabel), IID_ITEXTCONTROLDATA);
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->GetString().IsTranslatable());
    // The label stores a key marked translatable. GetDisplayString gives the text looked up for
    // it, while GetString would give the key.
    EXPECT_EQ(label->GetDisplayString().GetUTF8String(), "A label");
    InterfacePtr<IStringListControlData> entries(FindWidget(kDropDown), IID_ISTRINGLISTCONTROLDATA);
    InterfacePtr<IDropDownListController> selection(FindWidget(kDropDown), IID_IDROPDOWNLISTCONTROLLER);
    ASSERT_TRUE(entries && selection);
    EXPECT_EQ(entries->Length(), 3);
    EXPECT_EQ(selection->GetSelected(), 0);
    EXPECT_FALSE(FindWidget(kDisabledButton)->IsEnabled());
    const PMRect f = FindWidget(kEditBox)->GetFrame();
    // The resource file gives a frame as left, top, width and height. From [10, 180, 200, 20] the
    // width must be 200; were the third number read as the right edge, it would be 190.
    EXPECT_EQ(f.Top(), 180);
    EXPECT_EQ(f.Width(), 200);
}

TEST_F(UIHostTest, PanelSizeIsWhatItsViewAllowsAndShowingCallsTheView) {
    InterfacePtr<IPanelMgr> mgr(PanelUtils::QueryPanelMgr());
    // The call succeeds although the size is not taken as asked: the width of 200 becomes 340,
    // while the height of 500 is kept.
    ASSERT_EQ(mgr->ResizePanel(kPanel, PMPoint(200, 500)), kSuccess);
    const PMRect f = mgr->GetVisiblePanel(kPanel)->GetFrame();
    EXPECT_EQ(f.Width(), 340);
    EXPECT_EQ(f.Height(), 500);
    // A negative size is not adjusted like the narrow one above but refused.
    EXPECT_EQ(HostUI::ResizePanel(kPanel, PMPoint(-1, 10)).status, UIResult::kRefused);

    EXPECT_TRUE(HostUI::HidePanel(kPanel).IsDone());
    EXPECT_FALSE(mgr->IsPanelWithWidgetIDShown(kPanel));
    EXPECT_TRUE(HostUI::ShowPanel(kPanel).IsDone());
    InterfacePtr<IIntData> shown(mgr->GetVisiblePanel(kPanel), IID_IINTDATA);
    // One showing at the start and one now make 2; hiding the panel in between did not count.
    EXPECT_EQ(shown->GetInt(), 2);
    EXPECT_EQ(HostUI::ShowPanel(WidgetID(0x123)).status, UIResult::kNotFound);
}

TEST_F(UIHostTest, WidgetFindsItsPanelThroughItsParents) {
    IControlView* inner = FindWidget(kInnerButton);
    ASSERT_TRUE(inner);
    // The group is itself of the panel kind, so the search upwards stops there, at the nearest
    // panel. QueryRootView below goes on to the outermost view.
    InterfacePtr<IControlView> group(WidgetTree::QueryParentOfKind(inner, WidgetKind::kPanel));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetWidgetID(), kHiddenGroup);
    InterfacePtr<IControlView> root(WidgetTree::QueryRootView(inner));
    EXPECT_EQ(root->GetWidgetID(), kPanel);
    InterfacePtr<IPanelMgr> mgr(PanelUtils::QueryPanelMgr());
    // The panel manager answers with the panel at the top of the chain, not with the group that
    // directly holds the button.
    EXPECT_EQ(mgr->GetPanelFromWidgetID(kInnerButton)->GetWidgetID(), kPanel);
    // The panel's own children only at depth 0; the group's child needs depth 1.
    InterfacePtr<IPanelControlData> data(root, IID_IPANELCONTROLDATA);
    EXPECT_EQ(data->FindWidget(kInnerButton, 0), nil);
    EXPECT_EQ(data->FindWidget(kInnerButton, 1), inner);
}

TEST_F(UIHostTest, TypingChoosingAndTickingChangeTheWidgetAndTellItsObservers) {
    CountingObserver observer;
    InterfacePtr<ISubject> subject(FindWidget(kEditBox), IID_ISUBJECT);
    // Observes the text protocol only. The detach below has to name the same observer and
    // protocol.
    subject->AttachObserver(&observer, IID_ITEXTCONTROLDATA);
    // The typed text has the form of a string key on purpose: if it were marked translatable, it
    // could be looked up and shown as something else.
    ASSERT_TRUE(HostUI::TypeText(kEditBox, PMString("0x610000kLabelKey")).IsDone());
    subject->DetachObserver(&observer, IID_ITEXTCONTROLDATA);
    InterfacePtr<ITextControlData> text(FindWidget(kEditBox), IID_ITEXTCONTROLDATA);
    // Typed text is the user's: shown as typed, never looked up.
    EXPECT_FALSE(text->GetString().IsTranslatable());
    EXPECT_EQ(text->GetDisplayString().GetUTF8String(), "0x610000kLabelKey");
    // The 17 characters arrive as one change, not one for each character.
    EXPECT_EQ(observer.changes, std::vector<ClassID>{kTextChangeStateMessage});

    ASSERT_TRUE(HostUI::Choose(kDropDown, 2).IsDone());
    InterfacePtr<IDropDownListController> selection(FindWidget(kDropDown), IID_IDROPDOWNLISTCONTROLLER);
    EXPECT_EQ(selection->GetSelected(), 2);
    // An entry removed since leaves no selection.
    InterfacePtr<IStringListControlData> entries(FindWidget(kDropDown), IID_ISTRINGLISTCONTROLDATA);
    // Three entries become two, so the selected index 2 no longer exists. The selection does not
    // slip to a neighbour.
    entries->RemoveString(2);
    EXPECT_EQ(selection->GetSelected(), IDropDownListController::kNoSelection);

    ASSERT_TRUE(HostUI::Tick(kCheckBox, kTrue).IsDone());
    InterfacePtr<ITriStateControlData> box(FindWidget(kCheckBox), IID_ITRISTATECONTROLDATA);
    EXPECT_TRUE(box->IsSelected());
    ASSERT_TRUE(HostUI::Press(kCheckBox).IsDone());  // a press toggles a check box
    EXPECT_FALSE(box->IsSelected());
}

// The acts a user interface does not take: each is refused (or finds no
// widget), changes nothing and, when refused, is reported.
struct RefusalCase {
    const char* name;
    // Picks the HostUI call that the test makes.
    enum Act { kPress, kType, kChoose, kTick } act;
    WidgetID widget;
    // Read for kChoose only; the other acts carry 0.
    int32 index;
    UIResult::Status status;
    // Compared with the result's reason for both statuses, and with the logged event when the act
    // is refused.
    const char* reason;
};

class UIRefusalTest : public UIHostTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(UIRefusalTest, IsRefusedAndChangesNothing) {
    const RefusalCase& c = GetParam();
    // Looked up before the act. The press count is checked only where the widget offers boolean
    // data, since the cases also cover a label, a drop-down and an ID that no widget has.
    InterfacePtr<IBooleanControlData> button(FindWidget(c.widget), IID_IBOOLEANCONTROLDATA);
    UIResult r;
    switch (c.act) {
        case RefusalCase::kPress:
            r = HostUI::Press(c.widget);
            break;
        case RefusalCase::kType:
            r = HostUI::TypeText(c.widget, PMString("x"));
            break;
        case RefusalCase::kChoose:
            r = HostUI::Choose(c.widget, c.index);
            break;
        case RefusalCase::kTick:
            r = HostUI::Tick(c.widget, kTrue);
            break;
    }
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.reason, c.reason);
    if (button) {
        EXPECT_EQ(button->GetPressCount(), 0);
    }
    // SetUp emptied the log, so a "refused" event found here comes from this act.
    const UIEvent* refused = FindEvent("refused");
    if (c.status == UIResult::kRefused) {
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Find("reason")->text, c.reason);
    } else {
        // An act on a widget that is not found returns its reason but leaves no "refused" event.
        EXPECT_EQ(refused, nil);
    }
}

// The drop-down has three entries, so 0 to 2 can be chosen; 3 is the first index past them and -1
// lies before them. The button in the hidden group is refused because of the group it sits in, and
// the message gives that as the reason.
INSTANTIATE_TEST_SUITE_P(
    Acts, UIRefusalTest,
    ::testing::Values(RefusalCase{"PressDisabledButton", RefusalCase::kPress, kDisabledButton, 0, UIResult::kRefused,
                                  "widget 0x610003 is disabled"},
                      RefusalCase{"PressButtonInHiddenGroup", RefusalCase::kPress, kInnerButton, 0, UIResult::kRefused,
                                  "widget 0x610005 is in a hidden panel"},
                      RefusalCase{"PressLabel", RefusalCase::kPress, kLabel, 0, UIResult::kRefused,
                                  "widget 0x610009 is a label, which takes no press"},
                      RefusalCase{"TypeIntoDropDown", RefusalCase::kType, kDropDown, 0, UIResult::kRefused,
                                  "widget 0x610007 is a dropdown, which takes no typing"},
                      RefusalCase{"ChooseBeyondEntries", RefusalCase::kChoose, kDropDown, 3, UIResult::kRefused,
                                  "widget 0x610007 has no entry 3 (it has 3)"},
                      RefusalCase{"ChooseNegative", RefusalCase::kChoose, kDropDown, -1, UIResult::kRefused,
                                  "widget 0x610007 has no entry -1 (it has 3)"},
                      RefusalCase{"TickButton", RefusalCase::kTick, kLoginButton, 0, UIResult::kRefused,
                                  "widget 0x610001 is a button, which takes no tick"},
                      RefusalCase{"PressUnknownWidget", RefusalCase::kPress, WidgetID(0x61FFFF), 0, UIResult::kNotFound,
                                  "no widget 0x61FFFF in a shown panel"}),
    CaseNameOf<&RefusalCase::name>());

// Two different answers for one button: in a hidden panel it is not found, while in a shown panel
// but disabled it is found and refused. Once shown and enabled again it works as before, which the
// cancelled dialog proves.
TEST_F(UIHostTest, WidgetsOfAHiddenPanelAreNotThere) {
    ASSERT_TRUE(HostUI::HidePanel(kPanel).IsDone());
    EXPECT_EQ(HostUI::Press(kLoginButton).status, UIResult::kNotFound);
    ASSERT_TRUE(HostUI::ShowPanel(kPanel).IsDone());
    FindWidget(kLoginButton)->Disable();
    EXPECT_EQ(HostUI::Press(kLoginButton).status, UIResult::kRefused);
    FindWidget(kLoginButton)->Enable();
    // A script of a single cancel step, queued before the press that opens the dialog.
    HostScriptedDialogs::Push(kLoginView, {DialogStep{DialogStep::kCancel, {}, {}, 0}});
    EXPECT_TRUE(HostUI::Press(kLoginButton).IsDone());
    EXPECT_EQ(Status(), "cancelled");
}

TEST_F(UIHostTest, PanelDumpListsEveryWidgetWithItsStates) {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kPanel));
    // The checks look for fragments of the JSON, so widgets and fields that they do not mention
    // may change freely. Within a fragment the order of the fields and the number format, such as
    // 340.0, do matter.
    const std::string json = HostUI::DumpPanel(panel).ToJSON();
    EXPECT_NE(json.find("\"event\":\"panel\",\"panel\":\"0x610000\",\"shown\":true,\"size\":[340.0,400.0]"),
              std::string::npos)
        << json;
    // "text" is the stored key and "shown-text" what the user reads. The disabled button still
    // counts as shown.
    EXPECT_NE(json.find("{\"id\":\"0x610003\",\"kind\":\"button\",\"text\":\"0x610000kOffKey\",\"translatable\":true,"
                        "\"shown-text\":\"Off\",\"enabled\":false,\"shown\":true,\"frame\":[100.0,10.0,80.0,20.0]}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"entries\":[\"One\",\"Two\",\"Three\"],\"selected\":0"), std::string::npos) << json;
    // "made" is the text that the panel's own view stored when it was created.
    EXPECT_NE(json.find("\"string-data\":\"made\""), std::string::npos) << json;
}

// Format texts: the arguments replace ^1 to ^9 only when the text uses
// exactly the arguments given; otherwise the plain text stays.
struct FormatCase {
    const char* name;
    const char* text;
    std::vector<const char*> args;
    // The value ReplaceParameters must return.
    bool ok;
    // The text afterwards, also when the call returns false; then it equals the text passed in.
    const char* result;
};

// Needs no started host, as it works on strings alone.
class FormatTextTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTextTest, ReplacesOrKeepsThePlainText) {
    const FormatCase& c = GetParam();
    // Changed in place by the call, hence a fresh copy for each case.
    PMString text(c.text);
    std::vector<PMString> args;
    for (const char* a : c.args) args.emplace_back(a);
    EXPECT_EQ(StringTables::ReplaceParameters(text, args), c.ok);
    EXPECT_EQ(text.GetUTF8String(), c.result);
}

// "^^" stands for a plain caret, so "^^1 ^1" with x becomes "^1 x". Inserted text is not scanned
// again: the argument "^1" stays as it is. With one argument "^1 ^2" is left whole instead of
// becoming "a ^2", and an argument that the text never uses also makes the call return false.
INSTANTIATE_TEST_SUITE_P(Texts, FormatTextTest,
                         ::testing::Values(FormatCase{"OneArgument", "Log off ^1", {"ann"}, true, "Log off ann"},
                                           FormatCase{"TwoInAnyOrder", "^2 of ^1", {"a", "b"}, true, "b of a"},
                                           FormatCase{"ArgumentTwice", "^1 and ^1", {"x"}, true, "x and x"},
                                           FormatCase{"EscapedCaret", "^^1 ^1", {"x"}, true, "^1 x"},
                                           FormatCase{"TooFewArguments", "^1 ^2", {"a"}, false, "^1 ^2"},
                                           FormatCase{"UnusedArgument", "Log off", {"ann"}, false, "Log off"},
                                           FormatCase{"ArgumentInsideItsValue", "^1", {"^1"}, true, "^1"},
                                           FormatCase{"CaretAtEnd", "100^", {}, true, "100^"}),
                         CaseNameOf<&FormatCase::name>());

// Frame bindings: a panel of bound children (and a bound group with a
// bound child) resized through a sequence of sizes ends with the frames
// that one resize to the last size gives, however small it was on the way.
struct ResizeCase {
    const char* name;
    std::vector<PMPoint> sizes;  // the last is the size compared
};
// GoogleTest finds this function by the argument's type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.name; }

class FrameBindingTest : public UIHostTest, public ::testing::WithParamInterface<ResizeCase> {
protected:
    // A 300 x 200 panel: children bound left-right, right only,
    // top-bottom, on all sides and not at all, and a group bound
    // left-right holding a child bound left-right.
    InterfacePtr<IControlView> MakePanel() {
        // Unlike in the resource file, the last two numbers of a PMRect are the right and bottom
        // edges. This one starts at 0, 0, so they equal the width and height.
        InterfacePtr<IControlView> panel(Make(WidgetKind::kPanel, PMRect(0, 0, 300, 200), IControlView::kBindNone));
        InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
        // The first child, 10 to 290 in a panel 300 wide, leaves 10 at each side; the one bound on
        // all sides leaves 60 at each side. These distances are what a resize has to keep.
        const std::pair<PMRect, uint32> children[] = {
            {PMRect(10, 10, 290, 30), IControlView::kBindLeft | IControlView::kBindRight},
            {PMRect(250, 40, 290, 60), IControlView::kBindRight},
            {PMRect(10, 70, 50, 190), IControlView::kBindTop | IControlView::kBindBottom},
            {PMRect(60, 70, 240, 190),
             IControlView::kBindLeft | IControlView::kBindRight | IControlView::kBindTop | IControlView::kBindBottom},
            {PMRect(250, 70, 290, 90), IControlView::kBindNone},
        };
        for (const auto& [frame, binding] : children) {
            InterfacePtr<IControlView> child(Make(WidgetKind::kButton, frame, binding));
            // The local pointer ends with each pass, yet Frames reads the children after MakePanel
            // has returned, so the panel has to hold them itself.
            data->AddWidget(child);
        }
        InterfacePtr<IControlView> group(
            Make(WidgetKind::kPanel, PMRect(100, 100, 280, 180), IControlView::kBindLeft | IControlView::kBindRight));
        // Measured inside the group, which is 180 wide, the child from 20 to 160 leaves 20 at each
        // side. Resizing the outer panel has to reach it through the group.
        InterfacePtr<IControlView> inner(
            Make(WidgetKind::kButton, PMRect(20, 0, 160, 20), IControlView::kBindLeft | IControlView::kBindRight));
        InterfacePtr<IPanelControlData>(group, IID_IPANELCONTROLDATA)->AddWidget(inner);
        data->AddWidget(group);
        return panel;
    }
    static IControlView* Make(WidgetKind kind, const PMRect& frame, uint32 binding) {
        auto* view =
            static_cast<IControlView*>(ObjectModel::Get().CreateInstance(GetWidgetKindClass(kind), IID_ICONTROLVIEW));
        // All these views share one ID. That does no harm because Frames goes through them by
        // index and never looks up an ID.
        view->Init(WidgetID(0x7F7710), frame, 0);
        view->SetWidgetKind(kind);
        view->SetFrameBinding(binding);
        return view;
    }
    // Every frame below the panel, depth first.
    static std::vector<PMRect> Frames(IControlView* view) {
        std::vector<PMRect> frames;
        InterfacePtr<IPanelControlData> data(view, IID_IPANELCONTROLDATA);
        // A button has no panel data, so the loop ends at once and with it the recursion. For
        // MakePanel's panel this gives seven frames: five children, the group, then the child
        // inside it.
        for (int32 i = 0; data && i < data->Length(); ++i) {
            frames.push_back(data->GetWidget(i)->GetFrame());
            for (const PMRect& f : Frames(data->GetWidget(i))) frames.push_back(f);
        }
        return frames;
    }
};

// Two panels built alike take different ways to the same final size. Their frames must agree, so
// no rounding or cutting off at an earlier size may leave a trace.
TEST_P(FrameBindingTest, TheFramesFollowFromTheLastSizeAlone) {
    InterfacePtr<IControlView> once(MakePanel()), stepped(MakePanel());
    // Goes straight to the last size; the other panel takes each size in turn and ends with the
    // same one.
    once->Resize(GetParam().sizes.back(), kTrue);
    for (const PMPoint& size : GetParam().sizes) stepped->Resize(size, kTrue);
    const std::vector<PMRect> want = Frames(once), got = Frames(stepped);
    // The loop indexes both lists by the same number, so unequal lengths have to stop the test
    // here.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(want[i].Left(), got[i].Left()) << "widget " << i;
        EXPECT_EQ(want[i].Top(), got[i].Top()) << "widget " << i;
        EXPECT_EQ(want[i].Width(), got[i].Width()) << "widget " << i;
        EXPECT_EQ(want[i].Height(), got[i].Height()) << "widget " << i;
    }
    // Every width and height is at least 0 on the way.
    for (const PMRect& f : got) EXPECT_GE(f.Width(), 0);
}

// In the first case the child from 60 to 240 is 180 wide. Narrowing the panel from 300 to 20 takes
// away 280, but the width stops at 0. Adding the 280 back to that 0 would give 280 instead of 180,
// so the frames cannot be carried from one cut-off width to the next. The last case repeats a
// size, so its final resize changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameBindingTest,
    ::testing::Values(ResizeCase{"NarrowerThanTheMarginsAndBack", {PMPoint(20, 200), PMPoint(300, 200)}},
                      ResizeCase{"LowerThanTheMarginsAndBack", {PMPoint(300, 30), PMPoint(300, 200)}},
                      ResizeCase{"TinyThenWide", {PMPoint(0, 0), PMPoint(900, 700), PMPoint(500, 400)}},
                      ResizeCase{"ShrinkingInSteps", {PMPoint(200, 150), PMPoint(100, 100), PMPoint(60, 20)}},
                      ResizeCase{"ToTheSizeItHas", {PMPoint(10, 10), PMPoint(300, 200), PMPoint(300, 200)}}),
    CaseNameOf<&ResizeCase::name>());

// The counterpart to the test above: sizes passed on the way leave no trace, but a frame set by
// the program on the way does. It replaces the distances that were remembered for the child.
TEST_F(UIHostTest, AFrameSetBetweenResizesIsWhereTheNextResizeStarts) {
    InterfacePtr<IControlView> panel(static_cast<IControlView*>(
        ObjectModel::Get().CreateInstance(GetWidgetKindClass(WidgetKind::kPanel), IID_ICONTROLVIEW)));
    panel->Init(WidgetID(0x7F7711), PMRect(0, 0, 300, 200), 0);
    InterfacePtr<IControlView> child(static_cast<IControlView*>(
        ObjectModel::Get().CreateInstance(GetWidgetKindClass(WidgetKind::kButton), IID_ICONTROLVIEW)));
    child->Init(WidgetID(0x7F7712), PMRect(10, 10, 290, 30), 0);
    child->SetFrameBinding(IControlView::kBindLeft | IControlView::kBindRight);
    InterfacePtr<IPanelControlData>(panel, IID_IPANELCONTROLDATA)->AddWidget(child);
    // The panel loses 280 and the child is 280 wide, so its margins of 10 and 10 take up the whole
    // 20 and nothing is left for it.
    panel->Resize(PMPoint(20, 200), kTrue);
    EXPECT_EQ(child->GetFrame().Width(), 0);
    // Set at the left edge, 20 points from the narrow panel's right edge:
    // it keeps those distances.
    child->SetFrame(PMRect(0, 10, 0, 30));
    // The left distance is now 0 and the right one 20 - 0 = 20, so at 300 wide the child spans 0
    // to 280. The distances from before SetFrame would have given 10 to 290.
    panel->Resize(PMPoint(300, 200), kTrue);
    EXPECT_EQ(child->GetFrame().Left(), 0);
    EXPECT_EQ(child->GetFrame().Right(), 280);
}

// A panel's children after a sequence of additions (at an index, -1 for
// the end) and removals: the same order as a plain list given the same
// steps, each child's parent the panel; emptied, every child is orphaned
// and the panel takes children again.
struct ChildStep {
    // True adds a new child, false removes the one at the index.
    bool add;
    // For an addition, a negative index or one past the end means the end. A removal needs the
    // index of an existing child, because the test uses it unchecked on its own list.
    int32 index;
};
struct ChildStepsCase {
    const char* name;
    std::vector<ChildStep> steps;
};
void PrintTo(const ChildStepsCase& c, std::ostream* out) { *out << c.name; }

// Each child goes in at index 0 and pushes back those before it, so the final order is the reverse
// of the order of creation.
std::vector<ChildStep> ManyAddedAtTheFront(int n) {
    std::vector<ChildStep> steps;
    for (int i = 0; i < n; ++i) steps.push_back({true, 0});
    return steps;
}

class PanelChildrenTest : public UIHostTest, public ::testing::WithParamInterface<ChildStepsCase> {
protected:
    static IControlView* Make(WidgetKind kind, int32 n) {
        auto* view =
            static_cast<IControlView*>(ObjectModel::Get().CreateInstance(GetWidgetKindClass(kind), IID_ICONTROLVIEW));
        // The panel takes n = 0 and the children 1 and up, so that the IDs within a test differ.
        view->Init(WidgetID(0x7F7720 + n), PMRect(0, 0, 10, 10), 0);
        view->SetWidgetKind(kind);
        return view;
    }
    static IPMUnknown* ParentOf(IControlView* child) {
        InterfacePtr<IWidgetParent> parent(child, IID_IWIDGETPARENT);
        return parent ? parent->GetParent() : nil;
    }
};

TEST_P(PanelChildrenTest, KeepTheOrderOfTheStepsAndGoWhenEmptied) {
    InterfacePtr<IControlView> panel(Make(WidgetKind::kPanel, 0));
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    // GetParent hands out an IPMUnknown, so the panel is queried for the same interface and the
    // two pointers can be compared directly.
    InterfacePtr<IPMUnknown> panelBoss(panel, IID_IUNKNOWN);
    std::vector<InterfacePtr<IControlView>> made;  // every child, held to the end
    // The model that the panel is compared with. Plain pointers are enough, since the list above
    // keeps the children alive.
    std::vector<IControlView*> want;
    for (const ChildStep& step : GetParam().steps) {
        if (step.add) {
            made.emplace_back(Make(WidgetKind::kButton, static_cast<int32>(made.size()) + 1));
            data->AddWidget(made.back(), step.index);
            // The same rule for the index as AddWidget is held to. With one child in the list,
            // index 7 becomes 1, the end, and -1 does too.
            const size_t at = step.index < 0 || static_cast<size_t>(step.index) > want.size()
                                  ? want.size()
                                  : static_cast<size_t>(step.index);
            want.insert(want.begin() + static_cast<std::ptrdiff_t>(at), made.back().get());
        } else {
            // Fetched before the removal, as the index means another child, or none, afterwards.
            // The pointer stays valid because made still holds the child.
            IControlView* removed = data->GetWidget(step.index);
            data->RemoveWidget(step.index);
            EXPECT_EQ(ParentOf(removed), nullptr);
            want.erase(want.begin() + step.index);
        }
        // Checked after each step, not just at the end, so a failure points to the step that
        // caused it. Equal lengths are also needed for the loop below.
        ASSERT_EQ(data->Length(), static_cast<int32>(want.size()));
        for (size_t i = 0; i < want.size(); ++i) {
            // Index to child, child to index and child to parent must agree, since an addition or
            // removal in the middle shifts the children behind it.
            EXPECT_EQ(data->GetWidget(static_cast<int32>(i)), want[i]) << "child " << i;
            EXPECT_EQ(data->GetIndex(want[i]), static_cast<int32>(i)) << "child " << i;
            EXPECT_EQ(ParentOf(want[i]), panelBoss.get()) << "child " << i;
        }
        // One past the last child gives no widget, also when the panel is empty and the index is
        // 0.
        EXPECT_EQ(data->GetWidget(static_cast<int32>(want.size())), nullptr);
    }
    data->ReleaseAll();
    EXPECT_EQ(data->Length(), 0);
    // These are the children that were still in the panel; the ones removed earlier were checked
    // at their step.
    for (IControlView* child : want) EXPECT_EQ(ParentOf(child), nullptr);
    // Taken again after emptying, past the first two.
    for (size_t i = 0; i < 3 && i < made.size(); ++i) data->AddWidget(made[i]);
    // Fewer than three children may have been made, and in the case without steps there are none.
    EXPECT_EQ(data->Length(), static_cast<int32>(std::min<size_t>(3, made.size())));
    if (!made.empty()) {
        EXPECT_EQ(data->GetWidget(0), made[0].get());
    }
}

// In RemovedFromTheMiddleFrontAndEnd, with children numbered as made, 1 2 3 4 loses index 1 to
// give 1 3 4, then index 0 to give 3 4, then index 1 to give 3, and the last addition in front
// gives 5 3. DownToNoneAndGrownAgain reaches an empty panel by single removals, not by ReleaseAll,
// and then grows to 5 6 4 7.
INSTANTIATE_TEST_SUITE_P(
    Steps, PanelChildrenTest,
    ::testing::Values(ChildStepsCase{"None", {}}, ChildStepsCase{"One", {{true, -1}}},
                      ChildStepsCase{"TwoTheSecondInFront", {{true, -1}, {true, 0}}},
                      ChildStepsCase{"ThreeTheThirdBetween", {{true, -1}, {true, -1}, {true, 1}}},
                      ChildStepsCase{"IndexPastTheEndAddsAtTheEnd", {{true, -1}, {true, 7}, {true, 0}}},
                      ChildStepsCase{"RemovedFromTheMiddleFrontAndEnd",
                                     {{true, -1}, {true, -1}, {true, -1}, {true, -1}, {false, 1}, {false, 0},
                                      {false, 1}, {true, 0}}},
                      ChildStepsCase{"DownToNoneAndGrownAgain",
                                     {{true, -1}, {true, -1}, {true, -1}, {false, 2}, {false, 0}, {false, 0},
                                      {true, -1}, {true, 0}, {true, 1}, {true, -1}}},
                      ChildStepsCase{"FortyAddedAtTheFront", ManyAddedAtTheFront(40)}),
    CaseNameOf<&ChildStepsCase::name>());

// A panel of widgets made from one layout, as a grid holds its thumbnails
// (each a panel with a picture and a caption inside), emptied while some
// of them are held elsewhere: every widget leaves the panel in order, the
// held ones keep their parts, parents and data below them, and the panel
// filled again from the layout shows the new widgets in order.
struct LayoutGridCase {
    const char* name;
    // Also the number of cells in the second filling.
    int32 count;
    int32 heldEvery;  // widgets 0, heldEvery, 2 * heldEvery ... are held; 0: none
};
void PrintTo(const LayoutGridCase& c, std::ostream* out) { *out << c.name; }

class PanelOfLayoutWidgetsTest : public UIHostTest, public ::testing::WithParamInterface<LayoutGridCase> {
protected:
    // The layout is found again by this number together with the plug-in's ID.
    static constexpr RsrcID kCellView = 1390;
    static constexpr WidgetID kCell = WidgetID(0x7F7780);
    static constexpr WidgetID kCellPanel = WidgetID(0x7F7781);
    static constexpr WidgetID kCellPicture = WidgetID(0x7F7782);
    static constexpr WidgetID kCellCaption = WidgetID(0x7F7783);

    void SetUp() override {
        // The host has to be running before the layout is declared, so the base comes first.
        UIHostTest::SetUp();
        WidgetLayoutDecl layout;
        layout.plugin = kTestUIPluginID;
        layout.view = kCellView;
        layout.id = kCell;
        layout.size = PMPoint(60, 76);
        // Names no kind and no parent: it is the outermost part and the other two name it as
        // theirs. The test later asks it for its children, so it has to be a panel.
        WidgetDecl panel;
        panel.id = kCellPanel;
        panel.frame = PMRect(0, 0, 60, 76);
        WidgetDecl picture;
        picture.id = kCellPicture;
        picture.kind = WidgetKind::kPicture;
        picture.parent = kCellPanel;
        picture.frame = PMRect(4, 2, 56, 54);
        WidgetDecl caption;
        caption.id = kCellCaption;
        caption.kind = WidgetKind::kText;
        caption.parent = kCellPanel;
        caption.frame = PMRect(0, 56, 60, 74);
        // The captions are plain names such as "cell 3", not keys to look up.
        caption.translatable = kFalse;
        // The panel stands before the parts that name it as parent. The picture comes before the
        // caption, and the test expects them at indices 0 and 1 in that order.
        layout.widgets = {panel, picture, caption};
        std::string error;
        ASSERT_TRUE(HostUIResources::DeclareWidgetLayout(layout, &error)) << error;
    }
    // The first condition also keeps the remainder from being taken by 0. With heldEvery 7 and 300
    // cells, the cells 0, 7 and so on up to 294 are held, 43 in all.
    static bool IsHeld(int32 index) { return GetParam().heldEvery > 0 && index % GetParam().heldEvery == 0; }
    // A cell from the layout, its caption naming it.
    static IControlView* MakeCell(const std::string& name) {
        // Every call builds a new cell with its own parts, so each caption can be set
        // independently.
        IControlView* cell = HostUIResources::CreateWidgetFromLayout(kTestUIPluginID, kCellView);
        if (!cell) return nil;
        InterfacePtr<IPanelControlData> parts(cell, IID_IPANELCONTROLDATA);
        // The caption lies two levels down, below the cell's inner panel, so the search has to go
        // through all levels.
        InterfacePtr<ITextControlData> caption(parts ? parts->FindWidget(kCellCaption, IPanelControlData::kSearchAllLevels)
                                                     : nil,
                                               IID_ITEXTCONTROLDATA);
        if (caption) caption->SetString(PMString(name.c_str()), kFalse, kFalse);
        return cell;
    }
    static std::string CaptionOf(IControlView* cell) {
        InterfacePtr<IPanelControlData> parts(cell, IID_IPANELCONTROLDATA);
        InterfacePtr<ITextControlData> caption(parts ? parts->FindWidget(kCellCaption, IPanelControlData::kSearchAllLevels)
                                                     : nil,
                                               IID_ITEXTCONTROLDATA);
        // The fallback differs from the names the cells are given, so a lost caption fails the
        // comparison.
        return caption ? caption->GetString().GetUTF8String() : std::string("(no caption)");
    }
    static IPMUnknown* ParentOf(IControlView* child) {
        InterfacePtr<IWidgetParent> parent(child, IID_IWIDGETPARENT);
        return parent ? parent->GetParent() : nil;
    }
};

TEST_P(PanelOfLayoutWidgetsTest, EmptiedAllLeaveInOrderAndTheHeldKeepTheirParts) {
    const int32 count = GetParam().count;
    InterfacePtr<IControlView> grid(static_cast<IControlView*>(
        ObjectModel::Get().CreateInstance(GetWidgetKindClass(WidgetKind::kPanel), IID_ICONTROLVIEW)));
    ASSERT_TRUE(grid);
    grid->Init(WidgetID(0x7F7790), PMRect(0, 0, 330, 400), 0);
    InterfacePtr<IPanelControlData> cells(grid, IID_IPANELCONTROLDATA);
    ASSERT_TRUE(cells);
    // These extra references are what keeps a cell alive once the grid has let it go.
    std::vector<InterfacePtr<IControlView>> held;
    // Maps a place in held to the cell's first index. With every other cell held, held[1] is cell
    // 2.
    std::vector<int32> heldAt;
    for (int32 i = 0; i < count; ++i) {
        // This pointer ends with the pass, so a cell that is not held is kept by the grid alone
        // and can go when the grid is emptied.
        InterfacePtr<IControlView> cell(MakeCell("cell " + std::to_string(i)));
        ASSERT_TRUE(cell) << i;
        cells->AddWidget(cell);
        if (IsHeld(i)) {
            held.push_back(cell);
            heldAt.push_back(i);
        }
    }
    ASSERT_EQ(cells->Length(), count);

    cells->ReleaseAll();
    EXPECT_EQ(cells->Length(), 0);
    EXPECT_EQ(cells->GetWidget(0), nullptr);
    // Cells held elsewhere must leave the grid but lose nothing below them. Taking a cell apart
    // together with its unheld neighbours would show here as a missing part, parent or caption.
    for (size_t h = 0; h < held.size(); ++h) {
        IControlView* cell = held[h];
        EXPECT_EQ(ParentOf(cell), nullptr) << "cell " << heldAt[h];
        EXPECT_EQ(cell->GetWidgetID(), kCell);
        EXPECT_EQ(CaptionOf(cell), "cell " + std::to_string(heldAt[h]));
        // The cell's own parts stay below it.
        InterfacePtr<IPanelControlData> parts(cell, IID_IPANELCONTROLDATA);
        ASSERT_TRUE(parts);
        // The cell made from the layout carries the layout's ID, and its single child is the
        // declared panel, which in turn holds the picture and the caption.
        ASSERT_EQ(parts->Length(), 1);
        IControlView* inner = parts->GetWidget(0);
        EXPECT_EQ(inner->GetWidgetID(), kCellPanel);
        InterfacePtr<IPMUnknown> cellBoss(cell, IID_IUNKNOWN);
        // Leaving the grid clears the cell's own parent but not the link from its part up to it.
        EXPECT_EQ(ParentOf(inner), cellBoss.get());
        InterfacePtr<IPanelControlData> innerParts(inner, IID_IPANELCONTROLDATA);
        ASSERT_TRUE(innerParts);
        ASSERT_EQ(innerParts->Length(), 2);
        EXPECT_EQ(innerParts->GetWidget(0)->GetWidgetID(), kCellPicture);
        EXPECT_EQ(innerParts->GetWidget(1)->GetWidgetID(), kCellCaption);
    }

    // Filled again: the new cells in order, the held ones not among them.
    for (int32 i = 0; i < count; ++i) {
        // The new captions start with "again", so an old cell turning up in the grid would be
        // noticed.
        InterfacePtr<IControlView> cell(MakeCell("again " + std::to_string(i)));
        ASSERT_TRUE(cell) << i;
        cells->AddWidget(cell);
    }
    ASSERT_EQ(cells->Length(), count);
    InterfacePtr<IPMUnknown> gridBoss(grid, IID_IUNKNOWN);
    for (int32 i = 0; i < count; ++i) {
        // The caption proves the order, the index proves that the search by pointer agrees with
        // it, and the parent proves that the new cell belongs to this grid.
        IControlView* cell = cells->GetWidget(i);
        EXPECT_EQ(CaptionOf(cell), "again " + std::to_string(i));
        EXPECT_EQ(cells->GetIndex(cell), i);
        EXPECT_EQ(ParentOf(cell), gridBoss.get());
    }
    // The held cells are still alive, so no new cell can have taken over one of their addresses,
    // and -1 means that the grid really does not contain them.
    for (IControlView* cell : held) EXPECT_EQ(cells->GetIndex(cell), -1);
    // The second emptying runs with no new cell held, the opposite of the first in the cases that
    // hold some.
    cells->ReleaseAll();
    EXPECT_EQ(cells->Length(), 0);
}

// NoCell empties a grid that never had a child. ThreeCellsTheFirstHeld uses a step equal to the
// count, so index 0 alone is held. The two large cases repeat the checks with hundreds of cells,
// one with held cells scattered among the rest and one without.
INSTANTIATE_TEST_SUITE_P(
    Grids, PanelOfLayoutWidgetsTest,
    ::testing::Values(LayoutGridCase{"NoCell", 0, 0}, LayoutGridCase{"OneCellHeld", 1, 1},
                      LayoutGridCase{"TwoCellsNoneHeld", 2, 0}, LayoutGridCase{"ThreeCellsTheFirstHeld", 3, 3},
                      LayoutGridCase{"FourCellsEveryOtherHeld", 4, 2},
                      LayoutGridCase{"FiveCellsAllHeld", 5, 1},
                      LayoutGridCase{"ThreeHundredCellsEverySeventhHeld", 300, 7},
                      LayoutGridCase{"TwoThousandCellsNoneHeld", 2000, 0}),
    CaseNameOf<&LayoutGridCase::name>());
