// The cache root that cannot serve, wherever it comes from (--cache-root,
// LAYOUT_HOST_CACHE, the default under the temporary folder), is wrong use:
// exit 2 with the real cause, before anything runs or is printed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    start.out = ::open(scratch.File("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    start.err = ::open(scratch.File("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    StartedHost host(start);
    ::close(start.out);
    ::close(start.err);
    const int status = host.Wait(300);
    EXPECT_EQ(2, ExitCodeOf(status));
    EXPECT_EQ("layout-host: " + named + ": " + kind.reason + "\n", ReadFileText(scratch.File("err.txt")));
    EXPECT_EQ("", ReadFileText(scratch.File("out.txt")));
    ::chmod(p.c_str(), 0755);
    ::chmod(root.c_str(), 0755);
}

std::string NameOf(const ::testing::TestParamInfo<std::tuple<RootCase, SourceCase>>& info) {
    return CaseName(std::get<0>(info.param).label) + "_by_" + CaseName(std::get<1>(info.param).label);
}

INSTANTIATE_TEST_SUITE_P(Roots, CacheRootTest,
                         ::testing::Combine(::testing::ValuesIn(kRootCases), ::testing::ValuesIn(kSources)), NameOf);

}  // namespace
