// `layout-host publish` as a user runs it: its options, the result line,
// the log file and the snapshot. The command is the plug-in's: without
// the plug-in there is no such command.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <regex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "OutputFiles.h"
#include "OutputNames.h"
#include "DocumentTestSupport.h"
#include "FileLock.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char kProject[] =
    "<?xml version=\"1.0\"?>\n<Project><Books><Book ExportPDF=\"True\" PDFFilename=\"out.pdf\"><Documents>\n"
    "<Document Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\"><Pages/></Document>\n"
    "</Documents></Book></Books></Project>\n";

class PublishCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), kProject)); }
    std::string ProjectFile() const { return Quote(fProject.File("project.xml")); }
    TempDir fCache, fProject;
};

TEST_F(PublishCommand, PrintsTheResultOnOneLine) {
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + ProjectFile());
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, fProject.File("a.indd") + ";" + fProject.File("out.pdf") + ";\n");
}

TEST_F(PublishCommand, WritesTheLogWhenAsked) {
    const std::string log = fProject.File("run.log");
    const Outcome o =
        RunLayoutHost(fCache.Path(), "publish --product-class 0x400 --log " + Quote(log) + " " + ProjectFile());
    EXPECT_EQ(o.exitCode, 0);
    // One XML document; each entry with its time (left out here).
    const std::string text = std::regex_replace(ReadFileText(log), std::regex(" time=\"[^\"]*\""), "");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log>\n"
                         "  <Publish>Start of publishing instance</Publish>\n",
                         0),
              0u);
    EXPECT_NE(text.find("  <Publish>End of cycle</Publish>\n"), std::string::npos);
}

TEST_F(PublishCommand, TakesASnapshotInPlaceOfTheExports) {
    const std::string snap = fProject.File("snap.jpg");
    const Outcome o = RunLayoutHost(
        fCache.Path(), "publish --snapshot " + Quote(snap) + " --resolution 36 --whole-page " + ProjectFile());
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, fProject.File("a.indd") + ";\nsnapshot: " + snap + "\n");
    JpegFacts jpeg;
    ASSERT_TRUE(ReadJpegFacts(snap, &jpeg));
    EXPECT_EQ(jpeg.width, 306);
    EXPECT_EQ(jpeg.height, 396);
}

// Runs in another current folder while it lasts.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : fFormer(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(fFormer); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path fFormer;
};

// A relative snapshot path is taken from the current folder, as the user
// typed it, and the result names the file written: a line of its own, or
// the JSON object's "snapshot" (the run's files leave it out).
TEST_F(PublishCommand, ARelativeSnapshotGoesIntoTheCurrentFolderAndIsNamed) {
    TempDir here;
    Outcome text, json;
    {
        InFolder in(here.Path());
        text = RunLayoutHost(fCache.Path(),
                             "publish --snapshot shots/a.jpg --resolution 72 --whole-page " + ProjectFile());
        json = RunLayoutHost(fCache.Path(),
                             "publish --json --snapshot ./b.jpg --resolution 72 --whole-page " + ProjectFile());
    }
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, fProject.File("a.indd") + ";\nsnapshot: " + here.File("shots/a.jpg") + "\n");
    JpegFacts jpeg;
    EXPECT_TRUE(ReadJpegFacts(here.File("shots/a.jpg"), &jpeg));
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json result = nlohmann::json::parse(json.out);
    EXPECT_EQ(result["snapshot"], here.File("b.jpg"));
    EXPECT_EQ(result["files"], nlohmann::json({{"indd", {fProject.File("a.indd")}}}));
    EXPECT_TRUE(ReadJpegFacts(here.File("b.jpg"), &jpeg));
    EXPECT_FALSE(fs::exists(fProject.File("b.jpg")));
    // The help says where it goes and which resolutions it takes.
    const Outcome help = RunLayoutHost(fCache.Path(), "help publish");
    EXPECT_NE(help.out.find("a relative FILE is taken from the current folder"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("a number above 0"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("below 72 (a resolution of 72 or less is kept as given)"), std::string::npos) << help.out;
}

// Runs layout-host as a user whom file permissions bind: root, whom they do
// not bind, runs it as nobody (setpriv), its cache root and the folders
// given opened to others; nullopt when that cannot be done.
std::optional<Outcome> RunAsBoundUser(const TempDir& cache, const std::string& args,
                                      const std::vector<std::string>& folders) {
    std::string prefix;
    if (::geteuid() == 0) {
        if (::access("/usr/bin/setpriv", X_OK) != 0 || !BoundUserCanRunLayoutHost()) return std::nullopt;
        const std::string id = std::to_string(kBoundUserID);
        prefix = "/usr/bin/setpriv --reuid=" + id + " --regid=" + id + " --clear-groups ";
        fs::permissions(cache.Path(), fs::perms::all);
        for (const std::string& folder : folders)
            fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    }
    return RunLayoutHost(cache.Path(), args, "", 0, prefix);
}

// A snapshot asked for and not written is an error, not a clean run, that
// says why: a case a reason, each with what stands in the way.
struct UnwrittenSnapshotCase {
    const char* label;
    const char* snapshot;  // WORK stands for the project's folder
    bool wholePage;
    bool (*make)(const std::string& work);  // what stands in the way; nil: nothing
    const char* why;
    bool asBoundUser;  // run by a user whom file permissions bind
};

void PrintTo(const UnwrittenSnapshotCase& c, std::ostream* os) { *os << c.label; }

const UnwrittenSnapshotCase kUnwrittenSnapshots[] = {
    {"the page items of a document without any", "WORK/none.jpg", false, nullptr,
     "the first document has no page items on a shown layer", false},
    {"a folder of the system that takes no file", "/proc/zx-snapshot.jpg", true, nullptr, "No such file or directory",
     false},
    {"a folder that is a file", "WORK/plain.txt/shot.jpg", true,
     [](const std::string& work) { return WriteFileText(work + "/plain.txt", "x"); }, "Not a directory", false},
    {"a folder at its name", "WORK/shot.jpg", true,
     [](const std::string& work) { return fs::create_directory(work + "/shot.jpg"); }, "Is a directory", false},
    {"the project file", "WORK/project.xml", true, nullptr, "it would write over a file the run reads or makes", false},
    // a missing folder on the way that cannot be made: the cause its making gave
    {"a missing folder under a file", "WORK/plain.txt/new/shot.jpg", true,
     [](const std::string& work) { return WriteFileText(work + "/plain.txt", "x"); }, "Not a directory", false},
    {"a missing folder in a folder closed to writing", "WORK/closed/new/more/shot.jpg", true,
     [](const std::string& work) { return ::mkdir((work + "/closed").c_str(), 0555) == 0; }, "Permission denied", true},
    {"a missing folder at the name of a link that leads nowhere", "WORK/gone/new/shot.jpg", true,
     [](const std::string& work) { return ::symlink((work + "/nowhere").c_str(), (work + "/gone").c_str()) == 0; },
     "File exists", false},
};

class UnwrittenSnapshot : public PublishCommand, public ::testing::WithParamInterface<UnwrittenSnapshotCase> {};

TEST_P(UnwrittenSnapshot, IsAnErrorWithItsCause) {
    const UnwrittenSnapshotCase& c = GetParam();
    std::string snap = c.snapshot;
    if (snap.rfind("WORK", 0) == 0) snap.replace(0, 4, fProject.Path());
    if (c.make) {
        ASSERT_TRUE(c.make(fProject.Path()));
    }
    const std::string project = ReadFileText(fProject.File("project.xml"));
    const std::string args = "publish --snapshot " + Quote(snap) + " --resolution 72 " +
                             (c.wholePage ? "--whole-page " : "") + ProjectFile();
    // the documents are written beside the project file, by whoever runs it
    if (c.asBoundUser) fs::permissions(fProject.Path(), fs::perms::all);
    const std::optional<Outcome> run =
        c.asBoundUser ? RunAsBoundUser(fCache, args, {}) : RunLayoutHost(fCache.Path(), args);
    if (!run) GTEST_SKIP() << "no user whom permissions bind";
    const Outcome& o = *run;
    EXPECT_EQ(o.exitCode, 3) << o.err;
    EXPECT_EQ(o.out, fProject.File("a.indd") + ";\n");
    EXPECT_NE(o.err.find("layout-host publish: error: no snapshot was written to " + snap + ": " + c.why + "\n"),
              std::string::npos)
        << o.err;
    EXPECT_FALSE(fs::is_regular_file(snap) && snap != fProject.File("project.xml"));
    EXPECT_EQ(ReadFileText(fProject.File("project.xml")), project);
}

INSTANTIATE_TEST_SUITE_P(Causes, UnwrittenSnapshot, ::testing::ValuesIn(kUnwrittenSnapshots),
                         CaseNameOf<&UnwrittenSnapshotCase::label>());

// Wrong use, one start of layout-host a case: exit 2, nothing on standard
// output, the reason on standard error.
struct WrongUseCase {
    const char* label;
    const char* args;  // PROJECT stands for the project file
};

const WrongUseCase kWrongUseCases[] = {
    {"no project", "publish"},
    {"product class that is no number", "publish --product-class zz PROJECT"},
    {"log without a file", "publish --log"},
    {"snapshot without a resolution", "publish --snapshot s.jpg PROJECT"},
    {"whole page without a snapshot", "publish --whole-page PROJECT"},
    {"unknown option", "publish --frobnicate PROJECT"},
    {"resolution that is no number", "publish --snapshot s.jpg --resolution abc PROJECT"},
    {"negative resolution", "publish --snapshot s.jpg --resolution -5 PROJECT"},
    {"resolution of zero", "publish --snapshot s.jpg --resolution 0 PROJECT"},
    {"resolution without a snapshot", "publish --resolution 72 PROJECT"},
    {"two projects", "publish a.xml b.xml"},
};

class PublishWrongUse : public PublishCommand, public ::testing::WithParamInterface<WrongUseCase> {};

TEST_P(PublishWrongUse, ExitsTwoSayingWhy) {
    std::string args = GetParam().args;
    const size_t at = args.find("PROJECT");
    if (at != std::string::npos) args.replace(at, 7, ProjectFile());
    const Outcome o = RunLayoutHost(fCache.Path(), args);
    EXPECT_EQ(o.exitCode, 2) << args;
    EXPECT_TRUE(o.out.empty()) << args;
    EXPECT_EQ(o.err.rfind("layout-host publish: ", 0), 0u) << args << ": " << o.err;
}

INSTANTIATE_TEST_SUITE_P(Lines, PublishWrongUse, ::testing::ValuesIn(kWrongUseCases),
                         CaseNameOf<&WrongUseCase::label>());

// The product class in decimal (the log test gives it in hexadecimal).
TEST_F(PublishCommand, TakesTheProductClassInDecimal) {
    EXPECT_EQ(RunLayoutHost(fCache.Path(), "publish --product-class 1024 " + ProjectFile()).exitCode, 0);
}

TEST_F(PublishCommand, IsUnknownWithoutThePlugin) {
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + ProjectFile(), "--no-plugin");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(o.err.rfind("layout-host: unknown command publish\n", 0), 0u) << o.err;
}

