// The tree selection observer and the button dispatcher of the plug-in,
// in the host with the plug-in logged in against the stand-in server:
// the session keys each writes, the enabling of each panel, and where a
// press goes.
#include "CaseName.h"
#include "HostUI.h"
#include "ITreeViewController.h"
#include "ProjectTVNodeID.h"
#include "MTButtonEvents.h"
#include "MTButtonRoutes.h"
#include "RecordedAlerts.h"
#include "ProjectTVDataNode.h"
#include "TGeneric.h"
#include "TreeTestSupport.h"

namespace {

constexpr WidgetID kPanel = kMTPanelWidgetID;
constexpr WidgetID kTree = kMTTreeViewWidgetID;

// The four session keys are compared as one value, so a test also notices a key that changed when
// it should not have.
struct Keys {
    std::string fromLibraryBrowser, fromWorkBox, selectedMaster, selectedItemID;
    bool operator==(const Keys& o) const {
        return fromLibraryBrowser == o.fromLibraryBrowser && fromWorkBox == o.fromWorkBox &&
               selectedMaster == o.selectedMaster && selectedItemID == o.selectedItemID;
    }
};
// GoogleTest finds this operator beside the type and uses it to print a mismatch, for example as
// "false/true P_Book {BK-A}".
std::ostream& operator<<(std::ostream& out, const Keys& k) {
    return out << k.fromLibraryBrowser << "/" << k.fromWorkBox << " " << k.selectedMaster << " " << k.selectedItemID;
}
// The values fill the struct by position, so their order has to follow the order of its members.
// All four are strings, and the compiler would not notice a swap.
Keys ReadKeys() {
    return {GetSessionValue("fromLibraryBrowser"), GetSessionValue("fromWorkBox"), GetSessionValue("SelectedMaster"),
            GetSessionValue("SelectedItemID")};
}

class Selection : public PluginSessionTest {
public:
    // Rebuild reads the root's record only. The GetChildCount call after it loads the first level,
    // without which a test could not select a child of the root. A failed ASSERT leaves just this
    // helper, and the calling test runs on.
    void Rebuild(WidgetID panel, WidgetID tree, const char* root, int32 caller) {
        InterfacePtr<IProjectTVDataModel> model = QueryModel(panel, tree);
        ASSERT_TRUE(model);
        model->Rebuild(root, false, false, caller, false);
        model->GetChildCount(root);
    }
};

// ---- the selection observer: keys per tree

struct TreeCase {
    const char* label;
    WidgetID panel, tree;
    int32 caller;
    Keys keys;  // after selecting {BK-A} below the root {PRJ-A}
};

// Only the workbox tree sets fromWorkBox and only the library tree sets fromLibraryBrowser; the
// other five expect "false" for both. The content browser appears twice because its panel has two
// trees.
const TreeCase kTrees[] = {
    {"project tree", kMTPanelWidgetID, kMTTreeViewWidgetID, kCallerProjectTree, {"false", "false", "P_Book", "{BK-A}"}},
    {"workbox tree", kWBPanelWidgetID, kWBTreeViewWidgetID, kCallerWorkBox, {"false", "true", "P_Book", "{BK-A}"}},
    {"library tree",
     kLBPanelWidgetID,
     kLBTreeViewWidgetID,
     kCallerLibraryBrowser,
     {"true", "false", "P_Book", "{BK-A}"}},
    {"extensions tree",
     kEBPanelWidgetID,
     kEBTreeViewWidgetID,
     kCallerExtensionsBrowser,
     {"false", "false", "P_Book", "{BK-A}"}},
    {"content items tree",
     kCBPanelWidgetID,
     kCBTreeViewWidgetID,
     kCallerContentBrowser,
     {"false", "false", "P_Book", "{BK-A}"}},
    {"content fields tree",
     kCBPanelWidgetID,
     kCBFieldsTreeViewWidgetID,
     kCallerContentFields,
     {"false", "false", "P_Book", "{BK-A}"}},
    {"media tree", kIVPanelWidgetID, kIVTreeViewWidgetID, kCallerImageViewer, {"false", "false", "P_Book", "{BK-A}"}},
};

class TreeSelection : public Selection, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TreeSelection, WritesTheKeysOfItsTree) {
    const TreeCase& c = GetParam();
    Rebuild(c.panel, c.tree, "{PRJ-A}", c.caller);
    // Both flags start as "true", so an expected "false" proves that the observer wrote it and did
    // not just leave the key untouched.
    SetSessionValue("fromLibraryBrowser", "true");
    SetSessionValue("fromWorkBox", "true");
    ASSERT_TRUE(Select(c.panel, c.tree, "{BK-A}"));
    EXPECT_EQ(ReadKeys(), c.keys);
    EXPECT_TRUE(AlertKeys().empty());
    DeselectAll(c.panel, c.tree);
    // Deselecting empties the two item keys but sets the flags to "false". The extra parentheses
    // keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(ReadKeys(), (Keys{"false", "false", "", ""}));
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeSelection, ::testing::ValuesIn(kTrees), CaseNameOf<&TreeCase::label>());

