// End to end: `layout-host session` loads server frames of every template
// into a front document through the plug-in's `frame` command, against the
// stand-in server; a reload whose download fails leaves the frame and tells
// the user; the document dump shows each frame's labels, geometry and
// content.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DocumentTestSupport.h"
#include "TestSupport.h"
#include "ZantrixServer.h"

namespace {

using json = nlohmann::json;

class FrameSessionTest : public ::testing::Test {
protected:
    TempDir cache, work, fixture;
    ZantrixServer server;

    void SetUp() override {
        const char* root = std::getenv("ZX_TEST_SOURCE_DIR");
        std::filesystem::copy(std::string(root ? root : ".") + "/tests/plugin/document/fixtures/frames", fixture.Path(),
                              std::filesystem::copy_options::recursive);
        ASSERT_TRUE(WritePNG(fixture.Path() + "/files/garden.png", 80, 60));
        ASSERT_TRUE(WritePNG(fixture.Path() + "/files/garden_low.png", 40, 30));
        ZantrixServerOptions options;
        options.fixture = fixture.Path();
        std::string error;
        ASSERT_TRUE(server.Start(options, &error)) << error;
        ASSERT_TRUE(WriteFileText(work.File("password"), "zantrix-demo\n"));
    }
    void TearDown() override { server.Stop(); }

    std::string Frame(const std::string& item) const {
        return "command frame --server " + server.BaseURL() + " --user demo --password-file " + "\"" +
               work.File("password") + "\" " + item + "\n";
    }
    // The transcript's lines, each parsed.
    std::vector<json> RunSession(const std::string& script, Outcome* outcome) {
        WriteFileText(work.File("frames.session"), script);
        const std::string transcript = work.File("transcript.jsonl");
        *outcome = RunLayoutHost(
            cache.Path(), "session --transcript " + Quote(transcript) + " " + Quote(work.File("frames.session")));
        std::vector<json> lines;
        std::istringstream in(ReadFileText(transcript));
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line, nullptr, false));
        return lines;
    }
};

// The page items of a document dump, each found by its keyed label
// "QuorvaneID".
std::map<std::string, json> ItemsByServerID(const json& dump) {
    std::map<std::string, json> found;
    std::vector<const json*> stack{&dump};
    while (!stack.empty()) {
        const json* j = stack.back();
        stack.pop_back();
        if (j->is_object()) {
            const json id = j->value("/labels/keyed/QuorvaneID"_json_pointer, json());
            if (id.is_string() && !id.get<std::string>().empty()) found[id.get<std::string>()] = *j;
            for (const auto& [key, value] : j->items()) stack.push_back(&value);
        } else if (j->is_array()) {
            for (const json& value : *j) stack.push_back(&value);
        }
    }
    return found;
}

TEST_F(FrameSessionTest, EveryTemplateLoadsIntoTheFrontDocumentAndAFailedReloadKeepsTheFrame) {
    // The first download passes, the second (the reload of the box) fails.
    server.Script("GET", ScriptedAnswer::Delay(0));
    server.Script("GET", ScriptedAnswer::Fault("disk full"));
    std::string script = "new-document\n" + Frame("{F-BOX}") + Frame("{F-BOX}") + "dump document\n";
    const char* others[] = {"{F-TITLE}", "{F-LEAF}", "{F-DOT}", "{F-RULE}", "{F-STAR}", "{F-WAVE}"};
    for (const char* item : others) script += Frame(item);
    script += Frame("{F-GONE}") + "dump document\n";
    Outcome outcome;
    const std::vector<json> lines = RunSession(script, &outcome);
    ASSERT_EQ(0, outcome.exitCode) << outcome.err;

    auto eventsOf = [&](int step, const std::string& kind) {
        std::vector<json> events;
        for (const json& j : lines)
            if (j.value("step", -1) == step && j.value("event", "") == kind) events.push_back(j);
        return events;
    };
    // Step 2 loads the box, step 3 fails to reload it: the frame stays and
    // the user is told.
    ASSERT_EQ(1u, eventsOf(2, "command").size());
    EXPECT_EQ(0, eventsOf(2, "command")[0]["exit"]) << eventsOf(2, "command")[0].dump();
    EXPECT_EQ("{F-BOX}: 1 frame\n", eventsOf(3, "command")[0]["out"]);
    ASSERT_EQ(1u, eventsOf(3, "alert").size());
    EXPECT_EQ("0x149700kFrameNotLoadedStringKey", eventsOf(3, "alert")[0]["key"]);
    ASSERT_EQ(1u, eventsOf(4, "document").size());
    EXPECT_EQ(1u, ItemsByServerID(eventsOf(4, "document")[0]).count("{F-BOX}"));

    // Every template stands once; the missing file changed nothing.
    const int gone = 4 + 1 + static_cast<int>(std::size(others));
    EXPECT_EQ(1, eventsOf(gone, "command")[0]["exit"]);
    EXPECT_EQ(1u, eventsOf(gone, "alert").size());
    const std::vector<json> last = eventsOf(gone + 1, "document");
    ASSERT_EQ(1u, last.size());
    const std::map<std::string, json> items = ItemsByServerID(last[0]);
    for (const char* item : {"{F-BOX}", "{F-TITLE}", "{F-LEAF}", "{F-DOT}", "{F-RULE}", "{F-STAR}", "{F-WAVE}"})
        EXPECT_EQ(1u, items.count(item)) << item << "\n" << last[0].dump();
    EXPECT_EQ(0u, items.count("{F-GONE}"));
    ASSERT_EQ(1u, items.count("{F-TITLE}"));
    const std::string title = items.at("{F-TITLE}").dump();
    EXPECT_NE(std::string::npos, title.find("\"QuorvaneFieldname\":\"Title\"")) << title;
    EXPECT_NE(std::string::npos, last[0].dump().find("Spring catalogue 2027")) << "the frame's text";
    // Where the server puts the box: centre (40, 200) mm, 50 by 30 mm, on
    // the first page (at the pasteboard's origin).
    const json bounds = items.count("{F-BOX}") ? items.at("{F-BOX}")["bounds"] : json();
    ASSERT_TRUE(bounds.is_array() && bounds.size() == 4) << bounds.dump();
    const double mm = 72.0 / 25.4;
    EXPECT_NEAR(15 * mm, bounds[0].get<double>(), 0.01);
    EXPECT_NEAR(185 * mm, bounds[1].get<double>(), 0.01);
    EXPECT_NEAR(65 * mm, bounds[2].get<double>(), 0.01);
    EXPECT_NEAR(215 * mm, bounds[3].get<double>(), 0.01);
    ASSERT_EQ(1u, items.count("{F-LEAF}"));
    EXPECT_NE(std::string::npos, items.at("{F-LEAF}").dump().find("garden")) << items.at("{F-LEAF}").dump();
}

}  // namespace
