// TConfigFileHandler: reading values, rewriting the lines of a key, and
// leaving the file untouched whenever a rewrite cannot be completed.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "OutputNames.h"
#include "ReplacingFile.h"
#include "TConfigFileHandler.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Reads from the source tree, not the test's own folder, so tests that change a file must write
// the returned text to fPath first, as WrittenValueReadsBack does.
std::string Fixture(const std::string& name) { return ReadFileText(SourceDir() + "/tests/shared/fixtures/" + name); }

// Looks at the name itself without following a link, so a dangling link counts as existing. The
// checks that nothing is left at the "temp" name rely on this. A lookup that fails gives false
// instead of throwing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

class ConfigFile : public ::testing::Test {
protected:
    TempDir fDir;
    // Built from fDir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::string fPath = fDir.File("config.ini");

    // Writes the content as config.ini and opens it.
    void Open(TConfigFileHandler& handler, const std::string& content) {
        // A failed ASSERT here returns from this helper only. The calling test goes on, with the
        // failure recorded and a handler that has opened nothing.
        ASSERT_TRUE(WriteFileText(fPath, content));
        ASSERT_TRUE(handler.OpenConfig(PMString(fPath)));
    }
    // Takes a fresh handler for each call, so no path carries over from one table row to the next.
    // The section named here does not stand in the contents the tests write inline, yet their keys
    // are found.
    std::string Read(const std::string& content, const std::string& key) {
        TConfigFileHandler handler;
        Open(handler, content);
        return handler.ReadConfigValue(PMString("Settings"), PMString(key)).GetUTF8String();
    }
};

// ------------------------------------------------------------------ opening

TEST_F(ConfigFile, OpenConfigHoldsThePathOfAnExistingFileOnly) {
    TConfigFileHandler handler;
    EXPECT_TRUE(handler.GetConfigPath().IsEmpty());
    ASSERT_TRUE(WriteFileText(fPath, "WebHosts=localhost"));
    EXPECT_TRUE(handler.OpenConfig(PMString(fPath)));
    EXPECT_EQ(handler.GetConfigPath().GetUTF8String(), fPath);
    // A later failed open forgets the path.
    EXPECT_FALSE(handler.OpenConfig(PMString(fDir.File("missing.ini"))));
    EXPECT_TRUE(handler.GetConfigPath().IsEmpty());
    EXPECT_FALSE(handler.OpenConfig(PMString(fDir.Path())));  // a folder is no file
    EXPECT_FALSE(handler.OpenConfig(PMString("")));
}

// ------------------------------------------------------------------ reading

TEST_F(ConfigFile, ReadsTheStartUpFile) {
    const std::string startup = Fixture("config-startup.ini");
    // Pins the fixture's exact bytes, because the cases below depend on them, among them the last
    // line that ends without a line feed.
    ASSERT_EQ(startup, "ProjectFolder=/Users/a/Cache\nWebHosts=localhost");
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"WebHosts", "localhost"},
        {"ProjectFolder", "/Users/a/Cache"},
        {"Web", "localhost"},  // a key matches every line it begins
        {"Project", "/Users/a/Cache"},
        {"webhosts", ""},  // keys are compared exactly
        {"Missing", ""},
        {"WebHostsX", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(startup, c.key), c.value) << c.key;
}

TEST_F(ConfigFile, ReadsTrimmedValuesOfTheFirstMatchingLine) {
    const std::string mixed = Fixture("config-mixed.ini");
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"WebHosts", "http://a.example.com/|https://b.example.com:8443/"},
        {"Spaced", "value with inner  blanks"},
        {"NoEquals", "NoEquals"},  // no "=": the whole line, trimmed
        {"Twice", "first"},
        {"Empty", ""},
        {"Equals", "a=b=c"},  // after the first "="
        {"CRLF", "windows"},
        {"E", ""},  // the first line that begins with "E" is Empty=
    };
    for (const auto& c : cases) EXPECT_EQ(Read(mixed, c.key), c.value) << c.key;
}

