/*
 * Resolves a panel ID and a widget ID to a tree's widget and interfaces, and converts between item
 * IDs and the tree's node IDs.
 */
#include "ProjectTVTree.h"

#include "IControlView.h"
#include "IPanelControlData.h"
#include "Panels.h"
#include "ProjectTVNodeID.h"

ProjectTVTree::ProjectTVTree(WidgetID panel, WidgetID tree) {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    // Only a visible panel is accepted, so a hidden panel's tree counts as missing and every
    // member stays null.
    IControlView* panelView = panels ? panels->GetVisiblePanel(panel) : nullptr;
    InterfacePtr<IPanelControlData> data(panelView, IID_IPANELCONTROLDATA);
    widget = data ? data->FindWidget(tree, IPanelControlData::kSearchAllLevels) : nullptr;
    if (!widget) return;
    // Each interface is queried separately and may be null by itself; callers test the ones they
    // use, or IsComplete for all.
    model = InterfacePtr<IProjectTVDataModel>(widget, IID_IPROJECTTVDATAMODEL);
    view = InterfacePtr<ITreeViewMgr>(widget, PMIID(ITreeViewMgr::kDefaultIID));
    selection = InterfacePtr<ITreeViewController>(widget, PMIID(ITreeViewController::kDefaultIID));
}

NodeID ProjectTVNodes::Make(const PMString& itemID) { return ProjectTVNodeID::Create(itemID); }

PMString ProjectTVNodes::ItemOf(const NodeID& node) {
    const ProjectTVNodeID* id = ProjectTVNodeID::From(node);
    return id ? id->GetID() : PMString();
}

PMString ProjectTVNodes::FirstSelected(const ITreeViewController* selection) {
    if (!selection) return PMString();
    const NodeIDList selected = selection->GetSelectedItems();
    // The emptiness test must come first, since front() is undefined on an empty list.
    return selected.empty() ? PMString() : ItemOf(selected.front());
}