// The part of the help from "commands" on ("" when the run failed).
std::string HelpCommands(const Outcome& help) {
    const size_t at = help.out.find("commands:\n");
    return help.exitCode == 0 && at != std::string::npos ? help.out.substr(at) : std::string();
}

TEST_F(PublishCommand, TheHelpListsThePluginsCommandsAmongTheHosts) {
    const char kMore[] = "'layout-host help COMMAND' or 'layout-host COMMAND --help' tells more of a command.\n";
    EXPECT_EQ(HelpCommands(RunLayoutHost(fCache.Path(), "--help")),
              std::string("commands:\n"
                          "  store                      print the session store\n"
                          "  info                       print the cache root, the product and the loaded plug-ins\n"
                          "  publish [--product-class N] [--log FILE] [--json] [--snapshot FILE --resolution R "
                          "[--whole-page]] PROJECT.xml\n"
                          "                             run the publishing run on a project file and print its "
                          "result\n"
                          "  dump FILE                  print a saved document or book as JSON\n"
                          "  load --server URL --user NAME [--password-file FILE] [--ca-file FILE] [--project-folder "
                          "DIR] [--high-res] [--max-time SECONDS] [--log FILE] [--json] ITEM\n"
                          "                             log in, download the item's publishing XML, publish it, log "
                          "off\n"
                          "  export FILE                print a saved document's page items, stories, swatches, "
                          "layers and styles as the\n"
                          "                             export writes them (JSON: pages, colors, layers, styles)\n"
                          "  session [--transcript FILE] [--pictures DIR] SCRIPT\n"
                          "                             run a scripted user's steps on the plug-in's panels,\n"
                          "                             menus and dialogs; write the transcript as JSON lines\n"
                          "  frame --server URL --user NAME --password-file FILE [--high-res] ITEM\n"
                          "                             log in and load a server frame onto the front document's "
                          "current page\n"
                          "                             (in a session: command frame ...)\n") +
                  kMore);
    EXPECT_EQ(HelpCommands(RunLayoutHost(fCache.Path(), "--help", "--no-plugin")),
              std::string("commands:\n"
                          "  info                       print the cache root, the product and the loaded plug-ins\n"
                          "  dump FILE                  print a saved document or book as JSON\n"
                          "  session [--transcript FILE] [--pictures DIR] SCRIPT\n"
                          "                             run a scripted user's steps on the plug-in's panels,\n"
                          "                             menus and dialogs; write the transcript as JSON lines\n") +
                  kMore);
}

// The conventions of a command line: the help without a command, for a
// command, and the version; all on standard output, exit 0. One start of
// layout-host a case: that "help" is the bare command line and "help NAME"
// is "NAME --help" is the command line's reading (CommandLineTest).
TEST_F(PublishCommand, TheBareCommandLinePrintsTheHelp) {
    const Outcome bare = RunLayoutHost(fCache.Path(), "");
    EXPECT_EQ(bare.exitCode, 0);
    EXPECT_EQ(bare.out.rfind("usage: layout-host [options] [command [arguments]]\n", 0), 0u) << bare.out;
    EXPECT_EQ(bare.out.find("Session store"), std::string::npos);
}

TEST_F(PublishCommand, VersionIsOneLine) {
    const Outcome version = RunLayoutHost(fCache.Path(), "--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("layout-host ", 0), 0u);
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1);
}

TEST_F(PublishCommand, TheHelpOfAnUnknownCommandIsWrongUse) {
    EXPECT_EQ(RunLayoutHost(fCache.Path(), "help frobnicate").exitCode, 2);
}

struct HelpCase {
    const char* command;
    std::vector<std::string> mentions;  // every option of the command
};

const HelpCase kHelpCases[] = {
    {"publish",
     {"--product-class", "--log", "--json", "--snapshot", "--resolution", "--whole-page", "--help",
      "it makes no book, no book PDF and no PDF or SWF of a document"}},
    {"load",
     {"--server", "--user", "--password-file", "--ca-file", "--project-folder", "--high-res", "--max-time", "--log",
      "--json", "--help"}},
    {"dump", {"usage: layout-host dump FILE"}},
    {"info", {"usage: layout-host info"}},
    {"store", {"usage: layout-host store"}},
    {"export", {"usage: layout-host export FILE"}},
    {"frame", {"--server", "--user", "--password-file", "--high-res", "--help"}},
    {"session", {"usage: layout-host session", "--transcript", "--pictures"}},
};

class CommandHelp : public PublishCommand, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(CommandHelp, ShowsTheUsageAndEveryOption) {
    const HelpCase& c = GetParam();
    const Outcome help = RunLayoutHost(fCache.Path(), std::string("help ") + c.command);
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out.rfind(std::string("usage: layout-host ") + c.command, 0), 0u) << help.out;
    for (const std::string& word : c.mentions) EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandHelp, ::testing::ValuesIn(kHelpCases), CaseNameOf<&HelpCase::command>());

// A refused file is named with the key path of the value that failed.
TEST_F(PublishCommand, DumpAndExportNameTheFailingValue) {
    ASSERT_EQ(RunLayoutHost(fCache.Path(), "publish " + ProjectFile()).exitCode, 0);
    nlohmann::json document = nlohmann::json::parse(ReadWholeFileText(fProject.File("a.indd")));
    ASSERT_TRUE(document.contains("root"));
    document["root"] = "x";
    const std::string broken = fProject.File("broken.indd");
    ASSERT_TRUE(WriteFileText(broken, document.dump()));
    for (const char* command : {"dump", "export"}) {
        const Outcome o = RunLayoutHost(fCache.Path(), std::string(command) + " " + Quote(broken));
        EXPECT_EQ(o.exitCode, 1) << command;
        EXPECT_NE(o.err.find("(the value at root fails its check)"), std::string::npos) << o.err;
    }
}

// A run that made nothing failed: exit 1, no result line, the reason on
// standard error, the project file named as it was given.
TEST_F(PublishCommand, ARunThatMadeNothingFails) {
    ASSERT_TRUE(WriteFileText(fProject.File("cut.xml"), std::string(kProject).substr(0, 120)));
    struct Case {
        std::string project;
        std::string error;
    };
    const Case cases[] = {
        {"nope/project.xml",
         "layout-host publish: error: nope/project.xml: the project file cannot be read: No such file or "
         "directory\n"},
        {Quote(fProject.File("cut.xml")),
         "layout-host publish: error: " + fProject.File("cut.xml") +
             ": The project file is not well-formed XML: the tag \"Document\" is not closed by \">\" (line 3, column "
             "1).\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunLayoutHost(fCache.Path(), "publish " + c.project);
        EXPECT_EQ(o.exitCode, 1) << c.project;
        EXPECT_EQ(o.out, "") << c.project;
        EXPECT_EQ(o.err, c.error + "layout-host publish: the run made no file\n") << c.project;
    }
    // A cut project leaves the outputs of the run before as they were.
    ASSERT_EQ(RunLayoutHost(fCache.Path(), "publish " + ProjectFile()).exitCode, 0);
    const std::string before = ReadFileText(fProject.File("a.indd"));
    ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), std::string(kProject).substr(0, 200)));
    EXPECT_EQ(RunLayoutHost(fCache.Path(), "publish " + ProjectFile()).exitCode, 1);
    EXPECT_EQ(ReadFileText(fProject.File("a.indd")), before);
    EXPECT_NE(access(fProject.File("tmpDocXml1.xml").c_str(), F_OK), 0);
}

TEST_F(PublishCommand, ARunWithAnErrorEntryExitsNonZeroAndStillPrintsTheResult) {
    const std::string project = fProject.File("partial.xml");
    ASSERT_TRUE(WriteFileText(project,
                              "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n"
                              "<Document MasterFilename=\"missing.indd\" DocFilename=\"a.indd\"><Pages/></Document>\n"
                              "<Document DocFilename=\"b.indd\"><Pages/></Document>\n"
                              "</Documents></Book></Books></Project>\n"));
    const std::string log = fProject.File("run.log");
    for (const std::string& options : {std::string(), "--log " + Quote(log) + " "}) {
        const Outcome o = RunLayoutHost(fCache.Path(), "publish " + options + Quote(project));
        EXPECT_EQ(o.exitCode, 3) << options;
        EXPECT_EQ(o.out, fProject.File("b.indd") + ";\n") << options;
    }
    // The log keeps the entry as it stands; standard error names the
    // master as the run looked for it, with the project file's line.
    const std::string notFound =
        "Document of MasterFilename attribute not found: " + fProject.File("missing.indd") + " (partial.xml line 3).";
    EXPECT_NE(ReadFileText(log).find(">Document of MasterFilename attribute not found.</melding>"), std::string::npos);
    EXPECT_EQ(ReadFileText(log).find(notFound), std::string::npos);
    // Each error entry is on standard error with the document it concerns.
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + Quote(project));
    EXPECT_NE(o.err.find("layout-host publish: error: a.indd: " + notFound + "\n"), std::string::npos) << o.err;
}

