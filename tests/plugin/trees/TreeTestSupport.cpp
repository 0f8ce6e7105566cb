#include "TreeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "IControlView.h"
#include "IMTFacade.h"
#include "IPanelControlData.h"
#include "HostUI.h"
#include "ISession.h"
#include "ITreeViewController.h"
#include "ProjectTVNodeID.h"
#include "RecordedAlerts.h"
#include "RecordedUIEvents.h"
#include "LoopbackHostEnvironment.h"
#include "MTConnectionSettings.h"
#include "Panels.h"
#include "TQuorvane.h"

namespace {

// The comma expression runs the installation during static initialisation and then yields true;
// the variable exists only to trigger it. The callback limits connecting to 2 seconds and
// receiving to 5.
const bool gEnvironmentInstalled = (InstallLoopbackHostEnvironment({[] {
                                        MTConnectionSettings::SetConnectTimeoutMs(2000);
                                        MTConnectionSettings::SetReceiveTimeoutMs(5000);
                                    }}),
                                    true);

}  // namespace

std::string CacheRoot() { return GetLoopbackCacheRoot(); }

// The marker text keeps a missing facade apart from a key that has an empty value.
std::string GetSessionValue(const char* key) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    return facade ? facade->GetValueFromKey(key).GetUTF8String() : std::string("<no store>");
}

void SetSessionValue(const char* key, const std::string& value) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    if (facade) facade->SetKeyValuePair(key, PMString(value));
}

// The server starts first because its base URL is needed for the session and the client. Both get
// the same user, URL, project folder and host name. The log is cleared last so that the login does
// not show up in a test's requests.
void TreeServerTest::SetUp() {
    ZantrixServerOptions options;
    options.fixture = ZX_TREES_FIXTURE_DIR;
    std::string error;
    ASSERT_TRUE(server.Start(options, &error)) << error;
    SetSessionValue("Username", "demo");
    SetSessionValue("LanguageIndex", "0");
    SetSessionValue("URL", server.BaseURL());
    SetSessionValue("ServerHost", "trees.test");
    // the cache of the items lies in the host's cache folder of these tests, gone with them
    const std::string projects = CacheRoot() + "/projects";
    SetSessionValue("ProjectFolder", projects);
    TQuorvane* client = TQuorvane::GetInstance("demo", 0, PMString(server.BaseURL()), PMString(projects), "trees.test");
    ASSERT_TRUE(client->LogIn("zantrix-demo"));
    server.ClearLog();
}

void TreeServerTest::TearDown() {
    // Every tree starts the next test empty.
    const std::pair<WidgetID, WidgetID> trees[] = {
        {kMTPanelWidgetID, kMTTreeViewWidgetID},      {kIVPanelWidgetID, kIVTreeViewWidgetID},
        {kWBPanelWidgetID, kWBTreeViewWidgetID},      {kLBPanelWidgetID, kLBTreeViewWidgetID},
        {kEBPanelWidgetID, kEBTreeViewWidgetID},      {kCBPanelWidgetID, kCBTreeViewWidgetID},
        {kCBPanelWidgetID, kCBFieldsTreeViewWidgetID}};
    // A panel that is not visible gives no tree and is skipped. The selection is dropped before
    // its nodes are cleared. kCBPanelWidgetID is listed twice because it holds two trees.
    for (const auto& [panel, tree] : trees) {
        InterfacePtr<ITreeViewController> selection(FindTree(panel, tree), IID_ITREEVIEWCONTROLLER);
        if (selection) selection->DeselectAll(kFalse);
        if (InterfacePtr<IProjectTVDataModel> model = QueryModel(panel, tree)) model->ClearTree();
    }
    // The client goes before the server it talks to.
    TQuorvane::ReleaseInstance();
    server.Stop();
}

// Each step may come back empty, and the result is then null. The search covers all levels, so the
// tree may be nested inside other widgets.
IControlView* TreeServerTest::FindTree(WidgetID panel, WidgetID tree) {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    IControlView* panelView = panels ? panels->GetVisiblePanel(panel) : nullptr;
    InterfacePtr<IPanelControlData> data(panelView, IID_IPANELCONTROLDATA);
    return data ? data->FindWidget(tree, IPanelControlData::kSearchAllLevels) : nullptr;
}

InterfacePtr<IProjectTVDataModel> TreeServerTest::QueryModel(WidgetID panel, WidgetID tree) {
    return InterfacePtr<IProjectTVDataModel>(FindTree(panel, tree), IID_IPROJECTTVDATAMODEL);
}

// Gives the item IDs of the tree's data requests in the order sent, with repeats kept, so a test
// can see what was loaded and how often.
std::vector<std::string> TreeServerTest::TreeRequests() const {
    std::vector<std::string> out;
    for (const std::string& line : server.Log()) {
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object() && entry.value("operation", "") == "CollectDataStringCaller")
            out.push_back(entry["fields"].value("itemID", ""));
    }
    return out;
}

