// Drag and drop on the host: the handlers with their scrap databases, the
// layout as drag source and drop target with its flavour helpers asked in
// turn, command sequences (a failed one is undone), and the layout geometry
// drops use.
#include "DragDrop.h"

#include "CaseName.h"
#include "HostRegistration.h"
#include "ICommand.h"
#include "Layers.h"
#include "LayoutContext.h"
#include "LayoutGeometry.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"

#include "ExtrasTestSupport.h"

namespace {

// The flavour belongs to this test alone, so its handler can be told apart from the page-item
// handler that the drags themselves use.
constexpr PMFlavor kTestFlavor = 0x54535431;  // 'TST1'
constexpr ClassID kTestHandlerBoss = ClassID(0x7FEE01);
constexpr ClassID kTestHelperBoss = ClassID(0x7FEE02);
constexpr ClassID kRefusingHelperBoss = ClassID(0x7FEE00);  // asked first: a lower class ID
constexpr ImplementationID kTestHandlerImpl = ImplementationID(0x7FEE01);
constexpr ImplementationID kTestHelperImpl = ImplementationID(0x7FEE02);
// The highest implementation ID goes with the lowest class ID, so the asking order expected in the
// sequence test cannot come from implementation IDs.
constexpr ImplementationID kRefusingHelperImpl = ImplementationID(0x7FEE03);

// Supplies nothing but its flavour; emptiness, clearing and the rest come from the base class.
class TestHandler : public CDataExchangeHandlerFor {
public:
    explicit TestHandler(IPMUnknown* boss) : CDataExchangeHandlerFor(boss) {}
    PMFlavor GetFlavor() const override { return kTestFlavor; }
};

// What the test helper does with a drop: the global error code it leaves.
ErrorCode gHelperError = kSuccess;
// Filled by the helper once a drop has been internalised, so a test can see which items reached
// the target.
UIDList gHelperScrap;

// Takes page-item drags: inside a sequence, moves the dragged items by 5
// points and makes a rectangle at the drop point on the page under it.
class TestHelper : public CDragDropTargetFlavorHelper {
public:
    explicit TestHelper(IPMUnknown* boss) : CDragDropTargetFlavorHelper(boss) {}
    // Accepts on flavours alone and never looks at the target, the source or the controller. The
    // drop point is judged later, in ProcessDragDropCommand.
    DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget*, DataObjectIterator* it, const IDragDropSource*,
                                              const IDragDropController*) const override {
        if (!it) return DragDrop::kWontAcceptTargetResponse;
        // One dragged item without the page-item flavour is enough to turn down the whole drag.
        const DataExchangeResponse r = it->FlavorExistsWithPriorityInAllObjects(kPageItemFlavor);
        return r.CanDo() ? DragDrop::TargetResponse(r, DragDrop::kDropWillCopy) : DragDrop::kWontAcceptTargetResponse;
    }
    // Wraps the whole drop in one command sequence, so that the move and the new rectangle stay or
    // go together. After the sequence has begun there is no early return: a failure is carried in
    // result down to EndCommandSequence, because a sequence left open would swallow later
    // commands.
    ErrorCode ProcessDragDropCommand(IDragDropTarget* target, IDragDropController* controller,
                                     DragDrop::eCommandType type) override {
        ICommandSequence* seq = CmdUtils::BeginCommandSequence();
        // Begin gives nil when the maximum depth is already open; there is then nothing to end, so
        // this is the one early exit.
        if (!seq) return kFailure;
        seq->SetName(PMString("ProcessDragDropCommand"));
        ErrorCode result = type == DragDrop::kDropCommand ? kSuccess : kFailure;
        // This must come before QueryTargetHandler, which has no handler to give until a drag has
        // been internalised.
        if (result == kSuccess) result = controller->InternalizeDrag(kNoFlavor, kPageItemFlavor);
        InterfacePtr<IDataExchangeHandler> handler(controller->QueryTargetHandler());
        // The scrap list sits on the same boss as the handler, so it is reached by asking the
        // handler for another interface.
        InterfacePtr<IPageItemScrapData> scrap(handler, UseDefaultIID());
        InterfacePtr<IControlView> view(target, UseDefaultIID());
        InterfacePtr<ILayoutControlData> layout(target, UseDefaultIID());
        if (result == kSuccess && scrap && view && layout) {
            gHelperScrap = scrap->GetList();
            HostGeometry::Move(gHelperScrap, 5, 5);
            // The mouse location is in global coordinates while page items are placed in
            // pasteboard coordinates, so it is converted before the page lookup and the rectangle
            // use it.
            const PMPoint at = HostLayoutGeometry::GlobalToPasteboard(view, controller->GetDragMouseLocation());
            const UID page = HostLayoutGeometry::GetPageAtPoint(layout, at);
            // The rectangle goes on the active layer of the spread. The page only decides whether
            // there is one: a drop beside the page still moves the items but makes nothing.
            const UIDRef parent = HostLayoutGeometry::GetActiveSpreadLayer(layout);
            if (page.IsValid() && parent != UIDRef::gNull)
                HostPageItems::CreateRectangle(parent, PMRect(at.X(), at.Y(), at.X() + 20, at.Y() + 20));
        }
        // The wanted error comes in only after the changes are made, so a failing case has a move
        // and a rectangle to undo.
        if (result == kSuccess && gHelperError != kSuccess) result = gHelperError;
        // The global code has to be set before the sequence ends, since the sequence is expected
        // to record that code and undo its work because of it.
        if (result != kSuccess) ErrorUtils::PMSetGlobalErrorCode(result);
        CmdUtils::EndCommandSequence(seq);
        return result;
    }
};

