// The publishing run over small project files: names, books, types, open
// documents, masters, bad envelopes, the result list and the log.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AllocationCount.h"
#include "CaseName.h"
#include "CommandJournal.h"
#include "LocaleSetting.h"
#include "Output.h"
#include "OutputFiles.h"
#include "PublishFixture.h"
#include "RecordedScriptRuns.h"
#include "PrintJournal.h"
#include "DocumentTestSupport.h"
#include "Links.h"

namespace {

std::string Project(const std::string& attrs, const std::string& books) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project" + attrs + ">\n<Books>\n" + books +
           "</Books>\n</Project>\n";
}
// Each Document text brings its own line break, so the first one starts on the line after the
// Documents tag and every further one-line Document takes the next line.
std::string Book(const std::string& attrs, const std::string& documents) {
    return "<Book" + attrs + ">\n<Documents>\n" + documents + "</Documents>\n</Book>\n";
}
// The text ends in a line break that is not part of the element. Tests that compare a cut XML file
// with this text take off that last character first.
std::string Doc(const std::string& attrs, const std::string& inner = "<Pages/>") {
    return "<Document" + attrs + ">" + inner + "</Document>\n";
}
// Name and QuorvaneID together give the compiled names the cases expect, here A_1.pdf and A_1.swf,
// while DocFilename gives the document's own name. These strings are built at start-up in the
// order they stand in, so they have to stay above the case tables that use them.
const std::string kDocA = Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\"");
const std::string kDocB = Doc(" Name=\"B\" QuorvaneID=\"2\" DocFilename=\"b.indd\"");

// The cases fill this aggregate by position, so a case that needs a late field writes out all
// those before it. A new field belongs at the end with a default; put in the middle, it would
// shift the values of the existing cases.
struct RunCase {
    const char* name;
    std::string project;                   // the project file's text
    std::vector<std::string> expected;     // the result list, relative to the project folder
    // The number of entries has to match exactly, but each text is compared only as a beginning,
    // so a case can leave off the paths and details that follow.
    std::vector<std::string> errors = {};  // error entries ("Publish"), in order: how each begins
    // This is the difference between the counts after and before the run, so the documents of
    // openBefore are not part of it.
    int32 openAfter = 0;                   // documents still open after the run
    std::vector<std::string> kept = {};    // files left in the project folder
    std::vector<std::string> gone = {};    // files not in the project folder
    // The fixture starts the host with 0x100; a case with another value has it set just before the
    // run.
    uint32 product = 0x100;
    std::vector<std::pair<std::string, int32>> masters = {};      // host documents made first (pages)
    // Each pair is the file's name and its text. The text serves again after the run to show that
    // the file was not changed.
    std::vector<std::pair<std::string, std::string>> files = {};  // other files made first
    std::vector<std::string> folders = {};                        // folders made first
    std::vector<std::string> openBefore = {};                     // documents saved there and left open
    // The target is stored in the link as written, so a plain file name leads to a file beside the
    // link in the project folder.
    std::vector<std::pair<std::string, std::string>> links = {};  // links made first (name, target)
};

const char kNotSaved[] = "Document of DocFilename attribute could not be saved";
const char kIllFormed[] = "The project file is not well-formed XML: ";
// This Document carries no Name and no QuorvaneID, so the cases using it give every output they
// expect a name of its own.
const std::string kMasterDoc = Doc(" MasterFilename=\"m.indd\" DocFilename=\"a.indd\"");
// A depth of 2 gives two opening tags followed by two closing tags. All the elements share one
// name, so the text is well-formed at any depth, and a depth of 0 gives an empty string.
std::string Nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<e>";
        close += "</e>";
    }
    return open + close;
}