TEST_F(Selection, WarnsOfAnItemGoneFromTheServerAndStillCopiesIt) {
    Rebuild(kPanel, kTree, "{PRJ-A}", kCallerProjectTree);
    // The item is deleted after its node was loaded, so the tree can still select it although the
    // server no longer knows it.
    DeleteItem("{BK-A}");
    ASSERT_TRUE(Select(kPanel, kTree, "{BK-A}"));
    EXPECT_EQ(AlertKeys(), std::vector<std::string>{"0x149700kInvalidMasterSnippetReference"});
    EXPECT_EQ(GetSessionValue("SelectedItemID"), "{BK-A}");
}

TEST_F(Selection, OnlyTheFirstSelectedNodeCounts) {
    Rebuild(kPanel, kTree, "{PF-A1}", kCallerProjectTree);
    InterfacePtr<ITreeViewController> selection(FindTree(kPanel, kTree), IID_ITREEVIEWCONTROLLER);
    ASSERT_TRUE(selection);
    // {PG-A2} is the later page in the tree but the first one selected. The expected key shows
    // that the order of selecting counts and not the place in the tree.
    selection->Select(ProjectTVNodeID::Create("{PG-A2}"), kTrue, kTrue);
    selection->Select(ProjectTVNodeID::Create("{PG-A1}"), kTrue, kTrue, kTrue);
    EXPECT_EQ(GetSessionValue("SelectedItemID"), "{PG-A2}");
}

// ---- the project panel's enabling: only buttons whose command exists

struct EnablingCase {
    const char* label;
    const char* item;
};

const EnablingCase kEnabling[] = {
    {"project", "{PRJ-A}"}, {"book", "{BK-A}"},   {"document", "{DOC-A1}"}, {"pages folder", "{PF-A1}"},
    {"page", "{PG-A1}"},    {"frame", "{FR-A1}"}, {"image", "{IM-A2}"},
};

