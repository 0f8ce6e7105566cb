// The host's own sub-commands of layout-host (the plug-in's are declared in
// its resource file and run through IHostCommand). Each takes the words
// after its name and returns the process exit code; the host is running
// when it is called, except for `session`, which starts and quits the host
// itself (its script may quit and restart it) with the options given.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "HostApplication.h"

int RunInfoCommand(const std::vector<std::string>& args);
int RunDumpCommand(const std::vector<std::string>& args);
int RunSessionCommand(const std::vector<std::string>& args, const HostOptions& options);
// The steps of a session in short, after the synopsis of `session --help`.
void PrintSessionHelp(std::ostream& os);