// Reads the host's print journal afresh on each call, one string for each line that is not empty.
// The caller counts the lines, so the empty ones have to be left out.
std::vector<std::string> JournalLines() {
    std::vector<std::string> lines;
    std::istringstream in(ReadFileText(HostPrint::GetJournalFile().GetPath()));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// GoogleTest finds this by argument-dependent look-up, which is why it stands in the same
// namespace as the type. A failing case is then shown by its name instead of a dump of its bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Each case reads as a name, the project text and the result list, then errors, open documents,
// kept files, absent files and set-up as far as needed. In the compiled name case, Name "Brochure"
// and QuorvaneID "42" with no DocFilename give Brochure_42.indd. A book stands before its
// documents in the list and an export after the document it came from. The columns in the parser
// messages are counted from the text the helpers build: the mismatched end tag starts after 62
// characters, hence column 63.
const RunCase kRunCases[] = {
    {"one document", Project("", Book("", kDocA)), {"a.indd"}, {}, 0, {}, {"tmpDocXml1.xml"}},
    {"an empty document is published and the next one too",
     Project("", Book("", "<Document Name=\"E\" QuorvaneID=\"5\" DocFilename=\"e.indd\"/>\n" + kDocA + kDocB)),
     {"e.indd", "a.indd", "b.indd"},
     {},
     0,
     {},
     {"tmpDocXml1.xml", "tmpDocXml2.xml", "tmpDocXml3.xml"}},
    {"a '>' in a quoted value does not end the tag",
     Project("", Book("", Doc(" Name=\"a>b\" QuorvaneID=\"1\" DocFilename=\"a.indd\"") +
                              "<Document Name=\"x/>\" DocFilename=\"e.indd\"/>\n" + kDocB)),
     {"a.indd", "e.indd", "b.indd"}},
    {"compiled document name",
     Project("", Book("", Doc(" Name=\"Brochure\" QuorvaneID=\"42\""))),
     {"Brochure_42.indd"}},
    {"folders in a file name are dropped",
     Project("", Book("", Doc(" DocFilename=\"../../escape/a.indd\""))),
     {"a.indd"}},
    {"backslash folders are dropped too",
     Project("", Book("", Doc(" DocFilename=\"..\\\\up\\\\a.indd\""))),
     {"a.indd"}},
    {"a name of two dots stays in the folder", Project("", Book("", Doc(" DocFilename=\"..\""))), {"__"}},
    {"a name ending in a separator is compiled",
     Project("", Book("", Doc(" Name=\"N\" QuorvaneID=\"9\" DocFilename=\"sub/\""))),
     {"N_9.indd"}},
    {"separators in Name and QuorvaneID become harmless",
     Project("", Book("", Doc(" Name=\"../x/y\" QuorvaneID=\"a/b\""))),
     {".._x_y_a_b.indd"}},
    {"each document of a Book gets its own PDF",
     Project("", Book(" ExportPDF=\"True\"", kDocA + kDocB)),
     {"a.indd", "b.indd", "A_1.pdf", "B_2.pdf"}},
    {"a Book's PDFFilename is written once",
     Project("", Book(" ExportPDF=\"True\" PDFFilename=\"out.pdf\"", kDocA + kDocB)),
     {"a.indd", "b.indd", "out.pdf"},
     {"Document could not be exported to PDF: "}},
    {"PDF and SWF per document, in order",
     Project("", Book(" ExportPDF=\"Yes\" ExportSWF=\"True\"", kDocA + kDocB)),
     {"a.indd", "b.indd", "A_1.pdf", "A_1.swf", "B_2.pdf", "B_2.swf"}},
    {"ExportPDF False in any case exports nothing", Project("", Book(" ExportPDF=\"fALSE\"", kDocA)), {"a.indd"}},
    {"ExportPDF on a Document only exports nothing",
     Project("", Book("", Doc(" ExportPDF=\"True\" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\""))),
     {"a.indd"}},
    {"a SWF under the Book's name",
     Project("", Book(" ExportSWF=\"True\" SWFFilename=\"m.swf\"", kDocA)),
     {"a.indd", "m.swf"}},
    {"a failed export is an error and is not listed",
     Project("", Book(" ExportPDF=\"True\" PDFFilename=\"sub\"", kDocA)),
     {"a.indd"},
     {"Document could not be exported to PDF: "},
     0,
     {},
     {},
     0x100,
     {},
     {},
     {"sub"}},
    {"a book with its documents",
     Project("", Book(" CreateBook=\"True\" BookFilename=\"b.indb\"", kDocA + kDocB)),
     {"b.indb", "a.indd", "b.indd"}},
    {"a book and its PDF under compiled names",
     Project("", Book(" Name=\"Cat\" QuorvaneID=\"7\" CreateBook=\"true\" ExportPDF=\"True\"", kDocA)),
     {"Cat_7.indb", "a.indd", "Cat_7.pdf"}},
    {"a second Book without CreateBook makes no book",
     Project("", Book(" CreateBook=\"True\" BookFilename=\"one.indb\"", kDocA) + Book(" Name=\"Two\"", kDocB)),
     {"one.indb", "a.indd", "b.indd"}},
    {"the look-up of a Book runs on into the next Book",
     Project("", Book(" Name=\"One\"", kDocA) + Book(" CreateBook=\"True\" BookFilename=\"two.indb\"", kDocB)),
     {"two.indb", "a.indd", "b.indd"},
     {"Book of BookFilename attribute could not be saved: "}},
    {"a missing master skips its document",
     Project("", Book("", Doc(" MasterFilename=\"nothere.indd\" DocFilename=\"a.indd\"") + kDocB)),
     {"b.indd"},
     {"Document of MasterFilename attribute not found."},
     0,
     {"tmpDocXml1.xml"},
     {"tmpDocXml2.xml"}},
    {"a master that is no document",
     Project("", Book("", Doc(" MasterFilename=\"bad.indd\" DocFilename=\"a.indd\""))),
     {},
     {"Document of MasterFilename attribute could not be opened."},
     0,
     {"tmpDocXml1.xml", "bad.indd"},
     {},
     0x100,
     {},
     {{"bad.indd", "not a document"}}},
    {"a master is found by its file name in the folder",
     Project("", Book("", Doc(" MasterFilename=\"/else/where/m.indd\" DocFilename=\"a.indd\""))),
     {"a.indd"},
     {},
     0,
     {"m.indd"},
     {},
     0x100,
     {{"m.indd", 3}}},
    {"an open document of DocFilename is skipped",
     Project("", Book("", kDocA + kDocB)),
     {"b.indd"},
     {"Document of DocFilename attribute is already open."},
     0,
     {"tmpDocXml1.xml"},
     {"tmpDocXml2.xml"},
     0x100,
     {},
     {},
     {},
     {"a.indd"}},
    {"an open master is skipped",
     Project("", Book("", Doc(" MasterFilename=\"m.indd\" DocFilename=\"a.indd\""))),
     {},
     {"Document of MasterFilename attribute is already open."},
     0,
     {},
     {},
     0x100,
     {},
     {},
     {},
     {"m.indd"}},
    {"Type Static is listed and exported",
     Project("",
             Book(" ExportPDF=\"True\"", Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\" Type=\"static\""))),
     {"a.indd", "A_1.pdf"}},
    {"Type TableOfContents is listed and exported",
     Project("", Book(" ExportPDF=\"True\"",
                      Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\" Type=\"TableOfContents\""))),
     {"a.indd", "A_1.pdf"}},
    {"file names beyond ASCII",
     Project("", Book("", Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"\xC3\xA9t\xC3\xA9 \xF0\x9F\x93\x84.indd\"") +
                              Doc(" Name=\"Caf\xC3\xA9\" QuorvaneID=\"\xE6\x96\x87\""))),
     {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x93\x84.indd", "Caf\xC3\xA9_\xE6\x96\x87.indd"},
     {},
     0,
     {},
     {"tmpDocXml1.xml", "tmpDocXml2.xml"}},
    {"Type is read whatever its letter case",
     Project("",
             Book(" ExportPDF=\"True\"", Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\" Type=\"dYNAMIc\""))),
     {"a.indd", "A_1.pdf"}},
    {"a Type that begins with a known one is unknown",
     Project("",
             Book(" ExportPDF=\"True\"", Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\" Type=\"Statics\""))),
     {"a.indd"},
     {},
     1},
    {"an unknown Type is neither exported nor closed",
     Project("",
             Book(" ExportPDF=\"True\"", Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\" Type=\"Other\""))),
     {"a.indd"},
     {},
     1},
    {"RequestSender 1 keeps documents open",
     Project(" RequestSender=\"1\"", Book("", kDocA + kDocB)),
     {"a.indd", "b.indd"},
     {},
     2},
    {"a host of class 0x400 closes them anyway",
     Project(" RequestSender=\"1\"", Book("", kDocA)),
     {"a.indd"},
     {},
     0,
     {},
     {},
     0x400},
    // No output over an input or an earlier output of the run.
    {"a DocFilename naming its master",
     Project("", Book("", Doc(" MasterFilename=\"m.indd\" DocFilename=\"m.indd\""))),
     {},
     {kNotSaved + std::string(": ")},
     0,
     {"m.indd", "tmpDocXml1.xml"},
     {},
     0x100,
     {{"m.indd", 2}}},
    {"a DocFilename naming a later Document's master",
     Project("", Book("", Doc(" DocFilename=\"m.indd\"") + Doc(" MasterFilename=\"m.indd\" DocFilename=\"b.indd\""))),
     {"b.indd"},
     {kNotSaved + std::string(": ")},
     0,
     {"m.indd"},
     {},
     0x100,
     {{"m.indd", 2}}},
    {"a DocFilename that is a link to the master",
     Project("", Book("", Doc(" MasterFilename=\"m.indd\" DocFilename=\"link.indd\""))),
     {},
     {kNotSaved + std::string(": ")},
     0,
     {"m.indd"},
     {},
     0x100,
     {{"m.indd", 2}},
     {},
     {},
     {},
     {{"link.indd", "m.indd"}}},
    {"a DocFilename naming the project file",
     Project("", Book("", Doc(" DocFilename=\"project.xml\""))),
     {},
     {kNotSaved + std::string(": ")},
     0,
     {"project.xml"}},
    {"a DocFilename naming a Document's XML file",
     Project("", Book("", Doc(" DocFilename=\"tmpDocXml1.xml\""))),
     {},
     {kNotSaved + std::string(": ")}},
    {"a BookFilename naming a master",
     Project("", Book(" CreateBook=\"True\" BookFilename=\"m.indd\"", kMasterDoc)),
     {"a.indd"},
     {"Book of BookFilename attribute could not be saved: "},
     0,
     {"m.indd"},
     {},
     0x100,
     {{"m.indd", 2}}},
    // The Book's only document is refused: its book is not written either.
    {"a BookFilename naming a document",
     Project("", Book(" CreateBook=\"True\" BookFilename=\"a.indd\"", kDocA)),
     {},
     {kNotSaved + std::string(": ")}},
    {"a PDFFilename naming a saved document",
     Project("", Book(" ExportPDF=\"True\" PDFFilename=\"a.indd\"", kDocA)),
     {"a.indd"},
     {"Document could not be exported to PDF: "}},
    {"a SWFFilename naming a saved document",
     Project("", Book(" ExportSWF=\"True\" SWFFilename=\"a.indd\"", kDocA)),
     {"a.indd"},
     {"Document could not be exported to SWF: "}},
    {"a SWFFilename naming the master",
     Project("", Book(" ExportSWF=\"True\" SWFFilename=\"m.indd\"", kMasterDoc)),
     {"a.indd"},
     {"Document could not be exported to SWF: "},
     0,
     {"m.indd"},
     {},
     0x100,
     {{"m.indd", 2}}},
    // A project that is not well-formed is refused before anything is
    // written (its Documents' XML files included).
    {"malformed document XML refuses the project",
     Project("", Book(" ExportPDF=\"True\"", Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\"", "<Pages>"))),
     {},
     {kIllFormed +
      std::string(
          "the end tag \"Document\" does not match the element \"Pages\" opened at line 6 (line 6, column 63).")},
     0,
     {},
     {"a.indd", "A_1.pdf", "tmpDocXml1.xml"}},
    // A Document whose XML the import refuses is neither built nor written.
    {"too deeply nested document XML is an error",
     Project("", Book(" ExportPDF=\"True\"", Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\"", Nested(2000)))),
     {},
     {"XML file could not be imported."},
     0,
     {},
     {"A_1.pdf", "a.indd", "tmpDocXml1.xml"}},
    // A self-closing Book is an empty Book: the next Book keeps its own
    // documents and exports.
    {"a self-closing Book is an empty Book",
     Project("", "<Book CreateBook=\"True\" BookFilename=\"one.indb\" ExportPDF=\"True\" PDFFilename=\"one.pdf\"/>\n" +
                     Book(" ExportPDF=\"True\" PDFFilename=\"two.pdf\"", kDocA)),
     {"a.indd", "two.pdf"},
     {},
     0,
     {},
     {"one.indb", "one.pdf"}},
    {"an empty file", "", {}},
    {"no XML declaration", "<Project><Books><Book><Documents>" + kDocA + "</Documents></Book></Books></Project>", {}},
    {"a declaration without its end",
     "<?xml version=\"1.0\"\n<Project><Books><Book><Documents>" + kDocA + "</Documents></Book></Books></Project>",
     {},
     {kIllFormed + std::string("a processing instruction that is not closed by \"?>\" (line 1, column 1).")},
     0,
     {},
     {"tmpDocXml1.xml"}},
    {"no Documents", "<?xml version=\"1.0\"?><Project><Books><Book/></Books></Project>", {}},
    {"no Project after the declaration",
     "<?xml version=\"1.0\"?><Books><Book><Documents>" + kDocA + "</Documents></Book></Books>",
     {}},
    {"a project cut short in a Document",
     "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n" + kDocA +
         "<Document Name=\"B\" QuorvaneID=\"2\" DocFilename=\"b.indd\"><Pages/>",
     {},
     {kIllFormed + std::string("the file ends inside the element \"Document\" opened at line 4 (line 4, column 64).")},
     0,
     {},
     {"tmpDocXml1.xml", "tmpDocXml2.xml", "a.indd", "b.indd"}},
    {"a project cut short after a Document",
     "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n" + kDocA + kDocB,
     {},
     {kIllFormed + std::string("the file ends inside the element \"Documents\"")},
     0,
     {},
     {"a.indd", "b.indd"}},
    {"a project cut short in an attribute",
     "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n" + kDocA + "<Document DocFilename=\"b.in",
     {},
     {kIllFormed + std::string("an attribute value that is not closed by its quote (line 4, column 11).")},
     0,
     {},
     {"a.indd"}},
    {"a project with two root elements",
     Project("", Book("", kDocA)) + "<Project/>\n",
     {},
     {kIllFormed + std::string("a second root element \"Project\"")},
     0,
     {},
     {"a.indd"}},
};

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class PublishRunTest : public PublishFixture, public ::testing::WithParamInterface<RunCase> {};

