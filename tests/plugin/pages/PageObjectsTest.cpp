// A layout page and its server page item: the save sends the page fields,
// the frames and their stories and makes snippets of new items; a load
// fetches the page the server composes from what was sent and rebuilds it.
// A page makes the round trip layout -> server -> layout unchanged.
#include "CaseName.h"
#include "K2Vector.h"
#include "MTGeneralFunctions.h"
#include "ScriptLabels.h"
#include "StringTables.h"
#include "TQuorvane.h"
#include "Documents.h"
#include "IDocument.h"
#include "MTObject.h"
#include "MTPage.h"
#include "MTServerTree.h"
#include "PageItems.h"
#include "PagesTestSupport.h"
#include "Spreads.h"
#include "Stories.h"
#include "TextModel.h"

namespace {

// Page 1 of the front document as the server's page {PG-3} (a page of the
// sample without frames): a text frame with two paragraphs, a rectangle, an
// ellipse and a line, none linked yet.
const char kPage[] =
    "<Page Number=\"1\" QuorvaneID=\"{PG-3}\" HorizontalGuides=\"20|45.5\" VerticalGuides=\"15\" "
    "Margin=\"10|12|14|16\" Transition=\"Push\" Direction=\"Up\" Speed=\"Slow\">"
    "<TextFrame Z-Index=\"0\" X=\"60\" Y=\"40\" Width=\"80\" Height=\"30\">"
    "<ParagraphStyle Style=\"Body\">Garden chairs &amp; tables</ParagraphStyle>"
    "<ParagraphStyle Style=\"Body\">Second line</ParagraphStyle></TextFrame>"
    "<Rectangle Z-Index=\"1\" X=\"150\" Y=\"40\" Width=\"40\" Height=\"20\" Background=\"Black\"/>"
    "<Ellipse Z-Index=\"2\" X=\"100\" Y=\"120\" Width=\"30\" Height=\"30\"/>"
    "<Line Z-Index=\"3\"><LinePoint PointType=\"kL\" LeftDirPointX=\"20\" LeftDirPointY=\"250\"/>"
    "<LinePoint PointType=\"kL\" LeftDirPointX=\"120\" LeftDirPointY=\"250\"/></Line>"
    "</Page>";

class PageObjects : public PagesTest {
protected:
    int32 Save(const char* id, UID page, short frames = 1, short content = 1) {
        InterfacePtr<IDocument> document(HostDocuments::QueryDocument(HostDocuments::GetFrontDocument()));
        return MTPage().Save(PMString(id), page, document, frames, content);
    }
    bool16 Load(const char* id) {
        return MTPage().LoadPage(PMString(id), kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
    }
    // The page's ten fields as a save sends them.
    std::string Fields(UID page) {
        InterfacePtr<IDocument> document(HostDocuments::QueryDocument(HostDocuments::GetFrontDocument()));
        MTPage p;
        return p.GetGuides(document, page).GetUTF8String() + ";" +
               p.GetAppliedMasterPage(document, page).GetUTF8String() + ";" +
               p.GetPageMargins(document, page).GetUTF8String() + ";" + p.GetPageSize(document, page).GetUTF8String() +
               ";" + p.GetAppliedTransition(document, page).GetUTF8String();
    }
    // A new page of the given number of rectangles, for a new server page,
    // saved, then saved again: how many tree records the second save read
    // from the server.
    int RecordReadsOfASecondSave(int rectangles) {
        NewFrontDocument(1);
        const std::string id =
            Client()->AddItem(PMString("P_Page"), PMString("{D-2002}"), PMString("Page"), PMString("")).GetUTF8String();
        std::string page = "<Page Number=\"1\" QuorvaneID=\"" + id + "\">";
        for (int i = 0; i < rectangles; ++i)
            page += "<Rectangle Z-Index=\"" + std::to_string(i) + "\" X=\"" + std::to_string(20 + 15 * i) +
                    "\" Y=\"20\" Width=\"10\" Height=\"10\"/>";
        BuildPages(page + "</Page>");
        if (id.empty() || Save(id.c_str(), PageAt(0)) != 1) return -1;
        server.ClearLog();
        if (Save(id.c_str(), PageAt(0)) != 1) return -1;
        int reads = 0;
        for (const std::string& op : Operations()) reads += op == "CollectDataStringCaller" ? 1 : 0;
        return reads;
    }
    UIDRef ItemOf(UID page, const char* kind) {
        const UIDRef front = HostDocuments::GetFrontDocument();
        const UIDList items = HostPages::GetItemsOnPage(UIDRef(front.GetDataBase(), page));
        for (int32 i = 0; i < items.Length(); ++i)
            if (HostPageItems::GetKindName(items.GetRef(i)) == PMString(kind)) return items.GetRef(i);
        return UIDRef::gNull;
    }
};

TEST_F(PageObjects, APageMakesTheRoundTripLayoutServerLayoutUnchanged) {
    BuildPages(kPage);
    ASSERT_EQ(1, Save("{PG-3}", PageAt(0)));
    EXPECT_TRUE(AlertKeys().empty());
    const std::string saved = PageItems(PageAt(0));
    // Every item is linked now, in one new snippet of the page.
    EXPECT_EQ(std::string::npos, saved.find("id= ")) << saved;
    EXPECT_EQ((std::vector<std::string>{"P_Snippet"}), ChildTemplates("{PG-3}"));

    const std::string fields = Fields(PageAt(0));
    EXPECT_EQ("20|45.5;15;A;Master;10|12|14|16;210;297;Push;Up;Slow", fields);

    ASSERT_TRUE(Load("{PG-3}"));
    EXPECT_EQ(saved, PageItems(PageAt(0)));
    EXPECT_EQ(fields, Fields(PageAt(0)));
    EXPECT_TRUE(AlertKeys().empty());
}

TEST_F(PageObjects, AnEditedPageSavedIsThePageLoadedIntoAnotherDocument) {
    BuildPages(kPage);
    ASSERT_EQ(1, Save("{PG-3}", PageAt(0)));
    // Move the rectangle and change the text.
    const UIDRef rectangle = ItemOf(PageAt(0), "Rectangle");
    ASSERT_TRUE(rectangle.GetDataBase());
    ASSERT_EQ(kSuccess, HostGeometry::Move(UIDList(rectangle), 30, 45));
    const UIDRef frame = ItemOf(PageAt(0), "TextFrame");
    const UIDRef story(frame.GetDataBase(), HostStories::GetStory(frame));
    ASSERT_EQ(kSuccess, HostText::ReplaceText(story, 0, 6, WideString("Patio")));
    ASSERT_EQ(1, Save("{PG-3}", PageAt(0)));
    const std::string edited = PageItems(PageAt(0));

    // Another document whose first page stands for the same server page.
    NewFrontDocument(1);
    BuildPages("<Page Number=\"1\" QuorvaneID=\"{PG-3}\"></Page>");
    ASSERT_TRUE(Load("{PG-3}"));
    EXPECT_EQ(edited, PageItems(PageAt(0)));
    EXPECT_EQ("20|45.5;15;A;Master;10|12|14|16;210;297;Push;Up;Slow", Fields(PageAt(0)));
    EXPECT_NE(std::string::npos, edited.find("Patio chairs")) << edited;
}

TEST_F(PageObjects, TheTenPageFieldsOfAKnownPageAreSentAsExactText) {
    BuildPages(
        "<Page Number=\"1\" QuorvaneID=\"{PG-2}\" HorizontalGuides=\"20|45.5\" VerticalGuides=\"15\" "
        "Margin=\"10|12|14|16\" Width=\"210\" Height=\"297\" Transition=\"Wipe\" Direction=\"Left\" Speed=\"Fast\"/>");
    ASSERT_EQ(1, Save("{PG-2}", PageAt(0), 1, 0));
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"HorizontalGuides", "20|45.5"}, {"VerticalGuides", "15"}, {"MasterPrefix", "A"}, {"MasterBase", "Master"},
        {"Margin", "10|12|14|16"},       {"Width", "210"},         {"Height", "297"},     {"Transition", "Wipe"},
        {"Direction", "Left"},           {"Speed", "Fast"}};
    for (const auto& [field, value] : expected) EXPECT_EQ(value, FieldOf("{PG-2}", field)) << field;
    EXPECT_EQ("", FieldOf("{PG-2}", "PageXml"));
}