TEST_F(ConfigFile, ReadsEdgeCases) {
    // White space goes from both ends of a value, including tab, vertical tab, form feed and
    // carriage return. Nothing is trimmed before a key: " WebHosts=a" is passed over and the next
    // line gives "b". An empty key reads as "", although each line begins with the empty text.
    const struct {
        const char* name;
        std::string content;
        const char* key;
        std::string value;
    } cases[] = {
        {"empty file", "", "WebHosts", ""},
        {"value with blanks around it", "WebHosts=   localhost   \n", "WebHosts", "localhost"},
        {"all the space characters", "K=\t\v\f x \r\n", "K", "x"},
        {"only white space", "K=  \t \n", "K", ""},
        {"UTF-8 value", "ProjectFolder=/Users/J\xC3\xBCrgen/Cache\n", "ProjectFolder", "/Users/J\xC3\xBCrgen/Cache"},
        {"key must start the line", " WebHosts=a\nWebHosts=b\n", "WebHosts", "b"},
        {"no final line feed", "A=1\nB=2", "B", "2"},
        {"empty key names nothing", "A=1\n", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.content, c.key), c.value) << c.name;
}

TEST_F(ConfigFile, ReadsLinesOfAnyLength) {
    const std::string longFolder = "/" + std::string(5000, 'p');
    EXPECT_EQ(Read("ProjectFolder=" + longFolder + "\nWebHosts=x\n", "ProjectFolder"), longFolder);
    // The same content read for the key after the long line: the 5000 bytes must be passed over
    // whole for the next line to be found.
    EXPECT_EQ(Read("ProjectFolder=" + longFolder + "\nWebHosts=x\n", "WebHosts"), "x");
    // A long line whose bytes from 2047 on look like a key line is one line:
    // its middle is never taken for the start of a line.
    std::string comment = "Note=";
    // "Note=" is 5 bytes, so 2042 letters are added and the text that follows starts at offset
    // 2047. A reader taking lines in pieces of 2047 bytes, as fgets does with a 2048-byte buffer,
    // would see "WebHosts=evil" as the start of a line.
    comment += std::string(2047 - comment.size(), 'n');
    comment += "WebHosts=evil" + std::string(3000, 'e') + "\n";
    ASSERT_GT(comment.size(), 4096u);
    ASSERT_EQ(comment.compare(2047, 8, "WebHosts"), 0);
    EXPECT_EQ(Read(comment + "WebHosts=good\n", "WebHosts"), "good");
    // With no true WebHosts line to find, a false match in the middle of the long line would show
    // as "evil" and its tail.
    EXPECT_EQ(Read(comment, "WebHosts"), "");
}

TEST_F(ConfigFile, ReadWithoutAFileGivesEmpty) {
    TConfigFileHandler never;
    EXPECT_EQ(never.ReadConfigValue(PMString(""), PMString("WebHosts")).GetUTF8String(), "");

    TConfigFileHandler failed;
    EXPECT_FALSE(failed.OpenConfig(PMString(fDir.File("none.ini"))));
    EXPECT_EQ(failed.ReadConfigValue(PMString(""), PMString("WebHosts")).GetUTF8String(), "");

    TConfigFileHandler gone;
    Open(gone, "WebHosts=localhost\n");
    // The path is still held but its file has gone. The empty result expected below rules out an
    // answer from contents kept since OpenConfig.
    ASSERT_TRUE(fs::remove(fPath));
    EXPECT_EQ(gone.ReadConfigValue(PMString(""), PMString("WebHosts")).GetUTF8String(), "");
}

// ------------------------------------------------------------------ writing

