// The story export at scale: documents of 10, 100 and 1,000 text frames,
// each holding five formatted paragraphs (a paragraph style, a character
// style run, a local format, a tab), and one story of 1 MB of text. Reports
// the time and peak memory, the cost per frame at 1,000 frames over that at
// 10 (goal: at most 1.2), and the export of the 1 MB story over copying its
// text out of the story.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "BenchWorkspace.h"
#include "DocumentModel.h"
#include "PageItems.h"
#include "ScaleReport.h"
#include "Spreads.h"
#include "Stories.h"
#include "Styles.h"
#include "TextModel.h"
#include "WPPagesPrinter.h"

namespace {

constexpr int kParagraphs = 5;
constexpr int kLargeStoryBytes = 1 << 20;

struct Styles {
    UID body, emphasis;
};

Styles MakeStyles(const UIDRef& document) {
    return {HostTextStyles::CreateStyle(document, kParagraphStyleKind, PMString("Body")),
            HostTextStyles::CreateStyle(document, kCharacterStyleKind, PMString("Emphasis"))};
}

// Five paragraphs: plain text, a run of the character style, a bold and
// larger word, a tab, and text with "<" and "&".
void FillStory(const UIDRef& story, const Styles& styles) {
    WideString text;
    for (int p = 0; p < kParagraphs; ++p) {
        if (p > 0) text.Append(WideString("\r"));
        text.Append(WideString("Paragraph text with <markup> & more, emphasis\tand a bold word here."));
    }
    HostText::InsertText(story, 0, text);
    HostText::ApplyParagraphStyle(story, 0, text.CharCount(), styles.body);
    AttributeBossList bold;
    bold.ApplyAttribute(kTextAttrFontStyleBoss, AttrValue::String(PMString("Bold")));
    bold.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(14));
    const int32 length = text.CharCount() / kParagraphs + 1;
    for (int p = 0; p < kParagraphs; ++p) {
        HostText::ApplyCharacterStyle(story, p * length + 37, 8, styles.emphasis);
        HostText::ApplyCharacterAttributes(story, p * length + 57, 4, bold);
    }
}

UIDRef MakeFramesDocument(int frames) {
    const UIDRef document = HostDocuments::NewDocument();
    const Styles styles = MakeStyles(document);
    const UIDRef page(document.GetDataBase(), HostPages::GetNthPage(document, 0));
    const PMRect at = HostPages::GetPageBoundsInPasteboard(page);
    for (int i = 0; i < frames; ++i) {
        const PMReal x = at.Left() + (i % 10) * 50, y = at.Top() + (i / 10 % 10) * 70;
        const UIDRef frame(document.GetDataBase(), HostPageItems::CreateTextFrame(page, PMRect(x, y, x + 45, y + 65)));
        FillStory(UIDRef(document.GetDataBase(), HostStories::GetStory(frame)), styles);
    }
    return document;
}

std::map<int, UIDRef> gDocuments;

const UIDRef& FramesDocument(int frames) {
    auto found = gDocuments.find(frames);
    if (found == gDocuments.end()) found = gDocuments.emplace(frames, MakeFramesDocument(frames)).first;
    return found->second;
}

void BM_ExportFrameStories(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const UIDRef& document = FramesDocument(frames);
    const UIDRef page(document.GetDataBase(), HostPages::GetNthPage(document, 0));
    const UIDList items = HostPages::GetItemsOnPage(page);
    size_t written = 0;
    for (auto _ : state) {
        WPPagesPrinter printer(&document, 1);
        written = 0;
        for (int32 i = 0; i < items.Length(); ++i) {
            WideString story;
            printer.CollectContent(items.GetRef(i), &story);
            written += static_cast<size_t>(story.CharCount());
        }
        benchmark::DoNotOptimize(written);
    }
    state.counters["characters"] = static_cast<double>(written);
    bench::SetCostPerUnit(state, "per_frame");
}

// One frame whose story holds 1 MB of text in paragraphs of about 1,000
// characters, every tenth with a character-style run and a local format.
struct LargeStory {
    UIDRef document, frame, story;
};

LargeStory gLarge;

LargeStory& Large() {
    LargeStory& large = gLarge;
    if (large.document.GetDataBase()) return large;
    large.document = HostDocuments::NewDocument();
    const Styles styles = MakeStyles(large.document);
    const UIDRef page(large.document.GetDataBase(), HostPages::GetNthPage(large.document, 0));
    large.frame = UIDRef(large.document.GetDataBase(), HostPageItems::CreateTextFrame(page, PMRect(0, 0, 400, 600)));
    large.story = UIDRef(large.document.GetDataBase(), HostStories::GetStory(large.frame));
    std::string paragraph(999, 'x');
    for (size_t i = 7; i < paragraph.size(); i += 8) paragraph[i] = ' ';
    paragraph += '\r';
    std::string text;
    while (text.size() < static_cast<size_t>(kLargeStoryBytes)) text += paragraph;
    text.resize(kLargeStoryBytes - 1);
    HostText::InsertText(large.story, 0, WideString(text));
    HostText::ApplyParagraphStyle(large.story, 0, static_cast<int32>(text.size()), styles.body);
    AttributeBossList larger;
    larger.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(14));
    for (size_t at = 0; at + 100 < text.size(); at += 10 * paragraph.size()) {
        HostText::ApplyCharacterStyle(large.story, static_cast<int32>(at + 10), 20, styles.emphasis);
        HostText::ApplyCharacterAttributes(large.story, static_cast<int32>(at + 50), 20, larger);
    }
    return large;
}

double gExportSeconds = 0, gCopySeconds = 0;

template <class Work>
void Measure(benchmark::State& state, double* seconds, Work work) {
    double best = -1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best < 0 || took < best) best = took;
    }
    *seconds = best;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLargeStoryBytes);
    state.counters["peak_MiB"] = bench::PeakMemoryMiB();
}

void BM_ExportLargeStory(benchmark::State& state) {
    LargeStory& large = Large();
    Measure(state, &gExportSeconds, [&]() {
        WideString story;
        WPPagesPrinter(&large.document, 1).CollectContent(large.frame, &story);
        benchmark::DoNotOptimize(story.GetText().data());
    });
}

// The baseline: the story's text copied out of the story and into UTF-8.
void BM_CopyLargeStoryText(benchmark::State& state) {
    LargeStory& large = Large();
    Measure(state, &gCopySeconds, [&]() {
        const std::string text = HostText::GetText(large.story).GetUTF8String();
        benchmark::DoNotOptimize(text.data());
    });
}

BENCHMARK(BM_ExportFrameStories)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportLargeStory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLargeStoryText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        BenchWorkspace work("story-export-bench");
        // The goal for the cost per frame at 1,000 frames over 10: at most 1.2.
        bench::ScaleReporter reporter("per_frame", "frame");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (gCopySeconds > 0)
            std::printf("export of the 1 MB story over copying its text: %.2f\n", gExportSeconds / gCopySeconds);
        std::printf("peak memory: %.1f MiB\n", bench::PeakMemoryMiB());
        for (const auto& entry : gDocuments) HostDocuments::CloseDocument(entry.second);
        gDocuments.clear();
        if (gLarge.document.GetDataBase()) HostDocuments::CloseDocument(gLarge.document);
    }
    benchmark::Shutdown();
    return 0;
}
