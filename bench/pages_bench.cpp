// The page builder at scale: a project of one document with 10, 100, 1,000
// and 10,000 pages of 20 items each (rectangles, ellipses, polygons, paths,
// lines and sticky notes, with labels and appearance), published whole.
// Reports the time per page, the peak resident memory, the time per page at
// 10,000 pages over that at 100 (goal: at most 1.3), and the whole run
// against parsing the same project file with pugixml. Each count runs a few
// times and the ratios take the best run of each: one run of a small count
// lasts a few milliseconds, and a busy machine easily slows one of them by
// a fifth. The same on one document of pages like a user's (BenchXML.h),
// whose page builder's exponent is printed too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <string>

#include "BenchWorkspace.h"
#include "BenchXML.h"
#include "DocumentModel.h"
#include "TDocumentBuilder.h"
#include "TPublisher.h"

namespace fs = std::filesystem;

namespace {

using Workspace = BenchWorkspace;

Workspace* gWork = nullptr;

std::string Num(int v) { return std::to_string(v); }

// Twenty items of every kind, with labels and appearance.
std::string Items(int page) {
    std::string xml;
    const std::string look =
        " Stroke=\"Cyan\" StrokeTint=\"50\" StrokeThickness=\"0.5\" StrokeType=\"Dashed\""
        " Background=\"c=10;m=20;y=30;k=0;\" LCap=\"1\" JType=\"1\" MLim=\"4\" LEnd=\"Triangle\"";
    for (int i = 0; i < 20; ++i) {
        const std::string z = " Z-Index=\"" + Num(20 - i) + "\"";
        const std::string at =
            " X=\"" + Num(20 + (i % 5) * 35) + "\" Y=\"" + Num(20 + (i / 5) * 60) + "\" Width=\"30\" Height=\"20\"";
        const std::string labels = " QuorvaneID=\"" + Num(page) + "-" + Num(i) + "\" Name=\"item" + Num(i) +
                                   "\" ScriptLabel=\"label\"" + (i % 4 == 0 ? " GroupID=\"g\"" : "");
        switch (i % 6) {
            case 0:
                xml += "<Rectangle" + z + at + labels + look + " Rotation=\"15\" CornerType=\"Rounded\"/>";
                break;
            case 1:
                xml += "<Ellipse" + z + at + labels + look + " Skew=\"5\"/>";
                break;
            case 2:
                xml += "<Polygon" + z + at + labels + look + " LayerName=\"Shapes\"/>";
                break;
            case 3:
                xml += "<Path" + z + labels + look +
                       " Closed=\"True\">"
                       "<LinePoint PointType=\"kL\" LeftDirPointX=\"10\" LeftDirPointY=\"10\"/>"
                       "<LinePoint PointType=\"kCS\" LeftDirPointX=\"20\" LeftDirPointY=\"10\" AnchorPointX=\"30\""
                       " AnchorPointY=\"20\" RightDirPointX=\"40\" RightDirPointY=\"30\"/>"
                       "<LinePoint PointType=\"kL\" LeftDirPointX=\"10\" LeftDirPointY=\"40\"/></Path>";
                break;
            case 4:
                xml +=
                    "<Line" + z + labels + look +
                    "><LinePoint PointType=\"kL\" LeftDirPointX=\"10\""
                    " LeftDirPointY=\"200\"/><LinePoint PointType=\"kL\" LeftDirPointX=\"150\" LeftDirPointY=\"200\"/>"
                    "</Line>";
                break;
            default:
                xml += "<StickyNote" + z + at + labels + " Background=\"Yellow\" Lock=\"True\"/>";
                break;
        }
    }
    return xml;
}

std::string MakeProject(int pages) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Units=\"mm\"><Books><Book><Documents>"
        "<Document Name=\"Pages\" QuorvaneID=\"1\" DocFilename=\"pages.indd\" PageWidth=\"210\""
        " PageHeight=\"297\"><Pages>";
    for (int p = 1; p <= pages; ++p)
        xml += "<Page Number=\"" + Num(p) + "\" QuorvaneID=\"p" + Num(p) +
               "\" HorizontalGuides=\"10|20\" VerticalGuides=\"15\""
               " Transition=\"Fade\" Margin=\"10|10|10|10\">" +
               Items(p) + "</Page>";
    return xml + "</Pages></Document></Documents></Book></Books></Project>\n";
}

// One document of `pages` pages like a user's (BenchXML.h): each two pages
// a heading, a two-column body flowing over both, a picture with its
// caption on each page and a rectangle; one picture file placed on every page.
const char* const kUserImage = "photo.png";

