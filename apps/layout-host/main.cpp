// layout-host: starts the headless host, loads the plug-in, runs start-up,
// runs one sub-command, and quits (shut-down, session workspace saved).
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "HostApplication.h"

namespace {

struct CommandEntry {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>&);
};

const CommandEntry kCommands[] = {
    {"store", "store                      print the session store", RunStoreCommand},
    {"info", "info                       print the cache root, the product and the loaded plug-ins", RunInfoCommand},
    {"publish", "publish [--product-class N] [--log FILE] [--snapshot FILE --resolution R [--whole-page]] PROJECT.xml\n"
                "                             run the publishing run on a project file and print its result", RunPublishCommand},
    {"dump", "dump FILE                  print a saved document or book as JSON", RunDumpCommand},
    {"export", "export FILE                print the swatches, layers and styles of a saved document as the\n"
               "                             export writes them (JSON: colors, layers, styles)", RunExportCommand},
    {"load", "load --server URL --user NAME [--password-file FILE] [--ca-file FILE] [--high-res] [--log FILE] ITEM\n"
             "                             log in, download the item's publishing XML, publish it, log off", RunLoadCommand},
};

void PrintUsage(std::ostream& os) {
    os << "usage: layout-host [options] [command [arguments]]\n"
          "options:\n"
          "  --cache-root DIR     root of the application cache folder (default: $LAYOUT_HOST_CACHE,\n"
          "                       else <tmp>/layout-host-cache)\n"
          "  --product N          host product feature set, hex (0x100) or decimal; default 0x100\n"
          "  --plugin PATH        plug-in library (default: Zantrix.so beside layout-host)\n"
          "  --no-plugin          start the host without any plug-in\n"
          "  --locale NAME        user-interface locale (default en_US)\n"
          "  --help               this text\n"
          "commands (default: store):\n";
    for (const CommandEntry& c : kCommands) os << "  " << c.usage << "\n";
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
        if (!rest.empty()) rest.push_back(a);  // everything after the command is its own
        else if (a == "--help" || a == "-h") { PrintUsage(std::cout); return 0; }
        else if (a == "--cache-root") options.cacheRoot = value("--cache-root");
        else if (a == "--product") {
            if (!ParseNumber(value("--product"), options.productFS)) {
                std::cerr << "layout-host: --product takes a number such as 0x100 or 256\n";
                return 2;
            }
        } else if (a == "--plugin") plugin = value("--plugin");
        else if (a == "--no-plugin") withPlugin = false;
        else if (a == "--locale") options.locale = value("--locale");
        else if (a.size() > 1 && a[0] == '-') {
            std::cerr << "layout-host: unknown option " << a << "\n";
            PrintUsage(std::cerr);
            return 2;
        } else rest.push_back(a);
    }

    std::string commandName = rest.empty() ? "store" : rest.front();
    const CommandEntry* command = nullptr;
    for (const CommandEntry& c : kCommands)
        if (commandName == c.name) command = &c;
    if (!command) {
        std::cerr << "layout-host: unknown command " << commandName << "\n";
        PrintUsage(std::cerr);
        return 2;
    }
    if (!rest.empty()) rest.erase(rest.begin());

    if (withPlugin) options.plugins.push_back(plugin.empty() ? ExecutableFolder() + "/Zantrix.so" : plugin);
    std::string error;
    if (!HostApplication::Get().Start(options, &error)) {
        std::cerr << "layout-host: " << error << "\n";
        return 1;
    }
    int rc = command->run(rest);
    HostApplication::Get().Quit();
    return rc;
}