class DragDropTest : public UIExtrasTest {
protected:
    // The base set-up runs first, then the globals are reset. A test that wants a failing helper
    // must therefore set gHelperError in its own body.
    void SetUp() override {
        UIExtrasTest::SetUp();
        gHelperError = kSuccess;
        gHelperScrap = UIDList();
        RegisterHostImpl<TestHandler>(kTestHandlerImpl);
        RegisterHostImpl<TestHelper>(kTestHelperImpl);
        // The base helper class, registered as it is, plays the refusing helper; the sequence test
        // expects its answer to be no.
        RegisterHostImpl<CDragDropTargetFlavorHelper>(kRefusingHelperImpl);
        ObjectModel& om = ObjectModel::Get();
        // Only the handler interface is replaced. The scrap data that the tests ask this boss for
        // comes from the parent class.
        om.DeclareClass(BossClassDecl{kTestHandlerBoss,
                                      kDataExchangeHandlerBoss,
                                      PMString("kTestHandlerBoss"),
                                      kHostPluginID,
                                      {{IID_IDATAEXCHANGEHANDLER, kTestHandlerImpl}}});
        om.DeclareClass(BossClassDecl{kTestHelperBoss,
                                      kInvalidClass,
                                      PMString("kTestHelperBoss"),
                                      kHostPluginID,
                                      {{IID_IDRAGDROPTARGETFLAVORHELPER, kTestHelperImpl}}});
        // Declared last but expected to be asked first, so the order of declaration does not
        // decide it either.
        om.DeclareClass(BossClassDecl{kRefusingHelperBoss,
                                      kInvalidClass,
                                      PMString("kRefusingHelperBoss"),
                                      kHostPluginID,
                                      {{IID_IDRAGDROPTARGETFLAVORHELPER, kRefusingHelperImpl}}});
        controller = InterfacePtr<IDragDropController>(HostDragDrop::QueryController());
        // A fatal failure in SetUp makes the framework skip the test body, so the tests use the
        // controller without checking it.
        ASSERT_TRUE(controller);
    }
    void TearDown() override {
        // The reference is let go before the base teardown, so that it does not outlive what the
        // base takes down. The scrap list is emptied at the same point for the same reason.
        controller = InterfacePtr<IDragDropController>();
        gHelperScrap = UIDList();
        UIExtrasTest::TearDown();
    }
    // A 40-point square at (x, y) of the first page (from its top-left).
    UID Square(const UIDRef& doc, PMReal x, PMReal y) {
        // Offsets are added to the page's corner in the pasteboard, so callers need not know where
        // the page lies. Square(doc, 100, 10) covers 100 to 140 across and 10 to 50 down from that
        // corner.
        const PMPoint at = HostLayoutGeometry::GetPageBoundsInPasteboard(Page(doc, 0)).LeftTop();
        return HostPageItems::CreateRectangle(Page(doc, 0),
                                              PMRect(at.X() + x, at.Y() + y, at.X() + x + 40, at.Y() + y + 40));
    }
    // Sets only the point; the other fields keep their defaults, which name the layout as this end
    // of the drag.
    static HostDragDrop::DragEnd LayoutAt(PMReal x, PMReal y) {
        HostDragDrop::DragEnd end;
        end.point = PMPoint(x, y);
        return end;
    }
    InterfacePtr<IDragDropController> controller;
};

