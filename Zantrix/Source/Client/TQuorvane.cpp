#include "TQuorvane.h"

#include <fcntl.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "IMTFacade.h"
#include "ISession.h"
#include "MTConnectionSettings.h"
#include "TQuorvaneSend.h"

using TQuorvaneText::Field;

TQuorvane* TQuorvane::instance = nil;

// Most answers hold only characters of the Basic Multilingual Plane: each
// is then its own UTF-16 unit, and the text is narrowed in one go. Any
// other answer takes the host string's own conversion.
PMString TQuorvaneText::Result(const std::wstring& text) {
    const size_t end = text.find(L'\0');
    const size_t n = end == std::wstring::npos ? text.size() : end;
    const wchar_t* in = text.data();
    uint32 outside = 0;
    for (size_t i = 0; i < n; ++i) outside |= static_cast<uint32>(in[i]) >> 16;
    if (outside != 0) return end == std::wstring::npos ? PMString(text) : PMString(std::wstring(in, n));
    return PMString(std::u16string(in, in + n));
}

namespace {

// The client lives as long as the plug-in: it is freed when the plug-in's
// library is unloaded, which is also when nothing can call it any more.
struct InstanceRelease {
    ~InstanceRelease() { TQuorvane::ReleaseInstance(); }
} gInstanceRelease;

const char* const kEndpointPath = "tessavo/services/zantrixservice.asmx";

// scheme://host:port of a URL, lower-cased, with the scheme's default port
// filled in; "" when the URL has no scheme.
std::string Origin(const std::string& url) {
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return std::string();
    std::string scheme = url.substr(0, schemeEnd);
    size_t hostStart = schemeEnd + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority =
        url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(authority.begin(), authority.end(), authority.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    size_t closeBracket = authority.rfind(']');
    size_t colon = authority.rfind(':');
    if (colon == std::string::npos || (closeBracket != std::string::npos && colon < closeBracket))
        authority += scheme == "https" ? ":443" : ":80";
    return scheme + "://" + authority;
}

}  // namespace

TQuorvane* TQuorvane::GetInstance(const PMString& username, int languageIndex, const PMString& url,
                                  const PMString& projectFolder, const PMString& serverHost) {
    if (!instance) instance = new TQuorvane(username, languageIndex, url, projectFolder, serverHost);
    instance->Retarget(username, languageIndex, url, projectFolder, serverHost);
    return instance;
}

void TQuorvane::ReleaseInstance() {
    delete instance;
    instance = nil;
}

namespace {
// The runtime's own reading of an answer's header lines; the same for every
// context.
int (*gRuntimeParseHeader)(struct soap*, const char*, const char*) = nil;

// The action of a SOAP 1.2 content type ("...; action=\"X\""), when X is
// written with plain URI characters only (no quoting or escapes to undo).
bool FindPlainAction(const char* parameters, const char** action, size_t* length) {
    static const char kAction[] = "; action=\"";
    if (std::strncmp(parameters, kAction, sizeof kAction - 1) != 0) return false;
    const char* begin = parameters + sizeof kAction - 1;
    const char* end = begin;
    while (*end != '\0' && (std::isalnum(static_cast<unsigned char>(*end)) || std::strchr(":/._-", *end) != nullptr))
        ++end;
    if (end[0] != '"' || end[1] != '\0') return false;
    *action = begin;
    *length = static_cast<size_t>(end - begin);
    return true;
}

// A length of one to eighteen digits, the first not 0.
bool ReadPlainLength(struct soap* context, const char* value) {
    if (value[0] < '1' || value[0] > '9') return false;
    ULONG64 length = 0;
    size_t digits = 0;
    for (; value[digits] >= '0' && value[digits] <= '9'; ++digits) {
        if (digits == 18) return false;
        length = length * 10 + static_cast<ULONG64>(value[digits] - '0');
    }
    if (value[digits] != '\0') return false;
    context->length = length;
    return true;
}

// The header lines that every answer of the server carries and whose reading
// by the runtime comes to a known result, read here without its search
// through the keys it knows and the parameters of the content type: the
// runtime passes over the server, frame and keep-alive lines (the client
// keeps no connection, whatever the server offers), takes a length written
// in plain digits, and keeps a SOAP
// content type whose parameters are the character set and a plain action
// as it came, and the action apart (no attachments). Any other line, or
// these written otherwise, goes to the runtime.
bool ReadKnownHeader(struct soap* context, const char* key, const char* value) {
    static const char kSoapType[] = "application/soap+xml; charset=utf-8";
    switch (key[0]) {
        case 'S':
            return std::strcmp(key, "Server") == 0;
        case 'X':
            return std::strcmp(key, "X-Frame-Options") == 0;
        case 'K':
            return std::strcmp(key, "Keep-Alive") == 0;
        case 'C': {
            if (std::strcmp(key, "Connection") == 0) return std::strcmp(value, "keep-alive") == 0;
            if (std::strcmp(key, "Content-Length") == 0) return ReadPlainLength(context, value);
            if (std::strcmp(key, "Content-Type") != 0) return false;
            const char* action = nullptr;
            size_t actionLength = 0;
            if (std::strcmp(value, "text/xml; charset=utf-8") != 0 &&
                (std::strncmp(value, kSoapType, sizeof kSoapType - 1) != 0 ||
                 (value[sizeof kSoapType - 1] != '\0' &&
                  !FindPlainAction(value + sizeof kSoapType - 1, &action, &actionLength))))
                return false;
            context->http_content = ::soap_strdup(context, value);
            if (action) {
                char* copy = static_cast<char*>(::soap_malloc(context, actionLength + 1));
                if (!copy) return false;
                std::memcpy(copy, action, actionLength);
                copy[actionLength] = '\0';
                context->action = copy;
            }
            return true;
        }
        default:
            return false;
    }
}

// An answer whose head announces more than the size bound fails at once: the
// runtime would otherwise make room for the whole announced body of an error
// page before reading it, whatever its length.
int ParseAnswerHeader(struct soap* context, const char* key, const char* value) {
    const int error = ReadKnownHeader(context, key, value) ? SOAP_OK : gRuntimeParseHeader(context, key, value);
    if (error == SOAP_OK && context->recv_maxlength > 0 && context->length > context->recv_maxlength) {
        // The runtime still reads an error page's beginning after a failed
        // head: it is read as an answer of unknown length, within the bound.
        context->length = 0;
        context->keep_alive = 0;
        return context->error = SOAP_EOM;
    }
    return error;
}
}  // namespace

TQuorvane::TQuorvane(const PMString& user, int language, PMString serverURL, const PMString& folder,
                     const PMString& host) {
    Retarget(user, language, serverURL, folder, host);
    static bool tlsReady = false;
    if (!tlsReady) {
        ::soap_ssl_init();
        tlsReady = true;
    }
    InstallPlainShortcuts();
    ApplyConnectionSettings();
}

void TQuorvane::InstallPlainShortcuts() {
    // Each call has a connection of its own, in the runtime's default mode:
    // the request asks the server to close it after the answer, and the
    // call closes it when the answer is read. Nothing of a call is left in
    // a connection for the next.
    //
    // On a plain connection a send is tried at once; the runtime waits
    // (with its time-out) only when the send cannot go out now, and handles
    // TLS itself.
    if (this->fsend != &SendPlain) fRuntimeSend = this->fsend;
    this->fsend = &SendPlain;
    // A receive is one system call: the socket itself waits, up to the
    // receive time-out, instead of the runtime asking before every receive
    // whether bytes have come.
    if (this->frecv != &RecvPlain) fRuntimeRecv = this->frecv;
    if (this->fopen != &OpenConnection) fRuntimeOpen = this->fopen;
    this->frecv = &RecvPlain;
    this->fopen = &OpenConnection;
    fBoundSocket = SOAP_INVALID_SOCKET;
    if (this->fparsehdr != &ParseAnswerHeader) gRuntimeParseHeader = this->fparsehdr;
    this->fparsehdr = &ParseAnswerHeader;
}

namespace {
bool IsPlainSocket(const struct soap* context) {
    return soap_valid_socket(context->socket) && !context->ssl && !(context->imode & SOAP_ENC_SSL) &&
           !(context->omode & SOAP_ENC_SSL);
}
}  // namespace

int TQuorvane::SendPlain(struct soap* context, const char* bytes, size_t count) {
    TQuorvane* self = static_cast<TQuorvane*>(context);
    if (!IsPlainSocket(context)) return self->fRuntimeSend(context, bytes, count);
    // A stored request is handed over as its HTTP header, then its body:
    // the header is held and leaves with the body's first piece, in one
    // send.
    if ((context->omode & SOAP_IO) == SOAP_IO_STORE && (context->mode & SOAP_IO) != SOAP_IO_STORE && context->blist &&
        context->blist->size > 0) {
        self->fHeldHeader.assign(bytes, count);
        return SOAP_OK;
    }
    std::string held;
    held.swap(self->fHeldHeader);
    struct iovec parts[2] = {{held.data(), held.size()}, {const_cast<char*>(bytes), count}};
    size_t part = 0;
    auto skipSent = [&] {
        while (part < 2 && parts[part].iov_len == 0) ++part;
    };
    skipSent();
    while (part < 2) {
        struct msghdr message = {};
        message.msg_iov = parts + part;
        message.msg_iovlen = 2 - part;
        const ssize_t sent = ::sendmsg(context->socket, &message, context->socket_flags | MSG_DONTWAIT);
        if (sent > 0) {
            size_t left = static_cast<size_t>(sent);
            for (; part < 2 && left >= parts[part].iov_len; ++part) left -= parts[part].iov_len;
            if (part < 2) {
                parts[part].iov_base = static_cast<char*>(parts[part].iov_base) + left;
                parts[part].iov_len -= left;
            }
            skipSent();
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The runtime waits for room, within the time-out.
            for (; part < 2; ++part) {
                const int rc =
                    self->fRuntimeSend(context, static_cast<const char*>(parts[part].iov_base), parts[part].iov_len);
                if (rc != SOAP_OK) return rc;
            }
            return SOAP_OK;
        } else {
            context->errnum = sent < 0 ? errno : 0;
            return SOAP_EOF;
        }
    }
    return SOAP_OK;
}

SOAP_SOCKET TQuorvane::OpenConnection(struct soap* context, const char* endpoint, const char* host, int port) {
    TQuorvane* self = static_cast<TQuorvane*>(context);
    // A new connection may get the number of a closed one: it is set up
    // afresh before its first receive.
    self->fBoundSocket = SOAP_INVALID_SOCKET;
    return self->fRuntimeOpen(context, endpoint, host, port);
}

namespace {
// The runtime's time-out (seconds when positive, microseconds when
// negative, none when 0) as a socket time-out (zero: none).
struct timeval SocketTimeout(int timeout) {
    struct timeval bound = {};
    if (timeout > 0) {
        bound.tv_sec = timeout;
    } else if (timeout < 0) {
        const long long micro = -static_cast<long long>(timeout);
        bound.tv_sec = static_cast<time_t>(micro / 1000000);
        bound.tv_usec = static_cast<suseconds_t>(micro % 1000000);
    }
    return bound;
}
}  // namespace

bool TQuorvane::BoundSocketWaits() {
    const SOAP_SOCKET socket = this->socket;
    const struct timeval receive = SocketTimeout(this->recv_timeout);
    const struct timeval send = SocketTimeout(this->send_timeout);
    // The runtime leaves a connection with time-outs non-blocking and waits
    // on it itself; here the socket blocks, within its own bounds.
    const int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0 || ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive) != 0 ||
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send) != 0 ||
        ((flags & O_NONBLOCK) && ::fcntl(socket, F_SETFL, flags & ~O_NONBLOCK) != 0))
        return false;
    fBoundSocket = socket;
    fBoundRecvTimeout = this->recv_timeout;
    fBoundSendTimeout = this->send_timeout;
    return true;
}

