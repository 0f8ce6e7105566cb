// The host's composition: 10,000 paragraphs of mixed styles (about 1 MB of
// text) composed afresh, against HarfBuzz shaping the same text alone; one
// edit in the middle of that story against composing it whole; PDF export
// of text-filled pages. Prints the ratios at the end:
//   composition / shaping alone     (goal: at most 3 for the first
//                                    composition in the process, which
//                                    loads faces and dictionaries; at
//                                    most 2 for the ones after it)
//   one edit / whole composition    (goal: under 1/200), and the share of
//                                    the edit's composition alone
//   PDF pages per second            (goal: 1,000)
// With ZX_NO_HYPH set in the environment the styles do not hyphenate, to
// show what hyphenation costs.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "Composition.h"
#include "DocumentModel.h"
#include "Fonts.h"
#include "HostApplication.h"
#include "Output.h"
#include "Styles.h"
#include "TextModel.h"

namespace fs = std::filesystem;

namespace {

// Each case times its own work with a Timer, which leaves a mean under a name in the shared map
// behind Timings() when the case returns. After the run, main divides those entries by one
// another, so a ratio needs both of its cases to have run in the same process. The text comes from
// Paragraph, which gives the same string for the same number; MakeStory relies on that to find
// paragraph boundaries again without searching the text. The host has to be started before the
// cases run and quit after them.
constexpr int kParagraphs = 10000;
// HarfBuzz returns an empty blob, not an error, for a file it cannot read, so the shaping figure
// means something only where this font is installed.
constexpr const char* kSerifFile = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// Seconds per iteration of each measured case.
std::map<std::string, double>& Timings() {
    // Built on first use and shared by the cases and main. Indexing adds a zero entry for an
    // absent name, so main asks count() first.
    static std::map<std::string, double> t;
    return t;
}

class Timer {
public:
    explicit Timer(const char* name) : fName(name) {}
    void Start() { fStart = std::chrono::steady_clock::now(); }
    void Stop() {
        fTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - fStart).count();
        ++fCount;
    }
    ~Timer() {
        // With no finished span nothing is stored, which avoids dividing by zero and lets main
        // skip the ratio.
        if (fCount > 0) Timings()[fName] = fTotal / fCount;
    }

private:
    const char* fName;
    std::chrono::steady_clock::time_point fStart;
    double fTotal = 0;
    int fCount = 0;
};

// Starts with the number, so no two paragraphs are alike, and adds words until there are at least
// 95 bytes; with the ending that makes 97 to 108. The step of 13 shares no factor with 16, so 16
// words in a row use the whole table. Paragraph 0 begins "0 layout justified column", from indexes
// 0, 13 and 10.
std::string Paragraph(int i) {
    static const char* words[] = {"layout", "composition", "the",         "of",   "typeset", "catalogue",
                                  "spring", "page",        "hyphenation", "a",    "column",  "frame",
                                  "and",    "justified",   "kerning",     "glyph"};
    std::string p = std::to_string(i);
    for (int w = 0; p.size() < 95; ++w) {
        p += ' ';
        p += words[(i * 7 + w * 13) % 16];
    }
    return p + ".\r";
}

std::string StoryText() {
    std::string text;
    for (int i = 0; i < kParagraphs; ++i) text += Paragraph(i);
    return text;
}

// A style already in the document under this name is returned as it stands, and the other
// arguments are then ignored.
UID Style(const UIDRef& doc, const char* name, const char* family, const char* face, PMReal size, int32 align) {
    UID found = HostTextStyles::FindStyle(doc, kParagraphStyleKind, name);
    if (found.IsValid()) return found;
    AttributeBossList a;
    a.ApplyAttribute(kTextAttrFontUIDBoss, AttrValue::MakeUID(HostFonts::FindFamily(doc, family, kTrue)));
    a.ApplyAttribute(kTextAttrFontStyleBoss, AttrValue::String(face));
    a.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(size));
    a.ApplyAttribute(kTextAttrAlignmentBoss, AttrValue::Int32(align));
    // Being set is enough, whatever the value, even an empty one.
    if (std::getenv("ZX_NO_HYPH")) a.ApplyAttribute(kTextAttrHyphenationModeBoss, AttrValue::Int32(0));
    return HostTextStyles::CreateStyle(doc, kParagraphStyleKind, PMString(name), a);
}

