// MTStartupShutdown: the plug-in's start-up and shut-down service. Start-up
// resets the session store to a logged-off state, puts the menu into its
// logged-off, low-resolution state, makes sure config.ini exists and copies
// its project folder into the store; it never calls the server. Shut-down
// logs the user off the server when one is logged on.
#include "CAlert.h"
#include "IDFile.h"
#include "ISession.h"
#include "InterfaceFactory.h"
#include "MTMenuEvents.h"
#include "MTProductFolders.h"
#include "MTSessionKeys.h"
#include "TConfigFileHandler.h"
#include "TQuorvane.h"
#include "ZantrixID.h"

#include <cstdio>
#include <string>

namespace {

struct SessionDefault {
    const char* key;
    const char* value;
};

// The keys every start resets, in the order they are written.
const SessionDefault kSessionDefaults[] = {
    {"Username", ""},
    {"URL", ""},
    {"Password", ""},
    {"ServerHost", ""},
    {"ProjectFolder", ""},
    {"SelectedItemID", ""},
    {"SelectedMaster", ""},
    {"ProjectItemID", ""},
    {"LanguageIndex", "0"},
    {"fromLibraryBrowser", "false"},
    {"fromWorkBox", "false"},
    {"dragItemId", ""},
    {"cpCommand", ""},
    {"cpID", ""},
    {"PrevIVPanel", "0"},
    {"PrevIVItemId", ""},
    {"ClearMediaPanel", "true"},
    {"CookiesCollection", ""},
};

// A first start: the file is created new (never through a link or over
// anything standing at its path) and given the projects folder and the
// local server, without a final line break.
void CreateConfigFile(const IDFile& config) {
    FILE* file = FileUtils::OpenFile(config, "wx");
    IDFile projects = MTProductFolders::GetCachedDataFolder(MTProductFolders::GetProjectsFolderName(), true);
    TConfigFileHandler handler;
    if (file && handler.OpenConfig(FileUtils::IDFileToPMString(config))) {
        const std::string text = "ProjectFolder=" + projects.GetPath() + "\n" + "WebHosts=localhost";
        std::fwrite(text.data(), 1, text.size(), file);
    }
    if (file) std::fclose(file);
}

}  // namespace

class MTStartupShutdown : public CPMUnknown<IStartupShutdownService> {
public:
    explicit MTStartupShutdown(IPMUnknown* boss) : CPMUnknown<IStartupShutdownService>(boss) {}
    ~MTStartupShutdown() override = default;

    void Startup() override {
        for (const SessionDefault& d : kSessionDefaults) MTSessionKeys::SetValue(d.key, d.value);
        MTSessionKeys::SetSessionStarted(true);
        MTMenuEvents menu;
        menu.ChangeMenuToLogOn();
        menu.DoUseLowRes();

        const IDFile config = MTProductFolders::GetConfigFile(true);
        if (!FileUtils::DoesFileExist(config)) CreateConfigFile(config);
        TConfigFileHandler handler;
        if (handler.OpenConfig(FileUtils::IDFileToPMString(config))) {
            MTSessionKeys::SetValue("ProjectFolder", handler.ReadConfigValue("Zantrix", "ProjectFolder"));
            menu.ChangeMenuToLogOn();
        } else {
            CAlert::WarningAlert("0x149700kMTStartUpShutDown1StringKey");
        }
    }

    void Shutdown() override {
        MTSessionKeys::SetSessionStarted(false);
        const PMString url = MTSessionKeys::GetValue("URL");
        const PMString username = MTSessionKeys::GetValue("Username");
        if (username.IsEmpty()) return;
        TQuorvane* client = TQuorvane::GetInstance(username, 0, url, PMString(), PMString());
        if (client) client->LogOut();
    }
};

HOST_REGISTER_IMPL(MTStartupShutdown, kMTStartupShutdownImpl)
