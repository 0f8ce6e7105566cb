// The project panel's changes of the server's tree, pressed in the host
// with the plug-in logged in against the stand-in server: adding, deleting
// (the layout follows the server), moving, duplicating, the rights the
// server refuses, snapshots, the right-click edit dialogs and the walk up
// the tree that the document objects use.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "Documents.h"
#include "HostUI.h"
#include "MTButtonEvents.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "MTTreeContextCommands.h"
#include "MTLoadSaveLookups.h"
#include "OutputFiles.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVNodeID.h"
#include "RecordedAlerts.h"
#include "RecordedUIEvents.h"
#include "Spreads.h"
#include "ITreeViewMgr.h"
#include "IPanelControlData.h"
#include "TreeTestSupport.h"

namespace {

// FindTree looks for the visible panel first and then for the tree inside it, so the two IDs are
// passed together wherever a test reaches the project tree.
constexpr WidgetID kPanel = kMTPanelWidgetID;
constexpr WidgetID kTree = kMTTreeViewWidgetID;

// The rename dialog and its widgets.
constexpr RsrcID kRenameDialog = 277;

// Runs each test with a fresh server store and a logged-in plug-in that has the project {PRJ-A}
// open. Tests compare three views of the same items: the server's store (ServerChildren,
// ServerHas), the tree's model (TreeChildren, TreeHolds) and the pages of the open document
// (PageIDs). Scripted answers and dialogs must be pushed before PressOn or RightClick, because the
// alerts and dialogs run inside those calls.
class TreeTasks : public PluginSessionTest {
public:
    // The log-off comes before the base class starts its server. The project ID is set before
    // RefreshProjectContext, which works from the session, and the records are cleared last so
    // that a test sees only what it causes itself.
    void SetUp() override {
        // A suite run before may have left the plug-in logged in.
        HostAlerts::PushScriptedAnswer(1);
        HostUI::ChooseMenu(kMTLogOffActionID);
        // An answer that the log-off did not use would otherwise be taken by the first question of
        // the test.
        HostAlerts::ClearScriptedAnswers();
        PluginSessionTest::SetUp();
        // A fatal assertion in the base class returns only from that function, so the failure has
        // to be asked for here before going on without a session.
        if (HasFatalFailure()) return;
        SetSessionValue("ProjectItemID", "{PRJ-A}");
        MTButtonEvents::RefreshProjectContext("");
        HostAlerts::ClearRecords();
        HostUIEventLog::ClearEvents();
        ClearLog();
    }
    // Documents and unused dialog scripts go first, while the plug-in is still logged in. The base
    // class then logs off and stops the server.
    void TearDown() override {
        HostDocuments::CloseAll();
        HostScriptedDialogs::Clear();
        PluginSessionTest::TearDown();
    }

    // Selects the node and presses the panel's button.
    void PressOn(const std::string& id, WidgetID button) {
        // The records are cleared after the selection, so requests and alerts caused by selecting
        // do not count as effects of the button. An assertion that fails here leaves only this
        // helper, and the calling test runs on to its own checks.
        ASSERT_TRUE(Select(kPanel, kTree, id)) << id;
        ClearLog();
        HostAlerts::ClearRecords();
        HostUIEventLog::ClearEvents();
        const UIResult pressed = HostUI::Press(button);
        ASSERT_TRUE(pressed.IsDone()) << pressed.reason;
    }

    // The operations the server was asked since the log was cleared.
    std::vector<std::string> Operations() const {
        std::vector<std::string> out;
        for (const std::string& line : server.Log())
            out.push_back(nlohmann::json::parse(line, nullptr, false).value("operation", std::string()));
        return out;
    }
    bool Asked(const std::string& operation) const {
        for (const std::string& op : Operations())
            if (op == operation) return true;
        return false;
    }
    // The fields of the last request of the operation.
    nlohmann::json LastFields(const std::string& operation) const {
        // The loop does not stop at the first match, so a later request replaces an earlier one.
        // The result stays a null value when the operation was not logged.
        nlohmann::json fields;
        for (const std::string& line : server.Log()) {
            const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
            if (entry.value("operation", "") == operation) fields = entry["fields"];
        }
        return fields;
    }

