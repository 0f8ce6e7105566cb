// Documents: new, names, the list and front document, save, open, close,
// the dirty flag, and files that are not documents.
#include "DocumentTestSupport.h"
#include "AllocationCount.h"
#include "CaseName.h"
#include "DocFileIO.h"
#include "DocStore.h"
#include "HeldSaves.h"
#include "Swatches.h"
#include "Styles.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

namespace {
// The heap each of `count` calls of `make` leaves held, on average.
double HeapPerCall(int count, const std::function<void()>& make) {
    const long long before = HeapInUse();
    for (int i = 0; i < count; ++i) make();
    return static_cast<double>(HeapInUse() - before) / count;
}
}  // namespace

TEST_F(DocumentTest, NewDocumentHasOneLetterPageAndDefaults) {
    UIDRef doc = NewDoc();
    EXPECT_EQ(PMString("Untitled-1"), HostDocuments::GetName(doc));
    ASSERT_EQ(1, HostPages::CountPages(doc));
    UIDRef page = Page(doc, 0);
    EXPECT_EQ(PMRect(0, 0, 612, 792), HostPages::GetPageBounds(page));
    PMReal l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(HostPages::GetMargins(page, &l, &t, &r, &b));
    EXPECT_DOUBLE_EQ(30.6, l);
    EXPECT_DOUBLE_EQ(39.6, t);
    EXPECT_DOUBLE_EQ(30.6, r);
    EXPECT_DOUBLE_EQ(39.6, b);
    EXPECT_EQ(1, HostSpreads::CountSpreads(doc));
    EXPECT_EQ(PMString("1"), HostPages::GetPageNumberString(page));
    // layers: the pages layer, then "Layer 1", which is active
    ASSERT_EQ(2, HostLayers::CountLayers(doc));
    EXPECT_TRUE(HostLayers::IsPagesLayer(Ref(doc, HostLayers::GetNthLayer(doc, 0))));
    EXPECT_EQ(HostLayers::FindLayer(doc, PMString("Layer 1")), HostLayers::GetActiveLayer(doc));
    EXPECT_EQ(PMString("A-Master"), HostMasters::GetName(Ref(doc, HostMasters::GetAppliedMaster(page))));
    EXPECT_TRUE(HostSwatches::FindSwatch(doc, PMString("Black")).IsValid());
    EXPECT_TRUE(HostStyles::FindStrokeStyle(doc, PMString("Solid")).IsValid());
    EXPECT_FALSE(HostDocuments::IsModified(doc));
    EXPECT_EQ(1, CountCommands(kNewDocCmdBoss));
}

// Every new document has the same stroke styles, object styles and swatches
// at the same UIDs: later ones take the first one's tables, held once, and a
// document that changes one gets its own copy.
TEST_F(DocumentTest, NewDocumentsTakeTheDefaultStylesAndSwatches) {
    const UIDRef a = NewDoc(), b = NewDoc();
    const std::vector<std::string> strokes = {"Solid", "Dashed", "Dotted", "Thick - Thin", "Thin - Thick",
                                              "Thick - Thick", "Thin - Thin", "Thick - Thin - Thick",
                                              "Thin - Thick - Thin", "Triple", "Dashed (3 and 2)",
                                              "Dashed (4 and 4)", "Left Slant Hash", "Right Slant Hash",
                                              "Straight Hash", "Wavy", "White Diamond", "Japanese Dots"};
    const std::vector<std::string> swatches = {"None", "Registration", "Paper", "Black", "Cyan", "Magenta", "Yellow"};
    for (const UIDRef& d : {a, b}) {
        std::vector<std::string> names;
        for (int32 i = 0; i < HostStyles::CountStrokeStyles(d); ++i)
            names.push_back(HostStyles::GetStrokeStyleName(Ref(d, HostStyles::GetNthStrokeStyle(d, i))).GetUTF8String());
        EXPECT_EQ(strokes, names);
        names.clear();
        for (int32 i = 0; i < HostSwatches::CountSwatches(d); ++i)
            names.push_back(HostSwatches::GetName(Ref(d, HostSwatches::GetNthSwatch(d, i))).GetUTF8String());
        EXPECT_EQ(swatches, names);
        EXPECT_EQ(3, HostStyles::CountObjectStyles(d));
        EXPECT_TRUE(HostSwatches::FindSwatch(d, PMString("Black")).IsValid());
    }
    for (int32 i = 0; i < HostStyles::CountStrokeStyles(a); ++i)
        EXPECT_EQ(HostStyles::GetNthStrokeStyle(a, i), HostStyles::GetNthStrokeStyle(b, i));
    docmodel::Doc* da = docmodel::FindDoc(a);
    docmodel::Doc* db = docmodel::FindDoc(b);
    ASSERT_TRUE(da && db);
    EXPECT_TRUE(da->strokeStyleRecs.SharesWith(db->strokeStyleRecs));
    EXPECT_TRUE(da->objectStyleRecs.SharesWith(db->objectStyleRecs));
    // a change to one document's table leaves the other's as it was
    da->strokeStyleRecs[da->strokeStyles[0].Get()].name = PMString("Changed");
    EXPECT_FALSE(da->strokeStyleRecs.SharesWith(db->strokeStyleRecs));
    EXPECT_EQ(PMString("Solid"), HostStyles::GetStrokeStyleName(Ref(b, HostStyles::GetNthStrokeStyle(b, 0))));
    const UIDRef c = NewDoc();
    EXPECT_TRUE(docmodel::FindDoc(c)->strokeStyleRecs.SharesWith(db->strokeStyleRecs));
}

// The lists of the styles and swatches of every new document are held once:
// a document's swatches share its colours' list, and a document that adds a
// colour, a swatch or a style gets its own list, the others keep theirs.
TEST_F(DocumentTest, NewDocumentsShareTheirStyleAndSwatchLists) {
    const UIDRef a = NewDoc(), b = NewDoc(), c = NewDoc();
    docmodel::Doc* da = docmodel::FindDoc(a);
    docmodel::Doc* db = docmodel::FindDoc(b);
    docmodel::Doc* dc = docmodel::FindDoc(c);
    ASSERT_TRUE(da && db && dc);
    // whether the stroke styles, object styles, colours and swatches of x share y's (y's colours for the swatches)
    auto sharing = [](const docmodel::Doc* x, const docmodel::Doc* y) {
        return std::vector<bool>{x->strokeStyles.SharesWith(y->strokeStyles),
                                 x->objectStyles.SharesWith(y->objectStyles), x->colors.SharesWith(y->colors),
                                 x->swatches.SharesWith(y->colors)};
    };
    const std::vector<bool> all = {true, true, true, true};
    EXPECT_EQ(all, sharing(da, db));
    EXPECT_EQ(all, sharing(db, db));
    const int32 swatches = HostSwatches::CountSwatches(b);
    const UID teal = HostSwatches::CreateColor(b, PMString("Teal"), kPMCsCMYK, {0.8, 0, 0.4, 0});
    ASSERT_TRUE(teal.IsValid());
    ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(Ref(b, teal)));
    const UID style = HostStyles::CreateObjectStyle(b, PMString("Boxed"));
    ASSERT_TRUE(style.IsValid());
    EXPECT_EQ((std::vector<bool>{true, false, false, false}), sharing(db, da));
    EXPECT_EQ(all, sharing(da, dc));
    EXPECT_EQ(swatches + 1, HostSwatches::CountSwatches(b));
    EXPECT_EQ(teal, HostSwatches::GetNthSwatch(b, swatches));
    EXPECT_EQ(style, HostStyles::FindObjectStyle(b, PMString("Boxed")));
    for (const UIDRef& other : {a, c}) {
        EXPECT_EQ(swatches, HostSwatches::CountSwatches(other));
        EXPECT_EQ(3, HostStyles::CountObjectStyles(other));
        EXPECT_FALSE(HostStyles::FindObjectStyle(other, PMString("Boxed")).IsValid());
    }
    // read back, a plain document's lists are the kept ones again; the changed one's are its own
    const UIDRef againA = SaveAndReopen(a, "a.indd"), againB = SaveAndReopen(b, "b.indd");
    docmodel::Doc* ra = docmodel::FindDoc(againA);
    docmodel::Doc* rb = docmodel::FindDoc(againB);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(all, sharing(ra, dc));
    EXPECT_EQ((std::vector<bool>{true, false, false, false}), sharing(rb, dc));
    EXPECT_EQ(swatches + 1, HostSwatches::CountSwatches(againB));
    EXPECT_EQ(teal, HostSwatches::GetNthSwatch(againB, swatches));
}

// The guides' and links' records and the link list, which most documents
// have none of, are held with the document's part made on demand: a
// document without any holds no such part, also once read from its file,
// and one with them keeps them through its file.
struct RarePartCase {
    const char* name;
    // adds to the document; `image` is the path of a picture to place
    std::function<void(const UIDRef& doc, const std::string& image)> add;
    size_t guides, links;
};

const RarePartCase kRareParts[] = {
    {"Nothing", [](const UIDRef&, const std::string&) {}, 0, 0},
    {"AGuide",
     [](const UIDRef& doc, const std::string&) {
         IDataBase* db = doc.GetDataBase();
         const UIDRef spread(db, HostSpreads::GetNthSpread(doc, 0));
         const UIDRef sl(db, HostLayers::GetSpreadLayer(spread, UIDRef(db, HostLayers::GetActiveLayer(doc))));
         GuideData g;
         g.position = 40;
         g.page = HostPages::GetNthPage(doc, 0);
         ASSERT_TRUE(HostGuides::CreateGuide(sl, g).IsValid());
     },
     1, 0},
    {"AnImage",
     [](const UIDRef& doc, const std::string& image) {
         ASSERT_TRUE(WriteJPEG(image, 8, 6));
         const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
         ASSERT_TRUE(HostImages::PlaceFileInNewFrame(page, IDFile(image), PMRect(10, 10, 60, 60)).IsValid());
     },
     0, 1},
};

class RarePartTest : public DocumentTest, public ::testing::WithParamInterface<RarePartCase> {};

