// The publishing run on generated projects, each run in a child process of
// its own so that its peak memory is its own:
// - one-page documents, 10 to 20,000, in a plain Book and in a Book that
//   makes a book file (with a book PDF), and resource-heavy documents;
// - documents like a user's (BenchXML.h: two pages of styled text in two
//   columns, a picture on each page), 100 to 5,000, plain and in a book;
// - one document of 10 to 10,000 pages exported as PDF, and the PDF export
//   of such a document against cairo writing the same pages bare;
// - one document with 100 to 4,000 swatches and paragraph styles;
// - one document with many colours (a 49 MB project with ZX_BENCH_LARGE=1,
//   which also adds 20,000 documents).
// - documents like a user's, 500, published with durable replacement (each
//   output synced before and after its rename) and with the syncs switched
//   off, in interleaved runs: the durability cost as the ratio of the two.
// Each run reports its cost per unit, its peak memory over the project
// file (and over the documents it wrote), and its time over the time of
// parsing the project with pugixml and copying the run's outputs. At the
// end the ratios are printed: the cost per unit at a large count over that
// at a small one (1 when the cost stays flat).
//
// The publish command as a user runs it (`layout-host publish`, the run
// with its report, from this program's folder, or ZX_BENCH_LAYOUT_HOST)
// on 1,000 and 10,000 one-page documents and documents like a user's,
// plain and in a book, and on one
// document of a threaded story of 1 MB and of 3 MB: the cost per document
// at 10,000 over that at 1,000 (processor time of the command less its
// start-up), and the run over parsing the project with pugixml and copying
// its outputs. The baseline runs in a child process too, and both sides are
// timed alike (wall clock and processor time, each less its side's quickest
// empty process) in interleaved repetitions, as many of each; the rows give
// the median and the least.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchCommand.h"
#include "BenchHostMain.h"
#include "BenchXML.h"
#include "DocumentModel.h"
#include "Output.h"
#include "ReplacingFile.h"
#include "TPublisher.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

TempDir* gWork = nullptr;
const fs::path Work() { return fs::path(gWork->Path()); }

bool Large() {
    const char* v = std::getenv("ZX_BENCH_LARGE");
    return v && *v == '1';
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// ---------------------------------------------------------------- projects

struct BookOptions {
    bool bookFile = false;   // CreateBook with a book file and a book PDF
    bool exportPDF = false;  // PDF per document (or of the book)
};

std::string BookOpen(const BookOptions& o) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Units=\"mm\">\n<Books>\n<Book Name=\"Bench\" "
        "QuorvaneID=\"0\"";
    if (o.bookFile) xml += " CreateBook=\"True\" BookFilename=\"bench.indb\" PDFFilename=\"bench.pdf\"";
    if (o.exportPDF) xml += " ExportPDF=\"True\"";
    return xml + ">\n<Documents>\n";
}

const char* const kBookClose = "</Documents>\n</Book>\n</Books>\n</Project>\n";

// One Document of one page with a text frame; `resources` swatches and
// paragraph styles when asked.
std::string Document(int n, const std::string& master, const std::string& resources) {
    const std::string id = std::to_string(n);
    std::string xml = "<Document Name=\"Doc" + id + "\" QuorvaneID=\"" + id + "\" DocFilename=\"d" + id + ".indd\"";
    if (!master.empty()) xml += " MasterFilename=\"" + master + "\"";
    return xml + " PageWidth=\"210\" PageHeight=\"297\">\n" + resources +
           "<Pages><Page Number=\"1\"><TextFrame X=\"50\" Y=\"50\" Width=\"80\" Height=\"40\"><Text>Text of document " +
           id + "</Text></TextFrame></Page></Pages>\n</Document>\n";
}

// The picture every document like a user's shows, beside the project.
const char* const kUserImage = "photo.png";

// `documents` documents like a user's, their picture copied beside the project.
std::string UserDocumentsProject(const fs::path& folder, int documents, const BookOptions& o) {
    fs::copy_file(ZX_SAMPLE_IMAGE, folder / kUserImage, fs::copy_options::overwrite_existing);
    std::string xml = BookOpen(o);
    for (int i = 1; i <= documents; ++i) xml += UserDocument(i, kUserImage);
    return xml + kBookClose;
}

