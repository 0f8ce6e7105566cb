#include "ServiceConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "ClientConnection.h"
#include "FixtureFiles.h"
#include "PageComposer.h"
#include "RequestLog.h"
#include "ZantrixServer.h"
#include "ZantrixServiceConfig.h"
#include "soapH.h"

// The service's WSDL, compiled in (ServiceWsdl.cpp, made from the binding's).
extern const unsigned char kServiceWsdl[];
extern const std::size_t kServiceWsdlSize;

namespace {

// The service's address in the WSDL as the binding writes it, and its path.
const char kWsdlAddress[] = "http://localhost/tessavo/services/zantrixservice.asmx";
const char kServicePath[] = "tessavo/services/zantrixservice.asmx";

// The most read of a request without a session: a log-in is far smaller.
constexpr uint64_t kOpenRequestBytes = 64 * 1024;

// The most requests a kept-alive connection carries.
constexpr int kMaxRequestsPerConnection = 100;

// The service's namespace table with the SOAP 1.1 envelope written, for a
// scripted answer in SOAP 1.1.
const struct Namespace kSoap11Namespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/2003/05/soap-envelope", NULL},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/2003/05/soap-encoding", NULL},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", NULL},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", NULL},
    {"ns1", ZX_SERVICE_NAMESPACE, NULL, NULL},
    {NULL, NULL, NULL, NULL}};

// Whether the request path asks for the WSDL: a query of "wsdl" (any case).
bool AsksForWsdl(const char* path) {
    const std::string p = path ? path : "";
    const size_t query = p.find('?');
    if (query == std::string::npos) return false;
    std::string q = p.substr(query + 1);
    for (char& c : q) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return q == "wsdl";
}

// The server's change-password page (its path after the base URL), a
// plain page: the stand-in keeps no passwords to change.
const char kChangePasswordPath[] = "/quorvane/login/changepassword.aspx";
const char kChangePasswordPage[] =
    "<!DOCTYPE html>\n<html><head><title>Change password</title></head>"
    "<body><h1>Change password</h1><p>Passwords of this server are set in its fixture.</p></body></html>\n";

bool AsksForChangePasswordPage(const char* path) {
    const std::string p = path ? path : "";
    return p.substr(0, p.find('?')) == kChangePasswordPath;
}

