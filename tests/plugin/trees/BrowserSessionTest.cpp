// The library and extensions browsers through `layout-host session`
// scripts against the stand-in server on the browsers' fixture: the
// buttons each kind of node enables (a button whose command is not built
// stays off), the extensions tree's names and icons, cut and paste with
// every answer of the library's paste table, the refusals a paste makes
// before it asks the server, delete with its confirmation, tasks run with
// the server's text or its refusal shown, and a save checked against the
// item the frame is linked to.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <memory>

#include "MTButtonRoutes.h"
#include "ShellServerSession.h"

using nlohmann::json;

namespace {

std::string Hex(WidgetID id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(id.Get()));
    return buf;
}

// One session run shared by the cases of a suite.
class BrowserRun {
public:
    explicit BrowserRun(const std::string& script, void (*prepare)(ZantrixServer&) = nullptr) {
        run.scripts = std::string(ZX_BROWSERS_DIR) + "/sessions";
        if (!run.Start(std::string(ZX_BROWSERS_DIR))) {
            error = run.Error();
            return;
        }
        run.WriteConfig(run.Address());
        if (prepare) prepare(run.server);
        if (run.Run(script) != 0) error = "exit code not 0: " + run.Error();
    }

    // The step of the n-th line (from 1) that reads exactly so; -1 when none.
    int StepOf(const std::string& line, int nth = 1) const {
        for (const json& l : run.Lines())
            if (l.is_object() && !l.contains("event") && l.value("line", "") == line && --nth == 0)
                return l.value("step", -1);
        return -1;
    }

    // The requests of an operation, each with its fields.
    std::vector<json> Requests(const std::string& operation) const {
        std::vector<json> out;
        for (const std::string& line : run.server.Log()) {
            const json entry = json::parse(line, nullptr, false);
            if (entry.is_object() && entry.value("operation", "") == operation) out.push_back(entry);
        }
        return out;
    }

    // The keys of the alerts a step raised, as "kind key".
    std::vector<std::string> Alerts(int step) const {
        std::vector<std::string> out;
        for (const json& a : run.Events(step, "alert")) out.push_back(a.value("kind", "") + " " + a.value("key", ""));
        return out;
    }

    // The rows of a step's tree dump as "id depth text icon".
    std::vector<std::string> Rows(int step) const {
        std::vector<std::string> out;
        for (const json& r : run.Event(step, "tree").value("rows", json::array()))
            out.push_back(r.value("id", "") + " " + std::to_string(r.value("depth", -1)) + " " + r.value("text", "") +
                          " " + std::to_string(r.value("icon", -1)));
        return out;
    }

    ShellServerSession run;
    std::string error;
};

// The states a step's panel dump shows for the columns, as a text of '1'
// and '0'; a column is on when all its buttons are.
std::string States(const BrowserRun& r, int step, const std::vector<std::vector<WidgetID>>& columns) {
    std::string states;
    for (const std::vector<WidgetID>& column : columns) {
        bool on = true;
        for (WidgetID button : column) on = on && r.run.PanelWidget(step, Hex(button)).value("enabled", false);
        states += on ? '1' : '0';
    }
    return states;
}

// The table's states with the buttons whose command is not built off.
std::string Expected(const char* table, const std::vector<std::vector<WidgetID>>& columns) {
    std::string states = table;
    for (size_t c = 0; c < columns.size(); ++c)
        for (WidgetID button : columns[c])
            if (!MTButtonRoutes::HasCommand(button)) states[c] = '0';
    return states;
}

// ---- the library's enabling and delete

const std::vector<std::vector<WidgetID>> kLibraryColumns = {
    {kLBRefreshButtonWidgetID},
    {kLBLoadButtonWidgetID},
    {kLBSaveButtonWidgetID},
    {kLBAddButtonWidgetID},
    {kLBAddFolderButtonWidgetID},
    {kLBDeleteButtonWidgetID},
    {kLBCutButtonWidgetID},
    {kLBCopyButtonWidgetID},
    {kLBPasteButtonWidgetID},
    {kLBMoveFirstButtonWidgetID, kLBMoveLastButtonWidgetID, kLBUpButtonWidgetID, kLBDownButtonWidgetID}};

struct EnablingCase {
    const char* label;
    const char* node;
    const char* states;  // R L S A F D X C P M (V)
};