TEST_F(PublishCommand, AProjectWithoutADocumentIsAnError) {
    const std::string project = fProject.File("empty.xml");
    ASSERT_TRUE(WriteFileText(project,
                              "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n"
                              "</Documents></Book></Books></Project>\n"));
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + Quote(project));
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "layout-host publish: the project file holds no document\n");
}

// An error entry names the document it concerns by its file's name alone,
// whatever its folder, its length or its characters, and each document by
// its own name even after a longer one.
struct NamedDocumentCase {
    const char* name;
    std::vector<std::string> files;  // DocFilename of each Document, in order
    std::vector<std::string> shown;  // the name each error line gives
};

class PublishCommandNames : public PublishCommand, public testing::WithParamInterface<NamedDocumentCase> {};

TEST_P(PublishCommandNames, NameTheDocumentOfAnErrorByItsFileName) {
    const NamedDocumentCase& c = GetParam();
    const std::string project = fProject.File("named.xml");
    std::string xml = "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n";
    for (const std::string& file : c.files)
        xml += "<Document MasterFilename=\"missing.indd\" DocFilename=\"" + file + "\"><Pages/></Document>\n";
    xml += "</Documents></Book></Books></Project>\n";
    ASSERT_TRUE(WriteFileText(project, xml));
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + Quote(project));
    std::string expected;
    int line = 3;  // of the first Document
    for (const std::string& name : c.shown)
        expected += "layout-host publish: error: " + name +
                    ": Document of MasterFilename attribute not found: " + fProject.File("missing.indd") +
                    " (named.xml line " + std::to_string(line++) + ").\n";
    expected += "layout-host publish: the run made no file\n";
    EXPECT_EQ(o.err, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PublishCommandNames,
    testing::Values(NamedDocumentCase{"ShortNames", {"a.indd", "b.indd"}, {"a.indd", "b.indd"}},
                    NamedDocumentCase{"ALongNameThenAShortOne",
                                      {"a-document-with-a-long-name.indd", "b.indd"},
                                      {"a-document-with-a-long-name.indd", "b.indd"}},
                    NamedDocumentCase{"InSubfolders", {"sub/deeper/c.indd", "sub/d.indd"}, {"c.indd", "d.indd"}},
                    NamedDocumentCase{"NotASCII",
                                      {"sub/pr\u00fcfung-\u00e4.indd", "gr\u00f6\u00dfe.indd"},
                                      {"pr\u00fcfung-\u00e4.indd", "gr\u00f6\u00dfe.indd"}}),
    [](const testing::TestParamInfo<NamedDocumentCase>& info) { return std::string(info.param.name); });

// A project file without an XML declaration makes nothing, and the
// command says why.
TEST_F(PublishCommand, AProjectWithoutAnXMLDeclarationSaysSo) {
    const std::string project = fProject.File("bare.xml");
    ASSERT_TRUE(WriteFileText(project,
                              "<Project><Books><Book><Documents>\n"
                              "<Document DocFilename=\"a.indd\"><Pages/></Document>\n"
                              "</Documents></Book></Books></Project>\n"));
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + Quote(project));
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "layout-host publish: the project file has no XML declaration (<?xml ... ?>)\n");
    EXPECT_NE(access(fProject.File("a.indd").c_str(), F_OK), 0);
}

// `dump` and `export` of a file they cannot read name the cause.
TEST_F(PublishCommand, DumpAndExportNameWhyAFileCannotBeRead) {
    ASSERT_EQ(::mkdir(fProject.File("folder.indd").c_str(), 0755), 0);
    struct Case {
        std::string path;
        std::string why;
    };
    std::vector<Case> cases = {
        {fProject.File("missing.indd"), "the file cannot be read: No such file or directory"},
        {fProject.File("nowhere/a.indd"), "the file cannot be read: No such file or directory"},
        {fProject.File("folder.indd"), "a folder, not a regular file"},
    };
    // a file without the right to read it (no refusal to root)
    if (::geteuid() != 0) {
        ASSERT_TRUE(WriteFileText(fProject.File("locked.indd"), "{}"));
        ASSERT_EQ(::chmod(fProject.File("locked.indd").c_str(), 0), 0);
        cases.push_back({fProject.File("locked.indd"), "the file cannot be read: Permission denied"});
    }
    for (const Case& c : cases)
        for (const char* command : {"dump", "export"}) {
            const Outcome o = RunLayoutHost(fCache.Path(), std::string(command) + " " + Quote(c.path));
            EXPECT_EQ(o.exitCode, 1) << command << " " << c.path;
            EXPECT_EQ(o.out, "") << command << " " << c.path;
            EXPECT_EQ(o.err, "layout-host " + std::string(command) + ": " + c.path + ": " + c.why + "\n");
        }
}

// `publish` of a project file it cannot read names the cause, as `dump`
// does; its log keeps the run's entry "Xml-File not found".
TEST_F(PublishCommand, NamesWhyTheProjectFileCannotBeRead) {
    ASSERT_EQ(::mkdir(fProject.File("folder.xml").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(fProject.File("pipe.xml").c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileText(fProject.File("locked.xml"), kProject));
    ASSERT_EQ(::chmod(fProject.File("locked.xml").c_str(), 0), 0);
    struct Case {
        std::string project;
        std::string why;
        bool asBoundUser;
    };
    const Case cases[] = {
        {fProject.File("folder.xml"), "a folder, not a regular file", false},
        {fProject.File("pipe.xml"), "a FIFO, not a regular file", false},
        {fProject.File("missing.xml"), "No such file or directory", false},
        {fProject.File("project.xml/inside.xml"), "Not a directory", false},
        {fProject.File("locked.xml"), "Permission denied", true},
    };
    for (const Case& c : cases) {
        TempDir cache;
        const std::string log = cache.File("run.log");
        const std::string args = "publish --log " + Quote(log) + " " + Quote(c.project);
        const std::optional<Outcome> o =
            c.asBoundUser ? RunAsBoundUser(cache, args, {fProject.Path()}) : RunLayoutHost(cache.Path(), args);
        if (!o) continue;  // no user whom permissions bind
        EXPECT_EQ(o->exitCode, 1) << c.project;
        EXPECT_EQ(o->err, "layout-host publish: error: " + c.project + ": the project file cannot be read: " + c.why +
                              "\nlayout-host publish: the run made no file\n");
        EXPECT_NE(ReadFileText(log).find(">Xml-File not found</melding>"), std::string::npos) << c.project;
    }
}

// `publish` into a folder it cannot write into names the folder and why,
// not the files it would make there, and leaves the folder as it was.
TEST_F(PublishCommand, NamesTheProjectFolderItCannotWriteInto) {
    TempDir cache;
    ASSERT_EQ(::chmod(fProject.Path().c_str(), 0555), 0);
    const std::optional<Outcome> o = RunAsBoundUser(cache, "publish " + ProjectFile(), {});
    ::chmod(fProject.Path().c_str(), 0755);
    if (!o) GTEST_SKIP() << "no user whom permissions bind";
    EXPECT_EQ(o->exitCode, 1);
    EXPECT_EQ(o->err, "layout-host publish: error: " + fProject.File("project.xml") +
                          ": cannot write into the project folder " + fProject.Path() +
                          ": Permission denied.\nlayout-host publish: the run made no file\n");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fProject.Path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"project.xml"});
}

