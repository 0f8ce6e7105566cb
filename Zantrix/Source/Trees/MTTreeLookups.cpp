/*
 * Passes the tree core pointers to ProjectTVHelper and MTButtonEvents functions while static
 * objects are being constructed.
 */
#include "MTTreeLookups.h"

#include "MTButtonEvents.h"
#include "MTGeneralFunctions.h"
#include "MTServerTree.h"
#include "ProjectTVHelper.h"

void MTTreeLookups::Install() {
    SetTreeLookup({&ProjectTVHelper::GetItemsMasterName, &ProjectTVHelper::GetParentID});
    MTServerTreeLookup upkeep;
    upkeep.removeNode = &ProjectTVHelper::RemoveNode;
    upkeep.refreshProjectContext = &MTButtonEvents::RefreshProjectContext;
    SetServerTreeLookup(upkeep);
}

namespace {

// Construction order across source files is unspecified, so Install must not rely on their
// globals.
struct InstallWhenLoaded {
    InstallWhenLoaded() { MTTreeLookups::Install(); }
} gInstallWhenLoaded;

}  // namespace
