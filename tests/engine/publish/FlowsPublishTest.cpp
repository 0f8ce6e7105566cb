// A project with document flows and footnotes through `layout-host
// publish`, and the published document through `layout-host dump`: the
// pages the flow added, the thread over them and the footnotes per page.
#include <nlohmann/json.hpp>
#include "PublishFixture.h"
#include "Spreads.h"
#include "Stories.h"
#include "TLayerHelper.h"

namespace {

using nlohmann::json;

// Adds to the shared fixture a builder for the master document and one cache folder that a test
// hands to both its layout-host runs, publish and then dump.
class FlowsPublish : public PublishFixture {
protected:
    // A master document whose master "F-Flow" has a six-line frame on the
    // layer "flow" and a frame on "footnotes".
    bool MakeFlowMaster(const std::string& path) {
        const UIDRef doc = HostDocuments::NewDocument();
        const UIDRef master(doc.GetDataBase(), HostMasters::CreateMasterSpread(doc, PMString("F"), PMString("Flow")));
        const UID page = HostSpreads::GetNthPage(master, 0);
        // The bounds are in pasteboard coordinates, the ones CreateTextFrame takes, so both frames
        // below are placed by offsets from the page's left and top edges.
        const PMRect bounds = HostPages::GetPageBoundsInPasteboard(UIDRef(doc.GetDataBase(), page));
        TLayerHelper layers;
        // This frame is 200 points wide and 100 high, and the test counts on six lines fitting in
        // it. Another height or text size would change the page count and the notes on each page.
        HostPageItems::CreateTextFrame(
            layers.GetSpreadLayerRef(doc, page, PMString("flow")),
            PMRect(bounds.Left() + 36, bounds.Top() + 36, bounds.Left() + 236, bounds.Top() + 136));
        HostPageItems::CreateTextFrame(
            layers.GetSpreadLayerRef(doc, page, PMString("footnotes")),
            PMRect(bounds.Left() + 36, bounds.Top() + 600, bounds.Left() + 436, bounds.Top() + 750));
        // The result is kept until after the close, so the document is closed also when saving
        // failed.
        const bool saved = HostDocuments::SaveDocumentAs(doc, IDFile(path)) == kSuccess;
        HostDocuments::CloseDocument(doc);
        return saved;
    }
    TempDir fRunCache;
};

std::string Paragraph(const std::string& text) {
    return "<ParagraphStyle Style=\"Body\">" + text + "</ParagraphStyle>";
}

TEST_F(FlowsPublish, TheDumpShowsTheAddedPagesTheThreadAndTheFootnotesPerPage) {
    ASSERT_TRUE(MakeFlowMaster(InFolder("m.indd")));
    std::string flow;
    for (int i = 1; i <= 14; ++i) {
        std::string text = "Line " + std::to_string(i);
        // The name ties the reference to the footnote element of the same name. The value "*" does
        // not survive publishing: the dump is expected to show the marks 1, A and B.
        if (i == 2) text += "<InsertVar Name=\"FN_one\" Value=\"*\"/>";
        if (i == 8) text += "<InsertVar Name=\"FN_two\" Value=\"*\"/>";
        if (i == 9) text += "<InsertVar Name=\"FN_three\" Value=\"*\"/>";
        flow += Paragraph(text);
    }
    // MasterPrefix "F" and MasterBase "Flow" together select the master "F-Flow" built above, and
    // m.indd is the name it was saved under.
    const std::string project =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project><Books><Book><Documents>"
        "<Document Name=\"A\" QuorvaneID=\"1\" MasterFilename=\"m.indd\" DocFilename=\"a.indd\"><Flows>"
        "<Flow MasterPrefix=\"F\" MasterBase=\"Flow\">" +
        flow +
        "</Flow><Footnotes>"
        "<footnote Name=\"FN_one\" Type=\"Numbers\"><ParagraphStyle Style=\"Note\">First note</ParagraphStyle></footnote>"
        "<footnote Name=\"FN_two\" Type=\"Alphabetical\"><ParagraphStyle Style=\"Note\">Second note</ParagraphStyle>"
        "</footnote>"
        "<footnote Name=\"FN_three\" Type=\"Alphabetical\"><ParagraphStyle Style=\"Note\">Third note</ParagraphStyle>"
        "</footnote></Footnotes></Flows></Document></Documents></Book></Books></Project>\n";
    const std::string projectFile = WriteProject(project);

    const Outcome published = RunLayoutHost(fRunCache.Path(), "publish " + Quote(projectFile));
    ASSERT_EQ(0, published.exitCode) << published.err;
    const Outcome dumped = RunLayoutHost(fRunCache.Path(), "dump " + Quote(InFolder("a.indd")));
    ASSERT_EQ(0, dumped.exitCode) << dumped.err;
    // With exceptions turned off, malformed output gives a discarded value that is no object, so
    // the next assertion fails instead of the test throwing.
    const json dump = json::parse(dumped.out, nullptr, false);
    ASSERT_TRUE(dump.is_object());

    // 14 lines, six a page: the document's page and two added ones
    ASSERT_EQ(3u, dump["pages"].size());
    for (const json& page : dump["pages"]) EXPECT_EQ("F-Flow", page["master"]);
    // one thread over the three pages' flow frames
    std::map<uint32, std::vector<int>> threads;
    for (const json& frame : dump["text"]["textFrames"])
        threads[frame["story"].get<uint32>()].push_back(frame["indexInThread"].get<int>());
    bool threeFrameThread = false;
    for (const auto& thread : threads) threeFrameThread |= thread.second == std::vector<int>{0, 1, 2};
    EXPECT_TRUE(threeFrameThread);

    const json& footnotes = dump["text"]["footnotes"];
    // Indexing a const json array is not bounds-checked, so the size is asserted before the
    // entries for the three pages are read.
    ASSERT_EQ(3u, footnotes.size());
    ASSERT_EQ(1u, footnotes[0]["references"].size());
    EXPECT_EQ("FN_one", footnotes[0]["references"][0]["name"]);
    EXPECT_EQ("1", footnotes[0]["references"][0]["mark"]);
    // Each note is its mark, its text and a return. One more return ends the story, the same one
    // an empty footnote frame holds on the third page.
    EXPECT_EQ("1First note\r\r", footnotes[0]["footnoteFrames"][0]["text"]);
    // page 2 numbers its own references from 1 again
    ASSERT_EQ(2u, footnotes[1]["references"].size());
    EXPECT_EQ("A", footnotes[1]["references"][0]["mark"]);
    EXPECT_EQ("B", footnotes[1]["references"][1]["mark"]);
    EXPECT_EQ("ASecond note\rBThird note\r\r", footnotes[1]["footnoteFrames"][0]["text"]);
    EXPECT_TRUE(footnotes[2]["references"].empty());
    EXPECT_EQ("\r", footnotes[2]["footnoteFrames"][0]["text"]);
}

}  // namespace
