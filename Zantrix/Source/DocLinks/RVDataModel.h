// RVDataModel: the document-links tree's model. Its tree is built from a
// document's field-bound frames, never from the server: a root, one node
// per content item the frames name (in the order the document first names
// them), and under each item one node per frame bound to one of its
// fields (in document order). Item nodes and frame nodes are kept apart:
// an item's node takes the item's ID; a frame's node takes its
// "QuorvaneID" label, or "tempID" and its UID when the label is empty or
// names a node the tree already holds (an item, the root, an earlier frame
// of the same server ID), with "-2", "-3", ... after it should that be
// held too. So every frame has a node of its own, and no item is lost or
// nested in a frame. Nodes never load children from the server.
#pragma once
#include "MTDataRefItem.h"
#include "ProjectTVDataModel.h"

class RVDataNode;

class RVDataModel : public ProjectTVDataModel {
public:
    explicit RVDataModel(IPMUnknown* boss) : ProjectTVDataModel(boss) {}
    ~RVDataModel() override = default;

    // Replaces the tree by the build from the document; nil empties it.
    void Rebuild(IDocument* document) override;
    using ProjectTVDataModel::Rebuild;
    void UpdateSingleNode(const PMString&) override {}
    void GetChildren(const PMString&) override {}

    // The node of the page item's frame; nil when the tree holds none.
    const RVDataNode* FindFrameNode(const UIDRef& item) const;

private:
    // The ID of the record's frame node, by the rule above.
    PMString TakeFrameID(const MTDataRefItem& record) const;
};
