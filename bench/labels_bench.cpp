// Label look-ups on documents of 100, 1,000 and 10,000 labelled frames (ten
// to a page), with the plug-in loaded: finding each frame by its server ID
// (it becomes the selection), filtering a list of every frame by half of
// the IDs, and the records of every field-bound frame. Reports the time per
// frame and, for each, the cost per frame at 10,000 over that at 100 (goal:
// at most 1.3: an index, not a walk per look-up).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "DocumentModel.h"
#include "IDocument.h"
#include "ISubject.h"
#include "LayoutContext.h"
#include "MTGeneralFunctions.h"
#include "ScaleReport.h"
#include "TestSupport.h"

namespace {

std::string Id(int i) { return "frame-" + std::to_string(i); }

// One front document of n labelled frames, made once per count.
UIDRef DocumentOf(int n) {
    static std::map<int, UIDRef> made;
    auto it = made.find(n);
    if (it != made.end() && HostDocuments::IsDocument(it->second)) {
        HostDocuments::SetFrontDocument(it->second);
        HostLayout::NotifyContextChanges();
        return it->second;
    }
    UIDRef doc = HostLayout::NewDocument();
    UIDRef spread(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0));
    HostPages::CreatePages(spread, -1, n / 10 - 1);
    for (int i = 0; i < n; ++i) {
        UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, i / 10));
        PMRect b = HostPages::GetPageBoundsInPasteboard(page);
        PMReal x = b.Left() + 20 + (i % 10) * 50;
        UIDRef frame(doc.GetDataBase(),
                     HostPageItems::CreateRectangle(page, PMRect(x, b.Top() + 20, x + 40, b.Top() + 60)));
        HostLabels::SetLabel(frame, PMString("QuorvaneID"), PMString(Id(i)));
        HostLabels::SetLabel(frame, PMString("QuorvaneFieldname"), PMString("Field"));
        HostLabels::SetLabel(frame, PMString("ItemReferenceID"), PMString("R" + std::to_string(i)));
    }
    HostNotifications::FlushLazy();
    made[n] = doc;
    return doc;
}

void BM_FindFrameByID(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    DocumentOf(n);  // the frames to find
    std::vector<PMString> ids;
    for (int i = 0; i < n; ++i) ids.push_back(PMString(Id(i)));
    int found = 0;
    for (auto _ : state) {
        MTGeneralFunctions f;
        for (const PMString& id : ids) found += f.GetQvPageItemUidRef(id).GetDataBase() ? 1 : 0;
    }
    if (found != n * static_cast<int>(state.iterations())) state.SkipWithError("a frame was not found");
    bench::SetCostPerUnit(state, "s_per_frame");
}

void BM_FilterSelection(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    UIDRef doc = DocumentOf(n);
    UIDList all = MTGeneralFunctions().GetListOfAllItems(doc, 0);
    K2Vector<PMString> half;
    for (int i = 0; i < n; i += 2) half.push_back(PMString(Id(i)));
    for (auto _ : state) {
        UIDList kept = MTGeneralFunctions().FilterQuorvaneFrames(&all, &half);
        if (kept.Length() != n / 2) state.SkipWithError("wrong count");
    }
    bench::SetCostPerUnit(state, "s_per_frame");
}

void BM_RetrieveTags(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    InterfacePtr<IDocument> doc(HostDocuments::QueryDocument(DocumentOf(n)));
    for (auto _ : state) {
        K2Vector<MTDataRefItem> records = MTGeneralFunctions().RetrieveTags(doc);
        if (static_cast<int>(records.size()) != n) state.SkipWithError("wrong count");
    }
    bench::SetCostPerUnit(state, "s_per_frame");
}

BENCHMARK(BM_FindFrameByID)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_FilterSelection)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_RetrieveTags)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TempDir cache;
    std::unique_ptr<ScopedHost> host = std::make_unique<ScopedHost>(cache.Path(), 0x100, true);
    if (!host->Started()) {
        std::fprintf(stderr, "host: %s\n", host->Error().c_str());
        return 1;
    }
    bench::ScaleReporter reporter("s_per_frame", "frame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("goal: each per-frame cost at 10000 / at 100 at most 1.3\n");
    host.reset();
    benchmark::Shutdown();
    return 0;
}
