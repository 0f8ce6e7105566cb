// The image viewer's thumbnail grid on media folders of 200 and 2,000
// images served by the stand-in server on loopback, with the host and the
// plug-in loaded: filling the grid (first with every thumbnail
// downloaded, then from the cache) and scrolling it to the end with the
// wheel's larger step, each as a cost per thumbnail. The cost must follow
// the thumbnails shown, not grow with the folder: the ratio of the cost
// per thumbnail at 2,000 to that at 200 is at most 1.3.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchPlugInHost.h"
#include "HostUI.h"
#include "IVGridPanorama.h"
#include "IVListBoxHelper.h"
#include "Panels.h"
#include "ZantrixID.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSizes[] = {200, 2000};

std::string FolderID(int size) { return "{MF-" + std::to_string(size) + "}"; }

// fixture.json: one media folder per size, each image's thumbnail the
// same small picture.
void WriteFixture(const fs::path& folder, const fs::path& picture) {
    fs::create_directories(folder / "files");
    fs::copy_file(picture, folder / "files" / "thumb.png", fs::copy_options::overwrite_existing);
    std::ofstream out(folder / "fixture.json");
    out << "{\"users\": [{\"name\": \"demo\", \"password\": \"zantrix-demo\"}], \"items\": [\n";
    out << "{\"id\": \"{M}\", \"name\": \"Media\", \"template\": \"Media folder\"}";
    for (int size : kSizes) {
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

Costs Measure(int size, int runs) {
    Costs c;
    IVListBoxHelper grid;
    auto start = std::chrono::steady_clock::now();
    if (grid.FillThumbnailsList(PMString(FolderID(size)), PMString()) != size)
        std::fprintf(stderr, "folder of %d: not every record came\n", size);
    c.download = Seconds(start) / size;
    for (int run = 0; run < runs; ++run) {
        start = std::chrono::steady_clock::now();
        grid.RemoveAll();
        c.empty = std::min(c.empty, Seconds(start) / size);
        start = std::chrono::steady_clock::now();
        grid.FillThumbnailsList(PMString(FolderID(size)), PMString());
        c.fill = std::min(c.fill, Seconds(start) / size);
        int turns = 0;
        start = std::chrono::steady_clock::now();
        for (PMReal last = -1; IVGridScrolling::GetPosition(IVGridWidgets().fScrollPanel) != last; ++turns) {
            last = IVGridScrolling::GetPosition(IVGridWidgets().fScrollPanel);
            HostUI::TurnWheel(kIVPanelWidgetID, -1, kTrue);
        }
        c.scroll = std::min(c.scroll, Seconds(start) / size);
        c.wheelTurns = turns;
    }
    return c;
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / ("zx-imageviewer-bench-" + std::to_string(getpid()));
    WriteFixture(folder / "fixture", ZX_SOURCE_DIR "/samples/server/files/chair_low.png");
    BenchPlugInHost host;
    if (!host.Start(folder, ZX_BIN_DIR "/Zantrix.so")) return 1;
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    panels->ShowPanelByWidgetID(kIVPanelWidgetID);

    const int runs = std::getenv("ZX_IMAGEVIEWER_BENCH_RUNS") ? std::atoi(std::getenv("ZX_IMAGEVIEWER_BENCH_RUNS")) : 5;
    Costs costs[2];
    for (int i = 0; i < 2; ++i) {
        costs[i] = Measure(kSizes[i], runs);
        std::printf(
            "folder of %d images: per thumbnail %.1f us downloaded, %.1f us from the cache, emptying %.2f us, "
            "scrolling to the end %.2f us (%d wheel turns)\n",
            kSizes[i], costs[i].download * 1e6, costs[i].fill * 1e6, costs[i].empty * 1e6, costs[i].scroll * 1e6,
            costs[i].wheelTurns);
    }
    std::printf(
        "per thumbnail at 2,000 over 200: downloaded %.2f, from the cache %.2f, emptying %.2f, scrolling %.2f (goal at most 1.3)\n",
        costs[1].download / costs[0].download, costs[1].fill / costs[0].fill, costs[1].empty / costs[0].empty,
        costs[1].scroll / costs[0].scroll);

    host.Stop();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