size_t TQuorvane::RecvPlain(struct soap* context, char* bytes, size_t count) {
    TQuorvane* self = static_cast<TQuorvane*>(context);
    if (!IsPlainSocket(context) || soap_valid_socket(context->recvsk)) return self->fRuntimeRecv(context, bytes, count);
    if ((self->fBoundSocket != context->socket || self->fBoundRecvTimeout != context->recv_timeout ||
         self->fBoundSendTimeout != context->send_timeout) &&
        !self->BoundSocketWaits()) {
        self->fBoundSocket = SOAP_INVALID_SOCKET;
        return self->fRuntimeRecv(context, bytes, count);
    }
    context->errnum = 0;
    for (;;) {
        const ssize_t got = ::recv(context->socket, bytes, count, context->socket_flags);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno == EINTR) continue;
        // The time-out ends the answer without a reason, as the runtime's
        // own wait does; any other failure gives its number.
        if (errno != EAGAIN && errno != EWOULDBLOCK) context->errnum = errno;
        return 0;
    }
}

void TQuorvane::WhileReplyAwaited() {
    if (!fWhileReplyAwaited) return;
    // Taken before it runs: it is done once, whatever it calls.
    std::function<void()> work;
    work.swap(fWhileReplyAwaited);
    work();
}

void TQuorvane::Retarget(const PMString& user, int language, const PMString& serverURL, const PMString& folder,
                         const PMString& host) {
    username = user;
    languageIndex = static_cast<int16>(language);
    url = serverURL;
    serverHost = host;
    projectFolder = folder;
    // The trees re-target the client before every use, nearly always to the
    // same server: the endpoint and its origin are worked out again only
    // when the URL (or the endpoint set from it) is another.
    if (!fTargetSet || url != fTargetURL || endpointURL != fTargetEndpoint) {
        endpointURL = url.GetUTF8String() + kEndpointPath;
        fTargetURL = url;
        fTargetEndpoint = endpointURL;
        fTargetSet = true;
        // Cookies belong to the server that set them.
        std::string origin = Origin(endpointURL);
        if (origin != fEndpointOrigin) {
            ForgetCookies();
            fEndpointOrigin = origin;
        }
    }
    currentEndpoint = endpointURL.c_str();
}

