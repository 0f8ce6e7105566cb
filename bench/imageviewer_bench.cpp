// The image viewer's thumbnail grid on media folders of 200 and 2,000
// images served by the stand-in server on loopback, with the host and the
// plug-in loaded: filling the grid (first with every thumbnail
// downloaded, then from the cache) and scrolling it to the end with the
// wheel's larger step, each as a cost per thumbnail. The cost must follow
// the thumbnails shown, not grow with the folder: the ratio of the cost
// per thumbnail at 2,000 to that at 200 is at most 1.3.
// Then, as a Google Benchmark, the time to the first picture of the grid
// when the user selects a media folder of 200 and of 20,000 images with an
// empty thumbnail cache (the selection, the grid filled, the panel's dump
// and its picture): the ratio of 20,000 to 200 is at most 1.5.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchPlugInHost.h"
#include "GraphicsPort.h"
#include "HostTreeViews.h"
#include "HostUI.h"
#include "IVGridPanorama.h"
#include "IPanelControlData.h"
#include "IVListBoxHelper.h"
#include "PanelPicture.h"
#include "Panels.h"
#include "ScaleReport.h"
#include "ZantrixID.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSizes[] = {200, 2000};
constexpr int kLargeFolder = 20000;  // with the folder of 200, for the first picture

std::string FolderID(int size) { return "{MF-" + std::to_string(size) + "}"; }

// fixture.json: one media folder per size, each image's thumbnail the
// same small picture.
void WriteFixture(const fs::path& folder, const fs::path& picture) {
    fs::create_directories(folder / "files");
    fs::copy_file(picture, folder / "files" / "thumb.png", fs::copy_options::overwrite_existing);
    std::ofstream out(folder / "fixture.json");
    out << "{\"users\": [{\"name\": \"demo\", \"password\": \"zantrix-demo\"}],\n"
        << "\"settings\": {\"imagesLibraryStartNode\": \"{M}\"}, \"items\": [\n";
    out << "{\"id\": \"{M}\", \"name\": \"Media\", \"template\": \"Media folder\"}";
    for (int size : {kSizes[0], kSizes[1], kLargeFolder}) {
        out << ",\n{\"id\": \"" << FolderID(size) << "\", \"parent\": \"{M}\", \"name\": \"Folder " << size
            << "\", \"template\": \"Media folder\"}";
        for (int i = 0; i < size; ++i)
            out << ",\n{\"id\": \"{MD-" << size << "-" << i << "}\", \"parent\": \"" << FolderID(size)
                << "\", \"name\": \"Image " << i << "\", \"template\": \"P_Media\", \"media\": \"thumb.png\", "
                << "\"thumbnail\": \"thumb.png\", \"fields\": {\"Extension\": \"png\"}}";
    }
    out << "\n]}\n";
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Costs {
    double download = 0, empty = 1e9, fill = 1e9, scroll = 1e9;  // per thumbnail, best of the runs
    int wheelTurns = 0;
};

// The wheel's larger step down until the grid stops moving; the turns.
int ScrollToEnd() {
    int turns = 0;
    for (PMReal last = -1; IVGridScrolling::GetPosition(IVGridWidgets().fScrollPanel) != last; ++turns) {
        last = IVGridScrolling::GetPosition(IVGridWidgets().fScrollPanel);
        HostUI::TurnWheel(kIVPanelWidgetID, -1, kTrue);
    }
    return turns;
}

int CountThumbnails() {
    InterfacePtr<IPanelControlData> list(IVGridWidgets().fListPanel, IID_IPANELCONTROLDATA);
    return list ? list->Length() : 0;
}

// Selecting the folder in the media tree (after the library's root, which
// holds no images and empties the grid), as the user does: the plug-in
// fills the grid.
void SelectFolder(const std::string& folder) {
    HostTreeViews::ActOnNode(HostTreeViews::Act::kSelect, kIVTreeViewWidgetID, "{M}");
    if (!HostTreeViews::ActOnNode(HostTreeViews::Act::kSelect, kIVTreeViewWidgetID, folder).IsDone())
        std::fprintf(stderr, "the folder %s cannot be selected\n", folder.c_str());
}

// The grid makes the thumbnails of the rows in reach when filled and the
// rest as it scrolls: filling and scrolling to the end makes them all.
Costs Measure(int size, int runs) {
    Costs c;
    auto start = std::chrono::steady_clock::now();
    SelectFolder(FolderID(size));
    ScrollToEnd();
    c.download = Seconds(start) / size;
    if (CountThumbnails() != size) std::fprintf(stderr, "folder of %d: %d thumbnails\n", size, CountThumbnails());
    for (int run = 0; run < runs; ++run) {
        start = std::chrono::steady_clock::now();
        IVListBoxHelper().RemoveAll();
        c.empty = std::min(c.empty, Seconds(start) / size);
        start = std::chrono::steady_clock::now();
        SelectFolder(FolderID(size));
        ScrollToEnd();
        c.fill = std::min(c.fill, Seconds(start) / size);
        IVGridScrolling::ResetScroll(IVGridWidgets().fScrollPanel);
        start = std::chrono::steady_clock::now();
        c.wheelTurns = ScrollToEnd();
        c.scroll = std::min(c.scroll, Seconds(start) / size);
    }
    return c;
}

fs::path gThumbnailCache;

// Selecting a media folder with an empty thumbnail cache, to the first
// picture of the panel.
void BM_FirstGridPicture(benchmark::State& state) {
    const std::string folder = FolderID(static_cast<int>(state.range(0)));
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kIVPanelWidgetID));
    if (!panel) return state.SkipWithError("no image viewer");
    for (auto _ : state) {
        state.PauseTiming();
        // The library's root holds no images: the grid empties.
        HostTreeViews::ActOnNode(HostTreeViews::Act::kSelect, kIVTreeViewWidgetID, "{M}");
        std::error_code ec;
        fs::remove_all(gThumbnailCache, ec);
        state.ResumeTiming();
        if (!HostTreeViews::ActOnNode(HostTreeViews::Act::kSelect, kIVTreeViewWidgetID, folder).IsDone())
            return state.SkipWithError("the folder cannot be selected");
        benchmark::DoNotOptimize(HostUI::DumpPanel(panel).ToJSON());
        GraphicsSurface surface(static_cast<int32>(panel->GetFrame().Width()),
                                static_cast<int32>(panel->GetFrame().Height()));
        HostPanelPicture::DrawPanel(panel, &surface);
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_picture"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = bench::PeakMemoryMiB();
}

