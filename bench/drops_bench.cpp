// Text fields dropped one after another onto a page, 100 and 1,000 of them,
// each making a new bound frame filled by the stand-in server's rendering
// (the render call and the download of the rendered file), against the
// bare exchange of the same requests replayed on plain sockets, each on a
// new connection, as the client sends each of its calls and downloads.
// Prints the time per drop over its round trips at each count (goal: at
// most 1.5) and the cost per drop at 1,000 over that at 100 (goal: at most
// 1.3: nothing walks every frame per drop).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "Documents.h"
#include "BenchLoopback.h"
#include "HostApplication.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "Layers.h"
#include "LayoutContext.h"
#include "LayoutGeometry.h"
#include "MTDocumentContext.h"
#include "MTFieldDrop.h"
#include "PageItems.h"
#include "Spreads.h"
#include "TQuorvane.h"
#include "ZantrixServer.h"

namespace fs = std::filesystem;

namespace {

struct Loopback {
    ZantrixServer server;
    fs::path folder;

    Loopback() {
        folder = fs::temp_directory_path() / ("zx-drops-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        StartBenchHost(folder, ZX_BIN_DIR "/Zantrix.so");
        StartBenchServer(&server, ZX_DROPS_FIXTURE_DIR, true);
        LogInBenchSession(server, folder / "Projects");
    }
    ~Loopback() {
        HostDocuments::CloseAll();
        server.Stop();
        HostApplication::Get().Quit();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// Made by the first benchmark that needs it; main ends it before the
// process exits, while the host's own state is still alive.
std::unique_ptr<Loopback> gEnv;

Loopback& Env() {
    if (!gEnv) gEnv = std::make_unique<Loopback>();
    return *gEnv;
}

// What one run of n drops took: the drops, and the bare exchange of the
// requests each drop made, replayed right after it.
struct Timing {
    double drops = 0, bare = 0;
    size_t requests = 0;
};
std::map<int, Timing> gBest;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A new front document in a layout window with n text fields dropped onto
// its page and the pasteboard around it, a new frame each, each drop's
// requests replayed bare right after it; false when a drop made no frame.
bool DropFields(int n, Timing* timing) {
    Loopback& env = Env();
    HostDocuments::CloseAll();
    const UIDRef document = HostLayout::NewDocument();
    const UIDRef page(document.GetDataBase(), HostPages::GetNthPage(document, 0));
    MTDropPlace place;
    place.layout = HostLayoutGeometry::GetFrontLayout();
    place.document = document;
    place.page = page;
    place.spread = UIDRef(document.GetDataBase(), HostSpreads::GetSpreadOf(page));
    place.spreadLayer = HostLayoutGeometry::GetActiveSpreadLayer(place.layout);
    place.client = MTDocumentContext::GetClient();
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(page);
    const MTFieldDrag drag{PMString("Price"), PMString("Price"), PMString("{PR-1}"), PMString("Garden chair")};
    MTFieldDrop drop;
    env.server.ClearLog();
    for (int i = 0; i < n; ++i) {
        place.point = PMPoint(bounds.Left() + 60 + (i % 40) * 120, bounds.Top() + 60 + (i / 40) * 120);
        const Clock::time_point start = Clock::now();
        drop.Drop(place, drag, PMString("Text"));
        const Clock::time_point dropped = Clock::now();
        const std::vector<std::string> requests = env.server.RawRequests();
        env.server.ClearLog();
        const Clock::time_point replay = Clock::now();
        for (const std::string& r : requests)
            if (!BareExchange(env.server.Port(), r)) return false;
        const Clock::time_point replayed = Clock::now();
        env.server.ClearLog();
        timing->drops += Seconds(start, dropped);
        timing->bare += Seconds(replay, replayed);
        timing->requests += requests.size();
    }
    int made = 0;
    for (int32 l = 0; l < HostPageItems::CountChildren(place.spread); ++l)
        made +=
            HostPageItems::CountChildren(UIDRef(document.GetDataBase(), HostPageItems::GetNthChild(place.spread, l)));
    return made == n;
}

void Drops(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Timing timing;
        if (!DropFields(n, &timing)) {
            state.SkipWithError("a drop made no frame");
            break;
        }
        state.SetIterationTime(timing.drops);
        Timing& best = gBest[n];
        if (best.drops == 0 || timing.drops / timing.bare < best.drops / best.bare) best = timing;
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("FieldDrops", Drops)
        ->Arg(100)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    const Timing& small = gBest[100];
    const Timing& large = gBest[1000];
    if (small.drops > 0 && large.drops > 0) {
        std::printf("round trips per drop: %.1f\n", static_cast<double>(large.requests) / 1000.0);
        const auto print = [](const char* count, int n, const Timing& t) {
            std::printf(
                "%s field drops / bare exchange of their requests, a new connection a request: time ratio %.2f "
                "(goal: at most 1.5; %.2f ms a drop against %.2f ms)\n",
                count, t.drops / t.bare, t.drops * 1000.0 / n, t.bare * 1000.0 / n);
        };
        print("100", 100, small);
        print("1,000", 1000, large);
        std::printf("cost per drop at 1,000 drops / at 100 drops: %.2f\n",
                    (large.drops / 1000.0) / (small.drops / 100.0));
    }
    std::fflush(stdout);
    gEnv.reset();
    benchmark::Shutdown();
    return 0;
}
