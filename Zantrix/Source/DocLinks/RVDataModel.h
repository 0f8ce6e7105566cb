// RVDataModel: the document-links tree's model. Its tree is built from a
// document's field-bound frames, never from the server: a root, one node
// per content item the frames name (in the order the document first names
// them), and under each item one node per frame bound to one of its
// fields (in document order). Item nodes and frame nodes are kept apart:
// an item's node takes the item's ID; a frame's node takes its
// "QuorvaneID" label, or "tempID" and its UID when the label is empty or
// names a node the tree already holds (an item, an earlier frame of the
// same server ID), with "-2", "-3", ... after it should that be held too;
// the root's UUID is never one of them. So every frame has a node of its
// own, and no item is lost or nested in a frame. Nodes never load
// children from the server.
//
// A rebuild makes the root and the item nodes. The links of the frames
// (which item, which ID) are worked out once for each reading of the
// document's records and kept while the document does not change, and a
// frame's node is made when it is first asked for (laid out, looked up,
// updated): so a rebuild costs as much as the items it shows, not the
// frames below them. The children are answered by GetChildCount and
// GetNthChildItemID; no node holds copies of its children.
#pragma once
#include <memory>
#include <unordered_map>

#include "MTDataRefItem.h"
#include "ProjectTVDataModel.h"
#include "RVDataNode.h"

class RVDataModel : public ProjectTVDataModel {
public:
    explicit RVDataModel(IPMUnknown* boss) : ProjectTVDataModel(boss) {}
    ~RVDataModel() override;

    // Replaces the tree by the build from the document; nil empties it.
    void Rebuild(IDocument* document) override;
    using ProjectTVDataModel::Rebuild;
    void UpdateSingleNode(const PMString&) override {}
    void GetChildren(const PMString&) override {}

    ProjectTVDataNode* GetNode(const PMString& id) const override;
    int32 GetChildCount(const PMString& id) override;
    PMString GetNthChildItemID(const PMString& id, int32 n) override;
    int32 GetChildIndexFor(const PMString& parentID, const PMString& childID) override;
    void ClearTree() override;
    void ClearTree(K2Vector<PMString> ids) override;

    // The node of the page item's frame; nil when the tree holds none.
    const RVDataNode* FindFrameNode(const UIDRef& item) const;

private:
    struct Links;
    // The frame node of the record, made now if it was not yet.
    RVDataNode* MakeFrameNode(int32 record) const;

    std::shared_ptr<const Links> fLinks;  // of the last build's records
    // The frame nodes made in this build, by record.
    mutable std::unordered_map<int32, std::unique_ptr<RVDataNode>> fFrames;
};
