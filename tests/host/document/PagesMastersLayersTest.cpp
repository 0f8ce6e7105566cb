// Spreads, pages, sections and page numbers, masters, layers and guides.
#include "DocumentTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Exercises the document model through the static Host* calls: pages, spreads, sections, masters,
// layers and guides. The three fixtures add nothing to DocumentTest and only group the tests; each
// test makes its own documents with NewDoc, changes them and reads the result back through other
// Host* calls. A refused call shows as kFailure, kInvalidUID or a reference with a null database,
// and CountCommands tells in some tests whether a refusal came before or inside a command. Item
// and guide positions are given in pasteboard coordinates, so tests first read a page's pasteboard
// bounds and add offsets to them. Spreads and pages are reached by index, so an index must be
// looked up again after a change that moves pages.
class PagesTest : public DocumentTest {};

// Starts from a document of one page in one spread. The size is set first because the new pages
// must copy it: 400 by 600 on page 0 has to come back from the second added page.
TEST_F(PagesTest, NewPagesTakeTheirNeighboursSizeAndShuffleIntoOwnSpreads) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostPages::SetPageSize(Page(doc, 0), 400, 600));
    UIDRef spread = Ref(doc, HostSpreads::GetNthSpread(doc, 0));
    // Position -1 appends after the spread's last page. With shuffling still on, the two pages do
    // not stay in this spread but get one each, so both the page and the spread count go from 1 to
    // 3.
    UIDList added = HostPages::CreatePages(spread, -1, 2);
    ASSERT_EQ(2, added.Length());
    EXPECT_EQ(3, HostPages::CountPages(doc));
    EXPECT_EQ(3, HostSpreads::CountSpreads(doc));
    EXPECT_EQ(PMRect(0, 0, 400, 600), HostPages::GetPageBounds(added.GetRef(1)));
    // The size is taken from the neighbour, but no master is applied to the new page.
    EXPECT_EQ(kInvalidUID, HostMasters::GetAppliedMaster(added.GetRef(0)));
    // without shuffling the new page joins the spread
    HostPreferences::SetAllowPageShuffle(doc, kFalse);
    UIDRef last = Ref(doc, HostSpreads::GetNthSpread(doc, 2));
    // The last spread held one page, so the joined page gets index 1 in it, and the document grows
    // to four pages.
    UIDList joined = HostPages::CreatePages(last, -1, 1);
    ASSERT_EQ(1, joined.Length());
    EXPECT_EQ(2, HostSpreads::CountPages(last));
    EXPECT_EQ(4, HostPages::CountPages(doc));
    EXPECT_EQ(1, HostPages::GetIndexInSpread(joined.GetRef(0)));
}

TEST_F(PagesTest, PagePositionsAndBoundsInTheSpread) {
    UIDRef doc = NewDoc();
    // Shuffling has to be off, or the pages created below would go to spreads of their own and the
    // positions in this spread would never change.
    HostPreferences::SetAllowPageShuffle(doc, kFalse);
    UIDRef spread = Ref(doc, HostSpreads::GetNthSpread(doc, 0));
    EXPECT_EQ(kRightOfSpine, HostPages::GetPagePosition(Page(doc, 0)));
    // The spread's origin lies on the spine at half the page height. A lone 612 by 792 page
    // therefore starts at x 0 and runs from -396 to 396 vertically.
    EXPECT_EQ(PMRect(0, -396, 612, 396), HostPages::GetPageBoundsInPasteboard(Page(doc, 0)));
    HostPages::CreatePages(spread, -1, 1);
    // The same page moves when a neighbour joins: page 0 goes to the left of the spine, from -612
    // to 0, and page 1 takes the right side. Bounds read before a page is added are stale
    // afterwards.
    EXPECT_EQ(kLeftOfSpine, HostPages::GetPagePosition(Page(doc, 0)));
    EXPECT_EQ(kRightOfSpine, HostPages::GetPagePosition(Page(doc, 1)));
    EXPECT_EQ(PMRect(-612, -396, 0, 396), HostPages::GetPageBoundsInPasteboard(Page(doc, 0)));
    HostPages::CreatePages(spread, -1, 1);
    // With three pages the middle one straddles the spine, from -306 to 306. The third page begins
    // where it ends, so that page's own origin maps to (306, -396).
    EXPECT_EQ(kCentredOnSpine, HostPages::GetPagePosition(Page(doc, 1)));
    PMMatrix m = HostPages::GetPageToPasteboard(Page(doc, 2));
    EXPECT_EQ(PMPoint(306, -396), m.Transform(PMPoint(0, 0)));
}