TEST_F(DragDropTest, EachFlavourHasOneHandlerWithItsOwnScrapDatabase) {
    InterfacePtr<IDataExchangeHandler> test(controller->QueryHandler(kTestFlavor));
    InterfacePtr<IDataExchangeHandler> pageItems(controller->QueryHandler(kPageItemFlavor));
    ASSERT_TRUE(test);
    ASSERT_TRUE(pageItems);
    // A flavour nobody handles gives nil, not some general handler.
    EXPECT_EQ(nil, controller->QueryHandler(0x58585858));
    InterfacePtr<IDataExchangeHandler> again(controller->QueryHandler(kTestFlavor));
    // Asking twice gives the same object, so what one caller puts in the scrap is there for the
    // next.
    EXPECT_EQ(test.get(), again.get());
    EXPECT_EQ(kTestFlavor, test->GetFlavor());
    IDataBase* db = GetDataBase(test);
    ASSERT_NE(nil, db);
    EXPECT_NE(db, GetDataBase(pageItems));
    // The scrap's root node is an item of the handler's own database, made
    // by the scrap command.
    InterfacePtr<IPageItemScrapData> scrap(test, UseDefaultIID());
    ASSERT_TRUE(scrap);
    EXPECT_EQ(db, scrap->GetRootNode().GetDataBase());
    EXPECT_EQ(kScrapRootItemBoss, db->GetClass(scrap->GetRootNode().GetUID()));
    const UIDRef doc = HostLayout::NewDocument();
    const UID item = Square(doc, 10, 10);
    // The item belongs to the document's database, while the scrap's root stays in the handler's
    // own; the last check shows that neither Replace nor Clear moves the root.
    scrap->Replace(UIDList(Ref(doc, item)));
    EXPECT_FALSE(test->IsEmpty());
    test->Clear();
    EXPECT_TRUE(test->IsEmpty());
    EXPECT_EQ(db, scrap->GetRootNode().GetDataBase());
}

TEST_F(DragDropTest, APrivateFlavourIsInternalisedOnlyWhenEveryItemPromisesIt) {
    InterfacePtr<IDataExchangeHandler> test(controller->QueryHandler(kTestFlavor));
    EXPECT_EQ(kFailure, controller->InternalizeDrag(kNoFlavor, kTestFlavor));  // no items
    EXPECT_TRUE(controller->AddDragItem(1));
    // An item ID can be added once; the second try is refused and leaves the first item in place.
    EXPECT_FALSE(controller->AddDragItem(1));
    EXPECT_TRUE(controller->AddDragItem(2));
    EXPECT_TRUE(controller->PromiseFlavor(1, kTestFlavor, 0));
    // A flavour can be promised only for an item already in the drag, and there is no item 3.
    EXPECT_FALSE(controller->PromiseFlavor(3, kTestFlavor, 0));
    DataObjectIterator it(&controller->GetDragItems());
    // Item 1 has promised and item 2 has not, so the question about any object is answered yes and
    // the one about all objects no. Internalising follows the stricter one.
    EXPECT_TRUE(it.FlavorExistsWithPriorityInAnyObject(kTestFlavor).CanDo());
    EXPECT_FALSE(it.FlavorExistsWithPriorityInAllObjects(kTestFlavor).CanDo());
    EXPECT_EQ(kFailure, controller->InternalizeDrag(kNoFlavor, kTestFlavor));
    // A failed internalise leaves no target handler behind.
    EXPECT_EQ(nil, controller->QueryTargetHandler());
    controller->PromiseFlavor(2, kTestFlavor, 0);
    EXPECT_EQ(kSuccess, controller->InternalizeDrag(kNoFlavor, kTestFlavor));
    InterfacePtr<IDataExchangeHandler> target(controller->QueryTargetHandler());
    EXPECT_EQ(test.get(), target.get());
}

