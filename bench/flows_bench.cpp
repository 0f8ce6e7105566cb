// Document flows at scale: one flow of 10, 100 and 1,000 pages of text with
// a footnote on every page, poured over pages of a master with a "flow"
// and a "footnotes" frame. Reports the time, the cost per page (it must
// stay flat: the cost per page at 1,000 pages over that at 10 at most 1.5;
// adding a page composes the story from the new frame on, not from its
// start) and the process's peak memory.
#include <string>
#include "DocumentModel.h"
#include "ScaleReport.h"
#include "TDocumentBuilder.h"
#include "TLayerHelper.h"

namespace {

// Paragraphs that each take one line of the master's frame, 20 of them to a page.
constexpr int64_t kLinesPerPage = 20;

std::string Flow(int64_t pages) {
    std::string xml = "<Document><Flows><Flow MasterPrefix='F' MasterBase='Flow'>";
    for (int64_t line = 0; line < pages * kLinesPerPage; ++line) {
        xml += "<ParagraphStyle Style='Body'>Line " + std::to_string(line) + " of the flow";
        if (line % kLinesPerPage == 3) xml += "<InsertVar Name='FN_" + std::to_string(line) + "' Value='*'/>";
        xml += "</ParagraphStyle>";
    }
    xml += "</Flow><Footnotes>";
    for (int64_t line = 3; line < pages * kLinesPerPage; line += kLinesPerPage)
        xml += "<footnote Name='FN_" + std::to_string(line) +
               "' Type='Numbers'><ParagraphStyle Style='Note'>The note of line " + std::to_string(line) +
               ".</ParagraphStyle></footnote>";
    return xml + "</Footnotes></Flows></Document>";
}

// A master with a 20-line frame on "flow" and a frame on "footnotes".
void MakeMaster(const UIDRef& document) {
    const UIDRef master(document.GetDataBase(),
                        HostMasters::CreateMasterSpread(document, PMString("F"), PMString("Flow")));
    const UID page = HostSpreads::GetNthPage(master, 0);
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(UIDRef(document.GetDataBase(), page));
    TLayerHelper layers;
    HostPageItems::CreateTextFrame(layers.GetSpreadLayerRef(document, page, PMString("flow")),
                                   PMRect(bounds.Left() + 36, bounds.Top() + 36, bounds.Left() + 436,
                                          bounds.Top() + 36 + kLinesPerPage * 14.4 + 1));
    HostPageItems::CreateTextFrame(
        layers.GetSpreadLayerRef(document, page, PMString("footnotes")),
        PMRect(bounds.Left() + 36, bounds.Top() + 600, bounds.Left() + 436, bounds.Top() + 750));
}

void BM_Flow(benchmark::State& state) {
    const std::string xml = Flow(state.range(0));
    int32 pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const UIDRef document = HostDocuments::NewDocument();
        MakeMaster(document);
        HostXML::ImportXMLString(document, xml);
        const XMLReference root = HostXML::GetRootElement(document);
        state.ResumeTiming();
        TDocumentBuilder builder;
        builder.Build(document, root, 0);
        state.PauseTiming();
        pages = HostPages::CountPages(document);
        HostDocuments::CloseDocument(document);
        state.ResumeTiming();
    }
    if (pages != state.range(0)) state.SkipWithError("the flow did not take the pages it should");
    bench::SetCostPerUnit(state, "per_page");
}

BENCHMARK(BM_Flow)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunScaleBenchmarks(argc, argv, "zx-flows-bench", "per_page", "page"); }
