// layout-host: starts the headless host, loads the plug-in, runs start-up,
// runs one sub-command, and quits (shut-down, session workspace saved).
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Commands.h"
#include "HostApplication.h"
#include "IHostCommand.h"

namespace {

// A command of the command line: the host's own (info, dump) run here; the
// plug-in's are declared in its resource file and run through IHostCommand.
struct CommandEntry {
    HostCommandDecl decl;
    int (*run)(const std::vector<std::string>&) = nullptr;  // nullptr: the plug-in's
    // A command that starts and quits the host itself.
    int (*runHost)(const std::vector<std::string>&, const HostOptions&) = nullptr;
};

const CommandEntry kHostCommands[] = {
    {{"info", "", "print the cache root, the product and the loaded plug-ins", 20, false, ""}, RunInfoCommand},
    {{"dump", "FILE", "print a saved document or book as JSON", 40, false, ""}, RunDumpCommand},
    {{"session", "[--transcript FILE] [--pictures DIR] SCRIPT",
      "run a scripted user's steps on the plug-in's panels,\nmenus and dialogs; write the transcript as JSON lines", 70,
      false, ""},
     nullptr,
     RunSessionCommand},
};

// The host's commands and the plug-in's, in the order of their "order"
// (the host's first among equals). A plug-in command named like one of the
// host's is left out.
std::vector<CommandEntry> ListCommands(const std::vector<HostCommandDecl>& declared) {
    std::vector<CommandEntry> list(std::begin(kHostCommands), std::end(kHostCommands));
    for (const HostCommandDecl& d : declared) {
        bool taken = false;
        for (const CommandEntry& c : kHostCommands) taken = taken || c.decl.name == d.name;
        if (!taken) list.push_back(CommandEntry{d, nullptr});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const CommandEntry& a, const CommandEntry& b) { return a.decl.order < b.decl.order; });
    return list;
}

// "  NAME USAGE" padded to the summary's column, or the summary on the
// next line when the two do not fit; each further line of the summary
// starts at that column too.
void PrintCommandUsage(std::ostream& os, const HostCommandDecl& d) {
    const size_t kSummaryColumn = 27;
    const std::string indent(2 + kSummaryColumn, ' ');
    const std::string synopsis = d.usage.empty() ? d.name : d.name + " " + d.usage;
    os << "  " << synopsis;
    if (synopsis.size() < kSummaryColumn)
        os << std::string(kSummaryColumn - synopsis.size(), ' ');
    else
        os << "\n" << indent;
    for (char c : d.summary) {
        if (c == '\n')
            os << "\n" << indent;
        else
            os << c;
    }
    os << "\n";
}

void PrintUsage(std::ostream& os, const std::vector<CommandEntry>& commands) {
    os << "usage: layout-host [options] [command [arguments]]\n"
          "options:\n"
          "  --cache-root DIR     root of the application cache folder (default: $LAYOUT_HOST_CACHE,\n"
          "                       else <tmp>/layout-host-cache)\n"
          "  --product N          host product feature set, hex (0x100) or decimal; default 0x100\n"
          "  --plugin PATH        plug-in library (default: Zantrix.so beside layout-host)\n"
          "  --no-plugin          start the host without any plug-in\n"
          "  --locale NAME        user-interface locale (default en_US)\n"
          "  --help               this text\n"
          "  --version            the version of layout-host\n"
          "commands:\n";
    for (const CommandEntry& c : commands) PrintCommandUsage(os, c.decl);
    os << "'layout-host help COMMAND' or 'layout-host COMMAND --help' tells more of a command.\n";
}

// The help of one of the host's own commands: its synopsis and summary.
void PrintHostCommandHelp(std::ostream& os, const HostCommandDecl& d) {
    os << "usage: layout-host " << d.name << (d.usage.empty() ? "" : " " + d.usage) << "\n";
    for (char c : d.summary) os << (c == '\n' ? ' ' : c);
    os << "\n";
}

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = '\0';
    std::string path(buf);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool ParseNumber(const std::string& text, uint32& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (errno || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFul) return false;
    out = static_cast<uint32>(v);
    return true;
}

