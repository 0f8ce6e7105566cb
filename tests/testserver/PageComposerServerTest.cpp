// The page XML that the server gives back for a page or a folder of pages:
// built from what a save sent (frame XML, story, page fields), so a page
// saved is the page loaded next; and the client's count of failed calls.
#include <pugixml.hpp>
#include <set>

#include "CaseName.h"
#include "PageComposer.h"
#include "ServerStore.h"
#include "ServerTestSupport.h"
#include "TQuorvane.h"

namespace {

std::string Text(const PMString& s) { return s.GetUTF8String(); }

// The start of page 3's XML: a page of the sample without frames.
const std::string kPage3 =
    "<Page QuorvaneID=\"{PG-3}\" Number=\"3\" MasterPrefix=\"A\" MasterBase=\"Master\" Width=\"210\" "
    "Height=\"297\">";

// Every test here starts a server, logs the client in, changes the store through the client's
// calls and then compares the XML that Load returns, so what is checked has gone to the server and
// come back.
class PageComposer : public ServerTest {
protected:
    void SetUp() override {
        // The base set-up comes first, then the server, then the log-in that needs it running. A
        // failed ASSERT here keeps the test body from running against a missing server or session.
        ServerTest::SetUp();
        ASSERT_TRUE(StartServer());
        ASSERT_TRUE(LogIn());
    }
    // The page XML that BuildXML downloads for the item ("" when none).
    std::string Load(const char* id) {
        // BuildXML answers with the path of a local file, not with the XML itself. An empty path
        // becomes "", so a test can compare "no XML" like any other result.
        const PMString path = Client()->BuildXML(PMString(id), 0, 1);
        return path.IsEmpty() ? std::string() : ReadFileText(path.GetUTF8String());
    }
};

TEST_F(PageComposer, APageGivesBackItsFieldsFramesAndStoriesAsSaved) {
    TQuorvane* client = Client();
    // The answer is the number of fields set: eight names and eight values, paired by position and
    // split at ";". The "|" belongs to a value, so "20|40" stays one field.
    ASSERT_EQ(8, client->SetDataFieldsValues(PMString("{PG-1}"),
                                             PMString("HorizontalGuides;VerticalGuides;MasterPrefix;MasterBase;Margin;"
                                                      "Width;Height;Transition"),
                                             PMString("20|40;10;A;Master;10|10|12.5|15;210;297;Wipe"), PMString(";")));
    // A text frame sends its attrs directly, an image frame sends two inside Image: the first
    // belongs to the frame, the second, with its own itemId, to the image in it. That is why
    // {I-LEAF} comes back below as a nested element.
    ASSERT_EQ(PMString("SUCCESS"),
              client->SetItemsByXML(PMString(
                  "<Items><Item itemId=\"{F-TITLE}\"><attrs><attr name=\"Z-Index\" value=\"1\" /><attr name=\"X\" "
                  "value=\"50\" /><attr name=\"ScriptLabel\" value=\"a &amp; &quot;b&quot;\" /></attrs></Item>"
                  "<Item itemId=\"{F-LEAF}\"><Image><attrs><attr name=\"Z-Index\" value=\"2\" /></attrs>"
                  "<attrs itemId=\"{I-LEAF}\"><attr name=\"LowResSrc\" value=\"leaf.png\" /></attrs></Image></Item>"
                  "</Items>")));
    ASSERT_EQ(1, client->SetItemsContentByXML(
                     PMString("<Items><Item itemId=\"{F-TITLE}\"><ParagraphStyle Style=\"Title\">Spring &amp; "
                              "summer</ParagraphStyle></Item></Items>")));
    // GroupID is saved as a plain data field rather than through the frame XML, yet it must appear
    // as an attribute of the frame, after its QuorvaneID.
    ASSERT_EQ(1, client->SetDataFieldValue(PMString("{F-LEAF}"), PMString("GroupID"), PMString("7")));

    // The whole text is compared, so attribute order counts: the master's attributes come before
    // the guides although the guides were saved first. The ScriptLabel shows that escaping happens
    // once each way; a second escape would turn "&amp;" into "&amp;amp;".
    EXPECT_EQ(
        "<Page QuorvaneID=\"{PG-1}\" Number=\"1\" MasterPrefix=\"A\" MasterBase=\"Master\" HorizontalGuides=\"20|40\" "
        "VerticalGuides=\"10\" Margin=\"10|10|12.5|15\" Width=\"210\" Height=\"297\" Transition=\"Wipe\">"
        "<TextFrame Z-Index=\"1\" X=\"50\" ScriptLabel=\"a &amp; &quot;b&quot;\" QuorvaneID=\"{F-TITLE}\">"
        "<ParagraphStyle Style=\"Title\">Spring &amp; summer</ParagraphStyle></TextFrame>"
        "<ImageFrame Z-Index=\"2\" QuorvaneID=\"{F-LEAF}\" GroupID=\"7\"><Image LowResSrc=\"leaf.png\" "
        "QuorvaneID=\"{I-LEAF}\"/></ImageFrame></Page>",
        Load("{PG-1}"));
}

TEST_F(PageComposer, AFolderGivesEveryPageBelowItInTreeOrder) {
    // No frame of these pages was saved: they come as the catalogue that
    // the server composed them into gives them.
    const std::string xml = Load("{D-2002}");
    // This stops inside the first frame's tag, because only the page's own attributes and the kind
    // of its first frame are fixed here; two of the frames are looked for separately.
    const std::string page2 =
        "<Page QuorvaneID=\"{PG-2}\" Number=\"2\" MasterPrefix=\"A\" MasterBase=\"Master\" "
        "Width=\"210\" Height=\"297\"><TextFrame ";
    const std::string page3 =
        "</Page><Page QuorvaneID=\"{PG-3}\" Number=\"3\" MasterPrefix=\"A\" "
        "MasterBase=\"Master\" Width=\"210\" Height=\"297\"></Page></Pages>";
    // The 7 is the length of "<Pages>", the element that wraps the pages of a folder. A single
    // page is given without it.
    EXPECT_EQ("<Pages>" + page2, xml.substr(0, 7 + page2.size()));
    EXPECT_NE(std::string::npos, xml.find("QuorvaneID=\"{F-SKY}\"")) << xml;
    EXPECT_NE(std::string::npos, xml.find("<TextFrame Z-Index=\"4\" LayerName=\"flow\" QuorvaneID=\"{F-BODY}\""))
        << xml;
    // Without this check a shorter answer would make the unsigned subtraction below wrap round,
    // and substr would throw instead of the test failing with a message.
    ASSERT_GE(xml.size(), page3.size());
    // Comparing the very end shows that page 3 follows page 2, has no frames and is the last page.
    EXPECT_EQ(page3, xml.substr(xml.size() - page3.size()));
}

// The sample fixture as the demo serves it: every page's XML carries each
// frame item below the page (right below it or in one of its snippets),
// and the page's size and master, so that a page loaded into a new
// document is the server's page and a save sends back what it was.
TEST(SampleFixturePages, CarryEveryFrameBelowThemAndTheirSizeAndMaster) {
    // The store is loaded and composed directly, with no server or client between, so a failure
    // here points to the fixture or to the composing.
    ServerStore store;
    std::string error;
    ASSERT_TRUE(store.Load(SampleFixture(), &error)) << error;
    const std::set<std::string> frameTemplates = {"P_TextFrame", "P_ImageFrame", "P_Rectangle",
                                                  "P_Ellipse",   "P_Path",       "P_Line"};
    int pages = 0;
    for (const std::string& root : store.Roots()) {
        for (const StoreItem* page : store.Descendants(root)) {
            if (page->templateName != "P_Page") continue;
            ++pages;
            SCOPED_TRACE(page->id);
            std::set<std::string> frames;
            // The expected ids come from the tree: direct children only if their template is a
            // frame, but the children of a snippet whatever their template. The snippet's own id
            // is left out, since its frames stand in the XML without it.
            for (const std::string& c : page->children) {
                const StoreItem* child = store.Find(c);
                if (child && frameTemplates.count(child->templateName)) frames.insert(c);
                if (child && child->templateName == "P_Snippet")
                    for (const std::string& f : child->children) frames.insert(f);
            }
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_string(ComposePagesXml(store, page->id).c_str()));
            const pugi::xml_node element = doc.child("Page");
            ASSERT_TRUE(element);
            std::set<std::string> given;
            // Only the direct children of Page are read, so a frame nested deeper counts as
            // missing. An element without a QuorvaneID adds "", which matches no frame and fails
            // the comparison.
            for (const pugi::xml_node& item : element.children()) given.insert(item.attribute("QuorvaneID").value());
            EXPECT_EQ(frames, given);
            // pugixml gives "" for an absent attribute, so this one check catches both a missing
            // and an empty value.
            for (const char* attribute : {"Number", "MasterPrefix", "MasterBase", "Width", "Height"})
                EXPECT_STRNE("", element.attribute(attribute).value()) << attribute;
        }
    }
    // The count keeps the test from passing on a fixture in which the loops found no page to
    // check.
    EXPECT_EQ(3, pages);
}

