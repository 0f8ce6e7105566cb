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
        return CompareIgnoringCase(fID, static_cast<const ProjectTVNodeID*>(other)->fID);
    }
    // PMString::Compare(kFalse, ...) without copying the IDs while they
    // are plain ASCII (a tree view compares node IDs for every row).
    static int32 CompareIgnoringCase(const PMString& a, const PMString& b) {
        const std::u16string& x = a.GrabUTF16Buffer();
        const std::u16string& y = b.GrabUTF16Buffer();
        const size_t common = x.size() < y.size() ? x.size() : y.size();
        for (size_t i = 0; i < common; ++i) {
            char16_t p = x[i], q = y[i];
            if (p >= 0x80 || q >= 0x80) return a.Compare(kFalse, b);
            if (p >= u'A' && p <= u'Z') p = static_cast<char16_t>(p + 32);
            if (q >= u'A' && q <= u'Z') q = static_cast<char16_t>(q + 32);
            if (p != q) return p < q ? -1 : 1;
        }
        // Every character lowers to at least one unit: the longer is later.
        return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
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