// ---- text conversions: the binding's wide strings hold UTF-32.
// A request's text becomes UTF-8 here, at the door: what is not a Unicode
// scalar value (a lone surrogate such as &#xD800;, a value above U+10FFFF)
// becomes U+FFFD, so the store, its log and its saved fixture hold valid
// UTF-8 only.
std::string U(const std::wstring& w) {
    std::string out;
    for (wchar_t wc : w) {
        uint32_t c = static_cast<uint32_t>(wc);
        if ((c >= 0xD800 && c <= 0xDFFF) || c >= 0x110000) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring W(const std::string& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t c = b;
        size_t n = 1;
        if (b >= 0xF0)
            c = b & 0x07, n = 4;
        else if (b >= 0xE0)
            c = b & 0x0F, n = 3;
        else if (b >= 0xC0)
            c = b & 0x1F, n = 2;
        if (i + n > s.size()) break;
        for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += static_cast<wchar_t>(c);
        i += n;
    }
    return out;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    if (separator.empty()) {
        out.push_back(text);
        return out;
    }
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
}

std::string Bytes(const xsd__base64Binary* data) {
    return data && data->__ptr && data->__size > 0
               ? std::string(reinterpret_cast<const char*>(data->__ptr), static_cast<size_t>(data->__size))
               : std::string();
}

// ---- results: what an operation computed, or a scripted text.
void Set(std::wstring& out, const std::string& value) { out = W(value); }
void Set(int& out, int value) { out = value; }
void Set(bool& out, bool value) { out = value; }
void Set(std::string& out, const std::string& value) { out = value; }  // an empty response
void SetText(std::wstring& out, const std::string& text) { out = W(text); }
void SetText(std::string& out, const std::string& text) { out = text; }
void SetText(int& out, const std::string& text) { out = std::atoi(text.c_str()); }
void SetText(bool& out, const std::string& text) { out = text == "true" || text == "1"; }
std::string Text(const std::string& value) { return value; }
std::string Text(int value) { return std::to_string(value); }
std::string Text(bool value) { return value ? "true" : "false"; }

// ---- operations over the store that need more than one line
std::string FieldOf(const ServerStore& s, const std::string& id, const std::string& name) {
    const StoreItem* item = s.Find(id);
    if (!item) return {};
    auto it = item->fields.find(name);
    return it != item->fields.end() ? it->second : std::string();
}

// A content item's field named by the field's name or by the ID of the
// field's node in the item's template (what a dragged field carries).
std::string ItemFieldOf(const ServerStore& s, const std::string& id, const std::string& field) {
    const StoreItem* node = s.Find(field);
    return FieldOf(s, id, node ? node->name : field);
}

std::string Records(const ServerStore& s, const std::string& ids, bool fromWorkBox, const std::string& user) {
    std::vector<std::string> wanted;
    if (!ids.empty()) {
        for (const std::string& id : Split(ids, "|"))
            if (!id.empty()) wanted.push_back(id);
    } else if (fromWorkBox) {
        for (const std::string& root : s.Roots())
            for (const StoreItem* d : s.Descendants(root))
                if (d->checkedOutBy == user) wanted.push_back(d->id);
    } else {
        wanted = s.Roots();
    }
    std::string out;
    for (const std::string& id : wanted)
        if (const StoreItem* item = s.Find(id)) out += (out.empty() ? "" : "#") + s.Record(*item);
    return out;
}

std::string Images(const ServerStore& s, const std::string& parent, const std::string& search) {
    std::vector<std::string> records;
    const std::vector<const StoreItem*> items =
        search.empty() ? std::vector<const StoreItem*>{} : s.Descendants(parent);
    std::vector<const StoreItem*> children;
    if (search.empty()) {
        if (const StoreItem* p = s.Find(parent))
            for (const std::string& c : p->children)
                if (const StoreItem* child = s.Find(c)) children.push_back(child);
    }
    for (const StoreItem* item : search.empty() ? children : items) {
        if (item->mediaFile.empty()) continue;
        if (!search.empty() && Lower(item->name).find(Lower(search)) == std::string::npos) continue;
        // XML holds no null character and the answer would end at one: a
        // record holding one is left out, not the records after it.
        std::string record = item->id + "|" + item->name;
        if (record.find('\0') != std::string::npos) continue;
        records.push_back(std::move(record));
    }
    return Join(records, ";");
}

std::string FirstChild(const ServerStore& s, const std::string& id, const std::function<bool(const StoreItem&)>& test) {
    const StoreItem* item = s.Find(id);
    if (!item) return {};
    for (const std::string& c : item->children)
        if (const StoreItem* child = s.Find(c); child && test(*child)) return c;
    return {};
}

// The workbox's workflow record: nine fields joined by "|": the workflow's
// name, the state's name, the two arguments of the first information line
// (the item's name and template), the three of the second (the state's ID,
// "null", "null"), the owner, then the commands as ID and name pairs.
std::string WorkflowInfo(const ServerStore& s, const std::string& id) {
    const StoreItem* item = s.Find(id);
    const WorkflowState* state = item ? s.FindState(item->workflowState) : nullptr;
    if (!state) return {};
    const std::string name = s.Setting("workflowName");
    std::vector<std::string> parts{name.empty() ? "null" : name,
                                   state->name,
                                   item->name,
                                   item->templateName,
                                   state->id,
                                   "null",
                                   "null",
                                   item->owner.empty() ? "null" : item->owner};
    for (const WorkflowCommand& c : state->commands) {
        parts.push_back(c.id);
        parts.push_back(c.name);
    }
    return Join(parts, "|");
}

std::string RunWorkflowCommand(ServerStore& s, const std::string& id, const std::string& command,
                               const std::string& comments) {
    StoreItem* item = s.Find(id);
    const WorkflowState* state = item ? s.FindState(item->workflowState) : nullptr;
    if (!state || !ServerStore::HasPrivilege(*item, kMayWrite)) return {};
    for (const WorkflowCommand& c : state->commands) {
        if (c.id != command || !s.FindState(c.to)) continue;
        item->workflowState = c.to;
        if (!comments.empty()) item->fields["Workflow comments"] = comments;
        s.Changed();
        return "SUCCESS";
    }
    return {};
}

// The pages below an item, in tree order, optionally only its children.
std::vector<StoreItem*> Pages(ServerStore& s, const std::string& id, bool childrenOnly) {
    std::vector<StoreItem*> pages;
    if (childrenOnly) {
        if (const StoreItem* item = s.Find(id))
            for (const std::string& c : item->children)
                if (StoreItem* child = s.Find(c); child && Lower(child->templateName) == "p_page")
                    pages.push_back(child);
    } else {
        for (const StoreItem* d : s.Descendants(id))
            if (Lower(d->templateName) == "p_page") pages.push_back(s.Find(d->id));
    }
    return pages;
}

bool Renumber(ServerStore& s, const std::string& id, const std::string& start, bool childrenOnly) {
    char* end = nullptr;
    const long first = std::strtol(start.c_str(), &end, 10);
    if (start.empty() || *end != '\0' || first < 0 || first > 100000 || !s.Find(id)) return false;
    long n = first;
    for (StoreItem* page : Pages(s, id, childrenOnly)) page->fields["PageNumber"] = std::to_string(n++);
    s.Changed();
    return true;
}

// Items envelope: <Items><Item itemId="...">payload</Item>...</Items>; the
// payload of every known item is kept; the count of items taken.
int SaveItems(ServerStore& s, const std::string& xml, std::string StoreItem::*member) {
    std::vector<std::pair<std::string, std::string>> items;
    if (!ParseItemsEnvelope(xml, &items)) return -1;
    int n = 0;
    for (const auto& [id, payload] : items) {
        StoreItem* item = s.Find(id);
        if (!item || !ServerStore::HasPrivilege(*item, kMayWrite)) continue;
        item->*member = payload;
        ++n;
    }
    if (n) s.Changed();
    return n;
}

std::string SaveAttributes(ServerStore& s, const std::string& id, const std::string& xml) {
    StoreItem* item = s.Find(id);
    std::vector<std::pair<std::string, std::string>> attrs;
    if (!item || !ServerStore::HasPrivilege(*item, kMayWrite) || !ParseAttributeSet(xml, &attrs)) return {};
    item->attributesXml = xml;
    for (const auto& [name, value] : attrs) item->fields[name] = value;
    s.Changed();
    return "SUCCESS";
}

int PasteCommand(ServerStore& s, const std::string& source, const std::string& target, const std::string& command) {
    const std::string c = Lower(command);
    bool done = false;
    if (c == "cut")
        done = s.Move(source, target);
    else if (c == "copy")
        done = !s.Copy(source, target, true, SIZE_MAX).empty();
    if (done) s.Changed();
    return done ? 1 : 0;
}

std::string Created(ServerStore& s, const std::string& id) {
    if (!id.empty()) s.Changed();
    return id;
}

std::string MediaURL(const ZantrixServer& server, const ServerStore& s, const std::string& id, bool thumbnail) {
    const StoreItem* item = s.Find(id);
    if (!item) return {};
    const std::string& file = thumbnail && !item->thumbnailFile.empty() ? item->thumbnailFile : item->mediaFile;
    return file.empty() ? std::string() : server.FileURL(file);
}

std::string FileAnswer(const ZantrixServer& server, const StoreItem* item, std::string StoreItem::*file) {
    return item && !(item->*file).empty() ? server.FileURL(item->*file) : std::string();
}

// The publishing XML as the server writes it for the request (see
// ComposePublishXml), kept as an upload of the item; else the item's file.
// The high-resolution flag is "True" or "1" in any case.
std::string PublishXmlAnswer(const ZantrixServer& server, ServerStore& s, const std::string& id,
                             const std::string& useHighRes, bool fromLibraryBrowser) {
    const ComposedXml xml =
        ComposePublishXml(s, id, Lower(useHighRes) == "true" || useHighRes == "1", fromLibraryBrowser);
    if (!xml.name.empty()) {
        const std::string file = s.StoreUpload(id, xml.name, xml.text, ServerStore::Keeping::kMadeAnew);
        return file.empty() ? std::string() : server.FileURL(file);
    }
    return FileAnswer(server, s.Find(id), &StoreItem::publishXml);
}

// A rendering of one data field of a content item: an image field (its value
// names a media item with a file) gives that file, any other field its value
// as a rendered text. "" when the item or the field is unknown.
std::string RenderFieldAnswer(const ZantrixServer& server, ServerStore& s, const std::string& contentItem,
                              const std::string& field) {
    const StoreItem* item = s.Find(contentItem);
    if (!item || field.empty()) return {};
    const auto value = item->fields.find(field);
    if (value == item->fields.end()) return {};
    if (const StoreItem* media = s.Find(value->second); media && !media->mediaFile.empty())
        return server.FileURL(media->mediaFile);
    const std::string file = s.StoreUpload(contentItem, "render-" + field + ".xml", ComposeFieldTextXml(value->second),
                                           ServerStore::Keeping::kMadeAnew);
    return file.empty() ? std::string() : server.FileURL(file);
}

// The rendering of a frame: the field of the content item when one is
// named, else the rendering XML of the rendering (or of the item).
std::string RenderItemAnswer(const ZantrixServer& server, ServerStore& s, const std::string& itemId,
                             const std::string& renderId, const std::string& contentItem, const std::string& field) {
    if (!field.empty()) return RenderFieldAnswer(server, s, contentItem, field);
    return FileAnswer(server, s.Find(renderId.empty() ? itemId : renderId), &StoreItem::renderXml);
}

// ---- hook trampolines
int ParseHeaderHook(struct soap* s, const char* key, const char* value) {
    return static_cast<ServiceConnection*>(s)->ParseHeader(key, value);
}
size_t ReceiveHook(struct soap* s, char* buf, size_t len) {
    return static_cast<ServiceConnection*>(s)->Receive(buf, len);
}
int SendHook(struct soap* s, const char* bytes, size_t length) {
    return static_cast<ServiceConnection*>(s)->Send(bytes, length);
}
int GetHook(struct soap* s) { return static_cast<ServiceConnection*>(s)->Get(); }
int ResponseHook(struct soap* s, int status, ULONG64 length) {
    return static_cast<ServiceConnection*>(s)->Respond(status, length);
}
int CloseHook(struct soap* s) { return static_cast<ServiceConnection*>(s)->Close(); }

}  // namespace