// One body serves every case: make the inputs, note their bytes and the number of open documents,
// run once, then compare the result list, the errors, the inputs and the files on disk.
TEST_P(PublishRunTest, ProducesTheListedFiles) {
    const RunCase& c = GetParam();
    // Folders come first so that the files and links made after them may lie inside one.
    for (const std::string& f : c.folders) std::filesystem::create_directories(InFolder(f));
    for (const auto& f : c.files) ASSERT_TRUE(WriteFileText(InFolder(f.first), f.second));
    for (const auto& m : c.masters) ASSERT_TRUE(MakeMaster(InFolder(m.first), m.second));
    // This needs no target to exist. The library call without an error code throws on failure,
    // which GoogleTest reports as a failed test.
    for (const auto& l : c.links) std::filesystem::create_symlink(l.second, InFolder(l.first));
    // The run's inputs keep their bytes.
    std::vector<std::pair<std::string, std::string>> inputs;
    // The bytes of a master are known only once the host has saved it, so they are read back here,
    // while a plain file's text is already in the case.
    for (const auto& m : c.masters) inputs.emplace_back(m.first, ReadFileText(InFolder(m.first)));
    for (const auto& f : c.files) inputs.emplace_back(f.first, f.second);
    // These documents are saved but deliberately not closed: the run then meets a file that the
    // host has open, and is expected to skip the Document that names it.
    for (const std::string& name : c.openBefore) {
        const UIDRef d = HostDocuments::NewDocument();
        ASSERT_EQ(HostDocuments::SaveDocumentAs(d, IDFile(InFolder(name))), kSuccess);
    }
    // This comes after SetUp, which started the host with 0x100, and before the run, so the value
    // of the case is the one in force while publishing.
    LocaleSetting::SetProductFS(c.product);
    // The count is taken after the documents of the case have been opened; taken earlier, it would
    // charge them to the run.
    const int32 openBefore = HostDocuments::GetDocumentCount();

    // The project is written last, under the default name project.xml. The check of its bytes
    // further down relies on that name.
    const std::vector<std::string> results = Publish(WriteProject(c.project));

    // The whole list is compared, so a wrong order or a file listed twice fails as well as a
    // missing one.
    EXPECT_EQ(results, c.expected);
    const std::vector<std::string> errors = Errors();
    // This has to be a fatal assertion because the loop below uses one index for both lists.
    ASSERT_EQ(errors.size(), c.errors.size()) << ::testing::PrintToString(errors);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the entry begins with the expected text.
    for (size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i].rfind(c.errors[i], 0), 0u) << errors[i];
    for (const auto& input : inputs) EXPECT_EQ(ReadFileText(InFolder(input.first)), input.second) << input.first;
    EXPECT_EQ(ReadFileText(InFolder("project.xml")), c.project);
    // A save that replaced the link with a regular file would leave the master's bytes alone and
    // pass the check above; only the link itself shows the difference.
    for (const auto& l : c.links) EXPECT_TRUE(std::filesystem::is_symlink(InFolder(l.first))) << l.first;
    EXPECT_EQ(HostDocuments::GetDocumentCount() - openBefore, c.openAfter);
    // Being listed is not enough: each listed name must also be a file on disk.
    for (const std::string& r : c.expected) EXPECT_TRUE(AFile::Exists(IDFile(InFolder(r)))) << r;
    for (const std::string& f : c.kept) EXPECT_TRUE(AFile::Exists(IDFile(InFolder(f)))) << f;
    // A case that expects no results uses this to show that the run also left nothing unlisted
    // behind, such as a Document's XML file.
    for (const std::string& f : c.gone) EXPECT_FALSE(AFile::Exists(IDFile(InFolder(f)))) << f;
    // Nothing is written outside the project folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Folder()).parent_path() / "escape"));
}

// The name field of a case becomes part of the test's name, so two cases of one table need names
// that stay apart.
INSTANTIATE_TEST_SUITE_P(Cases, PublishRunTest, ::testing::ValuesIn(kRunCases), CaseNameOf<&RunCase::name>());

using PublishRun = PublishFixture;

// The complete sequence of texts is fixed here, so a step that is added, dropped or moved in the
// run shows up as a difference even when the files come out the same.
TEST_F(PublishRun, WritesTheLogEntriesOfAPlainRunInOrder) {
    const std::string project = Project("", Book("", kDocA));
    Publish(WriteProject(project));
    // The file is written from this same string, so its length is the number the run should
    // report, both as the file's size and as the buffer's.
    const std::string size = std::to_string(project.size());
    // The names for a PDF and a SWF are compiled although this Book exports neither, and the entry
    // about exporting to SWF appears as well. Entries therefore do not show that a file was made;
    // the size of 1 near the end counts only the document.
    const std::vector<std::string> expected = {
        "Start of publishing instance",
        "Obtaining file size",
        "file size: " + size,
        "Allocating memory",
        "Loading file in buffer",
        "buffer size: " + size,
        "Reading XML",
        "Freeing buffer",
        "Reading book",
        "No book needed",
        "start of publish all documents",
        "publishing document",
        "compiled filename: " + InFolder("A_1.pdf"),
        "compiled filename: " + InFolder("A_1.swf"),
        "document filename: " + InFolder("a.indd"),
        "Opening master document",
        "XML file imported",
        "end of publishing all documents",
        "Updating toc and indexes",
        "start of converting variables",
        "end of converting variables",
        "no snapshot needed",
        "Trying to report missing fonts",
        "end of missing fonts reporting",
        "exporting document to swf",
        "result files size: 1",
        "End of cycle",
    };
    EXPECT_EQ(Infos(), expected);
    // The error count is checked apart from the texts, since the information entries say nothing
    // of errors logged beside them.
    EXPECT_EQ(fLog.errorCount, 0);
}

// A Document's compiled names differ in their extension only; without a
// QuorvaneID each name gets an identity of its own.
TEST_F(PublishRun, CompiledNamesOfADocumentShareItsNameAndIdentity) {
    // Two Documents without a DocFilename in a Book with both exports give three compiled names
    // each, six in all. The first has a QuorvaneID and so has names that can be written down in
    // advance; the second has none.
    const std::string project = Project(
        "", Book(" ExportPDF=\"True\" ExportSWF=\"True\"", Doc(" Name=\"A\" QuorvaneID=\"1\"") + Doc(" Name=\"B\"")));
    Publish(WriteProject(project));
    const std::string prefix = "compiled filename: " + InFolder("");
    std::vector<std::string> names;
    // The prefix holds the project folder with its separator, so what is left of a matching entry
    // is the bare file name.
    for (const std::string& info : Infos())
        if (info.rfind(prefix, 0) == 0) names.push_back(info.substr(prefix.size()));
    // The slices and indexes below reach up to the sixth name, so any other number has to stop the
    // test here.
    ASSERT_EQ(names.size(), 6u) << ::testing::PrintToString(names);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"A_1.pdf", "A_1.swf", "A_1.indd"}));
    // The order follows the one in which the run logs the names: PDF, SWF, then the document, as
    // the first three names have just shown.
    const char* const extensions[3] = {".pdf", ".swf", ".indd"};
    std::vector<std::string> identities;
    for (size_t i = 0; i < 3; ++i) {
        const std::string& name = names[3 + i];
        // For a name such as "B_77.pdf" the extension starts at 8 - 4 = 4, and the identity is the
        // part between the two characters of "B_" and that point, here "77".
        const size_t extension = name.size() - std::strlen(extensions[i]);
        ASSERT_EQ(name.rfind("B_", 0), 0u) << name;
        ASSERT_EQ(name.substr(extension), extensions[i]) << name;
        // The fatal checks just above make sure that the name has both its prefix and its
        // extension, so this cut cannot start in the wrong place.
        identities.push_back(name.substr(2, extension - 2));
        EXPECT_FALSE(identities.back().empty()) << name;
    }
    // Three identities need all three pairs compared: the first differing from the second and the
    // second from the third would still let the first equal the third.
    EXPECT_NE(identities[0], identities[1]);
    EXPECT_NE(identities[1], identities[2]);
    EXPECT_NE(identities[0], identities[2]);
}

// The run has no user to undo or review its commands: none of them is kept
// in the command journal, and the host reports commands again after it.
TEST_F(PublishRun, KeepsNoRecordOfItsCommands) {
    // The journal is emptied first so that nothing recorded during the set-up can be taken for a
    // record of the run.
    CmdUtils::ClearJournal();
    const std::string project = Project("", Book(" CreateBook=\"True\" BookFilename=\"b.indb\"", kDocA + kDocB));
    // The count proves that the run did its work; without it, a run that failed at once would also
    // leave an empty journal and pass.
    EXPECT_EQ(Publish(WriteProject(project)).size(), 3u) << "two documents and the book";
    EXPECT_TRUE(CmdUtils::GetJournal().empty()) << CmdUtils::GetJournal().size() << " records";
    EXPECT_TRUE(CmdUtils::IsReportingCommands());
    // This is the counter-check: a document made outside the run has to leave a record, which
    // shows that the empty journal above came from the run and not from a journal that was off
    // altogether.
    const UIDRef document = HostDocuments::NewDocument(NewDocumentOptions());
    EXPECT_FALSE(CmdUtils::GetJournal().empty()) << "commands outside the run are kept";
    HostDocuments::CloseDocument(document);
}

// The information entries hold the start and nothing else, so the run has to stop at the missing
// file, before it logs a file size or reads any XML.
TEST_F(PublishRun, AMissingProjectFileIsAnError) {
    EXPECT_TRUE(Publish(InFolder("none.xml")).empty());
    EXPECT_EQ(Errors(), std::vector<std::string>{"Xml-File not found"});
    EXPECT_EQ(Infos(), std::vector<std::string>{"Start of publishing instance"});
}

// Covers paths that exist but hold no ordinary file content. The result must be the same error as
// for a missing file, and it must come without trying to read them.
TEST_F(PublishRun, AProjectFileThatIsNoRegularFileIsRefusedAtOnce) {
    const std::string fifo = InFolder("pipe.xml");
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // here, so a run that simply opened it would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> paths = {fifo, Folder()};
    // This device yields bytes without end, so reading it to its end would never finish. It is
    // tried only where the system has it and lets the test read it.
    if (access("/dev/zero", R_OK) == 0) paths.push_back("/dev/zero");
    for (const std::string& path : paths) {
        // The log gathers entries over runs, so each path gets a new one; otherwise the second
        // path would already show two errors.
        fLog = PELogWriter();
        EXPECT_TRUE(Publish(path).empty()) << path;
        EXPECT_EQ(Errors(), std::vector<std::string>{"Xml-File not found"}) << path;
    }
}

