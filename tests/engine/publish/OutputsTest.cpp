// The run's outputs: PDF of documents and books, SWF and its settings from
// the Book tag, JPEG snapshots, missing fonts; and the host's output
// facilities underneath.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "LocaleSetting.h"
#include "Output.h"
#include "OutputFiles.h"
#include "PublishFixture.h"
#include "Composition.h"
#include "Fonts.h"
#include "Tables.h"
#include "TextAttributes.h"
#include "TextModel.h"
#include "TextVariables.h"

namespace {

using Outputs = PublishFixture;

// A new document with default options apart from the page count. Several tests rely on its default
// page being 612 by 792 points.
UIDRef NewDoc(int32 pages = 1) {
    NewDocumentOptions o;
    o.pageCount = pages;
    return HostDocuments::NewDocument(o);
}

// The index counts from 0, so PageOf(doc, 1) is the second page.
UIDRef PageOf(const UIDRef& doc, int32 index) { return UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, index)); }

// A rectangle at page coordinates, filled with an RGB colour.
UID AddRectangle(const UIDRef& doc, int32 page, const PMRect& onPage, std::vector<PMReal> rgb) {
    const UIDRef p = PageOf(doc, page);
    // The caller's rectangle is relative to the page, while page items are created in pasteboard
    // coordinates, so it goes through the page's transform first.
    const UID rect = HostPageItems::CreateRectangle(p, HostPages::GetPageToPasteboard(p).TransformRect(onPage));
    const UID color = HostSwatches::CreateColor(doc, PMString(""), kPMCsRGB, rgb);
    HostAppearance::SetFillColor(UIDList(UIDRef(doc.GetDataBase(), rect)), UIDRef(doc.GetDataBase(), color));
    return rect;
}

// ---------------------------------------------------------------- SWF settings

struct SwfSettingCase {
    // Begins with a space when not empty, because it is appended straight after the ExportSWF
    // attribute of the Book tag.
    const char* attrs;
    // Only labels the failure message; the setting compared is the one that get reads.
    const char* field;
    // Reads one setting as a double, so flags, enumerations and real numbers fit one table; a flag
    // reads as 1 or 0.
    std::function<double(const SWFExportSettings&)> get;
    double expected;
};

// Rows with empty attributes pin the defaults, the others the value one attribute leads to. Names
// are matched by case: "False" turns the page curl off while "false" leaves the default 1. Longer
// values can count as well: "NotFalse" also turns it off, and "VeryHigh" gives the same 3 as
// "High". An unlisted FitToValue such as "999 x 9" gives 0, as "1280 x 800" does, and
// Resolution="150" leaves the threshold at 72.
const SwfSettingCase kSwfSettings[] = {
    {"", "page curl", [](const SWFExportSettings& s) { return s.pageCurl.pageCurl; }, 1},
    {" PageCurl=\"False\"", "page curl", [](const SWFExportSettings& s) { return s.pageCurl.pageCurl; }, 0},
    {" PageCurl=\"NotFalse\"", "page curl", [](const SWFExportSettings& s) { return s.pageCurl.pageCurl; }, 0},
    {" PageCurl=\"false\"", "page curl (case-sensitive)",
     [](const SWFExportSettings& s) { return s.pageCurl.pageCurl; }, 1},
    {" SpineGradient=\"False\"", "spine", [](const SWFExportSettings& s) { return s.pageCurl.spineGradient; }, 0},
    {" ShowCornerTease=\"False\"", "tease", [](const SWFExportSettings& s) { return s.pageCurl.cornerTease; }, 0},
    {"", "edge", [](const SWFExportSettings& s) { return s.pageCurl.edgePercentage; }, 50},
    {" EdgePercentage=\"12.5\"", "edge", [](const SWFExportSettings& s) { return s.pageCurl.edgePercentage; }, 12.5},
    {"", "curve quality", [](const SWFExportSettings& s) { return s.curveQuality; }, 80},
    {" MediaHandling=\"AppearanceOnly\"", "media", [](const SWFExportSettings& s) { return s.mediaHandling; }, 1},
    {"", "frame rate", [](const SWFExportSettings& s) { return s.frameRate; }, 24},
    {" FrameRate=\"12\"", "frame rate", [](const SWFExportSettings& s) { return s.frameRate; }, 12},
    {" GenerateHTML=\"False\"", "html", [](const SWFExportSettings& s) { return s.generateHTML; }, 0},
    {" TranspBack=\"True\"", "transparent", [](const SWFExportSettings& s) { return s.transparentBackground; }, 1},
    {" TranspBack=\"true\"", "transparent", [](const SWFExportSettings& s) { return s.transparentBackground; }, 0},
    {" IncludePreloader=\"False\"", "preloader", [](const SWFExportSettings& s) { return s.includePreloader; }, 0},
    {"", "jpeg quality", [](const SWFExportSettings& s) { return s.jpegQuality; }, 2},
    {" JpegQuality=\"High\"", "jpeg quality", [](const SWFExportSettings& s) { return s.jpegQuality; }, 3},
    {" JpegQuality=\"VeryHigh\"", "jpeg quality", [](const SWFExportSettings& s) { return s.jpegQuality; }, 3},
    {" JpegQuality=\"LowMedium\"", "jpeg quality", [](const SWFExportSettings& s) { return s.jpegQuality; }, 1},
    {" JpegQuality=\"Maximum\"", "jpeg quality", [](const SWFExportSettings& s) { return s.jpegQuality; }, 4},
    {"", "jpeg encoding", [](const SWFExportSettings& s) { return s.jpegEncoding; }, 0x25EE},
    {"", "compression", [](const SWFExportSettings& s) { return s.compression; }, 2},
    {" Compression=\"JPEG\"", "compression", [](const SWFExportSettings& s) { return s.compression; }, 0},
    {" Compression=\"Lossless\"", "compression", [](const SWFExportSettings& s) { return s.compression; }, 1},
    {" Resolution=\"150\"", "resolution", [](const SWFExportSettings& s) { return s.resolution; }, 150},
    {" Resolution=\"150\"", "threshold", [](const SWFExportSettings& s) { return s.threshold; }, 72},
    {" Spreads=\"True\"", "spreads", [](const SWFExportSettings& s) { return s.spreads; }, 1},
    {"", "resampling", [](const SWFExportSettings& s) { return s.resampling; }, 1},
    {" ResamplingType=\"Bicubic\"", "resampling", [](const SWFExportSettings& s) { return s.resampling; }, 3},
    {"", "sizing", [](const SWFExportSettings& s) { return s.sizing.sizing; }, 2},
    {" Sizing=\"SizeFitTo\"", "sizing", [](const SWFExportSettings& s) { return s.sizing.sizing; }, 1},
    {" Sizing=\"FitTo\"", "sizing", [](const SWFExportSettings& s) { return s.sizing.sizing; }, 0},
    {" FitToValue=\"1280 x 800\"", "fit to", [](const SWFExportSettings& s) { return s.sizing.fitTo; }, 0},
    {" FitToValue=\"1024 x 768\"", "fit to", [](const SWFExportSettings& s) { return s.sizing.fitTo; }, 2},
    {" FitToValue=\"600 x 300\"", "fit to", [](const SWFExportSettings& s) { return s.sizing.fitTo; }, 7},
    {" FitToValue=\"999 x 9\"", "fit to", [](const SWFExportSettings& s) { return s.sizing.fitTo; }, 0},
    {" Width=\"640\" Height=\"480\"", "width", [](const SWFExportSettings& s) { return s.sizing.width; }, 640},
    {" Width=\"640\" Height=\"480\"", "height", [](const SWFExportSettings& s) { return s.sizing.height; }, 480},
    {" ScaleValue=\"75\"", "scale", [](const SWFExportSettings& s) { return s.sizing.scale; }, 75},
    {"", "text export", [](const SWFExportSettings& s) { return s.textExport; }, 2},
    {" TextExport=\"Live\"", "text export", [](const SWFExportSettings& s) { return s.textExport; }, 0},
    {" TextExport=\"Vellum\"", "text export", [](const SWFExportSettings& s) { return s.textExport; }, 3},
    {" Transparency=\"Native\"", "transparency", [](const SWFExportSettings& s) { return s.transparency; }, 2},
    {" UseNetwork=\"False\"", "network", [](const SWFExportSettings& s) { return s.useNetwork; }, 0},
    {" ViewAfterExport=\"True\"", "view", [](const SWFExportSettings& s) { return s.viewAfterExport; }, 1},
};

