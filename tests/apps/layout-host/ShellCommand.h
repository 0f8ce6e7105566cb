// A shell command run by a test (a script of the checkout, the commands of
// a page of the docs): what it printed, its exit code and what it wrote on
// standard error.
#pragma once
#include <string>

struct ShellRun {
    int exitCode = -1;  // -1 when it did not exit
    std::string out;
    std::string err;
};

// Runs the command with the shell, its standard error kept in the file
// (which the caller's folder holds) and read back.
ShellRun RunShellCommand(const std::string& command, const std::string& errFile);