// The plug-in library that the options choose, "" for none.
std::string PluginPath(bool withPlugin, const std::string& plugin) {
    if (!withPlugin) return std::string();
    return plugin.empty() ? ExecutableFolder() + "/Zantrix.so" : plugin;
}

// The commands of the command line: the host's and those the plug-in's
// resource file declares (read without loading the plug-in). *readable is
// false when the plug-in's resource file cannot be read; the start then
// reports why.
std::vector<CommandEntry> CommandsFor(const std::string& pluginPath, bool* readable = nullptr) {
    std::vector<HostCommandDecl> declared;
    const bool ok = pluginPath.empty() || ReadResourceCommands(GetResourceFilePath(pluginPath), &declared, nullptr);
    if (readable) *readable = ok;
    return ListCommands(declared);
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    bool withPlugin = true;
    std::string plugin;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "layout-host: " << name << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (!rest.empty())
            rest.push_back(a);  // everything after the command is its own
        else if (a == "--help" || a == "-h") {
            PrintUsage(std::cout, CommandsFor(PluginPath(withPlugin, plugin)));
            return 0;
        } else if (a == "--version") {
            std::cout << "layout-host " << ZX_VERSION << "\n";
            return 0;
        } else if (a == "--cache-root")
            options.cacheRoot = value("--cache-root");
        else if (a == "--product") {
            if (!ParseNumber(value("--product"), options.productFS)) {
                std::cerr << "layout-host: --product takes a number such as 0x100 or 256\n";
                return 2;
            }
        } else if (a == "--plugin")
            plugin = value("--plugin");
        else if (a == "--no-plugin")
            withPlugin = false;
        else if (a == "--locale")
            options.locale = value("--locale");
        else if (a.size() > 1 && a[0] == '-') {
            std::cerr << "layout-host: unknown option " << a << "\n";
            PrintUsage(std::cerr, CommandsFor(PluginPath(withPlugin, plugin)));
            return 2;
        } else
            rest.push_back(a);
    }

    const std::string pluginPath = PluginPath(withPlugin, plugin);
    bool declarationsRead = true;
    const std::vector<CommandEntry> commands = CommandsFor(pluginPath, &declarationsRead);
    // No command, or "help" alone: the help. "help COMMAND" is "COMMAND --help".
    if (rest.empty() || (rest.front() == "help" && rest.size() == 1)) {
        PrintUsage(std::cout, commands);
        return 0;
    }
    if (rest.front() == "help") rest = {rest[1], "--help"};
    const std::string commandName = rest.front();
    const CommandEntry* command = nullptr;
    for (const CommandEntry& c : commands)
        if (commandName == c.decl.name) command = &c;
    auto unknown = [&]() {
        std::cerr << "layout-host: unknown command " << commandName << "\n";
        PrintUsage(std::cerr, commands);
        return 2;
    };
    if (!command && declarationsRead) return unknown();
    rest.erase(rest.begin());
    if (command && (command->run || command->runHost) && !rest.empty() &&
        (rest.front() == "--help" || rest.front() == "-h")) {
        PrintHostCommandHelp(std::cout, command->decl);
        return 0;
    }

    if (!pluginPath.empty()) options.plugins.push_back(pluginPath);
    if (command && command->runHost) return command->runHost(rest, options);
    std::string error;
    if (!HostApplication::Get().Start(options, &error)) {
        std::cerr << "layout-host: " << error << "\n";
        return 1;
    }
    int rc = 0;
    if (!command) {
        rc = unknown();
    } else if (command->run) {
        rc = command->run(rest);
    } else if (IHostCommand* run = HostApplication::Get().FindCommand(commandName)) {
        rc = run->Run(rest, std::cout, std::cerr);
    } else {
        std::cerr << "layout-host: the plug-in declares the command " << commandName << " but does not implement it\n";
        rc = 1;
    }
    HostApplication::Get().Quit();
    return rc;
}
