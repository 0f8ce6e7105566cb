// Shared pieces of the benchmarks that compare against a bare exchange:
// one raw HTTP request on a new loopback connection, as the client sends
// each of its calls and downloads, and a console reporter that keeps each
// benchmark's real time per iteration for the ratios.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// A new connection to 127.0.0.1:port, or -1; with `receiveBytes`, its
// receive buffer holds that many (set before it connects, so that the
// window it offers stays small).
int ConnectLoopback(int port, int receiveBytes = 0);

// Sends the bytes on a new connection to 127.0.0.1:port, reads the answer
// (as long as its Content-Length says, else until the server closes) and
// closes; false when nothing came back.
bool BareExchange(int port, const std::string& bytes);
// The same, keeping the answer (headers and body).
bool BareExchange(int port, const std::string& bytes, std::string* answer);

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
