// Snippets: page items become server items of a snippet; the snippet's
// frames are sent back and loaded again onto the active page, grouped and
// threaded as before.
#include <algorithm>

#include "Documents.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "MTServerTree.h"
#include "MTSnippet.h"
#include "PageItems.h"
#include "PagesTestSupport.h"
#include "RecordedUIEvents.h"
#include "Spreads.h"
#include "StringTables.h"
#include "TQuorvane.h"
#include "ZantrixID.h"

namespace {

class Snippet : public PagesTest {
protected:
    // A new snippet below {PG-2} holding a group of two rectangles and a
    // loose ellipse and text frame; its ID.
    std::string MakeSnippet() {
        BuildPages(
            "<Page Number=\"1\" QuorvaneID=\"{PG-2}\">"
            "<Rectangle Z-Index=\"0\" X=\"20\" Y=\"20\" Width=\"10\" Height=\"10\" GroupID=\"g\"/>"
            "<Rectangle Z-Index=\"1\" X=\"40\" Y=\"20\" Width=\"10\" Height=\"10\" GroupID=\"g\"/>"
            "<Ellipse Z-Index=\"2\" X=\"20\" Y=\"60\" Width=\"10\" Height=\"10\"/>"
            "<TextFrame Z-Index=\"3\" X=\"60\" Y=\"100\" Width=\"50\" Height=\"20\">"
            "<ParagraphStyle Style=\"Body\">Snippet text</ParagraphStyle></TextFrame></Page>");
        const PMString id =
            Client()->AddItem(PMString("P_Snippet"), PMString("{PG-2}"), PMString("Badge"), PMString(""));
        UIDList items = HostPages::GetItemsOnPage(UIDRef(doc.GetDataBase(), PageAt(0)));
        EXPECT_EQ(4, MTSnippet().AddItemsToSnippet(&items, id, 1));
        return id.GetUTF8String();
    }
};

TEST_F(Snippet, PageItemsBecomeServerItemsOfTheSnippetByKind) {
    const std::string id = MakeSnippet();
    std::vector<std::string> made = ChildTemplates(id);
    std::sort(made.begin(), made.end());
    EXPECT_EQ((std::vector<std::string>{"P_Ellipse", "P_Rectangle", "P_Rectangle", "P_TextFrame"}), made);
    // Linked items are not made again, only their group is sent.
    UIDList items = HostPages::GetItemsOnPage(UIDRef(doc.GetDataBase(), PageAt(0)));
    EXPECT_EQ(0, MTSnippet().AddItemsToSnippet(&items, PMString(id.c_str()), 0));
    EXPECT_EQ(4u, ChildTemplates(id).size());
}

TEST_F(Snippet, ASavedSnippetLoadsBackGroupedOnTheActivePage) {
    const std::string id = MakeSnippet();
    const std::string before = PageItems(PageAt(0));
    // Frames and content, as the save dialog's OK with both ticked.
    DialogStep both;
    both.kind = DialogStep::kTick;
    both.widget = kMTSaveSecondCheckBoxWidgetID;
    both.number = 1;
    HostScriptedDialogs::Push(RsrcID(273), {both, DialogStep()});
    MTSnippet().Save(kMTProjectPanelWidgetID, kMTProjectTreeWidgetID, PMString(id.c_str()));
    EXPECT_EQ((std::vector<std::string>{"0x149700kItemsSavedRemindMasterStringKey"}), AlertKeys());

    MTSnippet().Load(PMString(id.c_str()), kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
    EXPECT_EQ(before, PageItems(PageAt(0)));
}

// A group of two snippet frames and an item of the user's: the reload
// deletes the old frames, the group lives on with the user's item, and each
// new frame goes back into that very group as its last member; nothing is
// regrouped.
TEST_F(Snippet, ReloadedFramesGoBackIntoTheGroupThatOutlivedTheirOldFrames) {
    BuildPages(
        "<Page Number=\"1\" QuorvaneID=\"{PG-2}\">"
        "<Rectangle Z-Index=\"0\" X=\"20\" Y=\"20\" Width=\"10\" Height=\"10\"/>"
        "<Rectangle Z-Index=\"1\" X=\"40\" Y=\"20\" Width=\"10\" Height=\"10\"/></Page>");
    const PMString id = Client()->AddItem(PMString("P_Snippet"), PMString("{PG-2}"), PMString("Pair"), PMString(""));
    UIDList frames = HostPages::GetItemsOnPage(UIDRef(doc.GetDataBase(), PageAt(0)));
    ASSERT_EQ(2, MTSnippet().AddItemsToSnippet(&frames, id, 0));
    // The user's ellipse joins the two frames in one group.
    const UID ellipse =
        HostPageItems::CreateEllipse(UIDRef(doc.GetDataBase(), PageAt(0)),
                                     HostPages::GetPageBoundsInPasteboard(UIDRef(doc.GetDataBase(), PageAt(0))));
    UIDList members = frames;
    members.Append(ellipse);
    const UIDRef group(doc.GetDataBase(), HostPageItems::Group(members));
    ASSERT_TRUE(HostPageItems::IsGroup(group));
    // The server learns the frames' group.
    ASSERT_EQ(0, MTSnippet().AddItemsToSnippet(&frames, id, 0));
    const std::string first = MTObject().GetQuorvaneID(frames.GetRef(0)).GetUTF8String();
    const std::string second = MTObject().GetQuorvaneID(frames.GetRef(1)).GetUTF8String();

    MTSnippet().Load(id, kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
    ASSERT_TRUE(HostPageItems::IsGroup(group));
    ASSERT_EQ(3, HostPageItems::CountChildren(group));
    EXPECT_EQ(ellipse, HostPageItems::GetNthChild(group, 0));
    EXPECT_EQ(
        first,
        MTObject().GetQuorvaneID(UIDRef(doc.GetDataBase(), HostPageItems::GetNthChild(group, 1))).GetUTF8String());
    EXPECT_EQ(
        second,
        MTObject().GetQuorvaneID(UIDRef(doc.GetDataBase(), HostPageItems::GetNthChild(group, 2))).GetUTF8String());
    // The group is the page's one item: no loose frame, no second group.
    const UIDList onPage = HostPages::GetItemsOnPage(UIDRef(doc.GetDataBase(), PageAt(0)));
    ASSERT_EQ(1, onPage.Length());
    EXPECT_EQ(group.GetUID(), onPage[0]);
}

// A server that answers "" and 0 on success: the snippet was saved.
TEST_F(Snippet, AnEmptyOrZeroAnswerIsASuccessAndAFaultAFailureWithItsReason) {
    const std::string id = MakeSnippet();
    DialogStep both;
    both.kind = DialogStep::kTick;
    both.widget = kMTSaveSecondCheckBoxWidgetID;
    both.number = 1;
    HostScriptedDialogs::Push(RsrcID(273), {both, DialogStep()});
    server.Script("SetItemsByXml", ScriptedAnswer::Value(""));
    server.Script("SetItemsContentByXml", ScriptedAnswer::Value("0"));
    MTSnippet().Save(kMTProjectPanelWidgetID, kMTProjectTreeWidgetID, PMString(id.c_str()));
    EXPECT_EQ((std::vector<std::string>{"0x149700kItemsSavedRemindMasterStringKey"}), AlertKeys());

    ClearAlerts();
    HostScriptedDialogs::Push(RsrcID(273), {both, DialogStep()});
    server.Script("SetItemsContentByXml", ScriptedAnswer::Fault("no room"));
    MTSnippet().Save(kMTProjectPanelWidgetID, kMTProjectTreeWidgetID, PMString(id.c_str()));
    const std::string failed =
        StringTables::Translate(PMString("0x149700kMTSnippetSaveFailedStringKey")).GetUTF8String();
    EXPECT_EQ((std::vector<std::string>{failed + "\nno room"}), AlertKeys());
}

TEST_F(Snippet, AFetchThatFailsKeepsTheOldFrames) {
    const std::string id = MakeSnippet();
    const std::string before = PageItems(PageAt(0));
    ClearAlerts();
    server.Script("BuildPublishXml", ScriptedAnswer::Fault("broken"));
    MTSnippet().Load(PMString(id.c_str()), kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
    EXPECT_EQ(before, PageItems(PageAt(0)));
    EXPECT_EQ((std::vector<std::string>{"0x149700kMTSnippetNotLoadedStringKey"}), AlertKeys());
}

TEST_F(Snippet, DeletingTheSnippetsFramesLeavesTheOtherItems) {
    const std::string id = MakeSnippet();
    BuildPages("<Page Number=\"2\"><Rectangle Z-Index=\"0\" X=\"20\" Y=\"20\" Width=\"10\" Height=\"10\"/></Page>");
    MTSnippet().DeleteFrameOfItem(PMString(id.c_str()), kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
    EXPECT_EQ(0, HostPages::GetItemsOnPage(UIDRef(doc.GetDataBase(), PageAt(0))).Length());
    EXPECT_EQ(1, HostPages::GetItemsOnPage(UIDRef(doc.GetDataBase(), PageAt(1))).Length());
}

}  // namespace
