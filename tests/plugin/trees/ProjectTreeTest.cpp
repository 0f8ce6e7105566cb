// The project tree's refresh, unfolding and find, the tree helper, the
// selection observer and the button dispatcher, in the host with the
// plug-in loaded and logged in against the stand-in server. The tasks are
// called from this test's own copy of the tree code; the tree's model,
// its observer and the buttons are the plug-in's.
#include <algorithm>
#include <set>

#include "CaseName.h"
#include "HostUI.h"
#include "MTButtonEvents.h"
#include "MTButtonRoutes.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVHelper.h"
#include "RecordedAlerts.h"
#include "TreeTestSupport.h"

namespace {

using Requests = std::vector<std::string>;
constexpr WidgetID kPanel = kMTPanelWidgetID;
constexpr WidgetID kTree = kMTTreeViewWidgetID;

class ProjectTree : public PluginSessionTest {
public:
    // RefreshProjectContext with an empty argument takes the project from the session, so the key
    // is written first. An empty project is allowed too and leaves the tree empty.
    void Open(const char* project) {
        SetSessionValue("ProjectItemID", project);
        MTButtonEvents::RefreshProjectContext("");
    }
    // The model is queried once and then kept by the fixture's InterfacePtr. Callers get a
    // borrowed pointer that lasts as long as the fixture and must not release it.
    IProjectTVDataModel* Model() {
        if (!model) model = QueryModel(kPanel, kTree);
        return model.get();
    }
    // Joins the child IDs in tree order with a space after each, so expected strings end in a
    // space and "" means no children.
    std::string Children(const char* id) {
        std::string out;
        const int32 n = ProjectTVHelper::GetChildCount(id, kPanel, kTree);
        for (int32 i = 0; i < n; ++i) out += ProjectTVHelper::GetNthChildID(id, i, kPanel, kTree).GetUTF8String() + " ";
        return out;
    }
    InterfacePtr<IProjectTVDataModel> model;
};

TEST_F(ProjectTree, OpeningAProjectUnfoldsItDownToItsPagesAskingForEachLevelOnce) {
    Open("{PRJ-A}");
    EXPECT_EQ(ProjectTVHelper::GetRootID(), PMString("{PRJ-A}"));
    const Requests requests = TreeRequests();
    // Every level down to the pages, then two levels below each page.
    const std::set<std::string> expected{"{PRJ-A}",          "{BK-A}|",          "{DOC-A1}|{DOC-A2}|", "{PF-A1}|",
                                         "{PG-A1}|{PG-A2}|", "{FR-A1}|{FR-A2}|", "{IM-A2}|",           "{FR-A3}|",
                                         "{PF-A2}|",         "{PG-A3}|"};
    // The set ignores order and repeats, so the size check after it is what catches a level asked
    // for twice: ten different strings are expected from ten requests. The root is asked for by
    // its bare ID, a list of children with a bar after each ID.
    EXPECT_EQ(std::set<std::string>(requests.begin(), requests.end()), expected);
    EXPECT_EQ(requests.size(), expected.size());
    EXPECT_EQ(ProjectTVHelper::GetParentID("{IM-A2}", kPanel, kTree), PMString("{FR-A2}"));
    // With the log cleared, the empty request list below shows that the page's children were
    // already loaded and came from the tree.
    ClearLog();
    EXPECT_EQ(Children("{PG-A1}"), "{FR-A1} {FR-A2} ");
    EXPECT_TRUE(TreeRequests().empty());
}

TEST_F(ProjectTree, RefreshWithoutAProjectEmptiesTheTree) {
    Open("{PRJ-A}");
    // The tree is filled before this call, so the checks below see it being emptied and not merely
    // never filled.
    Open("");
    EXPECT_TRUE(Model()->IsEmpty());
    EXPECT_EQ(Selected(kPanel, kTree), "");
    EXPECT_FALSE(IsEnabled(kPanel, kMTRefreshButtonWidgetID));
}

TEST_F(ProjectTree, RefreshOfTheRootRebuildsTheTree) {
    Open("{PRJ-A}");
    RenameItem("{PRJ-A}", "Renamed catalogue");
    ClearLog();
    MTButtonEvents::RefreshProjectContext("{PRJ-A}");
    EXPECT_EQ(ProjectTVHelper::GetItemsName("{PRJ-A}", kPanel, kTree), PMString("Renamed catalogue"));
    // The first request has to be the root's own record. Its bare ID, without the bar that a list
    // of children carries, tells the two apart.
    EXPECT_EQ(TreeRequests().front(), "{PRJ-A}");
}

TEST_F(ProjectTree, RefreshFollowsARenameMoveAndDeleteOnTheServer) {
    Open("{PRJ-A}");
    RenameItem("{PG-A1}", "Page one");
    // Refreshing a node also selects it, and the selection observer then writes the session keys
    // checked below.
    MTButtonEvents::RefreshProjectContext("{PG-A1}");
    EXPECT_EQ(ProjectTVHelper::GetItemsName("{PG-A1}", kPanel, kTree), PMString("Page one"));
    EXPECT_EQ(Selected(kPanel, kTree), "{PG-A1}");
    EXPECT_EQ(GetSessionValue("SelectedItemID"), "{PG-A1}");
    EXPECT_EQ(GetSessionValue("SelectedMaster"), "P_Page");

    MoveItem("{PG-A2}", "{PF-A2}");
    // The old parent is refreshed first, so {PG-A2} has left the tree by the time its new parent
    // lists it. The model keeps an ID where it was first loaded, so in the other order the page
    // could be turned away under {PF-A2}.
    MTButtonEvents::RefreshProjectContext("{PF-A1}");
    MTButtonEvents::RefreshProjectContext("{PF-A2}");
    EXPECT_EQ(Children("{PF-A1}"), "{PG-A1} ");
    EXPECT_EQ(Children("{PF-A2}"), "{PG-A3} {PG-A2} ");
    // The frame was below the page before the move, so finding it here shows that the refresh
    // loaded the page's own children again at the new place.
    EXPECT_EQ(ProjectTVHelper::GetParentID("{FR-A3}", kPanel, kTree), PMString("{PG-A2}"));

    DeleteItem("{FR-A3}");
    // The refreshed item no longer exists on the server: its node goes, and its parent takes over
    // both the selection and the session key.
    MTButtonEvents::RefreshProjectContext("{FR-A3}");
    EXPECT_EQ(ProjectTVHelper::GetDataNode("{FR-A3}", kPanel, kTree), nullptr);
    EXPECT_EQ(Children("{PG-A2}"), "");
    EXPECT_EQ(Selected(kPanel, kTree), "{PG-A2}");
    EXPECT_EQ(GetSessionValue("SelectedItemID"), "{PG-A2}");
}

TEST_F(ProjectTree, FindUnfoldsTheParentsOfADeepItemAndSelectsIt) {
    Open("{PRJ-B}");
    // Opening the project stops two levels below each page, so this note is not loaded yet.
    // FindItem has to load its parents before there is a node to select.
    EXPECT_EQ(ProjectTVHelper::GetDataNode("{NT-B2}", kPanel, kTree), nullptr);
    MTButtonEvents::FindItem("{NT-B2}", kPanel, kTree);
    EXPECT_EQ(ProjectTVHelper::GetParentID("{NT-B2}", kPanel, kTree), PMString("{NT-B}"));
    EXPECT_EQ(Selected(kPanel, kTree), "{NT-B2}");
    EXPECT_EQ(GetSessionValue("SelectedItemID"), "{NT-B2}");
    EXPECT_EQ(GetSessionValue("SelectedMaster"), "P_StickyNote");
}

TEST_F(ProjectTree, FindStopsForAnItemOutsideTheTreeOrUnknown) {
    Open("{PRJ-B}");
    // A known selection is set first, so that each failed find can be seen to leave it alone. The
    // three items are one from another project, an unknown ID and an empty one.
    Select(kPanel, kTree, "{PG-B}");
    for (const char* item : {"{PG-A1}", "{nothing}", ""}) {
        MTButtonEvents::FindItem(item, kPanel, kTree);
        EXPECT_EQ(Selected(kPanel, kTree), "{PG-B}") << item;
    }
}

TEST_F(ProjectTree, FindStopsWhenTheServersParentChainComesBackOnItself) {
    Open("{PRJ-B}");
    // The answers make the climb from {Z} go to {X}, {Y} and back to {X}, without ever meeting the
    // root {PRJ-B}. Each step has its own answer that the item exists.
    for (int i = 0; i < 3; ++i) server.Script("CheckIfItemExist", ScriptedAnswer::Value("true"));
    for (const char* parent : {"{X}", "{Y}", "{X}"}) server.Script("GetParentID", ScriptedAnswer::Value(parent));
    ClearLog();
    MTButtonEvents::FindItem("{Z}", kPanel, kTree);
    EXPECT_EQ(ProjectTVHelper::GetDataNode("{Z}", kPanel, kTree), nullptr);
    // The script holds six answers, three for existence and three for parents. A limit of eight
    // leaves room for two more calls, while a climb that kept going round would pass it.
    EXPECT_LE(server.Log().size(), 8u);
}

TEST_F(ProjectTree, FindAssignedItemLooksInTheContentBrowser) {
    Open("{PRJ-B}");
    InterfacePtr<IProjectTVDataModel> content = QueryModel(kCBPanelWidgetID, kCBTreeViewWidgetID);
    ASSERT_TRUE(content);
    // The two trees hold different projects: {PRJ-B} in the project tree and {PRJ-A} here. A
    // selection of {PG-A3} can therefore only come from a search in the content tree.
    content->Rebuild("{PRJ-A}", false, false, kCallerContentBrowser, true);
    // FindAssignedItem starts from this session key, so the test writes it directly and needs no
    // selection in the project tree.
    SetSessionValue("SelectedItemID", "{NT-B2}");
    MTButtonEvents::FindAssignedItem();
    EXPECT_EQ(Selected(kCBPanelWidgetID, kCBTreeViewWidgetID), "{PG-A3}");
    EXPECT_EQ(ProjectTVHelper::GetParentID("{PG-A3}", kCBPanelWidgetID, kCBTreeViewWidgetID), PMString("{PF-A2}"));
}

TEST_F(ProjectTree, SelectingAFrameNeedsALayoutSelection) {
    Open("{PRJ-A}");
    MTButtonEvents::SelectFrameInTree();
    EXPECT_EQ(AlertKeys(), std::vector<std::string>{"0x149700kNoSelectedFrameInDocStringKey"});
}

TEST_F(ProjectTree, RemovingANodeSelectsItsParent) {
    Open("{PRJ-A}");
    ProjectTVHelper::RemoveNode("{PG-A1}", kPanel, kTree);
    // {FR-A1} is a child of the removed page, so its absence shows that the whole loaded subtree
    // went with the node.
    EXPECT_EQ(ProjectTVHelper::GetDataNode("{FR-A1}", kPanel, kTree), nullptr);
    EXPECT_EQ(Selected(kPanel, kTree), "{PF-A1}");
    ProjectTVHelper::RemoveNode("{PRJ-A}", kPanel, kTree);
    EXPECT_TRUE(ProjectTVHelper::IsEmpty(kPanel, kTree));
}

TEST_F(ProjectTree, TheHelperAnswersFromTheTree) {
    Open("{PRJ-A}");
    // The root's record carries 56, which is 32 + 16 + 8. Asking for 48 finds both of its bits
    // set, asking for 1 finds none, and an unknown item is refused even when no bit is asked for.
    EXPECT_TRUE(ProjectTVHelper::CheckPrivelege("{PRJ-A}", 48, kPanel, kTree));
    EXPECT_FALSE(ProjectTVHelper::CheckPrivelege("{PRJ-A}", 1, kPanel, kTree));
    EXPECT_FALSE(ProjectTVHelper::CheckPrivelege("{unknown}", 0, kPanel, kTree));
    // The search starts at the item itself and climbs. {IM-A2} reaches its document through frame,
    // page and folder, {PRJ-A} matches itself as a project, and with nothing above it the search
    // for a book ends in an empty ID.
    EXPECT_EQ(ProjectTVHelper::QueryParentByTemplateName("{IM-A2}", "P_Document", kPanel, kTree), PMString("{DOC-A1}"));
    EXPECT_EQ(ProjectTVHelper::QueryParentByTemplateName("{PRJ-A}", "P_Project", kPanel, kTree), PMString("{PRJ-A}"));
    EXPECT_EQ(ProjectTVHelper::QueryParentByTemplateName("{PRJ-A}", "P_Book", kPanel, kTree), PMString());
    const int32 count = ProjectTVHelper::GetChildCount("{PF-A1}", kPanel, kTree);
    // The count is one past the last valid index and must give an empty ID.
    EXPECT_EQ(ProjectTVHelper::GetNthChildID("{PF-A1}", count, kPanel, kTree), PMString());
    EXPECT_EQ(ProjectTVHelper::GetToolTip("{PRJ-A}", kPanel, kTree), PMString("The catalogue"));
    EXPECT_EQ(ProjectTVHelper::GetItemsDisplayName("{PRJ-A}", kPanel, kTree), PMString("Catalogue 2027"));
    EXPECT_EQ(ProjectTVHelper::GetSelectedTreeItemId(kPanel, kTree), PMString());
    // A widget ID that belongs to no tree gives an empty name, the same answer as for an item that
    // is not found.
    EXPECT_EQ(ProjectTVHelper::GetItemsName("{PRJ-A}", kPanel, WidgetID(0x123)), PMString());
}

// ---- the delete message

struct DeleteCase {
    const char* label;
    const char* item;
    const char* flowName;  // the FlowName the server answers (nil: as stored)
    int links;
    const char* lines;  // the keys of the message's further lines
};

// {FR-A1} has no children and {PG-A1} has two frames. The last two cases both script a flow name,
// but the text "null" counts as no flow, so the lines for children and links come back.
const DeleteCase kDeleteCases[] = {
    {"no children and no links", "{FR-A1}", nullptr, 0, ""},
    {"children", "{PG-A1}", nullptr, 0, "children"},
    {"children and links", "{PG-A1}", nullptr, 2, "children links"},
    {"a content flow hides children and links", "{PG-A1}", "Main flow", 2, "flow"},
    {"a flow named null is none", "{PG-A1}", "null", 1, "children links"},
};

class DeleteMessage : public ProjectTree, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteMessage, NamesTheItemAndWhatGoesWithIt) {
    Open("{PRJ-A}");
    const DeleteCase& c = GetParam();
    // Both answers are scripted after Open, so they are waiting for GetDeleteMessage. The flow
    // name is the first of two values parted by a bar, as in "Main flow|1"; with a null flowName
    // the stored values are used.
    if (c.flowName) server.Script("GetDataFieldsValues", ScriptedAnswer::Value(std::string(c.flowName) + "|1"));
    server.Script("GetNumberOfLinksForItem", ScriptedAnswer::Value(std::to_string(c.links)));
    const std::string text = ProjectTVHelper::GetDeleteMessage(c.item, kPanel, kTree).GetUTF8String();
    const std::string name = ProjectTVHelper::GetItemsName(c.item, kPanel, kTree).GetUTF8String();
    std::string expected = "Delete \"" + name + "\"?";
    const std::string lines = c.lines;
    // The tests run in the order of the message's lines, so the order of the words in the case
    // does not matter. For "children links" the expected text gets the line about children first
    // and the one about links after it.
    if (lines.find("flow") != std::string::npos) expected += "\nThe item belongs to a content flow.";
    if (lines.find("children") != std::string::npos) expected += "\nEverything below it is deleted too.";
    if (lines.find("links") != std::string::npos) expected += "\nOther items link to it.";
    EXPECT_EQ(text, expected);
}

INSTANTIATE_TEST_SUITE_P(Items, DeleteMessage, ::testing::ValuesIn(kDeleteCases), CaseNameOf<&DeleteCase::label>());

}  // namespace
