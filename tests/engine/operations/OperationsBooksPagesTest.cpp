// Book, import, page, master and layer operations.
#include "DocumentTestSupport.h"
#include "TCommands.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TLayerHelper.h"
#include "CommandJournal.h"

// Runs the book, import, page, master and layer operations against documents made by the test
// fixture and reads the outcome back through the Host functions. A test typically makes a
// document, calls one or more methods of TCommands, TFunctions, TLayerHelper or TGeneric, and then
// compares the stored state with the expected one. Where the number of commands matters, the
// command journal is counted as well, and some tests clear it first so that setup work is left
// out. Null references, empty names and missing files are tried next to the normal cases, since
// callers rely on their quiet results.
class BookOperationsTest : public DocumentTest {};

TEST_F(BookOperationsTest, BooksAreCreatedFilledInOrderSavedAndClosed) {
    TCommands cmd;
    IDFile bookFile(File("p.indb"));
    UIDRef book = cmd.CreateBook(bookFile);
    ASSERT_TRUE(HostBooks::IsBook(book));
    // The documents are added as b, unsaved, a, so the expected order b, a cannot come from
    // sorting by name. The unsaved one takes no position, which puts a at index 1.
    UIDRef a = NewDoc(), b = NewDoc(), unsaved = NewDoc();
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(a, IDFile(File("a.indd"))));
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(b, IDFile(File("b.indd"))));
    cmd.AddDocToBook(bookFile, book, b);
    cmd.AddDocToBook(bookFile, book, unsaved);  // no file: nothing happens
    cmd.AddDocToBook(bookFile, book, a);
    ASSERT_EQ(2, HostBooks::CountContents(book));
    EXPECT_EQ(File("b.indd"), HostBooks::GetContentFile(Ref(book, HostBooks::GetNthContent(book, 0))).GetPath());
    EXPECT_EQ(File("a.indd"), HostBooks::GetContentFile(Ref(book, HostBooks::GetNthContent(book, 1))).GetPath());
    // Each of the two documents that went in costs one add command and one move command. The
    // skipped unsaved document shows up in neither count.
    EXPECT_EQ(2, CountCommands(kAddDocToBookCmdBoss));
    EXPECT_EQ(2, CountCommands(kMoveBookContentCmdBoss));
    // Saving has to come before closing, because the check below reads the book file from disk
    // after the book is gone from memory.
    cmd.SaveBook(book);
    cmd.CloseBook(book);
    EXPECT_FALSE(HostBooks::IsBook(book));
    std::string dump;
    ASSERT_TRUE(HostDocumentFile::DumpFile(bookFile, &dump));
    // The text positions in the dump stand for the stored order: b.indd must be written before
    // a.indd.
    EXPECT_LT(dump.find("b.indd"), dump.find("a.indd"));
    // The folder does not exist, so no book file can be created there and the caller gets the null
    // reference.
    EXPECT_EQ(UIDRef::gNull, cmd.CreateBook(IDFile(File("missing/folder/x.indb"))));
}

class ImportOperationsTest : public DocumentTest {};

TEST_F(ImportOperationsTest, ImportDeletesTheFileWhateverTheResult) {
    TCommands cmd;
    UIDRef doc = NewDoc();
    // Both rows run on the same document. The second text never closes Pages, so its import fails
    // and the root tag read afterwards is the one the first row left.
    const struct {
        const char* name;
        const char* text;
        const char* rootTag;
    } cases[] = {
        {"good.xml", "<Document><Pages/></Document>", "Document"},
        {"bad.xml", "<Document><Pages></Document>", "Document"},  // not well formed: the structure stays
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFileText(File(c.name), c.text));
        cmd.ImportDocContent(IDFile(File(c.name)), doc);
        EXPECT_FALSE(AFile::Exists(IDFile(File(c.name)))) << c.name;
        InterfacePtr<IIDXMLElement> root(HostXML::GetRootElement(doc).Instantiate());
        EXPECT_EQ(WideString(c.rootTag), root->GetTagString()) << c.name;
    }
    // Taken after the loop, since the imports may have raised the count. An equal count afterwards
    // shows that a missing file opens no transaction on the document.
    int32 transactions = doc.GetDataBase()->GetTransactionCount();
    cmd.ImportDocContent(IDFile(File("missing.xml")), doc);
    EXPECT_EQ(transactions, doc.GetDataBase()->GetTransactionCount());
    // without a document the file stays
    ASSERT_TRUE(WriteFileText(File("keep.xml"), "<a/>"));
    cmd.ImportDocContent(IDFile(File("keep.xml")), UIDRef());
    EXPECT_TRUE(AFile::Exists(IDFile(File("keep.xml"))));
}

