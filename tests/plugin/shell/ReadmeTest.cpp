// The README as a user follows it: its first lines (the two make commands,
// then the server, its config.ini and the session that logs in by hand)
// do what they say, and its usage block lists the commands `--help` lists.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
