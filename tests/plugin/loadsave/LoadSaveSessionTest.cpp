// The project panel's load and save as the user drives them: a
// `layout-host session` script against the stand-in server on this
// folder's fixture, read back from the transcript, the server's request
// log and the server's store.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CaseName.h"
#include "DumpedItems.h"
#include "ShellServerSession.h"

using nlohmann::json;

namespace {

// The documents of the step's "dump layout" in order, each marked when it
// has no layout window.
std::string Documents(const ShellServerSession& run, int step) {
    std::string out;
    for (const json& d : run.Event(step, "layout").value("documents", json::array()))
        out += d.value("name", "") + (d.value("window", false) ? "" : " (no window)") + "|";
    return out;
}

class LoadSaveSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.Start(ZX_TREES_FIXTURE_DIR)) << run.Error();
        run.scripts = SourceDir() + "/tests/plugin/loadsave/sessions";
        run.WriteConfig("http://" + run.Address() + "/");
    }
    // The steps that did not run, for a failure's message.
    std::string Failed() const {
        std::string out;
        for (const json& line : run.Lines())
            if (line.contains("result") && line["result"] != "ok") out += line.dump() + "\n";
        return out;
    }
    int Count(const std::string& operation) const {
        const std::vector<std::string> requests = run.Requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const std::string& r) {
            return r.rfind(operation, 0) == 0 && (r.size() == operation.size() || r[operation.size()] == '+');
        }));
    }
    std::string AlertKeys(int step) const {
        std::string out;
        for (const json& a : run.Events(step, "alert")) out += a.value("key", "") + "|";
        return out;
    }
    std::string AlertText(int step) const {
        std::string out;
        for (const json& a : run.Events(step, "alert")) out += a.value("text", "") + "|";
        return out;
    }
    // The step's progress bar as the user follows it.
    std::string Progress(int step) const {
        std::string out;
        for (const json& e : run.Events(step, "progress")) {
            const std::string what = e.value("what", "");
            out += what;
            if (what == "begin")
                out += " " + std::to_string(e.value("minimum", -1)) + "-" + std::to_string(e.value("maximum", -1));
            else if (what == "text")
                out += " " + e.value("text", "");
            else
                out += " " + std::to_string(e.value("position", -1));
            out += "|";
        }
        return out;
    }
    StoreItem Stored(const std::string& id) {
        StoreItem copy;
        run.server.WithStore([&](ServerStore& s) {
            if (const StoreItem* item = s.Find(id)) copy = *item;
        });
        return copy;
    }
    ShellServerSession run;
};

TEST_F(LoadSaveSession, LoadsGuardedProjectsAndSavesAnEditedFrame) {
    ASSERT_EQ(run.Run("load-save.session"), 0) << run.Error() << Failed();
    for (int step = 1; step <= 23; ++step) EXPECT_EQ(run.Result(step), "ok") << step;
    // No master: a warning and no publishing request.
    EXPECT_EQ(AlertKeys(10), "0x149700kNoMasterAssignedStringKey|");
    EXPECT_TRUE(run.Events(10, "progress").empty());
    // The project: one publishing request, its documents built and named.
    EXPECT_EQ(AlertKeys(12), "");
    EXPECT_EQ(Count("BuildPublishXml"), 1);
    EXPECT_EQ(Progress(12),
              "begin 0-2|step 0|text Building document 1 of 2|step 1|text Building document 2 of 2|"
              "step 2|end 2|");
    const json document = run.Event(13, "document").value("document", json());
    EXPECT_NE(document.dump().find("{FR-A5}"), std::string::npos);
    EXPECT_NE(document.dump().find("Garden chairs"), std::string::npos);
    // A second load while they are open: an error, nothing asked.
    EXPECT_EQ(AlertKeys(14), "0x149700kCloseAllDocsStringKey|");
    // The edit saved: the frame's XML and story, and its static text item.
    EXPECT_EQ(AlertKeys(18), "") << AlertText(18);
    const StoreItem frame = Stored("{FR-A5}");
    EXPECT_EQ(frame.itemXml.rfind("<attrs>", 0), 0u) << frame.itemXml;
    EXPECT_NE(frame.contentXml.find("Garden chairs in oiled oak"), std::string::npos) << frame.contentXml;
    ASSERT_EQ(frame.children.size(), 1u);
    const StoreItem text = Stored(frame.children[0]);
    EXPECT_EQ(text.templateName, "P_Text");
    const std::string stored = text.fields.count("Text") ? text.fields.at("Text") : "";
    EXPECT_NE(stored.find("Garden chairs in oiled oak"), std::string::npos) << stored;
    // A double click selects the node's layout objects: the frame, the page.
    EXPECT_FALSE(run.Events(20, "selection").empty());
    const json selection = run.Event(21, "layout").value("selection", json());
    ASSERT_EQ(selection.size(), 1u) << selection.dump();
    EXPECT_NE(selection.dump().find("QuorvaneID={FR-A5}"), std::string::npos) << selection.dump();
    EXPECT_EQ(AlertKeys(20), "");
    EXPECT_EQ(AlertKeys(22), "0x149700kMTTreeviewEventHandler2StringKey|");
    EXPECT_EQ(AlertKeys(23), "");
}