TEST_F(PageObjects, APageWithoutGuidesOrMasterSendsEmptyGuidesAndANoneMaster) {
    BuildPages("<Page Number=\"1\" QuorvaneID=\"{PG-2}\"/>");
    const UIDRef front = HostDocuments::GetFrontDocument();
    UIDList pages(front.GetDataBase());
    pages.Append(PageAt(0));
    ASSERT_EQ(kSuccess, HostMasters::ApplyMaster(pages, UIDRef()));
    InterfacePtr<IDocument> document(HostDocuments::QueryDocument(front));
    EXPECT_EQ(PMString(";"), MTPage().GetGuides(document, PageAt(0)));
    EXPECT_EQ(PMString("A;None"), MTPage().GetAppliedMasterPage(document, PageAt(0)));
    EXPECT_EQ(PMString("None;;Medium"), MTPage().GetAppliedTransition(document, PageAt(0)));
    EXPECT_EQ(PMString(""), MTPage().GetPageSize(document, kInvalidUID));
}

struct TransitionCase {
    const char* name;
    uint32 cls, direction, speed;
    const char* expected;
};
void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

class TransitionWords : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(TransitionWords, NameTheHostsValues) {
    const TransitionCase& c = GetParam();
    MTPage page;
    PMString text = page.GetPageTransitionClassIdString(ClassID(c.cls));
    text.Append(";");
    text.Append(page.GetPageTransitionDirectionString(c.direction));
    text.Append(";");
    text.Append(page.GetPageTransitionSpeedString(c.speed));
    EXPECT_EQ(std::string(c.expected), text.GetUTF8String());
}

