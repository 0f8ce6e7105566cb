// The project panel's load and save against the stand-in server on
// loopback, with the host and the plug-in loaded:
// - loading a book of 50 documents of 10 pages (a text frame each) through
//   the panel's load task (the publishing XML composed and downloaded, the
//   publishing run, the documents named, the tree refreshed) against the
//   publishing run alone on the same downloaded XML, as `layout-host
//   publish` runs it; best of 5 each; the goal is at most 1.3;
// - saving 100 and 1,000 selected, field-bound text frames with their
//   stories (rights, fields, items envelope, content envelope): the time
//   per frame at 1,000 over that at 100; the goal is at most 1.3.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Documents.h"
#include "BenchPlugInHost.h"
#include "HostApplication.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "LayoutContext.h"
#include "MTButtonEvents.h"
#include "PageItems.h"
#include "RecordedAlerts.h"
#include "RecordedUIEvents.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "Stories.h"
#include "TPublisher.h"
#include "TQuorvane.h"
#include "TextModel.h"
#include "ZantrixServer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDocuments = 50, kPages = 10, kRuns = 5;
constexpr int kSmallSave = 100, kLargeSave = 1000;

std::string Id(const char* kind, int a, int b = -1) {
    return "{" + std::string(kind) + "-" + std::to_string(a) + (b >= 0 ? "-" + std::to_string(b) : "") + "}";
}

void WriteFixture(const fs::path& folder) {
    fs::create_directories(folder / "files");
    std::ofstream xml(folder / "files" / "book.xml");
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Units=\"mm\" RequestSender=\"0\"><Books>"
        << "<Book Name=\"Book\" QuorvaneID=\"{B}\" CreateBook=\"False\" ExportPDF=\"False\" PrintBook=\"False\">"
        << "<Documents>";
    for (int d = 0; d < kDocuments; ++d) {
        xml << "<Document Name=\"Doc " << d << "\" QuorvaneID=\"" << Id("D", d) << "\" DocFilename=\"doc" << d
            << ".indd\"><Layers><Layer Name=\"Text\"/></Layers><Pages>";
        for (int p = 0; p < kPages; ++p)
            xml << "<Page Number=\"" << p + 1 << "\" QuorvaneID=\"" << Id("G", d, p) << "\"><TextFrame Z-Index=\"0\" "
                << "LayerName=\"Text\" QuorvaneID=\"" << Id("T", d, p)
                << "\" X=\"105\" Y=\"60\" Width=\"170\" Height=\"40\"><ParagraphStyle>Page " << p + 1 << " of document "
                << d << "</ParagraphStyle></TextFrame></Page>";
        xml << "</Pages></Document>";
    }
    xml << "</Documents></Book></Books></Project>\n";

    std::ofstream out(folder / "fixture.json");
    out << "{\"users\": [{\"name\": \"demo\", \"password\": \"zantrix-demo\"}], \"items\": [\n"
        << "{\"id\": \"{P}\", \"name\": \"Project\", \"template\": \"P_Project\", \"publishXml\": \"book.xml\"},\n"
        << "{\"id\": \"{B}\", \"parent\": \"{P}\", \"name\": \"Book\", \"template\": \"P_Book\", "
        << "\"publishXml\": \"book.xml\"}";
    for (int d = 0; d < kDocuments; ++d)
        out << ",\n{\"id\": \"" << Id("D", d) << "\", \"parent\": \"{B}\", \"name\": \"Doc " << d
            << "\", \"template\": \"P_Document\"}";
    out << ",\n{\"id\": \"{S}\", \"parent\": \"{P}\", \"name\": \"Saved page\", \"template\": \"P_Page\"}";
    for (int f = 0; f < kLargeSave; ++f)
        out << ",\n{\"id\": \"" << Id("S", f) << "\", \"parent\": \"{S}\", \"name\": \"Frame " << f
            << "\", \"template\": \"P_TextFrame\"}";
    out << "\n]}\n";
}

void SetKey(const char* key, const std::string& value) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    if (facade) facade->SetKeyValuePair(key, PMString(value));
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A document of n field-bound text frames, all selected; its page's
// bounds hold them in a grid.
UIDRef SelectedFrames(int n) {
    NewDocumentOptions options;
    const UIDRef document = HostDocuments::NewDocument(options);
    HostDocuments::OpenLayoutWindow(document);
    const UIDRef page(document.GetDataBase(), HostPages::GetNthPage(document, 0));
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(page);
    UIDList frames(document.GetDataBase());
    for (int f = 0; f < n; ++f) {
        const PMReal x = bounds.Left() + 10 + (f % 25) * 22, y = bounds.Top() + 10 + (f / 25) * 18;
        const UIDRef frame(document.GetDataBase(), HostPageItems::CreateTextFrame(page, PMRect(x, y, x + 20, y + 16)));
        HostText::InsertText(UIDRef(document.GetDataBase(), HostStories::GetStory(frame)), 0, WideString("Frame text"));
        HostLabels::SetLabel(frame, PMString("QuorvaneID"), PMString(Id("S", f)));
        HostLabels::SetLabel(frame, PMString("QuorvaneFieldname"), PMString("Body"));
        frames.Append(frame.GetUID());
    }
    HostLayout::SelectItems(frames);
    return document;
}