void TQuorvane::ForgetCookies() {
    cookies.clear();
    ::soap_free_cookies(this);
}

namespace {
// What tells one version of a file from another: "" when it cannot be read.
std::string StampOfFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::string();
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' + std::to_string(info.st_size) +
           ':' + std::to_string(info.st_ctim.tv_sec) + '.' + std::to_string(info.st_ctim.tv_nsec);
}
}  // namespace

void TQuorvane::ApplyConnectionSettings() {
    // The runtime takes seconds when positive and microseconds when negative.
    auto timeout = [](int32 ms) { return ms % 1000 == 0 ? ms / 1000 : -std::min(ms, 2000000) * 1000; };
    this->connect_timeout = timeout(MTConnectionSettings::GetConnectTimeoutMs());
    this->recv_timeout = timeout(MTConnectionSettings::GetReceiveTimeoutMs());
    this->send_timeout = this->recv_timeout;
    // An answer above the bound ends the call as failed.
    this->recv_maxlength = static_cast<ULONG64>(MTConnectionSettings::GetMaxAnswerBytes());
    this->socket_flags = MSG_NOSIGNAL;

    // The TLS context (loading the trusted certificates takes a while) is
    // made for an https server only, when its first call is sent.
    if (!UsesTls()) return;
    const uint32 generation = MTConnectionSettings::GetTlsGeneration();
    const bool caFileEdited = fCAFileToCheck && !fCAFile.empty() && StampOfFile(fCAFile) != fCAFileStamp;
    fCAFileToCheck = false;
    if (generation == fTlsGeneration && this->ctx && !caFileEdited) return;
    // A new TLS context: a changed CA file must not be mixed with the old
    // trust, nor a session resumed that was verified under it.
    ForgetTlsContext();
    fCAFile = MTConnectionSettings::GetCAFile();
    fCAFileStamp = StampOfFile(fCAFile);
    unsigned short flags = SOAP_SSL_REQUIRE_SERVER_AUTHENTICATION;
    if (!fCAFile.empty()) flags |= SOAP_SSL_NO_DEFAULT_CA_PATH;
    // A failure shows as failing HTTPS calls.
    (void)::soap_ssl_client_context(this, flags, nil, nil, fCAFile.empty() ? nil : fCAFile.c_str(), nil, nil);
    fTlsGeneration = generation;
}

