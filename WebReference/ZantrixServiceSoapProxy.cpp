#include "ZantrixServiceSoapProxy.h"

#include <cstring>
#include <ostream>

// The rows of the service's namespace table. The first row names the SOAP
// 1.2 envelope, so the runtime writes SOAP 1.2; the third column lets SOAP
// 1.1 envelopes and other schema years in on input.
#define ZX_NAMESPACE_ROWS                                                                                           \
    {"SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope", "http://schemas.xmlsoap.org/soap/envelope/", NULL},     \
        {"SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding", "http://schemas.xmlsoap.org/soap/encoding/", NULL}, \
        {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", NULL},       \
        {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", NULL},                         \
        {"ns1", ZX_SERVICE_NAMESPACE, NULL, NULL}, {                                                                \
        NULL, NULL, NULL, NULL                                                                                      \
    }

const struct Namespace ZantrixServiceSoapProxy::namespaces[] = {ZX_NAMESPACE_ROWS};

// The runtime's default table, for contexts made outside the proxy.
SOAP_NMAC struct Namespace namespaces[] = {ZX_NAMESPACE_ROWS};

ZantrixServiceSoapProxy::ZantrixServiceSoapProxy()
    : soap(0, 0), currentEndpoint(NULL), lastReplyFault(false), scratchClearedByReply(false) {
    ZantrixServiceSoapProxy_init(0, 0);
}

ZantrixServiceSoapProxy::~ZantrixServiceSoapProxy() {
    ::soap_delete(this, NULL);
    ::soap_end(this);
}

void ZantrixServiceSoapProxy::ZantrixServiceSoapProxy_init(soap_mode imode, soap_mode omode) {
    soap_imode(this, imode);
    soap_omode(this, omode);
    currentEndpoint = NULL;
    soap_set_namespaces(this, namespaces);
}

void ZantrixServiceSoapProxy::destroy() {
    ::soap_delete(this, NULL);
    ::soap_end(this);
}

void ZantrixServiceSoapProxy::reset() {
    destroy();
    ::soap_done(this);
    ::soap_initialize(this);
    ZantrixServiceSoapProxy_init(0, 0);
}

void ZantrixServiceSoapProxy::soap_noheader() { this->header = NULL; }

::SOAP_ENV__Header* ZantrixServiceSoapProxy::soap_header() { return this->header; }

::SOAP_ENV__Fault* ZantrixServiceSoapProxy::soap_fault() { return this->fault; }

const char* ZantrixServiceSoapProxy::soap_fault_string() {
    const char** text = ::soap_faultstring(this);
    return text ? *text : NULL;
}

const char* ZantrixServiceSoapProxy::soap_fault_detail() {
    const char** text = ::soap_faultdetail(this);
    return text ? *text : NULL;
}

int ZantrixServiceSoapProxy::soap_close_socket() { return ::soap_closesock(this); }

int ZantrixServiceSoapProxy::soap_force_close_socket() { return ::soap_force_closesock(this); }

void ZantrixServiceSoapProxy::soap_print_fault(FILE* fd) { ::soap_print_fault(this, fd); }

void ZantrixServiceSoapProxy::soap_stream_fault(std::ostream& os) { ::soap_stream_fault(this, os); }

char* ZantrixServiceSoapProxy::soap_sprint_fault(char* buf, size_t len) { return ::soap_sprint_fault(this, buf, len); }

void ZantrixServiceSoapProxy::WriteOwnNamespaces() {
    // Reading a reply, the runtime takes a namespace that a row accepts on
    // input besides its own (the SOAP 1.1 envelope, another schema year) as
    // the one it writes from then on, and its SOAP version with it. The
    // table is handed over again only then, so that every request is
    // written as the table says: SOAP 1.2.
    bool own = this->local_namespaces != NULL && this->version == 2;
    for (const struct Namespace* row = this->local_namespaces; own && row->id; ++row)
        own = row->out == NULL || (row->ns != NULL && std::strcmp(row->out, row->ns) == 0);
    if (!own) soap_set_namespaces(this, namespaces);
}

namespace {
// Whether a qualified tag names a Fault element.
bool IsFaultTag(const char* tag) {
    const char* colon = std::strrchr(tag, ':');
    return std::strcmp(colon ? colon + 1 : tag, "Fault") == 0;
}
}  // namespace

