// The sample catalogue, published from disk (samples/catalog) and as the
// stand-in server serves it (samples/server, assembled by the build): every
// page of every document holds the items the project file places on it,
// and every page of the PDFs shows their text, so a sample cannot silently
// go blank. With ZX_WRITE_SAMPLES=1 in the environment the master
// documents and the pictures are made anew into the source tree first
// (SampleMaker.h).
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "OutputFiles.h"
#include "PrintJournal.h"
#include "PublishFixture.h"
#include "SampleMaker.h"
#include "TableDump.h"
#include "TextDump.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string CatalogFolder() { return SourceDir() + "/samples/catalog"; }
std::string ServerSourceFolder() { return SourceDir() + "/samples/server/files"; }

bool WriteSamplesAsked() {
    const char* write = std::getenv("ZX_WRITE_SAMPLES");
    return write && std::string(write) == "1";
}

// The text without white space and hyphens: what a reader sees whatever
// the lines and hyphenation.
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '-' && c != '\xC2' && c != '\xAD') out += c;
    return out;
}

// The PDF's text page by page (pdftotext ends each page with a form feed).
std::vector<std::string> PdfPages(const std::string& path) {
    std::string text;
    EXPECT_TRUE(ReadPdfText(path, &text)) << path;
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', from)) {
        pages.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return pages;
}

using SampleProject = PublishFixture;

// The document of the file with its text and tables, as JSON.
json DumpWithText(const std::string& path) {
    std::string text;
    EXPECT_TRUE(HostDocumentFile::DumpFile(IDFile(path), &text)) << path;
    HostTextDump::AddTextToFileDump(IDFile(path), &text);
    HostTableDump::AddTablesToFileDump(IDFile(path), &text);
    return json::parse(text, nullptr, false);
}

// What a page of the published catalogue must show: the document and its
// page, the kinds of item it holds (the master's included) and the texts
// its page of the book's PDF shows.
struct PageExpectation {
    const char* document;
    int page;  // 0-based within the document
    std::vector<const char*> kinds;
    int pdfPage;  // 0-based within the book's PDF
    std::vector<const char*> texts;
};

const PageExpectation kCataloguePages[] = {
    {"cover.indd",
     0,
     {"ImageFrame", "TextFrame", "Group"},
     0,
     {"GARDEN & TERRACE", "Spring catalogue 2027", "Pots, planters, chairs and parasols\xE2\x80\x94made to last",
      "New range", "Free delivery on every order placed before 1 May"}},
    {"contents.indd",
     0,
     {"TextFrame"},
     1,
     {"Contents", "Made to last \xE2\x80\x94 page 3", "Care and keeping \xE2\x80\x94 page 3",
      "Delivery and returns \xE2\x80\x94 page 4", "Prices include VAT"}},
    {"products.indd",
     0,
     {"ImageFrame", "TextFrame", "Rectangle"},
     2,
     {"Made to last", "Chairs and tables",
      "The Ashby chair in oiled oak, \xE2\x82\xAC"
      "149",
      "The Holt planter with lavender", "From forests certified", "width \xC3\x97 depth \xC3\x97 height",
      "from \xE2\x82\xAC"
      "29\xE2\x80\x93\xE2\x82\xAC"
      "119"}},
    {"products.indd",
     1,
     {"ImageFrame", "TextFrame", "Group"},
     3,
     {"Delivery and returns", "Price list", "Item Finish Price",
      "Wren parasol striped canvas \xE2\x82\xAC"
      "229",
      "Two colours",
      "Visit the workshop: Saturdays 10\xE2\x80\x93"
      "16"}},
};

struct Sample {
    const char* name;
    std::string (*folder)();
    const char* projectFile;
    std::vector<std::string> results;
};

std::string ServerFixtureFiles() { return std::string(ZX_SAMPLE_FIXTURE_DIR) + "/files"; }