    // Copies the list out while WithStore gives access to the store. An unknown ID gives an empty
    // list, the same as an item without children, so use ServerHas to tell them apart.
    std::vector<std::string> ServerChildren(const std::string& id) {
        std::vector<std::string> out;
        server.WithStore([&](ServerStore& s) {
            if (const StoreItem* item = s.Find(id)) out = item->children;
        });
        return out;
    }
    // Joins template name and item name with a space: "Pages folder Extra pages" is the template
    // "Pages folder" with the name "Extra pages".
    std::vector<std::string> ServerChildNames(const std::string& id) {
        std::vector<std::string> out;
        server.WithStore([&](ServerStore& s) {
            if (const StoreItem* item = s.Find(id))
                for (const std::string& c : item->children)
                    out.push_back(s.Find(c)->templateName + " " + s.Find(c)->name);
        });
        return out;
    }
    bool ServerHas(const std::string& id) {
        bool found = false;
        server.WithStore([&](ServerStore& s) { found = s.Find(id) != nullptr; });
        return found;
    }
    // Writes the rights straight into the store, so no request is logged and the client learns of
    // the change only by asking the server. An unknown ID is ignored.
    void SetPrivilege(const std::string& id, int bits) {
        server.WithStore([&](ServerStore& s) {
            if (StoreItem* item = s.Find(id)) item->privilege = bits;
        });
    }
    // Reads the client's model and not the server, so comparing it with ServerChildren shows
    // whether the tree followed a change.
    std::vector<std::string> TreeChildren(const std::string& id) {
        std::vector<std::string> out;
        InterfacePtr<IProjectTVDataModel> model = QueryModel(kPanel, kTree);
        const int32 count = model->GetChildCount(PMString(id));
        for (int32 i = 0; i < count; ++i) out.push_back(model->GetNthChildItemID(PMString(id), i).GetUTF8String());
        return out;
    }
    bool TreeHolds(const std::string& id) { return QueryModel(kPanel, kTree)->GetNode(PMString(id)) != nullptr; }

    // A front document whose pages carry the IDs (in order).
    UIDRef OpenDocumentWithPages(const std::vector<std::string>& ids) {
        // The page count comes from the list, so page i, counted from 0, gets ids[i]. The ID
        // written on a page is what ties it to the server's item, and PageIDs reads it back.
        NewDocumentOptions options;
        options.pageCount = static_cast<int32>(ids.size());
        options.openWindow = kTrue;
        const UIDRef doc = HostDocuments::NewDocument(options);
        HostDocuments::SetFrontDocument(doc);
        for (size_t i = 0; i < ids.size(); ++i)
            MTObject().SetQuorvaneIDs(UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, static_cast<int32>(i))),
                                      PMString(ids[i]));
        return doc;
    }
    // Goes through the pages that are in the document now, so a page the plug-in removed is
    // missing from the list.
    std::vector<std::string> PageIDs(const UIDRef& doc) {
        std::vector<std::string> out;
        for (int32 i = 0; i < HostPages::CountPages(doc); ++i)
            out.push_back(
                MTObject().GetQuorvaneID(UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, i))).GetUTF8String());
        return out;
    }

    // The cache's snapshots folder of the session's server.
    static std::string SnapshotsFolder() {
        return GetSessionValue("ProjectFolder") + "/" + GetSessionValue("ServerHost") + "/Snapshots";
    }

    // The "dialog-opened" events' widgets of the view: id to text.
    std::map<std::string, std::string> OpenedDialog(int32 view) {
        // The map is emptied at each matching event, so the last opening of the dialog wins. It
        // holds the texts at the moment of opening, before the script types anything, and leaves
        // out widgets without a text. It is empty if the dialog did not open, and at() then
        // throws.
        std::map<std::string, std::string> texts;
        for (const UIEvent& e : HostUIEventLog::GetEvents()) {
            if (e.GetKind() != "dialog-opened" || !e.Find("view") || e.Find("view")->number != view) continue;
            texts.clear();
            for (const UIEvent& w : e.Find("widgets")->records)
                if (const UIEvent::Field* text = w.Find("text")) texts[w.Find("id")->text] = text->text;
        }
        return texts;
    }
    // The right click on a node of the project tree, through the node's
    // widget as the host shows it.
    void RightClick(const std::string& id) {
        IControlView* node = NodeWidget(id);
        ASSERT_TRUE(node) << id;
        HostAlerts::ClearRecords();
        HostUIEventLog::ClearEvents();
        ClearLog();
        // HasContextCommands is a fatal check, so a node without commands ends the helper before
        // the click.
        ASSERT_TRUE(MTTreeContextCommands::HasContextCommands(node));
        EXPECT_TRUE(MTTreeContextCommands::RightClick(node));
    }
    // The node's widget, its parent unfolded first.
    IControlView* NodeWidget(const std::string& id) {
        // Only the direct parent is unfolded, and the parent's ID comes from the model. An item
        // without a parent gives an empty ID and needs no unfolding.
        InterfacePtr<ITreeViewMgr> view(FindTree(kPanel, kTree), IID_ITREEVIEWMGR);
        if (!view) return nullptr;
        const PMString parent = QueryModel(kPanel, kTree)->GetParentItemID(PMString(id));
        if (!parent.IsEmpty()) view->ExpandNode(ProjectTVNodeID::Create(parent));
        return view->GetWidgetOfNode(ProjectTVNodeID::Create(PMString(id)));
    }
};

