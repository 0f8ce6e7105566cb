// Text frames with their story text at scale: frames of five paragraphs
// each (paragraph and character styles, a Format, special characters, a
// text variable and a hyperlink per frame), threaded in flows of ten, one
// flow per page. Reports the time, the cost per frame (it must stay flat:
// the cost per frame at 1,000 frames over that at 10 at most 1.3) and the
// process's peak memory.
#include <string>
#include "DocumentModel.h"
#include "ScaleReport.h"
#include "TCommands.h"
#include "TPagesBuilder.h"

namespace {

constexpr int64_t kFramesPerFlow = 10;

std::string Frame(int64_t index) {
    const std::string n = std::to_string(index);
    const std::string flow = std::to_string(index / kFramesPerFlow);
    std::string xml = "<TextFrame X='" + std::to_string(40 + (index % kFramesPerFlow) * 50) +
                      "' Y='300' Width='45' Height='400' FlowName='Flow " + flow + "' FlowOrder='" +
                      std::to_string(kFramesPerFlow - index % kFramesPerFlow) + "'>";
    xml += "<ParagraphStyle Style='Head'>Article " + n + "<SpecialCharacter Type='8212'/>title</ParagraphStyle>";
    xml +=
        "<ParagraphStyle Style='Body'>Lead <CharacterStyle Style='Em'>emphasis <Format Bold='True' FontSize='11'>"
        "bold</Format> run</CharacterStyle> and text<SpecialCharacter Type='9'/>tab.</ParagraphStyle>";
    xml += "<ParagraphStyle Style='Body'>Issue <InsertVar Name='Issue " + n + "' Value='" + n +
           "'/> of the <HyperlinkTextSource URL='http://example.test/" + n + "' Name='Link " + n +
           "'>site</HyperlinkTextSource>.</ParagraphStyle>";
    xml +=
        "<ParagraphStyle Style='Body'>Plain paragraph with some words in it<SpecialCharacter Type='160'/>here."
        "</ParagraphStyle>";
    xml += "<ParagraphStyle Style='Foot'><Format Italic='True'>End</Format> of " + n + "</ParagraphStyle>";
    return xml + "</TextFrame>";
}

std::string Frames(int64_t count) {
    std::string xml = "<Page>";
    for (int64_t i = 0; i < count; ++i) xml += Frame(i);
    return xml + "</Page>";
}

void BM_TextFrames(benchmark::State& state) {
    const std::string xml = Frames(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const UIDRef document = HostDocuments::NewDocument();
        HostXML::ImportXMLString(document, xml);
        const XMLReference root = HostXML::GetRootElement(document);
        InterfacePtr<IIDXMLElement> page(root.Instantiate());
        TCommands commands;
        std::vector<UID> pages{HostPages::GetNthPage(document, 0)};
        const int64_t flows = (state.range(0) + kFramesPerFlow - 1) / kFramesPerFlow;
        while (static_cast<int64_t>(pages.size()) < flows)
            pages.push_back(commands.CreatePage(document, -1, kInvalidUIDRef));
        state.ResumeTiming();
        TPagesBuilder builder(0, 0, PMString());
        for (int32 i = 0; i < page->GetChildCount(); ++i)
            builder.CreateTextFrame(document, pages[static_cast<size_t>(i / kFramesPerFlow)], page->GetNthChild(i));
        builder.ConnectAllTextFrames();
        state.PauseTiming();
        HostDocuments::CloseDocument(document);
        state.ResumeTiming();
    }
    bench::SetCostPerUnit(state, "per_frame");
}

BENCHMARK(BM_TextFrames)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunScaleBenchmarks(argc, argv, "zx-text-frames-bench", "per_frame", "frame");
}