const Sample kSamples[] = {
    {"FromDisk",
     CatalogFolder,
     "project.xml",
     {"catalogue.indb", "cover.indd", "contents.indd", "products.indd", "catalogue.pdf", "flyer.indd", "Flyer_3001.pdf",
      "Flyer_3001.swf"}},
    {"AsTheServerServesIt",
     ServerFixtureFiles,
     "catalog.xml",
     {"catalogue.indb", "cover.indd", "contents.indd", "products.indd", "catalogue.pdf"}},
};

void PrintTo(const Sample& sample, std::ostream* out) { *out << sample.name; }

class SampleCatalogue : public PublishFixture, public ::testing::WithParamInterface<Sample> {
protected:
    json Dump(const std::string& file) const { return DumpWithText(InFolder(file)); }
};

TEST_P(SampleCatalogue, EveryPageShowsTheItemsTheProjectPlacesOnIt) {
    const Sample& sample = GetParam();
    for (const auto& e : fs::directory_iterator(sample.folder()))
        if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(Folder()) / e.path().filename());
    ASSERT_EQ(sample.results, Publish(InFolder(sample.projectFile)));
    EXPECT_EQ(0, fLog.errorCount);

    std::map<std::string, json> dumps;
    for (const std::string& file : sample.results)
        if (file.size() > 5 && file.compare(file.size() - 5, 5, ".indd") == 0) dumps[file] = Dump(file);
    // Every page of every document holds items, each inside its page, and
    // every picture was found.
    for (const auto& [file, dump] : dumps) {
        ASSERT_TRUE(dump.is_object()) << file;
        for (const json& page : dump["pages"]) {
            EXPECT_FALSE(page["items"].empty()) << file << " page " << page["number"];
            const double width = page["size"][0], height = page["size"][1];
            for (const json& item : page["items"]) {
                EXPECT_NE("EmptyImageFrame", item["kind"]) << file << ": a picture is missing";
                const json& b = item["bounds"];
                EXPECT_TRUE(b[0] >= -0.01 && b[1] >= -0.01 && b[2] <= width + 0.01 && b[3] <= height + 0.01)
                    << file << " page " << page["number"] << ": " << item["kind"] << " at " << b.dump();
            }
        }
    }
    const std::vector<std::string> pdf = PdfPages(InFolder("catalogue.pdf"));
    ASSERT_EQ(4u, pdf.size());
    for (const PageExpectation& e : kCataloguePages) {
        const json& pages = dumps[e.document]["pages"];
        ASSERT_LT(static_cast<size_t>(e.page), pages.size()) << e.document;
        std::set<std::string> kinds;
        for (const json& item : pages[e.page]["items"]) kinds.insert(item["kind"].get<std::string>());
        for (const char* kind : e.kinds)
            EXPECT_TRUE(kinds.count(kind)) << e.document << " page " << e.page << ": " << kind;
        for (const char* text : e.texts)
            EXPECT_NE(std::string::npos, Squeezed(pdf[e.pdfPage]).find(Squeezed(text)))
                << "PDF page " << e.pdfPage + 1 << " lacks \"" << text << "\":\n"
                << pdf[e.pdfPage];
    }
    // The story runs through both products pages, each page's footnotes
    // stand in its footnote frame, and the contents list the book's pages.
    bool threaded = false;
    for (const json& story : dumps["products.indd"]["text"]["stories"]) threaded |= story["frames"].size() == 2;
    EXPECT_TRUE(threaded);
    const json& footnotes = dumps["products.indd"]["text"]["footnotes"];
    ASSERT_FALSE(footnotes.empty());
    EXPECT_EQ(2u, footnotes[0]["references"].size());
    EXPECT_EQ(1u, dumps["contents.indd"]["text"]["tablesOfContents"]["stories"].size());
    // The price table keeps the widths of its columns (84, 46 and 36 mm):
    // each cell sets its column's width, so the last row gives them too.
    const json& tables = dumps["products.indd"]["tables"];
    ASSERT_EQ(1u, tables.size());
    const std::vector<double> widths = tables[0]["columnWidths"];
    ASSERT_EQ(3u, widths.size());
    for (size_t c = 0; c < widths.size(); ++c)
        EXPECT_NEAR((std::vector<double>{84, 46, 36})[c] * 72 / 25.4, widths[c], 0.01) << "column " << c + 1;
    // The PDF holds its text in the faces its styles name.
    std::string fonts;
    ASSERT_TRUE(ReadPdfFonts(InFolder("catalogue.pdf"), &fonts));
    for (const char* face : {"LiberationSans-Bold", "DejaVuSerif", "DejaVuSerif-Bold", "DejaVuSerif-Italic"})
        EXPECT_NE(std::string::npos, fonts.find(face)) << face << " in\n" << fonts;
}