const EnablingCase kLibraryCases[] = {
    {"library root: refresh only", "{LIB}", "1000000000"},
    {"top-level master documents folder", "{L-MD}", "1001100110"},
    {"master documents folder one level down", "{L-MD-SUB}", "1001111111"},
    {"master document outside snapshots", "{L-MD-A}", "1110011101"},
    {"folder one level down", "{L-FOLDER}", "1000011001"},
    {"top-level folder", "{L-ARCHIVE}", "1000000000"},
    {"top-level snapshots folder", "{L-SNAP}", "1000100110"},
    {"file inside a snapshots folder", "{L-SNAP-A}", "1000011101"},
    {"top-level master snippets folder", "{L-MS}", "1000100110"},
    {"master snippets folder one level down", "{L-MS-SUB}", "1000111111"},
    {"master snippet", "{L-MSN-1}", "1000011111"},
    {"top-level projects folder", "{L-PRJ}", "1001100110"},
    {"project", "{L-PRJ-1}", "1000011101"},
};

// A suite whose tests share one run of its session script.
template <const char* Script>
class SharedSession : public ::testing::Test {
public:
    static void SetUpTestSuite() { shared = std::make_unique<BrowserRun>(Script); }
    static void TearDownTestSuite() { shared.reset(); }
    static std::unique_ptr<BrowserRun> shared;

    // Each case is a selection of the session followed by a panel dump.
    template <size_t N>
    static void CheckEnabling(const char* tree, const EnablingCase (&cases)[N],
                              const std::vector<std::vector<WidgetID>>& columns) {
        ASSERT_EQ("", shared->error);
        for (const EnablingCase& c : cases) {
            SCOPED_TRACE(c.label);
            const int step = shared->StepOf(std::string("select ") + tree + " " + c.node);
            ASSERT_GT(step, 0);
            EXPECT_EQ(Expected(c.states, columns), States(*shared, step + 1, columns));
        }
    }
};
template <const char* Script>
std::unique_ptr<BrowserRun> SharedSession<Script>::shared;

constexpr char kLibraryScript[] = "library.session";
using LibrarySession = SharedSession<kLibraryScript>;

TEST_F(LibrarySession, EnablesTheButtonsOfTheSelectedNodesRow) {
    CheckEnabling("kLBTreeViewWidgetID", kLibraryCases, kLibraryColumns);
}

TEST_F(LibrarySession, DeletesOnlyAfterTheUserConfirms) {
    ASSERT_EQ("", shared->error);
    const BrowserRun& r = *shared;
    const int cancelled = r.StepOf("press kLBDeleteButtonWidgetID");
    const int confirmed = r.StepOf("press kLBDeleteButtonWidgetID", 2);
    // The question names the item, with OK and Cancel, Cancel the default.
    const json question = r.run.Event(cancelled, "alert");
    EXPECT_EQ("modal", question.value("kind", ""));
    EXPECT_NE(std::string::npos, question.value("text", "").find("Old masters"));
    EXPECT_EQ(json({"OK", "Cancel"}), question["buttons"]);
    EXPECT_EQ(2, question.value("default", 0));
    EXPECT_EQ(4, question.value("icon", 0));
    EXPECT_EQ(2, question.value("answer", 0));
    EXPECT_EQ(1, r.run.Event(confirmed, "alert").value("answer", 0));
    // Only the confirmed delete reached the server, and the node is gone
    // with its parent selected.
    const std::vector<json> deletes = r.Requests("DeleteItem");
    ASSERT_EQ(1u, deletes.size());
    EXPECT_EQ("{L-FOLDER}", deletes[0]["fields"].value("itemID", ""));
    for (const std::string& row : r.Rows(confirmed + 1)) EXPECT_EQ(std::string::npos, row.find("{L-FOLDER}")) << row;
    EXPECT_EQ("{L-MD}", r.run.Keys(confirmed + 2).value("SelectedItemID", ""));
}

// ---- the library's paste

struct PasteCase {
    const char* label;
    int answer;
    const char* alert;  // "" none
    bool refreshed;     // both places read again
    bool cleared;       // the pending copy emptied
};

