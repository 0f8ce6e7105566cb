#include "BenchSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

bool BareExchange(int port, const std::string& bytes) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    char buf[16384];
    size_t total = 0;
    for (ssize_t n; ok && (n = recv(fd, buf, sizeof buf, 0)) > 0;) total += static_cast<size_t>(n);
    close(fd);
    return ok && total > 0;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            fTimes[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::Ratio(const char* a, const char* b) const {
    auto x = fTimes.find(a), y = fTimes.find(b);
    return x != fTimes.end() && y != fTimes.end() && y->second > 0 ? x->second / y->second : -1.0;
}

double RatioReporter::PerSecond(const char* a) const {
    auto x = fTimes.find(a);
    return x != fTimes.end() && x->second > 0 ? 1.0 / x->second : -1.0;
}

// the library's own console form: colour on a terminal, counters in line
CostRatioReporter::CostRatioReporter(const char* counter, double goal)
    : benchmark::ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None), fCounter(counter), fGoal(goal) {}

void CostRatioReporter::ReportRuns(const std::vector<Run>& runs) {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        auto counter = run.counters.find(fCounter);
        if (run.run_type != Run::RT_Iteration || run.error_occurred || counter == run.counters.end()) continue;
        double& best = fCosts[run.run_name.function_name].emplace(run.complexity_n, counter->second.value).first->second;
        best = std::min(best, static_cast<double>(counter->second.value));
    }
}

void CostRatioReporter::Finalize() {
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