// An empty project has its own information entry, and the run ends before the XML step, which the
// second check shows by that step's missing entry.
TEST_F(PublishRun, AnEmptyFileSaysSo) {
    Publish(WriteProject(""));
    EXPECT_TRUE(HasInfo("file empty"));
    EXPECT_FALSE(HasInfo("Reading XML"));
}

TEST_F(PublishRun, WithoutALogWriterNothingIsLogged) {
    // The publisher is made by hand because the fixture's helper always attaches its log. Here the
    // log writer stays as the constructor leaves it, and the run has to reach its normal result
    // all the same.
    TPublisher publisher;
    const PMString result =
        publisher.Publish(PMString(WriteProject(Project("", Book("", kDocA)))), 0, PMString(), PMString(), 0);
    // The result is compared in its raw form: the full path, closed by a semicolon even when there
    // is only one file.
    EXPECT_EQ(result.GetUTF8String(), InFolder("a.indd") + ";");
}

// Follows one book from the attributes of its tag to the saved file: first the log entries, then
// the documents it lists in order, and last the numbering options stored in it.
TEST_F(PublishRun, BookEntriesAndTheBookFileContents) {
    Publish(WriteProject(Project("", Book(" CreateBook=\"True\" BookFilename=\"b.indb\" UpdateBook=\"false\""
                                          " PageOrder=\"even\" BlankPage=\"TRUE\"",
                                          kDocA + kDocB))));
    EXPECT_TRUE(HasInfo("Creating book"));
    // The path of the book is logged under a tag of its own, so it has to be looked up under
    // "BookFilename" and not under the default "Publish".
    EXPECT_TRUE(HasInfo(InFolder("b.indb"), "BookFilename"));
    EXPECT_TRUE(HasInfo("saving book"));
    EXPECT_TRUE(HasInfo("exporting book to PDF"));
    // The run has to close the book it made. The test can then open the file itself and look at
    // what was saved, not at what was still in memory.
    EXPECT_EQ(HostBooks::CountOpenBooks(), 0);
    const UIDRef book = HostBooks::OpenBook(IDFile(InFolder("b.indb")));
    ASSERT_TRUE(HostBooks::IsBook(book));
    // The two look-ups below use the indexes 0 and 1, so the test stops here if the book does not
    // hold two documents.
    ASSERT_EQ(HostBooks::CountContents(book), 2);
    EXPECT_EQ(HostBooks::GetContentFile(UIDRef(book.GetDataBase(), HostBooks::GetNthContent(book, 0))).GetPath(),
              InFolder("a.indd"));
    EXPECT_EQ(HostBooks::GetContentFile(UIDRef(book.GetDataBase(), HostBooks::GetNthContent(book, 1))).GetPath(),
              InFolder("b.indd"));
    // "false" is not exactly "False", so numbering is set.
    const BookNumberingOptions numbering = HostBooks::GetNumberingOptions(book);
    // The number for "even" is 2; the table in the next test has 0 for "Previous" and 1 for "odd"
    // or no attribute at all. Both "even" and "TRUE" show that the letter case of these values
    // does not matter, unlike that of UpdateBook.
    EXPECT_EQ(numbering.pageOrder, 2);
    EXPECT_TRUE(numbering.insertBlankPage);
    EXPECT_TRUE(numbering.autoUpdate);
    HostBooks::CloseBook(book);
}

// Calls the numbering step directly with the text of a Book tag, so the attributes can be tried
// one set at a time without a project, documents or a run.
TEST_F(PublishRun, BookNumberingSettingsFromTheBookTag) {
    struct Case {
        const char* attrs;
        int32 pageOrder;
        bool16 blank, autoUpdate;
    };
    const Case cases[] = {
        {"", 1, kFalse, kTrue},
        {" PageOrder=\"Previous\" AutoUpdate=\"false\"", 0, kFalse, kFalse},
        {" PageOrder=\"odd\" BlankPage=\"no\"", 1, kFalse, kTrue},
        // Exactly "False" turns the numbering step off: the defaults stay.
        {" UpdateBook=\"False\" PageOrder=\"Even\"", 1, kFalse, kTrue},
    };
    for (const Case& c : cases) {
        // Every case starts with a new book, and the book is closed at the end of the pass, so the
        // settings of one case cannot show up in the next.
        const UIDRef book = HostBooks::NewBook(IDFile(InFolder("n.indb")));
        ASSERT_TRUE(HostBooks::IsBook(book));
        TPublisher publisher;
        publisher.UpdateBookNumbering(book, PMString(std::string("<Book") + c.attrs + ">"));
        const BookNumberingOptions o = HostBooks::GetNumberingOptions(book);
        EXPECT_EQ(o.pageOrder, c.pageOrder) << c.attrs;
        EXPECT_EQ(o.insertBlankPage, c.blank) << c.attrs;
        EXPECT_EQ(o.autoUpdate, c.autoUpdate) << c.attrs;
        HostBooks::CloseBook(book);
    }
}

// The project asks with RequestSender 1 for the documents to stay open. The test can then count
// the pages of the copy in the host and see which files are open.
TEST_F(PublishRun, TheMasterIsCopiedAndLeftUnchanged) {
    ASSERT_TRUE(MakeMaster(InFolder("m.indd"), 3));
    const std::string before = ReadFileText(InFolder("m.indd"));
    Publish(WriteProject(
        Project(" RequestSender=\"1\"", Book("", Doc(" MasterFilename=\"m.indd\" DocFilename=\"a.indd\"")))));
    EXPECT_EQ(ReadFileText(InFolder("m.indd")), before);
    const UIDRef a = OpenDocumentOf(InFolder("a.indd"));
    ASSERT_TRUE(HostDocuments::IsDocument(a));
    // The three pages can only come from the master, as a document built without one has a single
    // page.
    EXPECT_EQ(HostPages::CountPages(a), 3);
    // A document that is not found comes back as the null reference, which has no database; so
    // this says that the master is no longer open.
    EXPECT_FALSE(OpenDocumentOf(InFolder("m.indd")).GetDataBase());
}

// The PDF of the book is given the name of a document that the same run has saved a moment before.
// The export has to be refused, while the book and the document stay in the result.
TEST_F(PublishRun, TheBookPdfNeverReplacesADocumentOfTheRun) {
    Publish(WriteProject(Project("", Book(" CreateBook=\"True\" BookFilename=\"b.indb\" ExportPDF=\"True\" "
                                          "PDFFilename=\"a.indd\"",
                                          kDocA))));
    // The export of a book logs its errors under its own function name, so looking under the
    // default "Publish" would find nothing.
    EXPECT_EQ(Errors("ExportBookToPDF"),
              std::vector<std::string>{"Book could not be exported to PDF: " + InFolder("a.indd") + " would replace " +
                                       InFolder("a.indd") + ", a file the run wrote before."});
    EXPECT_EQ(fRawResult, InFolder("b.indb") + ";" + InFolder("a.indd") + ";");
    // A PDF written under this name would also exist as a file, so the test asks whether it is
    // still a document file.
    EXPECT_TRUE(HostDocumentFile::IsDocumentFile(IDFile(InFolder("a.indd"))));
}

// The refusal names the Document's XML file as the run wrote it, though
// the run keeps only its name given.
TEST_F(PublishRun, TheRefusalOverADocumentsXmlFileNamesIt) {
    // The second Document asks for the name of its own XML file, with a "./" in front. The message
    // is expected to give the plain path in both places.
    Publish(WriteProject(Project("", Book("", kDocA + Doc(" DocFilename=\"./tmpDocXml2.xml\"")))));
    EXPECT_EQ(Errors(),
              std::vector<std::string>{std::string(kNotSaved) + ": " + InFolder("tmpDocXml2.xml") +
                                       " would write over " + InFolder("tmpDocXml2.xml") + ", a Document's XML file."});
    EXPECT_EQ(fRawResult, InFolder("a.indd") + ";");
}

// The Document XML files of a run hold their names against its outputs,
// also once the file is gone again (a name that holds a link is refused
// before: CutFilesTest.cpp).
struct XmlFileCase {
    const char* name;
    std::string documents;                                        // the Book's Documents
    std::vector<std::pair<std::string, std::string>> links;       // links made first (name, target)
    std::vector<std::string> folders;                             // folders made first
    std::vector<std::string> expected;                            // the result list
    std::vector<std::string> refusals;                            // "output > the file it would write over"
    std::vector<std::pair<std::string, std::string>> leftBehind;  // files left with their text ("" no file)
};

// The XML file the cutting writes of a Document: the declaration and the
// Document element.
std::string XmlFileOf(const std::string& document) {
    // The Document helper adds a line break after the element; the file ends with the element
    // itself, so that last character is cut off.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + document.substr(0, document.size() - 1);
}

const XmlFileCase kXmlFileCases[] = {
    {"a name of its own, refused after its file is gone",
     kDocA + Doc(" Name=\"B\" DocFilename=\"tmpDocXml1.xml\""),
     {},
     {},
     {"a.indd"},
     {"tmpDocXml1.xml > tmpDocXml1.xml"},
     {{"tmpDocXml1.xml", ""}, {"tmpDocXml2.xml", XmlFileOf(Doc(" Name=\"B\" DocFilename=\"tmpDocXml1.xml\""))}}},
};

void PrintTo(const XmlFileCase& c, std::ostream* os) { *os << c.name; }

class PublishRunXmlFiles : public PublishFixture, public ::testing::WithParamInterface<XmlFileCase> {};

