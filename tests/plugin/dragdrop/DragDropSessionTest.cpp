// Drag and drop onto the project tree through `layout-host session`: the
// project opened from the workbox (sessions/open.session), then drags
// whose drops the test reads back from the transcript, the session keys
// and the server's request log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "BrowserSessionSupport.h"
#include "CaseName.h"
#include "DocumentTestSupport.h"
#include "OutputFiles.h"
#include "TestSupport.h"

namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

const char kFrameOntoPage[] = "drag tree kMTTreeViewWidgetID {FR-A1} tree kMTTreeViewWidgetID {PG-A2}";

class DragDropSession : public BrowserSession {
protected:
    // Runs open.session and then the lines (a script written for the test).
    ::testing::AssertionResult RunAfterOpening(const Strings& lines) {
        std::string text = ReadFileText(std::string(ZX_BROWSER_SESSIONS_DIR) + "/open.session");
        for (const std::string& l : lines) text += l + "\n";
        WriteFileText(gen.File("drag.session"), text);
        run.scripts = gen.Path();
        const ::testing::AssertionResult r = RunScript("drag.session");
        if (std::getenv("ZX_DRAG_DEBUG"))
            for (const json& l : run.Lines()) std::cerr << l.dump() << "\n";
        if (std::getenv("ZX_DRAG_DEBUG"))
            for (const std::string& l : run.server.Log()) std::cerr << l.substr(0, 160) << "\n";
        return r;
    }
    // Runs open.session and then the script of the sessions' folder.
    ::testing::AssertionResult RunScriptAfterOpening(const std::string& script) {
        Strings lines;
        std::istringstream in(ReadFileText(std::string(ZX_BROWSER_SESSIONS_DIR) + "/" + script));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return RunAfterOpening(lines);
    }
    // The steps whose line is the text, in order.
    std::vector<int> Steps(const std::string& line) const {
        std::vector<int> out;
        for (const json& l : run.Lines())
            if (l.is_object() && l.value("line", "") == line && l.contains("result")) out.push_back(l.value("step", 0));
        return out;
    }
    json Drag(int step) const { return run.Event(step, "drag"); }
    // The alerts of the step as "kind key".
    Strings Alerts(int step) const {
        Strings out;
        for (const json& a : run.Events(step, "alert")) out.push_back(a.value("kind", "") + " " + a.value("key", ""));
        return out;
    }
    // The server's operations from the n-th request of the operation on
    // (to the end, or to the next request of `until`).
    Strings RequestsFrom(const std::string& operation, int n, const std::string& until = "") const {
        Strings out;
        bool on = false;
        for (const std::string& line : run.server.Log()) {
            const json entry = json::parse(line, nullptr, false);
            const std::string op = entry.is_object() ? entry.value("operation", "") : "";
            if (on && op == until) break;
            if (!on && op == operation && n-- == 0) on = true;
            if (on) out.push_back(op);
        }
        return out;
    }
    int Count(const std::string& operation) const { return static_cast<int>(RequestsOf({operation.c_str()}).size()); }
    TempDir gen;
};

// ---------------------------------------------------------------- the result codes

struct CodeCase {
    const char* label;
    int code;
    const char* alert;   // "kind key", or "" for none
    bool refreshesTree;  // the project tree, or the library's for what went into the library
};

// One row per reaction (codes without a row do nothing but empty dragItemId).
const CodeCase kCodes[] = {
    {"0 refused", 0, "warning 0x149700kMTDropHandler1StringKey", false},
    {"2 moved into the library", 2, "information 0x149700kMTDropHandler13StringKey", true},
    {"3 moved", 3, "information 0x149700kMTDropHandler4StringKey", true},
    {"4 copied to the library", 4, "information 0x149700kMTDropHandler5StringKey", true},
    {"6 there already", 6, "information 0x149700kMTDropHandler7StringKey", false},
    {"7 cannot move", 7, "information 0x149700kMTDropHandler8StringKey", false},
    {"10 linked", 10, "information 0x149700kMTDropHandler10StringKey", true},
    {"11 copied", 11, "information 0x149700kMTDropHandler11StringKey", true},
    {"12 nothing", 12, "", false},
    {"13 copied", 13, "information 0x149700kMTDropHandler13StringKey", true},
    {"22 bound", 22, "information 0x149700kMTDropHandler18StringKey", false},
    {"24 workflow", 24, "information 0x149700kMTDropHandler19StringKey", false},
    {"27 script", 27, "information 0x149700kMTDropHandler21StringKey", true},
    {"46 refused", 46, "warning 0x149700kMTDropHandler1StringKey", false},
    {"48 task", 48, "information 0x149700kMTDropHandler34StringKey", false},
    {"49 pattern", 49, "information 0x149700kMTDropHandler35StringKey", true},
    {"53 nothing", 53, "", false},
    {"minus 1 nothing", -1, "", false},
};