TEST_F(LoadSaveSession, AFrameTheServerDeniesWritingIsNotSentAndTheUserIsTold) {
    run.server.WithStore([](ServerStore& s) { s.Find("{FR-A5}")->privilege = 1; });
    ASSERT_EQ(run.Run("load-save.session"), 0) << run.Error() << Failed();
    EXPECT_EQ(run.Event(18, "alert").value("kind", ""), "warning");
    EXPECT_NE(AlertText(18).find("{FR-A5}"), std::string::npos) << AlertText(18);
    EXPECT_EQ(Count("SetItemsByXml"), 0);
    EXPECT_EQ(Count("SetItemsContentByXml"), 0);
    EXPECT_TRUE(Stored("{FR-A5}").contentXml.empty());
}

TEST_F(LoadSaveSession, AServerFailureInTheMiddleOfASaveIsNamedInTheOneWarning) {
    run.server.Script("SetItemsContentByXml", ScriptedAnswer::Fault("the store is busy"));
    ASSERT_EQ(run.Run("load-save.session"), 0) << run.Error() << Failed();
    ASSERT_EQ(run.Events(18, "alert").size(), 1u) << AlertText(18);
    EXPECT_NE(AlertText(18).find("{FR-A5}"), std::string::npos) << AlertText(18);
    // The frame's XML went through before the failure.
    EXPECT_FALSE(Stored("{FR-A5}").itemXml.empty());
    EXPECT_TRUE(Stored("{FR-A5}").contentXml.empty());
}

// A new, unlabelled document open does not stop a book's load: the book's
// documents are built beside it, and the tree is read again after the
// publishing request.
TEST_F(LoadSaveSession, ABookLoadsBesideANewDocumentAndTheTreeIsReadAgainAfter) {
    ASSERT_EQ(run.Run("load-beside-new.session"), 0) << run.Error() << Failed();
    for (int step = 1; step <= 12; ++step) EXPECT_EQ(run.Result(step), "ok") << step;
    EXPECT_EQ(AlertKeys(11), "") << AlertText(11);
    EXPECT_EQ(Progress(11),
              "begin 0-2|step 0|text Building document 1 of 2|step 1|text Building document 2 of 2|"
              "step 2|end 2|");
    EXPECT_EQ(Documents(run, 12), "Untitled-1|Cover page|Products|");
    EXPECT_EQ(Count("BuildPublishXml"), 1);
    const std::vector<std::string> requests = run.Requests();
    const auto publish = std::find_if(requests.begin(), requests.end(),
                                      [](const std::string& r) { return r.rfind("BuildPublishXml", 0) == 0; });
    ASSERT_NE(publish, requests.end());
    // After the XML's download: the book's node checked and read again
    // with its children, then the session's end.
    std::string after, expected = "GET|CheckIfItemExist+|";
    for (auto r = publish + 1; r != requests.end(); ++r) after += *r + "|";
    for (int read = 0; read < 8; ++read) expected += "CollectDataStringCaller+|";
    EXPECT_EQ(after, expected + "FetchOwnerOfItem+|LogOut+|");
}

// On the sample catalogue: a placed page is the page the user is shown,
// and a loaded project leaves its documents open in their windows, those
// the tree knows named after their nodes.
TEST(SampleLoadSession, APlacedPageIsShownAndTheProjectsDocumentsStayOpen) {
    ShellServerSession run;
    ASSERT_TRUE(run.Start()) << run.Error();
    run.scripts = SourceDir() + "/tests/plugin/loadsave/sessions";
    run.WriteConfig("http://" + run.Address() + "/");
    ASSERT_EQ(run.Run("sample-load.session"), 0) << run.Error();
    for (int step = 1; step <= 17; ++step) EXPECT_EQ(run.Result(step), "ok") << step;
    EXPECT_TRUE(run.Events(13, "alert").empty());
    const json page = run.Event(14, "layout");
    EXPECT_EQ(page.value("front", ""), "Untitled-1") << page.dump();
    EXPECT_EQ(page.value("pageNumber", ""), "2") << page.dump();

    EXPECT_TRUE(run.Events(16, "alert").empty());
    const std::vector<json> progress = run.Events(16, "progress");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().value("what", ""), "begin");
    EXPECT_EQ(progress.front().value("maximum", 0), 3);
    EXPECT_EQ(progress.back().value("what", ""), "end");
    EXPECT_EQ(progress.back().value("position", 0), 3);
    EXPECT_EQ(Documents(run, 17), "Untitled-1|Cover|contents.indd|Products|");
}