TEST_P(PublishRunXmlFiles, HoldTheirNamesAgainstOutputs) {
    const XmlFileCase& c = GetParam();
    for (const std::string& f : c.folders) std::filesystem::create_directories(InFolder(f));
    for (const auto& l : c.links) std::filesystem::create_symlink(l.second, InFolder(l.first));

    const std::vector<std::string> results = Publish(WriteProject(Project("", Book("", c.documents))));

    EXPECT_EQ(results, c.expected);
    std::vector<std::string> refusals;
    for (const std::string& r : c.refusals) {
        // The separator is three characters long. In "tmpDocXml1.xml > tmpDocXml1.xml" it starts
        // at 14, so the output is the first 14 characters and the held file begins at 17.
        const size_t cut = r.find(" > ");
        const std::string output = InFolder(r.substr(0, cut)), held = InFolder(r.substr(cut + 3));
        refusals.push_back(std::string(kNotSaved) + ": " + output + " would write over " + held +
                           ", a Document's XML file.");
    }
    // Comparing the complete list also catches an error that the case does not name.
    EXPECT_EQ(Errors(), refusals);
    for (const auto& f : c.leftBehind) {
        // A missing file has to be told from an empty one, so an empty expected text is checked by
        // the file's existence and not by its contents.
        if (f.second.empty())
            EXPECT_FALSE(std::filesystem::exists(InFolder(f.first))) << f.first;
        else
            EXPECT_EQ(ReadFileText(InFolder(f.first)), f.second) << f.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PublishRunXmlFiles, ::testing::ValuesIn(kXmlFileCases),
                         CaseNameOf<&XmlFileCase::name>());

// A document is not saved over a Document's XML file of the run, also one
// the run has deleted or one named through a link; the refusal names the
// XML file as the run wrote it. Names that are no XML file of the run are
// free.
struct XmlFileNameCase {
    const char* name;
    std::string docFilename;
    std::string heldBy;  // the XML file the refusal names; "" when the document is saved
};

// The name belongs to the second of two Documents, so the run's XML files are numbers 1 and 2.
// That makes 3 free, and a name has to match one of the two exactly: "02" with its zero, a letter
// in place of the number or a longer extension does not count.
const XmlFileNameCase kXmlFileNameCases[] = {
    {"the Documents own", "tmpDocXml2.xml", "tmpDocXml2.xml"},
    {"an earlier Documents", "tmpDocXml1.xml", "tmpDocXml1.xml"},
    {"a link to one", "alias.xml", "tmpDocXml2.xml"},
    {"a number past the last", "tmpDocXml3.xml", ""},
    {"a number with a leading zero", "tmpDocXml02.xml", ""},
    {"another stem", "tmpDocXmlA.xml", ""},
    {"another extension", "tmpDocXml2.xmlx", ""},
};

void PrintTo(const XmlFileNameCase& c, std::ostream* os) { *os << c.name; }

class RunXmlFiles : public PublishFixture, public ::testing::WithParamInterface<XmlFileNameCase> {};

TEST_P(RunXmlFiles, NoDocumentIsSavedOverThem) {
    const XmlFileNameCase& c = GetParam();
    // The link is made before the run, when its target does not exist yet. It starts to lead
    // somewhere once the run writes the second Document's XML file.
    std::filesystem::create_symlink("tmpDocXml2.xml", InFolder("alias.xml"));
    Publish(WriteProject(Project("", Book("", kDocA + Doc(" DocFilename=\"" + c.docFilename + "\"")))));
    // An empty heldBy means that the name is free, so the run must be without errors and list both
    // documents. Otherwise there must be exactly one refusal, and only the first document is
    // listed.
    if (c.heldBy.empty()) {
        EXPECT_EQ(Errors(), std::vector<std::string>{});
        EXPECT_EQ(fRawResult, InFolder("a.indd") + ";" + InFolder(c.docFilename) + ";");
        // The name ends in something like ".xml", so the existence of a file would prove little;
        // the test asks for a document file.
        EXPECT_TRUE(HostDocumentFile::IsDocumentFile(IDFile(InFolder(c.docFilename))));
    } else {
        // For the link the two paths differ: the output is given as alias.xml, the name asked for,
        // and the held file as tmpDocXml2.xml, the one behind it.
        EXPECT_EQ(Errors(), std::vector<std::string>{std::string(kNotSaved) + ": " + InFolder(c.docFilename) +
                                                     " would write over " + InFolder(c.heldBy) +
                                                     ", a Document's XML file."});
        EXPECT_EQ(fRawResult, InFolder("a.indd") + ";");
    }
}

INSTANTIATE_TEST_SUITE_P(Names, RunXmlFiles, ::testing::ValuesIn(kXmlFileNameCases), CaseNameOf<&XmlFileNameCase::name>());

// Aims the snapshot in turn at the master, the project file and the document the run has just
// saved. Each target has a message of its own, and each has to keep its contents.
TEST_F(PublishRun, TheSnapshotNeverReplacesAnInput) {
    ASSERT_TRUE(MakeMaster(InFolder("m.indd"), 1, true));
    const std::string before = ReadFileText(InFolder("m.indd"));
    const std::string project = Project("", Book("", kMasterDoc));
    // The document is still listed: a refused snapshot is logged as an error but takes nothing
    // away from the rest of the run.
    EXPECT_EQ(Publish(WriteProject(project), 1, InFolder("m.indd"), "72", 1), std::vector<std::string>{"a.indd"});
    const auto refusal = [&](const char* file, const char* holder) {
        return "Snapshot could not be written: " + InFolder(file) + holder;
    };
    EXPECT_EQ(Errors(),
              std::vector<std::string>{refusal(
                  "m.indd", (" would write over " + InFolder("m.indd") + ", a master the run opens.").c_str())});
    EXPECT_EQ(ReadFileText(InFolder("m.indd")), before);
    // Nor the project file, nor a document of the run.
    const std::pair<const char*, std::string> targets[] = {
        {"project.xml", " would write over " + InFolder("project.xml") + ", the project file."},
        {"a.indd", " would replace " + InFolder("a.indd") + ", a file the run wrote before."},
    };
    for (const auto& target : targets) {
        // A new log for each pass leaves exactly one refusal to compare. The folder is kept, so
        // the document of the pass before is replaced by that of the new run without an error.
        fLog = PELogWriter();
        Publish(WriteProject(project), 1, InFolder(target.first), "72", 1);
        EXPECT_EQ(Errors(), std::vector<std::string>{refusal(target.first, target.second.c_str())}) << target.first;
    }
    // The project file is written anew at the start of each pass, and its bytes are read after the
    // last one, in which it was not the target. Any run that damaged it for good would fail here.
    EXPECT_EQ(ReadFileText(InFolder("project.xml")), project);
    EXPECT_TRUE(HostDocumentFile::IsDocumentFile(IDFile(InFolder("a.indd"))));
}

// No output of a run writes over a file the run reads, whichever step
// would write it and whether the file is read before or after: the step
// gets an error entry that names the output and the file it would write
// over, and the file keeps its bytes.
struct InputCase {
    const char* name;
    std::string bookAttributes;
    std::string documents;
    std::string output;  // the name the output would be written under
    std::string input;   // the file the run reads there
    std::string role;
    std::string refusal;  // the step's refusal
    std::string snapshot = "";
};

// Wraps one image frame in the pages of a Document. The caller gives only the attribute that names
// the image, so the same frame serves for a low-resolution source, a high-resolution one and a
// path with folders.
std::string Placing(const std::string& attributes) {
    return "<Pages><Page><ImageFrame Z-Index=\"0\" X=\"100\" Y=\"100\" Width=\"50\" Height=\"50\"><Image " +
           attributes + "/></ImageFrame></Page></Pages>";
}
// The document is saved as b.indd, a name that no case uses for its refused output. The test
// counts on finding b.indd in every result list.
const std::string kPlacesPicture = Doc(" DocFilename=\"b.indd\"", Placing("LowResSrc=\"pic.png\""));
const char kImage[] = "an image the run places";
const char kScript[] = "a script the run runs";

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

// Each case gives an output the name of a file the run reads and says which step should refuse it:
// saving a document or a book, exporting a PDF or SWF, or the snapshot. The extension plays no
// part, so a PDF may be asked for as pic.png. With folders in the image's name,
// server/cache/pic.png still counts as pic.png in the project folder. For the link the output and
// the held file differ, alias.png and pic.png.
const InputCase kInputCases[] = {
    {"an image a later Document places", "", Doc(" DocFilename=\"pic.png\"") + kPlacesPicture, "pic.png", "pic.png",
     kImage, kNotSaved},
    {"an image an earlier Document placed", "", kPlacesPicture + Doc(" DocFilename=\"pic.png\""), "pic.png", "pic.png",
     kImage, kNotSaved},
    {"a high-resolution image", " UseHighRes=\"True\" ExportPDF=\"True\" PDFFilename=\"pic.png\"",
     Doc(" DocFilename=\"b.indd\"", Placing("HighResSrc=\"pic.png\"")), "pic.png", "pic.png", kImage,
     "Document could not be exported to PDF"},
    {"an image named with folders", "",
     Doc(" DocFilename=\"pic.png\"") + Doc(" DocFilename=\"b.indd\"", Placing("LowResSrc=\"server/cache/pic.png\"")),
     "pic.png", "pic.png", kImage, kNotSaved},
    {"a link to an image", "", Doc(" DocFilename=\"alias.png\"") + kPlacesPicture, "alias.png", "pic.png", kImage,
     kNotSaved},
    {"a file a later master links to", "",
     Doc(" DocFilename=\"logo.png\"") + Doc(" MasterFilename=\"m.indd\" DocFilename=\"b.indd\""), "logo.png",
     "logo.png", "a file a master links to", kNotSaved},
    {"a document script", " ExportSWF=\"True\" SWFFilename=\"s.jsx\"",
     Doc(" DocFilename=\"b.indd\" ScriptFilename=\"s.jsx\""), "s.jsx", "s.jsx", kScript,
     "Document could not be exported to SWF"},
    {"an item script", " CreateBook=\"True\" BookFilename=\"s.jsx\"",
     Doc(" DocFilename=\"b.indd\"",
         "<Pages><Page><Rectangle Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"20\" Height=\"20\" "
         "RunScript=\"s.jsx\"/></Page></Pages>"),
     "s.jsx", "s.jsx", kScript, "Book of BookFilename attribute could not be saved"},
    {"an overflow script", "",
     Doc(" DocFilename=\"s.jsx\"") +
         Doc(" DocFilename=\"b.indd\"",
             "<Pages><Page><TextFrame Z-Index=\"0\" X=\"50\" Y=\"50\" Width=\"20\" Height=\"20\" "
             "ScriptOverflow=\"s.jsx\"/></Page></Pages>"),
     "s.jsx", "s.jsx", kScript, kNotSaved},
    {"a snapshot", "", kPlacesPicture, "pic.png", "pic.png", kImage, "Snapshot could not be written", "pic.png"},
};

class RunInputs : public PublishFixture, public ::testing::WithParamInterface<InputCase> {};

// All possible inputs are made for every case, whether it uses them or not, so a case only has to
// say which name clashes.
TEST_P(RunInputs, NoOutputWritesOverThem) {
    const InputCase& c = GetParam();
    ASSERT_TRUE(WritePNG(InFolder("pic.png"), 20, 10));
    ASSERT_TRUE(WritePNG(InFolder("logo.png"), 10, 10));
    ASSERT_TRUE(WriteFileText(InFolder("s.jsx"), "// a script\n"));
    std::filesystem::create_symlink("pic.png", InFolder("alias.png"));
    {
        // A master that places logo.png.
        const UIDRef master = HostDocuments::NewDocument();
        const UIDRef page(master.GetDataBase(), HostPages::GetNthPage(master, 0));
        const PMRect bounds = HostPages::GetPageToPasteboard(page).TransformRect(PMRect(10, 10, 60, 60));
        // The image is placed from its path, which makes logo.png a file that this master links
        // to. The project itself never mentions it as an input; the run can learn of it only
        // through the master.
        ASSERT_TRUE(HostImages::PlaceFileInNewFrame(page, IDFile(InFolder("logo.png")), bounds).IsValid());
        ASSERT_EQ(HostDocuments::SaveDocumentAs(master, IDFile(InFolder("m.indd"))), kSuccess);
        // The master has to be closed before the run, since an open master makes the run skip its
        // Document.
        HostDocuments::CloseDocument(master);
    }
    // The reference bytes are taken after all the set-up, so only the run can account for a
    // difference.
    const std::string before = ReadFileText(InFolder(c.input));

    const std::vector<std::string> results =
        Publish(WriteProject(Project("", Book(c.bookAttributes, c.documents))), c.snapshot.empty() ? 0 : 1,
                c.snapshot.empty() ? "" : InFolder(c.snapshot), "72", 0);

    const std::string function = c.refusal.rfind("Book could", 0) == 0 ? "ExportBookToPDF" : "Publish";
    // The expected entry is put together from the parts of the case: the step's refusal, the
    // output, the held file and the role of that file. The list has one element, so a second error
    // fails too.
    EXPECT_EQ(Errors(function), std::vector<std::string>{c.refusal + ": " + InFolder(c.output) + " would write over " +
                                                         InFolder(c.input) + ", " + c.role + "."});
    EXPECT_EQ(ReadFileText(InFolder(c.input)), before);
    // The refused output must not be listed, while b.indd must be listed exactly once: the clash
    // costs the run that one output and not the document that reads the file.
    EXPECT_EQ(std::count(results.begin(), results.end(), c.output), 0);
    EXPECT_EQ(std::count(results.begin(), results.end(), "b.indd"), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunInputs, ::testing::ValuesIn(kInputCases), CaseNameOf<&InputCase::name>());

// A master's image named through a link to the project folder is the
// project folder's file: a document of that name is not saved over it.
TEST_F(PublishRun, AnInputNamedThroughALinkedFolderIsNotWrittenOver) {
    ASSERT_TRUE(WritePNG(InFolder("logo.png"), 10, 10));
    // The link leads back to the folder it lies in, so here/logo.png and logo.png are two paths to
    // one file. Comparing the paths as text would not show that.
    std::filesystem::create_symlink(Folder(), InFolder("here"));
    {
        const UIDRef master = HostDocuments::NewDocument();
        const UIDRef page(master.GetDataBase(), HostPages::GetNthPage(master, 0));
        const PMRect bounds = HostPages::GetPageToPasteboard(page).TransformRect(PMRect(10, 10, 60, 60));
        // The master records the image by the path through the link, while the Document below asks
        // for the plain name.
        ASSERT_TRUE(HostImages::PlaceFileInNewFrame(page, IDFile(InFolder("here") + "/logo.png"), bounds).IsValid());
        ASSERT_EQ(HostDocuments::SaveDocumentAs(master, IDFile(InFolder("m.indd"))), kSuccess);
        HostDocuments::CloseDocument(master);
    }
    const std::string before = ReadFileText(InFolder("logo.png"));

    // The Document with the master comes first, so the image has already been read when the second
    // Document asks for its name.
    const std::vector<std::string> results = Publish(WriteProject(Project(
        "", Book("", Doc(" MasterFilename=\"m.indd\" DocFilename=\"b.indd\"") + Doc(" DocFilename=\"logo.png\"")))));

    EXPECT_EQ(results, std::vector<std::string>{"b.indd"});
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    // Only the beginning is compared, up to the held file, so the test does not settle which of
    // the two paths the message gives for it.
    EXPECT_EQ(errors[0].rfind(std::string(kNotSaved) + ": " + InFolder("logo.png") + " would write over ", 0), 0u)
        << errors[0];
    EXPECT_EQ(ReadFileText(InFolder("logo.png")), before);
}

// A new document's file whose first save the run held holds the same bytes
// as one written over a file that was there before, whatever becomes of
// the document after its first save; a document that is not written leaves
// the older file as it was.
struct FirstSaveCase {
    const char* name;
    std::string bookAttributes;
    std::string documents;
    std::vector<std::string> files;  // the document files to compare
    bool written = true;             // false: the run writes none of them (an older file stays)
};

// The cases differ in what happens to the document after it is first saved: built from pages, left
// empty, of another Type, or part of a book. In the case with 2000 nested elements the import
// fails, so no document file may appear.
const FirstSaveCase kFirstSaveCases[] = {
    {"a built document", "",
     Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\"",
         "<Pages><Page Number=\"1\"><TextFrame Z-Index=\"1\" X=\"50\" Y=\"50\" Width=\"80\" "
         "Height=\"40\"><Text>Text</Text></TextFrame></Page></Pages>"),
     {"a.indd"}},
    {"an empty document element", "", "<Document Name=\"E\" QuorvaneID=\"5\" DocFilename=\"e.indd\"/>\n",
     {"e.indd"}},
    {"a static document", "", Doc(" Name=\"S\" QuorvaneID=\"2\" Type=\"Static\" DocFilename=\"s.indd\""),
     {"s.indd"}},
    {"a document of a kind the run does not list", "",
     Doc(" Name=\"U\" QuorvaneID=\"3\" Type=\"Unheard\" DocFilename=\"u.indd\""), {"u.indd"}},
    {"a document whose XML the import refuses", "",
     Doc(" Name=\"N\" QuorvaneID=\"4\" DocFilename=\"n.indd\"", Nested(2000)), {"n.indd"}, false},
    {"the documents of a book", " CreateBook=\"True\" BookFilename=\"b.indb\"", kDocA + kDocB,
     {"a.indd", "b.indd"}},
};

void PrintTo(const FirstSaveCase& c, std::ostream* os) { *os << c.name; }

class FirstSaves : public PublishFixture, public ::testing::WithParamInterface<FirstSaveCase> {};

// Publishes the same project text in two folders, one empty and one where the document names are
// already taken by a short text, and compares the files byte by byte.
TEST_P(FirstSaves, WriteTheSameFilesAsSavesOverOlderFiles) {
    const FirstSaveCase& c = GetParam();
    const std::string project = Project("", Book(c.bookAttributes, c.documents));
    std::filesystem::create_directories(InFolder("fresh"));
    std::filesystem::create_directories(InFolder("over"));
    // The text is no document at all, so any trace of it in the new file would show up in the
    // comparison.
    for (const std::string& f : c.files) ASSERT_TRUE(WriteFileText(InFolder("over/" + f), "older"));
    // The outputs go to the folder of the project file, so the two runs do not touch each other's
    // files although they use the same names.
    const std::vector<std::string> fresh = Publish(WriteProject(project, "fresh/project.xml"));
    // The errors are copied now because the second run adds its own to the same log.
    const std::vector<std::string> errorsFresh = Errors();
    const std::vector<std::string> over = Publish(WriteProject(project, "over/project.xml"));
    // Only the numbers are compared: the entries themselves start with fresh/ or over/ and so can
    // never be equal.
    EXPECT_EQ(fresh.size(), over.size());
    for (const std::string& f : c.files) {
        const std::string written = ReadFileText(InFolder("fresh/" + f));
        // For a document that is not written, the empty folder must stay without it and the other
        // one must still hold the older text; there are no new bytes to compare.
        if (!c.written) {
            EXPECT_FALSE(std::filesystem::exists(InFolder("fresh/" + f))) << f;
            EXPECT_EQ(ReadFileText(InFolder("over/" + f)), "older") << f;
            continue;
        }
        // Two empty texts would compare as equal, so the first file is checked to hold something.
        EXPECT_FALSE(written.empty()) << f;
        EXPECT_EQ(written, ReadFileText(InFolder("over/" + f))) << f;
    }
    // each run logged the same errors: the second has them twice over
    const std::vector<std::string> errorsBoth = Errors();
    ASSERT_EQ(errorsBoth.size(), 2 * errorsFresh.size());
    // With one error from the first run, entry 1 is compared with entry 0. The texts can be equal
    // only if they name no path, since the folders differ.
    for (size_t i = 0; i < errorsFresh.size(); ++i) EXPECT_EQ(errorsBoth[errorsFresh.size() + i], errorsFresh[i]);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstSaves, ::testing::ValuesIn(kFirstSaveCases), CaseNameOf<&FirstSaveCase::name>());

// The document is kept open by RequestSender 1, so its imported structure can be read from the
// host. The root has to be the Document element itself, with its attributes, and the Pages element
// as its one child.
TEST_F(PublishRun, TheDocumentXmlIsImported) {
    Publish(WriteProject(Project(
        " RequestSender=\"1\"",
        Book("", Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\"", "<Pages><Page Number=\"1\"/></Pages>")))));
    const UIDRef a = OpenDocumentOf(InFolder("a.indd"));
    ASSERT_TRUE(HostDocuments::IsDocument(a));
    InterfacePtr<IIDXMLElement> root(HostXML::GetRootElement(a).Instantiate());
    // A fatal check, because the root pointer is used on each of the following lines.
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetTagString(), WideString("Document"));
    EXPECT_EQ(root->GetAttributeValue(WideString("QuorvaneID")), WideString("1"));
    EXPECT_EQ(root->GetChildCount(), 1);
}

