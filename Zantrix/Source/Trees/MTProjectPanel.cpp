// The project panel joins the shell's panel registry: its refresh is the
// project tree's, and its enabling is the main panel's button table with
// every button whose command is not built left disabled. The table's
// questions about the selected item are answered by the project tree.
#include "MTButtonEvents.h"
#include "MTButtonRoutes.h"
#include "MTPanelRegistry.h"
#include "MTWidgetHelper.h"
#include "ProjectTVHelper.h"

namespace {

void EnableProjectPanel(const PMString& templateName) {
    MTWidgetHelper::EnableControlsOfMaster(templateName);
    MTButtonRoutes::DisableButtonsWithoutCommand(kMTPanelWidgetID);
}

bool HasDescendantOfTemplate(const PMString& item, const PMString& templateName, WidgetID panel, WidgetID tree) {
    return ProjectTVHelper::HasDescendantOfTemplate(item, templateName, panel, tree) != kFalse;
}

const MTTreeQueries kProjectTreeQueries = {
    &ProjectTVHelper::GetSelectedTreeItemId, &ProjectTVHelper::GetParentID,   &ProjectTVHelper::GetItemsMasterName,
    &ProjectTVHelper::GetItemsName,          &ProjectTVHelper::GetChildCount, &HasDescendantOfTemplate,
};

struct InstallTreeQueries {
    InstallTreeQueries() { MTWidgetHelper::SetTreeQueries(&kProjectTreeQueries); }
} gInstallTreeQueries;

}  // namespace

MT_REGISTER_PANEL(ProjectPanel, kMTPanelWidgetID, &MTButtonEvents::RefreshProjectContext, &EnableProjectPanel, nullptr)
