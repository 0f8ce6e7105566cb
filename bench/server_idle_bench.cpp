// The stand-in server on loopback with 2,000 connections open that send
// nothing (as a crowd of idle or hostile clients would leave them), against
// the same server with none:
// - the load of the sample project in a session (publishing XML with its
//   master and images, and the publishing run);
// - a small operation (GetItemNameByID) through the client.
// The idle connections are topped up before each timed run (the server
// closes those that stay quiet past its request deadline). The ratios are
// printed after the runs.
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchLoopback.h"
#include "BenchSupport.h"
#include "Documents.h"
#include "HostApplication.h"
#include "TPublisher.h"
#include "TQuorvane.h"
#include "ZantrixServer.h"

namespace fs = std::filesystem;

namespace {

const size_t kIdleConnections = 2000;

// A connection to the server on loopback, or -1.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Loopback {
    ZantrixServer server;
    fs::path folder;
    std::vector<int> idle;  // connections that send nothing

    Loopback() {
        // Both ends of every idle connection are in this process.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        folder = fs::temp_directory_path() / ("zx-server-idle-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        StartBenchHost(folder, ZX_BIN_DIR "/Zantrix.so");
        StartBenchServer(&server, ZX_SAMPLE_FIXTURE_DIR);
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
        std::vector<int> open;
        for (int fd : idle) {
            pollfd look{fd, POLLIN | POLLRDHUP, 0};
            if (::poll(&look, 1, 0) == 0)
                open.push_back(fd);
            else
                ::close(fd);
        }
        while (open.size() < kIdleConnections) {
            const int fd = Connect(server.Port());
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

// Runs `step` an iteration, logged in, with the idle connections open or
// none; the idle ones are topped up outside the timing.
template <class Step>
void Run(benchmark::State& state, bool withIdle, Step step) {
    Loopback& env = Env();
    env.CloseIdle();
    env.Client()->LogIn("zantrix-demo");
    for (auto _ : state) {
        if (withIdle) {
            state.PauseTiming();
            if (!env.TopUpIdle()) state.SkipWithError("the idle connections could not be opened");
            state.ResumeTiming();
        }
        if (!step(env)) state.SkipWithError("a call failed");
    }
    env.Client()->LogOut();
    env.CloseIdle();
    env.server.ClearLog();
}

bool LoadStep(Loopback& env) {
    const bool loaded = env.Load();
    // The run's documents close between loads, as a user's would before
    // loading the project again; a closing is cheap next to a load.
    HostDocuments::CloseAll();
    return loaded;
}

bool CallStep(Loopback& env) {
    TQuorvane* client = env.Client();
    PMString answer = client->GetItemNameByID("{PG-1}");
    benchmark::DoNotOptimize(answer);
    return client->LastCallAnswered();
}

void BM_LoadAlone(benchmark::State& state) { Run(state, false, LoadStep); }
void BM_LoadBehindIdle(benchmark::State& state) { Run(state, true, LoadStep); }
void BM_CallAlone(benchmark::State& state) { Run(state, false, CallStep); }
void BM_CallBehindIdle(benchmark::State& state) { Run(state, true, CallStep); }

BENCHMARK(BM_LoadAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBehindIdle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CallAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CallBehindIdle)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("load of the sample project with %zu idle connections open / alone: time ratio %.2f (goal: within 2)\n",
                kIdleConnections, reporter.Ratio("BM_LoadBehindIdle", "BM_LoadAlone"));
    std::printf("GetItemNameByID with %zu idle connections open / alone:         time ratio %.2f (goal: within 2)\n",
                kIdleConnections, reporter.Ratio("BM_CallBehindIdle", "BM_CallAlone"));
    gEnv.reset();
    benchmark::Shutdown();
    return 0;
}
