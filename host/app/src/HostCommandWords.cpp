#include "HostCommandWords.h"

#include <algorithm>
#include <ostream>

namespace HostCommandWords {

bool IsOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

bool CheckPlainWords(const std::string& command, const std::string& usage, const std::vector<std::string>& args,
                     size_t count, std::ostream& err) {
    const auto option = std::find_if(args.begin(), args.end(), IsOption);
    const bool emptyWord = std::find(args.begin(), args.end(), std::string()) != args.end();
    if (option == args.end() && args.size() == count && !emptyWord) return true;
    if (option != args.end())
        err << "layout-host " << command << ": unknown option " << *option << "\n";
    else if (count == 0)
        err << "layout-host " << command << ": it takes no arguments, not "
            << (args.front().empty() ? std::string("\"\"") : args.front()) << "\n";
    err << "usage: layout-host " << command << (usage.empty() ? "" : " ") << usage << "\n";
    return false;
}

}  // namespace HostCommandWords
