// The server trees on a project of 100,111 items (a project of 10 books,
// each of 10 pages folders of 1,000 pages) served by the stand-in server
// on loopback, with the host and the plug-in loaded:
// - opening the project (the root, then the count of every row laid out:
//   the root's children) and expanding one book (its ten folders laid
//   out): requests and records fetched, against the size of the project;
// - expanding a pages folder of 1,000 pages (its children fetched in one
//   request and laid out: each child's ID and count asked), against the
//   server's answer time for the same request in the same run (best of
//   25 each); the goal is at most 1.5;
// - the memory the model takes per node loaded.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchPlugInHost.h"
#include "IControlView.h"
#include "IMTFacade.h"
#include "IPanelControlData.h"
#include "ISession.h"
#include "Panels.h"
#include "ProjectTVDataModel.h"
#include "TQuorvane.h"
#include "ZantrixServer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBooks = 10, kFolders = 10, kPages = 1000;
constexpr int kRuns = 25;

std::string FolderID(int b, int f) { return "{F-" + std::to_string(b) + "-" + std::to_string(f) + "}"; }

// fixture.json of the project; the number of items.
int WriteFixture(const fs::path& folder) {
    fs::create_directories(folder / "files");
    std::ofstream out(folder / "fixture.json");
    out << "{\"users\": [{\"name\": \"demo\", \"password\": \"zantrix-demo\"}], \"items\": [\n";
    out << "{\"id\": \"{P}\", \"name\": \"Big project\", \"template\": \"P_Project\"}";
    int items = 1;
    for (int b = 0; b < kBooks; ++b) {
        const std::string book = "{B-" + std::to_string(b) + "}";
        out << ",\n{\"id\": \"" << book << "\", \"parent\": \"{P}\", \"name\": \"Book " << b
            << "\", \"template\": \"P_Book\"}";
        ++items;
        for (int f = 0; f < kFolders; ++f) {
            out << ",\n{\"id\": \"" << FolderID(b, f) << "\", \"parent\": \"" << book << "\", \"name\": \"Pages " << f
                << "\", \"template\": \"Pages folder\"}";
            ++items;
            for (int p = 0; p < kPages; ++p) {
                out << ",\n{\"id\": \"{G-" << b << "-" << f << "-" << p << "}\", \"parent\": \"" << FolderID(b, f)
                    << "\", \"name\": \"Page " << p << "\", \"template\": \"P_Page\"}";
                ++items;
            }
        }
    }
    out << "\n]}\n";
    return items;
}

IControlView* ProjectTreeWidget() {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    InterfacePtr<IPanelControlData> data(panels ? panels->GetVisiblePanel(kMTPanelWidgetID) : nullptr,
                                         IID_IPANELCONTROLDATA);
    return data ? data->FindWidget(kMTTreeViewWidgetID, IPanelControlData::kSearchAllLevels) : nullptr;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The rows of an expanded node laid out: each child's ID and its count.
void LayOut(IProjectTVDataModel& model, const PMString& id) {
    const int32 n = model.GetChildCount(id);
    for (int32 i = 0; i < n; ++i) model.GetChildCount(model.GetNthChildItemID(id, i));
}

size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / ("zx-trees-bench-" + std::to_string(getpid()));
    const int items = WriteFixture(folder / "fixture");
    BenchPlugInHost host;
    if (!host.Start(folder, ZX_BIN_DIR "/Zantrix.so")) return 1;
    ZantrixServer& server = host.server;
    TQuorvane* client = host.client;
    IControlView* widget = ProjectTreeWidget();
    if (!widget) {
        std::fprintf(stderr, "no project tree\n");
        return 1;
    }

    // Opening the project and expanding one book.
    {
        ProjectTVDataModel model(widget);
        server.ClearLog();
        auto start = std::chrono::steady_clock::now();
        model.Rebuild("{P}", false, false, kCallerProjectTree, false);
        LayOut(model, "{P}");
        const double open = Seconds(start);
        const size_t openRequests = server.Log().size();
        server.ClearLog();
        start = std::chrono::steady_clock::now();
        LayOut(model, "{B-0}");
        const double expand = Seconds(start);
        std::printf(
            "project of %d items: opening %.1f ms, %zu requests; expanding a book of %d folders "
            "(%d pages below them) %.1f ms, %zu requests\n",
            items, open * 1e3, openRequests, kFolders, kFolders * kPages, expand * 1e3, server.Log().size());
    }

    // Expanding a folder of 1,000 pages against the server's answer for it.
    const std::string folderID = FolderID(kBooks - 1, kFolders - 1);
    PMString childIds;
    {
        ProjectTVDataModel model(widget);
        model.Rebuild(PMString(folderID), false, false, kCallerProjectTree, false);
        childIds = model.GetNode(PMString(folderID))->GetChildIds();
    }
    double bestServer = 1e9, bestExpand = 1e9;
    size_t perNode = 0;
    const int runs = std::getenv("ZX_TREES_BENCH_RUNS") ? std::atoi(std::getenv("ZX_TREES_BENCH_RUNS")) : kRuns;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        const PMString answer = client->CollectDataString(childIds, 0, 0, kCallerProjectTree);
        bestServer = std::min(bestServer, Seconds(start));
        if (answer.IsEmpty()) std::fprintf(stderr, "empty answer\n");

        ProjectTVDataModel model(widget);
        model.Rebuild(PMString(folderID), false, false, kCallerProjectTree, false);
        const size_t before = HeapInUse();
        start = std::chrono::steady_clock::now();
        LayOut(model, PMString(folderID));
        bestExpand = std::min(bestExpand, Seconds(start));
        perNode = (HeapInUse() - before) / kPages;
    }
    std::printf("expanding a folder of %d pages: %.2f ms, the server's answer %.2f ms: ratio %.2f (goal at most 1.5)\n",
                kPages, bestExpand * 1e3, bestServer * 1e3, bestExpand / bestServer);
    std::printf("memory per node loaded: %zu bytes\n", perNode);

    host.Stop();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