const TransitionCase kTransitions[] = {
    {"Blinds", 0x205C8, 1, 20, "Blinds;Down;Fast"},
    {"ZoomOut", 0x205D4, 16, 60, "ZoomOut;VerticalOut;Slow"},
    {"SpeedFortyIsMedium", 0x205CD, 9, 40, "Fade;In;Medium"},
    {"SpeedThirtyIsSlow", 0x205CD, 9, 30, "Fade;In;Slow"},
    {"DirectionZeroIsEmpty", 0x205D2, 0, 20, "Wipe;;Fast"},
    {"DirectionPastTheTableIsEmpty", 0x205D2, 17, 20, "Wipe;;Fast"},
    {"OtherClassIsNone", 0x205D5, 2, 20, "None;Left;Fast"},
};
INSTANTIATE_TEST_SUITE_P(Page, TransitionWords, ::testing::ValuesIn(kTransitions), CaseNameOf<&TransitionCase::name>());

TEST_F(PageObjects, ASaveOfAPageWhoseLabelIsAnotherItemIsRefusedAndSendsNothing) {
    BuildPages("<Page Number=\"1\" QuorvaneID=\"{PG-3}\"/>");
    EXPECT_EQ(0, Save("{PG-2}", PageAt(0)));
    EXPECT_EQ(0, Save("{PG-2}", kInvalidUID));
    EXPECT_TRUE(Operations().empty());
    EXPECT_EQ((std::vector<std::string>{"0x149700kMTPageNotSavedStringKey", "0x149700kMTPageNotSavedStringKey"}),
              AlertKeys());
}

TEST_F(PageObjects, AFetchThatFailsLeavesThePageAsItWasAndSaysSo) {
    BuildPages(kPage);
    ASSERT_EQ(1, Save("{PG-3}", PageAt(0)));
    const std::string before = PageItems(PageAt(0));
    ClearAlerts();
    server.Script("BuildPublishXml", ScriptedAnswer::Fault("broken"));
    EXPECT_FALSE(Load("{PG-3}"));
    EXPECT_EQ(before, PageItems(PageAt(0)));
    EXPECT_EQ((std::vector<std::string>{"0x149700kMTPageNotLoadedStringKey"}), AlertKeys());
    // Without a front document nothing is fetched.
    HostDocuments::CloseAll();
    server.ClearLog();
    EXPECT_FALSE(Load("{PG-3}"));
    EXPECT_TRUE(Operations().empty());
}