TEST_F(DragDropSession, EachResultCodeHasItsAlertRefreshAndEmptiesTheDraggedItem) {
    Strings lines;
    for (const CodeCase& c : kCodes) {
        run.server.Script("ProcessDragAndDropCommand", ScriptedAnswer::Value(std::to_string(c.code)));
        lines.push_back(kFrameOntoPage);
        lines.push_back("dump session");
    }
    ASSERT_TRUE(RunAfterOpening(lines));
    const std::vector<int> drags = Steps(kFrameOntoPage);
    ASSERT_EQ(std::size(kCodes), drags.size());
    for (size_t i = 0; i < drags.size(); ++i) {
        const CodeCase& c = kCodes[i];
        SCOPED_TRACE(c.label);
        const json drag = Drag(drags[i]);
        EXPECT_TRUE(drag.value("accepted", false));
        EXPECT_EQ(0, drag.value("result", -1));
        EXPECT_EQ(c.alert[0] ? Strings{c.alert} : Strings{}, Alerts(drags[i]));
        // dragItemId: written by the source, emptied after the server's answer.
        EXPECT_EQ("", run.Keys(drags[i] + 1).value("dragItemId", "?"));
        const Strings after = RequestsFrom("ProcessDragAndDropCommand", static_cast<int>(i), "CheckRequestedPrivelege");
        bool refreshed = false;
        // A tree refreshes at its selection: the server is asked whether it still exists.
        for (const std::string& op : after) refreshed = refreshed || op == "CheckIfItemExist";
        EXPECT_EQ(c.refreshesTree, refreshed) << ::testing::PrintToString(after);
    }
    // The server got the frame and the page each time, after the write right.
    EXPECT_EQ("{FR-A1}", RequestField("ProcessDragAndDropCommand", 0, "sourceId"));
    EXPECT_EQ("{PG-A2}", RequestField("ProcessDragAndDropCommand", 0, "targetId"));
    EXPECT_EQ("write", RequestField("CheckRequestedPrivelege", 0, "requestedPrivalige"));
}

TEST_F(DragDropSession, Code9OpensTheSourcesProjectDownToItsPages) {
    run.server.Script("ProcessDragAndDropCommand", ScriptedAnswer::Value("9"));
    ASSERT_TRUE(RunAfterOpening({"drag tree kMTTreeViewWidgetID {PRJ-A} tree kMTTreeViewWidgetID {PG-A2}",
                                 "dump session", "dump tree kMTTreeViewWidgetID"}));
    const int step = Steps("dump session").back();
    EXPECT_EQ("{PRJ-A}", run.Keys(step).value("ProjectItemID", ""));
    EXPECT_EQ("", run.Keys(step).value("dragItemId", "?"));
    const Strings rows = Rows(step + 1);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ("Catalogue +", rows[0]);
}

TEST_F(DragDropSession, ARefusedRightAsksTheServerNothingMore) {
    ASSERT_TRUE(
        RunAfterOpening({"drag tree kMTTreeViewWidgetID {FR-A1} tree kMTTreeViewWidgetID {PG-RO}", "dump session"}));
    const int step = Steps("dump session").back() - 1;
    EXPECT_EQ(Strings{"error 0x149700kNoPermissionStringKey"}, Alerts(step));
    EXPECT_EQ(1, Drag(step).value("result", 0));
    EXPECT_EQ(0, Count("ProcessDragAndDropCommand"));
    // A refused drop leaves the dragged item for the next one.
    EXPECT_EQ("{FR-A1}", run.Keys(step + 1).value("dragItemId", ""));
}