TEST_F(ConfigFile, RewritesTheLinesOfAKey) {
    // The column after is the whole file, byte for byte. A rewritten line ends in a bare line feed
    // whatever it ended in before: "WebHosts=a\r\n" becomes "WebHosts=b\n", while its neighbours
    // keep "\r\n". It also starts with the key as given, so writing "Web" turns "WebHosts=a" into
    // "Web=x" and the longer key is gone.
    const struct {
        const char* name;
        std::string before;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"last line gets a line feed", "ProjectFolder=/Users/a/Cache\nWebHosts=localhost", "WebHosts", "a|b",
         "ProjectFolder=/Users/a/Cache\nWebHosts=a|b\n"},
        {"first line", "ProjectFolder=/old\nWebHosts=localhost", "ProjectFolder", "/new",
         "ProjectFolder=/new\nWebHosts=localhost"},
        {"every line of the key", "WebHosts=a\nX=1\nWebHosts=b\n", "WebHosts", "c", "WebHosts=c\nX=1\nWebHosts=c\n"},
        {"missing key is not added", "ProjectFolder=/p\nOther=1", "WebHosts", "x", "ProjectFolder=/p\nOther=1"},
        {"empty file stays empty", "", "WebHosts", "x", ""},
        {"empty value", "WebHosts=a\n", "WebHosts", "", "WebHosts=\n"},
        {"line without =", "WebHosts\nX=1\n", "WebHosts", "v", "WebHosts=v\nX=1\n"},
        {"prefix key replaces the longer key's line", "WebHosts=a\n", "Web", "x", "Web=x\n"},
        {"other line endings stay", "A=1\r\nWebHosts=a\r\nB=2\r\n", "WebHosts", "b", "A=1\r\nWebHosts=b\nB=2\r\n"},
        {"UTF-8 value", "ProjectFolder=/x\n", "ProjectFolder", "/Users/J\xC3\xBCrgen",
         "ProjectFolder=/Users/J\xC3\xBCrgen\n"},
        {"blank lines kept", "\n\nWebHosts=a\n\n", "WebHosts", "b", "\n\nWebHosts=b\n\n"},
    };
    for (const auto& c : cases) {
        TConfigFileHandler handler;
        Open(handler, c.before);
        // True is expected even where no line matched, as with the missing key and the empty file.
        // Success therefore does not mean that the key was found.
        EXPECT_TRUE(handler.WriteConfigValue(PMString("Settings"), PMString(c.key), PMString(c.value))) << c.name;
        EXPECT_EQ(ReadFileText(fPath), c.after) << c.name;
        // The rewrite goes through a copy named as the file with "temp" added, which must not
        // outlive a successful write.
        EXPECT_FALSE(Exists(fPath + "temp")) << c.name;
    }
}

TEST_F(ConfigFile, WrittenValueReadsBack) {
    TConfigFileHandler handler;
    Open(handler, Fixture("config-startup.ini"));
    const std::string hosts = "http://a.example.com/|https://b.example.com:8443/";
    ASSERT_TRUE(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString(hosts)));
    // The second write works on the file that the first one replaced, so reading both values
    // afterwards shows that neither write lost the other's line.
    ASSERT_TRUE(handler.WriteConfigValue(PMString(""), PMString("ProjectFolder"), PMString("/tmp/Cache dir")));
    EXPECT_EQ(handler.ReadConfigValue(PMString(""), PMString("WebHosts")).GetUTF8String(), hosts);
    EXPECT_EQ(handler.ReadConfigValue(PMString(""), PMString("ProjectFolder")).GetUTF8String(), "/tmp/Cache dir");
}

TEST_F(ConfigFile, RewritesLinesOfAnyLength) {
    std::string comment = "Note=";
    // The same 2047-byte layout as in ReadsLinesOfAnyLength. A rewrite that split the line there
    // would replace the "evil" text within the comment as well as the true key line.
    comment += std::string(2047 - comment.size(), 'n');
    comment += "WebHosts=evil" + std::string(3000, 'e') + "\n";
    const std::string longFolder = "ProjectFolder=/" + std::string(6000, 'p') + "\n";
    TConfigFileHandler handler;
    Open(handler, comment + longFolder + "WebHosts=old\n");
    ASSERT_TRUE(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("new")));
    EXPECT_EQ(ReadFileText(fPath), comment + longFolder + "WebHosts=new\n");

    // Makes the rewritten line itself longer than the other lines of the file, then checks that
    // the handler reads its own long line back whole.
    const std::string longValue(10000, 'v');
    ASSERT_TRUE(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString(longValue)));
    EXPECT_EQ(handler.ReadConfigValue(PMString(""), PMString("WebHosts")).GetUTF8String(), longValue);
    EXPECT_EQ(ReadFileText(fPath), comment + longFolder + "WebHosts=" + longValue + "\n");
}

