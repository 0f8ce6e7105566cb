// The publishing run on generated projects: 1, 10 and 100 documents, and
// one document of 10 to 1,000 pages (from a master of that many pages,
// exported as PDF). Reports the time per document (per page), the peak
// resident memory, and the per-document (per-page) time of the largest run
// divided by that of the smallest: it stays near 1 when the cost per
// document does not grow with the project.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "DocumentModel.h"
#include "BenchWorkspace.h"
#include "TPublisher.h"

namespace fs = std::filesystem;

namespace {

using Workspace = BenchWorkspace;

Workspace* gWork = nullptr;
Workspace& Work() { return *gWork; }


// A project of `documents` Documents in one Book, each with a little XML.
std::string MakeProject(int documents, const std::string& master, bool exportPDF) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Units=\"mm\">\n<Books>\n<Book Name=\"Bench\" "
                      "QuorvaneID=\"0\"";
    xml += exportPDF ? " ExportPDF=\"True\">\n" : ">\n";
    xml += "<Documents>\n";
    for (int i = 1; i <= documents; ++i) {
        const std::string n = std::to_string(i);
        xml += "<Document Name=\"Doc" + n + "\" QuorvaneID=\"" + n + "\" DocFilename=\"d" + n + ".indd\"";
        if (!master.empty()) xml += " MasterFilename=\"" + master + "\"";
        xml += " PageWidth=\"210\" PageHeight=\"297\">\n<Colors><Color Name=\"C" + n +
               "\" ColorValue=\"c=10;m=20;y=30;k=0;\"/></Colors>\n<Pages><Page Number=\"1\"><TextFrame X=\"50\" "
               "Y=\"50\" Width=\"80\" Height=\"40\"><Text>Text of document " +
               n + "</Text></TextFrame></Page></Pages>\n</Document>\n";
    }
    xml += "</Documents>\n</Book>\n</Books>\n</Project>\n";
    return xml;
}

struct Timing {
    double seconds = 0;
    int64_t units = 0;
};
std::map<int, Timing> gPerDocument, gPerPage;

// Runs the project once; the files it made are removed afterwards.
void PublishOnce(const fs::path& folder, const std::string& projectFile) {
    TPublisher publisher;
    const PMString result = publisher.Publish(PMString(projectFile), 0, PMString(), PMString(), 0);
    benchmark::DoNotOptimize(result);
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name != "project.xml" && name != "master.indd") fs::remove(e.path());
    }
}

// Publishes the project on every iteration, adding the time and the
// documents or pages done to the timing, and sets the per-unit counter.
void RunTimed(benchmark::State& state, const fs::path& folder, const std::string& project, int units,
              const char* counter, Timing& t) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PublishOnce(folder, project);
        t.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        t.units += units;
    }
    state.counters[counter] = benchmark::Counter(
        static_cast<double>(units), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

void BM_PublishDocuments(benchmark::State& state) {
    const int documents = static_cast<int>(state.range(0));
    const fs::path folder = Work().root / ("documents-" + std::to_string(documents));
    fs::create_directories(folder);
    const std::string project = (folder / "project.xml").string();
    std::ofstream(project) << MakeProject(documents, "", false);
    RunTimed(state, folder, project, documents, "per_document", gPerDocument[documents]);
}
BENCHMARK(BM_PublishDocuments)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PublishPages(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const fs::path folder = Work().root / ("pages-" + std::to_string(pages));
    fs::create_directories(folder);
    NewDocumentOptions options;
    options.pageCount = pages;
    const UIDRef master = HostDocuments::NewDocument(options);
    HostDocuments::SaveDocumentAs(master, IDFile((folder / "master.indd").string()));
    HostDocuments::CloseDocument(master);
    const std::string project = (folder / "project.xml").string();
    std::ofstream(project) << MakeProject(1, "master.indd", true);
    RunTimed(state, folder, project, pages, "per_page", gPerPage[pages]);
}
BENCHMARK(BM_PublishPages)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void PrintRatio(const char* what, const std::map<int, Timing>& timings) {
    if (timings.size() < 2) return;
    const Timing& small = timings.begin()->second;
    const Timing& large = timings.rbegin()->second;
    if (small.units == 0 || large.units == 0 || small.seconds <= 0) return;
    const double ratio = (large.seconds / large.units) / (small.seconds / small.units);
    std::printf("time per %s, %d over %d: %.2f\n", what, timings.rbegin()->first, timings.begin()->first, ratio);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        Workspace work("publish-bench");
        gWork = &work;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        gWork = nullptr;
    }
    PrintRatio("document", gPerDocument);
    PrintRatio("page", gPerPage);
    return 0;
}