TEST_F(DragDropSession, Code26NeedsADocumentWithTheSourcesPageAndKeepsTheDraggedItemOtherwise) {
    run.server.Script("ProcessDragAndDropCommand", ScriptedAnswer::Value("26"));
    run.server.Script("ProcessDragAndDropCommand", ScriptedAnswer::Value("26"));
    ASSERT_TRUE(RunAfterOpening({kFrameOntoPage, "dump session", "new-document", kFrameOntoPage, "dump session"}));
    const std::vector<int> drags = Steps(kFrameOntoPage);
    ASSERT_EQ(2u, drags.size());
    // Without a document: told to open one.
    EXPECT_EQ(Strings{"information 0x149700kOpenMasterFirstStringKey"}, Alerts(drags[0]));
    // With one that has not the frame's page: nothing to place.
    EXPECT_EQ(Strings{}, Alerts(drags[1]));
    for (int step : drags) {
        EXPECT_EQ(1, Drag(step).value("result", 0));
        EXPECT_EQ("{FR-A1}", run.Keys(step + 1).value("dragItemId", ""));
    }
}

// ---------------------------------------------------------------- content items

TEST_F(DragDropSession, AContentItemGoesOntoPagesOnlyAfterTheEditCheckAndTheUsersYes) {
    const std::string onto = "drag tree kCBTreeViewWidgetID {CI-CHAIR} tree kMTTreeViewWidgetID ";
    ASSERT_TRUE(RunAfterOpening({onto + "{FR-A1}", onto + "{PG-NE}", "answer 2", onto + "{PG-A1}", "answer 1",
                                 onto + "{PG-A1}", "dump session"}));
    // Onto a frame: not accepted, nothing asked.
    const json frame = Drag(Steps(onto + "{FR-A1}")[0]);
    EXPECT_TRUE(frame.value("started", false));
    EXPECT_EQ(Strings{"'AOL4'"}, frame.value("flavors", Strings{}));
    EXPECT_FALSE(frame.value("accepted", true));
    // Onto a page that cannot be edited: refused after the edit check.
    const int ne = Steps(onto + "{PG-NE}")[0];
    EXPECT_EQ(Strings{"information 0x149700kItemCantBeEdited"}, Alerts(ne));
    // Onto an editable page: the question, Cancel, then OK.
    const std::vector<int> pages = Steps(onto + "{PG-A1}");
    ASSERT_EQ(2u, pages.size());
    ASSERT_EQ(1u, run.Events(pages[0], "alert").size());
    const json question = run.Events(pages[0], "alert")[0];
    EXPECT_EQ("0x149700kMTDropHandler42StringKey", question.value("key", ""));
    EXPECT_EQ(2, question.value("answer", 0));
    EXPECT_EQ(1, Drag(pages[0]).value("result", 0));
    EXPECT_EQ(1, run.Events(pages[1], "alert")[0].value("answer", 0));
    EXPECT_EQ(0, Drag(pages[1]).value("result", 1));
    // Only the confirmed drop reached the server.
    EXPECT_EQ(1, Count("ProcessDragAndDropCommand"));
    EXPECT_EQ("{CI-CHAIR}", RequestField("ProcessDragAndDropCommand", 0, "sourceId"));
    EXPECT_EQ(Strings({"CheckIfItemCanBeEdited", "CheckIfItemCanBeEdited", "CheckIfItemCanBeEdited"}),
              RequestsOf({"CheckIfItemCanBeEdited"}));
}

// ---------------------------------------------------------------- the trees as drag sources

struct SourceCase {
    const char* label;
    const char* drag;
    bool started;
    const char* flavor;      // when started
    const char* dragItemId;  // the key afterwards
};
const SourceCase kSources[] = {
    {"project node as page items", "drag tree kMTTreeViewWidgetID {FR-A1} layout 10 10", true, "'PMPI'", "{FR-A1}"},
    {"content browser root refused", "drag tree kCBTreeViewWidgetID @1 layout 10 10", false, "", "{FR-A1}"},
    {"content item", "drag tree kCBTreeViewWidgetID {CI-CHAIR} layout 10 10", true, "'AOL4'", "{CI-CHAIR}"},
    {"field of the selected item", "drag tree kCBFieldsTreeViewWidgetID {TF-PRICE} layout 10 10", true, "'AOL2'", ""},
    {"workbox node refused", "drag tree kWBTreeViewWidgetID {PRJ-A} layout 10 10", false, "", ""},
};

