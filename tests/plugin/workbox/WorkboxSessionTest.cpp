// The workbox through `layout-host session` against the stand-in server:
// the tree filled from the projects root, the workflow of the selected
// item (lines, commands, accept with a comment), and the item's project
// opened in the project panel.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "WBWidgetHelper.h"
#include "BrowserSessionSupport.h"

namespace {

using Workbox = BrowserSession;
using Strings = std::vector<std::string>;
using nlohmann::json;

// The panel's five lines, top to bottom.
const char* const kLines[] = {"0x149780", "0x149781", "0x149782", "0x149783", "0x149788"};
const char* const kRefresh = "0x14977D";
const char* const kOpenProject = "0x14977F";
const char* const kAccept = "0x149786";
const char* const kCommands = "0x149787";

Strings Lines(const BrowserRun& b, int step) {
    Strings lines;
    for (const char* id : kLines) lines.push_back(b.Text(step, id));
    return lines;
}

TEST_F(Workbox, OpensTheSelectedPagesProjectInTheProjectPanel) {
    ASSERT_TRUE(RunScript("open-project.session"));
    // Logged on, nothing selected: refresh on, the rest off.
    EXPECT_TRUE(Enabled(4, kRefresh));
    EXPECT_FALSE(Enabled(4, kOpenProject));
    EXPECT_FALSE(Enabled(4, kAccept));
    EXPECT_EQ(Rows(6), (Strings{"Workbox +", "  Catalogue 2027", "  Brochure"}));
    EXPECT_EQ(RequestField("GetDefaultSettingRootItemId", 0, "fieldName"), "Projects root folder");
    EXPECT_EQ(run.Keys(15).value("ProjectItemID", ""), "{PRJ-A}");
    EXPECT_EQ(run.Keys(15).value("SelectedItemID", ""), "{PG-A1}");
    EXPECT_TRUE(Enabled(12, kOpenProject));
    EXPECT_EQ(RequestField("LookupProject", 0, "itemID"), "{PG-A1}");
    EXPECT_EQ(Rows(14), (Strings{"Catalogue 2027 +", "  Catalogue book +", "    Cover +", "      Pages +",
                                 "        Page 1 *", "        Page 2", "    Products +"}));
    // The project panel is shown.
    EXPECT_FALSE(run.Event(16, "panel").is_null());
}

TEST_F(Workbox, AcceptsCommandsWithTheCommentAndShowsTheServersRefusal) {
    // The third and fourth commands are refused: in words, then by a fault.
    run.server.Script("ExecuteWorkflowCommand", ScriptedAnswer::Delay(0));
    run.server.Script("ExecuteWorkflowCommand", ScriptedAnswer::Delay(0));
    run.server.Script("ExecuteWorkflowCommand", ScriptedAnswer::Value("Locked by editor"));
    run.server.Script("ExecuteWorkflowCommand", ScriptedAnswer::Fault("Service unavailable"));
    ASSERT_TRUE(RunScript("accept.session"));

    EXPECT_EQ(Lines(*this, 10),
              (Strings{"Workflow: Review flow", "State: In review", "", "", "Checked out by editor"}));
    EXPECT_EQ(Entries(10, kCommands), (Strings{"Approve", "Reject"}));
    EXPECT_TRUE(Enabled(10, kAccept));

    // Reject with the typed comment; the page stays selected and shows its
    // new state.
    const json opened = run.Event(13, "dialog-opened");
    EXPECT_EQ(opened.value("view", 0), 262);
    EXPECT_EQ(RequestField("ExecuteWorkflowCommand", 0, "itemId"), "{PG-A1}");
    EXPECT_EQ(RequestField("ExecuteWorkflowCommand", 0, "commandId"), "reject");
    EXPECT_EQ(RequestField("ExecuteWorkflowCommand", 0, "comments"), "Needs a new photo");
    EXPECT_EQ(Text(14, kLines[1]), "State: Draft");
    EXPECT_EQ(Entries(14, kCommands), (Strings{"Submit"}));
    EXPECT_EQ(run.Keys(15).value("WorkflowCommands", ""), "submit|Submit");
    EXPECT_EQ(run.Keys(15).value("SelectedItemID", ""), "{PG-A1}");
    EXPECT_EQ(Rows(16),
              (Strings{"Workbox +", "  Catalogue 2027 +", "    Catalogue book +", "      Cover +", "        Pages +",
                       "          Page 1 *", "          Page 2", "      Products", "  Brochure"}));

    // The prompt left as it was sends no comment.
    EXPECT_EQ(RequestField("ExecuteWorkflowCommand", 1, "commandId"), "submit");
    EXPECT_EQ(RequestField("ExecuteWorkflowCommand", 1, "comments"), "");
    EXPECT_EQ(Text(19, kLines[1]), "State: In review");

    // Cancelled: nothing sent; then two refusals reach the user.
    EXPECT_EQ(RequestsOf({"ExecuteWorkflowCommand"}).size(), 4u);
    EXPECT_EQ(run.Event(21, "dialog-closed").value("how", ""), "cancel");
    EXPECT_TRUE(run.Event(21, "alert").is_null());
    const json refusedInWords = run.Event(23, "alert");
    EXPECT_EQ(refusedInWords.value("kind", ""), "error");
    EXPECT_EQ(refusedInWords.value("text", ""), "The server refused the workflow command.\nLocked by editor");
    EXPECT_EQ(run.Event(25, "alert").value("text", ""), "The server refused the workflow command.");
    EXPECT_EQ(Text(26, kLines[1]), "State: In review");

    // Logged off: the tree empty, every button off, the lines empty.
    EXPECT_FALSE(Enabled(29, kRefresh));
    EXPECT_FALSE(Enabled(29, kOpenProject));
    EXPECT_FALSE(Enabled(29, kAccept));
    EXPECT_EQ(Lines(*this, 29), Strings(5, ""));
    for (const json& row : run.Event(30, "tree").value("rows", json::array()))
        EXPECT_EQ(row.value("id", "?"), "") << row.dump();
}

// The open-project button per template: the projects' items open, other
// templates do not; "P_Pattern" is matched exactly, the others in any case.
TEST_F(Workbox, OpensProjectsOnlyForTheTemplatesOfAProjectsItems) {
    ASSERT_TRUE(RunScript("enabling.session"));
    EXPECT_EQ(Rows(6), (Strings{"Workbox +", "  Catalogue 2027", "  Brochure +", "    Folder", "    Pattern",
                                "    pattern", "    page", "    IMAGEFRAME"}));
    const struct {
        int step;
        bool openProject;
    } expected[] = {{8, false}, {10, true}, {12, false}, {14, true}, {16, true}};
    for (const auto& e : expected) {
        EXPECT_TRUE(Enabled(e.step, kRefresh)) << e.step;
        EXPECT_EQ(Enabled(e.step, kOpenProject), e.openProject) << e.step;
        // Items the server has no workflow for.
        EXPECT_EQ(Text(e.step, kLines[0]), "No workflow attached") << e.step;
        EXPECT_FALSE(Enabled(e.step, kAccept)) << e.step;
    }
}

// A workflow record of the second project, after the first project showed
// a full one.
struct RecordCase {
    const char* name;
    const char* record;
    Strings lines;  // workflow, state, information 1 and 2, owner
    Strings entries;
    bool accept;
    const char* storedCommands;  // WorkflowCommands afterwards
};

const char* const kFirstRecord = "WF|Draft|a|b|c|d|e|owner1|1|Approve|2|Reject|";
const char* const kFirstCommands = "1|Approve|2|Reject|";
const Strings kNoLines(5, "");

const RecordCase kRecordCases[] = {
    {"FullRecord",
     kFirstRecord,
     {"Workflow: WF", "State: Draft", "a (b)", "Step c, d Info:e", "Checked out by owner1"},
     {"Approve", "Reject"},
     true,
     kFirstCommands},
    {"NullStateAndOwner",
     "WF|null|a|b|c|d|e|null|7|Go",
     {"Workflow: WF", "State: no state", "a (b)", "Step c, d Info:e", "Checked out by nobody"},
     {"Go"},
     true,
     "7|Go"},
    {"NullInformationArgument",
     "WF|Draft|a|null|c|d|e|o|7|Go",
     {"Workflow: WF", "State: Draft", "", "Info: e", "Checked out by o"},
     {"Go"},
     true,
     "7|Go"},
    {"NullInformationArgumentAndEnd",
     "WF|Draft|null|b|c|d|null|o|7|Go",
     {"Workflow: WF", "State: Draft", "", "", "Checked out by o"},
     {"Go"},
     true,
     "7|Go"},
    {"CommandListHoldsSeparators",
     "WF|S|a|b|c|d|e|o|1|A|B|2|C",
     {"Workflow: WF", "State: S", "a (b)", "Step c, d Info:e", "Checked out by o"},
     {"A", "2"},
     true,
     "1|A|B|2|C"},
    {"EmptyCommands", "WF|Draft|a|b|c|d|e|o|", kNoLines, {}, false, ""},
    {"NullCommands", "WF|Draft|a|b|c|d|e|o|null", kNoLines, {}, false, "null"},
    {"ShortRecord", "WF|Draft", kNoLines, {}, false, ""},
    {"NoWorkflow", "", {"No workflow attached", "", "", "", "Checked out by nobody"}, {}, false, kFirstCommands},
    // Without a proper first field nothing of the first project may stay
    // runnable on the second.
    {"LeadingSeparator", "|WF|Draft|a|b|c|d|e|o|9|Drop", kNoLines, {}, false, ""},
    {"NoSeparator", "garbage", kNoLines, {}, false, ""},
};

class WorkflowLines : public ::testing::TestWithParam<RecordCase>, public BrowserRun {
protected:
    void SetUp() override { ASSERT_TRUE(Start()) << run.Error(); }
};

TEST_P(WorkflowLines, ShowTheRecordOfTheSelectedItem) {
    const RecordCase& c = GetParam();
    run.server.Script("GetItemWorkflowInfo", ScriptedAnswer::Value(kFirstRecord));
    run.server.Script("GetItemWorkflowInfo", ScriptedAnswer::Value(c.record));
    ASSERT_TRUE(RunScript("workflow-lines.session"));
    EXPECT_EQ(Entries(6, kCommands), (Strings{"Approve", "Reject"}));
    EXPECT_EQ(RequestField("GetItemWorkflowInfo", 1, "itemId"), "{PRJ-B}");
    EXPECT_EQ(Lines(*this, 9), c.lines);
    EXPECT_EQ(Entries(9, kCommands), c.entries);
    EXPECT_EQ(Enabled(9, kAccept), c.accept);
    EXPECT_EQ(Enabled(9, kCommands), c.accept);
    EXPECT_EQ(run.Keys(10).value("WorkflowCommands", "?"), c.storedCommands);
}

INSTANTIATE_TEST_SUITE_P(Records, WorkflowLines, ::testing::ValuesIn(kRecordCases), CaseNameOf<&RecordCase::name>());

// The information lines' format texts are the translator's: one that does
// not take exactly two arguments gives the plain arguments.
struct FormatCase {
    const char* name;
    const char* format;
    const char* expected;
};

const FormatCase kFormatCases[] = {
    {"TwoPlaces", "%1% (%2%)", "a (b)"},
    {"PlacesSwapped", "%2% before %1%", "b before a"},
    {"PrintfPlaces", "%s and %s", "a and b"},
    {"OnePlace", "only %1%", "a b"},
    {"ThreePlaces", "%1% %2% %3%", "a b"},
    {"NoPlace", "plain words", "a b"},
    {"LonePercent", "50% of %1%", "a b"},
    {"BrokenPlace", "%1% %2", "a b"},
    {"Empty", "", "a b"},
};

class InformationFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(InformationFormat, FillsOrFallsBackToPlainText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(WBWidgetHelper::FormatLine(c.format, "a", "b").GetUTF8String(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, InformationFormat, ::testing::ValuesIn(kFormatCases),
                         CaseNameOf<&FormatCase::name>());

}  // namespace
