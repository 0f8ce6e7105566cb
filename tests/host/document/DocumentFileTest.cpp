// The document file: everything written opens again with the same dump;
// the dump's form; plug-in data of persistent implementations; signals.
#include "DocumentTestSupport.h"
#include "TestItemData.h"
#include "CaseName.h"
#include "DocFileFields.h"
#include "FileJSON.h"
#include "Fonts.h"
#include "Styles.h"
#include "Swatches.h"
#include "TextModel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// A document with one of everything the dump shows.
UIDRef BuildRichDocument(DocumentTest& t, const std::string& imagePath) {
    UIDRef doc = HostDocuments::NewDocument();
    UIDRef page = UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
    HostLabels::SetLabel(doc, PMString("QuorvaneID"), PMString("doc-1"));
    HostLabels::SetPlainLabel(page, PMString("page label"));
    HostLabels::SetLabel(page, PMString("QuorvaneID"), PMString("page-1"));
    UID notes = HostLayers::CreateLayer(doc, PMString("Notes"), kFalse, kTrue, kFalse);
    UID c = HostSwatches::CreateColor(doc, PMString("Brand"), kPMCsRGB, {1, 0.5, 0});
    HostSwatches::AddSwatch(UIDRef(doc.GetDataBase(), c));
    UID unnamed = HostSwatches::CreateColor(doc, PMString(), kPMCsCMYK, {0, 1, 1, 0});
    PMRect pb = HostPages::GetPageBoundsInPasteboard(page);
    auto at = [&](PMReal l, PMReal t2, PMReal r, PMReal b) {
        return PMRect(pb.Left() + l, pb.Top() + t2, pb.Left() + r, pb.Top() + b);
    };
    UIDRef rect(doc.GetDataBase(), HostPageItems::CreateRectangle(page, at(10, 20, 110, 70)));
    HostPageItems::SetName(rect, PMString("box"));
    HostLabels::SetLabel(rect, PMString("QuorvaneFieldname"), PMString("Title"));
    HostAppearance::SetFillColor(UIDList(rect), UIDRef(doc.GetDataBase(), unnamed));
    HostAppearance::SetFillTint(UIDList(rect), 40);
    HostGeometry::Rotate(UIDList(rect), HostGeometry::GetCenter(rect), 30);
    HostAppearance::SetLockedDirect(rect, kTrue);
    UIDRef a(doc.GetDataBase(), HostPageItems::CreateEllipse(page, at(200, 200, 260, 230)));
    UIDRef b(doc.GetDataBase(), HostPageItems::CreateTextFrame(page, at(300, 200, 500, 400), 3, 12));
    UIDList group(a);
    group.Append(b.GetUID());
    HostPageItems::Group(group);
    UIDRef second(doc.GetDataBase(), HostPageItems::CreateTextFrame(page, at(300, 420, 500, 600)));
    HostStories::LinkFrames(b, second);
    HostLayers::SetActiveLayer(UIDRef(doc.GetDataBase(), notes));
    UIDRef note(doc.GetDataBase(), HostPageItems::CreateRectangle(page, at(1.23456, 2, 3, 4)));
    HostAppearance::SetStrokeColor(UIDList(note), UIDRef(doc.GetDataBase(), c));
    WritePNG(imagePath, 50, 25);
    HostImages::PlaceFileInNewFrame(page, IDFile(imagePath), at(10, 500, 100, 600));
    UIDRef guideLayer(doc.GetDataBase(),
                      HostLayers::GetSpreadLayer(UIDRef(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0)),
                                                 UIDRef(doc.GetDataBase(), notes)));
    GuideData g;
    g.position = pb.Top() + 28.35;
    g.page = page.GetUID();
    HostGuides::CreateGuide(guideLayer, g);
    UID master = HostMasters::CreateMasterSpread(doc, PMString("B"), PMString("Two"), 2);
    HostPages::CreatePages(UIDRef(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0)), -1, 1,
                           UIDRef(doc.GetDataBase(), master));
    (void)t;
    return doc;
}

}  // namespace

class DocumentFileTest : public DocumentTest {};

TEST_F(DocumentFileTest, ADocumentOpensAgainWithTheSameDump) {
    UIDRef doc = BuildRichDocument(*this, File("pic.png"));
    std::string before = HostDocumentFile::DumpDocument(doc);
    ASSERT_FALSE(before.empty());
    UIDRef again = SaveAndReopen(doc, "rich.indd");
    ASSERT_TRUE(HostDocuments::IsDocument(again));
    std::string after = HostDocumentFile::DumpDocument(again);
    // the name follows the file; everything else is the same
    nlohmann::json jb = nlohmann::json::parse(before), ja = nlohmann::json::parse(after);
    EXPECT_EQ("Untitled-1", jb["name"]);
    EXPECT_EQ("rich.indd", ja["name"]);
    jb.erase("name");
    ja.erase("name");
    EXPECT_EQ(jb.dump(2), ja.dump(2));
    // the file dump equals the open document's, and saving again changes nothing
    std::string fromFile;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(File("rich.indd")), &fromFile));
    EXPECT_EQ(after, fromFile);
    ASSERT_EQ(kSuccess, HostDocuments::SaveACopy(again, IDFile(File("rich2.indd"))));
    std::string second;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(File("rich2.indd")), &second));
    nlohmann::json j2 = nlohmann::json::parse(second);
    EXPECT_EQ("rich2.indd", j2["name"]);
    j2.erase("name");
    EXPECT_EQ(ja.dump(2), j2.dump(2));
}

