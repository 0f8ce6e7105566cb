/*
 * Splits command words into options, joined values and plain words, and checks commands that take
 * plain words only. Next settles the option before it, then moves on; a joined value that nobody
 * took ends the reading there, so a caller must look at GetWrongUse once Next returns false.
 */
#include "HostCommandWords.h"

#include <ostream>
#include <utility>

namespace HostCommandWords {

bool IsOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

bool WordReader::Next() {
    if (!TakeNoValue()) return false;
    fJoined = fValueTaken = false;
    fValue.clear();
    while (fNext < fWords.size()) {
        fAt = fNext++;
        const std::string& word = fWords[fAt];
        if (!fOptionsEnded && word == "--") {
            fOptionsEnded = true;
            continue;
        }
        fOption = !fOptionsEnded && HostCommandWords::IsOption(word);
        // Only a "--" option is split, and only when a name stands before the "=": "--log=a=b"
        // becomes "--log" with "a=b", while "-o=x" and "--=x" stay whole.
        const size_t equals = fOption && word.compare(0, 2, "--") == 0 ? word.find('=') : std::string::npos;
        if (equals != std::string::npos && equals > 2) {
            fWord.assign(word, 0, equals);
            fValue.assign(word, equals + 1, std::string::npos);
            fJoined = true;
        } else {
            fWord = word;
        }
        return true;
    }
    return false;
}

bool WordReader::TakeValue(std::string* value) {
    if (fJoined) {
        *value = fValue;
        fValueTaken = true;
        return true;
    }
    // A separate value is taken unread, so even "--" or "--json" can be one.
    if (fNext >= fWords.size()) return false;
    *value = fWords[fNext++];
    return true;
}

bool WordReader::TakeNonEmptyValue(std::string* value) { return TakeValue(value) && !value->empty(); }

bool WordReader::TakeNoValue() {
    if (!fJoined || fValueTaken) return true;
    fWrongUse = fWord + " takes no value";
    // Jumping to the end makes every later Next return false too.
    fNext = fWords.size();
    return false;
}

std::vector<std::string> WordReader::GetRest() const {
    return std::vector<std::string>(fWords.begin() + static_cast<std::ptrdiff_t>(fNext), fWords.end());
}

bool CheckPlainWords(const std::string& command, const std::string& usage, const std::vector<std::string>& args,
                     size_t count, std::ostream& err, std::vector<std::string>* plain) {
    WordReader reader(args);
    std::vector<std::string> words;
    std::string optionRefused;  // why the first option is wrong use
    bool emptyWord = false;
    while (reader.Next()) {
        if (reader.IsOption()) {
            if (optionRefused.empty())
                optionRefused = reader.GetWord() == "--help" && !reader.TakeNoValue()
                                    ? reader.GetWrongUse()
                                    : "unknown option " + reader.GetGiven();
            // Reading goes on after a bad option, but only the first one is reported.
            continue;
        }
        emptyWord = emptyWord || reader.GetWord().empty();
        words.push_back(reader.GetWord());
    }
    if (optionRefused.empty() && words.size() == count && !emptyWord) {
        if (plain) *plain = std::move(words);
        return true;
    }
    // With a count of 0 and no bad option, at least one word was read, so words.front() below
    // exists.
    if (!optionRefused.empty())
        err << "layout-host " << command << ": " << optionRefused << "\n";
    else if (count == 0)
        err << "layout-host " << command << ": it takes no arguments, not "
            << (words.front().empty() ? std::string("\"\"") : words.front()) << "\n";
    err << "usage: layout-host " << command << (usage.empty() ? "" : " ") << usage << "\n";
    return false;
}

}  // namespace HostCommandWords