// Gives each test its own document. GoogleTest builds a new fixture object per test, so pages,
// masters and layers changed in one test do not reach the next.
class PageOperationsTest : public DocumentTest {
protected:
    void SetUp() override {
        // The base setup runs first so that the fixture is ready before NewDoc is called.
        DocumentTest::SetUp();
        doc = NewDoc();
    }
    TCommands cmd;
    UIDRef doc;
};

TEST_F(PageOperationsTest, CreatePageAfterTheLastPageWithOrWithoutMaster) {
    // The index -1 asks for a place after the last page. The new document has one page at index 0,
    // so this page gets index 1 and the next one index 2.
    UID page = cmd.CreatePage(doc, -1, kInvalidUIDRef);
    ASSERT_TRUE(page.IsValid());
    EXPECT_EQ(1, HostPages::GetPageIndex(Ref(doc, page)));
    // An invalid master reference means a page without a master; no default master is put in its
    // place.
    EXPECT_EQ(kInvalidUID, HostMasters::GetAppliedMaster(Ref(doc, page)));
    UIDRef master = cmd.GetMasterSpreadRef(doc, PMString("A"), PMString("Master"));
    UID withMaster = cmd.CreatePage(doc, -1, master);
    EXPECT_EQ(2, HostPages::GetPageIndex(Ref(doc, withMaster)));
    EXPECT_EQ(master.GetUID(), HostMasters::GetAppliedMaster(Ref(doc, withMaster)));
    cmd.DeletePage(page, doc);
    // One page at the start plus two created minus one deleted leaves 2.
    EXPECT_EQ(2, HostPages::CountPages(doc));
    EXPECT_EQ(kInvalidUID, cmd.CreatePage(UIDRef(), -1, kInvalidUIDRef));
}

TEST_F(PageOperationsTest, MasterLookUpsNeedPrefixAndBaseName) {
    const struct {
        const char* prefix;
        const char* base;
        bool found;
    } cases[] = {
        {"A", "Master", true}, {"", "Master", false}, {"A", "", false}, {"a", "Master", false}, {"B", "Master", false}};
    UID page = HostPages::GetNthPage(doc, 0);
    // Applying a null master first means that the valid master found at the end must come from the
    // loop.
    HostMasters::ApplyMaster(UIDList(Ref(doc, page)), UIDRef());
    // The look-up and the apply call must agree on each row. Prefix and base name are both
    // required, and the prefix is case sensitive: "A" finds the master, "a" does not.
    for (const auto& c : cases) {
        UIDRef m = cmd.GetMasterSpreadRef(doc, PMString(c.prefix), PMString(c.base));
        EXPECT_EQ(c.found, m != kInvalidUIDRef) << c.prefix << "-" << c.base;
        EXPECT_EQ(c.found, cmd.ApplyMasterToPage(doc, page, PMString(c.prefix), PMString(c.base))) << c.prefix;
    }
    // The matching row comes first, so this also shows that the four failed calls after it leave
    // the applied master in place.
    EXPECT_TRUE(HostMasters::GetAppliedMaster(Ref(doc, page)).IsValid());
    EXPECT_EQ(kInvalidUIDRef, cmd.GetMasterSpreadRef(UIDRef(), PMString("A"), PMString("Master")));
}

