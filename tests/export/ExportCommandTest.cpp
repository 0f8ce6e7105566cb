// `layout-host export FILE` as a user runs it: the three texts of a saved
// document, exactly as the printers write them.
#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include "ExportTestSupport.h"

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Outcome RunExport(const std::string& cacheRoot, const std::string& file) {
    const char* bin = std::getenv("ZX_BIN_DIR");
    const std::string command = Quote(std::string(bin ? bin : ".") + "/layout-host") + " --no-plugin --cache-root " +
                                Quote(cacheRoot) + " export " + Quote(file) + " 2>/dev/null";
    Outcome o;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return o;
    std::array<char, 4096> buf;
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) o.out.append(buf.data(), n);
    const int status = pclose(p);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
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
    EXPECT_EQ(1, RunExport(hostCache.Path(), file).exitCode);
    EXPECT_EQ(1, RunExport(hostCache.Path(), cache.File("missing.indd")).exitCode);
}

}  // namespace
