/*
 * Answers the document interface from the object it sits on: the reference is derived from that
 * object, and the name is looked up through that reference on each call, so the class holds no
 * state of its own.
 */
#include "IDocument.h"

#include "Documents.h"
#include "HostRegistration.h"

namespace {

class HostDocument : public CPMUnknown<IDocument> {
public:
    explicit HostDocument(IPMUnknown* boss) : CPMUnknown<IDocument>(boss) {}
    UIDRef GetDocumentRef() const override { return ::GetUIDRef(this); }
    PMString GetDocumentName() const override { return HostDocuments::GetName(::GetUIDRef(this)); }
};

}  // namespace

namespace HostDocuments {
IDocument* QueryDocument(const UIDRef& document) {
    // Tested first, so the cast below is reached only for a reference that IsDocument accepts.
    if (!IsDocument(document)) return nil;
    return static_cast<IDocument*>(document.Instantiate(PMIID(IDocument::kDefaultIID)));
}
}  // namespace HostDocuments

ErrorCode RegisterHostDocumentInterface() { return RegisterHostImpl<HostDocument>(kHostDocumentImpl); }
