// Tables at scale: a story holding one table of 100, 1,000 and 10,000 rows
// of three cells (text, a special character, a local format) is built by
// the page builder from story text XML and exported again. Reports the
// cost per row at 10,000 rows over that at 100 (goal: at most 1.3), for
// the build and for the export, and the peak memory. The XML is imported
// into the document outside the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchWorkspace.h"
#include "DocumentModel.h"
#include "ScaleReport.h"
#include "Spreads.h"
#include "TPagesBuilder.h"
#include "WPPagesPrinter.h"
#include "XMLReference.h"

namespace {

// A text frame whose story is a paragraph holding the table.
std::string TableFrameXML(int rows) {
    std::string xml =
        "<TextFrame X='306' Y='396' Width='500' Height='700'><ParagraphStyle Style='Body'><![CDATA[t]]>"
        "<Table HeaderRows='1' FooterRows='0' ColCount='3' RowCount='" +
        std::to_string(rows) + "'>";
    for (int r = 0; r < rows; ++r) {
        xml += "<Row RowMin='5' RowMax='50.8' RowHeight='AtLeast'>";
        xml += "<Cell ColWidth='40'><ParagraphStyle Style='Body'><![CDATA[row " + std::to_string(r) +
               "]]></ParagraphStyle></Cell>";
        xml +=
            "<Cell ColWidth='33.3'><ParagraphStyle Style='Body'><![CDATA[a]]><SpecialCharacter Type='8212'/>"
            "<![CDATA[b]]></ParagraphStyle></Cell>";
        xml +=
            "<Cell ColWidth='60'><ParagraphStyle Style='Body'><Format Bold='True'><![CDATA[bold]]></Format>"
            "</ParagraphStyle></Cell>";
        xml += "</Row>";
    }
    return xml + "</Table><![CDATA[u]]></ParagraphStyle></TextFrame>";
}

// A new document holding the imported XML of a table of the rows.
UIDRef ImportedDocument(int rows) {
    const UIDRef document = HostDocuments::NewDocument();
    HostXML::ImportXMLString(document, TableFrameXML(rows));
    return document;
}

UIDRef BuildFrame(const UIDRef& document) {
    TPagesBuilder builder(1, 0, PMString());
    return builder.CreateTextFrame(document, HostPages::GetNthPage(document, 0), HostXML::GetRootElement(document));
}

void BM_BuildTable(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const UIDRef document = ImportedDocument(rows);
        state.ResumeTiming();
        benchmark::DoNotOptimize(BuildFrame(document).GetUID());
        state.PauseTiming();
        HostDocuments::CloseDocument(document);
        state.ResumeTiming();
    }
    bench::SetCostPerUnit(state, "per_row");
}

void BM_ExportTable(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const UIDRef document = ImportedDocument(rows);
    const UIDRef frame = BuildFrame(document);
    size_t written = 0;
    for (auto _ : state) {
        WideString story;
        WPPagesPrinter(&document, 1).CollectContent(frame, &story);
        written = static_cast<size_t>(story.CharCount());
        benchmark::DoNotOptimize(written);
    }
    state.counters["characters"] = static_cast<double>(written);
    bench::SetCostPerUnit(state, "per_row");
    HostDocuments::CloseDocument(document);
}

BENCHMARK(BM_BuildTable)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportTable)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        BenchWorkspace work("table-bench");
        // The goal for the cost per row at 10,000 rows over 100: at most 1.3.
        bench::ScaleReporter reporter("per_row", "row");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("peak memory: %.1f MiB\n", bench::PeakMemoryMiB());
    }
    benchmark::Shutdown();
    return 0;
}
