// `layout-host export FILE` as a user runs it: the pages and the three
// texts of a saved document, exactly as the printers write them.
#include <sys/stat.h>
#include <nlohmann/json.hpp>
#include "ExportTestSupport.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "Stories.h"
#include "TextModel.h"
#include "WPPagesPrinter.h"

namespace {

// Runs the export command in a process of its own and compares what it prints with what the
// printers give for the open document. Most of the tests that expect success go through
// ExportSaved, which saves the document, exports the file and parses the output. The others pass
// bad paths or arguments and check the exit code: 1 for a file that cannot be exported, 2 for a
// wrong call. Expected values come from the same printer classes, so these tests cover the saving,
// the loading and the JSON around them.
Outcome RunExport(const std::string& cacheRoot, const std::string& file) {
    return RunLayoutHost(cacheRoot, "export " + Quote(file));
}

class ExportCommandTest : public ExportTest {
protected:
    // Saves the document, runs the command on the file and parses its output
    // (not an object when the run failed).
    nlohmann::json ExportSaved(const char* name, std::string* out) {
        const std::string file = cache.File(name);
        EXPECT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(file)));
        // The command gets an empty cache folder of its own, apart from the one that holds the
        // saved file.
        TempDir hostCache;
        const Outcome o = RunExport(hostCache.Path(), file);
        EXPECT_EQ(0, o.exitCode) << o.out;
        *out = o.out;
        // With exceptions turned off, text that is not JSON gives a discarded value. It is not an
        // object, so the caller's check fails and shows the output.
        return nlohmann::json::parse(o.out, nullptr, false);
    }
};

TEST_F(ExportCommandTest, PrintsTheThreeTextsOfASavedDocument) {
    BuildSpecifications(doc, ReadFixture("resources.xml"));
    // Printed from the document in memory before it is saved, so the comparison also covers the
    // way through the file.
    const Specifications specs = PrintSpecifications(doc);
    std::string out;
    const nlohmann::json json = ExportSaved("master.indd", &out);
    ASSERT_TRUE(json.is_object()) << out;
    // The three texts and the pages, and nothing else.
    EXPECT_EQ(4u, json.size());
    EXPECT_EQ(specs.colors, json.value("colors", std::string()));
    EXPECT_EQ(specs.layers, json.value("layers", std::string()));
    EXPECT_EQ(specs.styles, json.value("styles", std::string()));
    // The keys in the order the document is sent.
    EXPECT_EQ(0u, out.find("{\"pages\":"));
    EXPECT_LT(out.find("\"pages\":"), out.find("\"colors\":"));
    EXPECT_LT(out.find("\"colors\":"), out.find("\"layers\":"));
    EXPECT_LT(out.find("\"layers\":"), out.find("\"styles\":"));
}

TEST_F(ExportCommandTest, PrintsEachPagesItemsWithTheirListsInOrder) {
    const UIDRef page = Ref(HostPages::GetNthPage(doc, 0));
    const UIDRef rect = Ref(HostPageItems::CreateRectangle(page, PMRect(10, 10, 60, 40)));
    // The quotes here and the markup characters in the label below have to survive the JSON
    // escaping unchanged.
    HostPageItems::SetName(rect, PMString("Box \"one\""));
    HostLabels::SetPlainLabel(rect, PMString("a \"quoted\" <label> & more"));
    // Graphic content without a picture makes this an "EmptyImageFrame", the kind that also
    // carries an image list.
    const UIDRef frame = Ref(HostPageItems::CreateRectangle(page, PMRect(100, 10, 150, 40), kContentGraphic));
    const UIDRef line = Ref(HostPageItems::CreatePath(
        page, {PMPathPoint::Line(PMPoint(10, 100)), PMPathPoint::Line(PMPoint(80, 120))}, kFalse));
    std::string out;
    const nlohmann::json json = ExportSaved("pages.indd", &out);
    ASSERT_TRUE(json.is_object()) << out;
    const nlohmann::json& pages = json["pages"];
    // The page count and the item count further down are asserted because the lines after them
    // index into these arrays.
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ("1", pages[0]["page"]);
    const nlohmann::json& items = pages[0]["items"];
    ASSERT_EQ(3u, items.size());
    // Turns a list into an array of [name, value] pairs, which keeps the order of the list.
    // Starting from an array makes an empty list compare as [] and not as null.
    auto listJson = [](const WPAttributeList& list) {
        nlohmann::json out = nlohmann::json::array();
        for (const WPAttribute& a : list) out.push_back({a.name.GetUTF8String(), a.value.GetUTF8String()});
        return out;
    };
    const UID pageUID = page.GetUID();
    EXPECT_EQ("Rectangle", items[0]["kind"]);
    EXPECT_EQ("Box \"one\"", items[0]["name"]);
    EXPECT_EQ(listJson(WPPagesPrinter::attList_Rectangle(pageUID, rect)), items[0]["attributes"]);
    // The key is left out for an item that can hold no picture, not written as an empty list.
    EXPECT_FALSE(items[0].contains("image"));
    EXPECT_EQ("EmptyImageFrame", items[1]["kind"]);
    EXPECT_EQ(listJson(WPPagesPrinter::attList_ImageFrame(pageUID, frame)), items[1]["attributes"]);
    EXPECT_EQ(listJson(WPPagesPrinter::attList_EmptyImage(pageUID, frame)), items[1]["image"]);
    EXPECT_EQ("Line", items[2]["kind"]);
    EXPECT_EQ(listJson(WPPagesPrinter::attList_Line(pageUID, line)), items[2]["attributes"]);
    ASSERT_EQ(2u, items[2]["points"].size());
    // The point's list depends on the page bounds passed in, so the same bounds are needed here as
    // the export uses for this page.
    EXPECT_EQ(listJson(WPPagesPrinter::GetPointsDataAtts(line, 1, HostPages::GetPageBoundsInPasteboard(page))),
              items[2]["points"][1]);
}

