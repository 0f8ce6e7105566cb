/*
 * Holds the string keys of the drops' alerts and two ways to end a drop without effect: each shows
 * its key as a warning or an information alert and gives kFailure, so a drop can return the call
 * itself.
 */
#include "MTDropPlace.h"

#include "CAlert.h"

namespace MTDropAlerts {
const char kRefused[] = "0x149700kMTDropHandler1StringKey";
const char kRenderingOnLaterFrame[] = "0x149700kMTRenderingAssignmentDisallowed1";
const char kContentNotLoaded[] = "0x149700kMTDropContentNotLoadedStringKey";
const char kFieldKindRefused[] = "0x149700kMTDropFieldKindStringKey";
const char kNoFrameMade[] = "0x149700kMTDropNoFrameStringKey";
const char kGroupNotFollowed[] = "0x149700kMTGroupDropNotFollowedStringKey";
const char kGroupNothingBound[] = "0x149700kMTGroupDropNothingBoundStringKey";
}  // namespace MTDropAlerts

namespace MTDropResult {

ErrorCode Warn(const char* key) {
    CAlert::WarningAlert(PMString(key));
    return kFailure;
}

ErrorCode Inform(const char* key) {
    CAlert::InformationAlert(PMString(key));
    return kFailure;
}

}  // namespace MTDropResult