TEST_F(PublishRun, ImportsEachDocumentAsItCutItAndDeletesItsFile) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string path = WriteProject(Project("", Book("", kDocA + kDocB)));
    TPublisher publisher;
    publisher.logWriter = &fLog;
    // Before each document: its XML file as the run wrote it; the second
    // one is then spoilt, which the run that cut it no longer reads.
    std::vector<std::string> written;
    // The receiver is called with the number of documents done so far, which makes it 0 before the
    // first one. Adding 1 gives the number in the XML file's name.
    publisher.progressReceiver = [&](int32 done, int32 total) {
        // A call in which everything is done has no next document and no XML file to read.
        if (done >= total) return;
        const std::string file = InFolder("tmpDocXml" + std::to_string(done + 1) + ".xml");
        written.push_back(ReadFileText(file));
        // This happens after the file was read for the comparison and before the second document
        // is built. The run still has to publish b.indd without an error, so it cannot be taking
        // the text from the file.
        if (done == 1) {
            // A fatal assertion returns from the function it stands in, which works here because
            // the receiver returns nothing.
            ASSERT_TRUE(WriteFileText(file, "<Document"));
        }
    };
    const std::string result = publisher.Publish(PMString(path), 0, PMString(), PMString(), 0).GetUTF8String();
    EXPECT_EQ(result, InFolder("a.indd") + ";" + InFolder("b.indd") + ";");
    // Each file holds the declaration and then the element, without the line break that the helper
    // puts after it. That both texts are there also shows that the receiver was called once for
    // each document.
    EXPECT_EQ(written, (std::vector<std::string>{declaration + kDocA.substr(0, kDocA.size() - 1),
                                                 declaration + kDocB.substr(0, kDocB.size() - 1)}));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    const std::vector<std::string> infos = Infos();
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "XML file imported"), 2);
    EXPECT_FALSE(std::filesystem::exists(InFolder("tmpDocXml1.xml")));
    // The second file was overwritten during the run, and it has to be deleted all the same.
    EXPECT_FALSE(std::filesystem::exists(InFolder("tmpDocXml2.xml")));
}

