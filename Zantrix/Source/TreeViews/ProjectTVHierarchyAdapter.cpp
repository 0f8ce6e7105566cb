/*
 * Translates between the tree view's NodeID handles and the item ID strings of the data model on
 * the same boss object. The queries that need data unwrap the node to a ProjectTVNodeID, ask the
 * model by ID, and wrap an ID that comes back in a new node. No answer is cached here, so each one
 * follows the model's present state.
 */
#include "ProjectTVHierarchyAdapter.h"

#include "IProjectTVDataModel.h"
#include "InterfaceFactory.h"
#include "ProjectTVNodeID.h"

IProjectTVDataModel* ProjectTVHierarchyAdapter::QueryModel() const {
    // The reference gained here is given up by the InterfacePtr each caller builds from the
    // result; a plain pointer kept instead would leak it.
    return static_cast<IProjectTVDataModel*>(QueryInterface(IID_IPROJECTTVDATAMODEL));
}

NodeID ProjectTVHierarchyAdapter::GetRootNode() const {
    InterfacePtr<IProjectTVDataModel> model(QueryModel());
    return ProjectTVNodeID::Create(model ? model->GetRootItemID() : PMString());
}

NodeID ProjectTVHierarchyAdapter::GetParentNode(const NodeID& node) const {
    const ProjectTVNodeID* id = ProjectTVNodeID::From(node);
    InterfacePtr<IProjectTVDataModel> model(QueryModel());
    // The root test ignores case, so an ID that differs from the root's only in case still ends
    // the climb towards the parent.
    if (!id || !model || ProjectTVNodeID::CompareIgnoringCase(id->GetID(), model->GetRootItemID()) == 0)
        return NodeID();
    return ProjectTVNodeID::Create(model->GetParentItemID(id->GetID()));
}

int32 ProjectTVHierarchyAdapter::GetNumChildren(const NodeID& node) const {
    const ProjectTVNodeID* id = ProjectTVNodeID::From(node);
    InterfacePtr<IProjectTVDataModel> model(QueryModel());
    return id && model ? model->GetChildCount(id->GetID()) : 0;
}

bool16 ProjectTVHierarchyAdapter::ShouldAddNthChild(const NodeID&, const int32&) const { return kTrue; }

NodeID ProjectTVHierarchyAdapter::GetNthChild(const NodeID& node, const int32& n) const {
    const ProjectTVNodeID* id = ProjectTVNodeID::From(node);
    InterfacePtr<IProjectTVDataModel> model(QueryModel());
    if (!id || !model) return NodeID();
    return ProjectTVNodeID::Create(model->GetNthChildItemID(id->GetID(), n));
}

int32 ProjectTVHierarchyAdapter::GetChildIndex(const NodeID& parent, const NodeID& child) const {
    const ProjectTVNodeID* p = ProjectTVNodeID::From(parent);
    const ProjectTVNodeID* c = ProjectTVNodeID::From(child);
    InterfacePtr<IProjectTVDataModel> model(QueryModel());
    return p && c && model ? model->GetChildIndexFor(p->GetID(), c->GetID()) : -1;
}

NodeID ProjectTVHierarchyAdapter::GetGenericNodeID() const { return ProjectTVNodeID::Create(PMString()); }

HOST_REGISTER_IMPL(ProjectTVHierarchyAdapter, kProjectTVHierarchyAdapterImpl)
