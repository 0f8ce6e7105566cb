#include "RVWidgetHelper.h"

#include "IDocument.h"
#include "MTButtonRoutes.h"
#include "MTPanelRegistry.h"
#include "MTSessionKeys.h"
#include "ProjectTVHelper.h"
#include "RVButtonEvents.h"
#include "RVDataNode.h"
#include "TGeneric.h"

void RVWidgetHelper::EnableControlsOfSelectedItem() {
    const PMString id = ProjectTVHelper::GetSelectedTreeItemId(kRVPanelWidgetID, kRVTreeViewWidgetID);
    if (id.IsEmpty()) {
        TGeneric::EnableControl(kRVLoadButtonWidgetID, 0, kRVPanelWidgetID);
        return;
    }
    const auto* node =
        dynamic_cast<const RVDataNode*>(ProjectTVHelper::GetDataNode(id, kRVPanelWidgetID, kRVTreeViewWidgetID));
    if (node) EnableControlsOfMaster(node->ObjectType);
}

void RVWidgetHelper::EnableControlsOfMaster(const PMString& kind) {
    const bool on = !MTSessionKeys::GetValue("Username").IsEmpty() && !kind.IsEmpty();
    TGeneric::EnableControl(kRVLoadButtonWidgetID, on ? 1 : 0, kRVPanelWidgetID);
}

namespace {
// The panel's refresh always shows the front document, whatever the item.
void RefreshDocumentLinks(const PMString&) {
    InterfacePtr<IDocument> front(RVButtonEvents::QueryFrontDocument());
    RVButtonEvents::RefreshProjectContext(front);
}
const MTDocumentLinksCommands kLinksCommands = {&RVButtonEvents::SelectFrameInTree, &RVButtonEvents::LoadItem};

struct InstallLinksCommands {
    InstallLinksCommands() { SetDocumentLinksCommands(&kLinksCommands); }
} gInstallLinksCommands;

}  // namespace

MT_REGISTER_PANEL(DocumentLinksPanel, kRVPanelWidgetID, &RefreshDocumentLinks, &RVWidgetHelper::EnableControlsOfMaster,
                  &RVWidgetHelper::EnableControlsOfSelectedItem)
