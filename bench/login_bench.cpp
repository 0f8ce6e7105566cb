// A log-in and log-off cycle through `layout-host session` with the
// plug-in (the dialog typed, OK, the log-in with the language widgets, the
// log-off question answered "Yes") against the stand-in server, and the
// bare round trips that those cycles make: the same request bytes,
// recorded by the server during the session, replayed on plain loopback
// sockets with the session cookie of each replayed log-in. The replay runs
// on connections kept as the client keeps them (the SOAP calls on one, a
// new one after each log-out; the downloads on another), and, for the
// figures measured before the client kept its connections, on a new
// connection a request. The session's time counts from the line of the
// first cycle's last step to the line of the last cycle's last step (so
// the host's start, the first cycle's flag download and the quit are left
// out); the replay covers the requests of the same cycles. Prints the time
// per cycle of each and the session's over the kept-alive replay's, on
// average and best against best (the user-interface layer's share: at
// most 1.20 is the goal), then over the replay on new connections.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ZantrixServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const int kCycles = 30;
const int kStepsPerCycle = 4;

// The best time per cycle of each (the machine may be shared).
double gBestSession = 0, gBestBare = 0, gBestKept = 0;
void KeepBest(double& best, double seconds) {
    if (best <= 0 || seconds < best) best = seconds;
}

struct Environment {
    ZantrixServer server;
    fs::path folder;
    std::string script;
    std::vector<std::string> cycleRequests;  // of cycles 2 to kCycles, recorded by the last session

