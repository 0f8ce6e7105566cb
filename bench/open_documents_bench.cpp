// What an open document of a book costs: the publishing run on a book of
// one-page documents (a text frame each), and on one of documents like a
// user's (BenchXML.h), in-process; the documents stay
// open after the run. The heap in use and the blocks allocated after runs of
// two sizes give the cost of one more open document, in bytes and in
// blocks, and its bytes over the size of its file (goal at most 2). The
// bytes are the peak of what the allocated blocks held at once, as the
// allocator sized them. Each
// run is in a child process of its own so that each starts from the same
// heap.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchHostMain.h"
#include "BenchXML.h"
#include "TPublisher.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

// Every block the program allocates (malloc and everything on it), counted,
// and the bytes they hold (as the allocator sized them) and their peak.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {
std::atomic<uint64_t> gBlocks{0};
std::atomic<int64_t> gLive{0}, gPeak{0};

void* Held(void* p) {
    if (!p) return p;
    gBlocks.fetch_add(1, std::memory_order_relaxed);
    const int64_t size = static_cast<int64_t>(malloc_usable_size(p));
    const int64_t live = gLive.fetch_add(size, std::memory_order_relaxed) + size;
    if (live > gPeak.load(std::memory_order_relaxed)) gPeak.store(live, std::memory_order_relaxed);
    return p;
}
void Let(void* p) {
    if (p) gLive.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(size_t size) { return Held(__libc_malloc(size)); }
void* calloc(size_t n, size_t size) { return Held(__libc_calloc(n, size)); }
void* realloc(void* p, size_t size) {
    const int64_t before = p ? static_cast<int64_t>(malloc_usable_size(p)) : 0;
    void* q = __libc_realloc(p, size);
    if (!q) return q;  // p stays as it was (or size 0 freed it: counted as held)
    gLive.fetch_sub(before, std::memory_order_relaxed);
    return Held(q);
}
void free(void* p) {
    Let(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t size) { return Held(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return Held(__libc_memalign(alignment, size)); }
int posix_memalign(void** out, size_t alignment, size_t size) {
    void* p = Held(__libc_memalign(alignment, size));
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {

TempDir* gWork = nullptr;

const char* const kBookOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Units=\"mm\">\n<Books>\n<Book Name=\"Bench\" "
    "QuorvaneID=\"0\" CreateBook=\"True\" BookFilename=\"bench.indb\">\n<Documents>\n";
const char* const kBookClose = "</Documents>\n</Book>\n</Books>\n</Project>\n";

// A book of documents like a user's (BenchXML.h), their picture beside the project.
const char* const kUserImage = "photo.png";
std::string UserBookProject(int documents) {
    std::string xml = kBookOpen;
    for (int i = 1; i <= documents; ++i) xml += UserDocument(i, kUserImage);
    return xml + kBookClose;
}

std::string BookProject(int documents) {
    std::string xml = kBookOpen;
    for (int i = 1; i <= documents; ++i) {
        const std::string id = std::to_string(i);
        xml += "<Document Name=\"Doc" + id + "\" QuorvaneID=\"" + id + "\" DocFilename=\"d" + id +
               ".indd\" PageWidth=\"210\" PageHeight=\"297\">\n<Pages><Page Number=\"1\"><TextFrame X=\"50\" "
               "Y=\"50\" Width=\"80\" Height=\"40\"><Text>Text of document " +
               id + "</Text></TextFrame></Page></Pages>\n</Document>\n";
    }
    return xml + kBookClose;
}

struct Measure {
    bool ok = false;
    double heapBytes = 0;  // the peak of what the run's blocks held at once
    double blocks = 0;     // blocks the run allocated
    double fileBytes = 0;
};

// In a child: the run, then what the heap holds.
Measure RunBook(int documents, bool likeAUsers) {
    const fs::path folder =
        fs::path(gWork->Path()) / ((likeAUsers ? "user-book-" : "book-") + std::to_string(documents));
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (likeAUsers) fs::copy_file(ZX_SAMPLE_IMAGE, folder / kUserImage);
    std::ofstream(folder / "project.xml") << (likeAUsers ? UserBookProject(documents) : BookProject(documents));
    Measure m;
    m.ok = RunInChild(
        [&] {
            const int64_t heapBefore = gLive.load();
            gPeak.store(heapBefore);
            const uint64_t blocksBefore = gBlocks.load();
            TPublisher publisher;
            const PMString result =
                publisher.Publish(PMString((folder / "project.xml").string()), 0, PMString(), PMString(), 0);
            benchmark::DoNotOptimize(result);
            Measure r;
            r.heapBytes = static_cast<double>(gPeak.load() - heapBefore);
            r.blocks = static_cast<double>(gBlocks.load() - blocksBefore);
            return r;
        },
        &m);
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".indd") m.fileBytes += static_cast<double>(fs::file_size(e.path()));
    fs::remove_all(folder);
    return m;
}

std::map<int, Measure> gRuns, gUserRuns;

void RunOpenBookDocuments(benchmark::State& state, bool likeAUsers) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const Measure m = RunBook(n, likeAUsers);
        if (!m.ok) {
            state.SkipWithError("the run failed");
            return;
        }
        (likeAUsers ? gUserRuns : gRuns)[n] = m;
        state.counters["heap_KiB"] = m.heapBytes / 1024;
        state.counters["blocks"] = m.blocks;
    }
}

void BM_OpenBookDocuments(benchmark::State& state) { RunOpenBookDocuments(state, false); }
void BM_OpenUserBookDocuments(benchmark::State& state) { RunOpenBookDocuments(state, true); }

void PrintRatios(const std::map<int, Measure>& runs, const char* what) {
    if (runs.size() < 2) return;
    const Measure& small = runs.begin()->second;
    const Measure& large = runs.rbegin()->second;
    const double documents = runs.rbegin()->first - runs.begin()->first;
    if (documents <= 0 || large.fileBytes <= small.fileBytes) return;
    const double bytes = (large.heapBytes - small.heapBytes) / documents;
    const double file = (large.fileBytes - small.fileBytes) / documents;
    std::printf("\n-- one more open document of a book%s, %d to %d documents\n", what, runs.begin()->first,
                runs.rbegin()->first);
    std::printf("peak heap bytes per open document: %.0f; its file: %.0f bytes; blocks allocated per document: %.0f\n",
                bytes, file, (large.blocks - small.blocks) / documents);
    std::printf("peak heap per open document over its file: %.2f (goal at most 2)\n", bytes / file);
}

}  // namespace

int main(int argc, char** argv) {
    const int failed = RunBenchmarksInHost(argc, argv, gWork, [] {
        benchmark::RegisterBenchmark("BM_OpenBookDocuments", BM_OpenBookDocuments)
            ->Arg(100)
            ->Arg(1100)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_OpenUserBookDocuments", BM_OpenUserBookDocuments)
            ->Arg(100)
            ->Arg(1100)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    });
    if (failed) return failed;
    PrintRatios(gRuns, " of one-page documents");
    PrintRatios(gUserRuns, " of documents like a user's");
    return 0;
}
