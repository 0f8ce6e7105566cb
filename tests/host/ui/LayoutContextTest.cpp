// The layout side: the active context follows the front document, pages
// are shown through the page command, and selections round trip through
// the selection utilities, the suites and the layout target.
#include "LayoutContext.h"

#include "Appearance.h"
#include "ISession.h"
#include "ISubject.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "Stories.h"
#include "TextModel.h"

#include "ExtrasTestSupport.h"

namespace {

// Keeps one IActiveContext for the length of a test, so the tests that use it ask the same object
// again after documents open, come to the front or close. What they check is that its answers
// follow the host's state, not that a newly queried context is right.
class LayoutContextTest : public UIExtrasTest {
protected:
    void SetUp() override {
        UIExtrasTest::SetUp();
        context = InterfacePtr<IActiveContext>(HostLayout::QueryActiveContext());
        ASSERT_TRUE(context);
    }
    void TearDown() override {
        // The context's reference is given back before the base fixture tears down, so it is not
        // held past that point.
        context = InterfacePtr<IActiveContext>();
        UIExtrasTest::TearDown();
    }
    // A rectangle on the page with the label QuorvaneID = id.
    UID Frame(const UIDRef& doc, int32 page, const char* id, PMReal x = 10) {
        // x is the left edge and the frame is 40 by 40, so the default spans 10 to 50 both ways.
        // The label is set afterwards, because it needs the UID that the creation returns. Labels
        // need not be unique: several tests give two or more frames the same one.
        const UID uid = HostPageItems::CreateRectangle(Page(doc, page), PMRect(x, 10, x + 40, 50));
        HostLabels::SetLabel(Ref(doc, uid), PMString("QuorvaneID"), PMString(id));
        return uid;
    }
    // Turns each recorded selection event into one line of UIDs, each followed by a blank, so that
    // one comparison covers both the order of the events and the order within each selection.
    // Items 7 and 9 give "7 9 "; an emptied selection gives "". Each event must carry an "items"
    // field, since the result of Find is used directly.
    static std::vector<std::string> SelectionEvents() {
        std::vector<std::string> out;
        for (const UIEvent& e : EventsOf("selection")) {
            std::string line;
            for (const std::string& uid : e.Find("items")->texts) line += uid + " ";
            out.push_back(line);
        }
        return out;
    }
    InterfacePtr<IActiveContext> context;
};

TEST_F(LayoutContextTest, WithoutALayoutThereIsNoViewAndNoSelection) {
    EXPECT_EQ(UIDRef::gNull, context->GetContextDocument());
    EXPECT_EQ(nil, context->GetContextView());
    EXPECT_EQ(nil, context->GetContextSelection());
    const UIDRef windowless = NewDoc();  // made without a layout window
    // A document without a window changes only the first of the three answers: the context names
    // it, while the view and the selection stay nil.
    EXPECT_EQ(windowless, context->GetContextDocument());
    EXPECT_EQ(nil, context->GetContextView());
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    ASSERT_TRUE(utils);
    EXPECT_EQ(nil, utils->GetActiveSelection());
    EXPECT_EQ(nil, utils->QuerySuite<ILayoutSelectionSuite>());
    // The frame exists and lies in the front document, and page 0 exists too, so both failures
    // come from the absent layout and not from a bad argument.
    EXPECT_EQ(kFailure, HostLayout::SelectItems(UIDList(Ref(windowless, Frame(windowless, 0, "a")))));
    EXPECT_EQ(kFailure, HostLayout::ShowPage(0));
}

TEST_F(LayoutContextTest, ThePageCommandMakesAPageAndItsSpreadCurrent) {
    const UIDRef doc = HostLayout::NewDocument();
    ASSERT_NE(UIDRef::gNull, doc);
    // Together with the page the document starts with, this gives pages 0 to 2. So 2 is the last
    // index ShowPage can reach and 3 the first it refuses.
    HostPages::CreatePages(Ref(doc, HostSpreads::GetNthSpread(doc, 0)), -1, 2);
    // The view is fetched once and read again after every ShowPage, so the page change has to
    // arrive in this same object.
    ILayoutControlData* view = context->GetContextView();
    ASSERT_NE(nil, view);
    EXPECT_EQ(Page(doc, 0).GetUID(), view->GetPage());
    // The setup ran commands of its own; clearing the journal makes the count of one below belong
    // to ShowPage alone.
    CmdUtils::ClearJournal();
    EXPECT_EQ(kSuccess, HostLayout::ShowPage(2));
    EXPECT_EQ(1, CountCommands(kSetLayoutPageCmdBoss));
    EXPECT_EQ(Page(doc, 2).GetUID(), view->GetPage());
    EXPECT_EQ(HostSpreads::GetSpreadOf(Page(doc, 2)), view->GetSpread());
    EXPECT_EQ(HostLayers::GetActiveLayer(doc), view->GetActiveLayer());
    EXPECT_EQ(kFailure, HostLayout::ShowPage(3));
    // A master page is a real page in the same database, yet it cannot be shown. Neither this
    // refusal nor that of page 3 may move the view off page 2.
    const UIDRef master(doc.GetDataBase(),
                        HostSpreads::GetNthPage(Ref(doc, HostMasters::GetNthMasterSpread(doc, 0)), 0));
    EXPECT_EQ(kFailure, HostLayout::ShowPage(master));
    EXPECT_EQ(Page(doc, 2).GetUID(), view->GetPage());
}

TEST_F(LayoutContextTest, LongSelectionsKeepOrderAndHoldEachItemOnce) {
    const UIDRef doc = HostLayout::NewDocument();
    // The steps name frames by their position in this vector. All sixty share one label, so only
    // their UIDs tell them apart.
    std::vector<UID> frames;
    for (int32 i = 0; i < 60; ++i) frames.push_back(Frame(doc, 0, "F", 10 + i));
    // Each step: the action and the frames asked for, by number (repeats
    // and overlaps with the selection included), and the selection after.
    struct Step {
        SelectionAction action;
        std::vector<int> asked;
        std::vector<int> after;
    };
    std::vector<int> first40, second, evens;
    for (int i = 0; i < 40; ++i) first40.push_back(i);
    for (int i = 39; i >= 0; --i) second.push_back(i);  // the same, again, reversed
    for (int i = 0; i < 60; i += 2) evens.push_back(i);
    // Eighty requests for forty frames: 0 to 39, then 39 down to 0. The first mention gives a
    // frame its place and the repeats neither move nor double it, so first40 is expected.
    std::vector<int> asked40 = first40;
    asked40.insert(asked40.end(), second.begin(), second.end());
    std::vector<int> plusTail = first40;
    for (int i = 59; i >= 40; --i) plusTail.push_back(i);
    // Removing keeps the order of what stays: 1, 3 and so on to 39, then 59, 57 and so on down to
    // 41.
    std::vector<int> odds;
    for (int i : plusTail)
        if (i % 2) odds.push_back(i);
    // Asks for 59 down to 30. Frames 39 to 30 are already selected and keep their places, so the
    // result is 0 to 39 followed by 59 down to 40, which is plusTail.
    std::vector<int> tail;
    for (int i = 59; i >= 30; --i) tail.push_back(i);
    // Frames that were removed and added again go to the end, not back to their former places: the
    // odd ones first, then 0, 2 and so on to 58.
    std::vector<int> oddsThenEvens = odds;
    for (int i : evens) oddsThenEvens.push_back(i);
    // The steps act on one selection in this order, and an adding or removing step starts from
    // what the step before left, so they cannot be reordered alone. The fifth removes everything,
    // which still counts as success, and the last shows that 5 asked for three times is held once.
    const Step steps[] = {
        {kReplaceSelection, asked40, first40},     {kAddToSelection, tail, plusTail},
        {kRemoveFromSelection, evens, odds},       {kAddToSelection, evens, oddsThenEvens},
        {kRemoveFromSelection, oddsThenEvens, {}}, {kReplaceSelection, {5, 5, 5}, {5}},
    };
    for (size_t s = 0; s < sizeof(steps) / sizeof(steps[0]); ++s) {
        UIDList asked(doc.GetDataBase());
        for (int i : steps[s].asked) asked.Append(frames[static_cast<size_t>(i)]);
        // A failed step ends the test, because the steps after it would start from the wrong
        // selection.
        ASSERT_EQ(kSuccess, HostLayout::SelectItems(asked, steps[s].action)) << "step " << s;
        const UIDList selected = HostLayout::GetSelectedItems();
        std::vector<UID> got, want;
        for (int32 i = 0; i < selected.Length(); ++i) got.push_back(selected[i]);
        for (int i : steps[s].after) want.push_back(frames[static_cast<size_t>(i)]);
        EXPECT_EQ(want, got) << "step " << s;
    }
}

TEST_F(LayoutContextTest, SelectionsRoundTripThroughTheSuitesAndTheLayoutTarget) {
    const UIDRef doc = HostLayout::NewDocument();
    const UID a = Frame(doc, 0, "A", 10), b = Frame(doc, 0, "B", 100), c = Frame(doc, 0, "B", 200);
    // b and c share the label "B", and the first two hits must come in the order the frames were
    // made. The search for "b" below finds nothing, so label values are matched by case.
    EXPECT_EQ((std::vector<UID>{b, c}), (std::vector<UID>{HostLayout::FindItemsByLabels({{"QuorvaneID", "B"}})[0],
                                                          HostLayout::FindItemsByLabels({{"QuorvaneID", "B"}})[1]}));
    EXPECT_TRUE(HostLayout::FindItemsByLabels({{"QuorvaneID", "b"}}).IsEmpty());

    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ILayoutSelectionSuite> suite(utils->QuerySuite<ILayoutSelectionSuite>());
    ASSERT_TRUE(suite);
    // With a layout open there is a manager even while nothing is selected. A nil manager means no
    // layout; an empty selection is told by SelectionExists.
    ISelectionManager* manager = utils->GetActiveSelection();
    ASSERT_NE(nil, manager);
    EXPECT_FALSE(manager->SelectionExists());

    // b goes in before a, so the order asked for differs from the order of creation. The three
    // calls below then give b a, b a c and a c; the first goes through the suite and the others
    // through HostLayout, and both must act on the same selection.
    UIDList ab(doc.GetDataBase());
    ab.Append(b);
    ab.Append(a);
    EXPECT_EQ(kSuccess, suite->SelectPageItems(ab, kReplaceSelection, kScrollIntoViewIfNecessary));
    EXPECT_EQ(kSuccess, HostLayout::SelectItems(UIDList(Ref(doc, c)), kAddToSelection));
    EXPECT_EQ(kSuccess, HostLayout::SelectItems(UIDList(Ref(doc, b)), kRemoveFromSelection));
    EXPECT_TRUE(manager->SelectionExists());

    // What a plug-in's suite on the abstract selection reads: the layout
    // selection's target, through the integrator.
    InterfacePtr<IIntegratorTarget> integrator(manager, UseDefaultIID());
    ASSERT_TRUE(integrator);
    std::vector<IPMUnknown*> targets = integrator->QueryConcreteSuites(IID_ILAYOUTTARGET);
    ASSERT_EQ(1u, targets.size());
    // The vector holds plain IPMUnknown pointers, so this cast rests on the interface ID asked for
    // above and the two must be changed together.
    InterfacePtr<ILayoutTarget> target(static_cast<ILayoutTarget*>(targets[0]));
    const UIDList selected = target->GetUIDList(kStripStandoffs, kDontStripIfParentLocked);
    ASSERT_EQ(2, selected.Length());
    EXPECT_EQ(a, selected[0]);
    EXPECT_EQ(c, selected[1]);

    // Deleting a also takes it out of the selection and leaves c. This sends no selection event:
    // the list expected below goes straight from a c to the empty selection made by DeselectAll.
    HostPageItems::Delete(UIDList(Ref(doc, a)));
    EXPECT_EQ(1, HostLayout::GetSelectedItems().Length());
    manager->DeselectAll();
    EXPECT_TRUE(HostLayout::GetSelectedItems().IsEmpty());
    EXPECT_FALSE(manager->SelectionExists());
    // The events carry UIDs as decimal text, so the expected lines are built from the same
    // numbers.
    const std::string A = std::to_string(a.Get()), B = std::to_string(b.Get()), C = std::to_string(c.Get());
    EXPECT_EQ((std::vector<std::string>{B + " " + A + " ", B + " " + A + " " + C + " ", A + " " + C + " ", ""}),
              SelectionEvents());

    // Items of another document, or no page items, are not selected.
    const UIDRef other = NewDoc();
    // The document with the layout must be in front here. With the windowless one in front,
    // SelectItems would fail for lack of a layout, and the two refusals below would prove nothing
    // about the items.
    HostDocuments::SetFrontDocument(doc);
    EXPECT_EQ(kFailure, HostLayout::SelectItems(UIDList(Ref(other, Frame(other, 0, "X")))));
    EXPECT_EQ(kFailure, HostLayout::SelectItems(UIDList(Page(doc, 0))));
    EXPECT_TRUE(HostLayout::GetSelectedItems().IsEmpty());
}

TEST_F(LayoutContextTest, ItemsInLockedGroupsAreLeftOutOnlyWhenAsked) {
    const UIDRef doc = HostLayout::NewDocument();
    UIDList pair(doc.GetDataBase());
    pair.Append(Frame(doc, 0, "A", 10));
    pair.Append(Frame(doc, 0, "B", 100));
    const UID group = HostPageItems::Group(pair);
    ASSERT_TRUE(group.IsValid());
    // The lock is on the group, not on the two selected frames, so the target has to look at their
    // parent. Selecting them still works; only a list asked for with kStripIfParentLocked drops
    // both, going from 2 to 0.
    HostAppearance::SetLockedDirect(Ref(doc, group), kTrue);
    ASSERT_EQ(kSuccess, HostLayout::SelectItems(pair));
    // This target is created straight from the boss class and not reached through a selection
    // manager, yet it has to report the current selection.
    InterfacePtr<ILayoutTarget> target(
        static_cast<ILayoutTarget*>(ObjectModel::Get().CreateInstance(kLayoutSelectionBoss, IID_ILAYOUTTARGET)));
    ASSERT_TRUE(target);
    EXPECT_EQ(2, target->GetUIDList(kDontStripStandoffs, kDontStripIfParentLocked).Length());
    EXPECT_EQ(0, target->GetUIDList(kDontStripStandoffs, kStripIfParentLocked).Length());
}

TEST_F(LayoutContextTest, EachDocumentKeepsItsSelectionAndTheContextTellsOfTheFrontDocument) {
    struct Watcher : CObserver {
        explicit Watcher() : CObserver(nil) {}
        // changedBy is an untyped pointer, so it is read as an ActiveContextChange only once both
        // the protocol and the message have matched.
        void Update(const ClassID& change, ISubject*, const PMIID& protocol, void* changedBy) override {
            if (protocol == IID_IACTIVECONTEXT && change == kActiveDocumentChangedMessage)
                interfaces.push_back(static_cast<ActiveContextChange*>(changedBy)->changedInterface);
        }
        std::vector<PMIID> interfaces;
    } watcher;
    InterfacePtr<ISubject> subject(context, UseDefaultIID());
    ASSERT_TRUE(subject);
    // Attached before the first document opens, so that this change is recorded as well.
    subject->AttachObserver(&watcher, IID_IACTIVECONTEXT);

    const UIDRef first = HostLayout::NewDocument();
    const UID a = Frame(first, 0, "A");
    ASSERT_EQ(kSuccess, HostLayout::SelectItems(UIDList(Ref(first, a))));
    const UIDRef second = HostLayout::NewDocument();
    // The second document is in front now with an empty selection of its own, while a stays
    // selected in the first and is found again when that one returns to the front.
    EXPECT_TRUE(HostLayout::GetSelectedItems().IsEmpty());
    HostLayout::NotifyContextChanges();
    HostLayout::NotifyContextChanges();  // nothing changed since
    HostDocuments::SetFrontDocument(first);
    HostLayout::NotifyContextChanges();
    ASSERT_EQ(1, HostLayout::GetSelectedItems().Length());
    EXPECT_EQ(a, HostLayout::GetSelectedItems()[0]);
    HostDocuments::CloseDocument(first);
    HostLayout::NotifyContextChanges();
    EXPECT_EQ(second, context->GetContextDocument());
    EXPECT_TRUE(HostLayout::GetSelectedItems().IsEmpty());
    // Detached while the watcher, a local object, still exists. Its four entries match the four
    // changes of front document: first opened, second opened, first brought back, first closed.
    // The repeated notification adds none.
    subject->DetachObserver(&watcher, IID_IACTIVECONTEXT);
    EXPECT_EQ((std::vector<PMIID>{IID_IDOCUMENT, IID_IDOCUMENT, IID_IDOCUMENT, IID_IDOCUMENT}), watcher.interfaces);
}

TEST_F(LayoutContextTest, ATextSelectionReplacesTheLayoutSelection) {
    const UIDRef doc = HostLayout::NewDocument();
    const UID frame = HostPageItems::CreateTextFrame(Page(doc, 0), PMRect(10, 10, 200, 100));
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(Ref(doc, frame)));
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("Hello")));
    // The frame is selected first, so that the text selection has a layout selection to replace.
    ASSERT_EQ(kSuccess, HostLayout::SelectItems(UIDList(Ref(doc, frame))));
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ITextSelectionSuite> text(utils->QuerySuite<ITextSelectionSuite>());
    ASSERT_TRUE(text);
    EXPECT_EQ(kSuccess, text->SetTextSelection(story, 5, 0));  // the insertion point before the final return
    EXPECT_TRUE(HostLayout::GetSelectedItems().IsEmpty());
    UIDRef s;
    // Starting at -1 shows that the call itself wrote the 5 and the 0 expected below.
    int32 start = -1, length = -1;
    ASSERT_TRUE(text->GetTextSelection(&s, &start, &length));
    EXPECT_EQ(story, s);
    EXPECT_EQ(5, start);
    EXPECT_EQ(0, length);
    // "Hello" and the final return make six characters. An insertion point at 6 would lie behind
    // the return and is refused; 2 + 5 = 7 runs past the end; 1 + 5 = 6 just fits and takes in the
    // return.
    EXPECT_EQ(kFailure, text->SetTextSelection(story, 6, 0));
    EXPECT_EQ(kFailure, text->SetTextSelection(story, 2, 5));
    EXPECT_EQ(kSuccess, text->SetTextSelection(story, 1, 5));
    const UIEvent dump = HostLayout::DumpLayout();
    ASSERT_NE(nil, dump.Find("text"));
    EXPECT_EQ(5, NumberOf(dump.Find("text")->records.at(0), "length"));
    // The replacement works the other way round too: selecting the frame ends the text selection,
    // and GetTextSelection then returns false.
    ASSERT_EQ(kSuccess, HostLayout::SelectItems(UIDList(Ref(doc, frame))));
    EXPECT_FALSE(text->GetTextSelection(&s, &start, &length));
}