std::string DocumentsProject(int documents, const BookOptions& o, int resources) {
    const std::string extra = resources > 0 ? Swatches(resources) + ParagraphStyles(resources) : std::string();
    std::string xml = BookOpen(o);
    for (int i = 1; i <= documents; ++i) xml += Document(i, "", extra);
    return xml + kBookClose;
}

// ---------------------------------------------------------------- runs

struct RunResult {
    bool ok = false;
    double seconds = 0;    // the run, in the child
    double peakBytes = 0;  // the child's peak resident memory above an idle child's
    double projectBytes = 0;
    double documentBytes = 0;    // the .indd files the run wrote
    double baselineSeconds = 0;  // pugixml parse of the project + copying the outputs
    int outputs = 0;
};

// Runs the project in a child process; the outputs stay for the baseline.
RunResult PublishInChild(const fs::path& project) {
    RunResult r;
    // what a child holds before it does anything (the parent's pages)
    double idlePeak = 0;
    {
        const pid_t idle = fork();
        if (idle == 0) _exit(0);
        int status = 0;
        rusage use{};
        wait4(idle, &status, 0, &use);
        idlePeak = static_cast<double>(use.ru_maxrss) * 1024;
    }
    rusage use{};
    r.ok = RunInChild(
        [&] {
            const auto start = std::chrono::steady_clock::now();
            TPublisher publisher;
            const PMString result = publisher.Publish(PMString(project.string()), 0, PMString(), PMString(), 0);
            const double seconds = Seconds(start);
            benchmark::DoNotOptimize(result);
            return seconds;
        },
        &r.seconds, &use);
    r.peakBytes = static_cast<double>(use.ru_maxrss) * 1024 - idlePeak;
    return r;
}

// The files of the folder other than the inputs.
std::vector<fs::path> Outputs(const fs::path& folder, const std::vector<std::string>& inputs) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        bool input = false;
        for (const std::string& i : inputs) input = input || name == i;
        if (!input && e.is_regular_file()) files.push_back(e.path());
    }
    return files;
}

// Parses the project with pugixml and copies every output once: the
// least any run that reads the project and writes these files must do.
double Baseline(const fs::path& project, const std::vector<fs::path>& outputs) {
    const fs::path copies = project.parent_path() / "copies";
    fs::create_directories(copies);
    const auto start = std::chrono::steady_clock::now();
    {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_file(project.c_str()));
    }
    for (const fs::path& f : outputs) fs::copy_file(f, copies / f.filename(), fs::copy_options::overwrite_existing);
    const double seconds = Seconds(start);
    fs::remove_all(copies);
    return seconds;
}

struct Tally {
    double seconds = 0, units = 0, peakOverProject = 0, peakOverDocuments = 0, overBaseline = 0;
    double peakBytes = 0, documentBytes = 0, documentsOverProject = 0;
    int runs = 0;
};
std::map<std::string, std::map<int, Tally>> gTallies;  // benchmark -> count -> tally