template <class Response, class Serialize, class Put>
int ZantrixServiceSoapProxy::Call(const char* endpoint, const char* action, const char* defaultAction,
                                  const char* requestTag, const char* responseTag, Response& response,
                                  Serialize serialize, Put put) {
    if (endpoint)
        currentEndpoint = endpoint;
    else if (!currentEndpoint)
        currentEndpoint = ZX_SERVICE_DEFAULT_ENDPOINT;
    if (!action) action = defaultAction;
    lastReplyFault = false;
    WriteOwnNamespaces();

    // The runtime clears its scratch data (and its fixed-size hash tables)
    // when a message begins and again when a reply begins to arrive. After
    // a call whose reply was read whole only that reading used them since,
    // and the next reply clears them again: the call begins with what the
    // runtime's begin resets besides that clear. After any other call (a
    // fault, a failure part-way) the whole begin runs.
    if (scratchClearedByReply) {
        this->error = SOAP_OK;
        if (!this->keep_alive) this->bufidx = this->buflen = 0;
        this->mode = 0;
        this->encoding = 0;
        this->part = SOAP_END;
        this->peeked = 0;
        this->ahead = 0;
        this->level = 0;
    } else {
        ::soap_begin(this);
    }
    scratchClearedByReply = false;
    this->encodingStyle = NULL;  // literal
    ::soap_serializeheader(this);
    serialize();

    // The request is written once, into the runtime's store, and sent with
    // its length. The runtime drops the store mode from the output mode
    // after a reply, so it is set for each call. Messages are plain trees
    // both ways (document/literal has no id/href references), which spares
    // the runtime its reference bookkeeping of the store.
    this->omode = (this->omode & ~SOAP_IO) | SOAP_IO_STORE | SOAP_XML_TREE;
    this->imode |= SOAP_XML_TREE;
    if (::soap_begin_count(this) || ::soap_end_count(this)) return this->error;

    if (::soap_connect(this, ::soap_extend_url(this, currentEndpoint, NULL), action) ||
        ::soap_envelope_begin_out(this) || ::soap_putheader(this) || ::soap_body_begin_out(this) || put(requestTag) ||
        ::soap_body_end_out(this) || ::soap_envelope_end_out(this) || ::soap_end_send(this))
        return ::soap_closesock(this);
    WhileReplyAwaited();

    response.soap_default(this);
    if (::soap_begin_recv(this) || ::soap_envelope_begin_in(this) || ::soap_recv_header(this) ||
        ::soap_body_begin_in(this))
        return ::soap_closesock(this);
    response.soap_get(this, responseTag, NULL);
    if (this->error) {
        lastReplyFault = this->error == SOAP_TAG_MISMATCH && IsFaultTag(this->tag);
        // The runtime lets an empty body pass; without the response element
        // the reply is a sender fault all the same.
        const int noElement = this->error == SOAP_NO_TAG;
        if (::soap_recv_fault(this, 0) == SOAP_OK && noElement) {
            ::soap_set_sender_error(this, "The reply holds no response element", NULL, SOAP_NO_TAG);
            ::soap_closesock(this);
        }
        return this->error;
    }
    if (::soap_body_end_in(this) || ::soap_envelope_end_in(this) || ::soap_end_recv(this))
        return ::soap_closesock(this);
    scratchClearedByReply = true;
    return ::soap_closesock(this);
}

// The body record __ns1__<op> holds only the request pointer and writes no
// element of its own: the leading "-" of the tag makes the request the
// body's element.
#define ZX_OPERATION(op)                                                                                  \
    int ZantrixServiceSoapProxy::op(_ns1__##op* request, _ns1__##op##Response& response) {                \
        return op(NULL, NULL, request, response);                                                         \
    }                                                                                                     \
    int ZantrixServiceSoapProxy::op(const char* endpoint, const char* soapAction, _ns1__##op* request,    \
                                    _ns1__##op##Response& response) {                                     \
        struct __ns1__##op body;                                                                          \
        body.ns1__##op = request;                                                                         \
        return Call(                                                                                      \
            endpoint, soapAction, ZX_SERVICE_NAMESPACE #op, "-ns1:" #op, "ns1:" #op "Response", response, \
            [&] { ::soap_serialize___ns1__##op(this, &body); },                                           \
            [&](const char* tag) { return ::soap_put___ns1__##op(this, &body, tag, ""); });               \
    }
#include "ZantrixServiceOperations.def"
#undef ZX_OPERATION