TEST_F(DocumentFileTest, TheDumpShowsWhatTheIssueLists) {
    UIDRef doc = BuildRichDocument(*this, File("pic.png"));
    nlohmann::json j = nlohmann::json::parse(HostDocumentFile::DumpDocument(doc));
    EXPECT_EQ("document", j["type"]);
    EXPECT_EQ("doc-1", j["labels"]["keyed"]["QuorvaneID"]);
    EXPECT_EQ(nlohmann::json::array({612.0, 792.0}), j["pageSize"]);
    ASSERT_EQ(2u, j["layers"].size());
    EXPECT_EQ("Notes", j["layers"][0]["name"]);  // front-most first
    EXPECT_EQ(false, j["layers"][0]["visible"]);
    EXPECT_EQ(true, j["layers"][0]["active"]);
    EXPECT_EQ("Brand", j["swatches"].back()["name"]);
    EXPECT_EQ("RGB", j["swatches"].back()["space"]);
    EXPECT_EQ(2u, j["masters"].size());
    ASSERT_EQ(2u, j["pages"].size());
    EXPECT_EQ("2", j["pages"][1]["number"]);
    EXPECT_EQ("B-Two", j["pages"][1]["master"]);
    const nlohmann::json& p = j["pages"][0];
    EXPECT_EQ("A-Master", p["master"]);
    EXPECT_EQ("page label", p["labels"]["plain"]);
    ASSERT_EQ(1u, p["guides"].size());
    EXPECT_EQ(28.35, p["guides"][0]["position"]);
    const nlohmann::json& items = p["items"];
    ASSERT_EQ(5u, items.size());
    // back to front: Layer 1 (box, group, second frame), then Notes
    EXPECT_EQ("Rectangle", items[0]["kind"]);
    EXPECT_EQ("box", items[0]["name"]);
    EXPECT_EQ(nlohmann::json::array({10.0, 20.0, 110.0, 70.0}), items[0]["bounds"]);
    EXPECT_EQ(30.0, items[0]["rotation"]);
    EXPECT_EQ(true, items[0]["locked"]);
    EXPECT_EQ("c=0;m=100;y=100;k=0;", items[0]["fill"]["color"]);
    EXPECT_EQ(40.0, items[0]["fill"]["tint"]);
    EXPECT_EQ("Group", items[1]["kind"]);
    ASSERT_EQ(2u, items[1]["children"].size());
    EXPECT_EQ("TextFrame", items[1]["children"][1]["kind"]);
    EXPECT_EQ(0, items[1]["children"][1]["thread"]["index"]);
    EXPECT_EQ(2, items[1]["children"][1]["thread"]["length"]);
    EXPECT_EQ(items[1]["children"][1]["story"], items[2]["story"]);
    // Notes (in front): the small rectangle, then the image frame
    EXPECT_EQ("Notes", items[3]["layer"]);
    EXPECT_EQ(1.235, items[3]["bounds"][0]);  // at most three decimals
    EXPECT_EQ("Brand", items[3]["stroke"]["color"]);
    EXPECT_EQ("ImageFrame", items[4]["kind"]);
    ASSERT_EQ(1u, items[4]["children"].size());
    EXPECT_EQ("Image", items[4]["children"][0]["kind"]);
    EXPECT_EQ("normal", items[4]["children"][0]["link"]["state"]);
}

// The file is written as it is made, its XML structure node by node; its
// text is still exactly that of the whole JSON dumped without white space.
struct FileTextCase {
    const char* name;
    const char* xml;  // nullptr: no import
    int colours = 0;  // made besides the new document's (their UIDs of one to four digits)
};

class DocumentFileTextTest : public DocumentTest, public ::testing::WithParamInterface<FileTextCase> {};

TEST_P(DocumentFileTextTest, TheFileIsItsJSONDumpedWithoutWhiteSpace) {
    UIDRef doc = NewDoc();
    if (GetParam().xml) {
        ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, GetParam().xml));
    }
    for (int i = 0; i < GetParam().colours; ++i) {
        const UID c = HostSwatches::CreateColor(
            doc, PMString(("Colour " + std::to_string(i)).c_str()), i % 2 ? kPMCsRGB : kPMCsCMYK,
            i % 2 ? std::vector<PMReal>{0.1, 0.2, 0.3} : std::vector<PMReal>{0.4, 0.3, 0.2, 0.1});
        ASSERT_TRUE(c.IsValid()) << i;
        if (i % 3 == 0) {
            ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(UIDRef(doc.GetDataBase(), c))) << i;
        }
    }
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(File("text.indd"))));
    const std::string text = ReadFileText(File("text.indd"));
    const nlohmann::json j = nlohmann::json::parse(text);
    EXPECT_EQ(text, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    ASSERT_TRUE(j.contains("xml"));
    EXPECT_TRUE(j["xml"].is_object());
    const nlohmann::json whole = nlohmann::json::parse(ReadWholeFileText(File("text.indd")));
    ASSERT_TRUE(whole.contains("xml"));
    EXPECT_TRUE(whole["xml"].is_object());
}

const FileTextCase kFileTexts[] = {
    {"NoImport", nullptr},
    {"OneElement", "<Root/>"},
    {"Nested", "<Root a=\"1\" b=\"x&quot;y\">text<Child>\xC3\xA9\t\"q\"</Child><Child/>tail<![CDATA[<c>]]></Root>"},
    {"ManyColours", nullptr, 1200},
};

INSTANTIATE_TEST_SUITE_P(Structures, DocumentFileTextTest, ::testing::ValuesIn(kFileTexts),
                         CaseNameOf<&FileTextCase::name>());

// A document file holds what differs from a base document: documents near
// the base and far from it (what the base holds taken away, lists grown and
// cut short) open again the same, and save again to the same bytes.
struct BaseCase {
    const char* name;
    void (*edit)(const UIDRef& doc);
};

void AddLayers(const UIDRef& doc) {
    for (const char* name : {"Default", "Notes", "Guides"}) HostLayers::CreateLayer(doc, PMString(name));
}

const BaseCase kBaseCases[] = {
    {"NewDocument", [](const UIDRef&) {}},
    {"LayersOfThePublishingRun", &AddLayers},
    {"ALayerTakenAway",
     [](const UIDRef& doc) {
         AddLayers(doc);
         HostLayers::DeleteLayer(UIDRef(doc.GetDataBase(), HostLayers::FindLayer(doc, PMString("Notes"))));
     }},
    {"SwatchesEditedAndAdded",
     [](const UIDRef& doc) {
         const UIDRef cyan(doc.GetDataBase(), HostSwatches::FindSwatch(doc, PMString("Cyan")));
         HostSwatches::EditColor(cyan, kPMCsRGB, {0.5, 0.25, 1.0});
         const UIDRef added(doc.GetDataBase(),
                            HostSwatches::CreateColor(doc, PMString("Added"), kPMCsCMYK, {0.1, 0.2, 0.3, 0.4}));
         EXPECT_EQ(kSuccess, HostSwatches::AddSwatch(added));
     }},
    {"PagesAdded",
     [](const UIDRef& doc) {
         AddLayers(doc);
         HostPages::CreatePages(UIDRef(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0)), -1, 3, UIDRef::gNull);
     }},
    {"XMLImported",
     [](const UIDRef& doc) {
         AddLayers(doc);
         EXPECT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<Root a=\"1\"><Child/>text<Child>more</Child></Root>"));
     }},
};

class BaseDocumentTest : public DocumentTest, public ::testing::WithParamInterface<BaseCase> {};

