// layout-host's program file: it loads no part of the host before it has
// decided on starting again, and a program library that cannot be loaded
// is reported.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string ProgramFile() {
    const char* dir = std::getenv("ZX_BIN_DIR");
    return std::string(dir ? dir : ".") + "/layout-host";
}

// The shell command's standard output and standard error, and its exit code.
struct Ran {
    int exitCode = -1;
    std::string text;
};
Ran RunShell(const std::string& command) {
    Ran r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) r.text.append(buf.data(), n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(ProgramFile, LoadsNoPartOfTheHostAsItStarts) {
    // The loader lists what the program file needs, and runs nothing.
    const Ran listed = RunShell("LD_TRACE_LOADED_OBJECTS=1 " + Quote(ProgramFile()));
    ASSERT_EQ(0, listed.exitCode) << listed.text;
    EXPECT_NE(std::string::npos, listed.text.find("libc.so")) << listed.text;
    for (const char* part : {"libhost", "libcairo", "libharfbuzz", "libfontconfig", "layout-host-program"})
        EXPECT_EQ(std::string::npos, listed.text.find(part)) << part << " in\n" << listed.text;
}

TEST(ProgramFile, AProgramLibraryThatCannotBeLoadedIsReported) {
    TempDir dir;
    const std::string copy = dir.File("layout-host");
    fs::copy_file(ProgramFile(), copy);
    const Ran ran = RunShell("GLIBC_TUNABLES=glibc.malloc.hugetlb=0 " + Quote(copy) + " --version");
    EXPECT_EQ(1, ran.exitCode) << ran.text;
    const std::string expected = "layout-host: cannot load " + dir.File("liblayout-host-program.so") + ": ";
    EXPECT_EQ(0u, ran.text.rfind(expected, 0)) << ran.text;
}
