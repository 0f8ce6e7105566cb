/*
 * Keeps the project tree in step with the server and finds items in a tree. FindItem and
 * SelectFrameInTree go through BringIn, which repeats ExpandParentItem until the tree holds the
 * item or a pass promises no more. In the project tree each parent is refreshed by
 * RefreshProjectContext, which in turn unfolds down to the pages through ExpandTreeItems. These
 * steps can change the model, so whether it holds a node is tested again after them.
 */
#include "MTButtonEvents.h"

#include <set>
#include <vector>

#include "CAlert.h"
#include "Cursors.h"
#include "ISession.h"
#include "LayoutContext.h"
#include "MTObject.h"
#include "MTPanelRegistry.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "Panels.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVTree.h"
#include "TQuorvane.h"

namespace {

// How deep an unfolding goes, and how far up the server's parent chain a
// search climbs.
constexpr int32 kMaxTreeDepth = 256;

bool IsProjectTree(WidgetID panel, WidgetID tree) { return panel == kMTPanelWidgetID && tree == kMTTreeViewWidgetID; }

bool Holds(const ProjectTVTree& t, const PMString& id) { return !id.IsEmpty() && t.model->GetNode(id); }

// Loads a target node's children and their children without showing them.
void Preload(IProjectTVDataModel* model, const PMString& id) {
    const int32 count = model->GetChildCount(id);
    // The IDs are copied before any child is loaded, so the loop does not index a list that
    // loading may change.
    std::vector<PMString> children;
    for (int32 i = 0; i < count; ++i) children.push_back(model->GetNthChildItemID(id, i));
    for (const PMString& child : children) model->GetChildCount(child);
}

// Goes depth first and opens the children of id, not id itself. With "P_Page" as the template and
// a folder holding a page, the folder is opened and entered, while the page stays folded and is
// only preloaded. The visited set ends a cycle, the depth limit a very long branch.
void Unfold(const ProjectTVTree& t, const PMString& id, const PMString& templateName, int32 depth,
            std::set<PMString>& visited) {
    if (depth >= kMaxTreeDepth || !visited.insert(id).second) return;
    const int32 count = t.model->GetChildCount(id);
    std::vector<PMString> children;
    for (int32 i = 0; i < count; ++i) children.push_back(t.model->GetNthChildItemID(id, i));
    for (const PMString& child : children) {
        // Looked up afresh for each child and not used after the calls below, which can load into
        // the model.
        const ProjectTVDataNode* node = t.model->GetNode(child);
        if (!node) continue;
        if (node->GetMaster().IsEqual(templateName, kFalse)) {
            Preload(t.model, child);
        } else {
            t.view->ExpandNode(ProjectTVNodes::Make(child), kFalse);
            Unfold(t, child, templateName, depth + 1, visited);
        }
    }
}

// The refresh made while finding: the project tree's own refresh, or for
// another tree its node read again with its children.
void RefreshForFind(const ProjectTVTree& t, WidgetID panel, WidgetID tree, const PMString& id) {
    if (IsProjectTree(panel, tree)) {
        MTButtonEvents::RefreshProjectContext(id);
        return;
    }
    t.model->PrepareNodeForRefresh(id);
    t.view->NodeChanged(ProjectTVNodes::Make(id), kTrue, kFalse);
    // Loads the children now, so that ExpandParentItem can find the next parent of its chain in
    // the model.
    t.model->GetChildCount(id);
}

void SelectAndShow(const ProjectTVTree& t, const PMString& id) {
    const NodeID node = ProjectTVNodes::Make(id);
    t.selection->DeselectAll(kTrue);
    const int32 result = t.selection->Select(node, kTrue, kTrue);
    if (result == 0 || result == 2) t.view->ScrollToNode(node);
}

// Brings the item in, one parent pass after another, while a pass adds
// something.
void BringIn(const ProjectTVTree& t, const PMString& id, WidgetID panel, WidgetID tree) {
    for (int32 pass = 0; pass < kMaxTreeDepth && !Holds(t, id); ++pass) {
        TQuorvane* client = MTTreeClient::Get();
        const PMString parent = client ? client->GetParentID(id) : PMString();
        // Read before ExpandParentItem, which can itself bring the parent in; read afterwards, it
        // would end the loop after the first pass that did so.
        const bool parentHeld = Holds(t, parent);
        if (!MTButtonEvents::ExpandParentItem(id, panel, tree)) return;
        if (parentHeld) return;  // the parent was there already: nothing more to gain
    }
}

}  // namespace

