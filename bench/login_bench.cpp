// A log-in and log-off cycle through `layout-host session` with the
// plug-in (the dialog typed, OK, the log-in with the language widgets, the
// log-off question answered "Yes") against the stand-in server, and the
// bare round trips that those cycles make: the same request bytes,
// recorded by the server during the session, replayed on plain loopback
// sockets with the session cookie of each replayed log-in, from a process
// apart from the server's as the session's client is, each request on a
// new connection, as the client sends each of its calls and downloads.
// The session's time counts from the line of the first cycle's last step
// to the line of the last cycle's last step (so the host's start, the
// first cycle's flag download and the quit are left out); the replay
// covers the requests of the same cycles.
//
// The two are measured in rounds, in turn: each round runs a session and
// then replays the requests that this session made, so a change of the
// machine's load falls on both alike, and each gets the same number of
// rounds, each timed by the same clock around the same cycles. Prints the
// median and the best time per cycle of each, and the session's over the
// replay's: the median of the rounds' ratios and best against best (the
// user-interface layer's share: at most 1.20 is the goal).
//
// Then the same cycles over https, with the session trusting a CA file as
// large as the system's store (the system's certificates and the server's
// own): the time per cycle, median and best of the rounds.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TestCertificate.h"
#include "ZantrixServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const int kCycles = 30;
const int kStepsPerCycle = 4;

const int kRounds = 15;
const int kTlsRounds = 5;

// The time per cycle of each round, in seconds, by what was measured.
struct Rounds {
    std::vector<double> session, bare;
};
Rounds gRounds;

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Best(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::min_element(values.begin(), values.end());
}

// The median over the rounds of one's time over the other's in the same round.
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0) ratios.push_back(a[i] / b[i]);
    return Median(ratios);
}

// The system's CA store, which an https client trusts by default.
const char* const kSystemCAStore = "/etc/ssl/certs/ca-certificates.crt";

struct Environment {
    ZantrixServer server;
    fs::path folder;
    std::string script;
    // Over https: the file of trusted certificates the session is given,
    // the system's store with the server's certificate, so that loading
    // it costs what loading the system's store costs.
    std::string caFile;
    std::vector<std::string> cycleRequests;  // of cycles 2 to kCycles, recorded by the last session