const PasteCase kPasteCases[] = {
    {"answer 0 warns and keeps the pending copy", 0, "warning 0x149700kLBButtonEvents38StringKey", true, false},
    {"answer 1", 1, "information 0x149700kLBButtonEvents10StringKey", true, true},
    {"answer 2", 2, "information 0x149700kLBButtonEvents11StringKey", true, true},
    {"answer 3", 3, "information 0x149700kLBButtonEvents6StringKey", true, true},
    {"answer 4", 4, "information 0x149700kLBButtonEvents7StringKey", true, true},
    {"answer 5", 5, "information 0x149700kLBButtonEvents8StringKey", true, true},
    {"answer 6", 6, "information 0x149700kLBButtonEvents9StringKey", true, true},
    {"answer 9", 9, "information 0x149700kLBButtonEvents12StringKey", true, true},
    {"answer 10", 10, "information 0x149700kLBButtonEvents13StringKey", true, true},
    {"answer 15", 15, "information 0x149700kLBButtonEvents10StringKey", true, true},
    {"answer 16", 16, "information 0x149700kLBButtonEvents11StringKey", true, true},
    {"answer 17", 17, "information 0x149700kLBButtonEvents20StringKey", true, true},
    {"answer 18", 18, "information 0x149700kLBButtonEvents21StringKey", true, true},
    {"answer 25", 25, "information 0x149700kLBButtonEvents28StringKey", true, true},
    {"answer 26", 26, "information 0x149700kLBButtonEvents29StringKey", true, true},
    {"answer 27", 27, "information 0x149700kLBButtonEvents30StringKey", true, true},
    {"answer 28", 28, "information 0x149700kLBButtonEvents31StringKey", true, true},
    {"answer 31", 31, "information 0x149700kLBButtonEvents34StringKey", true, true},
    {"answer 32", 32, "information 0x149700kLBButtonEvents35StringKey", true, true},
    {"answer 33", 33, "information 0x149700kLBButtonEvents36StringKey", true, true},
    {"answer 34", 34, "information 0x149700kLBButtonEvents37StringKey", true, true},
    {"answer 35 warns without a refresh", 35, "warning 0x149700kLBButtonEvents38StringKey", false, true},
    {"answer 36 without a document makes no snapshot", 36, "warning 0x149700kOpenMasterFirstStringKey", true, true},
    {"answer 40", 40, "information 0x149700kLBButtonEvents41StringKey", true, true},
    {"an answer of no row refreshes silently", -7, "", true, true},
};

class LibraryPasteSession : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        shared = std::make_unique<BrowserRun>("library-paste.session", [](ZantrixServer& server) {
            for (const PasteCase& c : kPasteCases)
                server.Script("ProcessCopyAndPasteCommand", ScriptedAnswer::Value(std::to_string(c.answer)));
        });
    }
    static void TearDownTestSuite() { shared.reset(); }
    static std::unique_ptr<BrowserRun> shared;

    // The nodes the view was told changed at a step.
    static std::vector<std::string> Changed(int step) {
        std::vector<std::string> out;
        for (const json& e : shared->run.Events(step, "tree-view"))
            if (e.value("call", "") == "node-changed") out.push_back(e.value("node", ""));
        return out;
    }
};
std::unique_ptr<BrowserRun> LibraryPasteSession::shared;

// One session serves the whole table: the n-th scripted answer meets the
// n-th paste after the two refused ones.
TEST_F(LibraryPasteSession, ActsOnTheServersAnswer) {
    ASSERT_EQ("", shared->error);
    int nth = 3;
    for (const PasteCase& c : kPasteCases) {
        SCOPED_TRACE(c.label);
        const int step = shared->StepOf("press kLBPasteButtonWidgetID", nth++);
        ASSERT_GT(step, 0);
        const std::vector<std::string> expected = {c.alert};
        EXPECT_EQ(*c.alert ? expected : std::vector<std::string>(), shared->Alerts(step));
        // The source's parent, then the target.
        const std::vector<std::string> both = {"{L-MS-SUB}", "{L-MS}"};
        EXPECT_EQ(c.refreshed ? both : std::vector<std::string>(), Changed(step));
        const json keys = shared->run.Keys(step + 1);
        EXPECT_EQ(c.cleared ? "" : "copy", keys.value("cpCommand", "?"));
        EXPECT_EQ(c.cleared ? "" : "{L-MSN-1}", keys.value("cpItemID", "?"));
        EXPECT_EQ("true", keys.value("fromLibraryBrowser", ""));
    }
}

