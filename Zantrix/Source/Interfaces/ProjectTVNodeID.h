// ProjectTVNodeID: the node ID of every server tree. It carries one server
// item ID; two compare equal when their IDs do, ignoring case. Its node
// type is kProjectTVNodeType: whoever gets a node from a server tree
// checks the type (From) before reading the ID. Make them with Create.
#pragma once
#include "IPMStream.h"
#include "NodeID.h"
#include "PMString.h"
#include "ZantrixID.h"

constexpr NodeType kProjectTVNodeType = kMTPrefix + 0x03;

class ProjectTVNodeID : public NodeIDClass {
public:
    explicit ProjectTVNodeID(const PMString& id = PMString()) : fID(id) {}
    ~ProjectTVNodeID() override = default;

    NodeType GetNodeType() const override { return kProjectTVNodeType; }
    // The host's string order of the two IDs, ignoring case; another kind
    // of node ID is ordered by its type.
    int32 Compare(const NodeIDClass* other) const override {
        if (!other || other->GetNodeType() != kProjectTVNodeType)
            return !other || other->GetNodeType() < kProjectTVNodeType ? 1 : -1;
        return fID.Compare(kFalse, static_cast<const ProjectTVNodeID*>(other)->fID);
    }
    NodeIDClass* Clone() const override { return new ProjectTVNodeID(fID); }
    // The ID in the host string's stream form.
    void Read(IPMStream* stream) override { fID.ReadWrite(stream); }
    void Write(IPMStream* stream) const override {
        PMString copy(fID);
        copy.ReadWrite(stream);
    }

    const PMString& GetID() const { return fID; }

    // A node ID holding a new ProjectTVNodeID with the server ID.
    static NodeID Create(const PMString& id) { return NodeID(new ProjectTVNodeID(id)); }
    // The node's ProjectTVNodeID; nil for the invalid node ID or another type.
    static const ProjectTVNodeID* From(const NodeID& node) {
        return node.GetNodeType() == kProjectTVNodeType ? static_cast<const ProjectTVNodeID*>(node.Get()) : nil;
    }

private:
    PMString fID;
};
