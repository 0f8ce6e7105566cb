// scripts/demo-session, the scripted user's demo, run on the build beside
// the tests (through a folder of its own whose bin and samples lead there,
// so that its pictures and transcript stay in that folder): it runs every
// step, and each refusal or warning it shows on purpose is followed by the
// line saying so, with no refusal it does not plan.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "ShellCommand.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

TEST(DemoSession, SaysWhatItsRefusalsAndWarningsShow) {
    const char* bin = std::getenv("ZX_BIN_DIR");
    const fs::path binDir = fs::absolute(bin ? bin : ".");
    TempDir build;
    fs::create_directory_symlink(binDir, build.File("bin"));
    fs::create_directory_symlink(binDir.parent_path() / "samples", build.File("samples"));
    const ShellRun run = RunShellCommand(
        "timeout -s KILL 600 bash " + Quote(SourceDir() + "/scripts/demo-session") + " " + Quote(build.Path()),
        build.File("err.txt"));
    const std::string& out = run.out;
    ASSERT_EQ(0, run.exitCode) << out << run.err;

    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The line that follows the step line holding the text (and the lines
    // it wraps onto).
    auto after = [&](const std::string& text) -> std::string {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(text) == std::string::npos) continue;
            size_t next = i + 1;
            while (next < lines.size() && lines[next].rfind("        ", 0) == 0 &&
                   lines[next].find(" as intended:") == std::string::npos)
                ++next;
            return next < lines.size() ? lines[next] : "";
        }
        return "(no line with " + text + ")";
    };
    EXPECT_EQ(0u,
              after("refused: menu entry 0x14970A is disabled").rfind("        as intended: the resolution entry", 0))
        << out;
    EXPECT_EQ(0u, after("alert \"One frame could not be updated").rfind("        as intended: the garden chair", 0))
        << out;
    EXPECT_EQ(std::string::npos, out.find("not expected")) << out;
    EXPECT_EQ("", run.err);
}