TEST_F(PageOperationsTest, OverrideReturnsTheLastItemOnTheNamedLayer) {
    UIDRef master = cmd.GetMasterSpreadRef(doc, PMString("A"), PMString("Master"));
    UIDRef masterPage = Ref(doc, HostSpreads::GetNthPage(master, 0));
    UIDList pages(Page(doc, 0));
    // no item on the layer "flow": a null database and kInvalidUID
    UIDRef none = cmd.CreateOverrideMasterPageItems(pages, PMString("flow"));
    EXPECT_EQ(nullptr, none.GetDataBase());
    EXPECT_EQ(kInvalidUID, none.GetUID());
    TLayerHelper layers;
    // Asking for the spread layer by the master page's UID creates "flow" on the master spread, so
    // frames made on it are master items.
    UIDRef flowLayer = layers.GetSpreadLayerRef(doc, masterPage.GetUID(), PMString("flow"));
    ASSERT_TRUE(HostLayers::IsSpreadLayer(flowLayer));
    // The item positions are offsets from the master page's own corner in pasteboard coordinates.
    // The first frame covers 0 to 100 across and the second 200 to 300, so they do not overlap.
    PMRect mb = HostPages::GetPageBoundsInPasteboard(masterPage);
    UID first = HostPageItems::CreateTextFrame(flowLayer, PMRect(mb.Left(), mb.Top(), mb.Left() + 100, mb.Top() + 100));
    UID second =
        HostPageItems::CreateTextFrame(flowLayer, PMRect(mb.Left() + 200, mb.Top(), mb.Left() + 300, mb.Top() + 100));
    // This rectangle is not put on "flow". It is created last, so returning simply the newest item
    // would fail the check below.
    UID other = HostPageItems::CreateRectangle(masterPage, PMRect(mb.Left(), mb.Top(), mb.Left() + 10, mb.Top() + 10));
    ASSERT_TRUE(first.IsValid() && second.IsValid() && other.IsValid());
    // The layer name matches without regard to case here, unlike the master prefix.
    UIDRef local = cmd.CreateOverrideMasterPageItems(pages, PMString("FLOW"));
    ASSERT_TRUE(HostPageItems::IsPageItem(local));
    // The returned reference is the local copy on the document page. Following it back to its
    // master item shows that it stems from the second frame, the last one on the layer.
    EXPECT_EQ(second, HostMasters::GetOverriddenMasterItem(local).GetUID());
    EXPECT_EQ(PMString("flow"), layers.GetLayersName(local));
    // Both text frames and the rectangle were overridden. The layer name picks the item that is
    // returned, not the items that are overridden.
    EXPECT_EQ(3, HostPages::GetItemsOnPage(Page(doc, 0)).Length());
}

TEST_F(PageOperationsTest, MasterFramesByNameAreTextFramesOfAnyCase) {
    UIDRef master = cmd.GetMasterSpreadRef(doc, PMString("A"), PMString("Master"));
    UIDRef masterPage = Ref(doc, HostSpreads::GetNthPage(master, 0));
    PMRect mb = HostPages::GetPageBoundsInPasteboard(masterPage);
    UIDRef text = Ref(
        doc, HostPageItems::CreateTextFrame(masterPage, PMRect(mb.Left(), mb.Top(), mb.Left() + 50, mb.Top() + 50)));
    UIDRef rect = Ref(
        doc, HostPageItems::CreateRectangle(masterPage, PMRect(mb.Left(), mb.Top(), mb.Left() + 50, mb.Top() + 50)));
    // Both items have the same name and the same bounds, so only the kind of item can keep the
    // rectangle out of the result.
    HostPageItems::SetName(text, PMString("Body"));
    HostPageItems::SetName(rect, PMString("Body"));
    TFunctions f;
    UIDList found = f.GetItemsFromMasterSpreadByName(master, 0, PMString("BODY"));
    ASSERT_EQ(1, found.Length());
    EXPECT_EQ(text.GetUID(), found[0]);
    // The second argument is the index of the page within the master spread. The frames lie on
    // page 0, so index 1 finds nothing, and neither does an ordinary spread in the next check.
    EXPECT_TRUE(f.GetItemsFromMasterSpreadByName(master, 1, PMString("Body")).IsEmpty());
    EXPECT_TRUE(
        f.GetItemsFromMasterSpreadByName(Ref(doc, HostSpreads::GetNthSpread(doc, 0)), 0, PMString("Body")).IsEmpty());
}