std::string MakeUserProject(int pages) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Units=\"mm\"><Books><Book><Documents>"
        "<Document Name=\"Pages\" QuorvaneID=\"1\" DocFilename=\"pages.indd\" PageWidth=\"210\""
        " PageHeight=\"297\">" +
        UserResources() + "<Pages>";
    for (int p = 1; p <= pages; p += 2) xml += UserPages(p, "Body" + Num(p), kUserImage, p);
    return xml + "</Pages></Document></Documents></Book></Books></Project>\n";
}

// The page counts measured, each run five times; the largest, whose run
// lasts seconds, three times.
void PageCounts(benchmark::internal::Benchmark* b) {
    for (const int pages : {10, 100, 1000}) b->Arg(pages);
    b->Unit(benchmark::kMillisecond)->Iterations(5);
}
void LargePageCount(benchmark::internal::Benchmark* b) { b->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3); }

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Timing {
    double seconds = 0, parseSeconds = 0;
    double cpuSeconds = 0;  // processor time of the process, steadier than the clock on a busy machine
    int64_t pages = 0, runs = 0;
    // the fastest single run, by the clock and by processor time
    double bestSeconds = 0, bestCpuSeconds = 0;
    int64_t pagesPerRun = 0;

    void AddRun(int64_t runPages, double runSeconds, double runCpuSeconds) {
        seconds += runSeconds;
        cpuSeconds += runCpuSeconds;
        pages += runPages;
        pagesPerRun = runPages;
        if (runs == 0 || runSeconds < bestSeconds) bestSeconds = runSeconds;
        if (runs == 0 || runCpuSeconds < bestCpuSeconds) bestCpuSeconds = runCpuSeconds;
        ++runs;
    }
};
// The folder of a count of pages in the work folder, with the picture
// beside its project when it has one.
fs::path PagesFolder(const std::string& name, int pages, bool picture) {
    const fs::path folder = gWork->root / (name + "-" + Num(pages));
    fs::create_directories(folder);
    if (picture) fs::copy_file(ZX_SAMPLE_IMAGE, folder / kUserImage, fs::copy_options::overwrite_existing);
    return folder;
}

// Publishes the project of `pages` pages that `make` writes, each
// iteration, against parsing it with pugixml.
void PublishPages(benchmark::State& state, const std::string& name, std::string (*make)(int),
                  std::map<int, Timing>& timings, bool picture) {
    const int pages = static_cast<int>(state.range(0));
    const fs::path folder = PagesFolder(name, pages, picture);
    const std::string project = (folder / "project.xml").string();
    std::ofstream(project) << make(pages);
    Timing& t = timings[pages];
    long peakAfterFirstRun = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        TPublisher publisher;
        const PMString result = publisher.Publish(PMString(project), 0, PMString(), PMString(), 0);
        benchmark::DoNotOptimize(result);
        t.AddRun(pages, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 ProcessCpuSeconds() - cpuStart);
        state.PauseTiming();
        // the peak as one run leaves it: later runs of the count reuse the
        // heap, but may leave it in pieces
        if (peakAfterFirstRun == 0) peakAfterFirstRun = PeakRssKb();
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != "project.xml" && e.path().filename() != kUserImage) fs::remove(e.path());
        state.ResumeTiming();
        // the baseline: parsing the same file with pugixml
        start = std::chrono::steady_clock::now();
        pugi::xml_document parsed;
        benchmark::DoNotOptimize(parsed.load_file(project.c_str()));
        t.parseSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["per_page"] = benchmark::Counter(
        static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_kb"] = static_cast<double>(peakAfterFirstRun);
}

