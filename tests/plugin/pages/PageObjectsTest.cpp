// A layout page and its server page item: the save sends the page fields,
// the frames and their stories and makes snippets of new items; a load
// fetches the page the server composes from what was sent and rebuilds it.
// A page makes the round trip layout -> server -> layout unchanged.
#include "CaseName.h"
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

// Page 1 of the front document as the server's page {PG-2}: a text frame
// with two paragraphs, a rectangle, an ellipse and a line, none linked yet.
const char kPage[] =
    "<Page Number=\"1\" QuorvaneID=\"{PG-2}\" HorizontalGuides=\"20|45.5\" VerticalGuides=\"15\" "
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
    // A new page of the given number of rectangles saved, then saved again:
    // how many tree records the second save read from the server.
    int RecordReadsOfASecondSave(int rectangles) {
        NewFrontDocument(1);
        std::string page = "<Page Number=\"1\" QuorvaneID=\"{PG-2}\">";
        for (int i = 0; i < rectangles; ++i)
            page += "<Rectangle Z-Index=\"" + std::to_string(i) + "\" X=\"" + std::to_string(20 + 15 * i) +
                    "\" Y=\"20\" Width=\"10\" Height=\"10\"/>";
        BuildPages(page + "</Page>");
        if (Save("{PG-2}", PageAt(0)) != 1) return -1;
        server.ClearLog();
        if (Save("{PG-2}", PageAt(0)) != 1) return -1;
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
    ASSERT_EQ(1, Save("{PG-2}", PageAt(0)));
    EXPECT_TRUE(AlertKeys().empty());
    const std::string saved = PageItems(PageAt(0));
    // Every item is linked now, in one new snippet of the page.
    EXPECT_EQ(std::string::npos, saved.find("id= ")) << saved;
    EXPECT_EQ((std::vector<std::string>{"P_Snippet"}), ChildTemplates("{PG-2}"));

    const std::string fields = Fields(PageAt(0));
    EXPECT_EQ("20|45.5;15;A;Master;10|12|14|16;210;297;Push;Up;Slow", fields);

    ASSERT_TRUE(Load("{PG-2}"));
    EXPECT_EQ(saved, PageItems(PageAt(0)));
    EXPECT_EQ(fields, Fields(PageAt(0)));
    EXPECT_TRUE(AlertKeys().empty());
}

TEST_F(PageObjects, AnEditedPageSavedIsThePageLoadedIntoAnotherDocument) {
    BuildPages(kPage);
    ASSERT_EQ(1, Save("{PG-2}", PageAt(0)));
    // Move the rectangle and change the text.
    const UIDRef rectangle = ItemOf(PageAt(0), "Rectangle");
    ASSERT_TRUE(rectangle.GetDataBase());
    ASSERT_EQ(kSuccess, HostGeometry::Move(UIDList(rectangle), 30, 45));
    const UIDRef frame = ItemOf(PageAt(0), "TextFrame");
    const UIDRef story(frame.GetDataBase(), HostStories::GetStory(frame));
    ASSERT_EQ(kSuccess, HostText::ReplaceText(story, 0, 6, WideString("Patio")));
    ASSERT_EQ(1, Save("{PG-2}", PageAt(0)));
    const std::string edited = PageItems(PageAt(0));

    // Another document whose first page stands for the same server page.
    NewFrontDocument(1);
    BuildPages("<Page Number=\"1\" QuorvaneID=\"{PG-2}\"></Page>");
    ASSERT_TRUE(Load("{PG-2}"));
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
    ASSERT_EQ(1, Save("{PG-2}", PageAt(0)));
    const std::string before = PageItems(PageAt(0));
    ClearAlerts();
    server.Script("BuildPublishXml", ScriptedAnswer::Fault("broken"));
    EXPECT_FALSE(Load("{PG-2}"));
    EXPECT_EQ(before, PageItems(PageAt(0)));
    EXPECT_EQ((std::vector<std::string>{"0x149700kMTPageNotLoadedStringKey"}), AlertKeys());
    // Without a front document nothing is fetched.
    HostDocuments::CloseAll();
    server.ClearLog();
    EXPECT_FALSE(Load("{PG-2}"));
    EXPECT_TRUE(Operations().empty());
}

TEST_F(PageObjects, ACallThatFailsDuringASaveGivesAnErrorInsteadOfSuccess) {
    BuildPages(kPage);
    ASSERT_EQ(1, Save("{PG-2}", PageAt(0)));
    ClearAlerts();
    server.Script("SetItemsByXml", ScriptedAnswer::Fault("disk full"));
    EXPECT_EQ(0, Save("{PG-2}", PageAt(0)));
    EXPECT_EQ((std::vector<std::string>{"0x149700kMTPageSaveFailedStringKey"}), AlertKeys());
}

TEST_F(PageObjects, AFrameGoneFromThePageGoesOnTheServerUnlessAnotherPageHoldsIt) {
    BuildPages(kPage);
    ASSERT_EQ(1, Save("{PG-2}", PageAt(0)));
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
    ASSERT_EQ(1, Save("{PG-2}", PageAt(0)));
    EXPECT_EQ("<no item>", NameOf(ellipseID));
    EXPECT_EQ("Rectangle", NameOf(rectangleID));
}

TEST_F(PageObjects, AFolderOfPagesLoadsEveryPageWithOneFetch) {
    BuildPages(std::string(kPage) + "<Page Number=\"2\" QuorvaneID=\"{PG-3}\"/>");
    ASSERT_EQ(1, Save("{PG-2}", PageAt(0)));
    const std::string first = PageItems(PageAt(0));
    NewFrontDocument(2);
    BuildPages("<Page Number=\"1\" QuorvaneID=\"{PG-2}\"/><Page Number=\"2\" QuorvaneID=\"{PG-3}\"/>");
    server.ClearLog();
    ASSERT_TRUE(MTPage().LoadPagesFolder(PMString("{D-2002}"), kMTProjectPanelWidgetID, kMTProjectTreeWidgetID));
    EXPECT_EQ(first, PageItems(PageAt(0)));
    EXPECT_EQ("", PageItems(PageAt(1)));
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