// A Document's XML file the run cannot make (the lock file stands there
// already, the folder cannot be written into) is named with the cause, not
// the folder; the log keeps the run's entry "Error opening temp file"
// beside that error.
TEST_F(PublishCommand, NamesTheXMLFileItCannotMakeWithTheCause) {
    TempDir cache;
    const std::string lock = fProject.File("tmpDocXml.lock"), log = cache.File("run.log");
    ASSERT_TRUE(WriteFileText(lock, ""));
    ASSERT_EQ(::chmod(lock.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(fProject.Path().c_str(), 0555), 0);
    const std::optional<Outcome> o = RunAsBoundUser(cache, "publish --log " + Quote(log) + " " + ProjectFile(), {});
    ::chmod(fProject.Path().c_str(), 0755);
    if (!o) GTEST_SKIP() << "no user whom permissions bind";
    EXPECT_EQ(o->exitCode, 1);
    EXPECT_EQ(o->err, "layout-host publish: error: " + fProject.File("project.xml") +
                          ": cannot make the Document's XML file " + fProject.File("tmpDocXml1.xml") +
                          ": Permission denied.\nlayout-host publish: the run made no file\n");
    const std::string logged = ReadFileText(log);
    EXPECT_NE(logged.find(">Error opening temp file</Publish>"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Error opening temp file:"), std::string::npos) << logged;
}

// A lock file another user's run left in a project folder both may write
// in (root's, killed outright under the strictest umask): a run of this
// build left one that the next user takes; one only its owner may open is
// named, with the cause, and left as it is.
TEST_F(PublishCommand, TakesTheLockFileAnotherUsersRunLeftOrNamesIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root leaves a file of another user";
    struct Case {
        const char* label;
        bool ofThisBuild;
    };
    for (const Case c : {Case{"left by a run of this build", true}, Case{"only its owner may open", false}}) {
        TempDir cache, project;
        ASSERT_TRUE(WriteFileText(project.File("project.xml"), kProject));
        ASSERT_EQ(::chmod(project.Path().c_str(), 0777), 0);
        const std::string lock = project.File("tmpDocXml.lock");
        if (c.ofThisBuild) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::umask(077);
                // never let go: the child ends holding it
                auto* held = new FileUtils::FileLock{IDFile(lock)};
                ::_exit(held->TryLock() == FileUtils::FileLock::State::kLocked ? 0 : 1);
            }
            int status = -1;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_EQ(status, 0) << c.label;
        } else {
            ASSERT_TRUE(WriteFileText(lock, ""));
            ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
        }
        const std::optional<Outcome> o = RunAsBoundUser(cache, "publish " + Quote(project.File("project.xml")), {});
        if (!o) GTEST_SKIP() << "no user whom permissions bind";
        if (c.ofThisBuild) {
            EXPECT_EQ(o->exitCode, 0) << o->err;
            EXPECT_EQ(o->out, project.File("a.indd") + ";" + project.File("out.pdf") + ";\n");
            EXPECT_FALSE(fs::exists(lock)) << "its holder removed it";
        } else {
            EXPECT_EQ(o->exitCode, 1);
            EXPECT_EQ(o->err, "layout-host publish: error: " + project.File("project.xml") +
                                  ": cannot take the lock file " + lock +
                                  ": Permission denied.\nlayout-host publish: the run made no file\n");
            struct stat info;
            ASSERT_EQ(::lstat(lock.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0600u);
        }
    }
}

// XML files of Documents (tmpDocXml<k>.xml) that a run of another user,
// killed under the strictest umask, left in a project folder both may
// write in, each only its owner may open: the next user's run makes each
// of its own anew (or, where the folder lets another user's file not be
// removed, reads that Document from memory and leaves the file as it is)
// and builds every document from its own Document.
struct LeftoverCase {
    const char* label;
    mode_t folder;
    bool ofItsGroup;  // the folder is of the bound user's group
    bool ascii;       // the project is all ASCII
    bool kept;        // the files stay as they were (a sticky folder)
};

const LeftoverCase kLeftovers[] = {
    {"AFolderEveryoneMayWriteIn", 0777, false, true, false},
    {"AFolderLikeTmp", 01777, false, true, true},
    {"AFolderLikeTmpAndAProjectNotOfASCII", 01777, false, false, true},
    {"AGroupsFolderOfItsGroupMark", 02770, true, true, false},
    {"AGroupsFolderAndAProjectNotOfASCII", 02770, true, false, false},
};

class LeftoverCutFiles : public PublishCommand, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverCutFiles, OfAnotherUsersKilledRunDoNotStopTheRun) {
    const LeftoverCase& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "only root leaves a file of another user";
    constexpr uid_t kOther = kBoundUserID - 1;
    TempDir cache, folder;
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project><Books><Book Name=\"") +
                      (c.ascii ? "Books" : "B\u00fccher") + "\"><Documents>\n";
    for (int k = 1; k <= 3; ++k) {
        const std::string id = std::to_string(k);
        xml += "<Document Name=\"d" + id + "\" DocFilename=\"d" + id +
               ".indd\"><Pages><Page><TextFrame Z-Index=\"0\" X=\"10\" Y=\"10\" Width=\"80\" Height=\"40\">"
               "<ParagraphStyle>words of document " +
               id + "</ParagraphStyle></TextFrame></Page></Pages></Document>\n";
    }
    xml += "</Documents></Book></Books></Project>\n";
    ASSERT_TRUE(WriteFileText(folder.File("p.xml"), xml));
    ASSERT_EQ(::chown(folder.Path().c_str(), 0, c.ofItsGroup ? kBoundUserID : 0), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), c.folder), 0);
    for (int k = 1; k <= 3; ++k) {
        const std::string left = folder.File("tmpDocXml" + std::to_string(k) + ".xml");
        ASSERT_TRUE(WriteFileText(left, "<?xml version=\"1.0\"?><Document>another run's</Document>"));
        ASSERT_EQ(::chown(left.c_str(), kOther, kOther), 0);
        ASSERT_EQ(::chmod(left.c_str(), 0600), 0);
    }
    const std::optional<Outcome> o = RunAsBoundUser(cache, "publish " + Quote(folder.File("p.xml")), {});
    if (!o) GTEST_SKIP() << "no user whom permissions bind";
    EXPECT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->out, folder.File("d1.indd") + ";" + folder.File("d2.indd") + ";" + folder.File("d3.indd") + ";\n");
    EXPECT_EQ(o->err, "");
    for (int k = 1; k <= 3; ++k) {
        const std::string id = std::to_string(k);
        EXPECT_NE(ReadFileText(folder.File("d" + id + ".indd")).find("\"words of document " + id + "\""),
                  std::string::npos)
            << id;
        struct stat info;
        const std::string left = folder.File("tmpDocXml" + id + ".xml");
        if (c.kept) {
            ASSERT_EQ(::lstat(left.c_str(), &info), 0) << left;
            EXPECT_EQ(info.st_uid, kOther);
            EXPECT_EQ(info.st_mode & 07777, 0600u);
            EXPECT_EQ(ReadFileText(left), "<?xml version=\"1.0\"?><Document>another run's</Document>");
        } else {
            EXPECT_NE(::lstat(left.c_str(), &info), 0) << left << ": the run's own file, removed once imported";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, LeftoverCutFiles, ::testing::ValuesIn(kLeftovers),
                         CaseNameOf<&LeftoverCase::label>());

// The line given with a missing master is the line where the master's
// value stands: on its Document's tag, or further on where the look-up
// found it (a Document without MasterFilename takes the one after it). The
// log keeps the entry as it stands; standard error and --json tell the
// master and the line.
struct MasterLineCase {
    const char* label;
    std::vector<std::string> documents;                // each on its own line, the first on line 3
    std::vector<std::pair<std::string, int>> missing;  // the document of each error and the line it names
    std::vector<std::string> made = {};                // the documents made
};

const MasterLineCase kMasterLines[] = {
    {"OnItsDocumentsTag",
     {"<Document MasterFilename=\"gone.indd\" DocFilename=\"a.indd\"><Pages/></Document>"},
     {{"a.indd", 3}}},
    {"OnALaterLineOfItsTag",
     {"<Document DocFilename=\"a.indd\"\n MasterFilename=\"gone.indd\"><Pages/></Document>"},
     {{"a.indd", 4}}},
    {"InTheDocumentAfterOneWithout",
     {"<Document DocFilename=\"a.indd\"><Pages/></Document>",
      "<Document MasterFilename=\"gone.indd\" DocFilename=\"b.indd\"><Pages/></Document>"},
     {{"a.indd", 4}, {"b.indd", 4}}},
    {"AfterADocumentThatEndsWithABlank",
     {"<Document DocFilename=\"a.indd\" MasterFilename=\"\"><Pages/></Document >",
      "<Document DocFilename=\"b.indd\" MasterFilename=\"\"><Pages/></Document>",
      "<Document MasterFilename=\"gone.indd\" DocFilename=\"c.indd\"><Pages/></Document>"},
     {{"c.indd", 5}},
     {"a.indd", "b.indd"}},
};

class MasterLine : public PublishCommand, public ::testing::WithParamInterface<MasterLineCase> {};

TEST_P(MasterLine, IsWhereTheMastersValueStands) {
    const MasterLineCase& c = GetParam();
    std::string xml = "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n";
    for (const std::string& document : c.documents) xml += document + "\n";
    xml += "</Documents></Book></Books></Project>\n";
    const std::string project = fProject.File("p.xml"), log = fProject.File("p.log");
    ASSERT_TRUE(WriteFileText(project, xml));
    const Outcome o = RunLayoutHost(fCache.Path(), "publish --log " + Quote(log) + " " + Quote(project));
    EXPECT_EQ(o.exitCode, c.missing.size() == c.documents.size() ? 1 : 3) << o.err;
    std::string said;
    nlohmann::json errors = nlohmann::json::array();
    for (const auto& [document, line] : c.missing) {
        const std::string words = "Document of MasterFilename attribute not found: " + fProject.File("gone.indd") +
                                  " (p.xml line " + std::to_string(line) + ").";
        said += "layout-host publish: error: " + document + ": " + words + "\n";
        errors.push_back({{"document", document}, {"function", "Publish"}, {"text", words}});
    }
    EXPECT_EQ(o.err.substr(0, said.size()), said);
    // the log: the entry as it stands, once a missing master
    const std::string logged = ReadFileText(log);
    size_t entries = 0;
    for (size_t at = logged.find(">Document of MasterFilename attribute not found.</melding>"); at != std::string::npos;
         at = logged.find(">Document of MasterFilename attribute not found.</melding>", at + 1))
        ++entries;
    EXPECT_EQ(entries, c.missing.size()) << logged;
    EXPECT_EQ(logged.find("not found: "), std::string::npos) << logged;
    const Outcome json = RunLayoutHost(fCache.Path(), "publish --json " + Quote(project));
    EXPECT_EQ(nlohmann::json::parse(json.out, nullptr, false)["errors"], errors) << json.out;
    std::string result;
    for (const std::string& made : c.made) result += fProject.File(made) + ";";
    EXPECT_EQ(o.out, result.empty() ? "" : result + "\n");
}

INSTANTIATE_TEST_SUITE_P(Places, MasterLine, ::testing::ValuesIn(kMasterLines), CaseNameOf<&MasterLineCase::label>());

// What a user wants to know of the documents built, one warning a finding.
TEST_F(PublishCommand, WarnsOfWhatTheDocumentsLack) {
    const std::string project = fProject.File("lacking.xml");
    ASSERT_TRUE(
        WriteFileText(project,
                      "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n"
                      "<Document DocFilename=\"a.indd\"><Pages><Page>"
                      "<Rectangle X=\"50\" Y=\"50\" Width=\"20\" Height=\"20\" Name=\"box\"/>"
                      "<ImageFrame Z-Index=\"1\" X=\"100\" Y=\"100\" Width=\"50\" Height=\"50\">"
                      "<Image LowResSrc=\"nowhere.png\"/></ImageFrame>"
                      "<TextFrame Z-Index=\"2\" X=\"150\" Y=\"300\" Width=\"100\" Height=\"14\"><ParagraphStyle>" +
                          std::string(40, 'w') + " " + std::string(400, 'x') +
                          "</ParagraphStyle></TextFrame>"
                          "<TextFrame Z-Index=\"3\" X=\"150\" Y=\"400\" Width=\"100\" Height=\"40\">"
                          "<ParagraphStyle>a&#x378;b</ParagraphStyle></TextFrame>"
                          "</Page></Pages></Document>\n"
                          "<Document DocFilename=\"b.indd\"><Pages/></Document>\n"
                          "</Documents></Book></Books></Project>\n"));
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + Quote(project));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    for (
        const char* warning :
        {"layout-host publish: warning: a.indd (Document \"a.indd\", lacking.xml line 3): Rectangle \"box\" was left "
         "out: it has no Z-Index\n",
         "layout-host publish: warning: a.indd (Document \"a.indd\", lacking.xml line 3): missing image nowhere.png "
         "(LowResSrc of ImageFrame)\n",
         "layout-host publish: warning: a.indd (Document \"a.indd\", lacking.xml line 3): overset text: the story "
         "\"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww...\" (a text frame on page 1) has ",
         ": missing glyphs in the story \"a\xCD\xB8"
         "b\" (a text frame on page 1): no installed face has U+0378\n",
         "layout-host publish: warning: b.indd (Document \"b.indd\", lacking.xml line 4): the document was built with no "
         "page items\n"})
        EXPECT_NE(o.err.find(warning), std::string::npos) << warning << "\n" << o.err;
    EXPECT_EQ(o.err.find("warning: a.indd (Document \"a.indd\", lacking.xml line 3): the document was built with no "
                         "page items"),
              std::string::npos);
}

