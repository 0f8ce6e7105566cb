// The export of a master document's specifications at scale: swatches,
// paragraph styles in based-on chains of depth 10, and layers. Reports the
// time of the whole export and the cost per style at 1,000 styles over
// that at 100 (goal: at most 1.2, since each style's merged attributes
// are made once and reused by the styles based on it).
#include <benchmark/benchmark.h>
#include <string>
#include <vector>
#include "DocumentModel.h"
#include "HostApplication.h"
#include "ScaleReport.h"
#include "Styles.h"
#include "WPColorPrinter.h"
#include "WPLayerPrinter.h"
#include "WPStylePrinter.h"

namespace {

constexpr int kChainDepth = 10;

void AddSwatches(const UIDRef& document, int count) {
    for (int i = 0; i < count; ++i) {
        const bool rgb = i % 2 == 0;
        const std::vector<PMReal> components = rgb ? std::vector<PMReal>{(i % 256) / 255.0, 0.04, 0.8}
                                                   : std::vector<PMReal>{(i % 101) / 100.0, 0.2, 0, 0.05};
        const UID color = HostSwatches::CreateColor(document, PMString((rgb ? "RGB " : "CMYK ") + std::to_string(i)),
                                                    rgb ? kPMCsRGB : kPMCsCMYK, components);
        HostSwatches::AddSwatch(UIDRef(document.GetDataBase(), color));
    }
}

// Paragraph styles in chains: each tenth style is based on the root, each
// other on the style before it; each sets a few attributes of its own.
void AddParagraphStyles(const UIDRef& document, int count) {
    const UID root = HostTextStyles::GetRootStyle(document, kParagraphStyleKind);
    const UID black = HostSwatches::FindSwatch(document, PMString("Black"));
    UID previous = root;
    for (int i = 0; i < count; ++i) {
        StyleInfo info;
        info.name = PMString("Body " + std::to_string(i));
        info.basedOn = i % kChainDepth == 0 ? root : previous;
        info.kind = kParagraphStyleKind;
        AttributeBossList attributes;
        attributes.ApplyAttribute(ClassID(0x1B03), AttrValue::Real(9 + i % kChainDepth));  // point size
        attributes.ApplyAttribute(ClassID(0x1B16), AttrValue::Real(i % 20));               // left indent
        attributes.ApplyAttribute(ClassID(0x1B01), AttrValue::MakeUID(black));             // fill colour
        attributes.ApplyAttribute(ClassID(0x1B7E), AttrValue::Int32(i % 4));               // alignment
        previous = HostTextStyles::CreateStyle(document, kParagraphStyleKind, info, attributes);
    }
}

void AddLayers(const UIDRef& document, int count) {
    for (int i = 0; i < count; ++i) HostLayers::CreateLayer(document, PMString("Layer " + std::to_string(i + 2)));
}

void BM_ExportStyles(benchmark::State& state) {
    const UIDRef document = HostDocuments::NewDocument();
    AddParagraphStyles(document, static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const WideString styles = WPStylePrinter(&document).PrintStyles();
        bytes = static_cast<size_t>(styles.CharCount());
        benchmark::DoNotOptimize(bytes);
    }
    HostDocuments::CloseDocument(document);
    bench::SetCostPerUnit(state, "per_style");
    state.counters["chars"] = static_cast<double>(bytes);
}

// The whole specifications: 1,000 swatches, 1,000 paragraph styles in
// chains of depth 10, 100 layers.
void BM_ExportSpecifications(benchmark::State& state) {
    const UIDRef document = HostDocuments::NewDocument();
    AddSwatches(document, 1000);
    AddParagraphStyles(document, 1000);
    AddLayers(document, 100);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WPColorPrinter(&document).PrintColors());
        benchmark::DoNotOptimize(WPLayerPrinter(&document).PrintLayers());
        benchmark::DoNotOptimize(WPStylePrinter(&document).PrintStyles());
    }
    HostDocuments::CloseDocument(document);
}

BENCHMARK(BM_ExportStyles)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSpecifications)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunScaleBenchmarks(argc, argv, "zx-export-bench", "per_style", "style");
}