TEST_F(ConfigFile, RewriteKeepsThePermissions) {
    TConfigFileHandler handler;
    Open(handler, "WebHosts=a\n");
    // A new file under the common umask of 022 would get 0644, so 0640 after the rewrite shows
    // that the mode was carried over from the old file.
    ASSERT_EQ(chmod(fPath.c_str(), 0640), 0);
    ASSERT_TRUE(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("b")));
    struct stat info;
    ASSERT_EQ(stat(fPath.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ConfigFile, RewriteReplacesAStaleCopy) {
    TConfigFileHandler handler;
    Open(handler, "WebHosts=a\n");
    // Longer than the 11 bytes of the new content, so writing over the stale copy without emptying
    // it would leave old text at the end of config.ini.
    ASSERT_TRUE(WriteFileText(fPath + "temp", "left over from before\nmore\nand more\n"));
    ASSERT_TRUE(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("b")));
    EXPECT_EQ(ReadFileText(fPath), "WebHosts=b\n");
    EXPECT_FALSE(Exists(fPath + "temp"));
}

// ------------------------------------------------------------------ failed rewrites

TEST_F(ConfigFile, WriteWithoutAFileFails) {
    TConfigFileHandler never;
    EXPECT_FALSE(never.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("x")));

    TConfigFileHandler failed;
    // Nothing has written config.ini yet in this test's folder, so the open fails, and the write
    // after it must not create the file.
    EXPECT_FALSE(failed.OpenConfig(PMString(fPath)));
    EXPECT_FALSE(failed.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("x")));
    EXPECT_FALSE(Exists(fPath));
    EXPECT_FALSE(Exists(fPath + "temp"));

    TConfigFileHandler gone;
    Open(gone, "WebHosts=a\n");
    ASSERT_TRUE(fs::remove(fPath));
    EXPECT_FALSE(gone.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("x")));
    EXPECT_FALSE(Exists(fPath));
    EXPECT_FALSE(Exists(fPath + "temp"));
}

TEST_F(ConfigFile, EmptyKeyChangesNothing) {
    // Every line begins with the empty text: writing it would wipe the file.
    TConfigFileHandler handler;
    Open(handler, "ProjectFolder=/p\nWebHosts=a\n");
    EXPECT_FALSE(handler.WriteConfigValue(PMString(""), PMString(""), PMString("x")));
    EXPECT_EQ(ReadFileText(fPath), "ProjectFolder=/p\nWebHosts=a\n");
}

TEST_F(ConfigFile, CopyThatCannotBeCreatedLeavesTheFile) {
    TConfigFileHandler handler;
    Open(handler, "WebHosts=a\n");
    // A folder cannot be opened for writing as a file, so the copy fails at its creation. It is
    // left empty on purpose of the last check: std::remove would delete an empty folder, and the
    // check would show it.
    ASSERT_TRUE(fs::create_directory(fPath + "temp"));
    EXPECT_FALSE(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("b")));
    EXPECT_EQ(ReadFileText(fPath), "WebHosts=a\n");
    EXPECT_TRUE(fs::is_directory(fPath + "temp"));  // not ours to remove
}

TEST_F(ConfigFile, CopyThatCannotBeWrittenLeavesTheFile) {
    // A file size limit that the copy overruns. Run in a child process, so
    // the limit binds nothing else.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A failed check in the child would not reach the parent's results, so the outcome travels
        // as an exit code, where 0 means the write was refused. _exit runs no destructors, which
        // leaves fDir to the parent.
        TConfigFileHandler handler;
        if (!WriteFileText(fPath, "ProjectFolder=/p\nWebHosts=a\n") || !handler.OpenConfig(PMString(fPath))) _exit(4);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the handler can deal with.
        signal(SIGXFSZ, SIG_IGN);
        // The original file is 28 bytes and fits. The new content is 17 bytes for the first line
        // plus 210 for the second, 227 in all, so the copy runs into the limit partway.
        const struct rlimit limit = {64, 64};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        _exit(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString(std::string(200, 'b'))) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended by itself; a child killed by a signal
    // fails here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot limit the file size";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the rewrite claimed success; 4: no file to rewrite";
    EXPECT_EQ(ReadFileText(fPath), "ProjectFolder=/p\nWebHosts=a\n");
    EXPECT_FALSE(Exists(fPath + "temp"));
}