TEST_F(LibraryPasteSession, RefusesBeforeTheServerWhenNothingIsPendingOrTheCutSourceIsLocked) {
    ASSERT_EQ("", shared->error);
    const int empty = shared->StepOf("press kLBPasteButtonWidgetID");
    const int locked = shared->StepOf("press kLBPasteButtonWidgetID", 2);
    EXPECT_EQ(std::vector<std::string>{"warning 0x149700kNothingToPasteStringKey"}, shared->Alerts(empty));
    EXPECT_EQ(std::vector<std::string>{"error 0x149700kNoPermissionStringKey"}, shared->Alerts(locked));
    // The locked cut stays pending; the server was asked for the rights of
    // the target and of the source, and never to paste them.
    EXPECT_EQ("cut", shared->run.Keys(locked + 1).value("cpCommand", ""));
    bool askedSource = false;
    for (const json& r : shared->Requests("CheckRequestedPrivelege"))
        askedSource = askedSource || (r["fields"].value("itemID", "") == "{L-MSN-RO}" &&
                                      r["fields"].value("requestedPrivalige", "") == "write");
    EXPECT_TRUE(askedSource);
    const std::vector<json> pastes = shared->Requests("ProcessCopyAndPasteCommand");
    ASSERT_EQ(std::size(kPasteCases) + 1, pastes.size());
    for (const json& p : pastes) EXPECT_NE("{L-MSN-RO}", p["fields"].value("sourceId", ""));
}

TEST_F(LibraryPasteSession, MovesTheCutItemWhenTheServerPastesIt) {
    ASSERT_EQ("", shared->error);
    const int step = shared->StepOf("press kLBPasteButtonWidgetID", static_cast<int>(std::size(kPasteCases)) + 3);
    EXPECT_EQ(std::vector<std::string>{"information 0x149700kLBButtonEvents10StringKey"}, shared->Alerts(step));
    const json last = shared->Requests("ProcessCopyAndPasteCommand").back()["fields"];
    EXPECT_EQ("{L-MSN-2}", last.value("sourceId", ""));
    EXPECT_EQ("{L-MS}", last.value("targetId", ""));
    EXPECT_EQ("cut", last.value("copyPasteCommand", ""));
    // The item now hangs directly under the master snippets folder.
    bool moved = false;
    for (const std::string& row : shared->Rows(step + 2)) moved = moved || row.rfind("{L-MSN-2} 2 ", 0) == 0;
    EXPECT_TRUE(moved);
}

// ---- the extensions browser

const std::vector<std::vector<WidgetID>> kExtensionsColumns = {
    {kEBRefreshButtonWidgetID},
    {kEBLoadButtonWidgetID},
    {kEBSaveButtonWidgetID},
    {kEBAddItemButtonWidgetID},
    {kEBAddFolderButtonWidgetID},
    {kEBDeleteButtonWidgetID},
    {kEBCutButtonWidgetID},
    {kEBCopyButtonWidgetID},
    {kEBPasteButtonWidgetID},
    {kEBMoveFirstButtonWidgetID, kEBMoveLastButtonWidgetID, kEBUpButtonWidgetID, kEBDownButtonWidgetID},
    {kEBInsertVarButtonWidgetID}};

const EnablingCase kExtensionsCases[] = {
    {"top-level content merge folder", "{X-CMF}", "10011001100"},
    {"content merge folder one level down", "{X-CMF-SUB}", "10011111110"},
    {"content merge", "{X-CM-1}", "11100111011"},
    {"other template: refresh only", "{X-TASKS}", "10000000000"},
    {"task", "{X-TASK-1}", "11000000000"},
    {"pattern", "{X-PAT}", "11000000001"},
    {"master script", "{X-SCR}", "10000000001"},
    {"rendering: refresh only", "{X-REN}", "10000000000"},
};

constexpr char kExtensionsScript[] = "extensions.session";
using ExtensionsSession = SharedSession<kExtensionsScript>;

TEST_F(ExtensionsSession, EnablesTheButtonsOfTheSelectedNodesRow) {
    CheckEnabling("kEBTreeViewWidgetID", kExtensionsCases, kExtensionsColumns);
}

