// TGeneric's rule for a file a project names: taken as written only when
// it exists inside the project folder or the application cache, links
// resolved and relative names read against the working folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "CaseName.h"
#include "TGeneric.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct TakenAsWrittenCase {
    const char* label;
    const char* workingFolder;  // "work" (outside both folders) or "project"
    const char* file;           // made in the test's folder ("" none)
    const char* link;           // a link made at this name to the file ("" none)
    const char* named;          // as the project names it; "@/" stands for the test's folder
    bool taken;
};

const TakenAsWrittenCase kNamedFileCases[] = {
    {"a file in the project folder", "work", "project/a.png", "", "@/project/a.png", true},
    {"a file in a folder of the project folder", "work", "project/pictures/a.png", "", "@/project/pictures/a.png",
     true},
    {"a file in the cache", "work", "cache/a.png", "", "@/cache/a.png", true},
    {"a file elsewhere", "work", "work/a.png", "", "@/work/a.png", false},
    {"a name of the working folder elsewhere", "work", "work/a.png", "", "a.png", false},
    {"a name of the working folder in the project folder", "project", "project/a.png", "", "a.png", true},
    {"a climb out of the project folder", "work", "work/a.png", "", "@/project/../work/a.png", false},
    {"a missing file in the project folder", "work", "", "", "@/project/a.png", false},
    {"a link in the project folder to a file elsewhere", "work", "work/a.png", "project/a.png", "@/project/a.png",
     false},
    {"a link elsewhere to a file in the project folder", "work", "project/a.png", "work/a.png", "@/work/a.png", true},
    {"the project folder itself", "work", "", "", "@/project", false},
    {"nothing named", "work", "", "", "", false},
};

class TakenAsWrittenTest : public ::testing::TestWithParam<TakenAsWrittenCase> {
protected:
    void TearDown() override {
        if (!workingFolder.empty()) {
            EXPECT_EQ(0, ::chdir(workingFolder.c_str()));
        }
    }
    TempDir dir;
    // the application cache is the folder "cache" of the test's folder
    ScopedHost host{dir.File("cache"), 0x100, false};
    std::string workingFolder;
};

TEST_P(TakenAsWrittenTest, OnlyInsideTheProjectFolderOrTheCache) {
    const TakenAsWrittenCase& c = GetParam();
    for (const char* folder : {"work", "project/pictures", "cache"}) fs::create_directories(dir.File(folder));
    if (*c.file) {
        ASSERT_TRUE(WriteFileText(dir.File(c.file), "picture"));
    }
    if (*c.link) fs::create_symlink(dir.File(c.file), dir.File(c.link));
    workingFolder = fs::current_path().string();
    ASSERT_EQ(0, ::chdir(dir.File(c.workingFolder).c_str()));
    std::string named = c.named;
    if (named.rfind("@/", 0) == 0) named = dir.Path() + named.substr(1);
    EXPECT_EQ(c.taken, TGeneric::IsTakenAsWritten(IDFile(named), PMString(dir.File("project").c_str())) != kFalse);
}

INSTANTIATE_TEST_SUITE_P(Names, TakenAsWrittenTest, ::testing::ValuesIn(kNamedFileCases),
                         CaseNameOf<&TakenAsWrittenCase::label>());

}  // namespace