TEST_F(ConfigFile, ALinkPlantedAtTheCopysNameIsNotFollowed) {
    // The copy is created new: a link at its name is removed, never written
    // through, and the file it points to stays as it was.
    const std::string victim = fDir.File("victim.txt");
    ASSERT_TRUE(WriteFileText(victim, "precious\n"));
    TConfigFileHandler handler;
    Open(handler, "ProjectFolder=/p\nWebHosts=a\n");
    fs::create_symlink(victim, fPath + "temp");
    // Success is expected: unlike the folder in CopyThatCannotBeCreatedLeavesTheFile, a link at
    // the copy's name does not stop the rewrite.
    EXPECT_TRUE(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("b")));
    EXPECT_EQ(ReadFileText(victim), "precious\n");
    EXPECT_EQ(ReadFileText(fPath), "ProjectFolder=/p\nWebHosts=b\n");
    EXPECT_FALSE(Exists(fPath + "temp"));

    // Nor a link to a device.
    if (!Exists("/dev/full")) return;
    // Each write to this device fails for lack of space, so a rewrite that followed the link could
    // not succeed.
    fs::create_symlink("/dev/full", fPath + "temp");
    EXPECT_TRUE(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("c")));
    EXPECT_EQ(ReadFileText(fPath), "ProjectFolder=/p\nWebHosts=c\n");
    EXPECT_FALSE(Exists(fPath + "temp"));
}

TEST_F(ConfigFile, AConfigFileThatIsALinkIsWrittenThrough) {
    const std::string real = fDir.File("real");
    ASSERT_TRUE(fs::create_directory(real));
    ASSERT_TRUE(WriteFileText(real + "/settings.ini", "WebHosts=a\n"));
    fs::create_symlink(real + "/settings.ini", fPath);
    TConfigFileHandler handler;
    ASSERT_TRUE(handler.OpenConfig(PMString(fPath)));
    EXPECT_TRUE(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("b")));
    // Renaming the copy onto the link's own name would have put a plain file there and left the
    // real file with the old value.
    EXPECT_TRUE(fs::is_symlink(fPath));
    EXPECT_EQ(ReadFileText(real + "/settings.ini"), "WebHosts=b\n");
    EXPECT_EQ(handler.ReadConfigValue(PMString(""), PMString("WebHosts")).GetUTF8String(), "b");
    // A copy could be left beside the link or beside the file it leads to, so both names are
    // checked.
    EXPECT_FALSE(Exists(fPath + "temp"));
    EXPECT_FALSE(Exists(real + "/settings.initemp"));

    // A link whose file has gone is refused and stays a link.
    ASSERT_TRUE(fs::remove(real + "/settings.ini"));
    EXPECT_FALSE(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("c")));
    EXPECT_TRUE(fs::is_symlink(fPath));
    EXPECT_FALSE(Exists(real + "/settings.ini"));
}

// What stands at config.ini's name that keeps a setting from being saved:
// the rewrite fails, leaves what stands there, and tells the file, the key
// and why (FileUtils::ReportUnsavedSetting).
struct UnsavedCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* standing;  // othersLink, dangling, fifo, none
    // When false, the handler holds a path from an open that succeeded, and the trouble is met by
    // the write. When true, the open has failed and GetConfigPath is empty, yet the message must
    // still name the file.
    bool openedAfter;      // OpenConfig comes after what stands there was made
    const char* why;       // REAL: the path of the file a link leads to
};

const UnsavedCase kUnsavedCases[] = {
    {"AnotherUsersLink", "othersLink", false, "a symbolic link of another user"},
    {"ALinkWhoseFileHasGone", "dangling", false, "a dangling symbolic link to REAL"},
    {"AFifo", "fifo", false, "a FIFO, not a regular file"},
    {"ADanglingLinkAtTheOpen", "dangling", true, "a dangling symbolic link to REAL"},
    {"NoFileAtTheOpen", "none", true, "No such file or directory"},
};

// Kept outside the fixture because NoteUnsaved is a plain function with no test object to reach.
// TearDown empties it between cases.
std::vector<std::string> gUnsaved;

// Joins the three parts into one string, so a single comparison covers the file, the key, the
// reason and the number of messages.
void NoteUnsaved(const std::string& file, const std::string& key, const std::string& why) {
    gUnsaved.push_back(file + " | " + key + " | " + why);
}