TEST_P(BaseDocumentTest, OpensAgainTheSameAndSavesTheSameBytes) {
    UIDRef doc = NewDoc();
    GetParam().edit(doc);
    nlohmann::json before = nlohmann::json::parse(HostDocumentFile::DumpDocument(doc));
    const UIDRef again = SaveAndReopen(doc, "base.indd");
    ASSERT_TRUE(HostDocuments::IsDocument(again));
    nlohmann::json after = nlohmann::json::parse(HostDocumentFile::DumpDocument(again));
    before.erase("name");
    after.erase("name");
    EXPECT_EQ(before.dump(2), after.dump(2));
    ASSERT_EQ(kSuccess, HostDocuments::SaveACopy(again, IDFile(File("copy.indd"))));
    EXPECT_EQ(ReadFileText(File("base.indd")), ReadFileText(File("copy.indd")));
    // the whole file is larger than what is written
    EXPECT_LT(ReadFileText(File("base.indd")).size(), ReadWholeFileText(File("base.indd")).size());
}

INSTANTIATE_TEST_SUITE_P(Documents, BaseDocumentTest, ::testing::ValuesIn(kBaseCases), CaseNameOf<&BaseCase::name>());

// The styles of a new document are the base's and stay out of its file;
// styles changed after such a save, and the same change in the next new
// document, are written (never taken for the base's), and each file opens
// again as its document stood.
struct StyleEditCase {
    const char* name;
    void (*edit)(const UIDRef& doc);
    bool written;  // the styles are in the file after the change
};

UIDRef DefaultStyle(const UIDRef& doc, StyleKind kind) {
    return UIDRef(doc.GetDataBase(), HostTextStyles::GetDefaultStyle(doc, kind));
}

AttributeBossList PointSize(double points) {
    AttributeBossList list;
    list.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(points));
    return list;
}

const StyleEditCase kStyleEdits[] = {
    {"AnAttributeChanged",
     [](const UIDRef& doc) {
         const UIDRef root(doc.GetDataBase(), HostTextStyles::GetRootStyle(doc, kParagraphStyleKind));
         EXPECT_EQ(kSuccess, HostTextStyles::AddStyleAttributes(root, PointSize(40)));
     },
     true},
    {"AnAttributeSetToItsOwnValue",
     [](const UIDRef& doc) {
         const UIDRef root(doc.GetDataBase(), HostTextStyles::GetRootStyle(doc, kParagraphStyleKind));
         const AttrValue* size = HostTextStyles::GetAttributes(root).FindValue(kTextAttrPointSizeBoss);
         ASSERT_NE(nullptr, size);
         EXPECT_EQ(kSuccess, HostTextStyles::AddStyleAttributes(root, PointSize(size->GetReal())));
     },
     false},
    {"AStyleAdded",
     [](const UIDRef& doc) {
         EXPECT_TRUE(HostTextStyles::CreateStyle(doc, kCharacterStyleKind, PMString("Added"), PointSize(9)).IsValid());
     },
     true},
    {"AStyleRenamed",
     [](const UIDRef& doc) {
         const UIDRef style = DefaultStyle(doc, kParagraphStyleKind);
         StyleInfo info;
         ASSERT_TRUE(HostTextStyles::GetStyleInfo(style, &info));
         info.name = PMString("Renamed");
         EXPECT_EQ(kSuccess, HostTextStyles::EditStyle(style, info, HostTextStyles::GetAttributes(style)));
     },
     true},
    {"AnExportTagSet",
     [](const UIDRef& doc) {
         HostTextStyles::SetExportTag(DefaultStyle(doc, kParagraphStyleKind), PMString("EPUB"), PMString("p"));
     },
     true},
};

class SavedAsBaseTest : public DocumentTest {
protected:
    // Whether the file holds the member at the key path (else it is the base's).
    bool Writes(const std::string& path, std::initializer_list<const char*> keys) {
        const nlohmann::json file = nlohmann::json::parse(ReadFileText(path));
        const nlohmann::json* at = &file;
        for (const char* key : keys) {
            if (!at->is_object() || !at->contains(key)) return false;
            at = &(*at)[key];
        }
        return true;
    }
    bool WritesStyles(const std::string& path) { return Writes(path, {"modules", "text", "styles"}); }
    // The document's dump, without its name.
    std::string DumpOf(const UIDRef& doc) {
        nlohmann::json dump = nlohmann::json::parse(HostDocumentFile::DumpDocument(doc));
        dump.erase("name");
        return dump.dump(2);
    }
    // Saves the document (as the file, when given), opens the file again
    // and checks it against the document; the document stays open.
    void ExpectOpensAgainTheSame(const UIDRef& doc, const std::string& path, bool saveAs) {
        ASSERT_EQ(kSuccess,
                  saveAs ? HostDocuments::SaveDocumentAs(doc, IDFile(path)) : HostDocuments::SaveDocument(doc));
        ErrorCode e = kFailure;
        const std::string copy = path + ".copy.indd";
        ASSERT_TRUE(WriteFileText(copy, ReadFileText(path)));
        const UIDRef again = HostDocuments::OpenDocument(IDFile(copy), &e);
        ASSERT_EQ(kSuccess, e);
        EXPECT_EQ(DumpOf(doc), DumpOf(again));
        HostDocuments::CloseDocument(again);
    }
};

class StyleEditTest : public SavedAsBaseTest, public ::testing::WithParamInterface<StyleEditCase> {};

TEST_P(StyleEditTest, EachSaveOpensAgainAsItsDocumentStood) {
    const std::string first = File("first.indd"), second = File("second.indd"), third = File("third.indd");
    const UIDRef doc = NewDoc();
    ExpectOpensAgainTheSame(doc, first, true);
    EXPECT_FALSE(WritesStyles(first));
    GetParam().edit(doc);
    ExpectOpensAgainTheSame(doc, first, false);
    EXPECT_EQ(GetParam().written, WritesStyles(first));
    // the same change in a new document, right after one whose styles were the base's
    const UIDRef next = NewDoc();
    ExpectOpensAgainTheSame(next, second, true);
    GetParam().edit(next);
    ExpectOpensAgainTheSame(next, second, true);
    EXPECT_EQ(GetParam().written, WritesStyles(second));
    // and a new document after that is the base's again
    const UIDRef last = NewDoc();
    ExpectOpensAgainTheSame(last, third, true);
    EXPECT_FALSE(WritesStyles(third));
}

INSTANTIATE_TEST_SUITE_P(Styles, StyleEditTest, ::testing::ValuesIn(kStyleEdits), CaseNameOf<&StyleEditCase::name>());

// The objects of a document that is just the base document (a file that
// holds nothing else) are the base's and stay out of its file; the next
// such document, with objects added, taken away or replaced, writes its
// own, and each opens again as it stood.
struct ObjectEditCase {
    const char* name;
    void (*edit)(const UIDRef& doc);
};

