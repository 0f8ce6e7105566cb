// Log-in and log-off of the plug-in menu, the main panel's language widgets
// and the accessors of config.ini.
#include "MTMenuEvents.h"

#include "Application.h"
#include "CAlert.h"
#include "ControlData.h"
#include "Dialogs.h"
#include "IControlView.h"
#include "ISession.h"
#include "IStringListControlData.h"
#include "LocaleSetting.h"
#include "MTCallFailure.h"
#include "MTDialogController.h"
#include "MTPanelRegistry.h"
#include "MTProductFolders.h"
#include "MTServerAddress.h"
#include "MTSessionKeys.h"
#include "MTWidgetHelper.h"
#include "Panels.h"
#include "TConfigFileHandler.h"
#include "TGeneric.h"
#include "StringTables.h"
#include "TQuorvane.h"
#include "WidgetData.h"
#include "ZantrixID.h"

namespace {

const RsrcID kLogInDialogView = 250;

struct SessionReset {
    const char* key;
    const char* value;
};

// What a log-off resets, in order; every other key keeps its value.
const SessionReset kLogOffResets[] = {
    {"Username", ""},         {"SelectedItemID", ""}, {"SelectedMaster", ""},
    {"ProjectItemID", ""},    {"LanguageIndex", "0"}, {"fromLibraryBrowser", "false"},
    {"fromWorkBox", "false"}, {"dragItemId", ""},     {"ClearMediaPanel", "true"},
    {"cpCommand", ""},        {"cpID", ""},           {"CookiesCollection", ""},
};

InterfacePtr<IDialogMgr> QueryDialogManager() {
    ISession* session = GetExecutionContextSession();
    if (!session) return InterfacePtr<IDialogMgr>();
    InterfacePtr<IApplication> application(session->QueryApplication());
    if (!application) return InterfacePtr<IDialogMgr>();
    return InterfacePtr<IDialogMgr>(application->QueryDialogMgr());
}

// A widget of the main panel, nil when the panel or the widget is missing.
IControlView* FindMainPanelWidget(const WidgetID& widget) {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    IControlView* panel = panels ? panels->GetVisiblePanel(kMTPanelWidgetID) : nil;
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    return data ? data->FindWidget(widget, IPanelControlData::kSearchAllLevels) : nil;
}

// Why a log-in did not succeed, as the client tells it: the server's
// fault (its reason as ^1), the cause of a call without a usable answer
// (MTCallFailure), or a user and password the server does not know.
const char kFaultKey[] = "0x149700kLoginFailedFaultStringKey";
const char kWrongPasswordKey[] = "0x149700kLoginFailedWrongPasswordStringKey";

// The log-in's failure alert: the general text, then the cause on a line
// of its own.
PMString DescribeLogInFailure(const TQuorvane& client, const std::string& url) {
    const PMString server(url.c_str());
    PMString cause;
    switch (client.GetLastCallOutcome()) {
        case TQuorvane::kCallAnswered:
            cause = MTCallFailure::TranslateWith(kWrongPasswordKey, server);
            break;
        case TQuorvane::kCallFault:
            cause = MTCallFailure::TranslateWith(kFaultKey, client.GetLastFaultString());
            break;
        default:
            cause = MTCallFailure::DescribeCause(client, server);
            break;
    }
    PMString message = StringTables::Translate(PMString("0x149700kLoginFailedStringKey"));
    message.Append("\n");
    message.Append(cause);
    message.SetTranslatable(kFalse);
    return message;
}

TQuorvane* GetClient(int languageIndex) {
    return TQuorvane::GetInstance(MTSessionKeys::GetValue("Username"), languageIndex, MTSessionKeys::GetValue("URL"),
                                  MTSessionKeys::GetValue("ProjectFolder"), MTSessionKeys::GetValue("ServerHost"));
}

// One run of the log-in dialog: -1 when it cannot be made or is cancelled,
// 0 when the log-in failed, 1 when it succeeded.
int RunLogInDialog(MTMenuEvents& menu) {
    InterfacePtr<IDialogMgr> manager(QueryDialogManager());
    if (!manager) return -1;
    InterfacePtr<IDialog> dialog(manager->CreateNewDialog(
        RsrcSpec(LocaleSetting::GetLocaleName(), kMTPluginID, kViewRsrcType, kLogInDialogView, kTrue),
        IDialog::kMovableModal, kTrue, kTrue, kFalse));
    if (!dialog) return -1;
    InterfacePtr<IDialogController> controller(dialog, IID_IDIALOGCONTROLLER);
    InterfacePtr<IPanelControlData> panel(dialog, IID_IPANELCONTROLDATA);
    if (!controller || !panel) return -1;
    MTDialogController::SetStatusUserCancelled(false);

    const PMString webHosts = menu.ReadValueFromConfig("WebHosts");
    IControlView* serverView = panel->FindWidget(kMTWebHostDropDownWidgetID, IPanelControlData::kSearchAllLevels);
    InterfacePtr<IDropDownListController> dropDown(serverView, IID_IDROPDOWNLISTCONTROLLER);
    InterfacePtr<IStringListControlData> servers(
        controller->QueryListControlDataInterface(kMTWebHostDropDownWidgetID, panel));
    if (!dropDown || !servers) return -1;
    const int32 selected = dropDown->IsSelected() ? dropDown->GetSelected() : 0;
    servers->Clear(kFalse, kFalse);
    servers->AddString("0x149700kMTSelectWebHostStringKey");
    if (!webHosts.IsEmpty()) TGeneric::SplitStringToStringList(webHosts, servers);
    dropDown->Select(selected);

    dialog->Open(kMTUserNameWidgetID);
    if (MTDialogController::GetStatusUserCancelled()) return -1;

    const PMString user = controller->GetTextControlData(kMTUserNameWidgetID, panel);
    const PMString password = controller->GetTextControlData(kMTPasswordWidgetID, panel);
    const std::string address = controller->GetTextControlData(kMTWebHostDropDownWidgetID, panel).GetUTF8String();
    controller->SetTextControlData(kMTPasswordWidgetID, "", panel);

    const std::string url = MTServerAddress::GetBaseURL(address);
    MTSessionKeys::SetValue("ServerHost", PMString(MTServerAddress::GetServerHost(address).c_str()));
    // A password about to cross the network in the clear is worth a word.
    if (MTServerAddress::IsPlainTextToOtherHost(url)) CAlert::WarningAlert("0x149700kMTPlainHttpLogInStringKey");

    TQuorvane* client = TQuorvane::GetInstance(user, 0, PMString(url.c_str()), MTSessionKeys::GetValue("ProjectFolder"),
                                               MTSessionKeys::GetValue("ServerHost"));
    if (!client || !client->LogIn(password)) {
        CAlert::ErrorAlert(client ? DescribeLogInFailure(*client, url) : PMString("0x149700kLoginFailedStringKey"));
        return 0;
    }
    // The password is never kept in the session store, which is saved to
    // disk: its key stays, empty.
    MTSessionKeys::SetValue("Username", user);
    MTSessionKeys::SetValue("Password", "");
    MTSessionKeys::SetValue("URL", PMString(url.c_str()));
    menu.ChangeMenuToLogOff();
    const int32 language = client->GetUserDefaultLanguage();
    PMString index;
    index.AppendNumber(language < 0 ? 0 : language);
    MTSessionKeys::SetValue("LanguageIndex", index);
    CAlert::InformationAlert("0x149700kMTMenuEvents4StringKey");
    return 1;
}

}  // namespace

