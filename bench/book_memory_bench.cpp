// The peak memory of `layout-host publish` as a user runs it, on documents
// like a user's (BenchXML.h), each run in a child process of its own; the
// peak is the process's peak resident memory, as `time -v` shows it:
// - a Book of 1,000 documents that makes a book file, over the same
//   documents published apart (a Book without a book file, whose documents
//   are each closed once written): goal at most 1.15;
// - what one more open document of a Book costs, measured on the run
//   itself: the growth of the Book's peak from 1,000 to 10,000 documents
//   over the growth of the .indd files it wrote: goal at most 2.2;
// - with ZX_BENCH_BASE_LAYOUT_HOST naming the layout-host of another build,
//   the Book of 1,000 documents and the documents apart run there too, and
//   this build's peaks are printed over that one's (goal for the Book at
//   most 1.10 of the build it is compared with).
// The layout-host is the one beside this program, or ZX_BENCH_LAYOUT_HOST.
// The projects are written document by document, so that this program
// stays small: a child's peak is at least what its parent held when it
// forked.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "BenchCommand.h"
#include "BenchXML.h"

namespace fs = std::filesystem;

namespace {

const fs::path kWork = fs::temp_directory_path() / ("zx-book-memory-bench-" + std::to_string(getpid()));

// The picture every document shows, beside the project.
const char* const kUserImage = "photo.png";

// A project of one Book of `documents` documents like a user's, in a folder
// of its own with their picture; the Book makes a book file when asked.
fs::path WriteProject(const std::string& name, int documents, bool bookFile) {
    const fs::path folder = kWork / (name + "-" + std::to_string(documents));
    fs::create_directories(folder);
    fs::copy_file(ZX_SAMPLE_IMAGE, folder / kUserImage, fs::copy_options::overwrite_existing);
    std::ofstream out(folder / "project.xml");
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Units=\"mm\">\n<Books>\n<Book Name=\"Bench\" "
           "QuorvaneID=\"0\""
        << (bookFile ? " CreateBook=\"True\" BookFilename=\"bench.indb\"" : "") << ">\n<Documents>\n";
    for (int i = 1; i <= documents; ++i) out << UserDocument(i, kUserImage);
    out << "</Documents>\n</Book>\n</Books>\n</Project>\n";
    return folder;
}

struct Run {
    bool ok = false;
    double peakBytes = 0;
    double documentBytes = 0;  // the .indd files the run wrote
    double seconds = 0;
};

// The runs by layout-host ("this build", "the other build"), kind ("book",
// "apart") and count of documents.
std::map<std::string, std::map<std::string, std::map<int, Run>>> gRuns;

// Publishes the project in the folder with the layout-host from nothing
// written before, and removes what it wrote.
Run Publish(const fs::path& host, const fs::path& folder) {
    const auto outputs = [&folder] {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name != "project.xml" && name != kUserImage) files.push_back(e.path());
        }
        return files;
    };
    for (const fs::path& f : outputs()) fs::remove_all(f);
    fs::remove_all(kWork / "cache");
    const ChildRun child = RunPublishCommand(host, kWork / "cache", folder / "project.xml");
    Run r;
    r.ok = child.ok;
    r.peakBytes = child.peakBytes;
    r.seconds = child.seconds;
    for (const fs::path& f : outputs()) {
        if (f.extension() == ".indd") r.documentBytes += static_cast<double>(fs::file_size(f));
        fs::remove_all(f);
    }
    return r;
}

