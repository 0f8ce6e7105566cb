// RVDataNode: a node of the document-links tree. Besides the tree node's
// record it carries the frame's rendering, the node's kind ("Content" for
// an item node, the frame's template name for a frame node, "" for the
// root), the frame's page item and the icon the row shows.
#pragma once
#include "ProjectTVDataNode.h"
#include "UIDRef.h"

class RVDataNode : public ProjectTVDataNode {
public:
    RVDataNode() = default;
    RVDataNode(const RVDataNode& other) : ProjectTVDataNode(other) { CopyOwnMembers(other); }
    RVDataNode& operator=(const RVDataNode& other);
    ~RVDataNode() override;
    using ProjectTVDataNode::deepcopy;
    // The base copy, then the four members of this class.
    virtual void deepcopy(const RVDataNode& other);

    PMString RenderingID;
    PMString ObjectType;
    UIDRef ItemUIDRef;
    int32 IconID = 300;

private:
    void CopyOwnMembers(const RVDataNode& other);
};
