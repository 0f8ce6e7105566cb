// The cache root that cannot serve, wherever it comes from (--cache-root,
// LAYOUT_HOST_CACHE, the default under the temporary folder), is wrong use:
// exit 2 with the real cause, before anything runs or is printed; a
// temporary folder that is none is named as the variable that gives it,
// and the default root is never relative.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "CaseName.h"
#include "StartedHost.h"
#include "TestSupport.h"

namespace {

// The root is always FOLDER/p/layout-host-cache; each kind makes what
// stands in its way.
struct RootCase {
    const char* label;
    bool (*make)(const std::string& p, const std::string& root);
    const char* reason;
    bool asDefault;  // a kind the default root can meet (its folder p is a folder)
};

void PrintTo(const RootCase& c, std::ostream* os) { *os << c.label; }

const RootCase kRootCases[] = {
    {"a file",
     [](const std::string& p, const std::string& root) {
         return ::mkdir(p.c_str(), 0755) == 0 && WriteFileText(root, "x");
     },
     "not a folder", true},
    {"a folder under a file", [](const std::string& p, const std::string&) { return WriteFileText(p, "x"); },
     "Not a directory", false},
    {"a missing folder in a folder that may not be written",
     [](const std::string& p, const std::string&) { return ::mkdir(p.c_str(), 0555) == 0; }, "Permission denied", true},
    {"a folder that may not be written",
     [](const std::string& p, const std::string& root) {
         return ::mkdir(p.c_str(), 0755) == 0 && ::mkdir(root.c_str(), 0555) == 0;
     },
     "Permission denied", true},
};

// How a started host ended: its exit code and what it wrote (through files
// of the scratch folder).
struct Ended {
    int exitCode;
    std::string out, err;
};

Ended RunToItsEnd(HostStart start, const TempDir& scratch) {
    start.out = ::open(scratch.File("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    start.err = ::open(scratch.File("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    StartedHost host(start);
    ::close(start.out);
    ::close(start.err);
    const int status = host.Wait(300);
    return Ended{ExitCodeOf(status), ReadFileText(scratch.File("out.txt")), ReadFileText(scratch.File("err.txt"))};
}

enum class Source { kOption, kEnvironment, kDefault };

struct SourceCase {
    const char* label;
    Source source;
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.label; }

const SourceCase kSources[] = {
    {"option", Source::kOption},
    {"environment", Source::kEnvironment},
    {"default", Source::kDefault},
};

class CacheRootTest : public ::testing::TestWithParam<std::tuple<RootCase, SourceCase>> {};

TEST_P(CacheRootTest, ThatCannotServeIsWrongUseWithItsCause) {
    const auto& [kind, source] = GetParam();
    if (source.source == Source::kDefault && !kind.asDefault) GTEST_SKIP() << "the temporary folder is no folder";
    if (::geteuid() == 0 && !BoundUserCanRunLayoutHost()) GTEST_SKIP() << "no user whom permissions bind";
    TempDir folder, scratch;
    // the run may be an unprivileged user's: it must reach the folder
    ASSERT_EQ(0, ::chmod(folder.Path().c_str(), 0755));
    const std::string p = folder.File("p"), root = p + "/layout-host-cache";
    ASSERT_TRUE(kind.make(p, root));
    HostStart start;
    std::string named;
    switch (source.source) {
        case Source::kOption:
            start.args = {"--cache-root", root};
            start.env = {"LAYOUT_HOST_CACHE"};
            named = "--cache-root " + root;
            break;
        case Source::kEnvironment:
            start.env = {"LAYOUT_HOST_CACHE=" + root};
            named = "LAYOUT_HOST_CACHE=" + root;
            break;
        case Source::kDefault:
            start.env = {"LAYOUT_HOST_CACHE", "TMPDIR=" + p};
            named = "the default cache root " + root;
            break;
    }
    start.args.push_back("info");
    // permissions bind the run even when the test runs as root
    start.unprivileged = true;
    const Ended ended = RunToItsEnd(start, scratch);
    EXPECT_EQ(2, ended.exitCode);
    EXPECT_EQ("layout-host: " + named + ": " + kind.reason + "\n", ended.err);
    EXPECT_EQ("", ended.out);
    ::chmod(p.c_str(), 0755);
    ::chmod(root.c_str(), 0755);
}

std::string NameOf(const ::testing::TestParamInfo<std::tuple<RootCase, SourceCase>>& info) {
    return CaseName(std::get<0>(info.param).label) + "_by_" + CaseName(std::get<1>(info.param).label);
}

INSTANTIATE_TEST_SUITE_P(Roots, CacheRootTest,
                         ::testing::Combine(::testing::ValuesIn(kRootCases), ::testing::ValuesIn(kSources)), NameOf);

// TMPDIR as a user may set it: a folder that is none is wrong use that
// names it (the root is not made in the working folder instead), and a
// relative one is taken from the working folder.
struct TemporaryFolderCase {
    const char* label;
    const char* tmpdir;  // FOLDER stands for the test's folder
    bool (*make)(const std::string& folder);
    int exitCode;
    const char* err;   // after "layout-host: TMPDIR=VALUE: " (nothing when the run is clean)
    const char* root;  // the cache root info shows, HERE for the working folder ("" when none)
};

void PrintTo(const TemporaryFolderCase& c, std::ostream* os) { *os << c.label; }

const TemporaryFolderCase kTemporaryFolderCases[] = {
    {"a missing folder", "FOLDER/p", [](const std::string&) { return true; }, 2, "No such file or directory", ""},
    {"a file", "FOLDER/p", [](const std::string& f) { return WriteFileText(f + "/p", "x"); }, 2, "not a folder", ""},
    {"a folder under a file", "FOLDER/f/p", [](const std::string& f) { return WriteFileText(f + "/f", "x"); }, 2,
     "Not a directory", ""},
    {"a relative folder", "rel", [](const std::string&) { return true; }, 0, "", "HERE/rel/layout-host-cache"},
};

class TemporaryFolderTest : public ::testing::TestWithParam<TemporaryFolderCase> {};

TEST_P(TemporaryFolderTest, ThatIsNoFolderIsWrongUseNamingIt) {
    const TemporaryFolderCase& c = GetParam();
    TempDir folder, here, scratch;
    ASSERT_TRUE(c.make(folder.Path()));
    ASSERT_TRUE(std::filesystem::create_directory(here.File("rel")));
    std::string tmpdir = c.tmpdir;
    if (tmpdir.rfind("FOLDER", 0) == 0) tmpdir.replace(0, 6, folder.Path());
    HostStart start;
    start.env = {"LAYOUT_HOST_CACHE", "TMPDIR=" + tmpdir};
    start.args = {"info"};
    start.workingFolder = here.Path();
    const Ended ended = RunToItsEnd(start, scratch);
    EXPECT_EQ(c.exitCode, ended.exitCode);
    const std::string& err = ended.err;
    const std::string& out = ended.out;
    if (*c.err) {
        EXPECT_EQ("layout-host: TMPDIR=" + tmpdir + ": " + c.err + "\n", err);
        EXPECT_EQ("", out);
    } else {
        EXPECT_EQ("", err);
    }
    if (*c.root) {
        std::string root = c.root;
        root.replace(0, 4, here.Path());
        EXPECT_NE(std::string::npos, out.find("Cache root: " + root + "\n")) << out;
    }
    // nothing made in the working folder in its place
    EXPECT_FALSE(std::filesystem::exists(here.File("layout-host-cache")));
}

INSTANTIATE_TEST_SUITE_P(Folders, TemporaryFolderTest, ::testing::ValuesIn(kTemporaryFolderCases),
                         CaseNameOf<&TemporaryFolderCase::label>());

}  // namespace
