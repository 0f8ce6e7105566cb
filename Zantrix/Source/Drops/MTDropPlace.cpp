#include "MTDropPlace.h"

namespace MTDropAlerts {
const char kRefused[] = "0x149700kMTDropHandler1StringKey";
const char kRenderingOnLaterFrame[] = "0x149700kMTRenderingAssignmentDisallowed1";
const char kContentNotLoaded[] = "0x149700kMTDropContentNotLoadedStringKey";
}  // namespace MTDropAlerts