// ---- deleting: the layout follows the server

TEST_F(TreeTasks, DeleteAsksWithTheComposedMessageAndRemovesThePlacedPageAfterTheServerDeletedIt) {
    const UIDRef doc = OpenDocumentWithPages({"{PG-A1}", "{PG-A2}"});
    // Answer 1 is OK and 2 is Cancel. The default button checked below is therefore Cancel.
    HostAlerts::PushScriptedAnswer(1);
    PressOn("{PG-A2}", kMTDeleteButtonWidgetID);
    ASSERT_FALSE(HostAlerts::GetRecords().empty());
    const AlertRecord& question = HostAlerts::GetRecords().front();
    EXPECT_NE(question.message.GetUTF8String().find("Page 2"), std::string::npos) << question.message.GetUTF8String();
    EXPECT_EQ(question.defaultButton, 2);
    EXPECT_FALSE(ServerHas("{PG-A2}"));
    EXPECT_EQ(PageIDs(doc), (std::vector<std::string>{"{PG-A1}"}));
    EXPECT_FALSE(TreeHolds("{PG-A2}"));
    // With its node gone, the selection moves to the page's parent folder.
    EXPECT_EQ(Selected(kPanel, kTree), "{PF-A1}");
}

TEST_F(TreeTasks, CancelledDeleteChangesNothing) {
    const UIDRef doc = OpenDocumentWithPages({"{PG-A1}", "{PG-A2}"});
    // Cancel must stop the work before any request, so the log, the store, the layout and the tree
    // are all checked.
    HostAlerts::PushScriptedAnswer(2);
    PressOn("{PG-A2}", kMTDeleteButtonWidgetID);
    EXPECT_FALSE(Asked("DeleteItem"));
    EXPECT_TRUE(ServerHas("{PG-A2}"));
    EXPECT_EQ(PageIDs(doc), (std::vector<std::string>{"{PG-A1}", "{PG-A2}"}));
    EXPECT_TRUE(TreeHolds("{PG-A2}"));
}