double SaveSeconds(int n) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const UIDRef document = SelectedFrames(n);
        HostScriptedDialogs::Push(RsrcID(273),
                                  {DialogStep{DialogStep::kTick, kMTSaveSecondCheckBoxWidgetID, "", 1}, DialogStep{}});
        const auto start = std::chrono::steady_clock::now();
        MTButtonEvents::SaveSelectedPageItems();
        best = std::min(best, Seconds(start));
        if (!HostAlerts::GetRecords().empty())
            std::fprintf(stderr, "save: %s\n", HostAlerts::GetRecords().front().message.GetUTF8String().c_str());
        HostAlerts::ClearRecords();
        HostDocuments::CloseDocument(document);
    }
    return best;
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / ("zx-loadsave-bench-" + std::to_string(getpid()));
    WriteFixture(folder / "fixture");
    // The plug-in logged in through its dialog (its trees check the items
    // they select through its own client), and the bench's client under
    // the session keys that log-in set.
    BenchPlugInHost host;
    if (!host.Start(folder, ZX_BIN_DIR "/Zantrix.so") || !host.LogInPlugIn(folder)) return 1;
    ZantrixServer& server = host.server;
    const auto key = [](const char* name) {
        InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
        return facade->GetValueFromKey(name);
    };
    TQuorvane* client = TQuorvane::GetInstance(key("Username"), key("LanguageIndex").GetAsNumber(), key("URL"),
                                               key("ProjectFolder"), key("ServerHost"));
    if (!client || !client->LogIn("zantrix-demo")) {
        std::fprintf(stderr, "no log-in\n");
        return 1;
    }
    HostAlerts::ClearRecords();
    SetKey("ProjectItemID", "{P}");
    MTButtonEvents::RefreshProjectContext("");

    // The book through the panel, against the publishing run alone.
    double bestPanel = 1e9, bestPublish = 1e9;
    SetKey("SelectedItemID", "{B}");
    SetKey("SelectedMaster", "P_Book");
    const PMString xml = client->BuildXML("{B}", 0, 0);
    // Both build every document of the book (counted by the files they save).
    const fs::path built = fs::path(xml.GetUTF8String()).parent_path();
    auto countBuilt = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(built)) n += entry.path().extension() == ".indd";
        return n;
    };
    auto removeBuilt = [&] {
        for (const auto& entry : fs::directory_iterator(built))
            if (entry.path().extension() == ".indd") fs::remove(entry.path());
    };
    int builtByPanel = 0, builtByRun = 0;
    for (int run = 0; run < kRuns; ++run) {
        removeBuilt();
        auto start = std::chrono::steady_clock::now();
        MTButtonEvents::LoadSelectedItem(kMTPanelWidgetID, kMTTreeViewWidgetID);
        bestPanel = std::min(bestPanel, Seconds(start));
        HostDocuments::CloseAll();
        builtByPanel = countBuilt();
        removeBuilt();
        start = std::chrono::steady_clock::now();
        TPublisher().Publish(xml, 0, PMString(), PMString(), 0);
        bestPublish = std::min(bestPublish, Seconds(start));
        HostDocuments::CloseAll();
        builtByRun = countBuilt();
    }
    if (builtByPanel != kDocuments || builtByRun != kDocuments)
        std::fprintf(stderr, "documents built: %d by the panel, %d by the run\n", builtByPanel, builtByRun);
    std::printf(
        "loading a book of %d documents of %d pages: the panel %.0f ms, the publishing run %.0f ms: "
        "ratio %.2f (goal at most 1.3)\n",
        kDocuments, kPages, bestPanel * 1e3, bestPublish * 1e3, bestPanel / bestPublish);

    // Saving selected frames: the cost per frame.
    const double small = SaveSeconds(kSmallSave) / kSmallSave, large = SaveSeconds(kLargeSave) / kLargeSave;
    std::printf("saving selected frames: %.2f ms a frame at %d, %.2f ms a frame at %d: ratio %.2f (goal at most 1.3)\n",
                small * 1e3, kSmallSave, large * 1e3, kLargeSave, large / small);

    client->LogOut();
    server.Stop();
    HostApplication::Get().Quit();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
