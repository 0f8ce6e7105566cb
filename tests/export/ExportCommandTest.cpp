// `layout-host export FILE` as a user runs it: the three texts of a saved
// document, exactly as the printers write them.
#include <sys/stat.h>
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
    EXPECT_EQ(3u, json.size());
    EXPECT_EQ(specs.colors, json.value("colors", std::string()));
    EXPECT_EQ(specs.layers, json.value("layers", std::string()));
    EXPECT_EQ(specs.styles, json.value("styles", std::string()));
    // The keys in the order the specifications are sent.
    EXPECT_EQ(0u, o.out.find("{\"colors\":"));
    EXPECT_LT(o.out.find("\"layers\":"), o.out.find("\"styles\":"));
}

TEST_F(ExportCommandTest, AFileThatIsNoDocumentFails) {
    const std::string file = cache.File("not-a-document.indd");
    ASSERT_TRUE(WriteFileText(file, "{\"format\": \"something else\"}"));
    TempDir hostCache;
    const Outcome foreign = RunExport(hostCache.Path(), file);
    EXPECT_EQ(1, foreign.exitCode);
    EXPECT_EQ("", foreign.out);
    EXPECT_NE(std::string::npos, foreign.err.find("is not a document of this host")) << foreign.err;
    const Outcome missing = RunExport(hostCache.Path(), cache.File("missing.indd"));
    EXPECT_EQ(1, missing.exitCode);
    EXPECT_NE(std::string::npos, missing.err.find("cannot be read")) << missing.err;
    const Outcome noFile = RunLayoutHost(hostCache.Path(), "export");
    EXPECT_EQ(2, noFile.exitCode);
    EXPECT_NE(std::string::npos, noFile.err.find("usage: layout-host export FILE")) << noFile.err;
    EXPECT_EQ(2, RunLayoutHost(hostCache.Path(), "export a b").exitCode);
}

// What is not a regular file is refused at once: a FIFO without a writer
// would block, a folder cannot be read.
TEST_F(ExportCommandTest, RefusesWhatIsNotARegularFile) {
    const std::string fifo = cache.File("pipe.indd");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    TempDir hostCache;
    for (const std::string& path : {fifo, cache.Path()}) {
        const Outcome o = RunExport(hostCache.Path(), path);
        EXPECT_EQ(1, o.exitCode) << path;
        EXPECT_EQ("", o.out) << path;
        EXPECT_NE(std::string::npos, o.err.find("not a regular file")) << o.err;
    }
}

// Without the plug-in there is no export command.
TEST_F(ExportCommandTest, IsThePluginsCommand) {
    TempDir hostCache;
    EXPECT_EQ(2, RunLayoutHost(hostCache.Path(), "export x.indd", "--no-plugin").exitCode);
}

}  // namespace