// The helper's error and what the document should look like after the drop. The error is also the
// value expected in the drag's result, in its sequence record and in the global code.
struct SequenceCase {
    const char* label;
    ErrorCode helperError;
    int32 itemsAfter;  // the two squares, and the drop's rectangle when kept
    PMReal movedBy;
};
// The code 12 shows that the helper's own error is passed on unchanged and not reduced to
// kFailure. An item count of 3 is the two squares plus the rectangle; 2 means the rectangle was
// undone.
const SequenceCase kSequenceCases[] = {
    {"succeeds and stays", kSuccess, 3, 5},
    {"fails and is undone", kFailure, 2, 0},
    {"fails with another code and is undone", 12, 2, 0},
};

class DragDropSequenceTest : public DragDropTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(DragDropSequenceTest, TheDropsSequenceEndsWithItsGlobalErrorCode) {
    const SequenceCase& c = GetParam();
    gHelperError = c.helperError;
    const UIDRef doc = HostLayout::NewDocument();
    const UIDRef page = Page(doc, 0);
    const UID a = Square(doc, 10, 10);
    const UID b = Square(doc, 100, 10);
    // The label is set before the drag, so undoing the drop must leave it alone: the undo covers
    // the sequence and nothing earlier.
    HostLabels::SetLabel(Ref(doc, a), PMString("QuorvaneID"), PMString("a"));
    // Only the first square is selected. The drag takes the selection, so one item is expected in
    // the scrap and the second square is there to show that bystanders survive.
    HostLayout::SelectItems(UIDList(Ref(doc, a)));
    const PMRect before = HostGeometry::GetPasteboardBounds(Ref(doc, a));
    Events().clear();
    HostDragDrop::DragEnd from;
    // The drag counts as done even when the helper fails, because a helper did take it; the
    // failure shows in the event's result and error fields.
    ASSERT_TRUE(HostDragDrop::Drag(from, LayoutAt(300, 400), 0).IsDone());
    EXPECT_EQ(1, static_cast<int32>(gHelperScrap.Length()));
    EXPECT_EQ(c.itemsAfter, HostPages::GetItemsOnPage(page).Length());
    const PMRect after = HostGeometry::GetPasteboardBounds(Ref(doc, a));
    // The helper moves by 5 points, so the left edge is 5 further right when the drop is kept and
    // exactly where it was when undone.
    EXPECT_EQ(before.Left() + c.movedBy, after.Left());
    EXPECT_EQ(PMString("a"), HostLabels::GetLabel(Ref(doc, a), PMString("QuorvaneID")));
    EXPECT_TRUE(HostPageItems::IsPageItem(Ref(doc, b)));
    const std::vector<UIEvent> drags = EventsOf("drag");
    ASSERT_EQ(1u, drags.size());
    const UIEvent& drag = drags[0];
    EXPECT_EQ("layout", TextOf(drag, "from"));
    EXPECT_EQ("layout 300 400", TextOf(drag, "to"));
    EXPECT_EQ(std::vector<std::string>{"'PMPI'"}, drag.Find("flavors")->texts);
    // The refusing helper is asked first, then the test helper accepts.
    const auto& asked = drag.Find("asked")->records;
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(FormatID(kRefusingHelperImpl.Get()), TextOf(asked[0], "helper"));
    EXPECT_FALSE(asked[0].Find("accepted")->flag);
    EXPECT_TRUE(asked[1].Find("accepted")->flag);
    // The event names the helper that took the drop by its implementation ID, in the same form as
    // the asked records.
    EXPECT_EQ(FormatID(kTestHelperImpl.Get()), TextOf(drag, "handler"));
    EXPECT_EQ(c.helperError, NumberOf(drag, "result"));
    const auto& sequences = drag.Find("sequences")->records;
    ASSERT_EQ(1u, sequences.size());
    EXPECT_EQ("ProcessDragDropCommand", TextOf(sequences[0], "name"));
    EXPECT_EQ(c.helperError, NumberOf(sequences[0], "error"));
    EXPECT_EQ(c.helperError != kSuccess, sequences[0].Find("undone")->flag);
    EXPECT_EQ(c.helperError, NumberOf(drag, "error"));
    // The failing cases leave the global code set, and it is cleared here so that it does not
    // reach the next test.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
}

