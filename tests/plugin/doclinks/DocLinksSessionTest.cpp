// `layout-host session` with the plug-in against the stand-in server on
// this folder's fixture: the document-links panel on a document of bound
// text and image frames and unbound frames (doclinks.session). The tree's
// rows, the icons an update leaves, the warning that names the failed
// frames, what an update changes in the layout, and the layout selection
// and the tree following each other.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

#include "CaseName.h"
#include "DocumentModel.h"
#include "DocumentTestSupport.h"
#include "LayoutContext.h"
#include "TestSupport.h"
#include "ZantrixServer.h"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

typedef std::vector<std::pair<const char*, const char*>> Labels;

class DocLinksSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(std::string(ZX_DOCLINKS_FIXTURE_DIR), fixture.Path(), fs::copy_options::recursive);
        ASSERT_TRUE(WritePNG(fixture.File("files/chair.png"), 40, 30));
        ZantrixServerOptions options;
        options.fixture = fixture.Path();
        std::string error;
        ASSERT_TRUE(server.Start(options, &error)) << error;
        fs::create_directories(cache.Path() + "/Zantrix");
        WriteFileText(
            cache.Path() + "/Zantrix/config.ini",
            "ProjectFolder=" + work.Path() + "/projects\nWebHosts=127.0.0.1:" + std::to_string(server.Port()));
        MakeDocument();
    }

    // Page 1: the chair's name (rendered), price (no rendering) and photo
    // (an empty graphic frame), a frame bound to a field the chair lacks,
    // the table's photo (holding an image), an unbound frame and one that
    // carries only a server ID.
    void MakeDocument() {
        TempDir hostCache;
        ScopedHost host(hostCache.Path());
        ASSERT_TRUE(host.Started()) << host.Error();
        const UIDRef doc = HostLayout::NewDocument();
        const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
        const UIDRef pasteboardPage = page;
        auto make = [&](UID uid, const char* name, const Labels& labels) {
            const UIDRef item(doc.GetDataBase(), uid);
            HostPageItems::SetName(item, PMString(name));
            for (const auto& [key, value] : labels) HostLabels::SetLabel(item, PMString(key), PMString(value));
        };
        const Labels chair = {{"ItemReferenceID", "{CI-CHAIR}"}, {"ItemReferenceDisplayName", "Garden chair"}};
        auto with = [](Labels labels, const Labels& more) {
            labels.insert(labels.end(), more.begin(), more.end());
            return labels;
        };
        make(HostPageItems::CreateTextFrame(pasteboardPage, PMRect(20, -700, 200, -660)), "name",
             with(chair, {{"QuorvaneFieldname", "Name"}, {"RenderingID", "{R-NAME}"}}));
        make(HostPageItems::CreateTextFrame(pasteboardPage, PMRect(20, -640, 200, -600)), "price",
             with(chair, {{"QuorvaneFieldname", "Price"}}));
        make(HostPageItems::CreateRectangle(pasteboardPage, PMRect(20, -580, 120, -480), kContentGraphic), "photo",
             with(chair, {{"QuorvaneFieldname", "Photo"}}));
        make(HostPageItems::CreateTextFrame(pasteboardPage, PMRect(20, -460, 200, -420)), "weight",
             with(chair, {{"QuorvaneFieldname", "Weight"}}));
        ASSERT_TRUE(WritePNG(work.File("old-table.png"), 20, 20));
        make(HostImages::PlaceFileInNewFrame(pasteboardPage, IDFile(work.File("old-table.png")),
                                             PMRect(220, -580, 320, -480)),
             "table", {{"ItemReferenceID", "{CI-TABLE}"}, {"QuorvaneFieldname", "Photo"}});
        make(HostPageItems::CreateTextFrame(pasteboardPage, PMRect(220, -460, 400, -420)), "plain", {});
        make(HostPageItems::CreateTextFrame(pasteboardPage, PMRect(220, -400, 400, -360)), "server-only",
             {{"QuorvaneID", "{F-ONLY}"}});
        ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(work.File("links.indd"))));
    }

    int Run(const std::string& name) {
        const std::string script = work.File(name);
        fs::copy_file(SourceDir() + "/tests/plugin/doclinks/" + name, script);
        const std::string transcript = work.File(name + ".jsonl");
        const Outcome o =
            RunLayoutHost(cache.Path(), "session --transcript " + Quote(transcript) + " " + Quote(script));
        std::istringstream in(ReadFileText(transcript));
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line, nullptr, false));
        if (o.exitCode != 0) error = o.err + o.out;
        return o.exitCode;
    }

    // The script run, every step of it to the end.
    void RunEveryStep(const std::string& name) {
        ASSERT_EQ(0, Run(name)) << error;
        for (const json& l : lines)
            if (l.contains("result")) {
                EXPECT_EQ("ok", l["result"]) << l.dump();
            }
    }

    json Event(int step, const std::string& kind) const {
        for (const json& l : lines)
            if (l.is_object() && l.value("step", -1) == step && l.value("event", "") == kind) return l;
        return json();
    }
    std::vector<json> Events(int step, const std::string& kind) const {
        std::vector<json> out;
        for (const json& l : lines)
            if (l.is_object() && l.value("step", -1) == step && l.value("event", "") == kind) out.push_back(l);
        return out;
    }
    // "id text icon depth" of each row of the step's tree dump ("*" marks
    // the selected row).
    std::vector<std::string> Rows(int step) const {
        std::vector<std::string> out;
        for (const json& row : Event(step, "tree").value("rows", json::array()))
            out.push_back(row.value("id", "") + " " + row.value("text", "") + " " +
                          std::to_string(row.value("icon", 0)) + (row.value("selected", false) ? " *" : ""));
        return out;
    }
    // "depth id text icon" of each row of the step's tree dump, the root
    // left out.
    std::vector<std::string> Outline(int step) const {
        std::vector<std::string> out;
        for (const json& row : Event(step, "tree").value("rows", json::array()))
            if (row.value("depth", 0) > 0)
                out.push_back(std::to_string(row.value("depth", 0)) + " " + row.value("id", "") + " " +
                              row.value("text", "") + " " + std::to_string(row.value("icon", 0)));
        return out;
    }
    // "item/field" of each selected item of the step's layout dump.
    std::vector<std::string> SelectedFields(int step) const {
        std::vector<std::string> out;
        for (const json& item : Event(step, "layout").value("selection", json::array())) {
            std::string reference, field;
            for (const json& label : item.value("labels", json::array())) {
                const std::string text = label.get<std::string>();
                if (text.rfind("ItemReferenceID=", 0) == 0) reference = text.substr(16);
                if (text.rfind("QuorvaneFieldname=", 0) == 0) field = text.substr(18);
            }
            out.push_back(reference + "/" + field);
        }
        return out;
    }
    // A widget of the step's panel dump, by its hex ID, at any depth.
    json Widget(int step, const std::string& id) const {
        std::vector<json> stack{Event(step, "panel").value("widgets", json::array())};
        while (!stack.empty()) {
            const json widgets = stack.back();
            stack.pop_back();
            for (const json& w : widgets) {
                if (w.value("id", "") == id) return w;
                if (w.contains("children")) stack.push_back(w["children"]);
            }
        }
        return json::object();
    }
    // The UIDs of the selected items of the step's layout dump.
    std::vector<int> SelectedUIDs(int step) const {
        std::vector<int> out;
        for (const json& item : Event(step, "layout").value("selection", json::array()))
            out.push_back(item.value("uid", 0));
        return out;
    }

    TempDir fixture, cache, work;
    ZantrixServer server;
    std::vector<json> lines;
    std::string error;
};

