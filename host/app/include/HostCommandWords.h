// The words of a command of the host application's command line, the
// host's own and the plug-ins' alike: what counts as an option, and the one
// check of a command that takes a fixed number of plain words and no option.
#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace HostCommandWords {
// Whether the word is an option: two characters or more, the first "-".
// "-" alone is a word, and a file whose name starts with "-" is "./-name".
bool IsOption(const std::string& word);
// Checks the words after the command's name for a command that takes
// `count` plain words, none empty, and no option. On wrong use writes the
// reason and "usage: layout-host NAME USAGE" on err and returns false: for
// an option (wherever it stands) "layout-host NAME: unknown option X", for
// a word when the command takes none "layout-host NAME: it takes no
// arguments, not X", for another count of words the usage alone.
bool CheckPlainWords(const std::string& command, const std::string& usage, const std::vector<std::string>& args,
                     size_t count, std::ostream& err);
}  // namespace HostCommandWords