void MTButtonEvents::RefreshProjectContext(const PMString& itemID) {
    AcquireWaitCursor wait;
    ProjectTVTree t(kMTPanelWidgetID, kMTTreeViewWidgetID);
    if (!t.IsComplete()) return;
    if (itemID.IsEmpty() || itemID == t.model->GetRootItemID()) {
        const PMString project = MTSessionKeys::GetValue("ProjectItemID");
        t.model->Rebuild(project, false, false, kCallerProjectTree, false);
        t.view->ChangeRoot(kTrue);
        ExpandTreeItems(kMTPanelWidgetID, kMTTreeViewWidgetID, project, "P_Page");
    } else {
        TQuorvane* client = MTTreeClient::Get();
        const NodeID node = ProjectTVNodes::Make(itemID);
        if (client && client->CheckIfItemExist(itemID)) {
            t.selection->Select(node, kTrue, kTrue);
            t.model->PrepareNodeForRefresh(itemID);
            t.view->NodeChanged(node, kTrue, kFalse);
            ExpandTreeItems(kMTPanelWidgetID, kMTTreeViewWidgetID, itemID, "P_Page");
        } else {
            // The parent is read while the node is still in the model, for the selection
            // afterwards; the view is likewise told before the node goes.
            const PMString parent = t.model->GetParentItemID(itemID);
            const bool wasRoot = itemID == t.model->GetRootItemID();
            t.view->BeforeNodeDelete(node);
            t.model->ClearTree(K2Vector<PMString>{itemID});
            if (wasRoot) t.view->ChangeRoot(kTrue);
            if (!parent.IsEmpty()) t.selection->Select(ProjectTVNodes::Make(parent), kTrue, kTrue);
        }
    }
    // With nothing selected, or a node the model lacks, the buttons keep their state.
    const PMString selected = ProjectTVNodes::FirstSelected(t.selection);
    if (const ProjectTVDataNode* node = selected.IsEmpty() ? nullptr : t.model->GetNode(selected))
        MTPanelRegistry::EnableControlsOfMaster(kMTPanelWidgetID, node->GetMaster());
}

bool16 MTButtonEvents::ExpandTreeItems(WidgetID panel, WidgetID tree, const PMString& startID,
                                       const PMString& templateName) {
    ProjectTVTree t(panel, tree);
    // The selection is not tested, as the walk does not use it. The kTrue below says that the walk
    // ran, not that something was unfolded.
    if (!t.widget || !t.view || !t.model) return kFalse;
    std::set<PMString> visited;
    Unfold(t, startID, templateName, 0, visited);
    return kTrue;
}

// For X under B under A with only A held, the chain becomes B, A. Walked backwards, A is refreshed
// to bring in B, then B to bring in X. kTrue means that the parents were refreshed, not that the
// item is held, which callers test themselves.
bool16 MTButtonEvents::ExpandParentItem(const PMString& itemID, WidgetID panel, WidgetID tree) {
    ProjectTVTree t(panel, tree);
    if (!t.IsComplete()) return kFalse;
    TQuorvane* client = MTTreeClient::Get();
    if (!client || itemID.IsEmpty() || !client->CheckIfItemExist(itemID)) return kFalse;
    // The server's parent chain up to the first parent the tree holds.
    std::vector<PMString> chain;
    // Starts with the item, so a chain leading back to it ends the climb like any other repeat.
    std::set<PMString> seen{itemID};
    for (PMString id = itemID; chain.size() < static_cast<size_t>(kMaxTreeDepth);) {
        const PMString parent = client->GetParentID(id);
        if (parent.IsEmpty() || !seen.insert(parent).second) return kFalse;
        chain.push_back(parent);
        if (Holds(t, parent)) break;
        id = parent;
    }
    if (chain.empty() || !Holds(t, chain.back())) return kFalse;
    // Unfolded from the top: each parent is refreshed, which brings in the
    // next one.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // A refresh can fail to bring in the next parent; going on would expand a node the model
        // lacks.
        if (!Holds(t, *it)) return kFalse;
        t.view->ExpandNode(ProjectTVNodes::Make(*it), kFalse);
        RefreshForFind(t, panel, tree, *it);
    }
    return kTrue;
}

void MTButtonEvents::FindItem(const PMString& itemID, WidgetID panel, WidgetID tree) {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    // The panel is shown before its tree is looked up, and also for an empty ID.
    if (panels && !panels->IsPanelWithWidgetIDShown(panel)) panels->ShowPanelByWidgetID(panel);
    ProjectTVTree t(panel, tree);
    if (!t.IsComplete() || itemID.IsEmpty()) return;
    BringIn(t, itemID, panel, tree);
    if (Holds(t, itemID)) SelectAndShow(t, itemID);
}

void MTButtonEvents::FindAssignedItem() {
    AcquireWaitCursor wait;
    TQuorvane* client = MTTreeClient::Get();
    const PMString selected = MTSessionKeys::GetValue("SelectedItemID");
    // Without a client the reference stays empty: FindItem then shows the content browser and
    // selects nothing.
    const PMString reference = client ? client->GetDataFieldValue(selected, "Item Reference") : PMString();
    FindItem(reference, kCBPanelWidgetID, kCBTreeViewWidgetID);
}

void MTButtonEvents::SelectFrameInTree() {
    AcquireWaitCursor wait;
    TQuorvane* client = MTTreeClient::Get();
    ProjectTVTree t(kMTPanelWidgetID, kMTTreeViewWidgetID);
    if (!client || !t.IsComplete()) return;
    // The layout selection exists only with a front layout view.
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    if (!utils || !utils->GetActiveSelection()) {
        CAlert::InformationAlert("0x149700kNoSelectedFrameInDocStringKey");
        return;
    }
    const UIDList items = HostLayout::GetSelectedItems();
    MTObject labels;
    // The first frame whose ID the server knows decides. If the first of three has no ID and the
    // second is known, the third is not looked at, even when the second cannot be brought into the
    // tree.
    for (int32 i = 0; i < items.Length(); ++i) {
        const PMString id = labels.GetQuorvaneID(items.GetRef(i));
        if (id.IsEmpty() || !client->CheckIfItemExist(id)) continue;
        BringIn(t, id, kMTPanelWidgetID, kMTTreeViewWidgetID);
        if (Holds(t, id)) SelectAndShow(t, id);
        return;
    }
}
