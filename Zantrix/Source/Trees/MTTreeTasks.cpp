/*
 * Asks the user, tests for a front document and reloads one tree node, keeping no state between
 * calls.
 */
#include "MTTreeTasks.h"

#include "CAlert.h"
#include "MTDocumentContext.h"
#include "ProjectTVTree.h"

namespace MTTreeTasks {

const char kNameLabel[] = "0x149700kMTItemNameStringKey";
const char kDisplayNameLabel[] = "0x149700kMTItemDisplayNameStringKey";

bool Confirm(const PMString& message) {
    return CAlert::ModalAlert(message, PMString("OK"), PMString("Cancel"), PMString(""), 2, 4) == 1;
}

bool HasFrontDocument() { return MTDocumentContext::GetFrontDocument().GetDataBase() != nil; }

void RefreshTreeAt(const PMString& itemID, WidgetID panel, WidgetID tree) {
    ProjectTVTree t(panel, tree);
    if (!t.widget || !t.model || !t.view || itemID.IsEmpty() || !t.model->GetNode(itemID)) return;
    // Drops the loaded descendants and marks the node, so the next child count, at the latest the
    // one below, asks the server again.
    t.model->PrepareNodeForRefresh(itemID);
    t.view->NodeChanged(ProjectTVNodes::Make(itemID), kTrue, kFalse);
    t.model->GetChildCount(itemID);
}

}  // namespace MTTreeTasks