TEST_F(TreeTasks, ADeleteTheServerRefusesIsReportedAndLeavesTheLayoutAndTree) {
    const UIDRef doc = OpenDocumentWithPages({"{PG-A1}", "{PG-A2}"});
    // The scripted answer takes the place of the server's own, so the request goes out but the
    // deletion is not confirmed.
    server.Script("DeleteItem", ScriptedAnswer::Value(""));
    HostAlerts::PushScriptedAnswer(1);
    PressOn("{PG-A2}", kMTDeleteButtonWidgetID);
    EXPECT_TRUE(Asked("DeleteItem"));
    // The confirming question is the first record, so the report of the refusal is looked for at
    // the end.
    EXPECT_EQ(AlertKeys().back(), "0x149700kMTDeleteRefusedStringKey");
    EXPECT_EQ(PageIDs(doc), (std::vector<std::string>{"{PG-A1}", "{PG-A2}"}));
    EXPECT_TRUE(TreeHolds("{PG-A2}"));
}

TEST_F(TreeTasks, DeletingAPagesFolderRemovesItsPlacedPagesOnlyAfterTheServerDeletedIt) {
    // {PG-A1} and {PG-A2} lie in the folder {PF-A1}, while {PG-A3} does not. It is placed as well
    // to show that only the deleted folder's pages leave the layout.
    const UIDRef doc = OpenDocumentWithPages({"{PG-A1}", "{PG-A2}", "{PG-A3}"});
    HostAlerts::PushScriptedAnswer(1);
    PressOn("{PF-A1}", kMTDeleteButtonWidgetID);
    EXPECT_FALSE(ServerHas("{PF-A1}"));
    EXPECT_EQ(PageIDs(doc), (std::vector<std::string>{"{PG-A3}"}));
}

// ---- rights: checked first, and the server's refusal reaches the user

struct RightsCase {
    const char* label;
    const char* item;
    // This can differ from the selected item: a duplicate is created beside its original, so the
    // create right of the parent folder decides.
    const char* privilegeOf;  // the item whose rights are taken away
    int privilege;
    WidgetID button;
    const char* notAsked;  // the change the server is never asked for
};
// 63 has the six lowest bits set, and each row clears one of them: 1 for create, 2 for write, 4
// for delete. 63 & ~4 is 59, which leaves the other five rights in place, so a refusal can come
// only from the missing one.
const RightsCase kRights[] = {
    {"delete without the delete right", "{PG-A2}", "{PG-A2}", 63 & ~4, kMTDeleteButtonWidgetID, "DeleteItem"},
    {"move without the write right", "{PG-A2}", "{PG-A2}", 63 & ~2, kMTUpButtonWidgetID, "MoveItem"},
    {"duplicate without the create right on the parent", "{PG-A2}", "{PF-A1}", 63 & ~1, kMTDuplicateButtonWidgetID,
     "DuplicateItem"},
    {"note without the create right", "{PG-A2}", "{PG-A2}", 63 & ~1, kMTAddNoteButtonWidgetID, "AddStickyNote"},
    {"folder without the create right", "{DOC-A1}", "{DOC-A1}", 63 & ~1, kMTAddButtonWidgetID, "AddLibraryFolder"},
};

// Deriving from TreeTasks gives each row its own server store and login, so rights taken away in
// one row do not reach the next.
class Rights : public TreeTasks, public ::testing::WithParamInterface<RightsCase> {};

// The single alert expected shows that the refusal comes before any confirming question, which is
// why no answer is pushed for the delete row.
TEST_P(Rights, TheServersRefusalIsShownAndNothingChanges) {
    const RightsCase& c = GetParam();
    // The note button needs the page in the front document. Without it the press would end in a
    // different alert before the rights matter.
    OpenDocumentWithPages({"{PG-A1}", "{PG-A2}"});
    SetPrivilege(c.privilegeOf, c.privilege);
    const std::vector<std::string> before = ServerChildren("{PF-A1}");
    PressOn(c.item, c.button);
    EXPECT_TRUE(Asked("CheckRequestedPrivelege"));
    EXPECT_FALSE(Asked(c.notAsked));
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kNoPermissionStringKey"}));
    EXPECT_EQ(ServerChildren("{PF-A1}"), before);
}

INSTANTIATE_TEST_SUITE_P(Refused, Rights, ::testing::ValuesIn(kRights), CaseNameOf<&RightsCase::label>());

