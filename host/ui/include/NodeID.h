// Tree nodes are named by node IDs. A tree's code defines its own kind of
// node ID (a NodeIDClass with its own type tag); the host's tree views
// hold them in NodeID, which owns one NodeIDClass, copies it by Clone and
// compares it by Compare. A NodeID that holds nothing is the invalid node
// ID (kInvalidNodeID).
#pragma once
#include <vector>
#include "HostTypes.h"
#include "PMString.h"

class IPMStream;

// The type tag of a kind of node ID; 0 is no type (the invalid node ID).
typedef uint32 NodeType;
constexpr NodeType kInvalidNodeType = 0;

class NodeIDClass {
public:
    virtual ~NodeIDClass() = default;
    virtual NodeType GetNodeType() const = 0;
    // 0 when both name the same node, otherwise below or above 0 by the
    // order of the two. The host calls it only with another of the same type.
    virtual int32 Compare(const NodeIDClass* other) const = 0;
    // A new node ID of the same class naming the same node (owned by the caller).
    virtual NodeIDClass* Clone() const = 0;
    virtual void Read(IPMStream* stream) = 0;
    virtual void Write(IPMStream* stream) const = 0;
    // A text for dumps and messages. The host's default: the text a node
    // ID writes when its stream form is exactly one host string (the
    // string's stream form), otherwise "node of type 0xNNNNNN".
    virtual PMString GetDescription() const;
};

class NodeID {
public:
    constexpr NodeID() = default;
    // Takes ownership of the node ID (nil: the invalid node ID).
    explicit NodeID(NodeIDClass* owned) : fID(owned) {}
    NodeID(const NodeID& other) : fID(other.fID ? other.fID->Clone() : nil) {}
    NodeID(NodeID&& other) noexcept : fID(other.fID) { other.fID = nil; }
    NodeID& operator=(const NodeID& other);
    NodeID& operator=(NodeID&& other) noexcept;
    ~NodeID() { delete fID; }

    bool16 IsValid() const { return fID != nil; }
    // The held node ID (nil for the invalid node ID); the NodeID keeps it.
    const NodeIDClass* Get() const { return fID; }
    NodeIDClass* Get() { return fID; }
    NodeType GetNodeType() const { return fID ? fID->GetNodeType() : kInvalidNodeType; }
    // The order of node IDs: the invalid one first, then by type, then
    // by the class's Compare.
    int32 Compare(const NodeID& other) const;
    bool operator==(const NodeID& other) const { return Compare(other) == 0; }
    bool operator!=(const NodeID& other) const { return Compare(other) != 0; }
    bool operator<(const NodeID& other) const { return Compare(other) < 0; }
    // The held node ID's description; "invalid node" for the invalid one.
    PMString GetDescription() const;

private:
    NodeIDClass* fID = nil;
};

inline const NodeID kInvalidNodeID;

typedef std::vector<NodeID> NodeIDList;

namespace HostNodeIDs {
// Reads a node ID of the generic node ID's class from the stream form of
// one host string (the text as the node ID's Read expects it): a node ID
// of that class naming `text`. The invalid node ID when the generic one is.
NodeID MakeFromText(const NodeID& generic, const PMString& text);
}  // namespace HostNodeIDs
