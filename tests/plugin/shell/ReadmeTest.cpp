// The README as a user follows it: its first lines (the two make commands,
// then the server, its config.ini and the session that logs in by hand)
// do what they say, its usage block lists the commands `--help` lists, and
// its layout table names the folders the tree has.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ShellServerSession.h"
#include "TestSupport.h"

using nlohmann::json;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The code blocks of the README (lines indented by four blanks, the
// indent taken off), in order.
std::vector<std::vector<std::string>> CodeBlocks(const std::string& readme) {
    std::vector<std::vector<std::string>> blocks;
    bool inBlock = false;
    for (const std::string& line : Lines(readme)) {
        const bool code = line.rfind("    ", 0) == 0;
        if (code && !inBlock) blocks.emplace_back();
        if (code) blocks.back().push_back(line.substr(4));
        inBlock = code;
    }
    return blocks;
}

// The command names a listing gives: its lines that begin with `indent`
// blanks and then a word.
std::set<std::string> CommandNames(const std::vector<std::string>& lines, size_t indent) {
    std::set<std::string> names;
    const std::regex entry("^ {" + std::to_string(indent) + "}([a-z][a-z-]*)( .*)?$");
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_match(line, m, entry)) names.insert(m[1]);
    return names;
}

TEST(Readme, TheUsageBlockListsEveryCommandTheHelpLists) {
    TempDir cache;
    const Outcome help = RunLayoutHost(cache.Path(), "--help");
    ASSERT_EQ(help.exitCode, 0) << help.err;
    std::vector<std::string> commands;
    bool listing = false;
    for (const std::string& line : Lines(help.out)) {
        if (line == "commands:")
            listing = true;
        else if (listing)
            commands.push_back(line);
    }
    const std::set<std::string> helped = CommandNames(commands, 2);
    ASSERT_GE(helped.size(), 8u) << help.out;

    std::vector<std::string> usage;
    for (const std::vector<std::string>& block : CodeBlocks(ReadFileText(SourceDir() + "/README.md")))
        if (!block.empty() && block[0].rfind("layout-host [", 0) == 0) usage = block;
    ASSERT_FALSE(usage.empty()) << "the README has no usage block";
    std::vector<std::string> indented;
    for (const std::string& line : usage) indented.push_back("    " + line);
    EXPECT_EQ(CommandNames(indented, 6), helped);
}

// The README's layout table: each row's folder (the first cell, without
// its backticks) and the words in backticks of what it holds.
struct LayoutRow {
    std::string folder;
    std::set<std::string> words;
};

std::vector<LayoutRow> LayoutRows() {
    const std::string readme = ReadFileText(SourceDir() + "/README.md");
    const size_t from = readme.find("\n## Layout\n");
    const size_t to = from == std::string::npos ? from : readme.find("\n## ", from + 1);
    std::vector<LayoutRow> rows;
    if (from == std::string::npos) return rows;
    const std::regex row("^\\| `([^`]+)` \\| (.*) \\|$"), word("`([^`]+)`");
    std::smatch m;
    for (const std::string& line : Lines(readme.substr(from, to - from))) {
        if (!std::regex_match(line, m, row)) continue;
        LayoutRow r{m[1], {}};
        const std::string what = m[2];
        for (std::sregex_iterator w(what.begin(), what.end(), word), end; w != end; ++w) r.words.insert((*w)[1]);
        rows.push_back(r);
    }
    return rows;
}

// The folders right inside the source tree's folder.
std::set<std::string> FoldersIn(const std::string& folder) {
    std::set<std::string> names;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(SourceDir() + "/" + folder))
        if (e.is_directory()) names.insert(e.path().filename().string());
    return names;
}

TEST(Readme, TheLayoutTableHasARowForEveryFolderAtTheTopAndEachRowsFolderIsThere) {
    const std::vector<LayoutRow> rows = LayoutRows();
    ASSERT_GE(rows.size(), 10u);
    std::set<std::string> listed;
    for (const LayoutRow& r : rows) {
        EXPECT_TRUE(std::filesystem::is_directory(SourceDir() + "/" + r.folder)) << r.folder;
        listed.insert(r.folder.substr(0, r.folder.find('/')));
    }
    // Git's own folder and the builds' are no part of the tree.
    for (const std::string& top : FoldersIn(".")) {
        if (top != ".git" && top.rfind("build", 0) != 0) {
            EXPECT_EQ(listed.count(top), 1u) << top;
        }
    }
}

