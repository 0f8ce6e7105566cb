// Built stories and text frames as the document dump (layout-host dump)
// shows them.
#include <nlohmann/json.hpp>
#include "TextBuilderTestSupport.h"

namespace {

using nlohmann::json;

// Builds two text frames from XML, joins them into one thread, saves the document and checks the
// JSON dump of the result. The two frames share the FlowName 'F', and their FlowOrder values, not
// the order of building, decide where each stands in the thread. ConnectAllTextFrames has to run
// after both BuildFrame calls and before the save, since the checks expect one story running
// through both frames. The dump is then read from two sides: the story with its paragraphs, runs
// and links, and the frames with their layout settings.
class StoryDumpTest : public TextBuilderTest {
protected:
    // With no callback and exceptions turned off, text that is not valid JSON gives a discarded
    // value instead of a throw. Such a value is not an object, so the test's is_object check stops
    // it there.
    json SaveAndDump() { return json::parse(SaveAndDumpText("story.indd"), nullptr, false); }
};

TEST_F(StoryDumpTest, ShowsEachStoryOnceWithParagraphsRunsItemsAndLinks) {
    HostTextStyles::CreateStyle(doc, kCharacterStyleKind, PMString("Hyperlink"));
    TPagesBuilder builder(0, 0, PMString());
    const std::string story =
        "<ParagraphStyle Style='Body'>A<SpecialCharacter Type='8212'/><CharacterStyle Style='Em'>b"
        "<Format FontSize='20'>c</Format></CharacterStyle><InsertVar Name='Issue' Value='7'/>"
        "<HyperlinkTextSource URL='http://x.test/' Name='home'>link</HyperlinkTextSource><Inline/></ParagraphStyle>"
        "<ParagraphStyle Style='Note'>two</ParagraphStyle>";
    // Built first but given FlowOrder 1, so its two paragraphs come after the other frame's and it
    // is found at index 1 below.
    BuildFrame(builder,
               "<TextFrame X='100' Y='100' Width='150' Height='200' NrOfColumns='2' ColumnGutter='8'"
               " margin-top='3' VerticalAlignment='Bottom' BalCols='True' FlowName='F' FlowOrder='1'>" +
                   story + "</TextFrame>");
    BuildFrame(builder,
               "<TextFrame X='300' Y='100' Width='150' Height='200' FlowName='F' FlowOrder='0' FitFrame='True'>"
               "<ParagraphStyle>first</ParagraphStyle></TextFrame>");
    builder.ConnectAllTextFrames();

    const json dump = SaveAndDump();
    ASSERT_TRUE(dump.is_object());
    const json& stories = dump["text"]["stories"];
    ASSERT_EQ(1u, stories.size());  // one story through both frames
    const json& s = stories[0];
    ASSERT_EQ(2u, s["frames"].size());
    // One paragraph from the frame with FlowOrder 0 and two from the frame with FlowOrder 1.
    ASSERT_EQ(3u, s["content"].size());
    EXPECT_EQ("first", s["content"][0]["runs"][0]["content"][0]["text"]);
    const json& p = s["content"][1];
    EXPECT_EQ("Body", p["style"]);
    const json& runs = p["runs"];
    // Runs 0 to 2 are checked by index. How the rest of the paragraph is split is left open, so
    // the variable and the anchor are searched for over all runs.
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ("[None]", runs[0]["style"]);
    EXPECT_EQ("A", runs[0]["content"][0]["text"]);
    EXPECT_EQ("U+2014", runs[0]["content"][1]["char"]);
    EXPECT_EQ("Em", runs[1]["style"]);
    EXPECT_EQ("b", runs[1]["content"][0]["text"]);
    EXPECT_EQ("Em", runs[2]["style"]);
    // 0x1B03 is the class under which FontSize is stored.
    EXPECT_EQ(20.0, runs[2]["attributes"]["0x1B03"]);
    bool variable = false, anchor = false;
    for (const json& run : runs)
        for (const json& piece : run["content"]) {
            // The default string covers pieces without the key, such as plain text, which then
            // simply do not match.
            variable = variable || piece.value("variable", std::string()) == "Issue";
            anchor = anchor || piece.value("anchor", std::string()) == "U+FFFC";
        }
    EXPECT_TRUE(variable);
    EXPECT_TRUE(anchor);
    ASSERT_EQ(1u, p["hyperlinks"].size());
    EXPECT_EQ("home", p["hyperlinks"][0]["name"]);
    EXPECT_EQ("http://x.test/", p["hyperlinks"][0]["url"]);
    EXPECT_EQ("link", p["hyperlinks"][0]["text"]);
    EXPECT_EQ("Note", s["content"][2]["style"]);

    const json& frames = dump["text"]["textFrames"];
    ASSERT_EQ(2u, frames.size());
    const json& second = frames[1];  // thread order: FlowOrder 0 first
    EXPECT_EQ(1, second["indexInThread"]);
    EXPECT_EQ(2, second["columns"]);
    EXPECT_EQ(8.0, second["gutter"]);
    // Index 1 holds the top inset, set by margin-top='3'.
    EXPECT_EQ(3.0, second["insets"][1]);
    EXPECT_EQ(2, second["verticalJustification"]);
    EXPECT_EQ(true, second["balanceColumns"]);
    // This frame gives no FitFrame and still shows a value; it is a string here, while
    // balanceColumns is a JSON boolean.
    EXPECT_EQ("False", second["fitFrame"]);
    EXPECT_EQ("True", frames[0]["fitFrame"]);
    EXPECT_EQ(false, second["storyOverset"]);
    EXPECT_EQ(0, second["oversetLines"]);
    EXPECT_LE(second["textStart"].get<int>(), second["textEnd"].get<int>());
}

}  // namespace