void RunKind(benchmark::State& state, const std::string& build, const fs::path& host, const std::string& kind) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = WriteProject(kind, n, kind == "book");
    for (auto _ : state) {
        const Run r = Publish(host, folder);
        if (!r.ok) {
            state.SkipWithError("the publish command failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        gRuns[build][kind][n] = r;
        state.counters["peak_MiB"] = r.peakBytes / (1 << 20);
        state.counters["indd_MiB"] = r.documentBytes / (1 << 20);
    }
    fs::remove_all(folder);
}

const char* const kThisBuild = "this build";
const char* const kOtherBuild = "the other build";

fs::path OtherHost() {
    const char* other = std::getenv("ZX_BENCH_BASE_LAYOUT_HOST");
    return other && *other ? fs::path(other) : fs::path();
}

void BM_Book(benchmark::State& state) { RunKind(state, kThisBuild, LayoutHostNamedBy("ZX_BENCH_LAYOUT_HOST"), "book"); }
void BM_Apart(benchmark::State& state) {
    RunKind(state, kThisBuild, LayoutHostNamedBy("ZX_BENCH_LAYOUT_HOST"), "apart");
}
void BM_OtherBook(benchmark::State& state) { RunKind(state, kOtherBuild, OtherHost(), "book"); }
void BM_OtherApart(benchmark::State& state) { RunKind(state, kOtherBuild, OtherHost(), "apart"); }

void Register() {
    const auto add = [](const char* name, void (*fn)(benchmark::State&), std::initializer_list<int64_t> sizes) {
        auto* b = benchmark::RegisterBenchmark(name, fn);
        for (int64_t n : sizes) b->Arg(n);
        b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    add("BM_Apart", BM_Apart, {1000});
    add("BM_Book", BM_Book, {1000, 10000});
    if (!OtherHost().empty()) {
        add("BM_OtherApart", BM_OtherApart, {1000});
        add("BM_OtherBook", BM_OtherBook, {1000});
    }
}

// The run of the build, kind and count when it ran.
const Run* Find(const std::string& build, const std::string& kind, int n) {
    const auto b = gRuns.find(build);
    if (b == gRuns.end()) return nullptr;
    const auto k = b->second.find(kind);
    if (k == b->second.end()) return nullptr;
    const auto r = k->second.find(n);
    return r == k->second.end() ? nullptr : &r->second;
}

constexpr double kMiB = 1 << 20;

void PrintRatios() {
    std::printf("\n-- peak memory of `layout-host publish` on documents like a user's\n");
    for (const char* build : {kThisBuild, kOtherBuild}) {
        const Run* book = Find(build, "book", 1000);
        const Run* apart = Find(build, "apart", 1000);
        if (book && apart && apart->peakBytes > 0)
            std::printf(
                "%s: a Book of 1000 documents peaks at %.1f MiB, the documents apart at %.1f MiB: %.2f (goal at "
                "most 1.15)\n",
                build, book->peakBytes / kMiB, apart->peakBytes / kMiB, book->peakBytes / apart->peakBytes);
    }
    const Run* small = Find(kThisBuild, "book", 1000);
    const Run* large = Find(kThisBuild, "book", 10000);
    if (small && large && large->documentBytes > small->documentBytes)
        std::printf(
            "memory per open document of a Book over its file, 1000 to 10000 documents: %.2f (goal at most 2.2; "
            "peaks %.1f and %.1f MiB, .indd files %.1f and %.1f MiB)\n",
            (large->peakBytes - small->peakBytes) / (large->documentBytes - small->documentBytes),
            small->peakBytes / kMiB, large->peakBytes / kMiB, small->documentBytes / kMiB, large->documentBytes / kMiB);
    for (const char* kind : {"book", "apart"}) {
        const Run* mine = Find(kThisBuild, kind, 1000);
        const Run* other = Find(kOtherBuild, kind, 1000);
        if (mine && other && other->peakBytes > 0)
            std::printf("1000 documents %s: this build's peak over the other build's: %.2f%s\n",
                        kind == std::string("book") ? "in a Book" : "apart", mine->peakBytes / other->peakBytes,
                        kind == std::string("book") ? " (goal at most 1.10)" : "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fs::create_directories(kWork);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(kWork, ignored);
    PrintRatios();
    return 0;
}