// Publishes the project on every iteration (manual time: the run in the
// child), and keeps the per-unit cost and the memory and baseline ratios.
void RunProject(benchmark::State& state, const std::string& name, const fs::path& folder, int units,
                const std::vector<std::string>& inputs) {
    const fs::path project = folder / "project.xml";
    Tally& t = gTallies[name][static_cast<int>(state.range(0))];
    for (auto _ : state) {
        RunResult r = PublishInChild(project);
        if (!r.ok) {
            state.SkipWithError("the run failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        const std::vector<fs::path> outputs = Outputs(folder, inputs);
        r.projectBytes = static_cast<double>(fs::file_size(project));
        for (const fs::path& f : outputs)
            if (f.extension() == ".indd") r.documentBytes += static_cast<double>(fs::file_size(f));
        r.baselineSeconds = Baseline(project, outputs);
        for (const fs::path& f : outputs) fs::remove(f);
        t.seconds += r.seconds;
        t.units += units;
        t.peakOverProject = r.peakBytes / r.projectBytes;
        t.peakBytes = r.peakBytes;
        t.documentBytes = r.documentBytes;
        t.peakOverDocuments = r.documentBytes > 0 ? r.peakBytes / r.documentBytes : 0;
        t.documentsOverProject = r.documentBytes / r.projectBytes;
        t.overBaseline = r.baselineSeconds > 0 ? r.seconds / r.baselineSeconds : 0;
        ++t.runs;
        state.counters["peak_MiB"] = r.peakBytes / (1 << 20);
        state.counters["project_MiB"] = r.projectBytes / (1 << 20);
    }
    if (t.units <= 0) return;
    state.counters["per_unit_ms"] = 1e3 * t.seconds / t.units;
    state.counters["peak/project"] = t.peakOverProject;
    if (t.peakOverDocuments > 0) state.counters["peak/documents"] = t.peakOverDocuments;
    state.counters["run/baseline"] = t.overBaseline;
}

fs::path Folder(const std::string& name, int64_t n) {
    const fs::path folder = Work() / (name + "-" + std::to_string(n));
    fs::create_directories(folder);
    return folder;
}

void WriteProject(const fs::path& folder, const std::string& xml) { std::ofstream(folder / "project.xml") << xml; }

// A folder of its own holding a project of `documents` documents like a
// user's and their picture.
fs::path UserProjectFolder(const std::string& name, int documents, const BookOptions& o) {
    const fs::path folder = Folder(name, documents);
    WriteProject(folder, UserDocumentsProject(folder, documents, o));
    return folder;
}

// ---------------------------------------------------------------- durability

// The run's time with durable replacement and with the syncs switched off,
// by count of documents.
std::map<int, std::vector<double>> gDurableSeconds, gUnsyncedSeconds;

// Publishes documents like a user's with and without the syncs, the two
// taking turns to go first; the same files are written either way.
void BM_Durability(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = UserProjectFolder("durability", n, BookOptions{});
    const fs::path project = folder / "project.xml";
    const std::vector<std::string> inputs = {"project.xml", kUserImage};
    std::vector<double>& durable = gDurableSeconds[n];
    std::vector<double>& unsynced = gUnsyncedSeconds[n];
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            const bool synced = i % 2 == 0;
            for (const fs::path& f : Outputs(folder, inputs)) fs::remove(f);
            // each run starts with nothing left to write: the bytes an earlier
            // run left in the cache are not its to wait for
            ::sync();
            FileUtils::SetDurableReplacement(synced);
            const RunResult r = PublishInChild(project);
            FileUtils::SetDurableReplacement(true);
            if (!r.ok) {
                state.SkipWithError("the run failed");
                return;
            }
            (synced ? durable : unsynced).push_back(r.seconds);
        }
        state.SetIterationTime(durable.back());
    }
    for (const fs::path& f : Outputs(folder, inputs)) fs::remove(f);
}

// ---------------------------------------------------------------- the publish command

fs::path LayoutHost() { return LayoutHostNamedBy("ZX_BENCH_LAYOUT_HOST"); }

// `layout-host publish PROJECT` in a child process, its output dropped.
ChildRun RunPublishCommand(const fs::path& project) {
    return ::RunPublishCommand(LayoutHost(), Work() / "command-cache", project);
}

// The baseline in a child process of its own, timed as the command is:
// pugixml parses the project and every output is copied once (nothing when
// idle, for the child's own start and end).
ChildRun RunBaselineInChild(const fs::path& project, const std::vector<fs::path>& outputs, bool idle) {
    const fs::path copies = project.parent_path() / "copies";
    if (!idle) fs::create_directories(copies);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (idle) _exit(0);
        pugi::xml_document doc;
        if (!doc.load_file(project.c_str())) _exit(1);
        std::error_code ec;
        for (const fs::path& f : outputs)
            if (!fs::copy_file(f, copies / f.filename(), fs::copy_options::overwrite_existing, ec)) _exit(1);
        _exit(0);
    }
    const ChildRun r = WaitForChild(pid, start);
    if (!idle) fs::remove_all(copies);
    return r;
}

// Each repetition's figures: the run and the baseline, each less the
// quickest empty process of its side (the command on a project without a
// document; a child that exits at once), on the wall clock and in processor
// time; and the command's processor time per unit.
struct CommandTally {
    std::vector<double> wallOverBaseline, cpuOverBaseline, cpuPerUnit;
};
std::map<std::string, std::map<int, CommandTally>> gCommandTallies;  // kind -> count -> tally