TEST_F(Outputs, SwfSettingsComeFromTheBookTag) {
    const UIDRef doc = NewDoc(2);
    // One publisher and one document serve all rows, so a setting must not carry over from one
    // export to the next: PageCurl="false" expects 1 right after PageCurl="NotFalse" gave 0.
    TPublisher publisher;
    for (const SwfSettingCase& c : kSwfSettings) {
        const std::string tag = std::string("<Book ExportSWF=\"True\"") + c.attrs + ">";
        const std::string file = InFolder("s.swf");
        // Asserted because the settings read on the next line are those of the last export, and
        // after a refused one they would belong to an earlier row.
        ASSERT_TRUE(publisher.ExportDocToSWF(doc, PMString(tag), 0, PMString(file))) << tag;
        EXPECT_DOUBLE_EQ(c.get(HostSWFExport::GetLastExportSettings()), c.expected) << c.field << " from " << tag;
    }
}

TEST_F(Outputs, TheSwfFileIsAMinimalMovie) {
    const UIDRef doc = NewDoc(3);
    TPublisher publisher;
    publisher.logWriter = &fLog;
    struct Case {
        const char* attrs;
        double rate;
        // The tag codes in file order. In the SWF format 69 is the file attributes, 9 the
        // background colour, 1 a shown frame and 0 the end.
        std::vector<int> tags;
        bool exported;
    };
    // Three pages give three 1 tags, and the transparent movie lacks tag 9. ExportSWF="yes" is
    // enough to export, while "FALSE" or no attribute at all exports nothing.
    const Case cases[] = {
        {" ExportSWF=\"True\"", 24, {69, 9, 1, 1, 1, 0}, true},
        {" ExportSWF=\"yes\" FrameRate=\"12\" TranspBack=\"True\"", 12, {69, 1, 1, 1, 0}, true},
        {" ExportSWF=\"FALSE\"", 0, {}, false},
        {"", 0, {}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own file name, so a movie written by an earlier case cannot be taken
        // for output of one that must write nothing.
        const std::string file = InFolder("m" + std::to_string(++n) + ".swf");
        EXPECT_EQ(publisher.ExportDocToSWF(doc, PMString(std::string("<Book") + c.attrs + ">"), 0, PMString(file)),
                  c.exported ? kTrue : kFalse);
        if (!c.exported) {
            EXPECT_FALSE(AFile::Exists(IDFile(file)));
            continue;
        }
        SwfFacts swf;
        ASSERT_TRUE(ReadSwfFacts(file, &swf));
        EXPECT_EQ(swf.signature, "FWS");
        EXPECT_EQ(swf.version, 10);
        // The signature FWS marks an uncompressed movie, so the length in the header must equal
        // the size on disk.
        EXPECT_EQ(swf.length, swf.fileSize);
        EXPECT_EQ(swf.xMin, 0);
        // SWF measures in twentieths of a point: 612 points are 12240 units and 792 points are
        // 15840.
        EXPECT_EQ(swf.xMax, 612 * 20);
        EXPECT_EQ(swf.yMax, 792 * 20);
        EXPECT_EQ(swf.frameCount, 3);
        EXPECT_DOUBLE_EQ(swf.frameRate, c.rate);
        EXPECT_EQ(swf.tags, c.tags);
    }
    // The two exports that ran log seven lines each. The two that were turned off log just the
    // opening line, which is why it stands twice at the end.
    EXPECT_EQ(Infos(),
              (std::vector<std::string>{
                  "exporting document to swf", "SWF filename: " + InFolder("m1.swf"), "ICommand created",
                  "Setting cmd data", "setting preferences", "processing command", "end of exporting document to swf",
                  "exporting document to swf", "SWF filename: " + InFolder("m2.swf"), "ICommand created",
                  "Setting cmd data", "setting preferences", "processing command", "end of exporting document to swf",
                  "exporting document to swf", "exporting document to swf"}));
}

TEST_F(Outputs, SwfExportIntoAMissingFolderIsNotReported) {
    const UIDRef doc = NewDoc();
    TPublisher publisher;
    // Neither a target in a folder that does not exist nor a null document is an exception or a
    // crash: both come back as false.
    EXPECT_FALSE(publisher.ExportDocToSWF(doc, PMString("<Book ExportSWF=\"True\">"), 0,
                                          PMString(InFolder("no/such/folder/m.swf"))));
    EXPECT_FALSE(
        publisher.ExportDocToSWF(UIDRef::gNull, PMString("<Book ExportSWF=\"True\">"), 0, PMString(InFolder("m.swf"))));
}

// ---------------------------------------------------------------- PDF

TEST_F(Outputs, ADocumentPdfHasEveryPageAtItsSize) {
    const UIDRef doc = NewDoc(3);
    // Only the middle page is resized, so an export that took one size for the whole document
    // would fail the comparison of page sizes below.
    ASSERT_EQ(HostPages::SetPageSize(PageOf(doc, 1), 300, 400), kSuccess);
    ASSERT_TRUE(HostPDFExport::CanExport(doc, PMString("Adobe PDF")));
    EXPECT_FALSE(HostPDFExport::CanExport(doc, PMString("JPEG")));
    ASSERT_EQ(HostPDFExport::ExportDocument(doc, IDFile(InFolder("d.pdf"))), kSuccess);
    PdfFacts pdf;
    ASSERT_TRUE(ReadPdfFacts(InFolder("d.pdf"), &pdf));
    EXPECT_EQ(pdf.version, "1.4");
    EXPECT_TRUE(pdf.endsWithEOF);
    EXPECT_EQ(pdf.pageSizes, (std::vector<std::pair<double, double>>{{612, 792}, {300, 400}, {612, 792}}));
    // The file has the mode of any other new file.
    ASSERT_TRUE(WriteFileText(InFolder("plain.txt"), "x"));
    // The mode is compared with that of a file written by the same process rather than with a
    // fixed number, so the test does not depend on the user's umask.
    EXPECT_EQ(std::filesystem::status(InFolder("d.pdf")).permissions(),
              std::filesystem::status(InFolder("plain.txt")).permissions());
    // No temporary file is left beside it.
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos);
}

