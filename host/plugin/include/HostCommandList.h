// The plug-in's command implementations, by name. Each record links itself
// into the plug-in's list when it is constructed (static initialisation);
// PlugIn::FindCommand looks a name up in it. The name is the one the
// resource file's "commands" entry gives as "implementation".
#pragma once
#include "IHostCommand.h"

class HostCommandRecord {
public:
    HostCommandRecord(const char* implementation, IHostCommand* command)
        : fImplementation(implementation), fCommand(command), fNext(gFirstCommand) {
        gFirstCommand = this;
    }

    const char* fImplementation;
    IHostCommand* fCommand;
    HostCommandRecord* fNext;

    static HostCommandRecord* gFirstCommand;
};

// Registers one object of CommandClass under the class's name.
#define HOST_REGISTER_COMMAND(CommandClass)        \
    static CommandClass g##CommandClass##_Command; \
    static HostCommandRecord g##CommandClass##_Record(#CommandClass, &g##CommandClass##_Command);
