// `layout-host session` with the plug-in on a document of labelled frames
// (document-labels.session): what opening, labelling, duplicating and
// pasting leave on the selected frames, as the layout dumps show it.
#include <nlohmann/json.hpp>

#include <sstream>

#include "DocumentObjectsSupport.h"

namespace {

using json = nlohmann::json;

// The labels of each selected item in the layout dump of the step.
std::vector<std::vector<std::string>> SelectedLabels(const std::vector<json>& lines, int step) {
    std::vector<std::vector<std::string>> out;
    for (const json& line : lines)
        if (line.value("step", -1) == step && line.value("event", "") == "layout")
            for (const json& item : line["selection"]) out.push_back(item["labels"].get<std::vector<std::string>>());
    return out;
}

bool Has(const std::vector<std::string>& labels, const std::string& label) {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

TEST_F(DocumentObjectsTest, ASessionSeesServerIDsEmptiedOnOpenAndOnCopies) {
    NewLayoutDocument();
    Keep("photo", HostPageItems::CreateRectangle(Page(0), PMRect(10, -300, 110, -200), kContentGraphic),
         {{"QuorvaneID", "S7"}, {"QuorvaneFieldname", "Photo"}, {"ItemReferenceID", "R7"}});
    Keep("text", HostPageItems::CreateTextFrame(Page(0), PMRect(10, -100, 110, 0)), {{"QuorvaneID", "S8"}});
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(File("labelled.indd"))));
    std::string script = ReadFileText(SourceDir() + "/tests/plugin/document/document-labels.session");
    ASSERT_FALSE(script.empty());
    ASSERT_TRUE(WriteFileText(File("document-labels.session"), script));
    TempDir childCache;

    Outcome run = RunLayoutHost(childCache.Path(), "session " + Quote(File("document-labels.session")));

    ASSERT_EQ(0, run.exitCode) << run.err << run.out;
    std::vector<json> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    for (const json& line : lines)
        if (line.contains("result")) {
            EXPECT_EQ("ok", line["result"]) << line.dump();
        }
    // opened: the ID is gone, the field binding stays
    auto opened = SelectedLabels(lines, 3);
    ASSERT_EQ(1u, opened.size());
    EXPECT_TRUE(Has(opened[0], "QuorvaneID=")) << run.out;
    EXPECT_TRUE(Has(opened[0], "QuorvaneFieldname=Photo"));
    EXPECT_TRUE(Has(opened[0], "ItemReferenceID=R7"));
    // labelled again
    auto labelled = SelectedLabels(lines, 5);
    ASSERT_EQ(1u, labelled.size());
    EXPECT_TRUE(Has(labelled[0], "QuorvaneID=S7"));
    // the duplicate and the pasted copy lose the ID, keep the binding
    for (int step : {7, 10}) {
        auto copies = SelectedLabels(lines, step);
        ASSERT_EQ(1u, copies.size()) << step;
        EXPECT_TRUE(Has(copies[0], "QuorvaneID=")) << step;
        EXPECT_TRUE(Has(copies[0], "QuorvaneFieldname=Photo")) << step;
    }
    // only the original carries the ID
    auto linked = SelectedLabels(lines, 12);
    EXPECT_EQ(1u, linked.size());
}

}  // namespace