TEST_F(ExtensionsSession, ShowsDisplayNamesAloneWithTheExtensionsIcons) {
    ASSERT_EQ("", shared->error);
    const int step = shared->StepOf("dump tree kEBTreeViewWidgetID");
    EXPECT_EQ((std::vector<std::string>{
                  "{EXT} 0 Extensions 302",
                  "{X-CMF} 1 Merges 302",              // a path before the name
                  "{X-CMF-SUB} 2 Price merges 300",    // "Folder.png": the case counts
                  "{X-CM-1} 3 Price merge (EUR) 538",  // without bit 16: 30 more
                  "{X-CM-RO} 3 Locked merge 508",
                  "{X-TASKS} 1 Tasks 332",  // folders before the name, without bit 16
                  "{X-TASK-1} 2 Publish catalogue 316", "{X-TASK-2} 2 Archive project 316",
                  "{X-PAT} 1 Price pattern 500", "{X-SCR} 1 Layout script 539",
                  "{X-REN} 1 Price rendering 300",  // no icon file
              }),
              shared->Rows(step));
}

TEST_F(ExtensionsSession, RunsATaskWithEveryPanelsSelectionAndShowsTheServersTextOrRefusal) {
    ASSERT_EQ("", shared->error);
    const int done = shared->StepOf("press kEBLoadButtonWidgetID");
    const int refused = shared->StepOf("press kEBLoadButtonWidgetID", 2);
    const json shown = shared->run.Event(done, "alert");
    EXPECT_EQ("information", shown.value("kind", ""));
    EXPECT_EQ("Catalogue queued for publishing.", shown.value("text", ""));
    const json refusal = shared->run.Event(refused, "alert");
    EXPECT_EQ("warning", refusal.value("kind", ""));
    EXPECT_EQ("The archive is locked until Monday.", refusal.value("text", ""));
    const std::vector<json> tasks = shared->Requests("ExecuteTask");
    ASSERT_EQ(2u, tasks.size());
    const json fields = tasks[0]["fields"];
    EXPECT_EQ("{X-TASK-1}", fields.value("itemID", ""));
    EXPECT_EQ("{L-MD}", fields.value("libraryBrowserItem", ""));
    EXPECT_EQ("", fields.value("projectPanelItem", "?"));
    EXPECT_EQ("", fields.value("workBoxItem", "?"));
}

TEST_F(ExtensionsSession, ChecksTheRightsOfTheItemTheFrameIsLinkedTo) {
    ASSERT_EQ("", shared->error);
    const int step = shared->StepOf("press kEBSaveButtonWidgetID");
    // The tree's selection may be written; the frame's item may not.
    EXPECT_EQ(std::vector<std::string>{"error 0x149700kNoPermissionStringKey"}, shared->Alerts(step));
    const json last = shared->Requests("CheckRequestedPrivelege").back()["fields"];
    EXPECT_EQ("{X-CM-RO}", last.value("itemID", ""));
    EXPECT_EQ("write", last.value("requestedPrivalige", ""));
    EXPECT_TRUE(shared->Requests("SetDataFieldValue").empty());
}

// A pattern inserted at the text cursor as the variable named after its
// code and ID, whose text is the bare code.
TEST_F(ExtensionsSession, InsertsTheSelectedPatternAsATextVariable) {
    ASSERT_EQ("", shared->error);
    const int step = shared->StepOf("press kEBInsertVarButtonWidgetID");
    ASSERT_GT(step, 0);
    EXPECT_TRUE(shared->Alerts(step).empty()) << ::testing::PrintToString(shared->Alerts(step));
    const std::string document = shared->run.Event(shared->StepOf("dump document"), "document").dump();
    EXPECT_NE(std::string::npos, document.find("PTR:{X-PAT}")) << document.substr(0, 3000);
}

// ---- the browsers' commands: add, add folder, paste, delete and moves

// The rows of a step's tree dump as "depth text".
std::vector<std::string> Texts(const BrowserRun& r, int step) {
    std::vector<std::string> out;
    for (const json& row : r.run.Event(step, "tree").value("rows", json::array()))
        out.push_back(std::to_string(row.value("depth", -1)) + " " + row.value("text", ""));
    return out;
}

// The fields of the requests of an operation, one of them as "a=b c=d".
std::vector<std::string> Sent(const BrowserRun& r, const std::string& operation,
                              const std::vector<std::string>& fields) {
    std::vector<std::string> out;
    for (const json& request : r.Requests(operation)) {
        std::string line;
        for (const std::string& f : fields)
            line += (line.empty() ? "" : " ") + f + "=" + request["fields"].value(f, "");
        out.push_back(line);
    }
    return out;
}