TEST_F(TreeTasks, TheServerItselfRefusesAChangeThatSkipsTheClientsCheck) {
    // The page loses its delete right in the store, but the scripted answer tells the client that
    // it has it. The client therefore sends DeleteItem, and the refusal comes from the server's
    // own look at the rights, 59 here.
    SetPrivilege("{PG-A2}", 63 & ~4);
    server.Script("CheckRequestedPrivelege", ScriptedAnswer::Value("true"));
    HostAlerts::PushScriptedAnswer(1);
    PressOn("{PG-A2}", kMTDeleteButtonWidgetID);
    EXPECT_TRUE(Asked("DeleteItem"));
    EXPECT_TRUE(ServerHas("{PG-A2}"));
    EXPECT_EQ(AlertKeys().back(), "0x149700kMTDeleteRefusedStringKey");
}

// ---- moving

struct MoveCase {
    const char* label;
    const char* item;
    WidgetID button;
    std::vector<std::string> order;  // the pages folder's children after
};
// The folder starts as {PG-A1}, {PG-A2} in each row. Moving the top page up leaves that order and
// is still no error, so the test expects no alert for it either.
const MoveCase kMoves[] = {
    {"up", "{PG-A2}", kMTUpButtonWidgetID, {"{PG-A2}", "{PG-A1}"}},
    {"down", "{PG-A1}", kMTDownButtonWidgetID, {"{PG-A2}", "{PG-A1}"}},
    {"first", "{PG-A2}", kMTMoveFirstButtonWidgetID, {"{PG-A2}", "{PG-A1}"}},
    {"last", "{PG-A1}", kMTMoveLastButtonWidgetID, {"{PG-A2}", "{PG-A1}"}},
    {"up from the top", "{PG-A1}", kMTUpButtonWidgetID, {"{PG-A1}", "{PG-A2}"}},
};

class Moves : public TreeTasks, public ::testing::WithParamInterface<MoveCase> {};

// Store and tree are held against the same list, so a move made on only one side fails.
TEST_P(Moves, TheServerReordersAndTheTreeIsRebuiltInItsOrder) {
    const MoveCase& c = GetParam();
    PressOn(c.item, c.button);
    EXPECT_TRUE(AlertKeys().empty());
    EXPECT_EQ(ServerChildren("{PF-A1}"), c.order);
    EXPECT_EQ(TreeChildren("{PF-A1}"), c.order);
}

INSTANTIATE_TEST_SUITE_P(Buttons, Moves, ::testing::ValuesIn(kMoves), CaseNameOf<&MoveCase::label>());

TEST_F(TreeTasks, AMoveNotAnsweredWithSuccessIsAFailure) {
    // Any text will not do as an answer: "DONE" is not the success the client looks for, so it
    // reports a failed move.
    server.Script("MoveItem", ScriptedAnswer::Value("DONE"));
    PressOn("{PG-A2}", kMTUpButtonWidgetID);
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kMoveSelectedItemFailedStringKey"}));
}

// ---- adding

TEST_F(TreeTasks, AddUnderADocumentMakesAPagesFolderNamedInTheDialog) {
    // The script first types the new name; the empty DialogStep at the end confirms the dialog.
    HostScriptedDialogs::Push(kRenameDialog, {{DialogStep::kType, kMTEditBoxWidgetID, "Extra pages"}, DialogStep{}});
    PressOn("{DOC-A1}", kMTAddButtonWidgetID);
    // This is the name the dialog proposed on opening, not the typed one.
    EXPECT_EQ(OpenedDialog(277).at(FormatID(kMTEditBoxWidgetID.Get())), "Pages");
    // The document already had the folder "Pages", and the new one is added after it.
    EXPECT_EQ(ServerChildNames("{DOC-A1}"),
              (std::vector<std::string>{"Pages folder Pages", "Pages folder Extra pages"}));
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kMTButtonEvents3StringKey"}));
    EXPECT_EQ(TreeChildren("{DOC-A1}").size(), 2u);
}

