// Sub-commands of layout-host. Each takes the words after its name and
// returns the process exit code; the host is running when it is called.
#pragma once
#include <string>
#include <vector>

int RunStoreCommand(const std::vector<std::string>& args);
int RunInfoCommand(const std::vector<std::string>& args);
int RunPublishCommand(const std::vector<std::string>& args);
int RunDumpCommand(const std::vector<std::string>& args);
int RunExportCommand(const std::vector<std::string>& args);
int RunLoadCommand(const std::vector<std::string>& args);