TEST_P(RarePartTest, HoldsGuidesAndLinksApartOnlyWhenThereAreAny) {
    const UIDRef doc = NewDoc();
    GetParam().add(doc, File("photo.jpg"));
    const bool any = GetParam().guides + GetParam().links > 0;
    auto expectHeld = [&](const UIDRef& d, const char* when) {
        docmodel::Doc* held = docmodel::FindDoc(d);
        ASSERT_TRUE(held) << when;
        EXPECT_EQ(any, held->onDemand != nullptr) << when;
        EXPECT_EQ(GetParam().guides, docmodel::GuideRecs(held).size()) << when;
        EXPECT_EQ(GetParam().links, docmodel::LinkRecs(held).size()) << when;
        EXPECT_EQ(GetParam().links, docmodel::LinkList(held).size()) << when;
        EXPECT_EQ(static_cast<int32>(GetParam().links), HostLinks::CountLinks(d)) << when;
    };
    expectHeld(doc, "made");
    expectHeld(SaveAndReopen(doc, "rare.indd"), "read from its file");
}

INSTANTIATE_TEST_SUITE_P(Documents, RarePartTest, ::testing::ValuesIn(kRareParts), CaseNameOf<&RarePartCase::name>());

// Two documents saved one after the other, each with its first stroke
// style renamed: each file reads back with its own name, however little
// the second differs from the first (a save takes the patch of a table the
// same as one it wrote lately).
struct StrokeNameCase {
    const char* name;
    std::u16string first, second;
};

const StrokeNameCase kStrokeNames[] = {
    {"TheSame", u"Renamed", u"Renamed"},
    {"TheLastUnit", u"Renamed A", u"Renamed B"},
    {"TheFirstUnit", u"ARenamed", u"BRenamed"},
    {"OneUnitLonger", u"Renamed", u"Renamed "},
    {"TheHighByteOfAUnit", u"\u0141 renamed", u"\u0041 renamed"},
    {"ALongName", std::u16string(300, u'x') + u"1", std::u16string(300, u'x') + u"2"},
};

class StrokeNameSaveTest : public DocumentTest, public ::testing::WithParamInterface<StrokeNameCase> {};

TEST_P(StrokeNameSaveTest, EachFileKeepsItsOwnName) {
    const std::u16string* names[] = {&GetParam().first, &GetParam().second};
    const char* files[] = {"first.indd", "second.indd"};
    for (int i = 0; i < 2; ++i) {
        const UIDRef d = NewDoc();
        docmodel::Doc* doc = docmodel::FindDoc(d);
        ASSERT_TRUE(doc);
        doc->strokeStyleRecs[doc->strokeStyles[0].Get()].name = PMString(*names[i]);
        ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(d, IDFile(File(files[i]))));
        ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(d));
    }
    for (int i = 0; i < 2; ++i) {
        const UIDRef d = HostDocuments::OpenDocument(IDFile(File(files[i])));
        ASSERT_TRUE(HostDocuments::IsDocument(d)) << files[i];
        EXPECT_EQ(HostStyles::GetStrokeStyleName(Ref(d, HostStyles::GetNthStrokeStyle(d, 0))).GrabUTF16Buffer(),
                  *names[i])
            << files[i];
        EXPECT_EQ(PMString("Dashed"), HostStyles::GetStrokeStyleName(Ref(d, HostStyles::GetNthStrokeStyle(d, 1))));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, StrokeNameSaveTest, ::testing::ValuesIn(kStrokeNames),
                         CaseNameOf<&StrokeNameCase::name>());

TEST_F(DocumentTest, UntitledNumbersCountUpAndFrontFollowsTheLatest) {
    UIDRef a = NewDoc(), b = NewDoc();
    EXPECT_EQ(PMString("Untitled-2"), HostDocuments::GetName(b));
    EXPECT_EQ(2, HostDocuments::GetDocumentCount());
    EXPECT_EQ(b, HostDocuments::GetFrontDocument());
    HostDocuments::SetFrontDocument(a);
    EXPECT_EQ(a, HostDocuments::GetFrontDocument());
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(a));
    EXPECT_EQ(b, HostDocuments::GetFrontDocument());
    EXPECT_EQ(1, HostDocuments::GetDocumentCount());
    // a closed document's reference answers with failure values
    EXPECT_FALSE(HostDocuments::IsDocument(a));
    EXPECT_EQ(0, HostPages::CountPages(a));
    EXPECT_EQ(PMString(), HostDocuments::GetName(a));
    EXPECT_EQ(kInvalidReferenceError, HostDocuments::CloseDocument(a));
    EXPECT_EQ(kInvalidReferenceError, HostDocuments::SaveDocument(a));
}

TEST_F(DocumentTest, NewDocumentRefusesBadOptions) {
    const struct {
        PMReal w, h;
        int32 pages;
    } cases[] = {{0, 792, 1}, {612, -1, 1}, {612, 792, 0}};
    for (const auto& c : cases) {
        NewDocumentOptions o;
        o.pageWidth = c.w;
        o.pageHeight = c.h;
        o.pageCount = c.pages;
        EXPECT_EQ(UIDRef::gNull, HostDocuments::NewDocument(o));
    }
    EXPECT_EQ(0, HostDocuments::GetDocumentCount());
}

TEST_F(DocumentTest, SaveAsNamesTheDocumentAndClearsDirty) {
    UIDRef doc = NewDoc();
    EXPECT_EQ(kNoFileError, HostDocuments::SaveDocument(doc));
    HostLabels::SetLabel(doc, PMString("QuorvaneID"), PMString("42"));
    EXPECT_TRUE(HostDocuments::IsModified(doc));
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(File("Brochure.indd"))));
    EXPECT_EQ(PMString("Brochure.indd"), HostDocuments::GetName(doc));
    EXPECT_FALSE(HostDocuments::IsModified(doc));
    IDFile f;
    ASSERT_TRUE(HostDocuments::GetFile(doc, &f));
    EXPECT_EQ(File("Brochure.indd"), f.GetPath());
    HostLabels::SetPlainLabel(doc, PMString("x"));
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocument(doc));
    EXPECT_FALSE(HostDocuments::IsModified(doc));
    EXPECT_TRUE(HostDocumentFile::IsDocumentFile(f));
}

TEST_F(DocumentTest, SaveACopyKeepsFileNameAndDirtyFlag) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(File("a.indd"))));
    HostLabels::SetLabel(doc, PMString("k"), PMString("v"));
    ASSERT_EQ(kSuccess, HostDocuments::SaveACopy(doc, IDFile(File("copy.indd"))));
    EXPECT_EQ(PMString("a.indd"), HostDocuments::GetName(doc));
    EXPECT_TRUE(HostDocuments::IsModified(doc));
    UIDRef copy = HostDocuments::OpenDocument(IDFile(File("copy.indd")));
    ASSERT_TRUE(HostDocuments::IsDocument(copy));
    EXPECT_EQ(PMString("v"), HostLabels::GetLabel(copy, PMString("k")));
    // the copy may not overwrite a file that an open document owns
    EXPECT_NE(kSuccess, HostDocuments::SaveACopy(doc, IDFile(File("copy.indd"))));
}

// A first save held as text: the document takes the file and its name at
// once, the file is made only when the text is written or the document is
// saved, and either way it holds what SaveDocumentAs would have written.
static void AddManyLabels(const UIDRef& d) {
    for (int i = 0; i < 2000; ++i)
        HostLabels::SetLabel(d, PMString("label " + std::to_string(i)), PMString(std::string(60, 'a' + i % 26)));
}

struct HeldSaveCase {
    const char* name;
    std::function<void(const UIDRef&)> change;  // before the held save
    bool writeText;                             // the text written, else the document saved
};

class HeldSaveTest : public DocumentTest, public ::testing::WithParamInterface<HeldSaveCase> {};

TEST_P(HeldSaveTest, TheFileHoldsWhatSaveAsWouldHaveWritten) {
    const HeldSaveCase& c = GetParam();
    const UIDRef held = NewDoc();
    c.change(held);
    std::string text;
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAsText(held, IDFile(File("held.indd")), &text));
    EXPECT_FALSE(std::filesystem::exists(File("held.indd")));
    EXPECT_EQ(PMString("held.indd"), HostDocuments::GetName(held));
    EXPECT_FALSE(HostDocuments::IsModified(held));
    IDFile f;
    ASSERT_TRUE(HostDocuments::GetFile(held, &f));
    EXPECT_EQ(File("held.indd"), f.GetPath());
    // not written yet: a save writes it although nothing changed
    ASSERT_EQ(kSuccess, c.writeText ? HostDocuments::WriteDocumentText(held, text) : HostDocuments::SaveDocument(held));
    EXPECT_EQ(ReadFileText(File("held.indd")), text);
    // what a save writes now, the file written as it is made
    ASSERT_EQ(kSuccess, HostDocuments::SaveACopy(held, IDFile(File("copy.indd"))));
    EXPECT_EQ(ReadFileText(File("copy.indd")), text);
}

const HeldSaveCase kHeldSaveCases[] = {
    {"a new document, its text written", [](const UIDRef&) {}, true},
    {"a new document, saved", [](const UIDRef&) {}, false},
    {"a labelled document, its text written",
     [](const UIDRef& d) { HostLabels::SetLabel(d, PMString("QuorvaneID"), PMString("42")); }, true},
    {"a labelled document, saved",
     [](const UIDRef& d) { HostLabels::SetLabel(d, PMString("QuorvaneID"), PMString("42")); }, false},
    // more text than a file's writer holds before it writes some out
    {"a document of much text, its text written", [](const UIDRef& d) { AddManyLabels(d); }, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, HeldSaveTest, ::testing::ValuesIn(kHeldSaveCases), CaseNameOf<&HeldSaveCase::name>());

// Once the held text is written, the file is the document's as after a
// save: unchanged, a save leaves the file be; changed, a save writes it.
TEST_F(DocumentTest, AWrittenHeldSaveKeepsTheDirtyFlagAndCountsAsTheSave) {
    const UIDRef doc = NewDoc();
    std::string text;
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAsText(doc, IDFile(File("a.indd")), &text));
    ASSERT_EQ(kSuccess, HostDocuments::WriteDocumentText(doc, text));
    EXPECT_FALSE(HostDocuments::IsModified(doc));
    struct stat before {};
    ASSERT_EQ(0, ::stat(File("a.indd").c_str(), &before));
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocument(doc));
    struct stat after {};
    ASSERT_EQ(0, ::stat(File("a.indd").c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino) << "an unchanged document was written again";

    const UIDRef changed = NewDoc();
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAsText(changed, IDFile(File("b.indd")), &text));
    HostLabels::SetLabel(changed, PMString("k"), PMString("v"));
    ASSERT_EQ(kSuccess, HostDocuments::WriteDocumentText(changed, text));
    EXPECT_TRUE(HostDocuments::IsModified(changed));
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocument(changed));
    EXPECT_NE(ReadFileText(File("b.indd")), text);
}

