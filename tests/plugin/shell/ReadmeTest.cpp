// The README as a user follows it: its first lines (the two make commands,
// then the server, its config.ini and the session that logs in by hand)
// do what they say, its usage block lists the commands `--help` lists, and
// its layout table names the folders the tree has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

// The steps the usage block names for `session` ("run the script's steps
// (start, menu, ...)"), without the closing "...".
std::vector<std::string> SessionStepsNamed() {
    const std::string readme = ReadFileText(SourceDir() + "/README.md");
    const size_t from = readme.find("run the script's steps (");
    if (from == std::string::npos) return {};
    const size_t open = readme.find('(', from) + 1;
    const std::string inside = readme.substr(open, readme.find(')', open) - open);
    std::vector<std::string> words;
    const std::regex word("[a-z]+");
    for (std::sregex_iterator w(inside.begin(), inside.end(), word), end; w != end; ++w) words.push_back((*w)[0]);
    return words;
}

// Each step the README names is one `session` takes: a script of the word
// with an argument no step takes is refused for its argument, never as an
// unknown step (which a word the README made up gets).
TEST(Readme, TheSessionStepsItNamesAreStepsTheSessionTakes) {
    const std::vector<std::string> steps = SessionStepsNamed();
    ASSERT_GE(steps.size(), 5u) << "the usage block names no session steps";
    TempDir cache;
    const auto refusal = [&cache](const std::string& word) {
        const std::string script = cache.Path() + "/" + word + ".session";
        WriteFileText(script, word + " \"no step takes this\" 1 2 3 4 5 6\n");
        return RunLayoutHost(cache.Path(), "session " + Quote(script));
    };
    const Outcome madeUp = refusal("documents");
    EXPECT_EQ(madeUp.exitCode, 2);
    EXPECT_NE(madeUp.err.find("unknown step"), std::string::npos) << madeUp.err;
    for (const std::string& step : steps) {
        const Outcome run = refusal(step);
        EXPECT_EQ(run.exitCode, 2) << step << ": " << run.err;
        EXPECT_EQ(run.err.find("unknown step"), std::string::npos) << step << ": " << run.err;
    }
}

// The README's way to run one test program names a program of the build
// and a suite of it.
TEST(Readme, ItsOneTestProgramCommandsNameAProgramAndASuiteOfIt) {
    const std::string readme = ReadFileText(SourceDir() + "/README.md");
    std::smatch run;
    ASSERT_TRUE(std::regex_search(readme, run,
                                  std::regex("\\(cd build/test/bin && \\./(\\w+) --gtest_filter='([A-Za-z]+)\\.\\*'\\)")))
        << "the README does not say how to run one test program";
    const std::string program = BuildBinDir() + "/" + run[1].str();
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    EXPECT_NE(readme.find("--target " + run[1].str()), std::string::npos);
    std::string listed;
    const std::string list = Quote(program) + " --gtest_list_tests --gtest_filter=" + Quote(run[2].str() + ".*");
    if (FILE* out = ::popen(list.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) listed.append(buffer, n);
        EXPECT_EQ(::pclose(out), 0) << list;
    }
    EXPECT_NE(listed.find(run[2].str() + "."), std::string::npos) << listed;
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
