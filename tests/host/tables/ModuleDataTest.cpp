// Every module's data of a document goes with the document, however it
// ends: closed, dumped from its file, or refused while read after the
// modules have read their sections.
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "CaseName.h"
#include "DocumentFile.h"
#include "Interactive.h"
#include "Tables.h"
#include "TablesOfContents.h"
#include "TextTestSupport.h"

namespace {

using nlohmann::json;

// A module read after every other: it refuses a file whose section of it
// says so, and keeps nothing.
class RefusingModule : public IDocumentModule {
public:
    const char* GetSectionName() const override { return "zzRefusing"; }
    size_t CountDocumentsHeld() const override { return 0; }
    void WriteSection(const UIDRef&, DocumentSectionWriter&) override {}
    bool ReadSection(const UIDRef&, const DocumentSectionReader&) override { return false; }
};

RefusingModule gRefusingModule;

struct ModuleDataCase {
    const char* label;
    const char* section;                                        // the module's section name
    void (*give)(const UIDRef& document, const UIDRef& story);  // gives the document the module's data
};

const ModuleDataCase kModuleDataCases[] = {
    {"TablesOfContents", "tablesOfContents",
     [](const UIDRef& document, const UIDRef&) {
         TOCStyleInfo info;
         info.name = PMString("Chapters");
         EXPECT_TRUE(HostTablesOfContents::CreateStyle(document, info).IsValid());
     }},
    {"Tables", "tables",
     [](const UIDRef&, const UIDRef& story) {
         EXPECT_TRUE(HostTables::InsertTable(story, 0, 2, 2, 0, 0, 10, 20, kInvalidUID).IsValid());
     }},
    {"Text", "text",
     [](const UIDRef& document, const UIDRef& story) {
         EXPECT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("words")));
         EXPECT_TRUE(HostTextStyles::CreateStyle(document, kParagraphStyleKind, PMString("Body")).IsValid());
     }},
    {"Interactive", "interactive",
     [](const UIDRef& document, const UIDRef&) {
         ScriptRun run;
         run.file = "run.js";
         HostScripts::RecordRun(document, run);
         EXPECT_EQ(1u, HostScripts::GetDocumentRuns(document).size());
     }},
};

class ModuleDataTest : public TextTest, public ::testing::WithParamInterface<ModuleDataCase> {
protected:
    void SetUp() override {
        TextTest::SetUp();
        HostDocumentFile::RegisterModule(&gRefusingModule);
    }
    static IDocumentModule* ModuleOf(const char* section) {
        for (IDocumentModule* m : HostDocumentFile::GetModules())
            if (std::string(m->GetSectionName()) == section) return m;
        return nil;
    }
    // The modules that keep data of documents no longer open: "" for none.
    static std::string HoldingModules() {
        std::string holding;
        for (IDocumentModule* m : HostDocumentFile::GetModules())
            if (m->CountDocumentsHeld() > size_t(HostDocuments::GetDocumentCount()))
                holding += std::string(m->GetSectionName()) + " ";
        return holding;
    }
    // The document file of `from` whole, with its modules' section `section` set to `value`.
    std::string WriteWithSection(const std::string& from, const std::string& name, const char* section,
                                 const json& value) {
        std::string text;
        EXPECT_TRUE(HostDocumentFile::GetWholeFileText(IDFile(from), &text));
        json whole = json::parse(text);
        whole["modules"][section] = value;
        const std::string path = fDir->File(name);
        std::ofstream(path, std::ios::binary) << whole.dump();
        return path;
    }
};

TEST_P(ModuleDataTest, GoesWithTheDocumentHoweverItEnds) {
    IDocumentModule* module = ModuleOf(GetParam().section);
    ASSERT_NE(nil, module);
    ASSERT_EQ(&gRefusingModule, HostDocumentFile::GetModules().back());  // read last
    GetParam().give(fDoc, StoryOf(Frame(10, 10, 300, 300)));
    EXPECT_EQ(1u, module->CountDocumentsHeld());
    const std::string file = fDir->File("data.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(fDoc, IDFile(file)));

    // closed
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(fDoc));
    ASSERT_EQ(0, HostDocuments::GetDocumentCount());
    EXPECT_EQ("", HoldingModules());

    // read for its dump
    std::string dump;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(file), &dump));
    EXPECT_EQ("", HoldingModules());

    // refused once every module read its section, and refused at its text section
    const std::string refused =
        WriteWithSection(file, "refused.indd", gRefusingModule.GetSectionName(), json::object());
    const std::string damagedText = WriteWithSection(file, "damaged.indd", "text", json::array());
    for (const std::string& path : {refused, damagedText}) {
        ErrorCode error = kSuccess;
        EXPECT_FALSE(HostDocuments::OpenDocument(IDFile(path), &error).GetDataBase()) << path;
        EXPECT_EQ(kNotADocumentError, error);
        EXPECT_EQ("", HoldingModules()) << path;
    }
    EXPECT_EQ(0u, HostDocumentFile::GetReadFailure().rfind("modules.text.", 0)) << HostDocumentFile::GetReadFailure();

    // the file itself still opens, its data in the module while it is open
    ErrorCode error = kFailure;
    fDoc = HostDocuments::OpenDocument(IDFile(file), &error);
    ASSERT_EQ(kSuccess, error);
    EXPECT_EQ(1u, module->CountDocumentsHeld());
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(fDoc));
    EXPECT_EQ("", HoldingModules());
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleDataTest, ::testing::ValuesIn(kModuleDataCases),
                         CaseNameOf<&ModuleDataCase::label>());

}  // namespace