TEST_F(DocumentTest, AHeldSaveIsRefusedOverAnotherOpenDocumentsFile) {
    const UIDRef owner = NewDoc(), other = NewDoc();
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(owner, IDFile(File("a.indd"))));
    std::string text;
    EXPECT_NE(kSuccess, HostDocuments::SaveDocumentAsText(other, IDFile(File("a.indd")), &text));
    EXPECT_EQ(kNoFileError, HostDocuments::WriteDocumentText(other, text));
    EXPECT_NE(kSuccess, HostDocuments::SaveDocumentAsText(other, IDFile(), &text));
}

// A module's data is kept by the database's serial: a database made where
// a gone one stood finds nothing of the gone one's.
TEST(PerDocumentDataTest, ADatabaseMadeWhereAGoneOneStoodFindsNothing) {
    docmodel::PerDocumentData<std::string> data;
    alignas(IDataBase) unsigned char room[sizeof(IDataBase)];
    IDataBase* gone = new (room) IDataBase(PMString("gone"));
    data.Get(gone) = "the gone one's";
    ASSERT_NE(nil, data.Find(gone));
    gone->~IDataBase();
    IDataBase* made = new (room) IDataBase(PMString("made"));
    ASSERT_EQ(static_cast<void*>(gone), static_cast<void*>(made));
    EXPECT_EQ(nil, data.Find(made));
    EXPECT_EQ("", data.Get(made));
    data.Erase(made);
    EXPECT_EQ(1u, data.Count());
    EXPECT_EQ(nil, data.Find(nil));
    data.Erase(nil);
    made->~IDataBase();
}

// A document found last is looked up again cheaply: closing it, or
// another, leaves the references of each answering as it should.
TEST_F(DocumentTest, AClosedDocumentIsNotFoundAfterBeingAskedAboutLast) {
    UIDRef a = NewDoc(), b = NewDoc();
    IDataBase* const aBase = a.GetDataBase();
    IDataBase* const bBase = b.GetDataBase();
    ASSERT_TRUE(aBase && bBase && aBase != bBase);
    ASSERT_TRUE(docmodel::FindDoc(a) && docmodel::FindDoc(b));
    HostDocuments::CloseDocument(b);
    EXPECT_EQ(nil, b.GetDataBase());
    EXPECT_EQ(nil, docmodel::FindDoc(b));
    EXPECT_EQ(nil, docmodel::FindDoc(bBase));
    // the one still open, asked about in turn with the closed one
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(aBase, a.GetDataBase());
        ASSERT_TRUE(docmodel::FindDoc(a));
        EXPECT_EQ(aBase, docmodel::FindDoc(a)->db.get());
        EXPECT_EQ(nil, b.GetDataBase());
        EXPECT_EQ(nil, docmodel::FindDoc(bBase));
    }
    EXPECT_EQ(aBase, a.GetDataBase());
    HostDocuments::CloseDocument(a);
    EXPECT_EQ(nil, a.GetDataBase());
    EXPECT_EQ(nil, docmodel::FindDoc(aBase));
    UIDRef c = NewDoc();
    ASSERT_TRUE(c.GetDataBase());
    ASSERT_TRUE(docmodel::FindDoc(c));
    EXPECT_EQ(c.GetDataBase(), docmodel::FindDoc(c)->db.get());
    EXPECT_EQ(nil, a.GetDataBase());
    EXPECT_EQ(nil, docmodel::FindDoc(a));
}

// The open documents and books by database and by file: each is found while
// it is open, under the file it was last given, and not once it is closed,
// whatever the order they close in, and the rest stay in order of opening;
// a book and a document of one file are found apart.
struct CloseOrderCase {
    const char* name;
    size_t stride;  // the documents close i * stride (mod their count) apart
};

const CloseOrderCase kCloseOrders[] = {
    {"InOrderOfOpening", 1},
    {"LastFirst", 60},
    {"EverySeventh", 7},
    {"EveryTwentyThird", 23},
};

class FileIndexTest : public DocumentTest, public ::testing::WithParamInterface<CloseOrderCase> {};

TEST_P(FileIndexTest, FindsEachOpenDocumentByItsBaseAndFile) {
    const size_t count = 61;  // a prime: every stride goes through all
    std::vector<docmodel::Doc*> docs;
    std::vector<std::string> paths;
    for (size_t i = 0; i < count; ++i) {
        docmodel::Doc* d = docmodel::NewDocStore(false, PMString("d"));
        ASSERT_TRUE(d);
        paths.push_back(File("d" + std::to_string(i) + ".indd"));
        docmodel::SetDocFile(d, IDFile(paths.back()));
        docs.push_back(d);
    }
    docmodel::Doc* book = docmodel::NewDocStore(true, PMString("b"));
    ASSERT_TRUE(book);
    const std::string bookPath = paths[0];
    docmodel::SetDocFile(book, IDFile(bookPath));
    // a second document of a file another holds is not found by it
    docmodel::Doc* twin = docmodel::NewDocStore(false, PMString("t"));
    ASSERT_TRUE(twin);
    docmodel::SetDocFile(twin, IDFile(paths[1]));
    std::vector<bool> open(count, true);
    std::vector<IDataBase*> bases;
    for (docmodel::Doc* d : docs) bases.push_back(d->db.get());
    auto expectFound = [&](const std::string& when) {
        std::vector<docmodel::Doc*> inOrder;
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(open[i] ? docs[i] : nullptr, docmodel::FindDocOfFile(IDFile(paths[i]), false)) << when << " " << i;
            EXPECT_EQ(open[i] ? docs[i] : nullptr, docmodel::FindDoc(bases[i])) << when << " " << i;
            if (open[i]) inOrder.push_back(docs[i]);
        }
        inOrder.push_back(book);
        inOrder.push_back(twin);
        std::vector<docmodel::Doc*> listed;
        for (const auto& d : docmodel::Documents()) listed.push_back(d.get());
        EXPECT_EQ(inOrder, listed) << when;
        EXPECT_EQ(book, docmodel::FindDocOfFile(IDFile(bookPath), true)) << when;
        EXPECT_EQ(nullptr, docmodel::FindDocOfFile(IDFile(paths[1]), true)) << when;
    };
    expectFound("all open");
    for (size_t step = 0; step < count; ++step) {
        const size_t i = step * GetParam().stride % count;
        docmodel::DestroyDoc(docs[i]);
        open[i] = false;
        expectFound("closed " + std::to_string(i));
        if (step == count / 3) {
            // some of those still open take another file
            for (size_t j = 0; j < count; ++j) {
                if (!open[j] || j % 5 != 0) continue;
                const std::string old = paths[j];
                paths[j] = File("renamed" + std::to_string(j) + ".indd");
                docmodel::SetDocFile(docs[j], IDFile(paths[j]));
                EXPECT_EQ(nullptr, docmodel::FindDocOfFile(IDFile(old), false)) << j;
            }
            expectFound("renamed");
        }
    }
    EXPECT_EQ(nullptr, docmodel::FindDocOfFile(IDFile(File("d1.indd")), false));  // not the twin's either
    docmodel::DestroyDoc(twin);
    docmodel::DestroyDoc(book);
    EXPECT_EQ(nullptr, docmodel::FindDocOfFile(IDFile(bookPath), true));
}

INSTANTIATE_TEST_SUITE_P(CloseOrders, FileIndexTest, ::testing::ValuesIn(kCloseOrders),
                         CaseNameOf<&CloseOrderCase::name>());

TEST_F(DocumentTest, OpeningTheSameFileTwiceGivesTheOpenDocument) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(File("same.indd"))));
    UIDRef again = HostDocuments::OpenDocument(IDFile(File("same.indd")));
    EXPECT_EQ(doc, again);
    EXPECT_EQ(1, HostDocuments::GetDocumentCount());
}

TEST_F(DocumentTest, TheOpenDocumentOfAFileIsFoundByItsPathInAnyForm) {
    UIDRef a = NewDoc(), b = NewDoc();
    EXPECT_EQ(UIDRef::gNull, HostDocuments::FindDocument(IDFile()));
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(a, IDFile(File("a.indd"))));
    EXPECT_EQ(a, HostDocuments::FindDocument(IDFile(File("a.indd"))));
    EXPECT_EQ(a, HostDocuments::FindDocument(IDFile(fDir->Path() + "/./sub/../a.indd")));
    EXPECT_EQ(UIDRef::gNull, HostDocuments::FindDocument(IDFile(File("b.indd"))));
    // a book is counted apart and is not a document of its file
    const UIDRef book = HostBooks::NewBook(IDFile(File("book.indb")));
    ASSERT_TRUE(HostBooks::IsBook(book));
    EXPECT_EQ(1, HostBooks::CountOpenBooks());
    EXPECT_EQ(2, HostDocuments::GetDocumentCount());
    EXPECT_EQ(UIDRef::gNull, HostDocuments::FindDocument(IDFile(File("book.indb"))));
    ASSERT_EQ(kSuccess, HostBooks::CloseBook(book));
    EXPECT_EQ(0, HostBooks::CountOpenBooks());
    // a new name leaves the old one free; Save As over an open document's file is refused
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(a, IDFile(File("renamed.indd"))));
    EXPECT_EQ(UIDRef::gNull, HostDocuments::FindDocument(IDFile(File("a.indd"))));
    EXPECT_EQ(a, HostDocuments::FindDocument(IDFile(File("renamed.indd"))));
    EXPECT_NE(kSuccess, HostDocuments::SaveDocumentAs(b, IDFile(File("renamed.indd"))));
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(b, IDFile(File("a.indd"))));
    EXPECT_EQ(b, HostDocuments::FindDocument(IDFile(File("a.indd"))));
    // closed: no longer found, and opening reads it anew
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(a));
    EXPECT_EQ(UIDRef::gNull, HostDocuments::FindDocument(IDFile(File("renamed.indd"))));
    EXPECT_EQ(1, HostDocuments::GetDocumentCount());
    UIDRef again = HostDocuments::OpenDocument(IDFile(File("renamed.indd")));
    ASSERT_TRUE(HostDocuments::IsDocument(again));
    EXPECT_EQ(again, HostDocuments::FindDocument(IDFile(File("renamed.indd"))));
    EXPECT_EQ(2, HostDocuments::GetDocumentCount());
    HostDocuments::CloseAll();
    EXPECT_EQ(0, HostDocuments::GetDocumentCount());
    EXPECT_EQ(UIDRef::gNull, HostDocuments::FindDocument(IDFile(File("a.indd"))));
}

