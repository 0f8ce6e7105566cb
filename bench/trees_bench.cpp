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
// - the memory the model takes per node loaded;
// - the answer of a chain step at depth 100 and at depth 10,000 (the node's
//   record, which carries its whole path).
// Then, as Google Benchmarks on the project panel's tree (view, model and
// server together), each step what a session step with pictures costs:
// the user's act, the tree's dump, the panel's dump and its picture:
// - expanding a folder of 1,000 and of 100,000 pages (their records held
//   since the folder was laid out): the cost per shown row at 100,000 over
//   that at 1,000, goal at most 1.3;
// - a chain of folders expanded a step at a time, at depth 100 and at
//   depth 10,000: the cost per step at 10,000 over that at 100, goal at
//   most 1.3; and the heap each level of the chain keeps.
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
#include "GraphicsPort.h"
#include "HostTreeViews.h"
#include "HostUI.h"
#include "IControlView.h"
#include "ITreeViewMgr.h"
#include "PanelPicture.h"
#include "ProjectTVNodeID.h"
#include "ScaleReport.h"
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
// The wide folders and the chain (its steps go this far below the depth
// measured).
constexpr int kWide[] = {1000, 100000};
constexpr int kChainDepths[] = {100, 10000};
constexpr int kChainSteps = 20;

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
    // The wide folders: a root, a folder, its pages.
    for (int n : kWide) {
        const std::string root = "{WR-" + std::to_string(n) + "}", folder = "{WF-" + std::to_string(n) + "}";
        out << ",\n{\"id\": \"" << root << "\", \"name\": \"Wide " << n << "\", \"template\": \"P_Project\"}";
        out << ",\n{\"id\": \"" << folder << "\", \"parent\": \"" << root
            << "\", \"name\": \"Folder\", \"template\": \"Pages folder\"}";
        for (int p = 0; p < n; ++p)
            out << ",\n{\"id\": \"{WP-" << n << "-" << p << "}\", \"parent\": \"" << folder << "\", \"name\": \"Page "
                << p << "\", \"template\": \"P_Page\"}";
    }
    // The chain: each folder the only child of the one above.
    const int levels = kChainDepths[1] + kChainSteps + 2;
    out << ",\n{\"id\": \"{C-0}\", \"name\": \"Level 0\", \"template\": \"P_Project\"}";
    for (int i = 1; i < levels; ++i)
        out << ",\n{\"id\": \"{C-" << i << "}\", \"parent\": \"{C-" << i - 1 << "}\", \"name\": \"Level " << i
            << "\", \"template\": \"Folder\"}";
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

ZantrixServer* gServer = nullptr;

IControlView* ProjectPanel() {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    return panels ? panels->GetVisiblePanel(kMTPanelWidgetID) : nullptr;
}

// What a session step shows of the panel: the act, then the tree's dump,
// the panel's dump (the session's test for a changed panel) and its
// picture; false when the act was not done.
bool Step(HostTreeViews::Act act, const std::string& node) {
    const UIResult done = HostTreeViews::ActOnNode(act, kMTTreeViewWidgetID, node);
    if (!done.IsDone()) {
        std::fprintf(stderr, "%s\n", done.reason.c_str());
        return false;
    }
    IControlView* panel = ProjectPanel();
    benchmark::DoNotOptimize(HostTreeViews::DumpTree(ProjectTreeWidget()).ToJSON());
    benchmark::DoNotOptimize(HostUI::DumpPanel(panel).ToJSON());
    const PMRect frame = panel->GetFrame();
    GraphicsSurface surface(static_cast<int32>(frame.Width()), static_cast<int32>(frame.Height()));
    HostPanelPicture::DrawPanel(panel, &surface);
    return true;
}

// The project tree rebuilt from the root and laid out.
bool OpenTree(const std::string& root) {
    IControlView* tree = ProjectTreeWidget();
    InterfacePtr<IProjectTVDataModel> model(tree, IID_IPROJECTTVDATAMODEL);
    InterfacePtr<ITreeViewMgr> view(tree, UseDefaultIID());
    if (!model || !view) return false;
    model->Rebuild(PMString(root.c_str()), false, false, kCallerProjectTree, false);
    view->ChangeRoot(kTrue);
    return true;
}

