// The host's own sub-commands of layout-host (the plug-in's are declared in
// its resource file and run through IHostCommand). Each takes the words
// after its name and returns the process exit code; the host is running
// when it is called.
#pragma once
#include <string>
#include <vector>

int RunInfoCommand(const std::vector<std::string>& args);
int RunDumpCommand(const std::vector<std::string>& args);