TEST_F(DocLinksSessionTest, TheTreeListsBoundFramesByItemAndUpdatesShowWhatArrived) {
    ASSERT_NO_FATAL_FAILURE(RunEveryStep("doclinks.session"));
    // Opened: the IDs are emptied, so every bound frame is a tempID node;
    // the unbound frames and the one with only a server ID are left out.
    const std::vector<std::string> opened = Rows(5);
    ASSERT_EQ(3u, opened.size()) << Event(5, "tree").dump();
    EXPECT_EQ(" Refresh 300", opened[0].substr(opened[0].find(' ')));
    EXPECT_EQ("{CI-CHAIR} Garden chair 300", opened[1]);
    EXPECT_EQ("{CI-TABLE} {CI-TABLE} 300", opened[2]);
    // Another front document: its tree is empty (no root, the one row of
    // no node).
    EXPECT_EQ(std::vector<std::string>{" Refresh 0"}, Rows(9)) << Event(9, "tree").dump();
    // Back to the document: both photo frames carry S-PHOTO; the chair's
    // (first in the document) keeps the ID, the table's has a node of its
    // own. Frames show their fields and the icons of their kinds.
    const std::vector<std::string> expanded = Rows(13);
    ASSERT_EQ(8u, expanded.size()) << Event(13, "tree").dump();
    EXPECT_EQ("{CI-CHAIR} Garden chair 300", expanded[1]);
    EXPECT_EQ(0u, expanded[2].find("tempID")) << expanded[2];
    EXPECT_NE(std::string::npos, expanded[2].find(" Name 313"));
    EXPECT_NE(std::string::npos, expanded[3].find(" Price 313"));
    EXPECT_EQ("S-PHOTO Photo 312", expanded[4]);
    EXPECT_NE(std::string::npos, expanded[5].find(" Weight 313"));
    EXPECT_EQ("{CI-TABLE} {CI-TABLE} 300", expanded[6]);
    EXPECT_EQ(0u, expanded[7].find("tempID")) << expanded[7];
    EXPECT_NE(std::string::npos, expanded[7].find(" Photo 312"));
    // An item node selected: the load button is on.
    EXPECT_TRUE(Widget(15, "0x14992B").value("enabled", false)) << Event(15, "panel").dump();
    // The chair updated: the name rendered and the photo placed show the
    // success icons; the price (no rendering arrives) and the weight (no
    // such field) show the failure icons, and one warning names two failed
    // frames.
    const std::vector<std::string> updated = Rows(17);
    ASSERT_EQ(8u, updated.size());
    EXPECT_NE(std::string::npos, updated[2].find(" Name 313")) << updated[2];
    EXPECT_NE(std::string::npos, updated[3].find(" Price 343")) << updated[3];
    EXPECT_EQ("S-PHOTO Photo 312", updated[4]);
    EXPECT_NE(std::string::npos, updated[5].find(" Weight 343")) << updated[5];
    const std::vector<json> alerts = Events(16, "alert");
    ASSERT_EQ(1u, alerts.size());
    EXPECT_EQ("0x149700kMTFieldDoesNotExistsItemStringKey1", alerts[0].value("key", ""));
    // Only the loaded frames are selected in the layout.
    EXPECT_EQ(2u, SelectedUIDs(18).size()) << Event(18, "layout").dump();
    // The table's image cannot be downloaded: its frame shows the failure
    // icon and keeps its image.
    const std::vector<std::string> table = Rows(21);
    ASSERT_EQ(8u, table.size());
    EXPECT_NE(std::string::npos, table[7].find(" Photo 342")) << table[7];
    const std::vector<json> tableAlerts = Events(20, "alert");
    ASSERT_EQ(1u, tableAlerts.size());
    EXPECT_EQ("0x149700kMTFieldDoesNotExistsItemStringKey3", tableAlerts[0].value("key", ""));
    const std::string document = Event(22, "document").dump();
    EXPECT_NE(std::string::npos, document.find("old-table.png")) << document.substr(0, 4000);
    EXPECT_NE(std::string::npos, document.find("ImageViewer/{MD-CHAIR}.png"));
    EXPECT_NE(std::string::npos, document.find("Garden chair, teak"));
    // One frame selected in the layout: the select-frame button is on, and
    // it selects that frame's node.
    EXPECT_TRUE(Widget(24, "0x14973B").value("enabled", false));
    const std::vector<std::string> found = Rows(26);
    ASSERT_EQ(8u, found.size());
    EXPECT_NE(std::string::npos, found[3].find(" Price 343 *")) << found[3];
    // The photo updated again: loaded from the cache, no download (one for
    // the chair's photo, one for the table's that failed).
    const std::vector<std::string> again = Rows(29);
    ASSERT_EQ(8u, again.size());
    EXPECT_EQ("S-PHOTO Photo 312 *", again[4]);
    EXPECT_TRUE(Events(28, "alert").empty());
    int downloads = 0;
    for (const std::string& line : server.Log())
        if (json::parse(line, nullptr, false).value("operation", "") == "DownloadMediaItemByFieldName") ++downloads;
    EXPECT_EQ(2, downloads);
    // The last document closed: the tree is empty.
    EXPECT_EQ(std::vector<std::string>{" Refresh 0"}, Rows(31));
}