ServiceConnection::ServiceConnection(const struct soap& master, ZantrixServer& server, ClientConnection& connection)
    : ZantrixServiceSoapService(master),
      fServer(server),
      fConnection(connection),
      fNumber(connection.number),
      fAddress(connection.address) {
    ZantrixServiceSoapService_init(SOAP_IO_DEFAULT, SOAP_IO_DEFAULT);
    fDefaultParseHeader = this->fparsehdr;
    this->fparsehdr = ParseHeaderHook;
    this->frecv = ReceiveHook;
    this->fsend = SendHook;
    this->fget = GetHook;
    fDefaultResponse = this->fresponse;
    fDefaultClose = this->fclose;
    this->fresponse = ResponseHook;
    this->fclose = CloseHook;
    this->recv_maxlength = server.Options().maxRequestBytes;
    this->recv_timeout = server.Options().ioTimeoutSeconds;
    this->send_timeout = server.Options().ioTimeoutSeconds;
    this->transfer_timeout = 4 * server.Options().ioTimeoutSeconds;
    // The client may keep the connection for its next requests.
    this->imode |= SOAP_IO_KEEPALIVE;
    this->omode |= SOAP_IO_KEEPALIVE;
    // A slow place its request took while the watching thread read it is
    // this one's now.
    fSlow = connection.slow;
    connection.slow = false;
    StartRequestClock();
}

ServiceConnection::~ServiceConnection() {
    ReleaseSlowPlace();
    // The base's destructor closes through the runtime's own hooks (the
    // socket and the TLS session are the server's again by now).
    this->fclose = fDefaultClose;
    this->fresponse = fDefaultResponse;
    soap_destroy(this);
    soap_end(this);
}

void ServiceConnection::ServeReady() {
    this->socket = fConnection.socket;
    if (fConnection.tls) {
        this->ssl = fConnection.tls;
        this->imode |= SOAP_ENC_SSL;
        this->omode |= SOAP_ENC_SSL;
    }
    // A request the watching thread judged is answered so, unread.
    const bool judged = fConnection.verdict != ClientConnection::Verdict::kNone;
    if (judged) {
        fTimedOut = fConnection.verdict == ClientConnection::Verdict::kTimedOut;
        fTooSlow = fConnection.verdict == ClientConnection::Verdict::kTooSlow;
        fConnection.verdict = ClientConnection::Verdict::kNone;
        fRaw.assign(fConnection.pending.data(),
                    std::min<uint64_t>(fConnection.pending.size(), fServer.Options().maxRequestBytes));
        fConnection.pending.clear();
    }
    // The request, then each further one of a kept-alive connection that
    // has arrived whole, while the client takes the answers. A server that
    // ends a connection after each answer without saying so closes it as
    // the next request begins.
    bool kept = ServeRequest(!judged, kMaxRequestsPerConnection - ++fConnection.requests);
    while (kept) {
        ForgetRequest();
        fConnection.closeOnNextRequest = fServer.Options().closeKeptConnections;
        // The next answer waits until the client has taken this one.
        if (HasUnsent(fConnection)) break;
        // A next request that has arrived whole is served at once; one yet
        // to come waits for its bytes without a place.
        const Arrival next = ReadNextRequest(fConnection);
        if (next == Arrival::kGone || (next == Arrival::kWhole && fConnection.closeOnNextRequest)) kept = false;
        if (next != Arrival::kWhole || !kept) break;
        StartRequestClock();
        kept = ServeRequest(true, kMaxRequestsPerConnection - ++fConnection.requests);
    }
    fConnection.ending = !kept;
    fConnection.tls = this->ssl;
    this->ssl = nullptr;
    this->socket = SOAP_INVALID_SOCKET;
}
bool ServiceConnection::ServeRequest(bool accepted, int more) {
    // One request: a file (GET) is answered by the GET hook, a SOAP call
    // dispatched to its operation; the answer keeps the connection open
    // for `more` requests when the client asked so and nothing went wrong.
    if (accepted) {
        this->keep_alive = more;
        if (soap_begin_serve(this) == SOAP_OK) {
            if (dispatch() != SOAP_OK && this->error != SOAP_OK && this->error < SOAP_STOP) soap_send_fault(this);
        } else if (this->error == SOAP_STOP) {
            this->error = SOAP_OK;  // a file answered by the GET hook
        }
    }
    const bool failed = this->error != SOAP_OK;
    if (fTimedOut && !fLogged) {
        fOperation = "(timed out)";
        fFault =
            "the request did not arrive whole within " + std::to_string(fServer.Options().requestDeadlineMs) + " ms";
        fStatus = 408;
        SendPlain(408, "408 Request Timeout: " + fFault);
    } else if (fTooSlow && !fLogged) {
        fOperation = "(too slow)";
        fFault = "the request did not arrive whole within " + std::to_string(fServer.Options().slowAfterMs) +
                 " ms, and its client's address holds all its slow places";
        fStatus = 408;
        SendPlain(408, "408 Request Timeout: " + fFault);
    } else if (fNoSession && !fLogged) {
        fOperation = "(no session)";
        fFault = "Not logged in";
        fStatus = 500;
        SendFault(fFault, true);
    }
    if (fOperation.empty()) {
        fOperation = this->error == SOAP_OK ? "(none)" : "(bad request)";
        if (this->error != SOAP_OK) fStatus = this->error >= 400 && this->error < 600 ? this->error : 400;
    }
    // A request the runtime refused without an answer gets one: 400 and why.
    if (!fResponded && this->error != SOAP_OK && soap_valid_socket(this->socket)) {
        const char* reason = soap_fault_string(this);
        const char* detail = soap_fault_detail(this);
        std::string why = reason && *reason ? reason : "the request is not a SOAP 1.2 message";
        if (detail && *detail) why += std::string(": ") + detail;
        if (fFault.empty()) fFault = why;
        fStatus = 400;
        SendPlain(400, "400 Bad Request: " + why);
    }
    if (!fLogged) WriteLog();
    const bool again = accepted && !failed && more > 0 && this->keep_alive != 0 && soap_valid_socket(this->socket) &&
                       !fTimedOut && !fTooSlow && !fNoSession && fResponded;
    ReleaseSlowPlace();
    if (fAnsweredInSoap11) {
        soap_set_namespaces(this, namespaces);
        fAnsweredInSoap11 = false;
    }
    soap_destroy(this);
    soap_end(this);
    return again;
}

