// Text frames built by the document builder's page walk: their story
// text, the threading of flows across pages and within a Flow element,
// checked in the story model and the text dump.
#include <nlohmann/json.hpp>
#include "BuilderTestSupport.h"
#include "Hyperlinks.h"
#include "Spreads.h"
#include "Stories.h"
#include "TPagesBuilder.h"
#include "TDocumentBuilder.h"
#include "TextModel.h"

namespace {

using nlohmann::json;

// Drives the whole document builder instead of single page-builder calls, then reads the result
// back from the story model. This covers what depends on the walk: when flows are threaded and
// which page a frame ends up on.
class TextFramePublishTest : public BuilderTest {
protected:
    // Wraps the given pages in a Document root, imports it and builds it into the fixture's
    // document. The unit is set before Build runs, so the lengths in the XML are read as points.
    void Build(const std::string& pages) {
        const XMLReference root = Import("<Document>" + pages + "</Document>");
        TDocumentBuilder builder;
        builder.useMM = 0;
        builder.Build(doc, root, 0);
    }
    // The stories of the document with their frames' QuorvaneIDs in thread order.
    std::vector<std::pair<std::string, std::vector<std::string>>> Stories() const {
        std::vector<std::pair<std::string, std::vector<std::string>>> out;
        for (int32 i = 0; i < HostStories::CountStories(doc); ++i) {
            const UIDRef story = Ref(HostStories::GetNthStory(doc, i));
            std::vector<std::string> frames;
            // A story spread over several frames yields several IDs here, in reading order; a
            // frame outside any flow yields one.
            const UIDList thread = HostStories::GetThread(story);
            for (int32 k = 0; k < thread.Length(); ++k)
                frames.push_back(HostLabels::GetLabel(Ref(thread[k]), PMString("QuorvaneID")).GetUTF8String());
            out.emplace_back(HostText::GetText(story).GetUTF8String(), frames);
        }
        return out;
    }
};

// Every frame gets the same place and size, since these tests look only at stories and threads.
// The attributes argument carries the flow settings or is empty.
std::string Frame(const char* id, const char* attributes, const char* text) {
    return std::string("<TextFrame Z-Index='1' QuorvaneID='") + id + "' X='150' Y='200' Width='200' Height='200' " +
           attributes + "><ParagraphStyle Style='Body'>" + text + "</ParagraphStyle></TextFrame>";
}

// The frame with order 1 stands on the first page and the one with order 0 on the second.
// Threading therefore has to wait until both pages exist, and it follows the order, not the page
// sequence.
TEST_F(TextFramePublishTest, FlowsAcrossPagesAreThreadedAtTheEndOfThePages) {
    Build("<Pages><Page>" + Frame("a1", "FlowName='A' FlowOrder='1'", "second") + Frame("solo", "", "alone") +
          "</Page><Page>" + Frame("a0", "FlowName='A' FlowOrder='0'", "first") + "</Page></Pages>");
    const auto stories = Stories();
    ASSERT_EQ(2u, stories.size());
    // Looking stories up by their text avoids relying on their order in the document. It requires
    // the texts to differ, as equal keys would drop an entry.
    std::map<std::string, std::vector<std::string>> byText(stories.begin(), stories.end());
    EXPECT_EQ((std::vector<std::string>{"a0", "a1"}), byText["first\rsecond\r"]);
    EXPECT_EQ((std::vector<std::string>{"solo"}), byText["alone\r"]);
}

// The page and the Flow element both use the flow name 'A', yet they must not join. Within the
// Flow, f2 comes first in the XML but has the higher order, so f1 leads the thread.
TEST_F(TextFramePublishTest, AFlowElementThreadsItsOwnFramesOnItsOwnPage) {
    Build("<Pages><Page>" + Frame("p1", "FlowName='A' FlowOrder='0'", "page") + "</Page><Flow QuorvaneID='flow'>" +
          Frame("f2", "FlowName='A' FlowOrder='2'", "two") + Frame("f1", "FlowName='A' FlowOrder='1'", "one") +
          "</Flow></Pages>");
    // The Flow element adds a page of its own after the ordinary one, and that page bears the
    // Flow's QuorvaneID.
    EXPECT_EQ(2, HostPages::CountPages(doc));
    EXPECT_EQ(PMString("flow"), HostLabels::GetLabel(Ref(HostPages::GetNthPage(doc, 1)), PMString("QuorvaneID")));
    const auto stories = Stories();
    ASSERT_EQ(2u, stories.size());
    std::map<std::string, std::vector<std::string>> byText(stories.begin(), stories.end());
    // the page's frame is threaded before the Flow is built, apart from it
    EXPECT_EQ((std::vector<std::string>{"p1"}), byText["page\r"]);
    EXPECT_EQ((std::vector<std::string>{"f1", "f2"}), byText["one\rtwo\r"]);
}

TEST_F(TextFramePublishTest, AFlowElementTakesItsMasterWhenBothNamesAreGiven) {
    // The master has to exist before the build, which applies it by prefix and base name.
    ASSERT_TRUE(HostMasters::CreateMasterSpread(doc, PMString("B"), PMString("Body")).IsValid());
    Build("<Pages><Page/><Flow MasterPrefix='B' MasterBase='Body'/><Flow MasterPrefix='B'/></Pages>");
    const json pages = json::parse(HostDocumentFile::DumpDocument(doc), nullptr, false)["pages"];
    // One Page and two Flow elements give three pages, so indices 1 and 2 below are the pages made
    // for the Flows.
    ASSERT_EQ(3u, pages.size());
    EXPECT_EQ("B-Body", pages[1]["master"]);
    EXPECT_NE("B-Body", pages[2]["master"]);  // one name alone applies no master
    // nothing to build from an element that cannot be read
    TPagesBuilder builder(0, 0, PMString());
    builder.DoFlowNewTest(doc, kInvalidXMLReference);
    builder.DoFlowNewTest(UIDRef(), HostXML::GetRootElement(doc));
    // Neither of the two calls above may add a page, so the count stays at three.
    EXPECT_EQ(3, HostPages::CountPages(doc));
}

TEST_F(TextFramePublishTest, StoryTextShowsInTheDump) {
    Build(
        "<Pages><Page><TextFrame Z-Index='1' X='150' Y='200' Width='250' Height='300' NrOfColumns='2' ColumnGutter='10'>"
        "<ParagraphStyle Style='Head'>Title<SpecialCharacter Type='8212'/></ParagraphStyle>"
        "<ParagraphStyle Style='Body'>See <HyperlinkTextSource URL='http://x.test/' Name='x'>here</HyperlinkTextSource>"
        "<Format FontSize='9'> small</Format></ParagraphStyle></TextFrame></Page></Pages>");
    const json text = json::parse(SaveAndDumpText("published.indd"), nullptr, false)["text"];
    ASSERT_EQ(1u, text["stories"].size());
    const json& content = text["stories"][0]["content"];
    // Each ParagraphStyle element becomes one paragraph entry, whatever elements are nested in it.
    ASSERT_EQ(2u, content.size());
    EXPECT_EQ("Head", content[0]["style"]);
    // Type 8212 is hexadecimal 2014. The character follows the word before it within the same run,
    // hence index 1.
    EXPECT_EQ("U+2014", content[0]["runs"][0]["content"][1]["char"]);
    EXPECT_EQ("Body", content[1]["style"]);
    // The hyperlink is listed with the paragraph that contains its source text.
    ASSERT_EQ(1u, content[1]["hyperlinks"].size());
    EXPECT_EQ("http://x.test/", content[1]["hyperlinks"][0]["url"]);
    ASSERT_EQ(1u, text["textFrames"].size());
    // Column settings appear under the frame, not under the story, and the gutter is in points
    // because Build sets useMM to 0.
    EXPECT_EQ(2, text["textFrames"][0]["columns"]);
    EXPECT_EQ(10.0, text["textFrames"][0]["gutter"]);
}

}  // namespace