TEST_F(PageComposer, FramesInsideASnippetOfThePageAreGivenBack) {
    TQuorvane* client = Client();
    // AddItem returns the new item's id, which the next call needs as the parent. The ASSERTs on
    // it stop the test before an empty id gets into the XML sent.
    const PMString snippet =
        client->AddItem(PMString("P_Snippet"), PMString("{PG-3}"), PMString("New snippet"), PMString(""));
    ASSERT_FALSE(snippet.IsEmpty());
    const PMString frame = client->AddItem(PMString("P_Rectangle"), snippet, PMString("Rectangle"), PMString(""));
    ASSERT_FALSE(frame.IsEmpty());
    PMString items("<Items><Item itemId=\"");
    items.Append(frame);
    items.Append("\"><attrs><attr name=\"Z-Index\" value=\"0\" /></attrs></Item></Items>");
    ASSERT_EQ(PMString("SUCCESS"), client->SetItemsByXML(items));
    // The rectangle stands right under Page: the snippet that holds it in the tree leaves no
    // element of its own.
    EXPECT_EQ(kPage3 + "<Rectangle Z-Index=\"0\" QuorvaneID=\"" + Text(frame) + "\"></Rectangle></Page>",
              Load("{PG-3}"));
}

TEST_F(PageComposer, AFrameMadeByAnAddIsGivenBackWithTheAttributesAndTextItWasMadeWith) {
    TQuorvane* client = Client();
    const PMString text =
        client->AddItem(PMString("P_TextFrame"), PMString("{PG-3}"), PMString("TextFrame"), PMString(""));
    const PMString image =
        client->AddItem(PMString("P_ImageFrame"), PMString("{PG-3}"), PMString("ImageFrame"), PMString(""));
    ASSERT_FALSE(text.IsEmpty());
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(PMString("SUCCESS"),
              client->SetAttributesByXML(text, PMString("<attrs><attr name=\"Z-Index\" value=\"0\" /></attrs>")));
    // An image frame's attributes come as an Image element.
    EXPECT_EQ(PMString("SUCCESS"),
              client->SetAttributesByXML(image, PMString("<Image><attrs><attr name=\"Z-Index\" value=\"1\" />"
                                                         "</attrs><attrs itemId=\"{I-X}\"></attrs></Image>")));
    // The frame's own Z-Index must be stored on the frame item, not on the image {I-X} named in
    // the second attrs.
    EXPECT_EQ("1", FieldOf(Text(image), "Z-Index"));
    ASSERT_TRUE(client->CreateStaticTextItem(text, PMString("<ParagraphStyle Style=\"Body\">Hi</ParagraphStyle>"),
                                             PMString("text")));
    // The image's attrs were empty, but its itemId alone is enough to give an Image element that
    // carries just the QuorvaneID.
    EXPECT_EQ(kPage3 + "<TextFrame Z-Index=\"0\" QuorvaneID=\"" + Text(text) +
                  "\"><ParagraphStyle Style=\"Body\">Hi</ParagraphStyle></TextFrame><ImageFrame Z-Index=\"1\" "
                  "QuorvaneID=\"" +
                  Text(image) + "\"><Image QuorvaneID=\"{I-X}\"/></ImageFrame></Page>",
              Load("{PG-3}"));
}

