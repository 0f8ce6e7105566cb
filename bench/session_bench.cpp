// `layout-host session` at 100, 1,000 and 10,000 steps without server
// calls, on the user-interface tests' plug-in: typing, choices, ticks,
// refused presses, alerts answered, panel and menu dumps. Each session runs
// in a child process writing its transcript to a pipe; the cost per step is
// the time from the first step's line to the last's over the steps between
// (start and quit left out); the best of the runs counts (the machine may
// be shared). Prints the cost per step at 10,000 over that at 100, and the
// child's peak memory at 10,000 over that at 100 with the transcript's
// size: the transcript is written as it goes (its step lines arrive over
// the run), so memory stays flat while the transcript grows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kWork = fs::temp_directory_path() / "zx-session-bench";

// One cycle of steps; a session repeats it up to its step count.
const char* const kCycle[] = {
    "type kEditWidgetID Anna number ",
    "choose kDropDownWidgetID 1",
    "tick kCheckWidgetID 1",
    "press kDisabledButtonWidgetID",
    "answer 1",
    "menu kAskActionID",
    "dump panel kTestPanelWidgetID",
    "tick kCheckWidgetID 0",
    "dump menu",
    "choose kDropDownWidgetID 2",
};

std::string WriteScript(int64_t steps) {
    const fs::path path = kWork / ("steps-" + std::to_string(steps) + ".session");
    std::ofstream out(path);
    const size_t cycle = sizeof kCycle / sizeof kCycle[0];
    for (int64_t i = 0; i < steps; ++i) {
        out << kCycle[i % cycle];
        if (i % cycle == 0) out << i;
        out << "\n";
    }
    return path.string();
}

struct ChildRun {
    double perStep = 0;   // seconds from the first step's line to the last's, per step
    double streamed = 0;  // seconds between the first and the last step's line
    double wholeRun = 0;  // seconds from the start to the exit
    double peakMiB = 0;
    uintmax_t transcriptBytes = 0;
    int exitCode = -1;
};

// Runs layout-host session on the script with the transcript on a pipe,
// noting when each step's line arrives: the time of the steps without the
// start and the quit, and the proof that the transcript comes as the
// session goes. Its peak memory from wait4.
ChildRun RunSession(const std::string& script, int64_t steps) {
    const std::string bin = ZX_BIN_DIR;
    std::vector<std::string> args = {bin + "/layout-host",
                                     "--plugin",
                                     bin + "/TestUIPlugIn.so",
                                     "--cache-root",
                                     (kWork / "cache").string(),
                                     "session",
                                     script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    ChildRun run;
    if (pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    FILE* in = fdopen(pipeFds[0], "r");
    std::chrono::steady_clock::time_point first, last;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t n;
    while (in && (n = getline(&line, &capacity, in)) > 0) {
        run.transcriptBytes += static_cast<uintmax_t>(n);
        long long step = -1;
        if (std::strstr(line, "\"result\"") && std::sscanf(line, "{\"step\": %lld,", &step) == 1) {
            if (step == 1) first = std::chrono::steady_clock::now();
            if (step == steps) last = std::chrono::steady_clock::now();
        }
    }
    std::free(line);
    if (in) std::fclose(in);
    if (spawned) {
        int status = 0;
        struct rusage usage = {};
        wait4(pid, &status, 0, &usage);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakMiB = usage.ru_maxrss / 1024.0;
    }
    run.wholeRun = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.streamed = std::chrono::duration<double>(last - first).count();
    run.perStep = run.streamed / (steps - 1);
    return run;
}

struct SizeResult {
    ChildRun best;  // the run with the lowest cost per step
    double peakMiB = 0;
};
std::map<int64_t, SizeResult> gResults;

void BM_Session(benchmark::State& state) {
    const int64_t steps = state.range(0);
    const std::string script = WriteScript(steps);
    for (auto _ : state) {
        const ChildRun run = RunSession(script, steps);
        if (run.exitCode != 0 || run.streamed <= 0) {
            state.SkipWithError("the session did not run every step");
            return;
        }
        state.SetIterationTime(run.wholeRun);
        SizeResult& r = gResults[steps];
        if (r.best.perStep <= 0 || run.perStep < r.best.perStep) r.best = run;
        r.peakMiB = std::max(r.peakMiB, run.peakMiB);
        state.counters["per_step_us"] = run.perStep * 1e6;
        state.counters["peak_MiB"] = run.peakMiB;
    }
}
BENCHMARK(BM_Session)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fs::remove_all(kWork);
    fs::create_directories(kWork);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gResults.count(100) && gResults.count(10000) && gResults[100].best.perStep > 0 && gResults[100].peakMiB > 0) {
        for (const auto& [steps, r] : gResults)
            std::printf(
                "%6lld steps: %.1f us per step, peak %.1f MiB, transcript %.1f KiB, its step lines over "
                "%.0f of the run's %.0f ms\n",
                static_cast<long long>(steps), r.best.perStep * 1e6, r.peakMiB, r.best.transcriptBytes / 1024.0,
                r.best.streamed * 1e3, r.best.wholeRun * 1e3);
        const SizeResult& small = gResults[100];
        const SizeResult& large = gResults[10000];
        std::printf("BM_Session: per-step cost at 10000 / at 100 = %.2f\n", large.best.perStep / small.best.perStep);
        std::printf(
            "BM_Session: peak memory at 10000 / at 100 = %.2f (transcript %.0fx larger)\n",
            large.peakMiB / small.peakMiB,
            static_cast<double>(large.best.transcriptBytes) / std::max<uintmax_t>(small.best.transcriptBytes, 1));
    }
    fs::remove_all(kWork);
    return 0;
}
