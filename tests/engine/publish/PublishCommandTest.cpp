// `layout-host publish` as a user runs it: its options, the result line,
// the log file and the snapshot. The command is the plug-in's: without
// the plug-in there is no such command.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "OutputFiles.h"
#include "TestSupport.h"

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
    const std::string text = ReadFileText(log);
    EXPECT_EQ(text.rfind("<Publish>Start of publishing instance</Publish>\n", 0), 0u);
    EXPECT_NE(text.find("<Publish>End of cycle</Publish>\n"), std::string::npos);
}

TEST_F(PublishCommand, TakesASnapshotInPlaceOfTheExports) {
    const std::string snap = fProject.File("snap.jpg");
    const Outcome o = RunLayoutHost(
        fCache.Path(), "publish --snapshot " + Quote(snap) + " --resolution 36 --whole-page " + ProjectFile());
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, fProject.File("a.indd") + ";\n");
    JpegFacts jpeg;
    ASSERT_TRUE(ReadJpegFacts(snap, &jpeg));
    EXPECT_EQ(jpeg.width, 306);
    EXPECT_EQ(jpeg.height, 396);
}

TEST_F(PublishCommand, RefusesWrongUse) {
    const std::string cases[] = {
        "publish",
        "publish --product-class zz " + ProjectFile(),
        "publish --log",
        "publish --snapshot s.jpg " + ProjectFile(),
        "publish --whole-page " + ProjectFile(),
        "publish --frobnicate " + ProjectFile(),
        "publish a.xml b.xml",
    };
    for (const std::string& args : cases) {
        const Outcome o = RunLayoutHost(fCache.Path(), args);
        EXPECT_EQ(o.exitCode, 2) << args;
        EXPECT_TRUE(o.out.empty()) << args;
        EXPECT_EQ(o.err.rfind("layout-host publish: ", 0), 0u) << args << ": " << o.err;
    }
    // The product class in decimal (the log test gives it in hexadecimal).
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
    const size_t at = help.out.find("commands (default: ");
    return help.exitCode == 0 && at != std::string::npos ? help.out.substr(at) : std::string();
}

TEST_F(PublishCommand, TheHelpListsThePluginsCommandsAmongTheHosts) {
    EXPECT_EQ(HelpCommands(RunLayoutHost(fCache.Path(), "--help")),
              "commands (default: store):\n"
              "  store                      print the session store\n"
              "  info                       print the cache root, the product and the loaded plug-ins\n"
              "  publish [--product-class N] [--log FILE] [--snapshot FILE --resolution R [--whole-page]] PROJECT.xml\n"
              "                             run the publishing run on a project file and print its result\n"
              "  dump FILE                  print a saved document or book as JSON\n"
              "  load --server URL --user NAME [--password-file FILE] [--ca-file FILE] [--high-res] [--log FILE] ITEM\n"
              "                             log in, download the item's publishing XML, publish it, log off\n"
              "  export FILE                print a saved document's page items, stories, swatches, layers and styles "
              "as the\n"
              "                             export writes them (JSON: pages, colors, layers, styles)\n"
              "  session [--transcript FILE] [--pictures DIR] SCRIPT\n"
              "                             run a scripted user's steps on the plug-in's panels,\n"
              "                             menus and dialogs; write the transcript as JSON lines\n");
    EXPECT_EQ(HelpCommands(RunLayoutHost(fCache.Path(), "--help", "--no-plugin")),
              "commands (default: info):\n"
              "  info                       print the cache root, the product and the loaded plug-ins\n"
              "  dump FILE                  print a saved document or book as JSON\n"
              "  session [--transcript FILE] [--pictures DIR] SCRIPT\n"
              "                             run a scripted user's steps on the plug-in's panels,\n"
              "                             menus and dialogs; write the transcript as JSON lines\n");
}

TEST_F(PublishCommand, AProjectThatCannotBeReadGivesAnEmptyLine) {
    const Outcome o = RunLayoutHost(fCache.Path(), "publish " + Quote(fProject.File("missing.xml")));
    EXPECT_EQ(o.exitCode, 3);  // "Xml-File not found" is an error entry
    EXPECT_EQ(o.out, "\n");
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
    EXPECT_NE(ReadFileText(log).find("Document of MasterFilename attribute not found."), std::string::npos);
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

}  // namespace
