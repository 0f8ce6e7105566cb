// The stand-in server's request log in memory: 1,000 and 100,000 requests
// that each carry a 60 KB field, logged as a connection logs them, each run
// in a child process of its own. Printed: the time per request and the
// growth of the resident memory of each run, and their difference beside
// the goal (within a few MB: at most 4 MB).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchSupport.h"
#include "RequestLog.h"
#include "ZantrixServer.h"

namespace {

const size_t kFieldBytes = 60 * 1000;

// The process's resident memory in KB (VmRSS).
long ResidentKB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// One request of GetItemNameByID whose item ID is the 60 KB field.
std::string Request() {
    const std::string body =
        "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:ns1=\"http://www.tessavo.com/zantrixservice/\"><env:Body><ns1:GetItemNameByID><ns1:itemID>" +
        std::string(kFieldBytes, 'x') + "</ns1:itemID></ns1:GetItemNameByID></env:Body></env:Envelope>";
    return "POST /tessavo/services/zantrixservice.asmx HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// The growth of the resident memory (KB) over logging the requests on a
// new server, and the time it took; growthKB is -1 when it failed.
struct RunResult {
    long growthKB = -1;
    double seconds = 0;
};

RunResult RunInChild(long requests) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        RunResult result;
        // A fixture of one user and one item, in a folder of this run.
        char folder[] = "/tmp/zx-log-bench-XXXXXX";
        const bool made = mkdtemp(folder) != nullptr;
        if (made) {
            std::ofstream(std::string(folder) + "/fixture.json")
                << R"({"users": [{"name": "demo", "password": "x"}], "items": [{"id": "root", "name": "r"}]})";
            std::filesystem::create_directory(std::string(folder) + "/files");
        }
        ZantrixServer server;
        ZantrixServerOptions options;
        options.fixture = folder;
        std::string error;
        if (made && server.Start(options, &error)) {
            const std::string raw = Request();
            const std::string line = RequestLogLine("GetItemNameByID", raw, true, "", "", 200);
            const long before = ResidentKB();
            const auto start = std::chrono::steady_clock::now();
            for (long i = 0; i < requests; ++i) server.AddLog(line, raw);
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            result.growthKB = ResidentKB() - before;
            server.Stop();
        }
        if (made) std::filesystem::remove_all(folder);
        (void)!write(pipeFds[1], &result, sizeof result);
        _exit(0);
    }
    close(pipeFds[1]);
    RunResult result;
    if (pid < 0 || read(pipeFds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) result = {};
    close(pipeFds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return result;
}

std::map<long, long> gGrowthKB;

void BM_LogRequests(benchmark::State& state) {
    const long requests = state.range(0);
    for (auto _ : state) {
        const RunResult result = RunInChild(requests);
        if (result.growthKB < 0) state.SkipWithError("the server did not start");
        state.SetIterationTime(result.seconds / static_cast<double>(requests));
        gGrowthKB[requests] = result.growthKB;
        state.counters["rss_growth_MB"] = static_cast<double>(result.growthKB) / 1024.0;
    }
}

BENCHMARK(BM_LogRequests)->Arg(1000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double few = static_cast<double>(gGrowthKB[1000]) / 1024.0,
                 many = static_cast<double>(gGrowthKB[100000]) / 1024.0;
    std::printf(
        "request log, 60 KB a request: memory growth %.1f MB after 1,000 requests, %.1f MB after 100,000; "
        "difference %.1f MB (goal: <= 4 MB)\n",
        few, many, many - few);
    benchmark::Shutdown();
    return 0;
}
