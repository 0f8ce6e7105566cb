// What the scale benchmarks share: the process's peak memory, and a
// console reporter that prints, per benchmark, the cost per unit at the
// largest count over that at the smallest (close to 1 when the cost stays
// flat; the best of repeated runs counts).
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <filesystem>
#include <vector>
#include "HostApplication.h"

namespace bench {

// The process's peak resident memory in MiB (Linux), 0 when unknown.
inline double PeakMemoryMiB() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
    std::fclose(status);
    return kib / 1024.0;
}

// Sets the counter `name` to the seconds per unit (range(0) units per iteration).
inline void SetCostPerUnit(benchmark::State& state, const char* name) {
    state.SetComplexityN(state.range(0));
    state.counters[name] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = PeakMemoryMiB();
}

class ScaleReporter : public benchmark::ConsoleReporter {
public:
    // counter: the per-unit counter; unit: its name in the printed line
    ScaleReporter(std::string counter, std::string unit)
        : benchmark::ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None),
          fCounter(std::move(counter)),
          fUnit(std::move(unit)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto counter = run.counters.find(fCounter);
            if (run.run_type != Run::RT_Iteration || run.error_occurred || counter == run.counters.end()) continue;
            double& best =
                fCosts[run.run_name.function_name].emplace(run.complexity_n, counter->second.value).first->second;
            best = std::min(best, static_cast<double>(counter->second.value));
        }
    }
    void Finalize() override {
        benchmark::ConsoleReporter::Finalize();
        for (const auto& [name, costs] : fCosts) {
            if (costs.size() < 2 || costs.begin()->second <= 0) continue;
            const auto& smallest = *costs.begin();
            const auto& largest = *costs.rbegin();
            std::printf("%s: per-%s cost at %lld / at %lld = %.2f\n", name.c_str(), fUnit.c_str(),
                        static_cast<long long>(largest.first), static_cast<long long>(smallest.first),
                        largest.second / smallest.second);
        }
    }

private:
    std::string fCounter, fUnit;
    std::map<std::string, std::map<int64_t, double>> fCosts;  // benchmark -> count -> seconds per unit
};

// Starts the host (with the plug-in library, when one is named) with its
// cache below the temporary folder, runs the benchmarks with a
// ScaleReporter on the counter, quits the host.
inline int RunScaleBenchmarks(int argc, char** argv, const char* cacheFolder, const char* counter, const char* unit,
                              const std::string& plugin = std::string()) {
    benchmark::Initialize(&argc, argv);
    HostOptions options;
    options.cacheRoot = (std::filesystem::temp_directory_path() / cacheFolder).string();
    if (!plugin.empty()) options.plugins.push_back(plugin);
    std::string error;
    if (!HostApplication::Get().Start(options, &error)) {
        std::fprintf(stderr, "host: %s\n", error.c_str());
        return 1;
    }
    ScaleReporter reporter(counter, unit);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    HostApplication::Get().Quit();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