// Runs of 10,000 documents are repeated less often.
int CommandRepetitions(int units) { return units >= 10000 ? 3 : 5; }

// Both sides are measured alike and interleaved: each repetition runs the
// empty command, the command, the idle child and the baseline child, the
// run and the baseline taking turns to go first (the baseline copies the
// outputs of the run before it).
void RunCommandProject(benchmark::State& state, const std::string& kind, const fs::path& folder, int units,
                       const std::vector<std::string>& inputs = {"project.xml"}) {
    const fs::path project = folder / "project.xml";
    const fs::path empty = Work() / "command-start-up" / "project.xml";
    fs::create_directories(empty.parent_path());
    std::ofstream(empty) << BookOpen(BookOptions{}) << kBookClose;
    CommandTally& t = gCommandTallies[kind][static_cast<int>(state.range(0))];
    for (auto _ : state) {
        const int repetitions = CommandRepetitions(units);
        std::vector<ChildRun> runs, startUps, baselines, idles;
        for (int i = 0; i < repetitions; ++i) {
            const auto runCommand = [&] {
                for (const fs::path& f : Outputs(folder, inputs)) fs::remove(f);
                startUps.push_back(RunPublishCommand(empty));
                runs.push_back(RunPublishCommand(project));
                return runs.back().ok && startUps.back().status == 1;
            };
            const auto runBaseline = [&] {
                idles.push_back(RunBaselineInChild(project, {}, true));
                baselines.push_back(RunBaselineInChild(project, Outputs(folder, inputs), false));
                return idles.back().ok && baselines.back().ok;
            };
            const bool ok = i % 2 == 0 ? runCommand() && runBaseline() : runBaseline() && runCommand();
            if (!ok) {
                state.SkipWithError("the publish command or its baseline failed");
                return;
            }
        }
        const auto quickest = [](const std::vector<ChildRun>& v, double ChildRun::*field) {
            double least = v.front().*field;
            for (const ChildRun& r : v) least = std::min(least, r.*field);
            return least;
        };
        const double startUpWall = quickest(startUps, &ChildRun::seconds);
        const double startUpCPU = quickest(startUps, &ChildRun::cpuSeconds);
        const double idleWall = quickest(idles, &ChildRun::seconds);
        const double idleCPU = quickest(idles, &ChildRun::cpuSeconds);
        t = CommandTally();
        std::vector<double> runSeconds;
        for (int i = 0; i < repetitions; ++i) {
            const double wall = std::max(1e-6, runs[i].seconds - startUpWall);
            const double cpu = std::max(1e-6, runs[i].cpuSeconds - startUpCPU);
            const double baseWall = std::max(1e-6, baselines[i].seconds - idleWall);
            const double baseCPU = std::max(1e-6, baselines[i].cpuSeconds - idleCPU);
            runSeconds.push_back(wall);
            t.wallOverBaseline.push_back(wall / baseWall);
            t.cpuOverBaseline.push_back(cpu / baseCPU);
            t.cpuPerUnit.push_back(cpu / units);
        }
        state.SetIterationTime(Median(runSeconds));
        state.counters["cpu_per_unit_ms"] = 1e3 * Median(t.cpuPerUnit);
        state.counters["run/baseline"] = Median(t.wallOverBaseline);
        state.counters["run/baseline_cpu"] = Median(t.cpuOverBaseline);
    }
}

void BM_CommandDocuments(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = Folder("command-documents", n);
    WriteProject(folder, DocumentsProject(n, BookOptions{}, 0));
    RunCommandProject(state, "plain documents", folder, n);
}

void BM_CommandBookDocuments(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = Folder("command-book", n);
    WriteProject(folder, DocumentsProject(n, BookOptions{true, false}, 0));
    RunCommandProject(state, "book documents", folder, n);
}

void BM_CommandUserDocuments(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = UserProjectFolder("command-user-documents", n, BookOptions{});
    RunCommandProject(state, "user plain documents", folder, n, {"project.xml", kUserImage});
}

void BM_CommandUserBookDocuments(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = UserProjectFolder("command-user-book", n, BookOptions{true, false});
    RunCommandProject(state, "user book documents", folder, n, {"project.xml", kUserImage});
}