// A frame on the document's first page holding the story in four styles.
UIDRef MakeStory(const UIDRef& doc, const std::string& text) {
    const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
    // 300 points wide and ten million high, so that the whole story has room in a single frame.
    const UIDRef frame(doc.GetDataBase(),
                       HostPageItems::CreateTextFrame(
                           page, HostPages::GetPageToPasteboard(page).TransformRect(PMRect(36, 36, 336, 36 + 1e7))));
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
    HostText::InsertText(story, 0, WideString(text.c_str()));
    const UID styles[] = {
        Style(doc, "Body", "Liberation Serif", "Regular", 11, 4), Style(doc, "Head", "Liberation Sans", "Bold", 14, 0),
        Style(doc, "Note", "DejaVu Serif", "Italic", 9, 0), Style(doc, "Code", "Liberation Mono", "Regular", 9, 0)};
    int32 at = 0;
    for (int i = 0; i < kParagraphs; ++i) {
        // The text passed in must be StoryText(), since the lengths are worked out anew here. The
        // size in bytes serves as a length in characters because the words are plain ASCII, and it
        // includes the closing return.
        const int32 length = static_cast<int32>(Paragraph(i).size());
        HostText::ApplyParagraphStyle(story, at, length, styles[i % 4]);
        at += length;
    }
    return story;
}

