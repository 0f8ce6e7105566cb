// Every link met on the way to an output a user or a project names is
// judged as a link at its name is (FileUtils::FindWritePlace,
// OpenWalkedFolder): another user's link, in a folder all may write in, is
// refused with words that name it, whether it stands as a folder of the
// name, within the text of the user's own link or as the link a link of
// the user's leads to, and nothing is written, made or replaced in the
// folder it leads to; the user's own links (and root's) are followed as
// ever. Each output that keeps the rule: a file replaced whole (at once or
// held), the session transcript's file opened in place, config.ini's
// rewrite (here, where the configuration handler is linked), and the
// folders made for an output (with their parents, as the snapshot's; the
// last only, as the session's pictures folder).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <tuple>

#include "CaseName.h"
#include "ConfigSettingWrite.h"
#include "IDFile.h"
#include "OutputNames.h"
#include "ReplacingFile.h"
#include "TestSupport.h"

namespace {

const char kNewBytes[] = "Key=new\n";

// An output that keeps the rule, and how it writes kNewBytes at a name (a
// file's, or a folder to make): "" when done, else the words of why not.
struct LinkedOutput {
    const char* label;
    bool makesFolder;
    std::string (*write)(const std::string& name);
};

std::string ReplaceAtOnce(const std::string& name) { return WriteReplacedAtOnce(name, kNewBytes); }
std::string ReplaceHeld(const std::string& name) { return WriteReplacedHeld(name, kNewBytes); }
std::string OpenInPlace(const std::string& name) { return WriteOpenedInPlace(name, kNewBytes); }

std::string RewriteConfig(const std::string& name) { return WriteConfigSetting(name, "Settings", "Key", "new"); }

std::string MakeWithParents(const std::string& name) { return FileUtils::DescribeUnmadeFolder(IDFile(name + "/more")); }

std::string MakeLast(const std::string& name) {
    int error = 0;
    std::string refusal;
    if (FileUtils::OpenWalkedFolder(name, FileUtils::FolderMaking::kLast, 0755, &error, &refusal).IsOpen())
        return std::string();
    return refusal.empty() ? std::strerror(error) : refusal;
}

const LinkedOutput kLinkedOutputs[] = {
    {"a file replaced at once", false, &ReplaceAtOnce},
    {"a file replaced held", false, &ReplaceHeld},
    {"a file opened in place", false, &OpenInPlace},
    {"config ini rewritten", false, &RewriteConfig},
    {"a folder made with its parents", true, &MakeWithParents},
    {"the last folder made", true, &MakeLast},
};

void PrintTo(const LinkedOutput& o, std::ostream* os) { *os << o.label; }

// Whose the link shared/sub is.
struct LinkOwner {
    const char* label;
    bool another;  // another user's (65534): refused; else the run's own user's, followed
};

const LinkOwner kLinkOwners[] = {{"another users link", true}, {"the users own link", false}};

void PrintTo(const LinkOwner& o, std::ostream* os) { *os << o.label; }

using LinkOnTheWayParam = std::tuple<LinkedOutput, LinkOnTheWayCase, LinkOwner>;

class LinkOnTheWay : public ::testing::TestWithParam<LinkOnTheWayParam> {};

TEST_P(LinkOnTheWay, IsRefusedWhenAnotherUsersAndFollowedWhenTheUsers) {
    const auto& [output, where, owner] = GetParam();
    TempDir dir;
    LinkOnTheWayPaths made;
    if (const std::string why = MakeLinkOnTheWay(where, dir.Path(), owner.another ? 65534 : ::geteuid(), &made);
        !why.empty())
        GTEST_SKIP() << why;
    const std::string before = DescribeTree(made.victims);

    const std::string said = output.write(output.makesFolder ? made.folder : made.file);

    if (owner.another) {
        EXPECT_EQ(said, "a symbolic link of another user on the way: " + made.link);
        EXPECT_EQ(DescribeTree(made.victims), before) << "something was written where the link leads";
        return;
    }
    EXPECT_EQ(said, "");
    if (output.makesFolder) {
        EXPECT_EQ(NameStandingOf(made.into + "/new").type, static_cast<mode_t>(S_IFDIR));
    } else {
        EXPECT_EQ(ReadFileText(made.into + "/out.txt"), kNewBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, LinkOnTheWay,
                         ::testing::Combine(::testing::ValuesIn(kLinkedOutputs), ::testing::ValuesIn(kLinksOnTheWay),
                                            ::testing::ValuesIn(kLinkOwners)),
                         [](const ::testing::TestParamInfo<LinkOnTheWayParam>& info) {
                             return CaseName(std::get<0>(info.param).label) + "_through_" +
                                    CaseName(std::get<1>(info.param).label) + "_" +
                                    CaseName(std::get<2>(info.param).label);
                         });

}  // namespace
