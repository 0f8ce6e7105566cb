// What `layout-host publish` shows on a terminal while it runs: the
// documents done of their total, then each Book's closing steps, which can
// take as long as the documents.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace {

std::string Project(int documents) {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<Project><Books><Book CreateBook=\"True\" BookFilename=\"book.indb\" "
        "ExportPDF=\"True\" PDFFilename=\"book.pdf\"><Documents>\n";
    for (int i = 1; i <= documents; ++i)
        xml += "<Document Name=\"D" + std::to_string(i) + "\" QuorvaneID=\"" + std::to_string(i) +
               "\" DocFilename=\"d" + std::to_string(i) +
               ".indd\"><Pages><Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"200\" Height=\"40\">"
               "<ParagraphStyle>Words</ParagraphStyle></TextFrame></Page></Pages></Document>\n";
    return xml + "</Documents></Book></Books></Project>\n";
}

TEST(PublishProgress, OnATerminalFollowsTheDocumentsThenTheBooksClosingSteps) {
    TempDir cache, project;
    ASSERT_TRUE(WriteFileText(project.File("project.xml"), Project(3)));
    const std::string program = std::filesystem::path(PluginLibraryPath()).parent_path().string() + "/layout-host";
    // script(1) gives the run a terminal; what the run writes to it comes back here
    const std::string run = Quote(program) + " --cache-root " + Quote(cache.Path()) + " publish " +
                            Quote(project.File("project.xml"));
    const std::string command = "script -qec " + Quote(run) + " /dev/null </dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string shown;
    std::array<char, 4096> buffer;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0;) shown.append(buffer.data(), n);
    const int status = ::pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    // each in its turn, each line written over the one before
    size_t at = 0;
    for (const char* step : {"layout-host publish: document 1 of 3", "layout-host publish: document 3 of 3",
                             "layout-host publish: closing steps: numbering the pages, filling the contents",
                             "layout-host publish: closing steps: saving document ",
                             "layout-host publish: closing steps: saving the book",
                             "layout-host publish: closing steps: exporting the book to PDF"}) {
        const size_t found = shown.find(std::string("\r") + step, at);
        ASSERT_NE(found, std::string::npos) << step << " in " << shown;
        at = found;
    }
    // the result line stands alone at the end, the progress cleared
    EXPECT_NE(shown.find(project.File("book.pdf") + ";"), std::string::npos) << shown;
}

}  // namespace
