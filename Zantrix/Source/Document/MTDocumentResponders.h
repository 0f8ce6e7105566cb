// The responders to the host's document and place signals, and the
// service providers that name the signals each serves:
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
#include "ServiceProviders.h"

// "Document Responder Service": the signals after a document was created
// or opened and before it closes.
class MTDocumentServiceProvider : public CServiceProvider {
public:
    explicit MTDocumentServiceProvider(IPMUnknown* boss);
    ~MTDocumentServiceProvider() override {}
    void GetName(PMString* name) override;
    ServiceID GetServiceID() override;
    bool16 IsDefaultServiceProvider() override { return kFalse; }
    int32 GetInstantiationPolicy() override { return 0; }
    bool16 HasMultipleIDs() const override { return kTrue; }
    void GetServiceIDs(K2Vector<ServiceID>& serviceIDs) override;

private:
    K2Vector<ServiceID> fServiceIDs;
};

// "Replace Responder Service": the signal after a place replaced a
// frame's content.
class MTReplaceServiceProvider : public CServiceProvider {
public:
    explicit MTReplaceServiceProvider(IPMUnknown* boss);
    ~MTReplaceServiceProvider() override {}
    void GetName(PMString* name) override;
    ServiceID GetServiceID() override;
    bool16 IsDefaultServiceProvider() override { return kFalse; }
    int32 GetInstantiationPolicy() override { return 0; }
    bool16 HasMultipleIDs() const override { return kTrue; }
    void GetServiceIDs(K2Vector<ServiceID>& serviceIDs) override;

private:
    K2Vector<ServiceID> fServiceIDs;
};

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