INSTANTIATE_TEST_SUITE_P(Drops, DragDropSequenceTest, ::testing::ValuesIn(kSequenceCases),
                         CaseNameOf<&SequenceCase::label>());

TEST_F(DragDropTest, TheLayoutIsNoSourceWithoutASelectionOrAWindow) {
    HostDragDrop::DragEnd from;
    // No document is open yet, so there is no layout to drag from.
    EXPECT_EQ(UIResult::kRefused, HostDragDrop::Drag(from, LayoutAt(10, 10), 0).status);
    const UIDRef doc = HostLayout::NewDocument();
    Square(doc, 10, 10);
    // Now there is a window and an item under the point, but creating an item does not select it,
    // and the layout drags only a selection.
    EXPECT_EQ(UIResult::kRefused, HostDragDrop::Drag(from, LayoutAt(10, 10), 0).status);
    // A refused drag reports no event at all.
    EXPECT_TRUE(EventsOf("drag").empty());
}

TEST_F(DragDropTest, NestedSequencesEndTogetherAndTheDepthIsBounded) {
    ICommandSequence* outer = CmdUtils::BeginCommandSequence();
    ASSERT_NE(nil, outer);
    outer->SetName(PMString("outer"));
    CmdUtils::BeginCommandSequence();
    EXPECT_EQ(2, CmdUtils::GetSequenceDepth());
    // Drops the records of sequences ended earlier, so the count below covers this test only.
    CmdUtils::ClearEndedSequences();
    // Ending the outer sequence closes the inner one still open inside it: the depth falls from 2
    // to 0 and one record is kept, under the outer name.
    EXPECT_EQ(kSuccess, CmdUtils::EndCommandSequence(outer));
    EXPECT_EQ(0, CmdUtils::GetSequenceDepth());
    ASSERT_EQ(1u, CmdUtils::GetEndedSequences().size());
    EXPECT_EQ(PMString("outer"), CmdUtils::GetEndedSequences()[0].name);
    std::vector<ICommandSequence*> open;
    for (int32 i = 0; i < CmdUtils::kMaxSequenceDepth; ++i) open.push_back(CmdUtils::BeginCommandSequence());
    EXPECT_EQ(nil, CmdUtils::BeginCommandSequence());
    // Ending the first one closes all the others, so no open sequence is left for the next test.
    CmdUtils::EndCommandSequence(open.front());
    EXPECT_EQ(0, CmdUtils::GetSequenceDepth());
}