TEST_F(LayoutContextTest, ThePointerToolIsMadeActive) {
    InterfacePtr<IToolBoxUtils> tools(UtilsBoss::QueryUtils<IToolBoxUtils>());
    ASSERT_TRUE(tools);
    EXPECT_EQ(kPointerToolType, tools->GetActiveTool());
    EXPECT_EQ(kSuccess, tools->SetActiveTool(kTextToolType));
    // Going back to the pointer is a change, but asking for it once more is not: three calls
    // succeed and only two tool events are recorded. The unknown tool is refused and leaves no
    // event either.
    EXPECT_EQ(kSuccess, tools->SetActiveTool(kPointerToolType));
    EXPECT_EQ(kSuccess, tools->SetActiveTool(kPointerToolType));
    EXPECT_EQ(kFailure, tools->SetActiveTool(0x12345));
    EXPECT_FALSE(tools->HasTool(0x12345));
    std::vector<std::string> shown;
    for (const UIEvent& e : EventsOf("tool")) shown.push_back(TextOf(e, "tool"));
    EXPECT_EQ((std::vector<std::string>{"text", "pointer"}), shown);
}

TEST_F(LayoutContextTest, TheLayoutDumpShowsDocumentsPageAndSelection) {
    const UIDRef doc = HostLayout::NewDocument();
    HostLabels::SetLabel(doc, PMString("QuorvaneID"), PMString("doc-1"));
    const UID a = Frame(doc, 0, "A");
    ASSERT_EQ(kSuccess, HostLayout::SelectItems(UIDList(Ref(doc, a))));
    const UIEvent dump = HostLayout::DumpLayout();
    EXPECT_EQ("Untitled-1", TextOf(dump, "front"));
    // The dump numbers pages from one, whereas ShowPage and the Page helper count from zero, so
    // the first page reads 1 here.
    EXPECT_EQ(1, NumberOf(dump, "page"));
    EXPECT_EQ("Layer 1", TextOf(dump, "layer"));
    EXPECT_EQ("pointer", TextOf(dump, "tool"));
    ASSERT_EQ(1u, dump.Find("documents")->records.size());
    // A label is dumped as "key=value". The document and the frame use the same key with different
    // values, so a mix-up between the two records would show.
    EXPECT_EQ(std::vector<std::string>{"QuorvaneID=doc-1"}, dump.Find("documents")->records[0].Find("labels")->texts);
    ASSERT_EQ(1u, dump.Find("selection")->records.size());
    EXPECT_EQ(std::vector<std::string>{"QuorvaneID=A"}, dump.Find("selection")->records[0].Find("labels")->texts);
    EXPECT_EQ("Rectangle", TextOf(dump.Find("selection")->records[0], "kind"));
}

}  // namespace