namespace {
// The TLS session kept for resuming the next handshake goes.
void ForgetTlsSession(struct soap* context) {
    if (!context->session) return;
    SSL_SESSION_free(context->session);
    context->session = nil;
}
}  // namespace

void TQuorvane::ForgetTlsContext() {
    ForgetTlsSession(this);
    if (this->ctx) {
        SSL_CTX_free(this->ctx);
        this->ctx = nil;
    }
    fTlsGeneration = 0;
}

void TQuorvane::ReplayCookies() {
    if (endpointURL != fTargetEndpoint && Origin(endpointURL) != fEndpointOrigin) ForgetCookies();
    for (const auto& cookie : cookies) {
        ::soap_clr_cookie(this, cookie.first.c_str(), "", "");
        ::soap_set_cookie(this, cookie.first.c_str(), cookie.second.c_str(), "", "");
    }
}

std::wstring TQuorvane::User() const { return Field(username); }

bool TQuorvane::UsesTls() const { return fEndpointOrigin.rfind("https://", 0) == 0; }

void TQuorvane::NoteFailure(int64 elapsedMs) {
    const char* reason = soap_fault_string();
    const char* detail = soap_fault_detail();
    std::string words = reason ? reason : "";
    if (detail && *detail) words += std::string(words.empty() ? "" : ": ") + detail;
    fLastFailureText = PMString(words.c_str());
    std::string lower;
    for (char c : words) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto says = [&](const char* text) { return lower.find(text) != std::string::npos; };
    const int error = this->soap::error;
    const int errnum = this->soap::errnum;
    if (says("host name mismatch") || says("hostname mismatch"))
        fLastFailure = kTlsNameMismatch;
    else if (says("cannot be verified") || says("certificate verify failed"))
        fLastFailure = kTlsUntrusted;
    else if (error == SOAP_SSL_ERROR)
        fLastFailure = kTlsFailed;
    else if (says("getaddrinfo failed") || says("get host by name") || says("host not found"))
        fLastFailure = kHostNotFound;
    else if (errnum == ECONNREFUSED)
        fLastFailure = kConnectionRefused;
    else if (errnum == ETIMEDOUT || says("timed out"))
        fLastFailure = kTimedOut;
    // The runtime reports a receive time-out as a silent end of the answer:
    // told from a closed connection by the time the call took.
    else if (error == SOAP_EOF && errnum == 0 && words.empty() &&
             elapsedMs >= MTConnectionSettings::GetReceiveTimeoutMs() * 9 / 10)
        fLastFailure = kTimedOut;
    else
        fLastFailure = kOtherFailure;
}

