// `layout-host publish` writes an output only where its name leads past no
// other user's link and into no descriptor but one it was handed: a log
// named through another user's link in a folder all may write in is
// refused and nothing is written where the link leads (the user's own link
// is followed); a snapshot named /proc/self/fd/N goes into descriptor N
// when the caller handed it (`5> shot.jpg`), never into one the run opened
// itself (its lock file, the project's folder it holds).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "OutputFiles.h"
#include "OutputNames.h"
#include "TestSupport.h"

namespace {

const char kWalkProject[] =
    "<?xml version=\"1.0\"?>\n<Project><Books><Book ExportPDF=\"True\" PDFFilename=\"out.pdf\"><Documents>\n"
    "<Document Name=\"A\" QuorvaneID=\"1\" DocFilename=\"a.indd\"><Pages/></Document>\n"
    "</Documents></Book></Books></Project>\n";

// The current folder moved to a folder while it lives.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : fFormer(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(fFormer); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path fFormer;
};

class PublishOutputWalk : public ::testing::TestWithParam<bool> {  // whether the link is another user's
protected:
    void SetUp() override { ASSERT_TRUE(WriteFileText(fProject.File("project.xml"), kWalkProject)); }
    TempDir fCache, fProject;
};

// `publish --log shared/sub/run.log`, from the folder that holds shared/:
// through another user's link shared/sub (to a folder of root's) the log is
// refused, naming the link, and the folder keeps its files as they were;
// through the user's own link it is written there.
TEST_P(PublishOutputWalk, WritesTheLogPastNoOtherUsersLink) {
    const bool another = GetParam();
    LinkOnTheWayPaths made;
    if (const std::string why =
            MakeLinkOnTheWay(kLinksOnTheWay[0], fProject.Path(), another ? 65534 : ::geteuid(), &made);
        !why.empty())
        GTEST_SKIP() << why;
    const std::string before = DescribeTree(made.victims);
    Outcome o;
    {
        const WorkingFolder in(fProject.Path());
        o = RunLayoutHost(fCache.Path(), "publish --log shared/sub/run.log project.xml", "", 120);
    }
    if (another) {
        EXPECT_EQ(o.exitCode, 3);
        EXPECT_NE(o.err.find("layout-host publish: error: cannot write the log to shared/sub/run.log: a symbolic "
                             "link of another user on the way: shared/sub\n"),
                  std::string::npos)
            << o.err;
        EXPECT_EQ(DescribeTree(made.victims), before) << "something was written where the link leads";
        return;
    }
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(ReadFileText(made.victims + "/run.log").rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log>\n", 0),
              0u);
}

INSTANTIATE_TEST_SUITE_P(Owners, PublishOutputWalk, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "another_users_link" : "the_users_own_link");
});

// The snapshot into /proc/self/fd/N for each N a run may hold of its own
// (its lock file, the project's folder), the run handed no descriptor but
// its standard streams: never written, the run fails naming the descriptor
// as one it opened itself or one not open.
TEST(PublishSnapshotDescriptor, GoesIntoNoDescriptorTheRunOpenedItself) {
    TempDir cache, project;
    ASSERT_TRUE(WriteFileText(project.File("project.xml"), kWalkProject));
    constexpr int kLast = 9;  // the shell closes one digit numbers
    std::string closed;
    for (int number = 3; number <= kLast; ++number) closed += " " + std::to_string(number) + ">&-";
    int ownSeen = 0;
    for (int number = 3; number <= kLast; ++number) {
        const std::string name = "/proc/self/fd/" + std::to_string(number);
        const Outcome o = RunLayoutHost(cache.Path(),
                                        "publish --snapshot " + name + " --resolution 10 --whole-page " +
                                            Quote(project.File("project.xml")) + closed,
                                        "", 120);
        EXPECT_EQ(o.exitCode, 3) << number << ": " << o.err;
        EXPECT_EQ(o.out, project.File("a.indd") + ";\n") << number;
        const std::string refused = "layout-host publish: error: no snapshot was written to " + name +
                                    ": the process's descriptor " + std::to_string(number) + ", ";
        const bool own = o.err.find(refused + "one the run opened itself, not one handed to it\n") != std::string::npos;
        EXPECT_TRUE(own || o.err.find(refused + "which is not open\n") != std::string::npos) << o.err;
        ownSeen += own ? 1 : 0;
    }
    EXPECT_GT(ownSeen, 0) << "no run held a descriptor of its own above 2";
    EXPECT_EQ(ReadFileText(project.File("project.xml")), kWalkProject);
}

// Handed by the caller (`5> shot.jpg`), the descriptor takes the snapshot,
// and the run names it.
TEST(PublishSnapshotDescriptor, GoesIntoADescriptorTheCallerHanded) {
    TempDir cache, project;
    ASSERT_TRUE(WriteFileText(project.File("project.xml"), kWalkProject));
    const std::string shot = project.File("shot.jpg");
    const Outcome o = RunLayoutHost(cache.Path(),
                                    "publish --snapshot /dev/fd/5 --resolution 36 --whole-page " +
                                        Quote(project.File("project.xml")) + " 5> " + Quote(shot),
                                    "", 120);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, project.File("a.indd") + ";\nsnapshot: /dev/fd/5\n");
    JpegFacts jpeg;
    EXPECT_TRUE(ReadJpegFacts(shot, &jpeg));
}

}  // namespace