TEST_F(DocumentTest, PageListFollowsEveryChangeToSpreadsAndPages) {
    UIDRef doc = NewDoc();
    // the page list as the spreads hold it
    auto expected = [&] {
        std::vector<UID> pages;
        for (int32 s = 0; s < HostSpreads::CountSpreads(doc); ++s) {
            const UIDRef spread = Ref(doc, HostSpreads::GetNthSpread(doc, s));
            for (int32 p = 0; p < HostSpreads::CountPages(spread); ++p)
                pages.push_back(HostSpreads::GetNthPage(spread, p));
        }
        return pages;
    };
    auto check = [&](const char* step) {
        const std::vector<UID> pages = expected();
        ASSERT_EQ(static_cast<int32>(pages.size()), HostPages::CountPages(doc)) << step;
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i], HostPages::GetNthPage(doc, static_cast<int32>(i))) << step;
            EXPECT_EQ(static_cast<int32>(i), HostPages::GetPageIndex(Ref(doc, pages[i]))) << step;
        }
        EXPECT_EQ(kInvalidUID, HostPages::GetNthPage(doc, static_cast<int32>(pages.size()))) << step;
    };
    check("new");
    HostPages::CreatePages(Ref(doc, HostSpreads::GetNthSpread(doc, 0)), -1, 3);
    check("three added at the end");
    HostPreferences::SetAllowPageShuffle(doc, kFalse);
    HostPages::CreatePages(Ref(doc, HostSpreads::GetNthSpread(doc, 1)), 0, 2);
    check("two added into a spread");
    const UIDRef second = Page(doc, 1);
    ASSERT_EQ(kSuccess, HostPages::DeletePage(second));
    check("one deleted");
    EXPECT_EQ(-1, HostPages::GetPageIndex(second));
    ASSERT_EQ(kSuccess, HostPages::DeletePage(Page(doc, 0)));
    check("the first deleted");
    EXPECT_EQ(PMString("1"), HostPages::GetPageNumberString(Page(doc, 0)));
    const UIDRef reopened = SaveAndReopen(doc, "pages.indd");
    doc = reopened;
    check("read from its file");
    // a master's page is not a document page
    const UIDRef masterPage = Ref(doc, HostSpreads::GetNthPage(Ref(doc, HostMasters::GetNthMasterSpread(doc, 0)), 0));
    EXPECT_EQ(-1, HostPages::GetPageIndex(masterPage));
}

// The page list of a document whose pages pass the length that is looked
// through (and so gets an index), one page at a time, and back below it.
struct PageCountCase {
    const char* name;
    int32 pages;
};
const PageCountCase kPageCounts[] = {{"Few", 4}, {"AsManyAsAreLookedThrough", 16}, {"OneMore", 17}, {"Many", 40}};

class PageIndexTest : public DocumentTest, public ::testing::WithParamInterface<PageCountCase> {
protected:
    void ExpectIndexes(const UIDRef& doc, const char* step) {
        std::vector<UID> pages;
        for (int32 s = 0; s < HostSpreads::CountSpreads(doc); ++s) {
            const UIDRef spread = Ref(doc, HostSpreads::GetNthSpread(doc, s));
            for (int32 p = 0; p < HostSpreads::CountPages(spread); ++p)
                pages.push_back(HostSpreads::GetNthPage(spread, p));
        }
        ASSERT_EQ(static_cast<int32>(pages.size()), HostPages::CountPages(doc)) << step;
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(static_cast<int32>(i), HostPages::GetPageIndex(Ref(doc, pages[i]))) << step << " page " << i;
    }
};

TEST_P(PageIndexTest, EveryPageIsFoundAtItsPlace) {
    const UIDRef doc = NewDoc();
    for (int32 n = 1; n < GetParam().pages; ++n) {
        const int32 spreads = HostSpreads::CountSpreads(doc);
        ASSERT_EQ(1, HostPages::CreatePages(Ref(doc, HostSpreads::GetNthSpread(doc, spreads - 1)), -1, 1).Length());
        ExpectIndexes(doc, "added at the end");
    }
    const UIDRef first = Page(doc, 0);
    ASSERT_EQ(kSuccess, HostPages::DeletePage(first));
    EXPECT_EQ(-1, HostPages::GetPageIndex(first));
    ExpectIndexes(doc, "the first deleted");
    while (HostPages::CountPages(doc) > 2) ASSERT_EQ(kSuccess, HostPages::DeletePage(Page(doc, 1)));
    ExpectIndexes(doc, "down to two");
    ExpectIndexes(SaveAndReopen(doc, "pages.indd"), "read from its file");
}

INSTANTIATE_TEST_SUITE_P(Pages, PageIndexTest, ::testing::ValuesIn(kPageCounts), CaseNameOf<&PageCountCase::name>());

// Pages added to a spread while pages shuffle come on new spreads right
// after that spread, whichever spread of the document it is.
struct NewPagesSpreadCase {
    const char* name;
    int32 spread;  // the index of the spread the pages are added to, of five
};
const NewPagesSpreadCase kNewPagesSpreads[] = {{"First", 0}, {"Second", 1}, {"Middle", 2}, {"Last", 4}};

class NewPagesSpreadTest : public DocumentTest, public ::testing::WithParamInterface<NewPagesSpreadCase> {};

TEST_P(NewPagesSpreadTest, ComeRightAfterTheirSpread) {
    UIDRef doc = NewDoc();
    HostPreferences::SetAllowPageShuffle(doc, kTrue);
    HostPages::CreatePages(Ref(doc, HostSpreads::GetNthSpread(doc, 0)), -1, 4);
    auto spreads = [&] {
        std::vector<UID> list;
        for (int32 s = 0; s < HostSpreads::CountSpreads(doc); ++s) list.push_back(HostSpreads::GetNthSpread(doc, s));
        return list;
    };
    std::vector<UID> expected = spreads();
    ASSERT_EQ(5u, expected.size());
    const int32 at = GetParam().spread;
    const UIDList made = HostPages::CreatePages(Ref(doc, expected[at]), -1, 2);
    ASSERT_EQ(2, made.Length());
    for (int32 i = 0; i < made.Length(); ++i)
        expected.insert(expected.begin() + at + 1 + i, HostSpreads::GetSpreadOf(made.GetRef(i)));
    EXPECT_EQ(expected, spreads());
    EXPECT_EQ(made[0], HostPages::GetNthPage(doc, at + 1));
    EXPECT_EQ(made[1], HostPages::GetNthPage(doc, at + 2));
}

INSTANTIATE_TEST_SUITE_P(Pages, NewPagesSpreadTest, ::testing::ValuesIn(kNewPagesSpreads),
                         CaseNameOf<&NewPagesSpreadCase::name>());

TEST_F(DocumentTest, FilesThatAreNotDocumentsFailWithAnErrorCode) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(File("good.indd"))));
    std::string good = ReadFileText(File("good.indd"));
    HostDocuments::CloseDocument(doc);
    std::string cutShort = good.substr(0, good.size() / 2);
    nlohmann::json j = nlohmann::json::parse(ReadWholeFileText(File("good.indd")));
    nlohmann::json later = j, broken = j, wrongType = j, noObjects = j, badUID = j;
    later["version"] = 9;
    broken["document"]["activeLayer"] = 999999;
    wrongType["document"]["preferences"]["shuffle"] = "yes";
    noObjects.erase("objects");
    badUID["objects"][0]["uid"] = -5;
    std::string laterVersion = later.dump(), brokenReference = broken.dump(), wrongTypeText = wrongType.dump();
    const struct {
        const char* name;
        std::string text;
        ErrorCode expected;
    } cases[] = {
        {"empty.indd", "", kNotADocumentError},
        {"text.indd", "hello world", kNotADocumentError},
        {"xml.indd", "<Document/>", kNotADocumentError},
        {"array.indd", "[1,2,3]", kNotADocumentError},
        {"otherformat.indd", "{\"format\": \"something\", \"version\": 1}", kNotADocumentError},
        {"book.indb", "{\"format\": \"layout-host-book\", \"version\": 1, \"documents\": [], \"numbering\": {}}",
         kNotADocumentError},
        {"cut.indd", cutShort, kNotADocumentError},
        {"later.indd", laterVersion, kDocumentVersionError},
        {"broken.indd", brokenReference, kNotADocumentError},
        {"type.indd", wrongTypeText, kNotADocumentError},
        {"noobjects.indd", noObjects.dump(), kNotADocumentError},
        {"baduid.indd", badUID.dump(), kNotADocumentError},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFileText(File(c.name), c.text));
        ErrorCode e = kSuccess;
        UIDRef r = HostDocuments::OpenDocument(IDFile(File(c.name)), &e);
        EXPECT_EQ(UIDRef::gNull, r) << c.name;
        EXPECT_EQ(c.expected, e) << c.name;
    }
    ErrorCode e = kSuccess;
    EXPECT_EQ(UIDRef::gNull, HostDocuments::OpenDocument(IDFile(File("missing.indd")), &e));
    EXPECT_EQ(kFileNotFoundError, e);
    EXPECT_EQ(UIDRef::gNull, HostDocuments::OpenDocument(IDFile(fDir->Path()), &e));
    EXPECT_EQ(kNotARegularFileError, e);
    EXPECT_EQ(0, HostDocuments::GetDocumentCount());
}

TEST_F(DocumentTest, SavingIntoAMissingFolderFailsAndKeepsTheDocument) {
    UIDRef doc = NewDoc();
    EXPECT_EQ(kFileWriteError, HostDocuments::SaveDocumentAs(doc, IDFile(File("no/such/folder/x.indd"))));
    EXPECT_FALSE(HostDocuments::GetFile(doc, nil));
    EXPECT_EQ(PMString("Untitled-1"), HostDocuments::GetName(doc));
}

TEST_F(DocumentTest, SetNameRunsTheCommandAndRefusesEmpty) {
    UIDRef doc = NewDoc();
    EXPECT_EQ(kSuccess, HostDocuments::SetName(doc, PMString("Report")));
    EXPECT_EQ(PMString("Report"), HostDocuments::GetName(doc));
    EXPECT_NE(kSuccess, HostDocuments::SetName(doc, PMString()));
    EXPECT_EQ(2, CountCommands(kSetDocNameCmdBoss));
}

