// The worked examples of docs/project-file.md, run as the page shows them:
// their marked blocks (the project file, the commands and what they print)
// are read from the page itself, so that the page and the test cannot
// drift apart. The commands run twice in a folder of their own beside a
// copy of the sample's files the page copies there (a picture, the
// contents master), with the layout-host built beside the tests first on
// the PATH (as the page asks for the one `make demo` built) and a cache
// root of their own: each run exits 0, leaves the files the page names,
// prints what the page shows and nothing on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ShellCommand.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The fenced block that follows the line "<!-- worked-example: NAME -->"
// in the text, without its fences; "" when there is none.
std::string MarkedBlock(const std::string& text, const std::string& name) {
    const std::string marker = "<!-- worked-example: " + name + " -->\n";
    const size_t at = text.find(marker);
    if (at == std::string::npos) return "";
    const size_t open = at + marker.size();
    if (text.compare(open, 3, "```") != 0) return "";
    const size_t first = text.find('\n', open);
    const size_t close = text.find("\n```", first);
    if (first == std::string::npos || close == std::string::npos) return "";
    return text.substr(first + 1, close - first);
}

// Runs the commands with bash in the folder (stopping at the first that
// fails), the bin folder first on the PATH, killed after ten minutes.
ShellRun RunCommands(const std::string& folder, const std::string& bin, const std::string& cache,
                     const std::string& script) {
    return RunShellCommand("cd " + Quote(folder) + " && PATH=" + Quote(bin) + ":\"$PATH\" LAYOUT_HOST_CACHE=" +
                               Quote(cache) + " timeout -s KILL 600 bash -e " + Quote(script),
                           cache + "/commands.err");
}

// Every occurrence of `from` in the text replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A worked example of the page: its marked blocks, the folder under build/
// its commands work in, the sample's files copied there first, and the
// files its commands leave (the PDF first).
struct WorkedExample {
    const char* name;
    const char* project;  // the marker of the project file, also its name
    const char* commands;
    const char* output;
    const char* folder;
    std::vector<const char*> copied;  // from samples/catalog
    std::vector<const char*> made;
};

void PrintTo(const WorkedExample& example, std::ostream* out) { *out << example.name; }

const WorkedExample kWorkedExamples[] = {
    {"Leaflet", "leaflet.xml", "commands", "output", "leaflet", {"garden.png"}, {"leaflet.pdf", "page-1.png"}},
    // the contents that flow onto a page of the sample's B-Contents
    {"ContentsThatFlow",
     "range.xml",
     "range-commands",
     "range-output",
     "range",
     {"contents-master.indd"},
     {"range.pdf", "contents-01.png", "contents-02.png"}},
};

class DocsExample : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(DocsExample, TheProjectFileWorkedExampleRunsTwiceAsWritten) {
    const WorkedExample& example = GetParam();
    const std::string page = ReadFileText(SourceDir() + "/docs/project-file.md");
    const std::string project = MarkedBlock(page, example.project);
    const std::string commands = MarkedBlock(page, example.commands);
    const std::string shown = MarkedBlock(page, example.output);
    ASSERT_NE("", project) << "no marked project file " << example.project << " in docs/project-file.md";
    ASSERT_NE("", commands) << "no marked commands " << example.commands << " in docs/project-file.md";
    ASSERT_NE("", shown) << "no marked output " << example.output << " in docs/project-file.md";

    TempDir cache, work;
    const std::string folder = fs::canonical(work.Path()).string() + "/build/" + example.folder;
    fs::create_directories(folder);
    ASSERT_TRUE(WriteFileText(folder + "/" + example.project, project));
    for (const char* file : example.copied)
        fs::copy_file(SourceDir() + "/samples/catalog/" + file, folder + "/" + file);
    const std::string script = work.File("commands.sh");
    ASSERT_TRUE(WriteFileText(script, commands));
    const char* bin = std::getenv("ZX_BIN_DIR");
    const std::string binDir = fs::absolute(bin ? bin : ".").string();

    // The page shows the files under /path/to/checkout.
    const std::string expected = ReplaceAll(shown, "/path/to/checkout/build/" + std::string(example.folder), folder);
    for (int run = 1; run <= 2; ++run) {
        const ShellRun r = RunCommands(folder, binDir, cache.Path(), script);
        EXPECT_EQ(0, r.exitCode) << "run " << run << ": " << r.err;
        EXPECT_EQ(expected, r.out) << "run " << run;
        EXPECT_EQ("", r.err) << "run " << run;
        for (const char* file : example.made)
            EXPECT_TRUE(fs::is_regular_file(folder + "/" + file)) << file << ", run " << run;
    }
    // The named PDF is the only one: the runs did not pile up PDFs.
    int pdfs = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) pdfs += e.path().extension() == ".pdf";
    EXPECT_EQ(1, pdfs);
}

INSTANTIATE_TEST_SUITE_P(Pages, DocsExample, ::testing::ValuesIn(kWorkedExamples),
                         [](const ::testing::TestParamInfo<WorkedExample>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