// Asked for by its own id, a snippet gives a Grid around its frames instead of a Page, whereas
// within a page its frames are listed without any wrapper.
TEST_F(PageComposer, ASnippetGivesAGridOfItsFrames) {
    TQuorvane* client = Client();
    const PMString frame =
        client->AddItem(PMString("P_Ellipse"), PMString("{SN-1}"), PMString("Ellipse"), PMString(""));
    ASSERT_FALSE(frame.IsEmpty());
    ASSERT_EQ(PMString("SUCCESS"),
              client->SetAttributesByXML(frame, PMString("<attrs><attr name=\"Z-Index\" value=\"4\" /></attrs>")));
    // the sample's frame of the snippet, then the new one
    EXPECT_EQ(
        "<Grid><TextFrame Z-Index=\"0\" X=\"50\" Y=\"30\" Width=\"60\" Height=\"14\" StrokeThickness=\"1\" "
        "QuorvaneID=\"{F-BADGE}\"><ParagraphStyle>Garden chairs from \u20ac49</ParagraphStyle></TextFrame>"
        "<Ellipse Z-Index=\"4\" QuorvaneID=\"" +
            Text(frame) + "\"></Ellipse></Grid>",
        Load("{SN-1}"));
}

// Both an item of the fixture that has no pages and an id that is not in the store end as an empty
// result.
TEST_F(PageComposer, AnItemWithoutPagesHasNoPageXml) {
    EXPECT_EQ("", Load("{MD-LEAF}"));
    EXPECT_EQ("", Load("{NO-SUCH-ITEM}"));
}

TEST_F(PageComposer, TheClientCountsTheCallsThatFailed) {
    TQuorvane* client = Client();
    // The count is compared with this starting value, so calls made earlier, such as the log-in,
    // do not matter.
    const uint32 before = client->CountFailedCalls();
    client->SetDataFieldValue(PMString("{PG-1}"), PMString("Speed"), PMString("Fast"));
    EXPECT_EQ(before, client->CountFailedCalls());
    // A refusal is an answer, not a failed call.
    EXPECT_EQ(0, client->SetDataFieldValue(PMString("{NO-SUCH-ITEM}"), PMString("Speed"), PMString("Fast")));
    EXPECT_EQ(before, client->CountFailedCalls());
    // The scripted fault takes the place of the server's answer. The client then returns -1,
    // distinct from the 0 of a refusal, and only this raises the count, by one.
    server.Script("SetDataFieldValue", ScriptedAnswer::Fault("broken"));
    EXPECT_EQ(-1, client->SetDataFieldValue(PMString("{PG-1}"), PMString("Speed"), PMString("Fast")));
    EXPECT_EQ(before + 1, client->CountFailedCalls());
}

}  // namespace