TEST_F(DocumentTest, LayoutWindowMakesTheDocumentFront) {
    UIDRef a = NewDoc(), b = NewDoc();
    EXPECT_FALSE(HostDocuments::HasLayoutWindow(a));
    EXPECT_EQ(kSuccess, HostDocuments::OpenLayoutWindow(a));
    EXPECT_TRUE(HostDocuments::HasLayoutWindow(a));
    EXPECT_EQ(a, HostDocuments::GetFrontDocument());
    (void)b;
}

// Every new document starts with the same styles and colours: they are held
// once for all, and a document that changes them gets its own copy, which
// leaves the others as they were, in memory and in their files.
TEST_F(DocumentTest, ADocumentChangesItsStylesAloneAndKeepsThemInItsFile) {
    const UIDRef a = NewDoc(), b = NewDoc();
    const UID made = HostStyles::CreateObjectStyle(a, PMString("Boxed"));
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(4, HostStyles::CountObjectStyles(a));
    EXPECT_EQ(3, HostStyles::CountObjectStyles(b));
    EXPECT_FALSE(HostStyles::FindObjectStyle(b, PMString("Boxed")).IsValid());
    EXPECT_EQ(18, HostStyles::CountStrokeStyles(b));
    const UIDRef c = NewDoc();
    EXPECT_EQ(3, HostStyles::CountObjectStyles(c));
    EXPECT_EQ(PMString("[Basic Text Frame]"),
              HostStyles::GetObjectStyleName(Ref(c, HostStyles::GetNthObjectStyle(c, 2))));
    const UIDRef again = SaveAndReopen(a, "styled.indd");
    ASSERT_TRUE(HostDocuments::IsDocument(again));
    EXPECT_EQ(made, HostStyles::FindObjectStyle(again, PMString("Boxed")));
    EXPECT_EQ(PMString("Boxed"), HostStyles::GetObjectStyleName(Ref(again, made)));
    EXPECT_EQ(18, HostStyles::CountStrokeStyles(again));
    const UIDRef plain = SaveAndReopen(b, "plain.indd");
    EXPECT_EQ(3, HostStyles::CountObjectStyles(plain));
    EXPECT_EQ(PMString("Japanese Dots"),
              HostStyles::GetStrokeStyleName(Ref(plain, HostStyles::GetNthStrokeStyle(plain, 17))));
}

// The default colours too: a colour made after them, an edited default and
// a default made a swatch again stay in their document and its file.
TEST_F(DocumentTest, ADocumentChangesItsColoursAloneAndKeepsThemInItsFile) {
    const UIDRef a = NewDoc(), b = NewDoc();
    const UID cyanA = HostSwatches::FindSwatch(a, PMString("Cyan")),
              cyanB = HostSwatches::FindSwatch(b, PMString("Cyan"));
    ASSERT_TRUE(cyanA.IsValid());
    const UID teal = HostSwatches::CreateColor(a, PMString("Teal"), kPMCsCMYK, {0.8, 0, 0.4, 0});
    ASSERT_TRUE(teal.IsValid());
    ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(Ref(a, teal)));
    ASSERT_EQ(kSuccess, HostSwatches::EditColor(Ref(a, cyanA), kPMCsCMYK, {0.9, 0.1, 0, 0}));
    const std::vector<PMReal> edited{0.9, 0.1, 0, 0}, cyan{1, 0, 0, 0};
    EXPECT_EQ(edited, HostSwatches::GetComponents(Ref(a, cyanA)));
    EXPECT_EQ(cyan, HostSwatches::GetComponents(Ref(b, cyanB)));
    EXPECT_FALSE(HostSwatches::FindSwatch(b, PMString("Teal")).IsValid());
    // a colour made in the other document after the defaults
    const UID plum = HostSwatches::CreateColor(b, PMString("Plum"), kPMCsCMYK, {0.5, 0.9, 0, 0});
    ASSERT_TRUE(plum.IsValid());
    EXPECT_EQ(cyan, HostSwatches::GetComponents(Ref(NewDoc(), cyanB)));
    const UIDRef againA = SaveAndReopen(a, "coloured.indd"), againB = SaveAndReopen(b, "plum.indd");
    EXPECT_EQ(edited, HostSwatches::GetComponents(Ref(againA, cyanA)));
    EXPECT_EQ(teal, HostSwatches::FindSwatch(againA, PMString("Teal")));
    EXPECT_EQ(cyan, HostSwatches::GetComponents(Ref(againB, cyanB)));
    EXPECT_EQ(PMString("Plum"), HostSwatches::GetName(Ref(againB, plum)));
    EXPECT_FALSE(HostSwatches::FindSwatch(againB, PMString("Teal")).IsValid());
}

// Documents holding the defaults' styles, colours and lists, and preferences
// alike, closed in any order: those left read theirs as they were, and a new
// document still takes the defaults (the sanitizer tells a table freed
// while another holds it).
struct SharedCloseCase {
    const char* name;
    std::vector<int> closed;  // 0 plain, 1 changed (its own style, colour and preferences), 2 like the changed one
};

const SharedCloseCase kSharedCloses[] = {
    {"PlainFirst", {0, 1}},
    {"ChangedFirst", {1, 2}},
    {"LikeTheChangedFirst", {2, 0}},
};

class SharedCloseTest : public DocumentTest, public ::testing::WithParamInterface<SharedCloseCase> {};

TEST_P(SharedCloseTest, TheDocumentsLeftKeepWhatTheyShared) {
    const UIDRef docs[] = {NewDoc(), NewDoc(), NewDoc()};
    WatermarkPrefs draft;
    draft.text = "DRAFT";
    for (int i : {1, 2}) ASSERT_EQ(kSuccess, HostPreferences::SetWatermark(docs[i], draft));
    ASSERT_TRUE(HostStyles::CreateObjectStyle(docs[1], PMString("Boxed")).IsValid());
    const UID teal = HostSwatches::CreateColor(docs[1], PMString("Teal"), kPMCsCMYK, {0.8, 0, 0.4, 0});
    ASSERT_TRUE(teal.IsValid());
    ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(Ref(docs[1], teal)));
    const int32 swatches = HostSwatches::CountSwatches(docs[0]);
    // the object styles, swatches and watermark each document holds
    auto state = [](const UIDRef& d) {
        WatermarkPrefs mark;
        HostPreferences::GetWatermark(d, &mark);
        return std::make_tuple(HostStyles::CountObjectStyles(d), HostSwatches::CountSwatches(d),
                               mark.text.GetUTF8String());
    };
    const std::tuple<int32, int32, std::string> expected[] = {
        {3, swatches, ""}, {4, swatches + 1, "DRAFT"}, {3, swatches, "DRAFT"}};
    std::vector<bool> open = {true, true, true};
    for (int closing : GetParam().closed) {
        ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(docs[closing]));
        open[static_cast<size_t>(closing)] = false;
        for (int i = 0; i < 3; ++i) {
            if (open[static_cast<size_t>(i)]) {
                EXPECT_EQ(expected[i], state(docs[i])) << i;
            }
        }
    }
    const UIDRef made = NewDoc();
    EXPECT_EQ(expected[0], state(made));
    EXPECT_EQ(PMString("Japanese Dots"),
              HostStyles::GetStrokeStyleName(Ref(made, HostStyles::GetNthStrokeStyle(made, 17))));
    EXPECT_EQ(std::vector<PMReal>({1, 0, 0, 0}),
              HostSwatches::GetComponents(Ref(made, HostSwatches::FindSwatch(made, PMString("Cyan")))));
}

INSTANTIATE_TEST_SUITE_P(Orders, SharedCloseTest, ::testing::ValuesIn(kSharedCloses),
                         CaseNameOf<&SharedCloseCase::name>());

// What a new document costs on the heap: its defaults (styles, colours and
// their objects) are not copied into each.
TEST_F(DocumentTest, ANewDocumentHoldsNoCopyOfTheDefaults) {
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    // 2,340; about 30 more with its layers in a vector and its name look-ups two pointers each; about 40
    // more with its text's story map in its record while it has no story; about 65
    // more with its record tables' counts in words; about 170 more with its style and
    // swatch lists its own; about 40 more with its guides' and links' tables and its link list in its
    // record; about 130
    // more with its page items' look-ups in its record while it has none; 80 more with
    // the XML structure's lists in vectors and its rarely used members in its record; about 170 more with
    // its labels, spread layers' children and short lists in vectors; about 300 more with a copy of its
    // name and the text's rarely used tables in its records; about 230 more with the root's XML names its
    // own; 17,000 and more with the defaults copied
    const double kNewDocumentBytes = 2360;
    NewDoc();                                // the defaults are made with the first
    EXPECT_LE(HeapPerCall(20, [this] { NewDoc(); }), kNewDocumentBytes);
}

// Preferences: a change stays in its document and its file, also when
// another document holds the same preferences or takes them afterwards.
TEST_F(DocumentTest, ADocumentChangesItsPreferencesAloneAndKeepsThemInItsFile) {
    NewDocumentOptions a4;
    a4.pageWidth = 595.2755905511812;
    a4.pageHeight = 841.8897637795276;
    const UIDRef a = NewDoc(a4), b = NewDoc(a4), plain = NewDoc();
    WatermarkPrefs draft;
    draft.shown = kTrue;
    draft.text = "DRAFT";
    draft.color = HostSwatches::FindSwatch(a, PMString("Cyan"));
    ASSERT_EQ(kSuccess, HostPreferences::SetWatermark(a, draft));
    ASSERT_EQ(kSuccess, HostPreferences::SetWatermark(b, draft));
    TextPrefs columns;
    columns.textFrameColumns = 3;
    HostPreferences::SetTextPrefs(b, columns);
    HostPreferences::SetAllowPageShuffle(plain, kFalse);
    auto state = [](const UIDRef& d) {
        PageSetupPrefs page;
        TextPrefs text;
        WatermarkPrefs mark;
        HostPreferences::GetPageSetup(d, &page);
        HostPreferences::GetTextPrefs(d, &text);
        HostPreferences::GetWatermark(d, &mark);
        return std::make_tuple(static_cast<double>(page.pageWidth), text.textFrameColumns, mark.text.GetUTF8String(),
                               mark.color.Get(), HostPreferences::GetAllowPageShuffle(d) != 0);
    };
    const uint32 cyan = draft.color.Get();
    EXPECT_EQ(std::make_tuple(595.2755905511812, 1, std::string("DRAFT"), cyan, true), state(a));
    EXPECT_EQ(std::make_tuple(595.2755905511812, 3, std::string("DRAFT"), cyan, true), state(b));
    EXPECT_EQ(std::make_tuple(612.0, 1, std::string(), 0u, false), state(plain));
    EXPECT_EQ(std::make_tuple(612.0, 1, std::string(), 0u, true), state(NewDoc()));
    const UIDRef againA = SaveAndReopen(a, "a.indd"), againB = SaveAndReopen(b, "b.indd"),
                 againPlain = SaveAndReopen(plain, "plain.indd");
    EXPECT_EQ(std::make_tuple(595.2755905511812, 1, std::string("DRAFT"), cyan, true), state(againA));
    EXPECT_EQ(std::make_tuple(595.2755905511812, 3, std::string("DRAFT"), cyan, true), state(againB));
    EXPECT_EQ(std::make_tuple(612.0, 1, std::string(), 0u, false), state(againPlain));
    // the reopened ones change alone too
    HostPreferences::SetTextPrefs(againA, columns);
    HostPreferences::SetTextPrefs(againB, TextPrefs());
    EXPECT_EQ(3, std::get<1>(state(againA)));
    EXPECT_EQ(1, std::get<1>(state(againB)));
}

