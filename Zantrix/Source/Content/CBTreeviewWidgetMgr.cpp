/*
 * Supplies what sets the content browser's two trees apart from the other server trees: row
 * layout, node text and icon. Both managers pass through the same two helpers, and the tree's
 * widget ID tells SetIcon which tree to ask for the item's privilege and icon name.
 */
#include "CBTreeviewWidgetMgr.h"

#include "IControlView.h"
#include "InterfaceFactory.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVHelper.h"
#include "WidgetData.h"

namespace {

constexpr RsrcID kItemsNodeWidgetRsrc = 1303;
constexpr RsrcID kFieldsNodeWidgetRsrc = 1302;
constexpr int32 kIconPrivilege = 16;

PMString DisplayName(ProjectTVDataNode* node) {
    PMString text = node ? node->GetDisplayName() : PMString();
    // The name is data from the server, so it must not be looked up as a string key for
    // translation.
    text.SetTranslatable(kFalse);
    return text;
}

void SetIcon(IControlView* iconWidget, const PMString& serverID, WidgetID tree) {
    if (!iconWidget) return;
    // The privilege does not hide the icon; it only chooses between the variants GetIconID knows.
    const bool bit16 = ProjectTVHelper::CheckPrivelege(serverID, kIconPrivilege, kCBPanelWidgetID, tree) != kFalse;
    RsrcID icon = 0;
    ProjectTVWidgetMgr::GetIconID(tree, ProjectTVHelper::GetItemsIcon(serverID, kCBPanelWidgetID, tree), bit16, &icon);
    ProjectTVWidgetMgr::ShowIcon(iconWidget, icon);
}

}  // namespace

void CBTreeviewWidgetMgr::RegisterStyles() { RegisterStyleWidget(kTreeRowStyle, kItemsNodeWidgetRsrc, kMTPluginID); }

PMString CBTreeviewWidgetMgr::SetNodeText(ProjectTVDataNode* node) const { return DisplayName(node); }

void CBTreeviewWidgetMgr::SetIconForContent(IControlView* iconWidget, const PMString& serverID) const {
    SetIcon(iconWidget, serverID, kCBTreeViewWidgetID);
}

void CBFieldsTreeviewWidgetMgr::RegisterStyles() {
    // The style is the one the items tree uses; only the layout resource registered for it
    // differs.
    RegisterStyleWidget(kTreeRowStyle, kFieldsNodeWidgetRsrc, kMTPluginID);
}

PMString CBFieldsTreeviewWidgetMgr::SetNodeText(ProjectTVDataNode* node) const { return DisplayName(node); }

void CBFieldsTreeviewWidgetMgr::SetIconForContent(IControlView* iconWidget, const PMString& serverID) const {
    SetIcon(iconWidget, serverID, kCBFieldsTreeViewWidgetID);
}

HOST_REGISTER_IMPL(CBTreeviewWidgetMgr, kCBTreeviewWidgetMgrImpl)
HOST_REGISTER_IMPL(CBFieldsTreeviewWidgetMgr, kCBFieldsTreeviewWidgetMgrImpl)
