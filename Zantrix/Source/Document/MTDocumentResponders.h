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

// A service provider of the plug-in's responders: its name (a string key)
// and the signals it serves (a constant list, at least one), in the order
// given. A responder's boss is made for every signal it is sent, and this
// with it: the list is not copied.
class MTServiceProvider : public CServiceProvider {
public:
    template <size_t N>
    MTServiceProvider(IPMUnknown* boss, const char* name, const ServiceID (&serviceIDs)[N])
        : CServiceProvider(boss), fName(name), fServiceIDs(serviceIDs), fServiceIDCount(N) {}
    ~MTServiceProvider() override {}
    void GetName(PMString* name) override;
    ServiceID GetServiceID() override { return fServiceIDs[0]; }
    bool16 IsDefaultServiceProvider() override { return kFalse; }
    int32 GetInstantiationPolicy() override { return 0; }
    bool16 HasMultipleIDs() const override { return kTrue; }
    void GetServiceIDs(K2Vector<ServiceID>& serviceIDs) override;

private:
    const char* fName;
    const ServiceID* fServiceIDs;
    size_t fServiceIDCount;
};

// "Document Responder Service": the signals after a document was created
// or opened and before it closes.
class MTDocumentServiceProvider : public MTServiceProvider {
public:
    explicit MTDocumentServiceProvider(IPMUnknown* boss);
};

// "Replace Responder Service": the signal after a place replaced a
// frame's content.
class MTReplaceServiceProvider : public MTServiceProvider {
public:
    explicit MTReplaceServiceProvider(IPMUnknown* boss);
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