// What a document of a run costs on the heap: its preferences (a page size
// and a watermark that every document of the run has) are held once.
TEST_F(DocumentTest, DocumentsOfEqualPreferencesHoldThemOnce) {
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    // 2,315; about 30 more with the layers in a vector and the name look-ups two pointers each; about 40
    // more with the text's story map in the record while it has no story; about 65
    // more with the record tables' counts in words; about 170 more with the style and swatch
    // lists in each document; some 130 more with the page items' look-ups in each record; some 200 more with
    // the preferences in each document
    const double kNewDocumentBytes = 2360;
    NewDocumentOptions a4;
    a4.pageWidth = 595.2755905511812;
    a4.pageHeight = 841.8897637795276;
    auto made = [&] {
        const UIDRef d = NewDoc(a4);
        WatermarkPrefs draft;
        draft.text = "DRAFT";
        draft.color = HostSwatches::FindSwatch(d, PMString("Black"));
        EXPECT_EQ(kSuccess, HostPreferences::SetWatermark(d, draft));
    };
    made();
    EXPECT_LE(HeapPerCall(20, made), kNewDocumentBytes);
}

// What a document's own colours cost on the heap: a colour made after the
// defaults is held in a table the size of what it holds.
TEST_F(DocumentTest, ADocumentsOwnColourCostsItsRecord) {
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    const double kColourBytes = 220;  // 202 with the colour list copied; 745 with the records in blocks of a deque
    const int documents = 20;
    std::vector<UIDRef> made;
    for (int i = 0; i < documents; ++i) made.push_back(NewDoc());
    size_t next = 0;
    auto colour = [&] {
        const UID teal = HostSwatches::CreateColor(made[next++], PMString("Teal"), kPMCsCMYK, {0.8, 0, 0.4, 0});
        EXPECT_TRUE(teal.IsValid());
    };
    EXPECT_LE(HeapPerCall(documents, colour), kColourBytes);
}

// What layers cost on the heap: each spread's layer of them is a record in
// one flat table of the document, not a block of its own.
TEST_F(DocumentTest, LayersCostTheirRecordsOnEachSpread) {
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    // 245; about 60 more with the spread layers' children held in their records; about 90 more with
    // each name a string of its own; about 300 more with a block per record
    const double kTwoLayersBytes = 280;
    const int documents = 20;
    std::vector<UIDRef> made;
    for (int i = 0; i < documents; ++i) made.push_back(NewDoc());
    size_t next = 0;
    auto layers = [&] {
        const UIDRef doc = made[next++];
        EXPECT_TRUE(HostLayers::CreateLayer(doc, PMString("Default")).IsValid());
        EXPECT_TRUE(HostLayers::CreateLayer(doc, PMString("Notes")).IsValid());
    };
    EXPECT_LE(HeapPerCall(documents, layers), kTwoLayersBytes);
    // the layers are where they were put, on every spread
    const UIDRef doc = made.front();
    ASSERT_EQ(4, HostLayers::CountLayers(doc));
    EXPECT_EQ(PMString("Notes"), HostLayers::GetName(Ref(doc, HostLayers::GetNthLayer(doc, 1))));
    const UIDRef spread(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0));
    for (int32 i = 0; i < 4; ++i) {
        const UID layer = HostLayers::GetNthLayer(doc, i);
        const UID sl = HostLayers::GetSpreadLayer(spread, Ref(doc, layer));
        ASSERT_TRUE(sl.IsValid());
        EXPECT_EQ(layer, HostLayers::GetDocumentLayer(Ref(doc, sl)));
    }
}

// What a new document's record costs on the heap: what it has no use for
// (a book's contents, the look-ups of links and master overrides, a page
// index of a few pages) takes no room, and its spreads, pages and layers
// are records in flat tables.
TEST_F(DocumentTest, ANewDocumentsRecordHoldsOnlyWhatItUses) {
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    // 2,315; about 30 more with the layers in a vector and the name look-ups two pointers each; about 40
    // more with the text's story map in the record while it has no story; about 65
    // more with the record tables' counts in words; about 170 more with the style and swatch
    // lists its own; about 40 more with the guides' and
    // links' tables and the link list in the record; about 130
    // more with the page items' look-ups made before the first item; 80 more with the
    // XML structure's lists in vectors and its rarely used members in its record; about 170 more with its
    // labels, spread layers' children and short lists in vectors; about 300 more with a copy of its name
    // and the text's rarely used tables in its records, 1,000 more with names and labels in the records;
    // 6,790 with room for all
    const double kNewDocumentBytes = 2360;
    NewDoc();
    EXPECT_LE(HeapPerCall(20,
                          [this] {
                              const UIDRef doc = NewDoc();
                              EXPECT_EQ(0, HostPages::GetPageIndex(Page(doc, 0)));
                          }),
              kNewDocumentBytes);
}

// What a new document's name look-ups cost on the heap (its swatches,
// layers and styles of each kind): a few names each, held in one block.
TEST_F(DocumentTest, ANewDocumentsNameLookUpsHoldTheirFewNamesInOneBlock) {
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    // 2,315; 2,379 with the layers in a vector and each look-up two pointers; 7,240 with each look-up hashed
    const double kNewDocumentBytes = 2360;
    NewDoc();
    EXPECT_LE(HeapPerCall(20, [this] { HostTextStyles::CountStyles(NewDoc(), kParagraphStyleKind); }),
              kNewDocumentBytes);
}

// The records an open document holds for itself and for each spread, page
// and page item: their members leave no gaps.
struct RecordSizeCase {
    const char* name;
    size_t size, atMost;
};
const RecordSizeCase kRecordSizes[] = {
    // 872 with its labels and its short lists (spreads, masters, sections, stories, links, pages) in vectors;
    // 936 with its look-ups made on demand in the record; 1,016 with its labels in a map; 1,088 with its page
    // index always there; 808 with its page items' look-ups in the record while it has none; 680 with its
    // guides' and links' tables and its link list in the record; 640 with its style and swatch lists in vectors;
    // 624 with its own colours' table in the record and its guides', links' and link list's pointers;
    // 600 with its name look-ups' few names in vectors; 584 with its record tables' counts in words; 520 with
    // its layers in a vector and its name look-ups' many names a pointer apart; 496 with its own colours in a
    // vector; 488 with its style and colour lists, its style and colour tables and its preferences held by
    // shared_ptrs
    {"Document", sizeof(docmodel::Doc), 424},
    // a pointer to the block of what is shared, which counts its holders: 16 as a shared_ptr
    {"SharedList", sizeof(docmodel::SharedUIDList), 8},
    {"StyleTable", sizeof(docmodel::NamedTable), 8},
    {"Preferences", sizeof(docmodel::SharedPrefs), 8},
    // 40 with its own records in a vector; 32 with the defaults held by a shared_ptr
    {"ColourTable", sizeof(docmodel::ColorTable), 24},
    // 88 with its flag and colour space before its components
    {"Colour", sizeof(docmodel::ColorRec), 80},
    {"Spread", sizeof(docmodel::SpreadRec), 80},   // 144 with the masters' names as strings; 152 with gaps
    // 96 with its labels in a vector; 160 with its labels in a map; 168 with gaps
    {"Page", sizeof(docmodel::PageRec), 80},
    // 24 as a vector
    {"Labels", sizeof(docmodel::LabelStore), 8},
    // 600 with its labels in a vector; 616 with its children held in the record too; 680 with its labels in a
    // map; 704 with gaps
    {"PageItem", sizeof(docmodel::ItemRec), 584},
    // 40 with its children held in the record (most spread layers hold none)
    {"SpreadLayer", sizeof(docmodel::SpreadLayerRec), 24},
    // A table's pointer and counts: 24 as a vector
    {"RecordTable", sizeof(docmodel::FlatRecords<docmodel::PageRec>), 16},
};

class RecordSizeTest : public ::testing::TestWithParam<RecordSizeCase> {};

TEST_P(RecordSizeTest, HoldsItsMembersWithoutGaps) { EXPECT_LE(GetParam().size, GetParam().atMost); }

INSTANTIATE_TEST_SUITE_P(Records, RecordSizeTest, ::testing::ValuesIn(kRecordSizes),
                         CaseNameOf<&RecordSizeCase::name>());

// The colour's flag and space sit in the room after its components' count:
// components given anew, by any way of copying them, leave both as they were.
[[gnu::noinline]] void GiveComponents(docmodel::ColorComponents& to, const docmodel::ColorComponents& from) { to = from; }

TEST(ColourRecordTest, NewComponentsLeaveTheFlagAndTheSpace) {
    docmodel::ColorComponents four, none;
    for (PMReal v : {0.25, 0.5, 0.75, 1.0}) four.push_back(v);
    docmodel::ColorRec rec;
    rec.inList = true;
    rec.space = kPMCsCMYK;
    rec.comps = four;
    EXPECT_TRUE(rec.inList);
    EXPECT_EQ(rec.space, kPMCsCMYK);
    GiveComponents(rec.comps, none);
    EXPECT_TRUE(rec.inList);
    EXPECT_EQ(rec.space, kPMCsCMYK);
    EXPECT_TRUE(rec.comps.empty());
    GiveComponents(rec.comps, four);
    docmodel::ColorRec copy = rec;
    std::swap(copy.comps, none);
    EXPECT_TRUE(copy.inList);
    EXPECT_EQ(copy.space, kPMCsCMYK);
    EXPECT_TRUE(copy.comps.empty());
    EXPECT_EQ(none, four);
    EXPECT_EQ(rec.comps, four);
}

