#include "RVTreeviewWidgetMgr.h"

#include "InterfaceFactory.h"
#include "IProjectTVDataModel.h"
#include "RVDataNode.h"
#include "WidgetData.h"

namespace {
constexpr RsrcID kRVNodeWidgetRsrc = 1308;
}  // namespace

void RVTreeviewWidgetMgr::RegisterStyles() { RegisterStyleWidget(kTreeRowStyle, kRVNodeWidgetRsrc, kMTPluginID); }

PMString RVTreeviewWidgetMgr::SetNodeText(ProjectTVDataNode* node) const {
    PMString text = node ? node->GetDisplayName() : PMString();
    text.SetTranslatable(kFalse);
    return text;
}

void RVTreeviewWidgetMgr::SetIconForContent(IControlView* iconWidget, const PMString& serverID) const {
    if (!iconWidget) return;
    // The model of the tree this manager fills (a search of the panel per
    // row would cost in proportion to the rows already laid out).
    InterfacePtr<IProjectTVDataModel> model(this, UseDefaultIID());
    const auto* node = dynamic_cast<const RVDataNode*>(model ? model->GetNode(serverID) : nullptr);
    ShowIcon(iconWidget, node ? node->IconID : 0);
}

bool16 RVTreeviewWidgetMgr::ApplyDataToWidget(const NodeID& node, IPanelControlData* widget, int32) const {
    // The rows show their texts whether or not a user is logged on.
    FillNodeWidget(node, widget, false);
    return kTrue;
}

HOST_REGISTER_IMPL(RVTreeviewWidgetMgr, kRVTreeviewWidgetMgrImpl)
