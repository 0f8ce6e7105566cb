// The document-links panel's refresh with the plug-in loaded: the tree
// rebuilt from a document of 1,000 and 10,000 field-bound frames (fifty to
// a page, ten frames to a content item) and laid out. Reports the time
// per frame and the cost per frame at 10,000 over that at 1,000 (goal: at
// most 1.3: the refresh follows the items it shows, with no walk per
// frame), and the same for its two shares: the model's rebuild alone and
// the view's laying out of the rows alone (the host's row widgets).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "DocumentModel.h"
#include "IDocument.h"
#include "ISubject.h"
#include "ITreeViewMgr.h"
#include "LayoutContext.h"
#include "Panels.h"
#include "ProjectTVTree.h"
#include "RVButtonEvents.h"
#include "ScaleReport.h"
#include "TestSupport.h"

namespace {

constexpr int kFramesPerPage = 50;
constexpr int kFramesPerItem = 10;

// A new front document of n field-bound frames.
UIDRef MakeDocument(int n) {
    UIDRef doc = HostLayout::NewDocument();
    UIDRef spread(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0));
    HostPages::CreatePages(spread, -1, n / kFramesPerPage - 1);
    for (int i = 0; i < n; ++i) {
        UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, i / kFramesPerPage));
        PMRect b = HostPages::GetPageBoundsInPasteboard(page);
        const int at = i % kFramesPerPage;
        PMReal x = b.Left() + 20 + (at % 10) * 50;
        PMReal y = b.Top() + 20 + (at / 10) * 50;
        UIDRef frame(doc.GetDataBase(), HostPageItems::CreateTextFrame(page, PMRect(x, y, x + 40, y + 40)));
        HostLabels::SetLabel(frame, PMString("QuorvaneID"), PMString("frame-" + std::to_string(i)));
        HostLabels::SetLabel(frame, PMString("QuorvaneFieldname"), PMString("Field " + std::to_string(i)));
        HostLabels::SetLabel(frame, PMString("ItemReferenceID"),
                             PMString("item-" + std::to_string(i / kFramesPerItem)));
    }
    HostNotifications::FlushLazy();
    return doc;
}

void BM_RefreshDocumentLinks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const UIDRef made = MakeDocument(n);
    {
        InterfacePtr<IDocument> doc(HostDocuments::QueryDocument(made));
        ProjectTVTree tree(kRVPanelWidgetID, kRVTreeViewWidgetID);
        if (!tree.IsComplete()) return state.SkipWithError("no document-links tree");
        for (auto _ : state) {
            RVButtonEvents::RefreshProjectContext(doc);
            if (tree.view->GetRowCount() != 1 + n / kFramesPerItem) state.SkipWithError("wrong rows");
        }
        bench::SetCostPerUnit(state, "s_per_frame");
    }
    HostDocuments::CloseDocument(made);
}

// One share of the refresh, on the document's tree as a refresh left it.
// The rows are checked once the tree is laid out again, untimed: a model
// rebuilt alone shows only its root until the view is laid out, as the
// refresh does next.
template <class Share>
void RunShare(benchmark::State& state, Share share) {
    const int n = static_cast<int>(state.range(0));
    const UIDRef made = MakeDocument(n);
    {
        InterfacePtr<IDocument> doc(HostDocuments::QueryDocument(made));
        ProjectTVTree tree(kRVPanelWidgetID, kRVTreeViewWidgetID);
        if (!tree.IsComplete()) return state.SkipWithError("no document-links tree");
        RVButtonEvents::RefreshProjectContext(doc);
        for (auto _ : state) share(tree, doc.get());
        tree.view->ChangeRoot(kTrue);
        if (tree.view->GetRowCount() != 1 + n / kFramesPerItem) state.SkipWithError("wrong rows");
        bench::SetCostPerUnit(state, "s_per_frame");
    }
    HostDocuments::CloseDocument(made);
}

void BM_RebuildModel(benchmark::State& state) {
    RunShare(state, [](ProjectTVTree& tree, IDocument* doc) { tree.model->Rebuild(doc); });
}

// The rows wait for their layout until the tree is looked at: the count
// of rows asked for lays them out.
void BM_LayOutRows(benchmark::State& state) {
    RunShare(state, [](ProjectTVTree& tree, IDocument*) {
        tree.view->ChangeRoot(kTrue);
        benchmark::DoNotOptimize(tree.view->GetRowCount());
    });
}

BENCHMARK(BM_RefreshDocumentLinks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_RebuildModel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayOutRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    const int result =
        bench::RunScaleBenchmarks(argc, argv, "zx-doclinks-bench", "s_per_frame", "frame", PluginLibraryPath());
    std::printf("goal: BM_RefreshDocumentLinks per-frame cost at 10000 / at 1000 at most 1.3\n");
    return result;
}