// The rows the tree shows: its height over a row's.
int32 ShownRows() {
    InterfacePtr<ITreeViewMgr> view(ProjectTreeWidget(), UseDefaultIID());
    IControlView* row = view && view->GetRowCount() > 0 ? view->GetWidgetOfNode(view->GetNodeAtRow(0)) : nullptr;
    const PMReal height = row && row->GetFrame().Height() > 0 ? row->GetFrame().Height() : PMReal(18);
    return static_cast<int32>(std::ceil(ProjectTreeWidget()->GetFrame().Height() / height));
}

void SetCostPerShownRow(benchmark::State& state, const char* name, int32 rows) {
    state.SetComplexityN(state.range(0));
    state.counters[name] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = bench::PeakMemoryMiB();
}

// Expanding a folder of range(0) pages and collapsing it again.
void BM_ExpandWideFolder(benchmark::State& state) {
    const std::string n = std::to_string(state.range(0)), folder = "{WF-" + n + "}";
    if (!OpenTree("{WR-" + n + "}")) return state.SkipWithError("no project tree");
    InterfacePtr<ITreeViewMgr> view(ProjectTreeWidget(), UseDefaultIID());
    // Once untimed, so that the first case does not also pay for what a
    // first picture loads (fonts).
    if (!Step(HostTreeViews::Act::kExpand, folder)) return state.SkipWithError("the folder was not expanded");
    view->CollapseNode(ProjectTVNodeID::Create(PMString(folder.c_str())));
    for (auto _ : state) {
        if (!Step(HostTreeViews::Act::kExpand, folder)) return state.SkipWithError("the folder was not expanded");
        state.PauseTiming();
        view->CollapseNode(ProjectTVNodeID::Create(PMString(folder.c_str())));
        state.ResumeTiming();
    }
    SetCostPerShownRow(state, "cost", ShownRows());
    OpenTree("");
}

// A step down the chain at depth range(0): expanding the deepest folder
// shown, whose one child then shows.
void BM_ExpandChainStep(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    gServer->ClearLog();
    const size_t before = HeapInUse();
    if (!OpenTree("{C-0}")) return state.SkipWithError("no project tree");
    InterfacePtr<ITreeViewMgr> view(ProjectTreeWidget(), UseDefaultIID());
    // Down to the depth at once: the expansion of the folders below the
    // first is kept, then expanding the first lays them all out.
    for (int i = depth - 1; i >= 1; --i)
        view->ExpandNode(ProjectTVNodeID::Create(PMString(("{C-" + std::to_string(i) + "}").c_str())));
    if (view->GetRowCount() != depth + 1) return state.SkipWithError("the chain was not laid out");
    gServer->ClearLog();
    // Signed: the heap may have shrunk since (the last tree went).
    state.counters["heap_per_level"] =
        (static_cast<double>(HeapInUse()) - static_cast<double>(before)) / static_cast<double>(depth);
    int next = depth;
    for (auto _ : state)
        if (!Step(HostTreeViews::Act::kExpand, "{C-" + std::to_string(next++) + "}"))
            return state.SkipWithError("the step was not done");
    SetCostPerShownRow(state, "cost", 1);
    OpenTree("");
}

// Wall time: the server answers on threads of its own.
BENCHMARK(BM_ExpandWideFolder)
    ->Arg(kWide[0])
    ->Arg(kWide[1])
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_ExpandChainStep)
    ->Arg(kChainDepths[0])
    ->Arg(kChainDepths[1])
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kChainSteps)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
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

    // What of a chain step is the answer alone (the server, the transport
    // and the client's parse; best of 25): the answer carries the node's
    // whole path, so it grows with the depth.
    for (int depth : kChainDepths) {
        const PMString child(("{C-" + std::to_string(depth + 1) + "}").c_str());
        double best = 1e9;
        size_t size = 0;
        for (int run = 0; run < std::max(runs, 1); ++run) {
            const auto start = std::chrono::steady_clock::now();
            const PMString answer = client->CollectDataString(child, 0, 0, kCallerProjectTree);
            best = std::min(best, Seconds(start));
            size = answer.GrabUTF16Buffer().size();
        }
        std::printf("a chain step's answer at depth %d: %.3f ms, %zu characters\n", depth, best * 1e3, size);
    }

    // The panel's tree is the plug-in's, which talks through its own client.
    if (!host.LogInPlugIn(folder)) return 1;
    gServer = &server;
    bench::ScaleReporter reporter("cost", "unit");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "goals: BM_ExpandWideFolder's cost per shown row at 100000 over 1000 at most 1.3; BM_ExpandChainStep's cost "
        "per step at depth 10000 over 100 at most 1.3\n");
    benchmark::Shutdown();
    host.Stop();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
