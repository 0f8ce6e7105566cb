// RVDataModel: the document-links tree's model. Its tree is built from a
// document's field-bound frames, never from the server: a root, one node
// per content item the frames name (in the order the document first names
// them), and under each item one node per frame bound to one of its
// fields (in document order). A frame's node ID is its "QuorvaneID"
// label, or "tempID" and its UID when the label is empty or names a node
// the tree already holds (a second frame of one server ID, or an item's
// ID), so every frame has a node of its own. Nodes never load children
// from the server.
#pragma once
#include "ProjectTVDataModel.h"

class RVDataModel : public ProjectTVDataModel {
public:
    explicit RVDataModel(IPMUnknown* boss) : ProjectTVDataModel(boss) {}
    ~RVDataModel() override = default;

    // Replaces the tree by the build from the document; nil empties it.
    void Rebuild(IDocument* document) override;
    using ProjectTVDataModel::Rebuild;
    void UpdateSingleNode(const PMString&) override {}
    void GetChildren(const PMString&) override {}
};