TEST_F(PageObjects, ACallThatFailsDuringASaveGivesAnErrorInsteadOfSuccess) {
    BuildPages(kPage);
    ASSERT_EQ(1, Save("{PG-3}", PageAt(0)));
    ClearAlerts();
    server.Script("SetItemsByXml", ScriptedAnswer::Fault("disk full"));
    EXPECT_EQ(0, Save("{PG-3}", PageAt(0)));
    // The user reads why.
    const std::string failed = StringTables::Translate(PMString("0x149700kMTPageSaveFailedStringKey")).GetUTF8String();
    EXPECT_EQ((std::vector<std::string>{failed + "\ndisk full"}), AlertKeys());
}

// A call of the save that lost its connection: the user reads the cause
// the client knows, as the log-in tells it, with the server's address.
TEST_F(PageObjects, ACallThatLostItsConnectionDuringASaveNamesTheCause) {
    BuildPages(kPage);
    ASSERT_EQ(1, Save("{PG-3}", PageAt(0)));
    ClearAlerts();
    server.Script("SetItemsByXml", ScriptedAnswer::Close());
    EXPECT_EQ(0, Save("{PG-3}", PageAt(0)));
    const std::string failed = StringTables::Translate(PMString("0x149700kMTPageSaveFailedStringKey")).GetUTF8String();
    const std::string cause = "The server at " + server.BaseURL() + " gave no usable answer.";
    EXPECT_EQ((std::vector<std::string>{failed + "\n" + cause}), AlertKeys());
    // A server that is gone: the connection was refused.
    ClearAlerts();
    server.Stop();
    EXPECT_EQ(0, Save("{PG-3}", PageAt(0)));
    const std::vector<std::string> alerts = AlertKeys();
    ASSERT_EQ(1u, alerts.size());
    EXPECT_EQ(failed + "\nThe connection to " + server.BaseURL() + " was refused: is the server running?", alerts[0]);
}

TEST_F(PageObjects, AnswersOfZeroAndEmptyTextAreTheServersWordNotAFailure) {
    BuildPages(kPage);
    for (int i = 0; i < 40; ++i) {
        server.Script("SetDataFieldValue", ScriptedAnswer::Value("0"));
        server.Script("SetDataFieldsValues", ScriptedAnswer::Value("0"));
    }
    server.Script("SetItemsByXml", ScriptedAnswer::Value(""));
    server.Script("SetItemsContentByXml", ScriptedAnswer::Value("0"));
    EXPECT_EQ(1, Save("{PG-3}", PageAt(0)));
    EXPECT_TRUE(AlertKeys().empty());
}

