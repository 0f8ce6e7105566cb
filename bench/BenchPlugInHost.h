// The host with the plug-in loaded and the stand-in server on a fixture
// folder, on loopback, with the session of the user "demo" and the client
// logged in (BenchLoopback.h). For the benchmarks that run the plug-in's
// own code.
#pragma once
#include <filesystem>
#include <fstream>

#include "BenchLoopback.h"
#include "HostUI.h"
#include "IMTFacade.h"
#include "RecordedUIEvents.h"
#include "ZantrixID.h"

class BenchPlugInHost {
public:
    // Starts both below the folder (the fixture in folder/fixture); false
    // with the reason on standard error when one does not start or the
    // log-in fails.
    bool Start(const std::filesystem::path& folder, const char* plugin) {
        if (!StartBenchHost(folder, plugin) || !StartBenchServer(&server, (folder / "fixture").string())) return false;
        client = LogInBenchSession(server, folder / "projects");
        return client != nullptr;
    }
    // Logs the plug-in in through its own dialog, as a user does (its
    // client is its own, apart from the bench's): config.ini offers the
    // server. False, with the reason on standard error, when it fails.
    bool LogInPlugIn(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder / "host" / "Zantrix");
        std::ofstream(folder / "host" / "Zantrix" / "config.ini")
            << "ProjectFolder=" << (folder / "projects").string() << "\nWebHosts=127.0.0.1:" << server.Port();
        HostScriptedDialogs::Push(RsrcID(250),
                                  {DialogStep{DialogStep::kType, kMTUserNameWidgetID, "demo"},
                                   DialogStep{DialogStep::kType, kMTPasswordWidgetID, "zantrix-demo"},
                                   DialogStep{DialogStep::kChoose, kMTWebHostDropDownWidgetID, "", 1}, DialogStep{}});
        HostUI::ChooseMenu(kMTLogInActionID);
        InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
        if (facade && facade->GetValueFromKey("Username") == PMString("demo")) return true;
        std::fprintf(stderr, "the plug-in did not log in\n");
        return false;
    }
    void Stop() {
        if (client) client->LogOut();
        server.Stop();
        HostApplication::Get().Quit();
    }

    ZantrixServer server;
    TQuorvane* client = nullptr;
};
