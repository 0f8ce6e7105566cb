// PDF export of one story threaded through a frame on every page: stories
// of 1, 3 and 10 MB. The story is composed first, as the publishing run's
// overset checks compose it before the export. Prints the pages per second
// of the first export and of a second one at each size (goal: at least
// 1,000 at every size) and the growth exponent of the export's time over
// the page count from the smallest to the largest story (goal: at most 1.05).
//
// Then documents read back from their files, each opened and exported in a
// child process of its own, as a user opens a saved document (nothing of
// its composition kept): the story of 1 and 3 MB saved by this bench, the
// story of 1 MB the publishing run built from a project's XML, and 50
// documents like a user's (BenchXML.h, two pages each) the run built; and
// the stories of 1 and 3 MB read back by the process that composed and
// saved them, as a book's PDF reads back the run's documents, and by a
// process that set and exported other text first. Prints the pages per
// second of their export (goal: at least 1,000). A story read back in a
// fresh process is composed by its first export (its file keeps no
// composition); the first export less the second is that composition.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchHostMain.h"
#include "BenchWorkspace.h"
#include "BenchXML.h"
#include "Composition.h"
#include "DocumentModel.h"
#include "HostApplication.h"
#include "Output.h"
#include "TPublisher.h"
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

// A new document of a story of `megabytes` MB threaded through a frame on
// each of its pages.
UIDRef MakeStoryDocument(int64_t megabytes) {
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
    return doc;
}

BenchWorkspace* gWork = nullptr;

void BM_ThreadedStoryPdf(benchmark::State& state) {
    const int64_t megabytes = state.range(0);
    const UIDRef doc = MakeStoryDocument(megabytes);
    HostComposition::IsOverset(UIDRef(doc.GetDataBase(), HostStories::GetNthStory(doc, 0)));
    const fs::path file = gWork->root / "threaded.pdf";
    Figures& figures = Results()[megabytes];
    figures.pages = HostPages::CountPages(doc);
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        HostPDFExport::ExportDocument(doc, IDFile(file.string()));
        (n++ == 0 ? figures.first : figures.again) = Seconds(start);
    }
    std::error_code ec;
    fs::remove(file, ec);
    HostDocuments::CloseDocument(doc);
    state.counters["pages"] = static_cast<double>(figures.pages);
    state.SetItemsProcessed(state.iterations() * figures.pages);
}

BENCHMARK(BM_ThreadedStoryPdf)->Arg(1)->Arg(3)->Arg(10)->Iterations(2)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- read back from their files

// What exporting documents read back from their files took: the pages,
// the seconds of opening them, of their first export and of a second one.
struct ReadBack {
    int64_t pages = 0;
    double open = 0, first = 0, again = 0;
};
std::map<std::string, ReadBack>& ReadBacks() {
    static std::map<std::string, ReadBack> results;
    return results;
}

// In a child process: runs `first` when given (false: failed), then opens
// each file, exports it twice and closes it.
bool ExportReadBack(const std::vector<fs::path>& files, ReadBack* out, const std::function<bool()>& first) {
    return RunInChild(
        [&] {
            ReadBack r;
            if (first && !first()) return r;
            for (const fs::path& f : files) {
                auto start = std::chrono::steady_clock::now();
                const UIDRef doc = HostDocuments::OpenDocument(IDFile(f.string()));
                r.open += Seconds(start);
                if (!HostDocuments::IsDocument(doc)) return ReadBack();
                r.pages += HostPages::CountPages(doc);
                const IDFile pdf((gWork->root / "read-back.pdf").string());
                start = std::chrono::steady_clock::now();
                HostPDFExport::ExportDocument(doc, pdf);
                r.first += Seconds(start);
                start = std::chrono::steady_clock::now();
                HostPDFExport::ExportDocument(doc, pdf);
                r.again += Seconds(start);
                HostDocuments::CloseDocument(doc);
            }
            return r;
        },
        out);
}

void RunReadBack(benchmark::State& state, const std::string& name, const std::vector<fs::path>& files,
                 const std::function<bool()>& first = nullptr) {
    for (auto _ : state) {
        ReadBack r;
        if (!ExportReadBack(files, &r, first) || r.pages == 0) {
            state.SkipWithError("a document could not be read back and exported");
            return;
        }
        state.SetIterationTime(r.first);
        ReadBacks()[name] = r;
        state.counters["pages"] = static_cast<double>(r.pages);
    }
}

// The bench's own story, saved to its file by a child process.
void BM_StoryReadBack(benchmark::State& state) {
    const int64_t megabytes = state.range(0);
    const fs::path file = gWork->root / ("story-" + std::to_string(megabytes) + ".indd");
    bool saved = false;
    if (!RunInChild(
            [&] {
                const UIDRef doc = MakeStoryDocument(megabytes);
                return HostDocuments::SaveDocumentAs(doc, IDFile(file.string())) == kSuccess;
            },
            &saved) ||
        !saved) {
        state.SkipWithError("the story could not be saved");
        return;
    }
    RunReadBack(state, std::to_string(megabytes) + " MB story saved by the bench", {file});
}

