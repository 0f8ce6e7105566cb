#include "TreeTestSupport.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "IControlView.h"
#include "IMTFacade.h"
#include "IPanelControlData.h"
#include "ISession.h"
#include "MTConnectionSettings.h"
#include "Panels.h"
#include "TQuorvane.h"

namespace {

class TreeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        MTConnectionSettings::SetConnectTimeoutMs(2000);
        MTConnectionSettings::SetReceiveTimeoutMs(5000);
        cache = std::make_unique<TempDir>();
        host = std::make_unique<ScopedHost>(cache->Path());
    }
    void TearDown() override {
        host.reset();
        cache.reset();
    }
    std::unique_ptr<TempDir> cache;
    std::unique_ptr<ScopedHost> host;
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TreeEnvironment);

}  // namespace

std::string GetSessionValue(const char* key) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    return facade ? facade->GetValueFromKey(key).GetUTF8String() : std::string("<no store>");
}

void SetSessionValue(const char* key, const std::string& value) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    if (facade) facade->SetKeyValuePair(key, PMString(value));
}

void TreeServerTest::SetUp() {
    ZantrixServerOptions options;
    options.fixture = ZX_TREES_FIXTURE_DIR;
    std::string error;
    ASSERT_TRUE(server.Start(options, &error)) << error;
    SetSessionValue("Username", "demo");
    SetSessionValue("LanguageIndex", "0");
    SetSessionValue("URL", server.BaseURL());
    SetSessionValue("ServerHost", "trees.test");
    SetSessionValue("ProjectFolder", ::testing::TempDir());
    TQuorvane* client =
        TQuorvane::GetInstance("demo", 0, PMString(server.BaseURL()), PMString(::testing::TempDir()), "trees.test");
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
    for (const auto& [panel, tree] : trees)
        if (InterfacePtr<IProjectTVDataModel> model = QueryModel(panel, tree)) model->ClearTree();
    TQuorvane::ReleaseInstance();
    server.Stop();
}

IControlView* TreeServerTest::FindTree(WidgetID panel, WidgetID tree) {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    IControlView* panelView = panels ? panels->GetVisiblePanel(panel) : nullptr;
    InterfacePtr<IPanelControlData> data(panelView, IID_IPANELCONTROLDATA);
    return data ? data->FindWidget(tree, IPanelControlData::kSearchAllLevels) : nullptr;
}

InterfacePtr<IProjectTVDataModel> TreeServerTest::QueryModel(WidgetID panel, WidgetID tree) {
    return InterfacePtr<IProjectTVDataModel>(FindTree(panel, tree), IID_IPROJECTTVDATAMODEL);
}

std::vector<std::string> TreeServerTest::TreeRequests() const {
    std::vector<std::string> out;
    for (const std::string& line : server.Log()) {
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object() && entry.value("operation", "") == "CollectDataStringCaller")
            out.push_back(entry["fields"].value("itemID", ""));
    }
    return out;
}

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