// Each iteration composes a new document, so no earlier composition of the story can be reused.
// Building and closing it stay outside both clocks.
void BM_ComposeWholeStory(benchmark::State& state) {
    const std::string text = StoryText();
    Timer timer("compose");
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        const UIDRef doc = HostDocuments::NewDocument();
        const UIDRef story = MakeStory(doc, text);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        timer.Start();
        StoryComposition c;
        HostComposition::Compose(story, &c);
        timer.Stop();
        // The first iteration goes to "compose first"; later ones overwrite "compose warm", so of
        // three iterations the third remains. "compose" is the mean of all three.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        (first ? Timings()["compose first"] : Timings()["compose warm"]) = seconds;
        first = false;
        benchmark::DoNotOptimize(c.lines.size());
        state.PauseTiming();
        HostDocuments::CloseDocument(doc);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// Shapes the text paragraph by paragraph in one face, without the four styles, as the divisor for
// the composition figures.
void BM_ShapeAlone(benchmark::State& state) {
    const std::string text = StoryText();
    hb_blob_t* blob = hb_blob_create_from_file(kSerifFile);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    Timer timer("shape");
    for (auto _ : state) {
        timer.Start();
        size_t glyphs = 0;
        for (size_t start = 0; start < text.size();) {
            // Always found, because every paragraph ends in a return. The return itself is not
            // shaped.
            const size_t end = text.find('\r', start);
            hb_buffer_t* buf = hb_buffer_create();
            hb_buffer_add_utf8(buf, text.data() + start, static_cast<int>(end - start), 0,
                               static_cast<int>(end - start));
            // hb_shape needs a direction, and script and language steer it; all three are guessed
            // from the buffer's text, so this must follow the adding of the text.
            hb_buffer_guess_segment_properties(buf);
            hb_shape(font, buf, nullptr, 0);
            glyphs += hb_buffer_get_length(buf);
            hb_buffer_destroy(buf);
            start = end + 1;
        }
        timer.Stop();
        benchmark::DoNotOptimize(glyphs);
    }
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_EditInTheMiddle(benchmark::State& state) {
    const UIDRef doc = HostDocuments::NewDocument();
    const UIDRef story = MakeStory(doc, StoryText());
    // Composes the story before the loop, so that the first timed edit meets a composed story as
    // the later ones do.
    HostComposition::Recompose(story);
    const int32 middle = HostText::GetLength(story) / 2;
    Timer timer("edit");
    Timer composeTimer("edit compose");
    int n = 0;
    for (auto _ : state) {
        timer.Start();
        // Even turns insert an x and odd turns delete it again, so the story is never more than
        // one character longer and the middle stays a valid position.
        if (n++ % 2)
            HostText::DeleteText(story, middle, 1);
        else
            HostText::InsertText(story, middle, WideString("x"));
        // Nested inside the other timer: "edit" covers the text change and the composition, "edit
        // compose" the composition alone.
        composeTimer.Start();
        StoryComposition c;
        HostComposition::Compose(story, &c);
        composeTimer.Stop();
        timer.Stop();
        benchmark::DoNotOptimize(c.lines.size());
    }
    HostDocuments::CloseDocument(doc);
}

void BM_PdfOfTextPages(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    NewDocumentOptions options;
    options.pageCount = pages;
    const UIDRef doc = HostDocuments::NewDocument(options);
    for (int p = 0; p < pages; ++p) {
        const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, p));
        const UIDRef frame(
            doc.GetDataBase(),
            HostPageItems::CreateTextFrame(
                page, HostPages::GetPageToPasteboard(page).TransformRect(PMRect(36, 36, 576, 756)), 2, 12));
        std::string text;
        // Numbering runs on across pages, 0 to 29 on the first and 30 to 59 on the second, so no
        // page repeats another's text.
        for (int i = 0; i < 30; ++i) text += Paragraph(p * 30 + i);
        HostText::InsertText(UIDRef(doc.GetDataBase(), HostStories::GetStory(frame)), 0, WideString(text.c_str()));
    }
    const fs::path file = fs::temp_directory_path() / "zx-text-bench.pdf";
    Timer timer("pdf");
    for (auto _ : state) {
        timer.Start();
        HostPDFExport::ExportDocument(doc, IDFile(file.string()));
        timer.Stop();
    }
    // A count, not seconds; main divides it by the mean export time, so 100 pages in 0.1 s print
    // as 1000.
    Timings()["pdf pages"] = pages;
    std::error_code ec;
    fs::remove(file, ec);
    HostDocuments::CloseDocument(doc);
    state.SetItemsProcessed(state.iterations() * pages);
}

// Cases run in the order registered, and this one must stay first for "compose first" to include
// what the process loads once. Fixed iteration counts also spare the library's trial runs, which
// would build the large documents again.
BENCHMARK(BM_ComposeWholeStory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditInTheMiddle)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PdfOfTextPages)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    HostOptions options;
    options.cacheRoot = (fs::temp_directory_path() / "zx-text-bench").string();
    std::string error;
    if (!HostApplication::Get().Start(options, &error)) {
        std::fprintf(stderr, "host: %s\n", error.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    std::map<std::string, double>& t = Timings();
    if (t.count("compose") && t.count("shape") && t["shape"] > 0) {
        std::printf("composition / shaping alone: %.2f\n", t["compose"] / t["shape"]);
        std::printf("  the first in the process: %.2f (goal: at most 3)\n", t["compose first"] / t["shape"]);
        // Missing when the case ran only one iteration.
        if (t.count("compose warm"))
            std::printf("  the last, warm: %.2f (goal: at most 2)\n", t["compose warm"] / t["shape"]);
    }
    if (t.count("compose") && t.count("edit") && t["compose"] > 0)
        std::printf("one edit / whole composition: %.4f (goal: under 0.005); its composition alone: %.4f\n",
                    t["edit"] / t["compose"], t["edit compose"] / t["compose"]);
    if (t.count("pdf") && t["pdf"] > 0)
        std::printf("PDF pages per second: %.0f (goal: 1000)\n", t["pdf pages"] / t["pdf"]);
    HostApplication::Get().Quit();
    benchmark::Shutdown();
    return 0;
}
