// Numeric IDs of the host's own classes and interfaces. Where the system's
// code names a host interface by number, that number is used here; the
// rest are the host's own choice, in the range 0x7F0000 and up, apart from
// every plug-in's range.
#pragma once
#include "HostTypes.h"

// Interfaces
constexpr PMIID IID_ISUBJECT = PMIID(0x119);
constexpr PMIID IID_IOBSERVER = PMIID(0x11A);  // the number the plug-in's design gives
constexpr PMIID IID_ICOMMAND = PMIID(0x7F0002);
constexpr PMIID IID_ISTARTUPSHUTDOWN = PMIID(0x7F0003);
constexpr PMIID IID_IK2SERVICEPROVIDER = PMIID(0x7F0004);
constexpr PMIID IID_IWORKSPACE = PMIID(0x7F0005);
constexpr PMIID IID_IAPPLICATION = PMIID(0x7F1310);  // the user-interface host's application

// Classes
constexpr ClassID kSessionWorkspaceBoss = ClassID(0x7F0001);
constexpr ClassID kUtilsBoss = ClassID(0x7F0002);

// Implementations of the host itself (registered under kHostPluginID).
constexpr PluginID kHostPluginID = PluginID(0x7F0000);
constexpr ImplementationID kSubjectImpl = ImplementationID(0x7F0001);
constexpr ImplementationID kWorkspaceImpl = ImplementationID(0x7F0002);