// The same story read back by the process that composed and saved it, as a
// book's PDF reads back the documents the run built.
void BM_StoryReadBackInProcess(benchmark::State& state) {
    const int64_t megabytes = state.range(0);
    const fs::path file = gWork->root / ("story-in-process-" + std::to_string(megabytes) + ".indd");
    RunReadBack(state, std::to_string(megabytes) + " MB story saved by the same process", {file}, [&] {
        const UIDRef doc = MakeStoryDocument(megabytes);
        HostComposition::IsOverset(UIDRef(doc.GetDataBase(), HostStories::GetNthStory(doc, 0)));
        return HostDocuments::SaveDocumentAs(doc, IDFile(file.string())) == kSuccess &&
               HostDocuments::CloseDocument(doc) == kSuccess;
    });
}

// The bench's story read back by a process that has set and exported other
// text first (its faces, the hyphenation dictionary and the PDF writer's
// fonts at hand): its first export less that of a fresh process is what
// starting costs, and what remains over the second export is the story's
// composition, which its file does not keep.
void BM_StoryReadBackWarm(benchmark::State& state) {
    const int64_t megabytes = state.range(0);
    const fs::path file = gWork->root / ("story-" + std::to_string(megabytes) + ".indd");
    RunReadBack(state, std::to_string(megabytes) + " MB story saved by the bench, after other text", {file}, [&] {
        NewDocumentOptions options;
        options.pageCount = 1;
        const UIDRef doc = HostDocuments::NewDocument(options);
        const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
        const UIDRef frame(doc.GetDataBase(),
                           HostPageItems::CreateTextFrame(
                               page, HostPages::GetPageToPasteboard(page).TransformRect(PMRect(36, 36, 576, 756))));
        std::string text;
        for (int64_t i = 0; i < 5; ++i) text += Paragraph(1000000 + i);
        HostText::InsertText(UIDRef(doc.GetDataBase(), HostStories::GetStory(frame)), 0, WideString(text.c_str()));
        return HostPDFExport::ExportDocument(doc, IDFile((gWork->root / "warm.pdf").string())) == kSuccess &&
               HostDocuments::CloseDocument(doc) == kSuccess;
    });
}

// Publishes the document elements in a child process into a folder of their
// own; the documents' files.
std::vector<fs::path> PublishInChild(const std::string& name, const std::string& documents,
                                     const std::string& image = std::string()) {
    const fs::path folder = gWork->root / name;
    fs::create_directories(folder);
    if (!image.empty()) fs::copy_file(ZX_SAMPLE_IMAGE, folder / image, fs::copy_options::overwrite_existing);
    std::ofstream(folder / "project.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Units=\"mm\"><Books><Book Name=\"Bench\" "
           "QuorvaneID=\"0\"><Documents>\n"
        << documents << "</Documents></Book></Books></Project>\n";
    bool published = false;
    RunInChild(
        [&] {
            TPublisher publisher;
            return !publisher.Publish(PMString((folder / "project.xml").string()), 0, PMString(), PMString(), 0)
                        .IsEmpty();
        },
        &published);
    std::vector<fs::path> files;
    if (!published) return files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".indd") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The story of the publishing command's bench, built by the run from its XML.
void BM_PublishedStoryReadBack(benchmark::State& state) {
    const int64_t megabytes = state.range(0);
    const std::vector<fs::path> files =
        PublishInChild("published-story-" + std::to_string(megabytes), ThreadedStoryDocument(megabytes));
    if (files.size() != 1) {
        state.SkipWithError("the story could not be published");
        return;
    }
    RunReadBack(state, std::to_string(megabytes) + " MB story published", files);
}

// Documents like a user's, built by the run.
void BM_UserDocumentsReadBack(benchmark::State& state) {
    const int documents = static_cast<int>(state.range(0));
    std::string xml;
    for (int i = 1; i <= documents; ++i) xml += UserDocument(i, "photo.png");
    const std::vector<fs::path> files = PublishInChild("user-" + std::to_string(documents), xml, "photo.png");
    if (files.size() != static_cast<size_t>(documents)) {
        state.SkipWithError("the documents could not be published");
        return;
    }
    RunReadBack(state, std::to_string(documents) + " documents like a user's", files);
}

void ReadBackOnce(benchmark::internal::Benchmark* b) {
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_StoryReadBack)->Arg(1)->Arg(3)->Apply(ReadBackOnce);
BENCHMARK(BM_StoryReadBackWarm)->Arg(1)->Arg(3)->Apply(ReadBackOnce);
BENCHMARK(BM_StoryReadBackInProcess)->Arg(1)->Arg(3)->Apply(ReadBackOnce);
BENCHMARK(BM_PublishedStoryReadBack)->Arg(1)->Apply(ReadBackOnce);
BENCHMARK(BM_UserDocumentsReadBack)->Arg(50)->Apply(ReadBackOnce);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BenchWorkspace work("zx-threaded-pdf-bench");
    gWork = &work;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gWork = nullptr;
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
    for (const auto& [name, r] : ReadBacks())
        if (r.first > 0 && r.again > 0)
            std::printf(
                "%s, read back from its file, %lld pages: PDF pages per second %.0f first, %.0f again (goal: 1000); "
                "opening %.1f ms\n",
                name.c_str(), static_cast<long long>(r.pages), r.pages / r.first, r.pages / r.again, 1e3 * r.open);
    return 0;
}