// The server says the item cannot be edited now for the first n checks.
template <int N>
void NotEditable(ZantrixServer& server) {
    for (int i = 0; i < N; ++i) server.Script("CheckIfItemCanBeEdited", ScriptedAnswer::Value("false"));
}

TEST(ExtensionsCommands, AddPasteDeleteAndMoveAfterTheirChecks) {
    const BrowserRun r("extensions-commands.session", &NotEditable<3>);
    ASSERT_EQ("", r.error);
    // Delete, move and save of an item that cannot be edited now are
    // refused before anything is sent.
    const int deleted = r.StepOf("press kEBDeleteButtonWidgetID");
    EXPECT_EQ(std::vector<std::string>{"warning 0x149700kItemCantBeEdited"}, r.Alerts(deleted));
    EXPECT_EQ(std::vector<std::string>{"warning 0x149700kItemCantBeEdited"},
              r.Alerts(r.StepOf("press kEBUpButtonWidgetID")));
    EXPECT_EQ(std::vector<std::string>{"warning 0x149700kItemCantBeEdited"},
              r.Alerts(r.StepOf("press kEBSaveButtonWidgetID")));
    EXPECT_TRUE(r.Requests("SetDataFieldValue").empty());
    // The merge added under the price merges, the folder under the merges
    // with the folder's own template; both shown at once.
    EXPECT_EQ(std::vector<std::string>{"information 0x149700kCBButtonEvents1StringKey"},
              r.Alerts(r.StepOf("press kEBAddItemButtonWidgetID")));
    EXPECT_EQ(std::vector<std::string>{"parentID={X-CMF-SUB} itemName=Discount merge itemDisplayName=Discount (EUR)"},
              Sent(r, "AddContentMergeItem", {"parentID", "itemName", "itemDisplayName"}));
    EXPECT_EQ(std::vector<std::string>{"information 0x149700kMTButtonEvents3StringKey"},
              r.Alerts(r.StepOf("press kEBAddFolderButtonWidgetID")));
    EXPECT_EQ(
        std::vector<std::string>{"parentFolderItemId={X-CMF} newItemName=Seasonal templateName=Content merge folder"},
        Sent(r, "AddLibraryFolder", {"parentFolderItemId", "newItemName", "templateName"}));
    const std::vector<std::string> head = {"0 Extensions", "1 Merges", "2 Price merges"};
    const std::vector<std::string> tail = {"2 Seasonal", "1 Tasks", "1 Price pattern", "1 Layout script",
                                           "1 Price rendering"};
    auto rows = [&](std::vector<std::string> merges, std::vector<std::string> more = {}) {
        std::vector<std::string> out = head;
        for (const std::string& m : merges) out.push_back("3 " + m);
        out.insert(out.end(), tail.begin(), tail.begin() + 1);
        out.insert(out.end(), more.begin(), more.end());
        out.insert(out.end(), tail.begin() + 1, tail.end());
        return out;
    };
    const int added = r.StepOf("dump tree kEBTreeViewWidgetID");
    EXPECT_EQ(rows({"Price merge (EUR)", "Locked merge", "Discount (EUR)"}), Texts(r, added));
    // The moves: down, last, up, first, each shown in the new order.
    EXPECT_EQ(rows({"Locked merge", "Price merge (EUR)", "Discount (EUR)"}), Texts(r, added + 3));
    EXPECT_EQ(rows({"Locked merge", "Discount (EUR)", "Price merge (EUR)"}), Texts(r, added + 5));
    EXPECT_EQ(rows({"Locked merge", "Price merge (EUR)", "Discount (EUR)"}), Texts(r, added + 7));
    EXPECT_EQ(rows({"Price merge (EUR)", "Locked merge", "Discount (EUR)"}), Texts(r, added + 9));
    std::vector<std::string> moves;
    for (const json& m : r.Requests("MoveItem"))
        moves.push_back(m["fields"].value("itemID", "") + " " + m["fields"].value("movetype", ""));
    EXPECT_EQ((std::vector<std::string>{"{X-CM-1} 2", "{X-CM-1} 4", "{X-CM-1} 1", "{X-CM-1} 3"}), moves);
    // The copy pasted into the merges: the server's answer 1, both places
    // read again, the pending copy cleared.
    const int pasted = r.StepOf("press kEBPasteButtonWidgetID");
    EXPECT_EQ(std::vector<std::string>{"information 0x149700kLBButtonEvents8StringKey"}, r.Alerts(pasted));
    EXPECT_EQ(std::vector<std::string>{"sourceId={X-CM-1} targetId={X-CMF} copyPasteCommand=copy"},
              Sent(r, "ProcessCopyAndPasteCommandExtensionBrowser", {"sourceId", "targetId", "copyPasteCommand"}));
    EXPECT_EQ(rows({"Price merge (EUR)", "Locked merge", "Discount (EUR)"}, {"2 Price merge (EUR)"}),
              Texts(r, pasted + 1));
    EXPECT_EQ("", r.run.Keys(pasted + 2).value("cpCommand", "?"));
    // Delete: Cancel sends nothing, OK deletes and the node goes.
    const int cancelled = r.StepOf("press kEBDeleteButtonWidgetID", 2);
    EXPECT_EQ(2, r.run.Event(cancelled, "alert").value("answer", 0));
    EXPECT_EQ(1, r.run.Event(cancelled + 2, "alert").value("answer", 0));
    EXPECT_EQ(std::vector<std::string>{"itemID={X-CM-1}"}, Sent(r, "DeleteItem", {"itemID"}));
    EXPECT_EQ(rows({"Locked merge", "Discount (EUR)"}, {"2 Price merge (EUR)"}), Texts(r, cancelled + 3));
}