// One document whose story of `megabytes` MB runs through a frame on each
// of its pages (about 4,000 bytes a page), exported as PDF.
std::string StoryProject(int megabytes) {
    return BookOpen(BookOptions{false, true}) + ThreadedStoryDocument(megabytes) + kBookClose;
}

void BM_CommandStory(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const fs::path folder = Folder("command-story", megabytes);
    WriteProject(folder, StoryProject(megabytes));
    RunCommandProject(state, "threaded story", folder, 1);
}

// ---------------------------------------------------------------- benchmarks

void BM_Documents(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = Folder("documents", n);
    WriteProject(folder, DocumentsProject(n, BookOptions{}, 0));
    RunProject(state, "documents", folder, n, {"project.xml"});
}

void BM_BookDocuments(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = Folder("book", n);
    WriteProject(folder, DocumentsProject(n, BookOptions{true, false}, 0));
    RunProject(state, "book", folder, n, {"project.xml"});
}

void BM_UserDocuments(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = UserProjectFolder("user-documents", n, BookOptions{});
    RunProject(state, "user documents", folder, n, {"project.xml", kUserImage});
}

void BM_UserBookDocuments(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = UserProjectFolder("user-book", n, BookOptions{true, false});
    RunProject(state, "user book", folder, n, {"project.xml", kUserImage});
}

// Documents of 50 swatches and 50 paragraph styles each.
void BM_ResourceDocuments(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = Folder("resource-documents", n);
    WriteProject(folder, DocumentsProject(n, BookOptions{}, 50));
    RunProject(state, "resource documents", folder, n, {"project.xml"});
}

// One document of N pages (from a master of N pages) exported as PDF.
void BM_Pages(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const fs::path folder = Folder("pages", pages);
    // the master is made in a child too: what the parent allocates and frees
    // would serve the later runs' children unseen by their peak memory
    const pid_t maker = fork();
    if (maker == 0) {
        NewDocumentOptions options;
        options.pageCount = pages;
        const UIDRef master = HostDocuments::NewDocument(options);
        _exit(HostDocuments::SaveDocumentAs(master, IDFile((folder / "master.indd").string())) == kSuccess ? 0 : 1);
    }
    int status = 0;
    if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("the master could not be made");
        return;
    }
    WriteProject(folder, BookOpen(BookOptions{false, true}) + Document(1, "master.indd", "") + kBookClose);
    RunProject(state, "pages", folder, pages, {"project.xml", "master.indd"});
}

// One document with N swatches and N paragraph styles.
void BM_Resources(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = Folder("resources", n);
    WriteProject(folder, BookOpen(BookOptions{}) + Document(1, "", Swatches(n) + ParagraphStyles(n)) + kBookClose);
    RunProject(state, "resources", folder, 2 * n, {"project.xml"});
}

// One document with N colours.
void BM_Colours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = Folder("colours", n);
    WriteProject(folder, BookOpen(BookOptions{}) + Document(1, "", Swatches(n)) + kBookClose);
    RunProject(state, "colours", folder, n, {"project.xml"});
}

// The PDF export of an N-page document against cairo writing N pages of
// the same size with one rectangle each.
std::map<int, double> gExportPerPage, gCairoPerPage;

void BM_ExportPDF(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    NewDocumentOptions options;
    options.pageCount = pages;
    const UIDRef document = HostDocuments::NewDocument(options);
    const IDFile file((Work() / "export.pdf").string());
    double seconds = 0;
    int64_t done = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        HostPDFExport::ExportDocument(document, file);
        state.SetIterationTime(Seconds(start));
        seconds += Seconds(start);
        done += pages;
    }
    HostDocuments::CloseDocument(document);
    gExportPerPage[pages] = seconds / static_cast<double>(done);
    state.counters["per_page_us"] = 1e6 * gExportPerPage[pages];
}

