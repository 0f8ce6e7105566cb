/*
 * Refreshes one browser tree, choosing by the login and the item between emptying it, rebuilding
 * it through the caller's function and working on a single node. Where it tells the view itself,
 * the model has been changed before.
 */
#include "MTBrowserRefresh.h"

#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "ProjectTVHelper.h"
#include "ProjectTVTree.h"
#include "TQuorvane.h"

bool MTBrowserRefresh::RefreshTree(WidgetID panel, WidgetID tree, const PMString& itemID, RebuildFromRoot rebuild) {
    ProjectTVTree t(panel, tree);
    if (!t.IsComplete()) return false;
    if (MTSessionKeys::GetValue("Username").IsEmpty()) {
        t.model->ClearTree();
        t.view->ChangeRoot(kTrue);
    } else if (itemID.IsEmpty() || itemID == t.model->GetRootItemID()) {
        // A failed rebuild returns before ChangeRoot, so the view is not told of a new root.
        if (!rebuild(t.model)) return false;
        t.view->ChangeRoot(kTrue);
    } else {
        TQuorvane* client = MTTreeClient::Get();
        if (client && client->CheckIfItemExist(itemID)) {
            t.model->PrepareNodeForRefresh(itemID);
            t.view->NodeChanged(ProjectTVNodes::Make(itemID), kTrue, kFalse);
        } else {
            ProjectTVHelper::RemoveNode(itemID, panel, tree);
        }
    }
    return true;
}
