// ProjectTVDataModel: the tree model of every server tree (the widget's
// IProjectTVDataModel). It owns one node per server ID in a map;
// each node also stands, as a copy, among its parent's held children.
//
// A node is never destroyed while it stands in the tree: a child record
// whose ID the tree already holds (the node being loaded, one of its
// ancestors, an item loaded elsewhere, or an ID listed twice in one answer)
// is left out, so the first node stays with its parent and its loaded
// subtree, and no answer can make a cycle. A record without an ID, or with
// the ID "null", is no node. Removing the root empties the tree. The n-th
// child is the n-th child held.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "IProjectTVDataModel.h"
#include "ProjectTVDataNode.h"

class ProjectTVDataModel : public CPMUnknown<IProjectTVDataModel> {
public:
    explicit ProjectTVDataModel(IPMUnknown* boss) : CPMUnknown<IProjectTVDataModel>(boss) {}
    ~ProjectTVDataModel() override;

    PMString GetRootItemID() const override;
    ProjectTVDataNode* GetNode(const PMString& id) const override;
    ProjectTVDataNode* GetNodeByPath(const PMString& path) const override;
    PMString GetParentItemID(const PMString& id) const override;
    int32 GetChildCount(const PMString& id) override;
    bool16 HasDescendantOfTemplate(const PMString& id, const PMString& templateName) override;
    K2Vector<PMString> GetItemsOfTemplate(const PMString& templateName) override;
    PMString GetNthChildItemID(const PMString& id, int32 n) override;
    int32 GetChildIndexFor(const PMString& parentID, const PMString& childID) override;
    void Rebuild(const PMString& rootID, bool fromWorkBox, bool fromImagesViewer, int32 caller, bool dropOne) override;
    void Rebuild(IDocument* document) override;
    void PrepareNodeForRefresh(const PMString& id) override;
    void UpdateSingleNode(const PMString& id) override;
    void ClearTree() override;
    void ClearTree(K2Vector<PMString> ids) override;
    bool16 IsEmpty() override;
    void GetChildren(const PMString& id) override;
    void TraverseTree(const PMString& id, const PMString& templateName, bool16& found) override;

protected:
    // For a model that makes its nodes itself: enters the node under its ID
    // unless the tree holds that ID already (the node is then dropped);
    // the node entered, or nil.
    ProjectTVDataNode* EnterNode(std::unique_ptr<ProjectTVDataNode> node);
    // The node becomes the root; it must be one the model holds.
    void SetRoot(ProjectTVDataNode* root) { fRoot = root; }

private:
    // Whether the widget carrying the model was found, and whether it is
    // the image viewer's tree.
    bool FindOwnWidget(bool* fromImagesViewer) const;
    // The node's loaded descendants, parents before children.
    std::vector<ProjectTVDataNode*> CollectLoadedDescendants(const ProjectTVDataNode* node) const;
    // Takes the nodes out of the map and destroys them.
    void DestroyNodes(const std::vector<ProjectTVDataNode*>& nodes);
    // GetChildren for a node of this model.
    void LoadChildren(ProjectTVDataNode* node);

    struct IDHash {
        size_t operator()(const PMString& id) const { return std::hash<std::u16string>()(id.GrabUTF16Buffer()); }
    };
    // Hashed: laying out a node looks up each of its children; what is
    // listed from the whole map is put in ID order.
    std::unordered_map<PMString, std::unique_ptr<ProjectTVDataNode>, IDHash> fNodes;
    // Each loaded child's place among its parent's children, so a view
    // finds a node's row without reading all its siblings.
    std::unordered_map<const ProjectTVDataNode*, int32> fChildIndex;
    // The whole path of the child loaded last, against which the paths of
    // its own children are checked.
    ProjectTVDataNode::WholeQVPath fLastPath;
    ProjectTVDataNode* fRoot = nullptr;
};