TEST_F(SampleProject, TheFlyerIsAMovieAndTheBookIsPrinted) {
    for (const auto& e : fs::directory_iterator(CatalogFolder()))
        fs::copy_file(e.path(), fs::path(Folder()) / e.path().filename());
    Publish(InFolder("project.xml"));
    SwfFacts swf;
    ASSERT_TRUE(ReadSwfFacts(InFolder("Flyer_3001.swf"), &swf));
    EXPECT_EQ(12, swf.frameRate);
    EXPECT_NE(std::string::npos, Squeezed(PdfPages(InFolder("Flyer_3001.pdf")).at(0)).find("Summersale"));
    EXPECT_NE(ReadFileText(HostPrint::GetJournalFile().GetPath()).find(InFolder("catalogue.indb")), std::string::npos);
}

// The server's catalogue is the catalogue on disk with server IDs, its
// own master file names (the same masters), composed for the plug-in (its
// documents stay open after the run) and without the flyer.
TEST_F(SampleProject, TheServersCatalogueIsTheOneOnDisk) {
    const auto normalised = [](std::string xml) {
        const size_t flyer = xml.find("<Book Name=\"Flyer\"");
        if (flyer != std::string::npos) {
            const size_t line = xml.rfind('\n', flyer) + 1, end = xml.find("</Book>", flyer);
            xml.erase(line, xml.find('\n', end) + 1 - line);
        }
        for (const char* name : {" QuorvaneID=\"", " MasterFilename=\"", " RequestSender=\""})
            for (size_t at = xml.find(name); at != std::string::npos; at = xml.find(name, at + 1))
                xml.erase(at, xml.find('"', at + std::strlen(name)) + 1 - at);
        return xml;
    };
    const std::string disk = normalised(ReadFileText(CatalogFolder() + "/project.xml"));
    EXPECT_GT(disk.size(), 10000u);
    EXPECT_TRUE(disk == normalised(ReadFileText(ServerSourceFolder() + "/catalog.xml")))
        << "samples/server/files/catalog.xml differs from samples/catalog/project.xml";
}

// A project file of a worked example of docs/project-file.md, as the
// guide shows it (its block marked "worked-example: NAME"); "" when the
// guide has none.
std::string GuidesProjectFile(const std::string& name) {
    const std::string guide = ReadFileText(SourceDir() + "/docs/project-file.md");
    const std::string marker = "<!-- worked-example: " + name + " -->\n```xml\n";
    const size_t begin = guide.find(marker);
    if (begin == std::string::npos) return {};
    const size_t from = begin + marker.size(), end = guide.find("\n```", from);
    return end == std::string::npos ? std::string() : guide.substr(from, end + 1 - from);
}

// The project file of the guide's first worked example.
std::string GuidesWorkedExample() { return GuidesProjectFile("leaflet.xml"); }

// The contents Document of the guide's worked example whose contents flow
// (the sample's contents master, and the Flow that names its B-Contents),
// as the guide shows it; "" when the guide has none.
std::string GuidesContentsDocument() {
    const std::string project = GuidesProjectFile("range.xml");
    const size_t begin = project.find("<Document Name=\"Contents\"");
    const size_t end = project.find("</Document>", begin);
    return end == std::string::npos ? std::string() : project.substr(begin, end + 11 - begin);
}

