// The command line of layout-host, read without starting anything: the
// options before the command (with their values joined by "=", "--" ending
// them), "help NAME" as "NAME --help", the help and the version, and wrong
// use.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "CommandLine.h"

namespace {

// What the command line asks for, as one text.
std::string Render(const LayoutHostCommandLine& line) {
    // The action is the index into this table, so the words must stand in the order of the
    // enumerators' values; an enumerator added without a word here would read past the end.
    static const char* const kActions[] = {"run", "help", "version", "wrong use"};
    std::string out = kActions[line.action];
    // Brackets around each word keep the word boundaries and empty words visible: "info",
    // "--cache-root", "x" read " [info] [--cache-root] [x]", unlike one word with spaces in it.
    for (const std::string& word : line.words) out += " [" + word + "]";
    if (line.action == LayoutHostCommandLine::kWrongUse) out += ": " + line.error + (line.showUsage ? " +usage" : "");
    // From here on a setting is printed only where it differs from its default, so a row that
    // gives no option also checks that the defaults stand. Wrong use prints them too:
    // "--no-plugin=yes" is refused, yet its row ends in "no-plugin" because the switch was already
    // thrown.
    if (!line.withPlugin) out += " no-plugin";
    if (!line.plugin.empty()) out += " plugin=" + line.plugin;
    if (!line.options.cacheRoot.empty()) out += " cache=" + line.options.cacheRoot;
    // Printed in decimal, so 0x400 reads "product=1024". An explicit 0x100 would look the same as
    // no option at all.
    if (line.options.productFS != 0x100) out += " product=" + std::to_string(line.options.productFS);
    if (line.options.locale != "en_US") out += " locale=" + line.options.locale;
    return out;
}

struct LineCase {
    // Names the case through CaseNameOf. GoogleTest wants the names within one instantiation to
    // differ, so no two rows may share a label.
    const char* label;
    // The words without the program's name, already split, so an empty argument is written as it
    // is.
    std::vector<std::string> args;
    // The whole text Render must give, compared exactly; its parts come in Render's order: action,
    // words, error, no-plugin, plugin, cache, product, locale.
    const char* read;
};

// Options are the host's only up to the command; the words after it pass through untouched. "help
// X" becomes "X --help" when exactly one word follows, with a "--" before it dropped. With more
// words they go to help itself behind a "--", so that "help --help x" reaches it as [help] [--]
// [--help] [x] and its --help is a plain word there.
const LineCase kLineCases[] = {
    {"nothing is the help", {}, "help"},
    {"help alone is the help", {"help"}, "help [help]"},
    {"help option", {"--help"}, "help"},
    {"help option ends the options", {"--no-plugin", "--help", "--frob"}, "help no-plugin"},
    {"version", {"--version"}, "version"},
    {"help of a command is its help option", {"help", "load"}, "run [load] [--help]"},
    {"help option of a command", {"load", "--help"}, "run [load] [--help]"},
    // more than one word after help: help's words, which it refuses
    {"help of a command and a word more", {"help", "dump", "x"}, "run [help] [--] [dump] [x]"},
    {"help of two commands after the end of the options",
     {"help", "--", "info", "dump"},
     "run [help] [--] [info] [dump]"},
    {"help of help and a word more", {"help", "help", "x"}, "run [help] [--] [help] [x]"},
    {"help of a help option and a word more", {"help", "--help", "x"}, "run [help] [--] [--help] [x]"},
    {"help of a command after options",
     {"--cache-root", "/c", "--no-plugin", "help", "session"},
     "run [session] [--help] no-plugin cache=/c"},
    {"options after the command are its own",
     {"--locale", "de_DE", "info", "--cache-root", "x"},
     "run [info] [--cache-root] [x] locale=de_DE"},
    {"plug-in and product",
     {"--plugin", "/p.so", "--product", "0x400", "store"},
     "run [store] plugin=/p.so product=1024"},
    {"option without its value", {"--cache-root"}, "wrong use: --cache-root needs a value"},
    {"product that is no number",
     {"--product", "zz", "info"},
     "wrong use: --product takes a number such as 0x100 or 256"},
    {"unknown option", {"--frob", "info"}, "wrong use: unknown option --frob +usage"},
    {"options with their values joined",
     {"--cache-root=/c", "--product=0x400", "--plugin=/p.so", "--locale=de_DE", "info"},
     "run [info] plugin=/p.so cache=/c product=1024 locale=de_DE"},
    {"a joined value that holds the sign", {"--cache-root=/a=b", "info"}, "run [info] cache=/a=b"},
    {"an empty locale joined", {"--locale=", "info"}, "wrong use: --locale needs a value"},
    {"an empty locale apart", {"--locale", "", "info"}, "wrong use: --locale needs a value"},
    {"a joined value to an option that takes none",
     {"--no-plugin=yes", "info"},
     "wrong use: --no-plugin takes no value no-plugin"},
    {"an unknown option with a value named as given",
     {"--frob=1", "info"},
     "wrong use: unknown option --frob=1 +usage"},
    {"the end of the options before the command", {"--no-plugin", "--", "info"}, "run [info] no-plugin"},
    {"a command after the end of the options is a word", {"--", "--help"}, "run [--help]"},
    {"the end of the options after the command is its own", {"dump", "--", "-x"}, "run [dump] [--] [-x]"},
    {"a value that is the end of the options", {"--locale", "--", "info"}, "run [info] locale=--"},
    {"the help option given a value", {"--help=1"}, "wrong use: --help takes no value"},
    {"the version given a value", {"--version=2", "info"}, "wrong use: --version takes no value"},
    {"an empty cache root joined", {"--cache-root=", "info"}, "wrong use: --cache-root needs a value"},
    {"an empty cache root apart", {"--cache-root", "", "info"}, "wrong use: --cache-root needs a value"},
    {"an empty plug-in joined", {"--plugin=", "info"}, "wrong use: --plugin needs a value"},
    {"an empty plug-in apart", {"--plugin", "", "info"}, "wrong use: --plugin needs a value"},
    {"an empty product joined", {"--product=", "info"}, "wrong use: --product needs a value"},
    {"an empty product apart", {"--product", "", "info"}, "wrong use: --product needs a value"},
    {"help of the help option is its help option", {"help", "--help"}, "run [help] [--help]"},
    {"help of a command after the end of the options", {"help", "--", "publish"}, "run [publish] [--help]"},
    {"help of a help option after the end of the options", {"help", "--", "--help"}, "run [--help] [--help]"},
    {"help with the end of the options alone is the help", {"help", "--"}, "help [help]"},
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

// One rendered text checks the action, the words, the error and the options together, so an option
// set by mistake in a row about something else fails as well.
TEST_P(CommandLineTest, ReadsWhatItAsksFor) { EXPECT_EQ(GetParam().read, Render(ReadCommandLine(GetParam().args))); }

// The member pointer tells CaseNameOf which field names a row, which lets row types of different
// shapes share the one helper.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, ::testing::ValuesIn(kLineCases), CaseNameOf<&LineCase::label>());

struct TunablesCase {
    const char* label;
    const char* current;  // GLIBC_TUNABLES before
    // The whole new value of the variable, not just the part added to it.
    const char* asked;    // what the host starts itself again with; "" for not at all
};

// The value is a list of name=value pairs joined by ":", and the host's pair goes at the end. Its
// name being there is what counts, whatever the value: "hugetlb=0" asks for nothing, just as
// "hugetlb=1" does. The name must match as a whole, so "hugetlbx=0" does not stand in for it.
const TunablesCase kTunablesCases[] = {
    {"Unset", "", "glibc.malloc.hugetlb=1"},
    {"OthersKept", "glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
    {"AskedAlready", "glibc.malloc.hugetlb=1", ""},
    {"RefusedByTheUser", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0", ""},
    {"SimilarNameIsNotIt", "glibc.malloc.hugetlbx=0", "glibc.malloc.hugetlbx=0:glibc.malloc.hugetlb=1"},
};

class LargePageHeapTest : public ::testing::TestWithParam<TunablesCase> {};

// Asked once: the host started again with the tunable set does not start
// itself again, and a value the user gave stands.
TEST_P(LargePageHeapTest, AsksForLargePagesOnceKeepingOtherTunables) {
    // The current value is handed over as an argument, so the test need not set GLIBC_TUNABLES in
    // its own process.
    EXPECT_EQ(GetParam().asked, TunablesWithLargePageHeap(GetParam().current));
}

INSTANTIATE_TEST_SUITE_P(Tunables, LargePageHeapTest, ::testing::ValuesIn(kTunablesCases),
                         CaseNameOf<&TunablesCase::label>());

}  // namespace