TEST_F(PageOperationsTest, DeleteFramesNeedsAList) {
    UIDList empty(doc.GetDataBase());
    EXPECT_FALSE(cmd.DeleteFrames(&empty));
    EXPECT_FALSE(cmd.DeleteFrames(nullptr));
    // An empty list and a null pointer are turned away before a delete command is run.
    EXPECT_EQ(0, CountCommands(kDeleteCmdBoss));
    UIDList items(Ref(doc, HostPageItems::CreateRectangle(Page(doc, 0), PMRect(0, 0, 5, 5))));
    EXPECT_TRUE(cmd.DeleteFrames(&items));
    EXPECT_FALSE(cmd.DeleteFrames(&items));  // already gone
}

class DocumentOperationsTest : public DocumentTest {};

TEST_F(DocumentOperationsTest, SetDocNameKeepsTheSuffixFromTheFirstDash) {
    TFunctions f;
    // The text from the first dash of the current name is appended to the given name. "A-B-C"
    // keeps "-B-C", so "X" becomes "X-B-C"; "Report" has no dash and is replaced as a whole.
    const struct {
        const char* current;
        const char* given;
        const char* result;
    } cases[] = {{"Untitled-3", "Brochure", "Brochure-3"}, {"Report", "Annual", "Annual"}, {"A-B-C", "X", "X-B-C"}};
    UIDRef doc = NewDoc();
    for (const auto& c : cases) {
        HostDocuments::SetName(doc, PMString(c.current));
        f.SetDocName(doc, PMString(c.given));
        EXPECT_EQ(PMString(c.result), HostDocuments::GetName(doc)) << c.current;
    }
}

TEST_F(DocumentOperationsTest, CreateDocumentOpensALetterPageInAWindow) {
    TFunctions f;
    UIDRef doc = f.CreateDocument();
    ASSERT_TRUE(HostDocuments::IsDocument(doc));
    EXPECT_TRUE(HostDocuments::HasLayoutWindow(doc));
    EXPECT_EQ(doc, HostDocuments::GetFrontDocument());
    // 612 by 792 points is 8.5 by 11 inches. The margins below are 5 percent of each side: 612 *
    // 0.05 = 30.6 left and right, 792 * 0.05 = 39.6 top and bottom.
    EXPECT_EQ(PMRect(0, 0, 612, 792), HostPages::GetPageBounds(Page(doc, 0)));
    PMReal l, t, r, b;
    HostPages::GetMargins(Page(doc, 0), &l, &t, &r, &b);
    EXPECT_EQ(30.6, l);
    EXPECT_EQ(39.6, t);
    EXPECT_EQ(30.6, r);
    EXPECT_EQ(39.6, b);
}

class LayerOperationsTest : public DocumentTest {};

// An item without a layer name goes onto its spread, without a command
// that fails (which would undo the sequence around it, a drop's say).
TEST_F(LayerOperationsTest, AnEmptyNameNamesNoLayerAndRunsNoFailingCommand) {
    TLayerHelper h;
    UIDRef doc = NewDoc();
    const UIDRef page = Page(doc, 0);
    const int32 layers = HostLayers::CountLayers(doc);
    // The error code and the journal are reset here so that the checks below see only what the two
    // calls with an empty name do.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    CmdUtils::ClearJournal();
    EXPECT_FALSE(h.CreateLayer(doc, PMString(), 1, 0).IsValid());
    // With no name to look for, the result falls back to the spread that holds the page, so the
    // caller still has a parent for its item.
    EXPECT_EQ(HostSpreads::GetSpreadOf(page), h.GetSpreadLayerRef(doc, page.GetUID(), PMString()).GetUID());
    EXPECT_EQ(0, CountCommands(kNewLayerCmdBoss));
    EXPECT_EQ(kSuccess, ErrorUtils::PMGetGlobalErrorCode());
    EXPECT_EQ(layers, HostLayers::CountLayers(doc));
}

