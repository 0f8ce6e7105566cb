// A hyphenation dictionary for libhyphen, read in one pass. libhyphen's own
// reader keeps every prefix of every pattern in a hash table of its own and
// takes a block of memory for each string and each list of transitions; on
// the installed English patterns that was most of the first composition's
// extra time. The patterns here are read into a few arrays, with the same
// automaton libhyphen would build (a state per prefix, a pattern's digits
// on its state, each state falling back to its longest suffix that is a
// state), so hnj_hyphen_hyphenate2 finds the same points. A file using
// what only libhyphen reads (a second level, replacements, NOHYPHEN, lines
// longer than libhyphen's buffer) is read by libhyphen. Internal to the
// host library.
#pragma once
#include <memory>

struct _HyphenDict;

namespace texthyphen {

class PatternDictionary {
public:
    // Reads the file; Get() is nil when it can't be read.
    explicit PatternDictionary(const char* file);
    ~PatternDictionary();
    PatternDictionary(const PatternDictionary&) = delete;
    PatternDictionary& operator=(const PatternDictionary&) = delete;

    // The dictionary as hnj_hyphen_hyphenate2 takes it; nil for a file that
    // can't be read.
    _HyphenDict* Get() const { return fTop; }
    // Whether the patterns were read here rather than by libhyphen.
    bool IsReadHere() const { return fLevel != nullptr; }

private:
    struct Level;
    _HyphenDict* fTop = nullptr;
    std::unique_ptr<Level> fLevel;  // fTop's next level, when read here
};

}  // namespace texthyphen
