// The tree core's look-ups for the document objects: the walk up a panel's
// tree of MTGeneralFunctions::GetParentOfMaster, and the upkeep of the
// project tree after a page or snippet changed on the server (the node of
// a deleted item removed, the project tree refreshed). Installed when the
// plug-in loads; the other look-ups of the page objects keep asking the
// server.
#include "MTButtonEvents.h"
#include "MTGeneralFunctions.h"
#include "MTServerTree.h"
#include "ProjectTVHelper.h"

namespace {

struct InstallTreeLookups {
    InstallTreeLookups() {
        SetTreeLookup({&ProjectTVHelper::GetItemsMasterName, &ProjectTVHelper::GetParentID});
        MTServerTreeLookup upkeep;
        upkeep.removeNode = &ProjectTVHelper::RemoveNode;
        upkeep.refreshProjectContext = &MTButtonEvents::RefreshProjectContext;
        SetServerTreeLookup(upkeep);
    }
} gInstallTreeLookups;

}  // namespace
