// Every command of layout-host refuses an option it does not know: wrong
// use, exit 2, the option named on standard error after the command's
// name, nothing on standard output and nothing done. Every command reads
// "--opt=value" as "--opt value" and takes "--" as the end of its options,
// every command's help given a value is wrong use as any option that takes
// none given one, and every command's help (help's too) gives its exit
// status.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "TestSupport.h"

namespace {

struct OptionCase {
    const char* label;
    // Written as one string for RunLayoutHost. A row may name the mark more than once, since the
    // test replaces each occurrence.
    const char* args;     // WORK stands for the test's folder
    const char* command;  // the name the message starts with
    // Looked for anywhere in standard error, so the text around it may change without breaking the
    // row.
    const char* named;    // what the message names
};

// Most rows differ from a plausible call only by the option, which stands before the file or the
// id. A command that began its work first would show it: a log-in that fails exits 1, as the forms
// table further down expects, and not 2. "info extra" is the one row whose fault is a plain word,
// so its message names just the word.
const OptionCase kOptionCases[] = {
    {"info", "info --frobnicate", "info", "unknown option --frobnicate"},
    {"info with a word", "info extra", "info", "extra"},
    {"store", "store --frobnicate", "store", "unknown option --frobnicate"},
    {"dump", "dump --frobnicate", "dump", "unknown option --frobnicate"},
    {"dump before its file", "dump --frobnicate WORK/a.indd", "dump", "unknown option --frobnicate"},
    {"publish", "publish --frobnicate WORK/project.xml", "publish", "unknown option --frobnicate"},
    {"load", "load --frobnicate --server http://127.0.0.1:9/ --user demo {P-1}", "load", "unknown option --frobnicate"},
    {"frame", "frame --frobnicate --server http://127.0.0.1:9/ --user demo --password-file WORK/pw {F-1}", "frame",
     "unknown option --frobnicate"},
    {"frame with one dash", "frame -x --server http://127.0.0.1:9/ --user demo --password-file WORK/pw {F-1}", "frame",
     "unknown option -x"},
    {"session", "session --frobnicate WORK/script.session", "session", "unknown option --frobnicate"},
    {"export", "export --frobnicate", "export", "unknown option --frobnicate"},
    {"export before its file", "export --frobnicate WORK/a.indd", "export", "unknown option --frobnicate"},
};

class CommandOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandOptionsTest, AnUnknownOptionIsWrongUse) {
    const OptionCase& c = GetParam();
    // The cache root is a folder apart from the work folder and new for each case, so no run sees
    // what another left there.
    TempDir cache, work;
    // The password file and the script exist so that the option is the only thing wrong in the
    // rows that name them; otherwise a missing file could be what is refused. The script only
    // quits, so a session that ignored the option would end with 0 and fail the check for 2.
    ASSERT_TRUE(WriteFileText(work.File("pw"), "secret\n"));
    ASSERT_TRUE(WriteFileText(work.File("script.session"), "quit\n"));
    std::string args = c.args;
    // Each search starts again from the front until no mark is left, so the folder's own path must
    // not hold "WORK", or the loop would not end. The 4 is the length of the mark.
    for (size_t at; (at = args.find("WORK")) != std::string::npos;) args.replace(at, 4, work.Path());
    const Outcome o = RunLayoutHost(cache.Path(), args, "", 120);
    EXPECT_EQ(2, o.exitCode) << args << "\n" << o.err;
    // Standard output must be empty as a whole: the reason for a refusal belongs on standard
    // error.
    EXPECT_EQ("", o.out) << args;
    const std::string start = std::string("layout-host ") + c.command + ": ";
    // rfind with position 0 can match only at the very start, so this asks that the message begins
    // with the command's prefix, and not merely that it holds it.
    EXPECT_EQ(0u, o.err.rfind(start, 0)) << o.err;
    EXPECT_NE(std::string::npos, o.err.find(c.named)) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandOptionsTest, ::testing::ValuesIn(kOptionCases),
                         CaseNameOf<&OptionCase::label>());