TEST_F(DragDropSession, TheTreesDragTheirNodesInTheirFlavours) {
    Strings lines = {"new-document", "select kCBTreeViewWidgetID {CI-CHAIR}", "show kWBPanelWidgetID"};
    for (const SourceCase& c : kSources) {
        lines.push_back(c.drag);
        lines.push_back("dump session");
    }
    ASSERT_TRUE(RunAfterOpening(lines));
    for (const SourceCase& c : kSources) {
        SCOPED_TRACE(c.label);
        const std::vector<int> steps = Steps(c.drag);
        ASSERT_EQ(1u, steps.size());
        const json drag = Drag(steps[0]);
        EXPECT_EQ(c.started, drag.value("started", !c.started));
        if (c.started) {
            EXPECT_EQ(Strings{c.flavor}, drag.value("flavors", Strings{}));
            // Of these only the field is taken by the layout (its field drop
            // empties the dragged item).
            EXPECT_EQ(std::string(c.flavor) == "'AOL2'", drag.value("accepted", false));
        }
        EXPECT_EQ(c.dragItemId, run.Keys(steps[0] + 1).value("dragItemId", "?"));
    }
    EXPECT_EQ("{CI-CHAIR}", run.Keys(Steps(kSources[3].drag)[0] + 1).value("SelectedItemID", ""));
}

// ---------------------------------------------------------------- page items

class PageItemsDrop : public DragDropSession {
protected:
    // items.indd beside the script: one page with two rectangles labelled
    // Part=drop, neither a server item yet.
    void SetUp() override {
        DragDropSession::SetUp();
        ASSERT_TRUE(WriteTwoLabelledSquares(run.work.File("items.indd"), "Part", "drop", "drop"));
    }
};

struct PageItemsCase {
    const char* label;
    const char* target;
    const char* added;  // the server operation that takes the items
    const char* alert;  // the drop's last alert
    int result;
};
const PageItemsCase kPageItemCases[] = {
    {"onto a page", "{PG-A1}", "AddItem", "information 0x149700kItemsSavedRemindMasterStringKey", 0},
    {"onto a snippet", "{SN-A1}", "AddItem", "information 0x149700kItemsSavedRemindMasterStringKey", 0},
    {"onto a page without the create right", "{PG-RO}", "", "error 0x149700kNoPermissionStringKey", 1},
    {"onto a frame", "{FR-A1}", "", "warning 0x149700kMTDropHandler1StringKey", 1},
};

class PageItemsDropTest : public PageItemsDrop, public ::testing::WithParamInterface<PageItemsCase> {};

