// The shared libraries a start of layout-host loads, as the dynamic loader
// reports them: a command that downloads nothing and checks no address
// loads neither the download library (libcurl and what it needs) nor a
// regular expression library and its Unicode tables, with the plug-in
// loaded all the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "CaseName.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The names of the files the loader opened for the command, from its
// "file=NAME [n];  needed by ..." and "file=NAME [n];  dynamically loaded
// by ..." lines, in all processes of the run.
std::set<std::string> LoadedLibraries(const std::string& args, int* exitCode) {
    TempDir cache;
    const std::string traces = cache.File("loader");
    fs::create_directories(traces);
    setenv("LD_DEBUG", "files", 1);
    setenv("LD_DEBUG_OUTPUT", (traces + "/trace").c_str(), 1);
    const Outcome run = RunLayoutHost(cache.Path(), args, "", 60);
    unsetenv("LD_DEBUG");
    unsetenv("LD_DEBUG_OUTPUT");
    *exitCode = run.exitCode;
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(traces)) {
        const std::string text = ReadFileText(entry.path().string());
        for (size_t at = text.find("file="); at != std::string::npos; at = text.find("file=", at)) {
            at += 5;
            const size_t end = text.find_first_of(" \t\n[", at);
            const std::string path = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            names.insert(fs::path(path).filename().string());
        }
    }
    return names;
}

struct StartCase {
    const char* label;
    const char* args;
};

const StartCase kStartCases[] = {
    {"info", "info"},
    {"store", "store"},
};

class StartupLibraries : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartupLibraries, LeaveOutTheDownloadAndExpressionLibraries) {
    int exitCode = -1;
    const std::set<std::string> names = LoadedLibraries(GetParam().args, &exitCode);
    ASSERT_EQ(0, exitCode);
    EXPECT_EQ(1u, names.count("Zantrix.so")) << "the plug-in was not loaded";
    for (const std::string& name : names) {
        for (const char* unwanted : {"libcurl", "libicu", "libboost_regex", "libnghttp2", "libldap", "librtmp",
                                     "libssh2", "libgssapi_krb5", "libgnutls"}) {
            EXPECT_NE(0u, name.rfind(unwanted, 0)) << name << " loaded for " << GetParam().args;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, StartupLibraries, ::testing::ValuesIn(kStartCases), CaseNameOf<&StartCase::label>());

}  // namespace
