// ZantrixServiceSoapProxy: the client binding of the server's SOAP service.
//
// The proxy is itself the gSOAP context (public base `soap`), so every
// runtime facility (modes, cookies, TLS, faults, memory) is called on it.
// It carries the service's namespace table, remembers the endpoint of the
// last call that named one, and offers each of the 81 operations twice:
// the short form (request, response) and the full form (endpoint, action,
// request, response). A full form returns 0 on success, otherwise the
// runtime's error code; it throws nothing and shows nothing.
//
// Wire form: SOAP 1.2 document/literal in UTF-8, an HTTP(S) POST with its
// Content-Length (the request is written once, into the runtime's store;
// no chunking), no SOAP header, one connection per call unless the context
// is set to keep it. Replies are read leniently: fields in any order, unknown
// elements skipped, missing ones left at their defaults, SOAP 1.1
// envelopes accepted; a request is SOAP 1.2 whatever the reply before it.
//
// A program that links this binding gets the runtime's global namespace
// table from here as well; it must not also compile a generated .nsmap.
#pragma once
#include <cstddef>
#include <cstdio>
#include <iosfwd>
#include "ZantrixServiceConfig.h"
#include "soapH.h"

class ZantrixServiceSoapProxy : public soap {
public:
    // The endpoint used when a call is given none; not owned. Null after
    // construction and after ZantrixServiceSoapProxy_init.
    const char* currentEndpoint;

    // Whether the body of the last call's reply held a SOAP Fault (rather
    // than the response element, another element, or nothing).
    bool lastReplyFault;

    // prefix, URI written, URI also accepted on input; ends with a null row.
    static const struct Namespace namespaces[];

    ZantrixServiceSoapProxy();
    ZantrixServiceSoapProxy(const ZantrixServiceSoapProxy&) = delete;
    ZantrixServiceSoapProxy& operator=(const ZantrixServiceSoapProxy&) = delete;
    virtual ~ZantrixServiceSoapProxy();

    // Sets the input and output modes, forgets the endpoint and hands the
    // namespace table to the runtime.
    virtual void ZantrixServiceSoapProxy_init(soap_mode imode, soap_mode omode);
    // Frees every object and all temporary data of the context; it stays usable.
    virtual void destroy();
    // Back to the state after construction: cookies, TLS settings, endpoint
    // and the last fault are gone.
    virtual void reset();
    virtual void soap_noheader();
    virtual ::SOAP_ENV__Header* soap_header();
    virtual ::SOAP_ENV__Fault* soap_fault();
    virtual const char* soap_fault_string();
    virtual const char* soap_fault_detail();
    virtual int soap_close_socket();
    virtual int soap_force_close_socket();
    virtual void soap_print_fault(FILE* fd);
    virtual void soap_stream_fault(std::ostream& os);
    virtual char* soap_sprint_fault(char* buf, size_t len);

#define ZX_OPERATION(op)                                                 \
    virtual int op(_ns1__##op* request, _ns1__##op##Response& response); \
    virtual int op(const char* endpoint, const char* soapAction, _ns1__##op* request, _ns1__##op##Response& response);
#include "ZantrixServiceOperations.def"
#undef ZX_OPERATION

protected:
    // Called once a call's request has gone out whole, before its reply is
    // read: a caller may do work there that does not need the reply while
    // the server is busy with the request. Does nothing here.
    virtual void WhileReplyAwaited() {}

private:
    // Makes the runtime write the namespace table's own namespaces (SOAP
    // 1.2) again after a reply that was read in others.
    void WriteOwnNamespaces();
    // Whether the last call's reply was read whole: the runtime cleared its
    // scratch data when that reply began and only its reading used it since.
    bool scratchClearedByReply;

    // The one call sequence of every operation. `serialize` marks the body
    // record for output, `put` writes it under the given tag.
    template <class Response, class Serialize, class Put>
    int Call(const char* endpoint, const char* action, const char* defaultAction, const char* requestTag,
             const char* responseTag, Response& response, Serialize serialize, Put put);
};
