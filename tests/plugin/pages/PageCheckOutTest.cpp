// Check-out and check-in of a page with the lock pass over its items,
// duplicating items on the server (whole copies of 1 to 20 only) and
// deleting pages from the layout.
#include "Appearance.h"
#include "CaseName.h"
#include "Documents.h"
#include "MTPage.h"
#include "MTServerTree.h"
#include "PageItems.h"
#include "PagesTestSupport.h"
#include "RecordedAlerts.h"
#include "RecordedUIEvents.h"
#include "Spreads.h"
#include "ZantrixID.h"

namespace {

// The pages hold different numbers of items, two and one, so the result of a lock pass also tells
// which page it worked on.
const char kTwoItems[] =
    "<Page Number=\"1\" QuorvaneID=\"{PG-2}\">"
    "<Rectangle Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"20\" Height=\"20\"/>"
    "<Ellipse Z-Index=\"1\" X=\"90\" Y=\"50\" Width=\"20\" Height=\"20\"/></Page>"
    "<Page Number=\"2\" QuorvaneID=\"{PG-3}\">"
    "<Rectangle Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"20\" Height=\"20\"/></Page>";

class PageCheckOut : public PagesTest {
protected:
    // "locked/opacity" of every item of the page, in order.
    std::string LockPass(UID page) {
        // The front document is asked for anew, since it need not be the one the fixture opened.
        const UIDRef front = HostDocuments::GetFrontDocument();
        const UIDList items = HostPages::GetItemsOnPage(UIDRef(front.GetDataBase(), page));
        std::string out;
        for (int32 i = 0; i < items.Length(); ++i) {
            PMString opacity;
            opacity.AppendNumber(HostAppearance::GetOpacity(items.GetRef(i)));
            // Each item ends with a space, the last one too, so the expected strings do as well. A
            // page without items gives an empty string.
            out +=
                (HostAppearance::IsLocked(items.GetRef(i)) ? "locked/" : "unlocked/") + opacity.GetUTF8String() + " ";
        }
        return out;
    }
};

// Layout and server are checked after each step: checked out, the items are unlocked at full
// opacity and the server names the user; checked in, they are locked at 40 and the name is gone.
TEST_F(PageCheckOut, CheckOutUnlocksThePageAndCheckInLocksItAgain) {
    BuildPages(kTwoItems);
    SetSessionKey("SelectedItemID", "{PG-2}");
    EXPECT_TRUE(MTPage().CheckOutPageItem());
    EXPECT_EQ("unlocked/100 unlocked/100 ", LockPass(PageAt(0)));
    EXPECT_EQ(kDemoUser, ReadItem("{PG-2}", [](const StoreItem& i) { return i.checkedOutBy; }));
    // The 1 means success and is no count of items, as this page has two.
    EXPECT_EQ(1, MTPage().CheckInPageItem());
    EXPECT_EQ("locked/40 locked/40 ", LockPass(PageAt(0)));
    EXPECT_EQ("", ReadItem("{PG-2}", [](const StoreItem& i) { return i.checkedOutBy; }));
    EXPECT_EQ((std::vector<std::string>{"0x149700kItemSuccesfullyCheckedOut", "0x149700kItemSuccesfullyCheckedIn"}),
              AlertKeys());
}

TEST_F(PageCheckOut, ARefusedCheckInStillLocksThePage) {
    BuildPages(kTwoItems);
    // {PG-3} is checked out by another user.
    SetSessionKey("SelectedItemID", "{PG-3}");
    EXPECT_FALSE(MTPage().CheckOutPageItem());
    EXPECT_EQ(0, MTPage().CheckInPageItem());
    // The server refused both calls, yet the item is locked and dimmed: the lock pass does not
    // depend on the check-in's success.
    EXPECT_EQ("locked/40 ", LockPass(PageAt(1)));
    EXPECT_EQ((std::vector<std::string>{"0x149700kItemCouldNotBeCheckedOut", "0x149700kItemCouldNotBeCheckedIn"}),
              AlertKeys());
}

// Both calls stop at the missing document with the same warning and send nothing. The second part
// opens a document in which no page carries the ID, and the pass then returns 0.
TEST_F(PageCheckOut, WithoutADocumentCheckOutWarnsAndTheLockPassFindsNoPage) {
    HostDocuments::CloseAll();
    SetSessionKey("SelectedItemID", "{PG-2}");
    EXPECT_FALSE(MTPage().CheckOutPageItem());
    EXPECT_EQ(0, MTPage().CheckInPageItem());
    EXPECT_EQ((std::vector<std::string>{"0x149700kOpenMasterFirstStringKey", "0x149700kOpenMasterFirstStringKey"}),
              AlertKeys());
    EXPECT_TRUE(Operations().empty());
    NewFrontDocument(1);
    EXPECT_EQ(0, MTPage().UnlockPageItems(PMString("{NO-SUCH-PAGE}"), 1, 40.0));
}

struct DuplicateCase {
    const char* name;
    const char* amount;  // typed into the number dialog; nullptr: cancelled
    // The number of new children expected below the page's parent.
    int copies;
};
// GoogleTest finds this by the argument's type and prints the name of the case; without it a
// failure would show the bytes of the struct.
void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.name; }

