// The words of a command of the host application's command line, the
// host's own and the plug-ins' alike: what counts as an option, how the
// words are read (an option's value joined with "=", "--" that ends the
// options), and the one check of a command that takes a fixed number of
// plain words and no option.
#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace HostCommandWords {
// Whether the word is an option: two characters or more, the first "-".
// "-" alone is a word, and a file whose name starts with "-" is "./-name"
// (or follows "--").
bool IsOption(const std::string& word);

// Reads words one by one as every command reads them: "--NAME=VALUE" is
// the option "--NAME" with the value VALUE, as "--NAME VALUE" is; "--" ends
// the options (it is dropped, and each word after it is a plain word,
// whatever it starts with). An option's value that is not joined to it is
// the word after it, whatever that is.
class WordReader {
public:
    explicit WordReader(const std::vector<std::string>& words) : fWords(words) {}
    // Moves to the next word; false after the last, and when a value was
    // joined to an option that took none (GetWrongUse says so).
    bool Next();
    // Whether the word is an option.
    bool IsOption() const { return fOption; }
    // The option's name ("--log" of "--log=FILE"), else the plain word.
    const std::string& GetWord() const { return fWord; }
    // The word as it was given ("--log=FILE").
    const std::string& GetGiven() const { return fWords[fAt]; }
    // Takes the option's value: the one joined to it, else the next word;
    // false when there is none.
    bool TakeValue(std::string* value);
    // Takes the option's value as TakeValue does; false also when it is
    // empty ("--log=", "--log ''"), for an option whose value names
    // something that "" cannot name.
    bool TakeNonEmptyValue(std::string* value);
    // Takes the option as one that takes no value, before the next word
    // (an option that ends the reading, such as "--help"): false when a
    // value was joined to it, and the reading ends with GetWrongUse saying
    // so ("--help takes no value"), as Next says of any such option.
    bool TakeNoValue();
    // The words after this one, as they were given (a command's, after the
    // options before it).
    std::vector<std::string> GetRest() const;
    // Why the words are wrong use ("--json takes no value"); "" when they
    // are not.
    const std::string& GetWrongUse() const { return fWrongUse; }

private:
    const std::vector<std::string>& fWords;
    size_t fNext = 0;  // the next word's index
    size_t fAt = 0;    // this word's
    bool fOptionsEnded = false;
    bool fOption = false;
    std::string fWord;
    bool fJoined = false;  // a value was joined to this option ...
    std::string fValue;    // ... this one
    bool fValueTaken = false;
    std::string fWrongUse;
};

// Checks the words after the command's name for a command that takes
// `count` plain words, none empty, and no option; on success the plain
// words go to *plain (when given: "--" is not among them). On wrong use
// writes the reason and "usage: layout-host NAME USAGE" on err and returns
// false: for an option (wherever it stands before "--") "layout-host NAME:
// unknown option X" ("--help takes no value" for "--help=VALUE", the help
// that the command reads before this check given a value), for a word when
// the command takes none "layout-host NAME: it takes no arguments, not X",
// for another count of words the usage alone.
bool CheckPlainWords(const std::string& command, const std::string& usage, const std::vector<std::string>& args,
                     size_t count, std::ostream& err, std::vector<std::string>* plain = nullptr);
}  // namespace HostCommandWords