class PanelEnabling : public Selection, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(PanelEnabling, LeavesNoButtonEnabledWithoutACommand) {
    SetSessionValue("ProjectItemID", "{PRJ-A}");
    // This unfolds the project below its pages. The deepest case, {IM-A2}, could not be selected
    // after a plain Rebuild of the root.
    MTButtonEvents::RefreshProjectContext("");
    ASSERT_TRUE(Select(kPanel, kTree, GetParam().item));
    int32 count = 0;
    const MTButtonRoute* routes = MTButtonRoutes::GetRoutes(&count);
    for (int32 i = 0; i < count; ++i) {
        // The table holds the routes of several panels, so the loop skips those of the others. The
        // check goes one way: an enabled button must have a command, while a button with a command
        // may well be disabled.
        if (routes[i].panel == kPanel && IsEnabled(kPanel, routes[i].button)) {
            EXPECT_TRUE(routes[i].command) << routes[i].name;
        }
    }
    // Refresh is enabled for each kind of item here, yet it has to go off with the rest once
    // nothing is selected.
    EXPECT_TRUE(IsEnabled(kPanel, kMTRefreshButtonWidgetID));
    DeselectAll(kPanel, kTree);
    for (int32 i = 0; i < count; ++i) {
        if (routes[i].panel == kPanel) {
            EXPECT_FALSE(IsEnabled(kPanel, routes[i].button)) << routes[i].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, PanelEnabling, ::testing::ValuesIn(kEnabling), CaseNameOf<&EnablingCase::label>());

// ---- the dispatcher

TEST(ButtonRoutes, ServeFiftySixButtonsAndRouteOnlyServedOnes) {
    int served = 0;
    // Counts over 1024 IDs from the plug-in's prefix upwards, so a served button missing from the
    // route table is counted too.
    for (uint32 offset = 0; offset < 0x400; ++offset)
        if (MTButtonRoutes::IsServed(WidgetID(kMTPrefix + offset))) ++served;
    EXPECT_EQ(served, 56);
    int32 count = 0;
    const MTButtonRoute* routes = MTButtonRoutes::GetRoutes(&count);
    EXPECT_EQ(count, 52);
    for (int32 i = 0; i < count; ++i) {
        EXPECT_TRUE(MTButtonRoutes::IsServed(routes[i].button)) << routes[i].name;
        // Comparing addresses asks for the table's own entry. It also finds a button listed twice,
        // since Find can return only one of the two entries.
        EXPECT_EQ(MTButtonRoutes::Find(routes[i].button), &routes[i]) << routes[i].name;
    }
    // These four make up the difference between the 56 served buttons and the 52 routes: they are
    // served, but Find gives null for them.
    for (uint32 unrouted : {0x54u, 0x60u, 0x61u, 0x72u}) {
        EXPECT_TRUE(MTButtonRoutes::IsServed(WidgetID(kMTPrefix + unrouted)));
        EXPECT_FALSE(MTButtonRoutes::Find(WidgetID(kMTPrefix + unrouted)));
    }
}

TEST_F(Selection, RefreshButtonRefreshesTheSelectedNode) {
    SetSessionValue("ProjectItemID", "{PRJ-A}");
    MTButtonEvents::RefreshProjectContext("");
    ASSERT_TRUE(Select(kPanel, kTree, "{PG-A1}"));
    RenameItem("{PG-A1}", "Page one");
    // The flag is made wrong on purpose. The keys expected at the end have it back at "false", so
    // the press must have written them again.
    SetSessionValue("fromWorkBox", "true");
    ClearLog();
    ASSERT_TRUE(HostUI::Press(kMTRefreshButtonWidgetID).IsDone());
    // The first request after the press is for the selected page and not for the project's root,
    // so only that node is refreshed.
    EXPECT_EQ(TreeRequests().front(), "{PG-A1}");
    InterfacePtr<IProjectTVDataModel> model = QueryModel(kPanel, kTree);
    EXPECT_EQ(model->GetNode("{PG-A1}")->GetName(), PMString("Page one"));
    EXPECT_EQ(ReadKeys(), (Keys{"false", "false", "P_Page", "{PG-A1}"}));
}

TEST_F(Selection, ADisabledButtonIsNotPressed) {
    SetSessionValue("ProjectItemID", "{PRJ-A}");
    MTButtonEvents::RefreshProjectContext("");
    ASSERT_TRUE(Select(kPanel, kTree, "{PG-A1}"));
    // Disabled whatever the template's buttons are.
    TGeneric::EnableControl(kMTLoadButtonWidgetID, 0, kPanel);
    EXPECT_FALSE(IsEnabled(kPanel, kMTLoadButtonWidgetID));
    // The flag serves as a marker: a press that got as far as the dispatcher would write it anew,
    // so finding "true" afterwards shows that nothing ran.
    SetSessionValue("fromWorkBox", "true");
    EXPECT_EQ(HostUI::Press(kMTLoadButtonWidgetID).status, UIResult::kRefused);
    EXPECT_EQ(GetSessionValue("fromWorkBox"), "true");
}

TEST_F(Selection, APressNeverActsOnAnItemSelectedInAnotherTree) {
    Rebuild(kLBPanelWidgetID, kLBTreeViewWidgetID, "{PRJ-B}", kCallerLibraryBrowser);
    ASSERT_TRUE(Select(kLBPanelWidgetID, kLBTreeViewWidgetID, "{BK-B}"));
    ASSERT_EQ(GetSessionValue("SelectedItemID"), "{BK-B}");
    // The find button, enabled by hand, with nothing selected in its own tree.
    TGeneric::EnableControl(kMTFindItemButtonWidgetID, 1, kPanel);
    // The session still names {BK-B} from the library tree. The press must end normally without
    // using that ID, which the empty server log and the empty content selection confirm.
    ClearLog();
    ASSERT_TRUE(HostUI::Press(kMTFindItemButtonWidgetID).IsDone());
    EXPECT_TRUE(server.Log().empty());
    EXPECT_EQ(Selected(kCBPanelWidgetID, kCBTreeViewWidgetID), "");
}

}  // namespace
