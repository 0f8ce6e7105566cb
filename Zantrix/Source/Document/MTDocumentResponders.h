// The responders to the host's document and place signals:
// - MTDocumentResponder: when a document is created or opened, its
//   observers are attached and the "QuorvaneID" labels of the document, its
//   pages and its page items are emptied (only what is labelled afterwards
//   is linked to the server); before a document closes, the observers are
//   detached.
// - MTReplaceResponder: after a place replaced the content of an image
//   frame that is bound to no server field, the frame's field-binding
//   labels are emptied through the label command.
#pragma once
#include "Documents.h"
#include "Links.h"

class MTDocumentResponder : public CPMUnknown<IResponder> {
public:
    explicit MTDocumentResponder(IPMUnknown* boss) : CPMUnknown<IResponder>(boss) {}
    void Respond(int32 signal, const UIDRef& document) override;
};

class MTReplaceResponder : public CPMUnknown<IPlaceResponder> {
public:
    explicit MTReplaceResponder(IPMUnknown* boss) : CPMUnknown<IPlaceResponder>(boss) {}
    void Respond(const PlaceSignalData& data) override;
    void HandleAfterReplaceSignal(const PlaceSignalData& data);
};