// A list held by several documents: each change makes the changed one's
// own copy first; the others keep the list as it was.
struct SharedListChangeCase {
    const char* name;
    std::function<void(docmodel::SharedUIDList&)> change;
    std::vector<UID> expected;
};

const SharedListChangeCase kSharedListChanges[] = {
    {"PushBack", [](docmodel::SharedUIDList& l) { l.push_back(UID(9)); }, {UID(3), UID(5), UID(7), UID(9)}},
    {"InsertInFront",
     [](docmodel::SharedUIDList& l) {
         const UID more[] = {UID(1), UID(2)};
         l.insert(l.begin(), std::begin(more), std::end(more));
     },
     {UID(1), UID(2), UID(3), UID(5), UID(7)}},
    {"InsertAtTheEnd",
     [](docmodel::SharedUIDList& l) {
         const UID more[] = {UID(8)};
         l.insert(l.end(), std::begin(more), std::end(more));
     },
     {UID(3), UID(5), UID(7), UID(8)}},
    {"AssignAnother", [](docmodel::SharedUIDList& l) { l.Assign({UID(4)}, nullptr); }, {UID(4)}},
    {"AssignNone", [](docmodel::SharedUIDList& l) { l.Assign({}, nullptr); }, {}},
    {"Reserve", [](docmodel::SharedUIDList& l) { l.reserve(40); }, {UID(3), UID(5), UID(7)}},
};

class SharedListChangeTest : public ::testing::TestWithParam<SharedListChangeCase> {};

TEST_P(SharedListChangeTest, ChangesItsOwnCopyAlone) {
    docmodel::SharedUIDList::Kept kept;
    docmodel::SharedUIDList first, second;
    first.Assign({UID(3), UID(5), UID(7)}, kept);
    first.Share(kept, true);  // none kept yet: the first list becomes the kept one
    ASSERT_TRUE(kept);
    second.Assign({UID(3), UID(5), UID(7)}, kept);
    ASSERT_TRUE(second.SharesWith(first));
    docmodel::SharedUIDList copy = second;
    GetParam().change(second);
    const std::vector<UID> held(second.begin(), second.end());
    EXPECT_EQ(GetParam().expected, held);
    for (const docmodel::SharedUIDList* other : {&first, &copy}) {
        EXPECT_EQ((std::vector<UID>{UID(3), UID(5), UID(7)}), other->Get());
        EXPECT_TRUE(other->SharesWith(first));
    }
    EXPECT_EQ((std::vector<UID>{UID(3), UID(5), UID(7)}), *kept);
    EXPECT_FALSE(second.SharesWith(first));
}

INSTANTIATE_TEST_SUITE_P(Changes, SharedListChangeTest, ::testing::ValuesIn(kSharedListChanges),
                         CaseNameOf<&SharedListChangeCase::name>());

// A list held by the kept one, the document that made it and copies of
// it: it stays as it was for each while any holds it, whatever order they
// let it go in (the last frees it: the sanitizer tells a list freed while
// held, or never), and the last one changes it.
struct ListHoldersCase {
    const char* name;
    std::vector<int> letGo;  // holders by index: 0 the kept one, 1 the first, 2 a copy, 3 assigned, 4 moved
};

const ListHoldersCase kListHolders[] = {
    {"KeptFirst", {0, 1, 2, 3}},
    {"FirstFirst", {1, 0, 3, 2}},
    {"CopiesFirst", {2, 3, 4, 0}},
    {"MovedLast", {3, 2, 1, 0}},
    {"KeptAndCopiesFirst", {0, 2, 3, 4}},
};

class ListHoldersTest : public ::testing::TestWithParam<ListHoldersCase> {};

TEST_P(ListHoldersTest, KeepTheListUntilTheLastLetsItGo) {
    const std::vector<UID> uids = {UID(3), UID(5), UID(7)};
    docmodel::SharedUIDList::Kept kept;
    docmodel::SharedUIDList first;
    first.Assign(uids, nullptr);
    first.Share(kept, true);
    ASSERT_TRUE(kept);
    docmodel::SharedUIDList copy = first, assigned, moving = first, moved;
    assigned.Assign({UID(9)}, nullptr);
    assigned = copy;
    const docmodel::SharedUIDList& same = assigned;
    assigned = same;  // to itself: held as it was
    moved = std::move(moving);
    docmodel::SharedUIDList* lists[] = {nullptr, &first, &copy, &assigned, &moved};
    std::vector<bool> held = {true, true, true, true, true};
    for (int holder : GetParam().letGo) {
        if (holder == 0)
            kept.reset();
        else
            lists[holder]->Assign({}, nullptr);
        held[static_cast<size_t>(holder)] = false;
        if (held[0]) {
            EXPECT_EQ(uids, *kept);
        }
        for (int other = 1; other < 5; ++other) {
            if (held[static_cast<size_t>(other)]) {
                EXPECT_EQ(uids, lists[other]->Get()) << other;
            } else {
                EXPECT_TRUE(lists[other]->empty()) << other;
            }
        }
    }
    // the one left holds the list alone and changes it
    int last = 0;
    for (int other = 0; other < 5; ++other)
        if (held[static_cast<size_t>(other)]) last = other;
    ASSERT_NE(0, last);
    docmodel::SharedUIDList& alone = *lists[last];
    alone.push_back(UID(11));
    EXPECT_EQ((std::vector<UID>{UID(3), UID(5), UID(7), UID(11)}), alone.Get());
}

INSTANTIATE_TEST_SUITE_P(Orders, ListHoldersTest, ::testing::ValuesIn(kListHolders),
                         CaseNameOf<&ListHoldersCase::name>());

// An empty list holds no block and reads as empty; an unequal list is not
// shared with the kept one.
TEST(SharedUIDListTest, HoldsNoBlockWhileEmptyAndSharesOnlyAnEqualList) {
    docmodel::SharedUIDList none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());
    docmodel::SharedUIDList::Kept kept;
    none.Share(kept, true);
    EXPECT_FALSE(kept);  // an empty list is not kept
    docmodel::SharedUIDList made;
    made.Assign({UID(2), UID(4)}, nullptr);
    made.Share(kept, true);
    ASSERT_TRUE(kept);
    docmodel::SharedUIDList other;
    other.Assign({UID(2), UID(6)}, kept);
    EXPECT_FALSE(other.SharesWith(made));
    other.Share(kept, false);
    EXPECT_FALSE(other.SharesWith(made));
    EXPECT_EQ((std::vector<UID>{UID(2), UID(6)}), other.Get());
    EXPECT_NE(other, made);
    other.Assign({UID(2), UID(4)}, nullptr);
    EXPECT_EQ(other, made);
    other.Share(kept, false);
    EXPECT_TRUE(other.SharesWith(made));
}

// Records by UID, held apart from the first one on: an empty table is a
// pointer that answers nothing; records made out of order are walked in
// UID order and each keeps its place while others come and go.
TEST(RecordMapTest, HoldsNothingUntilItsFirstRecordThenKeepsEachInPlace) {
    docmodel::RecordMap<SectionInfo> records;
    EXPECT_EQ(sizeof(void*), sizeof(records));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(records.begin(), records.end());
    EXPECT_EQ(nil, records.Get(7));
    EXPECT_EQ(0u, records.erase(7));
    const uint32 uids[] = {9, 3, 5000, 5};
    std::vector<SectionInfo*> made;
    for (uint32 uid : uids) {
        made.push_back(&records[uid]);
        made.back()->startNumber = static_cast<int32>(uid);
    }
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i], records.Get(uids[i]));
    std::vector<uint32> walked;
    for (const auto& e : records) walked.push_back(e.first);
    EXPECT_EQ((std::vector<uint32>{3, 5, 9, 5000}), walked);
    EXPECT_EQ(1u, records.erase(9));
    EXPECT_EQ(nil, records.Get(9));
    EXPECT_EQ(made[1], records.Get(3));
    EXPECT_EQ(5000, records.Get(5000)->startNumber);
    EXPECT_EQ(3u, records.size());
    docmodel::RecordMap<SectionInfo> moved(std::move(records));
    EXPECT_EQ(made[3], moved.Get(5));
}

// ---------------------------------------------------------------- the tables' room