TEST_F(DocLinksSessionTest, WithNobodyLoggedOnTheTreeIsBuiltAndTheUpdateStaysOff) {
    ASSERT_EQ(0, Run("doclinks-logged-off.session")) << error;
    const std::vector<std::string> rows = Rows(4);
    ASSERT_EQ(7u, rows.size()) << Event(4, "tree").dump();
    EXPECT_EQ("{CI-CHAIR} Garden chair 300", rows[1]);
    EXPECT_NE(std::string::npos, rows[2].find(" Name 313"));
    EXPECT_FALSE(Widget(6, "0x14992B").value("enabled", true)) << Event(6, "panel").dump();
    std::string pressed;
    for (const json& l : lines)
        if (l.value("step", -1) == 7 && l.contains("result")) pressed = l["result"].get<std::string>();
    EXPECT_EQ(0u, pressed.find("refused")) << pressed;
    EXPECT_TRUE(server.Log().empty());
    // Four frames selected: the select-frame button stays off; one frame
    // turns it on.
    EXPECT_FALSE(Widget(9, "0x14973B").value("enabled", true));
    EXPECT_TRUE(Widget(11, "0x14973B").value("enabled", false));
    const json keys = Event(13, "session").value("keys", json::object());
    EXPECT_EQ("{CI-TABLE}", keys.value("SelectedItemID", "?")) << keys.dump();
    EXPECT_EQ("", keys.value("SelectedMaster", "?")) << keys.dump();
}