TEST_F(PublishRun, LetsGoOfTheProjectTextItHasPassed) {
    // The counter gives a negative number where the heap is not counted, and the test is then
    // skipped, not failed.
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    // a Document of 8 MB that makes a small document: a comment is not imported
    const size_t size = 8u << 20;
    std::string project = Project(
        "", Book(" ExportPDF=\"False\"",
                 Doc(" Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\"", "<!--" + std::string(size, 'x') + "-->")));
    const std::string path = WriteProject(project);
    // The test's own copy of the text is given up before the baseline is taken. Assigning a new
    // string lets go of the memory, where clearing the old one could keep it.
    project = std::string();
    TPublisher publisher;
    publisher.logWriter = &fLog;
    const long long before = HeapInUse();
    long long atDone = 0;
    // The heap is read at the moment the document is done and not after the run, when the project
    // text would be gone in any case.
    publisher.documentDone = [&](const UIDRef&, const PMString&, bool) { atDone = HeapInUse(); };
    const std::string result = publisher.Publish(PMString(path), 0, PMString(), PMString(), 0).GetUTF8String();
    EXPECT_EQ(result, InFolder("a.indd") + ";");
    // A quarter of 8 MB is 2 MB. A run that still held even one full copy of the text at that
    // moment would be far above it.
    EXPECT_LT(atDone - before, static_cast<long long>(size / 4));
}

// What the run allocates for each more plain document of one page: the
// log's fixed texts are made once a run, the builders' reads of the
// imported elements make no element objects, a Book that exports
// nothing keeps no export names for its documents, the run's look-ups
// of attributes, names and paths make no strings of their own, a model
// command costs no allocation of its own, a new document takes the default
// styles and swatches kept from the first, and the document file's names,
// labels and keys are written without strings of their own.
TEST_F(PublishRun, APlainDocumentCostsFewAllocations) {
    if (AllocationsMade() < 0) GTEST_SKIP() << "allocations are counted in sanitizer builds only";
    // Publishes the given number of documents and returns what that allocated. The prefix goes
    // into the project file's name and into all the document names, so the second run does not
    // write over the files of the first.
    const auto run = [&](const std::string& prefix, int documents) {
        std::string list;
        for (int i = 1; i <= documents; ++i) {
            const std::string n = std::to_string(i);
            list += Doc(" Name=\"" + prefix + n + "\" QuorvaneID=\"" + n + "\" DocFilename=\"" + prefix + n +
                            ".indd\" PageWidth=\"210\" PageHeight=\"297\"",
                        "<Pages><Page Number=\"1\"><TextFrame X=\"50\" Y=\"50\" Width=\"80\" "
                        "Height=\"40\"><Text>Text of document " +
                            n + "</Text></TextFrame></Page></Pages>");
        }
        const std::string path = WriteProject(Project(" Units=\"mm\"", Book("", list)), prefix + ".xml");
        // The count starts after the project has been built and written, so only the publishing is
        // measured, together with the fixture's splitting of the result.
        const long long before = AllocationsMade();
        EXPECT_EQ(Publish(path).size(), static_cast<size_t>(documents));
        return AllocationsMade() - before;
    };
    const int few = 5, many = 25;
    // The small run comes first and so bears the costs that arise only once in the process. Taking
    // the difference also removes what each run costs whatever its length.
    const long long small = run("s", few), large = run("l", many);
    // about 77 (some 360 before new documents took the default styles and swatches kept
    // from the first and the document writer wrote names, labels and keys without
    // strings of their own; 600 before the run kept its fixed names and the model
    // commands were made again from released ones); some 125 after other runs in the
    // same process
    const double kAllocationsPerDocument = 150;
    // The two runs differ by 25 - 5 = 20 documents, so at 150 for each the large run may make up
    // to 3000 allocations more than the small one.
    EXPECT_LE(static_cast<double>(large - small) / (many - few), kAllocationsPerDocument)
        << "allocations per document: " << static_cast<double>(large - small) / (many - few);
}

// The PageCount attribute asks for an odd or even number of pages, and a page is added when the
// master's number does not fit.
TEST_F(PublishRun, PageCountParity) {
    struct Case {
        int32 pages;
        const char* pageCount;
        int32 expected;
    };
    // Four pages with "odd" become 5, and three with "even" become 4, while a fitting number stays
    // as it is. Letter case does not matter, and an empty or unknown value changes nothing.
    const Case cases[] = {{4, "odd", 5}, {4, "Even", 4}, {3, "Odd", 3}, {3, "even", 4}, {3, "", 3}, {2, "whatever", 2}};
    int n = 0;
    for (const Case& c : cases) {
        // Every case has file names of its own because the documents of the earlier cases are
        // still open, and the run skips a DocFilename that is open.
        const std::string master = "m" + std::to_string(++n) + ".indd";
        const std::string doc = "d" + std::to_string(n) + ".indd";
        ASSERT_TRUE(MakeMaster(InFolder(master), c.pages));
        Publish(WriteProject(
            Project(" RequestSender=\"1\"", Book("", Doc(" MasterFilename=\"" + master + "\" DocFilename=\"" + doc +
                                                         "\" PageCount=\"" + c.pageCount + "\"")))));
        const UIDRef d = OpenDocumentOf(InFolder(doc));
        ASSERT_TRUE(HostDocuments::IsDocument(d)) << doc;
        // The first number in a failure message is the master's, so the message shows the whole
        // case.
        EXPECT_EQ(HostPages::CountPages(d), c.expected) << c.pages << " " << c.pageCount;
        // The added page shows the last page's master.
        const UIDRef last(d.GetDataBase(), HostPages::GetNthPage(d, HostPages::CountPages(d) - 1));
        EXPECT_EQ(HostMasters::GetName(UIDRef(d.GetDataBase(), HostMasters::GetAppliedMaster(last))),
                  PMString("A-Master"));
    }
}