TEST_F(Outputs, PdfPresetsAndTheCurrentSettings) {
    // The presets present from the start have the indexes 0 to 2, so the one added below gets 3.
    EXPECT_EQ(HostPDFExport::CountPresets(), 3);
    EXPECT_EQ(HostPDFExport::GetCurrentSettings().name, PMString("[High Quality Print]"));
    EXPECT_EQ(HostPDFExport::FindPreset(PMString("[Press Quality]")), 1);
    // Preset names are compared by case, and -1 stands for a name that is not found.
    EXPECT_EQ(HostPDFExport::FindPreset(PMString("[press quality]")), -1);
    // An index outside the list is refused and leaves the current settings as they were.
    EXPECT_EQ(HostPDFExport::SetCurrentSettings(7), kFailure);
    EXPECT_EQ(HostPDFExport::GetCurrentSettings().name, PMString("[High Quality Print]"));
    PDFExportPreset mine;
    mine.name = PMString("Mine");
    // The version is ten times the PDF version: 15 is expected to come out as "1.5" in the file.
    mine.pdfVersion = 15;
    EXPECT_EQ(HostPDFExport::AddPreset(mine), 3);
    // Adding a preset under a name already in the list returns the existing index instead of
    // making a second entry.
    EXPECT_EQ(HostPDFExport::AddPreset(mine), 3);

    const UIDRef doc = NewDoc();
    TPublisher publisher;
    struct Case {
        const char* setting;
        const char* current;
        const char* version;
    };
    // The order matters: the first row leaves "Mine" current, so the second shows that an unknown
    // name goes back to "[High Quality Print]" and does not keep the preset used last.
    const Case cases[] = {
        {"Mine", "Mine", "1.5"},
        {"No Such Preset", "[High Quality Print]", "1.4"},
        {"", "[High Quality Print]", "1.4"},
        {"[Smallest File Size]", "[Smallest File Size]", "1.5"},
    };
    for (const Case& c : cases) {
        // The same file is written in each round, so every export also has to replace the PDF of
        // the one before, or the version read back would be stale.
        const std::string file = InFolder("p.pdf");
        ASSERT_TRUE(publisher.ExportDocToPDF(
            doc, PMString(std::string("<Book ExportPDF=\"1\" PDFExportSetting=\"") + c.setting + "\">"), 0,
            PMString(file)));
        EXPECT_EQ(HostPDFExport::GetCurrentSettings().name.GetUTF8String(), c.current);
        PdfFacts pdf;
        ASSERT_TRUE(ReadPdfFacts(file, &pdf));
        EXPECT_EQ(pdf.version, c.version) << c.setting;
    }
}

TEST_F(Outputs, WithoutPresetsNothingIsExported) {
    const UIDRef doc = NewDoc();
    // Empties the host's own list, which both the document and the book export depend on: without
    // a preset each returns false, and the document's leaves no file.
    HostPDFExport::SetPresets({});
    TPublisher publisher;
    EXPECT_FALSE(publisher.ExportDocToPDF(doc, PMString("<Book ExportPDF=\"True\">"), 0, PMString(InFolder("x.pdf"))));
    EXPECT_FALSE(AFile::Exists(IDFile(InFolder("x.pdf"))));
    const UIDRef book = HostBooks::NewBook(IDFile(InFolder("b.indb")));
    EXPECT_FALSE(publisher.ExportBookToPDF(book, PMString(InFolder("b.pdf")), PMString("")));
    HostBooks::CloseBook(book);
}

TEST_F(Outputs, DocumentPdfEntriesAndFailures) {
    const UIDRef doc = NewDoc();
    TPublisher publisher;
    publisher.logWriter = &fLog;
    // Missing fonts are told, and the export goes on.
    EXPECT_TRUE(publisher.ExportDocToPDF(doc, PMString("<Book ExportPDF=\"x\">"), 2, PMString(InFolder("a.pdf"))));
    EXPECT_EQ(Errors(), std::vector<std::string>{"Missing fonts, filename " + InFolder("a.pdf")});
    // The value "x" is enough to switch the export on, and it is repeated in the first log line.
    EXPECT_EQ(Infos(), (std::vector<std::string>{"exporting document to PDF: x", "Outputfile: " + InFolder("a.pdf"),
                                                 "end of exporting document to PDF"}));
    // The log is emptied so that the checks after it see only what the failing exports wrote.
    fLog = PELogWriter();
    // A file that cannot be written is no output.
    EXPECT_FALSE(publisher.ExportDocToPDF(doc, PMString("<Book ExportPDF=\"x\">"), 0, PMString(InFolder("no/a.pdf"))));
    EXPECT_FALSE(
        publisher.ExportDocToPDF(UIDRef::gNull, PMString("<Book ExportPDF=\"x\">"), 0, PMString(InFolder("n.pdf"))));
    // The output file is logged only once it has been written; a failed export must not name it as
    // a result.
    EXPECT_FALSE(HasInfo("Outputfile: " + InFolder("no/a.pdf")));
    EXPECT_FALSE(AFile::Exists(IDFile(InFolder("n.pdf"))));
}

TEST_F(Outputs, BookPdfEntriesAndFailures) {
    TPublisher publisher;
    publisher.logWriter = &fLog;
    const UIDRef a = NewDoc(2);
    // A book refers to its contents by file, so the document must be saved before it can be added.
    ASSERT_EQ(HostDocuments::SaveDocumentAs(a, IDFile(InFolder("a.indd"))), kSuccess);
    const UIDRef book = HostBooks::NewBook(IDFile(InFolder("b.indb")));
    HostBooks::AddDocuments(book, {IDFile(InFolder("a.indd"))});
    // Here too the third argument is the number of missing fonts, and a non-zero count is logged
    // as an error without stopping the export.
    EXPECT_TRUE(publisher.ExportBookToPDF(book, PMString("<Book>"), 1, PMString(InFolder("b.pdf"))));
    EXPECT_EQ(Errors("ExportBookToPDF"), std::vector<std::string>{"Missing fonts filename " + InFolder("b.pdf") + "."});
    EXPECT_TRUE(HasInfo(InFolder("b.pdf"), "OutputFile"));
    PdfFacts pdf;
    ASSERT_TRUE(ReadPdfFacts(InFolder("b.pdf"), &pdf));
    // Both pages come from the book's single document.
    EXPECT_EQ(pdf.pageSizes.size(), 2u);
    EXPECT_FALSE(publisher.ExportBookToPDF(book, PMString("<Book>"), 0, PMString("")));
    // A content whose file is gone fails the export.
    HostDocuments::CloseDocument(a);
    std::filesystem::remove(InFolder("a.indd"));
    EXPECT_FALSE(publisher.ExportBookToPDF(book, PMString("<Book>"), 0, PMString(InFolder("c.pdf"))));
    EXPECT_FALSE(AFile::Exists(IDFile(InFolder("c.pdf"))));
    HostBooks::CloseBook(book);
}