// Each warning names the place in the project file a user looks for: the
// Document (its Name, else its DocFilename) and the line of the element it
// is about, else of the Document; a story by its first words and its first
// frame, the line that frame's element's. Each case is one Document of one
// run, written one element a line; its warnings are exact and in order,
// their lines counted from the Document's. The same with CR LF line ends.
struct PlaceCase {
    const char* label;
    const char* name;                                   // the Document's Name, nil for none
    std::vector<std::string> content;                   // the Document's content, a line each
    std::vector<std::pair<int, std::string>> warnings;  // lines below the Document's, texts
};

const PlaceCase kPlaceCases[] = {
    {"a missing image: the image element's line",
     "Garden",
     {"<Pages><Page>", "<Rectangle Z-Index=\"0\" X=\"20\" Y=\"20\" Width=\"10\" Height=\"10\"/>",
      "<ImageFrame Z-Index=\"1\" Name=\"photo\" X=\"60\" Y=\"60\" Width=\"20\" Height=\"20\">",
      "  <Image HighResSrc=\"garden.png\" LowResSrc=\"gardn.png\"/>", "</ImageFrame>", "</Page></Pages>"},
     {{4, "missing image gardn.png (LowResSrc of ImageFrame \"photo\")"}}},
    {"an item without Z-Index: its line",
     "Items",
     {"<Pages>", "<Page>", "<Rectangle Z-Index=\"0\" X=\"20\" Y=\"20\" Width=\"10\" Height=\"10\"/>", "",
      "<TextFrame X=\"50\" Y=\"50\"", "  Width=\"80\" Height=\"40\"><Text>t</Text></TextFrame>", "</Page>", "</Pages>"},
     {{5, "TextFrame was left out: it has no Z-Index"}}},
    {"an overset story: the line of the frame of its name",
     "Long",
     {"<Pages><Page>", "<TextFrame Z-Index=\"0\" Name=\"intro\" X=\"150\" Y=\"100\" Width=\"100\" Height=\"40\">",
      "<ParagraphStyle>first</ParagraphStyle></TextFrame>",
      "<TextFrame Z-Index=\"1\" Name=\"body\" X=\"150\" Y=\"300\" Width=\"100\" Height=\"14\">",
      "<ParagraphStyle>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor</ParagraphStyle>",
      "</TextFrame>", "</Page></Pages>"},
     {{4,
       "overset text: the story \"Lorem ipsum dolor sit amet, consectetur...\" (TextFrame \"body\" on page 1) has N "
       "line(s) that do not fit its frames"}}},
    {"an overset story: the line of the frame of its first words",
     "Unnamed",
     {"<Pages><Page>", "<TextFrame Z-Index=\"0\" X=\"150\" Y=\"100\" Width=\"100\" Height=\"40\">",
      "<ParagraphStyle>first</ParagraphStyle></TextFrame>",
      "<TextFrame Z-Index=\"1\" X=\"150\" Y=\"300\" Width=\"100\" Height=\"14\">",
      "  <ParagraphStyle>Sed ut perspiciatis unde omnis iste natus error sit voluptatem</ParagraphStyle>",
      "</TextFrame>", "</Page></Pages>"},
     {{4,
       "overset text: the story \"Sed ut perspiciatis unde omnis iste...\" (a text frame on page 1) has N "
       "line(s) that do not fit its frames"}}},
    {"missing glyphs: the line of the frame",
     "Glyphs",
     {"<Pages><Page>", "", "<TextFrame Z-Index=\"0\" X=\"150\" Y=\"400\" Width=\"100\" Height=\"40\">",
      "<ParagraphStyle>a&#x378;b</ParagraphStyle></TextFrame>", "</Page></Pages>"},
     {{3,
       "missing glyphs in the story \"a\xCD\xB8"
       "b\" (a text frame on page 1): no installed face has U+0378"}}},
    {"a missing font: the style's line",
     "Fonts",
     {"<Styles>", "<ParagraphStyles>",
      "<Style Stylename=\"Body\"><FontFamily>Nowhere Sans</FontFamily><FontStyle>Book</FontStyle></Style>",
      "</ParagraphStyles>", "</Styles>", "<Pages><Page>",
      "<TextFrame Z-Index=\"0\" X=\"150\" Y=\"150\" Width=\"200\" Height=\"100\">",
      "<ParagraphStyle Style=\"Body\">plain</ParagraphStyle></TextFrame>", "</Page></Pages>"},
     {{3,
       "missing font \"Nowhere Sans Book\" (paragraph style \"Body\"): set in \"Liberation Serif Regular\" "
       "instead"}}},
    {"no page items: the Document's line, named by its file",
     nullptr,
     {"<Pages/>"},
     {{0, "the document was built with no page items"}}},
};

class WarningPlaceTest : public PublishCommand, public ::testing::WithParamInterface<const char*> {};

TEST_P(WarningPlaceTest, AWarningNamesItsDocumentAndLine) {
    const std::string end = GetParam();
    std::string xml = "<?xml version=\"1.0\"?>" + end + "<Project><Books><Book><Documents>" + end;
    int line = 3;
    std::vector<int> documentLines;
    for (size_t i = 0; i < std::size(kPlaceCases); ++i) {
        const PlaceCase& c = kPlaceCases[i];
        documentLines.push_back(line);
        xml += "<Document" + (c.name ? " Name=\"" + std::string(c.name) + "\"" : std::string()) + " DocFilename=\"w" +
               std::to_string(i) + ".indd\">" + end;
        for (const std::string& content : c.content) xml += content + end;
        xml += "</Document>" + end;
        line += static_cast<int>(c.content.size()) + 2;
    }
    xml += "</Documents></Book></Books></Project>" + end;
    ASSERT_TRUE(WriteFileText(fProject.File("places.xml"), xml));
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + Quote(fProject.File("places.xml")));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // the count of lines overset is the composer's
    const std::string err = std::regex_replace(o.err, std::regex(" has [0-9]+ line\\(s\\)"), " has N line(s)");
    for (size_t i = 0; i < std::size(kPlaceCases); ++i) {
        const PlaceCase& c = kPlaceCases[i];
        const std::string file = "w" + std::to_string(i) + ".indd";
        std::vector<std::string> expected, warned;
        for (const auto& [below, text] : c.warnings)
            expected.push_back("layout-host publish: warning: " + file + " (Document \"" + (c.name ? c.name : file) +
                               "\", places.xml line " + std::to_string(documentLines[i] + below) + "): " + text);
        const std::string prefix = "layout-host publish: warning: " + file + " ";
        for (size_t at = err.find(prefix); at != std::string::npos; at = err.find(prefix, at + 1))
            warned.push_back(err.substr(at, err.find('\n', at) - at));
        EXPECT_EQ(expected, warned) << c.label;
    }
    // the same places in the JSON form, each with the Document's line
    const Outcome json = RunLayoutHost(fCache.Path(), "publish --json " + Quote(fProject.File("places.xml")));
    const nlohmann::json warnings = nlohmann::json::parse(json.out)["warnings"];
    ASSERT_EQ(std::size(kPlaceCases), warnings.size()) << json.out;
    for (size_t i = 0; i < std::size(kPlaceCases); ++i) {
        const PlaceCase& c = kPlaceCases[i];
        const std::string file = "w" + std::to_string(i) + ".indd";
        EXPECT_EQ(file, warnings[i]["document"]) << c.label;
        EXPECT_EQ(c.name ? c.name : file, warnings[i]["documentName"]) << c.label;
        EXPECT_EQ(documentLines[i] + c.warnings[0].first, warnings[i]["line"]) << c.label;
        EXPECT_EQ(documentLines[i], warnings[i]["documentLine"]) << c.label;
    }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, WarningPlaceTest, ::testing::Values("\n", "\r\n"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == '\r' ? "CRLF" : "LF");
                         });

// The warnings of several documents follow the run's order of them, not
// the order of their files' names, and each document's come once.
TEST_F(PublishCommand, WarnsOfTheDocumentsInTheRunsOrder) {
    const std::string project = fProject.File("order.xml");
    std::string xml = "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n";
    for (const char* name : {"c", "a", "d", "b"})
        xml += std::string("<Document DocFilename=\"") + name +
               ".indd\"><Pages><Page><TextFrame X=\"50\" Y=\"50\" Width=\"80\" Height=\"40\">"
               "<Text>t</Text></TextFrame></Page></Pages></Document>\n";
    xml += "</Documents></Book></Books></Project>\n";
    ASSERT_TRUE(WriteFileText(project, xml));
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + Quote(project));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    std::string expected;
    int line = 3;  // each Document a line of its own, the first on the third
    for (const char* name : {"c", "a", "d", "b"}) {
        for (const char* finding :
             {"the document was built with no page items", "TextFrame was left out: it has no Z-Index"})
            expected += std::string("layout-host publish: warning: ") + name + ".indd (Document \"" + name +
                        ".indd\", order.xml line " + std::to_string(line) + "): " + finding + "\n";
        ++line;
    }
    EXPECT_EQ(o.err, expected);
}

