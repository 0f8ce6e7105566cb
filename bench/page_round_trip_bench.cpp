// A page of 200 and of 2,000 text frames saved to the stand-in server and
// loaded back (frames, stories, page fields; the page rebuilt by the page
// builder), through the plug-in's page object, against the bare exchange
// of the same requests (replayed on plain sockets, downloads included).
// Prints the time over the bare exchange at each size and the cost per
// frame at 2,000 over that at 200.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "Documents.h"
#include "BenchLoopback.h"
#include "HostApplication.h"
#include "IDocument.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "MTPage.h"
#include "MTServerTree.h"
#include "Spreads.h"
#include "TPagesBuilder.h"
#include "TQuorvane.h"
#include "XMLReference.h"
#include "ZantrixServer.h"

namespace fs = std::filesystem;

namespace {

struct PageCase {
    std::string pageID;
    UIDRef document;
    std::vector<std::string> requests;
};

struct Loopback {
    ZantrixServer server;
    fs::path folder;
    std::map<int, PageCase> cases;

    Loopback() {
        folder = fs::temp_directory_path() / ("zx-page-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        StartBenchHost(folder, ZX_BIN_DIR "/Zantrix.so");
        StartBenchServer(&server, ZX_SAMPLE_FIXTURE_DIR, true);
        LogInBenchSession(server, folder / "Projects");
    }
    ~Loopback() {
        server.Stop();
        HostApplication::Get().Quit();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // A document whose one page stands for a new server page holding the
    // frames, saved once so that every frame is linked; the requests of one
    // save and load recorded.
    PageCase& Case(int frames) {
        auto found = cases.find(frames);
        if (found != cases.end()) return found->second;
        PageCase& c = cases[frames];
        server.WithStore(
            [&](ServerStore& s) { c.pageID = s.Create("{D-2002}", "P_Page", "Bench " + std::to_string(frames), ""); });
        NewDocumentOptions options;
        options.pageWidth = 595.275590551181;
        options.pageHeight = 841.889763779528;
        options.openWindow = kTrue;
        c.document = HostDocuments::NewDocument(options);
        std::string xml = "<Pages><Page Number=\"1\" QuorvaneID=\"" + c.pageID + "\">";
        for (int i = 0; i < frames; ++i) {
            const int column = i % 40, row = i / 40;
            xml += "<TextFrame Z-Index=\"" + std::to_string(i) + "\" X=\"" + std::to_string(5 + column * 5) +
                   "\" Y=\"" + std::to_string(5 + row * 5) +
                   "\" Width=\"4\" Height=\"4\"><ParagraphStyle Style=\"Body\">Frame " + std::to_string(i) +
                   " text</ParagraphStyle></TextFrame>";
        }
        xml += "</Page></Pages>";
        HostXML::ImportXMLString(c.document, xml);
        TPagesBuilder builder(1, 0, PMString(folder.string().c_str()));
        builder.DoPages(c.document, HostXML::GetRootElement(c.document));
        RoundTrip(c);
        server.ClearLog();
        RoundTrip(c);
        c.requests = server.RawRequests();
        server.ClearLog();
        return c;
    }

    bool RoundTrip(PageCase& c) {
        HostDocuments::SetFrontDocument(c.document);
        InterfacePtr<IDocument> document(HostDocuments::QueryDocument(c.document));
        const PMString id(c.pageID.c_str());
        const int32 saved = MTPage().Save(id, HostPages::GetNthPage(c.document, 0), document, 1, 1);
        return saved == 1 && MTPage().LoadPage(id, kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
    }
};

// Made by the first benchmark that needs it; main ends it before the
// process exits, while the host's own state is still alive.
std::unique_ptr<Loopback> gEnv;

Loopback& Env() {
    if (!gEnv) gEnv = std::make_unique<Loopback>();
    return *gEnv;
}

void SaveAndLoad(benchmark::State& state, int frames) {
    Loopback& env = Env();
    PageCase& c = env.Case(frames);
    for (auto _ : state)
        if (!env.RoundTrip(c)) state.SkipWithError("round trip failed");
    env.server.ClearLog();
}

void Bare(benchmark::State& state, int frames) {
    Loopback& env = Env();
    PageCase& c = env.Case(frames);
    for (auto _ : state)
        for (const std::string& r : c.requests)
            if (!BareExchange(env.server.Port(), r)) state.SkipWithError("exchange failed");
    env.server.ClearLog();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (int frames : {200, 2000}) {
        const std::string n = std::to_string(frames);
        benchmark::RegisterBenchmark(("PageSaveAndLoad" + n).c_str(), SaveAndLoad, frames)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(("PageBare" + n).c_str(), Bare, frames)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.Ratio("PageSaveAndLoad200", "PageBare200");
    const double large = reporter.Ratio("PageSaveAndLoad2000", "PageBare2000");
    const double perFrame = reporter.Ratio("PageSaveAndLoad2000", "PageSaveAndLoad200") / 10.0;
    std::printf("page of 200 frames saved and loaded / bare exchange of its requests: time ratio %.2f\n", small);
    std::printf("page of 2,000 frames saved and loaded / bare exchange of its requests: time ratio %.2f\n", large);
    std::printf("cost per frame at 2,000 frames / at 200 frames: %.2f\n", perFrame);
    gEnv.reset();
    benchmark::Shutdown();
    return 0;
}
