#include "WBMenuEvents.h"

#include "Cursors.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVTree.h"
#include "TQuorvane.h"
#include "WBWidgetHelper.h"

void WBMenuEvents::RefreshProjectContext(const PMString& itemID) {
    AcquireWaitCursor wait;
    ProjectTVTree t(kWBPanelWidgetID, kWBTreeViewWidgetID);
    if (!t.IsComplete()) return;
    if (MTSessionKeys::GetValue("Username").IsEmpty()) {
        t.model->ClearTree();
        t.view->ChangeRoot(kTrue);
    } else if (itemID.IsEmpty() || itemID == t.model->GetRootItemID()) {
        TQuorvane* client = MTTreeClient::Get();
        const PMString root = client ? client->GetDefaultSettingRootItemId("Projects root folder") : PMString();
        if (root.IsEmpty()) return;
        t.model->Rebuild(root, true, false, kCallerWorkBox, false);
        t.view->ChangeRoot(kTrue);
    } else {
        TQuorvane* client = MTTreeClient::Get();
        const NodeID node = ProjectTVNodes::Make(itemID);
        if (client && client->CheckIfItemExist(itemID)) {
            t.model->PrepareNodeForRefresh(itemID);
            t.view->NodeChanged(node, kTrue, kFalse);
        } else {
            const PMString parent = t.model->GetParentItemID(itemID);
            const bool wasRoot = itemID == t.model->GetRootItemID();
            t.view->BeforeNodeDelete(node);
            t.model->ClearTree(K2Vector<PMString>{itemID});
            if (wasRoot) t.view->ChangeRoot(kTrue);
            if (!parent.IsEmpty()) t.selection->Select(ProjectTVNodes::Make(parent), kTrue, kTrue);
        }
    }
    const PMString selected = ProjectTVNodes::FirstSelected(t.selection);
    if (const ProjectTVDataNode* node = selected.IsEmpty() ? nullptr : t.model->GetNode(selected))
        WBWidgetHelper::EnableControlsOfMaster(node->GetMaster());
}