bool MTMenuEvents::DoLogInDialog() {
    for (;;) {
        const int outcome = RunLogInDialog(*this);
        if (outcome != 0) return outcome > 0;
    }
}

bool MTMenuEvents::DoLogOff() {
    if (CAlert::ModalAlert("0x149700kLogOffStringKey", "Yes", "No", "", 2, 4) == 2) return false;
    TQuorvane* client = TQuorvane::GetInstance(MTSessionKeys::GetValue("Username"), 0, MTSessionKeys::GetValue("URL"),
                                               PMString(), PMString());
    if (client) client->LogOut();
    for (const SessionReset& reset : kLogOffResets) MTSessionKeys::SetValue(reset.key, reset.value);

    // Every panel empties its tree (nobody is logged on now) ...
    MTPanelRegistry::RefreshProjectContext(kMTPanelWidgetID, PMString());
    MTPanelRegistry::RefreshProjectContext(kLBPanelWidgetID, PMString());
    MTPanelRegistry::RefreshProjectContext(kCBPanelWidgetID, PMString());
    MTPanelRegistry::RefreshProjectContext(kEBPanelWidgetID, PMString());
    MTPanelRegistry::RefreshProjectContext(kWBPanelWidgetID, PMString());
    MTPanelRegistry::RefreshProjectContext(kIVPanelWidgetID, PMString());
    ChangeMenuToLogOn();
    // ... and disables its buttons.
    MTWidgetHelper::DisableButtonsOfPanels({kMTPanelWidgetID, kLBPanelWidgetID, kCBPanelWidgetID,
                                            kCBFieldsTreeViewWidgetID, kWBPanelWidgetID, kIVPanelWidgetID,
                                            kRVPanelWidgetID});
    return true;
}

void MTMenuEvents::SetLanguageWidgets(int languageIndex) {
    TQuorvane* client = GetClient(languageIndex);
    if (!client) return;
    IControlView* flag = FindMainPanelWidget(kMTLanguageFlagWidgetID);
    InterfacePtr<ISysFileData> picture(flag, IID_ISYSFILEDATA);
    if (picture) {
        picture->Set(FileUtils::PMStringToIDFile(client->DownloadCountryFlag()));
        flag->Invalidate();
    }
    PMString name = client->GetLanguageByIndex(languageIndex);
    name.SetTranslatable(kFalse);
    InterfacePtr<ITextControlData> text(FindMainPanelWidget(kMTLanguageNameWidgetID), IID_ITEXTCONTROLDATA);
    if (text) text->SetString(name, kTrue, kTrue);
}

PMString MTMenuEvents::ReadValueFromConfig(const PMString& key) {
    TConfigFileHandler handler;
    if (!handler.OpenConfig(FileUtils::IDFileToPMString(MTProductFolders::GetConfigFile(false)))) return PMString();
    return handler.ReadConfigValue("Zantrix", key);
}

bool MTMenuEvents::WriteValueToConfig(const PMString& key, const PMString& value) {
    const IDFile config = MTProductFolders::GetConfigFile(true);
    if (!FileUtils::DoesFileExist(config)) {
        // Created new: never through a link or over anything at the path.
        FILE* file = FileUtils::OpenFile(config, "wx");
        if (file) std::fclose(file);
    }
    // a file that could not be made or opened is told by the write
    TConfigFileHandler handler;
    handler.OpenConfig(FileUtils::IDFileToPMString(config));
    return handler.WriteConfigValue("Zantrix", key, value);
}
