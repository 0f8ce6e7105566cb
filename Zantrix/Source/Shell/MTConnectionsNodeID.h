// MTConnectionsNodeID: one row of the settings dialog's server list. It
// carries the server URL and the row's index: 0 for the list's root, n + 1
// for entry n of the URL list. Two compare by their indexes alone; only
// the URL is streamed. Make them with Create.
#pragma once
#include "NodeID.h"
#include "PMString.h"
#include "ZantrixID.h"

constexpr NodeType kMTConnectionsNodeType = kMTPrefix + 0x0E;

class MTConnectionsNodeID : public NodeIDClass {
public:
    MTConnectionsNodeID(const PMString& url, int32 index) : fURL(url), fIndex(index) {}
    ~MTConnectionsNodeID() override = default;

    NodeType GetNodeType() const override { return kMTConnectionsNodeType; }
    // -1, 0 or 1 by the two indexes; another kind of node ID is ordered by
    // its type.
    int32 Compare(const NodeIDClass* other) const override;
    NodeIDClass* Clone() const override { return new MTConnectionsNodeID(fURL, fIndex); }
    // The URL in the host string's stream form.
    void Read(IPMStream* stream) override;
    void Write(IPMStream* stream) const override;

    const PMString& GetURL() const { return fURL; }
    int32 GetIndex() const { return fIndex; }

    // A node ID holding a new MTConnectionsNodeID.
    static NodeID Create(const PMString& url, int32 index) { return NodeID(new MTConnectionsNodeID(url, index)); }
    // The node's MTConnectionsNodeID; nil for the invalid node ID or another type.
    static const MTConnectionsNodeID* From(const NodeID& node) {
        return node.GetNodeType() == kMTConnectionsNodeType ? static_cast<const MTConnectionsNodeID*>(node.Get()) : nil;
    }

private:
    PMString fURL;
    int32 fIndex;
};