// Wall time: the server answers on threads of its own.
BENCHMARK(BM_FirstGridPicture)->Arg(kSizes[0])->Arg(kLargeFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path folder = fs::temp_directory_path() / ("zx-imageviewer-bench-" + std::to_string(getpid()));
    WriteFixture(folder / "fixture", ZX_SOURCE_DIR "/samples/server/files/chair_low.png");
    BenchPlugInHost host;
    if (!host.Start(folder, ZX_BIN_DIR "/Zantrix.so")) return 1;
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    panels->ShowPanelByWidgetID(kIVPanelWidgetID);

    // The panel's tree and grid are the plug-in's, which talks through its
    // own client: logged in, the plug-in fills the media tree.
    if (!host.LogInPlugIn(folder)) return 1;
    gThumbnailCache = folder / "projects" / ("127.0.0.1" + std::to_string(host.server.Port())) / "ImageViewer";
    // Emptying a grid of 200 takes some 50 us and is timed once a run: the
    // best of fifteen runs, not five, keeps its ratio from following the
    // machine's load.
    const int runs = std::getenv("ZX_IMAGEVIEWER_BENCH_RUNS") ? std::atoi(std::getenv("ZX_IMAGEVIEWER_BENCH_RUNS")) : 15;
    Costs costs[2];
    for (int i = 0; i < 2; ++i) {
        costs[i] = Measure(kSizes[i], runs);
        std::printf(
            "folder of %d images: per thumbnail filled and scrolled to the end %.1f us downloaded, %.1f us from the "
            "cache, emptying %.2f us, "
            "scrolling to the end %.2f us (%d wheel turns)\n",
            kSizes[i], costs[i].download * 1e6, costs[i].fill * 1e6, costs[i].empty * 1e6, costs[i].scroll * 1e6,
            costs[i].wheelTurns);
    }
    std::printf(
        "per thumbnail at 2,000 over 200: downloaded %.2f, from the cache %.2f, emptying %.2f, scrolling %.2f (goal at most 1.3)\n",
        costs[1].download / costs[0].download, costs[1].fill / costs[0].fill, costs[1].empty / costs[0].empty,
        costs[1].scroll / costs[0].scroll);

    bench::ScaleReporter reporter("per_picture", "picture");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("goal: BM_FirstGridPicture at %d over %d at most 1.5\n", kLargeFolder, kSizes[0]);
    benchmark::Shutdown();
    host.Stop();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