// The rows that list the folders inside theirs name each of them, in
// backticks, alone or as the start of a path (`host/<module>`).
struct ListingCase {
    const char* folder;
};
const ListingCase kListingCases[] = {{"PublishingEngine/Source/"}, {"Zantrix/Source/"}, {"samples/"}, {"tests/"}};

class ReadmeLayoutListing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ReadmeLayoutListing, NamesEveryFolderInside) {
    const std::vector<LayoutRow> rows = LayoutRows();
    auto row = std::find_if(rows.begin(), rows.end(), [](const LayoutRow& r) { return r.folder == GetParam().folder; });
    ASSERT_NE(row, rows.end()) << "no row for " << GetParam().folder;
    std::set<std::string> named;
    for (const std::string& w : row->words) named.insert(w.substr(0, w.find('/')));
    for (const std::string& inside : FoldersIn(GetParam().folder)) EXPECT_EQ(named.count(inside), 1u) << inside;
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadmeLayoutListing, ::testing::ValuesIn(kListingCases), CaseNameOf<&ListingCase::folder>());

// The host's row lists its modules, and nothing but them.
TEST(Readme, TheLayoutTableListsTheHostsModulesAsTheTreeHasThem) {
    const std::vector<LayoutRow> rows = LayoutRows();
    auto host = std::find_if(rows.begin(), rows.end(), [](const LayoutRow& r) { return r.folder == "host/"; });
    ASSERT_NE(host, rows.end());
    std::set<std::string> modules = host->words;
    modules.erase("docs/host.md");
    EXPECT_EQ(modules, FoldersIn("host"));
}

TEST(Readme, ItsFirstLinesStartTheServerAndLogInByHand) {
    const std::vector<std::vector<std::string>> blocks = CodeBlocks(ReadFileText(SourceDir() + "/README.md"));
    ASSERT_GE(blocks.size(), 2u);
    ASSERT_GE(blocks[0].size(), 2u);
    EXPECT_EQ(blocks[0][0].rfind("make demo ", 0), 0u) << blocks[0][0];
    EXPECT_EQ(blocks[0][1].rfind("make test ", 0), 0u) << blocks[0][1];

    // The server on the build's sample fixture, config.ini naming its
    // port, and the session.
    const std::vector<std::string>& byHand = blocks[1];
    ASSERT_EQ(byHand.size(), 3u);
    std::smatch server, config, session;
    ASSERT_TRUE(std::regex_search(byHand[0], server,
                                  std::regex("^build/release/bin/zantrix-server --fixture build/release/samples/server "
                                             "--port ([0-9]+) &$")))
        << byHand[0];
    ASSERT_TRUE(std::regex_search(byHand[1], config,
                                  std::regex("mkdir -p (\\S+)/Zantrix .*WebHosts=http://127\\.0\\.0\\.1:([0-9]+)/.* > "
                                             "(\\S+)/Zantrix/config\\.ini$")))
        << byHand[1];
    EXPECT_EQ(config[2], server[1]);
    EXPECT_EQ(config[1], config[3]);
    ASSERT_TRUE(std::regex_search(
        byHand[2], session,
        std::regex("^build/release/bin/layout-host --cache-root (\\S+) session .*(samples/sessions/\\S+\\.session)$")))
        << byHand[2];
    EXPECT_EQ(session[1], config[1]);

    // The session's steps against the server on the sample fixture.
    const std::string script = session[2];
    ShellServerSession run;
    ASSERT_TRUE(run.Start()) << run.Error();
    run.scripts = SourceDir() + "/samples/sessions";
    run.WriteConfig("http://" + run.Address() + "/");
    ASSERT_EQ(run.Run(script.substr(script.rfind('/') + 1)), 0) << run.Error();
    int steps = 0;
    std::string alerts;
    for (const json& line : run.Lines()) {
        if (line.contains("result") && !line.value("implicit", false)) {
            ++steps;
            EXPECT_EQ(line.value("result", ""), "ok") << line.dump();
        }
        if (line.value("event", "") == "alert") alerts += line.value("text", "") + "|";
    }
    EXPECT_GE(steps, 2);
    EXPECT_EQ(alerts, "You are logged in.|");
    EXPECT_EQ(run.Requests().front().rfind("LogIn", 0), 0u);
}

}  // namespace