// Every document, page and snippet of the sample loads alone from the
// project panel, in a session that keeps the low resolution: with no
// document open (a snippet into a new document, as the plug-in places a
// snippet into the front document) the item is selected and loaded, and
// the front document shows its items with their pictures.
struct PanelLoadCase {
    const char* label;
    const char* item;
    const char* before;     // the steps between opening the project and selecting the item
    const char* documents;  // the documents the layout then shows
    std::set<std::string> ids;
};

const PanelLoadCase kPanelLoadCases[] = {
    {"cover document", "{D-2001}", "", "Cover|", {"{F-LEAF}", "{F-TITLE}"}},
    {"products document", "{D-2002}", "", "Products|", {"{F-SKY}", "{F-BODY}", "{F-PRICE}"}},
    {"cover page", "{PG-1}", "expand kMTTreeViewWidgetID {D-2001}\n", "Cover|", {"{F-LEAF}", "{F-TITLE}"}},
    {"first products page", "{PG-2}", "", "Products|", {"{F-SKY}", "{F-BODY}"}},
    {"second products page", "{PG-3}", "", "Products|", {"{F-PRICE}"}},
    {"snippet",
     "{SN-2}",
     "new-document\nexpand kMTTreeViewWidgetID {SF-1}\nexpand kMTTreeViewWidgetID {SG-1}\n",
     "Untitled-1|",
     {"{F-SALE}"}},
};

void PrintTo(const PanelLoadCase& c, std::ostream* out) { *out << c.label; }

class SamplePanelLoad : public ::testing::TestWithParam<PanelLoadCase> {};

TEST_P(SamplePanelLoad, ShowsTheItemAlone) {
    const PanelLoadCase& c = GetParam();
    ShellServerSession run;
    ASSERT_TRUE(run.Start()) << run.Error();
    TempDir scripts;
    run.scripts = scripts.Path();
    run.WriteConfig("http://" + run.Address() + "/");
    // log in, open the catalogue's project from the workbox, then the case
    const std::string opening =
        "dialog 0xFA type kMTUserNameWidgetID demo; type kMTPasswordWidgetID zantrix-demo; choose "
        "kMTWebHostDropDownWidgetID 1; ok\nmenu kMTLogInActionID\nshow kMTPanelWidgetID\nshow kWBPanelWidgetID\n"
        "press kWBRefreshButtonWidgetID\nexpand kWBTreeViewWidgetID {P-CATALOG}\nexpand kWBTreeViewWidgetID "
        "{B-1001}\nexpand kWBTreeViewWidgetID {D-2002}\nselect kWBTreeViewWidgetID {PG-2}\n"
        "press kWBOpenProjectButtonWidgetID\nhide kWBPanelWidgetID\n" +
        std::string(c.before) + "select kMTTreeViewWidgetID " + c.item + "\n";
    ASSERT_TRUE(WriteFileText(scripts.File("load.session"),
                              opening + "press kMTLoadButtonWidgetID\ndump layout\ndump document\n"));
    ASSERT_EQ(run.Run("load.session"), 0) << run.Error();
    const int load = static_cast<int>(std::count(opening.begin(), opening.end(), '\n')) + 1;
    for (int step = 1; step <= load + 2; ++step) EXPECT_EQ(run.Result(step), "ok") << step;
    EXPECT_TRUE(run.Events(load, "alert").empty()) << run.Events(load, "alert")[0].dump();
    EXPECT_EQ(Documents(run, load + 1), c.documents);
    const DumpedItems items = ReadDumpedItems(run.Event(load + 2, "document").value("document", json()));
    EXPECT_TRUE(std::includes(items.ids.begin(), items.ids.end(), c.ids.begin(), c.ids.end()))
        << testing::PrintToString(items.ids);
    EXPECT_EQ(items.kinds.count("EmptyImageFrame"), 0u);
}

INSTANTIATE_TEST_SUITE_P(SampleItems, SamplePanelLoad, ::testing::ValuesIn(kPanelLoadCases),
                         CaseNameOf<&PanelLoadCase::label>());

}  // namespace
