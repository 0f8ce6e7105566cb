// ProjectTVHierarchyAdapter: how the host's tree view of a server tree
// asks for nodes. It answers from the IProjectTVDataModel on its own tree
// widget, found afresh on every call; asking a node's child count makes
// the model fetch the node's children when it holds none. Nodes of
// another type get no parent, no children and index -1.
#pragma once
#include "ITreeViewHierarchyAdapter.h"

class IProjectTVDataModel;

class ProjectTVHierarchyAdapter : public CPMUnknown<ITreeViewHierarchyAdapter> {
public:
    explicit ProjectTVHierarchyAdapter(IPMUnknown* boss) : CPMUnknown<ITreeViewHierarchyAdapter>(boss) {}
    ~ProjectTVHierarchyAdapter() override = default;

    // The model's root; a node with an empty ID for an empty tree.
    NodeID GetRootNode() const override;
    NodeID GetParentNode(const NodeID& node) const override;
    int32 GetNumChildren(const NodeID& node) const override;
    bool16 ShouldAddNthChild(const NodeID& node, const int32& n) const override;
    NodeID GetNthChild(const NodeID& node, const int32& n) const override;
    int32 GetChildIndex(const NodeID& parent, const NodeID& child) const override;
    NodeID GetGenericNodeID() const override;

private:
    // The model on this adapter's widget, AddRef'd; nil when there is none.
    IProjectTVDataModel* QueryModel() const;
};