TEST_F(PagesTest, DeletePageTakesItsItemsAndKeepsTheLastPage) {
    UIDRef doc = NewDoc();
    UIDRef spread = Ref(doc, HostSpreads::GetNthSpread(doc, 0));
    UIDList added = HostPages::CreatePages(spread, -1, 1);
    UIDRef second = added.GetRef(0);
    // The rectangle is placed 10 points inside the page by pasteboard coordinates, so it counts as
    // an item of this page and must go when the page is deleted.
    PMRect pb = HostPages::GetPageBoundsInPasteboard(second);
    UID item =
        HostPageItems::CreateRectangle(second, PMRect(pb.Left() + 10, pb.Top() + 10, pb.Left() + 50, pb.Top() + 50));
    ASSERT_TRUE(item.IsValid());
    EXPECT_EQ(kSuccess, HostPages::DeletePage(second));
    EXPECT_EQ(1, HostPages::CountPages(doc));
    EXPECT_EQ(1, HostSpreads::CountSpreads(doc));
    EXPECT_FALSE(HostPageItems::IsPageItem(Ref(doc, item)));
    // Two refusals: a document keeps at least one page, and a page already deleted cannot be
    // deleted again.
    EXPECT_EQ(kFailure, HostPages::DeletePage(Page(doc, 0)));
    EXPECT_EQ(kFailure, HostPages::DeletePage(second));
    // Three calls were made but one command ran, so both refusals are decided before a command is
    // processed.
    EXPECT_EQ(1, CountCommands(kDeletePageCmdBoss));
}

// Walks six pages through three sections. Each page's string must be found again by the look-up,
// and strings that no page shows must find nothing.
TEST_F(PagesTest, PageNumberStringsFollowSections) {
    UIDRef doc = NewDoc();
    HostPages::CreatePages(Ref(doc, HostSpreads::GetNthSpread(doc, 0)), -1, 5);
    ASSERT_EQ(6, HostPages::CountPages(doc));
    UIDRef first(doc.GetDataBase(), HostSections::GetNthSection(doc, 0));
    // Pages 0 and 1 become 7 and 8 in the first section's style.
    ASSERT_EQ(kSuccess, HostSections::SetStartNumber(first, 7));
    SectionInfo roman;
    // A continuing section takes up the count of the pages before it: page 2 is number 9 and page
    // 3 number 10, shown as ix and x.
    roman.continueNumbering = kTrue;
    roman.style = kLowerRomanNumbers;
    ASSERT_TRUE(HostSections::CreateSection(Page(doc, 2), roman).IsValid());
    SectionInfo prefixed;
    // This section restarts at 1 on page 4. Upper letters turn 1 and 2 into A and B, and the
    // included prefix goes in front, giving A-A and A-B.
    prefixed.continueNumbering = kFalse;
    prefixed.startNumber = 1;
    prefixed.prefix = PMString("A-");
    prefixed.includePrefix = kTrue;
    prefixed.style = kUpperLetters;
    ASSERT_TRUE(HostSections::CreateSection(Page(doc, 4), prefixed).IsValid());
    const char* expected[] = {"7", "8", "ix", "x", "A-A", "A-B"};
    for (int32 i = 0; i < 6; ++i) {
        EXPECT_EQ(PMString(expected[i]), HostPages::GetPageNumberString(Page(doc, i))) << i;
        EXPECT_EQ(Page(doc, i).GetUID(), HostPages::FindPageByNumberString(doc, PMString(expected[i]))) << i;
    }
    EXPECT_EQ(PMString(), HostPages::GetPageNumberString(UIDRef()));
    // The look-up compares the whole displayed string. "9" fails because page 2 shows ix, "07",
    // "+7" and " 7" because only the exact form counts, "A-" and "B" because prefix and number are
    // both needed, and "A-C" and "xi" because those sections end earlier.
    for (const char* other : {"9", "07", "+7", " 7", "A-", "A-C", "xi", "", "B"})
        EXPECT_EQ(kInvalidUID, HostPages::FindPageByNumberString(doc, PMString(other))) << other;
    EXPECT_EQ(kInvalidUID, HostPages::FindPageByNumberString(UIDRef(), PMString("7")));
    // a first section that continues numbers from 1 on
    UIDRef other = NewDoc();
    HostPages::CreatePages(Ref(other, HostSpreads::GetNthSpread(other, 0)), -1, 2);
    UIDRef section(other.GetDataBase(), HostSections::GetNthSection(other, 0));
    ASSERT_EQ(kSuccess, HostSections::SetContinueNumbering(section, kTrue));
    // With no section before it to continue from, the count starts at 1, so the page at index 2 is
    // number 3.
    EXPECT_EQ(Page(other, 2).GetUID(), HostPages::FindPageByNumberString(other, PMString("3")));
    EXPECT_EQ(PMString("3"), HostPages::GetPageNumberString(Page(other, 2)));
}