// The entries of a contents story ("HEADING — page N" after its title) as
// heading and page number.
std::vector<std::pair<std::string, int>> ContentsEntries(const std::string& text) {
    static const std::string kSeparator = " \xE2\x80\x94 page ";
    std::vector<std::pair<std::string, int>> entries;
    for (size_t from = text.find('\r') + 1, end; from > 0 && (end = text.find('\r', from)) != std::string::npos;
         from = end + 1) {
        const std::string line = text.substr(from, end - from);
        const size_t at = line.rfind(kSeparator);
        entries.emplace_back(line.substr(0, at),
                             at == std::string::npos ? 0 : std::atoi(line.c_str() + at + kSeparator.size()));
    }
    return entries;
}

// A book of twenty chapters of five pages, each page headed in the style
// Heading, numbered straight on after the guide's contents Document: the
// contents outgrow page 1's frame of the sample's contents master and flow
// on over pages added with its B-Contents, whose frames on "flow" take
// them all, and every heading is listed with the page it stands on in the
// book.
TEST_F(SampleProject, TheSampleContentsFlowOverAddedPagesAndListEveryHeadingWithItsPage) {
    constexpr int kChapters = 20, kHeadings = 5;
    const std::string contents = GuidesContentsDocument();
    ASSERT_FALSE(contents.empty()) << "no contents Document in the guide's example range.xml";
    fs::copy_file(CatalogFolder() + "/contents-master.indd", InFolder("contents-master.indd"));
    std::string documents = contents;
    const auto heading = [](int chapter, int part) {
        return "Chapter " + std::to_string(chapter) + ", part " + std::to_string(part);
    };
    for (int c = 1; c <= kChapters; ++c) {
        documents += "<Document Name=\"Chapter " + std::to_string(c) + "\" DocFilename=\"chapter-" + std::to_string(c) +
                     ".indd\" PageWidth=\"210\" PageHeight=\"297\"><Pages>";
        for (int h = 1; h <= kHeadings; ++h)
            documents += "<Page Number=\"" + std::to_string(h) +
                         "\"><TextFrame Z-Index=\"0\" X=\"105\" Y=\"30\" Width=\"170\" Height=\"12\"><ParagraphStyle "
                         "Style=\"Heading\">" +
                         heading(c, h) + "</ParagraphStyle></TextFrame></Page>";
        documents += "</Pages></Document>";
    }
    ASSERT_FALSE(Publish(WriteProject("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Units=\"mm\"><Books><Book "
                                      "Name=\"Book\" CreateBook=\"True\" BookFilename=\"book.indb\" "
                                      "PageOrder=\"Previous\"><Documents>" +
                                      documents + "</Documents></Book></Books></Project>\n"))
                     .empty());
    EXPECT_EQ(0, fLog.errorCount);

    // Page 1 as the master file has it, then pages of B-Contents.
    const json toc = DumpWithText(InFolder("contents.indd"));
    const json& pages = toc["pages"];
    ASSERT_GT(pages.size(), 2u);
    EXPECT_EQ("A-Master", pages[0]["master"]);
    for (size_t p = 1; p < pages.size(); ++p) EXPECT_EQ("B-Contents", pages[p]["master"]) << "page " << p + 1;
    // The contents run through a frame on each page, none left over.
    const json& tables = toc["text"]["tablesOfContents"]["stories"];
    ASSERT_EQ(1u, tables.size());
    const std::string text = tables[0]["text"];
    bool shown = false;
    for (const json& story : toc["text"]["stories"]) {
        if (story["text"] != text) continue;
        shown = true;
        EXPECT_EQ(pages.size(), story["frames"].size());
        EXPECT_FALSE(story["overset"].get<bool>()) << story["oversetLines"] << " line(s) do not fit";
    }
    EXPECT_TRUE(shown);
    // Every heading, in book order, with the page it stands on: the book's
    // page numbers go straight on from the contents' last page.
    const std::vector<std::pair<std::string, int>> entries = ContentsEntries(text);
    ASSERT_EQ(static_cast<size_t>(kChapters * kHeadings), entries.size());
    for (int c = 1; c <= kChapters; ++c) {
        const json chapter = DumpWithText(InFolder("chapter-" + std::to_string(c) + ".indd"));
        ASSERT_EQ(static_cast<size_t>(kHeadings), chapter["pages"].size());
        for (int h = 1; h <= kHeadings; ++h) {
            const int page = static_cast<int>(pages.size()) + (c - 1) * kHeadings + h;
            const std::pair<std::string, int>& entry = entries[static_cast<size_t>((c - 1) * kHeadings + h - 1)];
            EXPECT_EQ(heading(c, h), entry.first);
            EXPECT_EQ(page, entry.second) << entry.first;
            EXPECT_EQ(std::to_string(page), chapter["pages"][h - 1]["number"]) << entry.first;
        }
    }
}