// The document builder alone on the document XML of the project, imported
// into a new document: the pages and items without the run's import, save
// and close.
void BuildPages(benchmark::State& state, const std::string& name, std::string (*make)(int),
                std::map<int, Timing>& timings, bool picture) {
    const int pages = static_cast<int>(state.range(0));
    const fs::path folder = PagesFolder(name, pages, picture);
    const std::string project = make(pages);
    const size_t from = project.find("<Document "), to = project.find("</Document>") + 11;
    const std::string document = project.substr(from, to - from);
    Timing& t = timings[pages];
    for (auto _ : state) {
        state.PauseTiming();
        const UIDRef doc = HostDocuments::NewDocument();
        HostXML::ImportXMLString(doc, document);
        const XMLReference root = HostXML::GetRootElement(doc);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        TDocumentBuilder builder;
        builder.useMM = 1;
        builder.projectFolder = PMString(folder.string());
        builder.Build(doc, root, 0);
        t.AddRun(pages, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 ProcessCpuSeconds() - cpuStart);
        state.PauseTiming();
        HostDocuments::CloseDocument(doc);
        state.ResumeTiming();
    }
    state.counters["per_page"] = benchmark::Counter(
        static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The whole run and the builder alone, on pages of items and on pages like a user's.
std::map<int, Timing> gTimings, gUserTimings, gBuildTimings, gUserBuildTimings;

void BM_PublishPagesWithItems(benchmark::State& state) { PublishPages(state, "pages", MakeProject, gTimings, false); }
void BM_PublishUserPages(benchmark::State& state) {
    PublishPages(state, "user-pages", MakeUserProject, gUserTimings, true);
}
void BM_BuildPagesWithItems(benchmark::State& state) {
    BuildPages(state, "build", MakeProject, gBuildTimings, false);
}
void BM_BuildUserPages(benchmark::State& state) {
    BuildPages(state, "user-build", MakeUserProject, gUserBuildTimings, true);
}
BENCHMARK(BM_PublishPagesWithItems)->Apply(PageCounts);
BENCHMARK(BM_PublishPagesWithItems)->Apply(LargePageCount);
BENCHMARK(BM_PublishUserPages)->Apply(PageCounts);
BENCHMARK(BM_PublishUserPages)->Apply(LargePageCount);
BENCHMARK(BM_BuildPagesWithItems)->Apply(PageCounts);
BENCHMARK(BM_BuildPagesWithItems)->Apply(LargePageCount);
BENCHMARK(BM_BuildUserPages)->Apply(PageCounts);
BENCHMARK(BM_BuildUserPages)->Apply(LargePageCount);

// The time per page at `large` pages over that at `small`, when both ran:
// the best run of each.
void PrintPerPageRatio(const char* what, const std::map<int, Timing>& timings, int small, int large) {
    const auto s = timings.find(small), l = timings.find(large);
    if (s == timings.end() || l == timings.end()) return;
    if (s->second.runs > 0 && l->second.runs > 0 && s->second.bestSeconds > 0)
        std::printf("%s: time per page, %d over %d: %.2f (goal at most 1.3)\n", what, large, small,
                    (l->second.bestSeconds / l->second.pagesPerRun) / (s->second.bestSeconds / s->second.pagesPerRun));
}

// The cost per page (processor time, the best run of each) at `large`
// pages over that at `small`, and the exponent of the cost over the page
// count between them (1 when the cost per page stays flat).
void PrintGrowthExponent(const char* what, const std::map<int, Timing>& timings, int small, int large) {
    const auto s = timings.find(small), l = timings.find(large);
    if (s == timings.end() || l == timings.end() || s->second.bestCpuSeconds <= 0 || s->second.runs <= 0 ||
        l->second.runs <= 0)
        return;
    const double perPage =
        (l->second.bestCpuSeconds / l->second.pagesPerRun) / (s->second.bestCpuSeconds / s->second.pagesPerRun);
    std::printf("%s: processor time per page, %d over %d: %.2f, exponent %.2f (goal at most 1.05)\n", what, large,
                small, perPage, 1.0 + std::log(perPage) / std::log(static_cast<double>(large) / small));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        Workspace work("pages-bench");
        gWork = &work;
        // a first run warms the host up, so the smallest count pays no start-up cost
        const fs::path warm = work.root / "warm";
        fs::create_directories(warm);
        std::ofstream((warm / "project.xml").string()) << MakeProject(2);
        TPublisher().Publish(PMString((warm / "project.xml").string()), 0, PMString(), PMString(), 0);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        gWork = nullptr;
    }
    for (const auto& [what, timings] :
         {std::make_pair("", &gTimings), std::make_pair(" like a user's", &gUserTimings)})
        for (const auto& entry : *timings)
            if (entry.second.parseSeconds > 0)
                std::printf("%d pages%s: run over pugixml parse of the same file: %.1f\n", entry.first, what,
                            entry.second.seconds / entry.second.parseSeconds);
    for (const int large : {1000, 10000}) {
        PrintPerPageRatio("whole run", gTimings, 100, large);
        PrintPerPageRatio("document builder alone", gBuildTimings, 100, large);
        PrintPerPageRatio("whole run, pages like a user's", gUserTimings, 100, large);
        PrintPerPageRatio("document builder alone, pages like a user's", gUserBuildTimings, 100, large);
    }
    PrintGrowthExponent("page builder, one document", gBuildTimings, 1000, 10000);
    PrintGrowthExponent("page builder, one document of pages like a user's (a picture a page)", gUserBuildTimings,
                        1000, 10000);
    PrintGrowthExponent("whole run, one document of pages like a user's", gUserTimings, 1000, 10000);
    std::printf("peak resident memory: %ld KiB\n", PeakRssKb());
    return 0;
}
