// PDF export of one story threaded through a frame on every page: stories
// of 1, 3 and 10 MB. The story is composed first, as the publishing run's
// overset checks compose it before the export. Prints the pages per second
// of the first export and of a second one at each size (goal: at least
// 1,000 at every size) and the growth exponent of the export's time over
// the page count from the smallest to the largest story (goal: at most 1.05).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "Composition.h"
#include "DocumentModel.h"
#include "HostApplication.h"
#include "Output.h"
#include "TextModel.h"

namespace fs = std::filesystem;

namespace {

// About what one frame of 540 x 720 points holds in the default style.
constexpr int64_t kBytesPerPage = 6400;

struct Figures {
    int64_t pages = 0;
    double first = 0;  // seconds
    double again = 0;
};

std::map<int64_t, Figures>& Results() {
    static std::map<int64_t, Figures> results;
    return results;
}

std::string Paragraph(int64_t i) {
    static const char* words[] = {"layout", "composition", "the",         "of",   "typeset", "catalogue",
                                  "spring", "page",        "hyphenation", "a",    "column",  "frame",
                                  "and",    "justified",   "kerning",     "glyph"};
    std::string p = std::to_string(i);
    for (int64_t w = 0; p.size() < 380; ++w) {
        p += ' ';
        p += words[(i * 7 + w * 13) % 16];
    }
    return p + ".\r";
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ThreadedStoryPdf(benchmark::State& state) {
    const int64_t megabytes = state.range(0);
    std::string text;
    for (int64_t i = 0; static_cast<int64_t>(text.size()) < megabytes * 1000000; ++i) text += Paragraph(i);
    NewDocumentOptions options;
    options.pageCount = static_cast<int32>(static_cast<int64_t>(text.size()) / kBytesPerPage + 1);
    const UIDRef doc = HostDocuments::NewDocument(options);
    UIDRef previous;
    for (int32 p = 0; p < options.pageCount; ++p) {
        const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, p));
        const UIDRef frame(doc.GetDataBase(),
                           HostPageItems::CreateTextFrame(
                               page, HostPages::GetPageToPasteboard(page).TransformRect(PMRect(36, 36, 576, 756))));
        if (previous.GetDataBase()) HostStories::LinkFrames(previous, frame);
        previous = frame;
    }
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(previous));
    HostText::InsertText(story, 0, WideString(text.c_str()));
    HostComposition::IsOverset(story);
    const fs::path file = fs::temp_directory_path() / "zx-threaded-pdf-bench.pdf";
    Figures& figures = Results()[megabytes];
    figures.pages = options.pageCount;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        HostPDFExport::ExportDocument(doc, IDFile(file.string()));
        (n++ == 0 ? figures.first : figures.again) = Seconds(start);
    }
    std::error_code ec;
    fs::remove(file, ec);
    HostDocuments::CloseDocument(doc);
    state.counters["pages"] = static_cast<double>(options.pageCount);
    state.SetItemsProcessed(state.iterations() * options.pageCount);
}

BENCHMARK(BM_ThreadedStoryPdf)->Arg(1)->Arg(3)->Arg(10)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    HostOptions options;
    options.cacheRoot = (fs::temp_directory_path() / "zx-threaded-pdf-bench").string();
    std::string error;
    if (!HostApplication::Get().Start(options, &error)) {
        std::fprintf(stderr, "host: %s\n", error.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    const std::map<int64_t, Figures>& r = Results();
    for (const auto& [mb, f] : r)
        if (f.first > 0 && f.again > 0)
            std::printf("%lld MB story, %lld pages: PDF pages per second %.0f first, %.0f again (goal: 1000)\n",
                        static_cast<long long>(mb), static_cast<long long>(f.pages), f.pages / f.first,
                        f.pages / f.again);
    if (r.size() >= 2) {
        const Figures& small = r.begin()->second;
        const Figures& large = r.rbegin()->second;
        if (small.first > 0 && large.first > 0 && large.pages > small.pages)
            std::printf("growth exponent of the first export, %lld to %lld pages: %.2f (goal: at most 1.05)\n",
                        static_cast<long long>(small.pages), static_cast<long long>(large.pages),
                        std::log(large.first / small.first) /
                            std::log(static_cast<double>(large.pages) / static_cast<double>(small.pages)));
    }
    HostApplication::Get().Quit();
    benchmark::Shutdown();
    return 0;
}