// The sample's page 2 loaded into a new document: the server frames it
// held and the user deleted go on the server; a frame that another user
// added after the load, which this layout never held, stays, in a snippet
// of the page or right below it. The record of what the page held is
// saved with the document.
TEST_F(PageObjects, ASaveDeletesOnlyTheServerFramesThePageHeld) {
    NewFrontDocument(1);
    ASSERT_TRUE(Load("{PG-2}"));
    const UID page = MTGeneralFunctions().SelectPageByItemId(PMString("{PG-2}"));
    ASSERT_TRUE(page.IsValid());
    const UIDRef front = HostDocuments::GetFrontDocument();
    UIDList onPage = HostPages::GetItemsOnPage(UIDRef(front.GetDataBase(), page));
    K2Vector<PMString> sky;
    sky.push_back(PMString("{F-SKY}"));
    const UIDList skyFrame = MTGeneralFunctions().FilterQuorvaneFrames(&onPage, &sky);
    ASSERT_EQ(1, skyFrame.Length());
    // Another user adds a frame to the page and a snippet with a frame.
    TQuorvane* client = Client();
    const std::string added =
        client->AddItem(PMString("P_Rectangle"), PMString("{PG-2}"), PMString("Rectangle"), PMString(""))
            .GetUTF8String();
    const PMString snippet =
        client->AddItem(PMString("P_Snippet"), PMString("{PG-2}"), PMString("Theirs"), PMString(""));
    const std::string inSnippet =
        client->AddItem(PMString("P_Ellipse"), snippet, PMString("Ellipse"), PMString("")).GetUTF8String();
    ASSERT_FALSE(added.empty());
    ASSERT_FALSE(inSnippet.empty());
    server.ClearLog();

    ASSERT_EQ(kSuccess, HostPageItems::Delete(skyFrame));
    ASSERT_EQ(1, Save("{PG-2}", page, 1, 0));
    EXPECT_EQ("<no item>", NameOf("{F-SKY}"));
    EXPECT_EQ("Body", NameOf("{F-BODY}"));
    EXPECT_EQ("Rectangle", NameOf(added));
    EXPECT_EQ("Ellipse", NameOf(inSnippet));
    EXPECT_EQ("Theirs", NameOf(snippet.GetUTF8String()));
    int deletes = 0;
    for (const std::string& op : Operations()) deletes += op == "DeleteItem" ? 1 : 0;
    EXPECT_EQ(1, deletes);

    // The record goes with the document into its file and back.
    const std::string file = cache.File("held.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(front, IDFile(file)));
    HostDocuments::CloseAll();
    const UIDRef reopened = HostDocuments::OpenDocument(IDFile(file));
    ASSERT_TRUE(reopened.GetDataBase());
    bool recorded = false;
    for (int32 p = 0; p < HostPages::CountPages(reopened); ++p)
        recorded = recorded || HostLabels::GetLabel(UIDRef(reopened.GetDataBase(), HostPages::GetNthPage(reopened, p)),
                                                    PMString("QuorvaneFrameIDs")) == PMString("{F-BODY}");
    EXPECT_TRUE(recorded);
}

// The page's snippets: one whose frames the page held and the user
// deleted goes with its last frame; one to which another user added a
// frame after the save keeps that frame and stays.
TEST_F(PageObjects, ASnippetGoesWithTheLastFrameThePageHeldButNotWithAnotherUsersFrame) {
    BuildPages(
        "<Page Number=\"1\" QuorvaneID=\"{PG-3}\">"
        "<Rectangle Z-Index=\"0\" X=\"20\" Y=\"20\" Width=\"10\" Height=\"10\" GroupID=\"g\"/>"
        "<Rectangle Z-Index=\"1\" X=\"40\" Y=\"20\" Width=\"10\" Height=\"10\" GroupID=\"g\"/>"
        "<Ellipse Z-Index=\"2\" X=\"20\" Y=\"60\" Width=\"10\" Height=\"10\"/></Page>");
    ASSERT_EQ(1, Save("{PG-3}", PageAt(0), 1, 0));
    // The group's snippet (two frames) and the loose ellipse's.
    std::string groupSnippet, looseSnippet;
    server.WithStore([&](ServerStore& store) {
        for (const std::string& id : store.Find("{PG-3}")->children)
            (store.Find(id)->children.size() == 2 ? groupSnippet : looseSnippet) = id;
    });
    ASSERT_FALSE(groupSnippet.empty());
    ASSERT_FALSE(looseSnippet.empty());
    const std::string theirs =
        Client()
            ->AddItem(PMString("P_Line"), PMString(groupSnippet.c_str()), PMString("Line"), PMString(""))
            .GetUTF8String();
    ASSERT_FALSE(theirs.empty());

    const UIDRef front = HostDocuments::GetFrontDocument();
    ASSERT_EQ(kSuccess, HostPageItems::Delete(HostPages::GetItemsOnPage(UIDRef(front.GetDataBase(), PageAt(0)))));
    ASSERT_EQ(1, Save("{PG-3}", PageAt(0), 1, 0));
    EXPECT_EQ("<no item>", NameOf(looseSnippet));
    EXPECT_EQ(theirs, ChildrenOf(groupSnippet));
}

TEST_F(PageObjects, AFrameGoneFromThePageGoesOnTheServerUnlessAnotherPageHoldsIt) {
    BuildPages(kPage);
    ASSERT_EQ(1, Save("{PG-3}", PageAt(0)));
    const UIDRef ellipse = ItemOf(PageAt(0), "Ellipse");
    const UIDRef rectangle = ItemOf(PageAt(0), "Rectangle");
    const std::string ellipseID = MTObject().GetQuorvaneID(ellipse).GetUTF8String();
    const std::string rectangleID = MTObject().GetQuorvaneID(rectangle).GetUTF8String();
    ASSERT_FALSE(ellipseID.empty());
    // The ellipse is deleted; the rectangle moves to page 2.
    ASSERT_EQ(kSuccess, HostPageItems::Delete(UIDList(ellipse)));
    const UIDRef front = HostDocuments::GetFrontDocument();
    const PMRect page2 = HostPages::GetPageBoundsInPasteboard(UIDRef(front.GetDataBase(), PageAt(1)));
    const PMRect page1 = HostPages::GetPageBoundsInPasteboard(UIDRef(front.GetDataBase(), PageAt(0)));
    ASSERT_EQ(kSuccess, HostGeometry::Move(UIDList(rectangle), page2.Left() - page1.Left(), page2.Top() - page1.Top()));
    ASSERT_EQ(1, Save("{PG-3}", PageAt(0)));
    EXPECT_EQ("<no item>", NameOf(ellipseID));
    EXPECT_EQ("Rectangle", NameOf(rectangleID));
}

TEST_F(PageObjects, AFolderOfPagesLoadsEveryPageWithOneFetch) {
    BuildPages(std::string(kPage));
    ASSERT_EQ(1, Save("{PG-3}", PageAt(0)));
    const std::string saved = PageItems(PageAt(0));
    NewFrontDocument(2);
    BuildPages("<Page Number=\"1\" QuorvaneID=\"{PG-2}\"/><Page Number=\"2\" QuorvaneID=\"{PG-3}\"/>");
    server.ClearLog();
    ASSERT_TRUE(MTPage().LoadPagesFolder(PMString("{D-2002}"), kMTProjectPanelWidgetID, kMTProjectTreeWidgetID));
    // Page 2 of the sample as the catalogue gives it, page 3 as saved.
    const std::string first = PageItems(PageAt(0));
    EXPECT_NE(std::string::npos, first.find("id={F-BODY}")) << first;
    EXPECT_NE(std::string::npos, first.find("id={F-SKY}")) << first;
    EXPECT_EQ(saved, PageItems(PageAt(1)));
    int fetches = 0;
    for (const std::string& op : Operations()) fetches += op == "BuildPublishXml" ? 1 : 0;
    EXPECT_EQ(1, fetches);
}

TEST_F(PageObjects, ASaveReadsEachItemsTreeRecordOnceHoweverManyFramesThePageHolds) {
    const int four = RecordReadsOfASecondSave(4);
    const int eight = RecordReadsOfASecondSave(8);
    // One record more for each frame more, not one more per frame for
    // every frame the page holds.
    EXPECT_EQ(4, eight - four) << four << " record reads for 4 frames, " << eight << " for 8";
}

TEST_F(PageObjects, UnlinkedItemsBecomeOneSnippetPerGroupAndOneForTheRest) {
    BuildPages(
        "<Page Number=\"1\" QuorvaneID=\"{PG-2}\">"
        "<Rectangle Z-Index=\"0\" X=\"20\" Y=\"20\" Width=\"10\" Height=\"10\" GroupID=\"a\"/>"
        "<Rectangle Z-Index=\"1\" X=\"40\" Y=\"20\" Width=\"10\" Height=\"10\" GroupID=\"a\"/>"
        "<Ellipse Z-Index=\"2\" X=\"20\" Y=\"60\" Width=\"10\" Height=\"10\" GroupID=\"b\"/>"
        "<Ellipse Z-Index=\"3\" X=\"40\" Y=\"60\" Width=\"10\" Height=\"10\" GroupID=\"b\"/>"
        "<Rectangle Z-Index=\"4\" X=\"20\" Y=\"100\" Width=\"10\" Height=\"10\"/>"
        "<Rectangle Z-Index=\"5\" X=\"40\" Y=\"100\" Width=\"10\" Height=\"10\"/>"
        "<Rectangle Z-Index=\"6\" X=\"60\" Y=\"100\" Width=\"10\" Height=\"10\"/></Page>");
    const UIDRef front = HostDocuments::GetFrontDocument();
    const UIDList items = HostPages::GetItemsOnPage(UIDRef(front.GetDataBase(), PageAt(0)));
    ASSERT_TRUE(MTPage().AddPageItems(PMString("{PG-3}"), items, 0));
    EXPECT_EQ((std::vector<std::string>{"P_Snippet", "P_Snippet", "P_Snippet"}), ChildTemplates("{PG-3}"));
    // All linked now: a second call makes nothing and leaves no empty snippet.
    EXPECT_FALSE(MTPage().AddPageItems(PMString("{PG-3}"),
                                       HostPages::GetItemsOnPage(UIDRef(front.GetDataBase(), PageAt(0))), 0));
    EXPECT_EQ(3u, ChildTemplates("{PG-3}").size());
}

}  // namespace
