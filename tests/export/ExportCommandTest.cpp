// `layout-host export FILE` as a user runs it: the pages and the three
// texts of a saved document, exactly as the printers write them.
#include <nlohmann/json.hpp>
#include "ExportTestSupport.h"

namespace {

Outcome RunExport(const std::string& cacheRoot, const std::string& file) {
    return RunLayoutHost(cacheRoot, "export " + Quote(file));
}

using ExportCommandTest = ExportTest;

TEST_F(ExportCommandTest, PrintsTheThreeTextsOfASavedDocument) {
    BuildSpecifications(doc, ReadFixture("specifications.xml"));
    const Specifications specs = PrintSpecifications(doc);
    const std::string file = cache.File("master.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(file)));
    TempDir hostCache;
    const Outcome o = RunExport(hostCache.Path(), file);
    ASSERT_EQ(0, o.exitCode) << o.out;
    const nlohmann::json json = nlohmann::json::parse(o.out, nullptr, false);
    ASSERT_TRUE(json.is_object()) << o.out;
    EXPECT_EQ(4u, json.size());
    EXPECT_EQ(specs.colors, json.value("colors", std::string()));
    EXPECT_EQ(specs.layers, json.value("layers", std::string()));
    EXPECT_EQ(specs.styles, json.value("styles", std::string()));
    // The keys in the order the document is sent.
    EXPECT_EQ(0u, o.out.find("{\"pages\":"));
    EXPECT_LT(o.out.find("\"pages\":"), o.out.find("\"colors\":"));
    EXPECT_LT(o.out.find("\"colors\":"), o.out.find("\"layers\":"));
    EXPECT_LT(o.out.find("\"layers\":"), o.out.find("\"styles\":"));
}

TEST_F(ExportCommandTest, AFileThatIsNoDocumentFails) {
    const std::string file = cache.File("not-a-document.indd");
    ASSERT_TRUE(WriteFileText(file, "{\"format\": \"something else\"}"));
    TempDir hostCache;
    EXPECT_EQ(1, RunExport(hostCache.Path(), file).exitCode);
    EXPECT_EQ(1, RunExport(hostCache.Path(), cache.File("missing.indd")).exitCode);
    EXPECT_EQ(2, RunLayoutHost(hostCache.Path(), "export").exitCode);
    EXPECT_EQ(2, RunLayoutHost(hostCache.Path(), "export a b").exitCode);
}

}  // namespace