bool16 TQuorvane::LogIn(const PMString& password) {
    auto r = Send<_ns1__LogIn, _ns1__LogInResponse>(
        &ZantrixServiceSoapProxy::LogIn,
        [&](_ns1__LogIn& q) {
            q.username = User();
            q.password = Field(password);
        },
        false);
    const int outcome = fLastOutcome == kCallAnswered ? r.LogInResult : -1;

    // Take the runtime's cookies over; the session key lists them without
    // their values.
    std::string collection;
    for (const struct soap_cookie* c = this->soap::cookies; c; c = c->next) {
        std::string name = c->name ? c->name : "";
        collection += name + "||" + (c->path ? c->path : "") + "|" + (c->domain ? c->domain : "") + ",";
        cookies.emplace(name, c->value ? c->value : "");
    }
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    if (facade) (void)facade->SetKeyValuePair("CookiesCollection", PMString(collection));
    return outcome == 0 ? kTrue : kFalse;
}

void TQuorvane::LogOut() {
    (void)Send<_ns1__LogOut, _ns1__LogOutResponse>(&ZantrixServiceSoapProxy::LogOut,
                                                   [&](_ns1__LogOut& q) { q.username = User(); });
    cookies.clear();
    // The session ends in the runtime as well: its objects, temporary data
    // and cookie store and the TLS session (the next log-in connects with a
    // full handshake; the call's connection is closed already). The context
    // itself stays and serves the next log-in, and so does its TLS context
    // with the trusted certificates it loaded (loading the system's store
    // takes tens of milliseconds): it is made again before the next call
    // only when the trust settings have changed, or the CA file they name
    // has been edited since it was loaded.
    ::soap_destroy(this);
    ::soap_end(this);
    ::soap_free_cookies(this);
    ForgetTlsSession(this);
    fCAFileToCheck = true;
    currentEndpoint = endpointURL.c_str();
}
