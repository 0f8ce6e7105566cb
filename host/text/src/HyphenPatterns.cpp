// Hyphenation patterns read into libhyphen's automaton in one pass.
#include "HyphenPatterns.h"

#include <hyphen.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace texthyphen {

// The patterns' level of the dictionary, in arrays of its own: the states,
// every transition (each state's in a run), and the patterns' digits, each
// ended by a NUL.
struct PatternDictionary::Level {
    HyphenDict dict{};
    std::vector<HyphenState> states;
    std::vector<HyphenTrans> transitions;
    std::string matches;
};

namespace {

// What libhyphen reads a line into, and the character set's name into.
constexpr size_t kLineBuffer = MAX_CHARS;
constexpr size_t kNameBuffer = MAX_NAME;

bool StartsWith(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

// A state of the automaton while it is built: its transitions as a list
// of its children.
struct Node {
    int firstChild = -1;
    int nextSibling = -1;
    int fallback = -1;
    int match = -1;  // offset in the digits, or none
    signed char replcut = 0;
    char ch = 0;  // the byte that leads here from the parent
};

// The transitions while the automaton is built, by state and byte: an
// open-addressed table, doubled as it fills to half.
class Edges {
public:
    Edges() : fKeys(kFirstSize, 0), fTargets(kFirstSize, 0) {}
    int Find(int node, char ch) const {
        const uint64_t key = Key(node, ch);
        for (size_t i = Slot(key);; i = (i + 1) & (fKeys.size() - 1)) {
            if (fKeys[i] == key) return fTargets[i];
            if (fKeys[i] == 0) return -1;
        }
    }
    void Add(int node, char ch, int target) {
        if (2 * (fCount + 1) > fKeys.size()) Grow();
        Put(Key(node, ch), target);
    }

private:
    static constexpr size_t kFirstSize = 1 << 15;
    // Never 0, which marks an empty slot.
    static uint64_t Key(int node, char ch) {
        return (static_cast<uint64_t>(node) << 8 | static_cast<unsigned char>(ch)) + 1;
    }
    size_t Slot(uint64_t key) const {
        return static_cast<size_t>(key * 0x9E3779B97F4A7C15ull >> 20) & (fKeys.size() - 1);
    }
    void Put(uint64_t key, int target) {
        size_t i = Slot(key);
        while (fKeys[i] != 0) i = (i + 1) & (fKeys.size() - 1);
        fKeys[i] = key;
        fTargets[i] = target;
        ++fCount;
    }
    void Grow() {
        std::vector<uint64_t> keys(fKeys.size() * 2, 0);
        std::vector<int> targets(fKeys.size() * 2, 0);
        keys.swap(fKeys);
        targets.swap(fTargets);
        fCount = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != 0) Put(keys[i], targets[i]);
    }
    std::vector<uint64_t> fKeys;
    std::vector<int> fTargets;
    size_t fCount = 0;
};

// The file's lines as libhyphen reads them: false when one of them asks
// for what only libhyphen reads, or would not fit its buffer.
bool SplitLines(const std::string& text, std::vector<std::string_view>* lines) {
    if (text.empty() || text.find('\0') != std::string::npos) return false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + at, end - at);
        // The first line names the character set.
        if (line.size() >= (lines->empty() ? kNameBuffer : kLineBuffer)) return false;
        if (!lines->empty() &&
            (StartsWith(line, "NEXTLEVEL") || StartsWith(line, "NOHYPHEN") || line.find('/') != std::string_view::npos))
            return false;
        lines->push_back(line);
        at = end;
    }
    return true;
}

bool ReadFile(const char* file, std::string* text) {
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return false;
    char chunk[1 << 16];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) text->append(chunk, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// libhyphen's level for hyphens and apostrophes above the patterns, for the
// character set the first line names.
HyphenDict* LoadTopLevel(std::string_view firstLine) {
    std::string text(firstLine);
    std::FILE* f = fmemopen(text.data(), text.size(), "r");
    if (!f) return nullptr;
    HyphenDict* top = hnj_hyphen_load_file(f);
    std::fclose(f);
    return top;
}

}  // namespace