// Takes the folder and helpers from ConfigFile and only the parameter from WithParamInterface.
// TestWithParam would bring in a second ::testing::Test base.
class ConfigUnsaved : public ConfigFile, public ::testing::WithParamInterface<UnsavedCase> {
protected:
    // Runs also when a test is skipped or stops at a failed ASSERT, so the receiver never stays
    // set for the tests that follow.
    void TearDown() override {
        FileUtils::SetUnsavedSettingReceiver(nullptr);
        gUnsaved.clear();
    }
};

TEST_P(ConfigUnsaved, IsToldWithTheFileAndWhy) {
    const UnsavedCase& c = GetParam();
    const std::string real = fDir.File("real.ini");
    ASSERT_TRUE(WriteFileText(real, "WebHosts=a\n"));
    TConfigFileHandler handler;
    // Opens a regular file first, so that the handler holds the path before the file is swapped
    // for what the case puts there.
    Open(handler, "WebHosts=a\n");
    ASSERT_TRUE(fs::remove(fPath));
    const std::string standing = c.standing;
    if (standing == "othersLink") {
        if (::geteuid() != 0) GTEST_SKIP() << "only root makes a link of another user";
        fs::create_symlink(real, fPath);
        // Changes the owner of the link itself; chown would follow it and give away the file it
        // leads to.
        ASSERT_EQ(::lchown(fPath.c_str(), 65534, 65534), 0);
    } else if (standing == "dangling") {
        ASSERT_TRUE(fs::remove(real));
        fs::create_symlink(real, fPath);
    } else if (standing == "fifo") {
        // Opening a FIFO for reading normally waits for a writer, and there is none here, so a
        // rewrite that simply opened it would hang.
        ASSERT_EQ(::mkfifo(fPath.c_str(), 0600), 0);
    }
    if (c.openedAfter) { EXPECT_FALSE(handler.OpenConfig(PMString(fPath))); }
    // Set only after the opens, so the messages gathered are those of the write alone.
    FileUtils::SetUnsavedSettingReceiver(&NoteUnsaved);
    EXPECT_FALSE(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("b")));
    std::string why = c.why;
    // The path is known only at run time. In "a dangling symbolic link to REAL" the mark is found
    // at 28 and its 4 characters give way to the path; reasons without the mark stay as they are.
    if (const size_t at = why.find("REAL"); at != std::string::npos) why.replace(at, 4, real);
    // Comparing the whole list also requires exactly one message for the failed write.
    EXPECT_EQ(gUnsaved, std::vector<std::string>{fPath + " | WebHosts | " + why});
    if (standing == "othersLink") { EXPECT_EQ(ReadFileText(real), "WebHosts=a\n"); }
    EXPECT_FALSE(Exists(fPath + "temp"));
    EXPECT_FALSE(Exists(real + "temp"));
    // A dangling link counts as standing here, since Exists does not follow it. In the "none" case
    // the failed write must not have made a file.
    EXPECT_EQ(Exists(fPath), standing != "none");
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigUnsaved, ::testing::ValuesIn(kUnsavedCases),
                         [](const ::testing::TestParamInfo<UnsavedCase>& info) {
                             return std::string(info.param.name);
                         });

