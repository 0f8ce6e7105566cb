// A tree in a hidden panel lays out its rows after a root change when it
// is looked at: every question to the tree, the panel's showing, dump and
// picture, and a selection find the rows a layout at once would have made.
// A tree in a shown panel, or one with a selected node, lays out at once.
#include <functional>

#include "CaseName.h"
#include "HostTreeViews.h"
#include "ITreeViewController.h"
#include "ITreeViewHierarchyAdapter.h"
#include "ITreeViewMgr.h"
#include "PanelPicture.h"
#include "Panels.h"
#include "UITestSupport.h"

using namespace uitest;

namespace {

// The names the tree's node widgets show, in order, space separated.
std::string ShownNames() {
    InterfacePtr<IPanelControlData> rows(PlugInTree(), IID_IPANELCONTROLDATA);
    std::string names;
    for (int32 i = 0; rows && i < rows->Length(); ++i) {
        InterfacePtr<IPanelControlData> row(rows->GetWidget(i), IID_IPANELCONTROLDATA);
        InterfacePtr<ITextControlData> name(row ? row->FindWidget(kTreeNodeName) : nil, IID_ITEXTCONTROLDATA);
        names += (names.empty() ? "" : " ") + (name ? name->GetString().GetUTF8String() : std::string("?"));
    }
    return names;
}

void ShowTreePanel() {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    ASSERT_EQ(kSuccess, panels->ShowPanelByWidgetID(kTreePanel));
}

std::string SelectedNames() {
    InterfacePtr<ITreeViewController> selection(PlugInTree(), UseDefaultIID());
    std::string names;
    for (const NodeID& n : selection->GetSelectedItems())
        names += (names.empty() ? "" : " ") + n.GetDescription().GetUTF8String();
    return names;
}

struct LookCase {
    const char* label;
    std::function<void(const TempDir& dir)> look;
    const char* names;     // what the node widgets show afterwards
    const char* selected;  // the selection afterwards
};

const LookCase kLookCases[] = {
    {"row count asked",
     [](const TempDir&) { InterfacePtr<ITreeViewMgr>(PlugInTree(), UseDefaultIID())->GetRowCount(); },
     "Root Alpha Beta Gamma", ""},
    {"node of a row asked",
     [](const TempDir&) { InterfacePtr<ITreeViewMgr>(PlugInTree(), UseDefaultIID())->GetNodeAtRow(2); },
     "Root Alpha Beta Gamma", ""},
    {"node widget asked",
     [](const TempDir&) {
         InterfacePtr<ITreeViewMgr>(PlugInTree(), UseDefaultIID())->GetWidgetOfNode(PlugInTreeNode("Beta"));
     },
     "Root Alpha Beta Gamma", ""},
    {"node expanded",
     [](const TempDir&) {
         InterfacePtr<ITreeViewMgr>(PlugInTree(), UseDefaultIID())->ExpandNode(PlugInTreeNode("Gamma"));
     },
     "Root Alpha Beta Gamma Gamma-1", ""},
    {"node selected",
     [](const TempDir&) {
         InterfacePtr<ITreeViewController>(PlugInTree(), UseDefaultIID())->Select(PlugInTreeNode("Beta"));
     },
     "Root Alpha Beta Gamma", "Beta"},
    {"panel shown", [](const TempDir&) { ShowTreePanel(); }, "Root Alpha Beta Gamma", ""},
    {"panel dumped", [](const TempDir&) { HostUI::DumpPanel(PlugInTreePanel()); }, "Root Alpha Beta Gamma", ""},
    {"panel drawn",
     [](const TempDir& dir) {
         EXPECT_EQ(kSuccess, HostPanelPicture::WritePanelPicture(PlugInTreePanel(), IDFile(dir.File("tree.png"))));
     },
     "Root Alpha Beta Gamma", ""},
};

class WaitingTreeLook : public UIHostTest, public ::testing::WithParamInterface<LookCase> {};

struct AtOnceCase {
    const char* label;
    std::function<void()> before;  // what holds when the root changes
    const char* selected;
};

const AtOnceCase kAtOnceCases[] = {
    {"panel shown", [] { ShowTreePanel(); }, ""},
    {"node selected",
     [] { InterfacePtr<ITreeViewController>(PlugInTree(), UseDefaultIID())->Select(PlugInTreeNode("Beta")); }, "Beta"},
};

class TreeLaidOutAtOnce : public UIHostTest, public ::testing::WithParamInterface<AtOnceCase> {};

}  // namespace