TEST_F(DocLinksSessionTest, ThePanelFollowsAProjectLoadAPageLoadAndAPageSave) {
    ASSERT_NO_FATAL_FAILURE(RunEveryStep("doclinks-load-save.session"));
    // The project built: its one bound frame under the chair.
    EXPECT_EQ(std::vector<std::string>{"1 {CI-CHAIR} Garden chair 300"}, Outline(11)) << Event(11, "tree").dump();
    // The page loaded: the table's frame, without a server ID, has a tempID
    // node.
    const std::vector<std::string> loaded = Outline(18);
    ASSERT_EQ(3u, loaded.size()) << Event(18, "tree").dump();
    EXPECT_EQ("1 {CI-TABLE} {CI-TABLE} 300", loaded[1]);
    EXPECT_EQ(0u, loaded[2].find("2 tempID")) << loaded[2];
    // The page saved: the frame became a server item, and its node took the
    // item's ID.
    std::string made;
    for (const std::string& line : server.Log()) {
        const json request = json::parse(line, nullptr, false);
        if (request.value("operation", "") == "AddItem" &&
            request.value("fields", json::object()).value("mastername", "") == "P_TextFrame")
            made = request.value("answer", "");
    }
    ASSERT_FALSE(made.empty());
    const std::vector<std::string> saved = Outline(22);
    ASSERT_EQ(3u, saved.size()) << Event(22, "tree").dump();
    EXPECT_EQ("2 " + made + " Name 313", saved[2]);
}