void ServiceConnection::ReleaseSlowPlace() {
    if (!fSlow) return;
    fServer.ReleaseSlowPlace(fAddress);
    fSlow = false;
}

void ServiceConnection::ForgetRequest() {
    // Nothing of the last request stays but the connection.
    fRaw.clear();
    fCookie.clear();
    fCookieSent = false;
    fUser.clear();
    fSetCookie.clear();
    fOperation.clear();
    fAnswer.clear();
    fFault.clear();
    fStatus = 0;
    fLogged = false;
    fTimedOut = false;
    fTooSlow = false;
    fNoSession = false;
    fReceived = 0;
    fContentLength = 0;
    fResponded = false;
    fFrame.Reset();
    this->error = SOAP_OK;
    this->http_extra_header = nullptr;
    this->http_content = nullptr;
    // The next request's clock starts with its first bytes: now, when they
    // came before its turn.
    BeginNextRequest(fConnection);
}

void ServiceConnection::StartRequestClock() {
    // From the request's first bytes, when they came before its turn.
    const auto now = std::chrono::steady_clock::now();
    const auto begun = fConnection.begun == ClientConnection::Clock::time_point{} ? now : fConnection.begun;
    fDeadline = begun + std::chrono::milliseconds(fServer.Options().requestDeadlineMs);
    fSlowAt = begun + std::chrono::milliseconds(fServer.Options().slowAfterMs);
}

int ServiceConnection::ParseHeader(const char* key, const char* value) {
    if (key && value && soap_tag_cmp(key, "Cookie") == 0) {
        fCookie = SessionCookieOf(value, ZantrixServer::kSessionCookie, &fCookieSent);
        return SOAP_OK;  // the runtime's own cookie store stays out of it
    }
    if (key && value && soap_tag_cmp(key, "Content-Length") == 0) {
        const unsigned long long n = std::strtoull(value, nullptr, 10);
        if (n > fServer.Options().maxRequestBytes) return SOAP_EOM;
        fContentLength = n;
    }
    return fDefaultParseHeader(this, key, value);
}

size_t ServiceConnection::ReceiveFromClient(char* buf, size_t len) {
    // The request as a whole has a deadline: each wait for the client's
    // next bytes is bounded by what is left of it, and by the time any one
    // read may take. Once it has taken the slow time it goes on only in a
    // slow place of its client's address.
    using namespace std::chrono;
    const auto readUntil = steady_clock::now() + seconds(fServer.Options().ioTimeoutSeconds);
    for (;;) {
        const auto now = steady_clock::now();
        if (now >= fDeadline) {
            fTimedOut = true;
            return 0;
        }
        if (!fSlow && now >= fSlowAt) {
            if (!fServer.TakeSlowPlace(fAddress)) {
                fTooSlow = true;
                return 0;
            }
            fSlow = true;
        }
        size_t moved = 0;
        const Transfer read = ReadSome(fConnection, buf, len, &moved);
        if (read == Transfer::kMoved) return moved;
        if (read == Transfer::kEnded || now >= readUntil) return 0;
        const auto until = std::min({fDeadline, fSlow ? fDeadline : fSlowAt, readUntil});
        pollfd look{this->socket, static_cast<short>(fConnection.tlsWantsToWrite ? POLLOUT : POLLIN), 0};
        const long long wait = std::clamp<long long>(duration_cast<milliseconds>(until - now).count() + 1, 0, 60000);
        if (::poll(&look, 1, static_cast<int>(wait)) < 0 && errno != EINTR) return 0;
    }
}

size_t ServiceConnection::Receive(char* buf, size_t len) {
    // What follows the request's end is the next request's: it waits for
    // its turn.
    if (fFrame.IsComplete()) return 0;
    ReadAheadBuffer& pending = fConnection.pending;
    size_t n = 0;
    if (!pending.empty()) {
        n = std::min(len, pending.size());
        std::memcpy(buf, pending.data(), n);
        pending.erase(0, n);
        // What was read ahead is the runtime's now: its room is given back
        // at once, not when the connection is done.
        if (pending.empty()) ReadAheadBuffer().swap(pending);
    } else {
        n = ReceiveFromClient(buf, len);
    }
    const size_t taken = fFrame.Take(buf, n);
    if (taken < n) pending.insert(0, buf + taken, n - taken);
    n = taken;
    fReceived += n;
    // Without a valid session cookie (the headers came with the first
    // bytes) no more is read than a log-in needs: a request without a
    // session is refused before its body is parsed or kept.
    if (fReceived > kOpenRequestBytes && !fNoSession) {
        std::string user;
        if (!LoggedIn(&user)) {
            fNoSession = true;
            return 0;
        }
    }
    const uint64_t rawBound = fServer.Options().maxRequestBytes + 64 * 1024;
    if (n > 0 && fRaw.size() + n <= rawBound) {
        // Past what a request without a session may send, the copy takes
        // the room of the body its headers give at once rather than
        // doubling on the way (an upload's megabytes).
        if (fRaw.capacity() < fRaw.size() + n && fReceived > kOpenRequestBytes)
            fRaw.reserve(static_cast<size_t>(std::min<uint64_t>(rawBound, fRaw.size() + n + fContentLength)));
        fRaw.append(buf, n);
    }
    return n;
}

int ServiceConnection::Send(const char* bytes, size_t length) {
    // What the client does not take now is kept, and sent once it reads.
    if (SendOrKeep(fConnection, bytes, length) != Transfer::kEnded) return SOAP_OK;
    this->errnum = errno;
    return SOAP_EOF;
}

int ServiceConnection::Respond(int status, unsigned long long length) {
    fResponded = true;
    // A fault an operation raises is answered 500, a sender fault (no
    // session, a refused value) too; errors of the message itself keep the
    // runtime's status (400 for a request that is not a SOAP message).
    if (status == SOAP_FAULT) status = 500;
    // A kept-alive answer tells how long the connection waits for the next
    // request, in seconds.
    if (this->keep_alive > 0) this->recv_timeout = kKeptConnectionWaitMs / 1000;
    // The headers of a file sent from the file give the file's length (the
    // runtime has sent none of it).
    if (fSendsFile) length = fFileBytes;
    return fDefaultResponse(this, status, length);
}

int ServiceConnection::Close() {
    // The connection stays open: after the answers (also to what the
    // runtime could not answer: a request cut off, not XML, too slow) the
    // server holds it for the next request or closes it gracefully.
    return SOAP_OK;
}

void ServiceConnection::SendPlain(int status, const std::string& text) {
    this->error = SOAP_OK;
    this->keep_alive = 0;
    this->http_content = "text/plain; charset=utf-8";
    this->http_extra_header = nullptr;
    const std::string body = text + "\n";
    if (soap_response(this, SOAP_FILE + status) || soap_send_raw(this, body.data(), body.size()) || soap_end_send(this))
        return;
}

void ServiceConnection::SendFault(const std::string& reason, bool sender) {
    this->error = SOAP_OK;
    this->keep_alive = 0;
    this->http_extra_header = nullptr;
    if (sender)
        soap_sender_fault(this, reason.c_str(), nullptr);
    else
        soap_receiver_fault(this, reason.c_str(), nullptr);
    soap_send_fault(this);
}