// ---------------------------------------------------------------- snapshots

TEST_F(Outputs, PixelSizeFollowsTheResolution) {
    struct Case {
        PMRect bounds;
        PMReal resolution;
        bool ok;
        int32 width, height;
    };
    // Pixels are points times resolution over 72: 612 x 50 / 72 is 425 and 792 x 50 / 72 is 550. A
    // resolution of 0 or below counts as 72. A side of 0.1 points still gives one pixel, while a
    // width of 0 fails. So does an area of 100000 by 100000 points, which would take ten thousand
    // million pixels even at 72.
    const Case cases[] = {
        {PMRect(0, 0, 612, 792), 72, true, 612, 792}, {PMRect(0, 0, 612, 792), 144, true, 1224, 1584},
        {PMRect(0, 0, 612, 792), 50, true, 425, 550}, {PMRect(0, 0, 612, 792), 0, true, 612, 792},
        {PMRect(0, 0, 612, 792), -3, true, 612, 792}, {PMRect(0, 0, 0.1, 0.1), 72, true, 1, 1},
        {PMRect(0, 0, 0, 10), 72, false, 0, 0},       {PMRect(0, 0, 100000, 100000), 72, false, 0, 0},
    };
    for (const Case& c : cases) {
        SnapshotOptions o;
        o.resolution = c.resolution;
        PMReal res = 0;
        int32 w = 0, h = 0;
        EXPECT_EQ(HostSnapshot::GetPixelSize(c.bounds, o, &res, &w, &h), c.ok ? kTrue : kFalse) << c.resolution;
        // After a failure the sizes are not looked at; only the false result is part of the check.
        if (!c.ok) continue;
        EXPECT_EQ(w, c.width) << c.resolution;
        EXPECT_EQ(h, c.height) << c.resolution;
    }
    // A resolution too large for the area falls back, but not below the minimum.
    SnapshotOptions huge;
    huge.resolution = 1e9;
    PMReal res = 0;
    int32 w = 0, h = 0;
    ASSERT_TRUE(HostSnapshot::GetPixelSize(PMRect(0, 0, 612, 792), huge, &res, &w, &h));
    // One factor is widened to 64 bits before the multiplication, so the product cannot overflow
    // 32 bits.
    EXPECT_LE(static_cast<int64>(w) * h, HostSnapshot::kMaxPixels);
    // The resolution handed back is the one really used: lowered from the requested 1e9 until the
    // area fits, yet still above 72.
    EXPECT_GT(res, 72);
    EXPECT_LT(res, 1e9);
}

// The pixel at (x, y) starts at byte (y * width + x) * 3 of the tightly packed RGB rows. The
// limits are loose because JPEG does not keep colours exactly. Coordinates are not checked, so the
// caller must stay inside the image.
bool IsRed(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
}
// Accepts near-white as well, again for the changes JPEG compression makes; the same rule about
// coordinates applies.
bool IsWhite(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return p[0] > 235 && p[1] > 235 && p[2] > 235;
}

TEST_F(Outputs, APageSnapshotShowsItsItemsWhereThePageHasThem) {
    // Three red rectangles are made and only the first may show. The probes below are placed so
    // that each of the other two would turn one of them red.
    const UIDRef doc = NewDoc(2);
    AddRectangle(doc, 0, PMRect(10, 20, 110, 70), {1, 0, 0});
    // An item on a hidden layer does not show.
    const UIDRef hidden(doc.GetDataBase(), HostLayers::CreateLayer(doc, PMString("Hidden")));
    // New items go on the active layer, so the hidden layer is made active before its rectangle is
    // created, and hidden only after that.
    ASSERT_EQ(HostLayers::SetActiveLayer(hidden), kSuccess);
    AddRectangle(doc, 0, PMRect(300, 300, 400, 400), {1, 0, 0});
    HostLayers::SetVisible(hidden, kFalse);
    // An item on the second page does not show on the first.
    HostLayers::SetActiveLayer(UIDRef(doc.GetDataBase(), HostLayers::FindLayer(doc, PMString("Layer 1"))));
    AddRectangle(doc, 1, PMRect(0, 0, 612, 792), {1, 0, 0});

    TPublisher publisher;
    struct Case {
        const char* resolution;
        double scale;
    };
    const Case cases[] = {{"72", 1}, {"144", 2}};
    for (const Case& c : cases) {
        // The folder "snap" is not made by the test; the snapshot is expected to arrive there all
        // the same.
        const std::string file = InFolder(std::string("snap/p") + c.resolution + ".jpg");
        const std::string path =
            publisher.SnapPage(doc, HostPages::GetNthPage(doc, 0), PMString(file), PMString(c.resolution))
                .GetUTF8String();
        EXPECT_EQ(path, file);
        JpegFacts facts;
        ASSERT_TRUE(ReadJpegFacts(file, &facts));
        // Density unit 1 means dots per inch in a JPEG header, so the density must equal the
        // resolution asked for.
        EXPECT_EQ(facts.densityUnit, 1);
        EXPECT_EQ(facts.xDensity, static_cast<int>(72 * c.scale));
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(DecodeJpeg(file, &w, &h, &rgb));
        ASSERT_EQ(w, static_cast<int>(612 * c.scale));
        ASSERT_EQ(h, static_cast<int>(792 * c.scale));
        // Turns page points into pixels: at 144 dpi the point (60, 45) becomes the pixel (120,
        // 90).
        auto at = [&](double x, double y) {
            return std::make_pair(static_cast<int>(x * c.scale), static_cast<int>(y * c.scale));
        };
        // The middle of the visible rectangle, well away from edges that compression could blur.
        auto [rx, ry] = at(60, 45);
        EXPECT_TRUE(IsRed(rgb, w, rx, ry));
        // The middle of the rectangle on the hidden layer.
        auto [hx, hy] = at(350, 350);
        EXPECT_TRUE(IsWhite(rgb, w, hx, hy));
        // Outside the visible rectangle but inside the one that covers the whole second page.
        auto [ox, oy] = at(5, 5);
        EXPECT_TRUE(IsWhite(rgb, w, ox, oy));
    }
}

