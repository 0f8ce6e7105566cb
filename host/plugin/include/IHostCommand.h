// A command of the host application's command line that a plug-in
// implements. The plug-in declares the command in its resource file
// ("commands": name, usage, summary, place in the help, implementation)
// and registers the implementation under that name (HostCommandList.h);
// the host runs it once the plug-in is loaded and start-up is done.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>
#include "HostTypes.h"

class IHostCommand {
public:
    // Runs the command on the words after its name, writing to `out` and
    // `err`; returns the process exit code (2 for wrong use).
    virtual int32 Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) = 0;

protected:
    virtual ~IHostCommand() = default;
};
