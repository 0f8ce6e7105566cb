/*
 * Brings the workbox tree in line with the server for one item, then sets the panel's controls
 * from whichever node is selected. The shared tree refresh gets the step that reads the projects
 * root as a callback, and the controls are touched only after it reports success.
 */
#include "WBMenuEvents.h"

#include "Cursors.h"
#include "IProjectTVDataModel.h"
#include "MTBrowserRefresh.h"
#include "MTTreeClient.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVHelper.h"
#include "TQuorvane.h"
#include "WBWidgetHelper.h"

namespace {

// From the server's projects root; none leaves the tree as it is.
bool RebuildFromProjectsRoot(IProjectTVDataModel* model) {
    TQuorvane* client = MTTreeClient::Get();
    const PMString root = client ? client->GetDefaultSettingRootItemId("Projects root folder") : PMString();
    if (root.IsEmpty()) return false;
    model->Rebuild(root, true, false, kCallerWorkBox, false);
    return true;
}

}  // namespace

void WBMenuEvents::RefreshProjectContext(const PMString& itemID) {
    AcquireWaitCursor wait;
    if (!MTBrowserRefresh::RefreshTree(kWBPanelWidgetID, kWBTreeViewWidgetID, itemID, &RebuildFromProjectsRoot)) return;
    const PMString selected = ProjectTVHelper::GetSelectedTreeItemId(kWBPanelWidgetID, kWBTreeViewWidgetID);
    // An empty selection or an ID without a node leaves the controls as they were.
    if (const ProjectTVDataNode* node =
            selected.IsEmpty() ? nullptr
                               : ProjectTVHelper::GetDataNode(selected, kWBPanelWidgetID, kWBTreeViewWidgetID))
        WBWidgetHelper::EnableControlsOfMaster(node->GetMaster());
}