TEST_F(Outputs, ItemSnapshotsTakeTheVisibleItems) {
    const UIDRef doc = NewDoc();
    AddRectangle(doc, 0, PMRect(10, 20, 110, 70), {1, 0, 0});
    const UIDRef hidden(doc.GetDataBase(), HostLayers::CreateLayer(doc, PMString("Hidden")));
    HostLayers::SetActiveLayer(hidden);
    AddRectangle(doc, 0, PMRect(200, 200, 300, 300), {0, 0, 1});
    HostLayers::SetVisible(hidden, kFalse);

    TPublisher publisher;
    // The second argument tells whether items on hidden layers count: 0 finds the visible
    // rectangle only, 1 finds both. A null document gives an empty list.
    EXPECT_EQ(publisher.GetAllPageItems(doc, 0).Length(), 1);
    EXPECT_EQ(publisher.GetAllPageItems(doc, 1).Length(), 2);
    EXPECT_EQ(publisher.GetAllPageItems(UIDRef::gNull, 1).Length(), 0);

    const std::string file = InFolder("items.jpg");
    publisher.CreateSnapShot(doc, PMString(file), PMString("72"), 0);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodeJpeg(file, &w, &h, &rgb));
    // The image is cut to the items drawn: the visible rectangle is 100 by 50 points, which at 72
    // dpi are as many pixels. Had the hidden one been taken, the area would reach to 300.
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    EXPECT_TRUE(IsRed(rgb, w, 50, 25));

    // Nothing to draw, nothing written.
    const UIDRef empty = NewDoc();
    // An empty path is the sign that no snapshot was made; an empty item list and a page UID the
    // document does not have both end this way.
    EXPECT_TRUE(
        publisher.SnapList(empty, publisher.GetAllPageItems(empty, 1), PMString(InFolder("none.jpg")), PMString("72"))
            .IsEmpty());
    EXPECT_FALSE(AFile::Exists(IDFile(InFolder("none.jpg"))));
    EXPECT_TRUE(publisher.SnapPage(doc, UID(999999), PMString(InFolder("bad.jpg")), PMString("72")).IsEmpty());
    EXPECT_TRUE(publisher.SnapPage(doc, HostPages::GetNthPage(doc, 0), PMString(""), PMString("72")).IsEmpty());
}

TEST_F(Outputs, AnExistingSnapshotIsReplaced) {
    const UIDRef doc = NewDoc();
    // The old content is no JPEG, so reading the header below succeeds only if the file was really
    // replaced.
    ASSERT_TRUE(WriteFileText(InFolder("s.jpg"), "old"));
    TPublisher publisher;
    EXPECT_FALSE(
        publisher.SnapPage(doc, HostPages::GetNthPage(doc, 0), PMString(InFolder("s.jpg")), PMString("10")).IsEmpty());
    JpegFacts facts;
    ASSERT_TRUE(ReadJpegFacts(InFolder("s.jpg"), &facts));
    EXPECT_EQ(facts.width, 85);  // 612 x 10 / 72
}

// A text frame at page coordinates holding the text in the given colour.
UIDRef AddText(const UIDRef& doc, const PMRect& onPage, const char* text, UID color) {
    const UIDRef page = PageOf(doc, 0);
    // As with the rectangles, the frame's place is turned from page to pasteboard coordinates
    // before it is created.
    const UIDRef frame(doc.GetDataBase(), HostPageItems::CreateTextFrame(
                                              page, HostPages::GetPageToPasteboard(page).TransformRect(onPage)));
    // Text belongs to the story and not to the frame; tests that go on to change the text look the
    // story up again from the frame returned here.
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
    HostText::InsertText(story, 0, WideString(text));
    AttributeBossList attrs;
    attrs.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(24));
    attrs.ApplyAttribute(kTextAttrColorBoss, AttrValue::MakeUID(color));
    // Applied after the insertion, when the range from 0 to the story's length takes in the new
    // text. Tests that need another size apply their own attributes on top of these.
    HostText::ApplyCharacterAttributes(story, 0, HostText::GetLength(story), attrs);
    return frame;
}

// The area is in pixels and its edges are cut to whole numbers, with the right and bottom ones
// left out: 237.6 to 239.6 covers the rows 237 and 238. It must lie inside the image.
int CountNonWhite(const std::vector<uint8_t>& rgb, int width, const PMRect& area) {
    int n = 0;
    for (int y = static_cast<int>(area.Top()); y < static_cast<int>(area.Bottom()); ++y)
        for (int x = static_cast<int>(area.Left()); x < static_cast<int>(area.Right()); ++x)
            if (!IsWhite(rgb, width, x, y)) ++n;
    return n;
}

TEST_F(Outputs, TextShowsWhereTheCompositionSetsIt) {
    const UIDRef doc = NewDoc();
    const UID red = HostSwatches::CreateColor(doc, PMString(""), kPMCsRGB, {1, 0, 0});
    // 24 points of Liberation Serif on lines of 28.8 points: "Hello" is 53.3
    // points wide, "Hello world" does not fit in the frame's 90 points, so
    // "Hello" is on its first line and "world" on the second.
    AddText(doc, PMRect(100, 100, 190, 200), "Hello world", red);
    TPublisher publisher;
    const std::string file = InFolder("text.jpg");
    ASSERT_FALSE(publisher.SnapPage(doc, HostPages::GetNthPage(doc, 0), PMString(file), PMString("72")).IsEmpty());
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodeJpeg(file, &w, &h, &rgb));
    // From the top at 100 the first line reaches to 128.8 and the second to 157.6, which is where
    // the areas are divided. At 72 dpi a pixel is a point, so page coordinates serve as they are.
    // The count of 40 only asks for clear traces of glyphs, not for exact shapes.
    EXPECT_GT(CountNonWhite(rgb, w, PMRect(100, 100, 160, 129)), 40);  // first line
    EXPECT_GT(CountNonWhite(rgb, w, PMRect(100, 130, 160, 158)), 40);  // second line
    EXPECT_EQ(CountNonWhite(rgb, w, PMRect(100, 160, 190, 200)), 0);   // nothing below
    // "Hello" ends near 153.3, so from 165 on the two lines are empty; ink there would mean wrong
    // widths or a missed line break.
    EXPECT_EQ(CountNonWhite(rgb, w, PMRect(165, 100, 190, 158)), 0);   // nothing right of five characters
    // The PDF carries the text with a font.
    ASSERT_EQ(HostPDFExport::ExportDocument(doc, IDFile(InFolder("text.pdf"))), kSuccess);
    EXPECT_NE(ReadFileText(InFolder("text.pdf")).find("/Font"), std::string::npos);
    // The counterpart: a document without text must not contain a font, which shows that the
    // search above finds the text's font and not something every PDF has.
    ASSERT_EQ(HostPDFExport::ExportDocument(NewDoc(), IDFile(InFolder("empty.pdf"))), kSuccess);
    EXPECT_EQ(ReadFileText(InFolder("empty.pdf")).find("/Font"), std::string::npos);
}