PatternDictionary::PatternDictionary(const char* file) {
    std::string text;
    std::vector<std::string_view> lines;
    if (!ReadFile(file, &text)) return;
    if (!SplitLines(text, &lines)) {
        fTop = hnj_hyphen_load(file);
        return;
    }
    auto level = std::make_unique<Level>();
    HyphenDict& d = level->dict;
    std::vector<Node> nodes(1);
    nodes.reserve(text.size() / 4);
    Edges edges;
    std::string digits, keyword;
    for (size_t l = 1; l < lines.size(); ++l) {
        const std::string_view line = lines[l];
        if (line[0] == '%') continue;
        // The distances, written in capitals (no pattern starts with one).
        if (line[0] >= 'A' && line[0] <= 'Z') {
            keyword.assign(line);
            const char* buf = keyword.c_str();
            if (StartsWith(line, "LEFTHYPHENMIN")) {
                d.lhmin = static_cast<char>(std::atoi(buf + 13));
                continue;
            }
            if (StartsWith(line, "RIGHTHYPHENMIN")) {
                d.rhmin = static_cast<char>(std::atoi(buf + 14));
                continue;
            }
            if (StartsWith(line, "COMPOUNDLEFTHYPHENMIN")) {
                d.clhmin = static_cast<char>(std::atoi(buf + 21));
                continue;
            }
            if (StartsWith(line, "COMPOUNDRIGHTHYPHENMIN")) {
                d.crhmin = static_cast<char>(std::atoi(buf + 22));
                continue;
            }
        }
        // The letters lead from state to state; the digit before each letter
        // and after the last (0 where none is written) go to the last state,
        // without leading zeros.
        digits.assign(1, '0');
        int node = 0;
        size_t letters = 0;
        for (const char ch : line) {
            if (static_cast<unsigned char>(ch) <= static_cast<unsigned char>(' ')) break;
            if (ch >= '0' && ch <= '9') {
                digits.back() = ch;
                continue;
            }
            digits += '0';
            ++letters;
            int child = edges.Find(node, ch);
            if (child < 0) {
                child = static_cast<int>(nodes.size());
                Node n;
                n.ch = ch;
                n.nextSibling = nodes[static_cast<size_t>(node)].firstChild;
                nodes.push_back(n);
                nodes[static_cast<size_t>(node)].firstChild = child;
                edges.Add(node, ch, child);
            }
            node = child;
        }
        // A pattern written again replaces the one before.
        Node& n = nodes[static_cast<size_t>(node)];
        n.match = static_cast<int>(level->matches.size());
        n.replcut = static_cast<signed char>(letters);
        const size_t firstDigit = digits.find_first_not_of('0');
        level->matches.append(digits, firstDigit == std::string::npos ? digits.size() : firstDigit);
        level->matches += '\0';
    }
    // Each state falls back to its longest proper suffix that is a state,
    // found breadth first from the shorter ones; the empty state to none.
    std::vector<int> queue;
    queue.reserve(nodes.size());
    queue.push_back(0);
    for (size_t q = 0; q < queue.size(); ++q) {
        const int u = queue[q];
        for (int c = nodes[static_cast<size_t>(u)].firstChild; c >= 0; c = nodes[static_cast<size_t>(c)].nextSibling) {
            int f = nodes[static_cast<size_t>(u)].fallback;
            int to = 0;
            for (; f >= 0; f = nodes[static_cast<size_t>(f)].fallback) {
                const int next = edges.Find(f, nodes[static_cast<size_t>(c)].ch);
                if (next >= 0) {
                    to = next;
                    break;
                }
            }
            nodes[static_cast<size_t>(c)].fallback = to;
            queue.push_back(c);
        }
    }
    // The states in libhyphen's form.
    level->states.resize(nodes.size());
    level->transitions.reserve(nodes.size());
    std::vector<size_t> firstTransition(nodes.size());
    for (size_t s = 0; s < nodes.size(); ++s) {
        firstTransition[s] = level->transitions.size();
        for (int c = nodes[s].firstChild; c >= 0; c = nodes[static_cast<size_t>(c)].nextSibling) {
            HyphenTrans t{};
            t.ch = nodes[static_cast<size_t>(c)].ch;
            t.new_state = c;
            level->transitions.push_back(t);
        }
    }
    for (size_t s = 0; s < nodes.size(); ++s) {
        HyphenState& st = level->states[s];
        const size_t end = s + 1 < nodes.size() ? firstTransition[s + 1] : level->transitions.size();
        st.match = nodes[s].match >= 0 ? &level->matches[static_cast<size_t>(nodes[s].match)] : nullptr;
        st.repl = nullptr;
        st.replindex = 0;
        st.replcut = nodes[s].replcut;
        st.fallback_state = nodes[s].fallback;
        st.num_trans = static_cast<int>(end - firstTransition[s]);
        st.trans = st.num_trans > 0 ? &level->transitions[firstTransition[s]] : nullptr;
    }
    // Above the patterns, libhyphen's own level for hyphens and apostrophes
    // (read from the first line alone), with the patterns' distances.
    HyphenDict* top = LoadTopLevel(lines.front());
    if (!top || !top->nextlevel) {
        if (top) hnj_hyphen_free(top);
        fTop = hnj_hyphen_load(file);
        return;
    }
    std::memcpy(d.cset, top->cset, sizeof(d.cset));
    d.utf8 = top->utf8;
    d.num_states = static_cast<int>(level->states.size());
    d.states = level->states.data();
    d.nextlevel = nullptr;
    d.nohyphen = nullptr;
    d.nohyphenl = 0;
    hnj_hyphen_free(top->nextlevel);
    top->nextlevel = &d;
    top->lhmin = d.lhmin;
    top->rhmin = d.rhmin;
    top->clhmin = d.clhmin ? d.clhmin : (d.lhmin ? d.lhmin : 3);
    top->crhmin = d.crhmin ? d.crhmin : (d.rhmin ? d.rhmin : 3);
    fTop = top;
    fLevel = std::move(level);
}

PatternDictionary::~PatternDictionary() {
    if (!fTop) return;
    // The patterns' level is this object's own.
    if (fLevel) fTop->nextlevel = nullptr;
    hnj_hyphen_free(fTop);
}

}  // namespace texthyphen
