// The sample project of the demo (samples/catalog): its master document is
// a document of this host, and publishing the project gives the files the
// demo lists. With ZX_WRITE_SAMPLES=1 in the environment the master is made
// anew into samples/catalog first.
#include <cstdlib>
#include <filesystem>

#include "Output.h"
#include "OutputFiles.h"
#include "PublishFixture.h"
#include "TextAttributes.h"
#include "TextModel.h"

namespace fs = std::filesystem;

namespace {

std::string SampleFolder() { return SourceDir() + "/samples/catalog"; }

UID MakeColor(const UIDRef& doc, const char* name, std::vector<PMReal> cmyk) {
    const UID c = HostSwatches::CreateColor(doc, PMString(name), kPMCsCMYK, cmyk);
    HostSwatches::AddSwatch(UIDRef(doc.GetDataBase(), c));
    return c;
}

UID Rectangle(const UIDRef& page, const PMRect& onPage, UID fill) {
    IDataBase* db = page.GetDataBase();
    const UID r = HostPageItems::CreateRectangle(page, HostPages::GetPageToPasteboard(page).TransformRect(onPage));
    HostAppearance::SetFillColor(UIDList(UIDRef(db, r)), UIDRef(db, fill));
    HostAppearance::SetStrokeWeight(UIDList(UIDRef(db, r)), 0);
    return r;
}

void Text(const UIDRef& page, const PMRect& onPage, const char* text, PMReal size, UID color) {
    IDataBase* db = page.GetDataBase();
    const UIDRef frame(db, HostPageItems::CreateTextFrame(page, HostPages::GetPageToPasteboard(page).TransformRect(onPage)));
    const UIDRef story(db, HostStories::GetStory(frame));
    HostText::InsertText(story, 0, WideString(text));
    AttributeBossList attrs;
    attrs.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(size));
    attrs.ApplyAttribute(kTextAttrColorBoss, AttrValue::MakeUID(color));
    HostText::ApplyCharacterAttributes(story, 0, HostText::GetLength(story), attrs);
}

// The catalogue's master: two A4 pages; the master "A-Master" carries a
// band at the top, the first page a title block with its text.
bool MakeCatalogMaster(const std::string& path) {
    NewDocumentOptions options;
    options.pageWidth = 595.276;
    options.pageHeight = 841.89;
    options.pageCount = 2;
    const UIDRef doc = HostDocuments::NewDocument(options);
    if (!doc.GetDataBase()) return false;
    IDataBase* db = doc.GetDataBase();
    const UID band = MakeColor(doc, "Catalogue Green", {0.7, 0, 0.9, 0.1});
    const UID title = MakeColor(doc, "Catalogue Red", {0, 0.9, 0.8, 0});
    const UID black = HostSwatches::FindSwatch(doc, PMString("Black"));
    const UIDRef masterSpread(db, HostMasters::GetNthMasterSpread(doc, 0));
    const UIDRef masterPage(db, HostSpreads::GetNthPage(masterSpread, 0));
    Rectangle(masterPage, PMRect(0, 0, 595.276, 56.7), band);
    const UIDRef first(db, HostPages::GetNthPage(doc, 0));
    Rectangle(first, PMRect(56.7, 283.5, 538.6, 425.2), title);
    Text(first, PMRect(70, 300, 530, 400), "Spring catalogue", 36, black);
    const bool saved = HostDocuments::SaveDocumentAs(doc, IDFile(path)) == kSuccess;
    HostDocuments::CloseDocument(doc);
    return saved;
}

using SampleProject = PublishFixture;

TEST_F(SampleProject, TheMasterIsADocumentOfThisHost) {
    const std::string master = SampleFolder() + "/master.indd";
    const char* write = std::getenv("ZX_WRITE_SAMPLES");
    if (write && std::string(write) == "1") {
        ASSERT_TRUE(MakeCatalogMaster(master));
    }
    ErrorCode error = kSuccess;
    const UIDRef doc = HostDocuments::OpenDocument(IDFile(master), &error);
    ASSERT_EQ(error, kSuccess) << "make it anew: ZX_WRITE_SAMPLES=1 zx_publish_tests --gtest_filter=SampleProject.*";
    EXPECT_EQ(HostPages::CountPages(doc), 2);
    EXPECT_EQ(HostMasters::GetMasterPageItems(UIDRef(doc.GetDataBase(), HostMasters::GetMasterPageFor(
                                                                          UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, 0)))))
                  .Length(),
              1);
    EXPECT_EQ(HostPages::GetItemsOnPage(UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, 0))).Length(), 2);
    HostDocuments::CloseDocument(doc);
}

TEST_F(SampleProject, PublishesTheFilesTheDemoLists) {
    for (const auto& e : fs::directory_iterator(SampleFolder()))
        fs::copy_file(e.path(), fs::path(Folder()) / e.path().filename());
    const std::vector<std::string> results = Publish(InFolder("project.xml"));
    EXPECT_EQ(results, (std::vector<std::string>{"catalogue.indb", "cover.indd", "products.indd", "catalogue.pdf",
                                                 "flyer.indd", "Flyer_3001.pdf", "Flyer_3001.swf"}));
    EXPECT_EQ(fLog.errorCount, 0);
    PdfFacts book;
    ASSERT_TRUE(ReadPdfFacts(InFolder("catalogue.pdf"), &book));
    EXPECT_EQ(book.pageSizes.size(), 5u);   // the cover made odd (3), the products even (2)
    SwfFacts swf;
    ASSERT_TRUE(ReadSwfFacts(InFolder("Flyer_3001.swf"), &swf));
    EXPECT_EQ(swf.frameRate, 12);
    EXPECT_NE(ReadFileText(HostPrint::GetJournalFile().GetPath()).find(InFolder("catalogue.indb")), std::string::npos);
}

}  // namespace
