// The folders layout-host writes in: a --cache-root that cannot be the
// cache root is wrong use (exit 2, with the reason); a session workspace
// that cannot be saved as the host quits is an error of the run (exit 1,
// with the reason), and the earlier workspace file stays as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CaseName.h"
#include "TestSupport.h"

namespace {

// layout-host --no-plugin --cache-root ROOT COMMAND, its standard error
// kept in the folder given.
Outcome RunOnRoot(const std::string& root, const std::string& command, const TempDir& scratch) {
    // beside the tests, unless the environment says where
    const char* bin = std::getenv("ZX_BIN_DIR");
    const std::string folder = bin ? bin : std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    const std::string errFile = scratch.File("stderr.txt");
    const std::string line = Quote(folder + "/layout-host") + " --no-plugin --cache-root " + Quote(root) + " " +
                             command + " 2>" + Quote(errFile);
    Outcome o;
    FILE* p = ::popen(line.c_str(), "r");
    if (!p) return o;
    std::array<char, 4096> buf;
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) o.out.append(buf.data(), n);
    const int status = ::pclose(p);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.err = ReadFileText(errFile);
    return o;
}

struct CacheRootCase {
    const char* name;
    // Makes the root under the folder; its path. "" when the machine cannot
    // have it (a folder without rights is no refusal to root).
    std::string (*make)(const TempDir& folder);
    const char* reason;  // "" when the root serves
};

const CacheRootCase kCacheRoots[] = {
    {"ARegularFile",
     [](const TempDir& folder) { return WriteFileText(folder.File("file"), "x") ? folder.File("file") : ""; },
     "not a folder"},
    {"AFolderUnderARegularFile",
     [](const TempDir& folder) { return WriteFileText(folder.File("file"), "x") ? folder.File("file/cache") : ""; },
     "Not a directory"},
    {"AFolderThatCannotBeWritten",
     [](const TempDir& folder) {
         const std::string root = folder.File("locked");
         if (::geteuid() == 0 || ::mkdir(root.c_str(), 0555) != 0) return std::string();
         return root;
     },
     "Permission denied"},
    {"AMissingFolder", [](const TempDir& folder) { return folder.File("new/cache"); }, ""},
    {"AFolder", [](const TempDir& folder) { return folder.Path(); }, ""},
};

class CacheRoot : public ::testing::TestWithParam<CacheRootCase> {};

TEST_P(CacheRoot, IsWrongUseWithItsReasonWhenItCannotServe) {
    const CacheRootCase& c = GetParam();
    TempDir folder, scratch;
    const std::string root = c.make(folder);
    if (root.empty()) GTEST_SKIP() << "this machine cannot have such a root";
    const Outcome o = RunOnRoot(root, "info", scratch);
    if (*c.reason) {
        EXPECT_EQ(o.exitCode, 2) << o.err;
        EXPECT_EQ(o.err, "layout-host: --cache-root " + root + ": " + c.reason + "\n");
        EXPECT_EQ(o.out, "");
    } else {
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_TRUE(std::filesystem::is_directory(root));
        EXPECT_NE(o.out.find(root), std::string::npos) << o.out;
    }
    ::chmod(folder.File("locked").c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Roots, CacheRoot, ::testing::ValuesIn(kCacheRoots), CaseNameOf<&CacheRootCase::name>());

// The workspace is written beside its file and put in its place whole: a
// run leaves no other file in its folder.
TEST(SessionWorkspace, IsSavedWholeLeavingNoOtherFile) {
    TempDir root, scratch;
    const Outcome o = RunOnRoot(root.Path(), "info", scratch);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root.File("LayoutHost")))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"SessionWorkspace.bin"});
    EXPECT_EQ(ReadFileText(root.File("LayoutHost/SessionWorkspace.bin")).rfind("LHWS", 0), 0u);
}

// A workspace that cannot be saved (its folder's name taken by a file) is
// an error of the run with the reason, though the command did its work.
TEST(SessionWorkspace, ThatCannotBeSavedIsAnErrorOfTheRun) {
    TempDir root, scratch;
    ASSERT_TRUE(WriteFileText(root.File("LayoutHost"), "a file in the workspace folder's place"));
    const Outcome o = RunOnRoot(root.Path(), "info", scratch);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.out.find(root.Path()), std::string::npos) << o.out;
    EXPECT_EQ(o.err, "layout-host: error: cannot save the session workspace " +
                         root.File("LayoutHost/SessionWorkspace.bin") + ": Not a directory\n");
    EXPECT_EQ(ReadFileText(root.File("LayoutHost")), "a file in the workspace folder's place");
}

}  // namespace