TEST_F(PagesTest, MarginsAndSizeThroughCommands) {
    UIDRef doc = NewDoc();
    UIDRef page = Page(doc, 0);
    // The four margins are all different, so a swapped order would show up in the first and last
    // values read back.
    ASSERT_EQ(kSuccess, HostPages::SetMargins(page, 1, 2, 3, 4));
    PMReal m[4];
    HostPages::GetMargins(page, &m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(1, m[0]);
    EXPECT_EQ(4, m[3]);
    EXPECT_EQ(kFailure, HostPages::SetPageSize(page, 0, 10));
    EXPECT_EQ(kFailure, HostPages::SetMargins(UIDRef(), 1, 1, 1, 1));
    // The call with a null page is refused before a command runs, so just the successful one is
    // counted.
    EXPECT_EQ(1, CountCommands(kSetPageMarginsCmdBoss));
}

class MastersTest : public DocumentTest {};

// Follows one master frame from its creation, through the override on a document page, to the
// removal of the local copy and of the master itself.
TEST_F(MastersTest, FindApplyAndOverrideMasterItems) {
    UIDRef doc = NewDoc();
    UID twoPage = HostMasters::CreateMasterSpread(doc, PMString("B"), PMString("Body"), 2);
    ASSERT_TRUE(twoPage.IsValid());
    EXPECT_EQ(twoPage, HostMasters::FindMasterSpread(doc, PMString("B"), PMString("Body")));
    // Look-up needs prefix and name to match exactly, including case. The refusals after it cover
    // a prefix and name pair already in use, an empty prefix and a master of three pages.
    EXPECT_EQ(kInvalidUID, HostMasters::FindMasterSpread(doc, PMString("b"), PMString("Body")));
    EXPECT_EQ(kInvalidUID, HostMasters::CreateMasterSpread(doc, PMString("B"), PMString("Body")));
    EXPECT_EQ(kInvalidUID, HostMasters::CreateMasterSpread(doc, PMString(""), PMString("X")));
    EXPECT_EQ(kInvalidUID, HostMasters::CreateMasterSpread(doc, PMString("C"), PMString("X"), 3));
    UIDRef master = Ref(doc, twoPage);
    // The frame goes on the right-hand master page because the document's single page sits right
    // of the spine and so takes that one, not the left page at index 0.
    UIDRef rightMasterPage = Ref(doc, HostSpreads::GetNthPage(master, 1));
    UID flow = HostLayers::CreateLayer(doc, PMString("flow"));
    // Creating a layer adds a spread layer to master spreads too. Using the one for "flow" as
    // parent puts the frame on that layer, which the local copy must keep.
    UIDRef masterSpreadLayer = Ref(doc, HostLayers::GetSpreadLayer(master, Ref(doc, flow)));
    PMRect mb = HostPages::GetPageBoundsInPasteboard(rightMasterPage);
    UID frame = HostPageItems::CreateTextFrame(masterSpreadLayer,
                                               PMRect(mb.Left() + 36, mb.Top() + 36, mb.Left() + 300, mb.Top() + 400));
    ASSERT_TRUE(frame.IsValid());
    HostLabels::SetLabel(Ref(doc, frame), PMString("FlowName"), PMString("main"));
    UIDRef page = Page(doc, 0);
    ASSERT_EQ(kSuccess, HostMasters::ApplyMaster(UIDList(page), master));
    EXPECT_EQ(rightMasterPage.GetUID(), HostMasters::GetMasterPageFor(page));
    EXPECT_EQ(1, HostMasters::GetMasterPageItems(rightMasterPage).Length());
    // Each entry pairs a master item with the local item made from it. Label and layer are carried
    // over to the copy.
    std::vector<MasterOverride> o = HostMasters::OverrideMasterItems(UIDList(page));
    ASSERT_EQ(1u, o.size());
    UIDRef local = o[0].localItem;
    EXPECT_EQ(PMString("main"), HostLabels::GetLabel(local, PMString("FlowName")));
    EXPECT_EQ(flow, HostLayers::GetDocumentLayer(local));
    PMRect lb = HostGeometry::GetPasteboardBounds(local);
    PMRect pb = HostPages::GetPageBoundsInPasteboard(page);
    // Pasteboard positions of the two pages differ, so the offset from the page corner is
    // compared: the frame was placed 36 in from the master page's corner, and the copy must sit 36
    // in from the document page's.
    EXPECT_DOUBLE_EQ(36, lb.Left() - pb.Left());
    EXPECT_DOUBLE_EQ(36, lb.Top() - pb.Top());
    EXPECT_EQ(Ref(doc, frame), HostMasters::GetOverriddenMasterItem(local));
    EXPECT_TRUE(HostMasters::IsOverridden(Ref(doc, frame), page));
    // An override belongs to one document page. The master page holding the item does not count as
    // overriding it, and an invalid item is simply not overridden.
    EXPECT_FALSE(HostMasters::IsOverridden(Ref(doc, frame), rightMasterPage));
    EXPECT_FALSE(HostMasters::IsOverridden(Ref(doc, kInvalidUID), page));
    // an item already overridden on the page is not overridden again
    EXPECT_TRUE(HostMasters::OverrideMasterItems(UIDList(page)).empty());
    // the local copy goes: the master item shows on the page again, and can be overridden anew
    UIDList gone(local);
    ASSERT_EQ(kSuccess, HostPageItems::Delete(gone));
    EXPECT_FALSE(HostMasters::IsOverridden(Ref(doc, frame), page));
    ASSERT_EQ(1u, HostMasters::OverrideMasterItems(UIDList(page)).size());
    EXPECT_TRUE(HostMasters::IsOverridden(Ref(doc, frame), page));
    // "[None]" takes the master away
    ASSERT_EQ(kSuccess, HostMasters::ApplyMaster(UIDList(page), UIDRef()));
    EXPECT_EQ(kInvalidUID, HostMasters::GetAppliedMaster(page));
}

TEST_F(MastersTest, OverrideOneMasterItemThePageShows) {
    UIDRef doc = NewDoc();
    UIDRef master = Ref(doc, HostMasters::CreateMasterSpread(doc, PMString("B"), PMString("Body")));
    // The second master is never applied. It exists to supply an item that the page does not show.
    UIDRef other = Ref(doc, HostMasters::CreateMasterSpread(doc, PMString("C"), PMString("Other")));
    UIDRef masterPage = Ref(doc, HostSpreads::GetNthPage(master, 0));
    UIDRef otherPage = Ref(doc, HostSpreads::GetNthPage(other, 0));
    const PMRect mb = HostPages::GetPageBoundsInPasteboard(masterPage);
    const PMRect ob = HostPages::GetPageBoundsInPasteboard(otherPage);
    UIDRef first = Ref(
        doc, HostPageItems::CreateTextFrame(masterPage, PMRect(mb.Left(), mb.Top(), mb.Left() + 50, mb.Top() + 50)));
    UIDRef second = Ref(doc, HostPageItems::CreateTextFrame(
                                 masterPage, PMRect(mb.Left() + 60, mb.Top(), mb.Left() + 110, mb.Top() + 50)));
    UIDRef elsewhere =
        Ref(doc, HostPageItems::CreateTextFrame(otherPage, PMRect(ob.Left(), ob.Top(), ob.Left() + 50, ob.Top() + 50)));
    UIDRef page = Page(doc, 0);
    ASSERT_EQ(kSuccess, HostMasters::ApplyMaster(UIDList(page), master));

    // Overrides the second item and leaves the first, so that the 60 point offset checked below
    // also proves that the right item was copied.
    const UIDRef local = HostMasters::OverrideMasterItem(second, page);
    ASSERT_TRUE(HostPageItems::IsPageItem(local));
    EXPECT_EQ(second, HostMasters::GetOverriddenMasterItem(local));
    EXPECT_DOUBLE_EQ(
        60, HostGeometry::GetPasteboardBounds(local).Left() - HostPages::GetPageBoundsInPasteboard(page).Left());
    // once a page; an item of a master page the page does not show; bad references
    EXPECT_EQ(nullptr, HostMasters::OverrideMasterItem(second, page).GetDataBase());
    EXPECT_EQ(nullptr, HostMasters::OverrideMasterItem(elsewhere, page).GetDataBase());
    EXPECT_EQ(nullptr, HostMasters::OverrideMasterItem(UIDRef(), page).GetDataBase());
    // The master page itself is not a page that shows the item, so it is refused as a target even
    // though the item lies on it.
    EXPECT_EQ(nullptr, HostMasters::OverrideMasterItem(first, masterPage).GetDataBase());
    // the page's other items are still overridden all at once
    const std::vector<MasterOverride> rest = HostMasters::OverrideMasterItems(UIDList(page));
    // The item overridden singly is skipped, leaving the first one as the only result.
    ASSERT_EQ(1u, rest.size());
    EXPECT_EQ(first, rest[0].masterItem);
    // The length plus one is three, so the page holds two items of its own: the local copies of
    // the first and second master items.
    EXPECT_EQ(3, HostPages::GetItemsOnPage(page).Length() + 1);
}

class LayersTest : public DocumentTest {};

// A new document already counts two layers, so two more make four. Each new layer is put at index
// 1: B pushes A to index 2, while the layer at index 0 stays in front of both.
TEST_F(LayersTest, NewLayersGoInFrontAndEmptyNamesAreRefused) {
    UIDRef doc = NewDoc();
    UID a = HostLayers::CreateLayer(doc, PMString("A"));
    // The three flags are visible, locked and printable, as the checks further down read them
    // back.
    UID b = HostLayers::CreateLayer(doc, PMString("B"), kFalse, kTrue, kFalse);
    ASSERT_TRUE(a.IsValid() && b.IsValid());
    ASSERT_EQ(4, HostLayers::CountLayers(doc));
    EXPECT_EQ(b, HostLayers::GetNthLayer(doc, 1));
    EXPECT_EQ(a, HostLayers::GetNthLayer(doc, 2));
    EXPECT_FALSE(HostLayers::IsVisible(Ref(doc, b)));
    EXPECT_TRUE(HostLayers::IsLocked(Ref(doc, b)));
    EXPECT_FALSE(HostLayers::IsPrintable(Ref(doc, b)));
    EXPECT_EQ(kInvalidUID, HostLayers::CreateLayer(doc, PMString("")));
    EXPECT_EQ(kInvalidUID, HostLayers::CreateLayer(doc, PMString("A")));
    // The name "[Pages]" cannot be reached by the look-up.
    EXPECT_EQ(kInvalidUID, HostLayers::FindLayer(doc, PMString("[Pages]")));
    EXPECT_EQ(4, CountCommands(kNewLayerCmdBoss));  // refused ones run and fail
    // every spread has a spread layer of the new layer
    UIDRef spread = Ref(doc, HostSpreads::GetNthSpread(doc, 0));
    EXPECT_TRUE(HostLayers::GetSpreadLayer(spread, Ref(doc, a)).IsValid());
    // The spread's direct children are its spread layers, one for each of the four document
    // layers, so no page item is counted here.
    EXPECT_EQ(4, HostPageItems::CountChildren(spread));
}

TEST_F(LayersTest, ItemsOnAPageGoToTheActiveLayer) {
    UIDRef doc = NewDoc();
    UID extra = HostLayers::CreateLayer(doc, PMString("Extra"));
    // Creating a layer does not make it active, so this rectangle still lands on "Layer 1".
    UID item1 = HostPageItems::CreateRectangle(Page(doc, 0), PMRect(0, -300, 50, -250));
    EXPECT_EQ(HostLayers::FindLayer(doc, PMString("Layer 1")), HostLayers::GetDocumentLayer(Ref(doc, item1)));
    ASSERT_EQ(kSuccess, HostLayers::SetActiveLayer(Ref(doc, extra)));
    UID item2 = HostPageItems::CreateRectangle(Page(doc, 0), PMRect(0, -300, 50, -250));
    EXPECT_EQ(extra, HostLayers::GetDocumentLayer(Ref(doc, item2)));
    // The layer at index 0 cannot take items as the active layer.
    EXPECT_EQ(kFailure, HostLayers::SetActiveLayer(Ref(doc, HostLayers::GetNthLayer(doc, 0))));
    ASSERT_EQ(kSuccess, HostLayers::DeleteLayer(Ref(doc, extra)));
    // Deleting a layer deletes the items on it, and the active layer falls back to "Layer 1",
    // which in turn cannot be deleted now that it is the last one able to be active.
    EXPECT_FALSE(HostPageItems::IsPageItem(Ref(doc, item2)));
    EXPECT_EQ(HostLayers::FindLayer(doc, PMString("Layer 1")), HostLayers::GetActiveLayer(doc));
    EXPECT_EQ(kFailure, HostLayers::DeleteLayer(Ref(doc, HostLayers::GetActiveLayer(doc))));
}

TEST_F(LayersTest, GuidesBelongToTheirPage) {
    UIDRef doc = NewDoc();
    UID guides = HostLayers::CreateLayer(doc, PMString("Guides"));
    // A guide's parent is a spread layer, while the page it belongs to is named in its data.
    // Passing the page as parent is refused at the end of this test.
    UIDRef sl = Ref(doc, HostLayers::GetSpreadLayer(Ref(doc, HostSpreads::GetNthSpread(doc, 0)), Ref(doc, guides)));
    GuideData g;
    g.horizontal = kTrue;
    g.position = -300;
    g.page = Page(doc, 0).GetUID();
    UID made = HostGuides::CreateGuide(sl, g);
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(1, HostGuides::GetGuidesOfPage(Page(doc, 0)).Length());
    GuideData back;
    ASSERT_TRUE(HostGuides::GetGuide(Ref(doc, made), &back));
    EXPECT_EQ(-300, back.position);
    // The test never sets value2, so 6 is what a guide carries when the caller leaves that field
    // alone.
    EXPECT_EQ(6, back.value2);
    EXPECT_EQ(kInvalidUID, HostGuides::CreateGuide(Page(doc, 0), g));
}

TEST_F(LayersTest, DeletedGuidesLeaveThePageAndTheRestStays) {
    UIDRef doc = NewDoc();
    UID guides = HostLayers::CreateLayer(doc, PMString("Guides"));
    UIDRef sl = Ref(doc, HostLayers::GetSpreadLayer(Ref(doc, HostSpreads::GetNthSpread(doc, 0)), Ref(doc, guides)));
    GuideData g;
    g.page = Page(doc, 0).GetUID();
    const UID first = HostGuides::CreateGuide(sl, g);
    // The same data is reused with another position, giving two guides on one page that differ by
    // UID. The survivor is told apart by that UID.
    g.position = 40;
    const UID second = HostGuides::CreateGuide(sl, g);
    UIDList gone(doc.GetDataBase());
    gone.Append(first);
    EXPECT_EQ(kSuccess, HostGuides::DeleteGuides(gone));
    const UIDList left = HostGuides::GetGuidesOfPage(Page(doc, 0));
    ASSERT_EQ(1, left.Length());
    EXPECT_EQ(second, left[0]);
    EXPECT_FALSE(HostGuides::GetGuide(Ref(doc, first), nullptr));
    // Nothing left to delete: a list without guides fails and changes nothing.
    EXPECT_EQ(kFailure, HostGuides::DeleteGuides(gone));
    EXPECT_EQ(1, HostGuides::GetGuidesOfPage(Page(doc, 0)).Length());
}

// Look-up by name and every spread's spread layers keep up with the layer
// list through creations, a deletion and a re-creation, a file round trip
// and creations after it.
TEST_F(LayersTest, NamesAndSpreadLayersKeepUpWithTheLayerList) {
    NewDocumentOptions options;
    options.pageCount = 3;
    UIDRef doc = NewDoc(options);
    for (const char* n : {"A", "B", "C", "D"}) ASSERT_TRUE(HostLayers::CreateLayer(doc, PMString(n)).IsValid()) << n;
    // B is deleted and made again, so it comes back at index 1 instead of its old place between C
    // and A. The order is then B, D, C, A, Layer 1 behind the layer at index 0.
    ASSERT_EQ(kSuccess, HostLayers::DeleteLayer(Ref(doc, HostLayers::FindLayer(doc, PMString("B")))));
    ASSERT_TRUE(HostLayers::CreateLayer(doc, PMString("B")).IsValid());
    struct Case {
        const char* name;
        bool found;
    };
    // The names that must not be found differ by case, by a trailing space, or are special, empty
    // or never created.
    const Case cases[] = {{"A", true},  {"B", true},   {"C", true},        {"D", true}, {"Layer 1", true},
                          {"a", false}, {"B ", false}, {"[Pages]", false}, {"", false}, {"E", false}};
    // Takes the document as a parameter because UIDs are valid within one database. An ASSERT in
    // here leaves only the lambda, so the test goes on to its next step with the failure recorded.
    auto check = [&](const UIDRef& d, const std::string& when) {
        for (const Case& c : cases) {
            UID l = HostLayers::FindLayer(d, PMString(c.name));
            EXPECT_EQ(c.found, l.IsValid()) << when << ": " << c.name;
            if (l.IsValid()) {
                EXPECT_EQ(PMString(c.name), HostLayers::GetName(Ref(d, l))) << when;
            }
        }
        const int32 layers = HostLayers::CountLayers(d);
        std::vector<UID> spreads;
        for (int32 i = 0; i < HostSpreads::CountSpreads(d); ++i) spreads.push_back(HostSpreads::GetNthSpread(d, i));
        for (int32 i = 0; i < HostMasters::CountMasterSpreads(d); ++i)
            spreads.push_back(HostMasters::GetNthMasterSpread(d, i));
        // Document and master spreads together must be four, which also keeps the loop below from
        // passing on an empty list.
        ASSERT_EQ(4u, spreads.size()) << when;
        for (UID s : spreads) {
            // Child k of a spread must belong to layer k, so both the number and the order of
            // spread layers are checked against the layer list.
            ASSERT_EQ(layers, HostPageItems::CountChildren(Ref(d, s))) << when;
            for (int32 k = 0; k < layers; ++k)
                EXPECT_EQ(HostLayers::GetNthLayer(d, k),
                          HostLayers::GetDocumentLayer(Ref(d, HostPageItems::GetNthChild(Ref(d, s), k))))
                    << when << ": spread layer " << k;
        }
    };
    check(doc, "made");
    EXPECT_EQ(HostLayers::FindLayer(doc, PMString("B")), HostLayers::GetNthLayer(doc, 1));
    UIDRef reopened = SaveAndReopen(doc, "layers.zxd");
    ASSERT_TRUE(reopened.GetDataBase());
    check(reopened, "reopened");
    // Deletes and recreates a layer in the reopened file, and tries the duplicate "A", so that a
    // name index rebuilt on loading is tested by changes as well as by reading.
    ASSERT_EQ(kSuccess, HostLayers::DeleteLayer(Ref(reopened, HostLayers::FindLayer(reopened, PMString("C")))));
    EXPECT_EQ(kInvalidUID, HostLayers::FindLayer(reopened, PMString("C")));
    UID c = HostLayers::CreateLayer(reopened, PMString("C"));
    EXPECT_EQ(kInvalidUID, HostLayers::CreateLayer(reopened, PMString("A")));
    EXPECT_EQ(c, HostLayers::FindLayer(reopened, PMString("C")));
    check(reopened, "after the round trip");
}

// The look-up by page string against the page order, after each kind of
// change to pages, spreads and items.
TEST_F(PagesTest, PageStringLookUpFollowsEveryPageChange) {
    // Pages are numbered from 1 here, since the document keeps its single default section.
    UIDRef doc = NewDoc();
    // the pages in order, spread by spread
    const auto expectInOrder = [&](const char* step) {
        int32 number = 0;
        for (int32 s = 0; s < HostSpreads::CountSpreads(doc); ++s) {
            const UIDRef spread = Ref(doc, HostSpreads::GetNthSpread(doc, s));
            for (int32 i = 0; i < HostSpreads::CountPages(spread); ++i) {
                PMString text;
                text.AppendNumber(++number);
                EXPECT_EQ(HostSpreads::GetNthPage(spread, i), HostPages::FindPageByNumberString(doc, text))
                    << step << " " << number;
            }
        }
        PMString after;
        after.AppendNumber(number + 1);
        EXPECT_EQ(kInvalidUID, HostPages::FindPageByNumberString(doc, after)) << step;
    };
    // Looked up at every call because a page added with shuffling on creates a new spread, which
    // then becomes the last one.
    const auto lastSpread = [&] {
        return Ref(doc, HostSpreads::GetNthSpread(doc, HostSpreads::CountSpreads(doc) - 1));
    };
    expectInOrder("new");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, HostPages::CreatePages(lastSpread(), -1, 1).Length());
        expectInOrder("appended");
    }
    ASSERT_EQ(1, HostPages::CreatePages(Ref(doc, HostSpreads::GetNthSpread(doc, 0)), 0, 1).Length());
    expectInOrder("inserted in front");
    // Resizing moves no page, so the strings must stay as they were.
    ASSERT_EQ(kSuccess, HostPages::SetPageSize(Page(doc, 2), 300, 400));
    expectInOrder("page resized");
    ASSERT_EQ(kSuccess, HostPages::DeletePage(Page(doc, 2)));
    expectInOrder("deleted");
    // From here on, added pages join the given spread. This covers insertions that shift numbers
    // without adding a spread.
    HostPreferences::SetAllowPageShuffle(doc, kFalse);
    ASSERT_EQ(1, HostPages::CreatePages(Ref(doc, HostSpreads::GetNthSpread(doc, 1)), 0, 1).Length());
    expectInOrder("joined a middle spread");
    ASSERT_EQ(1, HostPages::CreatePages(lastSpread(), -1, 1).Length());
    expectInOrder("joined the last spread");
    ASSERT_EQ(1, HostPages::CreatePages(lastSpread(), 0, 1).Length());
    expectInOrder("in front in the last spread");
    ASSERT_EQ(kSuccess, HostPages::DeletePage(Page(doc, HostPages::CountPages(doc) - 1)));
    expectInOrder("deleted the last");
}

