// The console output of a benchmark program, and then, per benchmark that
// runs at several counts and reports a cost per item in the named counter,
// that cost at the largest count over that at the smallest (close to 1
// when the cost stays flat; the best of repeated runs counts).
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

class CostRatioReporter : public benchmark::ConsoleReporter {
public:
    // the library's own console form: colour on a terminal, counters in line
    explicit CostRatioReporter(const char* counter, double goal = 0)
        : benchmark::ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None), fCounter(counter), fGoal(goal) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto counter = run.counters.find(fCounter);
            if (run.run_type != Run::RT_Iteration || run.error_occurred || counter == run.counters.end()) continue;
            double& best = fCosts[run.run_name.function_name].emplace(run.complexity_n, counter->second.value).first->second;
            best = std::min(best, static_cast<double>(counter->second.value));
        }
    }

    void Finalize() override {
        benchmark::ConsoleReporter::Finalize();
        for (const auto& [name, costs] : fCosts) {
            if (costs.size() < 2 || costs.begin()->second <= 0) continue;
            const auto& smallest = *costs.begin();
            const auto& largest = *costs.rbegin();
            const double ratio = largest.second / smallest.second;
            std::printf("%s: %s cost at %lld / at %lld = %.2f", name.c_str(), fCounter.c_str(),
                        static_cast<long long>(largest.first), static_cast<long long>(smallest.first), ratio);
            if (fGoal > 0) std::printf(" (goal at most %.2f: %s)", fGoal, ratio <= fGoal ? "met" : "missed");
            std::printf("\n");
        }
    }

private:
    std::string fCounter;
    double fGoal;
    std::map<std::string, std::map<int64_t, double>> fCosts;   // benchmark -> count -> seconds per item
};