TEST_P(PageItemsDropTest, TheSelectedItemsGoToTheServerWhenTheTargetTakesThem) {
    const PageItemsCase& c = GetParam();
    const std::string drag = std::string("drag layout tree kMTTreeViewWidgetID ") + c.target;
    ASSERT_TRUE(RunAfterOpening({"open items.indd", "select-items Part=drop", drag}));
    const int step = Steps(drag)[0];
    const json d = Drag(step);
    EXPECT_EQ(Strings{"'PMPI'"}, d.value("flavors", Strings{}));
    EXPECT_TRUE(d.value("accepted", false));
    EXPECT_EQ(c.result, d.value("result", -1));
    const Strings alerts = Alerts(step);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(c.alert, alerts.back());
    EXPECT_EQ(0, Count("ProcessDragAndDropCommand"));
    if (c.added[0]) {
        EXPECT_LT(0, Count(c.added));
    } else {
        EXPECT_EQ(0, Count("AddItem"));
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, PageItemsDropTest, ::testing::ValuesIn(kPageItemCases),
                         CaseNameOf<&PageItemsCase::label>());

// ---------------------------------------------------------------- snapshots

// The server's answers 14 to 18 each ask for a snapshot of the front
// document into the target for the source's preview: 14 and 15 of the
// active page, 16 to 18 of all page items (snapshot-answers.json answers
// 14, 15, 16, 17, 18 and 16; sessions/snapshot.session names the first
// five in the dialog and cancels the sixth).
struct SnapshotCase {
    const char* label;
    const char* file;  // the upload's name
    bool ofItems;      // all page items rather than the page
};
const SnapshotCase kSnapshots[] = {
    {"14 the page", "page14.jpg", false},  {"15 the page", "page15.jpg", false},  {"16 the items", "items16.jpg", true},
    {"17 the items", "items17.jpg", true}, {"18 the items", "items18.jpg", true},
};

TEST_F(PageItemsDrop, TheSnapshotCodesUploadAPictureAsTheSourcesPreviewUnlessTheNameIsCancelled) {
    std::string error;
    ASSERT_TRUE(
        run.server.LoadScripts(ReadFileText(std::string(ZX_BROWSER_SESSIONS_DIR) + "/snapshot-answers.json"), &error))
        << error;
    ASSERT_TRUE(RunScriptAfterOpening("snapshot.session"));
    const std::vector<int> drags = Steps(kFrameOntoPage);
    ASSERT_EQ(std::size(kSnapshots) + 1, drags.size());
    // Each drop asks for the name, preset "snapshot".
    for (int step : drags) {
        const std::vector<json> opened = run.Events(step, "dialog-opened");
        ASSERT_EQ(1u, opened.size()) << step;
        EXPECT_EQ(277, opened[0].value("view", 0)) << opened[0].dump();
        EXPECT_EQ("0x149700kLBAddSnapshotStringKey", opened[0].value("title", ""));
        EXPECT_EQ("snapshot", opened[0].value("/widgets/1/text"_json_pointer, ""));
        EXPECT_EQ(0, Drag(step).value("result", -1));
        EXPECT_EQ("", run.Keys(Steps("dump session").back()).value("dragItemId", "?"));
    }
    // The uploads into the target, each named as typed and linked as the
    // frame's preview; the last one is the frame's preview now.
    ASSERT_EQ(std::size(kSnapshots), static_cast<size_t>(Count("AddMediaDocumentByteArray")));
    ASSERT_EQ(std::size(kSnapshots), static_cast<size_t>(Count("SetDataFieldValue")));
    EXPECT_EQ(std::size(kSnapshots), static_cast<size_t>(Count("SetItemDisplayName")));
    std::vector<std::string> uploads;
    std::string preview;
    run.server.WithStore([&](ServerStore& s) {
        for (const SnapshotCase& c : kSnapshots)
            for (const std::string& id : s.Find("{PG-A2}")->children)
                if (const StoreItem* item = s.Find(id); item && item->name + ".jpg" == c.file)
                    uploads.push_back(s.UploadPath(item->mediaFile));
        preview = s.Find("{FR-A1}")->fields["Preview Reference"];
    });
    ASSERT_EQ(std::size(kSnapshots), uploads.size());
    for (size_t i = 0; i < std::size(kSnapshots); ++i) {
        const SnapshotCase& c = kSnapshots[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Strings{"information 0x149700kMTDropHandler14StringKey"}, Alerts(drags[i]));
        EXPECT_EQ(c.file, RequestField("AddMediaDocumentByteArray", static_cast<int>(i), "fileName"));
        EXPECT_EQ("{PG-A2}", RequestField("AddMediaDocumentByteArray", static_cast<int>(i), "parentFolderItemId"));
        EXPECT_EQ("{FR-A1}", RequestField("SetDataFieldValue", static_cast<int>(i), "itemID"));
        EXPECT_EQ("Preview Reference", RequestField("SetDataFieldValue", static_cast<int>(i), "fieldname"));
        // The page is 612 by 792 points; the two squares together 264 by
        // 100; both drawn at 90 dpi.
        JpegFacts facts;
        ASSERT_TRUE(ReadJpegFacts(uploads[i], &facts)) << uploads[i];
        EXPECT_EQ(c.ofItems ? 330 : 765, facts.width);
        EXPECT_EQ(c.ofItems ? 125 : 990, facts.height);
    }
    EXPECT_EQ(RequestField("SetDataFieldValue", static_cast<int>(std::size(kSnapshots)) - 1, "value"), preview);
    EXPECT_EQ("Page14", RequestField("SetItemDisplayName", 0, "value"));
    // Cancelled: no alert, nothing uploaded or linked.
    EXPECT_EQ(Strings{}, Alerts(drags.back()));
}

// ---------------------------------------------------------------- hosts of product class 0x200

// sessions/class-0x200.session on a host of product class 0x200 (its
// config.ini in the product folder "Murvelo"), and on the default host for
// the contrast: the lock pass after a load, the right click, and the drop
// refusal that keeps the dragged item.
class ProductClassSession : public DragDropSession {
protected:
    Strings CheckedOutAsked() const {
        Strings asked;
        for (const std::string& line : run.server.Log()) {
            const json entry = json::parse(line, nullptr, false);
            if (entry.value("operation", "") == "CheckItemIsCheckedOut")
                asked.push_back(entry.value("/fields/itemID"_json_pointer, ""));
        }
        return asked;
    }
    ::testing::AssertionResult RunOn(const char* product) {
        const std::string webHosts = "http://" + run.Address() + "/";
        std::filesystem::create_directories(run.cache.Path() + "/Murvelo");
        WriteFileText(run.cache.Path() + "/Murvelo/config.ini",
                      "ProjectFolder=" + run.ProjectFolder() + "\nWebHosts=" + webHosts);
        run.scripts = ZX_BROWSER_SESSIONS_DIR;
        if (run.Run("class-0x200.session", std::string("--product ") + product) == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << run.Error();
    }
    // The frame with the QuorvaneID in the step's document dump:
    // "locked opacity", e.g. "true 40".
    std::string LockOf(int step, const std::string& id) const {
        for (const json& page : run.Event(step, "document").value("/document/pages"_json_pointer, json::array()))
            for (const json& item : page.value("items", json::array()))
                if (item.value("/labels/keyed/QuorvaneID"_json_pointer, "") == id)
                    return std::string(item.value("locked", false) ? "true " : "false ") +
                           std::to_string(static_cast<int>(item.value("opacity", -1.0)));
        return "(none)";
    }
};

TEST_F(ProductClassSession, Class0x200LocksPagesNotCheckedOutHasNoRightClickDialogAndKeepsARefusedDrag) {
    ASSERT_TRUE(RunOn("0x200"));
    const std::vector<int> dumps = Steps("dump document");
    ASSERT_EQ(2u, dumps.size());
    const int rightClick = Steps("rightclick kMTTreeViewWidgetID {PG-L1}").at(0);
    const int drag = Steps("drag tree kMTTreeViewWidgetID {PG-A2} tree kMTTreeViewWidgetID {DOC-A1}").at(0);
    // The proof page is not checked out: its frames are locked, at 40 %.
    EXPECT_EQ("true 40", LockOf(dumps[0], "{FR-L1}"));
    // The page checked out to the user, loaded onto the same layout page:
    // the page's frames are unlocked at 100 %.
    EXPECT_EQ("false 100", LockOf(dumps[1], "{FR-L1}"));
    EXPECT_EQ("false 100", LockOf(dumps[1], "{FR-L2}"));
    // The server was asked once a page, for the page that was loaded.
    EXPECT_EQ((Strings{"{PG-L1}", "{PG-L2}"}), CheckedOutAsked());
    // The right click leaves the node to the host: no dialog, no alert.
    EXPECT_TRUE(run.Events(rightClick, "dialog-opened").empty());
    EXPECT_EQ(Strings{}, Alerts(rightClick));
    // A page onto a document: refused before the server, the dragged item kept.
    EXPECT_EQ(1, Drag(drag).value("result", 0));
    EXPECT_EQ(Strings{"information 0x149700kMTDropHandler1StringKey"}, Alerts(drag));
    EXPECT_EQ(0, Count("ProcessDragAndDropCommand"));
    EXPECT_EQ("{PG-A2}", run.Keys(drag + 1).value("dragItemId", ""));
}

TEST_F(ProductClassSession, OtherHostsLockNothingOpenTheRightClickDialogAndAskTheServer) {
    ASSERT_TRUE(RunOn("0x100"));
    const std::vector<int> dumps = Steps("dump document");
    ASSERT_EQ(2u, dumps.size());
    const int rightClick = Steps("rightclick kMTTreeViewWidgetID {PG-L1}").at(0);
    const int drag = Steps("drag tree kMTTreeViewWidgetID {PG-A2} tree kMTTreeViewWidgetID {DOC-A1}").at(0);
    EXPECT_EQ("false 100", LockOf(dumps[0], "{FR-L1}"));
    EXPECT_EQ(Strings{}, CheckedOutAsked());
    EXPECT_FALSE(run.Events(rightClick, "dialog-opened").empty());
    EXPECT_EQ(1, Count("ProcessDragAndDropCommand"));
    EXPECT_EQ("", run.Keys(drag + 1).value("dragItemId", "?"));
}

}  // namespace