void DeleteLayer(const UIDRef& doc, const char* name) {
    EXPECT_EQ(kSuccess, HostLayers::DeleteLayer(UIDRef(doc.GetDataBase(), HostLayers::FindLayer(doc, PMString(name)))));
}

const ObjectEditCase kObjectEdits[] = {
    {"ALayerAdded", [](const UIDRef& doc) { HostLayers::CreateLayer(doc, PMString("Added")); }},
    {"ALayerTakenAway", [](const UIDRef& doc) { DeleteLayer(doc, "Notes"); }},
    {"ALayerReplaced",
     [](const UIDRef& doc) {
         DeleteLayer(doc, "Notes");
         HostLayers::CreateLayer(doc, PMString("Notes"));
     }},
    {"ASwatchAdded",
     [](const UIDRef& doc) {
         EXPECT_EQ(kSuccess,
                   HostSwatches::AddSwatch(UIDRef(
                       doc.GetDataBase(), HostSwatches::CreateColor(doc, PMString("Added"), kPMCsRGB, {0, 0, 1}))));
     }},
};

class ObjectEditTest : public SavedAsBaseTest, public ::testing::WithParamInterface<ObjectEditCase> {};

TEST_P(ObjectEditTest, EachSaveOpensAgainAsItsDocumentStood) {
    auto openBase = [&](const std::string& name) {
        EXPECT_TRUE(WriteFileText(File(name), R"({"base":1,"format":"layout-host-document","version":3})"));
        ErrorCode e = kFailure;
        const UIDRef doc = HostDocuments::OpenDocument(IDFile(File(name)), &e);
        EXPECT_EQ(kSuccess, e);
        return doc;
    };
    const UIDRef doc = openBase("base-a.indd");
    ExpectOpensAgainTheSame(doc, File("first.indd"), true);
    ASSERT_FALSE(Writes(File("first.indd"), {"objects"})) << ReadFileText(File("first.indd"));
    const UIDRef next = openBase("base-b.indd");
    GetParam().edit(next);
    ExpectOpensAgainTheSame(next, File("second.indd"), true);
    EXPECT_TRUE(Writes(File("second.indd"), {"objects"}));
    // and the first, changed the same way, saved again
    GetParam().edit(doc);
    ExpectOpensAgainTheSame(doc, File("first.indd"), false);
    EXPECT_TRUE(Writes(File("first.indd"), {"objects"}));
}

INSTANTIATE_TEST_SUITE_P(Objects, ObjectEditTest, ::testing::ValuesIn(kObjectEdits),
                         CaseNameOf<&ObjectEditCase::name>());

// Files of the earlier versions open, and saved in the current version
// they open again the same, in less than half the bytes: the first version
// (indented, every field present), the second (defaults left out, whole).
struct EarlierFileCase {
    const char* name;
    const char* path;  // from the source tree
    int version;
};

const EarlierFileCase kEarlierFiles[] = {
    {"FirstVersion", "/samples/catalog/master.indd", 1},
    {"SecondVersion", "/tests/host/document/files/version2.indd", 2},
};

class EarlierFileTest : public DocumentTest, public ::testing::WithParamInterface<EarlierFileCase> {};

TEST_P(EarlierFileTest, OpensAndSavesTheSame) {
    const char* source = std::getenv("ZX_TEST_SOURCE_DIR");
    ASSERT_NE(nullptr, source);
    const std::string original = std::string(source) + GetParam().path;
    ASSERT_EQ(GetParam().version, nlohmann::json::parse(ReadFileText(original))["version"]);
    const std::string copy = File("earlier.indd");
    ASSERT_TRUE(WriteFileText(copy, ReadFileText(original)));
    ErrorCode e = kFailure;
    const UIDRef doc = HostDocuments::OpenDocument(IDFile(copy), &e);
    ASSERT_EQ(kSuccess, e);
    nlohmann::json before = nlohmann::json::parse(HostDocumentFile::DumpDocument(doc));
    const UIDRef again = SaveAndReopen(doc, "current.indd");
    ASSERT_TRUE(HostDocuments::IsDocument(again));
    nlohmann::json after = nlohmann::json::parse(HostDocumentFile::DumpDocument(again));
    EXPECT_EQ(HostDocumentFile::kVersion, nlohmann::json::parse(ReadFileText(File("current.indd")))["version"]);
    EXPECT_LT(ReadFileText(File("current.indd")).size(), ReadFileText(original).size() / 2);
    before.erase("name");
    after.erase("name");
    EXPECT_EQ(before.dump(2), after.dump(2));
}

INSTANTIATE_TEST_SUITE_P(Versions, EarlierFileTest, ::testing::ValuesIn(kEarlierFiles),
                         CaseNameOf<&EarlierFileCase::name>());

// Saving writes the file only when the document changed since it was last
// written or read, or its file is no longer as it was then; what the file
// holds afterwards is always the document.
struct SaveCase {
    const char* name;
    // What happens between the first save and the second; gives the
    // document to save.
    UIDRef (*between)(const UIDRef& doc, const std::string& path);
    bool writes;
};

class SaveTest : public DocumentTest, public ::testing::WithParamInterface<SaveCase> {};

ino_t InodeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_P(SaveTest, WritesOnlyWhatChanged) {
    UIDRef doc = BuildRichDocument(*this, File("pic.png"));
    const std::string path = File("saved.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path)));
    doc = GetParam().between(doc, path);
    ASSERT_TRUE(HostDocuments::IsDocument(doc));
    const ino_t before = InodeOf(path);
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocument(doc));
    EXPECT_EQ(GetParam().writes, InodeOf(path) != before);
    EXPECT_FALSE(HostDocuments::IsModified(doc));
    std::string fromFile;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(path), &fromFile));
    EXPECT_EQ(HostDocumentFile::DumpDocument(doc), fromFile);
}