    Environment() {
        folder = fs::temp_directory_path() / ("zx-login-bench-" + std::to_string(getpid()));
        fs::create_directories(folder / "cache" / "Zantrix");
        fs::create_directories(folder / "projects");
        ZantrixServerOptions options;
        options.fixture = ZX_SAMPLE_FIXTURE_DIR;
        options.keepRawRequests = true;
        std::string error;
        if (!server.Start(options, &error)) std::fprintf(stderr, "server: %s\n", error.c_str());
        std::ofstream(folder / "cache" / "Zantrix" / "config.ini")
            << "ProjectFolder=" << (folder / "projects").string() << "\nWebHosts=" << server.BaseURL();
        script = (folder / "cycles.session").string();
        std::ofstream out(script);
        for (int i = 0; i < kCycles; ++i)
            out << "dialog 0xFA type kMTUserNameWidgetID demo; type kMTPasswordWidgetID zantrix-demo; "
                   "choose kMTWebHostDropDownWidgetID 1; ok\n"
                << "menu kMTLogInActionID\n"
                << "answer 1\n"
                << "menu kMTLogOffActionID\n";
    }
    ~Environment() {
        server.Stop();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Environment& Env() {
    static Environment env;
    return env;
}

// Runs the session with its transcript on a pipe: the seconds from the
// line of step kStepsPerCycle to that of the last step; -1 when it failed.
double RunSession() {
    Environment& env = Env();
    // ZX_BENCH_HOST_DIR names another build's layout-host (and the plug-in
    // beside it), to time two builds side by side against the same replay.
    const char* other = std::getenv("ZX_BENCH_HOST_DIR");
    const std::string bin = other && *other ? other : ZX_BIN_DIR;
    std::vector<std::string> args = {bin + "/layout-host", "--cache-root", (env.folder / "cache").string(), "session",
                                     env.script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    std::chrono::steady_clock::time_point first, last;
    bool sawFirst = false, sawLast = false;
    char* line = nullptr;
    size_t capacity = 0;
    while (in && getline(&line, &capacity, in) > 0) {
        long long step = -1;
        if (!std::strstr(line, "\"result\"") || std::sscanf(line, "{\"step\": %lld,", &step) != 1) continue;
        if (step == kStepsPerCycle) first = std::chrono::steady_clock::now(), sawFirst = true;
        if (step == kCycles * kStepsPerCycle) last = std::chrono::steady_clock::now(), sawLast = true;
        if (step > 0 && !std::strstr(line, "\"result\": \"ok\"")) sawLast = false;
    }
    std::free(line);
    if (in) std::fclose(in);
    int status = 1;
    if (spawned) waitpid(pid, &status, 0);
    if (!spawned || status != 0 || !sawFirst || !sawLast) return -1;
    return std::chrono::duration<double>(last - first).count();
}

// The value of the session cookie in the bytes ("" when none), after `key`.
std::string CookieValue(const std::string& bytes, const std::string& key) {
    const size_t at = bytes.find(key);
    if (at == std::string::npos) return std::string();
    const size_t start = at + key.size();
    return bytes.substr(start, bytes.find_first_of(";\r\n", start) - start);
}

// Replays the requests, each on a new connection or on the connections
// kept as the client keeps them: each log-in's answer gives the cookie
// that the following requests carry in place of the recorded one.
bool Replay(const std::vector<std::string>& requests, bool keptAlive) {
    const int port = Env().server.Port();
    KeptAliveReplay kept;
    std::string cookie, answer;
    for (std::string request : requests) {
        const std::string recorded = CookieValue(request, "ZXSESSION=");
        if (!recorded.empty() && !cookie.empty()) request.replace(request.find(recorded), recorded.size(), cookie);
        if (!(keptAlive ? kept.Exchange(port, request, &answer) : BareExchange(port, request, &answer))) return false;
        const std::string given = CookieValue(answer, "Set-Cookie: ZXSESSION=");
        if (!given.empty()) cookie = given;
    }
    return true;
}

void BM_LogInCycleSession(benchmark::State& state) {
    Environment& env = Env();
    for (auto _ : state) {
        env.server.ClearLog();
        const double seconds = RunSession();
        if (seconds <= 0) {
            state.SkipWithError("the session did not log in and off");
            return;
        }
        state.SetIterationTime(seconds / (kCycles - 1));
        KeepBest(gBestSession, seconds / (kCycles - 1));
        // The requests of cycles 2 to the last: from the second log-in on,
        // up to the last log-off.
        const std::vector<std::string> raw = env.server.RawRequests();
        std::vector<std::string> cycles;
        int logIns = 0;
        for (const std::string& r : raw) {
            if (r.find("LogIn>") != std::string::npos || r.find(":LogIn ") != std::string::npos) ++logIns;
            if (logIns >= 2) cycles.push_back(r);
        }
        env.cycleRequests = cycles;
    }
}

void ReplayCycles(benchmark::State& state, bool keptAlive, double* best) {
    Environment& env = Env();
    if (env.cycleRequests.empty()) {
        state.SkipWithError("nothing recorded");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!Replay(env.cycleRequests, keptAlive)) {
            state.SkipWithError("exchange failed");
            return;
        }
        const double perCycle =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / (kCycles - 1);
        state.SetIterationTime(perCycle);
        KeepBest(*best, perCycle);
    }
    env.server.ClearLog();
}

void BM_LogInCycleBareKeptAlive(benchmark::State& state) { ReplayCycles(state, true, &gBestKept); }
void BM_LogInCycleBare(benchmark::State& state) { ReplayCycles(state, false, &gBestBare); }

BENCHMARK(BM_LogInCycleSession)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogInCycleBareKeptAlive)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogInCycleBare)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("log-in and log-off cycle: %zu requests a cycle\n", Env().cycleRequests.size() / (kCycles - 1));
    std::printf(
        "BM_LogInCycleSession / BM_LogInCycleBareKeptAlive = %.2f on average, %.2f best against best "
        "(%.2f ms against %.2f ms a cycle; the user-interface layer's goal: at most 1.20)\n",
        reporter.Ratio("BM_LogInCycleSession", "BM_LogInCycleBareKeptAlive"),
        gBestKept > 0 ? gBestSession / gBestKept : -1.0, gBestSession * 1e3, gBestKept * 1e3);
    std::printf(
        "BM_LogInCycleSession / BM_LogInCycleBare (a new connection a request) = %.2f on average, %.2f best "
        "against best (%.2f ms a cycle)\n",
        reporter.Ratio("BM_LogInCycleSession", "BM_LogInCycleBare"), gBestBare > 0 ? gBestSession / gBestBare : -1.0,
        gBestBare * 1e3);
    return 0;
}