// Changes the store behind the client's back, as do MoveItem and DeleteItem: no request is logged,
// and the tree keeps its old state until it loads again.
void TreeServerTest::RenameItem(const std::string& id, const std::string& name) {
    server.WithStore([&](ServerStore& s) {
        if (StoreItem* item = s.Find(id)) item->name = name;
    });
}

void TreeServerTest::MoveItem(const std::string& id, const std::string& parent) {
    server.WithStore([&](ServerStore& s) { s.Move(id, parent); });
}

void TreeServerTest::DeleteItem(const std::string& id) {
    server.WithStore([&](ServerStore& s) { s.Delete(id); });
}

void PluginSessionTest::SetUp() {
    TreeServerTest::SetUp();
    if (HasFatalFailure()) return;
    // config.ini offers this test's server; the dialog logs the demo user in.
    namespace fs = std::filesystem;
    fs::create_directories(CacheRoot() + "/Zantrix");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the login dialog can read it.
    std::ofstream(CacheRoot() + "/Zantrix/config.ini")
        << "ProjectFolder=" << CacheRoot() << "/projects\nWebHosts=127.0.0.1:" << server.Port();
    DialogStep user{DialogStep::kType, kMTUserNameWidgetID, "demo"};
    DialogStep password{DialogStep::kType, kMTPasswordWidgetID, "zantrix-demo"};
    DialogStep host{DialogStep::kChoose, kMTWebHostDropDownWidgetID, "", 1};
    // The script has to be waiting before the menu is chosen, because the dialog runs inside that
    // call. The empty last step confirms it.
    HostScriptedDialogs::Push(RsrcID(250), {user, password, host, DialogStep{}});
    // The base class has already set "demo". Emptying it makes the check below prove that the
    // dialog's login wrote the name.
    SetSessionValue("Username", "");
    ASSERT_TRUE(HostUI::ChooseMenu(kMTLogInActionID).IsDone());
    ASSERT_EQ(GetSessionValue("Username"), "demo");
    HostAlerts::ClearRecords();
    server.ClearLog();
}

// The pushed answer serves a question the log-off may ask. The project ID is emptied so that the
// next test does not start with this project.
void PluginSessionTest::TearDown() {
    HostAlerts::PushScriptedAnswer(1);
    HostUI::ChooseMenu(kMTLogOffActionID);
    HostAlerts::ClearRecords();
    SetSessionValue("ProjectItemID", "");
    TreeServerTest::TearDown();
}

// Only the first selected node counts. No tree, no selection and a node of another kind all give
// an empty string.
std::string PluginSessionTest::Selected(WidgetID panel, WidgetID tree) {
    InterfacePtr<ITreeViewController> selection(FindTree(panel, tree), IID_ITREEVIEWCONTROLLER);
    const NodeIDList nodes = selection ? selection->GetSelectedItems() : NodeIDList();
    const ProjectTVNodeID* id = nodes.empty() ? nullptr : ProjectTVNodeID::From(nodes.front());
    return id ? id->GetID().GetUTF8String() : std::string();
}

// A negative result of the controller counts as failure, as does a tree that cannot be found.
bool PluginSessionTest::Select(WidgetID panel, WidgetID tree, const std::string& id) {
    InterfacePtr<ITreeViewController> selection(FindTree(panel, tree), IID_ITREEVIEWCONTROLLER);
    return selection && selection->Select(ProjectTVNodeID::Create(PMString(id)), kTrue, kTrue) >= 0;
}

void PluginSessionTest::DeselectAll(WidgetID panel, WidgetID tree) {
    InterfacePtr<ITreeViewController> selection(FindTree(panel, tree), IID_ITREEVIEWCONTROLLER);
    if (selection) selection->DeselectAll(kTrue);
}

// A hidden panel or a missing widget also gives false, so false alone does not prove that the
// widget is there and disabled.
bool PluginSessionTest::IsEnabled(WidgetID panel, WidgetID widget) {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    InterfacePtr<IPanelControlData> data(panels ? panels->GetVisiblePanel(panel) : nullptr, IID_IPANELCONTROLDATA);
    IControlView* view = data ? data->FindWidget(widget, IPanelControlData::kSearchAllLevels) : nullptr;
    return view && view->IsEnabled();
}

// Returns the recorded messages in the order shown. A question with a composed text appears with
// that text, so a test that compares the whole list also rules out extra questions.
std::vector<std::string> PluginSessionTest::AlertKeys() {
    std::vector<std::string> keys;
    for (const AlertRecord& record : HostAlerts::GetRecords()) keys.push_back(record.message.GetUTF8String());
    return keys;
}
