// `layout-host session` at 100, 1,000 and 10,000 steps without server
// calls, on the user-interface tests' plug-in: typing, choices, ticks,
// refused presses, alerts answered, panel and menu dumps. Each session runs
// in a child process; the cost per step is its time less that of a session
// of one step (start, the step, quit), over its further steps. Prints the cost per step at
// 10,000 over that at 100, and the child's peak memory at 10,000 over that
// at 100 with the transcript's size: the transcript is written as it goes,
// so memory stays flat while the transcript grows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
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
    double seconds = 0;
    double peakMiB = 0;
    int exitCode = -1;
};

// Runs layout-host session on the script, output to /dev/null and the
// transcript to a file; its wall time and peak memory.
ChildRun RunSession(const std::string& script) {
    const std::string bin = ZX_BIN_DIR;
    std::vector<std::string> args = {bin + "/layout-host",
                                     "--plugin",
                                     bin + "/TestUIPlugIn.so",
                                     "--cache-root",
                                     (kWork / "cache").string(),
                                     "session",
                                     "--transcript",
                                     (kWork / "transcript.jsonl").string(),
                                     script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        struct rusage usage = {};
        wait4(pid, &status, 0, &usage);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakMiB = usage.ru_maxrss / 1024.0;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

double OneStepSessionSeconds() {
    static double best = 0;
    if (best > 0) return best;
    const std::string script = WriteScript(1);
    for (int i = 0; i < 3; ++i) {
        const double s = RunSession(script).seconds;
        best = best > 0 ? std::min(best, s) : s;
    }
    return best;
}

struct SizeResult {
    double perStep = 0;  // best seconds per step
    double peakMiB = 0;
    uintmax_t transcriptBytes = 0;
};
std::map<int64_t, SizeResult> gResults;

void BM_Session(benchmark::State& state) {
    const int64_t steps = state.range(0);
    const std::string script = WriteScript(steps);
    const double baseline = OneStepSessionSeconds();
    for (auto _ : state) {
        const ChildRun run = RunSession(script);
        if (run.exitCode != 0) {
            state.SkipWithError("the session did not run every step");
            return;
        }
        const double perStep = std::max(run.seconds - baseline, 0.0) / (steps - 1);
        state.SetIterationTime(run.seconds);
        SizeResult& r = gResults[steps];
        r.perStep = r.perStep > 0 ? std::min(r.perStep, perStep) : perStep;
        r.peakMiB = std::max(r.peakMiB, run.peakMiB);
        r.transcriptBytes = fs::file_size(kWork / "transcript.jsonl");
        state.counters["per_step_us"] = perStep * 1e6;
        state.counters["peak_MiB"] = run.peakMiB;
    }
}
BENCHMARK(BM_Session)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fs::remove_all(kWork);
    fs::create_directories(kWork);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gResults.count(100) && gResults.count(10000) && gResults[100].perStep > 0 && gResults[100].peakMiB > 0) {
        const SizeResult& small = gResults[100];
        const SizeResult& large = gResults[10000];
        std::printf("session of one step (start, the step, quit): %.1f ms\n", OneStepSessionSeconds() * 1e3);
        for (const auto& [steps, r] : gResults)
            std::printf("%6lld steps: %.1f us per step, peak %.1f MiB, transcript %.1f KiB\n",
                        static_cast<long long>(steps), r.perStep * 1e6, r.peakMiB, r.transcriptBytes / 1024.0);
        std::printf("BM_Session: per-step cost at 10000 / at 100 = %.2f\n", large.perStep / small.perStep);
        std::printf("BM_Session: peak memory at 10000 / at 100 = %.2f (transcript %.0fx larger)\n",
                    large.peakMiB / small.peakMiB,
                    static_cast<double>(large.transcriptBytes) / std::max<uintmax_t>(small.transcriptBytes, 1));
    }
    fs::remove_all(kWork);
    return 0;
}
