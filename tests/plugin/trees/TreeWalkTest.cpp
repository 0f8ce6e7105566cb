// The project tree as the user walks it, through the host's tree views
// (the acts and the dump that `layout-host session` runs: select, click,
// expand, collapse, dump tree), with the plug-in logged in against the
// stand-in server: the rows after each step and the requests each step
// makes.
#include <nlohmann/json.hpp>
#include <set>

#include "HostTreeViews.h"
#include "HostUI.h"
#include "MTButtonEvents.h"
#include "TreeTestSupport.h"

namespace {

using Requests = std::vector<std::string>;

class TreeWalk : public PluginSessionTest {
public:
    // Every laid-out row: its depth, text, and marks for expanded (+) and
    // selected (*).
    static std::vector<std::string> Rows() {
        const nlohmann::json tree =
            nlohmann::json::parse(HostTreeViews::DumpTree(HostTreeViews::FindTree(kMTTreeViewWidgetID)).ToJSON());
        std::vector<std::string> rows;
        for (const nlohmann::json& row : tree.value("rows", nlohmann::json::array()))
            rows.push_back(std::string(2 * row.value("depth", 0), ' ') + row.value("text", "") +
                           (row.value("expanded", false) ? " +" : "") + (row.value("selected", false) ? " *" : ""));
        return rows;
    }
    static bool Act(HostTreeViews::Act act, const char* node) {
        return HostTreeViews::ActOnNode(act, kMTTreeViewWidgetID, node).IsDone();
    }
    void Open(const char* project) {
        SetSessionValue("ProjectItemID", project);
        MTButtonEvents::RefreshProjectContext("");
    }
    // No ID list is asked twice.
    void ExpectEachAskedOnce() {
        const Requests requests = TreeRequests();
        EXPECT_EQ(std::set<std::string>(requests.begin(), requests.end()).size(), requests.size());
    }
};

TEST_F(TreeWalk, OpeningShowsTheProjectDownToItsPages) {
    Open("{PRJ-A}");
    ExpectEachAskedOnce();
    const std::vector<std::string> expected{
        "Catalogue 2027 +", "  Catalogue book +", "    Cover +", "      Pages +", "        Page 1",
        "        Page 2",    "    Products +",      "      Pages +", "        Page 3"};
    EXPECT_EQ(Rows(), expected);
}

TEST_F(TreeWalk, ExpandingAPageAsksNothingMoreAndCollapsingHidesItsFrames) {
    Open("{PRJ-A}");
    const size_t before = Rows().size();
    ClearLog();
    ASSERT_TRUE(Act(HostTreeViews::Act::kExpand, "{PG-A1}"));
    EXPECT_EQ(Rows().size(), before + 2);
    EXPECT_TRUE(TreeRequests().empty());
    ASSERT_TRUE(Act(HostTreeViews::Act::kExpand, "{FR-A2}"));
    EXPECT_EQ(Rows().size(), before + 3);
    EXPECT_TRUE(TreeRequests().empty());
    ASSERT_TRUE(Act(HostTreeViews::Act::kCollapse, "{PG-A1}"));
    EXPECT_EQ(Rows().size(), before);
    // A frame that is not shown cannot be clicked.
    EXPECT_FALSE(Act(HostTreeViews::Act::kClick, "{FR-A1}"));
}

TEST_F(TreeWalk, AClickSelectsAndWritesTheKeys) {
    Open("{PRJ-A}");
    ASSERT_TRUE(Act(HostTreeViews::Act::kClick, "{DOC-A2}"));
    EXPECT_EQ(GetSessionValue("SelectedItemID"), "{DOC-A2}");
    EXPECT_EQ(GetSessionValue("SelectedMaster"), "P_Document");
    EXPECT_TRUE(IsEnabled(kMTPanelWidgetID, kMTRefreshButtonWidgetID));
    int selected = 0;
    for (const std::string& row : Rows())
        if (row.back() == '*') ++selected;
    EXPECT_EQ(selected, 1);
}

TEST_F(TreeWalk, RefreshAfterADeleteOnTheServerDropsTheRow) {
    Open("{PRJ-A}");
    ASSERT_TRUE(Act(HostTreeViews::Act::kExpand, "{PG-A2}"));
    const size_t before = Rows().size();
    ASSERT_TRUE(Act(HostTreeViews::Act::kSelect, "{FR-A3}"));
    // The frame goes on the server just before the refresh asks for it.
    server.Script("CheckIfItemExist", ScriptedAnswer::Change(ScriptedAnswer::ItemChange::kDelete, "{FR-A3}"));
    ASSERT_TRUE(HostUI::Press(kMTRefreshButtonWidgetID).IsDone());
    EXPECT_EQ(Rows().size(), before - 1);
    EXPECT_EQ(Selected(kMTPanelWidgetID, kMTTreeViewWidgetID), "{PG-A2}");
}

TEST_F(TreeWalk, AnAnswerWithACycleAndRepeatedIDsShowsEachItemOnce) {
    server.Script("CollectDataStringCaller", ScriptedAnswer::Value("R;Root;;P_Project;;;;R|a|a|b;0;;;;;;;"));
    server.Script("CollectDataStringCaller",
                  ScriptedAnswer::Value("R;Root;;P_Project;;;;R;0;;;;;;;#a;A;;P_Book;;;;R|b;0;;;;;;;#"
                                        "a;A again;;P_Book;;;;;0;;;;;;;#b;B;;P_Book;;;;a;0;;;;;;;"));
    server.Script("CollectDataStringCaller",
                  ScriptedAnswer::Value("R;Root;;P_Project;;;;;0;;;;;;;#b;B;;P_Book;;;;;0;;;;;;;"));
    server.Script("CollectDataStringCaller", ScriptedAnswer::Value("a;A;;P_Book;;;;;0;;;;;;;"));
    Open("R");
    ASSERT_TRUE(Act(HostTreeViews::Act::kExpand, "a"));
    ASSERT_TRUE(Act(HostTreeViews::Act::kExpand, "b"));
    std::vector<std::string> texts;
    for (std::string row : Rows()) texts.push_back(row.substr(row.find_first_not_of(' ')));
    EXPECT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
}

}  // namespace