TEST_F(LayerOperationsTest, CreateLayerKeepsAnExistingLayerAsItIs) {
    TLayerHelper h;
    UIDRef doc = NewDoc();
    // The last two arguments are visible and locked, so this layer starts hidden and locked. The
    // second call asks for the opposite, gets the same UID back and changes neither state.
    UID hidden = h.CreateLayer(doc, PMString("Art"), 0, 1);
    ASSERT_TRUE(hidden.IsValid());
    EXPECT_EQ(hidden, h.CreateLayer(doc, PMString("Art"), 1, 0));
    EXPECT_FALSE(HostLayers::IsVisible(Ref(doc, hidden)));
    EXPECT_TRUE(HostLayers::IsLocked(Ref(doc, hidden)));
    EXPECT_EQ(kInvalidUID, h.CreateLayer(doc, PMString(""), 1, 0));
    CmdUtils::ClearJournal();
    // The layer is already hidden, so hiding it again runs no command; only a real change of state
    // does.
    h.SetLayerVisible(doc, hidden, 0);
    EXPECT_EQ(0, CountCommands(kShowLayerCmdBoss));
    h.SetLayerVisible(doc, hidden, 1);
    EXPECT_EQ(1, CountCommands(kShowLayerCmdBoss));
    EXPECT_TRUE(HostLayers::IsVisible(Ref(doc, hidden)));
    h.SetLayerLocked(doc, hidden, 0);
    EXPECT_FALSE(HostLayers::IsLocked(Ref(doc, hidden)));
    EXPECT_EQ(1, static_cast<int32>(CmdUtils::GetJournal().size()));  // the lock runs no command
}

TEST_F(LayerOperationsTest, SpreadLayerRefMakesAMissingLayer) {
    TLayerHelper h;
    UIDRef doc = NewDoc();
    UID page = HostPages::GetNthPage(doc, 0);
    // The layer does not exist yet. It is created on the way, visible and unlocked, and the result
    // is its part on the page's spread, which leads back to the document layer.
    UIDRef sl = h.GetSpreadLayerRef(doc, page, PMString("Guides"));
    ASSERT_TRUE(HostLayers::IsSpreadLayer(sl));
    UID layer = HostLayers::FindLayer(doc, PMString("Guides"));
    EXPECT_EQ(layer, HostLayers::GetDocumentLayer(sl));
    EXPECT_TRUE(HostLayers::IsVisible(Ref(doc, layer)));
    EXPECT_FALSE(HostLayers::IsLocked(Ref(doc, layer)));
    // an invalid page gives the page reference back
    EXPECT_EQ(Ref(doc, UID(99999)), h.GetSpreadLayerRef(doc, UID(99999), PMString("Guides")));
    EXPECT_EQ(PMString(), h.GetLayersName(UIDRef()));
}

TEST_F(LayerOperationsTest, DefaultLayersAreMadeOnceInOrder) {
    UIDRef doc = NewDoc();
    TGeneric::CreateDefaultLayers(doc);
    ASSERT_EQ(4, HostLayers::CountLayers(doc));
    EXPECT_EQ(PMString("Notes"), HostLayers::GetName(Ref(doc, HostLayers::GetNthLayer(doc, 1))));
    EXPECT_EQ(PMString("Default"), HostLayers::GetName(Ref(doc, HostLayers::GetNthLayer(doc, 2))));
    UIDRef notes = Ref(doc, HostLayers::GetNthLayer(doc, 1));
    // The state is changed before the second run, so a run that made the layers again or reset
    // them would show up here.
    HostLayers::SetVisible(notes, kFalse);
    HostLayers::SetLocked(notes, kTrue);
    CmdUtils::ClearJournal();
    TGeneric::CreateDefaultLayers(doc);
    EXPECT_EQ(4, HostLayers::CountLayers(doc));
    EXPECT_FALSE(HostLayers::IsVisible(notes));
    EXPECT_TRUE(HostLayers::IsLocked(notes));
    EXPECT_EQ(0, CountCommands(kNewLayerCmdBoss));
    TGeneric::CreateDefaultLayers(Page(doc, 0));  // not a document: nothing
    EXPECT_EQ(4, HostLayers::CountLayers(doc));
}
