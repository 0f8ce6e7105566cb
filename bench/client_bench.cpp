// The client's cost on loopback, against the tests' HTTP recorder:
// - one wrapped SOAP call (GetItemNameByID) against a bare HTTP POST of the
//   same request bytes over a plain socket (target: at most 1.5 times);
// - one large download through MTTransfer against a plain libcurl transfer
//   of the same file (target: at least 0.95 times the throughput): besides
//   the benchmarks of each, taken in turn, one of each in eleven rounds,
//   the median of each counting, so that the load of a shared machine
//   weighs on both alike.
// Both ratios are printed after the runs.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "HttpRecorder.h"
#include "MTTransfer.h"
#include "TQuorvane.h"
#include "ZantrixServiceConfig.h"

namespace {

const size_t kLargeFile = 32u << 20;

struct Loopback {
    HttpRecorder server;
    std::string soapRequest;  // the exact bytes of one wrapped call
    std::string bigFile = std::string(kLargeFile, 'z');
    char folder[64] = "/tmp/zx-bench-XXXXXX";

    Loopback() {
        server.SetHandler([this](const RecordedRequest& r) {
            if (r.method == "GET") return ScriptedReply::Ok(bigFile, "application/octet-stream");
            return ScriptedReply::Soap(
                "<ns1:GetItemNameByIDResponse><ns1:GetItemNameByIDResult>Page 1</ns1:GetItemNameByIDResult>"
                "</ns1:GetItemNameByIDResponse>",
                ZX_SERVICE_NAMESPACE);
        });
        if (!mkdtemp(folder)) folder[0] = '\0';
        // Record one wrapped call to replay its bytes bare.
        Client()->GetItemNameByID("item-1");
        RecordedRequest r = server.Requests().at(0);
        soapRequest = r.method + " " + r.target + " " + r.version + "\r\n";
        for (const auto& h : r.headers) soapRequest += h.first + ": " + h.second + "\r\n";
        soapRequest += "\r\n" + r.body;
        server.ClearRequests();
    }
    ~Loopback() {
        std::remove((std::string(folder) + "/big.xml").c_str());
        rmdir(folder);
    }
    TQuorvane* Client() {
        return TQuorvane::GetInstance("bench", 0, PMString(server.BaseURL()), PMString(folder), "bench");
    }
    std::string Target() const { return std::string(folder) + "/big.xml"; }
};

Loopback& Env() {
    static Loopback env;
    return env;
}

void BM_WrappedCall(benchmark::State& state) {
    Loopback& env = Env();
    TQuorvane* client = env.Client();
    for (auto _ : state) {
        PMString name = client->GetItemNameByID("item-1");
        benchmark::DoNotOptimize(name);
        if (!client->LastCallAnswered()) state.SkipWithError("call failed");
        env.server.ClearRequests();
    }
}

void BM_BarePost(benchmark::State& state) {
    Loopback& env = Env();
    for (auto _ : state) {
        if (!BareExchange(env.server.Port(), env.soapRequest)) state.SkipWithError("post failed");
        env.server.ClearRequests();
    }
}

void BM_TransferDownload(benchmark::State& state) {
    Loopback& env = Env();
    MTTransfer transfer;
    const PMString url(env.server.BaseURL() + "big.xml");
    const PMString target(env.Target());
    for (auto _ : state) {
        if (!transfer.Download(url, target)) state.SkipWithError("download failed");
        env.server.ClearRequests();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeFile));
}

size_t WriteToFile(void* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

// The large file fetched with libcurl alone into the target; false when it failed.
bool PlainCurlDownload(Loopback& env) {
    const std::string url = env.server.BaseURL() + "big.xml";
    FILE* file = std::fopen(env.Target().c_str(), "wb");
    if (!file) return false;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    const bool done = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_cleanup(curl);
    std::fclose(file);
    return done;
}

void BM_PlainCurlDownload(benchmark::State& state) {
    Loopback& env = Env();
    for (auto _ : state) {
        if (!PlainCurlDownload(env)) state.SkipWithError("download failed");
        env.server.ClearRequests();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeFile));
}

// The median time of each download in rounds of one of each (in turns of
// order), each into a target removed before it, so that neither pays for
// the file system's freeing of the other's file; MTTransfer's over
// libcurl's, -1 when one failed.
double InterleavedDownloadRatio(int rounds) {
    Loopback& env = Env();
    MTTransfer transfer;
    const PMString url(env.server.BaseURL() + "big.xml");
    const PMString target(env.Target());
    std::vector<double> times[2];
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (round + turn) % 2;
            std::remove(env.Target().c_str());
            const auto start = std::chrono::steady_clock::now();
            const bool done = which == 0 ? transfer.Download(url, target) != kFalse : PlainCurlDownload(env);
            const auto took = std::chrono::steady_clock::now() - start;
            env.server.ClearRequests();
            if (!done) return -1;
            times[which].push_back(std::chrono::duration<double>(took).count());
        }
    }
    for (std::vector<double>& each : times) std::sort(each.begin(), each.end());
    return times[0][times[0].size() / 2] / times[1][times[1].size() / 2];
}

BENCHMARK(BM_WrappedCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BarePost)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TransferDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PlainCurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double callRatio = reporter.Ratio("BM_WrappedCall", "BM_BarePost");
    const double downloadTimeRatio = reporter.Ratio("BM_TransferDownload", "BM_PlainCurlDownload");
    std::printf("wrapped call / bare POST time:          %.2f (target <= 1.5)\n", callRatio);
    std::printf("MTTransfer / plain libcurl throughput:  %.2f (target >= 0.95)\n",
                downloadTimeRatio > 0 ? 1.0 / downloadTimeRatio : -1.0);
    const double interleaved = InterleavedDownloadRatio(11);
    std::printf("the same, in turns, median of 11 each:  %.2f (target >= 0.95)\n",
                interleaved > 0 ? 1.0 / interleaved : -1.0);
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