TEST_F(DragDropTest, TheGeometryMapsTheCurrentPageAndHitsFramesAndGroups) {
    const UIDRef doc = HostLayout::NewDocument();
    ILayoutControlData* view = HostLayoutGeometry::GetFrontLayout();
    ASSERT_NE(nil, view);
    const UIDRef page = Page(doc, 0);
    const PMRect bounds = HostLayoutGeometry::GetPageBoundsInPasteboard(page);
    // Without a view the global origin falls on the top-left corner of the current page, so the
    // points below read as offsets from that corner.
    const PMPoint origin = HostLayoutGeometry::GlobalToPasteboard(nil, PMPoint(0, 0));
    EXPECT_EQ(bounds.LeftTop(), origin);
    const PMPoint inside = HostLayoutGeometry::GlobalToPasteboard(nil, PMPoint(30, 30));
    EXPECT_EQ(view->GetSpread(), HostLayoutGeometry::GetSpreadAtPoint(view, inside));
    EXPECT_EQ(page.GetUID(), HostLayoutGeometry::GetPageAtPoint(view, inside));
    // Beside the page: the pasteboard of the spread, no page; far off: nothing.
    const PMPoint beside = HostLayoutGeometry::GlobalToPasteboard(nil, PMPoint(-40, 30));
    EXPECT_EQ(view->GetSpread(), HostLayoutGeometry::GetSpreadAtPoint(view, beside));
    EXPECT_EQ(kInvalidUID, HostLayoutGeometry::GetPageAtPoint(view, beside));
    EXPECT_EQ(kInvalidUID, HostLayoutGeometry::GetSpreadAtPoint(view, PMPoint(1e6, 0)));
    // Two squares grouped: the frame level hits a square, the group level the group.
    const UID a = Square(doc, 10, 10);
    const UID b = Square(doc, 100, 10);
    UIDList both(Ref(doc, a));
    both.Append(b);
    // The group spans both squares, from 10 to 140 across, including the gap from 50 to 100.
    const UID group = HostPageItems::Group(both);
    ASSERT_TRUE(group.IsValid());
    const PMPoint onB = HostLayoutGeometry::GlobalToPasteboard(nil, PMPoint(120, 30));
    EXPECT_EQ(Ref(doc, b), HostLayoutGeometry::HitTest(view, onB, HostLayoutGeometry::HitLevel::kFrame));
    EXPECT_EQ(Ref(doc, group), HostLayoutGeometry::HitTest(view, onB, HostLayoutGeometry::HitLevel::kGroup));
    // At 75 the point lies in that gap: no frame is there, but it is inside the group's bounds, so
    // only the group level hits.
    const PMPoint between = HostLayoutGeometry::GlobalToPasteboard(nil, PMPoint(75, 30));
    EXPECT_EQ(UIDRef::gNull, HostLayoutGeometry::HitTest(view, between, HostLayoutGeometry::HitLevel::kFrame));
    EXPECT_EQ(Ref(doc, group), HostLayoutGeometry::HitTest(view, between, HostLayoutGeometry::HitLevel::kGroup));
    // The front-most of two overlapping squares is hit.
    const UID front = Square(doc, 200, 10);
    Square(doc, 210, 20);
    const UID top = Square(doc, 205, 15);
    (void)front;
    // The point (225, 35) is inside all three squares, which start at 200, 210 and 205 across. The
    // one made last lies in front and must win, though it is neither the leftmost nor the
    // rightmost.
    const PMPoint overlap = HostLayoutGeometry::GlobalToPasteboard(nil, PMPoint(225, 35));
    EXPECT_EQ(Ref(doc, top), HostLayoutGeometry::HitTest(view, overlap, HostLayoutGeometry::HitLevel::kFrame));
    EXPECT_EQ(HostLayers::GetActiveLayer(doc), HostLayoutGeometry::GetActiveLayer(view).GetUID());
    EXPECT_EQ(HostLayers::GetSpreadLayer(view->GetSpreadRef(), HostLayoutGeometry::GetActiveLayer(view)),
              HostLayoutGeometry::GetActiveSpreadLayer(view).GetUID());
}

TEST_F(DragDropTest, TheSpreadCommandMakesTheSpreadsFirstPageCurrent) {
    const UIDRef doc = HostLayout::NewDocument();
    // Adds a second page to the first spread, so that one spread has two pages and the view can
    // stand on the one that is not first.
    HostPages::CreatePages(Ref(doc, HostSpreads::GetNthSpread(doc, 0)), -1, 1);
    ILayoutControlData* view = HostLayoutGeometry::GetFrontLayout();
    ASSERT_NE(nil, view);
    // Page indexes count from 0, so this shows the second page; without it the command would have
    // nothing visible to change.
    HostLayout::ShowPage(1);
    ASSERT_EQ(HostPages::GetNthPage(doc, 1), view->GetPage());
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kSetSpreadCmdBoss));
    InterfacePtr<ILayoutCmdData> data(cmd, UseDefaultIID());
    ASSERT_TRUE(data);
    data->Set(doc, view);
    // The spread travels in the item list, while the document and the view to change are in the
    // command's layout data.
    cmd->SetItemList(UIDList(Ref(doc, HostSpreads::GetNthSpread(doc, 0))));
    EXPECT_EQ(kSuccess, CmdUtils::ProcessCommand(cmd));
    EXPECT_EQ(HostPages::GetNthPage(doc, 0), view->GetPage());
    // A page is not a spread, so the same command with a page in its list must fail.
    cmd->SetItemList(UIDList(Page(doc, 0)));
    EXPECT_NE(kSuccess, CmdUtils::ProcessCommand(cmd));
}

}  // namespace
