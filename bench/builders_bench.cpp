// The document and resource builders at scale: swatches, paragraph styles
// and layers built from a document's XML. Each resource benchmark runs at
// several counts and reports the cost per resource (it must stay flat as
// the count grows) and the process's peak memory.
#include <string>
#include "BenchXML.h"
#include "DocumentModel.h"
#include "ScaleReport.h"
#include "TColorBuilder.h"
#include "TDocumentBuilder.h"
#include "TLayerBuilder.h"
#include "TStyleBuilder.h"

namespace {

std::string Layers(int64_t count) {
    std::string xml = "<Layers>";
    for (int64_t i = 0; i < count; ++i)
        xml += "<Layer><Name>Layer " + std::to_string(i) + "</Name><Z-Index>" + std::to_string(i) +
               "</Z-Index><Visible>True</Visible><Locked>False</Locked><Printable>True</Printable></Layer>";
    return xml + "</Layers>";
}

// A new document holding the XML; the root element.
XMLReference NewDocumentWith(const std::string& xml, UIDRef* document) {
    *document = HostDocuments::NewDocument();
    HostXML::ImportXMLString(*document, xml);
    return HostXML::GetRootElement(*document);
}

// Each iteration builds into a document of its own, so resources made by one pass are not there to
// be found by the next. Only the build call is timed: creating the document, importing the XML and
// closing it fall in the paused stretches. The XML string is made once, by the caller, before the
// loop starts.
template <class Build>
void RunResourceBenchmark(benchmark::State& state, const std::string& xml, Build build) {
    for (auto _ : state) {
        state.PauseTiming();
        UIDRef document;
        const XMLReference root = NewDocumentWith(xml, &document);
        state.ResumeTiming();
        build(document, root);
        state.PauseTiming();
        HostDocuments::CloseDocument(document);
        state.ResumeTiming();
    }
    // Runs after the loop and divides the timed part by range(0): 50 ms for 1,000 swatches gives
    // 50 microseconds each. It also sets the complexity count, under which the reporter files the
    // cost.
    bench::SetCostPerUnit(state, "per_resource");
}

void BM_Swatches(benchmark::State& state) {
    RunResourceBenchmark(state, Swatches(state.range(0)), [](const UIDRef& document, const XMLReference& root) {
        TColorBuilder().DoColors(document, root);
    });
}

void BM_ParagraphStyles(benchmark::State& state) {
    RunResourceBenchmark(state, ParagraphStyles(state.range(0)), [](const UIDRef& document, const XMLReference& root) {
        TStyleBuilder().DoStyles(document, root);
    });
}

void BM_Layers(benchmark::State& state) {
    RunResourceBenchmark(state, Layers(state.range(0)), [](const UIDRef& document, const XMLReference& root) {
        TLayerBuilder().DoLayers(document, root);
    });
}

// The whole document: 1,000 swatches, 1,000 paragraph styles, 100 layers.
void BM_Document(benchmark::State& state) {
    const std::string xml = "<Document PageWidth='210' PageHeight='297' Bleed='3' QuorvaneID='bench'>" +
                            Swatches(1000) + ParagraphStyles(1000) + Layers(100) + "</Document>";
    RunResourceBenchmark(state, xml, [](const UIDRef& document, const XMLReference& root) {
        TDocumentBuilder builder;
        builder.useMM = 1;
        builder.Build(document, root, 0);
    });
    // The counter was worked out with range(0), which is 1 here, though 2,100 resources are built,
    // so it would show the whole document's time as the cost of one. The peak memory counter
    // stays.
    state.counters.erase("per_resource");
}

// The printed ratio sets the cost per swatch at 1,000 against that at 125; the counts between
// serve the linear fit.
BENCHMARK(BM_Swatches)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParagraphStyles)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layers)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
// The argument does not size the document, but it must be there because the cost helper reads
// range(0).
BENCHMARK(BM_Document)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The counter name must match the one RunResourceBenchmark sets, or the reporter finds no
    // costs and prints no ratios.
    return bench::RunScaleBenchmarks(argc, argv, "zx-builders-bench", "per_resource", "resource");
}