// Which elements of a document's structure are page elements the warnings
// look over: the children of a "Page" or "Grid" element, of the eight item
// kinds; each case is one document of one run, its warnings exact and in
// document order.
struct PageElementCase {
    const char* name;
    const char* page;  // the content of the document's Page element
    std::vector<std::string> warnings;
};

// an item the builder makes, so that no case draws "no page items"
#define ZX_PLACED_BOX "<Rectangle Z-Index=\"0\" X=\"20\" Y=\"20\" Width=\"10\" Height=\"10\"/>"

const PageElementCase kPageElementCases[] = {
    {"every item kind without Z-Index in order",
     ZX_PLACED_BOX
     "<Path X=\"30\" Y=\"30\" Width=\"5\" Height=\"5\"/><Ellipse Name=\"e\" X=\"30\" Y=\"30\" Width=\"5\" Height=\"5\"/>"
     "<StickyNote X=\"30\" Y=\"30\" Width=\"5\" Height=\"5\"/><Line X=\"30\" Y=\"30\" Width=\"5\" Height=\"5\"/>"
     "<Polygon X=\"30\" Y=\"30\" Width=\"5\" Height=\"5\"/><TextFrame X=\"30\" Y=\"30\" Width=\"5\" Height=\"5\"/>",
     {"Path was left out: it has no Z-Index", "Ellipse \"e\" was left out: it has no Z-Index",
      "StickyNote was left out: it has no Z-Index", "Line was left out: it has no Z-Index",
      "Polygon was left out: it has no Z-Index", "TextFrame was left out: it has no Z-Index"}},
    {"grid items between page items",
     "<Rectangle Name=\"first\" X=\"30\" Y=\"30\" Width=\"5\" Height=\"5\"/>"
     "<Grid><Ellipse X=\"30\" Y=\"30\" Width=\"5\" Height=\"5\"/><Rectangle Z-Index=\"1\" X=\"40\" Y=\"40\" "
     "Width=\"5\" Height=\"5\"/></Grid><Line Name=\"last\" X=\"30\" Y=\"30\" Width=\"5\" Height=\"5\"/>",
     {"Rectangle \"first\" was left out: it has no Z-Index", "Ellipse was left out: it has no Z-Index",
      "Line \"last\" was left out: it has no Z-Index"}},
    {"items below other elements are no page elements",
     ZX_PLACED_BOX "<Layer><Rectangle X=\"30\" Y=\"30\" Width=\"5\" Height=\"5\"/></Layer>"
                   "<Rectangle Z-Index=\"2\" X=\"50\" Y=\"50\" Width=\"9\" Height=\"9\"><Polygon X=\"1\" Y=\"1\" "
                   "Width=\"1\" Height=\"1\"/></Rectangle><Other Name=\"x\"/>",
     {}},
    {"image frames without their files",
     ZX_PLACED_BOX
     "<ImageFrame Z-Index=\"1\" Name=\"pic\" X=\"60\" Y=\"60\" Width=\"20\" Height=\"20\"><Image LowResSrc=\"gone.png\"/>"
     "</ImageFrame><ImageFrame X=\"60\" Y=\"90\" Width=\"20\" Height=\"20\"><Image LowResSrc=\"gone2.png\"/>"
     "</ImageFrame><ImageFrame Z-Index=\"2\" X=\"60\" Y=\"120\" Width=\"20\" Height=\"20\"><Image "
     "HighResSrc=\"gone3.png\"/></ImageFrame>",
     {"missing image gone.png (LowResSrc of ImageFrame \"pic\")", "ImageFrame was left out: it has no Z-Index"}},
    {"an image found next to the document",
     ZX_PLACED_BOX "<ImageFrame Z-Index=\"1\" X=\"60\" Y=\"60\" Width=\"20\" Height=\"20\"><Image "
                   "LowResSrc=\"elsewhere/here.png\"/></ImageFrame>",
     {}},
};

#undef ZX_PLACED_BOX

TEST_F(PublishCommand, WarnsOfThePageElementsOfEachDocumentInOrder) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n";
    for (size_t i = 0; i < std::size(kPageElementCases); ++i)
        xml += "<Document DocFilename=\"c" + std::to_string(i) + ".indd\"><Pages><Page>" + kPageElementCases[i].page +
               "</Page></Pages></Document>\n";
    xml += "</Documents></Book></Books></Project>\n";
    ASSERT_TRUE(WriteFileText(fProject.File("elements.xml"), xml));
    fs::copy_file(SourceDir() + "/samples/catalog/leaf.png", fProject.File("here.png"));
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + Quote(fProject.File("elements.xml")));
    for (size_t i = 0; i < std::size(kPageElementCases); ++i) {
        // each Document a line of its own
        const std::string file = "c" + std::to_string(i) + ".indd";
        const std::string prefix = "layout-host publish: warning: " + file + " (Document \"" + file +
                                   "\", elements.xml line " + std::to_string(3 + i) + "): ";
        std::vector<std::string> warnings;
        for (size_t at = o.err.find(prefix); at != std::string::npos; at = o.err.find(prefix, at + 1)) {
            const size_t from = at + prefix.size();
            warnings.push_back(o.err.substr(from, o.err.find('\n', from) - from));
        }
        EXPECT_EQ(kPageElementCases[i].warnings, warnings) << kPageElementCases[i].name << "\n" << o.err;
    }
}

// An image frame left empty is told once, with the image source the run
// took: HighResSrc when its Book's UseHighRes is "True" (in any case),
// else LowResSrc; the other source is never looked at. Each case is one
// Book of one run, and its warnings are its document's empty frames.
struct ImageSourceCase {
    const char* name;
    const char* useHighRes;  // the Book's UseHighRes, nil for none
    const char* image;       // the Image element's sources
    std::vector<std::string> warnings;
};

const ImageSourceCase kImageSourceCases[] = {
    {"high resolution placed without its low resolution file",
     "True",
     "HighResSrc=\"leaf.png\" LowResSrc=\"leaf_low.png\"",
     {}},
    {"high resolution file missing beside the low resolution one",
     "True",
     "HighResSrc=\"gone.png\" LowResSrc=\"leaf.png\"",
     {"missing image gone.png (HighResSrc of ImageFrame \"pic\")"}},
    {"UseHighRes in lower case",
     "true",
     "HighResSrc=\"gone.png\" LowResSrc=\"leaf.png\"",
     {"missing image gone.png (HighResSrc of ImageFrame \"pic\")"}},
    {"low resolution placed without its high resolution file",
     "False",
     "HighResSrc=\"gone.png\" LowResSrc=\"leaf.png\"",
     {}},
    {"a folder of the picture's name",
     "True",
     "HighResSrc=\"folder.png\"",
     {"missing image folder.png (HighResSrc of ImageFrame \"pic\")"}},
    // The Books without UseHighRes come last: the run reads a Book's
    // attribute by searching on from the Book's start.
    {"low resolution file missing beside the high resolution one",
     nullptr,
     "HighResSrc=\"leaf.png\" LowResSrc=\"leaf_low.png\"",
     {"missing image leaf_low.png (LowResSrc of ImageFrame \"pic\")"}},
    {"a file that is no picture",
     nullptr,
     "LowResSrc=\"notes.png\"",
     {"image notes.png cannot be placed: no picture of a known format (LowResSrc of ImageFrame \"pic\")"}},
};

TEST_F(PublishCommand, WarnsOfEachImageFrameLeftEmptyWithTheSourceItsBookTakes) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Project><Books>\n";
    for (size_t i = 0; i < std::size(kImageSourceCases); ++i) {
        const ImageSourceCase& c = kImageSourceCases[i];
        xml += std::string("<Book") + (c.useHighRes ? std::string(" UseHighRes=\"") + c.useHighRes + "\"" : "") +
               "><Documents><Document DocFilename=\"i" + std::to_string(i) +
               ".indd\"><Pages><Page><ImageFrame Z-Index=\"0\" Name=\"pic\" X=\"60\" Y=\"60\" Width=\"20\" "
               "Height=\"20\"><Image " +
               c.image + "/></ImageFrame></Page></Pages></Document></Documents></Book>\n";
    }
    xml += "</Books></Project>\n";
    ASSERT_TRUE(WriteFileText(fProject.File("images.xml"), xml));
    fs::copy_file(SourceDir() + "/samples/catalog/leaf.png", fProject.File("leaf.png"));
    ASSERT_TRUE(WriteFileText(fProject.File("notes.png"), "no picture"));
    fs::create_directory(fProject.File("folder.png"));
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + Quote(fProject.File("images.xml")));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    for (size_t i = 0; i < std::size(kImageSourceCases); ++i) {
        const ImageSourceCase& c = kImageSourceCases[i];
        // each Book with its Document a line of its own
        const std::string file = "i" + std::to_string(i) + ".indd";
        const std::string prefix = "layout-host publish: warning: " + file + " (Document \"" + file +
                                   "\", images.xml line " + std::to_string(3 + i) + "): ";
        std::vector<std::string> warnings;
        for (size_t at = o.err.find(prefix); at != std::string::npos; at = o.err.find(prefix, at + 1)) {
            const size_t from = at + prefix.size();
            warnings.push_back(o.err.substr(from, o.err.find('\n', from) - from));
        }
        EXPECT_EQ(c.warnings, warnings) << c.name << "\n" << o.err;
        const Outcome dump =
            RunLayoutHost(fCache.Path(), "dump " + Quote(fProject.File("i" + std::to_string(i) + ".indd")));
        const nlohmann::json items = nlohmann::json::parse(dump.out, nullptr, false)["pages"][0]["items"];
        ASSERT_EQ(1u, items.size()) << c.name << "\n" << dump.out;
        EXPECT_EQ(c.warnings.empty() ? "ImageFrame" : "EmptyImageFrame", items[0].value("kind", "")) << c.name;
    }
}

