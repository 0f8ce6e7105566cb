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
//   request deadline;
// - the load beside 400 connections that send a request a byte every
//   200 ms (connecting again whenever the server ends one), and beside 64
//   that each ask for 30 downloads of the service description at once
//   (4.7 MB, pipelined) and read none of the answers (opened again when the
//   server gives one up), against the load alone. These hostile clients
//   run on a thread of their own while the load runs.
// The ratios are printed after the runs.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
const size_t kTricklingConnections = 400;
const size_t kNonReadingConnections = 64;
const int kPipelinedDownloads = 30;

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

// Hostile clients of the server, on a thread of their own while they
// last: trickling ones send a request a byte every 200 ms and connect again
// whenever the server ends one (answers it 408, or closes it); non-reading
// ones ask for kPipelinedDownloads downloads at once, through a receive
// buffer of 4 KiB, read nothing, and are opened again when the server
// gives one up.
class HostileClients {
public:
    HostileClients(int port, size_t trickling, size_t nonReading)
        : fPort(port), fTrickling(trickling, -1), fSent(trickling, 0), fNonReading(nonReading, -1) {
        for (int i = 0; i < kPipelinedDownloads; ++i)
            fDownloads += "GET /tessavo/services/zantrixservice.asmx?wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        fRequest =
            "POST /tessavo/services/zantrixservice.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/soap+xml; charset=utf-8\r\nContent-Length: 300\r\n\r\n" +
            std::string(300, ' ');
        Tend();
        fThread = std::thread([this] {
            auto next = std::chrono::steady_clock::now();
            while (!fDone) {
                next += std::chrono::milliseconds(200);
                Tend();
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~HostileClients() {
        fDone = true;
        fThread.join();
        for (int fd : fTrickling) ::close(fd);
        for (int fd : fNonReading) ::close(fd);
    }
    // Every one of them is open (as the last round left them).
    bool AllOpen() const { return fOpen; }

private:
    // A byte more of each trickling one's request; each one the server
    // ended opened again.
    void Tend() {
        bool open = true;
        for (size_t i = 0; i < fTrickling.size(); ++i) {
            int& fd = fTrickling[i];
            char answer[4096];
            const ssize_t n = fd < 0 ? 0 : ::recv(fd, answer, sizeof answer, MSG_DONTWAIT);
            if (fd < 0 || n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                if (fd >= 0) ::close(fd);
                fd = ConnectLoopback(fPort);
                fSent[i] = 0;
            }
            if (fd < 0 ||
                ::send(fd, fRequest.data() + fSent[i]++ % fRequest.size(), 1, MSG_DONTWAIT | MSG_NOSIGNAL) != 1)
                open = false;
        }
        std::vector<pollfd> looks;
        for (int fd : fNonReading) looks.push_back({fd, POLLRDHUP, 0});
        ::poll(looks.data(), looks.size(), 0);
        for (size_t i = 0; i < fNonReading.size(); ++i) {
            int& fd = fNonReading[i];
            if (fd >= 0 && looks[i].revents == 0) continue;
            if (fd >= 0) ::close(fd);
            fd = ConnectLoopback(fPort, 4096);
            if (fd < 0 || ::send(fd, fDownloads.data(), fDownloads.size(), MSG_NOSIGNAL) !=
                              static_cast<ssize_t>(fDownloads.size()))
                open = false;
        }
        fOpen = open;
    }

    int fPort;
    std::vector<int> fTrickling;
    std::vector<size_t> fSent;  // bytes of its request each trickling one has sent
    std::vector<int> fNonReading;
    std::string fRequest, fDownloads;
    std::atomic<bool> fOpen{false};
    std::atomic<bool> fDone{false};
    std::thread fThread;
};

// Made by the first benchmark that needs it; main ends it before the
// process exits, while the host's own state is still alive.
std::unique_ptr<Loopback> gEnv;

Loopback& Env() {
    if (!gEnv) gEnv = std::make_unique<Loopback>();
    return *gEnv;
}

// Before each timed run with idle connections, outside the timing; false
// (the run ended with the error) when they cannot be opened.
bool TopUpIdle(benchmark::State& state, bool withIdle) {
    if (!withIdle) return true;
    state.PauseTiming();
    const bool open = Env().TopUpIdle();
    state.ResumeTiming();
    if (!open) state.SkipWithError("the idle connections could not be opened");
    return open;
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
        if (!TopUpIdle(state, withIdle)) break;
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
// open or none, beside the hostile clients given.
void Loads(benchmark::State& state, bool withIdle, size_t trickling = 0, size_t nonReading = 0) {
    Loopback& env = Env();
    HostileClients hostile(env.server.Port(), trickling, nonReading);
    env.Client()->LogIn("zantrix-demo");
    for (auto _ : state) {
        if (!TopUpIdle(state, withIdle)) break;
        if (!hostile.AllOpen() || !env.Load()) {
            state.SkipWithError(hostile.AllOpen() ? "load failed" : "the hostile clients could not connect");
            break;
        }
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
void BM_LoadBesideTrickling(benchmark::State& state) { Loads(state, false, kTricklingConnections); }
void BM_LoadBesideNonReading(benchmark::State& state) { Loads(state, false, 0, kNonReadingConnections); }

void BM_LoadBare(benchmark::State& state) {
    Bare(state, [](TQuorvane*) { Env().Load(); });
    HostDocuments::CloseAll();
}

BENCHMARK(BM_SmallCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SmallBare)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TreeCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TreeBare)->Unit(benchmark::kMicrosecond)->UseRealTime();
// The loads run long enough for steady times (the first is cold), and for
// the server to judge the trickling connections slow and end most of them
// (2 s), and for them to connect again.
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_LoadBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallCallBehindIdle)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoadBehindIdle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_LoadBesideTrickling)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_LoadBesideNonReading)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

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
    std::printf("beside %zu connections sending a byte every 200 ms / alone: load time ratio %.2f (goal: within 2)\n",
                kTricklingConnections, ratio("BM_LoadBesideTrickling", "BM_Load"));
    std::printf(
        "beside %zu connections reading none of their %d downloads / alone: load time ratio %.2f (goal: within 2)\n",
        kNonReadingConnections, kPipelinedDownloads, ratio("BM_LoadBesideNonReading", "BM_Load"));
    gEnv.reset();
    benchmark::Shutdown();
    return 0;
}
