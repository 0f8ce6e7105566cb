// What `layout-host publish` shows on a terminal while it runs: the
// documents done of their total, then each Book's closing steps, which can
// take as long as the documents, each line with its total: the documents
// saved and exported, and the pages of the book's PDF as they are written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CaseName.h"
#include "TestSupport.h"

namespace {

// Three documents of two pages each, in a book with its PDF, or each with
// its own PDF.
std::string Project(int documents, bool book) {
    std::string xml =
        std::string("<?xml version=\"1.0\"?>\n<Project><Books><Book ") +
        (book ? "CreateBook=\"True\" BookFilename=\"book.indb\" ExportPDF=\"True\" PDFFilename=\"book.pdf\""
              : "ExportPDF=\"True\"") +
        "><Documents>\n";
    for (int i = 1; i <= documents; ++i)
        xml += "<Document Name=\"D" + std::to_string(i) + "\" QuorvaneID=\"" + std::to_string(i) +
               "\" DocFilename=\"d" + std::to_string(i) +
               ".indd\"><Pages><Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"200\" Height=\"40\">"
               "<ParagraphStyle>Words</ParagraphStyle></TextFrame></Page><Page/></Pages></Document>\n";
    return xml + "</Documents></Book></Books></Project>\n";
}

struct ProgressCase {
    const char* name;
    bool book;
    std::vector<const char*> lines;  // in their order, each written over the one before
    const char* lastFile;            // the result's last file
};

const ProgressCase kProgress[] = {
    {"ABook",
     true,
     {"document 1 of 3", "document 3 of 3", "closing steps: numbering the pages, filling the contents",
      "closing steps: saving document 1 of 3", "closing steps: saving document 3 of 3",
      "closing steps: saving the book", "closing steps: exporting the book to PDF",
      "closing steps: exporting the book to PDF: page 1 of 6", "closing steps: exporting the book to PDF: page 6 of 6"},
     "book.pdf"},
    {"DocumentsWithoutBook",
     false,
     {"document 1 of 3", "document 3 of 3", "closing steps: numbering the pages, filling the contents",
      "closing steps: saving document 1 of 3", "closing steps: saving document 3 of 3",
      "closing steps: exporting document 1 of 3", "closing steps: exporting document 3 of 3"},
     "D3_3.pdf"},
};

class PublishProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(PublishProgress, OnATerminalFollowsTheDocumentsThenTheBooksClosingStepsWithTheirTotals) {
    const ProgressCase& c = GetParam();
    TempDir cache, project;
    ASSERT_TRUE(WriteFileText(project.File("project.xml"), Project(3, c.book)));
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
    for (const char* line : c.lines) {
        const size_t found = shown.find(std::string("\rlayout-host publish: ") + line + "\033[K", at);
        ASSERT_NE(found, std::string::npos) << line << " in " << shown;
        at = found;
    }
    // the result line stands alone at the end, the progress cleared
    EXPECT_NE(shown.find(project.File(c.lastFile) + ";"), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(Runs, PublishProgress, ::testing::ValuesIn(kProgress), CaseNameOf<&ProgressCase::name>());

}  // namespace