void BM_CairoPages(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    double seconds = 0;
    int64_t done = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FILE* f = std::fopen((Work() / "cairo.pdf").c_str(), "wb");
        cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
            [](void* c, const unsigned char* d, unsigned int n) {
                return std::fwrite(d, 1, n, static_cast<FILE*>(c)) == n ? CAIRO_STATUS_SUCCESS
                                                                        : CAIRO_STATUS_WRITE_ERROR;
            },
            f, 612, 792);
        cairo_t* cr = cairo_create(surface);
        for (int i = 0; i < pages; ++i) {
            cairo_pdf_surface_set_size(surface, 612, 792);
            cairo_rectangle(cr, 30.6, 39.6, 550.8, 712.8);
            cairo_stroke(cr);
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        std::fclose(f);
        state.SetIterationTime(Seconds(start));
        seconds += Seconds(start);
        done += pages;
    }
    gCairoPerPage[pages] = seconds / static_cast<double>(done);
    state.counters["per_page_us"] = 1e6 * gCairoPerPage[pages];
}

// One run per size, timed by the benchmark itself.
void RegisterSizes(const char* name, void (*fn)(benchmark::State&), const std::vector<int64_t>& sizes) {
    auto* b = benchmark::RegisterBenchmark(name, fn);
    for (int64_t n : sizes) b->Arg(n);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}

void Register() {
    const std::vector<int64_t> documents = Large() ? std::vector<int64_t>{10, 100, 500, 1000, 5000, 20000}
                                                   : std::vector<int64_t>{10, 100, 500, 1000, 5000};
    RegisterSizes("BM_Documents", BM_Documents, documents);
    RegisterSizes("BM_BookDocuments", BM_BookDocuments, documents);
    RegisterSizes("BM_UserDocuments", BM_UserDocuments, {100, 500, 1000, 5000});
    RegisterSizes("BM_UserBookDocuments", BM_UserBookDocuments, {100, 500, 1000, 5000});
    RegisterSizes("BM_ResourceDocuments", BM_ResourceDocuments, {10, 100, 1000});
    RegisterSizes("BM_Pages", BM_Pages, {10, 100, 1000, 10000});
    RegisterSizes("BM_Resources", BM_Resources, {100, 1000, 4000});
    RegisterSizes("BM_Colours", BM_Colours,
                  Large() ? std::vector<int64_t>{100000, 460000}  // 460000: a project of 49 MB
                          : std::vector<int64_t>{100000});
    RegisterSizes("BM_ExportPDF", BM_ExportPDF, {100, 1000, 10000});
    RegisterSizes("BM_CairoPages", BM_CairoPages, {100, 1000, 10000});
    RegisterSizes("BM_Durability", BM_Durability, {500});
    RegisterSizes("BM_CommandDocuments", BM_CommandDocuments, {1000, 10000});
    RegisterSizes("BM_CommandBookDocuments", BM_CommandBookDocuments, {1000, 10000});
    RegisterSizes("BM_CommandUserDocuments", BM_CommandUserDocuments, {1000, 10000});
    RegisterSizes("BM_CommandUserBookDocuments", BM_CommandUserBookDocuments, {1000, 10000});
    RegisterSizes("BM_CommandStory", BM_CommandStory, {1, 3});
}

void PrintCommandRows() {
    if (gCommandTallies.empty()) return;
    std::printf(
        "\n-- the publish command as a user runs it (goals: cost per document at 10,000 over 1,000 at most 1.3; "
        "run at most 5 x pugixml + cp)\n"
        "   each side in a child process less its quickest empty process, interleaved, as many runs each; "
        "median (min)\n");
    for (const char* kind : {"plain documents", "book documents", "user plain documents", "user book documents"}) {
        auto& tallies = gCommandTallies[kind];
        if (!tallies.count(1000) || !tallies.count(10000)) continue;
        const CommandTally &small = tallies[1000], &large = tallies[10000];
        if (Median(small.cpuPerUnit) <= 0 || Min(small.cpuPerUnit) <= 0) continue;
        std::printf(
            "publish command, %s: cost per document at 10000 over 1000: %.2f (%.2f) (goal at most 1.3; processor "
            "time, %zu and %zu runs)\n",
            kind, Median(large.cpuPerUnit) / Median(small.cpuPerUnit), Min(large.cpuPerUnit) / Min(small.cpuPerUnit),
            large.cpuPerUnit.size(), small.cpuPerUnit.size());
    }
    const auto overBaseline = [](const char* what, const CommandTally& t) {
        std::printf(
            "publish command, %s: run over pugixml + cp: %.1f (%.1f) wall clock, %.1f (%.1f) processor time (goal at "
            "most 5; %zu runs)\n",
            what, Median(t.wallOverBaseline), Min(t.wallOverBaseline), Median(t.cpuOverBaseline),
            Min(t.cpuOverBaseline), t.wallOverBaseline.size());
    };
    auto& plain = gCommandTallies["plain documents"];
    if (plain.count(1000)) overBaseline("1000 plain documents", plain[1000]);
    auto& user = gCommandTallies["user plain documents"];
    if (user.count(1000)) overBaseline("1000 plain documents like a user's", user[1000]);
    auto& story = gCommandTallies["threaded story"];
    for (int megabytes : {1, 3})
        if (story.count(megabytes))
            overBaseline((std::to_string(megabytes) + " MB threaded story").c_str(), story[megabytes]);
}

