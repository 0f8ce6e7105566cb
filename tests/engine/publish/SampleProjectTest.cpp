// The sample project of the demo (samples/catalog): its master document is
// a document of this host, and publishing the project gives the files the
// demo lists. With ZX_WRITE_SAMPLES=1 in the environment the master is made
// anew into samples/catalog first.
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "Fonts.h"
#include "Output.h"
#include "Styles.h"
#include "OutputFiles.h"
#include "PublishFixture.h"
#include "TextAttributes.h"
#include "TextModel.h"
#include "TextTestSupport.h"
#include "PrintJournal.h"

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

// A paragraph style of the font (family, face), size and alignment.
UID ParagraphStyle(const UIDRef& doc, const char* name, const char* family, const char* face, PMReal size,
                   int32 alignment) {
    AttributeBossList attrs = FontAttributes(doc, family, face, size);
    attrs.ApplyAttribute(kTextAttrAlignmentBoss, AttrValue::Int32(alignment));
    return HostTextStyles::CreateStyle(doc, kParagraphStyleKind, PMString(name), attrs);
}

void Text(const UIDRef& page, const PMRect& onPage, const char* text, UID style, UID color, int32 columns = 1) {
    IDataBase* db = page.GetDataBase();
    const UIDRef frame(db, HostPageItems::CreateTextFrame(
                               page, HostPages::GetPageToPasteboard(page).TransformRect(onPage), columns, 12));
    if (columns > 1) HostStories::SetColumnBalance(frame, kTrue);
    const UIDRef story(db, HostStories::GetStory(frame));
    HostText::InsertText(story, 0, WideString(text));
    HostText::ApplyParagraphStyle(story, 0, HostText::GetLength(story), style);
    AttributeBossList attrs;
    attrs.ApplyAttribute(kTextAttrColorBoss, AttrValue::MakeUID(color));
    HostText::ApplyCharacterAttributes(story, 0, HostText::GetLength(story), attrs);
}

// The catalogue's body text.
constexpr const char* kCatalogueText =
    "This spring our garden range grows again: hand-thrown terracotta pots, oak planters made to last a "
    "lifetime, and watering cans in four new colours. Every piece is tested outdoors through a whole "
    "winter before it reaches the catalogue.\r"
    "Order before the first of May and we deliver free of charge.";

// The catalogue's master: two A4 pages; the master "A-Master" carries a
// band at the top, the first page a title block with its text and the
// catalogue's text in two balanced, justified columns.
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
    Text(first, PMRect(70, 300, 530, 400), "Spring catalogue",
         ParagraphStyle(doc, "Title", "Liberation Sans", "Bold", 36, 0), black);
    Text(first, PMRect(56.7, 450, 538.6, 600), kCatalogueText,
         ParagraphStyle(doc, "Body", "DejaVu Serif", "Book", 11, 4), black, 2);
    const bool saved = HostDocuments::SaveDocumentAs(doc, IDFile(path)) == kSuccess;
    HostDocuments::CloseDocument(doc);
    return saved;
}

// The text without white space and hyphens: what a reader sees whatever
// the lines and hyphenation.
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '-') out += c;
    return out;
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
    EXPECT_EQ(HostMasters::GetMasterPageItems(
                  UIDRef(doc.GetDataBase(),
                         HostMasters::GetMasterPageFor(UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, 0)))))
                  .Length(),
              1);
    EXPECT_EQ(HostPages::GetItemsOnPage(UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, 0))).Length(), 3);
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
    EXPECT_EQ(book.pageSizes.size(), 5u);  // the cover made odd (3), the products even (2)
    SwfFacts swf;
    ASSERT_TRUE(ReadSwfFacts(InFolder("Flyer_3001.swf"), &swf));
    EXPECT_EQ(swf.frameRate, 12);
    EXPECT_NE(ReadFileText(HostPrint::GetJournalFile().GetPath()).find(InFolder("catalogue.indb")), std::string::npos);
    // The book's PDF reads as its text, in the faces its styles name.
    std::string text, fonts;
    ASSERT_TRUE(ReadPdfText(InFolder("catalogue.pdf"), &text));
    EXPECT_NE(Squeezed(text).find(Squeezed(std::string("Spring catalogue ") + kCatalogueText)), std::string::npos)
        << text;
    ASSERT_TRUE(ReadPdfFonts(InFolder("catalogue.pdf"), &fonts));
    EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("DejaVuSerif"), std::string::npos) << fonts;
}

}  // namespace
