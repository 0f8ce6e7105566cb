/*
 * Gives the rows of a tree view their widget resource, text and icon. The text comes from the node
 * passed in, whereas the icon's node is looked up in the data model by its server ID.
 */
#include "EBTreeviewWidgetMgr.h"

#include "ControlData.h"
#include "IProjectTVDataModel.h"
#include "InterfaceFactory.h"
#include "ProjectTVDataNode.h"
#include "WidgetData.h"

namespace {

constexpr RsrcID kEBNodeWidgetRsrc = 1307;
constexpr int32 kIconPrivilege = 16;

}  // namespace

void EBTreeviewWidgetMgr::RegisterStyles() { RegisterStyleWidget(kTreeRowStyle, kEBNodeWidgetRsrc, kMTPluginID); }

PMString EBTreeviewWidgetMgr::SetNodeText(ProjectTVDataNode* node) const {
    PMString text = node ? node->GetDisplayName() : PMString();
    text.SetTranslatable(kFalse);
    return text;
}

void EBTreeviewWidgetMgr::SetIconForContent(IControlView* iconWidget, const PMString& serverID) const {
    InterfacePtr<IProjectTVDataModel> model(this, UseDefaultIID());
    if (!iconWidget) return;
    const ProjectTVDataNode* node = model ? model->GetNode(serverID) : nil;
    // Tests a single bit: a value of 48 contains 16 and gives true, 32 gives false.
    const bool bit16 = node && (node->GetPrivelege() & kIconPrivilege) == kIconPrivilege;
    RsrcID icon = 0;
    // Without a node, an empty icon name and false are passed on.
    GetIconID(kEBTreeViewWidgetID, node ? node->GetIcon() : PMString(), bit16, &icon);
    ShowIcon(iconWidget, icon);
}

HOST_REGISTER_IMPL(EBTreeviewWidgetMgr, kEBTreeviewWidgetMgrImpl)