const SaveCase kSaves[] = {
    {"Unchanged", [](const UIDRef& doc, const std::string&) { return doc; }, false},
    {"OpenedAgainUnchanged",
     [](const UIDRef& doc, const std::string& path) {
         HostDocuments::CloseDocument(doc);
         return HostDocuments::OpenDocument(IDFile(path));
     },
     false},
    {"SavedAgain",
     [](const UIDRef& doc, const std::string&) {
         HostDocuments::SaveDocument(doc);
         return doc;
     },
     false},
    {"ANewSwatch",
     [](const UIDRef& doc, const std::string&) {
         HostSwatches::AddSwatch(
             UIDRef(doc.GetDataBase(), HostSwatches::CreateColor(doc, PMString("Added"), kPMCsRGB, {0, 0, 1})));
         return doc;
     },
     true},
    {"AnItemMoved",
     [](const UIDRef& doc, const std::string&) {
         const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
         const UIDRef box(doc.GetDataBase(), HostPageItems::CreateRectangle(page, PMRect(0, 0, 10, 10)));
         HostDocuments::SaveDocument(doc);
         HostGeometry::Move(UIDList(box), 5, 7);
         return doc;
     },
     true},
    {"TheFileDeleted",
     [](const UIDRef& doc, const std::string& path) {
         std::remove(path.c_str());
         return doc;
     },
     true},
    {"TheFileReplaced",
     [](const UIDRef& doc, const std::string& path) {
         const std::string other = path + ".other";
         std::FILE* f = std::fopen(other.c_str(), "wb");
         std::fputs("{}", f);
         std::fclose(f);
         std::rename(other.c_str(), path.c_str());
         return doc;
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Saves, SaveTest, ::testing::ValuesIn(kSaves), CaseNameOf<&SaveCase::name>());

// A thread keeps the tables of its last saves with what they wrote, and
// writes a table that is the same again as it wrote it then. Documents
// changed one way and then nearly the same way (each table in turn) are
// saved one after the other: the second's file is the one a thread that
// kept nothing writes, and a third changed as the first writes the first's.
struct KeptTableCase {
    const char* name;
    void (*first)(const UIDRef& doc);
    void (*second)(const UIDRef& doc);
};

UIDRef FirstPage(const UIDRef& doc) { return UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, 0)); }

void AddColor(const UIDRef& doc, PMReal blue) {
    const UID c = HostSwatches::CreateColor(doc, PMString("Added"), kPMCsRGB, {0, 0, blue});
    ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(UIDRef(doc.GetDataBase(), c)));
}

void AddGuide(const UIDRef& doc, PMReal position) {
    const UID layer = HostLayers::CreateLayer(doc, PMString("Guides"));
    const UIDRef sl = UIDRef(doc.GetDataBase(),
                             HostLayers::GetSpreadLayer(UIDRef(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0)),
                                                        UIDRef(doc.GetDataBase(), layer)));
    GuideData g;
    g.position = position;
    g.page = FirstPage(doc).GetUID();
    ASSERT_TRUE(HostGuides::CreateGuide(sl, g).IsValid());
}

const KeptTableCase kKeptTables[] = {
    {"NothingThenAColour", [](const UIDRef&) {}, [](const UIDRef& doc) { AddColor(doc, 1); }},
    {"AColourThenAnother", [](const UIDRef& doc) { AddColor(doc, 1); }, [](const UIDRef& doc) { AddColor(doc, 0.5); }},
    {"AColourThenTheSameOutOfTheList", [](const UIDRef& doc) { AddColor(doc, 1); },
     [](const UIDRef& doc) {
         HostSwatches::CreateColor(doc, PMString("Added"), kPMCsRGB, {0, 0, 1});
     }},
    {"ALayerThenAnother", [](const UIDRef& doc) { HostLayers::CreateLayer(doc, PMString("Added")); },
     [](const UIDRef& doc) { HostLayers::CreateLayer(doc, PMString("Other")); }},
    {"APageSizeThenAnother",
     [](const UIDRef& doc) { ASSERT_EQ(kSuccess, HostPages::SetPageSize(FirstPage(doc), 400, 600)); },
     [](const UIDRef& doc) { ASSERT_EQ(kSuccess, HostPages::SetPageSize(FirstPage(doc), 400, 601)); }},
    {"PageLabelsThenOthers",
     [](const UIDRef& doc) { HostLabels::SetLabel(FirstPage(doc), PMString("k"), PMString("v")); },
     [](const UIDRef& doc) { HostLabels::SetLabel(FirstPage(doc), PMString("k"), PMString("w")); }},
    {"AGuideThenAnother", [](const UIDRef& doc) { AddGuide(doc, 40); }, [](const UIDRef& doc) { AddGuide(doc, 41); }},
    {"ASectionStartThenAnother",
     [](const UIDRef& doc) {
         ASSERT_EQ(kSuccess,
                   HostSections::SetStartNumber(UIDRef(doc.GetDataBase(), HostSections::GetNthSection(doc, 0)), 7));
     },
     [](const UIDRef& doc) {
         ASSERT_EQ(kSuccess,
                   HostSections::SetStartNumber(UIDRef(doc.GetDataBase(), HostSections::GetNthSection(doc, 0)), 8));
     }},
    {"AnObjectStyleThenAnother", [](const UIDRef& doc) { HostStyles::CreateObjectStyle(doc, PMString("Boxed")); },
     [](const UIDRef& doc) { HostStyles::CreateObjectStyle(doc, PMString("Boxes")); }},
    {"NothingThenNoPageShuffle", [](const UIDRef&) {},
     [](const UIDRef& doc) { HostPreferences::SetAllowPageShuffle(doc, kFalse); }},
    {"AnActiveLayerThenTheFirst",
     [](const UIDRef& doc) {
         HostLayers::SetActiveLayer(UIDRef(doc.GetDataBase(), HostLayers::CreateLayer(doc, PMString("Added"))));
     },
     [](const UIDRef& doc) { HostLayers::CreateLayer(doc, PMString("Added")); }},
    {"AMasterThenAnother",
     [](const UIDRef& doc) { HostMasters::CreateMasterSpread(doc, PMString("B"), PMString("Two"), 2); },
     [](const UIDRef& doc) { HostMasters::CreateMasterSpread(doc, PMString("C"), PMString("Two"), 2); }},
    // the text section: the base's, then changed in each of its parts
    {"NothingThenAFont", [](const UIDRef&) {},
     [](const UIDRef& doc) { EXPECT_TRUE(HostFonts::FindFamily(doc, PMString("Added Sans"), kTrue).IsValid()); }},
    {"NothingThenALanguage", [](const UIDRef&) {},
     [](const UIDRef& doc) { EXPECT_TRUE(HostLanguages::AddLanguage(doc, PMString("French")).IsValid()); }},
    {"NothingThenAParagraphStyle", [](const UIDRef&) {},
     [](const UIDRef& doc) {
         EXPECT_TRUE(HostTextStyles::CreateStyle(doc, kParagraphStyleKind, PMString("Added")).IsValid());
     }},
    {"NothingThenAnotherDefaultStyle", [](const UIDRef&) {},
     [](const UIDRef& doc) {
         const UID was = HostTextStyles::GetDefaultStyle(doc, kParagraphStyleKind);
         UID other = kInvalidUID;
         for (int32 i = 0; i < HostTextStyles::CountStyles(doc, kParagraphStyleKind); ++i)
             if (HostTextStyles::GetNthStyle(doc, kParagraphStyleKind, i) != was)
                 other = HostTextStyles::GetNthStyle(doc, kParagraphStyleKind, i);
         ASSERT_TRUE(other.IsValid());
         EXPECT_EQ(kSuccess, HostTextStyles::SetDefaultStyle(doc, kParagraphStyleKind, other));
     }},
    {"NothingThenAnObjectStyle", [](const UIDRef&) {},
     [](const UIDRef& doc) { HostStyles::CreateObjectStyle(doc, PMString("Boxed")); }},
    {"NothingThenAStory", [](const UIDRef&) {},
     [](const UIDRef& doc) {
         EXPECT_TRUE(HostPageItems::CreateTextFrame(FirstPage(doc), PMRect(0, 0, 200, 300)).IsValid());
     }},
    {"AParagraphStyleThenAnother",
     [](const UIDRef& doc) {
         EXPECT_TRUE(HostTextStyles::CreateStyle(doc, kParagraphStyleKind, PMString("Added")).IsValid());
     },
     [](const UIDRef& doc) {
         EXPECT_TRUE(HostTextStyles::CreateStyle(doc, kParagraphStyleKind, PMString("Other")).IsValid());
     }},
};