TEST_F(Outputs, PdfTextCopiesAsTheStorysWords) {
    const UIDRef doc = NewDoc();
    const UID black = HostSwatches::FindSwatch(doc, PMString("Black"));
    const char* text =
        "Typesetting turns a manuscript into pages: the compositor chooses where every line ends, and keeps "
        "the columns even from top to bottom.\rReaders notice none of this when it is done well.";
    const UIDRef frame = AddText(doc, PMRect(50, 50, 250, 400), text, black);
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
    AttributeBossList attrs;
    attrs.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(11));
    attrs.ApplyAttribute(kTextAttrHyphenationModeBoss, AttrValue::Int32(0));
    attrs.ApplyAttribute(kTextAttrAlignmentBoss, AttrValue::Int32(4));
    // The list mixes paragraph attributes with a character attribute, the point size, so it is
    // applied both ways over the whole story.
    ASSERT_EQ(HostText::ApplyParagraphAttributes(story, 0, HostText::GetLength(story), attrs), kSuccess);
    ASSERT_EQ(HostText::ApplyCharacterAttributes(story, 0, HostText::GetLength(story), attrs), kSuccess);
    ASSERT_EQ(HostPDFExport::ExportDocument(doc, IDFile(InFolder("words.pdf"))), kSuccess);
    std::string copied, fonts;
    ASSERT_TRUE(ReadPdfText(InFolder("words.pdf"), &copied));
    std::string expected = text;
    // The story separates its paragraphs with a return, and the PDF text has its own line breaks.
    // Only the sequence of words is compared, so neither matters.
    std::replace(expected.begin(), expected.end(), '\r', ' ');
    EXPECT_EQ(WordsOf(expected), WordsOf(copied)) << copied;
    // The face is embedded as a subset.
    ASSERT_TRUE(ReadPdfFonts(InFolder("words.pdf"), &fonts));
    // An embedded subset is named in a PDF by a tag, a plus sign and the font's name, so the plus
    // before the name tells it from a fully embedded face.
    EXPECT_NE(fonts.find("+LiberationSerif"), std::string::npos) << fonts;
}

TEST_F(Outputs, TextVariablesCopyAsTheirText) {
    const UIDRef doc = NewDoc();
    const UIDRef frame =
        AddText(doc, PMRect(50, 50, 350, 100), "See  now", HostSwatches::FindSwatch(doc, PMString("Black")));
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
    ASSERT_TRUE(HostTextVariables::CreateVariable(doc, PMString("Chapter"), PMString("Introduction")).IsValid());
    // Position 4 lies between the two spaces of "See  now", so the variable's text has a space on
    // each side and is read back as a word of its own.
    ASSERT_TRUE(HostTextVariables::InsertInstance(story, 4, PMString("Chapter")).IsValid());
    ASSERT_EQ(HostPDFExport::ExportDocument(doc, IDFile(InFolder("variable.pdf"))), kSuccess);
    std::string copied;
    ASSERT_TRUE(ReadPdfText(InFolder("variable.pdf"), &copied));
    EXPECT_EQ(WordsOf(copied), (std::vector<std::string>{"See", "Introduction", "now"})) << copied;
}

TEST_F(Outputs, TabLeadersFillTheTabsRoom) {
    const UIDRef doc = NewDoc();
    const UIDRef frame =
        AddText(doc, PMRect(50, 50, 350, 100), "Contents\t7", HostSwatches::FindSwatch(doc, PMString("Black")));
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
    TabStopTable tabs;
    TabStop stop;
    // The stop lies 280 points into a frame 300 points wide, so the tab and the "7" stay on the
    // line of "Contents".
    stop.position = 280;
    stop.alignment = 2;
    stop.leader = PMString(".");
    tabs.Insert(stop);
    AttributeBossList attrs;
    attrs.ApplyAttribute(kTextAttrTabsBoss, AttrValue::Tabs(tabs));
    attrs.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(12));
    // The tab stops belong to paragraphs and the point size to characters, hence the two calls
    // with the same list.
    ASSERT_EQ(HostText::ApplyParagraphAttributes(story, 0, HostText::GetLength(story), attrs), kSuccess);
    ASSERT_EQ(HostText::ApplyCharacterAttributes(story, 0, HostText::GetLength(story), attrs), kSuccess);
    ASSERT_EQ(HostPDFExport::ExportDocument(doc, IDFile(InFolder("leader.pdf"))), kSuccess);
    std::string copied;
    ASSERT_TRUE(ReadPdfText(InFolder("leader.pdf"), &copied));
    // About 230 points of room: dots of 3 points.
    std::string joined;
    // The reader may split the row of dots into several words, so they are joined before counting.
    for (const std::string& w : WordsOf(copied)) joined += w;
    // Asserted first because the prefix and the last character are taken from the string below.
    ASSERT_GT(joined.size(), 8u) << copied;
    EXPECT_EQ(joined.substr(0, 8), "Contents");
    // About 230 points filled with dots of 3 points make some 76 dots; 60 leaves room for
    // differences in rounding.
    EXPECT_GT(std::count(joined.begin(), joined.end(), '.'), 60) << copied;
    EXPECT_EQ(joined.back(), '7');
}

