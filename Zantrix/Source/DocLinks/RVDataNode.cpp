/*
 * Copies a node by running the base class's copy first and then taking over this class's own
 * fields; assigning a node to itself changes nothing.
 */
#include "RVDataNode.h"

RVDataNode::~RVDataNode() = default;

RVDataNode& RVDataNode::operator=(const RVDataNode& other) {
    if (this != &other) deepcopy(other);
    return *this;
}

void RVDataNode::deepcopy(const RVDataNode& other) {
    ProjectTVDataNode::deepcopy(other);
    CopyOwnMembers(other);
}

void RVDataNode::CopyOwnMembers(const RVDataNode& other) {
    RenderingID = other.RenderingID;
    ObjectType = other.ObjectType;
    ItemUIDRef = other.ItemUIDRef;
    IconID = other.IconID;
}
