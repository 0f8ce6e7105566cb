/*
 * Orders the rows of the server list and streams their URLs.
 */
#include "MTConnectionsNodeID.h"

#include "IPMStream.h"

int32 MTConnectionsNodeID::Compare(const NodeIDClass* other) const {
    // A nil or lower-typed node sorts before this one (1), a higher-typed node after it (-1).
    if (!other || other->GetNodeType() != kMTConnectionsNodeType)
        return !other || other->GetNodeType() < kMTConnectionsNodeType ? 1 : -1;
    const int32 theirs = static_cast<const MTConnectionsNodeID*>(other)->fIndex;
    return fIndex < theirs ? -1 : fIndex == theirs ? 0 : 1;
}

void MTConnectionsNodeID::Read(IPMStream* stream) { fURL.ReadWrite(stream); }

void MTConnectionsNodeID::Write(IPMStream* stream) const {
    PMString copy(fURL);
    copy.ReadWrite(stream);
}
