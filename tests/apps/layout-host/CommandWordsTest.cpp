// How every command reads its words (an option's value joined with "=",
// "--" that ends the options), and the one check of the words of a command
// that takes a fixed number of plain words and no option (info, store,
// dump, export): what it lets through and what it writes on wrong use.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "CaseName.h"
#include "HostCommandWords.h"

namespace {

struct WordsCase {
    const char* label;
    const char* command;
    // What follows the command's name in the usage line. With "" the line ends right after the
    // name: "usage: layout-host info\n".
    const char* usage;
    // The exact number of plain words, not a limit: with 1, both no file and two files are wrong
    // use.
    size_t count;
    std::vector<std::string> args;
    const char* err;  // "" when the words are right
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.label; }

// An unknown option, or a word where none is taken, is named on a line before the usage; a wrong
// number of files gets the usage alone. An empty file name counts as no file, and an empty word
// that is not wanted is shown as "" so that it can be seen. Only the first "--" ends the options:
// in "-- a --" the last one is a plain word, which makes two words where export takes one.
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
    {"a file after the end of the options", "dump", "FILE", 1, {"--", "-a.indd"}, ""},
    {"the end of the options alone", "store", "", 0, {"--"}, ""},
    {"an option with a value, named as given",
     "info",
     "",
     0,
     {"--frob=1"},
     "layout-host info: unknown option --frob=1\nusage: layout-host info\n"},
    {"two words after the end of the options",
     "export",
     "FILE",
     1,
     {"--", "a", "--"},
     "usage: layout-host export FILE\n"},
};

class CommandWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(CommandWordsTest, LetsTheRightWordsThroughAndNamesTheWrongOnes) {
    const WordsCase& c = GetParam();
    std::ostringstream err;
    std::vector<std::string> plain;
    const bool right = HostCommandWords::CheckPlainWords(c.command, c.usage, c.args, c.count, err, &plain);
    // The result and the message have to agree: true with nothing written, false with a reason.
    EXPECT_EQ(*c.err == '\0', right);
    EXPECT_EQ(c.err, err.str());
    // the plain words, without the end of the options
    if (right) {
        std::vector<std::string> words = c.args;
        // This drops every "--" while the reader drops only the first, which comes to the same as
        // long as an accepted row holds at most one. An accepted row with "--" as a plain word
        // would need another way to build the expected words.
        words.erase(std::remove(words.begin(), words.end(), std::string("--")), words.end());
        EXPECT_EQ(words, plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Words, CommandWordsTest, ::testing::ValuesIn(kWordsCases), CaseNameOf<&WordsCase::label>());

// The reader of a command that takes --log FILE, --name NAME (not empty)
// and --json: what it reads of the words, one "option NAME [VALUE]" or
// "word W" each, and why they are wrong use.
struct ReadCase {
    const char* label;
    std::vector<std::string> args;
    const char* read;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

// --log and --name differ only in an empty value: "--log=" reads as an empty value, "--name=" as
// none. An empty word apart is used up all the same, so "--name", "", "p.xml" goes on with p.xml.
// A value apart is taken whatever it looks like, "--" included. Only the first "=" divides, so
// "--log=a=b.log" gives a=b.log.
const ReadCase kReadCases[] = {
    {"a value after its option", {"--log", "a.log", "p.xml"}, "option --log [a.log]; word p.xml"},
    {"a value joined to its option", {"--log=a.log", "p.xml"}, "option --log [a.log]; word p.xml"},
    {"an empty joined value", {"--log="}, "option --log []"},
    {"a joined value that holds the sign", {"--log=a=b.log"}, "option --log [a=b.log]"},
    {"a value that starts with a dash", {"--log", "-a.log"}, "option --log [-a.log]"},
    {"a value that is the end of the options", {"--log", "--", "p.xml"}, "option --log [--]; word p.xml"},
    {"an option without its value", {"--log"}, "option --log (none)"},
    {"a value that names something", {"--name=a", "--name", "b"}, "option --name [a]; option --name [b]"},
    {"an empty joined value that names nothing", {"--name=", "p.xml"}, "option --name (none); word p.xml"},
    {"an empty value apart that names nothing", {"--name", "", "p.xml"}, "option --name (none); word p.xml"},
    {"an option that names something without its value", {"--name"}, "option --name (none)"},
    {"a flag", {"--json", "p.xml"}, "option --json; word p.xml"},
    {"a value joined to a flag", {"--json=yes", "p.xml"}, "option --json; wrong use: --json takes no value"},
    {"the end of the options", {"--", "--json", "-p.xml"}, "word --json; word -p.xml"},
    {"words before and after the end", {"a", "--", "--"}, "word a; word --"},
    {"an option after the end", {"--json", "--", "--log=x"}, "option --json; word --log=x"},
    {"a short option is not cut at its sign", {"-x=1"}, "option -x=1"},
    {"a sign right after the dashes", {"--=1"}, "option --=1"},
    {"a dash alone", {"-"}, "word -"},
};

class WordReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(WordReaderTest, ReadsOptionsValuesAndTheEndOfTheOptions) {
    const ReadCase& c = GetParam();
    HostCommandWords::WordReader reader(c.args);
    std::string read;
    // Next goes to the next word and passes over the "--" that ends the options. It also returns
    // false when the option before had a joined value that nobody took, as only then is it known
    // that the option takes none: "--json=yes" is read as an option first, the following call
    // stops, and p.xml is not reached.
    while (reader.Next()) {
        if (!read.empty()) read += "; ";
        if (!reader.IsOption()) {
            read += "word " + reader.GetWord();
            continue;
        }
        // GetWord gives the option without its joined value, which is what a command compares;
        // GetGiven gives the word as typed, so that an unknown option is named in full.
        const bool known = reader.GetWord() == "--log" || reader.GetWord() == "--name" || reader.GetWord() == "--json";
        read += "option " + (known ? reader.GetWord() : reader.GetGiven());
        std::string value;
        // A value has to be taken before the next call of Next; left alone, a value apart would be
        // read as a word of its own. A missing value shows only in the false returned here, as the
        // row "--log" alone has no wrong use, so it is for the caller to report it.
        if (reader.GetWord() == "--log") read += reader.TakeValue(&value) ? " [" + value + "]" : " (none)";
        if (reader.GetWord() == "--name") read += reader.TakeNonEmptyValue(&value) ? " [" + value + "]" : " (none)";
    }
    // Next returns false both at the end and on wrong use, so the reason has to be asked for after
    // the loop to tell the two apart.
    if (!reader.GetWrongUse().empty()) read += "; wrong use: " + reader.GetWrongUse();
    EXPECT_EQ(c.read, read);
}

INSTANTIATE_TEST_SUITE_P(Reads, WordReaderTest, ::testing::ValuesIn(kReadCases), CaseNameOf<&ReadCase::label>());

}  // namespace
