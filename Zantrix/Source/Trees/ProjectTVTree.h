// ProjectTVTree: one server tree as the plug-in's code reaches it, named by
// its panel's WidgetID and its own: the tree widget inside the panel
// (searched at every depth), its model, its view manager and its
// selection controller, each null when missing. It holds the interfaces
// for one call. Also the server trees' node IDs as item IDs.
#pragma once
#include "IProjectTVDataModel.h"
#include "ITreeViewController.h"
#include "ITreeViewMgr.h"
#include "NodeID.h"

class IControlView;

struct ProjectTVTree {
    ProjectTVTree(WidgetID panel, WidgetID tree);
    bool IsComplete() const { return widget && model && view && selection; }

    IControlView* widget = nullptr;  // held by its panel
    InterfacePtr<IProjectTVDataModel> model;
    InterfacePtr<ITreeViewMgr> view;
    InterfacePtr<ITreeViewController> selection;
};

namespace ProjectTVNodes {
// The node ID of a server item.
NodeID Make(const PMString& itemID);
// The item of a server tree's node ID; "" for a node of another type.
PMString ItemOf(const NodeID& node);
// The item of the first selected node; "" when none or of another type.
PMString FirstSelected(const ITreeViewController* selection);
}  // namespace ProjectTVNodes
