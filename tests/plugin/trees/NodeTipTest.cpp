// The tool tip of a project-tree node widget, with the project tree loaded
// from the stand-in server: the node's ToolTip field, shown untranslated,
// for a node with a template; nothing for a node the project tree does not
// hold, or a node widget showing no server item.
#include <gtest/gtest.h>

#include "Actions.h"
#include "CaseName.h"
#include "HostUI.h"
#include "IControlView.h"
#include "MTProductFolders.h"
#include "MTTipHandler.h"
#include "ObjectModel.h"
#include "ProjectTVNodeID.h"
#include "RecordedAlerts.h"
#include "RecordedUIEvents.h"
#include "TConfigFileHandler.h"
#include "Tips.h"
#include "TreeTestSupport.h"
#include "TreeViewIDs.h"
#include "TreeViewWidgetMgr.h"

namespace {

constexpr WidgetID kProjectTreeNodeWidgetID = WidgetID(kMTPrefix + 0x0A);

struct NodeTipCase {
    const char* name;
    const char* node;  // the server ID the widget shows; nullptr for no server item
    const char* tip;
};

const NodeTipCase kCases[] = {
    {"ProjectWithItsToolTip", "{PRJ-A}", "The catalogue"},
    {"FolderWithoutToolTip", "{PROJECTS}", ""},
    {"ItemNotInTheProjectTree", "{PG-B}", ""},
    {"NodeOfAnotherKind", nullptr, ""},
};

class NodeTip : public TreeServerTest, public ::testing::WithParamInterface<NodeTipCase> {
protected:
    // The plug-in's own client logs in through the log-in dialog, so the
    // project tree's model fetches with it.
    void LogInThePlugIn() {
        TConfigFileHandler config;
        ASSERT_TRUE(config.OpenConfig(PMString(MTProductFolders::GetConfigFile(false).GetPath().c_str())));
        ASSERT_TRUE(config.WriteConfigValue("", "WebHosts", PMString(server.BaseURL().c_str())));
        std::vector<DialogStep> steps(4);
        steps[0].kind = DialogStep::kChoose;
        steps[0].widget = kMTWebHostDropDownWidgetID;
        steps[0].number = 1;
        steps[1].kind = DialogStep::kType;
        steps[1].widget = kMTUserNameWidgetID;
        steps[1].text = "demo";
        steps[2].kind = DialogStep::kType;
        steps[2].widget = kMTPasswordWidgetID;
        steps[2].text = "zantrix-demo";
        HostScriptedDialogs::Push(250, steps);  // the fourth step is OK
        InterfacePtr<IActionManager> actions(ActionUtils::QueryActionManager());
        ASSERT_TRUE(actions);
        actions->PerformAction(nil, kMTLogInActionID);
        HostScriptedDialogs::Clear();
    }
    // Logs the plug-in off again (its menu back in the logged-off state),
    // so the tests after this one find the host as it was.
    void TearDown() override {
        HostAlerts::PushScriptedAnswer(1);
        HostUI::ChooseMenu(kMTLogOffActionID);
        HostAlerts::ClearRecords();
        TreeServerTest::TearDown();
    }
};

TEST_P(NodeTip, IsTheNodesToolTipShownUntranslated) {
    const NodeTipCase& c = GetParam();
    LogInThePlugIn();
    InterfacePtr<IProjectTVDataModel> model(QueryModel(kMTPanelWidgetID, kMTTreeViewWidgetID));
    ASSERT_TRUE(model);
    model->Rebuild("{PROJECTS}", false, false, kCallerProjectTree, false);
    ASSERT_EQ(2, model->GetChildCount("{PROJECTS}"));

    InterfacePtr<IControlView> widget(
        static_cast<IControlView*>(ObjectModel::Get().CreateInstance(kTreeNodeWidgetBoss, IID_ICONTROLVIEW)));
    ASSERT_TRUE(widget);
    widget->Init(kProjectTreeNodeWidgetID, PMRect(0, 0, 200, 20), 0);
    InterfacePtr<ITreeNodeIDData> node(widget, IID_ITREENODEIDDATA);
    ASSERT_TRUE(node);
    if (c.node) node->Set(ProjectTVNodeID::Create(c.node));

    bool16 translatable = kTrue;
    EXPECT_EQ(c.tip, HostTips::GetTip(widget, &translatable).GetUTF8String());
    EXPECT_FALSE(translatable);
}

INSTANTIATE_TEST_SUITE_P(Nodes, NodeTip, ::testing::ValuesIn(kCases), CaseNameOf<&NodeTipCase::name>());

// The rule itself: a ToolTip shows only on a node with a template, and a
// tip that happens to be a string key stays as it is.
TEST(NodeTipFields, NeedATemplate) {
    EXPECT_EQ("", MTTipHandler::GetNodeTip({"", "Shown anyway?"}).GetUTF8String());
    EXPECT_EQ("0x149700kMTLoadButtonStringKey",
              MTTipHandler::GetNodeTip({"P_Page", "0x149700kMTLoadButtonStringKey"}).GetUTF8String());
}

}  // namespace
