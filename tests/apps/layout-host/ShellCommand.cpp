/*
 * Runs a command through popen and reads its standard output to the end before pclose, so that a
 * full pipe cannot block it; standard error comes from the file.
 */
#include "ShellCommand.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "TestSupport.h"

ShellRun RunShellCommand(const std::string& command, const std::string& errFile) {
    ShellRun run;
    FILE* p = popen((command + " 2>" + Quote(errFile)).c_str(), "r");
    if (!p) return run;
    std::array<char, 4096> buf;
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) run.out.append(buf.data(), n);
    const int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFileText(errFile);
    return run;
}