class KeptTableTest : public DocumentTest, public ::testing::WithParamInterface<KeptTableCase> {
protected:
    // A new document changed by `edit`, saved as the file.
    void Save(void (*edit)(const UIDRef&), const std::string& path) {
        const UIDRef doc = NewDoc();
        edit(doc);
        EXPECT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path)));
        HostDocuments::CloseDocument(doc);
    }
};

TEST_P(KeptTableTest, TheFileIsTheOneWrittenWithNothingKept) {
    Save(GetParam().first, File("first.indd"));
    Save(GetParam().second, File("second.indd"));
    Save(GetParam().first, File("third.indd"));
    std::thread fresh([&] { Save(GetParam().second, File("fresh.indd")); });
    fresh.join();
    const std::string second = ReadFileText(File("second.indd"));
    EXPECT_EQ(ReadFileText(File("fresh.indd")), second);
    EXPECT_NE(ReadFileText(File("first.indd")), second);
    EXPECT_EQ(ReadFileText(File("first.indd")), ReadFileText(File("third.indd")));
}

INSTANTIATE_TEST_SUITE_P(Tables, KeptTableTest, ::testing::ValuesIn(kKeptTables), CaseNameOf<&KeptTableCase::name>());

// Files are written through a temporary file beside them, whose path is
// made on the stack when short: paths of every length near that room and
// far beyond it are written, open again, and leave nothing else beside.
TEST_F(DocumentFileTest, FilesOfShortAndLongPathsAreWrittenWhole) {
    const UIDRef doc = NewDoc();
    for (const size_t length : {size_t(40), size_t(1000), size_t(1010), size_t(1024), size_t(3000)}) {
        std::string dir = File("long");
        while (dir.size() + 12 < length) dir += "/" + std::string(std::min<size_t>(200, length - dir.size() - 12), 'd');
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/a.indd";
        ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path))) << path.size();
        // the document is open under the file's name: the file opens as a copy
        ErrorCode e = kFailure;
        const std::string copy = dir + "/b.indd";
        ASSERT_TRUE(WriteFileText(copy, ReadFileText(path)));
        const UIDRef opened = HostDocuments::OpenDocument(IDFile(copy), &e);
        EXPECT_EQ(kSuccess, e) << path.size();
        if (opened.GetDataBase()) HostDocuments::CloseDocument(opened);
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(2u, files) << path.size();
        std::filesystem::remove(copy);
    }
    HostDocuments::CloseDocument(doc);
}

TEST_F(DocumentFileTest, DumpFileRefusesWhatIsNotADocumentOrBook) {
    ASSERT_TRUE(WriteFileText(File("x.indd"), "{\"format\":\"layout-host-document\",\"version\":1}"));
    const struct {
        std::string path;
        ErrorCode error;
    } cases[] = {{File("missing.indd"), kFileNotFoundError},
                 {File("x.indd"), kNotADocumentError},
                 {fDir->Path(), kNotARegularFileError}};
    for (const auto& c : cases) {
        std::string out = "unchanged";
        ErrorCode e = kSuccess;
        EXPECT_FALSE(HostDocumentFile::DumpFile(IDFile(c.path), &out, &e)) << c.path;
        EXPECT_EQ(c.error, e) << c.path;
        EXPECT_EQ("unchanged", out);
    }
    EXPECT_EQ(std::string(), HostDocumentFile::DumpDocument(UIDRef()));
}

// A thread's kept lists and buffers go while the thread ends; what its other
// values' destructors do after that (make a document, save it) is done
// without them, and the file is the same as one saved before.
TEST_F(DocumentFileTest, ADocumentIsMadeAndSavedWhileItsThreadEnds) {
    struct SaveWhenGone {
        std::string path;
        ErrorCode* result = nil;
        ~SaveWhenGone() {
            if (!result) return;
            const UIDRef doc = HostDocuments::NewDocument();
            *result = HostDocuments::SaveDocumentAs(doc, IDFile(path));
            HostDocuments::CloseDocument(doc);
        }
    };
    ErrorCode before = kFailure, late = kFailure;
    std::thread worker([&] {
        // made first, so destroyed after what the saves below keep
        thread_local SaveWhenGone whenGone;
        whenGone.path = File("late.indd");
        whenGone.result = &late;
        const UIDRef doc = HostDocuments::NewDocument();
        before = HostDocuments::SaveDocumentAs(doc, IDFile(File("before.indd")));
        HostDocuments::CloseDocument(doc);
    });
    worker.join();
    ASSERT_EQ(kSuccess, before);
    ASSERT_EQ(kSuccess, late);
    std::string a, b;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(File("before.indd")), &a));
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(File("late.indd")), &b));
    nlohmann::json ja = nlohmann::json::parse(a), jb = nlohmann::json::parse(b);
    ja.erase("name");
    jb.erase("name");
    EXPECT_EQ(ja.dump(2), jb.dump(2));
}