// Sizes, scales and distances that are not numbers or far out of range:
// the text is set within the composition's bounds and still exported.
TEST_F(Outputs, TextWithOutlandishValuesIsStillSetAndExported) {
    struct Case {
        const char* label;
        ClassID cls;
        PMReal value;
        // Chooses the call that applies the value: true for the paragraph call, false for the
        // character call.
        bool paragraph;
    } cases[] = {
        {"infinite size", kTextAttrPointSizeBoss, std::numeric_limits<PMReal>::infinity(), false},
        {"size not a number", kTextAttrPointSizeBoss, std::numeric_limits<PMReal>::quiet_NaN(), false},
        {"huge size", kTextAttrPointSizeBoss, 1e12, false},
        {"huge tracking", kTextAttrTrackBoss, 1e15, false},
        {"negative scale", kTextAttrHorizontalScaleBoss, -50, false},
        {"infinite baseline shift", kTextAttrBaselineShiftBoss, -std::numeric_limits<PMReal>::infinity(), false},
        {"huge leading", kTextAttrLeadBoss, 1e300, false},
        {"infinite indent", kTextAttrLeftIndentBoss, std::numeric_limits<PMReal>::infinity(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new document for each case, so one extreme value cannot affect the next.
        const UIDRef doc = NewDoc();
        const UIDRef frame = AddText(doc, PMRect(50, 50, 250, 300), "Some text\tafter a tab",
                                     HostSwatches::FindSwatch(doc, PMString("Black")));
        const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
        AttributeBossList a;
        a.ApplyAttribute(c.cls, AttrValue::Real(c.value));
        if (c.paragraph)
            ASSERT_EQ(HostText::ApplyParagraphAttributes(story, 0, 1, a), kSuccess);
        else
            ASSERT_EQ(HostText::ApplyCharacterAttributes(story, 0, 4, a), kSuccess);
        StoryComposition composition;
        ASSERT_TRUE(HostComposition::Compose(story, &composition));
        for (const ComposedLine& l : composition.lines) {
            // One infinity or not-a-number would spread to whatever is computed from it, so each
            // measure of each line is checked and not just the success of the composition.
            EXPECT_TRUE(std::isfinite(l.top) && std::isfinite(l.height) && std::isfinite(l.left) &&
                        std::isfinite(l.width));
        }
        EXPECT_EQ(HostPDFExport::ExportDocument(doc, IDFile(InFolder("outlandish.pdf"))), kSuccess);
    }
}

// Scripts and characters the faces may lack: set and exported, the
// characters kept in the copied text.
TEST_F(Outputs, TextOfManyScriptsIsSetAndExported) {
    // UTF-8 bytes reaching well beyond ASCII, with one control character near the end. The plain
    // "end" after them shows that the text was not cut short.
    const char* text =
        "Caf\xC3\xA9 na\xC3\xAFve \xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95 "
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x98\x80 e\xCC\x81 \x16 end";
    const UIDRef doc = NewDoc();
    const UIDRef frame = AddText(doc, PMRect(50, 50, 200, 300), text, HostSwatches::FindSwatch(doc, PMString("Black")));
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
    StoryComposition composition;
    ASSERT_TRUE(HostComposition::Compose(story, &composition));
    EXPECT_FALSE(composition.lines.empty());
    ASSERT_EQ(HostPDFExport::ExportDocument(doc, IDFile(InFolder("scripts.pdf"))), kSuccess);
    std::string copied;
    ASSERT_TRUE(ReadPdfText(InFolder("scripts.pdf"), &copied));
    // Only the first word and the last are looked for in the copied text; how the characters
    // between them are extracted is left open.
    EXPECT_NE(copied.find("Caf\xC3\xA9"), std::string::npos) << copied;
    EXPECT_NE(copied.find("end"), std::string::npos) << copied;
}

// The first page's snapshot at 72 dpi, decoded; false when either fails.
bool SnapFirstPage(const UIDRef& doc, const std::string& file, int* w, int* h, std::vector<uint8_t>* rgb) {
    TPublisher publisher;
    // The file is decoded only after a snapshot was reported, so an older file of that name cannot
    // be taken for the result.
    return !publisher.SnapPage(doc, HostPages::GetNthPage(doc, 0), PMString(file.c_str()), PMString("72")).IsEmpty() &&
           DecodeJpeg(file, w, h, rgb);
}

TEST_F(Outputs, TablesShowTheirCellsAndText) {
    // "a" at 24 points in a frame at (100, 100), then a table of two 100
    // point columns and one row at least 30 points high below that line.
    const UIDRef doc = NewDoc();
    const UIDRef frame = AddText(doc, PMRect(100, 100, 400, 400), "a", kInvalidUID);
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
    // Position 1 is right after the "a", so the table follows that character in the story.
    const UIDRef table(doc.GetDataBase(), HostTables::InsertTable(story, 1, 1, 2, 0, 0, 30, 100, kInvalidUID));
    ASSERT_TRUE(HostTables::IsTable(table));
    // Each cell has a story of its own, and positions in it start from 0 regardless of the text
    // around the table. The second cell gets two paragraphs.
    HostText::InsertText(HostTables::GetCellText(table, 0, 0).story, 0, WideString("Zebra"));
    HostText::InsertText(HostTables::GetCellText(table, 0, 1).story, 0, WideString("one\rtwo"));
    ASSERT_EQ(HostPDFExport::ExportDocument(doc, IDFile(InFolder("table.pdf"))), kSuccess);
    std::string copied;
    ASSERT_TRUE(ReadPdfText(InFolder("table.pdf"), &copied));
    for (const char* text : {"Zebra", "one", "two"}) EXPECT_NE(copied.find(text), std::string::npos) << copied;

    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(SnapFirstPage(doc, InFolder("table.jpg"), &w, &h, &rgb));
    // The line between the two cells, half way down the row; nothing below the table.
    int dark = 0;
    // The columns are 100 points each from x = 100, so they meet at 200. Five pixels across are
    // tried because the thin line may fall a little to either side, and one that is not white is
    // enough.
    for (int x = 198; x <= 202; ++x) dark += IsWhite(rgb, w, x, 145) ? 0 : 1;
    EXPECT_GT(dark, 0);
    // The same x far below the row: a line running on past the table would show here.
    EXPECT_TRUE(IsWhite(rgb, w, 200, 300));

    // `layout-host dump` shows the table with its cells' text.
    ASSERT_EQ(HostDocuments::SaveDocumentAs(doc, IDFile(InFolder("table.indd"))), kSuccess);
    const TempDir dumpCache;
    const Outcome dump = RunLayoutHost(dumpCache.Path(), "dump " + Quote(InFolder("table.indd")), "--no-plugin");
    EXPECT_EQ(0, dump.exitCode) << dump.err;
    EXPECT_NE(dump.out.find("\"tables\""), std::string::npos);
    // In the JSON output the return between the paragraphs is escaped, so the search is for a
    // backslash and an "r", not for the control character.
    EXPECT_NE(dump.out.find("\"text\": \"one\\rtwo\""), std::string::npos) << dump.out;
}

TEST_F(Outputs, TextTakesItsColourAndTint) {
    // Red at tint 100 and at tint 50 (half way to white: pink).
    std::vector<std::pair<int, int>> counts;  // strongly red, pink
    for (PMReal tint : {100.0, 50.0}) {
        const UIDRef doc = NewDoc();
        const UID red = HostSwatches::CreateColor(doc, PMString(""), kPMCsRGB, {1, 0, 0});
        const UIDRef frame = AddText(doc, PMRect(100, 100, 400, 200), "HHHH", red);
        const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
        AttributeBossList a;
        a.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(60));
        a.ApplyAttribute(ClassID(0x1B42), AttrValue::Real(tint));
        // The range of 5 takes in the four letters and the return that ends the story.
        ASSERT_EQ(HostText::ApplyCharacterAttributes(story, 0, 5, a), kSuccess);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        // Both rounds write the same file; it is decoded at once and only the counts are kept.
        ASSERT_TRUE(SnapFirstPage(doc, InFolder("tint.jpg"), &w, &h, &rgb));
        int redCount = 0, pinkCount = 0;
        for (int y = 100; y < 200; ++y)
            for (int x = 100; x < 400; ++x) {
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++redCount;
                // Halfway from red to white is about (255, 128, 128), so green and blue are
                // expected between 100 and 160. Solid red stays below 60 in both, and no pixel can
                // count for both kinds.
                if (p[0] > 200 && p[1] > 100 && p[1] < 160 && p[2] > 100 && p[2] < 160) ++pinkCount;
            }
        counts.emplace_back(redCount, pinkCount);
    }
    // The first entry is for tint 100, the second for tint 50. The tinted text may have fewer than
    // 20 strongly red pixels, which leaves a little room for compression errors.
    EXPECT_GT(counts[0].first, 200);
    EXPECT_LT(counts[1].first, 20);
    EXPECT_GT(counts[1].second, 200);
}

TEST_F(Outputs, UnderlineStrikethroughAndRulesAreDrawn) {
    // 24 point "Hello" at (100, 100): baseline near 123.6, the strikethrough
    // 4.9 points above it, the underline 2 points below (1.2 points thick,
    // or as thick as its weight).
    struct Case {
        const char* label;
        ClassID cls;
        AttrValue value;
        bool paragraph;
        PMRect band;              // page area the decoration darkens
        bool underlined = false;  // on both sides of the comparison
    } cases[] = {
        {"underline", kTextAttrUnderlineBoss, AttrValue::Int32(1), false, PMRect(102, 125, 150, 127)},
        {"strikethrough", kTextAttrStrikethruBoss, AttrValue::Bool(kTrue), false, PMRect(100, 118.8, 153, 119.8)},
        {"rule below", ClassID(0x1B5D), AttrValue::Bool(kTrue), true, PMRect(160, 123.8, 190, 124.6)},
        {"underline weight", ClassID(0x1B94), AttrValue::Real(6), false, PMRect(102, 128.5, 150, 131), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<int> counts;
        // The plain version comes first, so counts[0] is without the decoration and counts[1] with
        // it.
        for (bool on : {false, true}) {
            const UIDRef doc = NewDoc();
            const UID black = HostSwatches::FindSwatch(doc, PMString("Black"));
            const UIDRef frame = AddText(doc, PMRect(100, 100, 190, 200), "Hello", black);
            const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
            AttributeBossList a;
            if (on) a.ApplyAttribute(c.cls, c.value);
            // For the weight case the underline is on in both versions, so the difference comes
            // from the weight alone.
            if (c.underlined) a.ApplyAttribute(kTextAttrUnderlineBoss, AttrValue::Int32(1));
            if (c.paragraph)
                ASSERT_EQ(HostText::ApplyParagraphAttributes(story, 0, 6, a), kSuccess);
            else
                ASSERT_EQ(HostText::ApplyCharacterAttributes(story, 0, 6, a), kSuccess);
            const std::string file = InFolder(std::string(c.label) + (on ? "-on.jpg" : "-off.jpg"));
            TPublisher publisher;
            ASSERT_FALSE(publisher.SnapPage(doc, HostPages::GetNthPage(doc, 0), PMString(file.c_str()), PMString("144"))
                             .IsEmpty());
            int w = 0, h = 0;
            std::vector<uint8_t> rgb;
            ASSERT_TRUE(DecodeJpeg(file, &w, &h, &rgb));
            // At 144 dpi there are two pixels to a point, so the band is doubled. The finer image
            // gives thin lines more than one row of pixels.
            const PMRect px(c.band.Left() * 2, c.band.Top() * 2, c.band.Right() * 2, c.band.Bottom() * 2);
            counts.push_back(CountNonWhite(rgb, w, px));
        }
        // Glyphs can reach into a band, so the two counts are compared with each other instead of
        // with a fixed number; 20 pixels more rule out mere noise.
        EXPECT_GT(counts[1], counts[0] + 20) << counts[0] << " " << counts[1];
    }
}

// ---------------------------------------------------------------- fonts and printing

TEST_F(Outputs, MissingFontsAreCountedAndTold) {
    TPublisher publisher;
    publisher.logWriter = &fLog;
    // A null document gives -1, distinct from 0 for a document that lacks no font, and the opening
    // and closing lines are logged even so.
    EXPECT_EQ(publisher.MissingFonts(UIDRef::gNull), -1);
    EXPECT_EQ(Infos(), (std::vector<std::string>{"Trying to report missing fonts", "end of missing fonts reporting"}));

    const UIDRef doc = NewDoc();
    EXPECT_EQ(publisher.MissingFonts(doc), 0);
    const UIDRef page = PageOf(doc, 0);
    const UIDRef frame(doc.GetDataBase(),
                       HostPageItems::CreateTextFrame(
                           page, HostPages::GetPageToPasteboard(page).TransformRect(PMRect(0, 0, 200, 100))));
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
    ASSERT_EQ(HostText::InsertText(story, 0, WideString("Hello")), kSuccess);
    AttributeBossList font;
    font.ApplyAttribute(kTextAttrFontUIDBoss,
                        AttrValue::MakeUID(HostFonts::FindFamily(doc, PMString("No Such Family"), kTrue)));
    // The missing family is given to the text actually in the story, all five letters of it.
    ASSERT_EQ(HostText::ApplyCharacterAttributes(story, 0, 5, font), kSuccess);

    // The count is 1 under both product settings. Only under 0x400 is each font also logged by
    // name; under 0x100 the log has just the summary.
    for (uint32 product : {0x100u, 0x400u}) {
        LocaleSetting::SetProductFS(product);
        // Emptied in each round so that lines from one product setting are not counted under the
        // next.
        fLog = PELogWriter();
        EXPECT_EQ(publisher.MissingFonts(doc), 1);
        EXPECT_TRUE(HasInfo("MissingFonts", "MissingFonts"));
        const std::vector<std::string> each = Infos("MissingFont");
        if (product == 0x400) {
            ASSERT_EQ(each.size(), 1u);
            // Searching from position 0 backwards makes this a test of the beginning only; the
            // name of the face that follows is left open.
            EXPECT_EQ(each[0].rfind("Font name No Such Family, Font face ", 0), 0u) << each[0];
        } else {
            EXPECT_TRUE(each.empty());
        }
    }
}

TEST_F(Outputs, PrintingUsesTheNamedPresetOrTheFirst) {
    PrintPreset proof;
    proof.name = PMString("Proof");
    proof.copies = 2;
    // The index 1 shows that one preset was there before.
    EXPECT_EQ(HostPrint::AddPreset(proof), 1);
    const UIDRef book = HostBooks::NewBook(IDFile(InFolder("b.indb")));
    TPublisher publisher;
    publisher.logWriter = &fLog;
    publisher.PrintBook(book, PMString("Proof"));
    EXPECT_EQ(HostPrint::GetBookPrintData(book).name, PMString("Proof"));
    publisher.PrintBook(book, PMString("Unknown"));
    // An unknown name falls back to the default preset, replacing the "Proof" data that the call
    // before had set on the book.
    EXPECT_EQ(HostPrint::GetBookPrintData(book).name, PMString("[Default]"));
    publisher.PrintBook(UIDRef::gNull, PMString("Proof"));
    // The log has the name asked for, so "Unknown" appears although "[Default]" was used. The call
    // with a null book adds no line.
    EXPECT_EQ(Infos("PrinterOutput"), (std::vector<std::string>{"Proof", "Unknown"}));
    const std::string journal = ReadFileText(HostPrint::GetJournalFile().GetPath());
    EXPECT_NE(journal.find("\"preset\":\"Proof\""), std::string::npos);
    EXPECT_NE(journal.find("\"copies\":2"), std::string::npos);
    // The book was never given a document, so its list in the journal is empty.
    EXPECT_NE(journal.find("\"documents\":[]"), std::string::npos);
    HostBooks::CloseBook(book);
}

}  // namespace
