/*
 * Gives tree nodes value semantics: a NodeID owns one NodeIDClass object, cloned on copy and
 * handed over on move. Descriptions and nodes made from text both go through the node's own stream
 * format.
 */
#include "NodeID.h"

#include "IPMStream.h"
#include "UIEvents.h"

PMString NodeIDClass::GetDescription() const {
    MemoryWriteStream out;
    Write(&out);
    MemoryReadStream in(out.Bytes());
    PMString text;
    text.ReadWrite(&in);
    // The text is used only if the node's bytes are exactly one string; leftover bytes or a failed
    // read fall back to the type.
    if (!in.Failed() && in.AtEnd()) {
        text.SetTranslatable(kFalse);
        return text;
    }
    PMString other(("node of type " + FormatID(GetNodeType())).c_str());
    other.SetTranslatable(kFalse);
    return other;
}

NodeID& NodeID::operator=(const NodeID& other) {
    if (this != &other) {
        // Clone before deleting, in case the other node depends on the object being released.
        NodeIDClass* copy = other.fID ? other.fID->Clone() : nil;
        delete fID;
        fID = copy;
    }
    return *this;
}

NodeID& NodeID::operator=(NodeID&& other) noexcept {
    if (this != &other) {
        delete fID;
        fID = other.fID;
        other.fID = nil;
    }
    return *this;
}

int32 NodeID::Compare(const NodeID& other) const {
    // An empty node sorts before a filled one (0 - 1 = -1), and two empty ones are equal.
    if (!fID || !other.fID) return (fID ? 1 : 0) - (other.fID ? 1 : 0);
    const NodeType mine = fID->GetNodeType(), theirs = other.fID->GetNodeType();
    if (mine != theirs) return mine < theirs ? -1 : 1;
    const int32 order = fID->Compare(other.fID);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

PMString NodeID::GetDescription() const {
    if (fID) return fID->GetDescription();
    PMString none("invalid node");
    none.SetTranslatable(kFalse);
    return none;
}

namespace HostNodeIDs {

NodeID MakeFromText(const NodeID& generic, const PMString& text) {
    if (!generic.IsValid()) return NodeID();
    MemoryWriteStream out;
    PMString copy(text);
    copy.ReadWrite(&out);
    MemoryReadStream in(out.Bytes());
    // The copy supplies the node type; reading then replaces its content, leaving the generic node
    // untouched.
    NodeID made(generic);
    made.Get()->Read(&in);
    return made;
}

}  // namespace HostNodeIDs
