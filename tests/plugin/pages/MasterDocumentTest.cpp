// Master documents: the specs the server takes as attribute XML, the
// clean-up of the uploaded copy, the save with its two working copies and
// the upload, and opening a master from the server.
#include <filesystem>

#include "DocumentPreferences.h"
#include "Documents.h"
#include "MTMaster.h"
#include "MTServerTree.h"
#include "PageItems.h"
#include "PagesTestSupport.h"
#include "ServerStore.h"
#include "Spreads.h"
#include "XMLReference.h"

namespace fs = std::filesystem;

namespace {

class MasterDocument : public PagesTest {};

// The host keeps the bleed in points and the specs give millimetres: 8.50393700787402 * 25.4 / 72
// = 3, written as "3" with no decimals. The page size, 210 by 297, is that of the fixture's
// document.
TEST_F(MasterDocument, TheDocumentSpecsAreThePageSizeAndBleedInMillimetres) {
    // The setup is read first and written back whole, so that the first bleed value is the only
    // thing the test changes.
    PageSetupPrefs setup;
    ASSERT_TRUE(HostPreferences::GetPageSetup(doc, &setup));
    setup.bleed[0] = 8.50393700787402;  // 3 mm
    ASSERT_EQ(kSuccess, HostPreferences::SetPageSetup(doc, setup));
    EXPECT_EQ(PMString("<attrs><attr name=\"PageWidth\" value=\"210\" /><attr name=\"PageHeight\" value=\"297\" />"
                       "<attr name=\"Bleed\" value=\"3\" /></attrs>"),
              MTMaster().GetDocumentSpecsXml(doc));
}

// Only two of the four settings are changed. The 58.3 and 33.3 expected below are the document's
// own values, and since all four differ, a value written under the wrong attribute shows up.
TEST_F(MasterDocument, ThePreferencesAreTheSuperscriptAndSubscriptSettings) {
    TextPrefs prefs;
    ASSERT_TRUE(HostPreferences::GetTextPrefs(doc, &prefs));
    prefs.superscriptPosition = 30;
    prefs.subscriptSize = 60.5;
    HostPreferences::SetTextPrefs(doc, prefs);
    EXPECT_EQ(PMString("<Preferences SuperScriptPos=\"30\" SuperScriptSize=\"58.3\" SubScriptPos=\"33.3\" "
                       "SubScriptSize=\"60.5\" />"),
              MTMaster().PrintPreferences(doc));
    // A null document gives an empty string, not an element filled with default values.
    EXPECT_EQ(PMString(""), MTMaster().PrintPreferences(UIDRef::gNull));
}

TEST_F(MasterDocument, TheMasterSpecsHoldColorsLayersStylesAndPreferencesInThisOrder) {
    const std::string xml = MTMaster().GetMasterSpecsXml(doc).GetUTF8String();
    const size_t colors = xml.find("<attr name=\"Colors\" value=\"\"><Colors");
    const size_t layers = xml.find("<attr name=\"Layers\" value=\"\"><Layers");
    const size_t styles = xml.find("<attr name=\"Styles\" value=\"\"><Styles");
    // The space after the element name is part of the search, because this element carries its
    // settings as attributes.
    const size_t prefs = xml.find("<attr name=\"Preferences\" value=\"\"><Preferences ");
    EXPECT_EQ(0u, xml.find("<attrs>"));
    // find returns npos, the largest size_t, for a missing part, so a missing part among the first
    // three already breaks the chain of comparisons. Only the last one needs its own check.
    EXPECT_TRUE(colors < layers && layers < styles && styles < prefs && prefs != std::string::npos) << xml;
    // 15 is the length of the closing tags, 7 for the attr and 8 for the attrs, so nothing may
    // follow them.
    EXPECT_EQ(xml.size() - 15, xml.rfind("</attr></attrs>"));
}

// The five pages must shrink to one. The rectangle on page 1 and the ellipse on page 4 make sure
// that items go both from a first page and from a later one.
TEST_F(MasterDocument, CleaningKeepsOnePageWithoutItemsOrXmlStructure) {
    const UIDRef cleaned = NewFrontDocument(5);
    BuildPages(
        "<Page Number=\"1\"><Rectangle Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"20\" Height=\"20\"/></Page>"
        "<Page Number=\"4\"><Ellipse Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"20\" Height=\"20\"/></Page>");
    InterfacePtr<IIDXMLElement> root(HostXML::GetRootElement(cleaned).Instantiate());
    ASSERT_TRUE(root);
    // The root element needs a child of its own here, or the count of 0 at the end would hold
    // without any cleaning.
    root->AddChild(WideString("Leftover"));
    MTMaster().CleanDocument(cleaned, 1);
    EXPECT_EQ(1, HostPages::CountPages(cleaned));
    EXPECT_EQ(0, HostPages::GetItemsOnPage(UIDRef(cleaned.GetDataBase(), HostPages::GetNthPage(cleaned, 0))).Length());
    InterfacePtr<IIDXMLElement> after(HostXML::GetRootElement(cleaned).Instantiate());
    // The root is fetched again after the cleaning. A root that is gone counts as -1, so the test
    // asks for a root that is still there and has no children.
    EXPECT_EQ(0, after ? after->GetChildCount() : -1);
}

// The item's name becomes the start of both file names, and both working copies stay in the cache
// folder after the save. The media file ends in TMP2, which tells that the second copy was the one
// uploaded.
TEST_F(MasterDocument, SavingUploadsTheCleanedSecondCopyAndSendsTheSpecsToTheUploadedItem) {
    BuildPages("<Page Number=\"1\"><Rectangle Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"20\" Height=\"20\"/></Page>");
    const PMString result = MTMaster().SaveMasterItem(PMString("Catalogue master"), PMString("{MS-A}"), false);
    EXPECT_EQ(PMString("{MS-A}"), result);
    const fs::path folder = fs::path(cache.Path()) / kServerHost / "Master Documents";
    EXPECT_TRUE(fs::is_regular_file(folder / "Catalogue masterindTMP1.indd"));
    EXPECT_TRUE(fs::is_regular_file(folder / "Catalogue masterindTMP2.indd"));
    EXPECT_EQ("uploads/MS-A/Catalogue_masterindTMP2.indd",
              ReadItem("{MS-A}", [](const StoreItem& i) { return i.mediaFile; }));
    // The specs arrive as fields of the same item that got the file, here the page width in
    // millimetres. For the colours it is enough that the field exists.
    EXPECT_EQ("210", FieldOf("{MS-A}", "PageWidth"));
    EXPECT_NE("<no field>", FieldOf("{MS-A}", "Colors"));
    // The front document is the user's still, unchanged; the copy is closed.
    EXPECT_EQ(doc, HostDocuments::GetFrontDocument());
    EXPECT_EQ(1, HostDocuments::GetDocumentCount());
    // The rectangle is still on the user's page, so the cleaning worked on a copy and not on the
    // front document.
    EXPECT_EQ(1, HostPages::GetItemsOnPage(UIDRef(doc.GetDataBase(), PageAt(0))).Length());
}

// The slashes of the name become underscores, so "../../escape" turns into the plain file name
// ".._.._escape" plus its ending.
TEST_F(MasterDocument, AMasterNameCannotLeaveTheMasterDocumentsFolder) {
    MTMaster().SaveMasterItem(PMString("../../escape"), PMString("{MS-A}"), false);
    // Taken as a path, the two steps up would lead from the master folder past the server's folder
    // to the top of the cache, which is where this looks.
    EXPECT_FALSE(fs::exists(fs::path(cache.Path()) / "escapeindTMP1.indd"));
    EXPECT_TRUE(
        fs::is_regular_file(fs::path(cache.Path()) / kServerHost / "Master Documents" / ".._.._escapeindTMP2.indd"));
}

TEST_F(MasterDocument, LoadingOpensTheMasterAsANewDocumentAndDropsTheDownload) {
    // Load takes no item ID: it reads the selection from these session keys, so they have to be
    // set before the call.
    SetSessionKey("SelectedMaster", "P_MasterDocument");
    SetSessionKey("SelectedItemID", "{MS-A}");
    SetSessionKey("ProjectItemID", "{P-CATALOG}");
    MTMaster().Load(kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
    // This stops the test if no second document opened, since the front document would then still
    // be the fixture's.
    ASSERT_EQ(2, HostDocuments::GetDocumentCount());
    const UIDRef opened = HostDocuments::GetFrontDocument();
    EXPECT_NE(doc, opened);
    // Named after the master, keeping what follows the first dash of the
    // downloaded file's name.
    EXPECT_TRUE(HostDocuments::GetName(opened).BeginsWith(PMString("Catalogue master")))
        << HostDocuments::GetName(opened);
    EXPECT_TRUE(AlertKeys().empty());
}

// Two ways lead to the same warning: a selected document item that names no master, and LoadMaster
// called directly with an ID. Each call adds one alert, hence the key twice.
TEST_F(MasterDocument, ADocumentItemWithoutMasterOrAMissingMasterOpensNothing) {
    // a document item without a "Reference" field
    server.WithStore([](ServerStore& s) { s.Find("{D-2001}")->fields.erase("Reference"); });
    SetSessionKey("SelectedMaster", "P_Document");
    SetSessionKey("SelectedItemID", "{D-2001}");
    MTMaster().Load(kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
    MTMaster().LoadMaster(PMString("{MD-LEAF}"), kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
    EXPECT_EQ(1, HostDocuments::GetDocumentCount());
    EXPECT_EQ((std::vector<std::string>{"0x149700kNoMasterAssignedStringKey", "0x149700kNoMasterAssignedStringKey"}),
              AlertKeys());
}

}  // namespace
