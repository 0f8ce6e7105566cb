// Shared pieces of the benchmarks: one raw HTTP request on a new loopback
// connection, a console reporter that keeps each benchmark's real time per
// iteration for the ratios between benchmarks, and one that prints how a
// cost per item grows with the count.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Sends the bytes on a new connection to 127.0.0.1:port and reads the whole
// answer until the server closes; false when nothing came back.
bool BareExchange(int port, const std::string& bytes);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Real time per iteration of a over that of b; -1 when one is missing.
    double Ratio(const char* a, const char* b) const;
    // Iterations per second of a; -1 when missing.
    double PerSecond(const char* a) const;

private:
    std::map<std::string, double> fTimes;
};

// The console output of a benchmark program, and then, per benchmark that
// runs at several counts and reports a cost per item in the named counter,
// that cost at the largest count over that at the smallest (close to 1
// when the cost stays flat; the best of repeated runs counts).
class CostRatioReporter : public benchmark::ConsoleReporter {
public:
    // goal > 0: the ratio is also marked met or missed against it.
    explicit CostRatioReporter(const char* counter, double goal = 0);
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::string fCounter;
    double fGoal;
    std::map<std::string, std::map<int64_t, double>> fCosts;   // benchmark -> count -> cost per item
};