// Files that are not regular files are refused before anything is read: a
// FIFO without a writer would block for ever, a device never ends.
TEST_F(DocumentFileTest, NonRegularFilesAreRefusedAtOnce) {
    const std::string fifo = File("pipe.indd");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> paths = {fifo, fDir->Path()};
    for (const char* device : {"/dev/zero", "/dev/null"})
        if (access(device, R_OK) == 0) paths.push_back(device);
    for (const std::string& path : paths) {
        ErrorCode e = kSuccess;
        EXPECT_FALSE(HostDocumentFile::DumpFile(IDFile(path), nil, &e)) << path;
        EXPECT_EQ(kNotARegularFileError, e) << path;
        e = kSuccess;
        EXPECT_EQ(UIDRef::gNull, HostDocuments::OpenDocument(IDFile(path), &e)) << path;
        EXPECT_EQ(kNotARegularFileError, e) << path;
        e = kSuccess;
        EXPECT_EQ(UIDRef::gNull, HostBooks::OpenBook(IDFile(path), &e)) << path;
        EXPECT_EQ(kNotARegularFileError, e) << path;
        EXPECT_FALSE(HostDocumentFile::IsDocumentFile(IDFile(path))) << path;
    }
}

TEST_F(DocumentFileTest, FilesAboveTheSizeLimitAreRefused) {
    EXPECT_EQ(int64(1) << 30, HostDocumentFile::GetFileSizeLimit());
    const UIDRef doc = HostDocuments::NewDocument();
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(File("a.indd"))));
    HostDocuments::CloseDocument(doc);
    const UIDRef book = HostBooks::NewBook(IDFile(File("b.indb")));
    ASSERT_EQ(kSuccess, HostBooks::SaveBook(book));
    HostBooks::CloseBook(book);
    const int64 docSize = FileUtils::GetFileSize(IDFile(File("a.indd")));
    const int64 bookSize = FileUtils::GetFileSize(IDFile(File("b.indb")));
    ASSERT_GT(docSize, 0);
    ASSERT_GT(bookSize, 0);

    struct Restore {
        ~Restore() { HostDocumentFile::SetFileSizeLimit(0); }
    } restore;
    HostDocumentFile::SetFileSizeLimit(std::min(docSize, bookSize) - 1);
    ErrorCode e = kSuccess;
    EXPECT_FALSE(HostDocumentFile::DumpFile(IDFile(File("a.indd")), nil, &e));
    EXPECT_EQ(kFileTooLargeError, e);
    EXPECT_EQ(UIDRef::gNull, HostDocuments::OpenDocument(IDFile(File("a.indd")), &e));
    EXPECT_EQ(kFileTooLargeError, e);
    EXPECT_EQ(UIDRef::gNull, HostBooks::OpenBook(IDFile(File("b.indb")), &e));
    EXPECT_EQ(kFileTooLargeError, e);

    // At the limit the files open.
    HostDocumentFile::SetFileSizeLimit(std::max(docSize, bookSize));
    const UIDRef again = HostDocuments::OpenDocument(IDFile(File("a.indd")), &e);
    EXPECT_EQ(kSuccess, e);
    EXPECT_NE(UIDRef::gNull, again);
    HostDocuments::CloseDocument(again);
    const UIDRef bookAgain = HostBooks::OpenBook(IDFile(File("b.indb")), &e);
    EXPECT_EQ(kSuccess, e);
    HostBooks::CloseBook(bookAgain);
    HostDocumentFile::SetFileSizeLimit(0);
    EXPECT_EQ(HostDocumentFile::kDefaultFileSizeLimit, HostDocumentFile::GetFileSizeLimit());
}

// A save that cannot write its file whole (a full disk, here a sink that
// takes so many bytes and then fails) reports the failure, leaves the file
// as it was and no temporary file beside it.
struct FailedWriteCase {
    const char* name;
    size_t taken;     // bytes the sink takes before it fails
    bool shortWrite;  // the last bytes taken come as a short write, the next write fails
};

class FailedWriteTest : public DocumentTest, public ::testing::WithParamInterface<FailedWriteCase> {
protected:
    static size_t sLeft;
    static bool sShort;
    // Takes what is left of its allowance, then fails with "no space".
    static ssize_t WriteUntilFull(int fd, const void* bytes, size_t count) {
        if (sLeft == 0) {
            errno = ENOSPC;
            return -1;
        }
        if (count > sLeft && !sShort) {
            sLeft = 0;
            errno = ENOSPC;
            return -1;
        }
        const size_t n = std::min(count, sLeft);
        const ssize_t written = ::write(fd, bytes, n);
        if (written > 0) sLeft -= static_cast<size_t>(written);
        return written;
    }
    void TearDown() override {
        hostfile::SetFileWriteFunction(nullptr);
        DocumentTest::TearDown();
    }
};
size_t FailedWriteTest::sLeft = 0;
bool FailedWriteTest::sShort = false;

TEST_P(FailedWriteTest, LeavesTheEarlierFileWhole) {
    UIDRef doc = NewDoc();
    const UIDRef frame = Ref(doc, HostPageItems::CreateTextFrame(Page(doc, 0), PMRect(0, 0, 200, 300)));
    const UIDRef story = Ref(doc, HostStories::GetStory(frame));
    std::string words;
    while (words.size() < 300000) words += "words of a long story that runs past the writer's buffer. ";
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString(words.c_str())));
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(File("story.indd"))));
    const std::string before = ReadFileText(File("story.indd"));
    ASSERT_GT(before.size(), words.size());

    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("A changed start. ")));
    sLeft = GetParam().taken;
    sShort = GetParam().shortWrite;
    hostfile::SetFileWriteFunction(&WriteUntilFull);
    EXPECT_NE(kSuccess, HostDocuments::SaveDocument(doc));
    hostfile::SetFileWriteFunction(nullptr);

    EXPECT_EQ(before, ReadFileText(File("story.indd")));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(fDir->Path()))
        if (e.path().filename() != "story.indd") left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();

    // With room again the save goes through.
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocument(doc));
    EXPECT_NE(before, ReadFileText(File("story.indd")));
}

const FailedWriteCase kFailedWrites[] = {
    {"AtTheFirstByte", 0, false},
    {"AfterTheFirstBuffer", 1 << 16, false},
    {"MidwayThroughAShortWrite", 100000, true},
    {"NearTheEnd", 290000, true},
};

INSTANTIATE_TEST_SUITE_P(Disks, FailedWriteTest, ::testing::ValuesIn(kFailedWrites),
                         CaseNameOf<&FailedWriteCase::name>());

// A host with the document tests' plug-in.
class PluginDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostOptions options;
        options.cacheRoot = fDir.Path();
        const char* bin = std::getenv("ZX_BIN_DIR");
        options.plugins.push_back(std::string(bin ? bin : ".") + "/DocTestPlugIn.so");
        std::string error;
        ASSERT_TRUE(HostApplication::Get().Start(options, &error)) << error;
    }
    void TearDown() override { HostApplication::Get().Quit(); }
    TempDir fDir;
};