// The worked example of docs/project-file.md publishes as the guide says.
TEST_F(SampleProject, TheGuidesWorkedExamplePublishes) {
    const std::string project = GuidesWorkedExample();
    ASSERT_FALSE(project.empty());
    fs::copy_file(CatalogFolder() + "/garden.png", InFolder("garden.png"));
    const std::vector<std::string> results = Publish(WriteProject(project, "leaflet.xml"));
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ("leaflet.indd", results[0]);
    EXPECT_EQ(0, fLog.errorCount);
    std::string dump;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(InFolder("leaflet.indd")), &dump));
    const json page = json::parse(dump)["pages"][0];
    std::multiset<std::string> kinds;
    for (const json& item : page["items"]) kinds.insert(item["kind"].get<std::string>());
    EXPECT_EQ((std::multiset<std::string>{"ImageFrame", "Rectangle", "TextFrame", "TextFrame"}), kinds);
    const std::string text = Squeezed(PdfPages(InFolder(results[1])).at(0));
    EXPECT_NE(std::string::npos, text.find("Springplanting")) << text;
    EXPECT_NE(std::string::npos, text.find(Squeezed("Terracotta, hand\xE2\x80\x91thrown\xE2\x80\x94"
                                                    "and frost")))
        << text;
}

// The pixels of a decoded snapshot in a box (pixels) that pass the test.
int CountPixels(const std::vector<uint8_t>& rgb, int width, const PMRect& box,
                const std::function<bool(int r, int g, int b)>& test) {
    int n = 0;
    for (int y = static_cast<int>(box.Top()); y < static_cast<int>(box.Bottom()); ++y)
        for (int x = static_cast<int>(box.Left()); x < static_cast<int>(box.Right()); ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            n += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    return n;
}

// The run's snapshot of page items stacks them as the page does: the
// cover's master background behind its photo and text, so its items (which
// cover the page) give the page's own snapshot.
TEST_F(SampleProject, TheCoversItemSnapshotIsItsPageSnapshot) {
    for (const auto& e : fs::directory_iterator(CatalogFolder()))
        fs::copy_file(e.path(), fs::path(Folder()) / e.path().filename());
    Publish(InFolder("project.xml"), 1, InFolder("items.jpg"), "72", 0);
    Publish(InFolder("project.xml"), 1, InFolder("page.jpg"), "72", 1);
    EXPECT_EQ(0, fLog.errorCount);
    EXPECT_EQ(0, CountPixelsApart(InFolder("items.jpg"), InFolder("page.jpg"), 24));
    // And the page is the cover: its photo's sky and its green title.
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodeJpeg(InFolder("items.jpg"), &w, &h, &rgb));
    ASSERT_EQ(595, w);
    ASSERT_EQ(842, h);
    EXPECT_GT(CountPixels(rgb, w, PMRect(80, 180, 400, 220), [](int r, int, int b) { return b > r + 40; }), 10000);
    EXPECT_GT(CountPixels(rgb, w, PMRect(100, 560, 500, 600), [](int r, int g, int b) { return g > r + 60 && g > b; }),
              1000);
}