// The chair's name frame carries the chair's own ID and its price frame
// the table's ID (doclinks-ids.session).
TEST_F(DocLinksSessionTest, ItemsAndFramesWithCollidingIDsKeepNodesOfTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(RunEveryStep("doclinks-ids.session"));
    // Each item once, with all its frames; each colliding frame on a
    // tempID node of its own.
    const std::vector<std::string> rows = Outline(11);
    ASSERT_EQ(7u, rows.size()) << Event(11, "tree").dump();
    EXPECT_EQ("1 {CI-CHAIR} Garden chair 300", rows[0]);
    const char* const chairFields[] = {" Name 313", " Price 313", " Photo 312", " Weight 313"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(0u, rows[1 + i].find("2 tempID")) << rows[1 + i];
        EXPECT_NE(std::string::npos, rows[1 + i].find(chairFields[i])) << rows[1 + i];
    }
    EXPECT_EQ("1 {CI-TABLE} {CI-TABLE} 300", rows[5]);
    EXPECT_EQ(0u, rows[6].find("2 tempID")) << rows[6];
    EXPECT_NE(std::string::npos, rows[6].find(" Photo 312")) << rows[6];
    // The name frame selected in the layout finds its own node, not the
    // chair's.
    std::vector<std::string> selected;
    for (const json& row : Event(21, "tree").value("rows", json::array()))
        if (row.value("selected", false)) selected.push_back(row.value("id", "") + " " + row.value("text", ""));
    ASSERT_EQ(1u, selected.size()) << Event(21, "tree").dump();
    EXPECT_EQ(rows[1].substr(2, rows[1].find(" Name") - 2) + " Name", selected[0]);
}

TEST_F(DocLinksSessionTest, ADoubleClickSelectsTheFramesOfTheNode) {
    ASSERT_EQ(0, Run("doclinks-ids.session")) << error;
    // A frame node: its frame.
    EXPECT_EQ(std::vector<std::string>{"{CI-CHAIR}/Name"}, SelectedFields(13)) << Event(13, "layout").dump();
    // An item node: the frames of its frame nodes.
    EXPECT_EQ(std::vector<std::string>{"{CI-TABLE}/Photo"}, SelectedFields(15)) << Event(15, "layout").dump();
    const std::vector<std::string> chair = {"{CI-CHAIR}/Name", "{CI-CHAIR}/Price", "{CI-CHAIR}/Photo",
                                            "{CI-CHAIR}/Weight"};
    EXPECT_EQ(chair, SelectedFields(17)) << Event(17, "layout").dump();
}

// How the server answers the table's media ID during an update, and what
// the table's photo frame shows after it.
struct MediaAnswerCase {
    const char* label;
    ScriptedAnswer answer;
    int icon;              // the frame node's icon after the update
    const char* alertKey;  // the one warning, "" for none
    bool keepsImage;       // the frame still shows its old image
};

const MediaAnswerCase kMediaAnswers[] = {
    {"fault", ScriptedAnswer::Fault("the media store is down"), 342, "0x149700kMTFieldDoesNotExistsItemStringKey3",
     true},
    {"dropped connection", ScriptedAnswer::Close(), 342, "0x149700kMTFieldDoesNotExistsItemStringKey3", true},
    {"answered empty", ScriptedAnswer::Value(""), 312, "", false},
};

void PrintTo(const MediaAnswerCase& c, std::ostream* out) { *out << c.label; }

class DocLinksMediaAnswerTest : public DocLinksSessionTest, public ::testing::WithParamInterface<MediaAnswerCase> {};

TEST_P(DocLinksMediaAnswerTest, OnlyAnAnsweredEmptyIDEmptiesTheFrame) {
    const MediaAnswerCase& c = GetParam();
    server.Script("GetMediaItemIDByFieldName", c.answer);
    ASSERT_EQ(0, Run("doclinks-image-answer.session")) << error;
    const std::vector<std::string> rows = Outline(7);
    ASSERT_EQ(3u, rows.size()) << Event(7, "tree").dump();
    EXPECT_NE(std::string::npos, rows[2].find(" Photo " + std::to_string(c.icon))) << rows[2];
    std::string alerts;
    for (const json& a : Events(6, "alert")) alerts += a.value("key", "");
    EXPECT_EQ(c.alertKey, alerts);
    const std::string document = Event(8, "document").dump();
    EXPECT_EQ(c.keepsImage, document.find("old-table.png") != std::string::npos) << document.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(MediaAnswers, DocLinksMediaAnswerTest, ::testing::ValuesIn(kMediaAnswers),
                         CaseNameOf<&MediaAnswerCase::label>());

}  // namespace