int ServiceConnection::Get() {
    fOperation = "GET";
    std::string bytes, type;
    int file = -1;  // a file of the fixture or an upload, fileBytes long
    off_t fileBytes = 0;
    // A scripted answer for the next file download: a fault answers 500
    // with the reason, a close shuts the connection unanswered, a delay
    // waits first; a value is not used for downloads.
    ScriptedAnswer script;
    if (fServer.NextScript("GET", &script)) {
        if (script.kind == ScriptedAnswer::kDelay) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(script.delayMs);
            while (std::chrono::steady_clock::now() < until && fServer.Running())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (script.kind == ScriptedAnswer::kClose) {
            fFault = "connection closed";
            WriteLog();
            ::shutdown(this->socket, SHUT_RDWR);
            return SOAP_EOF;
        } else if (script.kind == ScriptedAnswer::kFault) {
            fStatus = 500;
            fFault = script.text;
            WriteLog();
            this->http_content = "text/plain";
            if (soap_response(this, SOAP_FILE + fStatus) ||
                soap_send_raw(this, script.text.data(), script.text.size()) || soap_end_send(this))
                return soap_closesock(this);
            return SOAP_OK;
        }
    }
    if (AsksForWsdl(this->path)) {
        // The service description, with this server's address in it.
        bytes.assign(reinterpret_cast<const char*>(kServiceWsdl), kServiceWsdlSize);
        const std::string address = fServer.BaseURL() + kServicePath;
        for (size_t at = bytes.find(kWsdlAddress); at != std::string::npos;
             at = bytes.find(kWsdlAddress, at + address.size()))
            bytes.replace(at, sizeof kWsdlAddress - 1, address);
        type = "text/xml; charset=utf-8";
        fStatus = 200;
    } else if (AsksForChangePasswordPage(this->path)) {
        bytes = kChangePasswordPage;
        type = "text/html; charset=utf-8";
        fStatus = 200;
    } else {
        fStatus = OpenFixtureFile(fServer, this->path, &file, &fileBytes, &type);
    }
    fAnswer = fStatus == 200 ? std::to_string(file >= 0 ? static_cast<uint64_t>(fileBytes) : bytes.size()) + " bytes"
                             : "";
    WriteLog();
    if (fStatus != 200) {
        const std::string body = fStatus == 404   ? "not found"
                                 : fStatus == 503 ? "the server is out of descriptors: ask again"
                                                  : "refused";
        this->http_content = "text/plain";
        if (soap_response(this, SOAP_FILE + fStatus) || soap_send_raw(this, body.data(), body.size()) ||
            soap_end_send(this))
            return soap_closesock(this);
        return SOAP_OK;
    }
    this->http_content = type.c_str();
    if (file < 0) {
        if (soap_response(this, SOAP_FILE) || soap_send_raw(this, bytes.data(), bytes.size()) || soap_end_send(this))
            return soap_closesock(this);
        return SOAP_OK;
    }
    // A file goes from the file to the client after the headers the runtime
    // writes with its length: none of it is held in memory but a piece at a
    // time for TLS, however large it is and however slowly the client reads.
    fFileBytes = static_cast<uint64_t>(fileBytes);
    fSendsFile = true;
    const bool headed = soap_response(this, SOAP_FILE) == SOAP_OK && soap_end_send(this) == SOAP_OK;
    fSendsFile = false;
    if (!headed) {
        ::close(file);
        return soap_closesock(this);
    }
    if (SendFileOrKeep(fConnection, file, fileBytes) == Transfer::kEnded) {
        this->errnum = errno;
        this->error = SOAP_EOF;
        return soap_closesock(this);
    }
    return SOAP_OK;
}

bool ServiceConnection::LoggedIn(std::string* user) {
    ZantrixServer::Session session;
    if (fCookie.empty() || !fServer.FindSession(fCookie, &session)) return false;
    *user = session.user;
    return true;
}

namespace {
// A scripted change of the items, made as another client's would be.
void ApplyChange(ServerStore& store, const ScriptedAnswer::ItemChange& change) {
    switch (change.what) {
        case ScriptedAnswer::ItemChange::kRename:
            if (StoreItem* item = store.Find(change.id)) item->name = change.value;
            break;
        case ScriptedAnswer::ItemChange::kMove:
            store.Move(change.id, change.value);
            break;
        case ScriptedAnswer::ItemChange::kDelete:
            store.Delete(change.id);
            break;
    }
    store.Changed();
}
}  // namespace

int ServiceConnection::Fail(const char* op, const std::string& reason, bool sender) {
    fOperation = op;
    fFault = reason;
    fStatus = 500;
    WriteLog();
    return sender ? soap_sender_fault(this, reason.c_str(), nullptr)
                  : soap_receiver_fault(this, reason.c_str(), nullptr);
}

template <class Result, class Compute>
int ServiceConnection::Answer(const char* op, Result& result, Compute compute, bool open) {
    fOperation = op;
    ScriptedAnswer script;
    bool scripted = fServer.NextScript(op, &script);
    if (scripted && script.kind == ScriptedAnswer::kDelay) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(script.delayMs);
        while (std::chrono::steady_clock::now() < until && fServer.Running())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        scripted = false;
    }
    if (scripted && script.kind == ScriptedAnswer::kClose) {
        fFault = "connection closed";
        WriteLog();
        ::shutdown(this->socket, SHUT_RDWR);
        return SOAP_EOF;
    }
    if (scripted && script.kind == ScriptedAnswer::kFault) return Fail(op, script.text, false);
    if (!open && !LoggedIn(&fUser)) return Fail(op, "Not logged in", true);
    if (scripted && script.kind == ScriptedAnswer::kChange) {
        std::lock_guard<std::mutex> lock(fServer.StoreMutex());
        ApplyChange(fServer.Store(), script.change);
        scripted = false;
    }
    if (scripted && script.kind == ScriptedAnswer::kSoap11) {
        // The answer is written with the SOAP 1.1 envelope and content
        // type; the next request of the connection is read as before.
        soap_set_namespaces(this, kSoap11Namespaces);
        fAnsweredInSoap11 = true;
        scripted = false;
    }
    fStatus = 200;
    if (scripted) {
        // "{base}" stands for the server's own address, so that a scripted
        // answer can name a file the server serves.
        std::string text = script.text;
        const std::string base = fServer.BaseURL();
        for (size_t at = 0; (at = text.find("{base}", at)) != std::string::npos; at += base.size())
            text.replace(at, 6, base);
        SetText(result, text);
        fAnswer = text;
        WriteLog();
        return SOAP_OK;
    }
    std::lock_guard<std::mutex> lock(fServer.StoreMutex());
    const auto value = compute(fServer.Store());
    Set(result, value);
    fAnswer = Text(value);
    WriteLog();
    return SOAP_OK;
}

void ServiceConnection::WriteLog() {
    fLogged = true;
    fServer.AddLog(RequestLogLine(fOperation, fRaw, fCookieSent, fAnswer, fFault, fStatus, fNumber), fRaw);
}

