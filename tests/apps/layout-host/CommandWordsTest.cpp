// The one check of the words of a command that takes a fixed number of
// plain words and no option (info, store, dump, export): what it lets
// through and what it writes on wrong use.
#include <gtest/gtest.h>

#include <sstream>

#include "CaseName.h"
#include "HostCommandWords.h"

namespace {

struct WordsCase {
    const char* label;
    const char* command;
    const char* usage;
    size_t count;
    std::vector<std::string> args;
    const char* err;  // "" when the words are right
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.label; }

const WordsCase kWordsCases[] = {
    {"no words where none are taken", "info", "", 0, {}, ""},
    {"the one file", "dump", "FILE", 1, {"a.indd"}, ""},
    {"a file named with a dash in front", "dump", "FILE", 1, {"./-a.indd"}, ""},
    {"a dash alone is a word", "export", "FILE", 1, {"-"}, ""},
    {"an option",
     "info",
     "",
     0,
     {"--frobnicate"},
     "layout-host info: unknown option --frobnicate\nusage: layout-host info\n"},
    {"a short option", "store", "", 0, {"-x"}, "layout-host store: unknown option -x\nusage: layout-host store\n"},
    {"a word where none is taken",
     "info",
     "",
     0,
     {"extra"},
     "layout-host info: it takes no arguments, not extra\nusage: layout-host info\n"},
    {"an option after the file",
     "dump",
     "FILE",
     1,
     {"a.indd", "--frobnicate"},
     "layout-host dump: unknown option --frobnicate\nusage: layout-host dump FILE\n"},
    {"an option before the file",
     "export",
     "FILE",
     1,
     {"--frobnicate", "a.indd"},
     "layout-host export: unknown option --frobnicate\nusage: layout-host export FILE\n"},
    {"no file", "dump", "FILE", 1, {}, "usage: layout-host dump FILE\n"},
    {"two files", "export", "FILE", 1, {"a.indd", "b.indd"}, "usage: layout-host export FILE\n"},
    {"an empty file name", "dump", "FILE", 1, {""}, "usage: layout-host dump FILE\n"},
    {"an empty word where none is taken",
     "info",
     "",
     0,
     {""},
     "layout-host info: it takes no arguments, not \"\"\nusage: layout-host info\n"},
};

class CommandWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(CommandWordsTest, LetsTheRightWordsThroughAndNamesTheWrongOnes) {
    const WordsCase& c = GetParam();
    std::ostringstream err;
    EXPECT_EQ(*c.err == '\0', HostCommandWords::CheckPlainWords(c.command, c.usage, c.args, c.count, err));
    EXPECT_EQ(c.err, err.str());
}

INSTANTIATE_TEST_SUITE_P(Words, CommandWordsTest, ::testing::ValuesIn(kWordsCases), CaseNameOf<&WordsCase::label>());

}  // namespace