TEST(LibraryCommands, AddAFolderAndMoveAfterTheirChecks) {
    const BrowserRun r("library-commands.session", &NotEditable<2>);
    ASSERT_EQ("", r.error);
    // Refused while the items cannot be edited: no dialog, nothing sent.
    const int refusedAdd = r.StepOf("press kLBAddFolderButtonWidgetID");
    EXPECT_EQ(std::vector<std::string>{"warning 0x149700kItemCantBeEdited"}, r.Alerts(refusedAdd));
    EXPECT_TRUE(r.run.Events(refusedAdd, "dialog-opened").empty());
    EXPECT_EQ(std::vector<std::string>{"warning 0x149700kItemCantBeEdited"},
              r.Alerts(r.StepOf("press kLBDownButtonWidgetID")));
    // The folder: the dialog proposes "New folder"; the new folder takes
    // the selected folder's template and shows at once.
    const int added = r.StepOf("press kLBAddFolderButtonWidgetID", 2);
    const std::vector<json> opened = r.run.Events(added, "dialog-opened");
    ASSERT_EQ(1u, opened.size());
    std::string proposed;
    for (const json& w : opened[0].value("widgets", json::array()))
        if (w.value("id", "") == "0x149718") proposed = w.value("text", "");
    EXPECT_EQ("New folder", proposed);
    EXPECT_EQ(std::vector<std::string>{"information 0x149700kMTButtonEvents3StringKey"}, r.Alerts(added));
    EXPECT_EQ((std::vector<std::string>{"parentFolderItemId={L-MD} newItemName=Summer masters newDisplayName=Summer "
                                        "templateName=Master documents folder"}),
              Sent(r, "AddLibraryFolder", {"parentFolderItemId", "newItemName", "newDisplayName", "templateName"}));
    auto rows = [](std::vector<std::string> badges) {
        std::vector<std::string> out = {"0 Library", "1 Master documents", "2 Catalogue masters", "2 Old masters",
                                        "2 Summer",  "1 Snapshots",        "1 Master snippets",   "2 Badges"};
        for (const std::string& b : badges) out.push_back("3 " + b);
        out.insert(out.end(), {"1 Projects", "1 Archive"});
        return out;
    };
    const int dumped = r.StepOf("dump tree kLBTreeViewWidgetID");
    EXPECT_EQ(rows({"Price badge", "Sale badge", "Locked badge"}), Texts(r, dumped));
    EXPECT_EQ(rows({"Sale badge", "Price badge", "Locked badge"}), Texts(r, dumped + 3));
    EXPECT_EQ(rows({"Sale badge", "Locked badge", "Price badge"}), Texts(r, dumped + 5));
    EXPECT_EQ(rows({"Sale badge", "Price badge", "Locked badge"}), Texts(r, dumped + 7));
    EXPECT_EQ(rows({"Price badge", "Sale badge", "Locked badge"}), Texts(r, dumped + 9));
    EXPECT_EQ(4u, r.Requests("MoveItem").size());
}

}  // namespace