// ---- the operations, in binding order
#define ZX_ANSWER(op, expr)                                                          \
    int ServiceConnection::op(_ns1__##op* request, _ns1__##op##Response& response) { \
        (void)request;                                                               \
        return Answer(#op, response.op##Result, [&](ServerStore& s) {                \
            (void)s;                                                                 \
            return (expr);                                                           \
        });                                                                          \
    }
#define F(field) U(request->field)

ZX_ANSWER(BuildPublishXml, PublishXmlAnswer(fServer, s, F(itemID), F(useHighRes), request->fromLibraryBrowser))
ZX_ANSWER(RenderItem, RenderItemAnswer(fServer, s, F(itemId), F(renderId), F(contentItemId), F(contentFieldName)))
ZX_ANSWER(RenderTextFrame, FileAnswer(fServer, s.Find(F(renderId)), &StoreItem::renderXml))
ZX_ANSWER(RenderText, FieldOf(s, F(itemId), F(fieldName)))
ZX_ANSWER(DeleteItem, s.Delete(F(itemID)) ? Created(s, "SUCCESS") : std::string())
ZX_ANSWER(CheckIfItemExist, s.FindByPath(F(itemPath)) != nullptr)
ZX_ANSWER(DownloadCountryFlag, request->languageIndex >= 0 &&
                                       static_cast<size_t>(request->languageIndex) < s.Languages().size() &&
                                       !s.Languages()[request->languageIndex].flagFile.empty()
                                   ? fServer.FileURL(s.Languages()[request->languageIndex].flagFile)
                                   : std::string())
ZX_ANSWER(DownloadMediaItem, MediaURL(fServer, s, F(mediaID), false))
ZX_ANSWER(DownloadMediaItemByFieldName, MediaURL(fServer, s, ItemFieldOf(s, F(contentItemID), F(fieldName)), false))
ZX_ANSWER(GetMediaItemIDByFieldName, s.Find(ItemFieldOf(s, F(contentItemID), F(fieldName)))
                                         ? ItemFieldOf(s, F(contentItemID), F(fieldName))
                                         : std::string())
ZX_ANSWER(DownloadMediaItemThumbNail, MediaURL(fServer, s, F(mediaID), true))

int ServiceConnection::DuplicateItem(_ns1__DuplicateItem* request, _ns1__DuplicateItemResponse&) {
    std::string none;
    return Answer("DuplicateItem", none, [&](ServerStore& s) {
        const StoreItem* source = s.Find(F(sourceID));
        if (!source) return std::string();
        const std::string parent = source->parent;
        const StoreItem* p = s.Find(parent);
        size_t at = p ? static_cast<size_t>(std::find(p->children.begin(), p->children.end(), source->id) -
                                            p->children.begin()) +
                            1
                      : 0;
        const int copies = std::clamp(request->amountOfCopies, 0, 100);
        for (int i = 0; i < copies; ++i) {
            const std::string id = s.Copy(F(sourceID), parent, request->includeChildren, at++);
            if (StoreItem* copy = s.Find(id); copy && !F(targetName).empty()) copy->name = F(targetName);
        }
        if (copies) s.Changed();
        return std::string();
    });
}

ZX_ANSWER(GetDataFieldValue, FieldOf(s, F(itemID), F(fieldname)))
ZX_ANSWER(GetImagesIDsNames, Images(s, F(parentID), ""))
ZX_ANSWER(GetItemDisplayNameByID, s.Find(F(itemID)) ? s.Find(F(itemID))->displayName : std::string())
ZX_ANSWER(GetItemNameByID, s.Find(F(itemID)) ? s.Find(F(itemID))->name : std::string())
ZX_ANSWER(GetLanguageByIndex,
          request->languageIndex >= 0 && static_cast<size_t>(request->languageIndex) < s.Languages().size()
              ? s.Languages()[request->languageIndex].name
              : std::string())
ZX_ANSWER(GetLanguageAsString, [&] {
    std::vector<std::string> names;
    for (const StoreLanguage& l : s.Languages()) names.push_back(l.name);
    return Join(names, "|");
}())

int ServiceConnection::GetNrOfChildren(_ns1__GetNrOfChildren* request, _ns1__GetNrOfChildrenResponse& response) {
    return Answer("GetNrOfChildren", response.GetNrOfChildrenResult, [&](ServerStore& s) {
        const StoreItem* item = s.Find(F(itemID));
        if (!item) return 0;
        response.returnStr = W(Join(item->children, "|"));
        return static_cast<int>(item->children.size());
    });
}

ZX_ANSWER(GetImageFrameChildID, FirstChild(s, F(itemID), [](const StoreItem& c) {
              return !c.mediaFile.empty() || Lower(c.templateName) == "p_image";
          }))
ZX_ANSWER(GetFrameChildId,
          FirstChild(s, F(itemId), [&](const StoreItem& c) { return Lower(c.templateName) == Lower(F(itemType)); }))
ZX_ANSWER(GetParentID, s.Find(F(itemID)) ? s.Find(F(itemID))->parent : std::string())

int ServiceConnection::LogIn(_ns1__LogIn* request, _ns1__LogInResponse& response) {
    return Answer(
        "LogIn", response.LogInResult,
        [&](ServerStore& s) {
            if (!s.CheckPassword(F(username), F(password))) return 1;
            fSetCookie = std::string("Set-Cookie: ") + ZantrixServer::kSessionCookie + "=" +
                         fServer.OpenSession(F(username)) + "; Path=/; HttpOnly";
            this->http_extra_header = fSetCookie.c_str();
            return 0;
        },
        true);
}

int ServiceConnection::LogOut(_ns1__LogOut*, _ns1__LogOutResponse&) {
    std::string none;
    return Answer("LogOut", none, [&](ServerStore&) {
        fServer.CloseSession(fCookie);
        return std::string();
    });
}

ZX_ANSWER(SearchImagesIdsAndNames, F(searchValue).empty() ? std::string() : Images(s, F(itemID), F(searchValue)))
ZX_ANSWER(SetAttributesByXml, SaveAttributes(s, F(itemId), F(attributeXml)))
ZX_ANSWER(SetItemsByXml, SaveItems(s, F(itemsXml), &StoreItem::itemXml) >= 0 ? std::string("SUCCESS") : std::string())

int ServiceConnection::SetItemName(_ns1__SetItemName* request, _ns1__SetItemNameResponse& response) {
    return Answer("SetItemName", response.SetItemNameResult, [&](ServerStore& s) {
        StoreItem* item = s.Find(F(itemID));
        if (!item || !ServerStore::HasPrivilege(*item, kMayRename) || !ServerStore::IsValidName(F(value))) return 1;
        item->name = F(value);
        s.Changed();
        return 0;
    });
}

int ServiceConnection::SetItemDisplayName(_ns1__SetItemDisplayName* request,
                                          _ns1__SetItemDisplayNameResponse& response) {
    return Answer("SetItemDisplayName", response.SetItemDisplayNameResult, [&](ServerStore& s) {
        StoreItem* item = s.Find(F(itemID));
        if (!item || !ServerStore::HasPrivilege(*item, kMayRename)) return 1;
        item->displayName = F(value);
        s.Changed();
        return 0;
    });
}

