// The document interface of a document's root object (kDocBoss): what
// plug-ins hold a document by. ::GetUIDRef(document) names the document,
// as does GetDocumentRef.
#pragma once
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

class IDocument : public IPMUnknown {
public:
    enum { kDefaultIID = 0xE02 };
    virtual UIDRef GetDocumentRef() const = 0;
    virtual PMString GetDocumentName() const = 0;
};

namespace HostDocuments {
// The document interface of an open document, AddRef'd; nil for anything
// else (a page, a closed document, UIDRef::gNull).
IDocument* QueryDocument(const UIDRef& document);
}  // namespace HostDocuments
