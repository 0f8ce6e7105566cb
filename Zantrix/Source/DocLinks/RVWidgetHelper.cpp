#include "RVWidgetHelper.h"

#include "IDocument.h"
#include "MTButtonRoutes.h"
#include "MTPanelRegistry.h"
#include "MTServerTree.h"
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
void RefreshFrontDocument() {
    InterfacePtr<IDocument> front(RVButtonEvents::QueryFrontDocument());
    RVButtonEvents::RefreshProjectContext(front);
}
void RefreshDocumentLinks(const PMString&) { RefreshFrontDocument(); }

const MTDocumentLinksCommands kLinksCommands = {&RVButtonEvents::SelectFrameInTree, &RVButtonEvents::LoadItem,
                                                &RVButtonEvents::SelectNodeFrames};

// The panel's tasks for the dispatcher and the trees' double click, and
// its refresh for the document objects' loads and saves, installed when
// the panel's part is loaded.
struct InstallLinksCommands {
    InstallLinksCommands() {
        SetDocumentLinksCommands(&kLinksCommands);
        MTServerTreeLookup lookup = GetServerTreeLookup();
        lookup.refreshDocumentLinks = &RefreshFrontDocument;
        SetServerTreeLookup(lookup);
    }
} gInstallLinksCommands;

}  // namespace

MT_REGISTER_PANEL(DocumentLinksPanel, kRVPanelWidgetID, &RefreshDocumentLinks, &RVWidgetHelper::EnableControlsOfMaster,
                  &RVWidgetHelper::EnableControlsOfSelectedItem)
