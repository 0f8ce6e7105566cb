#include "MTSettingsButtonEvents.h"

#include "CAlert.h"
#include "ControlData.h"
#include "IStringListControlData.h"
#include "MTGeneralEvents.h"
#include "MTProductFolders.h"
#include "MTSessionKeys.h"
#include "TConfigFileHandler.h"
#include "ZantrixID.h"

namespace {

const char* const kProjectFolderKey = "ProjectFolder";
const char* const kWebHostsKey = "WebHosts";

// The list widget's entries and its selection; both null without the
// widget.
struct ServerList {
    explicit ServerList(const InterfacePtr<IPanelControlData>& panel) {
        IControlView* widget =
            panel ? panel->FindWidget(kMTConnectionsListWidgetID, IPanelControlData::kSearchAllLevels) : nil;
        entries = InterfacePtr<IStringListControlData>(widget, IID_ISTRINGLISTCONTROLDATA);
        selection = InterfacePtr<IDropDownListController>(widget, IID_IDROPDOWNLISTCONTROLLER);
    }
    bool IsThere() const { return entries && selection; }
    int32 Selected() const { return IsThere() ? selection->GetSelected() : IDropDownListController::kNoSelection; }

    InterfacePtr<IStringListControlData> entries;
    InterfacePtr<IDropDownListController> selection;
};

PMString Untranslatable(PMString text) {
    text.SetTranslatable(kFalse);
    return text;
}

}  // namespace

void MTSettingsButtonEvents::AddServerUrl(InterfacePtr<IPanelControlData> panel, PMString url) {
    ServerList list(panel);
    if (!list.IsThere()) return;
    if (list.entries->GetIndex(url) >= 0) {
        CAlert::WarningAlert(PMString("0x149700kMTDomainAlreadyExistsStringKey"));
        return;
    }
    list.entries->AddString(Untranslatable(url));
    list.selection->Select(list.entries->Length() - 1);
}

void MTSettingsButtonEvents::RemoveServerUrl(InterfacePtr<IPanelControlData> panel) {
    ServerList list(panel);
    const int32 selected = list.Selected();
    if (selected < 0) return;
    const int32 at = list.entries->GetIndex(list.entries->GetString(selected));
    if (at >= 0) list.entries->RemoveString(at);
    list.selection->Deselect();
}

void MTSettingsButtonEvents::EditSelectedServerUrl(InterfacePtr<IPanelControlData> panel, PMString url) {
    ServerList list(panel);
    const int32 selected = list.Selected();
    if (selected < 0) return;
    list.entries->SetString(selected, Untranslatable(url));
    list.selection->Select(selected);
}

PMString MTSettingsButtonEvents::GetSelectedHost(InterfacePtr<IPanelControlData> panel) {
    ServerList list(panel);
    const int32 selected = list.Selected();
    return selected < 0 ? PMString() : list.entries->GetString(selected);
}

void MTSettingsButtonEvents::DoSettings() {
    TConfigFileHandler config;
    const IDFile file = MTProductFolders::GetConfigFile(false);
    config.OpenConfig(PMString(file.GetPath().c_str()));
    PMString title("0x149700kMTSettingsMenuKey");
    title.Translate();
    title.SetTranslatable(kFalse);
    PMString folder, hosts;
    if (!MTGeneralEvents().DoChooseCacheFolderDialog(title, config.ReadConfigValue("", kProjectFolderKey),
                                                     config.ReadConfigValue("", kWebHostsKey), &folder, &hosts))
        return;
    MTSessionKeys::SetValue(kProjectFolderKey, folder);
    config.WriteConfigValue("", kProjectFolderKey, folder);
    config.WriteConfigValue("", kWebHostsKey, hosts);
}
