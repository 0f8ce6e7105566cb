/*
 * Edits the server list while the settings dialog is open, and runs the menu command that opens
 * that dialog. The list commands reach the widget through a ServerList; those that change the list
 * update the string entries first and then have the tree view show them again. A row's node
 * carries its URL and a row number that starts at 1, while entry positions start at 0, so the
 * commands convert between the two. DoSettings does not touch the widget: it hands the dialog the
 * stored values and stores what comes back.
 */
#include "MTSettingsButtonEvents.h"

#include "CAlert.h"
#include "ControlData.h"
#include "IStringListControlData.h"
#include "ITreeViewController.h"
#include "ITreeViewMgr.h"
#include "MTConnectionsNodeID.h"
#include "MTGeneralEvents.h"
#include "MTProductFolders.h"
#include "MTSessionKeys.h"
#include "TConfigFileHandler.h"
#include "ZantrixID.h"

namespace {

const char* const kProjectFolderKey = "ProjectFolder";
const char* const kWebHostsKey = "WebHosts";

// The list widget's entries, its view and its selection; all null without
// the widget.
struct ServerList {
    explicit ServerList(const InterfacePtr<IPanelControlData>& panel) {
        IControlView* widget =
            panel ? panel->FindWidget(kMTConnectionsListWidgetID, IPanelControlData::kSearchAllLevels) : nil;
        entries = InterfacePtr<IStringListControlData>(widget, IID_ISTRINGLISTCONTROLDATA);
        view = InterfacePtr<ITreeViewMgr>(widget, IID_ITREEVIEWMGR);
        selection = InterfacePtr<ITreeViewController>(widget, IID_ITREEVIEWCONTROLLER);
    }
    bool IsThere() const { return entries && view && selection; }
    // The selected row when exactly one is selected; else the invalid node ID.
    NodeID SelectedOne() const {
        if (!IsThere()) return NodeID();
        const NodeIDList selected = selection->GetSelectedItems();
        // The node's type is checked too, so a null from MTConnectionsNodeID::From tells the
        // callers of a missing widget as well as of no or several selected rows.
        return selected.size() == 1 && MTConnectionsNodeID::From(selected.front()) ? selected.front() : NodeID();
    }
    // The list shows the entries again; the rows still there stay selected.
    void ShowEntries() const { view->ChangeRoot(kFalse); }

    InterfacePtr<IStringListControlData> entries;
    InterfacePtr<ITreeViewMgr> view;
    InterfacePtr<ITreeViewController> selection;
};

// Works on its own copy, so the caller's string keeps its flag. A URL is shown as it is, not
// looked up as a string key.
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
    list.ShowEntries();
    // After the append, Length() is the new row's number: with two entries before, it is 3, and
    // the URL is at position 2.
    list.selection->Select(MTConnectionsNodeID::Create(Untranslatable(url), list.entries->Length()));
}

void MTSettingsButtonEvents::RemoveServerUrl(InterfacePtr<IPanelControlData> panel) {
    ServerList list(panel);
    const NodeID node = list.SelectedOne();
    const MTConnectionsNodeID* selected = MTConnectionsNodeID::From(node);
    if (!selected) return;
    // The selected row's own entry; a copy of it elsewhere in the list stays.
    const int32 own = selected->GetIndex() - 1;
    // The row's position counts only if it is in range and still holds the row's URL; otherwise
    // the text is searched for. With entries a, b, a and row 3 selected, own is 2 and holds a, so
    // position 2 goes, where a search could have found position 0.
    const int32 at = own >= 0 && own < list.entries->Length() && list.entries->GetString(own) == selected->GetURL()
                         ? own
                         : list.entries->GetIndex(selected->GetURL());
    // Deselected while the row still has its entry, so that the selection does not outlast it.
    list.selection->DeselectAll(kFalse);
    if (at >= 0) list.entries->RemoveString(at);
    list.view->ChangeRoot(kTrue);
}

void MTSettingsButtonEvents::EditSelectedServerUrl(InterfacePtr<IPanelControlData> panel, PMString url) {
    ServerList list(panel);
    const NodeID node = list.SelectedOne();
    const MTConnectionsNodeID* selected = MTConnectionsNodeID::From(node);
    if (!selected) return;
    const int32 index = selected->GetIndex();
    // The view hears that the old node goes while the entry still has the text that node carries.
    list.view->BeforeNodeDelete(node);
    if (index >= 1 && index <= list.entries->Length()) list.entries->SetString(index - 1, Untranslatable(url));
    list.ShowEntries();
    // The URL is part of the node, so the edited row needs a new one, with the same number.
    list.selection->Select(MTConnectionsNodeID::Create(Untranslatable(url), index));
}

PMString MTSettingsButtonEvents::GetSelectedHost(InterfacePtr<IPanelControlData> panel) {
    const NodeID node = ServerList(panel).SelectedOne();
    const MTConnectionsNodeID* selected = MTConnectionsNodeID::From(node);
    return selected ? selected->GetURL() : PMString();
}

void MTSettingsButtonEvents::DoSettings() {
    TConfigFileHandler config;
    const IDFile file = MTProductFolders::GetConfigFile(false);
    config.OpenConfig(PMString(file.GetPath().c_str()));
    PMString title("0x149700kMTSettingsMenuKey");
    title.Translate();
    title.SetTranslatable(kFalse);
    PMString folder, hosts;
    // Cancelling leaves before the first write, so the session and config.ini keep their values.
    if (!MTGeneralEvents().DoChooseCacheFolderDialog(title, config.ReadConfigValue("", kProjectFolderKey),
                                                     config.ReadConfigValue("", kWebHostsKey), &folder, &hosts))
        return;
    MTSessionKeys::SetValue(kProjectFolderKey, folder);
    config.WriteConfigValue("", kProjectFolderKey, folder);
    config.WriteConfigValue("", kWebHostsKey, hosts);
}