// Layer names read back as given, whether the name is one held once for
// the run (the first names met) or one of its own (past those), in every
// document that uses it and through the document's file. The names fill
// the run's table of names held once, which is never emptied: the test runs
// in a process of its own, so that the tests after it find the table as a
// run starts.
TEST_F(LayersTest, ManyLayerNamesReadBackAsGivenInEachDocument) {
    auto readBack = [this] {
        const int kLayers = 90;  // more names than are held once
        auto name = [](int i) {
            // Odd numbers give short names and even ones long names: 1 gives "Layer #1", 2 gives
            // "A much longer layer name, number 2". "Layer #1" does not clash with the "Layer 1"
            // that a new document has.
            return PMString((i % 2 ? "Layer #" : "A much longer layer name, number ") + std::to_string(i));
        };
        const UIDRef first = NewDoc(), second = NewDoc();
        // The second document repeats the names of the first, so a name is met both for the first
        // time and again.
        for (const UIDRef& doc : {first, second})
            for (int i = 0; i < kLayers; ++i) ASSERT_TRUE(HostLayers::CreateLayer(doc, name(i)).IsValid()) << i;
        const UIDRef reopened = SaveAndReopen(first, "layers.indd");
        for (const UIDRef& doc : {reopened, second}) {
            // The two extra layers are those a new document starts with.
            ASSERT_EQ(kLayers + 2, HostLayers::CountLayers(doc));
            for (int i = 0; i < kLayers; ++i) {
                const UID layer = HostLayers::FindLayer(doc, name(i));
                ASSERT_TRUE(layer.IsValid()) << i;
                EXPECT_EQ(name(i), HostLayers::GetName(Ref(doc, layer))) << i;
            }
            const UID made = HostLayers::FindLayer(doc, PMString("Layer 1"));  // every new document's
            ASSERT_TRUE(made.IsValid());
            EXPECT_EQ(PMString("Layer 1"), HostLayers::GetName(Ref(doc, made)));
        }
    };
    // The documents are made in the child process, where the lambda runs. Failures recorded there
    // are not seen by the parent, so they are passed on as exit code 1. The flush is needed
    // because _Exit writes out no buffers, and failure messages could be lost. The empty pattern
    // accepts whatever the child prints to stderr.
    EXPECT_EXIT(
        {
            readBack();
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