TEST_F(PublishRun, ScriptsRunOnlyFromInsideTheProjectFolder) {
    // A second temporary folder stands for any place outside the project; it is removed when the
    // test ends.
    TempDir outside;
    ASSERT_TRUE(WriteFileText(outside.File("evil.jsx"), "x"));
    ASSERT_TRUE(WriteFileText(InFolder("good.jsx"), "x"));
    // The link lies inside the project folder, but its target is outside. Judging by the link's
    // own path alone would let the script run.
    std::filesystem::create_symlink(outside.File("evil.jsx"), InFolder("link.jsx"));
    struct Case {
        std::string script;
        std::string ran;  // "" when nothing runs
    };
    // The third case shows that a path leading elsewhere falls back to the file of the same name
    // in the project folder. The cases with evil.jsx have no such file there, so nothing may run,
    // whether the path is absolute, climbs with "..", or goes through the link.
    const Case cases[] = {
        {"good.jsx", InFolder("good.jsx")},
        {InFolder("good.jsx"), InFolder("good.jsx")},
        {"/some/where/good.jsx", InFolder("good.jsx")},
        {outside.File("evil.jsx"), ""},
        {"../" + std::filesystem::path(outside.Path()).filename().string() + "/evil.jsx", ""},
        {"link.jsx", ""},
        {"missing.jsx", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The host keeps a list of the scripts it ran. It is emptied for each case, so the count
        // below belongs to one run only.
        HostScripts::ClearRuns();
        const std::string doc = "s" + std::to_string(++n) + ".indd";
        Publish(WriteProject(
            Project("", Book("", Doc(" DocFilename=\"" + doc + "\" ScriptFilename=\"" + c.script + "\"")))));
        if (c.ran.empty()) {
            EXPECT_TRUE(HostScripts::GetRuns().empty()) << c.script;
        } else {
            // The entry is read by its index on the next line, so the test must stop if there is
            // none.
            ASSERT_EQ(HostScripts::GetRuns().size(), 1u) << c.script;
            // The path is normalised before it is compared, so a leftover "." or ".." in what the
            // host was given does not matter.
            EXPECT_EQ(std::filesystem::path(HostScripts::GetRuns()[0].file).lexically_normal().string(), c.ran);
        }
    }
}

// The two documents differ in length, three pages from the master and one without, so a PDF made
// from the wrong document would show in its number of pages.
TEST_F(PublishRun, EveryExportedPdfHasTheDocumentsPages) {
    ASSERT_TRUE(MakeMaster(InFolder("m3.indd"), 3));
    Publish(WriteProject(Project("", Book(" ExportPDF=\"True\" PDFExportSetting=\"[Smallest File Size]\"",
                                          Doc(" Name=\"A\" QuorvaneID=\"1\" MasterFilename=\"m3.indd\" "
                                              "DocFilename=\"a.indd\"") +
                                              kDocB))));
    PdfFacts a, b;
    ASSERT_TRUE(ReadPdfFacts(InFolder("A_1.pdf"), &a));
    ASSERT_TRUE(ReadPdfFacts(InFolder("B_2.pdf"), &b));
    EXPECT_EQ(a.pageSizes.size(), 3u);
    EXPECT_EQ(b.pageSizes.size(), 1u);
    EXPECT_EQ(a.version, "1.5");  // the preset named in the Book tag
    // A document without a master or page size of its own has pages of 612 by 792 points, and the
    // PDF has to carry that size over.
    EXPECT_EQ(b.pageSizes[0], std::make_pair(612.0, 792.0));
    EXPECT_TRUE(HasInfo("Outputfile: " + InFolder("A_1.pdf")));
    EXPECT_TRUE(HasInfo("exporting document to PDF: True"));
}

// With a book, one PDF is made for the whole of it, and it stands at the end of the result list,
// after the book and its documents.
TEST_F(PublishRun, ABookPdfHoldsEveryDocument) {
    ASSERT_TRUE(MakeMaster(InFolder("m2.indd"), 2));
    const std::vector<std::string> results = Publish(WriteProject(
        Project("", Book(" CreateBook=\"True\" BookFilename=\"b.indb\" ExportPDF=\"True\" PDFFilename=\"book.pdf\"",
                         Doc(" MasterFilename=\"m2.indd\" DocFilename=\"a.indd\"") + kDocB))));
    EXPECT_EQ(results, (std::vector<std::string>{"b.indb", "a.indd", "b.indd", "book.pdf"}));
    PdfFacts pdf;
    ASSERT_TRUE(ReadPdfFacts(InFolder("book.pdf"), &pdf));
    // The two pages of the document with the master and the one page of the other add up to 3.
    EXPECT_EQ(pdf.pageSizes.size(), 3u);
    EXPECT_TRUE(pdf.endsWithEOF);
    EXPECT_TRUE(HasInfo(InFolder("book.pdf"), "OutputFile"));
    // No document PDF is made beside the book.
    EXPECT_FALSE(AFile::Exists(IDFile(InFolder("A_1.pdf"))));
}

// Prints three books, one after the other, and reads the newest line of the journal each time. The
// value of PrintBook counts in any letter case, and a preset that is unknown or missing gives the
// default one.
TEST_F(PublishRun, PrintingABookWritesTheJournal) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" PrintBook=\"true\" PrintPreset=\"[Default]\"", "[Default]"},
        {" PrintBook=\"TRUE\" PrintPreset=\"No Such Preset\"", "[Default]"},
        {" PrintBook=\"True\"", "[Default]"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string book = "p" + std::to_string(++n) + ".indb";
        const std::string doc = "p" + std::to_string(n) + ".indd";
        fLog = PELogWriter();
        Publish(WriteProject(Project("", Book(" CreateBook=\"True\" BookFilename=\"" + book + "\"" + c.first,
                                              Doc(" DocFilename=\"" + doc + "\"")))));
        const std::vector<std::string> lines = JournalLines();
        // The journal goes on growing over the runs, so after the first book it has one line and
        // after the third it has three. This also makes sure that there is a last line to read.
        ASSERT_EQ(lines.size(), static_cast<size_t>(n)) << c.first;
        const std::string& last = lines.back();
        // The closing quote is part of the search, so the path has to end there and a longer name
        // would not match.
        EXPECT_NE(last.find("\"book\":\"" + InFolder(book) + "\""), std::string::npos) << last;
        EXPECT_NE(last.find("\"preset\":\"" + c.second + "\""), std::string::npos) << last;
        EXPECT_NE(last.find(InFolder(doc)), std::string::npos) << last;
        EXPECT_NE(last.find("\"pages\":1"), std::string::npos) << last;
    }
    // Without PrintBook nothing is printed.
    Publish(WriteProject(
        Project("", Book(" CreateBook=\"True\" BookFilename=\"q.indb\"", Doc(" DocFilename=\"q.indd\"")))));
    // The number stays at the three lines from the loop, so the book without PrintBook added none.
    EXPECT_EQ(JournalLines().size(), 3u);
}

// The Book asks for a book file and a PDF, but a run with a snapshot makes neither; it lists the
// two documents alone. The same project file is published again for every case.
TEST_F(PublishRun, ASnapshotReplacesTheBookAndTheExports) {
    ASSERT_TRUE(MakeMaster(InFolder("m.indd"), 2, true));
    const std::string project =
        WriteProject(Project("", Book(" CreateBook=\"True\" BookFilename=\"b.indb\" ExportPDF=\"True\"",
                                      Doc(" MasterFilename=\"m.indd\" DocFilename=\"a.indd\"") + kDocB)));
    struct Case {
        int16 wholePage;
        const char* resolution;
        int width, height;
    };
    // The whole first page (612 x 792 points), or the page items (the
    // rectangle of 100 x 50 points).
    const Case cases[] = {{1, "72", 612, 792}, {1, "36.0", 306, 396}, {1, "", 612, 792}, {0, "144", 200, 100}};
    int n = 0;
    for (const Case& c : cases) {
        // The test does not make the snaps folder, so the first run has to do it for the picture
        // to be there.
        const std::string snap = InFolder("snaps/s" + std::to_string(++n) + ".jpg");
        const std::vector<std::string> results = Publish(project, 1, snap, c.resolution, c.wholePage);
        // The picture itself is not listed, and neither is a book or a PDF, although the Book asks
        // for both.
        EXPECT_EQ(results, (std::vector<std::string>{"a.indd", "b.indd"}));
        EXPECT_TRUE(HasInfo("Creating snapshot, no book file needed"));
        EXPECT_TRUE(HasInfo("Creating snapshot"));
        JpegFacts jpeg;
        ASSERT_TRUE(ReadJpegFacts(snap, &jpeg)) << snap;
        EXPECT_EQ(jpeg.width, c.width) << c.resolution;
        EXPECT_EQ(jpeg.height, c.height) << c.resolution;
        EXPECT_FALSE(AFile::Exists(IDFile(InFolder("b.indb"))));
        // No document may stay open, both for the sake of the count and because the next pass
        // publishes to the same names, where an open document would be skipped.
        EXPECT_EQ(HostDocuments::GetDocumentCount(), 0);
    }
}

TEST_F(PublishRun, TheSnapshotIsOfTheFirstDocumentOfTheRun) {
    // Only this master has a coloured rectangle, so a red point in the picture tells which
    // document it was taken from.
    ASSERT_TRUE(MakeMaster(InFolder("m.indd"), 1, true));
    const std::string snap = InFolder("first.jpg");
    Publish(WriteProject(Project("", Book("", Doc(" Name=\"A\" Type=\"Other\" DocFilename=\"skipped.indd\"")) +
                                         Book("", Doc(" MasterFilename=\"m.indd\" DocFilename=\"a.indd\"")) +
                                         Book("", kDocB))),
            1, snap, "72", 1);
    // The first Book lists no document; the second one's is taken, and the
    // third Book leaves it.
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodeJpeg(snap, &w, &h, &rgb));
    // At a resolution of 72 one pixel is one point. The rectangle spans 10 to 110 across and 20 to
    // 70 down, so (60, 45) is its middle. With a width of 612 the offset is (45 * 612 + 60) * 3 =
    // 82800, three bytes for each pixel.
    const uint8_t* p = &rgb[(static_cast<size_t>(45) * w + 60) * 3];
    // JPEG compression shifts colours a little, so the test asks for clearly red and not for
    // exactly 255, 0, 0.
    EXPECT_TRUE(p[0] > 200 && p[1] < 60 && p[2] < 60);
    const std::vector<std::string> infos = Infos();
    // The entry is logged once for each of the three Books, also where no picture is taken. The
    // match is on the whole text, so the longer entry about the book file is not counted.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), std::string("Creating snapshot")), 3);
}

}  // namespace
