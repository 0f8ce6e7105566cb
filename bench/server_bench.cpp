// The stand-in server on loopback, through the client, against a bare HTTP
// exchange of the same request bytes (replayed on a plain socket, session
// cookie included, while that session is open: every replayed answer must
// be a 200, not the refusal of a closed session):
// - a small operation (GetItemNameByID);
// - a tree data answer of 1,000 records (CollectDataString);
// - the load of the sample project in a session (publishing XML with its
//   master and images, and the publishing run) against the bare exchange
//   of all its requests;
// - the small operation and the load with 2,000 connections open that send
//   nothing (as a crowd of idle or hostile clients would leave them),
//   against the same with none. The idle connections are topped up before
//   each timed run: the server closes those that stay quiet past its
//   request deadline.
// The ratios are printed after the runs.
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "BenchLoopback.h"
#include "Documents.h"
#include "HostApplication.h"
#include "TPublisher.h"
#include "TQuorvane.h"
#include "ZantrixServer.h"

namespace fs = std::filesystem;

namespace {

const int kTreeRecords = 1000;
const size_t kIdleConnections = 2000;

struct Loopback {
    ZantrixServer server;
    fs::path folder;
    std::string treeIds;
    std::vector<int> idle;  // connections that send nothing

    Loopback() {
        // Both ends of every idle connection are in this process.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        folder = fs::temp_directory_path() / ("zx-server-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        StartBenchHost(folder, ZX_BIN_DIR "/Zantrix.so");
        StartBenchServer(&server, ZX_SAMPLE_FIXTURE_DIR, true);
        server.WithStore([this](ServerStore& s) {
            for (int i = 0; i < kTreeRecords; ++i)
                treeIds += (i ? "|" : "") + s.Create("{C-ROOT}", "P_Product", "Product " + std::to_string(i), "");
        });
    }
    ~Loopback() {
        CloseIdle();
        server.Stop();
        HostApplication::Get().Quit();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    TQuorvane* Client() {
        return TQuorvane::GetInstance("demo", 0, PMString(server.BaseURL().c_str()),
                                      PMString((folder / "Projects").string().c_str()), "bench");
    }
    template <class F>
    std::vector<std::string> Record(F f) {
        server.ClearLog();
        f();
        return server.RawRequests();
    }
    // The sample project's publishing XML and its run, in the client's session.
    bool Load() {
        const PMString xml = Client()->BuildXML("{P-CATALOG}", 0, 0);
        TPublisher publisher;
        const PMString result = xml.IsEmpty() ? PMString() : publisher.Publish(xml, 0, PMString(), PMString(), 0);
        return !result.IsEmpty();
    }
    // Opens idle connections until kIdleConnections are open, in place of
    // those the server closed, and waits until the server holds them all;
    // false when it cannot.
    bool TopUpIdle() {
        std::vector<pollfd> looks;
        for (int fd : idle) looks.push_back({fd, POLLIN | POLLRDHUP, 0});
        ::poll(looks.data(), looks.size(), 0);
        std::vector<int> open;
        for (const pollfd& look : looks) {
            if (look.revents == 0)
                open.push_back(look.fd);
            else
                ::close(look.fd);
        }
        while (open.size() < kIdleConnections) {
            const int fd = ConnectLoopback(server.Port());
            if (fd < 0) break;
            open.push_back(fd);
        }
        idle = std::move(open);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server.IdleConnections() < idle.size() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return idle.size() == kIdleConnections && server.IdleConnections() >= kIdleConnections;
    }
    void CloseIdle() {
        for (int fd : idle) ::close(fd);
        idle.clear();
    }
};

// Made by the first benchmark that needs it; main ends it before the
// process exits, while the host's own state is still alive.
std::unique_ptr<Loopback> gEnv;

Loopback& Env() {
    if (!gEnv) gEnv = std::make_unique<Loopback>();
    return *gEnv;
}

// Before each timed run with idle connections, outside the timing.
void TopUpIdle(benchmark::State& state, bool withIdle) {
    if (!withIdle) return;
    state.PauseTiming();
    if (!Env().TopUpIdle()) state.SkipWithError("the idle connections could not be opened");
    state.ResumeTiming();
}

// The requests of one call, recorded in a session of their own and replayed
// bare while it is open.
template <class Call>
void Bare(benchmark::State& state, Call call) {
    Loopback& env = Env();
    TQuorvane* client = env.Client();
    client->LogIn("zantrix-demo");
    const std::vector<std::string> requests = env.Record([&] { call(client); });
    if (requests.empty()) state.SkipWithError("nothing recorded");
    for (const std::string& r : requests) {
        std::string answer;
        if (!BareExchange(env.server.Port(), r, &answer) || answer.compare(0, 12, "HTTP/1.1 200") != 0)
            state.SkipWithError("a replayed request was not answered 200");
    }
    for (auto _ : state) {
        for (const std::string& r : requests)
            if (!BareExchange(env.server.Port(), r)) state.SkipWithError("exchange failed");
    }
    client->LogOut();
    env.server.ClearLog();
}

// One wrapper call per iteration, logged in, with the idle connections
// open or none.
template <class Call>
void Through(benchmark::State& state, Call call, bool withIdle = false) {
    Loopback& env = Env();
    TQuorvane* client = env.Client();
    client->LogIn("zantrix-demo");
    for (auto _ : state) {
        TopUpIdle(state, withIdle);
        PMString answer = call(client);
        benchmark::DoNotOptimize(answer);
        if (!client->LastCallAnswered()) state.SkipWithError("call failed");
    }
    client->LogOut();
    env.CloseIdle();
    env.server.ClearLog();
}

PMString SmallCall(TQuorvane* client) { return client->GetItemNameByID("{PG-1}"); }

void BM_SmallCall(benchmark::State& state) { Through(state, SmallCall); }
void BM_SmallCallBehindIdle(benchmark::State& state) { Through(state, SmallCall, true); }

void BM_SmallBare(benchmark::State& state) {
    Bare(state, [](TQuorvane* client) { client->GetItemNameByID("{PG-1}"); });
}

void BM_TreeCall(benchmark::State& state) {
    const PMString ids(Env().treeIds.c_str());
    Through(state, [&](TQuorvane* client) { return client->CollectDataString(ids, 0, 0, 1); });
}

void BM_TreeBare(benchmark::State& state) {
    const PMString ids(Env().treeIds.c_str());
    Bare(state, [&](TQuorvane* client) { client->CollectDataString(ids, 0, 0, 1); });
}

// The load of the sample project per iteration, with the idle connections
// open or none.
void Loads(benchmark::State& state, bool withIdle) {
    Loopback& env = Env();
    env.Client()->LogIn("zantrix-demo");
    for (auto _ : state) {
        TopUpIdle(state, withIdle);
        if (!env.Load()) state.SkipWithError("load failed");
        // the run's documents close between loads, as a user's would before
        // loading the project again (a run does not write over open ones)
        state.PauseTiming();
        HostDocuments::CloseAll();
        state.ResumeTiming();
    }
    env.Client()->LogOut();
    env.CloseIdle();
    env.server.ClearLog();
}

void BM_Load(benchmark::State& state) { Loads(state, false); }
void BM_LoadBehindIdle(benchmark::State& state) { Loads(state, true); }

void BM_LoadBare(benchmark::State& state) {
    Bare(state, [](TQuorvane*) { Env().Load(); });
    HostDocuments::CloseAll();
}

BENCHMARK(BM_SmallCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SmallBare)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TreeCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TreeBare)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallCallBehindIdle)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoadBehindIdle)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* a, const char* b) { return reporter.Ratio(a, b); };
    auto perSecond = [&](const char* a) { return reporter.PerSecond(a); };
    std::printf("GetItemNameByID round trips per second: %.0f through the client, %.0f bare; time ratio %.2f\n",
                perSecond("BM_SmallCall"), perSecond("BM_SmallBare"), ratio("BM_SmallCall", "BM_SmallBare"));
    std::printf("tree data of %d records per second:     %.0f through the client, %.0f bare; time ratio %.2f\n",
                kTreeRecords, perSecond("BM_TreeCall"), perSecond("BM_TreeBare"), ratio("BM_TreeCall", "BM_TreeBare"));
    std::printf("load of the sample project / bare exchange of its requests: time ratio %.2f\n",
                ratio("BM_Load", "BM_LoadBare"));
    std::printf(
        "with %zu idle connections open / alone: GetItemNameByID time ratio %.2f, load time ratio %.2f "
        "(goal: within 2)\n",
        kIdleConnections, ratio("BM_SmallCallBehindIdle", "BM_SmallCall"), ratio("BM_LoadBehindIdle", "BM_Load"));
    gEnv.reset();
    benchmark::Shutdown();
    return 0;
}