double PerUnit(const Tally& t) { return t.units > 0 ? t.seconds / t.units : 0; }

void PrintGrowth(const std::string& name, int large, int small) {
    auto& tallies = gTallies[name];
    if (!tallies.count(large) || !tallies.count(small) || PerUnit(tallies[small]) <= 0) return;
    std::printf("%s: cost per unit at %d over at %d: %.2f\n", name.c_str(), large, small,
                PerUnit(tallies[large]) / PerUnit(tallies[small]));
}

void PrintRatios() {
    std::printf(
        "\n-- ratios (goal: growth at most 1.3; PDF export at most 2 x cairo; memory at most 10 x the "
        "project, 2 x the documents in a book; run at most 5 x pugixml + cp; document files at most 3 x the "
        "project)\n");
    for (const char* name : {"documents", "book", "user documents", "user book", "resource documents"}) {
        PrintGrowth(name, 1000, 100);
        PrintGrowth(name, 20000, 500);
        PrintGrowth(name, 5000, 500);
    }
    // what one more open document costs over the size of its file: the
    // growth of the peak over the growth of the documents written
    for (const char* name : {"documents", "book", "user documents", "user book"}) {
        auto& tallies = gTallies[name];
        if (tallies.size() < 2) continue;
        const Tally& small = tallies.begin()->second;
        const Tally& large = tallies.rbegin()->second;
        if (large.documentBytes > small.documentBytes)
            std::printf("%s: memory per open document over its file, %d to %d documents: %.2f (goal at most 2)\n", name,
                        tallies.begin()->first, tallies.rbegin()->first,
                        (large.peakBytes - small.peakBytes) / (large.documentBytes - small.documentBytes));
    }
    PrintGrowth("pages", 10000, 100);
    PrintGrowth("pages", 1000, 100);
    PrintGrowth("resources", 4000, 100);
    PrintGrowth("colours", 460000, 100000);
    for (const auto& [pages, seconds] : gExportPerPage)
        if (gCairoPerPage.count(pages) && gCairoPerPage[pages] > 0)
            std::printf("PDF export per page over cairo alone at %d pages: %.2f\n", pages,
                        seconds / gCairoPerPage[pages]);
    for (const auto& [n, durable] : gDurableSeconds) {
        const std::vector<double>& unsynced = gUnsyncedSeconds[n];
        if (Median(unsynced) <= 0) continue;
        std::printf(
            "durable replacement, %d documents like a user's: run with the syncs over without: %.2f (%.2f least over "
            "least) (goal at most 1.10; %zu runs each)\n",
            n, Median(durable) / Median(unsynced), Min(durable) / Min(unsynced), durable.size());
    }
    for (const auto& [name, tallies] : gTallies)
        for (const auto& [n, t] : tallies) {
            if (t.runs == 0) continue;
            std::printf("%s %d: peak memory over project %.1f", name.c_str(), n, t.peakOverProject);
            if (name == "colours") std::printf(" (goal at most 10)");
            if (t.peakOverDocuments > 0) std::printf(", over documents written %.2f", t.peakOverDocuments);
            std::printf(", run over pugixml + cp %.1f", t.overBaseline);
            if (t.documentsOverProject > 0)
                std::printf(", document files over the project %.1f", t.documentsOverProject);
            std::printf("\n");
        }
}

}  // namespace

int main(int argc, char** argv) {
    const int failed = RunBenchmarksInHost(argc, argv, gWork, [] { Register(); });
    if (failed) return failed;
    PrintRatios();
    PrintCommandRows();
    return 0;
}
