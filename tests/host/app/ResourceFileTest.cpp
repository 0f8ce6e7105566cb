// A plug-in's resource file as the start reads it: only a regular file of
// bounded size, JSON whose syntax errors are placed by line and column, and
// entries of the right kinds, a wrong one named by its key path; a file that
// is no regular file fails the start at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "CaseName.h"
#include "HostApplication.h"
#include "TestSupport.h"
#include "UnreadableFiles.h"

namespace fs = std::filesystem;

namespace {

// The small test plug-in beside the plug-in, by its absolute path (links
// to it are made in other folders).
std::string TestServicePlugIn() {
    return (fs::absolute(PluginLibraryPath()).parent_path() / "TestServicePlugIn.so").string();
}

// For tests that look only at the result and the error: the ID, services, name and commands read
// are dropped.
bool Load(const std::string& path, std::string* error) {
    PluginID id;
    std::vector<ClassID> services;
    std::string name;
    std::vector<HostCommandDecl> commands;
    return LoadResourceFile(path, &id, &services, &name, &commands, error);
}

struct FileCase {
    const char* label;
    const char* text;     // the file's text
    const char* message;  // the error, FILE standing for the file's path
};

// Replaces the first FILE only, and the match is by case, so the words "resource file" before it
// stay. A message without FILE comes back unchanged.
std::string Expand(std::string message, const std::string& path) {
    const size_t at = message.find("FILE");
    return at == std::string::npos ? message : message.replace(at, 4, path);
}

// Errors in an entry begin with the path and name the entry by its keys, such as
// "classes[0].interfaces[0][0]"; errors of the file as a whole begin with "the resource file".
// 4294967296 is the first number past 0xFFFFFFFF. Lines and columns count from 1: in the third
// line, two spaces, "scale" in quotes, the colon and a space fill columns 1 to 11, so the N of NaN
// is column 12.
const FileCase kWrongShapes[] = {
    {"panels of null", R"({"plugin": {"id": "0x610000"}, "panels": null})",
     R"(FILE: "panels" must be a list, not null)"},
    {"panels of an object", R"({"plugin": {"id": "0x610000"}, "panels": {"id": "kP"}})",
     R"(FILE: "panels" must be a list, not an object)"},
    {"a panel that is a number", R"({"plugin": {"id": "0x610000"}, "panels": [5]})",
     R"(FILE: "panels[0]" must be an object, not a number)"},
    {"strings of a number", R"({"plugin": {"id": "0x610000"}, "strings": 5})",
     R"(FILE: "strings" must be an object, not a number)"},
    {"a locale that is a list", R"({"plugin": {"id": "0x610000"}, "strings": {"en_US": []}})",
     R"(FILE: "strings.en_US" must be an object, not a list)"},
    {"a string that is a number", R"({"plugin": {"id": "0x610000"}, "strings": {"en_US": {"kKey": 5}}})",
     R"(FILE: "strings.en_US.kKey" must be a text, not a number)"},
    {"commands of an object", R"({"plugin": {"id": "0x610000"}, "commands": {}})",
     R"(FILE: "commands" must be a list, not an object)"},
    {"plug-in name of a number", R"({"plugin": {"id": "0x610000", "name": 5}})",
     R"(FILE: "plugin.name" must be a text, not a number)"},
    {"class name of a number", R"({"plugin": {"id": "0x610000"}, "classes": [{"id": "0x610001", "name": 7}]})",
     R"(FILE: "classes[0].name" must be a text, not a number)"},
    {"an ID name of true", R"({"plugin": {"id": "0x610000"}, "ids": {"kX": true}})",
     R"(FILE: "ids.kX" must be a number or a name, not true or false)"},
    {"a negative ID", R"({"plugin": {"id": -1}})",
     R"(FILE: plugin.id: the ID -1 is not a whole number from 0 to 0xFFFFFFFF)"},
    {"an ID above 32 bits", R"({"plugin": {"id": 4294967296}})",
     R"(FILE: plugin.id: the ID 4294967296 is not a whole number from 0 to 0xFFFFFFFF)"},
    {"an ID with a fraction", R"({"plugin": {"id": 1.5}})",
     R"(FILE: plugin.id: the ID 1.5 is not a whole number from 0 to 0xFFFFFFFF)"},
    {"a hex ID above 32 bits", R"({"plugin": {"id": "0x1FFFFFFFF"}})",
     R"(FILE: plugin.id: bad hexadecimal ID "0x1FFFFFFFF")"},
    {"names that name each other", R"({"ids": {"kA": "kB", "kB": "kA"}, "plugin": {"id": "kA"}})",
     R"(FILE: plugin.id: the name "kA" names names without end)"},
    {"an unknown interface",
     R"({"plugin": {"id": "0x610000"}, "classes": [{"id": "0x610001", "interfaces": [["IID_NOWHERE", 1]]}]})",
     R"(FILE: classes[0].interfaces[0][0]: unknown name "IID_NOWHERE")"},
    {"a service without a class", R"({"plugin": {"id": "0x610000"}, "services": [{}]})",
     R"(FILE: services[0]: a service entry needs a "class")"},
    {"a list", R"([{"plugin": {"id": "0x610000"}}])", R"(the resource file FILE holds a list, not an object)"},
    {"not a number", "{\n  \"plugin\": {\"id\": \"0x610000\"},\n  \"scale\": NaN\n}",
     "the resource file FILE is not valid JSON: line 3, column 12: syntax error while parsing value - invalid "
     "literal; last read: '\"scale\": N'"},
    {"a comma before the end", "{\n  \"plugin\": {\"id\": \"0x610000\"},\n}",
     "the resource file FILE is not valid JSON: line 3, column 1: syntax error while parsing object key - "
     "unexpected '}'; expected string literal"},
};

class WrongResourceFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(WrongResourceFileTest, IsRefusedNamingWhatIsWrong) {
    const FileCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("P.resources.json");
    // Asserted, because a file that was not written would also make the load fail, but for another
    // reason.
    ASSERT_TRUE(WriteFileText(path, c.text));
    std::string error;
    EXPECT_FALSE(Load(path, &error));
    // The whole message is compared, so a change of wording in the reader has to be made in the
    // table too.
    EXPECT_EQ(Expand(c.message, path), error);
}

INSTANTIATE_TEST_SUITE_P(Files, WrongResourceFileTest, ::testing::ValuesIn(kWrongShapes),
                         CaseNameOf<&FileCase::label>());

// Each row gives a label, the kind of file to make and the end of the expected message. A FIFO
// without a writer blocks a plain open for reading, and the zero device never comes to an end, so
// both must be refused by what they are and not by reading them.
const UnreadableCase kUnreadableCases[] = {
    {"folder", "folder", "a folder, not a regular file"},
    {"FIFO without a writer", "fifo", "a FIFO, not a regular file"},
    {"link to the zero device", "zero", "a device, not a regular file"},
    {"file above the bound", "large", "it is larger than 16 MiB"},
};

class UnreadableResourceFileTest : public ::testing::TestWithParam<UnreadableCase> {};

// The resource file beside a plug-in library, of the case's kind: the
// start and the command line's look at the commands refuse it at once.
TEST_P(UnreadableResourceFileTest, RefusesTheStartAtOnce) {
    const UnreadableCase& c = GetParam();
    TempDir dir;
    const std::string library = dir.File("P.so"), path = dir.File("P.resources.json");
    // The library is a good one, linked under a new name, so the only thing wrong in this folder
    // is the resource file. The start looks for that file beside the link, not beside the link's
    // target.
    fs::create_symlink(TestServicePlugIn(), library);
    // One byte more than 16 MiB, 16777217, the smallest size that is over the bound.
    ASSERT_TRUE(MakeUnreadableFile(path, c.kind, (16 << 20) + 1));
    const std::string expected = "the resource file " + path + " cannot be read: " + c.why;
    std::string error;
    // Run through ReadWithoutWaiting, as is the start below, because a reader that opened the FIFO
    // in the plain way would hang the test instead of failing it.
    EXPECT_FALSE(ReadWithoutWaiting(path, [&] {
        std::vector<HostCommandDecl> commands;
        return ReadResourceCommands(path, &commands, &error);
    }));
    EXPECT_EQ(expected, error);
    HostOptions options;
    options.cacheRoot = dir.File("cache");
    options.plugins = {library};
    // Cleared so that the second comparison cannot pass on the message left by the first.
    error.clear();
    EXPECT_FALSE(ReadWithoutWaiting(path, [&] { return HostApplication::Get().Start(options, &error); }));
    EXPECT_EQ(expected, error);
    // The host is shared by the whole process, so a refused start must not leave it running for
    // the tests that follow.
    EXPECT_FALSE(HostApplication::Get().IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableResourceFileTest, ::testing::ValuesIn(kUnreadableCases),
                         CaseNameOf<&UnreadableCase::label>());

// The counterpart of the refusals above: the same linked library starts once its resource file is
// good, so those failures come from the file and not from the link.
TEST(ResourceFileTest, TheSameLibraryStartsBesideAGoodFile) {
    TempDir dir;
    fs::create_symlink(TestServicePlugIn(), dir.File("P.so"));
    // The link brings only the library along; its resource file has to be put beside the link
    // under the matching name.
    fs::copy_file(GetResourceFilePath(TestServicePlugIn()), dir.File("P.resources.json"));
    HostOptions options;
    options.cacheRoot = dir.File("cache");
    options.plugins = {dir.File("P.so")};
    std::string error;
    EXPECT_TRUE(HostApplication::Get().Start(options, &error)) << error;
    ASSERT_EQ(1u, HostApplication::Get().GetPlugins().size());
    EXPECT_EQ("TestService", HostApplication::Get().GetPlugins()[0].name);
    // Stops the shared host, so that a later test can start it anew.
    HostApplication::Get().Quit();
}

// The commands are read before the plug-in is loaded, from the same file:
// the load takes what the file holds then, whether it changed in between
// or not, and again on a later load.
TEST(ResourceFileTest, ALoadAfterTheCommandsWereReadTakesTheFileAsItIsThen) {
    TempDir dir;
    const std::string path = dir.File("P.resources.json");
    // Builds a resource file with one plug-in ID and one command. The ID goes in as quoted text,
    // so "0x610000" is read as hexadecimal.
    auto file = [](const char* id, const char* command) {
        return std::string(R"({"plugin": {"id": ")") + id + R"(", "name": "P"}, "commands": [{"name": ")" + command +
               R"(", "implementation": "kRun"}]})";
    };
    // Uses fresh outputs on each call, so nothing from an earlier load can satisfy the checks. A
    // failed ASSERT leaves only this lambda, and the test goes on with its next step.
    auto loaded = [&](uint32 expectedID, const std::string& expectedCommand) {
        PluginID id;
        std::vector<ClassID> services;
        std::string name, error;
        std::vector<HostCommandDecl> commands;
        ASSERT_TRUE(LoadResourceFile(path, &id, &services, &name, &commands, &error)) << error;
        EXPECT_EQ(expectedID, id.Get());
        ASSERT_EQ(1u, commands.size());
        EXPECT_EQ(expectedCommand, commands[0].name);
    };
    std::vector<HostCommandDecl> declared;
    std::string error;

    ASSERT_TRUE(WriteFileText(path, file("0x610000", "first")));
    ASSERT_TRUE(ReadResourceCommands(path, &declared, &error)) << error;
    loaded(0x610000, "first");
    // The second load has no reading of the commands just before it and must still give the same
    // result.
    loaded(0x610000, "first");

    // The commands are read while the file still says 0x610000, then the file is replaced. A load
    // that used the text read earlier would give the old ID and the command "first".
    ASSERT_TRUE(ReadResourceCommands(path, &declared, &error)) << error;
    ASSERT_TRUE(WriteFileText(path, file("0x620000", "other")));
    loaded(0x620000, "other");

    ASSERT_TRUE(ReadResourceCommands(path, &declared, &error)) << error;
    // The same order with a file that turns bad: the load must fail although the reading before it
    // succeeded.
    ASSERT_TRUE(WriteFileText(path, "[]"));
    EXPECT_FALSE(Load(path, &error));
    // Compared from the path onwards, so the words in front of it do not matter here.
    EXPECT_EQ(path + " holds a list, not an object", error.substr(error.find(path)));
}

}  // namespace
