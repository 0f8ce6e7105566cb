// `layout-host session` with the plug-in on the shell's script
// (tests/apps/layout-host/shell-start.session): a first start and a start
// with a config.ini of the user's, for each product class, with the server
// stand-in counting requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CaseName.h"
#include "HttpRecorder.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct SessionCase {
    const char* name;
    ProductCase product;
    bool ownConfig;  // a config.ini of the user's is there before the start
};

// Both products cross both starting states, so a difference between products shows up beside its
// counterpart.
const SessionCase kCases[] = {
    {"FirstStartInDesign", kInDesign, false},
    {"FirstStartInCopy", kInCopy, false},
    {"OwnConfigInDesign", kInDesign, true},
    {"OwnConfigInCopy", kInCopy, true},
};

class ShellSession : public ::testing::TestWithParam<SessionCase> {
protected:
    std::vector<json> RunScript(const std::string& options) {
        const std::string script = work.File("shell-start.session");
        // Without an overwrite option the copy throws when the script is already there, so a test
        // can call RunScript once per work folder.
        fs::copy_file(SourceDir() + "/tests/apps/layout-host/shell-start.session", script);
        const std::string transcript = work.File("transcript.jsonl");
        const Outcome o =
            RunLayoutHost(cache.Path(), "session --transcript " + Quote(transcript) + " " + Quote(script), options);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns the lines.
        EXPECT_EQ(0, o.exitCode) << o.err;
        std::vector<json> lines;
        std::istringstream in(ReadFileText(transcript));
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line, nullptr, false));
        return lines;
    }

    // A line without a step number reads as step -1 and so matches none of the steps the test asks
    // for.
    static std::vector<json> Events(const std::vector<json>& lines, int step, const std::string& kind) {
        std::vector<json> out;
        for (const json& l : lines)
            if (l.value("step", -1) == step && l.value("event", "") == kind) out.push_back(l);
        return out;
    }
    static std::string Result(const std::vector<json>& lines, int step) {
        for (const json& l : lines)
            if (l.value("step", -1) == step && l.contains("result")) return l["result"].get<std::string>();
        return "(none)";
    }

    TempDir cache, work;
};

// The same expectations hold for both starting states; what differs is the config.ini, whose
// expected content and project folder are kept in bytes and projects.
TEST_P(ShellSession, StartsLoggedOffWithItsConfigFileAndCallsNoServer) {
    const SessionCase& c = GetParam();
    const ProductCase& product = c.product;
    HttpRecorder server;
    ASSERT_TRUE(server.Running());
    const std::string config = cache.Path() + "/" + product.productFolder + "/config.ini";
    std::string projects = cache.Path() + "/" + product.projectsFolder;
    // What a first start has to write by itself: the project folder first, then localhost, with no
    // line break at the end.
    std::string bytes = "ProjectFolder=" + projects + "\nWebHosts=localhost";
    if (c.ownConfig) {
        projects = work.Path() + "/my projects";
        // The user's file has the keys in the other order, CRLF line ends and blanks around the
        // folder. The file must survive byte for byte, while the session must hold the folder with
        // the outer blanks trimmed and the one inside "my projects" kept.
        bytes = "WebHosts=" + server.BaseURL() + "\r\nProjectFolder=  " + projects + " \r\n";
        fs::create_directories(cache.Path() + "/" + product.productFolder);
        ASSERT_TRUE(WriteFileText(config, bytes));
    }
    const std::vector<json> lines = RunScript("--product " + std::to_string(product.productFS));
    EXPECT_EQ(bytes, ReadFileText(config));
    // In the cases with the user's config.ini, WebHosts names this recorder, so a call to the
    // listed server during the run would be counted here.
    EXPECT_EQ(0u, server.RequestCount());

    for (int step : {1, 10}) {
        // If the step left no session dump, at(0) throws and gtest reports the test as failed.
        const json keys = Events(lines, step, "session").at(0)["keys"];
        EXPECT_EQ(projects, keys.value("ProjectFolder", "")) << step;
        // The fallback "?" differs from the expected empty text, so the key must be present and
        // empty, not merely absent.
        EXPECT_EQ("", keys.value("Username", "?")) << step;
        EXPECT_EQ("false", keys.value("UseHighRes", "")) << step;
    }
    for (int step : {2, 11}) {
        std::vector<std::string> entries;
        const json menu = Events(lines, step, "menu").at(0);
        // Each entry becomes one text, so a single comparison covers action, position, state and
        // order. std::to_string prints six decimals: position 3 of a disabled entry ends as
        // "@3.000000 disabled".
        for (const json& e : menu["entries"])
            entries.push_back(e["action"].get<std::string>() + "@" + std::to_string(e["position"].get<double>()) +
                              (e["enabled"].get<bool>() ? "" : " disabled"));
        EXPECT_EQ((std::vector<std::string>{"0x149706@2.000000", "0x149705@3.000000 disabled",
                                            "0x149710@4.000000 disabled", "0x14970A@5.000000 disabled",
                                            "0x149708@6.000000 disabled", "0x149711@7.000000", "0x149703@8.000000"}),
                  entries)
            << step;
    }
    // The first two refusals name entries listed as disabled above; 0x149707 is not among the
    // seven listed, hence the different reason.
    EXPECT_EQ("refused: menu entry 0x14970A is disabled", Result(lines, 3));
    EXPECT_EQ("refused: menu entry 0x149705 is disabled", Result(lines, 4));
    EXPECT_EQ("refused: menu entry 0x149707 is not in the menu", Result(lines, 5));
    const json about = Events(lines, 6, "alert").at(0);
    EXPECT_EQ("modal", about["kind"]);
    EXPECT_EQ(json::array({"OK"}), about["buttons"]);
    EXPECT_EQ(1, about["default"]);
    EXPECT_EQ(1, about["icon"]);
    // The main panel's buttons stay disabled while nobody is logged on.
    const json panel = Events(lines, 8, "panel").at(0);
    // The count keeps the loop honest: a panel with no buttons would otherwise pass. It takes in
    // direct children of the panel widget, not widgets nested deeper.
    int buttons = 0;
    const json panelWidget = panel["widgets"].at(0);
    EXPECT_EQ("0x149700", panelWidget["id"]);
    for (const json& w : panelWidget["children"])
        if (w.value("kind", "") == "button") {
            ++buttons;
            EXPECT_FALSE(w.value("enabled", true)) << w.dump();
        }
    EXPECT_EQ(16, buttons);
}

// gtest needs these names to be unique and made of letters, digits and underscores, which a new
// entry in kCases must respect.
INSTANTIATE_TEST_SUITE_P(Starts, ShellSession, ::testing::ValuesIn(kCases), CaseNameOf<&SessionCase::name>());

}  // namespace