TEST_F(TreeTasks, AddNoteMakesAStickyNoteUnderThePlacedPage) {
    OpenDocumentWithPages({"{PG-A1}", "{PG-A2}"});
    // Only the confirming step is scripted, so the note gets the proposed name "New note".
    HostScriptedDialogs::Push(kRenameDialog, {DialogStep{}});
    PressOn("{PG-A2}", kMTAddNoteButtonWidgetID);
    EXPECT_EQ(OpenedDialog(277).at(FormatID(kMTEditBoxWidgetID.Get())), "New note");
    EXPECT_EQ(ServerChildNames("{PG-A2}"), (std::vector<std::string>{"P_TextFrame Body", "P_StickyNote New note"}));
    EXPECT_TRUE(AlertKeys().empty());
}

// The alert is the only one and no request follows, so the check for the placed page comes before
// the naming dialog as well: none is scripted here.
TEST_F(TreeTasks, AddNoteForAPageNotInTheDocumentAsksNothing) {
    OpenDocumentWithPages({"{PG-A1}"});
    PressOn("{PG-A2}", kMTAddNoteButtonWidgetID);
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kMTButtonEvents13StringKey"}));
    EXPECT_FALSE(Asked("AddStickyNote"));
}

// ---- duplicating

TEST_F(TreeTasks, DuplicateMakesTheCopiesAskedFor) {
    // The page has children: copy them too (Yes), then two copies.
    HostAlerts::PushScriptedAnswer(1);
    // The alert about the children comes first and takes the pushed answer; then dialog 256 takes
    // the number of copies. Two copies added to the folder's two pages make the four children
    // expected below.
    HostScriptedDialogs::Push(256, {{DialogStep::kType, kMTNumberEditBoxWidgetID, "2"}, DialogStep{}});
    PressOn("{PG-A2}", kMTDuplicateButtonWidgetID);
    EXPECT_EQ(ServerChildNames("{PF-A1}"),
              (std::vector<std::string>{"P_Page Page 1", "P_Page Page 2", "P_Page Page 2", "P_Page Page 2"}));
    EXPECT_EQ(TreeChildren("{PF-A1}").size(), 4u);
}

// ---- snapshots

TEST_F(TreeTasks, SnapshotUploadsAJpegOfTheActivePageAndLinksItAsThePreview) {
    OpenDocumentWithPages({"{PG-A1}"});
    // The first text becomes the file name, to which ".jpg" is added, and the second the display
    // name of the media item.
    HostScriptedDialogs::Push(kRenameDialog, {{DialogStep::kType, kMTEditBoxWidgetID, "cover"},
                                              {DialogStep::kType, kMTDisplayNameWidgetID, "Cover shot"},
                                              DialogStep{}});
    EXPECT_TRUE(MTButtonEvents::CreateSnapshot(kPanel, kTree, "{PF-A1}", 0, "{PG-A1}"));
    EXPECT_EQ(OpenedDialog(277).at(FormatID(kMTEditBoxWidgetID.Get())), "snapshot");
    EXPECT_EQ(LastFields("AddMediaDocumentByteArray").value("fileName", ""), "cover.jpg");
    std::string media, file, preview, display;
    server.WithStore([&](ServerStore& s) {
        // The page's field holds the ID of the uploaded media item, so the item is found through
        // the link. If the link is missing or wrong, file and display stay empty and the checks
        // below fail.
        preview = s.Find("{PG-A1}")->fields["Preview Reference"];
        if (const StoreItem* item = s.Find(preview)) {
            file = s.UploadPath(item->mediaFile);
            display = item->displayName;
        }
    });
    EXPECT_EQ(display, "Cover shot");
    JpegFacts facts;
    ASSERT_TRUE(ReadJpegFacts(file, &facts)) << file;
    // The density is read from the uploaded file itself, so this checks the finished JPEG and not
    // the export settings.
    EXPECT_EQ(facts.xDensity, 90);
    EXPECT_GT(facts.width, 0);
    // Besides the upload, a copy stays in the cache's folder under the same file name.
    const std::string local = SnapshotsFolder() + "/cover.jpg";
    EXPECT_TRUE(std::filesystem::is_regular_file(local)) << local;
}