ZX_ANSWER(LookupProject, s.Ancestor(F(itemID), "P_Project") ? s.Ancestor(F(itemID), "P_Project")->id : std::string())
ZX_ANSWER(LookupMasterDocument, FieldOf(s, F(itemID), "Reference"))
ZX_ANSWER(CheckItemIsCheckedOut, s.Find(F(itemID)) && !s.Find(F(itemID))->checkedOutBy.empty())
ZX_ANSWER(CheckIfItemCanBeEdited,
          s.Find(F(itemID)) && ServerStore::HasPrivilege(*s.Find(F(itemID)), kMayWrite) &&
              (s.Find(F(itemID))->checkedOutBy.empty() || s.Find(F(itemID))->checkedOutBy == fUser))
ZX_ANSWER(CheckIfContentItem, s.Find(F(itemID)) && s.Find(F(itemID))->contentItem)
ZX_ANSWER(CheckIfPageItemsCanBeEdited, [&] {
    std::vector<std::string> locked;
    for (const StoreItem* d : s.Descendants(F(pageItemID)))
        if (!ServerStore::HasPrivilege(*d, kMayWrite) || (!d->checkedOutBy.empty() && d->checkedOutBy != fUser))
            locked.push_back(d->id);
    return Join(locked, "|");
}())

int ServiceConnection::CheckOutPageItem(_ns1__CheckOutPageItem* request, _ns1__CheckOutPageItemResponse& response) {
    return Answer("CheckOutPageItem", response.CheckOutPageItemResult, [&](ServerStore& s) {
        StoreItem* item = s.Find(F(pageItemID));
        if (!item || !ServerStore::HasPrivilege(*item, kMayWrite) ||
            (!item->checkedOutBy.empty() && item->checkedOutBy != fUser))
            return false;
        item->checkedOutBy = fUser;
        s.Changed();
        return true;
    });
}

int ServiceConnection::CheckInPageItem(_ns1__CheckInPageItem* request, _ns1__CheckInPageItemResponse& response) {
    return Answer("CheckInPageItem", response.CheckInPageItemResult, [&](ServerStore& s) {
        StoreItem* item = s.Find(F(pageItemID));
        if (!item || item->checkedOutBy != fUser) return false;
        item->checkedOutBy.clear();
        s.Changed();
        return true;
    });
}

ZX_ANSWER(FetchOwnerOfItem,
          s.Find(F(itemID))
              ? (s.Find(F(itemID))->checkedOutBy.empty() ? s.Find(F(itemID))->owner : s.Find(F(itemID))->checkedOutBy)
              : std::string())
ZX_ANSWER(GetItemWorkflowInfo, WorkflowInfo(s, F(itemId)))
ZX_ANSWER(ExecuteWorkflowCommand, RunWorkflowCommand(s, F(itemId), F(commandId), F(comments)))
ZX_ANSWER(FetchImageScalingMethods, s.Setting("imageScalingMethods"))
ZX_ANSWER(GetImagesLibraryStartNodeId, s.Setting("imagesLibraryStartNode"))
ZX_ANSWER(GetProjectsFolder, s.Setting("projectsFolder"))
ZX_ANSWER(GetLibrariesSettingsItemId, s.Setting("librariesSettings", std::to_string(request->callerType)))
ZX_ANSWER(CollectDataStringCaller, Records(s, F(itemID), request->fromWorkBox, fUser))
ZX_ANSWER(DownloadMaster, s.Find(F(masterItemID)) && !s.Find(F(masterItemID))->masterFile.empty()
                              ? fServer.FileURL(s.Find(F(masterItemID))->masterFile)
                              : std::string("FAILED"))

int ServiceConnection::SaveMediaDocumentByteArray(_ns1__SaveMediaDocumentByteArray* request,
                                                  _ns1__SaveMediaDocumentByteArrayResponse& response) {
    return Answer("SaveMediaDocumentByteArray", response.SaveMediaDocumentByteArrayResult, [&](ServerStore& s) {
        StoreItem* item = s.Find(F(mediaItemId));
        if (!item || !ServerStore::HasPrivilege(*item, kMayWrite) || !request->file) return std::string();
        item->mediaFile = s.StoreUpload(item->id, F(fileName), Bytes(request->file));
        s.Changed();
        return item->id;
    });
}

int ServiceConnection::AddMediaDocumentByteArray(_ns1__AddMediaDocumentByteArray* request,
                                                 _ns1__AddMediaDocumentByteArrayResponse& response) {
    return Answer("AddMediaDocumentByteArray", response.AddMediaDocumentByteArrayResult, [&](ServerStore& s) {
        const std::string fileName = F(fileName);
        const size_t dot = fileName.rfind('.');
        const std::string stem = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
        const std::string id = request->file ? s.Create(F(parentFolderItemId), "P_Media", stem, stem) : std::string();
        if (StoreItem* item = s.Find(id)) {
            item->mediaFile = s.StoreUpload(id, fileName, Bytes(request->file));
            item->fields["Extension"] = dot == std::string::npos ? "" : Lower(fileName.substr(dot + 1));
            s.Changed();
        }
        return id;
    });
}

ZX_ANSWER(AddLibraryFolder,
          Created(s, s.Create(F(parentFolderItemId), F(templateName), F(newItemName), F(newDisplayName))))
ZX_ANSWER(GetNumberOfLinksForItem, s.Find(F(itemID)) ? s.LinksTo(F(itemID)) : 0)
ZX_ANSWER(ProcessDragAndDropCommand, s.Move(F(sourceId), F(targetId)) ? (s.Changed(), 1) : 0)
ZX_ANSWER(ProcessCopyAndPasteCommand, PasteCommand(s, F(sourceId), F(targetId), F(copyPasteCommand)))
ZX_ANSWER(ProcessCopyAndPasteCommandContentBrowser, PasteCommand(s, F(sourceId), F(targetId), F(copyPasteCommand)))
ZX_ANSWER(ProcessCopyAndPasteCommandExtensionBrowser, PasteCommand(s, F(sourceId), F(targetId), F(copyPasteCommand)))
ZX_ANSWER(GetItemTemplateName, s.Find(F(itemID)) ? s.Find(F(itemID))->templateName : std::string())
ZX_ANSWER(GetItemTemplateID,
          s.Find(F(itemID)) ? s.Setting("templateIds", s.Find(F(itemID))->templateName) : std::string())

int ServiceConnection::CreateStaticTextItem(_ns1__CreateStaticTextItem* request,
                                            _ns1__CreateStaticTextItemResponse& response) {
    return Answer("CreateStaticTextItem", response.CreateStaticTextItemResult, [&](ServerStore& s) {
        const std::string id = s.Create(F(itemID), "P_Text", F(itemName), F(itemName));
        if (StoreItem* item = s.Find(id)) item->fields["Text"] = F(value);
        return !Created(s, id).empty();
    });
}