// A font the machine lacks is told one way, whichever kind of style names
// it: one warning with the font, the style and the face used instead, and
// the error entry of the PDF export, the document's or its book's, that
// names the PDF and the font (exit 3).
TEST_F(PublishCommand, AMissingFontIsToldOnceWithTheStyleThatAsksForIt) {
    struct Case {
        const char* name;
        std::string paragraphStyle, characterStyles, warning;
        std::string fonts;  // what the error entry names: every font of the text that the machine lacks
        bool book = false;
    };
    const Case cases[] = {
        {"paragraph style", "<FontFamily>Nowhere Sans</FontFamily><FontStyle>Book</FontStyle>",
         "<Style Stylename=\"Odd\"><FontStyle>Bold</FontStyle></Style>",
         "missing font \"Nowhere Sans Book\" (paragraph style \"Body\"): set in \"Liberation Serif Regular\" instead",
         "\"Nowhere Sans Book\", \"Nowhere Sans Bold\""},
        {"character style", "<FontFamily>DejaVu Serif</FontFamily><FontStyle>Book</FontStyle>",
         "<Style Stylename=\"Odd\"><FontFamily>Nowhere Sans</FontFamily><FontStyle>Bold</FontStyle></Style>",
         "missing font \"Nowhere Sans Bold\" (character style \"Odd\"): set in \"Liberation Serif Bold\" instead",
         "\"Nowhere Sans Bold\""},
        {"paragraph style in a book", "<FontFamily>Nowhere Sans</FontFamily><FontStyle>Book</FontStyle>",
         "<Style Stylename=\"Odd\"><FontStyle>Bold</FontStyle></Style>",
         "missing font \"Nowhere Sans Book\" (paragraph style \"Body\"): set in \"Liberation Serif Regular\" instead",
         "\"Nowhere Sans Book\", \"Nowhere Sans Bold\"", true},
    };
    for (const Case& c : cases) {
        const std::string project = fProject.File("fonts.xml");
        ASSERT_TRUE(WriteFileText(
            project,
            std::string("<?xml version=\"1.0\"?>\n<Project><Books><Book ExportPDF=\"True\" PDFFilename=\"fonts.pdf\"") +
                (c.book ? " CreateBook=\"True\" BookFilename=\"fonts.indb\"" : "") +
                "><Documents><Document DocFilename=\"f.indd\"><Styles><ParagraphStyles><Style Stylename=\"Body\">" +
                c.paragraphStyle + "</Style></ParagraphStyles><CharacterStyles>" + c.characterStyles +
                "</CharacterStyles></Styles><Pages><Page><TextFrame Z-Index=\"0\" X=\"150\" Y=\"150\" "
                "Width=\"200\" Height=\"100\"><ParagraphStyle Style=\"Body\">plain <CharacterStyle "
                "Style=\"Odd\">odd</CharacterStyle> plain</ParagraphStyle><ParagraphStyle Style=\"Body\">"
                "<CharacterStyle Style=\"Odd\">odd</CharacterStyle></ParagraphStyle></TextFrame></Page></Pages>"
                "</Document></Documents></Book></Books></Project>\n"));
        const std::string log = fProject.File("fonts.log");
        const Outcome o = RunLayoutHost(fCache.Path(), "publish --log " + Quote(log) + " " + Quote(project));
        EXPECT_EQ(o.exitCode, 3) << c.name << o.err;
        // the log keeps the export's entry as it stands, without the fonts
        const std::string logText = ReadFileText(log);
        const std::string logged = c.book ? ">Missing fonts filename " + fProject.File("fonts.pdf") + ".</melding>\n"
                                          : ">Missing fonts, filename " + fProject.File("fonts.pdf") + "</melding>\n";
        const size_t at = logText.find(logged);
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << logText;
        const std::string line = logText.substr(logText.rfind('\n', at) + 1, at - logText.rfind('\n', at));
        EXPECT_NE(line.find(c.book ? "functie=\"ExportBookToPDF\"" : "functie=\"Publish\""), std::string::npos) << line;
        const std::string warning =
            "layout-host publish: warning: f.indd (Document \"f.indd\", fonts.xml line 2): " + c.warning + "\n";
        EXPECT_NE(o.err.find(warning), std::string::npos) << c.name << "\n" << o.err;
        size_t fonts = 0;
        for (size_t at = o.err.find("missing font"); at != std::string::npos; at = o.err.find("missing font", at + 1))
            ++fonts;
        EXPECT_EQ(fonts, 1u) << c.name << "\n" << o.err;
        const std::string entry =
            c.book ? ": Missing fonts filename " + fProject.File("fonts.pdf") + ": " + c.fonts + ".\n"
                   : ": Missing fonts, filename " + fProject.File("fonts.pdf") + ": " + c.fonts + "\n";
        EXPECT_NE(o.err.find(entry), std::string::npos) << c.name << "\n" << o.err;
    }
}

TEST_F(PublishCommand, PrintsTheResultAsJSONWhenAsked) {
    const Outcome o = RunLayoutHost(fCache.Path(), "publish --json " + ProjectFile());
    EXPECT_EQ(o.exitCode, 0) << o.err;
    const nlohmann::json result = nlohmann::json::parse(o.out);
    EXPECT_EQ(result["files"]["indd"], nlohmann::json::array({fProject.File("a.indd")}));
    EXPECT_EQ(result["files"]["pdf"], nlohmann::json::array({fProject.File("out.pdf")}));
    EXPECT_EQ(result["documents"], 1);
    EXPECT_TRUE(result["errors"].empty());
    // a warning's document file, Document and lines of the project file
    EXPECT_EQ(result["warnings"], nlohmann::json::parse(R"([{"document": "a.indd",
        "text": "the document was built with no page items", "documentName": "A", "line": 3, "documentLine": 3}])"));
    // An error entry comes with its document and function, told as on
    // standard error.
    const Outcome missing = RunLayoutHost(fCache.Path(), "publish --json " + Quote(fProject.File("missing.xml")));
    EXPECT_EQ(missing.exitCode, 1);
    const nlohmann::json failed = nlohmann::json::parse(missing.out);
    EXPECT_EQ(failed["errors"], nlohmann::json::array({{{"document", fProject.File("missing.xml")},
                                                        {"function", "Publish"},
                                                        {"text",
                                                         "the project file cannot be read: No such file or "
                                                         "directory"}}}));
    EXPECT_TRUE(failed["files"].empty());
}

// A result file's kind is the extension of its name, not of its folder;
// only ".indd" files are looked over for warnings.
TEST_F(PublishCommand, TellsTheKindOfAResultFileByItsName) {
    const std::string folder = fProject.File("my.projects");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileText(folder + "/p.xml",
                              "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n"
                              "<Document DocFilename=\"a.indd\"><Pages/></Document>\n"
                              "<Document DocFilename=\".indd\"><Pages/></Document>\n"
                              "<Document DocFilename=\"notes\"><Pages/></Document>\n"
                              "</Documents></Book></Books></Project>\n"));
    const Outcome o = RunLayoutHost(fCache.Path(), "publish --json " + Quote(folder + "/p.xml"));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    const nlohmann::json result = nlohmann::json::parse(o.out);
    EXPECT_EQ(result["result"], folder + "/a.indd;" + folder + "/.indd;" + folder + "/notes;");
    EXPECT_EQ(result["files"],
              nlohmann::json({{"indd", {folder + "/a.indd"}}, {"other", {folder + "/.indd", folder + "/notes"}}}));
    EXPECT_EQ(result["warnings"], nlohmann::json::parse(R"([{"document": "a.indd",
        "text": "the document was built with no page items", "documentName": "a.indd", "line": 3,
        "documentLine": 3}])"));
}

// The log file is one XML document with every entry where it happened.
TEST_F(PublishCommand, TheLogFileIsOneXMLDocument) {
    const std::string project = fProject.File("partial.xml");
    ASSERT_TRUE(WriteFileText(project,
                              "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n"
                              "<Document MasterFilename=\"missing.indd\" DocFilename=\"a.indd\"><Pages/></Document>\n"
                              "</Documents></Book></Books></Project>\n"));
    const std::string log = fProject.File("run.xml");
    const Outcome o = RunLayoutHost(fCache.Path(), "publish --log " + Quote(log) + " " + Quote(project));
    EXPECT_EQ(o.exitCode, 1);  // it made nothing
    const std::string text = ReadFileText(log);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log>\n  <Publish time=\"", 0), 0u) << text;
    const size_t error = text.find("    <melding niveau=\"2\" functie=\"Publish\" time=\"");
    ASSERT_NE(error, std::string::npos) << text;
    EXPECT_NE(text.find("<Publish time=", error), std::string::npos) << "the error comes where it happened";
    EXPECT_EQ(text.substr(text.size() - 7), "</log>\n");
}

// `layout-host dump` refuses what is not a regular file at once: a FIFO
// without a writer would block, a device would be read for ever.
TEST_F(PublishCommand, DumpRefusesNonRegularFiles) {
    const std::string fifo = fProject.File("pipe.indd");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> paths = {fifo, fProject.Path()};
    if (access("/dev/zero", R_OK) == 0) paths.push_back("/dev/zero");
    for (const std::string& path : paths) {
        const Outcome o = RunLayoutHost(fCache.Path(), "dump " + Quote(path));
        EXPECT_EQ(o.exitCode, 1) << path;
        EXPECT_TRUE(o.out.empty()) << path;
    }
}

// What stands at the name of an output the user or the project names is
// kept: the log (--log), the snapshot (--snapshot) and a document
// (DocFilename), each with every case of what may stand there. A device or
// a FIFO takes the output as a stream (the FIFO's reader gets it whole), the
// user's own link stays and its file gets the output, and what is refused
// fails the run with the path and what stands there.
struct OutputOption {
    const char* label;
    const char* name;     // the output's name in the project's folder
    const char* options;  // NAME stands for its path
    // the project's DocFilename (NAME: the output's name in the project's folder)
    const char* docFilename;
    const char* begins;  // what the output's bytes begin with
    // the message of a refusal, after "layout-host publish: error: ", with
    // NAME and WHY
    const char* refused;
};

const OutputOption kOutputOptions[] = {
    {"the log", "run.log", "--log NAME", "a.indd", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log>\n",
     "cannot write the log to NAME: WHY\n"},
    {"the snapshot", "shot.jpg", "--snapshot NAME --resolution 36 --whole-page", "a.indd", "\xFF\xD8\xFF",
     "no snapshot was written to NAME: WHY\n"},
    {"a document", "doc.indd", "", "NAME", "{",
     "doc.indd: Document of DocFilename attribute could not be saved: NAME: WHY.\n"},
};