TEST_F(PluginDataTest, PersistentPluginDataIsSavedAndCopied) {
    UIDRef doc = HostDocuments::NewDocument();
    UIDRef item(doc.GetDataBase(), HostPageItems::CreateRectangle(
                                       UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, 0)), PMRect(0, 0, 10, 10)));
    {
        InterfacePtr<ITestItemData> data(item, IID_ITESTITEMDATA);
        ASSERT_TRUE(data);
        data->Set(PMString("item data"));
        InterfacePtr<ITestItemData> docData(doc, IID_ITESTITEMDATA);
        ASSERT_TRUE(docData);
        docData->Set(PMString("document data"));
    }
    UIDRef copy(doc.GetDataBase(), HostPageItems::Duplicate(item));
    {
        InterfacePtr<ITestItemData> data(copy, IID_ITESTITEMDATA);
        ASSERT_TRUE(data);
        EXPECT_EQ(PMString("item data"), data->Get());
    }
    std::string path = fDir.File("plugin.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path)));
    HostDocuments::CloseDocument(doc);
    UIDRef again = HostDocuments::OpenDocument(IDFile(path));
    ASSERT_TRUE(HostDocuments::IsDocument(again));
    InterfacePtr<ITestItemData> data(UIDRef(again.GetDataBase(), item.GetUID()), IID_ITESTITEMDATA);
    ASSERT_TRUE(data);
    EXPECT_EQ(PMString("item data"), data->Get());
    InterfacePtr<ITestItemData> docData(again, IID_ITESTITEMDATA);
    EXPECT_EQ(PMString("document data"), docData->Get());
}

// Each responder hears the signals its class serves: every one without a
// service provider, only those its provider lists with one.
TEST_F(PluginDataTest, RespondersHearTheDocumentSignalsTheyServe) {
    UIDRef doc = HostDocuments::NewDocument();
    std::string path = fDir.File("signals.indd");
    HostDocuments::SaveDocumentAs(doc, IDFile(path));
    HostDocuments::CloseDocument(doc);
    HostDocuments::OpenDocument(IDFile(path));
    HostDocuments::CloseAll();
    EXPECT_EQ(
        "E0C:Untitled-1\n7F0160:signals.indd\nE19:signals.indd\nE0E:signals.indd\nonly E0E:signals.indd\n"
        "E19:signals.indd\n",
        ReadFileText(fDir.File(kTestSignalLogName)));
}

// ---------------------------------------------------------------- labels

namespace {
// Labels as their keys and values in UTF-16 (a lone surrogate among them).
struct LabelsCase {
    const char* name;
    std::vector<std::pair<std::u16string, std::u16string>> keyed;
    std::u16string plain;
};

const LabelsCase kLabels[] = {
    {"None", {}, u""},
    {"PlainOnly", {}, u"plain text"},
    {"ASCIIKeys", {{u"QuorvaneID", u"12"}, {u"FlowName", u"main"}, {u"a", u""}}, u"p"},
    {"PatchKeys", {{u"$value", u"v"}, {u"$length", u"3"}, {u"x", u"y"}}, u""},
    {"NonASCIIKeysInByteOrder", {{u"\u00e9t\u00e9", u"1"}, {u"\ue000", u"2"}, {u"\ufffd", u"3"}, {u"z", u"4"}}, u""},
    {"KeysWithPairs", {{u"\U0001F600", u"pair"}, {u"\uffff", u"last"}, {u"\ue000", u"private"}}, u"\U0001F600"},
    {"KeysWrittenAlike",
     {{std::u16string{0xD800}, u"high"}, {std::u16string{0xDC00}, u"low"}, {u"\ufffd", u"replacement"}},
     u""},
    {"LongKeys",
     {{std::u16string(40, u'k'), u"long"}, {std::u16string(33, u'\u00e9'), u"longer"}, {u"k", u"short"}},
     u""},
    {"LoneSurrogateValues",
     {{u"k", std::u16string{0xD800, 'a'}}, {u"l", std::u16string{'b', 0xDFFF}}},
     std::u16string{0xDBFF}},
};

docmodel::LabelStore StoreOf(const LabelsCase& c) {
    docmodel::LabelStore l;
    for (const auto& e : c.keyed) l.Set(PMString(e.first), PMString(e.second));
    l.SetPlain(PMString(c.plain));
    return l;
}

// The text the labels are written as: their UTF-8 keys in byte order, of
// keys written alike the last's value.
std::string ExpectedText(const docmodel::LabelStore& l) {
    nlohmann::json keyed = nlohmann::json::object();
    for (const docmodel::LabelStore::Entry& e : l) keyed[e.Key().GetUTF8String()] = e.Value().GetUTF8String();
    return nlohmann::json{{"keyed", keyed}, {"plain", l.Plain().GetUTF8String()}}.dump();
}

class LabelsTest : public ::testing::TestWithParam<LabelsCase> {};

TEST_P(LabelsTest, AreWrittenAsTheirUTF8AndComparedAsWritten) {
    const docmodel::LabelStore labels = StoreOf(GetParam());
    const std::string text = hostfile::TextOf([&](hostfile::JSONSink& out) { docmodel::WriteLabels(labels, out); });
    EXPECT_EQ(ExpectedText(labels), text);
    for (const LabelsCase& other : kLabels) {
        const docmodel::LabelStore o = StoreOf(other);
        EXPECT_EQ(ExpectedText(o) == text, docmodel::IsSameLabels(labels, o)) << other.name;
        EXPECT_EQ(ExpectedText(o) == text, docmodel::IsSameLabels(o, labels)) << other.name;
    }
    // with one more label, or one value changed (written alike only where
    // a later key written alike hides it), or a surrogate in its plain text
    std::vector<docmodel::LabelStore> changed(3, labels);
    changed[0].Set(PMString("zz"), PMString("added"));
    if (labels.HasKeys()) changed[1].begin()->Value().Append("!");
    PMString plain = labels.Plain();
    plain.AppendW(0xD800);
    changed[2].SetPlain(plain);
    for (const docmodel::LabelStore& c : changed) {
        EXPECT_EQ(ExpectedText(c) == text, docmodel::IsSameLabels(labels, c));
        EXPECT_EQ(ExpectedText(c) == text, docmodel::IsSameLabels(c, labels));
    }
    EXPECT_FALSE(docmodel::IsSameLabels(labels, changed[0]));
    EXPECT_TRUE(docmodel::IsSameLabels(labels, StoreOf(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelsTest, ::testing::ValuesIn(kLabels), CaseNameOf<&LabelsCase::name>());
}  // namespace