TEST_F(TreeTasks, ASnapshotNameCannotLeaveTheSnapshotsFolder) {
    OpenDocumentWithPages({"{PG-A1}"});
    // A server that takes any name.
    server.Script("IsItemNameValid", ScriptedAnswer::Value("true"));
    HostScriptedDialogs::Push(kRenameDialog, {{DialogStep::kType, kMTEditBoxWidgetID, "../../escaped"}, DialogStep{}});
    MTButtonEvents::CreateSnapshot(kPanel, kTree, "{PF-A1}", 0, "{PG-A1}");
    namespace fs = std::filesystem;
    // With its slashes kept, the name would climb two folders, from Snapshots past the server's
    // folder to the project folder, where the next check looks. Each slash becomes an underscore
    // instead, so "../../escaped" is stored as ".._.._escaped.jpg".
    const fs::path folder = SnapshotsFolder();
    EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "escaped.jpg"));
    EXPECT_TRUE(fs::is_regular_file(folder / ".._.._escaped.jpg"));
    // Only the local file name is changed; the request carries the typed name with ".jpg" added.
    EXPECT_EQ(LastFields("AddMediaDocumentByteArray").value("fileName", ""), "../../escaped.jpg");
}

TEST_F(TreeTasks, SnapshotWithoutADocumentWarnsAndUploadsNothing) {
    // No document is open, since TearDown closes them all, so the call fails before the naming
    // dialog and the upload.
    EXPECT_FALSE(MTButtonEvents::CreateSnapshot(kPanel, kTree, "{PF-A1}", 1, "{PG-A1}"));
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kOpenMasterFirstStringKey"}));
    EXPECT_FALSE(Asked("AddMediaDocumentByteArray"));
}

// ---- the right-click edit dialogs

struct ContextCase {
    const char* label;
    const char* item;
    // The resource ID of the dialog that the item's template opens; it also decides which widget
    // holds the name.
    int32 view;
    const char* title;
};
const ContextCase kContexts[] = {
    {"document", "{DOC-A1}", 268, "0x149700kMTRenumberPagesTitleStringKey"},
    {"pages folder", "{PF-A1}", 268, "0x149700kMTRenumberPagesTitleStringKey"},
    {"page", "{PG-A1}", 266, "0x149700kMTChangePageDialog"},
    {"text frame", "{FR-A1}", 265, "0x149700kMTChangeTextFrameDialog"},
    {"image frame", "{FR-A2}", 277, "0x149700kMTChangeImageFrameDialogStringKey"},
    {"book", "{BK-A}", 277, "0x149700kRenameStringKey"},
};

class ContextDialogs : public TreeTasks, public ::testing::WithParamInterface<ContextCase> {};

TEST_P(ContextDialogs, OpensTheTemplatesDialogWithTheNamesAndWritesTheNewName) {
    const ContextCase& c = GetParam();
    InterfacePtr<IProjectTVDataModel> model = QueryModel(kPanel, kTree);
    ASSERT_TRUE(model->GetNode(c.item)) << c.item;
    // The name is copied before the click, because the rename changes the node.
    const std::string oldName = model->GetNode(c.item)->GetName().GetUTF8String();
    // Dialog 277 is the shared rename dialog with its own edit box; 265, 266 and 268 keep the name
    // in the item name widget.
    const WidgetID nameWidget = c.view == 277 ? kMTEditBoxWidgetID : kMTItemNameWidgetID;
    HostScriptedDialogs::Push(c.view, {{DialogStep::kType, nameWidget, "Renamed"}, DialogStep{}});
    RightClick(c.item);
    const std::map<std::string, std::string> shown = OpenedDialog(c.view);
    EXPECT_EQ(shown.at(FormatID(nameWidget.Get())), oldName);
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kMTTreeviewEventHandler1StringKey"}));
    EXPECT_EQ(LastFields("SetItemName").value("value", ""), "Renamed");
    // The node is asked for again and not kept from before the click, since the rename may have
    // replaced it.
    EXPECT_EQ(model->GetNode(c.item)->GetName(), PMString("Renamed"));
    EXPECT_EQ(Selected(kPanel, kTree), c.item);
}