    explicit Environment(bool tls) {
        folder = fs::temp_directory_path() /
                 ((tls ? "zx-login-tls-bench-" : "zx-login-bench-") + std::to_string(getpid()));
        fs::create_directories(folder / "cache" / "Zantrix");
        fs::create_directories(folder / "projects");
        ZantrixServerOptions options;
        options.fixture = ZX_SAMPLE_FIXTURE_DIR;
        options.keepRawRequests = !tls;
        TestCertificate certificate;
        if (tls && MakeTestCertificate(folder.string(), &certificate)) {
            options.certFile = certificate.certFile;
            options.keyFile = certificate.keyFile;
            caFile = (folder / "trusted.pem").string();
            std::ofstream trusted(caFile, std::ios::binary);
            trusted << std::ifstream(kSystemCAStore, std::ios::binary).rdbuf() << "\n"
                    << std::ifstream(certificate.certFile, std::ios::binary).rdbuf();
        }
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
    static Environment env(false);
    return env;
}

Environment& TlsEnv() {
    static Environment env(true);
    return env;
}

// Runs the session with its transcript on a pipe: the seconds from the
// line of step kStepsPerCycle to that of the last step; -1 when it failed.
double RunSession(Environment& env) {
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
    // Over https the session trusts the environment's CA file.
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v)
        if (std::strncmp(*v, "ZANTRIX_CA_FILE=", 16) != 0) variables.push_back(*v);
    if (!env.caFile.empty()) variables.push_back("ZANTRIX_CA_FILE=" + env.caFile);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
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

// Replays the requests, each on a new connection: each log-in's answer
// gives the cookie that the following requests carry in place of the
// recorded one.
bool Replay(const std::vector<std::string>& requests) {
    const int port = Env().server.Port();
    std::string cookie, answer;
    for (std::string request : requests) {
        const std::string recorded = CookieValue(request, "ZXSESSION=");
        if (!recorded.empty() && !cookie.empty()) request.replace(request.find(recorded), recorded.size(), cookie);
        if (!BareExchange(port, request, &answer)) return false;
        const std::string given = CookieValue(answer, "Set-Cookie: ZXSESSION=");
        if (!given.empty()) cookie = given;
    }
    return true;
}

// The requests of cycles 2 to the last that the server recorded: from the
// second log-in on, up to the last log-off.
std::vector<std::string> CycleRequests(const std::vector<std::string>& raw) {
    std::vector<std::string> cycles;
    int logIns = 0;
    for (const std::string& r : raw) {
        if (r.find("LogIn>") != std::string::npos || r.find(":LogIn ") != std::string::npos) ++logIns;
        if (logIns >= 2) cycles.push_back(r);
    }
    return cycles;
}

// The seconds per cycle of a replay of the requests; -1 when it failed.
double TimeReplay(const std::vector<std::string>& requests) {
    const auto start = std::chrono::steady_clock::now();
    if (!Replay(requests)) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / (kCycles - 1);
}

// The same in a child process: the session's client is a process apart
// from the server's, so the replay's client is one too. Threads of one
// process hand the turn to each other more cheaply than two processes do
// (no switch of address space), which no user's client gets. The child
// replays the requests once untimed first, as the session's first cycle
// goes untimed: the pages that the child and the server copy at their
// first write after the fork are copied then.
double TimeReplayApart(const std::vector<std::string>& requests) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        const double seconds = Replay(requests) ? TimeReplay(requests) : -1;
        const bool written = write(fds[1], &seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    double seconds = -1;
    if (read(fds[0], &seconds, sizeof seconds) != static_cast<ssize_t>(sizeof seconds)) seconds = -1;
    close(fds[0]);
    int status = 1;
    waitpid(pid, &status, 0);
    return status == 0 ? seconds : -1;
}

// One round an iteration: the session, then its requests replayed, each on
// a new connection. The iteration's time is the session's.
void BM_LogInCycleRounds(benchmark::State& state) {
    Environment& env = Env();
    for (auto _ : state) {
        env.server.ClearLog();
        const double session = RunSession(env);
        if (session <= 0) {
            state.SkipWithError("the session did not log in and off");
            return;
        }
        env.cycleRequests = CycleRequests(env.server.RawRequests());
        env.server.ClearLog();
        const double bare = TimeReplayApart(env.cycleRequests);
        env.server.ClearLog();
        if (env.cycleRequests.empty() || bare <= 0) {
            state.SkipWithError("the replay failed");
            return;
        }
        gRounds.session.push_back(session / (kCycles - 1));
        gRounds.bare.push_back(bare);
        state.SetIterationTime(session / (kCycles - 1));
    }
}

BENCHMARK(BM_LogInCycleRounds)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);

// The same cycles over https, the session trusting a CA file as large as
// the system's store: each log-in connects with a full handshake, under
// the trust loaded once or, before the client kept it through a log-out,
// loaded again at every log-in. No replay: the time per cycle is printed.
std::vector<double> gTlsCycles;

void BM_LogInCycleOverHttps(benchmark::State& state) {
    Environment& env = TlsEnv();
    if (env.caFile.empty()) {
        state.SkipWithError("no certificate for the server");
        return;
    }
    for (auto _ : state) {
        const double session = RunSession(env);
        if (session <= 0) {
            state.SkipWithError("the session did not log in and off over https");
            return;
        }
        gTlsCycles.push_back(session / (kCycles - 1));
        state.SetIterationTime(session / (kCycles - 1));
    }
}

BENCHMARK(BM_LogInCycleOverHttps)->UseManualTime()->Iterations(kTlsRounds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const Rounds& r = gRounds;
    std::printf("log-in and log-off cycle: %zu requests a cycle, %zu rounds of %d cycles\n",
                Env().cycleRequests.size() / (kCycles - 1), r.session.size(), kCycles - 1);
    std::printf(
        "a cycle, median and best: session %.2f ms and %.2f ms, bare round trips (a new connection a request) "
        "%.2f ms and %.2f ms\n",
        Median(r.session) * 1e3, Best(r.session) * 1e3, Median(r.bare) * 1e3, Best(r.bare) * 1e3);
    std::printf(
        "BM_LogInCycleSession / BM_LogInCycleBare (a new connection a request) = %.2f median of the rounds, %.2f "
        "best against best (the user-interface layer's goal: at most 1.20)\n",
        MedianRatio(r.session, r.bare), Best(r.bare) > 0 ? Best(r.session) / Best(r.bare) : -1.0);
    if (!gTlsCycles.empty())
        std::printf("over https, trusting a store as large as the system's: a cycle, median %.2f ms and best %.2f ms\n",
                    Median(gTlsCycles) * 1e3, Best(gTlsCycles) * 1e3);
    return 0;
}