ZX_ANSWER(UpdateContent, s.SetField(F(frameID), "Content", F(value)) ? (s.Changed(), 1) : 0)
ZX_ANSWER(AddSoftTextItem, Created(s, s.Create(F(parentID), "P_SoftText", F(itemName), F(itemName))))
ZX_ANSWER(GetDefaultSettingRootItemId, s.Setting("defaultSettingRoots", F(fieldName)))

int ServiceConnection::AddMasterSnippetItem(_ns1__AddMasterSnippetItem* request,
                                            _ns1__AddMasterSnippetItemResponse& response) {
    return Answer("AddMasterSnippetItem", response.AddMasterSnippetItemResult, [&](ServerStore& s) {
        const std::string id = s.Create(F(parentID), "P_MasterSnippet", F(itemName), F(itemDisplayName));
        if (StoreItem* item = s.Find(id)) {
            item->fields["diffX"] = F(diffX);
            item->fields["diffY"] = F(diffY);
        }
        return Created(s, id);
    });
}

ZX_ANSWER(GetUserDefaultLanguage, s.FindUser(fUser) ? s.FindUser(fUser)->defaultLanguage : 0)
ZX_ANSWER(RenumberPagesInFolder, Renumber(s, F(itemId), F(startNumber), true))
ZX_ANSWER(RenumberPagesInDocument, Renumber(s, F(itemId), F(startNumber), false))
ZX_ANSWER(FetchStartNumberFirstPage, Pages(s, F(itemId), false).empty()
                                         ? std::string()
                                         : FieldOf(s, Pages(s, F(itemId), false).front()->id, "PageNumber"))
ZX_ANSWER(FetchBranchesFromFolder, s.Setting("branches", F(branchType)))
ZX_ANSWER(AddItem, Created(s, s.Create(F(parentID), F(mastername), F(itemName), F(itemDisplayName))))
ZX_ANSWER(AddStickyNote, Created(s, s.Create(F(parentID), "P_StickyNote", F(itemName), F(itemDisplayName))))
// Under a content merge folder of the extensions the new item is an
// extension's "ContentMerge"; elsewhere a frame's "P_ContentMerge".
ZX_ANSWER(AddContentMergeItem,
          Created(s, s.Create(F(parentID),
                              s.Find(F(parentID)) && Lower(s.Find(F(parentID))->templateName) == "content merge folder"
                                  ? "ContentMerge"
                                  : "P_ContentMerge",
                              F(itemName), F(itemDisplayName))))
ZX_ANSWER(AddItemFromBranch, !s.Setting("branchTemplates", F(branchName)).empty() &&
                                 !Created(s, s.Create(F(parentID), s.Setting("branchTemplates", F(branchName)),
                                                      F(newItemName), F(newItemDisplayName)))
                                      .empty())

int ServiceConnection::GetDataFieldsValues(_ns1__GetDataFieldsValues* request,
                                           _ns1__GetDataFieldsValuesResponse& response) {
    return Answer("GetDataFieldsValues", response.GetDataFieldsValuesResult, [&](ServerStore& s) {
        StoreItem* item = s.Find(F(itemID));
        if (!item) return std::string();
        std::vector<std::string> values;
        for (const std::string& name : Split(F(fieldnames), F(fieldSeperator)))
            values.push_back(FieldOf(s, item->id, name));
        return Join(values, F(fieldSeperator));
    });
}

ZX_ANSWER(MoveItem, s.Reorder(F(itemID), request->movetype) ? Created(s, "SUCCESS") : std::string())
// A task is refused with a fault that gives the reason when the item is
// missing or carries a "Refusal" field; otherwise it answers the item's
// "Answer" field, or "SUCCESS".
int ServiceConnection::ExecuteTask(_ns1__ExecuteTask* request, _ns1__ExecuteTaskResponse& response) {
    std::string refusal;
    {
        std::lock_guard<std::mutex> lock(fServer.StoreMutex());
        const StoreItem* task = fServer.Store().Find(F(itemID));
        if (!task)
            refusal = "No such task: " + F(itemID);
        else if (task->fields.count("Refusal"))
            refusal = task->fields.at("Refusal");
    }
    std::string user;
    if (!refusal.empty() && LoggedIn(&user)) return Fail("ExecuteTask", refusal, false);
    return Answer("ExecuteTask", response.ExecuteTaskResult, [&](ServerStore& s) {
        const StoreItem* task = s.Find(F(itemID));
        if (!task) return std::string();
        const auto answer = task->fields.find("Answer");
        return answer != task->fields.end() ? answer->second : std::string("SUCCESS");
    });
}
ZX_ANSWER(SetDataFieldValue, s.SetField(F(itemID), F(fieldname), F(value)) ? (s.Changed(), 1) : 0)

int ServiceConnection::SetDataFieldsValues(_ns1__SetDataFieldsValues* request,
                                           _ns1__SetDataFieldsValuesResponse& response) {
    return Answer("SetDataFieldsValues", response.SetDataFieldsValuesResult, [&](ServerStore& s) {
        const std::vector<std::string> names = Split(F(fieldnames), F(fieldSeperator));
        const std::vector<std::string> values = Split(F(values), F(fieldSeperator));
        if (names.size() != values.size() || F(fieldSeperator).empty()) return 0;
        int n = 0;
        for (size_t i = 0; i < names.size(); ++i) n += s.SetField(F(itemID), names[i], values[i]) ? 1 : 0;
        if (n) s.Changed();
        return n;
    });
}

ZX_ANSWER(FetchTextItemPattern, FileAnswer(fServer, s.Find(F(itemID)), &StoreItem::textPattern))
ZX_ANSWER(SetItemsContentByXml, std::max(0, SaveItems(s, F(itemsXml), &StoreItem::contentXml)))

int ServiceConnection::CheckRequestedPrivelege(_ns1__CheckRequestedPrivelege* request,
                                               _ns1__CheckRequestedPrivelegeResponse& response) {
    return Answer("CheckRequestedPrivelege", response.CheckRequestedPrivelegeResult, [&](ServerStore& s) {
        static const std::pair<const char*, int> kNames[] = {
            {"create", kMayCreate}, {"write", kMayWrite}, {"delete", kMayDelete}, {"rename", kMayRename}};
        const StoreItem* item = s.Find(F(itemID));
        for (const auto& [name, bit] : kNames)
            if (item && Lower(F(requestedPrivalige)) == name) return ServerStore::HasPrivilege(*item, bit);
        return false;
    });
}

ZX_ANSWER(HasField, s.Find(F(itemID)) && s.Find(F(itemID))->fields.count(F(fieldName)) > 0)

int ServiceConnection::UploadZip(_ns1__UploadZip* request, _ns1__UploadZipResponse& response) {
    return Answer("UploadZip", response.UploadZipResult, [&](ServerStore& s) {
        const std::string bytes = Bytes(request->zipFileData);
        if (bytes.empty()) return false;
        s.StoreUpload("zip", F(zipName), bytes);
        return true;
    });
}

ZX_ANSWER(IsItemNameValid, ServerStore::IsValidName(F(name)))

#undef F
#undef ZX_ANSWER