TEST_P(WaitingTreeLook, FindsTheRowsOfTheRootChange) {
    const LookCase& c = GetParam();
    ASSERT_TRUE(PlugInTree());
    ASSERT_FALSE(PlugInTreePanel()->IsVisible());
    InterfacePtr<ITreeViewMgr> view(PlugInTree(), UseDefaultIID());
    view->ExpandNode(PlugInTreeNode("Alpha"));
    ASSERT_EQ(ShownNames(), "Root Alpha Alpha-1 Alpha-2 Beta Gamma");
    const int32 invalidated = PlugInTree()->GetInvalidationCount();
    // The root change forgets the expansion; nobody sees the rows yet.
    HostUIEventLog::ClearEvents();
    HostTreeViews::SetRecordingCalls(kTrue);
    view->ChangeRoot(kTrue);
    HostTreeViews::SetRecordingCalls(kFalse);
    EXPECT_EQ(ShownNames(), "Root Alpha Alpha-1 Alpha-2 Beta Gamma");
    EXPECT_FALSE(view->IsNodeExpanded(PlugInTreeNode("Alpha")));
    EXPECT_TRUE(view->IsNodeExpanded(PlugInTreeNode("Root")));
    EXPECT_EQ(view->GetFirstShownRow(), 0);
    EXPECT_EQ(PlugInTree()->GetInvalidationCount(), invalidated + 1);
    ASSERT_EQ(EventKinds(), std::vector<std::string>{"tree-view"});
    TempDir dir;
    c.look(dir);
    EXPECT_EQ(ShownNames(), c.names);
    EXPECT_EQ(SelectedNames(), c.selected);
    EXPECT_EQ(view->GetLaidOutRowCount(), view->GetRowCount());
}

INSTANTIATE_TEST_SUITE_P(Looks, WaitingTreeLook, ::testing::ValuesIn(kLookCases), CaseNameOf<&LookCase::label>());

TEST_P(TreeLaidOutAtOnce, WhenItsRowsCanBeSeenOrHoldTheSelection) {
    const AtOnceCase& c = GetParam();
    ASSERT_TRUE(PlugInTree());
    InterfacePtr<ITreeViewMgr> view(PlugInTree(), UseDefaultIID());
    view->ExpandNode(PlugInTreeNode("Alpha"));
    c.before();
    ASSERT_EQ(ShownNames(), "Root Alpha Alpha-1 Alpha-2 Beta Gamma");
    view->ChangeRoot(kTrue);
    EXPECT_EQ(ShownNames(), "Root Alpha Beta Gamma");
    EXPECT_EQ(SelectedNames(), c.selected);
}

INSTANTIATE_TEST_SUITE_P(Conditions, TreeLaidOutAtOnce, ::testing::ValuesIn(kAtOnceCases),
                         CaseNameOf<&AtOnceCase::label>());

TEST_F(UIHostTest, AWaitingTreeThatGoesLeavesNothingWaiting) {
    // The host quits with the tree's layout waiting: the tree goes with its
    // panel, and a later start finds nothing of it.
    InterfacePtr<ITreeViewMgr> view(PlugInTree(), UseDefaultIID());
    view->ChangeRoot(kTrue);
    EXPECT_EQ(ShownNames(), "");
    view.reset();
    HostApplication::Get().Quit();
    HostOptions options;
    options.cacheRoot = fCache->Path();
    options.plugins = {TestPluginPath()};
    std::string error;
    ASSERT_TRUE(HostApplication::Get().Start(options, &error)) << error;
    HostUI::DumpPanel(PlugInTreePanel());
    EXPECT_EQ(ShownNames(), "");
}
