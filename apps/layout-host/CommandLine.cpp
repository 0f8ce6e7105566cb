#include "CommandLine.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>

#include "HostCommandWords.h"

namespace {

bool ParseNumber(const std::string& text, uint32& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (errno || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFul) return false;
    out = static_cast<uint32>(v);
    return true;
}

// The words of "help [--] [COMMAND]": "help COMMAND" is "COMMAND --help",
// as "help -- COMMAND" is; "help help" and "help --help" are "help --help",
// help's own; "help" alone (or "help --") stays "help", the usage. More
// than one word after it stays "help" with those words after "--", which
// help refuses as wrong use.
std::vector<std::string> ReadHelpWords(const std::vector<std::string>& words) {
    const bool ended = words.size() > 1 && words[1] == "--";
    const size_t at = ended ? 2 : 1;
    if (at >= words.size()) return {"help"};
    if (words.size() > at + 1) {
        std::vector<std::string> more = {"help", "--"};
        more.insert(more.end(), words.begin() + static_cast<std::ptrdiff_t>(at), words.end());
        return more;
    }
    const std::string& name = words[at];
    if (name == "help" || (!ended && (name == "--help" || name == "-h"))) return {"help", "--help"};
    return {name, "--help"};
}

}  // namespace

LayoutHostCommandLine ReadCommandLine(const std::vector<std::string>& args) {
    LayoutHostCommandLine line;
    auto wrong = [&line](const std::string& message, bool showUsage) {
        line.action = LayoutHostCommandLine::kWrongUse;
        line.error = message;
        line.showUsage = showUsage;
        return line;
    };
    HostCommandWords::WordReader reader(args);
    while (reader.Next()) {
        const std::string& a = reader.GetWord();
        if (!reader.IsOption()) {
            // the command: everything after it is its own
            line.words.push_back(a);
            const std::vector<std::string> rest = reader.GetRest();
            line.words.insert(line.words.end(), rest.begin(), rest.end());
            break;
        }
        if (a == "--help" || a == "-h" || a == "--version") {
            if (!reader.TakeNoValue()) return wrong(reader.GetWrongUse(), false);
            line.action = a == "--version" ? LayoutHostCommandLine::kVersion : LayoutHostCommandLine::kHelp;
            return line;
        } else if (a == "--cache-root" || a == "--product" || a == "--plugin" || a == "--locale") {
            std::string value;
            // An empty value names nothing: an empty cache root would leave
            // the choice to the environment, an empty plug-in would be the
            // one beside layout-host, an empty locale en_US's strings.
            if (!reader.TakeNonEmptyValue(&value)) return wrong(a + " needs a value", false);
            if (a == "--cache-root")
                line.options.cacheRoot = value;
            else if (a == "--plugin")
                line.plugin = value;
            else if (a == "--locale")
                line.options.locale = value;
            else if (!ParseNumber(value, line.options.productFS))
                return wrong("--product takes a number such as 0x100 or 256", false);
        } else if (a == "--no-plugin") {
            line.withPlugin = false;
        } else {
            return wrong("unknown option " + reader.GetGiven(), true);
        }
    }
    if (!reader.GetWrongUse().empty()) return wrong(reader.GetWrongUse(), false);
    if (!line.words.empty() && line.words.front() == "help") line.words = ReadHelpWords(line.words);
    // No command, or "help" alone: the help.
    if (line.words.empty() || line.words == std::vector<std::string>{"help"})
        line.action = LayoutHostCommandLine::kHelp;
    return line;
}

std::string TunablesWithLargePageHeap(const std::string& current) {
    static const char kName[] = "glibc.malloc.hugetlb";
    // "name=value" items separated by ':'
    for (size_t from = 0; from <= current.size();) {
        size_t end = current.find(':', from);
        if (end == std::string::npos) end = current.size();
        const std::string item = current.substr(from, end - from);
        if (item.compare(0, sizeof kName - 1, kName) == 0 && item.size() >= sizeof kName &&
            item[sizeof kName - 1] == '=')
            return std::string();
        from = end + 1;
    }
    std::string value = current;
    if (!value.empty()) value += ':';
    return value + kName + "=1";
}

std::string GetProgramFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = '\0';
    const std::string path(buf);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}
