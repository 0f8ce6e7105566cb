// The command line of layout-host, read without starting the host: the
// options, then the command and its words.
#pragma once
#include <string>
#include <vector>

#include "HostApplication.h"

struct LayoutHostCommandLine {
    enum Action {
        kRun,       // run the command of `words`
        kHelp,      // print the help: no command, "help" alone, or --help among the options
        kVersion,   // --version
        kWrongUse,  // `error` says why (exit 2); --help or --version given a value too
    };
    Action action = kRun;
    HostOptions options;
    bool withPlugin = true;
    std::string plugin;              // --plugin PATH; "" (no --plugin) for the one beside layout-host
    std::vector<std::string> words;  // the command and its words; "help NAME" reads as "NAME --help"
    std::string error;               // kWrongUse: the message, without "layout-host: "
    bool showUsage = false;          // kWrongUse: the usage follows the message
};

// Reads the arguments after the program's name, as every command reads its
// words (HostCommandWords::WordReader: "--cache-root=DIR" as "--cache-root
// DIR", "--" ends the options). Everything after the command is the
// command's own; --help and --version end the options. An empty value
// (of --cache-root, --product, --plugin or --locale) is wrong use, as a
// missing one is. "help -- NAME" reads as "help NAME", and "help help" (or
// "help --help") as "help --help", help's own; "help" with more than one
// word after it as "help -- WORDS", which help refuses.
LayoutHostCommandLine ReadCommandLine(const std::vector<std::string>& args);

// The C library's tunables (the value of GLIBC_TUNABLES, "" when unset)
// with the heap asked to be backed by large pages; "" when they ask for
// that, or say otherwise of it, already.
std::string TunablesWithLargePageHeap(const std::string& current);

// The folder of the program file (/proc/self/exe); "." when unknown.
std::string GetProgramFolder();