// "--opt=value" and "--", a case a command: what the run shows that it
// read them as meant.
struct FormCase {
    const char* label;
    const char* args;  // WORK stands for the test's folder
    // 0 for work done, 1 for words read right but work that failed, 2 for wrong use. A row that
    // expects 1 therefore proves that the command got past its options: "dump -- -a.indd" fails on
    // the file and not on an option named -a.indd.
    int exitCode;
    // A part of the output is enough, since a row may ask only for its start, such as "Cache root:
    // ". WORK is replaced here as in the arguments.
    const char* out;  // what standard output holds ("" for nothing asked)
    // Compared as written, without replacing WORK, so a row cannot name the test's folder here.
    const char* err;  // what standard error holds ("" for nothing asked)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormCase. Without it a failing case would be shown as the bytes of the struct.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.label; }

// The rows that end in failure are chosen so that the message shows how the words were read.
// "publish -- -missing.xml" complains of a file that cannot be read, "load --user=demo" names demo
// in the failed log-in, and "--frob=1" is quoted with its value.
const FormCase kFormCases[] = {
    {"publish with joined values", "publish --log=WORK/run.log --product-class=0x400 WORK/project.xml", 0,
     "WORK/a.indd;\n", ""},
    {"publish a snapshot with joined values",
     "publish --snapshot=WORK/s.jpg --resolution=36 --whole-page -- WORK/project.xml", 0,
     "WORK/a.indd;\nsnapshot: WORK/s.jpg\n", ""},
    {"publish with a value joined to a flag", "publish --json=yes WORK/project.xml", 2, "",
     "layout-host publish: --json takes no value\n"},
    {"publish with an unknown option and a value", "publish --frob=1 WORK/project.xml", 2, "",
     "layout-host publish: unknown option --frob=1\n"},
    {"publish of a file after the end of the options", "publish -- -missing.xml", 1, "",
     "layout-host publish: error: -missing.xml: the project file cannot be read: No such file or directory\n"},
    {"load with joined values", "load --server=http://127.0.0.1:9/ --user=demo --password-file=WORK/pw -- {P-1}", 1, "",
     "layout-host load: log-in as demo at http://127.0.0.1:9/ failed"},
    {"load refuses a joined password", "load --server http://127.0.0.1:9/ --user demo --password=x {P-1}", 2, "",
     "never from the command line"},
    {"frame with joined values", "frame --server=http://127.0.0.1:9/ --user=demo --password-file=WORK/pw -- {F-1}", 1,
     "", "layout-host frame: no document is open (frame works on the front document of a session: `command frame ...` "
         "in a session script)\n"},
    {"session with a joined value", "session --transcript=WORK/t.jsonl -- WORK/script.session", 0, "", ""},
    {"dump of a file after the end of the options", "dump -- -a.indd", 1, "", "layout-host dump: -a.indd: "},
    {"export of a file after the end of the options", "export -- -a.indd", 1, "", "layout-host export: -a.indd: "},
    {"info with the end of the options", "info --", 0, "Cache root: ", ""},
    {"store with the end of the options", "store --", 0, "Session store: ", ""},
    {"the global options joined", "--no-plugin --locale=en_US -- info", 0, "Cache root: ", ""},
};

class CommandFormsTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(CommandFormsTest, ReadsJoinedValuesAndTheEndOfTheOptions) {
    const FormCase& c = GetParam();
    TempDir cache, work;
    // The joined --password-file of load and frame points here. The load row has to get as far as
    // the log-in, so the file must be there to read.
    ASSERT_TRUE(WriteFileText(work.File("pw"), "secret\n"));
    ASSERT_TRUE(WriteFileText(work.File("script.session"), "quit\n"));
    // One document with no page listed. Its file name is relative, and publish prints it within
    // the project's folder, hence the "WORK/a.indd;" that the rows expect; the test itself does
    // not write that document.
    ASSERT_TRUE(WriteFileText(work.File("project.xml"),
                              "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n"
                              "<Document Name=\"A\" DocFilename=\"a.indd\"><Pages/></Document>\n"
                              "</Documents></Book></Books></Project>\n"));
    // Takes its text by value, so the row stays as it is. It serves both the arguments and the
    // expected output, which must name the same folder. As above, the folder's path must not hold
    // the mark itself.
    const auto inWork = [&work](std::string text) {
        for (size_t at; (at = text.find("WORK")) != std::string::npos;) text.replace(at, 4, work.Path());
        return text;
    };
    const std::string args = inWork(c.args);
    const Outcome o = RunLayoutHost(cache.Path(), args, "", 120);
    EXPECT_EQ(c.exitCode, o.exitCode) << args << "\n" << o.err;
    // An expected "" is found at position 0 of any text, so a row that asks for nothing passes
    // here without a special case.
    EXPECT_NE(std::string::npos, o.out.find(inWork(c.out))) << o.out;
    EXPECT_NE(std::string::npos, o.err.find(c.err)) << o.err;
    // The exit status and the output would not tell whether the joined file name was taken, so the
    // log itself is read; its closing tag shows that it was written to the end. The check is
    // chosen by the row's arguments, so a row with --log= has to name WORK/run.log.
    if (std::string(c.args).find("--log=") != std::string::npos) {
        EXPECT_NE(std::string::npos, ReadFileText(work.File("run.log")).find("</log>"));
    }
    // The session row asks nothing of either output, so beyond its exit status this file is the
    // only proof that the joined value was read. A row with --transcript= has to name
    // WORK/t.jsonl.
    if (std::string(c.args).find("--transcript=") != std::string::npos) {
        EXPECT_NE(std::string::npos, ReadFileText(work.File("t.jsonl")).find("\"step\""));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, CommandFormsTest, ::testing::ValuesIn(kFormCases), CaseNameOf<&FormCase::label>());

// "--help" and "--version" given a value, an empty value of an option that
// names something, and the help of help and after "--": what each run
// answers.
struct AnswerCase {
    const char* label;
    const char* args;
    int exitCode;
    // "" and nullptr differ: "" demands an empty output, nullptr a second run to compare with.
    const char* out;        // standard output, whole; nullptr: the same as sameOutAs's
    // Must be set whenever out is nullptr, because the test then runs it without a further check;
    // it is not read otherwise.
    const char* sameOutAs;  // the arguments of a run that prints the same
    const char* err;        // standard error, up to ...
    // Only the start is compared. A row that ends it with a line break pins the whole first line,
    // as "usage: layout-host info\n" does; one that ends with a space leaves the rest open.
    const char* usage;      // ... the start of the usage after it ("": nothing after it)
};

// Compared whole, down to the last line break, for both "help help" and "help --help", so a change
// to the wording of that help has to be made here too.
const char kHelpOfHelp[] =
    "usage: layout-host help [COMMAND]\n"
    "print the usage of layout-host, or what COMMAND takes and does\n"
    "Exit status: 0 printed, 1 the output could not be written whole, 2 wrong use (a command\n"
    "that layout-host does not know, or more than one).\n";

// A fault in the options before the command is told as "layout-host: ..." with no usage after it;
// a fault in a command's own words is told as "layout-host NAME: ..." and the command's usage
// follows. "--help=" counts as given a value although the value is empty. The session rows name a
// script that does not exist: they expect 2 and the option's message, so the option has to be
// refused before the script is opened.
const AnswerCase kAnswerCases[] = {
    {"the help option given a value", "--help=1", 2, "", nullptr, "layout-host: --help takes no value\n", ""},
    {"the version given a value", "--version=2", 2, "", nullptr, "layout-host: --version takes no value\n", ""},
    {"the help of publish given a value", "publish --help=1", 2, "", nullptr,
     "layout-host publish: --help takes no value\n", "usage: layout-host publish "},
    {"the help of load given a value", "load --help=1", 2, "", nullptr, "layout-host load: --help takes no value\n",
     "usage: layout-host load "},
    {"the help of frame given a value", "frame --help=", 2, "", nullptr, "layout-host frame: --help takes no value\n",
     "usage: layout-host frame "},
    {"the help of info given a value", "info --help=x", 2, "", nullptr, "layout-host info: --help takes no value\n",
     "usage: layout-host info\n"},
    {"the help of dump given a value", "dump --help=x", 2, "", nullptr, "layout-host dump: --help takes no value\n",
     "usage: layout-host dump FILE\n"},
    {"the help of session given a value", "session --help=x", 2, "", nullptr,
     "layout-host session: --help takes no value\n", "usage: layout-host session "},
    {"the help of store given a value", "store --help=1", 2, "", nullptr, "layout-host store: --help takes no value\n",
     "usage: layout-host store\n"},
    {"the help of export given a value", "export --help=1", 2, "", nullptr,
     "layout-host export: --help takes no value\n", "usage: layout-host export FILE\n"},
    {"an empty cache root joined", "--cache-root= info", 2, "", nullptr, "layout-host: --cache-root needs a value\n",
     ""},
    {"an empty cache root apart", "--cache-root '' info", 2, "", nullptr, "layout-host: --cache-root needs a value\n",
     ""},
    {"an empty plug-in joined", "--plugin= info", 2, "", nullptr, "layout-host: --plugin needs a value\n", ""},
    {"an empty plug-in apart", "--plugin '' info", 2, "", nullptr, "layout-host: --plugin needs a value\n", ""},
    {"an empty locale", "--locale= info", 2, "", nullptr, "layout-host: --locale needs a value\n", ""},
    {"an empty product", "--product= info", 2, "", nullptr, "layout-host: --product needs a value\n", ""},
    {"an empty transcript of session", "session --transcript= missing.session", 2, "", nullptr,
     "layout-host session: --transcript needs a file\n", "usage: layout-host session "},
    {"an empty pictures folder of session", "session --pictures '' missing.session", 2, "", nullptr,
     "layout-host session: --pictures needs a folder\n", "usage: layout-host session "},
    {"help of help", "help help", 0, kHelpOfHelp, nullptr, "", ""},
    {"the help option of help", "help --help", 0, kHelpOfHelp, nullptr, "", ""},
    {"help of a command after the end of the options", "help -- publish", 0, nullptr, "help publish", "", ""},
    {"help of a host command after the end of the options", "help -- info", 0, nullptr, "info --help", "", ""},
    // a word more after help's command is wrong use, as a word too many to any command
    {"help of a command and a word more", "help publish extra", 2, "", nullptr, "layout-host help: one command only\n",
     "usage: layout-host help [COMMAND]\n"},
    {"help of a host command and a word more", "help info extra", 2, "", nullptr,
     "layout-host help: one command only\n", "usage: layout-host help [COMMAND]\n"},
    {"help of two commands after the end of the options", "help -- load publish", 2, "", nullptr,
     "layout-host help: one command only\n", "usage: layout-host help [COMMAND]\n"},
    {"help of help and a word more", "help help extra", 2, "", nullptr, "layout-host help: one command only\n",
     "usage: layout-host help [COMMAND]\n"},
    {"help of a help option and a word more", "help --help extra", 2, "", nullptr,
     "layout-host help: one command only\n", "usage: layout-host help [COMMAND]\n"},
};

class CommandAnswersTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(CommandAnswersTest, AnswersAsEveryOptionAndCommandDoes) {
    const AnswerCase& c = GetParam();
    // No work folder is needed, since no row depends on a file being there.
    TempDir cache;
    const Outcome o = RunLayoutHost(cache.Path(), c.args, "", 120);
    EXPECT_EQ(c.exitCode, o.exitCode) << c.args << "\n" << o.err;
    // The pointer is tested and not the text, so a row with "" comes here and demands an empty
    // output.
    if (c.out) {
        EXPECT_EQ(c.out, o.out) << c.args;
    } else {
        const Outcome same = RunLayoutHost(cache.Path(), c.sameOutAs, "", 120);
        // The run compared with must itself succeed and print something; otherwise two runs that
        // fail alike with no output would count as equal.
        EXPECT_EQ(0, same.exitCode) << c.sameOutAs;
        EXPECT_NE("", same.out) << c.sameOutAs;
        EXPECT_EQ(same.out, o.out) << c.args;
    }
    const std::string err = c.err;
    // An assertion that ends the test, because the next step cuts standard error at this length
    // and substr throws when the text is shorter. The substr here starts at 0 and merely yields
    // less.
    ASSERT_EQ(err, o.err.substr(0, err.size())) << o.err;
    const std::string after = o.err.substr(err.size());
    if (*c.usage == '\0') {
        EXPECT_EQ("", after) << o.err;
    } else {
        // Cutting the text to the expected length makes this a comparison of beginnings, and a
        // failure shows the two texts side by side.
        EXPECT_EQ(c.usage, after.substr(0, std::string(c.usage).size())) << o.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CommandAnswersTest, ::testing::ValuesIn(kAnswerCases),
                         CaseNameOf<&AnswerCase::label>());

// The commands the help lists, each by its name.
std::vector<std::string> ListedCommands(const std::string& help) {
    std::vector<std::string> names;
    // Without the heading the list stays empty, and the caller's comparison with the expected
    // names then fails.
    const size_t from = help.find("commands:\n");
    if (from == std::string::npos) return names;
    // 10 is the length of "commands:\n". Everything to the end of the help is read, so other lines
    // indented by two spaces have to stand before this heading.
    std::istringstream lines(help.substr(from + 10));
    // A name stands after exactly two spaces; deeper lines carry on a description and are skipped.
    // In "  store  ..." the next space is at 7, so 7 - 2 = 5 letters are taken. When nothing
    // follows the name, find gives npos, and the count is still large enough to take the rest of
    // the line.
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ')
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

// `help COMMAND` gives every command's exit status: 0, and 2 for wrong use.
TEST(CommandHelpTest, EveryCommandsHelpGivesItsExitStatus) {
    TempDir cache;
    const Outcome help = RunLayoutHost(cache.Path(), "--help", "", 120);
    const std::vector<std::string> names = ListedCommands(help.out);
    // The order counts too, so a command added to the host's help needs its place here. This also
    // guards the loop below, which would check nothing and pass if the list came back empty.
    EXPECT_EQ(names,
              (std::vector<std::string>{"store", "info", "publish", "dump", "load", "export", "session", "frame"}))
        << help.out;
    for (const std::string& name : names) {
        const Outcome command = RunLayoutHost(cache.Path(), "help " + name, "", 120);
        EXPECT_EQ(0, command.exitCode) << name;
        const size_t status = command.out.find("Exit status: 0 ");
        EXPECT_NE(std::string::npos, status) << name << ":\n" << command.out;
        // Searching from npos would find nothing and report a second failure for the same cause.
        if (status != std::string::npos) {
            // The search starts at the exit status, so the same words earlier in the help do not
            // count.
            EXPECT_NE(std::string::npos, command.out.find("2 wrong use", status)) << name << ":\n" << command.out;
        }
    }
}

}  // namespace