void PrintTo(const OutputOption& o, std::ostream* os) { *os << o.label; }

using OutputNameCase = std::tuple<OutputOption, StandingCase>;

class PublishOutputName : public PublishCommand, public ::testing::WithParamInterface<OutputNameCase> {};

std::string Filled(std::string text, const std::string& name, const std::string& why = "") {
    for (size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, name);
    for (size_t at; (at = text.find("WHY")) != std::string::npos;) text.replace(at, 3, why);
    return text;
}

TEST_P(PublishOutputName, KeepsWhatStandsThere) {
    const OutputOption& option = std::get<0>(GetParam());
    const StandingCase& c = std::get<1>(GetParam());
    const std::string name = fProject.File(option.name);
    const std::string mine = fCache.Path() + "/mine";
    ASSERT_TRUE(WriteFileText(mine, "the user's own bytes\n"));
    if (const std::string why = MakeStanding(c, name, mine); !why.empty()) GTEST_SKIP() << why;
    std::string project = kProject;
    project.replace(project.find("a.indd"), 6, Filled(option.docFilename, option.name));
    ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), project));
    const NameStanding before = NameStandingOf(name);
    std::optional<FifoReader> reader;
    if (!FifoOf(c, name).empty()) reader.emplace(FifoOf(c, name));

    const Outcome o =
        RunLayoutHost(fCache.Path(), "publish " + Filled(option.options, Quote(name)) + " " + ProjectFile(), "", 120);
    const std::string read = reader ? reader->Stop() : std::string();

    EXPECT_EQ(NameStandingOf(name), before) << "what stood at the name was replaced";
    if (c.outcome == StandingCase::kRefused) {
        EXPECT_NE(o.exitCode, 0);
        EXPECT_NE(
            o.err.find("layout-host publish: error: " + Filled(option.refused, name, RefusalOf(c, fProject.Path()))),
            std::string::npos)
            << o.err;
        EXPECT_EQ(ReadFileText(mine), "the user's own bytes\n");
        return;
    }
    EXPECT_EQ(o.exitCode, 0) << o.err;
    if (reader) {
        EXPECT_EQ(read.rfind(option.begins, 0), 0u) << "the FIFO's reader got: " << read.substr(0, 64);
    }
    if (c.outcome == StandingCase::kThrough)
        EXPECT_EQ(ReadFileText(mine).rfind(option.begins, 0), 0u) << "the link's file was not written";
    else
        EXPECT_EQ(ReadFileText(mine), "the user's own bytes\n");
}

INSTANTIATE_TEST_SUITE_P(Standing, PublishOutputName,
                         ::testing::Combine(::testing::ValuesIn(kOutputOptions), ::testing::ValuesIn(kStandingCases)),
                         [](const ::testing::TestParamInfo<OutputNameCase>& info) {
                             return CaseName(std::get<0>(info.param).label) + "_at_" +
                                    CaseName(std::get<1>(info.param).label);
                         });

// The book's PDF sent into a device or a FIFO (its reader there), each
// case of what takes an output as a stream, is written: the run exits 0 and
// lists it, and the FIFO's reader gets the whole PDF.
class PublishBookPDFStream : public PublishCommand, public ::testing::WithParamInterface<StandingCase> {};

TEST_P(PublishBookPDFStream, IsWrittenAndListed) {
    const StandingCase& c = GetParam();
    const std::string name = fProject.File("book.pdf");
    if (const std::string why = MakeStanding(c, name, fCache.Path() + "/mine"); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(WriteFileText(fProject.File("project.xml"),
                              "<?xml version=\"1.0\"?>\n<Project><Books><Book CreateBook=\"True\" "
                              "BookFilename=\"b.indb\" ExportPDF=\"True\" PDFFilename=\"book.pdf\"><Documents>\n"
                              "<Document Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\"><Pages/></Document>\n"
                              "</Documents></Book></Books></Project>\n"));
    const NameStanding before = NameStandingOf(name);
    std::optional<FifoReader> reader;
    if (!FifoOf(c, name).empty()) reader.emplace(FifoOf(c, name));

    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + ProjectFile(), "", 120);
    const std::string read = reader ? reader->Stop() : std::string();

    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err.find("error"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, fProject.File("b.indb") + ";" + fProject.File("a.indd") + ";" + name + ";\n");
    if (reader) {
        EXPECT_EQ(read.rfind("%PDF-", 0), 0u) << read.substr(0, 64);
        const size_t end = read.rfind("%%EOF");
        EXPECT_TRUE(end != std::string::npos && read.find_first_not_of("\r\n", end + 5) == std::string::npos)
            << "the PDF is cut: " << read.substr(read.size() > 64 ? read.size() - 64 : 0);
    }
    EXPECT_EQ(NameStandingOf(name), before) << "what stood at the name was replaced";
}

std::vector<StandingCase> StreamCases() {
    std::vector<StandingCase> streams;
    for (const StandingCase& c : kStandingCases)
        if (c.outcome == StandingCase::kStreamed) streams.push_back(c);
    return streams;
}

INSTANTIATE_TEST_SUITE_P(Streams, PublishBookPDFStream, ::testing::ValuesIn(StreamCases()),
                         CaseNameOf<&StandingCase::label>());

// The log into the process's own descriptors (/dev/stdout, /proc/self/fd/N,
// /dev/fd/N): written into them as the shell's redirections opened them,
// never replacing the file behind them: `>>` keeps what was there, a pipe
// takes the log, standard error keeps the run's error lines; a descriptor
// that is not open is refused with words that say so.
struct LogDescriptorCase {
    const char* label;
    const char* log;                         // --log's name
    const char* redirect;                    // the shell's redirections of the run; OUT: the case's file
    bool docFails;                           // the document cannot be saved: an error line on standard error
    enum Where { kOut, kErr, kFile } where;  // where the log and the run's lines go
    const char* refused;                     // the refusal's words, or nil
    bool json;                               // --json: the JSON after the log, else the result line before it
};

const LogDescriptorCase kLogDescriptorCases[] = {
    {"standard output into a pipe", "/dev/stdout", "", false, LogDescriptorCase::kOut, nullptr, false},
    {"standard output appended to a file", "/dev/stdout", ">> OUT", false, LogDescriptorCase::kFile, nullptr, false},
    {"proc self fd 1 into a file", "/proc/self/fd/1", "> OUT", false, LogDescriptorCase::kFile, nullptr, false},
    {"standard output into a file with json", "/dev/stdout", "> OUT", false, LogDescriptorCase::kFile, nullptr, true},
    {"standard output into a pipe with json", "/dev/stdout", "", false, LogDescriptorCase::kOut, nullptr, true},
    {"standard error into a file with the error lines", "/proc/self/fd/2", "", true, LogDescriptorCase::kErr, nullptr,
     false},
    {"dev fd 9 not open", "/dev/fd/9", "9>&-", false, LogDescriptorCase::kOut,
     "the process's descriptor 9, which is not open", false},
};

void PrintTo(const LogDescriptorCase& c, std::ostream* os) { *os << c.label; }

class PublishLogDescriptor : public PublishCommand, public ::testing::WithParamInterface<LogDescriptorCase> {};

TEST_P(PublishLogDescriptor, IsWrittenIntoAsTheShellOpenedIt) {
    const LogDescriptorCase& c = GetParam();
    const std::string out = fProject.File("out.txt");
    ASSERT_TRUE(WriteFileText(out, "the earlier line\n"));
    std::string project = kProject;
    if (c.docFails) {
        ASSERT_EQ(::symlink(fProject.File("gone/b.indd").c_str(), fProject.File("b.indd").c_str()), 0);
        project.replace(project.find("a.indd"), 6, "b.indd");
    }
    ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), project));
    std::string redirect = c.redirect;
    if (const size_t at = redirect.find("OUT"); at != std::string::npos) redirect.replace(at, 3, Quote(out));
    const Outcome o = RunLayoutHost(fCache.Path(),
                                    "publish " + std::string(c.json ? "--json " : "") + "--log " + std::string(c.log) +
                                        " " + ProjectFile() + " " + redirect,
                                    "", 120);
    if (c.refused) {
        EXPECT_EQ(o.exitCode, 3);
        EXPECT_NE(o.err.find("layout-host publish: error: cannot write the log to " + std::string(c.log) + ": " +
                             c.refused + "\n"),
                  std::string::npos)
            << o.err;
        return;
    }
    const std::string text = c.where == LogDescriptorCase::kOut   ? o.out
                             : c.where == LogDescriptorCase::kErr ? o.err
                                                                  : ReadFileText(out);
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("</log>\n"), std::string::npos) << text;
    if (c.docFails) {
        EXPECT_NE(o.exitCode, 0);
        EXPECT_NE(text.find("layout-host publish: error: b.indd: Document of DocFilename attribute could not be saved"),
                  std::string::npos)
            << text;
        return;
    }
    EXPECT_EQ(o.exitCode, 0) << o.err;
    const std::string resultLine = fProject.File("a.indd") + ";" + fProject.File("out.pdf") + ";";
    const size_t result = text.find(c.json ? "{\"result\":\"" + resultLine + "\"" : resultLine + "\n");
    const size_t log = text.find("<?xml version=");
    ASSERT_NE(result, std::string::npos) << text;
    // in one order whatever standard output is: the result line before the
    // log, the JSON, which tells what became of the log, after it
    if (c.json) {
        EXPECT_GT(result, text.find("</log>\n")) << text;
    } else {
        EXPECT_LT(result, log) << text;
    }
    if (std::string(c.redirect).find(">>") != std::string::npos) { EXPECT_EQ(text.rfind("the earlier line\n", 0), 0u); }
}

INSTANTIATE_TEST_SUITE_P(Names, PublishLogDescriptor, ::testing::ValuesIn(kLogDescriptorCases),
                         CaseNameOf<&LogDescriptorCase::label>());

}  // namespace