INSTANTIATE_TEST_SUITE_P(Templates, ContextDialogs, ::testing::ValuesIn(kContexts), CaseNameOf<&ContextCase::label>());

TEST_F(TreeTasks, ADialogConfirmedUnchangedWritesNothing) {
    // Confirming without typing leaves the name as it was, and the client then sends no
    // SetItemName.
    HostScriptedDialogs::Push(277, {DialogStep{}});
    RightClick("{BK-A}");
    EXPECT_TRUE(AlertKeys().empty());
    EXPECT_FALSE(Asked("SetItemName"));
}

TEST_F(TreeTasks, APageDialogWhoseFieldWriteFailsStillShowsTheNewName) {
    // Only the field write is made to fail. The name goes by a request of its own, so the tree
    // shows "First page" although an alert reports the failure.
    server.Script("SetDataFieldValue", ScriptedAnswer::Value("0"));
    HostScriptedDialogs::Push(266, {{DialogStep::kType, kMTItemNameWidgetID, "First page"},
                                    {DialogStep::kType, kMTMasterPrefixWidgetID, "B"},
                                    DialogStep{}});
    RightClick("{PG-A1}");
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kMTTreeviewEventHandler3StringKey"}));
    EXPECT_EQ(QueryModel(kPanel, kTree)->GetNode("{PG-A1}")->GetName(), PMString("First page"));
}

TEST_F(TreeTasks, RenumberingADocumentRefreshesTheTreeFromIt) {
    HostScriptedDialogs::Push(268, {{DialogStep::kType, kMTThirdTextWidgetID, "5"},
                                    {DialogStep::kTick, kMTPropertyCheckBoxWidgetID, "", 1},
                                    DialogStep{}});
    RightClick("{DOC-A1}");
    // The dialog opened with 1, so the 5 in the request is the typed number and not the proposed
    // one.
    EXPECT_EQ(OpenedDialog(268).at(FormatID(kMTThirdTextWidgetID.Get())), "1");
    EXPECT_EQ(LastFields("RenumberPagesInDocument").value("startNumber", ""), "5");
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kMTTreeviewEventHandler1StringKey"}));
}

TEST_F(TreeTasks, ARenameRefusedByRightsWritesNothing) {
    // 63 & ~8 is 55: all rights but the one needed to rename. No dialog is scripted, because the
    // refusal comes before one opens.
    SetPrivilege("{BK-A}", 63 & ~8);
    RightClick("{BK-A}");
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"0x149700kNoPermissionStringKey"}));
    EXPECT_FALSE(Asked("SetItemName"));
}

// ---- the walk up the tree the document objects use

TEST_F(TreeTasks, TheDocumentObjectsWalkUpTheProjectTree) {
    ASSERT_TRUE(TreeHolds("{FR-A1}"));
    MTLoadSaveLookups::Install();
    MTGeneralFunctions functions;
    // The walk starts at the item itself and climbs until the template matches: {FR-A1} gives its
    // page {PG-A1}, and {PG-A1} gives itself. An ID the tree does not hold comes back unchanged.
    EXPECT_EQ(functions.GetParentOfMaster("{FR-A1}", "P_Page", kPanel, kTree), PMString("{PG-A1}"));
    EXPECT_EQ(functions.GetParentOfMaster("{PG-A1}", "P_Page", kPanel, kTree), PMString("{PG-A1}"));
    EXPECT_EQ(functions.GetParentOfMaster("{FR-A1}", "P_Document", kPanel, kTree), PMString("{DOC-A1}"));
    EXPECT_EQ(functions.GetParentOfMaster("{NOT-HELD}", "P_Page", kPanel, kTree), PMString("{NOT-HELD}"));
}

}  // namespace