class PageDuplicate : public PagesTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(PageDuplicate, MakesOnlyWholeCopiesFromOneToTwenty) {
    const DuplicateCase& c = GetParam();
    // The parent {D-2002} has children already, among them the page itself, so only the growth
    // counts.
    const size_t before = ChildTemplates("{D-2002}").size();
    // The page has children: the sub-items question is answered "No".
    HostAlerts::PushScriptedAnswer(2);
    // A null amount stands for a user who cancels the number dialog; otherwise the text is typed
    // and confirmed.
    if (c.amount) {
        DialogStep type;
        type.kind = DialogStep::kType;
        type.widget = kMTNumberEditBoxWidgetID;
        type.text = PMString(c.amount);
        HostScriptedDialogs::Push(RsrcID(256), {type, DialogStep()});
    } else {
        DialogStep cancel;
        cancel.kind = DialogStep::kCancel;
        HostScriptedDialogs::Push(RsrcID(256), {cancel});
    }
    MTPage().Duplicate(PMString("{PG-2}"), PMString("New Page"));
    EXPECT_EQ(before + static_cast<size_t>(c.copies), ChildTemplates("{D-2002}").size());
    int duplicates = 0;
    for (const std::string& op : Operations()) duplicates += op == "DuplicateItem" ? 1 : 0;
    // One request asks for all copies, so twenty copies still count as 1. An amount that makes no
    // copy must not reach the server at all.
    EXPECT_EQ(c.copies > 0 ? 1 : 0, duplicates);
}

// Fractions are cut off, not rounded: 2.7 makes 2 and 0.5 makes 0. An amount above the limit is
// refused and not lowered to it, so 21 makes none.
const DuplicateCase kDuplicates[] = {
    {"TwoPointSevenMakesTwo", "2.7", 2}, {"TwentyMakesTwenty", "20", 20},  {"TwentyOneMakesNone", "21", 0},
    {"ZeroMakesNone", "0", 0},           {"HalfACopyMakesNone", "0.5", 0}, {"CancelMakesNone", nullptr, 0},
};
INSTANTIATE_TEST_SUITE_P(Page, PageDuplicate, ::testing::ValuesIn(kDuplicates), CaseNameOf<&DuplicateCase::name>());

TEST_F(PageCheckOut, DeletingAFolderRemovesTheLayoutPagesOfItsPagesOnly) {
    // Of the three pages the first and the last are linked and the middle one is not. Two go, 3 -
    // 2 = 1, and once page 1 is removed page 3 has another index, so a page number noted before
    // would no longer fit.
    NewFrontDocument(3);
    BuildPages("<Page Number=\"1\" QuorvaneID=\"{PG-2}\"/><Page Number=\"3\" QuorvaneID=\"{PG-3}\"/>");
    MTPage::DeletePagesFolder(PMString("{D-2002}"), kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
    EXPECT_EQ(1, HostPages::CountPages(HostDocuments::GetFrontDocument()));
    // A folder whose pages are not in the document deletes nothing.
    MTPage::DeletePagesFolder(PMString("{D-2001}"), kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
    EXPECT_EQ(1, HostPages::CountPages(HostDocuments::GetFrontDocument()));
}

}  // namespace