// The worked example's title (white, on the layer in front) stands on its
// band in the snapshot of its items.
TEST_F(SampleProject, TheWorkedExamplesItemSnapshotShowsItsTitleOnTheBand) {
    const std::string project = GuidesWorkedExample();
    ASSERT_FALSE(project.empty());
    fs::copy_file(CatalogFolder() + "/garden.png", InFolder("garden.png"));
    // A snapshot is a JPEG whatever its file's name.
    Publish(WriteProject(project, "leaflet.xml"), 1, InFolder("leaflet.png"), "72", 0);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodeJpeg(InFolder("leaflet.png"), &w, &h, &rgb));
    // The band starts at the page's top-left corner, so the snapshot does;
    // at 72 pixels per inch a pixel is a point.
    const auto mm = [](double v) { return v * 72 / 25.4; };
    ASSERT_EQ(static_cast<int>(std::lround(mm(210))), w);
    const PMRect title(mm(15), mm(13), mm(195), mm(27));
    const auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    const auto leaf = [](int r, int g, int b) { return g > r + 60 && g > b + 60; };
    EXPECT_GT(CountPixels(rgb, w, title, white), 500);
    EXPECT_GT(CountPixels(rgb, w, title, leaf), 500);
}

// Followed as written (saved as leaflet.xml beside garden.png, published
// with `layout-host publish`), the worked example runs clean: the files
// and no message.
TEST(SampleGuide, TheWorkedExampleRunsCleanAsWritten) {
    TempDir cache, folder;
    ASSERT_TRUE(WriteFileText(folder.File("leaflet.xml"), GuidesWorkedExample()));
    fs::copy_file(CatalogFolder() + "/garden.png", folder.File("garden.png"));
    const Outcome o = RunLayoutHost(cache.Path(), "publish " + Quote(folder.File("leaflet.xml")));
    EXPECT_EQ(0, o.exitCode);
    EXPECT_EQ("", o.err);
    EXPECT_EQ(folder.File("leaflet.indd") + ";" + folder.File("leaflet.pdf") + ";\n", o.out);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleCatalogue, ::testing::ValuesIn(kSamples), CaseNameOf<&Sample::name>());

TEST_F(SampleProject, TheMastersAndPicturesAreThoseTheMakerWrites) {
    if (WriteSamplesAsked()) {
        for (const std::string& folder : {CatalogFolder(), ServerSourceFolder()}) {
            ASSERT_TRUE(MakeSampleContents(folder + "/contents-master.indd"));
            ASSERT_TRUE(MakeSamplePictures(folder, folder == CatalogFolder()));
        }
        ASSERT_TRUE(MakeSampleMaster(CatalogFolder() + "/master.indd"));
        // The server's own master.indd is made by the build (zx-sample-files).
        ASSERT_TRUE(MakeSampleMaster(ServerSourceFolder() + "/catalogue-master.indd"));
    }
    for (const std::string& file :
         {CatalogFolder() + "/master.indd", CatalogFolder() + "/contents-master.indd",
          ServerSourceFolder() + "/catalogue-master.indd", ServerSourceFolder() + "/contents-master.indd"}) {
        ErrorCode error = kSuccess;
        const UIDRef doc = HostDocuments::OpenDocument(IDFile(file), &error);
        ASSERT_EQ(error, kSuccess) << file << ": make it anew with "
                                   << "ZX_WRITE_SAMPLES=1 zx_publish_tests --gtest_filter=SampleProject.*";
        EXPECT_EQ(1, HostPages::CountPages(doc)) << file;
        EXPECT_TRUE(HostMasters::FindMasterSpread(doc, PMString("C"), PMString("Cover")).IsValid()) << file;
        HostDocuments::CloseDocument(doc);
    }
    // The server's sample keeps copies of the catalogue's pictures.
    for (const char* name : {"garden.png", "chair.png", "planter.png", "parasol.png", "garden_low.png", "chair_low.png",
                             "planter_low.png", "parasol_low.png"})
        EXPECT_TRUE(ReadFileText(CatalogFolder() + "/" + name) == ReadFileText(ServerSourceFolder() + "/" + name))
            << name;
}

}  // namespace
