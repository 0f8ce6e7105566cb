// The tool tip of the project tree's nodes: the node that a node widget
// shows, looked up in the project panel's tree, gives its template and its
// ToolTip field to MTTipHandler. Installed when the plug-in loads.
#include "IControlView.h"
#include "IProjectTVDataModel.h"
#include "IPanelControlData.h"
#include "MTTipHandler.h"
#include "Panels.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVNodeID.h"
#include "TreeViewWidgetMgr.h"
#include "ZantrixID.h"

namespace {

bool FindProjectTreeNode(IPMUnknown* nodeWidget, MTTipHandler::NodeTipFields* fields) {
    InterfacePtr<ITreeNodeIDData> nodeData(nodeWidget, IID_ITREENODEIDDATA);
    if (!nodeData) return false;
    const ProjectTVNodeID* node = ProjectTVNodeID::From(nodeData->Get());
    if (!node) return false;
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kMTPanelWidgetID));
    InterfacePtr<IPanelControlData> widgets(panel, IID_IPANELCONTROLDATA);
    IControlView* tree = widgets ? widgets->FindWidget(kMTTreeViewWidgetID, IPanelControlData::kSearchAllLevels) : nil;
    InterfacePtr<IProjectTVDataModel> model(tree, IID_IPROJECTTVDATAMODEL);
    const ProjectTVDataNode* found = model ? model->GetNode(node->GetID()) : nil;
    if (!found) return false;
    fields->templateName = found->GetMaster();
    fields->toolTip = found->GetToolTip();
    return true;
}

const MTTipHandler::NodeSource gInstalled = MTTipHandler::SetProjectTreeNodeSource(&FindProjectTreeNode);

}  // namespace