// A racer renames the user's own link and another user's over config.ini
// while settings are written: the file the other user's link leads to is
// never rewritten, whichever link a rewrite meets at any of its steps.
TEST_F(ConfigFile, ALinkSwappedInNeverLeadsTheRewriteToAnotherUsersFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a link of another user";
    const std::string shared = fDir.File("shared"), victims = fDir.File("victims");
    ASSERT_TRUE(fs::create_directory(shared));
    // Open to all with the sticky bit, as /tmp is: the kind of folder where another user can put a
    // link at a name.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_TRUE(fs::create_directory(victims));
    const std::string mine = fDir.File("mine.ini"), victim = victims + "/victim.ini";
    ASSERT_TRUE(WriteFileText(mine, "WebHosts=a\n"));
    ASSERT_TRUE(WriteFileText(victim, "WebHosts=theirs\n"));
    struct stat before;
    // Keeps the inode number, since a file replaced by renaming another over it would get a
    // different one even if its text were the same.
    ASSERT_EQ(::stat(victim.c_str(), &before), 0);
    const std::string name = shared + "/config.ini";
    fs::create_symlink(mine, name);
    TConfigFileHandler handler;
    // Opened before the racer starts, while the name surely leads to the user's own file, so the
    // handler holds a path for the whole race.
    ASSERT_TRUE(handler.OpenConfig(PMString(name)));

    LinkSwapper racer(name, mine, victim);
    long writes = 0;
    // The result is ignored because a write that meets the other user's link is meant to fail.
    // Each round writes a new number, and the loop makes at least one write even if the racer
    // finishes early.
    do handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString(std::to_string(writes++).c_str()));
    while (!racer.IsDone());
    std::string failure;
    // Joined before the victim is examined, so the racer is done by then. The failure text must be
    // empty, or the race did not run as intended and the checks below would prove little.
    const long swaps = racer.Join(&failure);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ReadFileText(victim), "WebHosts=theirs\n") << "after " << swaps << " swaps, " << writes << " writes";
    struct stat after;
    ASSERT_EQ(::stat(victim.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the victim was replaced";
    EXPECT_FALSE(Exists(victim + "temp"));
}

struct LineBreakCase {
    const char* name;
    std::string key, value;
};

class ConfigLineBreaks : public ConfigFile, public ::testing::WithParamInterface<LineBreakCase> {};

TEST_P(ConfigLineBreaks, AreRefusedAndChangeNothing) {
    TConfigFileHandler handler;
    Open(handler, "ProjectFolder=/p\nWebHosts=a\n");
    // The write is refused whole, not cut at the break. Put in as it stands, the first case's
    // value would turn the WebHosts line into two, the second being "ProjectFolder=/elsewhere". A
    // key with a line feed can match no line, yet it must give false, unlike a key that is merely
    // missing.
    EXPECT_FALSE(handler.WriteConfigValue(PMString(""), PMString(GetParam().key), PMString(GetParam().value)));
    EXPECT_EQ(ReadFileText(fPath), "ProjectFolder=/p\nWebHosts=a\n");
    EXPECT_FALSE(Exists(fPath + "temp"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigLineBreaks,
    ::testing::Values(LineBreakCase{"ValueWithALineFeedAddingAKey", "WebHosts", "x\nProjectFolder=/elsewhere"},
                      LineBreakCase{"ValueWithACarriageReturn", "WebHosts", "x\ry"},
                      LineBreakCase{"ValueEndingInALineFeed", "WebHosts", "x\n"},
                      LineBreakCase{"KeyWithALineFeed", "WebHosts\nProjectFolder", "x"}),
    [](const ::testing::TestParamInfo<LineBreakCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigFile, UnwritableFolderLeavesTheFile) {
    // A folder that the writer may read but not change. Run in a child
    // process that gives up root's rights first, since root may write
    // anywhere.
    const std::string folder = fDir.File("locked");
    const std::string path = folder + "/config.ini";
    ASSERT_TRUE(fs::create_directory(folder));
    ASSERT_TRUE(WriteFileText(path, "WebHosts=a\n"));
    // The child runs as another user and must be able to pass through the outer folder to reach
    // the locked one.
    ASSERT_EQ(chmod(fDir.Path().c_str(), 0755), 0);
    // Anyone may write the file itself, so only the folder's mode stands in the way. A rewrite
    // that wrote in place would succeed and be caught by exit code 1.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    // Comes after the file is made, since without root's rights nothing can be created in the
    // folder from here on.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is given up, the process no longer has the right
        // to change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        if (access(folder.c_str(), W_OK) == 0) _exit(3);  // still allowed to write: cannot test here
        TConfigFileHandler handler;
        if (!handler.OpenConfig(PMString(path))) _exit(4);
        // Reading must still work, which shows that a refusal of the write comes from the folder
        // and not from an unreadable file.
        if (handler.ReadConfigValue(PMString(""), PMString("WebHosts")) != PMString("a")) _exit(5);
        _exit(handler.WriteConfigValue(PMString(""), PMString("WebHosts"), PMString("b")) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Gives back the right to write before any check can end the test, so that the folder's
    // contents can be removed afterwards.
    chmod(folder.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot give up the right to write the folder";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the rewrite claimed success; 4, 5: the file could not be read";
    EXPECT_EQ(ReadFileText(path), "WebHosts=a\n");
    EXPECT_FALSE(Exists(path + "temp"));
}

}  // namespace
