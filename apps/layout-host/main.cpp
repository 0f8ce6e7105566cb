// layout-host: starts the headless host, loads the plug-in, runs start-up,
// runs one sub-command, and quits (shut-down, session workspace saved).
// The program's library, loaded by the launcher (Launcher.cpp).

#include <algorithm>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "CacheRoot.h"
#include "CommandLine.h"
#include "Commands.h"
#include "HostApplication.h"
#include "HostCommandWords.h"
#include "IHostCommand.h"
#include "HostStop.h"
#include "ReplacingFile.h"
#include "StandardOutput.h"
#include "UIEvents.h"

namespace {

// A command of the command line: the host's own (info, dump) run here; the
// plug-in's are declared in its resource file and run through IHostCommand.
struct CommandEntry {
    HostCommandDecl decl;
    int (*run)(const std::vector<std::string>&) = nullptr;  // nullptr: the plug-in's
    // A command that starts and quits the host itself.
    int (*runHost)(const std::vector<std::string>&, const HostOptions&) = nullptr;
    // What its help tells beyond the synopsis and the summary.
    void (*printMore)(std::ostream&) = nullptr;
    // Its exit statuses, the help's last lines.
    const char* exitStatus = "";
};

const CommandEntry kHostCommands[] = {
    {{"info", "", "print the cache root, the product and the loaded plug-ins", 20, false, ""},
     RunInfoCommand,
     nullptr,
     nullptr,
     "Exit status: 0 printed, 1 the output could not be written whole, 2 wrong use; 130, 143\n"
     "or 129 stopped by SIGINT, SIGTERM or SIGHUP.\n"},
    {{"dump", "FILE", "print a saved document or book as JSON", 40, false, ""},
     RunDumpCommand,
     nullptr,
     nullptr,
     "Exit status: 0 printed, 1 the file cannot be read as a document or book (the cause on\n"
     "standard error: no such file, a folder, no permission, a value that fails its check) or\n"
     "the output could not be written whole, 2 wrong use; 130, 143 or 129 stopped by SIGINT,\n"
     "SIGTERM or SIGHUP.\n"},
    {{"session", "[--transcript FILE] [--pictures DIR] SCRIPT",
      "run a scripted user's steps on the plug-in's panels,\nmenus and dialogs; write the transcript as JSON lines", 70,
      false, ""},
     nullptr,
     RunSessionCommand,
     PrintSessionHelp,
     "Exit status: 0 every step ran, 1 a step could not run or the transcript could not be\n"
     "written, 2 wrong use (a script that cannot be read or holds a wrong line, a --pictures\n"
     "folder that cannot be written, a transcript that cannot be made); 130, 143 or 129\n"
     "stopped by SIGINT, SIGTERM or SIGHUP before a step.\n"},
};

// "help": not among the commands the usage lists (its last line tells of
// it), answers "help help" with its own help.
const CommandEntry kHelpCommand = {
    {"help", "[COMMAND]", "print the usage of layout-host, or what COMMAND takes and does", 0, false, ""},
    nullptr,
    nullptr,
    nullptr,
    "Exit status: 0 printed, 1 the output could not be written whole, 2 wrong use (a command\n"
    "that layout-host does not know, or more than one).\n"};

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

// The usage line of one of the host's own commands.
void PrintHostCommandUsage(std::ostream& os, const HostCommandDecl& d) {
    os << "usage: layout-host " << d.name << (d.usage.empty() ? "" : " " + d.usage) << "\n";
}

// The help of one of the host's own commands: its synopsis and summary,
// what more it tells, and its exit statuses.
void PrintHostCommandHelp(std::ostream& os, const CommandEntry& command) {
    PrintHostCommandUsage(os, command.decl);
    for (char c : command.decl.summary) os << (c == '\n' ? ' ' : c);
    os << "\n";
    if (command.printMore) command.printMore(os);
    os << command.exitStatus;
}

// The plug-in library that the options choose, "" for none.
std::string PluginPath(bool withPlugin, const std::string& plugin) {
    if (!withPlugin) return std::string();
    return plugin.empty() ? GetProgramFolder() + "/Zantrix.so" : plugin;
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

// The command line run: the help, the version, or the command (*commandName
// once it is known); the exit status.
int RunCommandLine(int argc, char** argv, std::string* commandName) {
    LayoutHostCommandLine line = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    const std::string pluginPath = PluginPath(line.withPlugin, line.plugin);
    switch (line.action) {
        case LayoutHostCommandLine::kRun:
            break;
        case LayoutHostCommandLine::kHelp:
            PrintUsage(std::cout, CommandsFor(pluginPath));
            return 0;
        case LayoutHostCommandLine::kVersion:
            std::cout << "layout-host " << ZX_VERSION << "\n";
            return 0;
        case LayoutHostCommandLine::kWrongUse:
            std::cerr << "layout-host: " << line.error << "\n";
            if (line.showUsage) PrintUsage(std::cerr, CommandsFor(pluginPath));
            return 2;
    }
    HostOptions options = line.options;
    std::vector<std::string>& rest = line.words;

    bool declarationsRead = true;
    const std::vector<CommandEntry> commands = CommandsFor(pluginPath, &declarationsRead);
    *commandName = rest.front();
    const std::string& name = *commandName;
    // the host's own lines of the run (a wait for a FIFO's reader) name it
    HostStop::NoteCommand(name);
    const CommandEntry* command = nullptr;
    for (const CommandEntry& c : commands)
        if (name == c.decl.name) command = &c;
    if (name == kHelpCommand.decl.name) command = &kHelpCommand;
    auto unknown = [&]() {
        std::cerr << "layout-host: unknown command " << name << "\n";
        PrintUsage(std::cerr, commands);
        return 2;
    };
    if (!command && declarationsRead) return unknown();
    rest.erase(rest.begin());
    // The host's own commands' help (the command line makes "help help"
    // "help --help"); given a value it is wrong use, as any option given
    // one.
    if (command && (command->run || command->runHost || command == &kHelpCommand)) {
        HostCommandWords::WordReader first(rest);
        if (first.Next() && first.IsOption() && (first.GetWord() == "--help" || first.GetWord() == "-h")) {
            if (!first.TakeNoValue()) {
                std::cerr << "layout-host " << name << ": " << first.GetWrongUse() << "\n";
                PrintHostCommandUsage(std::cerr, command->decl);
                return 2;
            }
            PrintHostCommandHelp(std::cout, *command);
            return 0;
        }
    }
    // "help" with more than one word after it (the command line puts them
    // after "--"): wrong use, as a word too many is to any command
    if (command == &kHelpCommand) {
        std::cerr << "layout-host help: one command only\n";
        PrintHostCommandUsage(std::cerr, command->decl);
        return 2;
    }

    // The cache root, wherever it comes from, is checked before anything
    // runs, and the host takes the one checked.
    const CacheRootChoice root = ChooseCacheRoot(options.cacheRoot);
    if (const std::string unusable = DescribeUnusableCacheRoot(root); !unusable.empty()) {
        std::cerr << "layout-host: " << unusable << "\n";
        return 2;
    }
    options.cacheRoot = root.path;
    // A stop asked while the command ran ends the run with the stop's
    // status, unless the command's output was whole by then (an export that
    // printed its JSON); one that comes after the command (while the host
    // quits) leaves the command's status. A command that does not look for
    // stops (its status is not the stop's) is said to be stopped here.
    bool stopSeen = false;
    const auto ran = [&stopSeen, &name](int rc) {
        stopSeen = HostStop::IsAsked() && !HostStop::IsOutputWhole();
        const int signal = HostStop::GetSignal();
        if (stopSeen && rc != HostStop::GetExitStatus(signal))
            std::cerr << "layout-host " << name << ": stopped by " << HostStop::GetSignalName(signal) << "\n";
        return rc;
    };
    // The session workspace that could not be saved as the host quit is an
    // error of the run.
    const auto ended = [&stopSeen](int rc) {
        const std::string& failure = HostApplication::Get().GetWorkspaceFailure();
        if (!failure.empty()) {
            std::cerr << "layout-host: error: cannot save the session workspace "
                      << HostApplication::Get().GetWorkspaceFile() << ": " << failure << "\n";
            if (rc == 0) rc = 1;
        }
        // a stop that ended the wait for a FIFO's reader (the workspace's
        // too, as the host quits) left an output unwritten: the run is stopped
        const bool stopped = stopSeen || HostStop::IsOutputStopped();
        return stopped ? HostStop::GetExitStatus(HostStop::GetSignal()) : rc;
    };
    if (!pluginPath.empty()) options.plugins.push_back(pluginPath);
    if (command && command->runHost) return ended(ran(command->runHost(rest, options)));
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
    } else if (IHostCommand* run = HostApplication::Get().FindCommand(name)) {
        rc = run->Run(rest, std::cout, std::cerr);
    } else {
        std::cerr << "layout-host: the plug-in declares the command " << name << " but does not implement it\n";
        rc = 1;
    }
    rc = ran(rc);
    HostApplication::Get().Quit();
    return ended(rc);
}

// A setting that could not be saved (a line of the plug-in's config.ini):
// said on standard error and, for a session's transcript, as an event.
void TellUnsavedSetting(const std::string& file, const std::string& key, const std::string& why) {
    std::cerr << "layout-host: warning: the setting " << key << " was not saved in " << file << ": " << why << "\n";
    HostUIEvents::Report(UIEvent("setting-not-saved").AddText("file", file).AddText("key", key).AddText("reason", why));
}

}  // namespace

// The program, once the launcher (Launcher.cpp) has loaded it.
extern "C" __attribute__((visibility("default"))) int RunLayoutHost(int argc, char** argv) {
    // First of all: the descriptors the caller handed the run (its standard
    // streams, a shell's `3> x`, a pipe), the only ones an output named
    // /dev/fd/N or /proc/self/fd/N is written into; none the run opens.
    FileUtils::NoteHandedDescriptors();
    // Before anything else: SIGINT, SIGTERM and SIGHUP stop a command at its
    // next safe point (a command stopped so ends with 128 and the signal's
    // number, after its "stopped" message), from the first instant of the
    // run; SIGXFSZ is ignored, so that a write past the file size limit
    // fails as any refused write.
    HostStop::InstallSignalHandlers();
    FileUtils::SetUnsavedSettingReceiver(&TellUnsavedSetting);
    // What the run prints is its result: standard output that cannot be
    // written (a full disk, a file size limit, a closed pipe) is an error.
    StandardOutput output;
    std::string commandName;
    const int status = RunCommandLine(argc, argv, &commandName);
    std::string message;
    const int rc = StandardOutput::GetStatusAfter(status, output.Finish(), commandName, &message);
    if (!message.empty()) std::cerr << message << "\n";
    return rc;
}
