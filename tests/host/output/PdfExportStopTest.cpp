// A PDF export as it goes: each page it writes is told to the caller's
// receiver, and a stop asked of the process (a signal's, HostStop) ends it
// before its next page with kCancel, leaving the file as it was and no
// temporary file beside it.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CaseName.h"
#include "DocumentModel.h"
#include "HostStop.h"
#include "Output.h"
#include "OutputFiles.h"
#include "TestSupport.h"

namespace {

struct StopCase {
    const char* name;
    bool book;        // a book of three documents of two pages, else one document of six pages
    int32 stopAfter;  // the stop is asked once this page is told (0: never)
};

const StopCase kStops[] = {
    {"ABookWrittenWhole", true, 0},
    {"ABookStoppedInItsFirstDocument", true, 1},
    {"ABookStoppedBetweenDocuments", true, 2},
    {"ABookStoppedAtItsLastPage", true, 5},
    {"ADocumentWrittenWhole", false, 0},
    {"ADocumentStoppedPartWay", false, 3},
};

class PdfExportStop : public ::testing::TestWithParam<StopCase> {
protected:
    void SetUp() override {
        fHost = std::make_unique<ScopedHost>(fDir.Path(), 0x100, false);
        ASSERT_TRUE(fHost->Started()) << fHost->Error();
    }
    void TearDown() override {
        HostStop::Forget();
        fHost.reset();
    }
    // A saved and closed document of the pages.
    std::string MakeDocument(const std::string& name, int32 pages) {
        NewDocumentOptions options;
        options.pageCount = pages;
        const UIDRef document = HostDocuments::NewDocument(options);
        const std::string path = fDir.File(name);
        EXPECT_EQ(HostDocuments::SaveDocumentAs(document, IDFile(path)), kSuccess);
        HostDocuments::CloseDocument(document);
        return path;
    }

    TempDir fDir;
    std::unique_ptr<ScopedHost> fHost;
};

TEST_P(PdfExportStop, TellsEachPageAndEndsAtTheNextPageOnceAStopIsAsked) {
    const StopCase& c = GetParam();
    const std::string target = fDir.File("out.pdf");
    ASSERT_TRUE(WriteFileText(target, "the earlier file"));
    std::vector<PDFExportProgress> told;
    const PDFPageReceiver receiver = [&](const PDFExportProgress& progress) {
        told.push_back(progress);
        if (progress.pages == c.stopAfter) HostStop::Ask(SIGTERM);
    };
    ErrorCode result = kFailure;
    UIDRef book, document;
    if (c.book) {
        book = HostBooks::NewBook(IDFile(fDir.File("b.indb")));
        std::vector<IDFile> files;
        for (const char* name : {"a.indd", "b.indd", "c.indd"}) files.emplace_back(MakeDocument(name, 2));
        HostBooks::AddDocuments(book, files);
        result = HostPDFExport::ExportBook(book, IDFile(target), receiver);
    } else {
        NewDocumentOptions options;
        options.pageCount = 6;
        document = HostDocuments::NewDocument(options);
        result = HostPDFExport::ExportDocument(document, IDFile(target), receiver);
    }
    const int32 written = c.stopAfter > 0 ? c.stopAfter : 6;
    ASSERT_EQ(told.size(), static_cast<size_t>(written));
    for (int32 i = 0; i < written; ++i) {
        EXPECT_EQ(told[i].pages, i + 1);
        EXPECT_EQ(told[i].document, c.book ? i / 2 + 1 : 1);
        EXPECT_EQ(told[i].documents, c.book ? 3 : 1);
    }
    if (c.stopAfter > 0) {
        EXPECT_EQ(result, kCancel);
        EXPECT_EQ(ReadFileText(target), "the earlier file");
    } else {
        EXPECT_EQ(result, kSuccess);
        PdfFacts pdf;
        EXPECT_TRUE(ReadPdfFacts(target, &pdf));
        EXPECT_EQ(pdf.pageSizes.size(), 6u);
    }
    // nothing but the export's inputs and its target in the folder
    for (const auto& e : std::filesystem::directory_iterator(fDir.Path()))
        EXPECT_EQ(e.path().filename().string().find(".zxtmp-"), std::string::npos) << e.path();
    // the documents the book export opened are closed again
    EXPECT_EQ(HostDocuments::GetDocumentCount(), c.book ? 0 : 1);
    if (c.book) HostBooks::CloseBook(book);
    if (!c.book) HostDocuments::CloseDocument(document);
}

INSTANTIATE_TEST_SUITE_P(Exports, PdfExportStop, ::testing::ValuesIn(kStops), CaseNameOf<&StopCase::name>());

}  // namespace