TEST_F(ExportCommandTest, AFileThatIsNoDocumentFails) {
    const std::string file = cache.File("not-a-document.indd");
    // The content is valid JSON with a foreign format name, so the refusal comes from the format
    // and not from a parse error.
    ASSERT_TRUE(WriteFileText(file, "{\"format\": \"something else\"}"));
    TempDir hostCache;
    const Outcome foreign = RunExport(hostCache.Path(), file);
    EXPECT_EQ(1, foreign.exitCode);
    // A failed export leaves standard output empty, so a caller reading it never gets half a
    // document.
    EXPECT_EQ("", foreign.out);
    EXPECT_NE(std::string::npos, foreign.err.find("is not a document of this host")) << foreign.err;
    const Outcome missing = RunExport(hostCache.Path(), cache.File("missing.indd"));
    EXPECT_EQ(1, missing.exitCode);
    EXPECT_NE(std::string::npos, missing.err.find("cannot be read")) << missing.err;
    // Too few and too many arguments are both wrong calls and end with 2, without a file being
    // involved.
    const Outcome noFile = RunLayoutHost(hostCache.Path(), "export");
    EXPECT_EQ(2, noFile.exitCode);
    EXPECT_NE(std::string::npos, noFile.err.find("usage: layout-host export FILE")) << noFile.err;
    EXPECT_EQ(2, RunLayoutHost(hostCache.Path(), "export a b").exitCode);
}

// What is not a regular file is refused at once: a FIFO without a writer
// would block, a folder cannot be read.
TEST_F(ExportCommandTest, RefusesWhatIsNotARegularFile) {
    const std::string fifo = cache.File("pipe.indd");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    TempDir hostCache;
    // The second path is the test's own cache folder, which exists and so is refused for its type,
    // not for being missing.
    for (const std::string& path : {fifo, cache.Path()}) {
        const Outcome o = RunExport(hostCache.Path(), path);
        EXPECT_EQ(1, o.exitCode) << path;
        EXPECT_EQ("", o.out) << path;
        EXPECT_NE(std::string::npos, o.err.find("not a regular file")) << o.err;
    }
}

// Without the plug-in there is no export command.
TEST_F(ExportCommandTest, IsThePluginsCommand) {
    TempDir hostCache;
    // The file does not exist, yet the code is 2 and not the 1 of an unreadable file: the command
    // is refused before its argument is looked at.
    EXPECT_EQ(2, RunLayoutHost(hostCache.Path(), "export x.indd", "--no-plugin").exitCode);
}

TEST_F(ExportCommandTest, ATextFrameThatStartsAThreadCarriesItsStoryAndTheOthersNone) {
    const UIDRef page = Ref(HostPages::GetNthPage(doc, 0));
    const UIDRef first = Ref(HostPageItems::CreateTextFrame(page, PMRect(10, 10, 200, 100)));
    const UIDRef second = Ref(HostPageItems::CreateTextFrame(page, PMRect(10, 200, 200, 300)));
    // A third frame stays outside the thread and keeps a story of its own, which remains empty.
    ASSERT_TRUE(HostPageItems::CreateTextFrame(page, PMRect(300, 10, 500, 100)).IsValid());
    // The text goes in before the frames are linked, and after linking it belongs to a thread that
    // starts at the first frame.
    ASSERT_EQ(kSuccess, HostText::InsertText(Ref(HostStories::GetStory(first)), 0, WideString("a < b & ]]> c")));
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    WideString story;
    // Collects the story directly from the printer, to be compared with the one that comes out of
    // the saved file.
    WPPagesPrinter(&doc, 1).CollectContent(first, &story);
    std::string out;
    const nlohmann::json json = ExportSaved("stories.indd", &out);
    ASSERT_TRUE(json.is_object()) << out;
    const nlohmann::json& items = json["pages"][0]["items"];
    ASSERT_EQ(3u, items.size());
    // The default "<absent>" keeps a missing key apart from an empty story, which is a valid
    // value.
    EXPECT_EQ(story.GetUTF8String(), items[0].value("story", std::string("<absent>")));
    // Fixes the text itself: "<" and "&" stay as they are inside CDATA, and the "]]>" is divided
    // between two sections.
    EXPECT_EQ(
        "<ParagraphStyle Style=\"[Basic Paragraph]\" Tag=\"p\"><![CDATA[a < b & ]]]]><![CDATA[> c]]>"
        "</ParagraphStyle>",
        items[0].value("story", std::string()));
    // The second frame continues the thread, so its text is already given with the first and the
    // key is left out.
    EXPECT_FALSE(items[1].contains("story"));
    // A frame alone in its story starts its thread: an empty story is "".
    EXPECT_EQ("", items[2].value("story", std::string("<absent>")));
}

}  // namespace
