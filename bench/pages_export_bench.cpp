// The export of page items at scale: documents of 10, 100 and 1,000 pages
// of 20 items each (rectangles, ellipses, polygons, paths, lines, text
// frames and empty graphic frames, with labels and appearance). Reports the
// time per item, the cost per item at 1,000 pages over that at 10 (goal: at
// most 1.2) and, in the same run, the export of the whole document over the
// document's dump (`layout-host dump`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "Appearance.h"
#include "BenchWorkspace.h"
#include "DocumentFile.h"
#include "DocumentModel.h"
#include "PageItems.h"
#include "ScaleReport.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "WPPagesPrinter.h"

namespace {

constexpr int kItemsPerPage = 20;

// Twenty items on the page, of every kind the export writes.
void AddItems(const UIDRef& page) {
    const PMRect at = HostPages::GetPageBoundsInPasteboard(page);
    for (int i = 0; i < kItemsPerPage; ++i) {
        const PMReal x = at.Left() + 20 + (i % 5) * 100, y = at.Top() + 20 + (i / 5) * 150;
        const PMRect box(x, y, x + 80, y + 60);
        UID item;
        switch (i % 7) {
            case 0:
                item = HostPageItems::CreateRectangle(page, box);
                break;
            case 1:
                item = HostPageItems::CreateEllipse(page, box);
                break;
            case 2:
                item = HostPageItems::CreatePolygon(page, box);
                break;
            case 3:
                item = HostPageItems::CreatePath(
                    page,
                    {PMPathPoint::Line(PMPoint(x, y)),
                     PMPathPoint::Curve(kCS, PMPoint(x + 20, y), PMPoint(x + 40, y + 20), PMPoint(x + 60, y + 40)),
                     PMPathPoint::Line(PMPoint(x, y + 60))},
                    kTrue);
                break;
            case 4:
                item = HostPageItems::CreatePath(
                    page, {PMPathPoint::Line(PMPoint(x, y)), PMPathPoint::Line(PMPoint(x + 80, y))}, kFalse);
                break;
            case 5:
                item = HostPageItems::CreateTextFrame(page, box, 2, 12);
                break;
            default:
                item = HostPageItems::CreateRectangle(page, box, kContentGraphic);
                break;
        }
        const UIDRef ref(page.GetDataBase(), item);
        HostLabels::SetLabel(ref, PMString("QuorvaneID"), PMString(std::to_string(i).c_str()));
        HostLabels::SetPlainLabel(ref, PMString("label"));
        HostAppearance::SetFillTint(UIDList(ref), 50);
    }
}

UIDRef MakeDocument(int pages) {
    const UIDRef document = HostDocuments::NewDocument();
    const UIDRef spread(document.GetDataBase(), HostSpreads::GetNthSpread(document, 0));
    if (pages > 1) HostPages::CreatePages(spread, -1, pages - 1);
    for (int i = 0; i < pages; ++i) AddItems(UIDRef(document.GetDataBase(), HostPages::GetNthPage(document, i)));
    return document;
}

std::map<int, UIDRef> gDocuments;

const UIDRef& Document(int pages) {
    auto found = gDocuments.find(pages);
    if (found == gDocuments.end()) found = gDocuments.emplace(pages, MakeDocument(pages)).first;
    return found->second;
}

// Seconds per run of the export and of the dump, by page count.
std::map<int, double> gExportSeconds, gDumpSeconds;

// The cost per item goes to the named counter; only the export's is
// checked against the goal.
template <class Work>
void Measure(benchmark::State& state, const char* counter, std::map<int, double>* seconds, Work work) {
    const int pages = static_cast<int>(state.range(0));
    const UIDRef& document = Document(pages);
    double best = -1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work(document);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best < 0 || took < best) best = took;
    }
    (*seconds)[pages] = best;
    state.SetComplexityN(pages);
    state.counters[counter] =
        benchmark::Counter(static_cast<double>(pages) * kItemsPerPage,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ExportPages(benchmark::State& state) {
    Measure(state, "per_item", &gExportSeconds, [](const UIDRef& document) {
        const K2Vector<WPPageEntry> pages = WPPagesPrinter::CollectPages(document);
        benchmark::DoNotOptimize(pages.data());
    });
}

void BM_DumpDocument(benchmark::State& state) {
    Measure(state, "dump_per_item", &gDumpSeconds, [](const UIDRef& document) {
        const std::string dump = HostDocumentFile::DumpDocument(document);
        benchmark::DoNotOptimize(dump.data());
    });
}

BENCHMARK(BM_ExportPages)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpDocument)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    int result = 0;
    {
        BenchWorkspace work("pages-export-bench");
        // The goal for the export's cost per item at 1,000 pages over 10: at most 1.2.
        bench::ScaleReporter reporter("per_item", "item");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const auto& entry : gExportSeconds) {
            const auto dump = gDumpSeconds.find(entry.first);
            if (dump == gDumpSeconds.end() || dump->second <= 0) continue;
            std::printf("export of the page items over the dump, %d pages: %.2f\n", entry.first,
                        entry.second / dump->second);
        }
        for (const auto& entry : gDocuments) HostDocuments::CloseDocument(entry.second);
        gDocuments.clear();
    }
    benchmark::Shutdown();
    return result;
}