namespace {
// What a document's spread, page, layer and spread layer tables hold, and
// the records they have room for.
struct TableRoom {
    size_t spreads, pages, layers, spreadLayers;
    size_t spreadsRoom, pagesRoom, layersRoom, spreadLayersRoom;
};

TableRoom RoomOf(const UIDRef& doc) {
    const docmodel::Doc* d = docmodel::FindDoc(doc);
    return TableRoom{d->spreadRecs.size(),         d->pageRecs.size(),         d->layerRecs.size(),
                     d->spreadLayerRecs.size(),    d->spreadRecs.capacity(),   d->pageRecs.capacity(),
                     d->layerRecs.capacity(),      d->spreadLayerRecs.capacity()};
}

// Each table has room for what it holds and no more.
void ExpectNoSpareRoom(const TableRoom& r) {
    EXPECT_EQ(r.spreads, r.spreadsRoom) << "spreads";
    EXPECT_EQ(r.pages, r.pagesRoom) << "pages";
    EXPECT_EQ(r.layers, r.layersRoom) << "layers";
    EXPECT_EQ(r.spreadLayers, r.spreadLayersRoom) << "spread layers";
}

// A document's list held in its record while short (its spreads) has no
// block then, and room for its UIDs alone once longer.
void ExpectNoSpareRoomIn(const docmodel::FewUIDList& list) {
    if (list.size() <= docmodel::FewUIDList::kInline)
        EXPECT_TRUE(list.IsInline()) << list.size();
    else
        EXPECT_EQ(list.size(), list.capacity());
}

struct NewDocumentCase {
    const char* name;
    int32 pages;
};

const NewDocumentCase kNewDocuments[] = {
    {"OnePage", 1},
    {"TwoPages", 2},
    {"ElevenPages", 11},
};

class NewDocumentRoomTest : public DocumentTest, public ::testing::WithParamInterface<NewDocumentCase> {};

// The pages of the document in order, with the spread layers of each spread
// by the layer list.
void ExpectSpreadLayersInLayerOrder(const UIDRef& doc) {
    const docmodel::Doc* d = docmodel::FindDoc(doc);
    std::vector<UID> spreads(d->masters.begin(), d->masters.end());
    spreads.insert(spreads.end(), d->spreads.begin(), d->spreads.end());
    for (UID spread : spreads) {
        const UIDRef ref(doc.GetDataBase(), spread);
        ASSERT_EQ(d->layers.size(), d->spreadRecs.Get(spread.Get())->spreadLayers.size());
        for (size_t i = 0; i < d->layers.size(); ++i) {
            const UID sl = HostLayers::GetSpreadLayer(ref, UIDRef(doc.GetDataBase(), d->layers[i]));
            ASSERT_TRUE(sl.IsValid());
            EXPECT_EQ(sl, d->spreadRecs.Get(spread.Get())->spreadLayers[i]);
            EXPECT_EQ(d->layers[i], HostLayers::GetDocumentLayer(UIDRef(doc.GetDataBase(), sl)));
        }
    }
}

// A new document's tables are made with room for its spreads, pages,
// layers and spread layers, known ahead, and no more.
TEST_P(NewDocumentRoomTest, ANewDocumentsTablesHaveRoomForItsRecordsAlone) {
    NewDocumentOptions options;
    options.pageCount = GetParam().pages;
    const UIDRef doc = NewDoc(options);
    const size_t spreads = static_cast<size_t>(GetParam().pages) + 1;  // and the master
    const TableRoom room = RoomOf(doc);
    EXPECT_EQ(spreads, room.spreads);
    EXPECT_EQ(spreads, room.pages);
    EXPECT_EQ(2u, room.layers);
    EXPECT_EQ(2 * spreads, room.spreadLayers);
    ExpectNoSpareRoom(room);
    const docmodel::Doc* d = docmodel::FindDoc(doc);
    ExpectNoSpareRoomIn(d->spreads);
    EXPECT_EQ(d->layers.size(), d->layers.capacity());
    EXPECT_EQ(GetParam().pages, HostPages::CountPages(doc));
    ExpectSpreadLayersInLayerOrder(doc);
}

INSTANTIATE_TEST_SUITE_P(Pages, NewDocumentRoomTest, ::testing::ValuesIn(kNewDocuments),
                         CaseNameOf<&NewDocumentCase::name>());

// What a publishing run does to a new document: a page added and taken away
// again, three layers made.
void BuildAsAPublishingRun(const UIDRef& doc) {
    const UIDRef last(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, HostSpreads::CountSpreads(doc) - 1));
    const UIDList added = HostPages::CreatePages(last, -1, 1);
    ASSERT_EQ(1, added.Length());
    ASSERT_EQ(kSuccess, HostPages::DeletePage(UIDRef(doc.GetDataBase(), added.First())));
    for (const char* name : {"Default", "Notes", "Guides"})
        ASSERT_TRUE(HostLayers::CreateLayer(doc, PMString(name)).IsValid());
}
}  // namespace

// A document written to its file gives back the room its tables grew
// beyond their records; what they hold stays as it was, in its file too.
TEST_F(DocumentTest, ASavedDocumentsTablesGiveBackTheirSpareRoom) {
    const UIDRef doc = NewDoc();
    BuildAsAPublishingRun(doc);
    const TableRoom grown = RoomOf(doc);
    EXPECT_EQ((std::vector<size_t>{2, 2, 5, 10}),
              (std::vector<size_t>{grown.spreads, grown.pages, grown.layers, grown.spreadLayers}));
    ASSERT_LT(grown.spreadLayers, grown.spreadLayersRoom);  // grown by doubling
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(File("built.indd"))));
    const TableRoom saved = RoomOf(doc);
    ExpectNoSpareRoom(saved);
    const docmodel::Doc* d = docmodel::FindDoc(doc);
    EXPECT_EQ(d->layers.size(), d->layers.capacity());  // grown from two to five
    ExpectNoSpareRoomIn(d->spreads);
    EXPECT_EQ((std::vector<size_t>{2, 2, 5, 10}),
              (std::vector<size_t>{saved.spreads, saved.pages, saved.layers, saved.spreadLayers}));
    ExpectSpreadLayersInLayerOrder(doc);
    // a page made after it grows the tables again; the next save gives back
    // that room too
    const UIDRef last(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0));
    ASSERT_EQ(1, HostPages::CreatePages(last, -1, 1).Length());
    EXPECT_EQ(3u, RoomOf(doc).spreads);
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocument(doc));
    ExpectNoSpareRoom(RoomOf(doc));
    ExpectSpreadLayersInLayerOrder(doc);
    const UIDRef again = SaveAndReopen(doc, "again.indd");
    EXPECT_EQ(2, HostPages::CountPages(again));
    EXPECT_EQ(5, HostLayers::CountLayers(again));
    ExpectSpreadLayersInLayerOrder(again);
}

// What a document built as a publishing run builds it costs on the heap
// once saved: its tables hold no spare room.
TEST_F(DocumentTest, ABuiltAndSavedDocumentHoldsNoSpareRoom) {
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    // 2,606; about 60 more with its layers in a vector, its name look-ups two pointers each and its XML
    // structure's child room one more; about 120 more with its record tables' counts in words; about 290 more with its name
    // look-ups its own, not shared with other documents'; about 270 more with its labels, spread layers'
    // children and short lists in vectors; about 370 more with a copy of its name and the text's rarely
    // used tables in its records, 1,900 more with names and labels in the records; 6,843 with spare room
    const double kBuiltDocumentBytes = 2700;
    int made = 0;
    auto build = [&] {
        const UIDRef doc = NewDoc();
        BuildAsAPublishingRun(doc);
        ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(File("built" + std::to_string(made++) + ".indd"))));
    };
    build();
    EXPECT_LE(HeapPerCall(20, build), kBuiltDocumentBytes);
}

// The allocations a new document makes: each of its tables is allocated
// once, with room for all it holds.
TEST_F(DocumentTest, ANewDocumentAllocatesEachTableOnce) {
    if (AllocationsMade() < 0) GTEST_SKIP() << "allocations are counted in sanitizer builds only";
    const double kNewDocumentAllocations = 36;  // 34; 38 with the style and swatch lists its own; 47.25 with the tables
    // grown record by record
    NewDoc();
    const int documents = 20;
    const long long before = AllocationsMade();
    for (int i = 0; i < documents; ++i) NewDoc();
    const double perDocument = static_cast<double>(AllocationsMade() - before) / documents;
    EXPECT_LE(perDocument, kNewDocumentAllocations);
}

// ---------------------------------------------------------------- canonical paths

namespace {
// A path and the form the host keeps of it: "{dir}" stands for a fresh
// folder (with a folder "real" and a link "link" to it), "{cwd}" for the
// working folder and "{parent}" for its parent.
struct CanonicalPathCase {
    const char* name;
    const char* path;
    const char* canonical;
};

const CanonicalPathCase kCanonicalPaths[] = {
    {"AbsoluteAndNormal", "{dir}/a.indd", "{dir}/a.indd"},
    {"TrailingSeparator", "{dir}/real/", "{dir}/real/"},
    {"DotComponent", "{dir}/./a.indd", "{dir}/a.indd"},
    {"DotAtTheEnd", "{dir}/real/.", "{dir}/real/"},
    {"DotDotComponent", "{dir}/real/../a.indd", "{dir}/a.indd"},
    {"DotDotAtTheEnd", "{dir}/real/..", "{dir}/"},
    {"DotDotAndTrailingSeparator", "{dir}/real/x/../", "{dir}/real/"},
    {"DoubledSeparators", "{dir}//real///a.indd", "{dir}/real/a.indd"},
    {"DotDotAboveTheRoot", "/../a.indd", "/a.indd"},
    {"TheRoot", "/", "/"},
    {"TwoSeparatorsAlone", "//", "//"},
    {"NamesWithDots", "{dir}/.a/..b/c./...", "{dir}/.a/..b/c./..."},
    {"SymlinkedFolderKept", "{dir}/link/a.indd", "{dir}/link/a.indd"},
    {"DotDotAfterASymlinkIsLexical", "{dir}/link/../a.indd", "{dir}/a.indd"},
    {"NonASCII", "{dir}/\xC3\x9Cn\xC3\xAF/\xE6\x96\x87\xE6\x9B\xB8.indd", "{dir}/\xC3\x9Cn\xC3\xAF/\xE6\x96\x87\xE6\x9B\xB8.indd"},
    {"NonASCIIWithDotDot", "{dir}/\xC3\x9Cn\xC3\xAF/./../\xC3\xA9.indd", "{dir}/\xC3\xA9.indd"},
    {"Relative", "a.indd", "{cwd}/a.indd"},
    {"RelativeWithDots", "./real/../a.indd", "{cwd}/a.indd"},
    {"RelativeAboveTheWorkingFolder", "../a.indd", "{parent}/a.indd"},
    {"RelativeTrailingSeparator", "real/", "{cwd}/real/"},
    {"RelativeDot", ".", "{cwd}/"},
    {"Empty", "", ""},
};

class CanonicalPathTest : public ::testing::TestWithParam<CanonicalPathCase> {
protected:
    void SetUp() override {
        std::filesystem::create_directory(fDir.File("real"));
        std::filesystem::create_directory_symlink(fDir.File("real"), fDir.File("link"));
    }
    // The text with its placeholders filled in.
    std::string Fill(std::string text) const {
        const std::string cwd = std::filesystem::current_path().string();
        const std::pair<std::string, std::string> fills[] = {
            {"{dir}", fDir.Path()}, {"{cwd}", cwd}, {"{parent}", cwd.substr(0, cwd.rfind('/'))}};
        for (const auto& f : fills)
            for (size_t at = text.find(f.first); at != std::string::npos; at = text.find(f.first))
                text.replace(at, f.first.size(), f.second);
        return text;
    }

    TempDir fDir;
};

TEST_P(CanonicalPathTest, MakesThePathAbsoluteAndNormalAsTheLibraryDoes) {
    const std::string path = Fill(GetParam().path), canonical = Fill(GetParam().canonical);
    EXPECT_EQ(canonical, docmodel::CanonicalPath(path));
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    EXPECT_EQ(ec ? path : absolute.lexically_normal().string(), docmodel::CanonicalPath(path));
    // a path given back itself is its canonical form; one that is its
    // canonical form is given back itself (but for "//", which the library
    // keeps as it is)
    std::string made;
    const std::string& of = docmodel::CanonicalPathOf(path, made);
    EXPECT_EQ(canonical, of);
    if (&of == &path) {
        EXPECT_EQ(canonical, path);
    }
    if (!path.empty() && path != "//") {
        EXPECT_EQ(path == canonical, &of == &path);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, CanonicalPathTest, ::testing::ValuesIn(kCanonicalPaths),
                         CaseNameOf<&CanonicalPathCase::name>());
}  // namespace
