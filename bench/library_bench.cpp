// Selecting nodes in the library browser with the host and the plug-in
// loaded, against the stand-in server on loopback: 1,000 master snippets
// of one folder selected one after another, each selection running the
// tree's selection observer (the server's existence check, the session
// keys) and the library's enabling of its thirteen buttons. The time per
// selection is set against the time of the server round trips the
// selections make, measured in the same run (best of 5 each); the goal is
// at most 1.5.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchLoopback.h"
#include "HostApplication.h"
#include "HostUI.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "Panels.h"
#include "RecordedAlerts.h"
#include "RecordedUIEvents.h"
#include "ProjectTVTree.h"
#include "TQuorvane.h"
#include "ZantrixServer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSnippets = 1000;
constexpr int kRuns = 5;

std::string SnippetID(int i) { return "{S-" + std::to_string(i) + "}"; }

void WriteFixture(const fs::path& folder) {
    fs::create_directories(folder / "files");
    std::ofstream out(folder / "fixture.json");
    out << "{\"users\": [{\"name\": \"demo\", \"password\": \"zantrix-demo\"}],\n"
        << "\"settingGroups\": {\"librariesSettings\": {\"1\": \"{LIB}\"}},\n\"items\": [\n"
        << "{\"id\": \"{LIB}\", \"name\": \"Library\", \"template\": \"Library folder\"},\n"
        << "{\"id\": \"{L-MS}\", \"parent\": \"{LIB}\", \"name\": \"Master snippets\", "
           "\"template\": \"Master snippets folder\"}";
    for (int i = 0; i < kSnippets; ++i)
        out << ",\n{\"id\": \"" << SnippetID(i) << "\", \"parent\": \"{L-MS}\", \"name\": \"Snippet " << i
            << "\", \"template\": \"P_MasterSnippet\"}";
    out << "\n]}\n";
}

std::string GetKey(const char* key) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    return facade ? facade->GetValueFromKey(key).GetUTF8String() : std::string();
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / ("zx-library-bench-" + std::to_string(getpid()));
    WriteFixture(folder / "fixture");
    ZantrixServer server;
    if (!StartBenchHost(folder, ZX_BIN_DIR "/Zantrix.so") || !StartBenchServer(&server, (folder / "fixture").string()))
        return 1;
    // The plug-in logs in through its own dialog (its client is its own);
    // the bench's client logs in too, for the round trips alone.
    fs::create_directories(folder / "host" / "Zantrix");
    std::ofstream(folder / "host" / "Zantrix" / "config.ini")
        << "ProjectFolder=" << (folder / "projects").string() << "\nWebHosts=127.0.0.1:" << server.Port();
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    if (panels) panels->ShowPanelByWidgetID(kLBPanelWidgetID);
    HostScriptedDialogs::Push(RsrcID(250),
                              {DialogStep{DialogStep::kType, kMTUserNameWidgetID, "demo"},
                               DialogStep{DialogStep::kType, kMTPasswordWidgetID, "zantrix-demo"},
                               DialogStep{DialogStep::kChoose, kMTWebHostDropDownWidgetID, "", 1}, DialogStep{}});
    HostUI::ChooseMenu(kMTLogInActionID);
    TQuorvane* client =
        TQuorvane::GetInstance("demo", 0, PMString("http://127.0.0.1:" + std::to_string(server.Port()) + "/"),
                               PMString((folder / "projects").string()), "bench");
    ProjectTVTree tree(kLBPanelWidgetID, kLBTreeViewWidgetID);
    if (GetKey("Username") != "demo" || !client->LogIn("zantrix-demo") || !tree.IsComplete() ||
        tree.model->GetChildCount("{L-MS}") != kSnippets) {
        std::fprintf(stderr, "no log-in or no library tree with the snippets\n");
        for (const std::string& line : server.Log()) std::fprintf(stderr, "%s\n", line.substr(0, 300).c_str());
        return 1;
    }
    tree.view->ExpandNode(ProjectTVNodes::Make("{L-MS}"), kFalse);

    const int runs = std::getenv("ZX_LIBRARY_BENCH_RUNS") ? std::atoi(std::getenv("ZX_LIBRARY_BENCH_RUNS")) : kRuns;
    double bestSelect = 1e9, bestTrips = 1e9;
    size_t requests = 0;
    for (int run = 0; run < runs; ++run) {
        server.ClearLog();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSnippets; ++i)
            tree.selection->Select(ProjectTVNodes::Make(PMString(SnippetID(i))), kTrue, kFalse);
        bestSelect = std::min(bestSelect, Seconds(start));
        requests = server.Log().size();
        if (GetKey("SelectedItemID") != SnippetID(kSnippets - 1)) {
            std::fprintf(stderr, "the selections did not reach the observer\n");
            return 1;
        }
        // The same round trips alone: the existence check of each node.
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSnippets; ++i) client->CheckIfItemExist(PMString(SnippetID(i)));
        bestTrips = std::min(bestTrips, Seconds(start));
    }
    std::printf(
        "selecting %d library nodes: %.3f ms a selection, %.2f server requests each; the round trips alone "
        "%.3f ms: ratio %.2f (goal at most 1.5)\n",
        kSnippets, bestSelect * 1e3 / kSnippets, static_cast<double>(requests) / kSnippets, bestTrips * 1e3 / kSnippets,
        bestSelect / bestTrips);

    client->LogOut();
    HostAlerts::PushScriptedAnswer(1);
    HostUI::ChooseMenu(kMTLogOffActionID);
    server.Stop();
    HostApplication::Get().Quit();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
